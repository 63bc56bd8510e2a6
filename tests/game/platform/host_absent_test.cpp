// The bridge with no Java side: requests are dropped silently, the platform query answers "", and
// the start scene runs as a development build and still reaches the menu.
//
// These need a process without a VM. ctest runs every case in a process of its own; in a run of
// the whole executable they come before the first test that starts the VM (file order), and skip
// themselves when one is already running.
#include <gtest/gtest.h>

#include "game/platform/ui_component.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::CommonSDKComponent;
using ORV::PlatformMessage;

class NoJavaSide : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (eng::Java::Available()) GTEST_SKIP() << "a VM already runs in this process";
  }
};

TEST_F(NoJavaSide, RequestsAreDroppedSilentlyAndTheQueryAnswersEmpty) {
  CommonSDKComponent* channel = nullptr;
  BuildScene([&](eng::Scene&) { channel = eng::SceneObject::Create("CommonSDK")->AddComponent<CommonSDKComponent>(); });
  ASSERT_TRUE(channel->m_GameHelperJavaClass.IsNull());
  log().Clear();

  channel->SendVelaMessageToPlatform(301, std::nullopt);
  channel->SendVelaMessageToPlatform(-2, std::string("{}"));
  EXPECT_TRUE(log().lines().empty());

  EXPECT_EQ(channel->GetPlatformInfo(), "");
  EXPECT_EQ(log().lines(), (std::vector<eng::LogLine>{{LogLevel::Info, "不存在安卓对象"}}));
}

TEST_F(NoJavaSide, InitTwiceKeepsOneReceiver) {
  CommonSDKComponent* channel = nullptr;
  BuildScene([&](eng::Scene&) { channel = eng::SceneObject::Create("CommonSDK")->AddComponent<CommonSDKComponent>(); });
  eng::SceneObject* receiver = channel->m_PlatformObject.get();
  ASSERT_NE(receiver, nullptr);
  channel->Init();
  EXPECT_EQ(channel->m_PlatformObject.get(), receiver);
  EXPECT_EQ(log().Count(LogLevel::Info, "Platform Init com.qarsen.minigame.MessageMaster"), 2);

  // Hidden from lookups by type, kept across loads, reachable by name.
  EXPECT_TRUE(receiver->hidden());
  EXPECT_EQ(receiver->scene(), &world().survivorScene());
  EXPECT_EQ(world().FindByName("VelaGameObject4Platform"), receiver);
  EXPECT_TRUE(world().FindAll<ORV::CommonSDKHelper>(true).empty());
  int receivers = 0;
  for (const auto& root : world().survivorScene().roots()) receivers += root->name() == "VelaGameObject4Platform";
  EXPECT_EQ(receivers, 1);
}

TEST_F(NoJavaSide, TheStartSceneRunsAsADevelopmentBuildAndReachesTheMenu) {
  StartStartScene();
  Tick();
  EXPECT_EQ(log().Count(LogLevel::Info, "不存在安卓对象"), 1);
  // No host is a choice (hostMode "none"), not a fault: a plain line, no error.
  EXPECT_EQ(log().Count(LogLevel::Info, "no host, so no platform information; running as a development build"), 1);
  EXPECT_TRUE(log().texts(LogLevel::Error).empty()) << log().texts(LogLevel::Error).front();
  EXPECT_EQ(PlatformMessage::mServertype, "dev_server");
  EXPECT_EQ(PlatformMessage::mChannel, 0);
  EXPECT_FALSE(ORV::GameEntry::UI()->pag_Protocol->activeSelf());

  const double opened = world().time();
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  EXPECT_NEAR(world().time() - opened, 3.0, 2.5 / 60.0);
  // Nothing was sent: the vendor SDKs are skipped, and there was no host to send to anyway.
  EXPECT_FALSE(log().Contains("SendVelaMessageToPlatform in vela:"));
  EXPECT_FALSE(log().Contains("安卓传来信息"));
}

}  // namespace
