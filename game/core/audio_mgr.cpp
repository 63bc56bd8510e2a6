/*
 * Plays clips on sources borrowed from a shared pool. Pool creates the template source on first
 * use; the play methods acquire a source and, for a clip that does not loop, start the Release
 * routine that gives it back.
 */
#include "game/core/audio_mgr.hpp"

#include <memory>

ComponentPool<eng::AudioSource>& AudioMgr::Pool() {
  if (!pool) {
    eng::SceneObject* holder = eng::SceneObject::Create("Audio");
    eng::AudioSource* source = holder->AddComponent<eng::AudioSource>();
    pool = &ComponentPool<eng::AudioSource>::CreatePool(source, kPoolCapacity);
  }
  return *pool;
}

void AudioMgr::ResetPool() {
  // The class-wide pool object is rebuilt in place: its lists and its count of made sources start over.
  ComponentPool<eng::AudioSource>& shared = ComponentPool<eng::AudioSource>::pool();
  // Rebuilding at the same address keeps references to the pool object usable; the capacity of 10
  // lasts until Pool calls CreatePool with kPoolCapacity.
  std::destroy_at(&shared);
  std::construct_at(&shared, 10);
  pool = nullptr;
}

void AudioMgr::PlayClip(const eng::AudioClipPtr& _clip, const glm::vec3& _position, bool _isLoop) {
  if (!_clip) return;
  eng::AudioSource* source = Pool().Acquire(AcquireTypeWhenOverflow::AcquirePrev);
  if (!source) return;
  source->object()->SetPosition(_position);
  source->SetClip(_clip);
  source->Play();
  source->SetLoop(_isLoop);
  if (!_isLoop) StartRoutine(Release(eng::Ref<eng::AudioSource>(source)));
}

void AudioMgr::PlayClip(const eng::AudioClipPtr&, eng::SceneObject*, bool) {}

void AudioMgr::PlayOneShot(const eng::AudioClipPtr& _clip) {
  eng::AudioSource* source = Pool().Acquire(AcquireTypeWhenOverflow::AcquirePrev);
  if (!source || source->isPlaying()) return;
  source->SetClip(_clip);
  source->Play();
  StartRoutine(Release(eng::Ref<eng::AudioSource>(source)));
}

// Holds a Ref, not a raw pointer, because the source may be destroyed during the wait. The length
// is read beforehand, and is 0 without a source or clip.
eng::Routine AudioMgr::Release(eng::Ref<eng::AudioSource> _audio) {
  const float seconds = _audio && _audio->clip() ? _audio->clip()->length() : 0.0f;
  co_await eng::WaitSeconds{seconds};
  if (!_audio) co_return;  // destroyed meanwhile (the pool replaces empty entries)
  _audio->Stop();
  Pool().Release(_audio.get());
}
