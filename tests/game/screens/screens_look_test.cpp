// What the authored screens put where a player sees and presses it: the menu's background and the
// chest's shade cover the screen, the chest takes the presses meant for what lies under it, the
// menu's coins follow the store, and the finish label's text stays whole at the screen's edges.
#include <string>
#include <vector>

#include "game/compliance/privacy_wnd.hpp"
#include "game/content/cycle_content.hpp"
#include "game/gameplay/finish_text.hpp"
#include "game/ui/windows.hpp"
#include "tests/game/screens/cycle_fixture.hpp"

namespace {

using cycle_testing::CycleTest;

class ScreensLookTest : public CycleTest {
 protected:
  eng::UiArea Screen() {
    return {glm::vec2(0.0f), glm::vec2(static_cast<float>(world().screenWidth()), static_cast<float>(world().screenHeight()))};
  }
  // The draw-list entry of the graphic on `o`, or null when it is not drawn.
  const eng::UiDrawItem* Drawn(const eng::SceneObject* o) {
    for (const eng::UiDrawItem& item : eng::UiEventSystem::Of(world()).BuildDrawList().items())
      if (item.graphic->object() == o) return &item;
    return nullptr;
  }
  void ExpectCoversTheScreen(const char* what, const eng::SceneObject* o) {
    SCOPED_TRACE(what);
    ASSERT_NE(o, nullptr);
    const eng::UiDrawItem* item = Drawn(o);
    ASSERT_NE(item, nullptr) << "not drawn";
    EXPECT_GT(item->color.a, 0.0f);
    EXPECT_LE(item->screenRect.min.x, 0.0f);
    EXPECT_LE(item->screenRect.min.y, 0.0f);
    EXPECT_GE(item->screenRect.max.x, Screen().max.x);
    EXPECT_GE(item->screenRect.max.y, Screen().max.y);
  }
};

TEST_F(ScreensLookTest, TheMenuBackgroundAndTheChestShadeAreDrawnOverTheWholeScreen) {
  InstallAds();
  world().LoadScene(1);
  TickFor(0.5f);
  ExpectCoversTheScreen("menu background", world().FindByName("Background"));
  TreasureWnd* chest = TreasureWnd::Instance();
  ASSERT_NE(chest, nullptr);
  chest->OpenTreasureNoLimit();
  Tick();
  ExpectCoversTheScreen("chest shade", chest->object()->Find("Shade"));
  for (const std::string& line : log().texts(eng::LogLevel::Error))
    EXPECT_EQ(line.find("second rectangle"), std::string::npos) << line;
}

// Every screen shown once: none of its objects carries a second rectangle (the engine would say).
TEST_F(ScreensLookTest, NoScreenBuildsAnObjectWithTwoRectangles) {
  InstallAds();
  world().LoadScene(0);
  TickFor(0.5f);
  ORV::PrivacyWnd::Instance()->ShowPrivacy();
  world().LoadScene(1);
  TickFor(0.5f);
  TreasureWnd::Instance()->OpenTreasureNoLimit();
  HUDMgr::ShowHUD(HUDMessage("标题", "内容"));
  LoadPlay();
  UIMgr::OpenWnd<PauseWnd>();
  UIMgr::OpenWnd<ResultWnd>();
  UIMgr::OpenWnd<DragPlaneWnd>();
  UIMgr::OpenWnd<FlyWnd>();
  UIMgr::OpenWnd<ControllerWnd>();
  TickFor(0.5f);
  for (const std::string& line : log().texts(eng::LogLevel::Error))
    EXPECT_EQ(line.find("second rectangle"), std::string::npos) << line;
}

TEST_F(ScreensLookTest, TheOpenChestTakesThePressesMeantForTheMenuUnderItAndKeepsItsOwnButtons) {
  InstallAds();
  world().LoadScene(1);
  TickFor(0.5f);
  eng::SceneObject* privacy = world().FindByName("PrivacyBtn");
  ASSERT_NE(privacy, nullptr);
  int privacyClicks = 0;
  privacy->GetComponent<eng::Button>()->onClick.Subscribe([&] { ++privacyClicks; });
  Click(privacy);
  EXPECT_EQ(privacyClicks, 1);  // reachable while nothing covers it

  TreasureWnd* chest = TreasureWnd::Instance();
  chest->OpenTreasureNoLimit();
  Tick();
  Click(privacy);
  EXPECT_EQ(privacyClicks, 1);
  EXPECT_EQ(eng::UiEventSystem::Of(world()).RaycastUi(privacy->GetComponent<eng::UiRect>()->screenRect().center()),
            chest->object()->Find("Shade"));
  // The chest's own button is above its shade.
  Click(chest->open.get());
  EXPECT_GT(chest->FillWidth(), 0.0f);
}

TEST_F(ScreensLookTest, TheMenusCoinLabelFollowsTheStore) {
  world().LoadScene(1);
  TickFor(0.5f);
  eng::SceneObject* label = world().FindByName("CoinText");
  ASSERT_NE(label, nullptr);
  eng::Text* text = label->GetComponent<eng::Text>();
  EXPECT_EQ(text->text, "1000");
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 2000);  // as a watched top-up video pays
  Tick();
  EXPECT_EQ(text->text, "2000");
}

// A generous width for a label at `fontSize`: a full em for a Chinese character, 0.6 of one for
// the rest (digits, the colon, the point and the space are narrower in the UI font).
float TextWidthBound(const std::string& text, int fontSize) {
  float ems = 0.0f;
  for (char32_t c : eng::DecodeUtf8(text)) ems += c >= 0x2E80 ? 1.0f : 0.6f;
  return ems * static_cast<float>(fontSize);
}

TEST_F(ScreensLookTest, TheFinishLabelsTextStaysWholeOnScreenAtBothEdges) {
  LoadPlay();
  auto* finish = world().FindFirst<FinishText>();
  ASSERT_NE(finish, nullptr);
  eng::Text* label = finish->uiText.get();
  eng::UiRect* rect = label->GetComponent<eng::UiRect>();
  const float scale = rect->worldScale().x;  // pixels per canvas unit
  EXPECT_FLOAT_EQ(finish->edgeBuffer, rect->screenRect().width() * 0.25f);
  const eng::UiArea screen = Screen();
  // The longest label a flight inside the world's bounds shows (it ends 2 km out).
  const float half = 0.5f * TextWidthBound(FinishText::Label(1999.99f), label->fontSize) * scale;
  for (glm::vec2 point : {glm::vec2(-5000.0f, -5000.0f), glm::vec2(5000.0f, 5000.0f), glm::vec2(-1.0f, 5000.0f),
                          glm::vec2(5000.0f, -1.0f)}) {
    SCOPED_TRACE(point.x);
    rect->SetPosition(FinishText::Clamp(point, screen.max, finish->edgeBuffer));
    const eng::UiArea at = rect->screenRect();
    EXPECT_GE(at.center().x - half, screen.min.x);
    EXPECT_LE(at.center().x + half, screen.max.x);
    EXPECT_GE(at.min.y, screen.min.y);  // one line: the rectangle's height holds it
    EXPECT_LE(at.max.y, screen.max.y);
  }
}

// The privacy page's buttons sit inside its sheet with room below them, not on its bottom edge.
TEST_F(ScreensLookTest, TheConsentButtonsSitInsideTheSheetClearOfItsBottomEdge) {
  world().LoadScene(0);
  Tick();
  eng::SceneObject* ys = world().FindByName("YS");
  ASSERT_NE(ys, nullptr);
  const eng::UiArea sheet = ys->Find("Sheet")->GetComponent<eng::UiRect>()->screenRect();
  const float unit = ys->Find("Sheet")->GetComponent<eng::UiRect>()->worldScale().y;
  for (const char* name : {"ysok", "ysno", "ysknow"}) {
    SCOPED_TRACE(name);
    const eng::UiArea button = ys->Find(name)->GetComponent<eng::UiRect>()->screenRect();
    EXPECT_GE(button.min.y - sheet.min.y, 40.0f * unit);
    EXPECT_GE(button.min.x, sheet.min.x);
    EXPECT_LE(button.max.x, sheet.max.x);
  }
}

}  // namespace
