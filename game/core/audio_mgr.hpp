#pragma once
// Plays sound clips on pooled sources (at most eight at a time) and returns each source to the pool
// once its clip has played out.
//
//   SingletonMono<AudioMgr>::Instance()->PlayClip(clip, plane->object()->position(), false);
//
// The pool is class-wide and lives for the process; its sources are kept across scene loads. Each
// one-shot source is released by a routine on the manager's object, so the routines end with the
// manager (a source whose routine ended that way stays in use). Main thread only.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "game/core/component_pool.hpp"
#include "game/core/singleton_mono.hpp"

enum class AudioPlayType : std::int32_t {
  OneShot = 0,
  Loop = 1,
};

class AudioMgr : public SingletonMono<AudioMgr> {
 public:
  static constexpr const char* kTypeName = "AudioMgr";
  static constexpr int kPoolCapacity = 8;

  // The pool of sources, made on first use from a template object "Audio" in the current scene.
  static ComponentPool<eng::AudioSource>& Pool();

  // Plays `_clip` on a pooled source placed at the world position `_position`; an absent clip is
  // ignored. A looping source is never returned to the pool.
  void PlayClip(const eng::AudioClipPtr& _clip, const glm::vec3& _position, bool _isLoop);
  void PlayClip(const eng::AudioClipPtr& _clip, bool _isLoop) { PlayClip(_clip, glm::vec3(0.0f), _isLoop); }
  // Plays nothing: sounds attached to a moving object are not supported.
  void PlayClip(const eng::AudioClipPtr& _clip, eng::SceneObject* _transform, bool _isLoop);
  // Plays `_clip` once, but only on a source that is not busy; a busy source stays acquired.
  void PlayOneShot(const eng::AudioClipPtr& _clip);

  // Forgets the pool, so the next use makes a new one. The pool's sources belong to one world: a new
  // world (each test makes one) must not be handed the dead references of the last.
  static void ResetPool();

 private:
  // Waits the length of the source's clip, then stops the source and returns it to the pool.
  eng::Routine Release(eng::Ref<eng::AudioSource> _audio);

  inline static ComponentPool<eng::AudioSource>* pool = nullptr;
};
