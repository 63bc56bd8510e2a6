#include "engine/core/pool.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/object.hpp"

namespace {

// Sizes of one class share their blocks; a block is as large as its class's largest size.
TEST(Pool, AFreedBlockServesTheNextRequestOfItsSizeClassInFull) {
  if (!eng::pool::Active()) GTEST_SKIP() << "the heap serves everything under the sanitizer";
  void* a = eng::pool::Allocate(17);
  eng::pool::Free(a, 17);
  void* b = eng::pool::Allocate(32);  // 17..32 bytes are one class
  EXPECT_EQ(a, b);
  std::memset(b, 0xab, 32);           // the whole class size is usable
  void* c = eng::pool::Allocate(33);  // the next class
  EXPECT_NE(c, b);
  eng::pool::Free(b, 32);
  eng::pool::Free(c, 33);

  // Beyond the pooled sizes the heap serves every request.
  void* big = eng::pool::Allocate(eng::pool::kMaxPooled + 1);
  std::memset(big, 0, eng::pool::kMaxPooled + 1);
  eng::pool::Free(big, eng::pool::kMaxPooled + 1);
}

class Probe : public eng::Object {
 public:
  char payload[200] = {};
};

// Objects made on one thread and destroyed on another, and threads ending with blocks on their
// lists: nothing is lost or freed twice (the sanitizer builds check the heap).
TEST(Pool, ObjectsMayDieOnAnotherThreadThanTheOneThatMadeThem) {
  std::vector<Probe*> made;
  std::thread maker([&made] {
    for (int i = 0; i < 100; ++i) made.push_back(new Probe);
    delete new Probe;  // leaves a block on this thread's list as it ends
  });
  maker.join();
  for (Probe* p : made) {
    EXPECT_NE(p->life()->target, nullptr);
    delete p;
  }
  std::thread reuser([] {
    for (int i = 0; i < 10; ++i) {
      auto* p = new Probe;
      p->payload[199] = 1;
      delete p;
    }
  });
  reuser.join();
}

}  // namespace
