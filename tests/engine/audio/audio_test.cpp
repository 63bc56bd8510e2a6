// Sound sources keep game time exactly: a clip plays for its length at the frame deltas, loops,
// stops, and changes clip; the backend hears the same.
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::AudioClip;
using eng::AudioSource;
using eng::NullAudioBackend;
using eng::SceneObject;
using Kind = NullAudioBackend::EventKind;

class AudioTest : public eng::testing::WorldTest {
 protected:
  AudioSource* MakeSource(eng::AudioClipPtr clip) {
    return SceneObject::Create("Audio")->AddComponent<AudioSource>(std::move(clip));
  }
  NullAudioBackend& backend() {
    return dynamic_cast<NullAudioBackend&>(world().GetSystem<eng::AudioSystem>().backend());
  }
};

TEST_F(AudioTest, PlaysForItsClipLengthAtFixedDeltasThenStops) {
  struct Case {
    float length, delta;
    int frames;  // frames after Play at whose start the clip has played out
  };
  const Case cases[] = {{1.0f, 0.1f, 10}, {0.5f, 1.0f / 60.0f, 30}, {1.0f, 0.02f, 50}, {0.25f, 0.1f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    AudioSource* s = MakeSource(AudioClip::Silent("beep", c.length));
    Tick(1, c.delta);
    s->Play();
    Tick(c.frames - 1, c.delta);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), (c.frames - 1) * c.delta, 1e-4);
    ASSERT_NE(backend().Find(s->id()), nullptr);
    EXPECT_NEAR(backend().Find(s->id())->time, s->time(), 1e-9);
    Tick(1, c.delta);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0);
    EXPECT_EQ(backend().Find(s->id()), nullptr);
    world().Destroy(s->object());
    Tick(1, c.delta);
  }
}

// Played from a hook, a routine that waits the clip's length finds it just finished.
class Player : public eng::Behaviour {
 public:
  AudioSource* source = nullptr;
  std::vector<bool> playingWhenWoken;
  void FirstFrame() override {
    source->Play();
    StartRoutine(Release());
  }
  eng::Routine Release() {
    co_await eng::WaitSeconds{source->clip()->length() - 0.05f};
    playingWhenWoken.push_back(source->isPlaying());
    co_await eng::WaitSeconds{0.05f};
    playingWhenWoken.push_back(source->isPlaying());
  }
};

TEST_F(AudioTest, EndsExactlyWhenARoutineWaitingItsLengthWakes) {
  AudioSource* s = MakeSource(AudioClip::Silent("launch", 0.7f));
  auto* p = s->object()->AddComponent<Player>();
  p->source = s;
  TickFor(1.0f, 0.05f);
  EXPECT_EQ(p->playingWhenWoken, (std::vector<bool>{true, false}));
}

TEST_F(AudioTest, LoopingKeepsPlayingUntilTheLoopIsTurnedOff) {
  AudioSource* s = MakeSource(AudioClip::Silent("engine", 0.25f));
  s->Play();
  s->SetLoop(true);  // set after Play, as the sound manager does
  Tick(21, 0.1f);    // 2.1 s: eight and a bit passes
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 1e-4);
  s->SetLoop(false);
  Tick(1, 0.1f);
  EXPECT_TRUE(s->isPlaying());  // the current pass finishes
  Tick(1, 0.1f);
  EXPECT_FALSE(s->isPlaying());
  // The backend heard one start and one stop, none for the passes in between.
  const auto& events = backend().events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Start);
  EXPECT_EQ(events[1].kind, Kind::Stop);
  EXPECT_EQ(events[1].clip, "engine");
  EXPECT_NEAR(events[1].time, 0.2, 1e-4);  // the last position it was told
}

TEST_F(AudioTest, StopSeekDeactivationAndPlayOnEnable) {
  AudioSource* s = MakeSource(AudioClip::Silent("crash", 1.0f));
  s->Play();
  Tick(3, 0.1f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0);
  EXPECT_EQ(backend().playingCount(), 0u);

  // Seeking: a playing source goes on from the new position, and the backend restarts there.
  s->Play();
  Tick(2, 0.1f);
  s->SetTime(0.8);
  EXPECT_EQ(backend().events().back().time, 0.8);
  Tick(1, 0.1f);
  EXPECT_TRUE(s->isPlaying());
  Tick(1, 0.1f);
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  s->object()->SetActive(false);  // a pooled source going back to its pool
  EXPECT_FALSE(s->isPlaying());
  s->Play();  // refused while inactive
  EXPECT_TRUE(log().Contains("AudioSource on Audio: cannot play while inactive or disabled"));
  s->object()->SetActive(true);
  EXPECT_FALSE(s->isPlaying());  // no resume

  s->playOnEnable = true;
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());

  s->SetClip(nullptr);
  s->Play();
  EXPECT_TRUE(log().Contains("AudioSource on Audio: no clip to play"));
  EXPECT_EQ(backend().playingCount(), 0u);
}

TEST_F(AudioTest, ReplacingTheClipWhilePlayingStopsAndTheNewClipKeepsItsOwnLength) {
  auto shortClip = AudioClip::Silent("short", 0.3f);
  auto longClip = AudioClip::Silent("long", 1.0f);
  AudioSource* s = MakeSource(shortClip);
  s->Play();
  Tick(2, 0.1f);
  s->SetClip(longClip);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0);
  s->Play();
  Tick(9, 0.1f);  // well past the old clip's end
  EXPECT_TRUE(s->isPlaying());
  Tick(1, 0.1f);
  EXPECT_FALSE(s->isPlaying());

  // Taking over a playing source (the ninth sound of a full pool): play restarts from 0.
  s->SetClip(shortClip);
  s->Play();
  Tick(2, 0.1f);
  s->SetClip(shortClip);  // the same clip changes nothing
  s->Play();
  Tick(2, 0.1f);
  EXPECT_TRUE(s->isPlaying());
  Tick(1, 0.1f);
  EXPECT_FALSE(s->isPlaying());

  const std::vector<std::string> names = [&] {
    std::vector<std::string> out;
    for (const auto& e : backend().events()) out.push_back((e.kind == Kind::Start ? "start " : "stop ") + e.clip);
    return out;
  }();
  EXPECT_EQ(names, (std::vector<std::string>{"start short", "stop short", "start long", "stop long", "start short",
                                             "start short", "stop short"}));
}

TEST_F(AudioTest, SynthesisedClipsAndBadArguments) {
  auto tone = AudioClip::Tone("upgrade", 0.5f, 880.0f, 0.4f);
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->samples().size(), 22050u);
  EXPECT_FLOAT_EQ(tone->length(), 0.5f);
  float peak = 0.0f;
  for (float v : tone->samples()) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.4f, 1e-3f);
  EXPECT_EQ(tone->samples().front(), 0.0f);  // faded in: no click

  auto crash = AudioClip::Noise("crash", 0.4f, 0.8f, 7);
  ASSERT_TRUE(crash);
  EXPECT_EQ(crash->samples(), AudioClip::Noise("again", 0.4f, 0.8f, 7)->samples());  // deterministic
  EXPECT_LT(std::fabs(crash->samples().back()), 1e-3f);  // decays to silence

  auto jingle = AudioClip::Sequence("jingle", {tone, AudioClip::Sweep("up", 0.25f, 440.0f, 1320.0f)});
  ASSERT_TRUE(jingle);
  EXPECT_FLOAT_EQ(jingle->length(), 0.75f);

  EXPECT_FALSE(AudioClip::Tone("t", 0.0f, 440.0f));
  EXPECT_FALSE(AudioClip::Tone("t", 1.0f, 30000.0f));
  EXPECT_FALSE(AudioClip::Sweep("t", 1.0f, 440.0f, NAN));
  EXPECT_FALSE(AudioClip::Sequence("t", {tone, AudioClip::Silent("quiet", 1.0f)}));
  EXPECT_EQ(log().texts(eng::LogLevel::Error),
            (std::vector<std::string>{"AudioClip t: length must be above 0 s and at most 600 s",
                                      "AudioClip t: frequency must be above 0 Hz and below 22050 Hz",
                                      "AudioClip t: frequency must be above 0 Hz and below 22050 Hz",
                                      "AudioClip t: every part of a sequence needs samples at the same sample rate"}));
}

}  // namespace
