// The fixed frame clock: game frames due per drawn frame for a range of display rates, the bound
// after a stall and its warning, and the paced runner drawing only the last frame of a batch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::FrameClock;

TEST(FrameClock, RunsOneGameFramePerSixtiethOfWallTimeWhateverTheDrawingRate) {
  struct Case {
    double drawHz;
    int minPerDraw, maxPerDraw;  // game frames a drawn frame runs, after the first
  };
  for (const Case c : {Case{30, 2, 2}, Case{60, 1, 1}, Case{144, 0, 1}, Case{20, 3, 3}, Case{59.94, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.drawHz << " Hz");
    FrameClock clock(100.0);
    std::uint64_t total = 0;
    const int draws = static_cast<int>(c.drawHz * 10);
    for (int i = 0; i < draws; ++i) {
      const int n = clock.Due(100.0 + i / c.drawHz);
      if (i > 0) {
        EXPECT_GE(n, c.minPerDraw) << "draw " << i;
        EXPECT_LE(n, c.maxPerDraw) << "draw " << i;
      }
      total += static_cast<std::uint64_t>(n);
      // Never ahead of the wall clock: frame k runs no earlier than k/60 s after the start.
      EXPECT_LE(static_cast<double>(total - 1) / 60.0, i / c.drawHz + 1e-9);
    }
    const double wall = (draws - 1) / c.drawHz;
    EXPECT_EQ(total, static_cast<std::uint64_t>(std::floor(wall * 60.0 + 1e-6)) + 1);
    EXPECT_EQ(clock.dropped(), 0u);
  }
}

TEST(FrameClock, AfterAStallRunsAtMostTheBoundAndDropsTheRestWithOneWarningPerInterval) {
  eng::Log::SetStderrEnabled(false);
  auto* log = static_cast<eng::CaptureSink*>(eng::Log::AddSink(std::make_unique<eng::CaptureSink>()));
  FrameClock clock(0.0);
  EXPECT_EQ(clock.Due(0.0), 1);
  // Half a second without drawing: 30 frames were due.
  EXPECT_EQ(clock.Due(0.5), FrameClock::kMaxFramesPerDraw);
  EXPECT_EQ(clock.dropped(), 30u - FrameClock::kMaxFramesPerDraw);
  EXPECT_EQ(log->Count(eng::LogLevel::Warning,
                       "frame clock: the machine cannot keep up; 26 game frames dropped (the game runs slower than "
                       "real time)"),
            1);
  // Time goes on from the stall: the next frame is due one frame later.
  EXPECT_NEAR(clock.nextDue(), 0.5 + 1.0 / 60.0, 1e-6);
  EXPECT_EQ(clock.Due(0.5 + 1.0 / 60.0), 1);
  // A second stall soon after is counted but not reported until the interval has passed.
  EXPECT_EQ(clock.Due(1.5), FrameClock::kMaxFramesPerDraw);
  EXPECT_EQ(log->texts(eng::LogLevel::Warning).size(), 1u);
  EXPECT_EQ(clock.Due(7.0), FrameClock::kMaxFramesPerDraw);
  const std::vector<std::string> warnings = log->texts(eng::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[1].find("cannot keep up"), std::string::npos);
  eng::Log::RemoveSink(log);
  eng::Log::SetStderrEnabled(true);
}

// Counts how often the systems render.
class CountingSystem : public eng::System {
 public:
  explicit CountingSystem(eng::World&) {}
  void Render(eng::World&) override { ++renders; }
  int renders = 0;
};

class PacedRunnerTest : public eng::testing::WorldTest {};

TEST_F(PacedRunnerTest, DrawsOnlyTheLastGameFrameOfABatchAndStopsAtTheLimitOrAQuit) {
  auto& counter = world().GetSystem<CountingSystem>();
  eng::PacedRunner runner(world(), 0.0);
  int after = 0;
  EXPECT_EQ(runner.RunDue(0.0, [&] { ++after; }), 1);
  EXPECT_EQ(runner.RunDue(3.0 / 60.0, [&] { ++after; }), 3);
  EXPECT_EQ(world().frameCount(), 4u);
  EXPECT_FLOAT_EQ(world().deltaTime(), 1.0f / 60.0f);
  EXPECT_EQ(counter.renders, 2);
  EXPECT_EQ(after, 4);
  // The frame limit cuts a batch short.
  EXPECT_EQ(runner.RunDue(6.0 / 60.0, {}, 5), 1);
  EXPECT_EQ(counter.renders, 3);  // the last frame before the limit is drawn
  EXPECT_TRUE(runner.finished(5));
  // So does a quit request.
  world().Quit();
  EXPECT_EQ(runner.RunDue(9.0 / 60.0), 0);
  EXPECT_TRUE(runner.finished(0));
}

}  // namespace
