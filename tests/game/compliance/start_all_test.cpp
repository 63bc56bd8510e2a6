// The start page in the authored start scene, over the agreement page, through the real VM with
// the reference host and the real settings store: the advisory, the consent and the one way into
// the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/settings/settings.hpp"
#include "game/compliance/start_all.hpp"
#include "game/platform/ui_component.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::StartAll;
using platformtest::AnswerAll;
using platformtest::Host;
using platformtest::HostConfig;

// Counts the scene replacements.
struct SceneChanges : eng::System {
  // The counter belongs to the fixture and is reached through a pointer, so a test can still read
  // it after the world has taken ownership of the system.
  explicit SceneChanges(int* count) : count_(count) {}
  void SceneUnloading(eng::World&) override { ++*count_; }
  int* count_;
};

// The order matters, because the tests compare the whole list. The host is set up to answer 301,
// 302 and 307; 306 comes last, and its log line marks the end of the chain.
const std::vector<int> kHuaweiChain = {301, 302, 307, 306};

// Launch opens the start scene without running a frame, so a test can still change the page before
// its first Tick. After that, time is moved on by Tick and TickFor, and the results are read from
// the store, the host's request list and the scene index.
class StartPageFlow : public platformtest::PlatformTest {
 protected:
  // A HUAWEI build whose chain answers at once; `consented`: a later start.
  void Launch(bool consented, const std::string& servertype = "public_server") {
    UseHost(HostConfig(3, servertype, AnswerAll({301, 302, 307})));
    // This is stored before the scene starts, so a test can tell a cleared store (key gone) from
    // an untouched one (still 77).
    settings().SetInt("CurrentCoinNum", 77);  // progress stored earlier
    StartStartScene(consented);
    // The system is added after the start scene is up, so opening that scene does not count and
    // one entry into the game gives exactly 1.
    world().AddSystem(std::make_unique<SceneChanges>(&changes));
    ASSERT_NE(StartAll::Current(), nullptr);
  }
  // This is valid while the start page exists; once the game scene has loaded, use PrivacyShown,
  // which checks for null.
  StartAll& page() { return *StartAll::Current(); }
  // False once the start scene is gone.
  bool PrivacyShown() {
    StartAll* p = StartAll::Current();
    return p && p->YS && p->YS->activeInHierarchy();
  }

  void Click(eng::Button& button) {
    const glm::vec2 at = button.GetComponent<eng::UiRect>()->screenRect().center();
    eng::Input& input = eng::Input::Get();
    input.BeginTouch(1, at);
    Tick();
    input.EndTouch(1);
    Tick();
  }
  // Waits out the advisory: the privacy page shows 3 s after the first frame.
  void WaitForPrivacyPage() {
    Tick();
    // At 60 frames a second this is 178 frames, two short of the 180 that make 3 s. The page must
    // still be hidden here, and the two frames below reach the limit.
    TickFor(3.0f - 2.0f / 60.0f);
    EXPECT_FALSE(PrivacyShown()) << "the advisory shows for 3 s";
    Tick(2);
    ASSERT_TRUE(PrivacyShown());
  }

  int changes = 0;
};

TEST_F(StartPageFlow, AFirstLaunchClearsTheStoreAsksForConsentAndOnlyThenRunsTheChainAndEntersOnce) {
  Launch(false);
  Tick();
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum")) << "the whole store is cleared before asking";
  EXPECT_TRUE(page().advise->activeSelf());
  EXPECT_FALSE(page().YS->activeSelf());
  // The same wait as in WaitForPrivacyPage, written out because this test also checks the store
  // and the advisory right after the first frame.
  TickFor(3.0f - 2.0f / 60.0f);
  EXPECT_FALSE(PrivacyShown());
  Tick(2);
  ASSERT_TRUE(PrivacyShown());
  EXPECT_FALSE(page().advise->activeSelf());

  // Waiting changes nothing: no vendor request, nothing stored, no scene change.
  TickFor(10.0f);
  EXPECT_EQ(Host::RequestIds(), std::vector<int>{});
  EXPECT_FALSE(settings().HasKey("IsAgree"));
  EXPECT_FALSE(settings().HasKey("pelk"));
  EXPECT_EQ(activeIndex(), 0);

  // One press stores both consent keys and hides the panel, but the game is entered later, when
  // the chain and its delay are over.
  Click(*page().ysok);
  EXPECT_EQ(settings().GetInt("pelk"), 1);
  EXPECT_EQ(settings().GetInt("IsAgree"), 1);
  EXPECT_FALSE(page().StartAllPanel->activeSelf());
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 1);
  ASSERT_TRUE(TickUntil([&] { return log().Contains("SendVelaMessageToPlatform in vela:306"); }));
  // The time is taken at the last request of the chain, so the 3 s measured below leave out the
  // time the chain itself took.
  const double chainDone = world().time();
  EXPECT_EQ(activeIndex(), 0) << "the game waits for the chain";
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  // The agreement page's delay after the chain, then the load a frame later.
  EXPECT_NEAR(world().time() - chainDone, 3.0, 2.5 / 60.0);
  EXPECT_EQ(Host::RequestIds(), kHuaweiChain);
  // Five more seconds are longer than the 3 s delay, so a second pending entry would have time to
  // show up as another scene change.
  TickFor(5.0f);
  EXPECT_EQ(changes, 1) << "scene 1 is loaded once";
  EXPECT_NE(world().FindByName("MenuStandIn"), nullptr);
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 1);
}

TEST_F(StartPageFlow, ALaterLaunchKeepsTheStoreRunsTheChainAtOnceAndEntersAfterTheAdvisory) {
  Launch(true);
  Tick();
  // The clock starts after the first frame, the one in which the chain is expected to begin.
  const double opened = world().time();
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 77);
  ASSERT_TRUE(TickUntil([&] { return log().Contains("SendVelaMessageToPlatform in vela:306"); }));
  EXPECT_LT(world().time() - opened, 1.0) << "the chain starts at the first frame";
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  EXPECT_FALSE(PrivacyShown());
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 1);
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 77) << "nothing is deleted";
  EXPECT_EQ(settings().GetInt("pelk"), 1);
  TickFor(5.0f);
  EXPECT_EQ(changes, 1);
}

TEST_F(StartPageFlow, ALaterLaunchOfADevelopmentBuildEntersThreeSecondsAfterTheFirstFrame) {
  Launch(true, "dev_server");  // no SDK: the chain is the agreement page's delay alone
  Tick();
  const double opened = world().time();
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  // The expected time is the 3 s delay plus one frame for the load, about 3.017 s, with a
  // tolerance of one and a half frames.
  EXPECT_NEAR(world().time() - opened, 3.0 + 1.0 / 60.0, 1.5 / 60.0);
  EXPECT_EQ(Host::RequestIds(), std::vector<int>{});
  EXPECT_EQ(changes, 1);
}

TEST_F(StartPageFlow, DecliningChangesNothingAndThePageStays) {
  Launch(false);
  WaitForPrivacyPage();
  Click(*page().ysno);
  // The wait is well past the 3 s delays, so anything that declining had started by mistake would
  // show in the checks below.
  TickFor(10.0f);
  EXPECT_TRUE(PrivacyShown());
  EXPECT_FALSE(settings().HasKey("pelk"));
  EXPECT_FALSE(settings().HasKey("IsAgree"));
  EXPECT_EQ(Host::RequestIds(), std::vector<int>{}) << "nothing is initialised";
  EXPECT_EQ(activeIndex(), 0);
  EXPECT_FALSE(page().entered());
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 0);
}

TEST_F(StartPageFlow, AcknowledgingStoresConsentAndHidesThePageWithoutEnteringTheGame) {
  Launch(false);
  WaitForPrivacyPage();
  page().ysknow->object()->SetActive(true);  // authored inactive
  Click(*page().ysknow);
  EXPECT_EQ(settings().GetInt("pelk"), 1);
  EXPECT_FALSE(page().StartAllPanel->activeSelf());
  ASSERT_TRUE(TickUntil([&] { return log().Contains("SendVelaMessageToPlatform in vela:306"); }));
  // After the last request the other flows enter the game about 3 s later; 10 s without a scene
  // change show that this button does not.
  TickFor(10.0f);
  EXPECT_EQ(activeIndex(), 0);
  EXPECT_EQ(Host::RequestIds(), kHuaweiChain) << "consent is stored: the chain ran";
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 0);
}

TEST_F(StartPageFlow, WithoutTheAdvisoryFlowThePageHidesAndTheChainEntersTheGame) {
  Launch(false);
  // The flag is changed before the first frame, which is when the page chooses its flow.
  page().InAdvise = false;
  Tick();
  EXPECT_FALSE(page().StartAllPanel->activeSelf());
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 77) << "nothing is cleared";
  ASSERT_TRUE(TickUntil([&] { return activeIndex() == 1; }));
  EXPECT_EQ(Host::RequestIds(), kHuaweiChain);
  EXPECT_EQ(log().Count(LogLevel::Info, "页面跳转"), 0);
}

TEST_F(StartPageFlow, YSAgainAsksTheHostForItsPrivacyPolicy) {
  Launch(true, "dev_server");
  Tick();
  page().YSAgain();
  // The development server runs no vendor chain, so the one request in the list has to come from
  // YSAgain.
  ASSERT_EQ(Host::Requests().size(), 1u);
  EXPECT_EQ(Host::Requests()[0].id, -2);
  EXPECT_EQ(Host::Requests()[0].payload, std::nullopt);
  EXPECT_EQ(log().Count(LogLevel::Info, "SendVelaMessageToPlatform in vela:-2"), 1);
}

TEST_F(StartPageFlow, TheTextsComeFromTheAdParametersAndBothCompanyPlaceholdersAreReplaced) {
  Launch(true, "dev_server");
  Tick();
  const eng::SceneObject* text = page().YS->Find("Scroll View/Viewport/Content/Text");
  ASSERT_NE(text, nullptr);
  const std::string& privacy = text->GetComponent<eng::Text>()->text;
  EXPECT_EQ(privacy.find("COMPANY"), std::string::npos);
  const std::string company = ORV::ADFrame::StartAllData{}.YSCompany;  // the shipped asset's value
  EXPECT_EQ(page().YSCompany, company);
  std::size_t count = 0;
  // The search restarts one character after each hit until find returns npos, which counts the
  // places where the name was put in. The text has two placeholders, so 2 is expected.
  for (std::size_t at = privacy.find(company); at != std::string::npos; at = privacy.find(company, at + 1)) ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(page().advise->Find("company")->GetComponent<eng::Text>()->text, "著作权人：示例互动娱乐有限公司");
  EXPECT_EQ(page().advise->Find("accession")->GetComponent<eng::Text>()->text, "软著登记号：2024SR0000000");
}

struct AgeCase {
  int age;
  std::vector<bool> shown;  // "8", "12", "16"
};
class AgeMarkers : public StartPageFlow, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AgeMarkers, ShowTheMarkerOfTheRatingOnly) {
  Launch(true, "dev_server");
  // The rating is set before the first frame, so the page uses it in place of the asset's value.
  page().age = static_cast<ORV::ADFrame::Age>(GetParam().age);
  Tick();
  std::vector<bool> shown;
  for (const char* m : {"8", "12", "16"}) shown.push_back(page().ageP->Find(m)->activeSelf());
  EXPECT_EQ(shown, GetParam().shown);
}

// Ratings 0, 1 and 2 pick markers 8, 12 and 16. The values 5 and -1 lie outside that range on
// either side and have to hide all three.
INSTANTIATE_TEST_SUITE_P(Ratings, AgeMarkers,
                         ::testing::Values(AgeCase{0, {true, false, false}}, AgeCase{1, {false, true, false}},
                                           AgeCase{2, {false, false, true}}, AgeCase{5, {false, false, false}},
                                           AgeCase{-1, {false, false, false}}),
                         [](const ::testing::TestParamInfo<AgeCase>& info) {
                           // A minus sign is not allowed in a test name, so -1 is named Age99.
                           return "Age" + std::to_string(info.param.age < 0 ? 99 : info.param.age);
                         });

class MissingChild : public StartPageFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingChild, IsLoggedByNameAndStopsTheSetUpWithoutClearingOrEntering) {
  const std::string path = GetParam();
  Launch(false);
  eng::SceneObject* child = page().StartAllPanel->Find(path);
  ASSERT_NE(child, nullptr) << path;
  // Renaming keeps the object and its children in place but makes the lookup by path fail, as if
  // the child had been left out of the scene.
  child->SetName("renamed");
  Tick();
  // This keeps the part after the last slash: "advise/age/16" gives "16". Without a slash rfind
  // returns npos, adding 1 wraps it to 0, and "YS" stays whole.
  const std::string name = path.substr(path.rfind('/') + 1);
  bool named = false;
  for (const std::string& e : log().texts(LogLevel::Error)) named |= e.find("\"" + name + "\"") != std::string::npos;
  EXPECT_TRUE(named) << "an error names \"" << name << "\"";
  // Five seconds are past the 3 s advisory, so a page that had carried on despite the error would
  // have shown the privacy page by now.
  TickFor(5.0f);
  // The set-up has to stop before it clears the store, or a broken scene would cost the player the
  // stored progress.
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 77);
  EXPECT_FALSE(PrivacyShown());
  EXPECT_EQ(activeIndex(), 0);
  EXPECT_EQ(Host::RequestIds(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Children, MissingChild,
                         ::testing::Values("advise", "YS", "YS/ysok", "YS/ysno", "YS/ysknow", "advise/age",
                                           "advise/age/16", "YS/Scroll View", "YS/Scroll View/Viewport/Content/Text",
                                           "advise/accession", "advise/company"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n;
                           // Slashes and spaces become underscores, so "YS/Scroll View" is named
                           // YS_Scroll_View. The cast is needed because isalnum is undefined for
                           // negative char values.
                           for (char c : std::string(info.param)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(ReplaceCompany, ReplacesEveryPlaceholderInOnePass) {
  struct Case {
    const char* text;
    const char* company;
    const char* expected;
  };
  // The row with "COMPANY" as the company name is the critical one: a loop that searched the
  // inserted text again would not end. "COMPAN" shows that a partial match stays as it is, and the
  // empty text that no input is needed.
  for (const Case& c : {Case{"COMPANY与COMPANY", "甲乙", "甲乙与甲乙"}, Case{"no placeholder", "X", "no placeholder"},
                        Case{"COMPANYCOMPANY", "A", "AA"}, Case{"xCOMPANYy", "COMPANY", "xCOMPANYy"},
                        Case{"COMPAN", "X", "COMPAN"}, Case{"", "X", ""}}) {
    EXPECT_EQ(ORV::ReplaceCompany(c.text, c.company), c.expected) << c.text;
  }
}

}  // namespace
