// The start scene while the Java VM is still coming up on its own thread: the first frames run
// without it, the entry's start step and the host's requests wait for it and then go out in the
// order the game made them. A hold stands in for a slow start (eng::testing::JavaStartHold); the
// hold runs out by itself and reports it when anything waited for the VM meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/java_start_hold.hpp"
#include "game/compliance/start_all.hpp"
#include "game/platform/ui_component.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::GameEntry;
using ORV::PlatformMessage;
using ORV::UIComponent;
using platformtest::AnswerAll;
using platformtest::Host;
using platformtest::HostConfig;

class VmComingUp : public platformtest::PlatformTest {
 protected:
  // The first frames with a start under way: the start page runs (consent stored, so it has consented
  // on its first frame), the channel has made its receiver, nothing has asked the host for anything.
  void ExpectFirstFramesWithoutTheHost() {
    EXPECT_TRUE(eng::Java::Starting());
    ORV::StartAll* gate = ORV::StartAll::Current();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->consented()) << "the start page's first frame ran";
    EXPECT_TRUE(gate->advise->activeInHierarchy());
    EXPECT_EQ(log().Count(LogLevel::Info, "Platform Init com.qarsen.minigame.MessageMaster"), 1);
    EXPECT_NE(GameEntry::CommonSDK()->m_PlatformObject.get(), nullptr);
    EXPECT_FALSE(log().Contains("不存在安卓对象"));
    EXPECT_FALSE(log().Contains("platform information"));
    EXPECT_EQ(PlatformMessage::mServertype, "") << "the platform information is not read yet";
    EXPECT_EQ(GameEntry::UI()->chainStep(), UIComponent::ChainStep::NotStarted);
    EXPECT_TRUE(GameEntry::UI()->pag_Protocol->activeSelf()) << "the agreement page has not been shown";
  }
  void ReadAgain() { ORV::StartAll::Current()->YSAgain(); }
};

TEST_F(VmComingUp, WithTheReferenceHostTheChainRunsOnceItIsUpAndAnEarlierRequestGoesFirst) {
  UseHost(HostConfig(3, "public_server", AnswerAll({301, 302, 307})));
  log().Clear();
  eng::testing::JavaStartHold hold;
  StartStartScene();
  Tick(10);
  ExpectFirstFramesWithoutTheHost();
  // The player asks for the privacy policy meanwhile: the request is kept, not dropped.
  ReadAgain();
  EXPECT_FALSE(log().Contains("SendVelaMessageToPlatform in vela:"));

  hold.Release();
  Tick();
  EXPECT_FALSE(hold.timedOut()) << "a frame waited for the VM";
  EXPECT_EQ(PlatformMessage::mServertype, "public_server");
  EXPECT_EQ(PlatformMessage::mChannel, 3);
  EXPECT_EQ(PlatformMessage::mCompany, "测试互动有限公司");
  EXPECT_FALSE(GameEntry::UI()->pag_Protocol->activeSelf()) << "the page opened in the frame the VM was there";
  EXPECT_EQ(GameEntry::UI()->chainStep(), UIComponent::ChainStep::AdInit);
  EXPECT_EQ(log().texts(LogLevel::Info),
            (std::vector<std::string>{"Platform Init com.qarsen.minigame.MessageMaster",
                                      "SendVelaMessageToPlatform in vela:-2", "HUAWEI AD init =>",
                                      "SendVelaMessageToPlatform in vela:301"}));

  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; })) << "the chain did not reach the menu";
  EXPECT_EQ(Host::RequestIds(), (std::vector<int>{-2, 301, 302, 307, 306}));
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 广告 : 1"), 1);
}

// Needs a process without a VM (see host_absent_test.cpp): the start under way then gives none.
TEST_F(VmComingUp, AStartThatGivesNoJavaSideDropsTheKeptRequestAndRunsAsADevelopmentBuild) {
  if (eng::Java::Available()) GTEST_SKIP() << "a VM already runs in this process";
  eng::testing::JavaStartHold hold;
  StartStartScene();
  Tick(10);
  ExpectFirstFramesWithoutTheHost();
  ReadAgain();

  hold.Release();
  Tick();
  EXPECT_FALSE(hold.timedOut()) << "a frame waited for the VM";
  EXPECT_EQ(log().Count(LogLevel::Info, "不存在安卓对象"), 1);
  EXPECT_EQ(PlatformMessage::mServertype, "dev_server");
  EXPECT_FALSE(GameEntry::UI()->pag_Protocol->activeSelf());
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  EXPECT_FALSE(log().Contains("SendVelaMessageToPlatform in vela:"));
}

}  // namespace
