// The audio manager's pool of eight sources: one-shot release, the takeover of the oldest source,
// looping sources kept, and the overload that plays nothing.
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/testing/fixture.hpp"
#include "game/core/audio_mgr.hpp"

namespace {

class AudioMgrTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AudioMgr::ResetPool();
    BuildScene([](eng::Scene&) {});
    mgr = AudioMgr::Instance();
  }

  static ComponentPool<eng::AudioSource>& pool() { return ComponentPool<eng::AudioSource>::pool(); }

  // The source now holding the clip named `name`, or null.
  eng::AudioSource* Holding(const std::string& name) {
    for (const auto& s : pool().AcquiredQueue())
      if (s && s->clip() && s->clip()->name() == name) return s.get();
    return nullptr;
  }

  AudioMgr* mgr = nullptr;
};

TEST_F(AudioMgrTest, OneShotPlaysAtThePositionAndReturnsItsSource) {
  mgr->PlayClip(eng::AudioClip::Silent("Chime", 0.5f), glm::vec3(1.0f, 2.0f, 3.0f), false);
  ASSERT_NE(world().FindByName("Audio"), nullptr);  // the template the pool copies
  eng::AudioSource* source = Holding("Chime");
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(source->loop());
  EXPECT_EQ(source->object()->position(), glm::vec3(1.0f, 2.0f, 3.0f));
  TickFor(0.45f);
  EXPECT_TRUE(source->isPlaying());
  TickFor(0.1f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->object()->activeSelf());
  EXPECT_EQ(pool().CurrentCount(), 1);
  EXPECT_TRUE(pool().AcquiredQueue().empty());
}

TEST_F(AudioMgrTest, TheNinthSoundTakesOverTheFirstSourceAndIsCutShort) {
  mgr->PlayClip(eng::AudioClip::Silent("Sound1", 1.0f), glm::vec3(0.0f), false);
  eng::AudioSource* first = Holding("Sound1");
  for (int i = 2; i <= 8; ++i) mgr->PlayClip(eng::AudioClip::Silent("Sound" + std::to_string(i), 3.0f), false);
  EXPECT_EQ(pool().CreatedCount(), 8);
  EXPECT_EQ(log().Count("当前池子内对象数量大于最大容量 -- 取最先进入的物体"), 0);
  Tick();
  mgr->PlayClip(eng::AudioClip::Silent("Sound9", 3.0f), false);
  EXPECT_EQ(log().Count("当前池子内对象数量大于最大容量 -- 取最先进入的物体"), 1);
  EXPECT_EQ(pool().CreatedCount(), 8);
  EXPECT_EQ(Holding("Sound9"), first);
  EXPECT_TRUE(first->isPlaying());

  // The first sound's release still comes after its own 1 s: it stops the ninth and frees the source.
  TickFor(0.95f);
  EXPECT_TRUE(first->isPlaying());
  TickFor(0.1f);
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FALSE(first->object()->activeSelf());
  EXPECT_EQ(pool().CurrentCount(), 1);
  for (int i = 2; i <= 8; ++i) EXPECT_TRUE(Holding("Sound" + std::to_string(i))->isPlaying()) << i;
}

TEST_F(AudioMgrTest, LoopingSourcesStayOutOfThePool) {
  mgr->PlayClip(eng::AudioClip::Silent("Engine", 0.5f), true);
  eng::AudioSource* source = Holding("Engine");
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->loop());
  TickFor(5.0f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(pool().CurrentCount(), 0);
  EXPECT_EQ(pool().AcquiredQueue().size(), 1u);
}

TEST_F(AudioMgrTest, NothingPlaysWithoutAClipOrOnATransform) {
  mgr->PlayClip(nullptr, glm::vec3(0.0f), false);
  mgr->PlayClip(eng::AudioClip::Silent("Attached", 1.0f), world().FindByName("AudioMgr"), false);
  EXPECT_EQ(world().FindByName("Audio"), nullptr);  // the pool was never even needed
  EXPECT_EQ(pool().CreatedCount(), 0);
}

TEST_F(AudioMgrTest, PlayOneShotReturnsItsSource) {
  mgr->PlayOneShot(eng::AudioClip::Silent("Click", 0.3f));
  EXPECT_TRUE(Holding("Click")->isPlaying());
  TickFor(0.35f);
  EXPECT_EQ(pool().CurrentCount(), 1);
}

}  // namespace
