#pragma once
// The outbound half of the host channel: numbered requests to the host's activity and the
// synchronous platform-information query. Sits on the entry's child "CommonSDK"; its creation
// makes the hidden receiver object "VelaGameObject4Platform" (CommonSDKHelper) for the answers.
//
// Without a Java side (no VM, or the host put no activity in place) requests are dropped silently
// and the query answers "". Main thread only.
//
// While the VM is still coming up on its own thread (eng::Java::Starting) nothing here waits for it
// but the platform query: Init leaves the activity to be read once the VM is there, and requests
// made meanwhile are kept and sent then, in their order, before anything sent later. The host
// receives what it would have received had the game waited for it.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/java/java.hpp"
#include "game/platform/platform_callback.hpp"

namespace ORV {

class CommonSDKHelper;

class CommonSDKComponent : public eng::Behaviour {
 public:
  static constexpr const char* kReceiverName = "VelaGameObject4Platform";
  static constexpr const char* kBridgeClassName = "com.qarsen.minigame.MessageMaster";

  // The receiver object; empty until Init creates it. Lives for the process (hidden, kept across
  // scene loads).
  eng::Ref<eng::SceneObject> m_PlatformObject;
  // The host's current activity; null where no Java side exists.
  eng::JavaObject m_GameHelperJavaClass;
  eng::Ref<CommonSDKHelper> m_CommonSDKHelper;

  // Creates the receiver once and (re)reads the activity handle. Runs at creation; may run again.
  void Init();
  // Fire-and-forget request `iMsgId` (100 x platform number + event id, or -2) with its payload.
  void SendVelaMessageToPlatform(int iMsgId, const JsonText& strJson);
  // The host's "getInfo" reply, or "" without a Java side. Waits for a VM still coming up.
  std::string GetPlatformInfo();
  // Whether the Java side has settled (the VM is up, failed, or was never asked for), without
  // waiting. The first time it is, the activity is read and the requests kept meanwhile are sent.
  bool HostReady();

 protected:
  void Created() override { Init(); }
  void Frame() override;

 private:
  // Reads the activity (waiting for a start under way) and sends the requests kept meanwhile.
  void AcquireActivity();
  void Send(int iMsgId, const JsonText& strJson);

  bool activityPending_ = false;  // Init ran while the VM was coming up
  std::vector<std::pair<int, JsonText>> keptRequests_;
};

}  // namespace ORV
