/*
 * Turns settings into a running Java side and a CA file for HTTPS; bad values are logged and
 * replaced by a fallback instead of stopping the game.
 */
#include "game/platform/host_setup.hpp"

#include <filesystem>
#include <system_error>

#include "engine/core/config.hpp"
#include "engine/core/log.hpp"
#include "engine/http/http.hpp"
#include "engine/java/java.hpp"

namespace ORV {

bool StartHostFromSettings(bool inBackground) {
  const std::string mode = eng::Config::String(kHostModeSetting, "embedded");
  if (mode == "none") {
    eng::Log::Info("host mode \"none\": no Java side");
    return false;
  }
  // An unknown mode is only logged; execution goes on as for "embedded".
  if (mode != "embedded")
    eng::Log::Error("setting hostMode must be \"embedded\" or \"none\", not \"" + mode + "\"; starting the embedded host");
  eng::JavaVmOptions options;
  options.hostConfig = eng::Config::String(kHostConfigSetting, "");
  if (!inBackground) return eng::Java::Start(options);
  eng::Java::StartInBackground(options);
  return true;
}

// For /app/bin/game the first candidate is /app/certs/ca.pem, which wins over
// /app/bin/certs/ca.pem. The error_code overloads turn a failed file query into "not found"
// instead of an exception.
std::string FindDevelopmentCa() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / ".." / "certs" / "ca.pem", dir / "certs" / "ca.pem"})
    if (fs::is_regular_file(candidate, ec)) return fs::absolute(candidate, ec).lexically_normal().string();
  return {};
}

void ConfigureHttpsFromSettings() {
  const std::string ca = eng::Config::String(kCaFileSetting, FindDevelopmentCa());
  std::error_code ec;
  // An empty path skips this test and reaches SetCaFile unchanged.
  if (!ca.empty() && !std::filesystem::is_regular_file(ca, ec)) {
    eng::Log::Error("setting caFile: " + ca + " is not a file; HTTPS trusts the system's certificates only");
    eng::Http::Current().SetCaFile("");
    return;
  }
  eng::Http::Current().SetCaFile(ca);
}

}  // namespace ORV
