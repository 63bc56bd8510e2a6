/*
 * Fills an advisory page from the ad parameter asset and opens the privacy window when no consent
 * is stored. Created copies the asset's values into the members before FirstFrame puts them on
 * screen; if the load fails, the members keep their earlier values.
 */
#include "game/compliance/advise.hpp"

#include "engine/settings/settings.hpp"
#include "engine/ui/ui.hpp"
#include "game/compliance/privacy_wnd.hpp"
#include "game/compliance/start_all.hpp"

namespace ORV {

void Advise::Created() {
  startAllData = nullptr;  // this page always reads the asset from its path
  if (const ADFrame::StartAllData* data = LoadStartAllData(&startAllData)) {
    company = data->company;
    accession = data->accession;
    age = data->age;
  }
}

void Advise::FirstFrame() {
  // 1.
  const eng::Ref<eng::SceneObject>* markers[] = {&age8, &age12, &age16};
  for (const auto* m : markers)
    if (*m) (*m)->SetActive(false);
  // Index 1 shows age12, while -1 or 3 leaves all three hidden. An unset marker is skipped.
  const int index = static_cast<int>(age);
  if (index >= 0 && index < 3) {
    if (const eng::Ref<eng::SceneObject>& shown = *markers[index]) shown->SetActive(true);
  }
  // 2.
  eng::SettingsStore& store = eng::SettingsStore::Current();
  // A missing key reads as 0, so a first start and a stored 0 are treated alike.
  if (store.GetInt(PrivacyWnd::kConsentKey, 0) <= 0) {
    store.DeleteAll();
    if (PrivacyWnd* wnd = PrivacyWnd::Instance()) wnd->ShowPrivacy();
  }
  // 3.
  for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"accession", &accession},
                                   std::pair<const char*, const std::string*>{"company", &company}}) {
    // A missing child or text component is logged and the loop goes on, so one gap does not keep
    // the other text from being filled.
    eng::SceneObject* o = object()->Find(name);
    eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
    if (t) t->text = *text;
    else eng::Log::Error(std::string("Advise: no text child \"") + name + "\"");
  }
}

}  // namespace ORV
