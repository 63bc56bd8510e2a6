#pragma once
// Switches a scene between its web-only and Android-only objects. The game ships only Android
// builds, so the Android look is applied unconditionally when the object is created.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"

class PlatformMono : public eng::Behaviour {
 public:
  eng::Ref<eng::SceneObject> WebGLGO;    // shown only in web builds; may be empty
  eng::Ref<eng::SceneObject> AndroidGO;  // shown only in Android builds; may be empty

  // Hides the web object, then shows the Android object (each only when set).
  void PlatformSet();

 protected:
  void Created() override { PlatformSet(); }
};
