#pragma once
// The behaviour reporter: usage milestones of buy users (installs from bought traffic) sent to the
// report server (setting "reportHost", HTTPS) as GET requests:
//   package check  /api/?pkg=<package>                     answer {"code":1} marks a buy user
//   report         /api/index/huawei?pkg=..&imei=<id>&oaid=<id>&action=<action>&APPID=<app id>
// The player id is 16 random characters made on the device and kept under "user_uuid"; no
// hardware identifier is read. Every write to its keys is followed by a save.
//
// Placed in the menu scene, so that it starts only after the start page's consent; the first one
// becomes the shared instance and survives scene loads, a later one destroys itself.
//
// The package check is addressed with the package of the ad parameters (read first). Only its
// member "code" is read: an integral number, 1 for a buy user; an answer without it counts as not a
// buy user. A check that gets no usable answer (no connection, a time-out, an error status, a body
// over 64 KiB, a body that is not a JSON object, a "code" that is not an integral number) stores
// nothing and runs no buy-user step: the next start checks again. The size cap keeps the parse on
// the main thread short. Main thread only.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/core.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/report/behavior_data.hpp"

namespace ORV {

class GameBehaviorMgr : public eng::Behaviour {
 public:
  static constexpr const char* kReportHostSetting = "reportHost";
  static constexpr const char* kDefaultReportHost = "127.0.0.1:15856";
  static constexpr const char* baseUrl = "/api/";
  static constexpr const char* actionUrl = "/api/index/huawei";
  static constexpr const char* UUID_KEY = "user_uuid";
  static constexpr const char* BEHAVIOR_DATA_KEY = "behavior_data";
  static constexpr const char* GAME_TIME_KEY = "game_time";
  static constexpr const char* ACTIVE_KEY = "is_active";
  static constexpr const char* IS_MAILAING_KEY = "ismailiang";
  static constexpr std::string_view CHARS = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr int UUID_LENGTH = 16;
  // Stored play seconds after which the play-time counter stops counting.
  static constexpr int kLastCountedSecond = 1810;
  // Both requests: an answer is a short JSON text; a larger body is refused unread (unit: bytes).
  static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
  // A server that never answers frees the transfer after this long (unit: s).
  static constexpr int kRequestTimeoutSeconds = 30;

  // What the package check's body says: the answer, or what makes it unusable.
  struct PackageAnswer {
    std::optional<std::string> problem;  // set: the answer is unusable and nothing is stored
    bool hasCode = false;                // false: code 0, not a buy user
    JsonResponse answer;
  };
  static PackageAnswer ReadPackageAnswer(std::string_view body);

  std::string packageName = "com.vantor.glider.huawei";
  std::string appId = "C555012345";
  BehaviorData behaviorData;
  std::string userUUID;
  bool isBuyUser = false;
  const ADFrame::AdParamScriptObject* adParamScriptObject = nullptr;

  static GameBehaviorMgr* Instance() { return instance_.get(); }

  // Milestone entries. VideoComplete, AdShow and AdClick listen to the ad manager's events.
  void LevelComplete(int levelNumber);
  void VideoComplete();
  void AdShow();
  void AdClick();

  // "https://" + report host + path + query.
  static std::string ReportAddress(std::string_view pathAndQuery);
  // A new 16-character id drawn from CHARS with the engine's random source.
  static std::string GenerateUUID();

  // Stops every routine and every later milestone (the account cancellation's wipe follows).
  void Stop();
  bool stopped() const { return stopped_; }

 protected:
  void Created() override;
  // The set-up runs here, right after the creation: routines start only on an enabled behaviour.
  void Enabled() override;
  void Destroyed() override;

 private:
  void SetUp();
  void LoadBehaviorData();
  void SaveBehaviorData();
  void IndexRes();
  void ActiveReport();
  void Report(std::string action);
  eng::Routine CheckPackage();
  eng::Routine PlayTimeCounter();
  eng::Routine SendReport(std::string action);

  inline static eng::Ref<GameBehaviorMgr> instance_;
  bool stopped_ = false;
  bool setUp_ = false;
};

}  // namespace ORV
