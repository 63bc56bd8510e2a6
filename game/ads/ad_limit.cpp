/*
 * Decides whether adverts must be hidden, by comparing the local clock and the player's city with
 * class-wide settings. OnInit copies those settings from the first parameter record; queries made
 * earlier see the defaults. NormalRulesAllow combines date, working time and city, while
 * CheckLimitLocalition starts the request whose outcome the city query later reads from isAdInit
 * and isLimitLocation.
 */
#include "game/ads/ad_limit.hpp"

#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/config.hpp"
#include "engine/core/log.hpp"
#include "engine/http/http.hpp"

namespace ORV::ADFrame {

// A function-local static is built on first call, so limitLocationDict can be initialised from it
// whatever the order of static initialisation.
const std::map<ADLocalEnum, std::vector<std::string>>& ADLimitCityTable() {
  static const std::map<ADLocalEnum, std::vector<std::string>> table = {
      {ADLocalEnum::少量地区屏蔽, {"北京市", "东莞市", "深圳市", "上海市", "厦门市", "广州市"}},
      {ADLocalEnum::少量地区屏蔽加部分屏蔽,
       {"北京市", "东莞市", "深圳市", "上海市", "厦门市", "广州市", "长沙市", "武汉市", "杭州市", "南京市"}},
      {ADLocalEnum::大量地区屏蔽,
       {"襄阳市", "石家庄", "太原市", "沈阳市", "长春市", "哈尔滨市", "南京市", "杭州市", "合肥市", "福州市",
        "南昌市", "济南市", "郑州市", "长沙市", "武汉市", "海口市", "成都市", "贵阳市", "昆明市", "西安市",
        "兰州市", "西宁市", "北京市", "天津市", "上海市", "重庆市", "大连市", "厦门市", "青岛市", "广东省"}},
  };
  return table;
}

// With both dates set to the present, the strict comparisons in the date queries find no future
// limit, so an unconfigured date hides nothing.
void ADLimit::FirstUse() {
  if (firstUseDone_) return;
  firstUseDone_ = true;
  limitTime = eng::WallClock::Current().Now();
  limitTime_treasure = limitTime;
}

void ADLimit::ResetForTests() {
  limitLocationDict = ADLimitCityTable();
  isAdInit = false;
  platform = ::Platform::VivoApk;
  BlackWhiteOpen = true;
  HasTreasure = false;
  LimitLocationOpen = false;
  LimitWorkingTimeOpen = false;
  limitTime = {};
  limitTime_treasure = {};
  limit_start = {0, 0};
  limit_end = {0, 0};
  selectedDatesSO = nullptr;
  limitLocaltionType = ADLocalEnum::少量地区屏蔽;
  isLimitLocation = false;
  firstUseDone_ = false;
}

// The special dates are stored before the record is checked, so they apply even without a record.
// Only the pointer is kept: the asset must outlive its use here.
void ADLimit::OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) {
  FirstUse();
  selectedDatesSO = _selectedParam;
  const AdParam* record = _param ? _param->GetAdParam(0) : nullptr;
  if (!record) {
    eng::Log::Error("ADLimit: no ad parameter record; the display rules keep their defaults");
    return;
  }
  BlackWhiteOpen = record->BlackWhiteOpen;
  HasTreasure = record->HasTreasure;
  LimitLocationOpen = record->LimitLocationOpen;
  limitLocaltionType = record->LimitLocationType;
  LimitWorkingTimeOpen = record->LimitWorkingTimeOpen;
  limitTime = record->limitTime.ToDateTime();
  limitTime_treasure = record->limitTime_treasure.ToDateTime();
  platform = record->platform;
  limit_start = record->limitStrategy.start;
  limit_end = record->limitStrategy.end;
}

// With an offset of 3600, 1970-01-02 01:00:00 gives 86400 + 3600 - 3600 = 86400.
std::int64_t ADLimit::ToUnixEpochDate(const eng::LocalDateTime& d) {
  const std::int64_t days =
      eng::DaysFromCivil(d.year, static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
  const std::int64_t local = days * 86400 + std::int64_t{d.hour} * 3600 + std::int64_t{d.minute} * 60 + d.second;
  return local - eng::WallClock::Current().UtcOffsetSeconds();
}

// True means hide. A limit equal to the current second no longer counts as future.
bool ADLimit::IsLimitTime() const {
  FirstUse();
  const std::int64_t limit = ToUnixEpochDate(limitTime);
  const std::int64_t now = ToUnixEpochDate(eng::WallClock::Current().Now());
  if (limit > now) {
    eng::Log::Info("ORV_AD_Frame - NormalDate");
    return true;
  }
  return false;
}

bool ADLimit::IsLimitOver_treasure() const {
  FirstUse();
  const std::int64_t limit = ToUnixEpochDate(limitTime_treasure);
  const std::int64_t now = ToUnixEpochDate(eng::WallClock::Current().Now());
  if (limit > now) {
    eng::Log::Info("ORV_AD_Frame - NormalDate");
    return true;
  }
  return false;
}

bool ADLimit::IsWorkingDay() {
  const int weekday = eng::WallClock::Current().Now().weekday;
  return weekday != 0 && weekday != 6;
}

// The end minute is inclusive: with a window of 9:30 to 18:30, 9:00 and 18:30 pass, 18:31 does
// not.
bool ADLimit::IsWorkingHour() {
  const eng::LocalDateTime now = eng::WallClock::Current().Now();
  // The start minute is not consulted: the window opens at the full start hour.
  if (now.hour < limit_start.hour) return false;
  if (now.hour < limit_end.hour) return true;
  if (now.hour != limit_end.hour) return false;
  return now.minute <= limit_end.minute;
}

bool ADLimit::IsWorkingTime() {
  if (LimitWorkingTimeOpen && IsWorkingHour() && IsWorkingDay()) {
    eng::Log::Info("ORV_AD_Frame - Time");
    return true;
  }
  return false;
}

bool ADLimit::IsLimitLocation() {
  if (!LimitLocationOpen) return false;
  if (isLimitLocation) eng::Log::Info("ORV_AD_Frame - Pos");
  if (isAdInit) return isLimitLocation;
  eng::Log::Info("广告初始化失败");
  return true;
}

// The first entry for today with a non-zero type wins. Type 0 is skipped, not returned, so entries
// of types 0 and 2 for the same day give 2.
std::int32_t ADLimit::TodayEnforceAdType() {
  if (!selectedDatesSO) return 0;
  const eng::LocalDateTime today = eng::WallClock::Current().Now();
  for (const DateInfo& entry : selectedDatesSO->selectedDates) {
    if (entry.date.year == today.year && entry.date.month == today.month && entry.date.day == today.day &&
        entry.type != 0) {
      eng::Log::Info(" AD - Special Date" + std::to_string(entry.type));
      return entry.type;
    }
  }
  return 0;
}

std::string ADLimit::LocationUrl() {
  return "https://" + eng::Config::String(kIpLocationHostSetting, kIpLocationHostDefault) + kIpLocationPath;
}

// Returns what is known now, so an unresolved city gives false here but true in IsLimitLocation. A
// failed request leaves both flags false, which lets a later call try again.
bool ADLimit::CheckLimitLocalition() {
  if (!LimitLocationOpen) return false;
  if (!isAdInit && !isLimitLocation) StartRoutine(GetLocationAndCheckLimit(LocationUrl()));
  return isLimitLocation;
}

bool ADLimit::NormalRulesAllow() const {
  if (IsLimitTime()) return false;
  if (IsWorkingTime()) return false;
  if (IsLimitLocation()) return false;
  return true;
}

// The address is taken by value because the routine outlives the call that starts it.
eng::Routine ADLimit::GetLocationAndCheckLimit(std::string jsonUrl) {
  // Owned by the routine's frame: stopping the routine (the component destroyed) ends the transfer.
  std::shared_ptr<eng::HttpRequest> request = eng::Http::Current().Get(std::move(jsonUrl), kLocationTimeoutSeconds, kMaxAnswerBytes);
  eng::HttpRequest* r = request.get();
  co_await eng::Until{[r] { return r->IsDone(); }};
  // A body that could not be taken (bad encoding, cut short) says nothing reliable about the
  // location: it stays unresolved, as for every other failure, so the rule keeps adverts hidden.
  if (r->result() != eng::HttpResult::Success) {
    eng::Log::Error(r->error().empty() ? std::string(eng::HttpResultName(r->result())) : eng::Log::Outside(r->error()));
    co_return;
  }
  // Set before the search, so an answer naming no listed city still counts as resolved and stops
  // hiding adverts.
  isAdInit = true;
  const std::string& body = r->text();
  eng::Log::Info(eng::Log::Outside(body));
  auto names = limitLocationDict.find(limitLocaltionType);
  // A type without a list, such as 2, blocks no city.
  if (names == limitLocationDict.end()) co_return;
  for (const std::string& name : names->second) {
    // The whole body is searched, so with the largest list "广东省深圳市" matches through "广东省" although
    // "深圳市" is not listed.
    if (body.find(name) != std::string::npos) {
      isLimitLocation = true;
      break;
    }
  }
}

}  // namespace ORV::ADFrame
