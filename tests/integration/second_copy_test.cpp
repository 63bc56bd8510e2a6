// Two copies of the game on one data folder would overwrite each other's stored progress: the second
// is refused at once, naming the folder, and the first runs on untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/integration/run_game.hpp"

namespace {

namespace fs = std::filesystem;

// Forks a first game as a child process, polls its output file until it reports a finished frame,
// and only then runs a second copy to completion through RunGameIn. The child has its own
// first.json and first.txt, because RunGameIn writes settings.json and output.txt into the same
// folder. The parent then waits for the child, checks how it ended, and starts a third copy in the
// folder.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameSecondCopy, IsRefusedWhileTheFirstRunsOnTheSameDataFolder) {
  const fs::path exe = fs::path(GLIDER_BINARY_DIR) / "apps" / "glider";
  ASSERT_TRUE(fs::exists(exe)) << exe;
  testing_game::TempDataDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string settings = R"({"hostMode": "none"})";
  const fs::path config = dir.path / "first.json";
  std::ofstream(config) << settings;
  const fs::path firstOutput = dir.path / "first.txt";

  // The first copy: five seconds of real-time frames.
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // Both streams go to the file before execl replaces the process, so the parent finds a line
    // there whichever stream it was printed on.
    const int out = ::open(firstOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(exe.c_str(), exe.c_str(), "--headless", "--frames", "300", "--data-dir", dir.path.c_str(), "--config",
            config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The deadline ends the polling when the first copy never gets as far as a frame; the assertion
  // after the loop then fails with its output.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadText(firstOutput).find("glider: first frame done") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(ReadText(firstOutput).find("glider: first frame done"), std::string::npos) << ReadText(firstOutput);

  const testing_game::GameRun second = testing_game::RunGameIn(dir.path, "--headless --frames 5", settings);
  EXPECT_EQ(second.exitCode, 3) << second.output;
  // The whole output is compared, so one extra line from the refused copy fails the test.
  EXPECT_EQ(second.output,
            "glider: another copy of the game is using the data folder \"" + dir.path.string() + "\"\n");

  int status = 0;
  // Waiting comes before the last read of first.txt, so the text is complete, and before the later
  // run, which needs the folder released.
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  const std::string text = ReadText(firstOutput);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_NE(text.find("glider: 300 frames"), std::string::npos) << text;
  EXPECT_EQ(text.find("settings store"), std::string::npos) << "the first copy's store was never disturbed: " << text;

  // Once the first copy has ended, the folder is free.
  const testing_game::GameRun later = testing_game::RunGameIn(dir.path, "--headless --frames 5", settings);
  EXPECT_TRUE(later.exitedCleanly) << later.output;
  EXPECT_NE(later.output.find("glider: 5 frames"), std::string::npos) << later.output;
}

}  // namespace
