// From the start scene to the menu through the real road: the embedded VM with the reference host
// in its built-in configuration (a HUAWEI build on the public server), the local services over
// HTTPS with the development CA found beside the executable, and the game's own content.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "engine/http/http.hpp"
#include "engine/input/input.hpp"
#include "engine/java/java.hpp"
#include "engine/json/json.hpp"
#include "engine/testing/fixture.hpp"
#include "tests/integration/run_game.hpp"
#include "game/compliance/start_all.hpp"
#include "game/content/content.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/host_setup.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
#include "game/report/game_behavior_mgr.hpp"
#include "engine/ui/ui.hpp"
#include "tools/services/services.hpp"

namespace {

using eng::LogLevel;
using ORV::PlatformMessage;

services::ConfigLoad ProjectServices() { return services::LoadConfig(GLIDER_SERVICES_CONFIG); }

bool StartServices(services::Server& server, std::string* error) {
  services::ConfigLoad load = ProjectServices();
  if (!load.ok) {
    *error = load.error;
    return false;
  }
  services::ServerOptions options;
  options.httpPort = -1;
  options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
  options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
  return server.Start(std::move(load.config), options, error);
}

std::vector<int> HostRequestIds() {
  std::vector<int> ids;
  const std::string text =
      eng::JavaClass::Open("com/glider/host/ReferenceHost").CallStaticString("receivedRequests").value_or("[]");
  eng::JsonParse parsed = eng::JsonValue::Parse(text);
  if (parsed)
    parsed.value().ForEachElement([&](std::size_t, const eng::JsonValue& e) { ids.push_back(e.GetInt("iMsgId").value_or(0)); });
  return ids;
}

class StartToMenu : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    eng::Config::Clear();
    eng::Resources::SetAssetFolder(std::string(GLIDER_SOURCE_DIR) + "/assets");
    eng::Http::SetCurrent(&http_);
  }
  void TearDown() override {
    WorldTest::TearDown();
    eng::Http::SetCurrent(nullptr);
    eng::Config::Clear();
  }
  // The client goes first: its kept-alive connection would hold the server's stop.
  services::Server server_;
  eng::Http http_;
};

// Counts the scene replacements: the menu must be entered exactly once.
struct SceneChanges : eng::System {
  explicit SceneChanges(int* count) : count_(count) {}
  void SceneUnloading(eng::World&) override { ++*count_; }
  int* count_;
};

TEST_F(StartToMenu, AFirstStartAsksForConsentThenRunsTheHuaweiChainAndEntersTheMenuOnce) {
  std::string error;
  ASSERT_TRUE(StartServices(server_, &error)) << error;
  const std::string host = "127.0.0.1:" + std::to_string(server_.httpsPort());
  eng::Config::Set(PlatformMessage::kRemoteSwitchHostSetting, host);
  eng::Config::Set(ORV::GameBehaviorMgr::kReportHostSetting, host);
  settings().SetInt("CurrentCoinNum", 4321);  // progress of an installation without consent

  // As the game starts up: the host mode's default is the embedded VM, the CA the build's own.
  ASSERT_TRUE(ORV::StartHostFromSettings());
  ORV::ConfigureHttpsFromSettings();
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::equivalent(http_.caFile(), std::string(GLIDER_BINARY_DIR) + "/certs/ca.pem", ec))
      << http_.caFile();
  eng::JavaClass::Open("com/glider/host/ReferenceHost").CallStaticVoid("clearReceivedRequests");

  int changes = 0;
  world().AddSystem(std::make_unique<SceneChanges>(&changes));
  RegisterGameContent(world());
  world().LoadScene(0);
  changes = 0;
  ORV::StartAll* page = ORV::StartAll::Current();
  ASSERT_NE(page, nullptr);
  Tick();
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum")) << "no consent stored: the whole store is cleared";
  // The privacy page after the 3-second advisory; nothing reached the vendor SDKs meanwhile.
  TickFor(3.0f);
  ASSERT_TRUE(page->YS->activeInHierarchy());
  TickFor(2.0f);
  EXPECT_EQ(HostRequestIds(), std::vector<int>{});
  EXPECT_FALSE(settings().HasKey("IsAgree"));
  EXPECT_EQ(world().activeScene().buildIndex(), 0);

  eng::Input& input = eng::Input::Get();
  input.BeginTouch(1, page->ysok->GetComponent<eng::UiRect>()->screenRect().center());
  Tick();
  input.EndTouch(1);
  Tick();
  EXPECT_EQ(settings().GetInt("pelk"), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (world().activeScene().buildIndex() != 1 && std::chrono::steady_clock::now() < deadline) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(world().activeScene().buildIndex(), 1) << "the menu scene did not load";
  EXPECT_EQ(world().activeScene().name(), "Menu");
  // The chain ran after the consent, before the menu's adverts.
  const std::vector<int> ids = HostRequestIds();
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{301, 302, 307, 306}));
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 广告 : 1"), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 游戏中心 : 1"), 1);
  EXPECT_EQ(settings().GetInt("IsAgree"), 1);
  EXPECT_TRUE(PlatformMessage::mNetSwitch) << "the project's switch file turns every channel on";
  // The bridge lives on in the game: the vendor components stay reachable.
  ASSERT_NE(ORV::GameEntry::HUAWEISDK(), nullptr);
  EXPECT_EQ(ORV::GameEntry::HUAWEISDK()->object()->root()->scene(), &world().survivorScene());

  // The reporter started in the menu: the package check, then one activation report.
  ORV::GameBehaviorMgr* reporter = ORV::GameBehaviorMgr::Instance();
  ASSERT_NE(reporter, nullptr);
  const std::string active = "/api/index/huawei?pkg=com.vantor.glider.huawei&imei=" + reporter->userUUID +
                             "&oaid=" + reporter->userUUID + "&action=active&APPID=C555012345";
  auto received = [&](const std::string& target) {
    int n = 0;
    for (const services::RecordedRequest& r : server_.requests()) n += r.target == target;
    return n;
  };
  const auto reportDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (received(active) == 0 && std::chrono::steady_clock::now() < reportDeadline) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(received("/api/?pkg=com.vantor.glider.huawei"), 1);
  EXPECT_EQ(received(active), 1);
  TickFor(5.0f);
  EXPECT_EQ(changes, 1) << "one scene change, to the menu";
  EXPECT_EQ(world().activeScene().buildIndex(), 1);
}

// The executable itself, headless, against the same services, twice in one data folder: the first
// start waits for consent (the scripted player accepts), the second goes to the menu by itself.
TEST(GameExecutable, AFirstStartWaitsForConsentAndALaterStartEntersTheMenuWithTheSamePlayer) {
  services::Server server;
  std::string error;
  ASSERT_TRUE(StartServices(server, &error)) << error;
  const std::string host = "127.0.0.1:" + std::to_string(server.httpsPort());
  const std::string settings = R"({"remoteSwitchHost": ")" + host + R"(", "reportHost": ")" + host + R"("})";
  testing_game::TempDataDir dir;
  ASSERT_FALSE(dir.path.empty());

  // Without a player nothing goes past the privacy page, and no vendor SDK is started.
  const testing_game::GameRun waiting = testing_game::RunGameIn(dir.path, "--headless --frames 300", settings);
  ASSERT_TRUE(waiting.exitedCleanly) << waiting.output;
  EXPECT_NE(waiting.output.find("Java VM started with"), std::string::npos) << waiting.output;
  EXPECT_EQ(waiting.output.find("SendVelaMessageToPlatform in vela:"), std::string::npos) << waiting.output;
  EXPECT_NE(waiting.output.find("glider: 300 frames, scene Start"), std::string::npos) << waiting.output;

  const testing_game::GameRun first = testing_game::RunGameIn(dir.path, "--headless --autoplay", settings);
  const std::string& text = first.output;
  ASSERT_TRUE(first.exitedCleanly) << text;
  const std::size_t accepted = text.find("autoplay: accept the privacy page");
  ASSERT_NE(accepted, std::string::npos) << text;
  EXPECT_GT(text.find("SendVelaMessageToPlatform in vela:301"), accepted) << "the chain starts after the consent";
  EXPECT_NE(text.find("SendVelaMessageToPlatform in vela:306"), std::string::npos) << text;
  EXPECT_NE(text.find("autoplay: result window open"), std::string::npos) << text;
  const std::string generated = "[GameBehavior] Generated new UUID: ";
  const std::size_t at = text.find(generated);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string id = text.substr(at + generated.size(), 16);

  const testing_game::GameRun second = testing_game::RunGameIn(dir.path, "--headless --frames 300", settings);
  ASSERT_TRUE(second.exitedCleanly) << second.output;
  EXPECT_EQ(second.output.find("autoplay:"), std::string::npos);
  EXPECT_NE(second.output.find("glider: 300 frames, scene Menu"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("[GameBehavior] Loaded existing UUID: " + id), std::string::npos) << second.output;

  int checks = 0, actives = 0;
  bool fetched = false;
  for (const services::RecordedRequest& r : server.requests()) {
    fetched |= r.target == PlatformMessage::kRemoteSwitchPath;
    checks += r.target == "/api/?pkg=com.vantor.glider.huawei";
    actives += r.target == "/api/index/huawei?pkg=com.vantor.glider.huawei&imei=" + id + "&oaid=" + id +
                               "&action=active&APPID=C555012345";
  }
  EXPECT_TRUE(fetched) << "the game fetched the remote switch file";
  EXPECT_EQ(checks, 1) << "the answer of the first check is kept";
  EXPECT_EQ(actives, 1);
}

// A build without a vendor SDK (channel 0) on the public server: its chain is empty, so the start
// gate must take it as finished and enter the menu once the privacy page is accepted.
TEST(GameExecutable, AChannelZeroBuildOnThePublicServerEntersTheMenu) {
  services::Server server;
  std::string error;
  ASSERT_TRUE(StartServices(server, &error)) << error;
  const std::string host = "127.0.0.1:" + std::to_string(server.httpsPort());
  testing_game::TempDataDir dir;
  ASSERT_FALSE(dir.path.empty());
  eng::JsonParse config = eng::JsonValue::Parse([] {
    std::ifstream in(std::string(GLIDER_SOURCE_DIR) + "/host/host-config.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }());
  ASSERT_TRUE(config) << config.error();
  eng::JsonValue platform = *config.value().GetObject("platform");
  platform.Set("mChannel", 0);
  eng::JsonValue edited = config.value();
  edited.Set("platform", platform);
  std::ofstream(dir.path / "host-channel-0.json") << edited.Dump();
  const std::string settings = R"({"remoteSwitchHost": ")" + host + R"(", "reportHost": ")" + host +
                               R"(", "hostConfig": "host-channel-0.json"})";

  const testing_game::GameRun run = testing_game::RunGameIn(dir.path, "--headless --autoplay", settings);
  const std::string& text = run.output;
  ASSERT_TRUE(run.exitedCleanly) << text;
  EXPECT_NE(text.find("[host] started with " + (dir.path / "host-channel-0.json").string() + ", channel 0, public_server"),
            std::string::npos) << text;
  const std::size_t accepted = text.find("autoplay: accept the privacy page");
  ASSERT_NE(accepted, std::string::npos) << text;
  EXPECT_GT(text.find("UIComponent: channel 0 has no vendor SDK chain; entering the game"), accepted) << text;
  EXPECT_NE(text.find("glider: menu scene active"), std::string::npos) << text;
  EXPECT_NE(text.find("autoplay: flight 1 distance"), std::string::npos) << text;
  for (const char* init : {"vela:101", "vela:201", "vela:301", "vela:401", "vela:501"})
    EXPECT_EQ(text.find(init), std::string::npos) << "no vendor SDK is initialised: " << init;
}

}  // namespace
