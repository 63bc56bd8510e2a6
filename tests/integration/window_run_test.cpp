// The game executable in a window under a private virtual X server: a play-through with pictures
// of each screen, which must show something; and the command line's refusals, each with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/desktop/gl_renderer.hpp"
#include "engine/testing/virtual_display.hpp"
#include "run_game.hpp"

namespace {

using desktoptest::ScopedEnv;

// Whether a picture shows something rather than a cleared screen: several colours (text alone
// brings its anti-aliased edges), and no one colour covering all but a sliver of it.
::testing::AssertionResult ShowsSomething(const eng::Screenshot& shot) {
  // Checked first so that a picture without pixels is reported as such and not as one with too few
  // colours.
  if (shot.empty()) return ::testing::AssertionFailure() << "no picture";
  std::map<std::uint32_t, long> counts;
  const long pixels = static_cast<long>(shot.width) * shot.height;
  // Every second pixel of every second row is read, a quarter of the picture for even sizes, which
  // is what the sampled count below assumes.
  for (int y = 0; y < shot.height; y += 2)
    for (int x = 0; x < shot.width; x += 2) {
      const glm::u8vec4 p = shot.At(x, y);
      // Dropping the low 3 bits puts near-equal shades in one bucket, so slight noise does not
      // pass for many colours. Red 255, green 128, blue 8 become 31, 16 and 1, giving the key 31 *
      // 1024 + 16 * 32 + 1 = 32257.
      ++counts[(p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3)];  // 5 bits a channel
    }
  long most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  const long sampled = pixels / 4;
  if (counts.size() < 8) return ::testing::AssertionFailure() << "only " << counts.size() << " colours";
  // Whole-number arithmetic avoids rounding the share. A 540 x 960 picture has 129600 samples, so
  // one colour may cover up to 127008 of them, and exactly 98 % still passes.
  if (most * 100 > sampled * 98) return ::testing::AssertionFailure() << "one colour covers over 98 %";
  return ::testing::AssertionSuccess() << counts.size() << " colours";
}

// One virtual X server is started before the first test and shared by the whole suite. The
// suite-level steps only record what happened; SetUp turns that into a skip or a failure for each
// test.
class WindowRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string xvfb = desktoptest::FindXvfb();
    if (xvfb.empty()) return;
    display_ = new desktoptest::VirtualDisplay();
    // On failure the pointer goes back to null while error_ keeps the reason, which SetUp then
    // reports.
    if (!display_->Start(xvfb, error_)) {
      delete display_;
      display_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    // The order matters: a machine without Xvfb also has a null display_, and must be skipped here
    // before the assertion below counts that as a failure.
    if (desktoptest::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap installs it)";
    ASSERT_NE(display_, nullptr) << error_;
  }

  static inline desktoptest::VirtualDisplay* display_ = nullptr;
  static inline std::string error_;
};

// Every screen of a flight cycle, in the order a play-through meets them. A new screen is one line
// here and one in game/autoplay/screen_moments.cpp.
const char* const kScreens[] = {"start", "menu", "upgrade", "drag", "flight", "crash", "result"};

TEST_F(WindowRun, APlayThroughPicturesEveryScreenAndNoneIsBlank) {
  // These are set before the game starts because std::system hands the child this process's
  // environment. Naming the x11 driver keeps the window on the virtual display even when the tests
  // run inside another desktop session.
  ScopedEnv display("DISPLAY", display_->name().c_str());
  ScopedEnv video("SDL_VIDEODRIVER", "x11");
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  testing_game::TempDataDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string names;
  // Joins the names with commas and no leading one: "start,menu,upgrade" and so on.
  for (const char* s : kScreens) names += (names.empty() ? "" : ",") + std::string(s);
  const std::filesystem::path shots = dir.path / "shots";
  const testing_game::GameRun run = testing_game::RunGameIn(
      dir.path, "--autoplay --screenshot '" + shots.string() + "' --shots " + names, R"({"hostMode": "none"})");
  ASSERT_TRUE(run.exitedCleanly) << run.output;
  for (const char* s : kScreens) {
    SCOPED_TRACE(s);
    const std::filesystem::path file = shots / (std::string(s) + ".png");
    ASSERT_TRUE(std::filesystem::exists(file)) << run.output;
    // An expectation and not an assertion, so one blank screen does not keep the remaining ones
    // from being judged.
    EXPECT_TRUE(ShowsSomething(eng::Screenshot::LoadPng(file.string())));
  }
  EXPECT_EQ(run.output.find("no screenshot"), std::string::npos) << run.output;
}

struct Refusal {
  const char* what;
  const char* arguments;
  bool withDisplay;
  int exitCode;
  const char* says;
};

TEST_F(WindowRun, RefusalsSayWhy) {
  // In these rows exit code 2 goes with arguments that are refused, and 1 with a run that could
  // not open its window or finish its flight. The two "no display" rows check two parts of what
  // the same run prints. The twenty nines are more than a 64-bit integer can hold, so they test
  // overflow as well as range.
  const Refusal cases[] = {
      {"no display", "--frames 30", false, 1, "no display to open a window on"},
      {"no display names the way out", "--frames 30", false, 1, "run with --headless"},
      {"frames of 0", "--headless --frames 0", true, 2, "--frames takes a whole number from 1 to 1000000000"},
      {"frames past the range", "--headless --frames 99999999999999999999", true, 2, "--frames takes a whole number"},
      {"frames not a number", "--headless --frames ten", true, 2, "not \"ten\""},
      {"a scripted flight cut short", "--headless --autoplay --frames 100", true, 1,
       "the scripted flight had not reached the result window after 100 frames"},
      {"screenshots without a window", "--headless --screenshot /tmp/x --shots 5", true, 2, "--screenshot needs the window"},
      {"an unknown screen", "--screenshot /tmp/x --shots menu,lobby", true, 2, "not \"lobby\""},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv display("DISPLAY", c.withDisplay ? display_->name().c_str() : nullptr);
    // The no-display rows fail only if neither an X nor a Wayland display is found; the desktop
    // the tests run on must not supply one.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv video("SDL_VIDEODRIVER", nullptr);
    ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const testing_game::GameRun run = testing_game::RunGame(c.arguments, R"({"hostMode": "none"})");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
