/*
 * Runs the start page and decides when the menu scene is requested. Created copies the asset's
 * texts, FirstFrame checks the page's parts and picks a path from InAdvise and the stored consent,
 * and delayed calls or button clicks carry on from there. Consent, the end of the page and the end
 * of the SDK chain may come in different orders; each sets its flag and calls TryEnter, which
 * loads the menu once the last one is in.
 */
#include "game/compliance/start_all.hpp"

#include <array>

#include "engine/settings/settings.hpp"
#include "game/core/scene_names.hpp"
#include "game/platform/common_sdk_component.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/scene_component.hpp"

namespace ORV {
namespace {

// One slot for the whole program: Created puts the newest page in it, and Current reads it.
eng::Ref<StartAll>& LivePage() {
  static eng::Ref<StartAll> page;
  return page;
}

// Accepts an unset reference, so the delayed calls and click handlers need no check of their own.
void SetActive(const eng::Ref<eng::SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

// A missing child stops the caller's set-up; the log names it.
eng::SceneObject* Child(eng::SceneObject* parent, std::string_view name, std::string_view owner) {
  eng::SceneObject* c = parent ? parent->Find(name) : nullptr;
  if (!c)
    eng::Log::Error(std::string(owner) + ": no child \"" + std::string(name) + "\" under \"" +
                    (parent ? parent->name() : std::string("(none)")) + "\"");
  return c;
}

eng::Button* ButtonChild(eng::SceneObject* parent, std::string_view name, std::string_view owner) {
  eng::SceneObject* o = Child(parent, name, owner);
  // Child has already logged the missing object; the message below is only for an object without a
  // button, so each gap gives one line.
  if (!o) return nullptr;
  auto* b = o->GetComponent<eng::Button>();
  if (!b) eng::Log::Error(std::string(owner) + ": \"" + std::string(name) + "\" has no button");
  return b;
}

bool SetChildText(eng::SceneObject& parent, std::string_view name, const std::string& text, std::string_view owner) {
  eng::SceneObject* o = Child(&parent, name, owner);
  eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
  // Tests o as well, because a missing child was logged by Child.
  if (o && !t) eng::Log::Error(std::string(owner) + ": \"" + std::string(name) + "\" has no text");
  if (t) t->text = text;
  return t != nullptr;
}

}  // namespace

// With "COMPANY and COMPANY" and the name "Ab", the first match at 0 moves from to 7, the second
// at 12 adds " and " and moves it to 19, and the result is "Ab and Ab".
std::string ReplaceCompany(std::string_view text, std::string_view company) {
  static constexpr std::string_view kPlaceholder = "COMPANY";
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(kPlaceholder); at != std::string_view::npos; at = text.find(kPlaceholder, from)) {
    out.append(text.substr(from, at - from));
    out.append(company);
    from = at + kPlaceholder.size();
  }
  // When the text ends in the placeholder, from equals its size; substr allows that and returns an
  // empty tail.
  out.append(text.substr(from));
  return out;
}

bool ShowAgeMarker(eng::SceneObject& holder, ADFrame::Age age, std::string_view owner) {
  static constexpr std::array<const char*, 3> kMarkers = {"8", "12", "16"};
  std::array<eng::SceneObject*, 3> markers{};
  // All three markers are looked up before one is changed, so a missing marker leaves the holder
  // as it was.
  for (std::size_t i = 0; i < kMarkers.size(); ++i) {
    markers[i] = Child(&holder, kMarkers[i], owner);
    if (!markers[i]) return false;
  }
  for (eng::SceneObject* m : markers) m->SetActive(false);
  const int index = static_cast<int>(age);
  // Index 0 shows "8" and 2 shows "16"; an index of 3 or below 0 leaves all hidden.
  if (index >= 0 && index < static_cast<int>(markers.size())) markers[static_cast<std::size_t>(index)]->SetActive(true);
  return true;
}

// The result points into the asset and is not a copy, so callers copy the fields they need at
// once. It is also null, with nothing logged here, when the asset has no entry 0.
const ADFrame::StartAllData* LoadStartAllData(eng::Ref<ADFrame::AdParamScriptObject>* given) {
  const ADFrame::AdParamScriptObject* asset = given ? given->get() : nullptr;
  if (!asset) {
    ADFrame::AdParamScriptObject* loaded =
        eng::Resources::Load<ADFrame::AdParamScriptObject>(ADFrame::AdParamScriptObject::kResourcePath);
    // Hands the loaded asset back, so the caller's reference is set from then on; a null given
    // just skips this.
    if (given) *given = loaded;
    asset = loaded;
  }
  if (!asset) {
    eng::Log::Error("广告参数SO没找到");
    return nullptr;
  }
  const ADFrame::AdParam* param = asset->GetAdParam(0);
  return param ? &param->startAllData : nullptr;
}

StartAll* StartAll::Current() { return LivePage().get(); }

void StartAll::Created() {
  LivePage() = eng::Ref<StartAll>(this);
  // Without data the members keep the values they already had.
  if (const ADFrame::StartAllData* data = LoadStartAllData(&startAllData)) {
    YSCompany = data->YSCompany;
    company = data->company;
    accession = data->accession;
    age = data->age;
  }
}

void StartAll::Destroyed() {
  // The references can be unset here, since FindChildren may never have run or may have stopped
  // early.
  for (const eng::Ref<eng::Button>& b : {ysok, ysno, ysknow})
    if (b) b->onClick.UnsubscribeAll(this);
}

bool StartAll::FindChildren() {
  static constexpr const char* kOwner = "StartAll";
  eng::SceneObject* panel = StartAllPanel.get();
  // Both lookups run before the check, so one start logs both gaps; the four lookups after it work
  // the same way.
  advise = Child(panel, "advise", kOwner);
  YS = Child(panel, "YS", kOwner);
  if (!advise || !YS) return false;
  ysok = ButtonChild(YS.get(), "ysok", kOwner);
  ysno = ButtonChild(YS.get(), "ysno", kOwner);
  ysknow = ButtonChild(YS.get(), "ysknow", kOwner);
  ageP = Child(advise.get(), "age", kOwner);
  return ysok && ysno && ysknow && ageP;
}

void StartAll::FirstFrame() {
  static constexpr const char* kOwner = "StartAll";
  if (!StartAllPanel) return;
  // 1.-2. A page without its named parts stays as it is: nothing is cleared, nothing entered.
  if (!FindChildren() || !ShowAgeMarker(*ageP, age, kOwner)) return;
  // 3.
  ysok->onClick.Subscribe(this, &StartAll::OnAccept);
  ysno->onClick.Subscribe(this, &StartAll::OnDecline);
  ysknow->onClick.Subscribe(this, &StartAll::OnAcknowledge);
  // 4. The privacy text: "Text" under the first child of the first child of "Scroll View".
  eng::SceneObject* scroll = Child(YS.get(), "Scroll View", kOwner);
  if (!scroll) return;
  // Either level may be empty, so the child count is tested before child(0) is asked for.
  eng::SceneObject* view = scroll->childCount() > 0 ? scroll->child(0) : nullptr;
  eng::SceneObject* content = view && view->childCount() > 0 ? view->child(0) : nullptr;
  if (!content) {
    eng::Log::Error("StartAll: \"Scroll View\" has no first child with a first child");
    return;
  }
  eng::SceneObject* textObject = Child(content, "Text", kOwner);
  eng::Text* privacy = textObject ? textObject->GetComponent<eng::Text>() : nullptr;
  if (!privacy) {
    if (textObject) eng::Log::Error("StartAll: \"Text\" has no text");
    return;
  }
  // Created has already set YSCompany by now. The replaced text no longer holds the placeholder,
  // so this works once per page.
  privacy->text = ReplaceCompany(privacy->text, YSCompany);
  // 5.
  if (!SetChildText(*advise, "accession", accession, kOwner) || !SetChildText(*advise, "company", company, kOwner)) return;
  // 6. No consent flow here: the page plays no part in entering the game.
  if (!InAdvise) {
    StartAllPanel->SetActive(false);
    // Must come before Consent, whose TryEnter would otherwise stop at this flag; on this path
    // only ChainFinished would try again.
    pageDone_ = true;
    Consent();
    return;
  }
  // 7.
  advise->SetActive(true);
  YS->SetActive(false);
  eng::SettingsStore& store = eng::SettingsStore::Current();
  // A missing key reads as 0 and counts as no consent.
  if (store.GetInt(StorageKey, 0) > 0) {
    // 8. Consent from an earlier start: the chain may run while the advisory shows.
    Consent();
    // Consent has just tried to enter and stopped, because pageDone_ is still false; finish sets
    // it after the 3 seconds and tries again.
    Invoke("finish", kAdviseSeconds, [this] { finish(); });
  } else {
    // 9.
    store.DeleteAll();
    // Consent is not called on this path, so a chain that was handed over keeps waiting until a
    // button is pressed.
    Invoke("YSshow", kAdviseSeconds, [this] { YSshow(); });
  }
}

void StartAll::YSshow() {
  SetActive(StartAllPanel, true);
  SetActive(advise, false);
  SetActive(YS, true);
}

void StartAll::finish() {
  SetActive(StartAllPanel, false);
  // Without InAdvise, FirstFrame marks the page as done itself, so here only the panel is hidden.
  if (!InAdvise) return;
  eng::Log::Info("页面跳转");
  pageDone_ = true;
  TryEnter();
}

void StartAll::YSAgain() {
  if (CommonSDKComponent* channel = GameEntry::CommonSDK()) {
    channel->SendVelaMessageToPlatform(-2, std::nullopt);
  } else {
    eng::Log::Error("StartAll: no host channel (\"CommonSDK\") for the privacy policy request");
  }
}

void StartAll::OnAccept() {
  // Stored before Consent starts the chain, so whatever the chain reads already finds the consent
  // in place.
  eng::SettingsStore::Current().SetInt(StorageKey, 1);
  SetActive(StartAllPanel, false);
  Consent();
  // Sets pageDone_ right away, with no delay. The TryEnter inside Consent normally stops for lack
  // of it, and the one in finish gets past that check.
  finish();
}

void StartAll::OnAcknowledge() {
  eng::SettingsStore::Current().SetInt(StorageKey, 1);
  SetActive(StartAllPanel, false);
  Consent();
}

void StartAll::WhenConsented(std::function<void()> startChain) {
  // A chain that arrives late runs here at once and is not stored; an early one waits in
  // startChain_ until Consent takes it.
  if (consented_) {
    if (startChain) startChain();
    return;
  }
  startChain_ = std::move(startChain);
}

void StartAll::Consent() {
  if (consented_) return;
  // Set before the chain starts, so a call to WhenConsented or Consent from inside it sees the
  // gate open and the chain is not started twice.
  consented_ = true;
  // Empty when no chain has been handed over yet; WhenConsented then runs it on arrival.
  if (std::function<void()> start = std::move(startChain_)) start();
  TryEnter();
}

void StartAll::ChainFinished() {
  chainDone_ = true;
  TryEnter();
}

void StartAll::TryEnter() {
  // Without an agreement page there is no chain to wait for.
  const bool chainDone = chainDone_ || GameEntry::UI() == nullptr;
  // If the chain ends after 1 second and the advisory after 3, ChainFinished stops here on
  // pageDone_ and finish gets through at 3. If the chain takes 5 seconds, finish stops and
  // ChainFinished gets through.
  if (entered_ || !consented_ || !pageDone_ || !chainDone) return;
  // Set before the load is requested, so a further call cannot request it again.
  entered_ = true;
  eng::World& world = eng::World::Current();
  const int menu = world.BuildIndexOf(scene_names::kMenu);
  // The scene component is preferred when there is one; otherwise the world loads the same index
  // directly.
  if (SceneComponent* loader = GameEntry::Scene()) {
    loader->LoadSceneAsync(menu);
  } else {
    world.LoadSceneAsync(menu);
  }
}

}  // namespace ORV
