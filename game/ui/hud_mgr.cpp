/*
 * Hands out prompt dialogs and prefers an existing one to a new copy of the template. Template,
 * parent, queue and title map are function-local statics, created on first use and shared by all
 * requests. A request makes sure of the template and parent, then tries the front of the queue,
 * then the title, and only then makes a copy, which it records in both containers.
 */
#include "game/ui/hud_mgr.hpp"

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/world.hpp"

eng::Ref<HUDWnd>& HUDMgr::hudWndTemplate() {
  static eng::Ref<HUDWnd> wndTemplate;
  return wndTemplate;
}

eng::Ref<eng::SceneObject>& HUDMgr::hudParent() {
  static eng::Ref<eng::SceneObject> parent;
  return parent;
}

std::deque<eng::Ref<HUDWnd>>& HUDMgr::promptQueue() {
  static std::deque<eng::Ref<HUDWnd>> queue;
  return queue;
}

std::map<std::string, eng::Ref<HUDWnd>>& HUDMgr::PromptWndDict() {
  static std::map<std::string, eng::Ref<HUDWnd>> dict;
  return dict;
}

HUDWnd* HUDMgr::ShowHUD(const HUDMessage& _hudMessage) {
  eng::World& world = eng::World::Current();

  eng::Ref<HUDWnd>& wndTemplate = hudWndTemplate();
  if (!wndTemplate) {
    if (eng::SceneObject* loaded = eng::Resources::LoadTemplate("UI/Wnd/HUDWnd"))
      wndTemplate = loaded->GetComponent<HUDWnd>();
  }
  // Also reached when the template loads but its object carries no HUDWnd.
  if (!wndTemplate) {
    eng::Log::Error("没有获取到 HUD 预制体");
    return nullptr;
  }

  eng::Ref<eng::SceneObject>& parent = hudParent();
  if (!parent) {
    eng::SceneObject* loaded = eng::Resources::LoadTemplate("UI/Wnd/HUDParent");
    if (!loaded) {
      eng::Log::Error("没有获取到 HUD Parent");
      return nullptr;
    }
    eng::SceneObject* copy = world.Instantiate(*loaded);
    parent = copy;
    world.KeepAcrossLoads(copy);
  }
  if (!parent) {
    eng::Log::Error("没有获取到 HUD Parent");
    return nullptr;
  }

  // A destroyed dialog can never be shown again: drop it rather than let it block the reuse.
  auto& queue = promptQueue();
  while (!queue.empty() && !queue.front()) queue.pop_front();
  // Only the front is tested, so while it is on screen hidden dialogs behind it are passed over. A
  // reused dialog is not queued again but stays in the map under its first title.
  if (!queue.empty() && !queue.front()->object()->activeSelf()) {
    HUDWnd* reused = queue.front().get();
    queue.pop_front();
    reused->ShowWnd(_hudMessage);
    return reused;
  }

  auto& dict = PromptWndDict();
  // A dialog still on screen is refilled in place. An entry whose dialog was destroyed tests
  // false, and the new copy below replaces it.
  if (auto it = dict.find(_hudMessage.Title); it != dict.end() && it->second) {
    HUDWnd* known = it->second.get();
    known->ShowWnd(_hudMessage);
    return known;
  }

  eng::SceneObject* copy = world.Instantiate(*wndTemplate->object(), parent.get());
  HUDWnd* wnd = copy->GetComponent<HUDWnd>();
  wnd->ShowWnd(_hudMessage);
  dict[_hudMessage.Title] = wnd;
  queue.emplace_back(wnd);
  return wnd;
}
