// Per-frame phases and deltas of injected touches, keys and the mouse; axes from values and keys.
#include "engine/input/input.hpp"

#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"

namespace {

using eng::Input;
using eng::Key;
using eng::TouchPhase;

class InputTest : public eng::testing::WorldTest {
 protected:
  Input& in() { return Input::Of(world()); }
  // One frame, then the touch with this id as "phase dx,dy @x,y" (or "none").
  std::string Frame(int id = 0) {
    // The tick comes first, so each call both advances one frame and applies what was injected
    // before it. A test's calls to Frame therefore count its frames.
    Tick();
    const eng::Touch* t = in().FindTouch(id);
    if (!t) return "none";
    // Indexed by the phase value, so the order must match the enumerators of TouchPhase.
    static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    // The cast drops fractions, so tests using this text should keep to whole coordinates.
    auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    return std::string(names[static_cast<int>(t->phase)]) + " " + n(t->deltaPosition.x) + "," +
           n(t->deltaPosition.y) + " @" + n(t->position.x) + "," + n(t->position.y);
  }
};

TEST_F(InputTest, ATouchIsBeganOneFrameMovedOrStationaryThenEndedOneFrame) {
  in().BeginTouch(0, {10, 10});
  EXPECT_EQ(in().touchCount(), 0);  // injected changes wait for the next frame
  EXPECT_EQ(Frame(), "Began 0,0 @10,10");
  EXPECT_EQ(Frame(), "Stationary 0,0 @10,10");
  in().MoveTouch(0, {12, 11});
  // Moves between two frames merge into one delta from the last seen position: 10,10 to 15,12
  // gives 5,2.
  in().MoveTouch(0, {15, 12});
  EXPECT_EQ(Frame(), "Moved 5,2 @15,12");
  EXPECT_EQ(Frame(), "Stationary 0,0 @15,12");
  in().MoveTouch(0, {15, 20});
  // The end carries the move made before it in the same frame: y goes from 12 to 20, hence the
  // delta 0,8.
  in().EndTouch(0);
  EXPECT_EQ(Frame(), "Ended 0,8 @15,20");
  EXPECT_EQ(Frame(), "none");
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(InputTest, EventsBetweenTwoFramesStillGiveEachPhaseAFrameOfItsOwn) {
  // A tap shorter than a frame, with a move: down where it went down, the move next, then the end.
  in().BeginTouch(3, {100, 50});
  in().MoveTouch(3, {110, 50});
  // The move and the end share the second frame, so no Moved phase is seen and the Ended phase
  // carries the 10 points.
  in().EndTouch(3);
  in().BeginTouch(3, {0, 0});  // the same finger again: after the end has been seen
  EXPECT_EQ(Frame(3), "Began 0,0 @100,50");
  EXPECT_EQ(Frame(3), "Ended 10,0 @110,50");
  EXPECT_EQ(Frame(3), "Began 0,0 @0,0");
  in().CancelTouch(3);
  EXPECT_EQ(Frame(3), "Canceled 0,0 @0,0");
  EXPECT_EQ(Frame(3), "none");
}

TEST_F(InputTest, TouchesAreListedInTheOrderTheyWentDown) {
  in().BeginTouch(7, {1, 1});
  Tick();
  in().BeginTouch(2, {2, 2});
  Tick();
  ASSERT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().GetTouch(0).fingerId, 7);
  EXPECT_EQ(in().GetTouch(1).phase, TouchPhase::Began);
  in().EndTouch(7);
  // The first frame shows finger 7 as Ended and the second removes it, so finger 2 moves up to
  // index 0.
  Tick(2);
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).fingerId, 2);
  EXPECT_EQ(in().GetTouch(5).fingerId, 0);  // out of range: an empty touch and an error
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "GetTouch(5): there are 1 touches"), 1);
}

TEST_F(InputTest, AxesCombineInjectedValuesAndKeysWithinMinusOneToOne) {
  in().SetAxis("Horizontal", 2.5f);
  EXPECT_EQ(in().GetAxis("Horizontal"), 0.0f);
  Tick();
  EXPECT_EQ(in().GetAxis("Horizontal"), 1.0f);
  // The injected 2.5 is limited to 1 before the key takes one off, giving 0. Limiting only the sum
  // would give 1.5 cut to 1.
  in().PressKey(Key::A);
  Tick();
  EXPECT_EQ(in().GetAxis("Horizontal"), 0.0f);
  // A is still held, so Horizontal drops to -1 once the injected value is gone.
  in().SetAxis("Horizontal", 0.0f);
  in().PressKey(Key::Q);
  in().PressKey(Key::Up);
  Tick();
  EXPECT_EQ(in().GetAxis("Horizontal"), -1.0f);
  EXPECT_EQ(in().GetAxis("Yaw"), -1.0f);
  EXPECT_EQ(in().GetAxis("Vertical"), 1.0f);
  in().SetAxis("Vertical", -0.25f);  // the up key still adds one
  Tick();
  EXPECT_FLOAT_EQ(in().GetAxis("Vertical"), 0.75f);

  EXPECT_EQ(in().GetAxis("Throttle"), 0.0f);
  // Read twice on purpose: the log must hold the error for an undefined axis only once.
  EXPECT_EQ(in().GetAxis("Throttle"), 0.0f);
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "input axis Throttle is not defined"), 1);
}

TEST_F(InputTest, KeyDownAndUpLastOneFrameEachEvenForAPressInsideOneFrame) {
  // Ticks one frame and spells the key's state as D for down, H for held and U for up. The up
  // check goes by name, in capitals, so it also covers the name lookup.
  auto state = [&] {
    Tick();
    return std::string(in().GetKeyDown(Key::Space) ? "D" : "-") + (in().GetKey(Key::Space) ? "H" : "-") +
           (in().GetKeyUp("SPACE") ? "U" : "-");
  };
  in().PressKey(Key::Space);
  EXPECT_EQ(state(), "DH-");
  EXPECT_EQ(state(), "-H-");
  in().ReleaseKey(Key::Space);
  EXPECT_EQ(state(), "--U");
  EXPECT_EQ(state(), "---");
  in().PressKey(Key::Space);
  // Released before any frame saw the press, so the release waits: the first frame shows down and
  // held, the second shows up.
  in().ReleaseKey(Key::Space);
  EXPECT_EQ(state(), "DH-");
  EXPECT_EQ(state(), "--U");

  EXPECT_EQ(eng::KeyFromName("Left Ctrl"), Key::LeftControl);
  EXPECT_FALSE(in().GetKey("hyper"));
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "unknown key name hyper"), 1);
}

TEST_F(InputTest, TheLeftMouseButtonIsAlsoATouch) {
  in().SetMousePosition({40, 30});
  in().PressMouseButton(eng::MouseButton::Left);
  EXPECT_EQ(Frame(Input::kMouseTouchId), "Began 0,0 @40,30");
  EXPECT_TRUE(in().GetMouseButtonDown(eng::MouseButton::Left));
  in().SetMousePosition({45, 20});
  EXPECT_EQ(Frame(Input::kMouseTouchId), "Moved 5,-10 @45,20");
  EXPECT_EQ(in().mousePosition(), glm::vec2(45, 20));
  // The touch ends where the mouse was at the release, at 45,20 with no delta.
  in().ReleaseMouseButton(eng::MouseButton::Left);
  in().SetMousePosition({90, 90});  // moving after the release moves only the mouse
  EXPECT_EQ(Frame(Input::kMouseTouchId), "Ended 0,0 @45,20");
  EXPECT_TRUE(in().GetMouseButtonUp(eng::MouseButton::Left));
  EXPECT_EQ(Frame(Input::kMouseTouchId), "none");

  // Only the left button makes a touch.
  in().PressMouseButton(eng::MouseButton::Right);
  Tick();
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(InputTest, ResetCancelsTouchesAndReleasesKeys) {
  in().BeginTouch(1, {5, 5});
  in().PressKey(Key::W);
  in().SetAxis("Yaw", 0.5f);
  Tick();
  in().Reset();
  // Frame ticks once, and that tick also makes the key release and the cleared axes visible, so it
  // has to come before the checks below.
  EXPECT_EQ(Frame(1), "Canceled 0,0 @5,5");
  EXPECT_TRUE(in().GetKeyUp(Key::W));
  EXPECT_EQ(in().GetAxis("Yaw"), 0.0f);
  EXPECT_EQ(in().GetAxis("Vertical"), 0.0f);
}

}  // namespace
