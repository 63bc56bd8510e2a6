#pragma once
// The bridge's constants and the platform information the entry obtained from the host.
//
// The class-wide fields are written only by the entry (GameEntry): the four host values once, on
// its first frame, before the agreement page opens; mNetSwitch once, when the remote switch fetch
// completes. Everyone else only reads them. Main thread only.
#include <string>

namespace ORV {

class PlatformMessage {
 public:
  PlatformMessage() = delete;

  // Platform numbers; also the host message id bases (100 x number + event id).
  static constexpr int PLATFORM_EDITOR = 0;
  static constexpr int PLATFORM_OPPO = 1;
  static constexpr int PLATFORM_VIVO = 2;
  static constexpr int PLATFORM_HUAWEI = 3;
  static constexpr int PLATFORM_Ohayoo = 4;
  static constexpr int PLATFORM_XiaoMi = 5;

  static constexpr const char* SERVER_DEV = "dev_server";
  static constexpr const char* SERVER_PUBLIC = "public_server";

  static constexpr int PROTOCOL_TEXTONE = 1;
  static constexpr int PROTOCOL_TEXTTWO = 2;

  static constexpr const char* SCENE_STARE = "Start";
  static constexpr const char* SCENE_GAME = "Game";

  // The remote switch file: "https://" + the setting remoteSwitchHost (host and port; by default
  // the local services) + "/VelaAD/qzrwpdvh.txt".
  static std::string url();
  static constexpr const char* kRemoteSwitchPath = "/VelaAD/qzrwpdvh.txt";
  static constexpr const char* kRemoteSwitchHostSetting = "remoteSwitchHost";
  static constexpr const char* kRemoteSwitchHostDefault = "127.0.0.1:15856";

  // Server type from the host: "dev_server" makes the agreement page skip itself.
  inline static std::string mServertype;
  // Platform number of this build (PLATFORM_*): selects the vendor component.
  inline static int mChannel = PLATFORM_EDITOR;
  // Company and contact number shown in the agreement text.
  inline static std::string mCompany;
  inline static std::string mQQ;
  // The remote switch of the current channel; false until the fetch completes.
  inline static bool mNetSwitch = false;
};

// Build-kind constants; nothing reads them.
class SDKPlatform {
 public:
  SDKPlatform() = delete;
  static constexpr int PLATFORM_OPPO_APK = 1;
  static constexpr int PLATFORM_VIVO_APK = 1;
  static constexpr int PLATFORM_HW_APK = 1;
  static constexpr int PLATFORM_XM_APK = 1;
  static constexpr int PLATFORM_MMY_APK = 1;
  static constexpr int PLATFORM_OPPO_RPK = 1;
  static constexpr int PLATFORM_VIVO_RPK = 1;
  static constexpr int PLATFORM_HW_RPK = 1;
  inline static int mChannel = 0;
};

}  // namespace ORV
