#pragma once
// A screen of the game: a behaviour on the window's scene object, opened and closed by class
// through UIMgr and registered by the window group above it.
//
// Visible and the object's active flag change together. With an animation machine, opening plays
// its state "OnShow" and closing plays "OnHide"; the machine's hook states (OnUIOpen, OnUIClose,
// OnUIEmpty) report back through OnOpenFinish, OnHideFinish and OnEnterEmpty, and the machine is
// switched off again in its idle state, so it runs only during a transition. Without a machine a
// window opens and closes at once.
//
// The creation hook runs OnInit and the activation hook runs OnShow; a derived window may replace
// either with its own that does not call the base. Opening a hidden window therefore runs OnShow
// twice: setting Visible activates the object, whose activation runs OnShow, and then the outer
// OnShow goes on. Main thread only.
#include <string>

#include "engine/anim/anim.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

class UIGroupEntity;

class UIWindowEntity : public eng::Behaviour {
 public:
  // The window's animation machine; may be empty. Found on the window's object by OnInit or
  // AnimReset when not set.
  eng::Ref<eng::AnimMachine> anim;
  // The group that registered the window.
  eng::Ref<UIGroupEntity> currentGroup;
  bool operable = false;  // nothing reads it
  bool visible = false;

  // The name of the window's scene object.
  std::string WindowName() const;
  void SetWindowName(std::string name);
  UIGroupEntity* CurrentGroup() const;
  void SetCurrentGroup(UIGroupEntity* group);
  bool Operable() const { return operable; }
  void SetOperable(bool value) { operable = value; }
  bool Visible() const { return visible; }
  // A change of the flag activates or deactivates the window's object; an equal value does nothing.
  void SetVisible(bool value);

  virtual void OnInit();
  virtual void OnRecycle() {}
  virtual void OnShow();
  virtual void OnOpenAnimation();
  virtual void OnOpenFinish() {}
  virtual void OnHide();
  virtual void OnHideAnimation();
  virtual void OnEnterEmpty();
  virtual void OnHideFinish();
  // Not called by anything in the game; kept for windows that want them.
  virtual void OnPause() {}
  virtual void OnResume() {}
  virtual void OnCoverd() {}
  virtual void OnUncoverd() {}
  virtual void OnFocus() {}
  virtual void OnDefocus() {}
  virtual void OnDeepChange(int _uiGroupDeep, int _depthInUIGroup) {
    (void)_uiGroupDeep;
    (void)_depthInUIGroup;
  }
  virtual void OnUpdate() {}

  // Takes the machine on the window's object (adding one when there is none), unless the window
  // already has one: that is logged and nothing changes.
  void AnimReset();
  // The editor command of the same purpose.
  void HM_Reset() { AnimReset(); }

 protected:
  // Creation handler (the object's first activation): OnInit.
  void Created() override { OnInit(); }
  // Activation handler (every activation): OnShow.
  void Enabled() override { OnShow(); }
};
