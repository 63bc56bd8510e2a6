// The settings file (--config FILE) against the game's table of known keys: every text gives a
// list of errors or settings the getters read, and the errors are short.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/core/log.hpp"
#include "game/core/settings_keys.hpp"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A folder the file's relative paths are taken from, with one folder and one file to name.
const std::string& BaseDir() {
  static const std::string dir = [] {
    eng::Log::SetStderrEnabled(false);
    char pattern[] = "/tmp/glider-fuzz-settings-XXXXXX";
    std::string made = mkdtemp(pattern);
    std::filesystem::create_directories(made + "/assets");
    std::FILE* f = std::fopen((made + "/host.json").c_str(), "w");
    if (f) std::fclose(f);
    ORV::UseSettingKeys();
    return made;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = BaseDir();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::Config::Clear();
  std::vector<std::string> errors;
  const bool loaded = eng::Config::LoadText(text, "fuzz.json", &errors, dir);
  Check(loaded == errors.empty());
  // A refused file says why in a bounded number of lines of bounded length.
  Check(errors.size() <= 21);
  for (const std::string& e : errors) Check(e.size() < 4096);
  for (const eng::SettingKey& key : ORV::SettingKeys()) {
    switch (key.type) {
      case eng::SettingType::String: (void)eng::Config::String(key.name, ""); break;
      case eng::SettingType::Int: {
        const int v = eng::Config::Int(key.name, key.minValue);
        Check(v >= key.minValue && v <= key.maxValue);
        break;
      }
      case eng::SettingType::Bool: (void)eng::Config::Bool(key.name, false); break;
    }
  }
  return 0;
}
