/*
 * Counts play time, adverts and levels, and reports milestones over HTTP for installations the
 * server calls buy users. SetUp loads the player id, counters and ad parameters, then takes the
 * buy-user state from the store or asks for it in CheckPackage. Both ways lead to IndexRes, which
 * starts the time counter and the one-time "active" report, except that a stored "not a buy user"
 * skips it. Game events raise the counters, which are saved at each change, and Report sends what
 * SendReport lets through.
 */
#include "game/report/game_behavior_mgr.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/http/http.hpp"
#include "engine/json/json.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/core/saturating.hpp"

namespace ORV {
namespace {

constexpr const char* kLog = "[GameBehavior] ";
// Server text in a log line, escaped and shortened.
std::string Printable(std::string_view text) { return eng::Log::Outside(text); }

// Compared with the second count before it is raised: 59 becomes 60 and reports "time1", 1799
// becomes 1800 and reports "time30".
constexpr std::array<int, 7> kTimeMarks = {59, 299, 599, 899, 1199, 1499, 1799};
constexpr std::array<int, 7> kScreenMarks = {4, 6, 8, 10, 14, 18, 22};
// Compared with the level number passed in, not with the number of levels counted.
constexpr std::array<int, 6> kLevelMarks = {1, 2, 4, 6, 8, 10};

// Only an exact match counts, so a value between two marks reports nothing.
template <std::size_t N>
bool OneOf(const std::array<int, N>& marks, int v) {
  for (int m : marks)
    if (m == v) return true;
  return false;
}

}  // namespace

std::string GameBehaviorMgr::ReportAddress(std::string_view pathAndQuery) {
  return "https://" + eng::Config::String(kReportHostSetting, kDefaultReportHost) + std::string(pathAndQuery);
}

// Draws UUID_LENGTH characters independently from CHARS; no position has a fixed meaning.
std::string GameBehaviorMgr::GenerateUUID() {
  std::string id;
  id.reserve(UUID_LENGTH);
  eng::Random& random = eng::Random::Current();
  for (int i = 0; i < UUID_LENGTH; ++i) {
    int r = random.Range(0, static_cast<int>(CHARS.size()));
    if (r < 0 || r >= static_cast<int>(CHARS.size())) r = 0;  // a scripted source may give anything
    id += CHARS[static_cast<std::size_t>(r)];
  }
  return id;
}

// The first instance stays for the whole run. A later one destroys its own object and leaves
// instance_ alone.
void GameBehaviorMgr::Created() {
  if (instance_) {
    eng::World::Current().Destroy(object());
    return;
  }
  instance_ = eng::Ref<GameBehaviorMgr>(this);
  eng::World::Current().KeepAcrossLoads(object());
}

// Being enabled again must not subscribe twice or start a second time counter, hence the flag. The
// instance test keeps a duplicate awaiting destruction from setting up.
void GameBehaviorMgr::Enabled() {
  if (setUp_ || instance_.get() != this) return;
  setUp_ = true;
  SetUp();
}

// A duplicate never subscribed, so it has nothing to undo.
void GameBehaviorMgr::Destroyed() {
  if (instance_.get() != this) return;
  ADFrame::ADMgr::OnRewardFinish().UnsubscribeAll(this);
  ADFrame::ADMgr::OnNativeShow().UnsubscribeAll(this);
  ADFrame::ADMgr::OnNativeClick().UnsubscribeAll(this);
}

void GameBehaviorMgr::SetUp() {
  eng::SettingsStore& store = eng::SettingsStore::Current();
  // 1. Player id.
  userUUID = store.GetString(UUID_KEY, "");
  if (userUUID.empty()) {
    userUUID = GenerateUUID();
    // Saved at once, so the next start finds this id instead of drawing another.
    store.SetString(UUID_KEY, userUUID);
    store.Save();
    eng::Log::Info(std::string(kLog) + "Generated new UUID: " + userUUID);
  } else {
    eng::Log::Info(std::string(kLog) + "Loaded existing UUID: " + Printable(userUUID));
  }
  // 2.
  LoadBehaviorData();
  // Writes back what was read, so unreadable stored data is replaced by zero counters here.
  SaveBehaviorData();
  // 3. The ad parameters before the package check, which is addressed with their package.
  const ADFrame::ADMgr* ads = ADFrame::ADMgr::Instance();
  // The advert manager's own parameter asset is preferred; the resource is loaded only when there
  // is none.
  adParamScriptObject = ads ? ads->adParamSO : nullptr;
  if (!adParamScriptObject)
    adParamScriptObject =
        eng::Resources::Load<ADFrame::AdParamScriptObject>(ADFrame::AdParamScriptObject::kResourcePath);
  if (const ADFrame::AdParam* param = adParamScriptObject ? adParamScriptObject->GetAdParam(0) : nullptr) {
    packageName = param->PuryingPackName;
    appId = param->PuryingAppID;
  } else {
    eng::Log::Warning(std::string(kLog) + "no ad parameters; reporting as " + packageName + " / " + appId);
  }
  // 4. Buy-user state.
  const int state = store.GetInt(IS_MAILAING_KEY, -1);
  // Matches what CheckPackage stores: 1 for a buy user, 2 for anyone else. Any other value, such
  // as the default -1, means no usable answer yet and asks the server.
  if (state == 2) {
    isBuyUser = false;
  } else if (state == 1) {
    isBuyUser = true;
    IndexRes();
  } else {
    StartRoutine(CheckPackage());
  }
  // 5.
  ADFrame::ADMgr::OnRewardFinish().Subscribe(this, &GameBehaviorMgr::VideoComplete);
  // Subscribed whatever the buy-user state, which may still be pending. Counting goes on either
  // way and SendReport decides about sending.
  ADFrame::ADMgr::OnNativeShow().Subscribe(this, &GameBehaviorMgr::AdShow);
  ADFrame::ADMgr::OnNativeClick().Subscribe(this, &GameBehaviorMgr::AdClick);
}

void GameBehaviorMgr::LoadBehaviorData() {
  const std::string text = eng::SettingsStore::Current().GetString(BEHAVIOR_DATA_KEY, "");
  if (text.empty()) return;
  // Parsed into a local record, so a failure halfway cannot leave the live counters partly
  // overwritten.
  BehaviorData read;
  if (eng::JsonStatus status = eng::FromJson(text, read, eng::JsonMissing::Keep); !status) {
    eng::Log::Error(std::string(kLog) + "stored behavior data unreadable (" + status.error() + "); counting from 0: " +
                    Printable(text));
    behaviorData = BehaviorData{};
    return;
  }
  behaviorData = read;
}

void GameBehaviorMgr::SaveBehaviorData() {
  eng::SettingsStore& store = eng::SettingsStore::Current();
  store.SetString(BEHAVIOR_DATA_KEY, eng::ToJson(behaviorData));
  store.Save();
}

// Tells three results apart: a problem text, no "code" at all, or a code. Only a problem keeps the
// caller from storing a decision.
GameBehaviorMgr::PackageAnswer GameBehaviorMgr::ReadPackageAnswer(std::string_view body) {
  PackageAnswer out;
  // The body is capped (kMaxAnswerBytes), so this parse is bounded as well as linear.
  eng::JsonParse parsed = eng::JsonValue::Parse(body);
  if (!parsed) {
    out.problem = "the answer is not JSON (" + parsed.error() + ")";
    return out;
  }
  const eng::JsonValue& root = parsed.value();
  if (!root.IsObject()) {
    out.problem = "the answer is not a JSON object";
    return out;
  }
  // Only "code" decides; "status" and every other member are not read.
  const std::optional<eng::JsonValue> code = root.Get("code");
  if (!code) return out;  // no "code": code 0, not a buy user
  out.hasCode = true;
  const std::optional<double> number = code->IsNumber() ? code->AsDouble() : std::nullopt;
  // The truncation test refuses 1.5 but lets 1.0 through.
  if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) {
    out.problem = "member \"code\" must be an integral number, not " + code->Dump();
    return out;
  }
  // Any integral value is an answer (1.0 and 3000000000 too); only 1 means a buy user.
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Clamped first because casting a double outside the 32-bit range is undefined. 3000000000
  // becomes 2147483647, which is still not 1.
  out.answer.code = static_cast<std::int32_t>(std::clamp(*number, kMin, kMax));
  return out;
}

eng::Routine GameBehaviorMgr::CheckPackage() {
  const std::string address = ReportAddress(std::string(baseUrl) + "?pkg=" + packageName);
  eng::Log::Info(std::string(kLog) + "Checking package config: " + address);
  std::shared_ptr<eng::HttpRequest> request = eng::Http::Current().Get(address, kRequestTimeoutSeconds, kMaxAnswerBytes);
  // The shared pointer lives in the coroutine's frame and keeps the request alive across the wait,
  // so the lambda can poll the bare pointer.
  eng::HttpRequest* r = request.get();
  co_await eng::Until{[r] { return r->IsDone(); }};
  if (r->result() != eng::HttpResult::Success) {
    // Stored nothing: an unreachable server must not mark the installation for good.
    eng::Log::Error(std::string(kLog) + "Package config check failed: " +
                    Printable(r->error().empty() ? eng::HttpResultName(r->result()) : r->error()));
    co_return;
  }
  eng::Log::Info(std::string(kLog) + "Package config response: " + Printable(r->text()));
  const PackageAnswer read = ReadPackageAnswer(r->text());
  if (read.problem) {
    eng::Log::Error(std::string(kLog) + "Package config check failed: " + Printable(*read.problem));
    // As after a failed request, nothing is stored, so a later start asks again.
    co_return;
  }
  if (!read.hasCode) eng::Log::Warning(std::string(kLog) + "Package config answer has no \"code\": not a buy user");
  eng::SettingsStore& store = eng::SettingsStore::Current();
  isBuyUser = read.answer.code == 1;
  // Stored as 2 rather than 0 for "no", the value SetUp recognises; later starts then skip the
  // request.
  store.SetInt(IS_MAILAING_KEY, isBuyUser ? 1 : 2);
  store.Save();
  IndexRes();
}

// Rereading the counters loses nothing counted while the check was running, since each event
// handler saves at once.
void GameBehaviorMgr::IndexRes() {
  LoadBehaviorData();
  eng::Log::Info(std::string(kLog) + "IsBuyUser: " + (isBuyUser ? "True" : "False"));
  if (!isBuyUser) return;
  StartRoutine(PlayTimeCounter());
  ActiveReport();
}

// The stored flag keeps "active" from being sent again on later starts.
void GameBehaviorMgr::ActiveReport() {
  eng::SettingsStore& store = eng::SettingsStore::Current();
  if (store.GetInt(ACTIVE_KEY, 0) == 1) return;
  Report("active");
  store.SetInt(ACTIVE_KEY, 1);
  store.Save();
}

// Adds one second per turn to a stored total, so play time accumulates over several starts. The
// first turn counts before any wait.
eng::Routine GameBehaviorMgr::PlayTimeCounter() {
  eng::SettingsStore& store = eng::SettingsStore::Current();
  for (;;) {
    const int t = store.GetInt(GAME_TIME_KEY, 0);
    const int next = SaturatingIncrement(t);
    store.SetInt(GAME_TIME_KEY, next);
    store.Save();
    // The mark test comes first, so a turn that reports never ends the loop. A later start beyond
    // the last counted second adds one and ends; the saturating increment keeps that from
    // overflowing.
    if (OneOf(kTimeMarks, t)) {
      Report("time" + std::to_string(next / 60));
    } else if (next > kLastCountedSecond) {
      co_return;
    }
    co_await eng::WaitSeconds{1.0f};
  }
}

// The one gate in front of every report: after Stop no new request is started.
void GameBehaviorMgr::Report(std::string action) {
  if (stopped_) return;
  StartRoutine(SendReport(std::move(action)));
}

// The action is taken by value because the coroutine outlives the caller's string across its wait.
eng::Routine GameBehaviorMgr::SendReport(std::string action) {
  if (!isBuyUser) {
    eng::Log::Info(std::string(kLog) + "Not a buy user, skip reporting");
    co_return;
  }
  // The generated player id fills both device fields, "imei" and "oaid".
  const std::string address = ReportAddress(std::string(actionUrl) + "?pkg=" + packageName + "&imei=" + userUUID +
                                            "&oaid=" + userUUID + "&action=" + action + "&APPID=" + appId);
  eng::Log::Info(std::string(kLog) + "Request URL: " + address);
  std::shared_ptr<eng::HttpRequest> request = eng::Http::Current().Get(address, kRequestTimeoutSeconds, kMaxAnswerBytes);
  eng::HttpRequest* r = request.get();
  co_await eng::Until{[r] { return r->IsDone(); }};
  if (r->result() == eng::HttpResult::Success) {
    eng::Log::Info(std::string(kLog) + "Request Success:\nURL: " + address + "\nAction: " + action +
                   "\nResponse: " + Printable(r->text()));
  } else {
    eng::Log::Error(std::string(kLog) + "Request Failed:\nURL: " + address + "\nAction: " + action +
                    "\nError: " + Printable(r->error()));
  }
}

void GameBehaviorMgr::VideoComplete() {
  // Lets the counter reach 5 and no further, giving "show1" to "show5" once each.
  if (stopped_ || behaviorData.video_num > 4) return;
  ++behaviorData.video_num;
  SaveBehaviorData();
  Report("show" + std::to_string(behaviorData.video_num));
}

void GameBehaviorMgr::AdShow() {
  if (stopped_ || behaviorData.screen_num > 21) return;
  ++behaviorData.screen_num;
  SaveBehaviorData();
  // The counter runs to 22 but only the marks are sent: the fourth advert reports "screen4", the
  // fifth nothing.
  if (OneOf(kScreenMarks, behaviorData.screen_num)) Report("screen" + std::to_string(behaviorData.screen_num));
}

void GameBehaviorMgr::AdClick() {
  // Every counted click is reported, "click1" to "click5"; later ones change nothing.
  if (stopped_ || behaviorData.click_num > 4) return;
  ++behaviorData.click_num;
  SaveBehaviorData();
  Report("click" + std::to_string(behaviorData.click_num));
}

void GameBehaviorMgr::LevelComplete(int levelNumber) {
  // The limit is on calls counted, the report on the level number. Level 3 raises the counter
  // without a report, and after ten counted levels no number is reported.
  if (stopped_ || behaviorData.level_num > 9) return;
  ++behaviorData.level_num;
  SaveBehaviorData();
  if (OneOf(kLevelMarks, levelNumber)) Report("L" + std::to_string(levelNumber));
}

void GameBehaviorMgr::Stop() {
  // Set along with ending the routines, so later game events neither count nor start a new
  // request.
  stopped_ = true;
  StopAllRoutines();
}

}  // namespace ORV
