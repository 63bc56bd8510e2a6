/*
 * Takes a window through opening and hiding, with the visible flag tied to the object's
 * activation. Opening activates the object first and then plays the animation. Hiding with a
 * machine runs the other way round: the animation plays first, and OnHideFinish deactivates the
 * object when the closing hook reports back.
 */
#include "game/ui/ui_window_entity.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/ui/type_name.hpp"
#include "game/ui/ui_group_entity.hpp"

std::string UIWindowEntity::WindowName() const { return object() ? object()->name() : std::string(); }

void UIWindowEntity::SetWindowName(std::string name) {
  if (object()) object()->SetName(std::move(name));
}

UIGroupEntity* UIWindowEntity::CurrentGroup() const { return currentGroup.get(); }

void UIWindowEntity::SetCurrentGroup(UIGroupEntity* group) { currentGroup = group; }

void UIWindowEntity::SetVisible(bool value) {
  if (value == visible) return;
  // Set before the activation, because activating can run OnShow, which calls SetVisible(true)
  // again; the nested call then stops at the check above.
  visible = value;
  if (object()) object()->SetActive(value);
}

void UIWindowEntity::OnInit() {
  if (!anim) anim = GetComponent<eng::AnimMachine>();
  // The object's own flag: a window below a hidden group still counts as visible in it.
  if (object()) visible = object()->activeSelf();
}

void UIWindowEntity::OnShow() {
  SetVisible(true);
  OnOpenAnimation();
}

void UIWindowEntity::OnOpenAnimation() {
  if (!anim) return;
  // OnEnterEmpty switched the machine off after the last transition, so it has to be enabled
  // before it can play.
  anim->SetEnabled(true);
  anim->Play("OnShow");
  // Does nothing after OnShow, which has already set the flag; it matters when this method is
  // called on its own.
  SetVisible(true);
}

void UIWindowEntity::OnHide() { OnHideAnimation(); }

void UIWindowEntity::OnHideAnimation() {
  if (!anim) {
    SetVisible(false);
    return;
  }
  // Stays visible until the machine reaches the state carrying OnUIClose.
  anim->SetEnabled(true);
  anim->Play("OnHide");
}

void UIWindowEntity::OnEnterEmpty() {
  if (anim) anim->SetEnabled(false);
}

void UIWindowEntity::OnHideFinish() { SetVisible(false); }

void UIWindowEntity::AnimReset() {
  if (anim) {
    eng::Log::Info(ClassName(typeid(*this)) + "_Anim_已经初始化");
    return;
  }
  if (!object()) return;
  eng::AnimMachine* machine = GetComponent<eng::AnimMachine>();
  if (!machine) machine = object()->AddComponent<eng::AnimMachine>();
  anim = machine;
}
