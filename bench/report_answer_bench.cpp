// The longest frame while the behaviour reporter's package check takes a hostile answer from the
// report server (HTTPS on loopback, the build's development certificates): a 16 MB object of
// 950,000 members, the largest answer the check accepts (just under 64 KiB, thousands of members),
// and the ordinary one. Each run is one first start: a fresh store, the reporter created, frames of
// 1/60 s ticked as fast as they go until the check has decided and its request is released.
//
// Counters: longest_frame_ms (wall time of the slowest frame), frames (ticked until done, with a
// short sleep between frames), body_bytes (the answer's size before the server's compression: the
// client asks for compressed answers, so the server takes a few seconds to pack 16 MB, and the
// client unpacks it frame by frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/core.hpp"
#include "engine/http/http.hpp"
#include "engine/settings/settings.hpp"
#include "game/report/game_behavior_mgr.hpp"
#include "tools/services/services.hpp"

namespace {

// {"code":1,"key0000000":100,...}: `members` members after "code", 17 bytes each.
std::string ObjectOfMembers(int members) {
  std::string body = "{\"code\":1";
  body.reserve(static_cast<std::size_t>(members) * 17 + 16);
  char member[32];
  for (int i = 0; i < members; ++i) {
    std::snprintf(member, sizeof member, ",\"key%07d\":100", i);
    body += member;
  }
  body += '}';
  return body;
}

// The most members whose object stays under `bytes`.
int MembersUnder(std::size_t bytes) { return static_cast<int>((bytes - 16) / 17); }

void RunCheck(benchmark::State& state, const std::string& body) {
  eng::Log::SetStderrEnabled(false);
  services::Server server;
  services::ServerOptions options;
  options.httpPort = -1;
  options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
  options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
  services::Config config;
  services::Route route;
  route.path = "/api/";
  route.contentType = "application/json";
  route.body = body;
  config.routes.push_back(route);
  std::string error;
  if (!server.Start(std::move(config), options, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  eng::Config::Set(ORV::GameBehaviorMgr::kReportHostSetting, "127.0.0.1:" + std::to_string(server.httpsPort()));

  double longest = 0.0;
  long frames = 0;
  for (auto _ : state) {
    // The store on a memory file system where there is one: a durable write's disk flush (tens of
    // milliseconds on a busy disk) is the store's cost, not the answer's.
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/glider-bench-XXXXXX"
                                                                    : "/tmp/glider-bench-XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    if (!dir) {
      state.SkipWithError("no temporary folder");
      break;
    }
    {
      eng::Http http;
      http.SetCaFile(std::string(GLIDER_CERT_DIR) + "/ca.pem");
      eng::Http::SetCurrent(&http);
      eng::SettingsStore store;
      store.Open(std::string(dir) + "/settings.db");
      eng::SettingsStore::SetCurrent(&store);
      eng::World world;
      eng::SceneObject::Create("GameBehaviorMgr")->AddComponent<ORV::GameBehaviorMgr>();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      frames = 0;
      longest = 0.0;
      // Until the check has an outcome (stored or not) and no transfer is left.
      while (std::chrono::steady_clock::now() < deadline) {
        const auto start = std::chrono::steady_clock::now();
        world.Tick(1.0f / 60.0f);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
        ++frames;
        if (http.pendingCount() == 0 && frames > 2) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      eng::SettingsStore::SetCurrent(nullptr);
      eng::Http::SetCurrent(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["body_bytes"] = static_cast<double>(body.size());
  server.Stop();
  eng::Config::Clear();
}

void BM_PackageCheck16MBOf950000Members(benchmark::State& state) { RunCheck(state, ObjectOfMembers(950000)); }
void BM_PackageCheckJustUnder64KiB(benchmark::State& state) { RunCheck(state, ObjectOfMembers(MembersUnder(64 * 1024))); }
void BM_PackageCheckOrdinaryAnswer(benchmark::State& state) { RunCheck(state, R"({"code":1,"status":1})"); }

}  // namespace

// One first start per run; the figure is the slowest frame of that start.
BENCHMARK(BM_PackageCheck16MBOf950000Members)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageCheckJustUnder64KiB)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageCheckOrdinaryAnswer)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
