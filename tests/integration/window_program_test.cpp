// `glider` carries no window: a headless run needs nothing beside it, a windowed run is handed to
// `glider-window` beside it, and without that program the game says so and exits 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "tests/integration/run_game.hpp"

namespace {

namespace fs = std::filesystem;

// Copies the game executable by itself into an empty temporary folder and starts it there twice
// through the shell, once headless and once windowed. RunCopy writes the settings, captures both
// output streams in one file and turns the wait status into an exit code, with -1 for a run that
// did not exit by itself.
struct CopyRun {
  int exitCode = -1;
  std::string output;
};

// Does the work of RunGameIn for an executable at a path of the caller's choice, since RunGameWith
// always starts the one in the build folder.
CopyRun RunCopy(const fs::path& exe, const fs::path& dir, const std::string& arguments) {
  const fs::path settings = dir / "settings.json";
  const fs::path output = dir / "output.txt";
  std::ofstream(settings) << R"({"hostMode": "none"})";
  const std::string command = "'" + exe.string() + "' " + arguments + " --data-dir '" + dir.string() +
                              "' --config '" + settings.string() + "' >'" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  CopyRun run;
  std::ifstream in(output);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(WindowProgram, AGameAloneRunsHeadlessAndRefusesAWindowItCannotHandOn) {
  testing_game::TempDataDir dir;
  ASSERT_FALSE(dir.path.empty());
  const fs::path alone = dir.path / "glider";
  std::error_code ec;
  fs::copy_file(fs::path(GLIDER_BINARY_DIR) / "apps" / "glider", alone, ec);
  ASSERT_FALSE(ec) << ec.message();

  // The headless run comes first to show that the copy itself works, so the failure below can be
  // put down to the absent glider-window.
  const CopyRun headless = RunCopy(alone, dir.path, "--headless --frames 1");
  EXPECT_EQ(headless.exitCode, 0) << headless.output;
  EXPECT_NE(headless.output.find("glider: first frame done"), std::string::npos) << headless.output;

  const CopyRun windowed = RunCopy(alone, dir.path, "--frames 1");
  EXPECT_EQ(windowed.exitCode, 1) << windowed.output;
  EXPECT_NE(windowed.output.find("glider: the windowed game " + (dir.path / "glider-window").string() +
                                 " could not be started: No such file or directory"),
            std::string::npos)
      << windowed.output;
}

}  // namespace
