#pragma once
// The tap on the doors through which values enter the game from outside, for a recorder or a
// replay (engine/replay). Without a tap (the usual case) each door costs one pointer test.
//
// Questions the game asks and gets an answer to at once (the Java side's replies, the network's
// reachability) go through Ask: a recorder keeps each answer with the frame it was taken in, a
// replay answers from its file without asking the outside. Host messages are told to the tap as they
// are delivered. Input events and HTTP answers have taps of their own (engine/input, engine/http).
//
// Main thread only, like the doors it serves.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class OutsideTap {
 public:
  virtual ~OutsideTap() = default;
  // A replay: true with `answer` set (nullopt: the outside gave nothing, or failed). False: the
  // real outside is asked.
  virtual bool Replay(std::string_view door, std::string_view question, std::optional<std::string>* answer) = 0;
  // A recorder: what the outside answered.
  virtual void Record(std::string_view door, std::string_view question, const std::optional<std::string>& answer) = 0;
  // A host message being delivered (Messages::Deliver).
  virtual void MessageDelivered(std::string_view object, std::string_view method, std::string_view text) = 0;

  static OutsideTap* Current() { return current_; }
  // nullptr removes it. The caller keeps ownership.
  static void SetCurrent(OutsideTap* tap) { current_ = tap; }

 private:
  inline static OutsideTap* current_ = nullptr;
};

// Asks `door` through the tap: the replay's answer, else `real()`, recorded. Without a tap, `real()`.
template <class Real>
std::optional<std::string> AskOutside(std::string_view door, std::string_view question, Real&& real) {
  OutsideTap* tap = OutsideTap::Current();
  if (!tap) return real();
  std::optional<std::string> answer;
  if (tap->Replay(door, question, &answer)) return answer;
  answer = real();
  tap->Record(door, question, answer);
  return answer;
}

}  // namespace eng
