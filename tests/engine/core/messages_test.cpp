// The posted-message queue is bounded in count and in bytes; what does not fit is counted and
// reported once by the next delivery.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/messages.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::Messages;

// Counts deliveries, so a test can compare what arrived with what Deliver() returns.
class Receiver : public eng::Behaviour {
 public:
  int received = 0;
  bool OnMessage(std::string_view, std::string_view) override {
    ++received;
    return true;
  }
};

class MessagesTest : public eng::testing::WorldTest {
 protected:
  // The queue is reached through static calls rather than the world, so it is emptied before and
  // after each test to keep messages from leaking between them. The log is cleared last, leaving
  // only lines the test itself causes.
  void SetUp() override {
    WorldTest::SetUp();
    Messages::Clear();
    BuildScene([this](eng::Scene&) { receiver = eng::SceneObject::Create("Receiver")->AddComponent<Receiver>(); });
    log().Clear();
  }
  void TearDown() override {
    Messages::Clear();
    WorldTest::TearDown();
  }
  Receiver* receiver = nullptr;
};

TEST_F(MessagesTest, TheQueueIsBoundedInCountAndBytes) {
  struct Case {
    const char* what;
    std::size_t count;
    std::size_t textBytes;
    int delivered;
    std::size_t dropped;
  };
  // Target and method names count towards the byte limit along with the text: 8 + 1 = 9 bytes
  // here.
  const std::size_t overhead = std::string("Receiver").size() + std::string("M").size();
  // In BytesFillUp each message takes half the limit plus 9 bytes, so the first fits and the other
  // two are dropped.
  const Case cases[] = {
      {"AllFit", Messages::kMaxPending, 10, static_cast<int>(Messages::kMaxPending), 0},
      {"TooMany", Messages::kMaxPending + 6, 10, static_cast<int>(Messages::kMaxPending), 6},
      {"ExactlyTheBytes", 1, Messages::kMaxPendingBytes - overhead, 1, 0},
      {"OneByteTooMany", 1, Messages::kMaxPendingBytes - overhead + 1, 0, 1},
      {"BytesFillUp", 3, Messages::kMaxPendingBytes / 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    receiver->received = 0;
    // From another thread, as the host posts.
    std::thread host([&] {
      for (std::size_t i = 0; i < c.count; ++i) Messages::Post("Receiver", "M", std::string(c.textBytes, 'x'));
    });
    // Joining first puts all the posts before the one delivery, which makes the dropped count
    // exact.
    host.join();
    EXPECT_EQ(Messages::Deliver(), c.delivered);
    EXPECT_EQ(receiver->received, c.delivered);
    if (c.dropped == 0) {
      EXPECT_TRUE(log().lines().empty());
    } else {
      EXPECT_EQ(log().texts(eng::LogLevel::Error),
                std::vector<std::string>{std::to_string(c.dropped) +
                                         " posted messages dropped: at most 1024 messages and 8388608 bytes wait "
                                         "for delivery"});
    }
    // The queue takes messages again once delivered.
    Messages::Post("Receiver", "M", "again");
    EXPECT_EQ(Messages::Deliver(), 1);
  }
}

// Frames with nothing posted skip the queue's lock; nothing posted meanwhile may be lost.
TEST_F(MessagesTest, PostsFromAnotherThreadWhileFramesRunAllArrive) {
  // Covers the empty queue, a cleared one and a post right after clearing, where a stale "nothing
  // posted" state would show up.
  EXPECT_EQ(Messages::Deliver(), 0);
  Messages::Post("Receiver", "M", "cleared");
  Messages::Clear();
  EXPECT_EQ(Messages::Deliver(), 0);
  Messages::Post("Receiver", "M", "after clear");
  EXPECT_EQ(Messages::Deliver(), 1);

  receiver->received = 0;
  // Stays below the 1024 message limit, so nothing is dropped even if no frame runs until the host
  // finishes.
  constexpr int kPosts = 300;
  std::thread host([] {
    for (int i = 0; i < kPosts; ++i) {
      Messages::Post("Receiver", "M", "x");
      if (i % 7 == 0) std::this_thread::yield();
    }
  });
  // The frame cap lets a lost message fail the test instead of looping forever.
  for (int frame = 0; frame < 100000 && receiver->received < kPosts; ++frame) Tick();
  host.join();
  // Picks up posts made after the loop ran out of frames.
  Tick();
  EXPECT_EQ(receiver->received, kPosts);
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(MessagesTest, NamesFromOutsideAreLoggedEscaped) {
  Messages::Post("Nobody\n[info] forged", "M\x1b", "x");
  Messages::Deliver();
  EXPECT_EQ(log().texts(eng::LogLevel::Warning),
            std::vector<std::string>{"message for missing object Nobody\\n[info] forged.M\\x1b dropped"});
}

}  // namespace
