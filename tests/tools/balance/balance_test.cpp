// glider_balance run as a designer runs it: small tables give the purchases they must, a broken
// table is refused in the import tool's words, doubled prices buy less over the same flights, a
// flight still in the air at the cut is ended and marked, and the pictures are drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/integration/run_game.hpp"

namespace {

namespace fs = std::filesystem;
using testing_game::TempDataDir;

// Starts the balance tool as a separate process in a temporary folder and judges it by its exit
// code, its two output streams and the files it writes. Program builds the command and collects a
// ToolRun; ReadFlights turns flights.csv into rows that the tests compare with their own
// arithmetic. FlatTable supplies prices simple enough to work out by hand, and Pay recomputes the
// reward of each flight. Refusals are checked by the words on the error stream.
struct ToolRun {
  int exitCode = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& p) {
  // Binary mode keeps the bytes as they are, which the PNG signature check relies on. A file that
  // cannot be opened reads as an empty string.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program of the build with its arguments (each one quoted; the tests' own paths only).
ToolRun Program(const std::string& program, const std::vector<std::string>& args, const fs::path& dir) {
  std::string command = "'" + (fs::path(GLIDER_BINARY_DIR) / program).string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  // The streams go to separate files so that a test can require a message on the error stream. The
  // next run in the same folder overwrites both files, so their text is read into the result
  // before returning.
  command += " >'" + (dir / "stdout.txt").string() + "' 2>'" + (dir / "stderr.txt").string() + "'";
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(dir / "stdout.txt");
  run.err = ReadFile(dir / "stderr.txt");
  return run;
}

ToolRun Balance(const std::vector<std::string>& args, const fs::path& dir) {
  return Program("tools/balance/glider_balance", args, dir);
}

// The members stand in the column order of flights.csv, because ReadFlights fills the struct by
// position. Moving one here without the other puts values in the wrong fields.
struct FlightRow {
  int flight, distance, reward, coins, s, e, i;
  std::string bought;
  bool cut, doubled, leftWorld;
  int spent;
};

std::vector<FlightRow> ReadFlights(const fs::path& csv, std::string* header = nullptr) {
  std::istringstream in(ReadFile(csv));
  std::string line;
  std::getline(in, line);
  if (header) *header = line;
  std::vector<FlightRow> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
    // std::getline yields nothing after a final comma, so an empty last cell has to be added by
    // hand: "4,7," gives two cells from the loop and the third here.
    if (line.back() == ',') f.emplace_back();
    EXPECT_EQ(f.size(), 12u) << line;
    // Stops before the conversions below index cells that are not there. The rows read so far are
    // still returned, and the test has already been marked as failed.
    if (f.size() != 12u) break;
    rows.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5]),
                    std::stoi(f[6]), f[7], f[8] == "1", f[9] == "1", f[10] == "1", std::stoi(f[11])});
  }
  return rows;
}

// A table of `rows` levels, every level priced `cost`.
std::string FlatTable(int rows, long cost) {
  // Levels are numbered from 0 and the effect is always 0, so FlatTable(2, 400) holds the rows
  // 0,0,400 and 1,0,400 under the header.
  std::string t = "key,Effect,Cost\n";
  for (int l = 0; l < rows; ++l) t += std::to_string(l) + ",0," + std::to_string(cost) + "\n";
  return t;
}

// The flight's pay as the result window computes it, in single precision.
int Pay(int income, int distance, bool doubled) {
  // Doubling happens before the fraction is cut off, so a doubled flight can pay one coin more
  // than twice the single pay. Income level 1 over a distance of 105 gives 1.1 * 105 = 115.5,
  // which pays 115, or 231 when doubled.
  const float r = (static_cast<float>(income) / 10.0f + 1.0f) * static_cast<float>(distance);
  return static_cast<int>(doubled ? r + r : r);
}

TEST(Balance, SmallTablesBuyWhatTheCoinsAllowInTheOrderGiven) {
  TempDataDir dir;
  const fs::path tables = dir.path / "tables";
  fs::create_directories(tables);
  // The stream is a temporary, so the file is closed at the end of the statement and complete
  // before the tool reads it. The other tables here are written the same way.
  std::ofstream(tables / "SlingShotCost.csv") << FlatTable(5, 400);
  std::ofstream(tables / "EngineCost.csv") << FlatTable(5, 300);
  std::ofstream(tables / "IncomeCost.csv") << FlatTable(5, 1000000000);  // never affordable
  const fs::path out = dir.path / "out";
  // Without videos no reward is doubled, which keeps the coin sums below to one formula.
  const ToolRun run = Balance({"--flights", "5", "--tables", tables.string(), "--out", out.string(), "--videos", "never",
                           "--no-pictures"},
                          dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::vector<FlightRow> flights = ReadFlights(out / "flights.csv");
  ASSERT_EQ(flights.size(), 5u);

  // The first run's 1000 coins: slingshot (400), engine (300), no income, slingshot not at 300, engine.
  EXPECT_EQ(flights[0].bought, "slingshot 2;engine 2;engine 3");
  EXPECT_EQ(flights[0].spent, 1000);
  EXPECT_EQ(flights[0].s, 2);
  EXPECT_EQ(flights[0].e, 3);
  // The test keeps its own account beside the tool's: the coins and levels before the first
  // purchase, carried from row to row. The loop depends on the rows being in flight order.
  int coins = 1000, s = 1, e = 1;
  for (const FlightRow& f : flights) {
    SCOPED_TRACE("flight " + std::to_string(f.flight));
    // What was bought is what the levels show, paid at the tables' prices, and what was left after
    // buying would buy nothing more (the cheapest level costs 300).
    int spent = 0;
    // The bought cell lists purchases separated by semicolons. When it is empty the loop does not
    // run, spent stays 0 and the levels must be unchanged.
    std::stringstream items(f.bought);
    for (std::string item; std::getline(items, item, ';');) {
      if (item.rfind("slingshot ", 0) == 0) {
        // The number starts after the 10 characters of "slingshot ", or the 7 of "engine " below.
        // Raising the level inside the comparison requires each purchase to be exactly one level
        // above the last.
        EXPECT_EQ(std::stoi(item.substr(10)), ++s);
        spent += 400;
      } else if (item.rfind("engine ", 0) == 0) {
        EXPECT_EQ(std::stoi(item.substr(7)), ++e);
        spent += 300;
      } else {
        ADD_FAILURE() << "bought " << item;
      }
    }
    EXPECT_EQ(f.spent, spent);
    EXPECT_LT(coins - spent, 300);
    EXPECT_EQ(f.s, s);
    EXPECT_EQ(f.e, e);
    EXPECT_EQ(f.i, 1);
    EXPECT_FALSE(f.doubled);
    EXPECT_EQ(f.reward, Pay(1, f.distance, false));
    // The coins column is the balance after the flight has been paid. For the first flight that is
    // 1000 - 1000 + reward, so just the reward, and this is what the second flight may spend.
    EXPECT_EQ(f.coins, coins - spent + f.reward);
    coins = f.coins;
  }
}

TEST(Balance, ABrokenTableIsRefusedInTheImportToolsWords) {
  // Each row breaks one rule of the table format and leaves the rest of the file well formed, so
  // the reason given can only concern that rule.
  const struct {
    const char* name;
    const char* csv;
  } cases[] = {
      {"not a number", "key,Effect,Cost\n0,0,300\n1,30,abc\n"},
      {"keys out of order", "key,Effect,Cost\n0,0,300\n2,30,300\n"},
      {"negative cost", "key,Effect,Cost\n0,0,300\n1,30,-5\n"},
      {"unterminated quote", "key,Effect,Cost\n0,0,\"300\n"},
      {"missing field", "key,Effect,Cost\n0,0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    const fs::path tables = dir.path / "tables";
    fs::create_directories(tables);
    const fs::path csv = tables / "EngineCost.csv";
    std::ofstream(csv) << c.csv;
    const ToolRun balance = Balance({"--flights", "2", "--tables", tables.string(), "--out", (dir.path / "out").string()}, dir.path);
    // The import tool reads the very same file, so the expected wording comes from a live run and
    // not from a copy kept in this test.
    const ToolRun import = Program("tools/cost_tables/glider_cost_import", {csv.string(), (dir.path / "x.json").string()}, dir.path);
    EXPECT_EQ(balance.exitCode, 1);
    EXPECT_EQ(import.exitCode, 1);
    // The same reason after the file's name.
    const std::string prefix = csv.string() + ": ";
    const std::size_t inImport = import.err.find(prefix);
    ASSERT_NE(inImport, std::string::npos) << import.err;
    // Everything from the file's path to the end of the error text is taken, which leaves out
    // whatever the import tool prints before it. The balance tool must print the same text after
    // its own name.
    const std::string reason = import.err.substr(inImport);
    EXPECT_NE(balance.err.find("glider_balance: " + reason), std::string::npos) << balance.err << " / " << reason;
    // A refused table must stop the tool before it writes any result.
    EXPECT_FALSE(fs::exists(dir.path / "out" / "flights.csv"));
  }
}

TEST(Balance, DoubledPricesBuyFewerLevelsOverTheSameFlights) {
  TempDataDir dir;
  const fs::path doubled = dir.path / "doubled";
  fs::create_directories(doubled);
  for (const char* name : {"SlingShotCost", "EngineCost", "IncomeCost"}) {
    std::istringstream in(ReadFile(fs::path(GLIDER_SOURCE_DIR) / "assets" / "Data" / (std::string(name) + ".csv")));
    std::ofstream table(doubled / (std::string(name) + ".csv"));
    bool header = true;
    for (std::string line; std::getline(in, line);) {
      // Comments and blank lines are copied and leave header true; the first other line is the
      // column header, copied too, and turns it false. From then on only comments and blank lines
      // are copied unchanged.
      if (line.empty() || line[0] == '#' || header) {
        header = header && (line.empty() || line[0] == '#');
        table << line << "\n";
        continue;
      }
      // The cost is the last cell, so only the text after the last comma changes: 0,0,300 becomes
      // 0,0,600.
      const std::size_t comma = line.rfind(',');
      table << line.substr(0, comma + 1) << 2 * std::stol(line.substr(comma + 1)) << "\n";
    }
  }
  const ToolRun shipped = Balance({"--flights", "9", "--out", (dir.path / "shipped").string(), "--no-pictures"}, dir.path);
  ASSERT_EQ(shipped.exitCode, 0) << shipped.err;
  const ToolRun dearer = Balance(
      {"--flights", "9", "--tables", doubled.string(), "--out", (dir.path / "dearer").string(), "--no-pictures"}, dir.path);
  ASSERT_EQ(dearer.exitCode, 0) << dearer.err;
  const std::vector<FlightRow> a = ReadFlights(dir.path / "shipped" / "flights.csv");
  const std::vector<FlightRow> b = ReadFlights(dir.path / "dearer" / "flights.csv");
  ASSERT_EQ(a.size(), 9u);
  // Both sizes are asserted because the loop indexes b by the positions of a, and back() needs a
  // row to exist.
  ASSERT_EQ(b.size(), 9u);
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_LE(b[k].s + b[k].e + b[k].i, a[k].s + a[k].e + a[k].i) << "flight " << k + 1;
  // The comparison per flight allows equal levels, so a tool that ignored --tables would pass it.
  // This one requires the dearer run to end at least four levels behind in total.
  EXPECT_LE(b.back().s + b.back().e + b.back().i + 4, a.back().s + a.back().e + a.back().i);
  EXPECT_NE(dearer.out.find("(SlingShotCost.csv, EngineCost.csv, IncomeCost.csv)"), std::string::npos) << dearer.out;
}

TEST(Balance, AFlightStillInTheAirAtTheCutIsEndedPaidAndMarked) {
  TempDataDir dir;
  const fs::path out = dir.path / "out";
  // At level 60 a flight stays up some 20 s: well past a 5 s cut.
  const ToolRun run = Balance({"--flights", "2", "--start", "60", "--cut", "5", "--out", out.string(), "--no-pictures"}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<FlightRow> flights = ReadFlights(out / "flights.csv");
  ASSERT_EQ(flights.size(), 2u);
  for (const FlightRow& f : flights) {
    EXPECT_TRUE(f.cut) << "flight " << f.flight;
    // Being cut off in the air is recorded apart from leaving the world, so only the cut mark may
    // be set.
    EXPECT_FALSE(f.leftWorld);
    EXPECT_EQ(f.reward, Pay(f.i, f.distance, false));
  }
  // The level columns show the state after buying, so 60 means the start level was used and no
  // slingshot level was bought before the first flight.
  EXPECT_EQ(flights[0].s, 60);
  EXPECT_NE(run.out.find("cut at 5 s in the air: 2"), std::string::npos) << run.out;
}

TEST(Balance, WritesTheFlightsAndDrawsThePictures) {
  TempDataDir dir;
  const fs::path out = dir.path / "out";
  const ToolRun run = Balance({"--flights", "4", "--out", out.string(), "--pilot", "none", "--videos", "always"}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::string header;
  const std::vector<FlightRow> flights = ReadFlights(out / "flights.csv", &header);
  // The whole header is compared because ReadFlights finds its cells by position; a renamed or
  // moved column shows up here by name.
  EXPECT_EQ(header, "flight,distance,reward,coins,slingshot_level,engine_level,income_level,bought,cut,doubled,left_world,spent");
  ASSERT_EQ(flights.size(), 4u);
  for (const FlightRow& f : flights) {
    EXPECT_TRUE(f.doubled);
    EXPECT_EQ(f.reward, Pay(f.i, f.distance, true));
  }
  for (const char* png : {"distance_coins.png", "levels.png", "distance_by_level.png"}) {
    const std::string data = ReadFile(out / png);
    EXPECT_GT(data.size(), 10000u) << png;
    // The eight bytes are the signature that starts every PNG file. The hex escape ends before the
    // P because P is not a hex digit.
    EXPECT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << png;
  }
  EXPECT_NE(run.out.find("glider_balance: 4 flights in "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("policy: order slingshot,engine,income, videos always, pilot none"), std::string::npos) << run.out;
}

TEST(Balance, BadOptionsAreRefusedNamingTheOption) {
  TempDataDir dir;
  // Earlier a single number was accepted for --start, while here two of the three levels are
  // refused. The repeated engine shows that --order rejects duplicates as well as unknown names.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--flights", "0"}, "--flights takes a number from 1"},
      {{"--videos", "sometimes"}, "--videos takes every3, never or always"},
      {{"--order", "engine,engine"}, "--order takes slingshot, engine and income, each at most once"},
      {{"--start", "1/2"}, "--start takes S/E/I"},
      {{"--tables", (dir.path / "none").string()}, "is not a folder"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Adding --out to every row keeps the results in the temporary folder should a bad option be
    // accepted after all.
    args.insert(args.end(), {"--out", (dir.path / "out").string()});
    const ToolRun run = Balance(args, dir.path);
    EXPECT_NE(run.exitCode, 0) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
