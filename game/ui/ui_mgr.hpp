#pragma once
// The window manager: two class-wide registries, one window and one group per concrete class, and
// opening and closing by class alone.
//
//   UIMgr::OpenWnd<PauseWnd>();      // the registered PauseWnd's OnShow
//   UIMgr::CloseWnd<FlyWnd>();       // its OnHide (the hide animation, if it has a machine)
//   UIMgr::OpenGroup<InGameGroup>();
//
// Lookups match the exact class: asking for a base class finds nothing. An unregistered class is
// logged ("当前不包含 PauseWnd") and gives null; none of the four checks whether the window or
// group is already shown or hidden. An entry whose window or group has been destroyed counts as
// absent. The instance of the singleton holds nothing; everything is class-wide. Main thread only.
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"
#include "game/core/singleton_mono.hpp"
#include "game/ui/ui_group_entity.hpp"
#include "game/ui/ui_window_entity.hpp"

class UIMgr : public SingletonMono<UIMgr> {
 public:
  static constexpr const char* kTypeName = "UIMgr";

  using WindowDict = std::map<std::type_index, eng::Ref<UIWindowEntity>>;
  using GroupDict = std::map<std::type_index, eng::Ref<UIGroupEntity>>;

  // Made empty on first use, kept for the process.
  static WindowDict& windowDict();
  static GroupDict& groupDict();

  template <class T>
  static UIWindowEntity* OpenWnd() {
    UIWindowEntity* window = FindWindow(typeid(T));
    if (window) window->OnShow();
    return window;
  }
  template <class T>
  static UIWindowEntity* CloseWnd() {
    UIWindowEntity* window = FindWindow(typeid(T));
    if (window) window->OnHide();
    return window;
  }
  template <class T>
  static UIGroupEntity* OpenGroup() {
    UIGroupEntity* group = FindGroup(typeid(T));
    if (group) group->OnShow();
    return group;
  }
  template <class T>
  static UIGroupEntity* CloseGroup() {
    UIGroupEntity* group = FindGroup(typeid(T));
    if (group) group->OnHide();
    return group;
  }

  // Registers the group under its class unless the class is taken; on success runs its OnInit.
  static bool TryRegisterGroupThis(UIGroupEntity* _group);
  // Registers the window under its class unless the class is taken; on success runs its OnInit.
  static bool TryRegisterWindow(UIWindowEntity* _window);
  // Removes the entry of the window's class, whichever window it holds.
  static void UnRegisterWindow(UIWindowEntity* _window);

  // A root canvas kept across scene loads, made on first use.
  static eng::SceneObject* RootCanvas();

 private:
  // Null (and the "not registered" line logged) when the class has no live entry.
  static UIWindowEntity* FindWindow(const std::type_info& type);
  static UIGroupEntity* FindGroup(const std::type_info& type);
  static eng::Ref<eng::SceneObject>& rootCanvas();
};
