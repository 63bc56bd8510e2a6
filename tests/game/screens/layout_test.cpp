// The layout check over every screen the game shows, each laid out on the 540x960 reference
// screen and measured with the game's own font; and the check failing, naming screen and object,
// on small screens that carry the faults a player saw.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/desktop/text_measure.hpp"
#include "engine/ui/layout_check.hpp"
#include "game/compliance/privacy_wnd.hpp"
#include "game/core/scene_names.hpp"
#include "game/gameplay/finish_text.hpp"
#include "game/ui/loading_wnd.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/windows.hpp"
#include "tests/game/screens/cycle_fixture.hpp"

namespace {

using cycle_testing::CycleTest;

constexpr int kWidth = 540, kHeight = 960;

// The templates the game loads by path, by the name their copies' roots carry.
const std::map<std::string, std::string>& TemplateScreens() {
  static const std::map<std::string, std::string> screens = {
      {"HUDWnd", "UI/Wnd/HUDWnd"},         {"HUDParent", "UI/Wnd/HUDParent"}, {"LoadingWnd", "UI/Wnds/LoadingWnd"},
      {"TreasureWnd", "UI/Wnd/TreasureWnd"}, {"PrivacyWnd", "UI/Wnd/PrivacyWnd"},
  };
  return screens;
}

std::string TemplateOf(const eng::SceneObject& o) {
  std::string name = o.name();
  if (const auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at);
  const auto it = TemplateScreens().find(name);
  return it == TemplateScreens().end() ? std::string() : it->second;
}

// A tree kept across scene loads: the template it was copied from, or the scene that built it.
std::string KeptScreen(const eng::SceneObject& root) {
  if (std::string file = TemplateOf(root); !file.empty()) return file;
  static const std::map<std::string, std::string> builtBy = {
      {"GameEntry", scene_names::kStart}, {"MenuGroup", scene_names::kMenu}, {"InGameGroup", scene_names::kPlay}};
  const auto it = builtBy.find(root.name());
  return it == builtBy.end() ? "kept " + root.name() : std::string("scene ") + it->second;
}

std::string Join(const std::vector<eng::LayoutFinding>& findings) {
  std::string s;
  for (const eng::LayoutFinding& f : findings) s += f.ToString() + "\n";
  return s;
}

class LayoutTest : public CycleTest {
 protected:
  void SetUp() override {
    CycleTest::SetUp();
    world().SetScreenSize(kWidth, kHeight);
    ASSERT_TRUE(measure.ok()) << "the UI font is missing (fonts-wqy-microhei)";
  }

  eng::LayoutCheckOptions Options() {
    eng::LayoutCheckOptions o;
    o.screen = {glm::vec2(0.0f), glm::vec2(kWidth, kHeight)};
    o.measure = &measure;
    o.screenOf = TemplateOf;
    return o;
  }

  // Every tree of the loaded scenes: the active scene's roots as that scene, the kept ones as
  // KeptScreen names them.
  std::vector<eng::LayoutFinding> CheckAll() {
    std::vector<eng::LayoutFinding> found;
    const eng::LayoutCheckOptions options = Options();
    for (const auto& root : world().activeScene().roots())
      eng::CheckLayout(*root, "scene " + world().activeScene().name(), options, found);
    for (const auto& root : world().survivorScene().roots()) eng::CheckLayout(*root, KeptScreen(*root), options, found);
    return found;
  }
  // Checks what shows now, under `moment` (what was opened to show it).
  void ExpectClean(const std::string& moment) {
    const std::vector<eng::LayoutFinding> found = CheckAll();
    EXPECT_TRUE(found.empty()) << moment << ":\n" << Join(found);
    ++moments;
  }

  eng::TtfTextMeasure measure;
  int moments = 0;
};

// Each screen opened as a player opens it, checked once its opening animation has ended.
TEST_F(LayoutTest, EveryScreenTheGameShowsPassesTheCheck) {
  InstallAds();
  world().LoadScene(0);
  TickFor(0.5f);
  ExpectClean("start");
  // Each page of the start scene on its own, as the host's flows show them one at a time.
  const char* pages[] = {"advise", "YS", "AdvisePage", "ProtocolPage", "HwLoginPage"};
  std::vector<std::pair<eng::SceneObject*, bool>> kept;
  for (const char* name : pages) {
    eng::SceneObject* page = world().FindByName(name);
    ASSERT_NE(page, nullptr) << name;
    kept.emplace_back(page, page->activeSelf());
  }
  for (const char* name : pages) {
    for (auto& [page, active] : kept) page->SetActive(page->name() == name);
    Tick();
    ASSERT_TRUE(world().FindByName(name)->activeInHierarchy()) << name;
    ExpectClean(std::string("start, page ") + name);
  }
  for (auto& [page, active] : kept) page->SetActive(active);
  Tick();
  ORV::PrivacyWnd* privacy = ORV::PrivacyWnd::Instance();
  ASSERT_NE(privacy, nullptr);
  privacy->ShowPrivacy();
  TickFor(0.5f);
  ASSERT_TRUE(privacy->object()->activeInHierarchy());
  ExpectClean("start, privacy window");
  privacy->object()->SetActive(false);

  world().LoadScene(1);
  TickFor(0.5f);
  ExpectClean("menu");
  ASSERT_NE(UIMgr::OpenWnd<LevelSelectedWnd>(), nullptr);
  TickFor(0.5f);
  ExpectClean("menu, levels");
  UIMgr::CloseWnd<LevelSelectedWnd>();
  TickFor(0.5f);
  TreasureWnd* chest = TreasureWnd::Instance();
  ASSERT_NE(chest, nullptr);
  chest->OpenTreasureNoLimit();
  TickFor(0.5f);
  ASSERT_TRUE(chest->object()->activeInHierarchy());
  ExpectClean("menu, treasure");
  chest->object()->SetActive(false);
  HUDWnd* prompt = HUDMgr::ShowHUD(HUDMessage("提示", "金币不足，观看视频可获得金币"));
  ASSERT_NE(prompt, nullptr);
  TickFor(0.5f);
  ASSERT_TRUE(prompt->object()->activeInHierarchy());
  ExpectClean("menu, prompt");
  TickFor(5.0f);

  ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
  TickFor(0.3f);
  auto* loading = world().FindFirst<LoadingWnd>();
  ASSERT_NE(loading, nullptr);
  ASSERT_TRUE(loading->object()->activeInHierarchy());
  ExpectClean("loading");
  TickFor(5.0f);
  ASSERT_EQ(world().activeScene().buildIndex(), 2);
  ExpectClean("play");
  // A long-playing player's amounts in the currency bars.
  for (CurrencyType type : {CurrencyType::Coin, CurrencyType::Power, CurrencyType::Diamond})
    CurrencyMgr::SetCurrency(type, 9999999);
  TickFor(1.0f);
  eng::SceneObject* coins = world().FindByName("CoinSlot");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->Find("Amount")->GetComponent<eng::Text>()->text, "9999999");
  ExpectClean("play, large amounts");
  // The finish label at its longest, held to each corner as it is when the finish lies off screen.
  auto* finish = world().FindFirst<FinishText>();
  ASSERT_NE(finish, nullptr);
  eng::UiRect* label = finish->uiText->GetComponent<eng::UiRect>();
  for (glm::vec2 point : {glm::vec2(-5000.0f, -5000.0f), glm::vec2(5000.0f, 5000.0f)}) {
    finish->uiText->text = FinishText::Label(1999.99f);
    label->SetPosition(FinishText::Clamp(point, glm::vec2(kWidth, kHeight), finish->edgeBuffer));
    ExpectClean("play, finish label in a corner");
  }
  struct Window {
    const char* name;
    UIWindowEntity* (*open)();
    UIWindowEntity* (*close)();
  };
  for (const Window& w : {Window{"pause", &UIMgr::OpenWnd<PauseWnd>, &UIMgr::CloseWnd<PauseWnd>},
                          Window{"drag the plane", &UIMgr::OpenWnd<DragPlaneWnd>, &UIMgr::CloseWnd<DragPlaneWnd>},
                          Window{"flight", &UIMgr::OpenWnd<FlyWnd>, &UIMgr::CloseWnd<FlyWnd>},
                          Window{"controller", &UIMgr::OpenWnd<ControllerWnd>, &UIMgr::CloseWnd<ControllerWnd>},
                          Window{"result", &UIMgr::OpenWnd<ResultWnd>, &UIMgr::CloseWnd<ResultWnd>}}) {
    UIWindowEntity* shown = w.open();
    ASSERT_NE(shown, nullptr) << w.name;
    TickFor(0.5f);
    ASSERT_TRUE(shown->object()->activeInHierarchy()) << w.name;
    ExpectClean(std::string("play, ") + w.name);
    w.close();
    TickFor(0.5f);
  }
  EXPECT_EQ(moments, 21);
}

}  // namespace

namespace {

// Small screens built the way the faulty ones were, each on a root canvas of the game's reference
// size over the 540x960 screen (half a canvas unit a pixel).
class LayoutFixtureTest : public LayoutTest {
 protected:
  eng::SceneObject* Canvas() {
    eng::SceneObject* root = eng::SceneObject::Create("Canvas");
    root->AddComponent<eng::UiRect>();
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->referenceSize = {1080.0f, 1920.0f};
    canvas->matchHeight = 0.5f;
    return root;
  }
  // A rectangle of `size` canvas units with its centre `at` units from the canvas's centre.
  static eng::SceneObject* Put(eng::SceneObject* parent, const char* name, glm::vec2 at, glm::vec2 size) {
    eng::SceneObject* o = eng::SceneObject::Create(name, parent);
    auto* rect = o->AddComponent<eng::UiRect>();
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return o;
  }
  static eng::SceneObject* Picture(eng::SceneObject* parent, const char* name, glm::vec2 at, glm::vec2 size) {
    eng::SceneObject* o = Put(parent, name, at, size);
    o->AddComponent<eng::Image>();
    return o;
  }
  static eng::SceneObject* ButtonAt(eng::SceneObject* parent, const char* name, glm::vec2 at, glm::vec2 size) {
    eng::SceneObject* o = Picture(parent, name, at, size);
    o->AddComponent<eng::Button>();
    return o;
  }
  static eng::SceneObject* Label(eng::SceneObject* parent, const char* name, glm::vec2 at, glm::vec2 size,
                                 const char* text, int fontSize) {
    eng::SceneObject* o = Put(parent, name, at, size);
    auto* t = o->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = eng::TextAlignment::Center;
    return o;
  }
  std::vector<eng::LayoutFinding> Check(const eng::SceneObject& root, const char* screen) {
    std::vector<eng::LayoutFinding> found;
    eng::CheckLayout(root, screen, Options(), found);
    return found;
  }
};

struct FaultCase {
  const char* screen;
  // Builds the faulty screen under the canvas.
  void (*build)(eng::SceneObject& canvas);
  const char* object;   // the path the finding names
  const char* problem;  // a part of what it says
};

TEST_F(LayoutFixtureTest, EachFaultIsFoundNamingTheScreenAndTheObject) {
  using T = LayoutFixtureTest;
  const FaultCase cases[] = {
      // A caption wider than its rectangle (it wraps onto a second line the rectangle has no room for).
      {"UI/Wnd/ClippedLabel",
       [](eng::SceneObject& c) { T::Label(&c, "Title", {0, 0}, {200, 60}, "观看视频领取金币", 40); },
       "Canvas/Title", "needs"},
      // The finish label as wide as its text, its centre clamped a quarter of that from the edge.
      {"scene play",
       [](eng::SceneObject& c) { T::Label(&c, "FinishText", {540 - 90, 0}, {360, 60}, "距离终点 1999.99m", 40); },
       "Canvas/FinishText", "outside the 540x960 screen"},
      // Two buttons placed over each other.
      {"UI/Wnd/PauseWnd",
       [](eng::SceneObject& c) {
         T::ButtonAt(&c, "ResumeBtn", {0, 0}, {300, 120});
         T::ButtonAt(&c, "HomeBtn", {0, 80}, {300, 120});
       },
       "Canvas/HomeBtn", "overlaps its sibling ResumeBtn"},
      // "收入倍数" drawn over the upgrade button beside it.
      {"scene menu",
       [](eng::SceneObject& c) {
         eng::SceneObject* wnd = T::Put(&c, "UpgradePlaneWnd", {0, 0}, {1080, 1920});
         T::ButtonAt(wnd, "UpgradeBtn", {0, -300}, {400, 140});
         T::Label(wnd, "IncomeText", {0, -260}, {500, 60}, "收入倍数 1.2×", 36);
       },
       "Canvas/UpgradePlaneWnd/IncomeText", "overlaps its sibling UpgradeBtn"},
      // The consent buttons flush with the sheet's bottom edge.
      {"UI/Wnd/PrivacyWnd",
       [](eng::SceneObject& c) {
         eng::SceneObject* sheet = T::Picture(&c, "Sheet", {0, 0}, {900, 1000});
         T::ButtonAt(sheet, "ysok", {200, -440}, {300, 120});
       },
       "Canvas/Sheet/ysok", "edge of Sheet"},
      // The same with the buttons beside the sheet they sit on, as the consent page holds them.
      {"scene Start",
       [](eng::SceneObject& c) {
         eng::SceneObject* page = T::Put(&c, "YS", {0, 0}, {1080, 1920});
         T::Picture(page, "Sheet", {0, 0}, {900, 1000});
         T::ButtonAt(page, "ysno", {-200, -440}, {300, 120});
       },
       "Canvas/YS/ysno", "edge of Sheet"},
  };
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.screen);
    eng::SceneObject* canvas = Canvas();
    fault.build(*canvas);
    const std::vector<eng::LayoutFinding> found = Check(*canvas, fault.screen);
    ASSERT_EQ(found.size(), 1u) << Join(found);
    EXPECT_EQ(found[0].screen, fault.screen);
    EXPECT_EQ(found[0].object, fault.object);
    EXPECT_NE(found[0].problem.find(fault.problem), std::string::npos) << found[0].problem;
    const std::string line = found[0].ToString();
    EXPECT_EQ(line.rfind(std::string(fault.screen) + ": " + fault.object + ": ", 0), 0u) << line;
    world().Destroy(canvas);
    Tick();
  }
}

// What the screens do on purpose passes: a shade over everything, a panel under its content, a
// marked badge, a shine cut to its button, a hidden window, a caption that fits with room to spare.
TEST_F(LayoutFixtureTest, DeliberateLayoutsPass) {
  eng::SceneObject* c = Canvas();
  Picture(c, "Shade", {0, 0}, {1200, 2100});  // past the edges, covering the screen
  eng::SceneObject* panel = Picture(c, "Panel", {0, 0}, {900, 1200});
  Label(panel, "Caption", {0, 400}, {600, 80}, "升级飞机", 48);
  eng::SceneObject* button = ButtonAt(panel, "StartBtn", {0, -300}, {400, 140});
  button->AddComponent<eng::RectClip>();
  Picture(button, "Shine", {-300, 0}, {60, 140});  // mostly outside the button: cut to it
  Label(button, "Text", {0, 0}, {400, 140}, "开始游戏", 40);
  Picture(c, "Icon", {-300, -700}, {120, 120});
  Picture(c, "Badge", {-250, -650}, {40, 40})->AddComponent<eng::LayoutOverlapAllowed>();
  eng::SceneObject* hidden = Put(c, "HiddenWnd", {0, 0}, {1080, 1920});
  ButtonAt(hidden, "Far", {2000, 0}, {300, 120});
  hidden->SetActive(false);
  Tick();
  const std::vector<eng::LayoutFinding> found = Check(*c, "fixture");
  EXPECT_TRUE(found.empty()) << Join(found);
}

// The measure is the renderer's: Chinese characters one em each, a wrap where the next would pass.
TEST_F(LayoutFixtureTest, TheFontMeasuresChineseAtAboutOneEmACharacter) {
  const glm::ivec2 one = measure.Measure("距离终点", 20, 0);
  EXPECT_GE(one.x, 76);
  EXPECT_LE(one.x, 84);
  const glm::ivec2 wrapped = measure.Measure("距离终点", 20, 45);
  EXPECT_LE(wrapped.x, 45);
  EXPECT_EQ(wrapped.y, 2 * one.y);
  EXPECT_EQ(measure.Measure("", 20, 0), glm::ivec2(0));
}

}  // namespace
