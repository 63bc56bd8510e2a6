// The five vendor components: what each operation logs and sends, which answers each one takes,
// and how the stored callbacks live.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using platformtest::Bridge;
using platformtest::Host;
using platformtest::Journal;

// Drives the five vendor components in both directions. Outgoing calls go through a Bridge and are
// checked against the log and the requests recorded by the Host; answers enter as JSON through the
// helper's OnMessageFromPlatform2Vela and are judged after a Tick by what the Journal's callbacks
// noted. Ids tie the two sides together: a vendor has a base from 100 to 500 and the event is
// added to it. Log, Host requests and journal carry over between steps, so a test clears them
// before comparing a step's output whole.
class Vendors : public platformtest::PlatformTest {};

// One row of the operations table. The log text is compared in full, so the double space in "video
// play  =>" counts, and nothing may follow "=>" when the payload is null.
struct Op {
  const char* log;  // the vendor's line
  int id;           // the request sent
  std::function<void(Bridge&, Journal&)> call;
};

TEST_F(Vendors, EveryOperationLogsItsLineAndSendsItsIdWithANullPayload) {
  // Puts a Java side in place so that requests are recorded. Tests that leave this out can still
  // store callbacks.
  UseHost(platformtest::HostConfig(3, "public_server", {}));
  Bridge b = BuildBridge();
  Journal j;
  // Ids are vendor base plus event: OPPOCommon(12) sends 100 + 12 = 112. The last row shows what
  // the plain addition allows: 300 + 150 = 450, a number in Ohayoo's 400 range.
  const std::vector<Op> ops = {
      {"OPPO OPPOCommon =>12", 112, [](Bridge& b, Journal&) { b.oppo->OPPOCommon(12); }},
      {"OPPO AD init =>", 101, [](Bridge& b, Journal& j) { b.oppo->OPPOADInit(std::nullopt, j.Record("")); }},
      {"OPPO GameCenter Init =>", 102, [](Bridge& b, Journal& j) { b.oppo->OPPOGameCenterInit(std::nullopt, j.Record("")); }},
      {"OPPO video play  =>", 105, [](Bridge& b, Journal& j) { b.oppo->OPPOADVideoPlay(std::nullopt, j.Record("")); }},
      {"OPPO inster video play  =>", 108,
       [](Bridge& b, Journal& j) { b.oppo->OPPOADInsterVideoPlay(std::nullopt, j.Record("")); }},
      {"VIVO VIVOCommon =>10", 210, [](Bridge& b, Journal&) { b.vivo->VIVOCommon(10); }},
      {"VIVO AD init =>", 201, [](Bridge& b, Journal& j) { b.vivo->VIVOADInit(std::nullopt, j.Record("")); }},
      {"VIVO GameCenter Init =>", 202, [](Bridge& b, Journal& j) { b.vivo->VIVOGameCenterInit(std::nullopt, j.Record("")); }},
      {"VIVO video play  =>", 205, [](Bridge& b, Journal& j) { b.vivo->VIVOADVideoPlay(std::nullopt, j.Record("")); }},
      {"VIVO inster video play  =>", 208,
       [](Bridge& b, Journal& j) { b.vivo->VIVOADInsterVideoPlay(std::nullopt, j.Record("")); }},
      {"HUAWEI HUAWEICommon =>3", 303, [](Bridge& b, Journal&) { b.huawei->HUAWEICommon(3); }},
      {"HUAWEI AD init =>", 301, [](Bridge& b, Journal& j) { b.huawei->HUAWEIADInit(std::nullopt, j.Record("")); }},
      {"HUAWEI GameCenter Init =>", 302,
       [](Bridge& b, Journal& j) { b.huawei->HUAWEIGameCenterInit(std::nullopt, j.Record("")); }},
      {"HUAWEI Login =>", 307, [](Bridge& b, Journal& j) { b.huawei->HUAWEILogin(std::nullopt, j.Record("")); }},
      {"HUAWEI video play  =>", 305, [](Bridge& b, Journal& j) { b.huawei->HUAWEIADVideoPlay(std::nullopt, j.Record("")); }},
      {"HUAWEI inster video play  =>", 308,
       [](Bridge& b, Journal& j) { b.huawei->HUAWEIADInsterVideoPlay(std::nullopt, j.Record("")); }},
      {"Ohayoo OhayooCommon =>6", 406, [](Bridge& b, Journal&) { b.ohayoo->OhayooCommon(6); }},
      {"Ohayoo AD init =>", 401, [](Bridge& b, Journal& j) { b.ohayoo->OhayooADInit(std::nullopt, j.Record("")); }},
      {"Ohayoo GameCenter Init =>", 402,
       [](Bridge& b, Journal& j) { b.ohayoo->OhayooGameCenterInit(std::nullopt, j.Record("")); }},
      {"Ohayoo Login =>", 407, [](Bridge& b, Journal& j) { b.ohayoo->OhayooLogin(std::nullopt, j.Record("")); }},
      {"Ohayoo video play  =>", 405, [](Bridge& b, Journal& j) { b.ohayoo->OhayooADVideoPlay(std::nullopt, j.Record("")); }},
      {"XiaoMi XiaoMiCommon =>4", 504, [](Bridge& b, Journal&) { b.xiaomi->XiaoMiCommon(4); }},
      {"XiaoMi AD init =>", 501, [](Bridge& b, Journal& j) { b.xiaomi->XiaoMiADInit(std::nullopt, j.Record("")); }},
      {"XiaoMi GameCenter Init =>", 502,
       [](Bridge& b, Journal& j) { b.xiaomi->XiaoMiGameCenterInit(std::nullopt, j.Record("")); }},
      {"XiaoMi Login =>", 507, [](Bridge& b, Journal& j) { b.xiaomi->XiaoMiLogin(std::nullopt, j.Record("")); }},
      {"XiaoMi video play  =>", 505, [](Bridge& b, Journal& j) { b.xiaomi->XiaoMiADVideoPlay(std::nullopt, j.Record("")); }},
      // The Common operation adds the event id without a range check.
      {"HUAWEI HUAWEICommon =>150", 450, [](Bridge& b, Journal&) { b.huawei->HUAWEICommon(150); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.log);
    // Both records are emptied per row, because the checks below compare complete contents and
    // would otherwise see the previous row's output.
    log().Clear();
    Host::ClearRequests();
    op.call(b, j);
    // Exactly two lines in this order: the vendor's own, then the shared sending line with the
    // final id.
    EXPECT_EQ(log().lines(), (std::vector<eng::LogLine>{{LogLevel::Info, op.log},
                                                        {LogLevel::Info, "SendVelaMessageToPlatform in vela:" +
                                                                             std::to_string(op.id)}}));
    const std::vector<Host::Request> sent = Host::Requests();
    // Stops here when the count is off, since the next lines index the first request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, op.id);
    // A missing payload has to arrive as missing; an empty string would not compare equal to
    // nullopt.
    EXPECT_EQ(sent[0].payload, std::nullopt);
  }

  // A payload is logged after the literal and passed on.
  log().Clear();
  Host::ClearRequests();
  b.huawei->HUAWEIADInit(std::string(R"({"slot":"a"})"), j.Record(""));
  EXPECT_EQ(log().Count(LogLevel::Info, R"(HUAWEI AD init =>{"slot":"a"})"), 1);
  ASSERT_EQ(Host::Requests().size(), 1u);
  EXPECT_EQ(Host::Requests()[0].payload, std::optional<std::string>(R"({"slot":"a"})"));
}

// Which answer events reach which callback field; all others give the vendor's error line.
struct VendorAnswers {
  // Used in the expected error line, in traces and as the test's name, so it must stay a plain
  // word without spaces or punctuation.
  const char* vendor;
  int base;
  // An event left out of this map is expected to produce the error line.
  std::map<int, const char*> handled;  // event -> field
};
void PrintTo(const VendorAnswers& c, std::ostream* out) { *out << c.vendor; }

class AnswersPerVendor : public Vendors, public ::testing::WithParamInterface<VendorAnswers> {};

TEST_P(AnswersPerVendor, ReachTheirCallbacksOrTheErrorLine) {
  const VendorAnswers& c = GetParam();
  Bridge b = BuildBridge();
  Journal j;
  // Fills the public fields directly, so answers can be delivered without sending a request first.
  // The generic parameter lets one lambda serve the different component classes.
  auto fill = [&j](auto* v) {
    v->ADInitCallback = j.Record("ADInitCallback");
    v->GameCenterCallback = j.Record("GameCenterCallback");
    v->ADVideoCallback = j.Record("ADVideoCallback");
    v->ADInsterVideoCallback = j.Record("ADInsterVideoCallback");
  };
  fill(b.oppo), fill(b.vivo), fill(b.huawei), fill(b.ohayoo), fill(b.xiaomi);
  // Login is set on these three; for OPPO and VIVO the table expects event 7 to end in the error
  // line.
  b.huawei->HWLoginCallback = j.Record("HWLoginCallback");
  b.ohayoo->HWLoginCallback = j.Record("HWLoginCallback");
  b.xiaomi->HWLoginCallback = j.Record("HWLoginCallback");
  Tick();

  // Runs through the handled events, the gaps between them and numbers on either side. The result
  // code is 40 + event, so it can't be mistaken for the event: HUAWEI event 7 arrives as id 307
  // with code 47 and must be journalled as "HWLoginCallback:47".
  for (int event = 0; event <= 13; ++event) {
    SCOPED_TRACE(std::string(c.vendor) + " event " + std::to_string(event));
    log().Clear();
    j.calls.clear();
    b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":)" + std::to_string(c.base + event) + R"(,"iPararm1":)" +
                                         std::to_string(40 + event) + "}");
    Tick();
    if (auto it = c.handled.find(event); it != c.handled.end()) {
      EXPECT_EQ(j.calls, std::vector<std::string>{std::string(it->second) + ":" + std::to_string(40 + event)});
      // A handled answer is silent; a line here would mean it was also reported as unknown.
      EXPECT_TRUE(log().lines().empty());
    } else {
      EXPECT_TRUE(j.calls.empty());
      // The line names the event after the base is taken off: 313 gives "PLATFORM_HUAWEI No
      // EventId:13".
      EXPECT_EQ(log().lines(), (std::vector<eng::LogLine>{{LogLevel::Error, std::string("PlatformMessage.PLATFORM_") +
                                                                                c.vendor + " No EventId:" +
                                                                                std::to_string(event)}}));
    }
  }
}

// Ohayoo and XiaoMi have no entry for 8, so such an answer is an error there, although Ohayoo does
// have an insert-video callback that can be invoked directly.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswersPerVendor,
    ::testing::Values(
        VendorAnswers{"OPPO", 100, {{1, "ADInitCallback"}, {2, "GameCenterCallback"}, {5, "ADVideoCallback"}, {8, "ADInsterVideoCallback"}}},
        VendorAnswers{"VIVO", 200, {{1, "ADInitCallback"}, {2, "GameCenterCallback"}, {5, "ADVideoCallback"}, {8, "ADInsterVideoCallback"}}},
        VendorAnswers{"HUAWEI", 300,
                      {{1, "ADInitCallback"}, {2, "GameCenterCallback"}, {5, "ADVideoCallback"}, {7, "HWLoginCallback"},
                       {8, "ADInsterVideoCallback"}}},
        VendorAnswers{"Ohayoo", 400, {{1, "ADInitCallback"}, {2, "GameCenterCallback"}, {5, "ADVideoCallback"}, {7, "HWLoginCallback"}}},
        VendorAnswers{"XiaoMi", 500, {{1, "ADInitCallback"}, {2, "GameCenterCallback"}, {5, "ADVideoCallback"}, {7, "HWLoginCallback"}}}),
    [](const ::testing::TestParamInfo<VendorAnswers>& info) { return std::string(info.param.vendor); });

TEST_F(Vendors, StoredCallbacksStayUntilTheNextRequestOfTheirKind) {
  Bridge b = BuildBridge();
  Tick();
  Journal j;
  // Without a Java side the requests go nowhere, but the callbacks are stored all the same.
  b.vivo->VIVOADVideoPlay(std::nullopt, j.Record("first"));
  // Replaces "first" before an answer came, so "first" must never run.
  b.vivo->VIVOADVideoPlay(std::nullopt, j.Record("second"));
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":205,"iPararm1":1})");
  // Answers don't use the callback up: the second one reaches the same function as the first.
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":205,"iPararm1":0})");
  Tick();
  EXPECT_EQ(j.calls, (std::vector<std::string>{"second:1", "second:0"}));

  // An answer without an integer result code invokes nothing.
  j.calls.clear();
  log().Clear();
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":205})");
  // The string "1" is not converted to a number; it is discarded just like the missing member
  // above.
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":205,"iPararm1":"1"})");
  Tick();
  EXPECT_TRUE(j.calls.empty());
  // The error quotes the whole answer, so the two cases can be told apart in the log.
  EXPECT_EQ(log().texts(LogLevel::Error),
            (std::vector<std::string>{R"(VIVO answer 205 without an integer "iPararm1" discarded: {"iMsgId":205})",
                                      R"(VIVO answer 205 without an integer "iPararm1" discarded: {"iMsgId":205,"iPararm1":"1"})"}));

  // A null callback clears the field: the answer is read and ignored.
  b.vivo->VIVOADVideoPlay(std::nullopt, nullptr);
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":205,"iPararm1":1})");
  Tick();
  EXPECT_TRUE(j.calls.empty());

  // The direct entries invoke what is stored.
  b.huawei->HUAWEILoginCallback(1);
  // The direct call before this line found nothing stored and did nothing, which is why no
  // "login:1" shows up in the final list.
  b.huawei->HUAWEILogin(std::nullopt, j.Record("login"));
  b.huawei->HUAWEILoginCallback(3);
  // Nothing is stored here yet either, so the 4 leaves no trace while the 5 below does.
  b.ohayoo->OhayooADInsterVideoCallback(4);
  b.ohayoo->ADInsterVideoCallback = j.Record("ohayoo-insert");
  b.ohayoo->OhayooADInsterVideoCallback(5);
  b.xiaomi->XiaoMiLogin(std::nullopt, j.Record("xiaomi-login"));
  b.xiaomi->XiaoMiLoginCallback(6);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"login:3", "ohayoo-insert:5", "xiaomi-login:6"}));
}

TEST_F(Vendors, ACallbackMayRepeatItsOwnRequest) {
  Bridge b = BuildBridge();
  Tick();
  int attempts = 0;
  ORV::HUAWEISDKComponent* huawei = b.huawei;
  // Passed by value into the component's own std::function, so what runs is a copy; the counter is
  // captured by reference and shared by both callbacks.
  std::function<void(int)> retry = [&](int code) {
    ++attempts;
    // Replaces the callback that is running right now.
    if (code != 1) huawei->HUAWEILogin(std::nullopt, [&](int c) { attempts += 10 * c; });
  };
  huawei->HUAWEILogin(std::nullopt, retry);
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":307,"iPararm1":0})");
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":307,"iPararm1":1})");
  Tick();
  // Code 0 runs retry, giving 1, and stores the replacement; code 1 then runs the replacement,
  // adding 10 * 1. Had retry stayed in place, the result would be 2.
  EXPECT_EQ(attempts, 11);
}

}  // namespace
