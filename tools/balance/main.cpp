// glider_balance: plays N flight cycles of the game's own play scene headless and unpaced, with the
// scripted player of --autoplay under a policy (buying order, videos, steering) and the designers'
// cost tables, and writes what happened as CSV files and pictures.
//
//   glider_balance --flights 100 --tables my-tables/ --out balance/
//
// Files in --out: flights.csv (one row a flight), levels.csv (per track and level: the flights
// flown at it, their mean distance, the first of them), costs.csv (the tables played), run.json
// (the policy, the tables' last rows, the lift bands, the world's end) and the PNG pictures that
// plot_balance.py (matplotlib) draws from them. A flight still in the air after --cut seconds is
// ended there as a crash would end it and marked in flights.csv.
//
// Outside input: the CSV files (capped at 1 MiB, read through the cost-table import) and the
// options; the output folder's name reaches the plotting script as one argument, never a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/core/log.hpp"
#include "engine/json/json.hpp"
#include "engine/settings/settings.hpp"
#include "game/autoplay/autoplay_cycles.hpp"
#include "game/content/content.hpp"
#include "game/content/flight_content.hpp"
#include "game/core/scene_names.hpp"
#include "game/economy/data_so.hpp"
#include "game/gameplay/flying_state.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/plane_drag_send_to_plane.hpp"
#include "game/gameplay/slingshot_mgr.hpp"
#include "game/ui/windows.hpp"
#include "tools/cost_tables/import.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxCsvBytes = 1 << 20;
constexpr int kMaxFlights = 100000;

void Usage() {
  std::fprintf(stderr,
               "usage: glider_balance [--flights N] [--tables DIR] [--start S/E/I | L] [--coins N] [--out DIR]\n"
               "                      [--seed N] [--order TRACK,...] [--videos every3|never|always]\n"
               "                      [--pilot steer|none] [--cut SECONDS] [--no-pictures]\n");
}

struct Track {
  UpgradeType type;
  const char* name;
  const char* file;      // the designers' table, in --tables
  const char* assetPath;  // the data asset
  const char* levelKey;   // in the settings store
};
constexpr Track kTracks[] = {
    {UpgradeType::Slingshot, "slingshot", "SlingShotCost", Data_SO::kSlingShotPath, SlingShotMgr::kLevelKey},
    {UpgradeType::Engine, "engine", "EngineCost", Data_SO::kEnginePath, Plane::kLevelKey},
    {UpgradeType::Income, "income", "IncomeCost", Data_SO::kIncomePath, "IncomeLevel"},
};

const Track& TrackOf(UpgradeType t) { return kTracks[static_cast<int>(t)]; }

struct Options {
  int flights = 100;
  std::string tables;
  int start[3] = {1, 1, 1};
  long coins = -1;  // -1: what a new store starts with
  std::string out = "balance";
  std::uint32_t seed = 1;
  std::vector<UpgradeType> order{UpgradeType::Slingshot, UpgradeType::Engine, UpgradeType::Income};
  std::string videos = "every3";
  std::string pilot = "steer";
  double cutSeconds = 60.0;
  bool pictures = true;
};

bool ParseLong(const std::string& v, long lo, long hi, long& out) {
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || errno == ERANGE || n < lo || n > hi) return false;
  out = n;
  return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
  return parts;
}

// The options, or an exit status (2) with the reason printed.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-pictures") {
      o.pictures = false;
      continue;
    }
    if (a == "--help" || a == "-h") {
      Usage();
      std::exit(0);
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "glider_balance: %s needs a value\n", a.c_str());
      Usage();
      return false;
    }
    const std::string v = argv[++i];
    long n = 0;
    if (a == "--flights") {
      if (!ParseLong(v, 1, kMaxFlights, n)) {
        std::fprintf(stderr, "glider_balance: --flights takes a number from 1 to %d, not \"%s\"\n", kMaxFlights, v.c_str());
        return false;
      }
      o.flights = static_cast<int>(n);
    } else if (a == "--tables") {
      o.tables = v;
    } else if (a == "--start") {
      const std::vector<std::string> parts = Split(v, '/');
      if (parts.size() != 1 && parts.size() != 3) {
        std::fprintf(stderr, "glider_balance: --start takes S/E/I (slingshot/engine/income levels) or one level, not \"%s\"\n",
                     v.c_str());
        return false;
      }
      for (int t = 0; t < 3; ++t) {
        if (!ParseLong(parts[parts.size() == 1 ? 0 : t], 1, 100000, n)) {
          std::fprintf(stderr, "glider_balance: --start takes levels from 1 to 100000, not \"%s\"\n", v.c_str());
          return false;
        }
        o.start[t] = static_cast<int>(n);
      }
    } else if (a == "--coins") {
      if (!ParseLong(v, 0, 2000000000L, n)) {
        std::fprintf(stderr, "glider_balance: --coins takes a number from 0 to 2000000000, not \"%s\"\n", v.c_str());
        return false;
      }
      o.coins = n;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--seed") {
      if (!ParseLong(v, 0, 4294967295L, n)) {
        std::fprintf(stderr, "glider_balance: --seed takes a number from 0 to 4294967295, not \"%s\"\n", v.c_str());
        return false;
      }
      o.seed = static_cast<std::uint32_t>(n);
    } else if (a == "--order") {
      o.order.clear();
      for (const std::string& name : Split(v, ',')) {
        const Track* found = nullptr;
        for (const Track& t : kTracks)
          if (name == t.name) found = &t;
        if (!found || std::find(o.order.begin(), o.order.end(), found->type) != o.order.end()) {
          std::fprintf(stderr, "glider_balance: --order takes slingshot, engine and income, each at most once, not \"%s\"\n",
                       v.c_str());
          return false;
        }
        o.order.push_back(found->type);
      }
    } else if (a == "--videos") {
      if (v != "every3" && v != "never" && v != "always") {
        std::fprintf(stderr, "glider_balance: --videos takes every3, never or always, not \"%s\"\n", v.c_str());
        return false;
      }
      o.videos = v;
    } else if (a == "--pilot") {
      if (v != "steer" && v != "none") {
        std::fprintf(stderr, "glider_balance: --pilot takes steer or none, not \"%s\"\n", v.c_str());
        return false;
      }
      o.pilot = v;
    } else if (a == "--cut") {
      // The scripted flight itself gives up at 120 s; the cut must come well before.
      if (!ParseLong(v, 5, 100, n)) {
        std::fprintf(stderr, "glider_balance: --cut takes seconds of flight from 5 to 100, not \"%s\"\n", v.c_str());
        return false;
      }
      o.cutSeconds = static_cast<double>(n);
    } else {
      std::fprintf(stderr, "glider_balance: unknown option %s\n", a.c_str());
      Usage();
      return false;
    }
  }
  return true;
}

bool ReadSmallFile(const fs::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot be read: " + ec.message();
    return false;
  }
  if (size > kMaxCsvBytes) {
    error = "is " + std::to_string(size) + " bytes, more than a cost table's " + std::to_string(kMaxCsvBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "cannot be read";
    return false;
  }
  return true;
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "glider_balance: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

// The designers' CSV files found in `dir`, imported and written as the game's assets under
// `assets`/Data. False with the reason printed for a table the import refuses. `used` names them.
bool ImportTables(const fs::path& dir, const fs::path& assets, std::vector<std::string>& used) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "glider_balance: --tables %s is not a folder\n", dir.string().c_str());
    return false;
  }
  fs::create_directories(assets / "Data", ec);
  for (const Track& t : kTracks) {
    const fs::path csv = dir / (std::string(t.file) + ".csv");
    if (!fs::exists(csv, ec)) continue;
    std::string text, error;
    Data_SO table;
    if (ReadSmallFile(csv, text, error)) error = cost_tables::ImportCostTable(text, table);
    if (!error.empty()) {
      // In the import tool's words: the same import, the same reasons.
      std::fprintf(stderr, "glider_balance: %s: %s\n", csv.string().c_str(), error.c_str());
      return false;
    }
    if (!WriteFile(assets / "Data" / (std::string(t.file) + ".json"), table.ToJson())) return false;
    used.push_back(csv.filename().string());
  }
  if (used.empty()) {
    std::fprintf(stderr, "glider_balance: --tables %s holds none of SlingShotCost.csv, EngineCost.csv, IncomeCost.csv\n",
                 dir.string().c_str());
    return false;
  }
  return true;
}

// Where the flight model's lift changes band: the engine levels (from 2) whose lift and pitch with
// the joystick at rest differ from the level below, asked of the flight model itself.
std::vector<int> LiftBandStarts() {
  std::vector<int> starts;
  for (int level = 2; level <= 200; ++level) {
    const FlyingState::Terms a = FlyingState::LiftAndPitch(level - 1, glm::vec2(0.5f), 40.0f);
    const FlyingState::Terms b = FlyingState::LiftAndPitch(level, glm::vec2(0.5f), 40.0f);
    if (a.lift != b.lift || a.pitch != b.pitch) starts.push_back(level);
  }
  return starts;
}

// Ends a flight that is still in the air after the cut, through the plane's crash relay (as the
// world's bounds do), and remembers which flight it was.
class FlightCutter {
 public:
  FlightCutter(eng::World& world, double seconds) : world_(world), seconds_(seconds) {}
  // After each frame; `flown` the flights already reported.
  void AfterFrame(std::size_t flown) {
    const Plane* plane = Plane::Instance();
    if (!plane || plane->CurrentStateType() != PlaneStateType::Flying) {
      flyingSince_ = -1.0;
      return;
    }
    if (flyingSince_ < 0.0) flyingSince_ = world_.time();
    if (world_.time() - flyingSince_ <= seconds_ || Cut(flown + 1)) return;
    cut_.push_back(flown + 1);
    eng::Log::Info("glider_balance: flight " + std::to_string(flown + 1) + " cut after " +
                   std::to_string(static_cast<int>(seconds_)) + " s in the air");
    if (auto* relay = plane->object()->GetComponent<PlaneDragSendToPlane>()) relay->Crash();
  }
  bool Cut(std::size_t k) const { return std::find(cut_.begin(), cut_.end(), k) != cut_.end(); }

 private:
  eng::World& world_;
  double seconds_;
  double flyingSince_ = -1.0;  // game time the flight being watched began to fly; -1 while none flies
  std::vector<std::size_t> cut_;
};

std::string Bought(const std::vector<AutoplayCycles::Purchase>& bought) {
  std::string s;
  for (const auto& p : bought) s += (s.empty() ? "" : ";") + std::string(TrackOf(p.track).name) + " " + std::to_string(p.level);
  return s;
}

int LevelOf(const AutoplayCycles::Flight& f, int track) { return track == 0 ? f.slingshot : track == 1 ? f.engine : f.income; }

// Per track and level: the flights flown at it (the levels stored when it was paid are the
// levels it flew with: nothing is bought between the flight and its claim).
struct LevelStats {
  int flights = 0;
  long long distance = 0;
  int first = 0;
};

std::string Fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// Runs the plotting script on the output folder: false with the reason printed.
bool DrawPictures(const fs::path& out) {
  std::error_code ec;
  fs::path script = fs::read_symlink("/proc/self/exe", ec).parent_path() / "plot_balance.py";
  if (ec || !fs::exists(script, ec)) script = fs::path(GLIDER_BALANCE_SOURCE_DIR) / "plot_balance.py";
  const std::string scriptText = script.string(), outText = out.string();
  // Debian's interpreter, which python3-matplotlib belongs to, before any other on the PATH.
  const char* python = fs::exists("/usr/bin/python3", ec) ? "/usr/bin/python3" : "python3";
  char* args[] = {const_cast<char*>(python), const_cast<char*>(scriptText.c_str()), const_cast<char*>(outText.c_str()),
                  nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, python, nullptr, nullptr, args, environ);
  if (spawned != 0) {
    std::fprintf(stderr, "glider_balance: no pictures: python3 could not be started (%s); scripts/bootstrap installs it\n",
                 std::strerror(spawned));
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "glider_balance: no pictures: %s failed (python3 with matplotlib: scripts/bootstrap installs it)\n",
                 scriptText.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  const auto wallStart = std::chrono::steady_clock::now();

  const fs::path out(o.out);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (!fs::is_directory(out, ec)) {
    std::fprintf(stderr, "glider_balance: cannot make the output folder %s\n", o.out.c_str());
    return 1;
  }
  // The game's log goes to a file, its errors also to standard error; the warnings are counted (the
  // play scene started without the menu scene warns that its ad manager had no record given).
  eng::Log::SetStderrEnabled(false);
  eng::Log::AddSink(std::make_unique<eng::FileSink>((out / "log.txt").string()));
  struct Loud final : eng::LogSink {
    int warnings = 0, errors = 0;
    void Write(eng::LogLevel level, std::string_view text) override {
      if (level == eng::LogLevel::Warning) ++warnings;
      if (level != eng::LogLevel::Error) return;
      ++errors;
      std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
    }
  };
  auto* loud = static_cast<Loud*>(eng::Log::AddSink(std::make_unique<Loud>()));

  // The tables: the game's own assets, or the designers' CSV files over them.
  const std::string shipped = eng::Resources::FindDefaultAssetFolder();
  std::vector<std::string> used;
  if (!o.tables.empty()) {
    const fs::path assets = out / "tables";
    if (!ImportTables(o.tables, assets, used)) return 1;
    eng::Resources::SetAssetFolder(assets.string());
    eng::Resources::SetFallbackAssetFolder(shipped);
  } else {
    eng::Resources::SetAssetFolder(shipped);
  }
  RegisterEconomyAssetTypes();
  const Data_SO* tables[3] = {};
  for (int t = 0; t < 3; ++t) {
    tables[t] = eng::Resources::Load<Data_SO>(kTracks[t].assetPath);
    if (!tables[t] || tables[t]->data.empty()) {
      std::fprintf(stderr, "glider_balance: no %s cost table in %s\n", kTracks[t].name, shipped.c_str());
      return 1;
    }
  }

  // A store of its own in memory, started at the levels asked for.
  eng::SettingsStore store;
  eng::SettingsStore::SetCurrent(&store);
  for (int t = 0; t < 3; ++t) store.SetInt(kTracks[t].levelKey, o.start[t]);
  if (o.coins >= 0) store.SetInt("CurrentCoinNum", static_cast<int>(o.coins));
  eng::Random random(o.seed);
  eng::Random::SetCurrent(&random);

  AutoplayCycles::Policy policy;
  policy.buyOrder = o.order;
  const std::string videos = o.videos;
  policy.doubleReward = [videos](int k) { return videos == "always" || (videos == "every3" && k % 3 == 0); };
  // The video's success, as the ad manager runs it on the host's code 1: no host, no wall clock.
  policy.watchVideo = [](ResultWnd& result) { result.DoubleRewardAction()(); };
  policy.flight.steer = o.pilot == "steer";

  std::vector<AutoplayCycles::Flight> flights;
  std::string failure;
  std::vector<std::size_t> cut;
  {
    eng::World world;
    world.SetScreenSize(1080, 1920);
    RegisterGameContent(world);
    world.LoadScene(world.BuildIndexOf(scene_names::kPlay));
    AutoplayCycles cycles(world, o.flights, [](std::string_view line) { eng::Log::Info(line); }, policy);
    FlightCutter cutter(world, o.cutSeconds);
    // Unpaced: the fixed 1/60 s frames as fast as they run.
    while (!cycles.finished()) {
      world.Tick(eng::kFrameSeconds);
      cutter.AfterFrame(cycles.flights().size());
      cycles.AfterFrame();
    }
    flights = cycles.flights();
    if (!cycles.succeeded()) failure = cycles.failure();
    for (std::size_t k = 1; k <= flights.size(); ++k)
      if (cutter.Cut(k)) cut.push_back(k);
  }
  eng::SettingsStore::SetCurrent(nullptr);
  eng::Random::SetCurrent(nullptr);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const auto isCut = [&cut](std::size_t k) { return std::find(cut.begin(), cut.end(), k) != cut.end(); };

  // flights.csv
  std::string csv =
      "flight,distance,reward,coins,slingshot_level,engine_level,income_level,bought,cut,doubled,left_world,spent\n";
  for (std::size_t i = 0; i < flights.size(); ++i) {
    const auto& f = flights[i];
    int spent = 0;
    for (const auto& p : f.bought) spent += p.price;
    csv += std::to_string(i + 1) + "," + std::to_string(f.distance) + "," + std::to_string(f.reward) + "," +
           std::to_string(f.coins) + "," + std::to_string(f.slingshot) + "," + std::to_string(f.engine) + "," +
           std::to_string(f.income) + "," + Bought(f.bought) + "," + (isCut(i + 1) ? "1" : "0") + "," +
           (f.doubled ? "1" : "0") + "," + (f.leftWorld ? "1" : "0") + "," + std::to_string(spent) + "\n";
  }
  // levels.csv and the summary's figures
  std::map<int, LevelStats> stats[3];
  for (std::size_t i = 0; i < flights.size(); ++i)
    for (int t = 0; t < 3; ++t) {
      LevelStats& s = stats[t][LevelOf(flights[i], t)];
      if (s.flights++ == 0) s.first = static_cast<int>(i + 1);
      s.distance += flights[i].distance;
    }
  std::string levels = "track,level,flights,mean_distance,first_flight\n";
  for (int t = 0; t < 3; ++t)
    for (const auto& [level, s] : stats[t])
      levels += std::string(kTracks[t].name) + "," + std::to_string(level) + "," + std::to_string(s.flights) + "," +
                Fixed(static_cast<double>(s.distance) / s.flights, 1) + "," + std::to_string(s.first) + "\n";
  std::string costs = "track,level,cost\n";
  for (int t = 0; t < 3; ++t)
    for (std::size_t l = 0; l < tables[t]->data.size(); ++l)
      costs += std::string(kTracks[t].name) + "," + std::to_string(l) + "," + std::to_string(tables[t]->data[l].Cost) + "\n";
  std::string bands;
  for (int b : LiftBandStarts()) bands += (bands.empty() ? "" : ", ") + std::to_string(b);
  std::string order;
  for (UpgradeType t : o.order) order += (order.empty() ? "" : ",") + std::string(TrackOf(t).name);
  std::string tableList, tableNames;
  for (const std::string& u : used) {
    tableList += (tableList.empty() ? "" : ", ") + eng::JsonValue(u).Dump();
    tableNames += (tableNames.empty() ? "" : ", ") + u;
  }
  const std::string run =
      "{\n  \"flights\": " + std::to_string(flights.size()) + ",\n  \"asked\": " + std::to_string(o.flights) +
      ",\n  \"order\": \"" + order + "\",\n  \"videos\": \"" + o.videos + "\",\n  \"pilot\": \"" + o.pilot +
      "\",\n  \"start\": [" + std::to_string(o.start[0]) + ", " + std::to_string(o.start[1]) + ", " +
      std::to_string(o.start[2]) + "],\n  \"seed\": " + std::to_string(o.seed) + ",\n  \"cut_seconds\": " +
      Fixed(o.cutSeconds, 0) + ",\n  \"tables\": [" + tableList + "],\n  \"last_rows\": {\"slingshot\": " +
      std::to_string(tables[0]->data.size() - 1) + ", \"engine\": " + std::to_string(tables[1]->data.size() - 1) +
      ", \"income\": " + std::to_string(tables[2]->data.size() - 1) + "},\n  \"lift_band_starts\": [" + bands +
      "],\n  \"world_end_z\": " + Fixed(flight_content::kWorldMax.z, 0) + "\n}\n";
  if (!WriteFile(out / "flights.csv", csv) || !WriteFile(out / "levels.csv", levels) || !WriteFile(out / "costs.csv", costs) ||
      !WriteFile(out / "run.json", run))
    return 1;

  // The summary.
  int leftWorld = 0, firstLeft = 0;
  for (std::size_t i = 0; i < flights.size(); ++i)
    if (flights[i].leftWorld && ++leftWorld == 1) firstLeft = static_cast<int>(i + 1);
  std::printf("glider_balance: %zu flights in %.1f s (%.0f ms a flight); tables: %s\n", flights.size(), wall,
              flights.empty() ? 0.0 : wall * 1000.0 / static_cast<double>(flights.size()),
              used.empty() ? "the game's own" : (o.tables + " (" + tableNames + ")").c_str());
  std::printf("  policy: order %s, videos %s, pilot %s, start %d/%d/%d, seed %u\n", order.c_str(), o.videos.c_str(),
              o.pilot.c_str(), o.start[0], o.start[1], o.start[2], o.seed);
  std::printf("  first flight at each level (level:flight):\n");
  for (int t = 0; t < 3; ++t) {
    std::string line;
    for (const auto& [level, s] : stats[t]) line += " " + std::to_string(level) + ":" + std::to_string(s.first);
    std::printf("    %-9s%s\n", kTracks[t].name, line.c_str());
  }
  int allTen = 0;
  for (std::size_t i = 0; i < flights.size() && !allTen; ++i)
    if (flights[i].slingshot >= 10 && flights[i].engine >= 10 && flights[i].income >= 10) allTen = static_cast<int>(i + 1);
  if (allTen) std::printf("  level 10 on every track: flight %d\n", allTen);
  else std::printf("  level 10 on every track: not within %zu flights\n", flights.size());
  std::printf("  mean distance per level, metres (level:distance):\n");
  for (int t = 0; t < 3; ++t) {
    std::string line;
    for (const auto& [level, s] : stats[t])
      line += " " + std::to_string(level) + ":" + std::to_string(static_cast<long long>(s.distance / s.flights));
    std::printf("    %-9s%s\n", kTracks[t].name, line.c_str());
  }
  std::printf("  cut at %.0f s in the air: %zu; ended at the world's end: %d%s\n", o.cutSeconds, cut.size(), leftWorld,
              leftWorld ? (" (first flight " + std::to_string(firstLeft) + ")").c_str() : "");
  std::printf("  the game logged %d errors and %d warnings (%s)\n", loud->errors, loud->warnings,
              (out / "log.txt").string().c_str());

  int status = 0;
  if (!failure.empty()) {
    std::fprintf(stderr, "glider_balance: stopped after %zu flights: %s\n", flights.size(), failure.c_str());
    status = 1;
  }
  if (o.pictures && !flights.empty()) {
    if (DrawPictures(out)) std::printf("  pictures: %s/{distance_coins,levels,distance_by_level}.png\n", o.out.c_str());
    else status = 1;
  }
  std::printf("  files: %s/{flights,levels,costs}.csv, run.json, log.txt\n", o.out.c_str());
  return status;
}
