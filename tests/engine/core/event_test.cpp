/*
 * Checks which registration Unsubscribe takes out when a target and member were added twice, and
 * that a listener may remove itself by token while the event is running.
 */
#include "engine/core/event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Listener {
  std::vector<std::string>* seen;
  void A(int v) { seen->push_back("A" + std::to_string(v)); }
  void B(int v) { seen->push_back("B" + std::to_string(v)); }
};

TEST(EventTest, UnsubscribeRemovesTheMostRecentRegistrationOfThatTargetAndMember) {
  std::vector<std::string> seen;
  Listener x{&seen}, y{&seen};
  eng::Event<int> e;
  e.Subscribe(&x, &Listener::A);
  e.Subscribe(&y, &Listener::A);
  e.Subscribe(&x, &Listener::B);
  e.Subscribe(&x, &Listener::A);
  // Leaves x.A, y.A, x.B. Removing the first x.A instead would give A1, B1, A1.
  e.Unsubscribe(&x, &Listener::A);
  e.Unsubscribe(&y, &Listener::B);  // not registered: nothing changes
  e.Invoke(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"A1", "A1", "B1"}));
  EXPECT_EQ(e.size(), 3u);
}

TEST(EventTest, ListenersMayUnsubscribeWhileRunning) {
  eng::Event<> e;
  int calls = 0;
  // Declared before Subscribe so the lambda can capture it by reference; it is read only once
  // assigned.
  eng::Event<>::Token t = 0;
  t = e.Subscribe([&] {
    ++calls;
    e.Unsubscribe(t);
  });
  e.Invoke();
  e.Invoke();
  EXPECT_EQ(calls, 1);
}

}  // namespace
