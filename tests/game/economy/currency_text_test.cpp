// The currency label: the instant display, and the counting display's steps rounded half to even,
// its start from 0, and two counts racing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/economy/currency_text.hpp"

namespace {

using Shown = std::vector<std::string>;

class CurrencyTextTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CurrencyMgr::ResetForTests();
  }
  void TearDown() override {
    WorldTest::TearDown();
    CurrencyMgr::ResetForTests();
  }

  CurrencyText* MakeLabel(CurrencyType type, TextUpdateType update) {
    CurrencyText* label = nullptr;
    BuildScene([&](eng::Scene&) {
      eng::SceneObject* o = eng::SceneObject::Create("CoinLabel");
      o->SetActive(false);
      o->AddComponent<eng::UiRect>();
      o->AddComponent<eng::Text>();
      label = o->AddComponent<CurrencyText>();
      label->type = type;
      label->updateType = update;
      o->SetActive(true);
    });
    return label;
  }

  // What the label shows, frame by frame at a 0.01 s delta, with repeats dropped; `frames` counts
  // the frames until the last change.
  Shown Watch(const CurrencyText* label, int maxFrames, int* frames = nullptr) {
    Shown out{label->text->text};
    for (int f = 1; f <= maxFrames; ++f) {
      Tick(1, 0.01f);
      if (label->text->text != out.back()) {
        out.push_back(label->text->text);
        if (frames) *frames = f;
      }
    }
    return out;
  }

  static Shown Steps(int from, int step, int count, int last) {
    Shown out;
    for (int i = 1; i <= count; ++i) out.push_back(std::to_string(from + i * step));
    if (out.back() != std::to_string(last)) out.push_back(std::to_string(last));
    return out;
  }
};

TEST_F(CurrencyTextTest, RoundsHalfStepsToTheEvenNeighbour) {
  struct Case {
    float step;
    int rounded;
  };
  for (const Case c : {Case{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-2.5f, -2}, {-0.5f, 0}, {10.0f, 10}, {0.51f, 1}}) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(CurrencyText::RoundStep(c.step), c.rounded);
  }
}

TEST_F(CurrencyTextTest, InstantShowsTheAmountAndEveryChange) {
  CurrencyText* label = MakeLabel(CurrencyType::Diamond, TextUpdateType::Instant);
  EXPECT_EQ(label->text->text, "100");
  Tick();  // subscribes on its first frame
  CurrencyMgr::AddResource(CurrencyType::Diamond, 25);
  EXPECT_EQ(label->text->text, "125");
  CurrencyMgr::AddResource(CurrencyType::Coin, 25);  // another currency leaves it alone
  EXPECT_EQ(label->text->text, "125");
}

// Each case starts from a label that has arrived at 1000 (the first count goes 0 -> 1000).
struct CountCase {
  const char* name;
  int change;
  int step;  // the rounded step shown 100 times, then the target
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class CountingCases : public CurrencyTextTest, public ::testing::WithParamInterface<CountCase> {};

TEST_F(CurrencyTextTest, TheFirstCountStartsFromZeroInStepsOfAHundredth) {
  CurrencyText* label = MakeLabel(CurrencyType::Coin, TextUpdateType::Gradual);
  int frames = 0;
  const Shown shown = Watch(label, 150, &frames);
  // The routine shows its first step at once, when the label is enabled.
  EXPECT_EQ(shown, Steps(0, 10, 100, 1000));
  EXPECT_GE(frames, 99);
  EXPECT_EQ(label->lastAmount, 1000);
}

TEST_P(CountingCases, ShowHundredRoundedStepsThenTheTarget) {
  const CountCase& c = GetParam();
  CurrencyText* label = MakeLabel(CurrencyType::Coin, TextUpdateType::Gradual);
  Watch(label, 150);
  ASSERT_EQ(label->lastAmount, 1000);
  CurrencyMgr::AddResource(CurrencyType::Coin, c.change);
  int frames = 0;
  const Shown shown = Watch(label, 150, &frames);
  // The change runs the count's first step inside AddResource.
  const Shown expected = c.step == 0 ? Shown{"1000", std::to_string(1000 + c.change)}
                                     : Steps(1000, c.step, 100, 1000 + c.change);
  EXPECT_EQ(shown, expected);
  EXPECT_GE(frames, 99);  // the last change comes after the hundredth wait
  EXPECT_EQ(label->lastAmount, 1000 + c.change);
}

INSTANTIATE_TEST_SUITE_P(Changes, CountingCases,
                         ::testing::Values(CountCase{"plus50_stands_still_then_jumps", 50, 0},
                                           CountCase{"plus150_overshoots_to_1200_then_falls_back", 150, 2},
                                           CountCase{"minus250_steps_by_2_not_3", -250, -2},
                                           CountCase{"plus1000_steps_by_10", 1000, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurrencyTextTest, AChangeDuringACountStartsASecondCountFromTheSameStart) {
  CurrencyText* label = MakeLabel(CurrencyType::Coin, TextUpdateType::Gradual);
  Tick(10, 0.01f);
  const std::string before = label->text->text;
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 2000);
  // The second count starts from lastAmount 0 with steps of 20 and writes after the first.
  EXPECT_EQ(label->text->text, "20");
  EXPECT_GT(std::stoi(before), 20);
  Watch(label, 150);
  EXPECT_EQ(label->text->text, "2000");
  EXPECT_EQ(label->lastAmount, 2000);
}

TEST_F(CurrencyTextTest, AnInactiveGradualLabelDoesNotCountAndStaysSubscribed) {
  CurrencyText* label = MakeLabel(CurrencyType::Power, TextUpdateType::Gradual);
  Watch(label, 150);
  const auto& changes = *CurrencyMgr::ChangeEvent(CurrencyType::Power);
  ASSERT_EQ(changes.count(), 1u);
  label->object()->SetActive(false);
  EXPECT_EQ(changes.count(), 1u) << "a hidden label keeps its subscription";
  CurrencyMgr::AddResource(CurrencyType::Power, 100);
  Watch(label, 150);
  EXPECT_EQ(label->text->text, "5");
  label->object()->SetActive(true);  // enabling refreshes
  Watch(label, 150);
  EXPECT_EQ(label->text->text, "105");
  // Still the one subscription: a later change is counted once, to its end.
  EXPECT_EQ(changes.count(), 1u);
  CurrencyMgr::AddResource(CurrencyType::Power, 100);
  EXPECT_EQ(Watch(label, 150).back(), "205");
}

}  // namespace
