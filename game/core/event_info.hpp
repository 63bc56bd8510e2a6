#pragma once
// Entries of the event bus's table: the callbacks registered under one id, in registration order.
// EventInfo<> holds parameterless callbacks, EventInfo<T> callbacks taking one T.
#include <utility>
#include <vector>

#include "game/core/callback.hpp"

class IEventInfo {
 public:
  virtual ~IEventInfo() = default;
};

template <class... T>
class EventInfo : public IEventInfo {
  static_assert(sizeof...(T) <= 1, "an event carries at most one payload value");

 public:
  explicit EventInfo(EventCallback<T...> action) { actions.push_back(std::move(action)); }

  std::vector<EventCallback<T...>> actions;
};
