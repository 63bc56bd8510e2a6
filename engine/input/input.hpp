#pragma once
// Input: touches, named axes, keys, mouse position and buttons.
//
// Input is a system of the world: `Input::Of(world)` (or `Input::Get()` for the current world)
// creates it on first use. Everything that reaches it from outside (the desktop window, tests, the
// scripted player) goes through the injection methods below; an injected change becomes visible at
// the next frame's BeginFrame, so the per-frame phases and deltas always describe one whole frame:
//
//   - a touch is Began for exactly one frame (at the position it went down), then Moved in frames
//     where its position changed (deltaPosition = the change since the previous frame) or
//     Stationary, then Ended (or Canceled) for exactly one frame, after which it is gone;
//   - a touch that goes down and up between two frames is still Began in one frame and Ended in the
//     next; moves injected after a touch went down wait for the frame after its Began frame;
//   - GetKeyDown / GetKeyUp (and the mouse-button versions) are true in exactly one frame per press
//     and release; a press and release between two frames give Down in one frame, Up in the next.
//
// Touch positions are screen pixels with the origin at the bottom left of the screen. Touches are
// listed in the order they went down (GetTouch(0) is the oldest: "the first touch").
//
// The mouse: with mouseSimulatesTouch (on by default) the left button is also the touch with id
// kMouseTouchId, moving with the mouse while the button is held. The desktop relies on this so the
// game's touch code and the UI event system work with a mouse.
//
// Axes hold values in [-1, 1]: the injected value (SetAxis, kept until set again) plus the keys
// bound to the axis (+1 while a positive key is held, -1 for a negative key), clipped to [-1, 1].
// There is no smoothing. "Horizontal" (A/D, Left/Right), "Vertical" (S/W, Down/Up) and "Yaw" (Q/E)
// exist from the start.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};       // screen pixels, origin bottom left
  glm::vec2 deltaPosition{0.0f};  // pixels moved since the previous frame (0 in the Began frame)
};

enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Tab, Enter, Escape, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// Names are lower case: "a".."z", "0".."9", "space", "tab", "enter" (also "return"), "escape",
// "backspace", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
// "up", "down", "left", "right", "f1".."f12". Lookup ignores case.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

// One call of an injection method, as the input tap sees it.
struct InputEvent {
  enum class Kind : std::uint8_t {
    TouchBegin, TouchMove, TouchEnd, TouchCancel, Axis, KeyPress, KeyRelease,
    MousePosition, MousePress, MouseRelease, Reset
  };
  Kind kind = Kind::Reset;
  int code = 0;  // the finger id, the Key or the MouseButton as a number
  glm::vec2 position{0.0f};  // touches (begin, move) and the mouse position
  float value = 0.0f;        // Axis
  std::string_view axis;     // Axis: valid during the call only
};

// Sees every injected event before it goes in (a recorder keeps it; a replay keeps the window's
// events out and feeds its own). Main thread.
class InputTap {
 public:
  virtual ~InputTap() = default;
  // False keeps the event out.
  virtual bool Admit(const InputEvent& event) = 0;
};

class Input final : public System {
 public:
  static constexpr int kMouseTouchId = -1;

  explicit Input(World& world);
  static Input& Of(World& world) { return world.GetSystem<Input>(); }
  static Input& Get() { return Of(World::Current()); }

  void BeginFrame(World& world) override;

  // ---- reading (state of the current frame) ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Index 0 .. touchCount()-1; out of range gives an empty touch and an error in the log.
  Touch GetTouch(int index) const;
  // The touch with this id in the current frame, if any.
  const Touch* FindTouch(int fingerId) const;

  // 0 for an axis that does not exist (logged once per name).
  float GetAxis(std::string_view name) const;
  bool HasAxis(std::string_view name) const;

  bool GetKey(Key key) const { return keys_.held[Index(key)]; }
  bool GetKeyDown(Key key) const { return keys_.down[Index(key)]; }
  bool GetKeyUp(Key key) const { return keys_.up[Index(key)]; }
  // By name (see KeyFromName); an unknown name is logged and reads false.
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool anyKey() const;

  glm::vec2 mousePosition() const { return mousePosition_; }  // pixels, origin bottom left
  bool GetMouseButton(MouseButton b) const { return mouse_.held[Index(b)]; }
  bool GetMouseButtonDown(MouseButton b) const { return mouse_.down[Index(b)]; }
  bool GetMouseButtonUp(MouseButton b) const { return mouse_.up[Index(b)]; }

  // ---- configuration ----
  // Adds a key pair to an axis (creating the axis): +1 while `positive` is held, -1 for `negative`.
  void BindAxisKeys(std::string_view axis, Key negative, Key positive);
  bool mouseSimulatesTouch() const { return mouseSimulatesTouch_; }
  void SetMouseSimulatesTouch(bool on) { mouseSimulatesTouch_ = on; }

  // ---- injection (visible from the next BeginFrame) ----
  void BeginTouch(int fingerId, glm::vec2 position);
  void MoveTouch(int fingerId, glm::vec2 position);
  void EndTouch(int fingerId);
  void CancelTouch(int fingerId);
  // Clipped to [-1, 1]; creates the axis when it does not exist.
  void SetAxis(std::string_view name, float value);
  void PressKey(Key key);
  void ReleaseKey(Key key);
  void SetMousePosition(glm::vec2 position);
  void PressMouseButton(MouseButton button);
  void ReleaseMouseButton(MouseButton button);
  // Focus lost: drops what is pending; at the next frame every touch is Canceled, every held key and
  // button is released (Up) and injected axis values return to 0.
  void Reset();

  // One tap for every world's input; nullptr removes it. The caller keeps ownership.
  static void SetTap(InputTap* tap) { tap_ = tap; }
  static InputTap* tap() { return tap_; }

 private:
  inline static InputTap* tap_ = nullptr;
  static bool Admit(InputEvent::Kind kind, int code, glm::vec2 position = glm::vec2(0.0f), float value = 0.0f,
                    std::string_view axis = {}) {
    return !tap_ || tap_->Admit(InputEvent{kind, code, position, value, axis});
  }

  enum class TouchOp : std::uint8_t { Begin, Move, End, Cancel };
  struct TouchEvent {
    TouchOp op;
    int id;
    glm::vec2 position;
  };
  void PushTouch(TouchOp op, int id, glm::vec2 position) { pendingTouches_.push_back({op, id, position}); }
  struct ButtonEvent {
    std::uint8_t index;
    bool press;
  };
  template <std::size_t N>
  struct Buttons {
    std::array<bool, N> held{};
    std::array<bool, N> down{};
    std::array<bool, N> up{};
    std::vector<ButtonEvent> pending;
    std::vector<ButtonEvent> deferred;
    std::vector<ButtonEvent> work;
    void Apply();
  };
  struct Axis {
    std::string name;
    float injected = 0.0f;
    float pendingInjected = 0.0f;
    std::vector<std::pair<Key, Key>> keys;  // negative, positive
    float value = 0.0f;
  };
  struct TouchTrack {
    Touch touch;
    glm::vec2 previous{0.0f};
    bool touchedThisFrame = false;  // began or ended this frame: its later events wait a frame
    bool isNew = false;
  };

  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  static std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }
  Axis* FindAxis(std::string_view name);
  const Axis* FindAxis(std::string_view name) const;
  TouchTrack* Track(int id);
  void ApplyTouches();

  std::vector<TouchTrack> tracks_;
  std::vector<Touch> touches_;  // what readers see this frame, in going-down order
  std::vector<TouchEvent> pendingTouches_;
  std::vector<TouchEvent> deferredTouches_;
  std::vector<TouchEvent> workTouches_;
  Buttons<static_cast<std::size_t>(Key::Count)> keys_;
  Buttons<static_cast<std::size_t>(MouseButton::Count)> mouse_;
  std::vector<Axis> axes_;
  mutable std::vector<std::string> unknownAxesLogged_;
  glm::vec2 mousePosition_{0.0f};
  glm::vec2 pendingMousePosition_{0.0f};
  bool mouseTouchDown_ = false;  // the mouse touch has been begun (as injected so far) and not ended
  bool mouseSimulatesTouch_ = true;
};

}  // namespace eng
