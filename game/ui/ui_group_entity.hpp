#pragma once
// A window group: a behaviour on a scene object that also carries the group's canvas. At creation
// the group registers itself and every window below it with UIMgr, hides them all, shows itself
// with the windows of OpenWindowArr, draws at sorting order Priority() x 100 and is kept across
// scene loads. A later object of an already registered group class removes itself (with its
// windows) before any of them runs a hook, so the first group stays in charge.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

class UIWindowEntity;

class UIGroupEntity : public eng::Behaviour {
 public:
  std::int32_t priority = 0;
  // Every window on the group's object and below it, inactive ones included, in hierarchy order;
  // filled by OnInit.
  std::vector<eng::Ref<UIWindowEntity>> windowArr;
  // The windows shown whenever the group is shown; entries may be empty.
  std::vector<eng::Ref<UIWindowEntity>> OpenWindowArr;
  bool visible = false;

  virtual std::int32_t Priority() const { return priority; }
  virtual void OnInit();
  virtual void OnShow();
  // Hides the group and deactivates every window at once, without hide animations.
  virtual void OnHide();

  bool Visible() const { return visible; }
  // Stores the flag and activates or deactivates the group's object, every time.
  void SetVisible(bool value);

 protected:
  // Creation handler: registration, sorting order, kept across loads.
  void Created() override;
  // Destruction handler: the group's windows leave the registry (the group's own entry stays).
  void Destroyed() override;
};
