// The lighter advisory page and the shared privacy window, with the real settings store and the
// authored template "UI/Wnd/PrivacyWnd".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings/settings.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/compliance/advise.hpp"
#include "game/compliance/privacy_wnd.hpp"
#include "game/content/content.hpp"

namespace {

using eng::LogLevel;
using ORV::Advise;
using ORV::PrivacyWnd;

// Texts and a rating of a fixture: the shipped asset's equal the built-in defaults, so only other
// ones tell that the asset was read.
constexpr const char* kYSCompany = "乙丙测试科技有限公司";
// The page shows this line and the next one exactly as stored, label included, while kYSCompany is
// the bare name that replaces the placeholder in the privacy text.
constexpr const char* kCompany = "著作权人：乙丙测试科技有限公司";
constexpr const char* kAccession = "软著登记号：2099SR1234567";

// SetUp prepares an asset folder with changed texts, and Build then creates a page that reads them
// on its first frame. A test registers the window template itself, so leaving that out gives the
// case without a template.
class AdvisePage : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The shipped ad parameters with the fixture's start-up texts and rating (Age_16).
    const std::filesystem::path folder = std::filesystem::path(dataDir()) / "assets";
    std::filesystem::create_directories(folder);
    nlohmann::json doc =
        nlohmann::json::parse(std::ifstream(std::string(GLIDER_SOURCE_DIR) + "/assets/广告参数SO.json"));
    // The whole startAllData object of the first entry is replaced, not merged; the rest of the
    // shipped file stays as it is.
    doc["adParams"][0]["startAllData"] = {
        {"YSCompany", kYSCompany}, {"company", kCompany}, {"accession", kAccession}, {"age", "Age_16"}};
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the asset folder is switched to it.
    std::ofstream(folder / "广告参数SO.json") << doc.dump();
    eng::Resources::SetAssetFolder(folder.string());
    ORV::ADFrame::RegisterAdAssetTypes();
  }

  // An advisory page with its texts and markers, on its first frame; `before` runs after its
  // creation.
  Advise* Build(const std::function<void(Advise&)>& before = {}) {
    Advise* page = nullptr;
    BuildScene([&](eng::Scene&) {
      eng::SceneObject* o = eng::SceneObject::Create("Advise");
      for (const char* name : {"accession", "company"})
        eng::SceneObject::Create(name, o)->AddComponent<eng::Text>();
      eng::SceneObject* markers = eng::SceneObject::Create("age", o);
      eng::SceneObject* m8 = eng::SceneObject::Create("8", markers);
      eng::SceneObject* m12 = eng::SceneObject::Create("12", markers);
      eng::SceneObject* m16 = eng::SceneObject::Create("16", markers);
      // Markers 8 and 16 start active and 12 starts inactive, so a page that left the markers
      // alone would show {true, false, true}, which no test expects.
      m12->SetActive(false);
      page = o->AddComponent<Advise>();
      page->age8 = m8;
      page->age12 = m12;
      page->age16 = m16;
    });
    // The callback runs before the first frame, so a field it sets is already there when the page
    // fills itself in.
    if (before) before(*page);
    Tick();
    return page;
  }
  std::vector<bool> Markers(const Advise& page) {
    return {page.age8->activeSelf(), page.age12->activeSelf(), page.age16->activeSelf()};
  }
  // The child has to exist and carry a Text, since neither lookup is checked.
  std::string TextOf(const Advise& page, const char* child) {
    return page.object()->Find(child)->GetComponent<eng::Text>()->text;
  }
  // Hidden windows count too: the consent test still finds one after the window has been
  // deactivated.
  std::size_t Windows() { return world().FindAll<PrivacyWnd>(true).size(); }
};

TEST_F(AdvisePage, WithConsentStoredShowsNoWindowAndDeletesNothing) {
  // The template is registered so that a missing window is due to the stored consent and not to a
  // missing template.
  RegisterStartTemplates();
  settings().SetInt("PrivacyWnd", 1);
  settings().SetInt("CurrentCoinNum", 9);
  Advise* page = Build();
  EXPECT_EQ(Windows(), 0u);
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 9);
  EXPECT_EQ(TextOf(*page, "company"), kCompany);
  EXPECT_EQ(TextOf(*page, "accession"), kAccession);
  EXPECT_EQ(Markers(*page), (std::vector<bool>{false, false, true})) << "the asset's rating: Age_16";
}

// The window outlives the page's scene. Accepting stores the consent and hides the window without
// destroying it, so later calls show the same object again.
TEST_F(AdvisePage, WithoutConsentClearsTheStoreAndShowsTheSharedWindowUntilAccepted) {
  RegisterStartTemplates();
  settings().SetInt("CurrentCoinNum", 9);
  Build();
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum"));
  ASSERT_EQ(Windows(), 1u);
  PrivacyWnd* wnd = PrivacyWnd::Instance();
  ASSERT_NE(wnd, nullptr);
  EXPECT_TRUE(wnd->object()->activeInHierarchy());
  EXPECT_TRUE(wnd->StartAllPanel->activeInHierarchy());
  EXPECT_EQ(wnd->object()->root()->scene(), &world().survivorScene()) << "kept across scene loads";
  Tick();  // its first frame
  // The placeholder has to be gone and the fixture's name present; together they show that the
  // text was filled from the asset.
  EXPECT_EQ(wnd->ysText->text.find("COMPANY"), std::string::npos);
  EXPECT_NE(wnd->ysText->text.find(kYSCompany), std::string::npos) << wnd->ysText->text;

  wnd->ysno->onClick.Invoke();
  EXPECT_TRUE(wnd->object()->activeSelf()) << "declining does nothing";
  EXPECT_FALSE(settings().HasKey("PrivacyWnd"));
  wnd->ysok->onClick.Invoke();
  EXPECT_EQ(settings().GetInt("PrivacyWnd"), 1);
  EXPECT_FALSE(wnd->object()->activeSelf());
  EXPECT_FALSE(wnd->StartAllPanel->activeInHierarchy()) << "the panel goes with the window";

  // The same window again, also after a scene load; no second copy.
  world().ReplaceScene("Other", [](eng::Scene&) {});
  // The scene that opened the window is gone by now, so the same pointer shows that Instance kept
  // the window and did not load the template again.
  EXPECT_EQ(PrivacyWnd::Instance(), wnd);
  wnd->ShowPrivacy();
  wnd->ysknow->onClick.Invoke();
  EXPECT_FALSE(wnd->object()->activeSelf());
  EXPECT_EQ(Windows(), 1u);
}

TEST_F(AdvisePage, WithoutTemplateOrWindowLogsThePathAndShowsNothing) {
  settings().SetInt("CurrentCoinNum", 9);
  Advise* page = Build();
  EXPECT_EQ(log().Count(LogLevel::Info, "UI/Wnd/PrivacyWnd"), 1);
  EXPECT_EQ(Windows(), 0u);
  // The store is cleared even though no window can be shown, so the deletion does not depend on
  // the template.
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum"));
  EXPECT_EQ(TextOf(*page, "company"), kCompany) << "the texts are still filled";
}

// With the template registered as well, Instance has to return the window already in the scene,
// and the count of 1 shows that it made no copy.
TEST_F(AdvisePage, TheInstanceIsAnActiveWindowOfTheSceneBeforeTheTemplate) {
  RegisterStartTemplates();
  PrivacyWnd* placed = nullptr;
  BuildScene([&](eng::Scene&) { placed = eng::SceneObject::Create("Placed")->AddComponent<PrivacyWnd>(); });
  EXPECT_EQ(PrivacyWnd::Instance(), placed);
  EXPECT_EQ(Windows(), 1u);
}

TEST_F(AdvisePage, TheRatingOfTheAdParametersPicksTheMarker) {
  struct Case {
    ORV::ADFrame::Age age;
    std::vector<bool> shown;
  };
  // With consent stored, the three pages built below ask for nothing and clear nothing, which
  // leaves the markers as the one thing under test.
  settings().SetInt("PrivacyWnd", 1);
  for (const Case& c : {Case{ORV::ADFrame::Age::Age_8, {true, false, false}},
                        Case{ORV::ADFrame::Age::Age_16, {false, false, true}},
                        Case{static_cast<ORV::ADFrame::Age>(7), {false, false, false}}}) {
    // The rating set here wins over the asset's Age_16: the first case shows marker 8. The value 7
    // matches no rating and hides all three markers.
    Advise* page = Build([&](Advise& a) { a.age = c.age; });
    EXPECT_EQ(Markers(*page), c.shown) << static_cast<int>(c.age);
  }
}

}  // namespace
