// The local services as a stand-in that plays every outcome: the shipped profiles and variant asset
// folders load, a profile's routes win over the base ones, and the fault answers reach the engine's
// HTTP as the outcomes they stand for. The record of requests is bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/core/resources.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/core/settings_keys.hpp"
#include "tests/game/ads/ad_rules_test_util.hpp"

namespace {

namespace fs = std::filesystem;
using adrules::RouteOf;

// Checks the local services and the variant assets that the advert tests run on. The
// ServiceProfiles tests only read configuration: they load, look up and parse route tables without
// a server. The ServiceOutcomes tests start a server, send requests through the engine's HTTP
// client and compare its results with the answer each route was told to give. The variant test
// needs no server: it walks the settings files and loads each asset folder through the engine's
// configuration and resources, global state that it resets before each folder.
const std::string kProfileDir = services::ProfileDir(GLIDER_SERVICES_CONFIG);
const std::string kVariantDir = std::string(GLIDER_SOURCE_DIR) + "/asset-variants";

TEST(ServiceProfiles, EveryShippedProfileLoadsAndNamesKnownRoutes) {
  services::ConfigLoad base = services::LoadConfig(GLIDER_SERVICES_CONFIG);
  ASSERT_TRUE(base.ok) << base.error;
  // The base paths are the reference: a profile route is meant to replace one of them.
  std::vector<std::string> paths;
  for (const services::Route& r : base.config.routes) paths.push_back(r.path);
  const std::vector<std::string> names = services::ProfileNames(kProfileDir);
  // These names also guard against an empty or wrong folder, where the loop below would pass
  // without checking anything.
  for (const char* expected : {"location-blocked", "switch-level-1", "servers-down"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  for (const std::string& name : names) {
    services::ConfigLoad profile = services::LoadProfile(kProfileDir, name);
    ASSERT_TRUE(profile.ok) << profile.error;
    // A profile without routes could parse well and yet change nothing.
    EXPECT_FALSE(profile.config.routes.empty()) << name;
    // A path that is not in the base table, such as a misspelt one, would override nothing, so it
    // counts as an error.
    for (const services::Route& r : profile.config.routes)
      EXPECT_NE(std::find(paths.begin(), paths.end(), r.path), paths.end()) << name << " overrides no route " << r.path;
  }
}

TEST(ServiceProfiles, AnUnknownProfileListsTheShippedOnes) {
  services::ConfigLoad load = services::LoadProfile(kProfileDir, "location-blokced");
  EXPECT_FALSE(load.ok);
  EXPECT_NE(load.error.find("no profile \"location-blokced\""), std::string::npos) << load.error;
  // The misspelt name does not contain this text, so a match can only come from the list of
  // profiles offered in the message.
  EXPECT_NE(load.error.find(" location-blocked"), std::string::npos) << load.error;
  // Joined to the profile folder, this name would lead out to its parent, so it must be refused.
  EXPECT_FALSE(services::LoadProfile(kProfileDir, "../services").ok) << "a profile is a name, not a path";
}

TEST(ServiceProfiles, TheRouteTableRefusesBadFaultsAndHeaders) {
  // Each pair holds a route table and a part of the error it must give. In the last one the raw
  // string keeps the backslashes, so the JSON parser turns them into a real line break, which
  // would split one header into two.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"routes":[{"path":"/a","fault":"later"}]})", "routes[0]: \"fault\" must be"},
      {R"({"routes":[{"path":"/a","headers":{"X":1}}]})", "routes[0]: \"headers\" member \"X\" must be a one-line string"},
      {R"({"routes":[{"path":"/a","headers":{"X":"a\r\nSet-Cookie: b"}}]})", "must be a one-line string"},
  };
  for (const auto& [text, error] : cases) {
    services::ConfigLoad load = services::ParseConfig(text, ".");
    EXPECT_FALSE(load.ok) << text;
    EXPECT_NE(load.error.find(error), std::string::npos) << load.error;
  }
}

class ServiceOutcomes : public adrules::AdRulesTest {
 protected:
  // Sends one request and waits until it has finished, whatever its result. The check inside is
  // the non-fatal kind because a fatal one cannot be used in a function that returns a value.
  std::shared_ptr<eng::HttpRequest> GetAndWait(const std::string& url, int timeoutSeconds = 0) {
    auto request = http().Get(url, timeoutSeconds);
    EXPECT_TRUE(FinishRequests());
    return request;
  }
  std::string Https(const std::string& target) { return services().httpsUrl() + target; }
};

TEST_F(ServiceOutcomes, AProfileWinsOverTheBaseAndLeavesTheRest) {
  services::ConfigLoad base = services::LoadConfig(GLIDER_SERVICES_CONFIG);
  services::ConfigLoad blocked = services::LoadProfile(kProfileDir, "location-blocked");
  services::ConfigLoad level = services::LoadProfile(kProfileDir, "switch-level-1");
  ASSERT_TRUE(base.ok && blocked.ok && level.ok);
  // Profiles stack: the level profile is laid over the base, and the location profile over that
  // result. The three requests below see one answer from each profile and one left from the base.
  StartServices(services::WithProfile(services::WithProfile(base.config, level.config), blocked.config));
  EXPECT_NE(GetAndWait(Https("/getIp"))->text().find("北京市"), std::string::npos);
  EXPECT_EQ(GetAndWait(Https("/tools/KXSwitch?HKT_PKG=a&Changle=b"))->text(), "GG1GD0&0");
  EXPECT_EQ(GetAndWait(Https("/api/index/huawei"))->text(), "{\"code\":1,\"msg\":\"ok\"}");
}

TEST_F(ServiceOutcomes, FaultAnswersArriveAsTheirOutcomes) {
  services::Config config;
  services::Route garbled = RouteOf("/garbled", "plain, not gzip");
  // The header promises gzip but the body is plain text, so the transfer completes and the failure
  // comes when the client decodes it.
  garbled.headers = {{"Content-Encoding", "gzip"}, {"X-Stand-In", "yes"}};
  config.routes.push_back(garbled);
  // The long body leaves room for the connection to close partway through it.
  services::Route cut = RouteOf("/cut", std::string(4000, 'x'));
  cut.fault = services::Fault::CloseMidBody;
  config.routes.push_back(cut);
  services::Route silent = RouteOf("/silent", "never");
  silent.fault = services::Fault::NoAnswer;
  config.routes.push_back(silent);
  config.routes.push_back(RouteOf("/down", "service unavailable", 503));
  StartServices(config);

  EXPECT_EQ(GetAndWait(Https("/garbled"))->result(), eng::HttpResult::DataProcessingError);
  auto cutRequest = GetAndWait(Https("/cut"));
  // Only success is ruled out; which failure a cut transfer is reported as is left open.
  EXPECT_NE(cutRequest->result(), eng::HttpResult::Success) << cutRequest->text().size() << " bytes arrived";
  auto down = GetAndWait(Https("/down"));
  EXPECT_EQ(down->result(), eng::HttpResult::ProtocolError);
  EXPECT_EQ(down->responseCode(), 503);
  // This route never answers, so the request carries its own limit of one second to end the wait.
  auto silentRequest = GetAndWait(Https("/silent"), 1);
  EXPECT_EQ(silentRequest->result(), eng::HttpResult::ConnectionError);
  EXPECT_NE(silentRequest->error().find("timed out"), std::string::npos) << silentRequest->error();

  const auto requests = services().requests();
  // The unanswered request counts too: the server records what it received, not what it answered.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, "/garbled");
  EXPECT_EQ(requests[3].target, "/silent");
}

TEST_F(ServiceOutcomes, TheRecordOfRequestsKeepsTheLatestOnly) {
  services::ServerOptions options;
  options.httpsPort = -1;
  options.maxRecordedRequests = 3;
  // A server of its own, because the limit on recorded requests is set through the start options.
  services::Server server;
  std::string error;
  ASSERT_TRUE(server.Start({{RouteOf("/n", "ok")}}, options, &error)) << error;
  // With room for three, requests 0 and 1 are dropped and 2, 3 and 4 stay, so the drop count is 2.
  for (int i = 0; i < 5; ++i) {
    auto request = http().Get(server.httpUrl() + "/n?i=" + std::to_string(i));
    // Finishing each request before the next one starts fixes their order in the record.
    ASSERT_TRUE(FinishRequests());
    ASSERT_EQ(request->result(), eng::HttpResult::Success);
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests.front().target, "/n?i=2");
  EXPECT_EQ(requests.back().target, "/n?i=4");
  EXPECT_EQ(server.droppedRequests(), 2u);
  server.ClearRequests();
  // Clearing the record also sets the drop count back to zero.
  EXPECT_EQ(server.droppedRequests(), 0u);
  eng::Http::SetCurrent(nullptr);  // its kept-alive connection, before the server stops
}

// Each variant folder: a settings file the game accepts, and assets the loader reads, with the
// change the folder is named for.
TEST_F(ServiceOutcomes, EveryVariantFolderLoadsThroughItsSettingsFile) {
  ORV::UseSettingKeys();
  ORV::ADFrame::RegisterAdAssetTypes();
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(kVariantDir + "/settings")) {
    SCOPED_TRACE(entry.path().string());
    // Without this, a key set by the previous file could hide its absence from this one.
    eng::Config::Clear();
    std::vector<std::string> errors;
    ASSERT_TRUE(eng::Config::LoadFile(entry.path().string(), &errors)) << (errors.empty() ? "" : errors[0]);
    const std::string folder = eng::Config::String("assetFolder", "");
    // The folder must carry the name of its settings file: the file with stem kx has to point to a
    // folder that ends in kx.
    EXPECT_EQ(fs::path(folder).filename(), entry.path().stem());
    eng::Resources::Reset();
    eng::Resources::SetAssetFolder(folder);
    // The types are registered again after each reset and before the first load.
    ORV::ADFrame::RegisterAdAssetTypes();
    auto* param = eng::Resources::Load<ORV::ADFrame::AdParamScriptObject>("广告参数SO");
    ASSERT_NE(param, nullptr);
    // Only the first record is compared; an empty list would throw here.
    const ORV::ADFrame::AdParam& record = param->adParams.at(0);
    const std::string name = entry.path().stem().string();
    using ORV::ADFrame::ADLimitType;
    // Only the folders that change the rule set are listed; the check below expects the normal
    // rules for the others. So kx must give its own type, while working-time must give the normal
    // one.
    const std::map<std::string, ADLimitType> ruleSets = {{"kx", ADLimitType::KX开关屏蔽},
                                                         {"wm-oppo", ADLimitType::WMOppo开关屏蔽},
                                                         {"wm-oppo-city", ADLimitType::WMOppo开关屏蔽},
                                                         {"wm-vivo", ADLimitType::WMVivo开关屏蔽},
                                                         {"qp", ADLimitType::QP开关屏蔽}};
    EXPECT_EQ(record.ADLimitType, ruleSets.count(name) ? ruleSets.at(name) : ADLimitType::正常屏蔽);
    // Matches on a part of the name, so wm-oppo-city has to switch on the city rule as well as its
    // own rule set.
    EXPECT_EQ(record.LimitLocationOpen, name.find("city") != std::string::npos);
    EXPECT_EQ(record.LimitWorkingTimeOpen, name == "working-time");
    EXPECT_EQ(record.HasTreasure, name != "no-treasure");
    // Year 1 is expected wherever no limit date is set; only the limit-date folder moves it, to
    // 2100.
    EXPECT_EQ(record.limitTime.year, name == "limit-date" ? 2100 : 1);
    EXPECT_EQ(record.platform, name == "huawei-rpk-test" ? Platform::HuaweiRpkTest : Platform::HuaweiApk);
    EXPECT_NE(eng::Resources::Load<ORV::ADFrame::SelectedDatesScriptObject>("特殊屏蔽SO"), nullptr);
    ++folders;
  }
  // A lower bound, so that an emptied folder fails while new variants may be added. A new one must
  // still fit the name-based checks above.
  EXPECT_GE(folders, 10);
  // Undoes the key list set at the start of the test, so that later tests in this process are not
  // held to it.
  eng::Config::SetKnownKeys({});
}

}  // namespace
