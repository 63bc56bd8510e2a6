// The normal display rules: limit date, working time, city (through a real HTTPS request to the
// local services), special dates, and the order in which a decision consults them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/ads/ad_rules_test_util.hpp"

namespace {

using adrules::RouteOf;
using eng::LogLevel;
using ORV::ADFrame::ADLimit;
using ORV::ADFrame::ADLocalEnum;
using ORV::ADFrame::NomalADLimit;
using ORV::ADFrame::SerializableDateTime;

// Sets up a rule configuration, a fixed local clock and sometimes a local HTTPS service, then asks
// the normal rule set what may be shown. Record and special dates are filled first, because
// attaching the rule runs OnInit, which carries them into static members of ADLimit and sends the
// city request if that rule is on. Some tests then overwrite those statics directly to switch one
// rule at a time. The city answer arrives asynchronously, so FinishRequests must come before
// checks on the resolved location. Which rule decided is read from the log, which is why it is
// cleared just before a question.
class AdLimit : public adrules::AdRulesTest {};

// Vectors compare element by element, so a reordered list fails here as well as a changed name.
TEST_F(AdLimit, TheCityTableIsAsAuthored) {
  const auto& table = ADLimit::limitLocationDict;
  ASSERT_EQ(table.size(), 3u);
  // Value 2 has no entry, and the lookup has to cope with that: the TypeTwoHasNoList case below
  // expects no limit at all for it.
  EXPECT_EQ(table.count(static_cast<ADLocalEnum>(2)), 0u);
  EXPECT_EQ(table.at(ADLocalEnum::少量地区屏蔽),
            (std::vector<std::string>{"北京市", "东莞市", "深圳市", "上海市", "厦门市", "广州市"}));
  EXPECT_EQ(table.at(ADLocalEnum::少量地区屏蔽加部分屏蔽),
            (std::vector<std::string>{"北京市", "东莞市", "深圳市", "上海市", "厦门市", "广州市", "长沙市", "武汉市",
                                      "杭州市", "南京市"}));
  const auto& many = table.at(ADLocalEnum::大量地区屏蔽);
  // "石家庄" without "市", and the province "广东省" last.
  EXPECT_EQ(many, (std::vector<std::string>{"襄阳市", "石家庄", "太原市", "沈阳市", "长春市", "哈尔滨市", "南京市",
                                            "杭州市", "合肥市", "福州市", "南昌市", "济南市", "郑州市", "长沙市",
                                            "武汉市", "海口市", "成都市", "贵阳市", "昆明市", "西安市", "兰州市",
                                            "西宁市", "北京市", "天津市", "上海市", "重庆市", "大连市", "厦门市",
                                            "青岛市", "广东省"}));
  // These three are covered by the province entry alone. An answer that names just "深圳市" passes
  // this list, while one that begins with "广东省" is caught.
  for (const char* absent : {"深圳市", "广州市", "东莞市"})
    EXPECT_EQ(std::find(many.begin(), many.end(), absent), many.end()) << absent;
}

// One moment in December 2026 and whether the 07:30 to 19:00 window should count it as working
// time.
struct WorkingCase {
  const char* name;
  int day;  // of December 2026: the 7th is a Monday, the 12th a Saturday
  int hour, minute, second;
  bool working;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const WorkingCase& c, std::ostream* out) { *out << c.name; }

class WorkingTime : public AdLimit, public ::testing::WithParamInterface<WorkingCase> {};

// Window 07:30 to 19:00: the start minute is not consulted, the end hour counts through its minute.
TEST_P(WorkingTime, FollowsTheWindowAndTheWeekday) {
  // The record and the clock are set before Attach because OnInit takes the window from the
  // record; later changes to the record would need another OnInit.
  const WorkingCase& c = GetParam();
  record().LimitWorkingTimeOpen = true;
  record().limitStrategy.start = {7, 30};
  record().limitStrategy.end = {19, 0};
  clock().SetLocal(2026, 12, c.day, c.hour, c.minute, c.second, 8 * 3600);
  auto* rule = Attach<NomalADLimit>();
  log().Clear();
  EXPECT_EQ(ADLimit::IsWorkingTime(), c.working);
  // Counted before CanShowBanner runs, since that call consults the same rule and could add a
  // second line.
  EXPECT_EQ(log().Count("ORV_AD_Frame - Time"), c.working ? 1 : 0);
  // The limit date is still the default and the city rule is off, so working time alone decides
  // the banner.
  EXPECT_EQ(rule->CanShowBanner(), !c.working);
}

// 07:10 lies before 07:30 but counts, because only the start hour is compared. At the other end
// 19:00:45 is still inside, as hour and minute equal 19:00, and 19:01:00 is the first minute
// outside. Friday at 10:00 is in, the weekend days at the same hour are out.
INSTANTIATE_TEST_SUITE_P(Grid, WorkingTime,
                         ::testing::Values(WorkingCase{"Monday0659", 7, 6, 59, 59, false},
                                           WorkingCase{"Monday0710", 7, 7, 10, 0, true},
                                           WorkingCase{"Monday1200", 7, 12, 0, 0, true},
                                           WorkingCase{"Monday190045", 7, 19, 0, 45, true},
                                           WorkingCase{"Monday1901", 7, 19, 1, 0, false},
                                           WorkingCase{"Friday1000", 11, 10, 0, 0, true},
                                           WorkingCase{"Saturday1000", 12, 10, 0, 0, false},
                                           WorkingCase{"Sunday1000", 13, 10, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// IsWorkingHour looks at the window whether or not the rule is on; IsWorkingTime also needs
// LimitWorkingTimeOpen.
TEST_F(AdLimit, WorkingTimeNeedsTheRuleAndAnOrderedWindow) {
  clock().SetLocal(2026, 12, 7, 12, 0, 0);  // Monday noon
  record().limitStrategy.start = {7, 0};
  record().limitStrategy.end = {19, 0};
  Attach<NomalADLimit>();
  EXPECT_TRUE(ADLimit::IsWorkingHour());
  EXPECT_FALSE(ADLimit::IsWorkingTime()) << "the rule is off";

  // The statics are changed directly here, so no second OnInit is needed for them to take effect.
  ADLimit::LimitWorkingTimeOpen = true;
  ADLimit::limit_start = {20, 0};
  ADLimit::limit_end = {6, 0};
  // Hours 2 and 21 would match if 20:00 to 06:00 were read as a window across midnight, and 12
  // would match if the two ends were swapped. None does.
  for (int hour : {2, 12, 21}) {
    clock().SetLocal(2026, 12, 7, hour, 0, 0);
    EXPECT_FALSE(ADLimit::IsWorkingHour()) << "a start after the end never matches, hour " << hour;
  }
}

TEST_F(AdLimit, LimitDateInTheFutureHidesAndTheDefaultYearOneNever) {
  // A zone east of UTC with a historic-looking offset: the year-1 date must still come out far past.
  clock().SetLocal(2026, 12, 7, 10, 0, 0, 8 * 3600 + 343);
  auto* rule = Attach<NomalADLimit>();
  log().Clear();
  EXPECT_FALSE(rule->IsLimitTime());
  EXPECT_TRUE(rule->CanShowBanner());
  EXPECT_FALSE(log().Contains("NormalDate"));
  // The start of year 1 is about -62.14 billion Unix seconds, and the zone offset of 28800 + 343 =
  // 29143 s hardly moves it. A conversion that wrapped or clamped the year would land far above
  // this bound.
  EXPECT_LT(ADLimit::ToUnixEpochDate(ADLimit::limitTime), -62'000'000'000);

  record().limitTime = SerializableDateTime(eng::LocalDateTime{2026, 12, 7, 11, 0, 0});
  // The attached rule still holds the old date; OnInit has to run again to take the new one from
  // the record.
  rule->OnInit(&param(), &dates());
  // It is 10:00 and the limit is 11:00 the same day, so adverts are hidden for another hour.
  EXPECT_TRUE(rule->IsLimitTime());
  EXPECT_EQ(log().Count("ORV_AD_Frame - NormalDate"), 1);
  EXPECT_FALSE(rule->CanShowOtherNative());

  clock().SetLocal(2026, 12, 7, 11, 0, 0, 8 * 3600 + 343);  // the limit second itself
  // The comparison is strict: hiding applies while now is before the limit, and at 11:00:00
  // exactly it has ended.
  EXPECT_FALSE(rule->IsLimitTime());
  // Converting the local time back must give the clock's own Unix seconds, so the odd 343 s of the
  // offset may not be rounded away.
  EXPECT_EQ(ADLimit::ToUnixEpochDate(clock().Now()), clock().UnixSeconds());
}

// The rule is used without Attach, so no OnInit supplies a date. The first question at 10:00
// leaves the limit at 10:00 and finds nothing to hide; a minute earlier, at 09:59, the same limit
// lies in the future and hides.
TEST_F(AdLimit, BeforeOnInitTheLimitDateIsTheMomentOfFirstUse) {
  clock().SetLocal(2026, 12, 7, 10, 0, 0);
  NomalADLimit rule;
  EXPECT_FALSE(rule.IsLimitTime());
  EXPECT_EQ(ADLimit::limitTime.hour, 10);
  clock().Advance(-60);
  EXPECT_TRUE(rule.IsLimitTime()) << "the clock went back before the first use";
}

// The entry of 30 September fails on the date and the first one of 1 October on its type 0, so
// type 3 wins and type 4 is never reached. A result of 0 means that nothing is enforced, which is
// why an entry of type 0 cannot count as a match.
TEST_F(AdLimit, TodaysFirstSpecialDateOfANonZeroTypeIsEnforced) {
  clock().SetLocal(2026, 10, 1, 15, 30, 0, 8 * 3600);
  dates().AddDate(SerializableDateTime(2026, 9, 30), 5);
  dates().AddDate(SerializableDateTime(2026, 10, 1), 0);
  dates().AddDate(SerializableDateTime(2026, 10, 1), 3);
  dates().AddDate(SerializableDateTime(2026, 10, 1), 4);
  EXPECT_EQ(ADLimit::TodayEnforceAdType(), 0) << "no special dates before OnInit";
  Attach<NomalADLimit>();
  log().Clear();
  EXPECT_EQ(ADLimit::TodayEnforceAdType(), 3);
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{" AD - Special Date3"});
  // Midnight begins a new day, and no entry carries 2 October.
  clock().SetLocal(2026, 10, 2, 0, 0, 0, 8 * 3600);
  EXPECT_EQ(ADLimit::TodayEnforceAdType(), 0);
}

// Date, working time and city would each block on their own. The single log line shows which one
// answered and that the later ones were not consulted; each step then turns off the rule that has
// just answered, to expose the next.
TEST_F(AdLimit, DecisionsStopAtTheFirstRuleThatBlocks) {
  clock().SetLocal(2026, 12, 7, 12, 0, 0);  // Monday noon
  record().limitTime = SerializableDateTime(eng::LocalDateTime{2027, 1, 1, 0, 0, 0});
  record().LimitWorkingTimeOpen = true;
  record().LimitLocationOpen = true;
  StartServices(RouteOf("/getIp", "北京市"));
  auto* rule = Attach<NomalADLimit>();
  // The city must be resolved first, otherwise the last rule would report an unresolved location
  // instead of "Pos".
  ASSERT_TRUE(FinishRequests());
  ASSERT_TRUE(ADLimit::isLimitLocation);

  log().Clear();
  EXPECT_FALSE(rule->CanShowBanner());
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"ORV_AD_Frame - NormalDate"});

  // An empty date is the default in year 1, which is long past and never hides.
  ADLimit::limitTime = {};
  log().Clear();
  EXPECT_FALSE(rule->CanShowOtherNative());
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"ORV_AD_Frame - Time"});

  ADLimit::LimitWorkingTimeOpen = false;
  log().Clear();
  EXPECT_FALSE(rule->CanShowTreasure());
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"ORV_AD_Frame - Pos"});

  // This switch is checked ahead of the rules, so the refusal leaves no log line even though the
  // city would still block.
  ADLimit::HasTreasure = false;
  log().Clear();
  EXPECT_FALSE(rule->CanShowTreasure());
  EXPECT_TRUE(log().lines().empty()) << "HasTreasure off consults nothing else";
}

// One raw answer of the location service, the list it is searched with, and whether a listed name
// should be found in it.
struct CityCase {
  const char* name;
  ADLocalEnum type;
  const char* body;
  bool limited;
};
void PrintTo(const CityCase& c, std::ostream* out) { *out << c.name; }

class CityRule : public AdLimit, public ::testing::WithParamInterface<CityCase> {};

// The body is searched as plain text and not parsed, so the result depends on which names occur,
// not on where they stand.
TEST_P(CityRule, AnyListedNameAnywhereInTheBodyLimits) {
  const CityCase& c = GetParam();
  record().LimitLocationOpen = true;
  record().LimitLocationType = c.type;
  // The service has to be listening before Attach, because OnInit sends the request.
  StartServices(RouteOf("/getIp", c.body));
  auto* rule = Attach<NomalADLimit>();
  log().Clear();
  // Until an answer arrives the location counts as limited, so adverts stay hidden while the
  // request is under way.
  EXPECT_TRUE(ADLimit::IsLimitLocation()) << "unresolved before the answer";
  EXPECT_EQ(log().Count("广告初始化失败"), 1);
  ASSERT_TRUE(FinishRequests());
  EXPECT_TRUE(ADLimit::isAdInit);
  EXPECT_EQ(ADLimit::isLimitLocation, c.limited);
  EXPECT_EQ(rule->CanShowBanner(), !c.limited);
  // isLimitLocation was read as a plain field and logs nothing, so the one line comes from
  // CanShowBanner.
  EXPECT_EQ(log().Count("ORV_AD_Frame - Pos"), c.limited ? 1 : 0);
  EXPECT_EQ(log().Count(c.body), 1) << "the body is logged";

  const auto requests = services().requests();
  // Two questions were asked, one before and one after the answer, yet only the request from
  // OnInit went out.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].scheme, "https");
  EXPECT_EQ(requests[0].target, "/getIp");
}

// "长沙市" separates the two shorter lists: only the extended one has it. "石家庄" is found without its
// suffix. In the JSON case the city member says "大理市", but "北京市" inside the note is enough to
// limit.
INSTANTIATE_TEST_SUITE_P(
    Matrix, CityRule,
    ::testing::Values(
        CityCase{"ManyProvinceGuangdong", ADLocalEnum::大量地区屏蔽, "广东省深圳市 电信", true},
        CityCase{"ManyOnlyShenzhen", ADLocalEnum::大量地区屏蔽, "深圳市 电信", false},
        CityCase{"FewShenzhen", ADLocalEnum::少量地区屏蔽, "广东省深圳市 电信", true},
        CityCase{"FewChangsha", ADLocalEnum::少量地区屏蔽, "湖南省长沙市", false},
        CityCase{"FewPlusChangsha", ADLocalEnum::少量地区屏蔽加部分屏蔽, "湖南省长沙市", true},
        CityCase{"ManyShijiazhuang", ADLocalEnum::大量地区屏蔽, "河北省石家庄", true},
        CityCase{"BeijingInsideAnUnrelatedMember", ADLocalEnum::少量地区屏蔽,
                 "{\"ip\":\"1.2.3.4\",\"note\":\"via 北京市 exchange\",\"city\":\"大理市\"}", true},
        CityCase{"Dali", ADLocalEnum::大量地区屏蔽, "云南省大理市", false},
        CityCase{"TypeTwoHasNoList", static_cast<ADLocalEnum>(2), "北京市", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A way for the location request to fail, either through what the route answers or because the
// server is stopped before the request.
struct FailureCase {
  const char* name;
  services::Route route;
  bool refused;  // nothing listens
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The header promises gzip but the body is plain text, so decoding fails. "北京市" is in all three
// lists, so a search of the undecoded bytes would set isLimitLocation and fail the test.
services::Route Garbled() {
  services::Route r;
  r.path = "/getIp";
  r.body = "北京市 in plain text, not gzip";
  r.headers = {{"Content-Encoding", "gzip"}};
  return r;
}
// "大理市" is in no list, so a partial body taken as a full answer would show up as isAdInit being
// true, not as a limit.
services::Route Cut() {
  services::Route r;
  r.path = "/getIp";
  r.body = "云南省大理市, then the connection drops";
  r.fault = services::Fault::CloseMidBody;
  return r;
}

class CityRuleFailure : public AdLimit, public ::testing::WithParamInterface<FailureCase> {};

// Every failure, a garbled or cut answer included, leaves the location unresolved for the run:
// adverts stay hidden and nothing asks again.
TEST_P(CityRuleFailure, LeavesTheLocationUnresolved) {
  const FailureCase& c = GetParam();
  record().LimitLocationOpen = true;
  StartServices(c.route);
  // The services are started first and then stopped, so the request goes to a port where nothing
  // listens.
  if (c.refused) {
    services().Stop();
  }
  auto* rule = Attach<NomalADLimit>();
  ASSERT_TRUE(FinishRequests());
  // Both flags stay false: adverts are hidden because the location is unresolved, not because a
  // city matched.
  EXPECT_FALSE(ADLimit::isAdInit);
  EXPECT_FALSE(ADLimit::isLimitLocation);
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 1u);
  log().Clear();
  EXPECT_FALSE(rule->CanShowBanner());
  EXPECT_EQ(log().Count("广告初始化失败"), 1);
  // Two seconds of ticks give a delayed retry the chance to appear.
  TickFor(2.0f);
  EXPECT_EQ(http().pendingCount(), 0u) << "no retry";
  if (!c.refused) {
    EXPECT_EQ(services().requests().size(), 1u);
  }
}

// The 404 answer and the oversized one both name "北京市", so reading an error body or just the start
// of a long one would count as a match. The oversized body is 9 + 70000 = 70009 bytes.
INSTANTIATE_TEST_SUITE_P(Failures, CityRuleFailure,
                         ::testing::Values(FailureCase{"NotFound", adrules::RouteOf("/getIp", "北京市", 404), false},
                                           FailureCase{"ServerError", adrules::RouteOf("/getIp", "", 500), false},
                                           FailureCase{"Refused", adrules::RouteOf("/getIp", ""), true},
                                           FailureCase{"BadContentEncoding", Garbled(), false},
                                           FailureCase{"ClosedMidBody", Cut(), false},
                                           FailureCase{"Oversized", RouteOf("/getIp", "北京市" + std::string(70000, ' ')), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The log is not cleared after Attach, so its emptiness covers OnInit as well as the three
// decisions.
TEST_F(AdLimit, WithTheCityRuleOffNothingIsAsked) {
  StartServices(RouteOf("/getIp", "北京市"));
  auto* rule = Attach<NomalADLimit>();
  ASSERT_TRUE(FinishRequests());
  EXPECT_TRUE(services().requests().empty());
  EXPECT_FALSE(ADLimit::IsLimitLocation());
  EXPECT_TRUE(rule->CanShowBanner());
  EXPECT_TRUE(rule->CanShowTreasure());
  EXPECT_TRUE(log().lines().empty());
}

// The setting replaces host and port together, while scheme and path stay. No rule is attached:
// LocationUrl reads the setting at the time of the call, so the second result differs.
TEST_F(AdLimit, TheLocationHostIsASettingWithAPort) {
  EXPECT_EQ(ADLimit::LocationUrl(), "https://127.0.0.1:15856/getIp");
  eng::Config::Set("ipLocationHost", "ip.example.test:9443");
  EXPECT_EQ(ADLimit::LocationUrl(), "https://ip.example.test:9443/getIp");
}

}  // namespace
