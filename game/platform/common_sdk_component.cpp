#include "game/platform/common_sdk_component.hpp"

#include "game/platform/common_sdk_helper.hpp"

namespace ORV {

void CommonSDKComponent::Init() {
  if (!m_PlatformObject) {
    eng::World& world = eng::World::Current();
    eng::SceneObject* receiver = eng::SceneObject::Create(kReceiverName);
    // Hidden from lookups by type and kept for the process: the host may answer at any time.
    receiver->SetHidden(true);
    world.KeepAcrossLoads(receiver);
    m_CommonSDKHelper = receiver->AddComponent<CommonSDKHelper>();
    m_PlatformObject = receiver;
  }
  // Opening the player class would wait for a VM still coming up: the first frames go on without.
  if (eng::Java::Starting()) {
    activityPending_ = true;
  } else {
    activityPending_ = false;
    m_GameHelperJavaClass = eng::JavaClass::Open(eng::Java::kPlayerClass).GetStaticObject(eng::Java::kActivityField);
  }
  eng::Log::Info(std::string("Platform Init ") + kBridgeClassName);
}

void CommonSDKComponent::AcquireActivity() {
  activityPending_ = false;
  m_GameHelperJavaClass = eng::JavaClass::Open(eng::Java::kPlayerClass).GetStaticObject(eng::Java::kActivityField);
  // Sending may run host code that asks for more; the list is taken first.
  std::vector<std::pair<int, JsonText>> kept = std::move(keptRequests_);
  keptRequests_.clear();
  for (const auto& [id, payload] : kept) Send(id, payload);
}

bool CommonSDKComponent::HostReady() {
  if (!activityPending_) return true;
  if (eng::Java::Starting()) return false;
  AcquireActivity();
  return true;
}

void CommonSDKComponent::Frame() {
  if (activityPending_) HostReady();
}

void CommonSDKComponent::SendVelaMessageToPlatform(int iMsgId, const JsonText& strJson) {
  if (!HostReady()) {
    keptRequests_.emplace_back(iMsgId, strJson);
    return;
  }
  Send(iMsgId, strJson);
}

void CommonSDKComponent::Send(int iMsgId, const JsonText& strJson) {
  if (m_GameHelperJavaClass.IsNull()) return;
  eng::Log::Info("SendVelaMessageToPlatform in vela:" + std::to_string(iMsgId));
  // A failed call is logged by the bridge; the request is simply lost, as on a device.
  m_GameHelperJavaClass.CallVoid("SendVelaMessageToPlatform", {iMsgId, strJson});
}

std::string CommonSDKComponent::GetPlatformInfo() {
  // The reply is needed now: a VM still coming up is waited for.
  if (activityPending_) AcquireActivity();
  if (m_GameHelperJavaClass.IsNull()) {
    eng::Log::Info("不存在安卓对象");
    return "";
  }
  return m_GameHelperJavaClass.CallString("getInfo").value_or("");
}

}  // namespace ORV
