#pragma once
// The process-wide event bus: callbacks registered under an EventIDEnum and raised later, with no
// payload or with one payload value.
//
//   EventMgr::AddHandler(EventIDEnum::AfterScenarioLoad, EventCallback<>::Bind<&Hud::OnLoaded>(this));
//   EventMgr::AddHandler<int>(EventIDEnum::TimeDayChange, &OnDay);   // void OnDay(int)
//   EventMgr::CallEvent<int>(EventIDEnum::TimeDayChange, 5);
//
// An id's entry is made by its first registration and stays for the process, even when emptied.
// Its kind (no payload, or one payload of exactly type T) is fixed by that first registration;
// adding, removing or raising the id with another kind is logged as an error and ignored.
// A null callback is the one failure raised to the caller: ArgumentNullException. An exception
// thrown by a callback reaches the caller of CallEvent and the callbacks after it do not run.
// Main thread only; the table has no lock.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/core/callback.hpp"
#include "game/core/event_id_enum.hpp"
#include "game/core/event_info.hpp"

class ArgumentNullException : public std::invalid_argument {
 public:
  ArgumentNullException(const std::string& paramName, const std::string& message)
      : std::invalid_argument(message), paramName_(paramName) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

class EventMgr {
 public:
  static void AddHandler(EventIDEnum _handlerID, EventCallback<> _handler) { Add(_handlerID, std::move(_handler)); }
  template <class T>
  static void AddHandler(EventIDEnum _handlerID, EventCallback<T> _handler) {
    Add(_handlerID, std::move(_handler));
  }

  static void RemoveHandler(EventIDEnum _handlerID, EventCallback<> _handler) { Remove(_handlerID, _handler); }
  template <class T>
  static void RemoveHandler(EventIDEnum _handlerID, EventCallback<T> _handler) {
    Remove(_handlerID, _handler);
  }

  static void CallEvent(EventIDEnum _handlerID) { Call<>(_handlerID); }
  template <class T>
  static void CallEvent(EventIDEnum _handlerID, T _info) {
    Call<T>(_handlerID, std::move(_info));
  }

 private:
  using Table = std::map<EventIDEnum, std::unique_ptr<IEventInfo>>;
  // Created empty on first use, never cleared.
  static Table& eventHandlerDict();
  static void ReportKindMismatch(EventIDEnum id, const char* operation);

  template <class... T>
  static void Add(EventIDEnum id, EventCallback<T...> handler) {
    if (!handler) throw ArgumentNullException("_handler", "要添加的事件是空的");
    Table& table = eventHandlerDict();
    auto it = table.find(id);
    if (it == table.end()) {
      table.emplace(id, std::make_unique<EventInfo<T...>>(std::move(handler)));
      return;
    }
    auto* info = dynamic_cast<EventInfo<T...>*>(it->second.get());
    if (!info) return ReportKindMismatch(id, "添加");
    info->actions.push_back(std::move(handler));
  }

  template <class... T>
  static void Remove(EventIDEnum id, const EventCallback<T...>& handler) {
    if (!handler) throw ArgumentNullException("_handler", "要移除的事件是空的");
    Table& table = eventHandlerDict();
    auto it = table.find(id);
    if (it == table.end()) return;
    auto* info = dynamic_cast<EventInfo<T...>*>(it->second.get());
    if (!info) return ReportKindMismatch(id, "移除");
    auto& actions = info->actions;
    for (std::size_t i = actions.size(); i-- > 0;) {
      if (actions[i] == handler) {
        actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  template <class... T>
  static void Call(EventIDEnum id, T... info) {
    Table& table = eventHandlerDict();
    auto it = table.find(id);
    if (it == table.end()) return;
    auto* entry = dynamic_cast<EventInfo<T...>*>(it->second.get());
    if (!entry) return ReportKindMismatch(id, "触发");
    if (entry->actions.empty()) return;
    // A callback may add or remove handlers of this id; the raise runs the list as it was.
    const std::vector<EventCallback<T...>> snapshot = entry->actions;
    for (const auto& action : snapshot) action(info...);
  }
};
