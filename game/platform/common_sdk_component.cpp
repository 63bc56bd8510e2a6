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
  m_GameHelperJavaClass = eng::JavaClass::Open(eng::Java::kPlayerClass).GetStaticObject(eng::Java::kActivityField);
  eng::Log::Info(std::string("Platform Init ") + kBridgeClassName);
}

void CommonSDKComponent::SendVelaMessageToPlatform(int iMsgId, const JsonText& strJson) {
  if (m_GameHelperJavaClass.IsNull()) return;
  eng::Log::Info("SendVelaMessageToPlatform in vela:" + std::to_string(iMsgId));
  // A failed call is logged by the bridge; the request is simply lost, as on a device.
  m_GameHelperJavaClass.CallVoid("SendVelaMessageToPlatform", {iMsgId, strJson});
}

std::string CommonSDKComponent::GetPlatformInfo() {
  if (m_GameHelperJavaClass.IsNull()) {
    eng::Log::Info("不存在安卓对象");
    return "";
  }
  return m_GameHelperJavaClass.CallString("getInfo").value_or("");
}

}  // namespace ORV
