// The desktop's sound: the mixer's samples for voices handed over by the audio system, and the
// SDL backend with and without a device.
#include <vector>

#include "engine/desktop/audio_mixer.hpp"
#include "engine/desktop/sdl_audio_backend.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/testing/virtual_display.hpp"

namespace {

using eng::AudioClip;
using eng::AudioMixer;
using eng::Voice;

constexpr int kRate = 1000;  // one sample per millisecond keeps the expected values readable

// Sample i of the ramp is i / 1000: what is heard tells where in the clip the voice is.
eng::AudioClipPtr Ramp(int samples) {
  std::vector<float> s(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(i) / 1000.0f;
  return AudioClip::FromSamples("ramp", std::move(s), kRate);
}

Voice VoiceOf(std::uint64_t id, eng::AudioClipPtr clip, double time, bool loop = false, float volume = 1.0f) {
  Voice v;
  v.id = id;
  v.clip = std::move(clip);
  v.time = time;
  v.loop = loop;
  v.volume = volume;
  return v;
}

std::vector<float> Mix(AudioMixer& m, std::size_t frames) {
  std::vector<float> out(frames, -9.0f);
  m.Mix(out.data(), frames);
  return out;
}

// Positions are seconds times the rate, in doubles: allow for their last bit.
void ExpectSamples(const std::vector<float>& got, const std::vector<float>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6f) << "sample " << i;
}

TEST(AudioMixerTest, PlaysFromTheStartTimeAtItsVolumeLoopsAndFallsSilentAtTheEnd) {
  AudioMixer mixer(kRate);
  const auto clip = Ramp(10);
  mixer.Start(VoiceOf(1, clip, 0.004, false, 0.5f));  // 4 ms in: sample 4
  ExpectSamples(Mix(mixer, 8), {0.002f, 0.0025f, 0.003f, 0.0035f, 0.004f, 0.0045f, 0, 0});
  ExpectSamples(Mix(mixer, 2), {0, 0});
  EXPECT_EQ(mixer.voiceCount(), 1u);  // played out, stopped by the system at its own time

  mixer.Start(VoiceOf(1, clip, 0.007, true));  // restarting the same voice, looping now
  ExpectSamples(Mix(mixer, 5), {0.007f, 0.008f, 0.009f, 0.0f, 0.001f});
  mixer.Stop(1);
  mixer.Stop(42);  // unknown: ignored
  EXPECT_EQ(mixer.voiceCount(), 0u);
  ExpectSamples(Mix(mixer, 2), {0, 0});
}

TEST(AudioMixerTest, VoicesAddUpClampedAndFollowOnlyARealSeek) {
  AudioMixer mixer(kRate);
  std::vector<float> loud(2000, 0.8f);
  mixer.Start(VoiceOf(1, AudioClip::FromSamples("a", loud, kRate), 0.0));
  mixer.Start(VoiceOf(2, AudioClip::FromSamples("b", loud, kRate), 0.0));
  ExpectSamples(Mix(mixer, 2), {1.0f, 1.0f});
  mixer.Stop(2);

  const auto ramp = Ramp(1000);
  mixer.Start(VoiceOf(3, ramp, 0.0));
  mixer.Stop(1);
  Mix(mixer, 100);  // now at sample 100
  // Frame jitter (the system thinks 0.11 s) is no reason to jump...
  mixer.Update(VoiceOf(3, ramp, 0.11));
  EXPECT_NEAR(Mix(mixer, 1)[0], 0.100f, 1e-6f);
  // ...a seek (SetTime to 0.6 s) is.
  mixer.Update(VoiceOf(3, ramp, 0.6, false, 0.5f));
  EXPECT_NEAR(Mix(mixer, 1)[0], 0.3f, 1e-6f);
}

TEST(AudioMixerTest, ClipsAtAnotherRateAreResampled) {
  AudioMixer mixer(2 * kRate);
  mixer.Start(VoiceOf(1, Ramp(10), 0.0));
  const std::vector<float> out = Mix(mixer, 4);
  ExpectSamples(out, {0.0f, 0.0005f, 0.001f, 0.0015f});  // half-way points between the samples
}

using SdlAudioTest = eng::testing::WorldTest;

TEST_F(SdlAudioTest, WithoutADeviceWarnsOnceAndStaysSilent) {
  struct Case {
    const char* driver;
    bool device;
  };
  for (const Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
    SCOPED_TRACE(c.driver);
    log().Clear();
    desktoptest::ScopedEnv env("SDL_AUDIODRIVER", c.driver);
    eng::SdlAudioBackend backend;
    EXPECT_EQ(backend.hasDevice(), c.device);
    EXPECT_EQ(log().texts(eng::LogLevel::Warning).size(), c.device ? 0u : 1u);
    backend.Start(VoiceOf(7, AudioClip::Tone("beep", 0.2f, 440.0f), 0.0));
    backend.Update(VoiceOf(7, AudioClip::Tone("beep", 0.2f, 440.0f), 0.05));
    EXPECT_EQ(backend.mixer().voiceCount(), c.device ? 1u : 0u);
    backend.Stop(7);
    EXPECT_EQ(backend.mixer().voiceCount(), 0u);
  }
}

}  // namespace
