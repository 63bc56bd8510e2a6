// The behaviour reporter against the local services over HTTPS (in-process, the build's development
// certificates), with the real settings store, a scripted random source and fixed frame times.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/http/http.hpp"
#include "engine/settings/settings.hpp"
#include "engine/testing/fixture.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/report/game_behavior_mgr.hpp"
#include "tools/services/services.hpp"

namespace eng {
// Takes the reporter through game starts and checks it from three sides: the stored settings, the
// requests the local server received and the log. A test first writes the settings and picks a
// server or a closed port, then creates the reporter, which reads its stored state on creation.
// Requests finish in real time while play time advances by frames, so tests tick until a condition
// holds and then settle. Destroying the reporter, ticking once and making another plays the next
// start, because the settings stay.
inline void PrintTo(const LogLine& line, std::ostream* out) { *out << LogLevelName(line.level) << ": " << line.text; }
}  // namespace eng

namespace {

using eng::LogLevel;
using ORV::GameBehaviorMgr;
using ORV::ADFrame::ADMgr;

constexpr const char* kId = "0123456789abcdef";  // the scripted draws 0..15
// The package name comes from the project's ad parameters, which the fixture loads from the asset
// folder.
constexpr const char* kCheck = "/api/?pkg=com.vantor.glider.huawei";

// Builds the path and query a report must have. Targets are compared as whole strings, so the
// order of the parameters matters, and the player id appears twice, as imei and as oaid. The
// default package and app id are those of the project's assets.
std::string ReportTarget(const std::string& action, const std::string& id = kId,
                         const std::string& pkg = "com.vantor.glider.huawei", const std::string& app = "C555012345") {
  return "/api/index/huawei?pkg=" + pkg + "&imei=" + id + "&oaid=" + id + "&action=" + action + "&APPID=" + app;
}

// A loopback port nobody listens on.
int ClosedPort() {
  // Starts a server with no routes just to be given a port, then stops it and hands that number
  // out. Connecting there fails, which stands for a missing network.
  services::Server probe;
  services::ServerOptions options;
  // Leaves HTTPS out, so the probe needs no certificate files.
  options.httpsPort = -1;
  std::string error;
  if (!probe.Start({}, options, &error)) return 1;
  // Read while the server is still running, before Stop gives the port up.
  const int port = probe.httpPort();
  probe.Stop();
  return port;
}

// Shared set-up for the tests below: a fresh world with settings, log and random source from
// WorldTest, plus a real HTTP client and, on request, a local HTTPS server.
class Reporter : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // ADMgr and Config are static and outlive a single test, so they are reset here and again in
    // TearDown.
    ADMgr::ResetForTests();
    eng::Config::Clear();
    eng::Resources::SetAssetFolder(std::string(GLIDER_SOURCE_DIR) + "/assets");
    ORV::ADFrame::RegisterAdAssetTypes();
    http_ = std::make_unique<eng::Http>();
    // The local server uses a development certificate; without this authority the client would
    // have no ground to accept it.
    http_->SetCaFile(std::string(GLIDER_CERT_DIR) + "/ca.pem");
    // Current is a plain pointer to a client the fixture owns, so it has to be cleared before the
    // client is deleted.
    eng::Http::SetCurrent(http_.get());
    // One draw for each character of a new player id. Queued before a reporter exists, they make
    // the generated id equal kId.
    for (int i = 0; i < GameBehaviorMgr::UUID_LENGTH; ++i) random().QueueInt(i);
  }
  // Order matters: the world goes first, while the HTTP client its components use still exists;
  // then the current pointer is cleared, the client deleted, and the server stopped last.
  void TearDown() override {
    WorldTest::TearDown();
    ADMgr::ResetForTests();
    eng::Http::SetCurrent(nullptr);
    http_.reset();
    server_.Stop();
    eng::Config::Clear();
  }

  // The project's services, with a profile's routes first when named.
  void StartServices(const std::string& profile = "") {
    services::ConfigLoad load = services::LoadConfig(GLIDER_SERVICES_CONFIG);
    // An ASSERT in a helper leaves the helper only. The test itself goes on, and a failed start
    // then shows up in its later checks too.
    ASSERT_TRUE(load.ok) << load.error;
    services::Config config = std::move(load.config);
    if (!profile.empty()) {
      services::ConfigLoad p = services::LoadProfile(services::ProfileDir(GLIDER_SERVICES_CONFIG), profile);
      ASSERT_TRUE(p.ok) << p.error;
      // Puts the profile's routes ahead of the project's, so they win where both match.
      config = services::WithProfile(std::move(config), std::move(p.config));
    }
    services::ServerOptions options;
    // Plain HTTP stays off, so a request can reach this server over HTTPS only.
    options.httpPort = -1;
    options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
    options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
    std::string error;
    ASSERT_TRUE(server_.Start(std::move(config), options, &error)) << error;
    // The port is known only once the server is running. This must be set before a reporter is
    // created, or its check would go to another address.
    eng::Config::Set(GameBehaviorMgr::kReportHostSetting, "127.0.0.1:" + std::to_string(server_.httpsPort()));
  }
  void NoServer() {
    // Requests fail at connecting, so error paths can be tested without a server.
    eng::Config::Set(GameBehaviorMgr::kReportHostSetting, "127.0.0.1:" + std::to_string(ClosedPort()));
  }

  // A reporter in the active scene, created at once.
  GameBehaviorMgr* MakeReporter() {
    // Goes into whichever scene is active, so it can be used inside BuildScene as well as later,
    // for the next start.
    eng::SceneObject* o = eng::SceneObject::Create("GameBehaviorMgr");
    return o->AddComponent<GameBehaviorMgr>();
  }
  // Frames until `done` holds, at most 20 s of wall time.
  bool TickUntil(const std::function<bool()>& done) {
    // The limit is wall time because the network doesn't follow game time. Reaching 59 s of play
    // takes about 3540 frames, with 0.3 ms of sleep each a little over a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      // Returns false instead of failing, so callers wrap the call in ASSERT_TRUE.
      if (std::chrono::steady_clock::now() > deadline) return false;
      Tick();
      // Gives the network side time to work; without the pause the loop would race through game
      // time while a request is under way.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  // Ticks until every request of the reporter has completed.
  bool Settle() { return TickUntil([&] { return http_->pendingCount() == 0; }); }

  // Targets in the order the server recorded them; tests rely on that to see the check come before
  // the activation.
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const services::RecordedRequest& r : server_.requests()) out.push_back(r.target);
    return out;
  }
  int Received(const std::string& target) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const services::RecordedRequest& r : server_.requests()) n += r.target == target;
    return n;
  }
  std::string Address(const std::string& target) const {
    return "https://127.0.0.1:" + std::to_string(server_.httpsPort()) + target;
  }
  // The actions of the "Request URL" lines, in order.
  std::vector<std::string> ReportedActions() {
    std::vector<std::string> out;
    for (const std::string& line : log().texts(LogLevel::Info)) {
      // A search limited to position 0 is a "starts with" test.
      if (line.rfind("[GameBehavior] Request URL: ", 0) != 0) continue;
      // 8 is the length of "&action=". The text up to the next '&' is the action, so
      // "&action=time1&APPID=..." gives "time1".
      const std::size_t a = line.find("&action=") + 8;
      out.push_back(line.substr(a, line.find('&', a) - a));
    }
    return out;
  }

  services::Server server_;
  // Owned here and lent to the engine through SetCurrent.
  std::unique_ptr<eng::Http> http_;
};

TEST_F(Reporter, AFirstStartOfABuyUserChecksOnceReportsTheActivationAndCountsPlayTime) {
  StartServices();
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  GameBehaviorMgr* reporter = GameBehaviorMgr::Instance();
  ASSERT_NE(reporter, nullptr);
  // The id is there right after creation, before an answer could have arrived.
  EXPECT_EQ(reporter->userUUID, kId);
  EXPECT_EQ(settings().GetString("user_uuid"), kId);
  EXPECT_EQ(settings().GetString("behavior_data"), R"({"level_num":0,"video_num":0,"screen_num":0,"click_num":0})");
  // The server records a request before the reporter has seen the answer, so Settle must follow
  // before the success line can be expected.
  ASSERT_TRUE(TickUntil([&] { return Received(ReportTarget("active")) == 1; }));
  ASSERT_TRUE(Settle());

  // 1 stands for a buy user and 2 for a decided "no"; a missing key means not decided yet.
  EXPECT_EQ(settings().GetInt("ismailiang"), 1);
  EXPECT_EQ(settings().GetInt("is_active"), 1);
  EXPECT_TRUE(reporter->isBuyUser);
  // Exactly two requests, in this order: the activation depends on the answer to the check.
  EXPECT_EQ(Targets(), (std::vector<std::string>{kCheck, ReportTarget("active")}));
  const std::vector<std::string> expected = {
      std::string("[GameBehavior] Generated new UUID: ") + kId,
      "[GameBehavior] Checking package config: " + Address(kCheck),
      R"([GameBehavior] Package config response: {"code":1,"status":1})",
      "[GameBehavior] IsBuyUser: True",
      "[GameBehavior] Request URL: " + Address(ReportTarget("active")),
      "[GameBehavior] Request Success:\nURL: " + Address(ReportTarget("active")) +
          "\nAction: active\nResponse: {\"code\":1,\"msg\":\"ok\"}",
  };
  std::vector<std::string> lines;
  // Other parts of the engine may log at this level, so the comparison covers just the reporter's
  // own lines.
  for (const std::string& l : log().texts(LogLevel::Info))
    if (l.rfind("[GameBehavior]", 0) == 0) lines.push_back(l);
  EXPECT_EQ(lines, expected);

  // One second of play counted at once, then one a second: "time1" when the count reaches 60.
  EXPECT_GE(settings().GetInt("game_time"), 1);
  // Stops one count short of the mark, to prove that the report is not sent early.
  ASSERT_TRUE(TickUntil([&] { return settings().GetInt("game_time") == 59; }));
  const double at59 = world().time();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Received(ReportTarget("time1")), 0);
  ASSERT_TRUE(TickUntil([&] { return settings().GetInt("game_time") == 60; }));
  // The count is seen at frame steps, so the measured second may be off by a frame; one and a half
  // frames of 1/60 s, 0.025 s, are allowed.
  EXPECT_NEAR(world().time() - at59, 1.0, 1.5 / 60.0);
  ASSERT_TRUE(TickUntil([&] { return Received(ReportTarget("time1")) == 1; }));
  EXPECT_EQ(log().texts(LogLevel::Error), std::vector<std::string>{});

  // The next start: the same player, no second check, no second activation.
  eng::World::Current().Destroy(reporter->object());
  // Lets the destruction take effect. Otherwise the new reporter would meet the old one and count
  // as a duplicate.
  Tick();
  ASSERT_EQ(GameBehaviorMgr::Instance(), nullptr);
  GameBehaviorMgr* again = MakeReporter();
  EXPECT_EQ(again->userUUID, kId);
  EXPECT_EQ(log().Count(LogLevel::Info, std::string("[GameBehavior] Loaded existing UUID: ") + kId), 1);
  // Taken from the stored decision, as no new answer has been asked for.
  EXPECT_TRUE(again->isBuyUser);
  // Leaves time for an unwanted second check or activation to go out before the totals are
  // compared.
  TickFor(2.0f);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Received(kCheck), 1);
  EXPECT_EQ(Received(ReportTarget("active")), 1);
}

// One answer to the package check and what must remain of it. A null profile and an empty one
// differ: null means no server at all, "" the project's usual routes.
struct CheckAnswer {
  const char* what;
  const char* profile;  // "" for the project's answer; nullptr: nothing listens
  int stored;           // "ismailiang" afterwards; -1: nothing stored
  const char* errorStart;  // start of the error line, or nullptr
};
void PrintTo(const CheckAnswer& c, std::ostream* out) { *out << c.what; }

class PackageCheck : public Reporter, public ::testing::WithParamInterface<CheckAnswer> {};

TEST_P(PackageCheck, DecidesForGoodOnlyOnAnAnswerAndOtherwiseAsksAgainAtTheNextStart) {
  const CheckAnswer& c = GetParam();
  // Tests the pointer, not the text, so "" still starts the services.
  if (c.profile) StartServices(c.profile);
  else NoServer();
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  // Waits for either outcome, so that a wrong one fails in the checks below and not by running
  // into the time limit.
  ASSERT_TRUE(TickUntil([&] { return log().Contains("[GameBehavior] Package config check failed: ") ||
                                     log().Contains("[GameBehavior] IsBuyUser: "); }));
  ASSERT_TRUE(Settle());
  // The default of -1 tells a missing key apart from a stored 1 or 2.
  EXPECT_EQ(settings().GetInt("ismailiang", -1), c.stored);
  // Neither the activation nor the play-time counter may start without a positive decision, and a
  // failed check is no such decision.
  EXPECT_FALSE(settings().HasKey("is_active"));
  EXPECT_FALSE(settings().HasKey("game_time"));
  const std::vector<std::string> errors = log().texts(LogLevel::Error);
  if (c.errorStart) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.errorStart, 0), 0u) << errors[0];
    EXPECT_FALSE(log().Contains("[GameBehavior] IsBuyUser: ")) << "no buy-user step without an answer";
  } else {
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(log().Count(LogLevel::Info, "[GameBehavior] IsBuyUser: False"), 1);
  }
  if (c.profile) {
    EXPECT_EQ(Targets(), std::vector<std::string>{kCheck}) << "no report";
  }
  // A milestone reports nothing for this installation.
  GameBehaviorMgr::Instance()->AdClick();
  Tick();
  // A failed check counts as "no" for the running session, though nothing is stored about it.
  EXPECT_EQ(log().Count(LogLevel::Info, "[GameBehavior] Not a buy user, skip reporting"), 1);

  // The next start asks again exactly when nothing was stored.
  const int checksBefore = c.profile ? Received(kCheck) : 0;
  eng::World::Current().Destroy(GameBehaviorMgr::Instance()->object());
  Tick();
  MakeReporter();
  // Gives the new reporter a frame to send its check, so that Settle has something to wait for.
  Tick();
  ASSERT_TRUE(Settle());
  // The log is not cleared between the starts, so two lines mean two checks. This also works with
  // no server there to count requests.
  const bool askedAgain = log().Count(LogLevel::Info, "[GameBehavior] Checking package config: " +
                                                          GameBehaviorMgr::ReportAddress(kCheck)) == 2;
  EXPECT_EQ(askedAgain, c.stored == -1);
  if (c.profile) {
    EXPECT_EQ(Received(kCheck), checksBefore + (c.stored == -1 ? 1 : 0));
  }
}

// Code 0 is a real answer and is stored as 2. Unparsable text, an error status and a failed
// connection are not, so they store nothing and the check is repeated.
INSTANTIATE_TEST_SUITE_P(
    Answers, PackageCheck,
    ::testing::Values(
        CheckAnswer{"Code0", "report-code-0", 2, nullptr},
        CheckAnswer{"NotJson", "report-not-json", -1, "[GameBehavior] Package config check failed: the answer is not"},
        CheckAnswer{"ErrorStatus", "report-error", -1, "[GameBehavior] Package config check failed: "},
        CheckAnswer{"NoConnection", nullptr, -1, "[GameBehavior] Package config check failed: "}),
    [](const ::testing::TestParamInfo<CheckAnswer>& info) { return std::string(info.param.what); });

TEST_F(Reporter, AnAnswerWithoutACodeCountsAsNotABuyUser) {
  StartServices();
  services::Route route;
  route.path = "/api/";
  route.body = "{}";
  // Replaces the answer on the running server, before the reporter is created and asks for it.
  server_.SetRoute(route);
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  ASSERT_TRUE(TickUntil([&] { return log().Contains("[GameBehavior] IsBuyUser: "); }));
  // A JSON object without "code" still decides, so 2 is stored and later starts don't ask again.
  EXPECT_EQ(settings().GetInt("ismailiang"), 2);
  EXPECT_EQ(log().Count(LogLevel::Info, "[GameBehavior] IsBuyUser: False"), 1);
}

// The check reads only "code", an integral number; what makes an answer unusable is named, and then
// nothing is stored (the next start asks again).
struct CodeAnswer {
  const char* what;
  std::string body;
  int stored;          // "ismailiang" afterwards; -1: nothing stored
  std::string line;    // the error line (stored -1) or the warning, when one is written
};
void PrintTo(const CodeAnswer& c, std::ostream* out) { *out << c.what; }

class PackageCode : public Reporter, public ::testing::WithParamInterface<CodeAnswer> {};

// Follows each body to one of three ends: a decision without remarks, a decision with a warning,
// or an error with nothing stored.
TEST_P(PackageCode, OnlyAnIntegralCodeDecides) {
  const CodeAnswer& c = GetParam();
  StartServices();
  services::Route route;
  route.path = "/api/";
  route.body = c.body;
  server_.SetRoute(route);
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  ASSERT_TRUE(TickUntil([&] { return log().Contains("[GameBehavior] Package config check failed: ") ||
                                     log().Contains("[GameBehavior] IsBuyUser: "); }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(settings().GetInt("ismailiang", -1), c.stored);
  const std::vector<std::string> errors = log().texts(LogLevel::Error);
  std::vector<std::string> warnings;
  // Keeps the reporter's own warnings; those of other parts don't matter here.
  for (const std::string& w : log().texts(LogLevel::Warning))
    if (w.rfind("[GameBehavior]", 0) == 0) warnings.push_back(w);
  if (c.stored == -1) {
    // The entire line is compared, so it must name the member and quote the value that was
    // refused.
    EXPECT_EQ(errors, std::vector<std::string>{c.line});
    EXPECT_FALSE(log().Contains("[GameBehavior] IsBuyUser: "));
  } else {
    EXPECT_EQ(errors, std::vector<std::string>{});
    // An empty line in the row means that no warning may appear.
    EXPECT_EQ(warnings, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    EXPECT_EQ(log().Count(LogLevel::Info, c.stored == 1 ? "[GameBehavior] IsBuyUser: True"
                                                        : "[GameBehavior] IsBuyUser: False"), 1);
  }
}

// Common start of the failure lines; the reason follows it directly.
const std::string kFailed = "[GameBehavior] Package config check failed: ";

// 1.0 and 1e0 have no fraction and count as 1. 4294967297 is 2^32 + 1: cut to 32 bits it would
// read as 1 and make a buy user, so the expected 2 shows that it is compared in full. A missing
// "code" decides with a warning, while null, a string or 1.5 is an error.
INSTANTIATE_TEST_SUITE_P(
    Answers, PackageCode,
    ::testing::Values(
        CodeAnswer{"StatusAString", R"({"code":1,"status":"ok"})", 1, ""},
        CodeAnswer{"StatusNull", R"({"code":1,"status":null})", 1, ""},
        CodeAnswer{"NoStatus", R"({"code":1})", 1, ""},
        CodeAnswer{"CodeWithAFraction", R"({"code":1.0})", 1, ""},
        CodeAnswer{"CodeWithAnExponent", R"({"code":1e0})", 1, ""},
        CodeAnswer{"CodeTwo", R"({"code":2,"status":1})", 2, ""},
        CodeAnswer{"CodeBeyond32Bits", R"({"code":4294967297})", 2, ""},
        CodeAnswer{"NoCode", R"({"status":1})", 2, "[GameBehavior] Package config answer has no \"code\": not a buy user"},
        CodeAnswer{"CodeAString", R"({"code":"1"})", -1,
                   kFailed + R"(member "code" must be an integral number, not "1")"},
        CodeAnswer{"CodeNull", R"({"code":null})", -1, kFailed + R"(member "code" must be an integral number, not null)"},
        CodeAnswer{"CodeHalf", R"({"code":1.5})", -1, kFailed + R"(member "code" must be an integral number, not 1.5)"},
        CodeAnswer{"AnArray", R"([{"code":1}])", -1, kFailed + "the answer is not a JSON object"}),
    [](const ::testing::TestParamInfo<CodeAnswer>& info) { return std::string(info.param.what); });

// Outside text in every line of the check: escaped, whichever line carries it.
TEST_F(Reporter, TheCheckLogsNoRawLineOrDirectionCharactersFromTheAnswer) {
  // A line separator and a right-to-left override, written as UTF-8 bytes. Raw in a log, they
  // could break a line or reorder its text.
  const std::string raw = "\xe2\x80\xa8\xe2\x80\xae";  // U+2028, U+202E
  StartServices();
  for (const std::string& body : {std::string(R"({"code":")") + raw + R"("})",  // a mistyped code
                                  std::string(R"({"code":1,"x":")") + raw}) {    // cut short: not JSON
    SCOPED_TRACE(body);
    log().Clear();
    // Forgets the stored state, so the second body meets a first start as well.
    settings().DeleteAll();
    services::Route route;
    route.path = "/api/";
    route.body = body;
    server_.SetRoute(route);
    BuildScene([&](eng::Scene&) { MakeReporter(); });
    ASSERT_TRUE(TickUntil([&] { return log().Contains(kFailed); }));
    ASSERT_TRUE(Settle());
    const std::vector<std::string> errors = log().texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The characters must still be visible in escaped form; dropping them silently would fail
    // here.
    EXPECT_NE(errors[0].find("\\u2028\\u202e"), std::string::npos) << errors[0];
    // Goes over the lines of every level, because the answer may also be quoted outside the error
    // line.
    for (const eng::LogLine& line : log().lines()) {
      EXPECT_EQ(line.text.find("\xe2\x80\xa8"), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find("\xe2\x80\xae"), std::string::npos) << line.text;
    }
    // Removes this pass's reporter, or the one made for the next body would destroy itself as a
    // duplicate.
    eng::World::Current().Destroy(GameBehaviorMgr::Instance()->object());
    Tick();
  }
}

// The answer is capped before it is parsed on the main thread: a body past 64 KiB is refused unread
// (a 16 MB one took a frame of over a second to parse), one just under it is read.
TEST_F(Reporter, APackageAnswerPast64KiBIsRefusedUnreadAndAskedForAgain) {
  // Builds valid JSON of exactly the given size. The head has 17 characters and the closing quote
  // and brace 2, so 65536 bytes need 65517 letters of padding.
  auto padded = [](std::size_t bytes) {
    const std::string head = R"({"code":1,"pad":")";
    return head + std::string(bytes - head.size() - 2, 'x') + "\"}";
  };
  StartServices();
  services::Route route;
  route.path = "/api/";
  // One byte over the limit. The body is valid with code 1, so size is the sole reason to refuse
  // it.
  route.body = padded(GameBehaviorMgr::kMaxAnswerBytes + 1);
  server_.SetRoute(route);
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  ASSERT_TRUE(TickUntil([&] { return log().Contains(kFailed); }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log().texts(LogLevel::Error), std::vector<std::string>{kFailed + "Response body larger than 65536 bytes"});
  EXPECT_FALSE(settings().HasKey("ismailiang"));
  // The refused body must not reach the log either.
  EXPECT_FALSE(log().Contains("[GameBehavior] Package config response: "));

  eng::World::Current().Destroy(GameBehaviorMgr::Instance()->object());
  Tick();
  // Exactly at the limit, which still passes. The second start asks at all because the refusal
  // stored nothing.
  route.body = padded(GameBehaviorMgr::kMaxAnswerBytes);
  server_.SetRoute(route);
  MakeReporter();
  ASSERT_TRUE(TickUntil([&] { return log().Contains("[GameBehavior] IsBuyUser: "); }));
  EXPECT_EQ(settings().GetInt("ismailiang"), 1);
  // The one error is left from the first start; the second added none.
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 1u);
}

TEST_F(Reporter, ThePackageCheckIsAddressedWithThePackageOfTheAdParameters) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(dataDir()) / "assets";
  fs::create_directories(folder);
  // The new folder takes the place of the project's assets, so this asset is copied along
  // unchanged.
  fs::copy_file(std::string(GLIDER_SOURCE_DIR) + "/assets/特殊屏蔽SO.json", folder / "特殊屏蔽SO.json");
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(std::string(GLIDER_SOURCE_DIR) + "/assets/广告参数SO.json"));
  // Changes package and app id in the first parameter entry, the one the requests below are seen
  // to use.
  doc["adParams"][0]["PuryingPackName"] = "com.example.other";
  doc["adParams"][0]["PuryingAppID"] = "A42";
  std::ofstream(folder / "广告参数SO.json") << doc.dump();
  // Has to happen before the reporter is created, since the addresses are built from the assets in
  // this folder.
  eng::Resources::SetAssetFolder(folder.string());
  StartServices();
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  const std::string active = ReportTarget("active", kId, "com.example.other", "A42");
  ASSERT_TRUE(TickUntil([&] { return Received(active) == 1; }));
  // The package shows up in both the check and the report, the app id in the report alone.
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/api/?pkg=com.example.other", active}));
}

TEST_F(Reporter, AStoredPlayerIdIsReusedAndACorruptCounterRecordStartsAtZero) {
  settings().SetString("user_uuid", "ZZZZyyyyXXXXwwww");
  // Cut-off JSON. The readable 3 must not be rescued from it: the record is taken whole or not at
  // all.
  settings().SetString("behavior_data", "{\"video_num\": 3, oops");
  // A stored "no" keeps the reporter from asking, so this test runs without a server.
  settings().SetInt("ismailiang", 2);
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  GameBehaviorMgr* reporter = GameBehaviorMgr::Instance();
  EXPECT_EQ(reporter->userUUID, "ZZZZyyyyXXXXwwww");
  EXPECT_EQ(log().Count(LogLevel::Info, "[GameBehavior] Loaded existing UUID: ZZZZyyyyXXXXwwww"), 1);
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(reporter->behaviorData.video_num, 0);
  // The broken text is replaced right at the start, so the next start doesn't stumble over it
  // again.
  EXPECT_EQ(settings().GetString("behavior_data"), R"({"level_num":0,"video_num":0,"screen_num":0,"click_num":0})");
  EXPECT_FALSE(reporter->isBuyUser);
  EXPECT_EQ(http_->pendingCount(), 0u) << "a decided installation asks nothing";

  // A stored record with a member missing keeps 0 there.
  eng::World::Current().Destroy(reporter->object());
  Tick();
  settings().SetString("behavior_data", R"({"video_num":3,"click_num":1})");
  EXPECT_EQ(MakeReporter()->behaviorData.video_num, 3);
  EXPECT_EQ(GameBehaviorMgr::Instance()->behaviorData.click_num, 1);
  // The record is written back complete, with the members that were missing set to 0.
  EXPECT_EQ(settings().GetString("behavior_data"), R"({"level_num":0,"video_num":3,"screen_num":0,"click_num":1})");
}

TEST_F(Reporter, ASecondReporterDestroysItself) {
  settings().SetInt("ismailiang", 2);
  GameBehaviorMgr* first = nullptr;
  BuildScene([&](eng::Scene&) { first = MakeReporter(); });
  eng::SceneObject* second = MakeReporter()->object();
  // The duplicate is gone after this frame.
  Tick();
  EXPECT_EQ(GameBehaviorMgr::Instance(), first);
  EXPECT_EQ(world().FindAll<GameBehaviorMgr>().size(), 1u);
  (void)second;
  // One line only: the duplicate gave way before it drew or loaded an id.
  EXPECT_EQ(log().Count(LogLevel::Info, std::string("[GameBehavior] Generated new UUID: ") + kId), 1);
  // The first reporter is no longer in the scene it was built in; the survivor scene holds it, so
  // changing scenes doesn't end it.
  EXPECT_EQ(first->object()->root()->scene(), &world().survivorScene());
}

// A series of calls to one entry and its full outcome: the actions reported, in order, and the
// counter record left in the settings.
struct Milestone {
  const char* what;
  // The call number starts at 1, so the Levels row can use it as the level.
  std::function<void(GameBehaviorMgr&, int call)> call;
  int calls;
  std::vector<std::string> actions;
  const char* stored;
};
void PrintTo(const Milestone& c, std::ostream* out) { *out << c.what; }

class Milestones : public Reporter, public ::testing::WithParamInterface<Milestone> {};

TEST_P(Milestones, CountUpToTheirCapAndReportAtTheirMarks) {
  const Milestone& c = GetParam();
  // Server answers don't matter here: the request line is logged even when the connection fails,
  // and ReportedActions reads those lines.
  NoServer();
  settings().SetInt("ismailiang", 2);  // decided: no check, no play-time counter
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  GameBehaviorMgr& reporter = *GameBehaviorMgr::Instance();
  reporter.isBuyUser = true;  // as after a check with code 1
  for (int i = 1; i <= c.calls; ++i) c.call(reporter, i);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ReportedActions(), c.actions);
  EXPECT_EQ(settings().GetString("behavior_data"), c.stored);
  // Each report failed against the closed port: logged and dropped, no retry.
  EXPECT_EQ(log().texts(LogLevel::Error).size(), c.actions.size());
}

// Calls past a cap neither count nor report: six videos leave video_num at 5 and 25 native shows
// leave screen_num at 22. For levels the mark follows the number passed in, not the count:
// completing level 4 first reports "L4" with level_num at 1, and level 3 raises the count without
// a report.
INSTANTIATE_TEST_SUITE_P(
    Entries, Milestones,
    ::testing::Values(
        Milestone{"Videos", [](GameBehaviorMgr&, int) { ADMgr::InvokeOnRewardFinish(); }, 6,
                  {"show1", "show2", "show3", "show4", "show5"},
                  R"({"level_num":0,"video_num":5,"screen_num":0,"click_num":0})"},
        Milestone{"NativeShows", [](GameBehaviorMgr&, int) { ADMgr::InvokeOnNativeShow(); }, 25,
                  {"screen4", "screen6", "screen8", "screen10", "screen14", "screen18", "screen22"},
                  R"({"level_num":0,"video_num":0,"screen_num":22,"click_num":0})"},
        Milestone{"NativeClicks", [](GameBehaviorMgr&, int) { ADMgr::InvokeOnNativeClick(); }, 7,
                  {"click1", "click2", "click3", "click4", "click5"},
                  R"({"level_num":0,"video_num":0,"screen_num":0,"click_num":5})"},
        Milestone{"Levels", [](GameBehaviorMgr& r, int n) { r.LevelComplete(n); }, 12,
                  {"L1", "L2", "L4", "L6", "L8", "L10"},
                  R"({"level_num":10,"video_num":0,"screen_num":0,"click_num":0})"},
        Milestone{"LevelThreeCountsWithoutAReport", [](GameBehaviorMgr& r, int) { r.LevelComplete(3); }, 1, {},
                  R"({"level_num":1,"video_num":0,"screen_num":0,"click_num":0})"},
        Milestone{"LevelFour", [](GameBehaviorMgr& r, int) { r.LevelComplete(4); }, 1, {"L4"},
                  R"({"level_num":1,"video_num":0,"screen_num":0,"click_num":0})"}),
    [](const ::testing::TestParamInfo<Milestone>& info) { return std::string(info.param.what); });

// A stored play time, its value after two more seconds and the minute reports due in between.
struct PlayTime {
  int stored;               // "game_time" before the start
  int after;                // after 2 s of play
  std::vector<std::string> actions;
};
void PrintTo(const PlayTime& c, std::ostream* out) { *out << c.stored; }

class PlayTimeCounter : public Reporter, public ::testing::WithParamInterface<PlayTime> {};

TEST_P(PlayTimeCounter, CountsStoredSecondsAndReportsItsMinutes) {
  const PlayTime& c = GetParam();
  StartServices();
  // Decided and already activated, so neither a check nor an activation mixes with the time
  // reports.
  settings().SetInt("ismailiang", 1);
  settings().SetInt("is_active", 1);
  settings().SetInt("game_time", c.stored);
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  // Counted at once, then after each second of game time.
  TickFor(2.0f + 1.0f / 120.0f);
  // Two seconds hold three counts, at 0, 1 and 2 s, so 59 becomes 62. The extra half frame keeps
  // rounding from losing the third.
  EXPECT_EQ(settings().GetInt("game_time"), c.after);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ReportedActions(), c.actions);
  const int later = settings().GetInt("game_time");
  TickFor(3.0f);
  // Up to the last counted second the counter must still move on; beyond it the value has to stand
  // still for the three further seconds.
  if (c.after <= GameBehaviorMgr::kLastCountedSecond) {
    EXPECT_GT(settings().GetInt("game_time"), later);
  } else {
    EXPECT_EQ(settings().GetInt("game_time"), c.after) << "the counter has ended";
  }
}

// Marks are passed on the way, not hit at the end: 298 to 301 crosses 300 and reports "time5",
// 1799 to 1802 crosses 1800 and reports "time30". Starting from 1811 just one second is added
// before the counter ends.
INSTANTIATE_TEST_SUITE_P(Seconds, PlayTimeCounter,
                         ::testing::Values(PlayTime{59, 62, {"time1"}}, PlayTime{298, 301, {"time5"}},
                                           PlayTime{1799, 1802, {"time30"}}, PlayTime{1808, 1811, {}},
                                           PlayTime{1811, 1812, {}}, PlayTime{0, 3, {}},
                                           // At the 32-bit limit the count stays instead of wrapping.
                                           PlayTime{2147483647, 2147483647, {}}),
                         [](const ::testing::TestParamInfo<PlayTime>& info) {
                           return "From" + std::to_string(info.param.stored);
                         });

// After Stop, ad events, level calls and passing time must all leave the counters and the server
// untouched.
TEST_F(Reporter, StoppedItReportsNothingMoreAndCountsNoMorePlayTime) {
  StartServices();
  settings().SetInt("ismailiang", 1);
  settings().SetInt("is_active", 1);
  BuildScene([&](eng::Scene&) { MakeReporter(); });
  Tick();
  GameBehaviorMgr& reporter = *GameBehaviorMgr::Instance();
  reporter.Stop();
  // Read after Stop, so the seconds counted before it don't disturb the comparison.
  const int counted = settings().GetInt("game_time");
  ADMgr::InvokeOnRewardFinish();
  reporter.LevelComplete(1);
  // Three seconds would add about three counts if the counter were still running.
  TickFor(3.0f);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(settings().GetInt("game_time"), counted);
  EXPECT_EQ(reporter.behaviorData.video_num, 0);
  // With check and activation already settled in the settings, a request here could only come from
  // the calls made after Stop.
  EXPECT_EQ(Targets(), std::vector<std::string>{});
}

}  // namespace
