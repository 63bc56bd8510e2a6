#pragma once
// The display-rule component the ad manager asks before a banner, a native advert of type Other or
// the treasure chest. This base answers false to all three; the rule sets derive from it and
// combine its queries: a limit date, working time, the player's city and special dates.
//
// The configuration is class-wide (only one rule component exists at a time) and copied from the
// first record of the parameter asset by OnInit. Every query reads the engine's replaceable local
// clock at each call; nothing is cached.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "game/ads/ad_local_enum.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/platform.hpp"
#include "game/ads/selected_dates_script_object.hpp"
#include "game/ads/time_h_m.hpp"

namespace ORV::ADFrame {

// The city table as authored: names matched as plain substrings, in this order; no entry for 2.
const std::map<ADLocalEnum, std::vector<std::string>>& ADLimitCityTable();

class ADLimit : public eng::Behaviour {
 public:
  // Setting naming the IP-location service (host with an optional port), HTTPS path "/getIp".
  static constexpr const char* kIpLocationHostSetting = "ipLocationHost";
  static constexpr const char* kIpLocationHostDefault = "127.0.0.1:15856";
  static constexpr const char* kIpLocationPath = "/getIp";
  // A hung location request ends as a connection error after this long (unit: s); the outcome is
  // the same as no answer (unresolved), but the transfer is freed.
  static constexpr int kLocationTimeoutSeconds = 60;
  // Location and switch answers are a line of text; a larger body is refused as a data-processing
  // error (unit: bytes).
  static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

  virtual bool CanShowBanner() { return canShowBanner; }
  virtual bool CanShowOtherNative() { return canShowOtherNative; }
  virtual bool CanShowTreasure() { return canShowTreasure; }
  // Copies the configuration from the first record; a null or empty asset is logged and leaves the
  // configuration as it was.
  virtual void OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam);

  bool canShowBanner = false;
  bool canShowOtherNative = false;
  bool canShowTreasure = false;

  // Class-wide configuration. limitTime and limitTime_treasure start as the local time at which the
  // class was first used (see FirstUse).
  inline static std::map<ADLocalEnum, std::vector<std::string>> limitLocationDict = ADLimitCityTable();
  inline static bool isAdInit = false;
  inline static ::Platform platform = ::Platform::VivoApk;
  inline static bool BlackWhiteOpen = true;  // stored; no rule consults it
  inline static bool HasTreasure = false;
  inline static bool LimitLocationOpen = false;
  inline static bool LimitWorkingTimeOpen = false;
  inline static eng::LocalDateTime limitTime{};
  inline static eng::LocalDateTime limitTime_treasure{};
  inline static time_h_m limit_start{0, 0};
  inline static time_h_m limit_end{0, 0};
  inline static const SelectedDatesScriptObject* selectedDatesSO = nullptr;
  inline static ADLocalEnum limitLocaltionType = ADLocalEnum::少量地区屏蔽;
  inline static bool isLimitLocation = false;

  // The limit date lies in the future (logs "ORV_AD_Frame - NormalDate").
  bool IsLimitTime() const;
  // The same for the treasure limit date; no rule reads it.
  bool IsLimitOver_treasure() const;
  // Adverts are hidden because of the player's location; true while it is unresolved.
  static bool IsLimitLocation();
  static bool IsWorkingDay();
  static bool IsWorkingHour();
  static bool IsWorkingTime();
  // The type of today's special date, 0 if none.
  static std::int32_t TodayEnforceAdType();

  // Whole seconds since 1970-01-01 00:00:00 UTC of a local date-time, computed from its civil
  // fields with the clock's UTC offset (64-bit, so year 1 is a plain negative number).
  static std::int64_t ToUnixEpochDate(const eng::LocalDateTime& d);

  // "https://" + the setting "ipLocationHost" + "/getIp".
  static std::string LocationUrl();

  // Restores the class-wide configuration to its values before first use (tests).
  static void ResetForTests();

 protected:
  // Starts the location request if the city rule is on and the location is not known yet.
  bool CheckLimitLocalition();
  // Not IsLimitTime, not IsWorkingTime, not IsLimitLocation, with a short cut: the normal rules.
  bool NormalRulesAllow() const;

 private:
  eng::Routine GetLocationAndCheckLimit(std::string jsonUrl);
  // Sets the dates to the local time of first use, once.
  static void FirstUse();
  inline static bool firstUseDone_ = false;
};

}  // namespace ORV::ADFrame
