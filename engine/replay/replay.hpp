#pragma once
// Record and replay a session: everything that enters the game from outside, with the game frame
// it came in, written to one file (Recorder) and fed back from it with no Java side, no services
// and no network (Player).
//
// The doors: injected input (engine/input's tap), host messages and the Java side's answers
// (engine/core/outside.hpp, engine/java), HTTP answers and the network's reachability
// (engine/http's tap, outside.hpp), the wall clock and the random source (this file installs its
// own as WallClock/Random::Current), the settings store's entries and the settings in force at
// start (the header). Game frames run on the fixed 1/60 s clock, so these alone decide the run.
//
// The file (format version kFormatVersion): UTF-8 text, one JSON object a line. Line 1 is the
// header: {"glider-replay":1,"build":B,"settings":{...},"store":[{"k":K,"t":"i"|"f"|"s","v":V}...],
// "options":{...}}. Every further line is one event, "f" its frame, "k" its kind:
//   in     an input event injected after frame f, so seen in frame f + 1: "e" tb/tm/te/tc (touch begin/move/end/cancel, "id",
//          "x", "y"), axis ("n", "v"), kd/ku (key down/up, "id" = engine Key number), mp (mouse
//          position "x", "y"), md/mu (mouse button "id"), reset (focus lost)
//   msg    a host message delivered in frame f: "o" object, "m" method, "t" text
//   ask    a question answered at once: "d" door (java, net, clock, rand), "q" question, "a"
//          answer (null: none / failed)
//   get    an HTTP request started: "id" (1, 2, ... in order), "url"
//   http   request "id" finished: "in" ("get": it could not start; "poll"), "r" result kind, "s"
//          status, "e" error text, "b" body, "big" (body over its cap)
//   state  a checkpoint of the game's state every kCheckpointFrames frames: "s" {name: value}
//   end    the last line: the run's last frame, "quit" whether the game asked to quit
// A file that stops after a whole line without its end line is a session that was killed or
// crashed: it plays back up to its last recorded frame, with a warning. The recorder keeps the
// lines of the frames in a buffer and writes it out at each checkpoint (and when the buffer fills):
// only whole frames, so such a file ends at a frame boundary. A signal that would end the process
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT) first writes the buffered whole frames too, with one
// write of what is already formatted; SIGKILL leaves the file as it was at the last checkpoint.
// A string that is not valid UTF-8 is written base64 under its name + "64" ("t64", "b64", "a64").
// Frames never decrease. Quiet frames write nothing; of several mouse positions between two frames
// only the last is written (the game sees no other).
//
// Main thread only.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/outside.hpp"
#include "engine/core/world.hpp"
#include "engine/http/http.hpp"
#include "engine/input/input.hpp"
#include "engine/json/json.hpp"
#include "engine/settings/settings.hpp"

namespace eng {

class Replay {
 public:
  static constexpr int kFormatVersion = 1;
  // Checkpoints: every 2 s of game time.
  static constexpr std::uint64_t kCheckpointFrames = 120;
  // The largest file a replay reads (unit: bytes): an HTTP body may take 16 MiB, written escaped.
  static constexpr std::size_t kMaxFileBytes = 256u << 20;

  // The version of this build (the project's commit when it was configured), which a replay file
  // must carry.
  static const char* BuildVersion();

  // The game's part of a checkpoint (the plane's pose, the coins...), named values added to
  // `state`. The engine adds the frame's time, the active scene and a hash of the settings store.
  using StateProbe = std::function<void(World& world, JsonValue& state)>;
  // The state the checkpoints hold.
  static JsonValue State(World& world, const StateProbe& probe);
  // A hash of every key, type and value of the store (16 hex digits).
  static std::string StoreHash(const std::vector<SettingsEntry>& entries);
};

// Writes a session. Open, Install, then AfterFrame after every frame; Finish at the end.
class Recorder final : public OutsideTap, public InputTap, public HttpTap {
 public:
  Recorder();
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates `path` and writes the header: the settings in force (Config::Snapshot), every entry of
  // `store`, and `options` (the command line's choices that shape the run). False, with `error`,
  // when the file cannot be written.
  bool Open(const std::string& path, const SettingsStore& store, const JsonValue& options, std::string* error);
  void SetStateProbe(Replay::StateProbe probe) { probe_ = std::move(probe); }
  // Puts the taps, the recording clock and the random source in place (until Finish).
  void Install();
  // After each frame: the frame's lines join the whole frames kept for a fatal signal; a checkpoint
  // every kCheckpointFrames frames, and the file brought up to date. The first call arms the signal
  // handlers (by then a window has put its own in place, which are kept: they quit the game, which
  // then finishes the file).
  void AfterFrame(World& world);
  // Writes the end line, closes the file and takes the taps away. Safe to call twice.
  void Finish(World& world);
  // Bytes recorded so far (in the file or still buffered).
  std::uint64_t bytes() const { return bytes_; }
  // The buffer the lines wait in until the next checkpoint (unit: bytes); a line that does not fit
  // is written out at once.
  static constexpr std::size_t kBufferBytes = 256u << 10;

  // The taps.
  bool Replay(std::string_view door, std::string_view question, std::optional<std::string>* answer) override;
  void Record(std::string_view door, std::string_view question, const std::optional<std::string>& answer) override;
  void MessageDelivered(std::string_view object, std::string_view method, std::string_view text) override;
  bool Admit(const InputEvent& event) override;
  std::uint64_t Started(std::string_view url) override;
  bool Replaying() const override { return false; }
  void Finished(std::uint64_t id, const HttpRequest& request, bool inGet) override;
  bool FinishesInGet(std::uint64_t, HttpAnswer*) override { return false; }
  bool NextFinished(std::uint64_t*, HttpAnswer*) override { return false; }

 private:
  class Clock;
  class Source;
  void Write(const JsonValue& line);
  void Append(const std::string& text);
  // Writes the whole frames buffered (`all`: every line buffered) to the file.
  void Flush(bool all);
  bool WriteOut(const char* data, std::size_t size);
  void FlushMouse();
  void ArmSignals();
  void DisarmSignals();
  static void OnSignal(int sig);
  static std::uint64_t Frame();

  int fd_ = -1;
  std::string path_;
  std::uint64_t bytes_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  // The buffered bytes that are whole frames, and whether the main thread is moving them: what a
  // signal handler may write.
  std::atomic<std::size_t> committed_{0};
  std::atomic<int> busy_{0};
  bool armed_ = false;
  bool failed_ = false;  // a write failed (logged once)
  std::uint64_t httpCount_ = 0;
  glm::vec2 lastMouse_{-1.0f};
  bool mouseKnown_ = false;
  bool mousePending_ = false;  // lastMouse_ is not written yet
  std::uint64_t mouseFrame_ = 0;
  Replay::StateProbe probe_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Source> random_;
  std::thread::id thread_;  // the main thread: only its questions are the game's
};

// What a replay is doing in the window: paused, how fast, where it stands.
struct ReplayControls {
  bool paused = false;
  double speed = 1.0;          // game frames per 1/60 s of wall time
  int stepRequests = 0;        // frames to run while paused
  static constexpr double kMaxSpeed = 64.0;
};

// Plays a session back. Load, Prepare, Install; then BeforeFrame before every tick and AfterFrame
// after it, until finished().
class Player final : public OutsideTap, public InputTap, public HttpTap {
 public:
  Player();
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Reads and checks the whole file. False, with `error` naming the line, byte and frame, for a
  // file of another format version or build, a damaged line, or a file cut short.
  bool Load(const std::string& path, std::string* error);
  // Reads a file's text (`name` for the messages).
  bool LoadText(std::string_view text, const std::string& name, std::string* error);
  // The header's options (as Recorder::Open was given them).
  const JsonValue& options() const { return options_; }
  // The recording's last frame.
  std::uint64_t endFrame() const { return endFrame_; }
  bool endedByQuit() const { return endQuit_; }
  // The file has no end line (the recording game was killed or crashed): it plays up to its last
  // recorded frame. The warning says so; empty for a whole file.
  bool withoutEnd() const { return !warning_.empty(); }
  const std::string& warning() const { return warning_; }

  // The recorded settings in force, a JSON object (for Config::Restore).
  const std::string& settings() const { return settings_; }
  // Writes the recorded entries into `store`, which must hold none (a replay never overwrites a
  // player's progress). False with `error` otherwise.
  bool FillStore(SettingsStore& store, std::string* error);
  void SetStateProbe(Replay::StateProbe probe) { probe_ = std::move(probe); }
  void Install();
  void Uninstall();

  // Before each tick: the next frame's input and host messages go in.
  void BeforeFrame(World& world);
  // After each tick: the checkpoint of this frame is compared; at the end frame the world quits.
  void AfterFrame(World& world);
  // The end frame was reached, or the run diverged.
  bool finished(const World& world) const;
  // The first difference from the recording (logged at error level as it was found); empty if none.
  const std::string& divergence() const { return divergence_; }
  // Says whether the run ended where the recording ended (the divergence otherwise, logged).
  bool CheckEnd(World& world);

  // The window's controls: Space pauses and resumes, N or Right steps one frame while paused, F
  // doubles the speed, S halves it (the keys reach the replay, never the game).
  ReplayControls& controls() { return controls_; }
  // "replay frame 1234/18000  20.6 s  x2  (paused)"; at the end "... (paused at the end)".
  std::string Status(const World& world) const;
  // The same in two short lines for the window's corner: "frame 1234/18000  20.6 s\nx2  paused".
  std::string Overlay(const World& world) const;

  // The taps.
  bool Replay(std::string_view door, std::string_view question, std::optional<std::string>* answer) override;
  void Record(std::string_view, std::string_view, const std::optional<std::string>&) override {}
  void MessageDelivered(std::string_view, std::string_view, std::string_view) override {}
  bool Admit(const InputEvent& event) override;
  std::uint64_t Started(std::string_view url) override;
  bool Replaying() const override { return true; }
  void Finished(std::uint64_t, const HttpRequest&, bool) override {}
  bool FinishesInGet(std::uint64_t id, HttpAnswer* answer) override;
  bool NextFinished(std::uint64_t* id, HttpAnswer* answer) override;

  struct Event;

 private:
  class Clock;
  class Source;
  void Diverge(std::string what);
  static std::uint64_t Frame();

  std::vector<Event> events_;  // input, in file order
  std::size_t next_ = 0;       // the next one BeforeFrame looks at
  std::vector<Event> messages_;
  std::size_t nextMessage_ = 0;
  // Per door, the questions in order, and where the replay stands in each.
  struct Door {
    std::string name;
    std::vector<std::size_t> asks;  // indices into asks_
    std::size_t next = 0;
  };
  std::vector<Event> asks_;
  std::vector<Door> doors_;
  std::vector<Event> gets_;   // HTTP requests started, in order
  std::vector<Event> https_;  // HTTP endings, in order
  std::size_t nextGet_ = 0;
  std::size_t nextHttp_ = 0;
  std::vector<Event> states_;
  std::size_t nextState_ = 0;
  std::string settings_;
  std::vector<SettingsEntry> store_;
  JsonValue options_;
  std::uint64_t endFrame_ = 0;
  bool endQuit_ = false;
  std::string warning_;
  std::uint64_t httpCount_ = 0;
  bool feeding_ = false;  // the replay's own input is going in
  std::string divergence_;
  Replay::StateProbe probe_;
  ReplayControls controls_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Source> random_;
  std::thread::id thread_;
  bool installed_ = false;
};

}  // namespace eng
