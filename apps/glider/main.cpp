// The game. Headless with --headless; --frames N stops after N frames; --data-dir DIR chooses where
// the settings store lives; --config FILE reads a settings file over the embedded defaults;
// --autoplay plays one flight of the play scene by injected input and exits 0 once the result
// window opens (1 when it does not).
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
#include "engine/settings/settings.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/content/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/platform/host_setup.hpp"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: glider [--headless] [--autoplay] [--frames N] [--data-dir DIR] [--config FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  bool autoplay = false;  // play one flight of the play scene by injected input, then quit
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
    world.LoadScene(autoplay ? 2 : 0);
    std::unique_ptr<Autoplay> pilot = autoplay ? std::make_unique<Autoplay>(world) : nullptr;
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
      const std::uint64_t ran = pilot ? eng::HeadlessRunner(world).Run(limit, afterFrame)
                                      : eng::PacedRunner::RunRealTime(world, limit, afterFrame);
      eng::Log::Info("glider: " + std::to_string(ran) + " frames, scene " + world.activeScene().name());
      if (pilot) exitCode = pilot->succeeded() ? 0 : 1;
    }
  }
  eng::SettingsStore::SetCurrent(nullptr);
  return exitCode;
}
