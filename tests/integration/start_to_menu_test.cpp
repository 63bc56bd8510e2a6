// From the start scene to the menu through the real road: the embedded VM with the reference host
// in its built-in configuration (a HUAWEI build on the public server), the local services over
// HTTPS with the development CA found beside the executable, and the game's own content.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "engine/http/http.hpp"
#include "engine/java/java.hpp"
#include "engine/json/json.hpp"
#include "engine/testing/fixture.hpp"
#include "tests/integration/run_game.hpp"
#include "game/content/content.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/host_setup.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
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

TEST_F(StartToMenu, TheDefaultHostPlaysAHuaweiBuildThroughTheWholeChain) {
  std::string error;
  ASSERT_TRUE(StartServices(server_, &error)) << error;
  eng::Config::Set(PlatformMessage::kRemoteSwitchHostSetting, "127.0.0.1:" + std::to_string(server_.httpsPort()));

  // As the game starts up: the host mode's default is the embedded VM, the CA the build's own.
  ASSERT_TRUE(ORV::StartHostFromSettings());
  ORV::ConfigureHttpsFromSettings();
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::equivalent(http_.caFile(), std::string(GLIDER_BINARY_DIR) + "/certs/ca.pem", ec))
      << http_.caFile();

  RegisterGameContent(world());
  world().LoadScene(0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (world().activeScene().buildIndex() != 1 && std::chrono::steady_clock::now() < deadline) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(world().activeScene().buildIndex(), 1) << "the menu scene did not load";
  EXPECT_EQ(world().activeScene().name(), "Menu");

  EXPECT_EQ(PlatformMessage::mServertype, "public_server");
  EXPECT_EQ(PlatformMessage::mChannel, 3);
  EXPECT_EQ(HostRequestIds(), (std::vector<int>{301, 302, 307, 306}));
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 广告 : 1"), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 游戏中心 : 1"), 1);
  EXPECT_TRUE(PlatformMessage::mNetSwitch) << "the project's switch file turns every channel on";
  // The bridge lives on in the game: the vendor components stay reachable.
  ASSERT_NE(ORV::GameEntry::HUAWEISDK(), nullptr);
  EXPECT_EQ(ORV::GameEntry::HUAWEISDK()->object()->root()->scene(), &world().survivorScene());
}

// The executable itself, headless, against the same services: it ends in the menu.
TEST(GameExecutable, StartsHeadlessAndReachesTheMenu) {
  services::Server server;
  std::string error;
  ASSERT_TRUE(StartServices(server, &error)) << error;
  // 300 frames of real time: the host's three answers and the 3-second delay fit well inside.
  const testing_game::GameRun run = testing_game::RunGame(
      "--headless --frames 300", R"({"remoteSwitchHost": "127.0.0.1:)" + std::to_string(server.httpsPort()) + R"("})");
  const std::string& text = run.output;
  ASSERT_TRUE(run.exitedCleanly) << text;
  EXPECT_NE(text.find("Java VM started with"), std::string::npos) << text;
  EXPECT_NE(text.find("SendVelaMessageToPlatform in vela:306"), std::string::npos) << text;
  EXPECT_NE(text.find("glider: 300 frames, scene Menu"), std::string::npos) << text;
  bool fetched = false;
  for (const services::RecordedRequest& r : server.requests()) fetched |= r.target == PlatformMessage::kRemoteSwitchPath;
  EXPECT_TRUE(fetched) << "the game fetched the remote switch file";
}

}  // namespace
