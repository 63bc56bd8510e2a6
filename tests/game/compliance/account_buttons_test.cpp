// The account cancellation, more-games and privacy buttons: visibility by channel and ad platform,
// their requests at the reference host, and the whole-store delete before the quit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/settings/settings.hpp"
#include "tests/engine/settings/store_file.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/compliance/account_buttons.hpp"
#include "game/content/content.hpp"
#include "game/report/game_behavior_mgr.hpp"
#include "game/ui/hud_wnd.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::ADFrame::ADMgr;
using platformtest::Host;
using platformtest::HostConfig;

// Writes a key in every late hook, as a routine, a currency change or a late host answer would
// after the confirm press in the same frame.
class LateWriter : public eng::Behaviour {
 public:
  // The counter goes up before each write, so every frame stores a new value: 1, 2, 3 and so on.
  // The store is looked up on each call, so the write goes to whatever store is current at that
  // moment.
  void LateFrame() override { eng::SettingsStore::Current().SetInt("CurrentCoinNum", ++writes); }
  int writes = 0;
};


struct Strip {
  eng::SceneObject* logOff = nullptr;
  eng::SceneObject* more = nullptr;
  eng::SceneObject* privacy = nullptr;
};

// The fixture offers two ways to use a button. Press calls the handler directly and so works on a
// hidden button too; Click sends a real touch and needs a visible button that has been laid out.
class AccountButtons : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The ad manager keeps static state, so it is reset before each test and again after the base
    // tear-down, which keeps one test's platform out of the next.
    ADMgr::ResetForTests();
    RegisterUiTemplates();
  }
  void TearDown() override {
    PlatformTest::TearDown();
    ADMgr::ResetForTests();
  }

  // The three buttons, each with a button and a rectangle, created in the active scene.
  Strip MakeStrip() {
    auto make = [](const char* name) {
      eng::SceneObject* o = eng::SceneObject::Create(name);
      o->AddComponent<eng::UiRect>();
      o->AddComponent<eng::Button>();
      return o;
    };
    Strip s;
    s.logOff = make("LogOffBtn");
    s.logOff->AddComponent<ORV::LogOffBtn>();
    s.more = make("MoreBtn");
    s.more->AddComponent<ORV::MoreBtn>();
    s.privacy = make("PrivacyBtn");
    s.privacy->AddComponent<ORV::PrivacyBtn>();
    return s;
  }
  static void Press(eng::SceneObject& o) { o.GetComponent<eng::Button>()->onClick.Invoke(); }
  void Click(eng::Button& button) {
    // The rectangle has to be laid out before this is read, which is why the tests run a frame
    // between opening the prompt and clicking in it.
    const glm::vec2 at = button.GetComponent<eng::UiRect>()->screenRect().center();
    eng::Input::Get().BeginTouch(0, at);
    // The press and the release each get a frame of their own, so the input code sees a touch
    // begin and then end. One Click therefore advances the world by two frames.
    Tick();
    eng::Input::Get().EndTouch(0);
    Tick();
  }
};

struct Visibility {
  int channel;
  ::Platform platform;
  bool logOff;
  bool more;
};
// GoogleTest finds this overload by argument type and prints a failing row as channel/platform
// instead of raw bytes.
void PrintTo(const Visibility& c, std::ostream* out) { *out << c.channel << "/" << ToString(c.platform); }

class ButtonVisibility : public AccountButtons, public ::testing::WithParamInterface<Visibility> {};

TEST_P(ButtonVisibility, FollowsTheChannelThenTheAdPlatform) {
  const Visibility& c = GetParam();
  UseHost(HostConfig(c.channel, "public_server", {}));
  BuildBridge();
  ORV::PlatformMessage::mChannel = c.channel;
  ADMgr* ads = ADMgr::Instance();
  ASSERT_NE(ads, nullptr);
  // The channel and the platform both have to be set before the buttons run their first frame,
  // where they decide whether to hide.
  ads->Platform = c.platform;
  const Strip s = MakeStrip();
  Tick();
  EXPECT_EQ(s.logOff->activeSelf(), c.logOff);
  EXPECT_EQ(s.more->activeSelf(), c.more);
  EXPECT_TRUE(s.privacy->activeSelf());
}

// Rows that share one value show what the other decides. On VivoApk, channels 3, 5 and 1 give the
// cancellation button, neither and more games. On channel 3, changing VivoApk to OppoApk adds the
// more-games button.
INSTANTIATE_TEST_SUITE_P(
    Builds, ButtonVisibility,
    ::testing::Values(Visibility{3, ::Platform::VivoApk, true, false}, Visibility{2, ::Platform::HuaweiApk, true, false},
                      Visibility{2, ::Platform::HuaweiRpk, true, false}, Visibility{5, ::Platform::VivoApk, false, false},
                      Visibility{1, ::Platform::VivoApk, false, true}, Visibility{0, ::Platform::OppoApk, false, true},
                      Visibility{4, ::Platform::HuaweiRpkTest, false, false},
                      Visibility{3, ::Platform::OppoApk, true, true}),
    [](const ::testing::TestParamInfo<Visibility>& info) {
      // GoogleTest needs a unique name of letters, digits and underscores for each row, so the
      // channel and the platform are joined with an underscore.
      return "Channel" + std::to_string(info.param.channel) + "_" + ToString(info.param.platform);
    });

TEST_F(AccountButtons, PrivacyAndMoreGamesSendTheirRequestsWhateverThePlatform) {
  UseHost(HostConfig(5, "public_server", {}));
  BuildBridge();
  ORV::PlatformMessage::mChannel = 5;
  const Strip s = MakeStrip();
  Tick();
  Press(*s.privacy);
  Press(*s.more);  // hidden on this build; its handler still sends
  const std::vector<Host::Request> requests = Host::Requests();
  // The size is asserted because the lines below index both entries; on a mismatch the test ends
  // here.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].id, -2);
  EXPECT_EQ(requests[0].payload, std::nullopt);
  EXPECT_EQ(requests[1].id, 112);
  EXPECT_EQ(log().Count(LogLevel::Info, "SendVelaMessageToPlatform in vela:-2"), 1);
}

// No host is set up and no bridge is built here, so each handler finds its target missing, logs
// which one and returns without a crash.
TEST_F(AccountButtons, WithoutTheEntryTheRequestsAreLoggedAndDropped) {
  const Strip s = MakeStrip();
  Tick();
  Press(*s.privacy);
  Press(*s.more);
  EXPECT_EQ(log().texts(LogLevel::Error),
            (std::vector<std::string>{"PrivacyBtn: no host channel (\"CommonSDK\") for the privacy policy request",
                                      "MoreBtn: no OPPO component (\"OPPOSDK\") for the more-games request"}));
}

TEST_F(AccountButtons, ConfirmingTheCancellationEmptiesTheStoreForGoodAndQuits) {
  UseHost(HostConfig(3, "public_server", {}));
  // The reporter is pointed at a closed local port, so its reports fail on this machine and reach
  // no server. This has to be set before the reporter is created.
  eng::Config::Set(ORV::GameBehaviorMgr::kReportHostSetting, "127.0.0.1:" + std::to_string(platformtest::ClosedPort()));
  BuildBridge();
  ORV::PlatformMessage::mChannel = 3;
  for (const char* key : {"CurrentCoinNum", "PlaneLevel", "pelk", "IsAgree", "user_uuid"}) settings().SetInt(key, 5);
  settings().SetInt("ismailiang", 1);  // a buy user: the play-time counter writes every second
  settings().SetInt("is_active", 1);
  eng::SceneObject::Create("GameBehaviorMgr")->AddComponent<ORV::GameBehaviorMgr>();
  eng::SceneObject::Create("Writer")->AddComponent<LateWriter>();
  const Strip s = MakeStrip();
  // The play-time counter writes once a second, so 1.5 s is enough for one write.
  TickFor(1.5f);
  ASSERT_TRUE(s.logOff->activeSelf());
  // This shows that the counter really was writing before the deletion; without it, an empty file
  // at the end would prove little.
  ASSERT_TRUE(settings().HasKey("game_time"));

  Press(*s.logOff);
  HUDWnd* prompt = world().FindFirst<HUDWnd>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->titleText->text, "是否注销");
  EXPECT_EQ(prompt->contentText->text, "注销后将退出游戏并清除游戏内的所有数据\n是否注销?");
  EXPECT_EQ(prompt->confirmText->text, "注销");
  EXPECT_EQ(prompt->cancelText->text, "取消");
  // One frame lays out the new prompt, so that Click can find the centre of its button.
  Tick();
  Click(*prompt->confirmBtn);
  EXPECT_TRUE(world().quitRequested());
  TickFor(2.0f);  // whatever still runs before the process ends

  // What a next start finds in the file: no entry at all, whoever wrote it.
  EXPECT_EQ(store_file::FileEntries(dataDir() + "/settings.db"), std::vector<std::string>{});
  // The reporter has to be stopped as well, since its counter would otherwise go on writing until
  // the process ends.
  EXPECT_TRUE(ORV::GameBehaviorMgr::Instance()->stopped());
}

TEST_F(AccountButtons, CancellingThePromptChangesNothing) {
  UseHost(HostConfig(3, "public_server", {}));
  BuildBridge();
  ORV::PlatformMessage::mChannel = 3;
  settings().SetInt("CurrentCoinNum", 5);
  const Strip s = MakeStrip();
  Tick();
  Press(*s.logOff);
  HUDWnd* prompt = world().FindFirst<HUDWnd>();
  ASSERT_NE(prompt, nullptr);
  Tick();
  Click(*prompt->cancleBtn);
  TickFor(1.0f);
  EXPECT_FALSE(world().quitRequested());
  // The coin count has to survive both opening the prompt and cancelling it, so nothing may be
  // deleted before the confirm press.
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 5);
  EXPECT_FALSE(settings().path().empty()) << "the store file stays open";
}

}  // namespace
