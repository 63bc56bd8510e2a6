// The game. Headless with --headless; --frames N stops after N frames; --data-dir DIR chooses where
// the settings store lives; --config FILE reads a settings file over the embedded defaults;
// --autoplay [N] plays N flight cycles (default 1) from launch by injected input, one line per
// flight, and exits 0 once all N completed (1 otherwise).
//
// Before the first scene: the Java side as the setting "hostMode" says (default: the embedded VM
// with the reference host), the development CA for HTTPS (setting "caFile"), the data asset types.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/core.hpp"
#include "engine/desktop/desktop.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/content/autoplay_cycles.hpp"
#include "game/content/content.hpp"
#include "game/platform/host_setup.hpp"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: glider [--headless] [--autoplay [N]] [--frames N] [--data-dir DIR] [--config FILE]\n");
}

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

  if (!configFile.empty()) eng::Config::LoadFile(configFile);
  eng::Resources::SetAssetFolder(eng::Config::String("assetFolder", eng::Resources::FindDefaultAssetFolder()));
  ORV::ADFrame::RegisterAdAssetTypes();
  // Without a Java side the game still starts: the entry then runs it as a development build.
  ORV::StartHostFromSettings();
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
    std::unique_ptr<AutoplayCycles> pilot = autoplay ? std::make_unique<AutoplayCycles>(world, autoplayFlights) : nullptr;
    if (!headless) {
      eng::DesktopOptions options;
      options.maxFrames = static_cast<std::uint64_t>(frames);
      exitCode = eng::RunDesktop(world, options, [&] {
        if (pilot && pilot->AfterFrame()) world.Quit();
      });
      eng::Log::Info("glider: " + std::to_string(world.frameCount()) + " frames, scene " + world.activeScene().name());
      if (exitCode == 0 && pilot) exitCode = pilot->succeeded() ? 0 : 1;
    } else {
      eng::HeadlessRunner runner(world);
      // Without a window the loop still keeps real time: the host answers and the servers reply on
      // the wall clock, so a frame budget means the same span of play as on a device.
      using Clock = std::chrono::steady_clock;
      const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
      auto next = Clock::now();
      const std::uint64_t ran = runner.Run(static_cast<std::uint64_t>(frames), [&next, frame, &pilot, &world] {
        if (pilot && pilot->AfterFrame()) world.Quit();
        // A scripted flight needs no wall clock; the start-up chain and the videos do.
        if (pilot && !pilot->waitingOnOutside()) {
          next = Clock::now();
          return;
        }
        next += frame;
        const auto now = Clock::now();
        if (now > next + 10 * frame) next = now;  // fell far behind (a stall): do not race to catch up
        std::this_thread::sleep_until(next);
      });
      eng::Log::Info("glider: " + std::to_string(ran) + " frames, scene " + world.activeScene().name());
      if (pilot) exitCode = pilot->succeeded() ? 0 : 1;
    }
  }
  eng::SettingsStore::SetCurrent(nullptr);
  return exitCode;
}
