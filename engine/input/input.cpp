/*
 * Collects injected touches, keys, mouse and axis values and turns them into the state readers see
 * for one frame. The injection methods pass the tap and then only queue; BeginFrame drains the
 * queues into held/down/up flags, the touch list and the axis values, which then stay fixed until
 * the next BeginFrame. Events that would hide an earlier change in the same frame go to a deferred
 * queue, which is replayed ahead of newer events one frame later.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/log.hpp"

namespace eng {
namespace {

// The position of a name is the numeric value of its Key, so entry 1, "b", is Key::B. The
// assertion below checks the count alone: two swapped names would still compile and give wrong
// keys.
constexpr std::string_view kKeyNames[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
    "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "tab", "enter", "escape", "backspace",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "up", "down", "left", "right",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

// ASCII-style comparison byte by byte. The casts to unsigned char matter because std::tolower is
// undefined for negative values, which a plain char can hold.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (EqualsIgnoreCase(kKeyNames[i], name)) return static_cast<Key>(i);
  // An alias with no table entry, so it does not round-trip: "Return" gives Key::Enter, whose
  // KeyName is "enter".
  if (EqualsIgnoreCase(name, "return")) return Key::Enter;
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  // Key::Count and larger values read as "none", a word KeyFromName does not accept.
  return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view("none");
}

// ---- buttons -------------------------------------------------------------------------------

template <std::size_t N>
void Input::Buttons<N>::Apply() {
  // Down and up last one frame, so they start empty each time; held carries over.
  down.fill(false);
  up.fill(false);
  // Deferred events are older than the pending ones and go first.
  work.clear();
  // After the clear, the swap leaves deferred empty, ready to be refilled in the loop, and lets
  // the vectors keep their capacity between frames.
  work.swap(deferred);
  work.insert(work.end(), pending.begin(), pending.end());
  pending.clear();
  std::array<bool, N> changed{};
  for (const ButtonEvent& e : work) {
    // A button shows one change per frame; the rest waits, in order, for the following frames.
    if (changed[e.index]) {
      // Press, release, press of one key between two frames spreads over three: Down now, Up in
      // the next frame, Down in the one after. Once a button has changed, all its later events
      // wait, so their order holds.
      deferred.push_back(e);
      continue;
    }
    // A press while held, or a release while up, matches neither branch and is dropped without
    // marking the button changed. A key repeat followed by a release therefore still gives Up in
    // this frame.
    if (e.press && !held[e.index]) {
      held[e.index] = true;
      down[e.index] = true;
      changed[e.index] = true;
    } else if (!e.press && held[e.index]) {
      held[e.index] = false;
      up[e.index] = true;
      changed[e.index] = true;
    }
  }
}

// ---- input ---------------------------------------------------------------------------------

Input::Input(World&) {
  // Room for ten touches without reallocating; more are still accepted.
  tracks_.reserve(10);
  touches_.reserve(10);
  // The first key pulls the axis to -1, the second to +1. A second call with the same name adds
  // another pair to the same axis.
  BindAxisKeys("Horizontal", Key::A, Key::D);
  BindAxisKeys("Horizontal", Key::Left, Key::Right);
  BindAxisKeys("Vertical", Key::S, Key::W);
  BindAxisKeys("Vertical", Key::Down, Key::Up);
  BindAxisKeys("Yaw", Key::Q, Key::E);
}

void Input::BeginFrame(World&) {
  // Keys go before the axes, because the axis loop reads the held flags that this call updates.
  keys_.Apply();
  mouse_.Apply();
  mousePosition_ = pendingMousePosition_;
  ApplyTouches();
  for (Axis& a : axes_) {
    // pendingInjected is not cleared, so an injected value holds until SetAxis or Reset changes
    // it.
    a.injected = a.pendingInjected;
    float v = a.injected;
    for (const auto& [neg, pos] : a.keys) {
      if (keys_.held[Index(pos)]) v += 1.0f;
      if (keys_.held[Index(neg)]) v -= 1.0f;
    }
    // Clipping comes after the sum: D and Right together give 2, clipped to 1; A and D cancel to
    // 0; an injected 0.5 with A held gives -0.5.
    a.value = std::clamp(v, -1.0f, 1.0f);
  }
}

// The pointer refers into tracks_, so adding or erasing a track invalidates it.
Input::TouchTrack* Input::Track(int id) {
  for (TouchTrack& t : tracks_)
    if (t.touch.fingerId == id) return &t;
  return nullptr;
}

void Input::ApplyTouches() {
  // Touches that ended in the last frame have been seen once and go now, before new events, so
  // that their ids can begin again in this frame.
  std::erase_if(tracks_, [](const TouchTrack& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  // The start position is kept before any event is applied; the delta below is measured from it.
  for (TouchTrack& t : tracks_) {
    t.previous = t.touch.position;
    t.touchedThisFrame = false;
    t.isNew = false;
  }
  workTouches_.clear();
  workTouches_.swap(deferredTouches_);
  workTouches_.insert(workTouches_.end(), pendingTouches_.begin(), pendingTouches_.end());
  pendingTouches_.clear();

  for (const TouchEvent& e : workTouches_) {
    TouchTrack* t = Track(e.id);
    // Begin, Move and End between two frames give Began now; in the next frame the Move and the
    // End both apply, giving Ended with the move's delta. A Begin that follows an End with the
    // same id also waits, until the ended track has been erased.
    if (t && t->touchedThisFrame) {
      deferredTouches_.push_back(e);
      continue;
    }
    switch (e.op) {
      case TouchOp::Begin:
        if (t) {
          Log::Warning("touch " + std::to_string(e.id) + " went down while already down; taken as a move");
          t->touch.position = e.position;
        } else {
          TouchTrack n;
          n.touch = Touch{e.id, TouchPhase::Began, e.position, glm::vec2(0.0f)};
          n.previous = e.position;
          n.touchedThisFrame = true;
          n.isNew = true;
          tracks_.push_back(n);
        }
        break;
      case TouchOp::Move:
        // Does not set touchedThisFrame, so several moves in one frame collapse into the last
        // position and one combined delta.
        if (t) t->touch.position = e.position;
        else Log::Warning("touch " + std::to_string(e.id) + " moved but is not down");
        break;
      case TouchOp::End:
      case TouchOp::Cancel:
        if (t) {
          // The position stays where the last move left it; the event's own position is a zero
          // placeholder.
          t->touch.phase = e.op == TouchOp::End ? TouchPhase::Ended : TouchPhase::Canceled;
          t->touchedThisFrame = true;
        } else {
          Log::Warning("touch " + std::to_string(e.id) + " lifted but is not down");
        }
        break;
    }
  }

  touches_.clear();
  for (TouchTrack& t : tracks_) {
    if (t.isNew) {
      t.touch.deltaPosition = glm::vec2(0.0f);
    } else {
      t.touch.deltaPosition = t.touch.position - t.previous;
      // An ending phase is kept even if the touch also moved. Otherwise the net change decides:
      // moves that return to the starting point give Stationary.
      if (t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled)
        t.touch.phase = t.touch.deltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    touches_.push_back(t.touch);
  }
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    Log::Error("GetTouch(" + std::to_string(index) + "): there are " + std::to_string(touchCount()) + " touches");
    return {};
  }
  return touches_[static_cast<std::size_t>(index)];
}

// The pointer refers into touches_, which the next BeginFrame rebuilds; do not keep it across
// frames.
const Touch* Input::FindTouch(int fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Input::Axis* Input::FindAxis(std::string_view name) {
  for (Axis& a : axes_)
    if (a.name == name) return &a;
  return nullptr;
}

const Input::Axis* Input::FindAxis(std::string_view name) const {
  for (const Axis& a : axes_)
    if (a.name == name) return &a;
  return nullptr;
}

float Input::GetAxis(std::string_view name) const {
  if (const Axis* a = FindAxis(name)) return a->value;
  // Remembering the name keeps a read repeated each frame from filling the log.
  if (std::find(unknownAxesLogged_.begin(), unknownAxesLogged_.end(), name) == unknownAxesLogged_.end()) {
    unknownAxesLogged_.emplace_back(name);
    Log::Error("input axis " + std::string(name) + " is not defined");
  }
  return 0.0f;
}

bool Input::HasAxis(std::string_view name) const { return FindAxis(name) != nullptr; }

void Input::BindAxisKeys(std::string_view axis, Key negative, Key positive) {
  Axis* a = FindAxis(axis);
  if (!a) {
    // The pointer is used at once, since a later emplace_back may move the axes.
    a = &axes_.emplace_back();
    a->name = axis;
  }
  a->keys.emplace_back(negative, positive);
}

bool Input::GetKey(std::string_view name) const {
  const auto k = KeyFromName(name);
  // Unlike an unknown axis, this is logged on each call.
  if (!k) Log::Error("unknown key name " + std::string(name));
  return k && GetKey(*k);
}

bool Input::GetKeyDown(std::string_view name) const {
  const auto k = KeyFromName(name);
  if (!k) Log::Error("unknown key name " + std::string(name));
  return k && GetKeyDown(*k);
}

bool Input::GetKeyUp(std::string_view name) const {
  const auto k = KeyFromName(name);
  if (!k) Log::Error("unknown key name " + std::string(name));
  return k && GetKeyUp(*k);
}

bool Input::anyKey() const {
  return std::any_of(keys_.held.begin(), keys_.held.end(), [](bool b) { return b; }) ||
         std::any_of(mouse_.held.begin(), mouse_.held.end(), [](bool b) { return b; });
}

// ---- injection -----------------------------------------------------------------------------
// Each public method passes the tap once; what it injects on top (the mouse's touch) is not
// shown again, so a replay that feeds the method back gets the same pending events.

void Input::BeginTouch(int fingerId, glm::vec2 position) {
  if (Admit(InputEvent::Kind::TouchBegin, fingerId, position)) PushTouch(TouchOp::Begin, fingerId, position);
}
void Input::MoveTouch(int fingerId, glm::vec2 position) {
  if (Admit(InputEvent::Kind::TouchMove, fingerId, position)) PushTouch(TouchOp::Move, fingerId, position);
}
void Input::EndTouch(int fingerId) {
  if (Admit(InputEvent::Kind::TouchEnd, fingerId)) PushTouch(TouchOp::End, fingerId, glm::vec2(0.0f));
}
void Input::CancelTouch(int fingerId) {
  if (Admit(InputEvent::Kind::TouchCancel, fingerId)) PushTouch(TouchOp::Cancel, fingerId, glm::vec2(0.0f));
}

void Input::SetAxis(std::string_view name, float value) {
  // The tap sees the value before clipping. A new axis exists at once for HasAxis, but reads 0
  // until the next BeginFrame.
  if (!Admit(InputEvent::Kind::Axis, 0, glm::vec2(0.0f), value, name)) return;
  Axis* a = FindAxis(name);
  if (!a) {
    a = &axes_.emplace_back();
    a->name = name;
  }
  a->pendingInjected = std::clamp(value, -1.0f, 1.0f);
}

void Input::PressKey(Key key) {
  // The range check comes first: the key becomes an array index in Apply, and a rejected key is
  // not shown to the tap.
  if (key >= Key::Count || !Admit(InputEvent::Kind::KeyPress, static_cast<int>(key))) return;
  keys_.pending.push_back({static_cast<std::uint8_t>(key), true});
}
void Input::ReleaseKey(Key key) {
  if (key >= Key::Count || !Admit(InputEvent::Kind::KeyRelease, static_cast<int>(key))) return;
  keys_.pending.push_back({static_cast<std::uint8_t>(key), false});
}

void Input::SetMousePosition(glm::vec2 position) {
  if (!Admit(InputEvent::Kind::MousePosition, 0, position)) return;
  pendingMousePosition_ = position;
  if (mouseTouchDown_) PushTouch(TouchOp::Move, kMouseTouchId, position);
}

void Input::PressMouseButton(MouseButton button) {
  if (button >= MouseButton::Count || !Admit(InputEvent::Kind::MousePress, static_cast<int>(button))) return;
  mouse_.pending.push_back({static_cast<std::uint8_t>(button), true});
  if (button == MouseButton::Left && mouseSimulatesTouch_ && !mouseTouchDown_) {
    // Begins at the latest injected position, not the one readers see, so the mouse position
    // should be injected before the press.
    PushTouch(TouchOp::Begin, kMouseTouchId, pendingMousePosition_);
    mouseTouchDown_ = true;
  }
}

void Input::ReleaseMouseButton(MouseButton button) {
  if (button >= MouseButton::Count || !Admit(InputEvent::Kind::MouseRelease, static_cast<int>(button))) return;
  mouse_.pending.push_back({static_cast<std::uint8_t>(button), false});
  // Does not ask mouseSimulatesTouch_: if simulation is switched off while the button is down, the
  // touch begun earlier still ends.
  if (button == MouseButton::Left && mouseTouchDown_) {
    PushTouch(TouchOp::End, kMouseTouchId, glm::vec2(0.0f));
    mouseTouchDown_ = false;
  }
}

void Input::Reset() {
  if (!Admit(InputEvent::Kind::Reset, 0)) return;
  // The queues are emptied before the cancels are added, or the cancels would be lost. A touch
  // whose Begin was still queued vanishes without being seen.
  pendingTouches_.clear();
  deferredTouches_.clear();
  for (const TouchTrack& t : tracks_)
    if (t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled)
      PushTouch(TouchOp::Cancel, t.touch.fingerId, glm::vec2(0.0f));
  keys_.pending.clear();
  keys_.deferred.clear();
  // Releases are queued rather than clearing held here, so readers get a proper Up at the next
  // BeginFrame.
  for (std::size_t i = 0; i < keys_.held.size(); ++i)
    if (keys_.held[i]) keys_.pending.push_back({static_cast<std::uint8_t>(i), false});
  mouse_.pending.clear();
  mouse_.deferred.clear();
  for (std::size_t i = 0; i < mouse_.held.size(); ++i)
    if (mouse_.held[i]) mouse_.pending.push_back({static_cast<std::uint8_t>(i), false});
  // The mouse's touch is among those canceled above; clearing this lets the next press begin a new
  // one and keeps a late release from ending it twice.
  mouseTouchDown_ = false;
  for (Axis& a : axes_) a.pendingInjected = 0.0f;
}

}  // namespace eng
