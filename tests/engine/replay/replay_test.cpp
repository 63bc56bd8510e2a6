// The recorder and the player in one process: what goes in through each door comes back at the
// same frame from the file (text that is not UTF-8 included), a replay that asks otherwise says so,
// and broken files are refused naming the line and the frame.
#include "engine/replay/replay.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"

namespace {

using eng::Input;

// A receiver that keeps the messages it is sent, with the frame they came in.
class Mailbox : public eng::Behaviour {
 public:
  // One string per message: frame, method and text, parted by spaces. With the frame in front,
  // comparing two strings also compares when the messages arrived.
  std::vector<std::string> got;
  bool OnMessage(std::string_view method, std::string_view text) override {
    got.push_back(std::to_string(eng::World::Current().frameCount()) + " " + std::string(method) + " " +
                  std::string(text));
    return true;
  }
};

// Gives the tests one recording file in the fixture's data directory, a way to read it back, and a
// short text for what the game sees in a frame, so that a recorded and a replayed run can be
// compared as lists of strings.
class ReplayTest : public eng::testing::WorldTest {
 protected:
  std::string file() const { return dataDir() + "/s.replay"; }
  // Binary mode keeps the bytes as they were written, which the size and offset checks rely on. A
  // file that cannot be opened reads as an empty string.
  std::string Text() const {
    std::ifstream in(file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The box belongs to the world's scene, so the pointer must be fetched again after ResetWorld.
  Mailbox* AddMailbox() {
    Mailbox* box = nullptr;
    BuildScene([&](eng::Scene&) { box = eng::SceneObject::Create("Box")->AddComponent<Mailbox>(); });
    return box;
  }
  // What a frame shows: the first touch ("x,y phase") or "-", and whether space went down.
  std::string Seen() {
    const Input& in = Input::Of(world());
    std::string s = in.touchCount() ? std::to_string(static_cast<int>(in.GetTouch(0).position.x)) + "," +
                                          std::to_string(static_cast<int>(in.GetTouch(0).phase))
                                    : "-";
    if (in.GetKeyDown(eng::Key::Space)) s += " space";
    // A mouse at exactly (0, 0) counts as not moved, so frames before the first mouse event show
    // nothing of it.
    if (in.mousePosition() != glm::vec2(0.0f))
      s += " mouse " + std::to_string(static_cast<int>(in.mousePosition().x));
    return s;
  }
};

// Touches, a key, a message, mouse moves, the clock and a random draw are recorded over 130
// frames, then played back in a new world. The replay must show the same text for each frame and
// give the same answers.
TEST_F(ReplayTest, WhatEnteredEachDoorComesBackAtItsFrame) {
  Mailbox* box = AddMailbox();
  std::vector<std::string> seen;
  std::int64_t unix = 0;
  int draw = 0;
  // The bytes 0xff and 0xfe never occur in UTF-8, so this text cannot be written as a plain JSON
  // string.
  const std::string notUtf8 = "\xff\xfe body";
  {
    eng::Recorder recorder;
    std::string error;
    // Set before Open, so that the store the recording starts from already holds it; the replay
    // finds it again through FillStore.
    settings().SetInt("coins", 7);
    ASSERT_TRUE(recorder.Open(file(), settings(), eng::JsonValue::Object(), &error)) << error;
    recorder.Install();
    Input& in = Input::Of(world());
    // Long enough to pass frame 120, where a state line is expected in the file.
    for (int f = 1; f <= 130; ++f) {
      if (f == 3) in.BeginTouch(0, {100, 200});
      if (f == 4) in.MoveTouch(0, {150, 200});
      if (f == 6) in.EndTouch(0);
      if (f == 8) in.PressKey(eng::Key::Space);
      if (f == 9) eng::Messages::Post("Box", "Hello", notUtf8);
      if (f == 10) {
        // The same mouse position twice says nothing new; of several, the game sees the last.
        in.SetMousePosition({5, 5});
        in.SetMousePosition({5, 5});
        in.SetMousePosition({7, 9});
      }
      // The press takes the position the mouse has at that moment, so the 8 before it matters even
      // though the frame ends at 40. The touch therefore begins at 8 while the mouse reads 40, and
      // it moves to 40 in the next frame. The 30 is overtaken by 40 with nothing in between and is
      // dropped.
      if (f == 12) {
        in.SetMousePosition({8, 8});
        in.PressMouseButton(eng::MouseButton::Left);
        in.SetMousePosition({30, 8});
        in.SetMousePosition({40, 8});
      }
      if (f == 14) in.ReleaseMouseButton(eng::MouseButton::Left);
      world().Tick(1.0f / 60.0f);
      // Asked after the tick, while the frame count is still 20. The replay has to ask at the same
      // frame to be given the same answers.
      if (f == 20) {
        unix = eng::WallClock::Current().UnixSeconds();
        draw = eng::Random::Current().Range(0, 1000);
      }
      // The frame is read before AfterFrame, in the same order as in the replay loop below, so the
      // two lists line up.
      seen.push_back(Seen());
      recorder.AfterFrame(world());
    }
    recorder.Finish(world());
  }
  // Injected before frame 3's tick: Began in frame 3, moved in 4, ended in 6; space down in 8.
  ASSERT_EQ(seen.size(), 130u);
  // Index i holds frame i + 1. The number after the comma is the touch phase: 0 begins, 1 moves, 3
  // ends.
  EXPECT_EQ(seen[2], "100,0");
  EXPECT_EQ(seen[3], "150,1");
  // Ending a touch gives no position of its own; the last one, 150, stays.
  EXPECT_EQ(seen[5], "150,3");
  EXPECT_EQ(seen[7], "- space");
  EXPECT_EQ(seen[9], "- mouse 7");
  EXPECT_EQ(seen[11], "8,0 mouse 40");  // the mouse's touch goes down where the button went down
  EXPECT_EQ(seen[12], "40,1 mouse 40");
  const std::string text = Text();
  EXPECT_NE(text.find(R"("t64":")"), std::string::npos) << "a message that is not UTF-8 goes base64";
  EXPECT_NE(text.find(R"("e":"mp","x":7.0,"y":9.0)"), std::string::npos) << text;
  EXPECT_EQ(text.find(R"("e":"mp","x":5.0)"), std::string::npos) << "a position the game never saw";
  EXPECT_NE(text.find(R"("e":"mp","x":40.0)"), std::string::npos);
  EXPECT_EQ(text.find(R"("e":"mp","x":30.0)"), std::string::npos);
  EXPECT_NE(text.find(R"({"f":120,"k":"state")"), std::string::npos);
  ASSERT_EQ(box->got.size(), 1u);
  // Copied out because the reset below takes the mailbox with it.
  const std::string delivered = box->got[0];

  // Played back in a fresh world, into an empty store.
  ResetWorld();
  box = AddMailbox();
  eng::Player player;
  std::string error;
  ASSERT_TRUE(player.Load(file(), &error)) << error;
  // A store of its own: the 7 can come from nowhere but the recording.
  eng::SettingsStore fresh;
  ASSERT_TRUE(player.FillStore(fresh, &error)) << error;
  EXPECT_EQ(fresh.GetInt("coins"), 7);
  player.Install();
  std::vector<std::string> replayed;
  // The window's own input never reaches a replayed game.
  Input::Of(world()).BeginTouch(3, {1, 1});
  std::int64_t replayedUnix = 0;
  int replayedDraw = 0;
  // Each frame runs as BeforeFrame, Tick, AfterFrame: the player first feeds in the frame's
  // recorded input, and the tick then sees it as live input.
  while (!player.finished(world())) {
    player.BeforeFrame(world());
    world().Tick(1.0f / 60.0f);
    if (world().frameCount() == 20) {
      replayedUnix = eng::WallClock::Current().UnixSeconds();
      replayedDraw = eng::Random::Current().Range(0, 1000);
    }
    replayed.push_back(Seen());
    player.AfterFrame(world());
  }
  // Playing the last frame is not enough; CheckEnd also has to agree with how the recording ended,
  // and the divergence text explains a failure.
  EXPECT_TRUE(player.CheckEnd(world())) << player.divergence();
  player.Uninstall();
  // This also covers the injected touch: had it got through, frame 1 would read "1,0" instead of
  // "-".
  EXPECT_EQ(replayed, seen);
  ASSERT_EQ(box->got.size(), 1u);
  EXPECT_EQ(box->got[0], delivered);
  // Real time has moved on and the generator is in another world, so equal values mean the answers
  // came from the recording.
  EXPECT_EQ(replayedUnix, unix);
  EXPECT_EQ(replayedDraw, draw);
}

// The recorded run draws from 0 to 10, the replayed one from 0 to 20. The player compares the
// question itself, not just its answer, and stops at the first difference.
TEST_F(ReplayTest, AReplayThatAsksOtherwiseSaysAtWhichFrameAndWhat) {
  {
    eng::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file(), settings(), eng::JsonValue::Object(), &error)) << error;
    recorder.Install();
    world().Tick(1.0f / 60.0f);
    eng::Random::Current().Range(0, 10);
    world().Tick(1.0f / 60.0f);
    recorder.Finish(world());
  }
  ResetWorld();
  eng::Player player;
  std::string error;
  ASSERT_TRUE(player.Load(file(), &error)) << error;
  player.Install();
  world().Tick(1.0f / 60.0f);
  eng::Random::Current().Range(0, 20);
  // The divergence text can still be read after the player is uninstalled.
  player.Uninstall();
  EXPECT_EQ(player.divergence(),
            "replay: diverged at frame 1: the game asked rand \"int 0 20\"; the recording (line 2, frame 1) asked "
            "\"int 0 10\"");
  // Logged once, with the same words that divergence() returns.
  EXPECT_EQ(log().Count(eng::LogLevel::Error, player.divergence()), 1);
  // A replay that has left its recording asks the world to quit rather than carry on with answers
  // that no longer fit.
  EXPECT_TRUE(world().quitRequested());
}

// A request is made after frame 1 in both runs. The replay must complete it at the recorded frame
// with the recorded error.
TEST_F(ReplayTest, AnHttpAnswerComesBackAtItsFrameWithoutTheNetwork) {
  // Port 1 on loopback refuses at once: a real answer, from outside, with its error text.
  const std::string url = "http://127.0.0.1:1/switch";
  std::uint64_t doneAt = 0;
  std::string errorText;
  {
    eng::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file(), settings(), eng::JsonValue::Object(), &error)) << error;
    recorder.Install();
    world().Tick(1.0f / 60.0f);
    std::shared_ptr<eng::HttpRequest> r = eng::Http::Current().Get(url, 5);
    r->SetOnComplete([&](eng::HttpRequest& done) {
      doneAt = world().frameCount();
      errorText = done.error();
    });
    // The answer arrives in real time, so the number of frames varies; 600 bounds the wait. One
    // more tick follows whichever way the loop ends.
    for (int i = 0; i < 600 && !r->IsDone(); ++i) world().Tick(1.0f / 60.0f);
    world().Tick(1.0f / 60.0f);
    recorder.Finish(world());
  }
  // doneAt starts at 0, so a value above 1 shows both that the callback ran and that it ran in a
  // later frame than the request.
  ASSERT_GT(doneAt, 1u);
  ASSERT_FALSE(errorText.empty());

  ResetWorld();
  eng::Player player;
  std::string error;
  ASSERT_TRUE(player.Load(file(), &error)) << error;
  player.Install();
  std::uint64_t replayedAt = 0;
  eng::HttpResult result = eng::HttpResult::InProgress;
  std::string replayedError;
  std::shared_ptr<eng::HttpRequest> r;
  while (!player.finished(world())) {
    player.BeforeFrame(world());
    world().Tick(1.0f / 60.0f);
    // Asked at the same point as in the recording, after the first tick; asking at another time
    // would be a divergence.
    if (world().frameCount() == 1) {
      r = eng::Http::Current().Get(url, 5);
      r->SetOnComplete([&](eng::HttpRequest& done) {
        replayedAt = world().frameCount();
        result = done.result();
        replayedError = done.error();
      });
    }
    player.AfterFrame(world());
  }
  EXPECT_TRUE(player.CheckEnd(world())) << player.divergence();
  player.Uninstall();
  // The recorded delay in frames is kept, however quickly the replay itself runs.
  EXPECT_EQ(replayedAt, doneAt);
  EXPECT_EQ(result, eng::HttpResult::ConnectionError);
  EXPECT_EQ(replayedError, errorText);
}

// One damaged recording: a name for the trace, the text with short marks for its common parts, and
// a piece of the error it must give.
struct Broken {
  const char* what;
  const char* text;
  const char* says;
};

TEST_F(ReplayTest, BrokenFilesAreRefusedNamingTheLineAndFrame) {
  // The header carries the running build's version, since a recording from another build is
  // refused for that reason before the damage under test would be reached.
  const std::string head = std::string(R"({"glider-replay":1,"build":")") + eng::Replay::BuildVersion() +
                           R"(","settings":{},"store":[],"options":{}})" + "\n";
  const std::string end = "{\"f\":9,\"k\":\"end\",\"quit\":true}\n";
  const std::vector<Broken> cases = {
      {"empty", "", "x is empty"},
      {"no line end", "{\"glider-replay\":1", "x is cut: line 1 (byte 0) breaks off at byte 18"},
      {"cut in an event", "@{\"f\":3,\"k\":\"in\",\"e\":\"te\",\"id\":0}\n{\"f\":4,\"k\":\"in\",\"e",
       "breaks off at byte"},
      {"frames back", "@{\"f\":5,\"k\":\"in\",\"e\":\"te\",\"id\":0}\n{\"f\":4,\"k\":\"in\",\"e\":\"te\",\"id\":0}\n$",
       "x is damaged: line 3 (byte "},
      {"no frame", "@{\"k\":\"in\",\"e\":\"te\",\"id\":0}\n$", "line 2 (byte "},
      {"unknown kind", "@{\"f\":1,\"k\":\"teleport\"}\n$", "line 2 (byte "},
      {"a key past the keys", "@{\"f\":1,\"k\":\"in\",\"e\":\"kd\",\"id\":999}\n$", "a key event without a known key"},
      {"an answer missing", "@{\"f\":1,\"k\":\"ask\",\"d\":\"java\",\"q\":\"starting\"}\n$", "without its answer"},
      {"broken base64", "@{\"f\":1,\"k\":\"msg\",\"o\":\"a\",\"m\":\"b\",\"t64\":\"%%%\"}\n$", "a message without"},
      {"after the end", "@$$", "x is damaged: line 3 (byte "},
      {"another build", "{\"glider-replay\":1,\"build\":\"0000\",\"settings\":{},\"store\":[]}\n$",
       "x was recorded by build 0000; this is build "},
      {"another version", "{\"glider-replay\":7}\n$", "x has format version 7; this build reads version 1"},
      {"a store entry without type", "{\"glider-replay\":1,\"build\":\"#\",\"settings\":{},\"store\":[{\"k\":\"a\"}]}\n$",
       "store entry 1 is not a key with a type and value"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    // The marks are replaced one character at a time: @ becomes the header, $ the end line, # the
    // build version. None of these characters can appear in a case's text for itself.
    for (const char* p = c.text; *p; ++p) {
      if (*p == '@') text += head;
      else if (*p == '$') text += end;
      else if (*p == '#') text += eng::Replay::BuildVersion();
      else text += *p;
    }
    eng::Player player;
    std::string error;
    // The name "x" is what the messages use in place of a file name, which is why several expected
    // texts begin with it.
    EXPECT_FALSE(player.LoadText(text, "x", &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// A file that stops after a whole line is a session whose game stopped before finishing it: it
// plays to its last recorded frame, with a warning; cut inside a line it is still refused.
TEST_F(ReplayTest, AFileWithoutItsEndLinePlaysToItsLastFrame) {
  const std::string head = std::string(R"({"glider-replay":1,"build":")") + eng::Replay::BuildVersion() +
                           R"(","settings":{},"store":[],"options":{}})" + "\n";
  // The key's number is taken from the enum, so the line stays valid if the keys are renumbered.
  const std::string event = "{\"f\":3,\"k\":\"in\",\"e\":\"kd\",\"id\":" +
                            std::to_string(static_cast<int>(eng::Key::Space)) + "}\n";
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t endFrame;
    const char* says;
  };
  // The end frame is that of the last line read: 3 with the event, and 0 for a header with no
  // events after it.
  const Case cases[] = {
      {"events", head + event, 3, "x ends after line 2 (byte "},
      {"the header alone", head, 0, "x ends after line 1 (byte "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Player player;
    std::string error;
    ASSERT_TRUE(player.LoadText(c.text, "x", &error)) << error;
    EXPECT_TRUE(player.withoutEnd());
    EXPECT_EQ(player.endFrame(), c.endFrame);
    EXPECT_FALSE(player.endedByQuit());
    EXPECT_NE(player.warning().find(c.says), std::string::npos) << player.warning();
    EXPECT_NE(player.warning().find("without its end line: the game stopped before finishing the recording"),
              std::string::npos)
        << player.warning();
  }
  // The same lines with an end line: no warning, so the warning above comes from the missing end
  // alone.
  eng::Player whole;
  std::string error;
  ASSERT_TRUE(whole.LoadText(head + event + "{\"f\":5,\"k\":\"end\",\"quit\":false}\n", "x", &error)) << error;
  EXPECT_FALSE(whole.withoutEnd());
  EXPECT_EQ(whole.warning(), "");
  eng::Player cut;
  // Ten bytes of the event without a line end. The second line starts right after the header, so
  // its byte offset is the header's size.
  EXPECT_FALSE(cut.LoadText(head + event.substr(0, 10), "x", &error));
  EXPECT_NE(error.find("x is cut: line 2 (byte " + std::to_string(head.size()) + ") breaks off at byte"),
            std::string::npos)
      << error;
}

// The lines wait in the recorder's buffer and reach the file at each checkpoint, whole frames only;
// what the file held then plays back on its own to the checkpoint's frame.
TEST_F(ReplayTest, TheFileIsBroughtUpToDateAtEachCheckpoint) {
  std::vector<std::string> seen;
  std::string atCheckpoint;
  {
    eng::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file(), settings(), eng::JsonValue::Object(), &error)) << error;
    recorder.Install();
    // Size of the file before the first frame, the measure for whether anything has been written
    // since.
    const std::size_t header = Text().size();
    EXPECT_GT(header, 0u) << "the header is written at once";
    Input& in = Input::Of(world());
    for (int f = 1; f <= 130; ++f) {
      if (f == 3) in.BeginTouch(0, {100, 200});
      if (f == 50) in.MoveTouch(0, {300, 200});
      if (f == 125) in.EndTouch(0);
      world().Tick(1.0f / 60.0f);
      if (f == 60) eng::Random::Current().Range(0, 1000);
      seen.push_back(Seen());
      recorder.AfterFrame(world());
      // By now two touch events and a random draw have been recorded, yet the file has not grown:
      // they are still in the buffer.
      if (f == 119) {
        EXPECT_EQ(Text().size(), header) << "written before the checkpoint";
      }
      if (f == 120) atCheckpoint = Text();
    }
    ASSERT_FALSE(atCheckpoint.empty());
    // The frames after 120, with the touch's end at 125, are waiting in the buffer again.
    EXPECT_EQ(Text(), atCheckpoint) << "written after the checkpoint";
    EXPECT_EQ(atCheckpoint.back(), '\n');
    // Finds the start of the last line. The search begins at size - 2 to step over the final line
    // end, stops at the one before it, and + 1 moves to the first character after that.
    const std::string last = atCheckpoint.substr(atCheckpoint.rfind('\n', atCheckpoint.size() - 2) + 1);
    EXPECT_TRUE(last.starts_with(R"({"f":120,"k":"state",)")) << last;
    recorder.Finish(world());
    EXPECT_NE(Text().find(R"("k":"end")"), std::string::npos);
  }
  ResetWorld();
  eng::Player player;
  std::string error;
  // Loaded from the text held at the checkpoint, not from the file, which Finish has completed
  // since.
  ASSERT_TRUE(player.LoadText(atCheckpoint, "s.replay", &error)) << error;
  EXPECT_TRUE(player.withoutEnd());
  EXPECT_EQ(player.endFrame(), 120u);
  player.Install();
  std::vector<std::string> replayed;
  while (!player.finished(world())) {
    player.BeforeFrame(world());
    world().Tick(1.0f / 60.0f);
    replayed.push_back(Seen());
    player.AfterFrame(world());
  }
  EXPECT_TRUE(player.CheckEnd(world())) << player.divergence();
  player.Uninstall();
  // The recorded run went on to frame 130; what the file held at the checkpoint stops at 120, so
  // the last ten frames are cut off before comparing.
  seen.resize(120);
  EXPECT_EQ(replayed, seen);
}

// A signal that ends the process first writes the whole frames buffered: the file stops after a
// whole line and plays back to the last frame recorded.
TEST_F(ReplayTest, AFatalSignalWritesTheWholeFramesBuffered) {
  // Both ways of ending are tried: a signal raised directly, and the one that std::abort sends.
  for (const int sig : {SIGTERM, SIGABRT}) {
    SCOPED_TRACE(sig);
    // Removes the file of the previous round, so that its contents cannot pass for this round's.
    std::filesystem::remove(file());
    // Output still buffered would be copied into the child by fork and could be printed twice.
    std::fflush(nullptr);
    // The signal has to end a process, so the recording runs in a child and the parent looks at
    // what is left behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      eng::Recorder recorder;
      std::string error;
      // The child leaves through _exit, so it never returns into the test runner or runs its exit
      // handlers. The codes 90 and 91 show up in the parent as an ordinary exit, which fails
      // WIFSIGNALED.
      if (!recorder.Open(file(), settings(), eng::JsonValue::Object(), &error)) _exit(90);
      recorder.Install();
      // Fifty frames stay below the checkpoint at 120, so the events reach the file through the
      // signal alone.
      for (int f = 1; f <= 50; ++f) {
        if (f == 10) Input::Of(world()).PressKey(eng::Key::Space);
        world().Tick(1.0f / 60.0f);
        if (f == 30) eng::Random::Current().Range(0, 1000);
        recorder.AfterFrame(world());
      }
      // In the middle of frame 51: its lines are not whole frames yet.
      world().Tick(1.0f / 60.0f);
      // The range 0 to 7 is used nowhere else here, which lets the parent search for it to tell
      // whether the unfinished frame was written.
      eng::Random::Current().Range(0, 7);
      if (sig == SIGABRT) std::abort();
      raise(sig);
      _exit(91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The process must still end by the signal it was sent: writing the buffer may not turn it
    // into a normal exit or another signal.
    EXPECT_EQ(WTERMSIG(status), sig);
    const std::string text = Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The key was pressed before the tenth tick, when the frame count was still 9, so it is filed
    // under 9. The draw came after tick 30 and is filed under 30.
    EXPECT_NE(text.find(R"({"f":9,"k":"in","e":"kd")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"({"f":30,"k":"ask","d":"rand","q":"int 0 1000")"), std::string::npos) << text;
    EXPECT_EQ(text.find("int 0 7"), std::string::npos) << "a frame not finished";
    eng::Player player;
    std::string error;
    ASSERT_TRUE(player.LoadText(text, "s.replay", &error)) << error;
    EXPECT_TRUE(player.withoutEnd());
    // Frames 31 to 50 brought no lines of their own, so the last frame the file knows of is 30.
    EXPECT_EQ(player.endFrame(), 30u);
  }
}

// FillStore refuses a store that is not empty and leaves it as it was, so starting a replay cannot
// overwrite a player's progress.
TEST_F(ReplayTest, AReplayNeverWritesIntoAStoreThatHoldsEntries) {
  {
    eng::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file(), settings(), eng::JsonValue::Object(), &error)) << error;
    // Finished without a single tick: a recording with no frames still loads.
    recorder.Finish(world());
  }
  eng::Player player;
  std::string error;
  ASSERT_TRUE(player.Load(file(), &error)) << error;
  settings().SetString("progress", "kept");
  EXPECT_FALSE(player.FillStore(settings(), &error));
  EXPECT_NE(error.find("already holds entries"), std::string::npos) << error;
  // The refusal comes before any writing, so the entry keeps its value.
  EXPECT_EQ(settings().GetString("progress"), "kept");
}

}  // namespace
