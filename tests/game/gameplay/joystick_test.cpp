// The flight joystick: axis from the drag, the unit-circle clamp, the modes of its base, and the
// reset when it is let go or its window closes.
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/my_joystick.hpp"

namespace {

// Drives the joystick through its handlers directly and, in the last test, through touches sent to
// the input system, then reads the axis and the anchored positions of knob and base. Build comes
// first in each test: it fills the pointers below and runs the first frame, which the later steps
// rely on. Screen distances turn into axis values by dividing by half the base size, so with the
// usual 200 px base 100 px is a full deflection.
class JoystickTest : public eng::testing::WorldTest {
 protected:
  // A joystick over the whole 1080 × 1920 screen (its pivot at the centre, (540, 960)), with a base
  // of `baseSize` whose centre sits at (500, 300) on the screen.
  void Build(JoystickType type, glm::vec2 baseSize = {200.0f, 200.0f}) {
    BuildScene([&](eng::Scene&) {
      eng::SceneObject* canvas = eng::SceneObject::Create("Canvas");
      canvas->AddComponent<eng::UiRect>();
      canvas->AddComponent<eng::Canvas>();
      area = eng::SceneObject::Create("Joystick", canvas);
      auto* rect = area->AddComponent<eng::UiRect>();
      // Anchors in opposite corners with a zero size delta stretch the rectangle over its whole
      // parent.
      rect->anchorMin = {0.0f, 0.0f};
      rect->anchorMax = {1.0f, 1.0f};
      rect->sizeDelta = {0.0f, 0.0f};
      area->AddComponent<eng::Image>();
      eng::SceneObject* base = eng::SceneObject::Create("Background", area);
      baseRect = base->AddComponent<eng::UiRect>();
      baseRect->sizeDelta = baseSize;
      // Measured from the screen centre: 540 − 40 = 500 and 960 − 660 = 300.
      baseRect->anchoredPosition = {-40.0f, -660.0f};
      eng::SceneObject* knob = eng::SceneObject::Create("Handle", base);
      knobRect = knob->AddComponent<eng::UiRect>();
      // Off centre on purpose, so that a first frame which fails to centre the knob shows up as
      // (7, 7) instead of (0, 0).
      knobRect->anchoredPosition = {7.0f, 7.0f};
      stick = area->AddComponent<MyJoyStick>();
      // Type, base and knob are set before the first Tick, because that frame already acts on
      // them: a floating base is hidden by it.
      stick->joystickType = type;
      stick->background = baseRect;
      stick->handle = knobRect;
    });
    Tick();  // first frame: pivots, fixed position, mode
  }

  static eng::PointerEvent At(glm::vec2 p) {
    eng::PointerEvent e;
    e.position = p;
    return e;
  }

  void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
  }

  eng::SceneObject* area = nullptr;
  eng::UiRect* baseRect = nullptr;
  eng::UiRect* knobRect = nullptr;
  MyJoyStick* stick = nullptr;
};

TEST_F(JoystickTest, FirstFrameCentresTheKnobAndRecordsTheBase) {
  Build(JoystickType::Fixed);
  EXPECT_EQ(knobRect->anchoredPosition, glm::vec2(0.0f));
  EXPECT_EQ(knobRect->pivot, glm::vec2(0.5f));
  EXPECT_EQ(stick->fixedPosition, glm::vec2(-40.0f, -660.0f));
  ExpectNear(baseRect->position(), {500.0f, 300.0f});
  EXPECT_TRUE(baseRect->object()->activeSelf());
}

// The axis is the finger's offset over half the base size, per component: on the 300 × 100 base,
// (30, 30) / (150, 50) = (0.2, 0.6). The clamp works on that result, not on pixels: (150, 150)
// becomes (1, 3), which is then normalized. The dynamic base follows to 10 px short of the finger,
// 190 of 200 px, yet the axis stays that of the offset before the move.
TEST_F(JoystickTest, DragGivesTheAxisInsideTheUnitCircle) {
  struct Case {
    const char* what;
    JoystickType type;
    glm::vec2 baseSize;
    glm::vec2 finger;
    glm::vec2 axis;
    glm::vec2 knob;
    glm::vec2 baseMove;  // anchored position change of the base
  };
  const float tiny = 0.000005f;  // radii: below the 0.00001 the direction needs
  const glm::vec2 clamped = glm::normalize(glm::vec2(1.0f, 3.0f));
  const Case cases[] = {
      {"on the rim", JoystickType::Fixed, {200, 200}, {600, 300}, {1, 0}, {100, 0}, {0, 0}},
      {"twice the radius", JoystickType::Fixed, {200, 200}, {700, 300}, {1, 0}, {100, 0}, {0, 0}},
      {"dynamic base follows", JoystickType::Dynamic, {200, 200}, {700, 300}, {1, 0}, {100, 0}, {190, 0}},
      {"dynamic within the threshold", JoystickType::Dynamic, {200, 200}, {505, 300}, {0.05f, 0}, {5, 0}, {0, 0}},
      {"at the centre", JoystickType::Fixed, {200, 200}, {500 + tiny * 100, 300}, {tiny, 0}, {tiny * 100, 0}, {0, 0}},
      {"non-square base", JoystickType::Fixed, {300, 100}, {530, 330}, {0.2f, 0.6f}, {30, 30}, {0, 0}},
      {"non-square clamp", JoystickType::Fixed, {300, 100}, {650, 450}, clamped, clamped * glm::vec2(150, 50), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene per case, so no axis or base move carries over from the one before.
    Build(c.type, c.baseSize);
    if (c.type != JoystickType::Fixed) {
      // Dynamic: the base appears under the press, here at its old place.
      stick->HandlePointerDown(At({500.0f, 300.0f}));
    }
    // Taken after the press, which may place the base itself; only the move made by the drag is
    // compared.
    const glm::vec2 before = baseRect->anchoredPosition;
    stick->HandleDrag(At(c.finger));
    // Tighter than the default tolerance, under which the tiny axis of 0.000005 could not be told
    // from zero.
    ExpectNear(stick->Axis, c.axis, 1e-6f);
    EXPECT_LE(glm::length(stick->Axis), 1.0f + 1e-6f);
    ExpectNear(knobRect->anchoredPosition, c.knob);
    ExpectNear(baseRect->anchoredPosition - before, c.baseMove);
  }
}

TEST_F(JoystickTest, TinyOffsetHasNoDirection) {
  Build(JoystickType::Dynamic);
  stick->HandlePointerDown(At({500.0f, 300.0f}));
  const glm::vec2 before = baseRect->anchoredPosition;
  // Called directly with a length too short to give a direction; the base must keep exactly its
  // old position.
  stick->HandleInput(0.000005f, glm::vec2(0.0f), glm::vec2(100.0f));
  EXPECT_EQ(baseRect->anchoredPosition, before);
}

TEST_F(JoystickTest, FixedBaseNeverMovesOrHides) {
  Build(JoystickType::Fixed);
  stick->HandleDrag(At({600.0f, 300.0f}));
  stick->HandlePointerDown(At({100.0f, 100.0f}));
  EXPECT_EQ(baseRect->anchoredPosition, glm::vec2(-40.0f, -660.0f));
  EXPECT_EQ(stick->Axis, glm::vec2(1.0f, 0.0f));  // a fixed press does not reset the axis
  // 50 px below the unmoved base centre: −50 / 100 = −0.5.
  stick->HandleDrag(At({500.0f, 250.0f}));
  ExpectNear(stick->Axis, {0.0f, -0.5f});
  stick->HandlePointerUp(At({500.0f, 250.0f}));
  EXPECT_EQ(stick->Axis, glm::vec2(0.0f));
  EXPECT_EQ(knobRect->anchoredPosition, glm::vec2(0.0f));
  EXPECT_TRUE(baseRect->object()->activeSelf());
}

TEST_F(JoystickTest, FloatingBaseJumpsToThePressAndHidesOnRelease) {
  Build(JoystickType::Floating);
  EXPECT_FALSE(baseRect->object()->activeSelf());
  EXPECT_EQ(baseRect->anchoredPosition, glm::vec2(0.0f));
  // Relative to the pivot this is (740 − 540, 460 − 960) = (200, −500).
  stick->HandlePointerDown(At({740.0f, 460.0f}));
  EXPECT_TRUE(baseRect->object()->activeSelf());
  // The press in the joystick's own rectangle, whose pivot is the screen centre.
  EXPECT_EQ(baseRect->anchoredPosition, glm::vec2(200.0f, -500.0f));
  EXPECT_EQ(stick->Axis, glm::vec2(0.0f));
  // Measured from the base's new centre, 50 px up over a radius of 100 gives 0.5.
  stick->HandleDrag(At({740.0f, 510.0f}));
  ExpectNear(stick->Axis, {0.0f, 0.5f});
  stick->HandlePointerUp(At({740.0f, 510.0f}));
  EXPECT_FALSE(baseRect->object()->activeSelf());
  EXPECT_EQ(stick->Axis, glm::vec2(0.0f));
}

TEST_F(JoystickTest, PointerEventsReachItAndAClosedWindowLetsGo) {
  Build(JoystickType::Dynamic);
  eng::Input& input = eng::Input::Of(world());
  // The touch starts on the base centre, so the later 50 px move alone makes the axis 0.5.
  input.BeginTouch(0, {500.0f, 300.0f});
  Tick();
  EXPECT_TRUE(baseRect->object()->activeSelf());
  input.MoveTouch(0, {550.0f, 300.0f});
  Tick();
  ExpectNear(stick->Axis, {0.5f, 0.0f});
  Tick(3);
  ExpectNear(stick->Axis, {0.5f, 0.0f});  // held, not decaying

  area->SetActive(false);  // its window closes with the finger still down
  // No Tick in between: the reset has to happen within the deactivation itself.
  EXPECT_EQ(stick->Axis, glm::vec2(0.0f));
  EXPECT_EQ(stick->input, glm::vec2(0.0f));
  EXPECT_EQ(knobRect->anchoredPosition, glm::vec2(0.0f));
  input.EndTouch(0);
  Tick(2);
}

}  // namespace
