#pragma once
// Store-required buttons, each on its button's own object, set up on its first frame:
//   LogOffBtn   account cancellation (HUAWEI builds): after a prompt, deletes every stored setting
//               and quits;
//   MoreBtn     the vendor's more-games page (OPPO builds): request 112;
//   PrivacyBtn  the host's privacy policy (always shown): request -2 with a null payload.
// Visibility tests the host's channel first and consults the ad manager's platform only when the
// channel does not match. A button object without a button wires nothing.
#include "engine/core/core.hpp"

namespace ORV {

class LogOffBtn : public eng::Behaviour {
 public:
  static constexpr const char* kTitle = "是否注销";
  static constexpr const char* kContent = "注销后将退出游戏并清除游戏内的所有数据\n是否注销?";
  static constexpr const char* kConfirmText = "注销";

  // Channel 3, or else the ad platform HuaweiApk or HuaweiRpk.
  static bool ShownOnThisBuild();
  // The confirmed cancellation: the reporter stops, the whole store is deleted (durable when this
  // returns) and its file closed, so nothing later in this frame (a routine, a currency write, a
  // late video answer) can put a key back; then the quit request.
  static void CancelAccount();

 protected:
  void FirstFrame() override;
  void Destroyed() override;

 private:
  void OnClick();
};

class MoreBtn : public eng::Behaviour {
 public:
  // Channel 1, or else the ad platform OppoApk.
  static bool ShownOnThisBuild();

 protected:
  void FirstFrame() override;
  void Destroyed() override;

 private:
  void OnClick();
};

class PrivacyBtn : public eng::Behaviour {
 protected:
  void FirstFrame() override;
  void Destroyed() override;

 private:
  void OnClick();
};

}  // namespace ORV
