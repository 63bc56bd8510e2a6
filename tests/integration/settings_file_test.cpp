// The game executable with a broken settings file: it refuses to start and says which key or
// position is wrong, before anything else runs. Hostile files (deep nesting, a number beyond a
// double, text after a NUL byte) end it with that error, not a crash.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/run_game.hpp"

namespace {

using namespace std::string_literals;

// Feeds the game one broken settings text per run and checks both how it ended and what it
// printed. Each BrokenFile row becomes one parameterised test: RunGame writes the text to
// settings.json in a fresh folder, and the output must contain the row's expected message. A
// separate test runs a valid file through the same path.
struct BrokenFile {
  const char* name;
  std::string settings;
  std::string says;
};
// googletest finds this by argument type and prints the case name instead of the whole struct; the
// DeepNesting settings alone hold 200,000 brackets.
void PrintTo(const BrokenFile& c, std::ostream* out) { *out << c.name; }

class GameSettingsFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(GameSettingsFile, IsRefusedWithTheReason) {
  const BrokenFile& c = GetParam();
  const testing_game::GameRun run = testing_game::RunGame("--headless --frames 5", c.settings);
  EXPECT_FALSE(run.exitedCleanly);
  // RunGameWith leaves -1 for a process killed by a signal and for a missing executable, so this
  // tells a refusal apart from both.
  EXPECT_NE(run.exitCode, -1) << "exited by itself, not by a signal";
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("refused (see the errors above)"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("glider: 5 frames"), std::string::npos) << "no frame ran";
}

// The columns can be counted by hand. In Syntax the bare word starts at column 14, and the parser
// stops at 15, where "no" can no longer become "null". In DeepNesting the object is level 1 and
// the first bracket stands at column 14, so 63 brackets fill levels 2 to 64 and the next, at
// column 77, is one too deep. TextAfterNul needs the s suffix: without it the string would end at
// the NUL and the file would be valid.
INSTANTIATE_TEST_SUITE_P(Files, GameSettingsFile,
                         ::testing::Values(BrokenFile{"ZeroScreen", R"({"hostMode": "none", "screenWidth": 0})",
                                                      "setting screenWidth must be from 1 to 16384, not 0"},
                                           BrokenFile{"Typo", R"({"hostMode": "none", "assetFolderr": "x"})",
                                                      "unknown setting \"assetFolderr\""},
                                           BrokenFile{"Syntax", "{\"hostMode\": none}",
                                                      "JSON syntax error at line 1, column 15"},
                                           BrokenFile{"MissingAssets", R"({"hostMode": "none", "assetFolder": "/no/assets"})",
                                                      "setting assetFolder: folder /no/assets does not exist"},
                                           BrokenFile{"DeepNesting",
                                                      "{\"hostMode\": " + std::string(100000, '[') +
                                                          std::string(100000, ']') + "}",
                                                      "JSON syntax error at line 1, column 77: nesting deeper than 64 levels"},
                                           BrokenFile{"NumberBeyondADouble", R"({"screenWidth": 1e400})",
                                                      "number overflow parsing '1e400'"},
                                           BrokenFile{"OnlyANumber", "1e400", "number overflow parsing '1e400'"},
                                           BrokenFile{"TextAfterNul", "{\"hostMode\": \"none\"}\0{\"screenWidth\": 0}"s,
                                                      "unexpected NUL byte; expected end of input"},
                                           BrokenFile{"DuplicateKey", R"({"hostMode": "none", "hostMode": "embedded"})",
                                                      "duplicate key \"hostMode\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refusals: the frame line that must be absent there must appear here,
// which shows that the text searched for is one the game really prints.
TEST(GameSettingsFileValid, RunsWithEveryHostKeySet) {
  const testing_game::GameRun run = testing_game::RunGame(
      "--headless --frames 5",
      R"({"hostMode": "none", "ipLocationHost": "127.0.0.1:1", "paramServerHost": "127.0.0.1",
          "switchServerHost": "127.0.0.1:1", "reportHost": "127.0.0.1:1", "screenWidth": 540, "screenHeight": 960})");
  EXPECT_TRUE(run.exitedCleanly) << run.output;
  EXPECT_NE(run.output.find("glider: 5 frames"), std::string::npos) << run.output;
}

}  // namespace
