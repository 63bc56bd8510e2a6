#pragma once
// Runs the built game executable with a settings file in a temporary data folder and returns its
// exit status and everything it printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace testing_game {

struct GameRun {
  bool exitedCleanly = false;  // exited by itself with status 0
  int exitCode = -1;           // the status it exited with; -1 when killed or not run
  std::string output;
};

// Runs the game with exactly `arguments` (no settings file or data folder added), output in `dir`.
inline GameRun RunGameWith(const std::filesystem::path& dir, const std::string& arguments) {
  namespace fs = std::filesystem;
  GameRun run;
  const fs::path exe = fs::path(GLIDER_BINARY_DIR) / "apps" / "glider";
  if (!fs::exists(exe)) {
    run.output = "no executable at " + exe.string();
    return run;
  }
  const fs::path output = dir / "output.txt";
  const std::string command = "'" + exe.string() + "' " + arguments + " >'" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(output);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Runs the game with its settings store and settings file in `dir`, which is kept.
inline GameRun RunGameIn(const std::filesystem::path& dir, const std::string& arguments,
                         const std::string& settingsJson) {
  const std::filesystem::path settings = dir / "settings.json";
  std::ofstream(settings) << settingsJson;
  return RunGameWith(dir, arguments + " --data-dir '" + dir.string() + "' --config '" + settings.string() + "'");
}

// A temporary data folder, removed with this object.
struct TempDataDir {
  TempDataDir() {
    char pattern[] = "/tmp/glider-run-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~TempDataDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// In a fresh temporary data folder.
inline GameRun RunGame(const std::string& arguments, const std::string& settingsJson) {
  TempDataDir dir;
  if (dir.path.empty()) return GameRun{false, -1, "no temporary folder"};
  return RunGameIn(dir.path, arguments, settingsJson);
}

}  // namespace testing_game
