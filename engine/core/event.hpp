#pragma once
// A multicast notification with subscribe and unsubscribe by identity.
//
// A listener is either a member function on a target object (identified by both, so the same pair
// subscribed twice runs twice and unsubscribing removes the most recent registration) or a free
// callable identified by the token Subscribe returned. Invoke runs a snapshot of the listeners,
// so a listener may subscribe or unsubscribe while it runs.
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Event {
 public:
  using Token = std::uint64_t;

  template <class C>
  void Subscribe(C* target, void (C::*member)(Args...)) {
    listeners_.push_back({Identity::Of(target, member), [target, member](Args... a) { (target->*member)(a...); }, 0});
  }
  template <class C>
  void Unsubscribe(C* target, void (C::*member)(Args...)) {
    const Identity id = Identity::Of(target, member);
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
      if (it->token == 0 && it->id == id) {
        listeners_.erase(std::next(it).base());
        return;
      }
  }
  Token Subscribe(std::function<void(Args...)> fn) {
    const Token t = ++lastToken_;
    listeners_.push_back({Identity{}, std::move(fn), t});
    return t;
  }
  void Unsubscribe(Token token) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->token == token) {
        listeners_.erase(it);
        return;
      }
  }
  // Drops every listener whose target is `target` (an object going away).
  void UnsubscribeAll(const void* target) {
    std::erase_if(listeners_, [target](const Listener& l) { return l.token == 0 && l.id.target == target; });
  }
  void Invoke(Args... args) const {
    if (listeners_.empty()) return;
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) l.fn(args...);
  }
  bool empty() const { return listeners_.empty(); }
  std::size_t size() const { return listeners_.size(); }
  void Clear() { listeners_.clear(); }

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
    Identity id;
    std::function<void(Args...)> fn;
    Token token;
  };
  std::vector<Listener> listeners_;
  Token lastToken_ = 0;
};

}  // namespace eng
