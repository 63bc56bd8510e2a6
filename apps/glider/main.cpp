// The game. Headless with --headless; --frames N stops after N frames; --data-dir DIR chooses where
// the settings store lives; --config FILE reads a settings file over the embedded defaults.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/core.hpp"
#include "engine/settings/settings.hpp"
#include "game/content/content.hpp"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: glider [--headless] [--frames N] [--data-dir DIR] [--config FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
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
    if (!headless) eng::Log::Warning("no window backend in this build; running headless");
    eng::HeadlessRunner runner(world);
    // Without a window the loop still keeps real time, so timed behaviour plays as it would on a device.
    const std::uint64_t ran = runner.Run(static_cast<std::uint64_t>(frames), [headless] {
      if (!headless) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    });
    eng::Log::Info("glider: " + std::to_string(ran) + " frames, scene " + world.activeScene().name());
  }
  eng::SettingsStore::SetCurrent(nullptr);
  return exitCode;
}
