// The flight does not depend on how fast the machine draws: the paced runner advances game frames on
// the fixed 1/60 s clock whatever the display rate, so one scripted flight goes exactly as far at 30,
// 60 and 144 Hz drawing (and at 10 Hz, where the bound drops frames and says so) as at plain 60 fps.
// The wall clock is played by the test: each drawn frame hands the runner the time it was drawn at.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/testing/fixture.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/economy/currency_mgr.hpp"

namespace {

struct Flown {
  int distance = 0;
  std::uint64_t gameFrames = 0;
  long drawnFrames = 0;
  std::uint64_t dropped = 0;
  bool succeeded = false;
  std::string failure;
};

class FrameRateTest : public eng::testing::WorldTest {
 protected:
  // One scripted flight of the play scene in a fresh world. drawHz 0: plain frames of 1/60 s, the
  // way the flight plays at 60 fps; else drawn frames at that rate through the paced runner.
  Flown Fly(double drawHz) {
    settings().DeleteAll();
    CurrencyMgr::ResetForTests();
    AudioMgr::ResetPool();
    eng::Resources::Reset();
    auto world = std::make_unique<eng::World>();
    RegisterGameContent(*world);
    world->LoadScene(2);
    Flown f;
    {
      Autoplay pilot(*world, [](std::string_view) {});
      auto after = [&] {
        if (pilot.AfterFrame()) world->Quit();
      };
      const long maxDraws = 60L * 200;
      if (drawHz == 0.0) {
        f.gameFrames = eng::HeadlessRunner(*world).Run(60 * 200, after);
      } else {
        eng::PacedRunner runner(*world, 0.0);
        for (long draw = 0; draw < maxDraws && !runner.finished(0); ++draw) {
          runner.RunDue(static_cast<double>(draw) / drawHz, after);
          ++f.drawnFrames;
        }
        f.gameFrames = runner.frames();
        f.dropped = runner.clock().dropped();
      }
      f.succeeded = pilot.succeeded();
      f.failure = pilot.failure();
      f.distance = pilot.distance();
    }
    world.reset();
    return f;
  }
};

TEST_F(FrameRateTest, OneFlightGoesAsFarAtEveryDrawingRate) {
  const Flown reference = Fly(0.0);
  ASSERT_TRUE(reference.succeeded) << reference.failure;
  ASSERT_GT(reference.distance, 0);

  struct Case {
    double drawHz;
    bool dropsFrames;  // slower than the bound of game frames per drawn frame allows
  };
  for (const Case c : {Case{30.0, false}, Case{60.0, false}, Case{144.0, false}, Case{10.0, true}}) {
    SCOPED_TRACE(testing::Message() << c.drawHz << " Hz drawing");
    log().Clear();
    const Flown f = Fly(c.drawHz);
    ASSERT_TRUE(f.succeeded) << f.failure;
    EXPECT_EQ(f.distance, reference.distance);
    EXPECT_EQ(f.gameFrames, reference.gameFrames);
    const double wallSeconds = static_cast<double>(f.drawnFrames) / c.drawHz;
    if (!c.dropsFrames) {
      // One game frame per 1/60 s of wall time, never more, never fewer.
      EXPECT_EQ(f.dropped, 0u);
      EXPECT_NEAR(static_cast<double>(f.gameFrames), wallSeconds * 60.0, 60.0 / c.drawHz + 1.0);
      EXPECT_FALSE(log().Contains("cannot keep up"));
    } else {
      // As many game frames per drawn frame as the bound allows (the first drawn frame runs one, the
      // last may stop early).
      const auto bound = static_cast<std::uint64_t>(eng::FrameClock::kMaxFramesPerDraw);
      EXPECT_GT(f.gameFrames, static_cast<std::uint64_t>(f.drawnFrames - 2) * bound);
      EXPECT_LE(f.gameFrames, static_cast<std::uint64_t>(f.drawnFrames) * bound);
      EXPECT_GT(f.dropped, 0u);
      EXPECT_TRUE(log().Contains("frame clock: the machine cannot keep up;"));
    }
  }
}

}  // namespace
