#pragma once
// Comparable callbacks and multicast notifications.
//
// A Callback is either a free function or a member function bound to a target object. Two callbacks
// are equal when they name the same function on the same target, which is what unsubscribing needs
// (std::function cannot be compared). Bind member functions with
//   Callback<int>::Bind<&CoinLabel::OnCoinChange>(this)
// and free functions (or lambdas without captures) by passing them directly.
//
// A target that is an engine object is watched: once it is destroyed the callback does nothing, so
// a listener that forgot to unsubscribe is skipped instead of being called after its death.
// Main thread only.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"

namespace callback_detail {

// One distinct address per bound member function: the identity used for equality.
template <auto F>
struct Tag {
  static constexpr char id = 0;
};

template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> {
  using type = const C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) noexcept> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const noexcept> {
  using type = const C;
};

}  // namespace callback_detail

template <class... Args>
class Callback {
 public:
  using FreeFn = void (*)(Args...);

  // The null callback.
  Callback() = default;
  Callback(std::nullptr_t) {}
  Callback(FreeFn fn) : free_(fn) {
    if (fn) thunk_ = &CallFree;
  }
  // Lambdas without captures.
  template <class F>
    requires(std::is_class_v<std::decay_t<F>> && std::is_convertible_v<F, FreeFn> &&
             !std::is_same_v<std::decay_t<F>, Callback>)
  Callback(F&& f) : Callback(static_cast<FreeFn>(f)) {}

  // Member function F bound to `target`; null when `target` is null.
  template <auto F, class C>
  static Callback Bind(C* target) {
    static_assert(std::is_member_function_pointer_v<decltype(F)>, "Bind<F>(target) takes a member function");
    static_assert(std::is_invocable_v<decltype(F), C*, Args...>, "the member function does not take these arguments");
    using M = typename callback_detail::MemberClass<decltype(F)>::type;
    Callback cb;
    if (!target) return cb;
    M* self = target;  // the member's own class, so every binding of one object compares equal
    cb.target_ = const_cast<void*>(static_cast<const void*>(self));
    cb.id_ = &callback_detail::Tag<F>::id;
    cb.thunk_ = &CallMember<F, M>;
    if constexpr (std::is_base_of_v<eng::Object, std::remove_const_t<M>>) cb.life_ = self->life();
    return cb;
  }

  explicit operator bool() const { return thunk_ != nullptr; }
  // False once a watched target has been destroyed.
  bool alive() const { return thunk_ && (!life_ || life_->target); }
  const void* target() const { return target_; }

  void operator()(Args... args) const {
    if (alive()) thunk_(*this, std::forward<Args>(args)...);
  }

  bool operator==(const Callback& o) const { return free_ == o.free_ && id_ == o.id_ && target_ == o.target_; }

 private:
  using Thunk = void (*)(const Callback&, Args...);

  static void CallFree(const Callback& self, Args... args) { self.free_(std::forward<Args>(args)...); }
  template <auto F, class M>
  static void CallMember(const Callback& self, Args... args) {
    (static_cast<M*>(self.target_)->*F)(std::forward<Args>(args)...);
  }

  Thunk thunk_ = nullptr;
  FreeFn free_ = nullptr;
  void* target_ = nullptr;
  const void* id_ = nullptr;
  std::shared_ptr<eng::Life> life_;  // set only for engine-object targets
};

// The callbacks of the event bus are the same comparable callbacks.
template <class... Args>
using EventCallback = Callback<Args...>;

// A multicast notification: subscribers run in the order they subscribed. Subscribing or
// unsubscribing while it is being raised is safe: a callback added during a raise first runs at
// the next raise, one removed during a raise does not run if it has not run yet.
template <class... Args>
class Event {
 public:
  // A null callback is ignored. The same callback may be added more than once and then runs as often.
  void Add(Callback<Args...> cb) {
    if (cb) list_.push_back(std::move(cb));
  }
  // Removes the most recent registration of `cb`; nothing when it is not registered.
  void Remove(const Callback<Args...>& cb) {
    if (!cb) return;
    for (std::size_t i = list_.size(); i-- > 0;) {
      if (!(list_[i] == cb)) continue;
      if (depth_ > 0) {
        list_[i] = nullptr;  // swept when the outermost raise ends
        swept_ = false;
      } else {
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }
  void Invoke(Args... args) {
    Raising guard(*this);
    for (std::size_t i = 0, n = list_.size(); i < n; ++i) {
      if (!list_[i]) continue;
      Callback<Args...> cb = list_[i];  // the list may grow (and move) while cb runs
      cb(args...);
    }
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }
  bool empty() const {
    for (const auto& cb : list_)
      if (cb) return false;
    return true;
  }
  std::size_t count() const {
    std::size_t n = 0;
    for (const auto& cb : list_)
      if (cb) ++n;
    return n;
  }
  void Clear() {
    if (depth_ > 0) {
      for (auto& cb : list_) cb = nullptr;
      swept_ = false;
    } else {
      list_.clear();
    }
  }

 private:
  struct Raising {
    explicit Raising(Event& e) : event(e) { ++event.depth_; }
    ~Raising() {
      if (--event.depth_ == 0 && !event.swept_) {
        std::erase_if(event.list_, [](const Callback<Args...>& cb) { return !cb; });
        event.swept_ = true;
      }
    }
    Event& event;
  };

  std::vector<Callback<Args...>> list_;
  int depth_ = 0;
  bool swept_ = true;
};
