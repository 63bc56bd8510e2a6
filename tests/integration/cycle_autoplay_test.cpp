// Whole game cycles from launch, played by the game executable itself with the embedded Java VM and
// the reference host: three flights with upgrades bought between them (the third doubled through
// the host's video answer), then a second run of the program that continues from the stored coins
// and levels, checked in the real settings store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/settings/settings.hpp"
#include "tests/integration/run_game.hpp"

namespace {

struct FlightLine {
  int k, distance, reward, coins, s, e, i;
};

std::vector<FlightLine> FlightLines(const std::string& output) {
  static const std::regex line(
      R"(autoplay: flight (\d+) distance (\d+) 米 reward (-?\d+) coins (-?\d+) levels (\d+)/(\d+)/(\d+))");
  std::vector<FlightLine> out;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                   std::stoi(m[6]), std::stoi(m[7])});
  }
  return out;
}

// The flight's pay as the result window computes it, in single precision.
int Pay(int income, int distance, bool doubled) {
  const float r = (static_cast<float>(income) / 10.0f + 1.0f) * static_cast<float>(distance);
  return static_cast<int>(doubled ? r + r : r);
}

struct Stored {
  int coins, s, e, i;
};

Stored ReadStore(const std::filesystem::path& dir) {
  eng::SettingsStore store;
  EXPECT_TRUE(store.Open((dir / "settings.db").string()));
  return {store.GetInt("CurrentCoinNum", -1), store.GetInt("SlingShotLevel", -1), store.GetInt("PlaneLevel", -1),
          store.GetInt("IncomeLevel", -1)};
}

TEST(GameExecutable, ThreeCyclesFromLaunchEarnAndUpgradeAcrossTwoRuns) {
  char pattern[] = "/tmp/glider-cycles-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;

  Stored before{1000, 1, 1, 1};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const testing_game::GameRun game = testing_game::RunGameIn(dir, "--headless --autoplay 3", "{}");
    ASSERT_TRUE(game.exitedCleanly) << game.output;
    EXPECT_NE(game.output.find("Java VM started with"), std::string::npos) << game.output;
    EXPECT_NE(game.output.find("autoplay: menu start"), std::string::npos) << game.output;
    const std::vector<FlightLine> flights = FlightLines(game.output);
    ASSERT_EQ(flights.size(), 3u) << game.output;

    // The reference host answers the third flight's video: that flight pays double.
    EXPECT_NE(game.output.find("[host] request 305"), std::string::npos) << game.output;
    EXPECT_EQ(game.output.find("no answer to the double reward"), std::string::npos) << game.output;
    for (const FlightLine& f : flights) {
      EXPECT_GT(f.distance, 100) << "flight " << f.k;
      EXPECT_EQ(f.reward, Pay(f.i, f.distance, f.k == 3)) << "flight " << f.k;
    }
    const Stored after = ReadStore(dir);
    EXPECT_EQ(after.coins, flights.back().coins);
    EXPECT_EQ(after.s, flights.back().s);
    EXPECT_EQ(after.e, flights.back().e);
    EXPECT_EQ(after.i, flights.back().i);
    // Coins earned minus coins spent: the levels only rise, and the first flight starts from what the
    // previous run left (1000 coins on the first run buy upgrades before it).
    EXPECT_GE(flights.front().s + flights.front().e + flights.front().i, before.s + before.e + before.i);
    EXPECT_GT(after.s + after.e + after.i, 3 * run) << "nothing was bought";
    EXPECT_LE(flights.front().coins, before.coins + flights.front().reward);
    before = after;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
