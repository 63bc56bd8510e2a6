// The start scene's agreement page and its SDK chain through the real VM and reference host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.hpp"
#include "engine/settings/settings.hpp"
#include "game/platform/scene_component.hpp"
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

eng::SceneObject* Descendant(const eng::SceneObject& root, const std::string& name) {
  for (const auto& c : root.children()) {
    if (c->name() == name) return c.get();
    if (eng::SceneObject* f = Descendant(*c, name)) return f;
  }
  return nullptr;
}

class StartPage : public platformtest::PlatformTest {
 protected:
  UIComponent& page() { return *GameEntry::UI(); }

  // The shipped ad parameters with `startAllData` changed by `edit`, in a folder of this test that
  // becomes the asset folder.
  void UseAdParameters(const std::function<void(nlohmann::json&)>& edit) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dataDir()) / "assets";
    fs::create_directories(folder);
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(std::string(GLIDER_SOURCE_DIR) + "/assets/广告参数SO.json"));
    edit(doc["adParams"][0]["startAllData"]);
    std::ofstream(folder / "广告参数SO.json") << doc.dump();
    eng::Resources::SetAssetFolder(folder.string());
  }

  // Game time at the frame in which `line` was first logged, ticking until the menu is active.
  struct Run {
    bool reachedMenu = false;
    double marked = -1.0;  // when the mark line appeared
    double menu = -1.0;    // when scene 1 became active
  };
  Run RunToMenu(const std::string& mark) {
    Run run;
    run.reachedMenu = TickUntil([&] {
      if (run.marked < 0 && log().Contains(mark)) run.marked = world().time();
      return activeIndex() == 1;
    });
    run.menu = world().time();
    return run;
  }

  // A press and release in the middle of the button's rectangle, through input and the UI events.
  void Click(eng::SceneObject& button) {
    const glm::vec2 at = button.GetComponent<eng::UiRect>()->screenRect().center();
    eng::Input& input = eng::Input::Get();
    input.BeginTouch(1, at);
    Tick();
    input.EndTouch(1);
    Tick();
  }
};

struct Chain {
  const char* vendor;
  int channel;
  std::vector<int> requests;  // in the order the host received them
  const char* lastStep;       // the log line after which the game is entered `delay` seconds later
  const char* image;
  const char* text;
  int look;  // the advisory page's child shown for the channel, -1: child 0 stays
};
void PrintTo(const Chain& c, std::ostream* out) { *out << c.vendor; }

class ChainPerVendor : public StartPage, public ::testing::WithParamInterface<Chain> {};

TEST_P(ChainPerVendor, RunsThroughTheHostAndEntersTheGameAfterTheDelay) {
  const Chain& c = GetParam();
  const int b = 100 * c.channel;
  UseHost(HostConfig(c.channel, "public_server", AnswerAll({b + 1, b + 2, b + 7})));
  StartStartScene();
  Tick();
  EXPECT_EQ(settings().GetInt("IsAgree"), 1);
  EXPECT_FALSE(page().pag_Protocol->activeSelf());
  EXPECT_FALSE(page().pag_btn->activeSelf());
  EXPECT_TRUE(page().btn_close->object()->activeSelf());
  // The official look of the channel.
  EXPECT_FALSE(page().text_protocol->object()->activeSelf());
  EXPECT_TRUE(Descendant(*page().pag_Advise, c.image)->activeSelf());
  EXPECT_TRUE(Descendant(*page().rt_content->object(), c.text)->activeSelf());
  for (const char* other : {"oppoImage", "vivoImage", "hwImage", "ohayooImage", "xiaomiImage"}) {
    if (std::string(other) != c.image) {
      EXPECT_FALSE(Descendant(*page().pag_Advise, other)->activeSelf()) << other;
    }
  }
  if (c.look > 0) {
    EXPECT_FALSE(page().pag_Advise->child(0)->activeSelf());
    EXPECT_TRUE(page().pag_Advise->child(static_cast<std::size_t>(c.look))->activeSelf());
  } else {
    EXPECT_TRUE(page().pag_Advise->child(0)->activeSelf());
  }

  const Run run = RunToMenu(c.lastStep);
  ASSERT_TRUE(run.reachedMenu) << "the chain did not reach the menu";
  ASSERT_GE(run.marked, 0.0);
  // gameIn runs `delay` seconds after the last answer; the load replaces the scene a frame later.
  EXPECT_NEAR(run.menu - run.marked, 3.0, 2.5 / 60.0);
  EXPECT_EQ(Host::RequestIds(), c.requests);
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 广告 : 1"), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "安卓传来信息 游戏中心 : 1"), 1);

  // The entry tree came along: the vendor components and the page serve the game scene.
  EXPECT_NE(GameEntry::CommonSDK(), nullptr);
  EXPECT_NE(GameEntry::HUAWEISDK(), nullptr);
  EXPECT_EQ(page().object()->root()->scene(), &world().survivorScene());
  EXPECT_FALSE(page().pag_Advise->activeSelf()) << "hidden once the load is done";
  EXPECT_NE(world().FindByName("MenuStandIn"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Vendors, ChainPerVendor,
    ::testing::Values(Chain{"OPPO", 1, {101, 106, 102}, "安卓传来信息 游戏中心 : 1", "oppoImage", "oppopro", -1},
                      Chain{"VIVO", 2, {201, 206, 202}, "安卓传来信息 游戏中心 : 1", "vivoImage", "vivopro", 1},
                      Chain{"HUAWEI", 3, {301, 302, 307, 306}, "SendVelaMessageToPlatform in vela:306", "hwImage",
                            "huaweipro", 2},
                      Chain{"Ohayoo", 4, {401, 402}, "安卓传来信息 游戏中心 : 1", "ohayooImage", "ohayoopro", -1},
                      Chain{"XiaoMi", 5, {501, 502}, "安卓传来信息 游戏中心 : 1", "xiaomiImage", "xiaomipro", -1}),
    [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.vendor); });

TEST_F(StartPage, AFailedHuaweiLoginShowsTheRetryPageWhoseEnterButtonLogsInAgain) {
  std::map<int, platformtest::Answer> answers = AnswerAll({301, 302});
  answers[307] = {0, 1};
  UseHost(HostConfig(3, "public_server", answers));
  StartStartScene();
  ASSERT_TRUE(TickUntil([&] { return page().pag_hwlogin->activeSelf(); }));
  EXPECT_EQ(Host::RequestIds(), (std::vector<int>{301, 302, 307}));
  TickFor(4.0f);
  EXPECT_EQ(activeIndex(), 0) << "no game without a login";

  // "BtnExit" quits; here the test goes on to retry.
  Click(*page().pag_hwlogin->Find("BtnExit"));
  EXPECT_TRUE(world().quitRequested());

  answers[307] = {1, 1};
  ASSERT_EQ(Host::Reconfigure(HostConfig(3, "public_server", answers)), "");
  Click(*page().pag_hwlogin->Find("BtnEnter"));
  EXPECT_FALSE(page().pag_hwlogin->activeSelf());
  EXPECT_EQ(Host::RequestIds(), (std::vector<int>{301, 302, 307, 307}));

  const Run run = RunToMenu("SendVelaMessageToPlatform in vela:306");
  ASSERT_TRUE(run.reachedMenu);
  EXPECT_NEAR(run.menu - run.marked, 3.0, 2.5 / 60.0);
  EXPECT_EQ(Host::RequestIds(), (std::vector<int>{301, 302, 307, 307, 306}));
}

struct Failure {
  const char* what;
  std::map<int, platformtest::Answer> answers;
  std::vector<int> requests;
  const char* line;  // logged once; the chain stops there
};
void PrintTo(const Failure& c, std::ostream* out) { *out << c.what; }

class FailedStep : public StartPage, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedStep, StopsTheChainAndTheGameIsNotEntered) {
  const Failure& c = GetParam();
  UseHost(HostConfig(1, "public_server", c.answers));
  StartStartScene();
  ASSERT_TRUE(TickUntil([&] { return log().Contains(c.line); }));
  TickFor(5.0f);
  EXPECT_EQ(activeIndex(), 0);
  EXPECT_EQ(log().Count(LogLevel::Info, c.line), 1);
  EXPECT_EQ(Host::RequestIds(), c.requests);
  EXPECT_FALSE(GameEntry::UI()->IsInvoking("gameIn"));
  EXPECT_TRUE(page().pag_Advise->activeSelf()) << "the page stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(Failure{"AdvertInit", {{101, {0, 1}}}, {101}, "安卓传来信息 广告 : 0"},
                      Failure{"GameCentreInit", {{101, {1, 1}}, {102, {-3, 1}}}, {101, 106, 102},
                              "安卓传来信息 游戏中心 : -3"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.what); });

TEST_F(StartPage, ADevelopmentServerSkipsTheSdksAndEntersTheGameAfterTheDelay) {
  UseHost(HostConfig(3, "dev_server", AnswerAll({301, 302, 307})));
  StartStartScene();
  Tick();
  const double opened = world().time();
  EXPECT_FALSE(page().pag_Protocol->activeSelf());
  EXPECT_TRUE(page().text_protocol->object()->activeSelf()) << "no official look";
  EXPECT_FALSE(Descendant(*page().pag_Advise, "hwImage")->activeSelf());
  EXPECT_TRUE(page().pag_Advise->child(0)->activeSelf());

  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  // gameIn `delay` seconds after the page opened; the load replaces the scene a frame later.
  EXPECT_NEAR(world().time() - opened, 3.0 + 1.0 / 60.0, 1.5 / 60.0);
  EXPECT_FALSE(page().pag_Advise->activeSelf());
  EXPECT_TRUE(Host::RequestIds().empty()) << "no request reaches the host";
}

TEST_F(StartPage, TheLoaderShowsTheAdvisoryAtOnceAndHidesItWhenTheLoadIsDone) {
  UseHost(HostConfig(0, "public_server", {}));  // channel 0: no request reaches the host
  StartStartScene();
  Tick();
  page().pag_Advise->SetActive(false);
  world().SetSceneLoadFrames(4);
  GameEntry::Scene()->LoadSceneAsync(1);
  EXPECT_TRUE(page().pag_Advise->activeSelf());
  EXPECT_EQ(GameEntry::Scene()->sceneID, 1);
  for (int frame = 1; frame < 4; ++frame) {
    Tick();
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_TRUE(page().pag_Advise->activeSelf());
  }
  Tick();
  EXPECT_EQ(activeIndex(), 1);
  EXPECT_FALSE(page().pag_Advise->activeSelf());
  // Channel 0 on a public server starts no request at all.
  EXPECT_TRUE(Host::RequestIds().empty());
}

// Channel 0 has no vendor SDK: its chain is empty, which is a finished chain, so the game is
// entered `delay` seconds after the page opens, as at the end of any vendor's chain.
TEST_F(StartPage, ChannelZeroOnAPublicServerHasAnEmptyChainAndEntersTheGameAfterTheDelay) {
  UseHost(HostConfig(0, "public_server", {}));
  StartStartScene();
  Tick();
  const double opened = world().time();
  EXPECT_EQ(page().chainStep(), UIComponent::ChainStep::Entering);
  EXPECT_EQ(log().Count(LogLevel::Info, "UIComponent: channel 0 has no vendor SDK chain; entering the game"), 1);
  EXPECT_TRUE(page().text_protocol->object()->activeSelf()) << "no official look";
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  EXPECT_NEAR(world().time() - opened, 3.0 + 1.0 / 60.0, 1.5 / 60.0);
  EXPECT_FALSE(page().pag_Advise->activeSelf());
  EXPECT_TRUE(Host::RequestIds().empty());
}

// The loader's load superseded by its own later one leaves the advisory to that one; superseded by
// another loader's, it takes the advisory down (the scene to come is not the one it covered).
TEST_F(StartPage, ASupersededLoadOfTheLoaderLeavesTheAdvisoryToTheLoadThatReplacedIt) {
  UseHost(HostConfig(0, "public_server", {}));
  StartStartScene();
  Tick();
  page().CancelInvoke("gameIn");  // only the loads below
  world().SetSceneLoadFrames(4);
  GameEntry::Scene()->LoadSceneAsync(1);
  Tick(2);
  GameEntry::Scene()->LoadSceneAsync(1);
  for (int frame = 1; frame < 4; ++frame) {
    Tick();
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_TRUE(page().pag_Advise->activeSelf()) << "frame " << frame;
  }
  Tick();
  EXPECT_EQ(activeIndex(), 1);
  EXPECT_FALSE(page().pag_Advise->activeSelf());
  EXPECT_EQ(log().Count(LogLevel::Warning, "scene 1: load superseded by a load of scene 1"), 1);

  GameEntry::Scene()->LoadSceneAsync(0);
  Tick();
  EXPECT_TRUE(page().pag_Advise->activeSelf());
  world().LoadSceneAsync(1);
  Tick();
  EXPECT_FALSE(page().pag_Advise->activeSelf()) << "no caller is left waiting, the page is not left up";
}

TEST_F(StartPage, TheTextsComeFromTheHostAndTheAdParameters) {
  // Texts of a fixture: the shipped asset's equal the built-in defaults.
  UseAdParameters([](nlohmann::json& texts) {
    texts["company"] = "著作权人：乙丙测试科技有限公司";
    texts["accession"] = "软著登记号：2099SR1234567";
    texts["age"] = "Age_8";
  });
  UseHost(HostConfig(1, "public_server", {}, "丙丁游戏有限公司", "99887766"));
  StartStartScene();
  Tick();
  const std::string& text = page().text_protocol->text;
  EXPECT_EQ(text.find("@Pararm"), std::string::npos);
  EXPECT_NE(text.find("本游戏由丙丁游戏有限公司提供"), std::string::npos);
  EXPECT_NE(text.find("请联系丙丁游戏有限公司客服，QQ：99887766。"), std::string::npos);

  // The parameters' rights holder, registration and rating.
  EXPECT_EQ(page().adviseComp->GetComponent<eng::Text>()->text, "著作权人：乙丙测试科技有限公司");
  EXPECT_EQ(page().adviseNUM.get(), page().adviseComp->child(0));
  EXPECT_EQ(page().adviseNUM->GetComponent<eng::Text>()->text, "软著登记号：2099SR1234567");
  std::vector<bool> markers;
  for (const auto& m : page().age->children()) markers.push_back(m->activeSelf());
  EXPECT_EQ(markers, (std::vector<bool>{true, false, false}));

  page().rt_content->anchoredPosition = {0.0f, 300.0f};
  page().pag_Protocol->SetActive(true);
  page().btn_close->onClick.Invoke();
  EXPECT_FALSE(page().pag_Protocol->activeSelf());
  EXPECT_EQ(page().rt_content->anchoredPosition, glm::vec2(0.0f));
}

TEST_F(StartPage, AnEmptyRightsHolderHidesItsLineAndTheAgeFollowsTheParameters) {
  UseAdParameters([](nlohmann::json& texts) {
    texts["company"] = "";
    texts["age"] = "Age_16";
  });

  UseHost(HostConfig(0, "dev_server", {}));
  StartStartScene();
  Tick();
  EXPECT_FALSE(page().adviseComp->activeSelf());
  std::vector<bool> markers;
  for (const auto& m : page().age->children()) markers.push_back(m->activeSelf());
  EXPECT_EQ(markers, (std::vector<bool>{false, false, true}));
}

TEST_F(StartPage, WithoutTheAdParametersThePageKeepsItsDefaults) {
  eng::Resources::SetAssetFolder(dataDir());  // holds no asset
  UseHost(HostConfig(0, "dev_server", {}));
  StartStartScene();
  // Once by the agreement page, once by the start page above it.
  EXPECT_EQ(log().Count(LogLevel::Error, "广告参数SO没找到"), 2);
  Tick();
  EXPECT_FALSE(page().adviseComp->activeSelf()) << "an empty rights-holder line is hidden";
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; })) << "the game is still entered";
}

}  // namespace

namespace {

// Answers the host repeats, or sends unasked, once the chain is through: each is logged and
// ignored, in the menu as in play.
TEST_F(StartPage, AnswersForStepsNotAwaitedAreLoggedAndIgnored) {
  UseHost(HostConfig(3, "public_server", AnswerAll({301, 302, 307})));
  StartStartScene();
  const Run run = RunToMenu("SendVelaMessageToPlatform in vela:306");
  ASSERT_TRUE(run.reachedMenu);
  const std::vector<int> requests = Host::RequestIds();
  ASSERT_EQ(requests, (std::vector<int>{301, 302, 307, 306}));
  eng::SceneObject* menu = world().FindByName("MenuStandIn");
  ASSERT_NE(menu, nullptr);
  log().Clear();

  struct Stray {
    const char* text;
    const char* line;
  };
  const Stray strays[] = {
      {R"({"iMsgId":302,"iPararm1":1})", "UIComponent: game-centre init answer with code 1 is not awaited; ignored"},
      {R"({"iMsgId":307,"iPararm1":0})", "UIComponent: HUAWEI login answer with code 0 is not awaited; ignored"},
      {R"({"iMsgId":307,"iPararm1":1})", "UIComponent: HUAWEI login answer with code 1 is not awaited; ignored"},
      {R"({"iMsgId":301,"iPararm1":1})", "UIComponent: advert init answer with code 1 is not awaited; ignored"},
  };
  ORV::CommonSDKHelper* helper = GameEntry::CommonSDK()->m_CommonSDKHelper.get();
  for (const Stray& s : strays) {
    SCOPED_TRACE(s.text);
    helper->OnMessageFromPlatform2Vela(s.text);
    Tick();
    EXPECT_EQ(log().Count(LogLevel::Warning, s.line), 1);
  }
  TickFor(4.0f);
  EXPECT_EQ(Host::RequestIds(), requests) << "nothing sent again";
  EXPECT_FALSE(page().pag_hwlogin->activeSelf()) << "no retry page over the game";
  EXPECT_FALSE(page().IsInvoking("gameIn"));
  EXPECT_EQ(world().FindByName("MenuStandIn"), menu) << "the menu was not loaded again";
  EXPECT_FALSE(log().Contains("安卓传来信息"));
}

}  // namespace
