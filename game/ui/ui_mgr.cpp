/*
 * Keeps the registries that lead from a concrete class to its one live window or group. A group's
 * registration runs its OnInit, which registers the windows below it and then shows the group, so
 * by then those windows can be found by class. A reference to a destroyed object tests empty, so
 * lookups report it as missing and a newcomer may take its slot.
 */
#include "game/ui/ui_mgr.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect.hpp"
#include "game/ui/type_name.hpp"

UIMgr::WindowDict& UIMgr::windowDict() {
  // A function-local static is built on the first call, so static initialization order does not
  // matter.
  static WindowDict dict;
  return dict;
}

UIMgr::GroupDict& UIMgr::groupDict() {
  static GroupDict dict;
  return dict;
}

eng::Ref<eng::SceneObject>& UIMgr::rootCanvas() {
  static eng::Ref<eng::SceneObject> canvas;
  return canvas;
}

namespace {
void ReportMissing(const std::type_info& type) { eng::Log::Info("当前不包含 " + ClassName(type)); }
}  // namespace

UIWindowEntity* UIMgr::FindWindow(const std::type_info& type) {
  auto it = windowDict().find(type);
  if (it == windowDict().end() || !it->second) {
    ReportMissing(type);
    return nullptr;
  }
  return it->second.get();
}

UIGroupEntity* UIMgr::FindGroup(const std::type_info& type) {
  auto it = groupDict().find(type);
  if (it == groupDict().end() || !it->second) {
    ReportMissing(type);
    return nullptr;
  }
  return it->second.get();
}

bool UIMgr::TryRegisterGroupThis(UIGroupEntity* _group) {
  if (!_group) return false;
  // Dereferencing gives the dynamic type, so a MenuGroup passed as a UIGroupEntity still gets its
  // own slot.
  eng::Ref<UIGroupEntity>& entry = groupDict()[typeid(*_group)];
  if (entry) return false;
  // Stored before OnInit, so a lookup or second registration made from inside it finds the slot
  // taken.
  entry = _group;
  _group->OnInit();
  return true;
}

bool UIMgr::TryRegisterWindow(UIWindowEntity* _window) {
  if (!_window) return false;
  eng::Ref<UIWindowEntity>& entry = windowDict()[typeid(*_window)];
  // A second window of the same class stays out, and lookups keep reaching the first.
  if (entry) return false;
  entry = _window;
  _window->OnInit();
  return true;
}

void UIMgr::UnRegisterWindow(UIWindowEntity* _window) {
  if (_window) windowDict().erase(typeid(*_window));
}

eng::SceneObject* UIMgr::RootCanvas() {
  eng::Ref<eng::SceneObject>& canvas = rootCanvas();
  // Also true after the earlier canvas object was destroyed, in which case a new one is made.
  if (!canvas) {
    eng::SceneObject* object = eng::SceneObject::Create("RootCanvas");
    object->AddComponent<eng::UiRect>();
    object->AddComponent<eng::Canvas>();
    eng::World::Current().KeepAcrossLoads(object);
    canvas = object;
  }
  return canvas.get();
}
