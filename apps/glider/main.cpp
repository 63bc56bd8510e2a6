// The game. Headless with --headless; --frames N stops after N frames; --data-dir DIR chooses where
// the settings store lives; --config FILE reads a settings file over the embedded defaults;
// --autoplay [N] plays from launch by injected input: it accepts the privacy page as a player does,
// reaches the menu and plays N flight cycles (default 1), one line per flight, and exits 0 once all
// N completed (1, with the reason, otherwise); --screenshot DIR writes the window's pictures of the
// frames or the moments (start, menu, flight, result...) --shots lists (default: the last frame)
// as PNG files. --record FILE writes everything that enters the game from outside into FILE;
// --replay FILE plays such a file back with no Java side, no services and no network (in the
// window: Space pauses, N steps, F and S change the speed; --speed X starts at X times real time;
// at its end the window stays open on the last frame, paused, until closed).
// A second copy on the same data folder exits 3 at once.
//
// Before the first scene: the Java side as the setting "hostMode" says (default: the embedded VM
// with the reference host), the development CA for HTTPS (setting "caFile"), the data asset types.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.hpp"
#ifdef GLIDER_WITH_WINDOW
#include "engine/desktop/desktop.hpp"
#else
#include <unistd.h>

#include <cstring>
#endif
#include "engine/http/http.hpp"
#include "engine/java/java.hpp"
#include "engine/replay/replay.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/autoplay/autoplay_consent.hpp"
#include "game/autoplay/autoplay_cycles.hpp"
#include "game/content/content.hpp"
#include "game/autoplay/screen_moments.hpp"
#include "game/core/scene_names.hpp"
#include "game/core/settings_keys.hpp"
#include "game/platform/host_setup.hpp"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: glider [--headless] [--autoplay [N]] [--frames N] [--data-dir DIR] [--config FILE]\n"
               "              [--screenshot DIR [--shots N|NAME,...]] [--record FILE | --replay FILE [--speed X]]\n");
}

// Frame counts: at 60 frames a second the largest is some 190 days of play.
constexpr long kMaxFrames = 1000000000L;

// A whole number of frames in 1..kMaxFrames, or -1.
long ParseFrameCount(const std::string& v) {
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != '\0' || errno == ERANGE || n < 1 || n > kMaxFrames) return -1;
  return n;
}

// The scripted player: consent and the menu first (ConsentPilot), then the flight cycles.
class ScriptedPlayer {
 public:
  ScriptedPlayer(eng::World& world, int flights) : world_(world), consent_(world), flights_(flights) {}
  // True once finished.
  bool AfterFrame() {
    if (!consent_.finished()) {
      if (!consent_.AfterFrame()) return false;
      if (!consent_.succeeded()) return true;
      flight_ = std::make_unique<AutoplayCycles>(world_, flights_);
      return false;
    }
    if (!flight_->AfterFrame()) return false;
    // The game's requests in flight (the reporter's) are answered before the player leaves.
    if (drainStart_ < 0.0) drainStart_ = world_.time();
    return eng::Http::Current().pendingCount() == 0 || world_.time() - drainStart_ > kDrainSeconds;
  }
  bool succeeded() const { return consent_.succeeded() && flight_ && flight_->succeeded(); }
  bool finished() const { return consent_.finished() && (!consent_.succeeded() || (flight_ && flight_->finished())); }
  // Why it did not succeed, once finished.
  std::string failure() const {
    if (!consent_.succeeded()) return "before the menu: " + consent_.failure();
    return flight_ ? flight_->failure() : std::string();
  }
  // The start scene and a rewarded video wait for the host's answers, which come on the wall clock;
  // the flights do not.
  bool needsWallClock() const {
    return !consent_.finished() || drainStart_ >= 0.0 || (flight_ && flight_->waitingOnOutside());
  }

 private:
  eng::World& world_;
  ConsentPilot consent_;
  int flights_;
  std::unique_ptr<AutoplayCycles> flight_;
  static constexpr double kDrainSeconds = 10.0;
  double drainStart_ = -1.0;  // game time the flight ended
};

#ifndef GLIDER_WITH_WINDOW
// This build carries no window, so a headless run loads none of the window's libraries (the display,
// audio and font stack: some 55 libraries, 6 MB resident). A windowed run is handed, with the same
// arguments, to the same program built with the window beside it. Returns only when that failed.
int RunWindowProgram(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string program = (self.parent_path() / GLIDER_WINDOW_PROGRAM).string();
  if (!ec) ::execv(program.c_str(), argv);
  std::fprintf(stderr, "glider: the windowed game %s could not be started: %s\n", program.c_str(),
               ec ? ec.message().c_str() : std::strerror(errno));
  return 1;
}
#endif

// The game's part of a replay checkpoint: the plane's pose and the coins.
void ProbeGameState(eng::World& world, eng::JsonValue& state) {
  if (const eng::SceneObject* plane = world.FindWithTagFirst("Player")) {
    const glm::vec3 p = plane->position();
    const glm::quat q = plane->rotation();
    eng::JsonValue pose = eng::JsonValue::Array();
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) pose.Push(eng::JsonValue(v));
    state.Set("plane", std::move(pose));
  }
  state.Set("coins", eng::JsonValue(eng::SettingsStore::Current().GetInt("CurrentCoinNum", 0)));
}

#ifdef GLIDER_WITH_WINDOW
// A replay in the window: real time times the chosen speed, paused or stepped by its keys. With
// `holdAtEnd` the window stays open on the last frame, paused, until the player closes it.
class ReplayPacing final : public eng::FramePacing {
 public:
  ReplayPacing(eng::Player& player, eng::World& world, bool holdAtEnd)
      : player_(player), world_(world), holdAtEnd_(holdAtEnd) {}
  int FramesNow(double wallSeconds) override {
    eng::ReplayControls& c = player_.controls();
    const double elapsed = last_ < 0 ? 1.0 / 60.0 : wallSeconds - last_;
    last_ = wallSeconds;
    if (player_.finished(world_)) return 0;
    if (c.paused) {
      credit_ = 0.0;
      const int steps = c.stepRequests;
      c.stepRequests = 0;
      return steps;
    }
    // At most a bounded batch per pass: a slow machine plays slower rather than stalling.
    credit_ = std::min(credit_ + elapsed * 60.0 * c.speed, static_cast<double>(kMaxFramesPerPass));
    const int n = static_cast<int>(credit_);
    credit_ -= n;
    return n;
  }
  void BeforeFrame() override { player_.BeforeFrame(world_); }
  std::string Title() override { return "Glider " + player_.Status(world_); }
  std::string Overlay() override { return player_.Overlay(world_); }
  bool HoldWhenDone() override {
    // Only the end of the recording holds: a divergence, or the game quitting before, ends the run.
    if (!holdAtEnd_ || !player_.divergence().empty() || world_.frameCount() != player_.endFrame()) return false;
    if (!holding_) {
      holding_ = true;
      eng::Log::Info("replay: paused at the end, frame " + std::to_string(world_.frameCount()) +
                     "; close the window to quit");
    }
    return true;
  }

 private:
  static constexpr int kMaxFramesPerPass = 96;
  eng::Player& player_;
  eng::World& world_;
  bool holdAtEnd_;
  bool holding_ = false;
  double last_ = -1.0;
  double credit_ = 0.0;
};
#endif

// One line when the first frame is done and one when the menu scene is first active, so that a
// start-up can be timed from outside (bench/startup_memory.py) as the lines arrive.
class StartupMarks {
 public:
  explicit StartupMarks(eng::World& world) : world_(world) {}
  void AfterFrame() {
    if (!firstFrame_) {
      firstFrame_ = true;
      eng::Log::Info("glider: first frame done");
    }
    if (!menu_ && world_.activeScene().name() == scene_names::kMenu) {
      menu_ = true;
      eng::Log::Info("glider: menu scene active");
    }
  }

 private:
  eng::World& world_;
  bool firstFrame_ = false;
  bool menu_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  bool autoplay = false;  // play flight cycles from launch by injected input, then quit
  int autoplayFlights = 1;
  long frames = 0;
  std::string dataDir;
  std::string configFile;
  std::string screenshotDir;
  std::vector<std::uint64_t> shots;
  std::vector<std::string> shotNames;
  std::string recordFile;
  std::string replayFile;
  double replaySpeed = 1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "glider: %s needs a value\n", what);
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--headless") {
      headless = true;
    } else if (a == "--autoplay") {
      autoplay = true;
      if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
        char* end = nullptr;
        const long n = std::strtol(argv[i + 1], &end, 10);
        if (*end != '\0' || n < 1 || n > 100000) {
          std::fprintf(stderr, "glider: --autoplay takes a number of flights from 1\n");
          return 2;
        }
        autoplayFlights = static_cast<int>(n);
        ++i;
      }
    } else if (a == "--frames") {
      const std::string v = value("--frames");
      frames = ParseFrameCount(v);
      if (frames < 0) {
        std::fprintf(stderr, "glider: --frames takes a whole number from 1 to %ld, not \"%s\"\n", kMaxFrames,
                     v.c_str());
        return 2;
      }
    } else if (a == "--screenshot") {
      screenshotDir = value("--screenshot");
    } else if (a == "--shots") {
      // Frame numbers, or names of the moments of a play-through (ScreenMoments).
      const std::string list = value("--shots");
      std::size_t start = 0;
      while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (!item.empty() && item[0] >= '0' && item[0] <= '9') {
          const long n = ParseFrameCount(item);
          if (n < 0) {
            std::fprintf(stderr, "glider: --shots takes frame numbers from 1 to %ld, not \"%s\"\n", kMaxFrames,
                         item.c_str());
            return 2;
          }
          shots.push_back(static_cast<std::uint64_t>(n));
        } else {
          shotNames.push_back(item);
        }
        start = comma + 1;
      }
      std::vector<std::string> unknown;
      ScreenMoments check(shotNames, &unknown);
      if (!unknown.empty()) {
        std::fprintf(stderr, "glider: --shots knows frame numbers and %s, not \"%s\"\n", ScreenMoments::Names().c_str(),
                     unknown.front().c_str());
        return 2;
      }
    } else if (a == "--record") {
      recordFile = value("--record");
    } else if (a == "--replay") {
      replayFile = value("--replay");
    } else if (a == "--speed") {
      const std::string v = value("--speed");
      char* end = nullptr;
      replaySpeed = std::strtod(v.c_str(), &end);
      if (end == v.c_str() || *end != '\0' || !(replaySpeed >= 0.125 && replaySpeed <= eng::ReplayControls::kMaxSpeed)) {
        std::fprintf(stderr, "glider: --speed takes a factor from 0.125 to %g, not \"%s\"\n",
                     eng::ReplayControls::kMaxSpeed, v.c_str());
        return 2;
      }
    } else if (a == "--data-dir") {
      dataDir = value("--data-dir");
    } else if (a == "--config") {
      configFile = value("--config");
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "glider: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (!screenshotDir.empty() && headless) {
    std::fprintf(stderr, "glider: --screenshot needs the window; it cannot be used with --headless\n");
    return 2;
  }
  if ((!shots.empty() || !shotNames.empty()) && screenshotDir.empty()) {
    std::fprintf(stderr, "glider: --shots needs --screenshot DIR\n");
    return 2;
  }
  if (!screenshotDir.empty() && shots.empty() && shotNames.empty()) {
    if (frames == 0) {
      std::fprintf(stderr, "glider: --screenshot needs --shots or --frames to know which frames to write\n");
      return 2;
    }
    shots.push_back(static_cast<std::uint64_t>(frames));
  }

  if (!recordFile.empty() && !replayFile.empty()) {
    std::fprintf(stderr, "glider: --record and --replay cannot be used together\n");
    return 2;
  }
  if (replayFile.empty() && replaySpeed != 1.0) {
    std::fprintf(stderr, "glider: --speed needs --replay\n");
    return 2;
  }
  if (!replayFile.empty() && (autoplay || !configFile.empty())) {
    std::fprintf(stderr, "glider: --replay takes the settings and the scripted player from its file; "
                         "--autoplay and --config cannot be used with it\n");
    return 2;
  }

#ifndef GLIDER_WITH_WINDOW
  if (!headless) return RunWindowProgram(argv);
#endif
  // One copy of the game per data folder: two would overwrite each other's stored progress.
  const std::string storePath =
      dataDir.empty() ? eng::SettingsStore::DefaultPath() : (std::filesystem::path(dataDir) / "settings.db").string();
  const std::string dataFolder = std::filesystem::path(storePath).parent_path().string();
  eng::DataFolderLock folderLock;
  std::string lockError;
  const eng::DataFolderLock::Result locked = folderLock.Acquire(dataFolder, &lockError);
  if (locked == eng::DataFolderLock::Result::Busy) {
    std::fprintf(stderr, "glider: another copy of the game is using the data folder \"%s\"\n", dataFolder.c_str());
    return 3;
  }
  if (locked == eng::DataFolderLock::Result::Failed)
    eng::Log::Warning("glider: the data folder \"" + dataFolder + "\" is not locked against a second copy: " + lockError);

  // A replay reads its whole file first: a file of another build, damaged or cut, is refused
  // before anything runs.
  std::unique_ptr<eng::Player> player;
  if (!replayFile.empty()) {
    player = std::make_unique<eng::Player>();
    std::string error;
    if (!player->Load(replayFile, &error)) {
      std::fprintf(stderr, "glider: %s\n", error.c_str());
      return 2;
    }
    player->controls().speed = replaySpeed;
    if (player->withoutEnd()) eng::Log::Warning("replay: " + player->warning());
    if (const std::optional<int> n = player->options().GetInt("autoplay")) {
      if (*n < 1 || *n > 100000) {
        std::fprintf(stderr, "glider: replay file %s is damaged: its header's autoplay is %d flights\n",
                     replayFile.c_str(), *n);
        return 2;
      }
      autoplay = true;
      autoplayFlights = *n;
    }
  }

  // A settings file is checked against the known keys (game/core/settings_keys.cpp) before any of
  // it is used; a broken one stops the game with errors naming the key or the position.
  ORV::UseSettingKeys();
  if (player && !eng::Config::Restore(player->settings())) {
    std::fprintf(stderr, "glider: the settings recorded in %s cannot be put in force\n", replayFile.c_str());
    return 2;
  }
  if (!configFile.empty() && !eng::Config::LoadFile(configFile)) {
    std::fprintf(stderr, "glider: settings file %s refused (see the errors above)\n", configFile.c_str());
    return 2;
  }
  // A variant folder holds only what it changes; everything else comes from the game's own assets.
  const std::string defaultAssets = eng::Resources::FindDefaultAssetFolder();
  eng::Resources::SetAssetFolder(eng::Config::String("assetFolder", defaultAssets));
  if (eng::Resources::assetFolder() != defaultAssets) eng::Resources::SetFallbackAssetFolder(defaultAssets);
  ORV::ADFrame::RegisterAdAssetTypes();
  // Without a Java side the game still starts: the entry then runs it as a development build. The VM
  // comes up on its own thread while the first scene is built; the first call to it waits.
  // A replay has no Java side: the host's answers come from its file.
  if (!player || eng::Config::String(ORV::kHostModeSetting, "embedded") == "none") ORV::StartHostFromSettings(true);
  ORV::ConfigureHttpsFromSettings();

  eng::SettingsStore store;
  store.Open(storePath);
  eng::SettingsStore::SetCurrent(&store);
  if (player) {
    std::string error;
    if (!player->FillStore(store, &error)) {
      std::fprintf(stderr, "glider: %s\n", error.c_str());
      eng::SettingsStore::SetCurrent(nullptr);
      return 2;
    }
    player->SetStateProbe(&ProbeGameState);
    player->Install();
  }
  std::unique_ptr<eng::Recorder> recorder;
  if (!recordFile.empty()) {
    recorder = std::make_unique<eng::Recorder>();
    eng::JsonValue options = eng::JsonValue::Object();
    if (autoplay) options.Set("autoplay", eng::JsonValue(autoplayFlights));
    std::string error;
    if (!recorder->Open(recordFile, store, options, &error)) {
      std::fprintf(stderr, "glider: %s\n", error.c_str());
      eng::SettingsStore::SetCurrent(nullptr);
      return 2;
    }
    recorder->SetStateProbe(&ProbeGameState);
    recorder->Install();
  }

  int exitCode = 0;
  bool windowOpened = true;  // false: the reason is logged already
  // A recording that stopped before its end line stops the scripted player midway: its verdict
  // says nothing about the replay.
  const bool judgePilot = !player || !player->withoutEnd();
  {
    eng::World world;
    world.SetScreenSize(eng::Config::Int("screenWidth", 1080), eng::Config::Int("screenHeight", 1920));
    RegisterGameContent(world);
    world.LoadScene(world.BuildIndexOf(scene_names::kStart));
    std::unique_ptr<ScriptedPlayer> pilot = autoplay ? std::make_unique<ScriptedPlayer>(world, autoplayFlights) : nullptr;
    StartupMarks marks(world);
    if (!headless) {
#ifdef GLIDER_WITH_WINDOW
      eng::DesktopOptions options;
      options.maxFrames = static_cast<std::uint64_t>(frames);
      options.renderScale = static_cast<float>(eng::Config::Number("renderScale", 1.0));
      options.screenshotDir = screenshotDir;
      options.screenshotFrames = shots;
      ScreenMoments moments(shotNames);
      if (!shotNames.empty()) options.nextScreenshot = [&] { return moments.Next(world); };
      std::unique_ptr<ReplayPacing> pacing;
      if (player) {
        // A run of a given length or for pictures ends at its end; otherwise the window stays.
        const bool holdAtEnd = frames == 0 && screenshotDir.empty();
        pacing = std::make_unique<ReplayPacing>(*player, world, holdAtEnd);
        options.pacing = pacing.get();
        // Pictures of a replay: every frame drawn, as fast as drawing goes.
        if (!screenshotDir.empty()) {
          options.maxFps = 0;
          options.vsync = false;
        }
      }
      exitCode = eng::RunDesktop(world, options, [&] {
        marks.AfterFrame();
        if (pilot && pilot->AfterFrame()) world.Quit();
        if (recorder) recorder->AfterFrame(world);
        if (player) {
          player->AfterFrame(world);
          if (player->finished(world)) world.Quit();
        }
      });
      windowOpened = exitCode == 0;
      // Closing the window ends a replay early: not a difference from the recording.
      if (player && windowOpened && world.frameCount() < player->endFrame() && player->divergence().empty())
        eng::Log::Info("replay: stopped at frame " + std::to_string(world.frameCount()) + " of " +
                       std::to_string(player->endFrame()));
      for (const std::string& name : moments.Missing())
        if (windowOpened) eng::Log::Warning("glider: no screenshot \"" + name + "\": the run did not reach it");
      eng::Log::Info("glider: " + std::to_string(world.frameCount()) + " frames, scene " + world.activeScene().name());
      if (exitCode == 0 && pilot && judgePilot) exitCode = pilot->succeeded() ? 0 : 1;
#endif
    } else {
      // Without a window the loop still keeps real time: the host answers and the servers reply on
      // the wall clock, so a frame budget means the same span of play as on a device. A scripted
      // flight without a window needs no wall clock: it runs the same fixed frames as fast as it can.
      auto afterFrame = [&pilot, &world, &marks, &recorder] {
        marks.AfterFrame();
        if (pilot && pilot->AfterFrame()) world.Quit();
        if (recorder) recorder->AfterFrame(world);
      };
      const auto limit = static_cast<std::uint64_t>(frames);
      std::uint64_t ran = 0;
      if (player) {
        // The recorded frames as fast as they run: everything from outside is in the file.
        while ((limit == 0 || ran < limit) && !player->finished(world)) {
          player->BeforeFrame(world);
          world.Tick(eng::kFrameSeconds);
          ++ran;
          afterFrame();
          player->AfterFrame(world);
        }
      } else if (!pilot) {
        ran = eng::PacedRunner::RunRealTime(world, limit, afterFrame);
      } else {
        // The scripted player keeps the wall clock only while it waits for answers that come in real
        // time (the host on the start pages, the last requests to the servers).
        using Clock = std::chrono::steady_clock;
        const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(eng::kFrameSeconds));
        auto next = Clock::now();
        ran = eng::HeadlessRunner(world).Run(limit, [&] {
          afterFrame();
          if (!pilot->needsWallClock()) {
            next = Clock::now();
            return;
          }
          next += frame;
          std::this_thread::sleep_until(next);
        });
      }
      eng::Log::Info("glider: " + std::to_string(ran) + " frames, scene " + world.activeScene().name());
      if (pilot && judgePilot) exitCode = pilot->succeeded() ? 0 : 1;
    }
    if (player && windowOpened) {
      const bool cutShort = (frames != 0 && world.frameCount() >= static_cast<std::uint64_t>(frames)) ||
                            (!headless && world.frameCount() < player->endFrame());
      if (!cutShort && player->divergence().empty() && player->CheckEnd(world) && player->withoutEnd())
        eng::Log::Warning("replay: reached frame " + std::to_string(world.frameCount()) +
                          ", the last the recording holds; the game stopped there before finishing the recording");
      if (!player->divergence().empty()) exitCode = 4;
      player->Uninstall();
    }
    if (recorder) recorder->Finish(world);
    // A replay that diverged has said where; the scripted player's verdict would only repeat it.
    const bool diverged = player && !player->divergence().empty();
    if (pilot && judgePilot && !pilot->succeeded() && windowOpened && !diverged) {
      if (pilot->finished())
        eng::Log::Error("glider: the scripted flight failed: " + pilot->failure());
      else
        eng::Log::Error("glider: the scripted flight had not reached the result window after " +
                        std::to_string(world.frameCount()) + " frames; give it more --frames (or none)");
    }
  }
  eng::SettingsStore::SetCurrent(nullptr);
  // A run shorter than the VM's start (--frames 1) lets it finish before the process's statics go.
  eng::Java::Available();
  return exitCode;
}
