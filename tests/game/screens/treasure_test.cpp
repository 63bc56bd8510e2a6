// The treasure chest overlay from its template: the rules' answer and the 300-second hiding, the
// taps and the drain, the reward tap and the 0.2 s close, duplicates, the close control, a broken
// template.
#include <string>
#include <vector>

#include "game/economy/number_format.hpp"
#include "tests/game/screens/cycle_fixture.hpp"

namespace {

using cycle_testing::CycleTest;

// Drives the chest overlay through the fixture's ticks and clicks, with the rules' answer set by
// hand through limit->treasure. TreasureWnd::Instance() supplies the overlay, and its first frame
// asks the rules and measures the bar, so a test sets the answer, and any special slider width,
// before the first Tick. Tap sizes come from the fixture's random source, and requested videos
// collect in sdk->videos until a test plays or drops them. The bar also drains on every frame, so
// expected widths have to count the frames a click takes.
class TreasureTest : public CycleTest {
 protected:
  void SetUp() override {
    CycleTest::SetUp();
    InstallAds();
  }
  // The overlay and the chest inside it are switched separately, so both must be active.
  static bool Shown(const TreasureWnd* t) { return t->object()->activeSelf() && t->treasureGO->activeSelf(); }
  void SetSliderWidth(TreasureWnd* t, float w) { t->slider->GetComponent<eng::UiRect>()->sizeDelta.x = w; }
};

TEST_F(TreasureTest, AllowedByTheRulesTheOverlayShowsAnEmptyBar) {
  limit->treasure = true;
  TreasureWnd* t = TreasureWnd::Instance();
  ASSERT_NE(t, nullptr);
  // Living in the survivor scene keeps the overlay across scene loads.
  EXPECT_EQ(t->object()->root()->scene(), &world().survivorScene());
  Tick();
  EXPECT_TRUE(Shown(t));
  EXPECT_FLOAT_EQ(t->FillWidth(), 0.0f);
  EXPECT_FLOAT_EQ(t->maxWidth, 0.7f * 600.0f);
  EXPECT_EQ(TreasureWnd::Instance(), t);
}

TEST_F(TreasureTest, RefusedTheOverlayHidesAtMostOnceEveryThreeHundredSeconds) {
  TreasureWnd* t = TreasureWnd::Instance();
  Tick();  // the first frame asks the rules: no
  const float first = TreasureWnd::lastTreasureTime;
  EXPECT_GT(first, 0.0f);
  EXPECT_FALSE(t->object()->activeSelf());
  EXPECT_EQ(log().Count(eng::LogLevel::Info, "没有宝箱" + economy::ShortestFloat(first) + "-300"), 1);

  struct Step {
    float at;      // seconds after the first hiding
    bool hidden;   // the overlay shown without the rules is hidden again
  } steps[] = {{100.0f, false}, {299.0f, false}, {300.5f, true}};
  for (const Step& s : steps) {
    // Ticks up to an absolute time counted from the first hiding, so the steps do not add up.
    TickFor(first + s.at - static_cast<float>(world().time()));
    // Shows the overlay without asking the rules; otherwise it would still be hidden and the next
    // call's effect could not be seen.
    t->OpenTreasureNoLimit();
    const float before = TreasureWnd::lastTreasureTime;
    t->OpenTreasure();
    EXPECT_EQ(!t->object()->activeSelf(), s.hidden) << s.at;
    // The stamp moves only with a real hiding, so a refusal inside the window does not restart the
    // 300 seconds.
    EXPECT_EQ(TreasureWnd::lastTreasureTime != before, s.hidden) << s.at;
  }
}

TEST_F(TreasureTest, TapsFillTheBarUntilSeventyPercentThenTheTapAsksForCoins) {
  limit->treasure = true;
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    TreasureWnd* t = TreasureWnd::Instance();
    t->OpenTreasure();
    // True only on the first pass. The width has to change before the first frame, which fixes
    // maxWidth at 0.7 * 200 = 140; the second pass reuses that overlay and its limit.
    if (!t->maxWidth) {
      SetSliderWidth(t, 200.0f);
      Tick();
    }
    ASSERT_FLOAT_EQ(t->maxWidth, 140.0f);
    t->SetFillWidth(0.0f);
    // A click is a press frame (a drain of 0.15 when the bar is not empty) and a release frame (the
    // tap, then its drain).
    for (int add : {50, 40, 59}) random().QueueInt(add);
    // Traced: 50 leaves 49.85, then 49.70 + 40 - 0.15 = 89.55, then 89.40 + 59 - 0.15 = 148.25,
    // which passes 140 on the third tap.
    float expected = 0.0f;
    for (int add : {50, 40, 59}) {
      Click(t->open.get());
      expected = (expected > 0.0f ? expected - 0.15f : 0.0f) + static_cast<float>(add) - 0.15f;
      EXPECT_NEAR(t->FillWidth(), expected, 0.01f);
    }
    ASSERT_GE(t->FillWidth(), 140.0f);
    const int coins = Coins();
    // The press frame drains the bar to 148.10, still above 140, so this tap asks for the video
    // and empties the bar instead of adding to it.
    Click(t->open.get());
    EXPECT_EQ(log().Count(eng::LogLevel::Info, "激励视频"), watched ? 1 : 2);
    EXPECT_FLOAT_EQ(t->FillWidth(), 0.0f);
    ASSERT_EQ(sdk->videos.size(), 1u);
    if (watched) Watch();
    else sdk->videos.clear();
    EXPECT_EQ(Coins(), coins + (watched ? 1000 : 0));
    if (watched) {
      HUDWnd* notice = Prompt("获得");
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->contentText->text, "恭喜获得 1000 金币");
    }
    // 0.15 s is short of the 0.2 s close and 0.25 s is past it; the overlay closes whether or not
    // the video was watched.
    TickFor(0.15f);
    EXPECT_TRUE(t->object()->activeSelf());
    TickFor(0.1f);
    EXPECT_FALSE(t->object()->activeSelf());
  }
}

TEST_F(TreasureTest, UnscriptedTapsAddFortyToFiftyNineAndTheBarDrainsNineUnitsASecond) {
  limit->treasure = true;
  TreasureWnd* t = TreasureWnd::Instance();
  Tick();
  for (int i = 0; i < 20; ++i) {
    t->SetFillWidth(0.0f);
    // Called directly, without a click's frames, so no drain blurs the 40 to 59 range.
    t->OnOpenClick();
    EXPECT_GE(t->FillWidth(), 40.0f);
    EXPECT_LE(t->FillWidth(), 59.0f);
  }
  t->SetFillWidth(100.0f);
  TickFor(1.0f);
  EXPECT_NEAR(t->FillWidth(), 91.0f, 0.01f);
}

TEST_F(TreasureTest, ALaterCopyMakesTheFirstReEvaluateAndLeavesTheScreen) {
  limit->treasure = true;
  TreasureWnd* first = TreasureWnd::Instance();
  Tick();
  // Hidden by hand, so that being shown again proves the first overlay asked the rules anew.
  first->object()->SetActive(false);
  const int asked = limit->treasureAsked;
  eng::SceneObject* copy = world().Instantiate(*eng::Resources::LoadTemplate(TreasureWnd::kTemplatePath));
  Tick();
  EXPECT_EQ(TreasureWnd::Instance(), first);
  EXPECT_EQ(limit->treasureAsked, asked + 1);
  EXPECT_TRUE(Shown(first)) << "the first overlay re-evaluated";
  EXPECT_FALSE(copy->activeSelf()) << "the copy would cover the screen with a dead button";
  EXPECT_EQ(copy->GetComponent<TreasureWnd>(), nullptr);
  EXPECT_EQ(world().FindAll<TreasureWnd>().size(), 1u);
}

TEST_F(TreasureTest, TheCloseControlDismissesTheOverlayWithoutAVideo) {
  limit->treasure = true;
  TreasureWnd* t = TreasureWnd::Instance();
  Tick();
  Click(t->closeButton.get());
  EXPECT_FALSE(t->object()->activeSelf());
  EXPECT_TRUE(sdk->videos.empty());
}

TEST_F(TreasureTest, AnOverlayWithoutItsChestOrBarStopsOnItsFirstFrame) {
  struct Case {
    const char* removed;
    const char* line;
    eng::LogLevel level;
  } cases[] = {{"Treasure", "没有宝箱", eng::LogLevel::Info}, {"Slider", "TreasureWnd: 缺少 slider", eng::LogLevel::Error}};
  for (const Case& c : cases) {
    CycleTest::Reset();
    InstallAds();
    limit->treasure = true;
    BuildScene([&c](eng::Scene&) {
      eng::SceneObject* o = eng::World::Current().Instantiate(*eng::Resources::LoadTemplate(TreasureWnd::kTemplatePath));
      eng::SceneObject* part = o->Find(c.removed);
      // Taken out of the overlay's tree before the first frame, so a search by name from the
      // overlay cannot find it.
      part->SetParent(nullptr);
      eng::World::Current().Destroy(part);
      TreasureWnd* t = o->GetComponent<TreasureWnd>();
      t->treasureGO = eng::Ref<eng::SceneObject>();
      if (std::string(c.removed) == "Slider") t->slider = eng::Ref<eng::Image>();
    });
    log().Clear();
    Tick();
    EXPECT_EQ(log().Count(c.level, c.line), 1) << c.removed;
    TreasureWnd* t = TreasureWnd::Instance();
    ASSERT_NE(t, nullptr);
    if (t->open) {
      const float before = t->FillWidth();
      Click(t->open.get());
      // A connected tap would have added at least 40.
      EXPECT_FLOAT_EQ(t->FillWidth(), before) << "the button stays unconnected";
    }
  }
}

}  // namespace
