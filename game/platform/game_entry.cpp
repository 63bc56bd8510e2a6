/*
 * Publishes the components of the entry object's children through one shared registry, then runs
 * the start sequence. Creation fills the registry that the static accessors read; FirstFrame then
 * runs StartStep at once or through a routine that waits for the host. StartStep stores the
 * platform information before anything uses it, because GetRequest picks its JSON key from
 * mChannel and the agreement page depends on the same fields. An unusable reply falls back to
 * development values, while a failed switch fetch leaves mNetSwitch as it was.
 */
#include "game/platform/game_entry.hpp"

#include <optional>
#include <string>

#include "engine/http/http.hpp"
#include "engine/json/json.hpp"
#include "game/platform/common_sdk_component.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/ohayoo_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
#include "game/platform/scene_component.hpp"
#include "game/platform/ui_component.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"

namespace ORV {
namespace {

// A slot whose lookup failed holds null, so users of the accessors have to test the pointer first.
struct Registry {
  eng::Ref<CommonSDKComponent> commonSDK;
  eng::Ref<VIVOSDKComponent> vivo;
  eng::Ref<HUAWEISDKComponent> huawei;
  eng::Ref<OPPOSDKComponent> oppo;
  eng::Ref<OhayooSDKComponent> ohayoo;
  eng::Ref<XiaoMiSDKComponent> xiaomi;
  eng::Ref<UIComponent> ui;
  eng::Ref<SceneComponent> scene;
};

// Built on the first call, so an accessor used before an entry exists finds empty slots. There is
// one instance for the process: a second entry would overwrite the first one's slots.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// A missing child and a child without the component both end in a null Ref and one log line, so
// the remaining lookups still run.
template <class T>
eng::Ref<T> ChildComponent(eng::SceneObject& entry, const char* child) {
  eng::SceneObject* o = entry.Find(child);
  T* c = o ? o->GetComponent<T>() : nullptr;
  if (!c) eng::Log::Error(std::string("GameEntry: child \"") + child + "\" or its component is missing");
  return eng::Ref<T>(c);
}

// Overwrites all four host values, so nothing from an earlier reply survives; mNetSwitch is left
// alone.
void UseDevelopmentBuild() {
  PlatformMessage::mServertype = PlatformMessage::SERVER_DEV;
  PlatformMessage::mChannel = PlatformMessage::PLATFORM_EDITOR;
  PlatformMessage::mCompany.clear();
  PlatformMessage::mQQ.clear();
}

}  // namespace

CommonSDKComponent* GameEntry::CommonSDK() { return TheRegistry().commonSDK.get(); }
VIVOSDKComponent* GameEntry::VIVOSDK() { return TheRegistry().vivo.get(); }
HUAWEISDKComponent* GameEntry::HUAWEISDK() { return TheRegistry().huawei.get(); }
OPPOSDKComponent* GameEntry::OPPOSDK() { return TheRegistry().oppo.get(); }
OhayooSDKComponent* GameEntry::OhayooSDK() { return TheRegistry().ohayoo.get(); }
XiaoMiSDKComponent* GameEntry::XiaoMiSDK() { return TheRegistry().xiaomi.get(); }
UIComponent* GameEntry::UI() { return TheRegistry().ui.get(); }
SceneComponent* GameEntry::Scene() { return TheRegistry().scene.get(); }

void GameEntry::InitCustomComponents() {
  Registry& r = TheRegistry();
  eng::SceneObject& entry = *object();
  r.ui = ChildComponent<UIComponent>(entry, "Canvas");
  r.commonSDK = ChildComponent<CommonSDKComponent>(entry, "CommonSDK");
  r.vivo = ChildComponent<VIVOSDKComponent>(entry, "VIVOSDK");
  r.oppo = ChildComponent<OPPOSDKComponent>(entry, "OPPOSDK");
  r.huawei = ChildComponent<HUAWEISDKComponent>(entry, "HUAWEISDK");
  r.ohayoo = ChildComponent<OhayooSDKComponent>(entry, "OhayooSDK");
  r.xiaomi = ChildComponent<XiaoMiSDKComponent>(entry, "XiaoMiSDK");
  r.scene = ChildComponent<SceneComponent>(entry, "SceneMgr");
}

// A missing CommonSDK component counts as nothing to wait for, so the start step then runs at
// once.
void GameEntry::FirstFrame() {
  CommonSDKComponent* channel = CommonSDK();
  if (channel && !channel->HostReady()) {
    StartRoutine(StartWhenHostReady());
    return;
  }
  StartStep();
}

eng::Routine GameEntry::StartWhenHostReady() {
  // Nothing owning in the condition: GCC 12 copies a co_await's temporaries bitwise and destroys
  // both copies (engine/core/routine.hpp), so it reads the registry each time instead of a Ref.
  co_await eng::Until{[] {
    CommonSDKComponent* channel = CommonSDK();
    return !channel || channel->HostReady();
  }};
  StartStep();
}

void GameEntry::StartStep() {
  GetPlatformInfoSave();
  StartRoutine(GetRequest());
  if (UIComponent* ui = UI()) {
    ui->OnShow();
  } else {
    eng::Log::Error("GameEntry: no agreement page to open");
  }
}

void GameEntry::GetPlatformInfoSave() {
  CommonSDKComponent* channel = CommonSDK();
  // Without the component the text is empty, and since the check below needs a channel,
  // SavePlatformInfo reports that case as an error.
  const std::string text = channel ? channel->GetPlatformInfo() : std::string();
  // Without a Java side (hostMode "none", or a VM that did not start and said why) the information
  // is absent by choice, not broken.
  if (channel && text.empty() && channel->m_GameHelperJavaClass.IsNull()) {
    eng::Log::Info("no host, so no platform information; running as a development build");
    UseDevelopmentBuild();
    return;
  }
  SavePlatformInfo(text);
}

void GameEntry::SavePlatformInfo(std::string_view text) {
  // Stays empty while the reply is valid; otherwise it holds the first failed check.
  std::string problem;
  // Declared outside the chain because the parsed document's scope ends with it, while the values
  // are stored afterwards.
  std::optional<std::string> servertype, company, qq;
  std::optional<int> number;
  if (text.empty()) {
    problem = "the host gave none";
  } else if (text.size() > kMaxPlatformInfoBytes) {
    // Tested before parsing: 65536 bytes still pass, 65537 are refused.
    problem = std::to_string(text.size()) + " bytes, more than " + std::to_string(kMaxPlatformInfoBytes);
  } else if (eng::JsonParse parsed = eng::JsonValue::Parse(text); !parsed) {
    problem = "not JSON: " + eng::Log::Outside(parsed.error());
  } else if (!parsed.value().IsObject()) {
    problem = "not a JSON object";
  } else {
    const eng::JsonValue& info = parsed.value();
    servertype = info.GetString("mServertype");
    number = info.GetInt("mChannel");
    company = info.GetString("mCompany");
    qq = info.GetString("mQQ");
    // The order matters: number is dereferenced only once it is known to be present. An mChannel
    // of 6 fails the range test, as PLATFORM_XiaoMi is 5, and the whole reply is dropped.
    if (!servertype) problem = "\"mServertype\" is missing or not a string";
    else if (!number) problem = "\"mChannel\" is missing or not a 32-bit integer";
    else if (*number < PlatformMessage::PLATFORM_EDITOR || *number > PlatformMessage::PLATFORM_XiaoMi)
      problem = "\"mChannel\" " + std::to_string(*number) + " is no platform number (0 to 5)";
    else if (!company) problem = "\"mCompany\" is missing or not a string";
    else if (!qq) problem = "\"mQQ\" is missing or not a string";
  }
  if (!problem.empty()) {
    eng::Log::Error("platform information unusable (" + problem + "); running as a development build");
    UseDevelopmentBuild();
    return;
  }
  // Reached only when all four members passed, so host values are never mixed with development
  // ones.
  PlatformMessage::mServertype = *servertype;
  PlatformMessage::mChannel = *number;
  PlatformMessage::mCompany = *company;
  PlatformMessage::mQQ = *qq;
}

const char* GameEntry::SwitchKey(int channel) {
  return channel == PlatformMessage::PLATFORM_OPPO   ? "oppo"
         : channel == PlatformMessage::PLATFORM_VIVO ? "vivo"
                                                     : "hw";
}

// For the body {"oppo":true,"hw":false}, channel 1 gives true, channel 5 gives false through "hw",
// and channel 2 gives nullopt because "vivo" is absent.
std::optional<bool> GameEntry::SwitchFlag(std::string_view body, int channel) {
  eng::JsonParse parsed = eng::JsonValue::Parse(body);
  return parsed ? parsed.value().GetBool(SwitchKey(channel)) : std::nullopt;
}

eng::Routine GameEntry::GetRequest() {
  // Owned by this frame of the routine: stopping the routine drops the request and its transfer.
  std::shared_ptr<eng::HttpRequest> request =
      eng::Http::Current().Get(PlatformMessage::url(), 0, kMaxSwitchFileBytes);
  // The wait condition captures this plain pointer and so owns nothing; request, held in the
  // routine's frame, keeps the object alive.
  eng::HttpRequest* r = request.get();
  co_await eng::Until{[r] { return r->IsDone(); }};
  if (r->result() == eng::HttpResult::ConnectionError) {
    eng::Log::Info("Error While Sending: " + eng::Log::Outside(r->error()));
    co_return;
  }
  if (r->bodyTooLarge()) {
    eng::Log::Error(std::string("remote switch file ") + r->url() + " refused: " + r->error() + "; the switch stays " +
                    (PlatformMessage::mNetSwitch ? "on" : "off"));
    co_return;
  }
  // Read after the wait and copied once, so the flag and the key named in the warning belong to
  // the same channel.
  const int channel = PlatformMessage::mChannel;
  const char* key = SwitchKey(channel);
  const std::optional<bool> flag = SwitchFlag(r->text(), channel);
  if (!flag) {
    eng::Log::Warning(std::string("remote switch file ") + r->url() + " (HTTP " + std::to_string(r->responseCode()) +
                      ") has no boolean \"" + key + "\"; the switch stays " +
                      (PlatformMessage::mNetSwitch ? "on" : "off"));
    co_return;
  }
  // The test above was for presence, not value, so a false in the file also gets here and turns
  // the switch off.
  PlatformMessage::mNetSwitch = *flag;
}

}  // namespace ORV
