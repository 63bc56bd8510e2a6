// A session recorded by the game executable with the embedded Java host and the local services,
// then played back from its file with neither: the same settings store, every key and value, and
// the same log; in a window under a virtual X server of another size too. A cut file, a file of
// another build or format version and a replay that diverges from its recording each get their
// error. A recording whose game was killed plays to its last whole frame; a replay in a window stays
// open, paused on its last frame, until the window is closed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings/settings.hpp"
#include "engine/testing/virtual_display.hpp"
#include "tests/integration/run_game.hpp"
#include "tools/services/services.hpp"

namespace {

namespace fs = std::filesystem;
using testing_game::GameRun;
using testing_game::RunGameWith;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The game's log and the scripted player's lines, without what only one side has: the Java host's
// own printing (from its threads, only while recording), the VM's start line, and the recorder's
// and player's notes about themselves.
std::vector<std::string> GameLines(const std::string& output) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(output)) {
    if (line.starts_with("[host]") || line.find("Java VM started with") != std::string::npos ||
        line.starts_with("[info] record: ") || line.starts_with("[info] replay: ") ||
        line.starts_with("[info] desktop: "))
      continue;
    out.push_back(line);
  }
  return out;
}

// The game started in the background (killed, if still running, with this object).
class Background {
 public:
  Background(const fs::path& output, const std::string& arguments) : output_(output) {
    const fs::path exe = fs::path(GLIDER_BINARY_DIR) / "apps" / "glider";
    const std::string command = "exec '" + exe.string() + "' " + arguments + " >'" + output.string() + "' 2>&1";
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0 && running()) Stop(SIGKILL);
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool started() const { return pid_ > 0; }
  std::string output() const { return ReadFile(output_); }
  bool running() {
    if (done_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    done_ = true;
    status_ = status;
    return false;
  }
  // Polls `ready` until it holds (true) or the game ended or 120 s went by (false).
  bool WaitFor(const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      if (ready()) return true;
      if (!running()) return ready();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Sends `sig` and waits for the end: the wait status.
  int Stop(int sig) {
    if (!done_) {
      kill(pid_, sig);
      waitpid(pid_, &status_, 0);
      done_ = true;
    }
    return status_;
  }

 private:
  fs::path output_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = 0;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The frame of the file's last line.
std::string LastFrame(const std::string& text) {
  const std::size_t start = text.rfind('\n', text.size() - 2) + 1;
  const std::size_t f = text.find("{\"f\":", start);
  if (f != start) return "(none)";
  return text.substr(f + 5, text.find_first_of(",}", f) - f - 5);
}

std::vector<eng::SettingsEntry> StoreOf(const fs::path& dir) {
  eng::SettingsStore store;
  EXPECT_TRUE(store.Open((dir / "settings.db").string()));
  return store.Entries();
}

class Replay : public ::testing::Test {
 protected:
  // One recording for the whole suite: two flights with the real host and the local services.
  static void SetUpTestSuite() {
    recording_ = new testing_game::TempDataDir();
    services::ConfigLoad base = services::LoadConfig(GLIDER_SERVICES_CONFIG);
    if (!base.ok) {
      error_ = base.error;
      return;
    }
    services::ServerOptions options;
    options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
    options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
    services::Server server;
    if (!server.Start(base.config, options, &error_)) return;
    const std::string https = "127.0.0.1:" + std::to_string(server.httpsPort());
    WriteFile(recording_->path / "settings.json",
              R"({"remoteSwitchHost": ")" + https + R"(", "ipLocationHost": ")" + https +
                  R"(", "switchServerHost": ")" + https + R"(", "reportHost": ")" + https +
                  R"(", "paramServerHost": "127.0.0.1:)" + std::to_string(server.httpPort()) + R"("})");
    const fs::path data = recording_->path / "data";
    recorded_ = RunGameWith(recording_->path, "--headless --autoplay 2 --record " + Quote(file()) + " --data-dir " +
                                                  Quote(data) + " --config " + Quote(recording_->path / "settings.json"));
    requests_ = server.requests().size();
    // The services stop here: the replays run with no one answering.
  }
  static void TearDownTestSuite() {
    delete recording_;
    recording_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    ASSERT_TRUE(recorded_.exitedCleanly) << recorded_.output;
  }

  static fs::path file() { return recording_->path / "session.replay"; }
  static fs::path recordedData() { return recording_->path / "data"; }

  // Plays `replay` headless into a fresh data folder.
  GameRun PlayBack(const fs::path& replay, const std::string& extra = "") {
    const fs::path data = dir_.path / ("play-" + std::to_string(++plays_));
    return RunGameWith(dir_.path, "--headless --replay " + Quote(replay) + " --data-dir " + Quote(data) + " " + extra);
  }
  // The recording with each line passed through `edit` (which may change it).
  fs::path Edited(const std::string& name, const std::function<void(std::size_t lineNo, std::string& line)>& edit) {
    std::string out;
    std::size_t n = 0;
    for (std::string line : Lines(ReadFile(file()))) {
      edit(++n, line);
      out += line + "\n";
    }
    const fs::path p = dir_.path / name;
    WriteFile(p, out);
    return p;
  }

  testing_game::TempDataDir dir_;
  int plays_ = 0;
  static inline testing_game::TempDataDir* recording_ = nullptr;
  static inline GameRun recorded_;
  static inline std::size_t requests_ = 0;
  static inline std::string error_;
};

TEST_F(Replay, PlaysBackWithoutHostOrServicesToTheSameStoreAndLog) {
  EXPECT_NE(recorded_.output.find("Java VM started with"), std::string::npos) << recorded_.output;
  EXPECT_NE(recorded_.output.find("[host] getInfo"), std::string::npos) << recorded_.output;
  EXPECT_GT(requests_, 0u) << "the services were never asked";
  const std::string text = ReadFile(file());
  EXPECT_NE(text.find(R"("k":"http")"), std::string::npos);
  EXPECT_NE(text.find(R"("k":"msg")"), std::string::npos);
  EXPECT_NE(text.find(R"("k":"state")"), std::string::npos);

  const GameRun played = PlayBack(file());
  ASSERT_TRUE(played.exitedCleanly) << played.output;
  EXPECT_EQ(played.output.find("[host]"), std::string::npos) << "the Java host ran in the replay";
  EXPECT_EQ(played.output.find("Java VM started"), std::string::npos);
  EXPECT_EQ(GameLines(played.output), GameLines(recorded_.output));
  const std::vector<eng::SettingsEntry> recorded = StoreOf(recordedData());
  EXPECT_GE(recorded.size(), 8u);
  EXPECT_EQ(StoreOf(dir_.path / "play-1"), recorded);
}

TEST_F(Replay, PlaysBackInAWindowOfAnotherSize) {
  const std::string xvfb = desktoptest::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap installs it)";
  desktoptest::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error, "800x600x24")) << error;
  desktoptest::ScopedEnv x("DISPLAY", display.name().c_str());
  desktoptest::ScopedEnv video("SDL_VIDEODRIVER", "x11");
  desktoptest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  const fs::path data = dir_.path / "window";
  // At its end the window stays open, paused on the last frame, until it is closed (here by the
  // signal the window turns into a close).
  Background game(dir_.path / "window.txt", "--replay " + Quote(file()) + " --speed 32 --data-dir " + Quote(data));
  ASSERT_TRUE(game.started());
  const std::string endFrame = LastFrame(ReadFile(file()));
  const std::string paused = "[info] replay: paused at the end, frame " + endFrame + "; close the window to quit";
  ASSERT_TRUE(game.WaitFor([&] { return game.output().find(paused) != std::string::npos; })) << game.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(game.running()) << "the window closed at the end of the replay: " << game.output();
  const int status = game.Stop(SIGTERM);
  const std::string output = game.output();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  EXPECT_EQ(Count(output, paused), 1u) << output;
  EXPECT_NE(output.find("desktop: window closed after " + endFrame + " frames"), std::string::npos) << output;
  EXPECT_EQ(GameLines(output), GameLines(recorded_.output));
  EXPECT_EQ(StoreOf(data), StoreOf(recordedData()));
}

// Played in a window with pictures of its moments, then replayed the same way: the same pictures.
TEST_F(Replay, AWindowReplayPicturesTheSameMoments) {
  const std::string xvfb = desktoptest::FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap installs it)";
  desktoptest::VirtualDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(xvfb, error)) << error;
  desktoptest::ScopedEnv x("DISPLAY", display.name().c_str());
  desktoptest::ScopedEnv video("SDL_VIDEODRIVER", "x11");
  desktoptest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  const fs::path session = dir_.path / "window.replay";
  const std::string shots = " --shots menu,flight,result --screenshot ";
  const GameRun recorded =
      RunGameWith(dir_.path, "--autoplay --record " + Quote(session) + " --data-dir " + Quote(dir_.path / "rec") +
                                 " --config " + Quote(recording_->path / "settings.json") + shots +
                                 Quote(dir_.path / "recorded"));
  ASSERT_TRUE(recorded.exitedCleanly) << recorded.output;
  const GameRun played = RunGameWith(dir_.path, "--replay " + Quote(session) + " --data-dir " +
                                                    Quote(dir_.path / "play") + shots + Quote(dir_.path / "played"));
  ASSERT_TRUE(played.exitedCleanly) << played.output;
  for (const char* moment : {"menu", "flight", "result"}) {
    SCOPED_TRACE(moment);
    const std::string name = std::string(moment) + ".png";
    const std::string picture = ReadFile(dir_.path / "recorded" / name);
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(picture == ReadFile(dir_.path / "played" / name)) << "the replay's picture differs";
  }
}


TEST_F(Replay, RefusesACutFileAFileOfAnotherBuildOrVersionAndADamagedLine) {
  const std::string text = ReadFile(file());
  const fs::path half = dir_.path / "half.replay";
  WriteFile(half, text.substr(0, text.size() / 2));
  const fs::path otherBuild = Edited("build.replay", [](std::size_t n, std::string& line) {
    if (n == 1) line.replace(line.find("\"build\":\"") + 9, 4, "beef");
  });
  const fs::path otherVersion = Edited("version.replay", [](std::size_t n, std::string& line) {
    if (n == 1) line.replace(0, std::string(R"({"glider-replay":1)").size(), R"({"glider-replay":2)");
  });
  const fs::path damaged = Edited("damaged.replay", [](std::size_t n, std::string& line) {
    if (n == 20) line = line.substr(0, line.size() / 2);
  });
  const fs::path notOurs = dir_.path / "not-a-replay.txt";
  WriteFile(notOurs, "{\"hello\": 1}\n");

  struct Case {
    fs::path file;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {half, {"is cut: ", "byte " + std::to_string(text.size() / 2), "after frame "}},
      {otherBuild, {"was recorded by build beef", "a session plays back only on the build that recorded it"}},
      {otherVersion, {"has format version 2; this build reads version 1"}},
      {damaged, {"is damaged: line 20 (byte ", "is not a JSON object"}},
      {notOurs, {"is not a replay file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    const GameRun played = PlayBack(c.file);
    EXPECT_EQ(played.exitCode, 2) << played.output;
    for (const std::string& s : c.says) EXPECT_NE(played.output.find(s), std::string::npos) << played.output;
    // Refused before anything ran.
    EXPECT_EQ(played.output.find("first frame done"), std::string::npos) << played.output;
  }
}

// The recording game killed (SIGKILL: no chance to write anything more) after a few checkpoints:
// the file stops after a whole line and plays back, with its warning, to the last frame it holds.
TEST_F(Replay, AKilledRecordingPlaysToItsLastWholeFrame) {
  const fs::path killed = dir_.path / "killed.replay";
  Background game(dir_.path / "killed.txt", "--headless --autoplay 2 --record " + Quote(killed) + " --data-dir " +
                                                Quote(dir_.path / "killed") + " --config " +
                                                Quote(recording_->path / "settings.json"));
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.WaitFor([&] { return Count(ReadFile(killed), R"("k":"state")") >= 3; })) << game.output();
  const int status = game.Stop(SIGKILL);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status << "\n" << game.output();
  const std::string text = ReadFile(killed);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find(R"("k":"end")"), std::string::npos);
  const std::string last = LastFrame(text);

  const GameRun played = PlayBack(killed);
  EXPECT_TRUE(played.exitedCleanly) << played.output;
  EXPECT_NE(played.output.find("without its end line: the game stopped before finishing the recording; it replays "
                               "up to its last recorded frame, " + last),
            std::string::npos)
      << played.output;
  EXPECT_NE(played.output.find("replay: reached frame " + last + ", the last the recording holds"), std::string::npos)
      << played.output;
  EXPECT_EQ(played.output.find("[error]"), std::string::npos) << played.output;

  // Cut in half by bytes it is still refused.
  const fs::path half = dir_.path / "killed-half.replay";
  WriteFile(half, text.substr(0, text.size() / 2));
  const GameRun cut = PlayBack(half);
  EXPECT_EQ(cut.exitCode, 2) << cut.output;
  EXPECT_NE(cut.output.find("is cut: "), std::string::npos) << cut.output;
}

TEST_F(Replay, ADivergingReplaySaysAtWhichFrameAndWhatDiffered) {
  // The joystick held the other way: the same file flies another course.
  int moved = 0;
  const fs::path mirrored = Edited("mirrored.replay", [&](std::size_t, std::string& line) {
    const std::string move = R"("e":"tm","id":0,"x":)";
    const std::size_t x = line.find(move);
    if (x == std::string::npos) return;
    const std::size_t at = x + move.size();
    const std::size_t end = line.find(',', at);
    line.replace(at, end - at, std::to_string(1080.0f - std::stof(line.substr(at, end - at))));
    ++moved;
  });
  ASSERT_GT(moved, 0) << "the recording holds no finger moves";
  const GameRun played = PlayBack(mirrored);
  EXPECT_EQ(played.exitCode, 4) << played.output;
  EXPECT_NE(played.output.find("[error] replay: diverged at frame "), std::string::npos) << played.output;
  EXPECT_NE(played.output.find("the state differs from the checkpoint of line "), std::string::npos) << played.output;
  EXPECT_NE(played.output.find("plane recorded ["), std::string::npos) << played.output;
}

TEST_F(Replay, NeverWritesOverAStoreThatHoldsEntries) {
  const GameRun played = RunGameWith(dir_.path, "--headless --replay " + Quote(file()) + " --data-dir " + Quote(recordedData()));
  EXPECT_EQ(played.exitCode, 2) << played.output;
  EXPECT_NE(played.output.find("already holds entries"), std::string::npos) << played.output;
}

TEST_F(Replay, CommandLinesThatCannotWorkAreRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"--headless --replay " + Quote(file()) + " --autoplay", "--autoplay and --config cannot be used with it"},
      {"--headless --replay " + Quote(file()) + " --config " + Quote(recording_->path / "settings.json"),
       "--autoplay and --config cannot be used with it"},
      {"--headless --replay " + Quote(file()) + " --record " + Quote(dir_.path / "x.replay"),
       "--record and --replay cannot be used together"},
      {"--headless --speed 4", "--speed needs --replay"},
      {"--headless --replay " + Quote(file()) + " --speed 100", "--speed takes a factor from 0.125 to 64"},
      {"--headless --frames 5 --data-dir " + Quote(dir_.path / "d") + " --record /no/such/folder/s.replay",
       "cannot write the replay file /no/such/folder/s.replay"},
      {"--headless --replay " + Quote(dir_.path / "missing.replay"), "cannot be read"},
  };
  for (const auto& [arguments, says] : cases) {
    SCOPED_TRACE(arguments);
    const GameRun run = RunGameWith(dir_.path, arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
  }
}

}  // namespace
