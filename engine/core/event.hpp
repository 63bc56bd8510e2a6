#pragma once
// Comparable callbacks and multicast notifications.
//
// A Callback is either a free function (or a lambda without captures) or a member function bound
// to a target object: Callback<int>::Bind<&CoinLabel::OnCoinChange>(this). Two callbacks are equal
// when they name the same function on the same target, which is what unsubscribing needs
// (std::function cannot be compared). A target that is an engine object is watched: once it is
// destroyed the callback does nothing, so a listener that forgot to unsubscribe is skipped
// instead of being called after its death.
//
// An Event runs its listeners in the order they subscribed. Listeners are comparable callbacks
// (Add/Remove), member functions given at run time (Subscribe/Unsubscribe with target and member),
// or any callable, identified by the token Subscribe returns. Removing takes the most recent
// matching registration. Adding or removing while the event is being raised is safe: a listener
// added during a raise first runs at the next raise, one removed during a raise does not run if
// it has not run yet. Raising allocates nothing. Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"

namespace eng {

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
    if constexpr (std::is_base_of_v<Object, std::remove_const_t<M>>) cb.life_ = self->life();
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
  std::shared_ptr<Life> life_;  // set only for engine-object targets
};

template <class... Args>
class Event {
 public:
  using Token = std::uint64_t;

  // A null callback is ignored. The same callback may be added more than once and then runs as often.
  void Add(Callback<Args...> cb) {
    if (cb) Push({std::move(cb), {}, {}, 0, nullptr, false});
  }
  // Removes the most recent registration of `cb`; nothing when it is not registered.
  void Remove(const Callback<Args...>& cb) {
    if (cb) RemoveLast([&](const Listener& l) { return l.callback == cb; });
  }
  template <class C>
  void Subscribe(C* target, void (C::*member)(Args...)) {
    if (!target || !member) return;
    Listener l{{}, [target, member](Args... a) { (target->*member)(a...); }, Identity::Of(target, member), 0, nullptr,
               false};
    if constexpr (std::is_base_of_v<Object, C>) l.life = target->life();
    Push(std::move(l));
  }
  template <class C>
  void Unsubscribe(C* target, void (C::*member)(Args...)) {
    const Identity id = Identity::Of(target, member);
    RemoveLast([&](const Listener& l) { return !l.callback && l.token == 0 && l.id == id; });
  }
  Token Subscribe(std::function<void(Args...)> fn) {
    if (!fn) return 0;
    const Token t = ++lastToken_;
    Push({{}, std::move(fn), {}, t, nullptr, false});
    return t;
  }
  void Unsubscribe(Token token) {
    if (token) RemoveLast([&](const Listener& l) { return l.token == token; });
  }
  // Drops every listener bound to `target` (an object going away).
  void UnsubscribeAll(const void* target) {
    auto match = [target](const Listener& l) {
      return (l.callback && l.callback.target() == target) || (!l.callback && l.token == 0 && l.id.target == target);
    };
    for (auto* list : {&list_, &added_})
      for (Listener& l : *list)
        if (!l.dead && match(l)) Kill(l);
    Sweep();
  }

  void Invoke(Args... args) {
    ++depth_;
    for (std::size_t i = 0, n = list_.size(); i < n; ++i) {
      const Listener& l = list_[i];  // the list does not grow during a raise: additions wait in added_
      if (l.dead) continue;
      if (l.callback) {
        l.callback(args...);
      } else if (l.function && (!l.life || l.life->target)) {
        l.function(args...);
      }
    }
    if (--depth_ == 0) Sweep();
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

  bool empty() const { return count() == 0; }
  std::size_t count() const {
    std::size_t n = 0;
    for (auto* list : {&list_, &added_})
      for (const Listener& l : *list)
        if (!l.dead) ++n;
    return n;
  }
  std::size_t size() const { return count(); }
  void Clear() {
    for (auto* list : {&list_, &added_})
      for (Listener& l : *list) Kill(l);
    Sweep();
  }

 private:
  struct Identity {
    const void* target = nullptr;
    std::type_index type = typeid(void);
    unsigned char member[2 * sizeof(void*)] = {};
    template <class C, class M>
    static Identity Of(C* target, M member) {
      static_assert(sizeof(M) <= sizeof(Identity::member));
      Identity id;
      id.target = target;
      id.type = typeid(M);
      std::memcpy(id.member, &member, sizeof(M));
      return id;
    }
    bool operator==(const Identity& o) const {
      return target == o.target && type == o.type && std::memcmp(member, o.member, sizeof(member)) == 0;
    }
  };
  struct Listener {
    Callback<Args...> callback;
    std::function<void(Args...)> function;
    Identity id;
    Token token;
    std::shared_ptr<Life> life;  // a run-time member's engine-object target
    bool dead;                   // removed; erased outside a raise, so a running listener stays intact
  };

  void Push(Listener l) { (depth_ > 0 ? added_ : list_).push_back(std::move(l)); }
  static void Kill(Listener& l) { l.dead = true; }
  template <class Match>
  void RemoveLast(Match match) {
    for (auto* list : {&added_, &list_})  // the most recent registrations are the waiting ones
      for (std::size_t i = list->size(); i-- > 0;)
        if (!(*list)[i].dead && match((*list)[i])) {
          Kill((*list)[i]);
          Sweep();
          return;
        }
  }
  // Outside a raise: drop killed entries and take in the ones added during it.
  void Sweep() {
    if (depth_ > 0) return;
    std::erase_if(list_, [](const Listener& l) { return l.dead; });
    for (Listener& l : added_)
      if (!l.dead) list_.push_back(std::move(l));
    added_.clear();
  }

  std::vector<Listener> list_;
  std::vector<Listener> added_;
  int depth_ = 0;
  Token lastToken_ = 0;
};

}  // namespace eng
