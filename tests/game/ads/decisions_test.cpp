// The decision summary as one table: each request (banner, native Other, native Result, rewarded
// video, treasure) through the manager's own checks and each of the four real rule sets, with the
// switch servers played by the local services. Decisions are read from the ad-decision trace and
// the base adapter's lines (a quick-app build, so nothing reaches a host).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/config.hpp"
#include "game/ads/switch_reply.hpp"
#include "tests/game/ads/ads_test_util.hpp"

namespace {

using adstest::AdsTest;
using adstest::Params;
using eng::LogLevel;
using ORV::ADFrame::ADLimitType;
using ORV::ADFrame::ADMgr;
using ORV::ADFrame::NativeType;

struct Row {
  const char* name;
  ADLimitType type;
  const char* level;  // the switch body the services send ("" for the normal rules)
  std::function<void(ORV::ADFrame::AdParam&)> record;
  bool banner, other, result;
  std::vector<bool> treasure;  // two queries in a row
};
void PrintTo(const Row& r, std::ostream* out) { *out << r.name; }

class Decisions : public AdsTest, public ::testing::WithParamInterface<Row> {
 protected:
  void TearDown() override {
    server_.Stop();
    AdsTest::TearDown();
  }
  void StartServices(const std::string& body) {
    services::Config config;
    for (const char* path : {"/api/index/params", "/tools/KXSwitch"}) {
      services::Route r;
      r.path = path;
      r.body = body;
      config.routes.push_back(r);
    }
    services::ServerOptions options;
    options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
    options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
    std::string error;
    ASSERT_TRUE(server_.Start(config, options, &error)) << error;
    eng::Config::Set(ORV::ADFrame::kParamServerHostSetting, "127.0.0.1:" + std::to_string(server_.httpPort()));
    eng::Config::Set(ORV::ADFrame::kSwitchServerHostSetting, "127.0.0.1:" + std::to_string(server_.httpsPort()));
  }
  services::Server server_;
};

// Lines of the trace that start with `request`, without the prefix.
std::vector<std::string> Traced(const std::vector<std::string>& lines, const std::string& request) {
  std::vector<std::string> out;
  const std::string prefix = std::string(ORV::ADFrame::AdTrace::kPrefix) + request + " |";
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(std::string(ORV::ADFrame::AdTrace::kPrefix).size()));
  return out;
}

TEST_P(Decisions, OfTheManagerAndTheRuleSet) {
  const Row& r = GetParam();
  ASSERT_TRUE(eng::Config::LoadText(R"({"adTrace": true})"));
  StartServices(r.level);
  auto params = Params(::Platform::VivoRpk, r.type);
  params->adParams[0].HKT_PKG = "com.vantor.glider.test";
  params->adParams[0].Changle = "test";
  params->adParams[0].HasTreasure = true;
  if (r.record) r.record(params->adParams[0]);
  ADMgr* m = nullptr;
  BuildScene([&](eng::Scene&) { m = AddManager(params.get(), /*attachRules=*/true); });
  // The switch answer (if the rule set asks for one) before the requests; the loops stopped.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  Tick();
  while (http().pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    Tick();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  Tick();
  m->StopAllRoutines();
  m->CancelInvoke();
  ORV::ADFrame::ADSDK::requestInterval = 0.0f;
  log().Clear();

  m->ShowBanner();
  m->ShowNative(NativeType::Other, false);
  m->ShowNative(NativeType::Result, false);
  m->ShowReward([] {});
  std::vector<bool> treasure;
  treasure.push_back(m->CanShowTreasure());
  treasure.push_back(m->CanShowTreasure());

  const std::vector<std::string> info = log().texts(LogLevel::Info);
  EXPECT_EQ(log().Count(LogLevel::Info, "请求调用Banner - 当前BannerID===b0"), r.banner ? 1 : 0);
  EXPECT_EQ(log().Count(LogLevel::Info, "请求调用Other原生 - 当前NativeID===n0"), r.other ? 1 : 0);
  EXPECT_EQ(log().Count(LogLevel::Info, std::string("请求调用Result原生 - 当前NativeID===") + (r.other ? "n1" : "n0")),
            r.result ? 1 : 0);
  EXPECT_EQ(treasure, r.treasure);

  // One trace line per request, naming the rule set and the decision.
  const std::string rules = ADMgr::CurLimitName;
  EXPECT_EQ(Traced(info, "banner"),
            std::vector<std::string>{"banner | rules " + rules + " | CanShowBanner -> " + (r.banner ? "yes" : "no") +
                                     " | " + (r.banner ? "base adapter, id \"b0\", nothing sent" : "nothing sent")});
  EXPECT_EQ(Traced(info, "native Other").size(), 1u);
  EXPECT_EQ(Traced(info, "native Result"),
            std::vector<std::string>{"native Result | rules " + rules + " | Result: requested without the rules | " +
                                     "base adapter, id \"" + (r.other ? "n1" : "n0") + "\", nothing sent"});
  EXPECT_EQ(Traced(info, "video"),
            std::vector<std::string>{"video | rules " + rules + " | always requested (rules not asked) | nothing sent"});
}

void LimitedUntil2027(ORV::ADFrame::AdParam& p) { p.limitTime = ORV::ADFrame::SerializableDateTime(2027, 1, 1); }
void NoTreasure(ORV::ADFrame::AdParam& p) { p.HasTreasure = false; }

// Native Result and the video are requested whatever the rules say; the manager asks the rule set
// for the rest. WMVivo at level 1 allows the treasure once per 300 s.
INSTANTIATE_TEST_SUITE_P(
    Table, Decisions,
    ::testing::Values(Row{"Nomal_open", ADLimitType::正常屏蔽, "", nullptr, true, true, true, {true, true}},
                      Row{"Nomal_limit_date_ahead", ADLimitType::正常屏蔽, "", LimitedUntil2027, false, false, true,
                          {false, false}},
                      Row{"Nomal_no_treasure", ADLimitType::正常屏蔽, "", NoTreasure, true, true, true, {false, false}},
                      Row{"QP_gets_Nomal", ADLimitType::QP开关屏蔽, "", LimitedUntil2027, false, false, true,
                          {false, false}},
                      Row{"KX_level1", ADLimitType::KX开关屏蔽, "GG1", nullptr, false, false, true, {false, false}},
                      Row{"KX_level2", ADLimitType::KX开关屏蔽, "GG2", nullptr, true, true, true, {false, false}},
                      Row{"KX_level3", ADLimitType::KX开关屏蔽, "GG3", nullptr, true, true, true, {true, true}},
                      Row{"WMOppo_level1", ADLimitType::WMOppo开关屏蔽, "GG1", nullptr, false, false, true, {true, true}},
                      Row{"WMOppo_level2", ADLimitType::WMOppo开关屏蔽, "GG2", nullptr, true, true, true, {true, true}},
                      Row{"WMOppo_level1_limit_date", ADLimitType::WMOppo开关屏蔽, "GG1", LimitedUntil2027, false, false,
                          true, {false, false}},
                      Row{"WMVivo_level1", ADLimitType::WMVivo开关屏蔽, "GG1", nullptr, true, true, true, {true, false}},
                      Row{"WMVivo_level2", ADLimitType::WMVivo开关屏蔽, "GG2", nullptr, true, true, true, {true, true}},
                      Row{"WMVivo_level0_limit_date", ADLimitType::WMVivo开关屏蔽, "GG0", LimitedUntil2027, false, false,
                          true, {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
