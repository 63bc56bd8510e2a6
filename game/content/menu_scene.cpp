// The menu scene, the menu window group, and the UI templates (prompt dialogs, loading window,
// the UI singletons).
#include <glm/glm.hpp>

#include "engine/core/resources.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/ad_content.hpp"
#include "game/content/compliance_content.hpp"
#include "game/content/content.hpp"
#include "game/core/ui_sounds.hpp"
#include "game/content/cycle_content.hpp"
#include "game/content/theme.hpp"
#include "game/content/ui_content.hpp"
#include "game/screens/treasure_wnd.hpp"
#include "game/ui/hud_wnd.hpp"
#include "game/ui/menu_group.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/type_name.hpp"
#include "game/ui/windows.hpp"

namespace {

using ui_content::AddWindow;
using ui_content::MakeRootCanvas;

// A rectangle centred on its anchor point.
eng::UiRect* Place(eng::SceneObject& o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  auto* rect = o.AddComponent<eng::UiRect>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}

eng::Text* AddText(eng::SceneObject& o, std::string text, std::string_view fontSize) {
  auto* t = o.AddComponent<eng::Text>();
  t->text = std::move(text);
  t->fontSize = theme::FontSize(fontSize);
  t->color = theme::Colour("text");
  t->alignment = eng::TextAlignment::Center;
  t->raycastTarget = false;
  return t;
}

// A button with a label child named "Text"; returns the label.
eng::Text* MakeButton(eng::SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                      std::string label, eng::Button*& outButton) {
  eng::SceneObject* o = eng::SceneObject::Create(name, &parent);
  Place(*o, anchor, position, size);
  const theme::ButtonStyle& look = theme::Button("dialog");
  o->AddComponent<eng::Image>()->color = theme::Colour(look.background);
  outButton = o->AddComponent<eng::Button>();
  eng::SceneObject* text = eng::SceneObject::Create("Text", o);
  auto* rect = text->AddComponent<eng::UiRect>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->sizeDelta = {0.0f, 0.0f};
  eng::Text* t = AddText(*text, std::move(label), look.fontSize);
  t->color = theme::Colour(look.text);
  return t;
}

// The prompt dialog: canvas and canvas group on the root, title, body, and the confirm, cancel
// and close buttons. Its canvas draws with the parent's, so a later sibling is drawn on top.
void BuildHudWnd(eng::SceneObject& root) {
  Place(root, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 520.0f});
  root.AddComponent<eng::Canvas>();
  root.AddComponent<eng::CanvasGroup>();
  root.AddComponent<eng::Image>()->color = theme::Colour("dialog");
  auto* wnd = root.AddComponent<HUDWnd>();

  eng::SceneObject* title = eng::SceneObject::Create("Title", &root);
  Place(*title, {0.5f, 1.0f}, {0.0f, -60.0f}, {700.0f, 80.0f});
  wnd->titleText = AddText(*title, "提示", "subtitle");

  eng::SceneObject* content = eng::SceneObject::Create("Content", &root);
  Place(*content, {0.5f, 0.5f}, {0.0f, 20.0f}, {700.0f, 220.0f});
  wnd->contentText = AddText(*content, "提示内容", "body");

  eng::Button* button = nullptr;
  wnd->confirmText = MakeButton(root, "ConfirmBtn", {0.5f, 0.0f}, {-180.0f, 80.0f}, {300.0f, 100.0f}, "确认", button);
  wnd->confirmBtn = button;
  wnd->cancelText = MakeButton(root, "CancelBtn", {0.5f, 0.0f}, {180.0f, 80.0f}, {300.0f, 100.0f}, "取消", button);
  wnd->cancleBtn = button;
  MakeButton(root, "CloseBtn", {1.0f, 1.0f}, {-50.0f, -50.0f}, {70.0f, 70.0f}, "X", button);
  wnd->closeBtn = button;
}

// The loading window: inactive until a switch activates it, so that activation opens it.
void BuildLoadingWnd(eng::SceneObject& root) {
  root.SetActive(false);
  MakeRootCanvas(root, ui_content::kLoadingSortingOrder);
  root.AddComponent<eng::CanvasGroup>();
  // Covers the screen and takes the presses meant for the scene being replaced.
  root.AddComponent<eng::Image>()->color = theme::Colour("loading");
  root.AddComponent<eng::AnimMachine>(ui_content::WindowAnimAsset());
  auto* wnd = root.AddComponent<LoadingWnd>();

  eng::SceneObject* progress = eng::SceneObject::Create("Progress", &root);
  Place(*progress, {0.5f, 0.5f}, {0.0f, -200.0f}, {600.0f, 120.0f});
  wnd->progressBar = AddText(*progress, "0%", "title");
}

}  // namespace

void RegisterUiTemplates() {
  eng::Resources::AddTemplate("Singleton/UIMgr", [](eng::SceneObject& root) { root.AddComponent<UIMgr>(); });
  eng::Resources::AddTemplate("Singleton/ScenarioMgr",
                              [](eng::SceneObject& root) { root.AddComponent<ScenarioMgr>(); });
  eng::Resources::AddTemplate(ui_content::kHudParentPath,
                              [](eng::SceneObject& root) { MakeRootCanvas(root, ui_content::kHudSortingOrder); });
  eng::Resources::AddTemplate(ui_content::kHudWndPath, BuildHudWnd);
  eng::Resources::AddTemplate(ui_content::kLoadingWndPath, BuildLoadingWnd);
  eng::Resources::AddTemplate(TreasureWnd::kTemplatePath, cycle_content::BuildTreasureTemplate);
}

void BuildMenuScene(eng::Scene&) {
  eng::SceneObject* group = BuildMenuGroup();
  AddAdManager();
  AddComplianceContent(*group);  // after the ad manager: the reporter reads its parameters
  eng::SceneObject::Create("UiSounds")->AddComponent<UiSounds>();
}

eng::SceneObject* BuildMenuGroup() {
  eng::SceneObject* group = eng::SceneObject::Create("MenuGroup");
  MakeRootCanvas(*group, 0);
  // The menu window's content comes first: its creation hook connects the start button.
  eng::SceneObject* menuObject = ui_content::MakeWindowObject(ClassNameOf<MenuWnd>(), group);
  eng::Button* start = cycle_content::AddMenuWindowContent(*menuObject);
  auto* menu = menuObject->AddComponent<MenuWnd>();
  menu->StartBtn = start;
  if (menu->created() && start) start->onClick.Subscribe(menu, &MenuWnd::StartBtnOnClick);  // built in a running scene
  AddWindow<LevelSelectedWnd>(*group);
  // Last, so that a group made in a running scene finds its windows when it is created.
  group->AddComponent<MenuGroup>()->OpenWindowArr = {menu};
  return group;
}
