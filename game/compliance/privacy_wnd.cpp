/*
 * Provides one shared privacy window and records the player's consent. Instance finds or creates
 * the window, Created fetches the company name, and FirstFrame wires the buttons and puts that
 * name into the text. ShowPrivacy and Accept then show and hide it.
 */
#include "game/compliance/privacy_wnd.hpp"

#include "engine/settings/settings.hpp"
#include "game/compliance/start_all.hpp"

namespace ORV {

PrivacyWnd* PrivacyWnd::Instance() {
  if (instance) return instance.get();
  std::lock_guard lock(instanceLock);
  eng::World& world = eng::World::Current();
  if (std::vector<PrivacyWnd*> found = world.FindAll<PrivacyWnd>(); !found.empty()) {
    instance = found.front();
  } else if (eng::SceneObject* tpl = eng::Resources::LoadTemplate(kTemplatePath)) {
    eng::SceneObject* copy = world.Instantiate(*tpl);
    instance = copy->GetComponentInChildren<PrivacyWnd>(true);
  } else {
    eng::Log::Info(kTemplatePath);
    // The instance stays unset, so a later call searches again.
    return nullptr;
  }
  if (!instance) {
    eng::Log::Error(std::string("PrivacyWnd: the template \"") + kTemplatePath + "\" holds no PrivacyWnd");
    return nullptr;
  }
  // Applies to a window found in the scene as well as to a fresh copy.
  world.KeepAcrossLoads(instance->object());
  return instance.get();
}

void PrivacyWnd::Created() {
  if (const ADFrame::StartAllData* data = LoadStartAllData(&startAllData)) YSCompany = data->YSCompany;
}

void PrivacyWnd::Destroyed() {
  for (const eng::Ref<eng::Button>& b : {ysok, ysno, ysknow})
    if (b) b->onClick.UnsubscribeAll(this);
}

void PrivacyWnd::FirstFrame() {
  // Without a panel no button is wired and the text keeps its placeholder.
  if (!StartAllPanel) return;
  if (ysok) ysok->onClick.Subscribe(this, &PrivacyWnd::Accept);
  if (ysno) ysno->onClick.Subscribe(this, &PrivacyWnd::Decline);
  if (ysknow) ysknow->onClick.Subscribe(this, &PrivacyWnd::Accept);
  // Relies on Created having run first; otherwise the default company name would be written in and
  // the placeholder lost.
  if (ysText) ysText->text = ReplaceCompany(ysText->text, YSCompany);
}

void PrivacyWnd::Accept() {
  eng::SettingsStore::Current().SetInt(kConsentKey, 1);
  object()->SetActive(false);
}

void PrivacyWnd::ShowPrivacy() {
  // Accept hides the window's own object, so showing the panel alone would not bring it back.
  object()->SetActive(true);
  if (StartAllPanel) StartAllPanel->SetActive(true);
}

}  // namespace ORV
