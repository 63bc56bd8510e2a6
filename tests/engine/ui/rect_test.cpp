// Layout of rectangles through anchors, pivots, scales and the canvas scale; screen-to-local points.
#include "engine/ui/ui.hpp"

#include "engine/testing/fixture.hpp"
#include "ui_test_util.hpp"

namespace {

using eng::SceneObject;
using eng::UiRect;

class RectTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().SetScreenSize(1000, 2000);
  }
};

void ExpectVec(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(RectTest, AnOffCentreRectIsPlacedThroughItsAnchorsAndPivotAndConvertsScreenPoints) {
  SceneObject* canvas = uitest::MakeCanvas("canvas", 0);
  SceneObject* bar = SceneObject::Create("bar", canvas);
  auto* r = bar->AddComponent<UiRect>();
  r->anchorMin = {0.25f, 0.0f};  // stretched over the middle half, at the bottom
  r->anchorMax = {0.75f, 0.0f};
  r->pivot = {0.0f, 1.0f};  // top-left corner
  r->anchoredPosition = {10, 300};
  r->sizeDelta = {-100, 50};

  ExpectVec(r->size(), {400, 50});
  ExpectVec(r->position(), {260, 300});
  const auto corners = r->worldCorners();
  ExpectVec(corners[0], {260, 250});
  ExpectVec(corners[2], {660, 300});
  ExpectVec(r->rect().min, {0, -50});

  glm::vec2 local{-1.0f};
  ASSERT_TRUE(eng::ScreenPointToLocalPoint(*r, {300, 260}, local));
  ExpectVec(local, {40, -40});
  EXPECT_TRUE(r->ContainsScreenPoint({300, 260}));
  EXPECT_FALSE(r->ContainsScreenPoint({300, 301}));

  // Scaling the bar scales its children about its pivot; placing a child by screen point undoes it.
  bar->SetLocalScale({2, 2, 1});
  SceneObject* knob = uitest::Box("knob", bar, {0, 0}, {10, 10});
  auto* k = knob->GetComponent<UiRect>();
  ExpectVec(k->position(), {260, 200});  // the bar's bottom-left, 50 units below its pivot, doubled
  ExpectVec(k->screenRect().max, {280, 220});
  k->SetPosition({300, 240});
  ExpectVec(k->anchoredPosition, {20, 20});
  ExpectVec(k->position(), {300, 240});
  ASSERT_TRUE(eng::ScreenPointToLocalPoint(*k, {310, 250}, local));
  ExpectVec(local, {5, 5});

  bar->SetLocalScale({0, 1, 1});
  EXPECT_FALSE(eng::ScreenPointToLocalPoint(*k, {310, 250}, local));
  ExpectVec(local, {5, 5});  // untouched
}

TEST_F(RectTest, AReferenceResolutionScalesTheCanvasToTheScreen) {
  SceneObject* canvas = uitest::MakeCanvas("canvas", 0);
  auto* c = canvas->GetComponent<eng::Canvas>();
  c->referenceSize = {500, 1000};  // the screen is twice as large each way
  SceneObject* box = uitest::Box("box", canvas, {10, 20}, {100, 50});
  const eng::UiArea a = box->GetComponent<UiRect>()->screenRect();
  ExpectVec(a.min, {20, 40});
  ExpectVec(a.max, {220, 140});
  ExpectVec(canvas->GetComponent<UiRect>()->size(), {500, 1000});

  world().SetScreenSize(1000, 1000);  // width matches 2x, height 1x: a blend halfway is sqrt(2)
  c->matchHeight = 0.5f;
  EXPECT_NEAR(c->scaleFactor(), std::sqrt(2.0f), 1e-4f);
}

TEST(Utf8Test, DecodesChineseAndReplacesMalformedBytes) {
  EXPECT_EQ(eng::DecodeUtf8("距离终点: 87.50米"), std::u32string(U"距离终点: 87.50米"));
  EXPECT_EQ(eng::DecodeUtf8("a\xE8\xB7"), std::u32string(U"a\uFFFD\uFFFD"));
  EXPECT_EQ(eng::DecodeUtf8("\xC0\xAF!"), std::u32string(U"\uFFFD\uFFFD!"));  // overlong '/'
  EXPECT_EQ(eng::DecodeUtf8("\xF0\x9F\x98\x80"), std::u32string(U"\U0001F600"));
}

}  // namespace
