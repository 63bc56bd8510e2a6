// The remote-switch rule sets: the reply format, the decision matrix per level, the level-1
// treasure window, and the requests as the local services received them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/game/ads/ad_rules_test_util.hpp"

namespace {

using adrules::RouteOf;
using eng::LogLevel;
using ORV::ADFrame::ADLimit;
using ORV::ADFrame::KXADLimit;
using ORV::ADFrame::NomalADLimit;
using ORV::ADFrame::ParseSwitchReply;
using ORV::ADFrame::WMOppoRpkAdLimit;
using ORV::ADFrame::WMVivoRpkADLimit;

// Follows the remote switch from its reply text to the decisions of the rule sets. The first tests
// check the parser and the addresses alone. The rest start local services, attach rule sets, wait
// for their requests and then read the static levels, the log and the answers given. Attaching a
// rule set starts its request, so the routes, the record's keys, the network override and the
// timeouts must be set before that. The tests count on starting from the initial levels, 1 for
// KXADLimit and 0 for the two WM rule sets.
struct ReplyCase {
  const char* name;
  const char* body;
  // No value means that the chosen entry has no usable digit; a rule set then keeps the level it
  // had.
  std::optional<int> level;
  std::optional<int> gd;
};
// Without this, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class SwitchReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SwitchReply, ReadsTheChosenEntrysFirstMarkers) {
  const ReplyCase& c = GetParam();
  const auto reply = ParseSwitchReply(c.body);
  EXPECT_EQ(reply.level, c.level);
  EXPECT_EQ(reply.gd, c.gd);
}

// Entries are split at # and the number after & picks one, counted from 0. In AGG0#BGG3GD1&1 that
// is BGG3GD1, hence level 3 and GD 1. An empty or non-numeric index falls back to the first entry,
// while a negative, overflowing or too large one selects nothing. Only the first GG counts: in
// GGxGG5GD2GD9 it is followed by x, so the later GG5 is not tried, although GD still reads 2.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SwitchReply,
    ::testing::Values(ReplyCase{"Plain", "GG3GD0&0", 3, 0}, ReplyCase{"NoIndex", "GG7", 7, std::nullopt},
                      ReplyCase{"SecondEntry", "AGG0#BGG3GD1&1", 3, 1},
                      ReplyCase{"SecondEntryWithoutGD", "X#YGG3&1", 3, std::nullopt},
                      ReplyCase{"IndexBeyondTheEntries", "GG4&7", std::nullopt, std::nullopt},
                      ReplyCase{"MarkerWithoutDigit", "GGx", std::nullopt, std::nullopt},
                      ReplyCase{"MarkerAtTheEnd", "GDGG", std::nullopt, std::nullopt},
                      ReplyCase{"FirstOccurrenceOnly", "GGxGG5GD2GD9", std::nullopt, 2},
                      ReplyCase{"TrailingNewline", "GG2\n", 2, std::nullopt},
                      ReplyCase{"IndexWithCrLf", "GG1#GG3&1\r\n", 3, std::nullopt},
                      ReplyCase{"IndexWithNewline", "GG3#GG5&1\n", 5, std::nullopt},
                      ReplyCase{"IndexNotANumber", "GG1#GG3&one", 1, std::nullopt},
                      ReplyCase{"EmptyIndex", "GG1#GG3&", 1, std::nullopt},
                      ReplyCase{"IndexOverflows", "GG1#GG3&99999999999999999999999", std::nullopt, std::nullopt},
                      ReplyCase{"LargeIndex", "GG1#GG3&99999999999", std::nullopt, std::nullopt},
                      ReplyCase{"NegativeIndex", "GG1#GG3&-1", std::nullopt, std::nullopt},
                      ReplyCase{"ThirdPieceIgnored", "GG1#GG3&1&0", 3, std::nullopt},
                      ReplyCase{"EmptyEntry", "#GG4&0", std::nullopt, std::nullopt},
                      ReplyCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwitchQuery, ReservedCharactersArePercentEncodedOrdinaryValuesKept) {
  EXPECT_EQ(ORV::ADFrame::PercentEncodeQueryValue("com.vantor.glider_x-1~"), "com.vantor.glider_x-1~");
  // A raw & or = would start another parameter and # would end the query. A space becomes %20, not
  // a plus sign.
  EXPECT_EQ(ORV::ADFrame::PercentEncodeQueryValue("a&canshu=b#c d"), "a%26canshu%3Db%23c%20d");
  // Encoding works on UTF-8 bytes: two characters of three bytes each give six escapes.
  EXPECT_EQ(ORV::ADFrame::PercentEncodeQueryValue("华为"), "%E5%8D%8E%E4%B8%BA");
}

TEST(SwitchQuery, HostsAreSettingsAndTheParameterServerDefaultsToItsPort) {
  // The expected defaults hold only while no host is configured.
  eng::Config::Clear();
  EXPECT_EQ(ORV::ADFrame::ParamServerUrl("p", "c"), "http://127.0.0.1:15855/api/index/params?pkm=p&canshu=c&url=new&yys=yd");
  EXPECT_EQ(ORV::ADFrame::SwitchServerUrl("p", "c"), "https://127.0.0.1:15856/tools/KXSwitch?HKT_PKG=p&Changle=c");
  eng::Config::Set("paramServerHost", "params.example.test");
  // A port written in the switch host is kept as it is, whereas the parameter host gets 15855
  // added.
  eng::Config::Set("switchServerHost", "switch.example.test:8443");
  EXPECT_EQ(ORV::ADFrame::ParamServerUrl("p", "c"),
            "http://params.example.test:15855/api/index/params?pkm=p&canshu=c&url=new&yys=yd");
  EXPECT_EQ(ORV::ADFrame::SwitchServerUrl("p", "c"), "https://switch.example.test:8443/tools/KXSwitch?HKT_PKG=p&Changle=c");
  // The colons inside the brackets belong to the IPv6 address and must not be taken for a port.
  eng::Config::Set("paramServerHost", "[::1]");
  EXPECT_EQ(ORV::ADFrame::ParamServerUrl("p", "c").rfind("http://[::1]:15855/", 0), 0u);
  // The configuration is global, so the hosts set here are removed again for later tests.
  eng::Config::Clear();
}

class SwitchRules : public adrules::AdRulesTest {
 protected:
  // Gives both servers the same answer, because WMOppoRpkAdLimit asks the switch address while the
  // other two ask the parameter address. One body can then drive all three.
  void StartBoth(const std::string& body, int status = 200) {
    services::Config config;
    config.routes.push_back(RouteOf("/api/index/params", body, status));
    config.routes.push_back(RouteOf("/tools/KXSwitch", body, status));
    StartServices(config);
  }
};

// The three questions of each rule set at each level, with the normal rules letting everything
// through (they are tested on their own) and the treasure rule on.
struct Decisions {
  bool banner, native, treasure;
  // Lets one check compare the three answers together, so that a failure shows the whole row.
  bool operator==(const Decisions&) const = default;
};
void PrintTo(const Decisions& d, std::ostream* out) {
  *out << "{banner " << d.banner << ", native " << d.native << ", treasure " << d.treasure << "}";
}

// One row of the table: a level and what each rule set must answer at it. The normal rules serve
// as a control, since they ignore the level.
struct MatrixCase {
  int level;
  Decisions kx, oppo, vivo, normal;
};
void PrintTo(const MatrixCase& c, std::ostream* out) { *out << "level " << c.level; }

class SwitchMatrix : public SwitchRules, public ::testing::WithParamInterface<MatrixCase> {
 protected:
  template <typename Rule>
  Decisions Ask(Rule* rule) {
    // Braces evaluate from left to right, so the treasure question comes last. Ask once per rule
    // set: at level 1 a granted treasure of WMVivoRpkADLimit starts a wait, and a second call
    // would get a different answer.
    return {rule->CanShowBanner(), rule->CanShowOtherNative(), rule->CanShowTreasure()};
  }
};

TEST_P(SwitchMatrix, EachRuleSetAnswersFromItsLevel) {
  const MatrixCase& c = GetParam();
  StartBoth("GG" + std::to_string(c.level) + "GD1");
  // WMOppoRpkAdLimit sends nothing while the network counts as unreachable.
  http().SetReachabilityOverride(true);
  auto* kx = Attach<KXADLimit>();
  auto* oppo = Attach<WMOppoRpkAdLimit>();
  auto* vivo = Attach<WMVivoRpkADLimit>();
  auto* normal = Attach<NomalADLimit>();
  ASSERT_TRUE(FinishRequests());
  // Fatal, because the table below means nothing unless every rule set has taken the level.
  ASSERT_EQ(KXADLimit::getGGType, c.level);
  ASSERT_EQ(WMOppoRpkAdLimit::getGGType, c.level);
  ASSERT_EQ(WMVivoRpkADLimit::getGGType, c.level);
  EXPECT_EQ(KXADLimit::GD, 1);
  TickFor(1.0f);  // past game time 0, so that the level-1 treasure window is open
  EXPECT_EQ(Ask(kx), c.kx);
  EXPECT_EQ(Ask(oppo), c.oppo);
  EXPECT_EQ(Ask(vivo), c.vivo);
  EXPECT_EQ(Ask(normal), c.normal);
}

constexpr Decisions kNone{false, false, false};
constexpr Decisions kAll{true, true, true};
constexpr Decisions kAdsOnly{true, true, false};
constexpr Decisions kTreasureOnly{false, false, true};

// KXADLimit opens in steps: nothing at 0 and 1, adverts at 2, the treasure too from 3.
// WMOppoRpkAdLimit allows the treasure at each level listed and adverts from 2, while
// WMVivoRpkADLimit allows adverts at each and the treasure from 1. Level 9 shows that a higher
// digit behaves like 3.
INSTANTIATE_TEST_SUITE_P(Levels, SwitchMatrix,
                         ::testing::Values(MatrixCase{0, kNone, kTreasureOnly, kAdsOnly, kAll},
                                           MatrixCase{1, kNone, kTreasureOnly, kAll, kAll},
                                           MatrixCase{2, kAdsOnly, kAll, kAll, kAll},
                                           MatrixCase{3, kAll, kAll, kAll, kAll},
                                           MatrixCase{9, kAll, kAll, kAll, kAll}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(SwitchRules, KxBeforeItsAnswerAllowsNothingAndSaysSo) {
  StartBoth("GG3");
  auto* kx = Attach<KXADLimit>();
  log().Clear();
  // The requests are not waited for, so the answers come from the initial level 1, the number at
  // the end of each log line, and not from the 3 on its way.
  EXPECT_FALSE(kx->CanShowBanner());
  EXPECT_FALSE(kx->CanShowOtherNative());
  EXPECT_FALSE(kx->CanShowTreasure());
  EXPECT_EQ(log().texts(LogLevel::Info),
            (std::vector<std::string>{"ORV_AD_Frame Block + Banner 1", "ORV_AD_Frame Block + OtherNative 1",
                                      "ORV_AD_Frame Block +  Treasure 1"}));
}

TEST_F(SwitchRules, KxAtLevelTwoShowsAdvertsButNoTreasure) {
  StartBoth("GG2");
  auto* kx = Attach<KXADLimit>();
  ASSERT_TRUE(FinishRequests());
  // The reply has no GD marker, so no GD line may follow the level.
  EXPECT_EQ(log().texts(LogLevel::Info), (std::vector<std::string>{"请求返回: GG2", "getGGType: 2"}));
  log().Clear();
  EXPECT_TRUE(kx->CanShowBanner());
  EXPECT_TRUE(kx->CanShowOtherNative());
  EXPECT_FALSE(kx->CanShowTreasure());
  // Only a refusal is logged; the two permissions above leave no line.
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"ORV_AD_Frame Block +  Treasure 2"});
}

TEST_F(SwitchRules, AServersLineEndDoesNotMoveTheEntryIndex) {
  StartBoth("GG1#GG3GD2&1\r\n");
  Attach<WMVivoRpkADLimit>();
  ASSERT_TRUE(FinishRequests());
  // The index text is 1 followed by a line end. Were it taken for a non-number, the first entry
  // would be chosen and the level would be 1.
  EXPECT_EQ(WMVivoRpkADLimit::getGGType, 3);
  EXPECT_EQ(log().texts(LogLevel::Info),
            (std::vector<std::string>{"请求返回: GG1#GG3GD2&1\\r\\n", "getGGType: 3", "GD: 2"}))
      << "the body is logged escaped";
}

TEST_F(SwitchRules, AnAnswerWithoutAUsableMarkerKeepsTheLevel) {
  StartBoth("GGx");
  Attach<KXADLimit>();
  ASSERT_TRUE(FinishRequests());
  // This is the initial level, so the value alone proves little; the log check below adds that no
  // new level was announced.
  EXPECT_EQ(KXADLimit::getGGType, 1);
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"请求返回: GGx"});
}

TEST_F(SwitchRules, ARequestPerRuleSetWithTheRecordsKeysAsReceived) {
  record().HKT_PKG = "com.vantor.glider.vivo";
  record().Changle = "vivo";
  StartBoth("GG3GD0&0");
  http().SetReachabilityOverride(true);
  Attach<KXADLimit>();
  // Waiting after each rule set fixes the order of the record, which the indexes below depend on.
  ASSERT_TRUE(FinishRequests());
  Attach<WMVivoRpkADLimit>();
  ASSERT_TRUE(FinishRequests());
  Attach<WMOppoRpkAdLimit>();
  ASSERT_TRUE(FinishRequests());
  const auto requests = services().requests();
  ASSERT_EQ(requests.size(), 3u);
  // KXADLimit and WMVivoRpkADLimit share one address and the same keys, so their requests look
  // alike.
  for (int i : {0, 1}) {
    EXPECT_EQ(requests[i].scheme, "http");
    EXPECT_EQ(requests[i].method, "GET");
    EXPECT_EQ(requests[i].target, "/api/index/params?pkm=com.vantor.glider.vivo&canshu=vivo&url=new&yys=yd");
  }
  EXPECT_EQ(requests[2].scheme, "https");
  EXPECT_EQ(requests[2].target, "/tools/KXSwitch?HKT_PKG=com.vantor.glider.vivo&Changle=vivo");
  // The keys are copied from the record into static members of the rule sets.
  EXPECT_EQ(KXADLimit::HKT_PKG, "com.vantor.glider.vivo");
  EXPECT_EQ(WMOppoRpkAdLimit::Changle, "vivo");
  EXPECT_EQ(log().Count("https://127.0.0.1:" + std::to_string(services().httpsPort()) +
                        "/tools/KXSwitch?HKT_PKG=com.vantor.glider.vivo&Changle=vivo"),
            1)
      << "the switch-server rule set logs its address";
  EXPECT_EQ(log().Count("getGGType: 3"), 3);
  EXPECT_EQ(log().Count("GD: 0"), 3);
}

TEST_F(SwitchRules, AnAmpersandInAKeyCannotChangeTheQuery) {
  record().HKT_PKG = "com.x&canshu=evil";
  record().Changle = "a b";
  StartBoth("GG3");
  Attach<KXADLimit>();
  ASSERT_TRUE(FinishRequests());
  const auto requests = services().requests();
  ASSERT_EQ(requests.size(), 1u);
  // The & and = inside the key arrive as %26 and %3D, so the server still sees one pkm and one
  // canshu.
  EXPECT_EQ(requests[0].target, "/api/index/params?pkm=com.x%26canshu%3Devil&canshu=a%20b&url=new&yys=yd");
}

struct SwitchFailure {
  const char* name;
  int status;
  std::vector<std::pair<std::string, std::string>> headers;
  // True means that the server is stopped before the rule sets attach, so status and headers play
  // no part.
  bool refused;
};
void PrintTo(const SwitchFailure& c, std::ostream* out) { *out << c.name; }

class SwitchRuleFailure : public SwitchRules, public ::testing::WithParamInterface<SwitchFailure> {};

TEST_P(SwitchRuleFailure, KeepsTheInitialLevelsAndLogsTheError) {
  const SwitchFailure& c = GetParam();
  services::Config config;
  for (const char* path : {"/api/index/params", "/tools/KXSwitch"}) {
    // The body is a valid reply on purpose: if a failed request were still parsed, the levels
    // would become 9 and the checks below would notice.
    services::Route r = RouteOf(path, "GG9GD9", c.status);
    r.headers = c.headers;
    config.routes.push_back(r);
  }
  StartServices(config);
  // Started first and then stopped, so the rule sets have an address to call but nothing listens
  // there.
  if (c.refused) services().Stop();
  http().SetReachabilityOverride(true);
  auto* kx = Attach<KXADLimit>();
  auto* oppo = Attach<WMOppoRpkAdLimit>();
  auto* vivo = Attach<WMVivoRpkADLimit>();
  ASSERT_TRUE(FinishRequests());
  EXPECT_EQ(KXADLimit::getGGType, 1);
  EXPECT_EQ(WMOppoRpkAdLimit::getGGType, 0);
  EXPECT_EQ(WMVivoRpkADLimit::getGGType, 0);
  const auto errors = log().texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u);
  // Only the start of the line is fixed, because the rest differs with the kind of failure.
  for (const std::string& e : errors) EXPECT_EQ(e.rfind("请求错误: ", 0), 0u) << e;
  EXPECT_FALSE(log().Contains("请求返回"));
  TickFor(1.0f);
  // The decisions follow the initial levels as in the table above: KXADLimit at 1 shows no banner,
  // and the other two at 0 refuse adverts and the treasure respectively.
  EXPECT_FALSE(kx->CanShowBanner());
  EXPECT_FALSE(oppo->CanShowOtherNative());
  EXPECT_FALSE(vivo->CanShowTreasure());
  // The one permission among them: WMVivoRpkADLimit allows adverts even at level 0, so a failed
  // request does not silence it.
  EXPECT_TRUE(vivo->CanShowBanner());
}

// The last case answers with status 200 and fails only when the plain body is decoded as gzip.
INSTANTIATE_TEST_SUITE_P(Failures, SwitchRuleFailure,
                         ::testing::Values(SwitchFailure{"ServerError", 500, {}, false},
                                           SwitchFailure{"Refused", 200, {}, true},
                                           SwitchFailure{"BadContentEncoding", 200, {{"Content-Encoding", "gzip"}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A parameter server that never answers: the request times out (10 s; shortened here), is logged
// and freed, and the rule sets keep their initial levels.
TEST_F(SwitchRules, AParameterServerThatNeverAnswersTimesOutAndKeepsTheInitialLevels) {
  // The defaults are checked before they are shortened, as the test would otherwise say nothing
  // about the real limit.
  EXPECT_EQ(KXADLimit::paramServerTimeoutSeconds, 10);
  EXPECT_EQ(WMVivoRpkADLimit::paramServerTimeoutSeconds, 10);
  services::Route silent = RouteOf("/api/index/params", "GG3");
  silent.fault = services::Fault::NoAnswer;
  StartServices(silent);
  // Must be set before the rule sets attach, because that is when their requests start.
  KXADLimit::paramServerTimeoutSeconds = 1;
  WMVivoRpkADLimit::paramServerTimeoutSeconds = 1;
  Attach<KXADLimit>();
  Attach<WMVivoRpkADLimit>();
  ASSERT_TRUE(FinishRequests()) << "the transfers stay open";
  // Both requests reached the server, so the errors come from the missing answers and not from a
  // failed connection.
  EXPECT_EQ(services().requests().size(), 2u);
  const auto errors = log().texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& e : errors) {
    EXPECT_EQ(e.rfind("请求错误: ", 0), 0u) << e;
    EXPECT_NE(e.find("timed out"), std::string::npos) << e;
  }
  EXPECT_EQ(KXADLimit::getGGType, 1);
  EXPECT_EQ(WMVivoRpkADLimit::getGGType, 0);
}

TEST_F(SwitchRules, TheSwitchServerRuleSetSendsNothingWithoutNetwork) {
  StartBoth("GG3");
  http().SetReachabilityOverride(false);
  Attach<WMOppoRpkAdLimit>();
  ASSERT_TRUE(FinishRequests());
  EXPECT_EQ(log().Count("网络不可用"), 1);
  // The network is checked before anything is sent, so the server must not have seen a request.
  EXPECT_TRUE(services().requests().empty());
  EXPECT_EQ(WMOppoRpkAdLimit::getGGType, 0);
}

TEST_F(SwitchRules, VivoLevelOneGrantsTheTreasureOncePerFiveMinutes) {
  StartBoth("GG1");
  auto* vivo = Attach<WMVivoRpkADLimit>();
  ASSERT_TRUE(FinishRequests());
  ASSERT_EQ(WMVivoRpkADLimit::getGGType, 1);
  const double start = world().time();
  log().Clear();
  EXPECT_TRUE(vivo->CanShowTreasure());
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"getGGType1"});
  // The moment of the permission is stored as a float, hence the comparison in that precision.
  EXPECT_FLOAT_EQ(WMVivoRpkADLimit::WMbaoxiangTime, static_cast<float>(start));

  TickFor(10.0f);
  log().Clear();
  // Ten seconds are well inside the five-minute wait.
  EXPECT_FALSE(vivo->CanShowTreasure());
  EXPECT_EQ(log().texts(LogLevel::Info),
            (std::vector<std::string>{"getGGType1", "ORV_AD_Frame Block +  Treasure 1"}));

  // The steps of half a second keep the number of ticks low. Only 291 s have passed since the
  // refusal above, so the permission below also shows that a refusal does not restart the wait.
  TickFor(291.0f, 0.5f);  // 301 s after the first permission
  EXPECT_TRUE(vivo->CanShowTreasure());
  // Asked again at the same moment, it refuses, because the permission just given has stored a new
  // time.
  EXPECT_FALSE(vivo->CanShowTreasure()) << "each permission starts the next wait";
}

TEST_F(SwitchRules, OppoWithTheCityRuleOnNeverAllowsTheTreasure) {
  record().LimitLocationOpen = true;
  // The highest level is used, so the refusal below cannot come from the switch.
  StartBoth("GG9");
  http().SetReachabilityOverride(true);
  auto* oppo = Attach<WMOppoRpkAdLimit>();
  ASSERT_TRUE(FinishRequests());
  EXPECT_EQ(log().Count(LogLevel::Warning,
                        "WMOppoRpkAdLimit: city rule on without location request; every decision that consults the "
                        "city says no"),
            1);
  // The banner decision does not consult the city, so it still follows the level.
  EXPECT_TRUE(oppo->CanShowBanner());
  EXPECT_FALSE(oppo->CanShowTreasure());
  EXPECT_EQ(log().Count("广告初始化失败"), 1);
  // The one request is the switch request itself.
  EXPECT_EQ(services().requests().size(), 1u) << "no location request";
}

}  // namespace
