#pragma once
// The start scene's entry object. It publishes the components of its eight named children in the
// class-wide registry below (at its creation), then, on its first frame, stores the host's platform
// information in PlatformMessage, starts the remote switch fetch and opens the agreement page.
//
// The registry holds weak references: a property reads null before the entry's creation and after
// its object is gone. The objects behind it are kept across scene loads once the game scene loads
// (SceneComponent), so in play they stay valid for the process.
//
// While the Java VM is still coming up (CommonSDKComponent::HostReady) the start step waits for it
// frame by frame instead of holding up the first frame, and then runs whole in the frame in which
// the VM is there: the platform information first, as it is read nowhere before the start step.
//
// No usable platform information (no Java side, an empty or malformed reply, a member missing, of
// the wrong type, or a channel outside 0..5) is logged as an error and the game runs as a
// development build: server type "dev_server", channel 0, no company and contact. The agreement
// page then skips the vendor SDKs and enters the game after its delay.
#include <optional>
#include <string_view>

#include "engine/core/core.hpp"

namespace ORV {

class UIComponent;
class CommonSDKComponent;
class VIVOSDKComponent;
class OPPOSDKComponent;
class HUAWEISDKComponent;
class OhayooSDKComponent;
class XiaoMiSDKComponent;
class SceneComponent;

class GameEntry : public eng::Behaviour {
 public:
  // The registry, in declared order; each property is the component of the named child.
  static CommonSDKComponent* CommonSDK();  // "CommonSDK"
  static VIVOSDKComponent* VIVOSDK();      // "VIVOSDK"
  static HUAWEISDKComponent* HUAWEISDK();  // "HUAWEISDK"
  static OPPOSDKComponent* OPPOSDK();      // "OPPOSDK"
  static OhayooSDKComponent* OhayooSDK();  // "OhayooSDK"
  static XiaoMiSDKComponent* XiaoMiSDK();  // "XiaoMiSDK"
  static UIComponent* UI();                // "Canvas"
  static SceneComponent* Scene();          // "SceneMgr"

  // Stores a "getInfo" reply in PlatformMessage: "mServertype", "mChannel", "mCompany", "mQQ". An
  // unusable reply is logged and stores the development-build values instead.
  static void SavePlatformInfo(std::string_view text);
  // The reply and the switch file are a few hundred bytes; longer ones are refused (unit: bytes).
  static constexpr std::size_t kMaxPlatformInfoBytes = 64 * 1024;
  static constexpr std::size_t kMaxSwitchFileBytes = 64 * 1024;

  // The remote switch fetch: GET PlatformMessage::url(), then the channel's flag into
  // PlatformMessage::mNetSwitch. Started by the first frame; no time-out, no retry.
  eng::Routine GetRequest();
  // The member of a switch file body that `channel` reads: 1 "oppo", 2 "vivo", any other "hw".
  static const char* SwitchKey(int channel);
  // The channel's flag in a switch file body; nullopt when the body is not JSON or lacks it as a
  // boolean.
  static std::optional<bool> SwitchFlag(std::string_view body, int channel);

 protected:
  void Created() override { InitCustomComponents(); }
  void FirstFrame() override;

 private:
  void InitCustomComponents();
  // The start step proper: platform information, switch fetch, agreement page.
  void StartStep();
  eng::Routine StartWhenHostReady();
  void GetPlatformInfoSave();
};

}  // namespace ORV
