// The game. Headless with --headless; --frames N stops after N frames; --data-dir DIR chooses where
// the settings store lives; --config FILE reads a settings file over the embedded defaults;
// --autoplay [N] plays from launch by injected input: it accepts the privacy page as a player does,
// reaches the menu and plays N flight cycles (default 1), one line per flight, and exits 0 once all
// N completed (1 otherwise).
//
// Before the first scene: the Java side as the setting "hostMode" says (default: the embedded VM
// with the reference host), the development CA for HTTPS (setting "caFile"), the data asset types.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/desktop/desktop.hpp"
#include "engine/http/http.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/content/autoplay_consent.hpp"
#include "game/content/autoplay_cycles.hpp"
#include "game/content/content.hpp"
#include "game/core/settings_keys.hpp"
#include "game/platform/host_setup.hpp"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: glider [--headless] [--autoplay [N]] [--frames N] [--data-dir DIR] [--config FILE]\n");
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

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  bool autoplay = false;  // play flight cycles from launch by injected input, then quit
  int autoplayFlights = 1;
  long frames = 0;
  std::string dataDir;
  std::string configFile;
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
      char* end = nullptr;
      const std::string v = value("--frames");
      frames = std::strtol(v.c_str(), &end, 10);
      if (end == v.c_str() || *end != '\0' || frames < 0) {
        std::fprintf(stderr, "glider: --frames takes a whole number\n");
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

  // A settings file is checked against the known keys (game/core/settings_keys.cpp) before any of
  // it is used; a broken one stops the game with errors naming the key or the position.
  ORV::UseSettingKeys();
  if (!configFile.empty() && !eng::Config::LoadFile(configFile)) {
    std::fprintf(stderr, "glider: settings file %s refused (see the errors above)\n", configFile.c_str());
    return 2;
  }
  eng::Resources::SetAssetFolder(eng::Config::String("assetFolder", eng::Resources::FindDefaultAssetFolder()));
  ORV::ADFrame::RegisterAdAssetTypes();
  // Without a Java side the game still starts: the entry then runs it as a development build. The VM
  // comes up on its own thread while the first scene is built; the first call to it waits.
  ORV::StartHostFromSettings(true);
  ORV::ConfigureHttpsFromSettings();

  eng::SettingsStore store;
  const std::string storePath =
      dataDir.empty() ? eng::SettingsStore::DefaultPath() : (std::filesystem::path(dataDir) / "settings.db").string();
  store.Open(storePath);
  eng::SettingsStore::SetCurrent(&store);

  int exitCode = 0;
  {
    eng::World world;
    world.SetScreenSize(eng::Config::Int("screenWidth", 1080), eng::Config::Int("screenHeight", 1920));
    RegisterGameContent(world);
    world.LoadScene(0);
    std::unique_ptr<ScriptedPlayer> pilot = autoplay ? std::make_unique<ScriptedPlayer>(world, autoplayFlights) : nullptr;
    if (!headless) {
      eng::DesktopOptions options;
      options.maxFrames = static_cast<std::uint64_t>(frames);
      exitCode = eng::RunDesktop(world, options, [&] {
        if (pilot && pilot->AfterFrame()) world.Quit();
      });
      eng::Log::Info("glider: " + std::to_string(world.frameCount()) + " frames, scene " + world.activeScene().name());
      if (exitCode == 0 && pilot) exitCode = pilot->succeeded() ? 0 : 1;
    } else {
      // Without a window the loop still keeps real time: the host answers and the servers reply on
      // the wall clock, so a frame budget means the same span of play as on a device. A scripted
      // flight without a window needs no wall clock: it runs the same fixed frames as fast as it can.
      auto afterFrame = [&pilot, &world] {
        if (pilot && pilot->AfterFrame()) world.Quit();
      };
      const auto limit = static_cast<std::uint64_t>(frames);
      std::uint64_t ran = 0;
      if (!pilot) {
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
      if (pilot) exitCode = pilot->succeeded() ? 0 : 1;
    }
  }
  eng::SettingsStore::SetCurrent(nullptr);
  return exitCode;
}
