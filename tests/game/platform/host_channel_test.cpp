// The host message channel: the inbound table (ranges, dropped and broken messages), the platform
// information the entry stores, and round trips through the real VM and reference host.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::PlatformMessage;
using platformtest::Bridge;
using platformtest::Host;
using platformtest::Journal;

// Every callback field of every vendor records into the journal as "<vendor>.<field>:<code>".
void RecordAll(Bridge& b, Journal& j) {
  // Each vendor component has its own type, so the lambda is generic and relies on the four
  // callback fields having the same names in all of them.
  auto fill = [&j](auto* v, const std::string& n) {
    v->ADInitCallback = j.Record(n + ".init");
    v->GameCenterCallback = j.Record(n + ".gamecenter");
    v->ADVideoCallback = j.Record(n + ".video");
    v->ADInsterVideoCallback = j.Record(n + ".insertvideo");
  };
  fill(b.oppo, "OPPO");
  fill(b.vivo, "VIVO");
  fill(b.huawei, "HUAWEI");
  fill(b.ohayoo, "Ohayoo");
  fill(b.xiaomi, "XiaoMi");
  // Login callbacks are set apart from fill, for three of the five vendors. An OPPO or VIVO login
  // answer would leave no entry in the journal.
  b.huawei->HWLoginCallback = j.Record("HUAWEI.login");
  b.ohayoo->HWLoginCallback = j.Record("Ohayoo.login");
  b.xiaomi->HWLoginCallback = j.Record("XiaoMi.login");
}

// One row of the message table. An id is a vendor's hundred plus an event number: 100 is OPPO, 200
// VIVO, 300 HUAWEI, 400 Ohayoo and 500 XiaoMi. So 305 is HUAWEI's event 5, the video callback, and
// iPararm1 is the code handed to it, giving "HUAWEI.video:1".
struct Inbound {
  const char* what;
  std::vector<std::string> texts;     // delivered in one frame, in this order
  // Smaller than the number of texts when a delivery is refused on the spot, as text that is too
  // long or not JSON is. Valid JSON with an unusable id still counts, because it is queued first
  // and discarded later.
  std::size_t queued;                 // queue length right after the deliveries
  std::vector<std::string> calls;     // callbacks run by the next frame's drain
  std::vector<eng::LogLine> logged;   // every log line of the deliveries and the drain
};
void PrintTo(const Inbound& c, std::ostream* out) { *out << c.what; }

class InboundMessages : public platformtest::PlatformTest, public ::testing::WithParamInterface<Inbound> {};

// Delivery and dispatch are checked as two steps. The queue length and the empty journal are read
// before the second Tick, the calls and log lines after it.
TEST_P(InboundMessages, AreQueuedOnDeliveryAndDispatchedByRangeOnTheNextFrame) {
  const Inbound& c = GetParam();
  Bridge b = BuildBridge();
  Journal journal;
  RecordAll(b, journal);
  Tick();  // the receiver's first frame
  // Building the bridge and its first frame may log lines of their own, and the test compares the
  // complete log.
  log().Clear();

  for (const std::string& t : c.texts) b.helper->OnMessageFromPlatform2Vela(t);
  EXPECT_EQ(b.helper->msgQueue.size(), c.queued);
  EXPECT_TRUE(journal.calls.empty()) << "nothing runs inside a delivery";
  Tick();
  EXPECT_TRUE(b.helper->msgQueue.empty());
  EXPECT_EQ(journal.calls, c.calls);
  EXPECT_EQ(log().lines(), c.logged);
}

// Several rows sit right at a limit. 4294967601 is 2^32 + 305, so cutting it to 32 bits would turn
// it into a valid HUAWEI video answer; it is discarded instead. The 30000-deep text has 60000
// bytes, which passes the 65536 cap but not the nesting limit, while 64 levels still parse. Quoted
// text stops after 256 bytes: the 11 bytes before the x's leave room for 245 of them, out of 11 +
// 1000 + 2 = 1013 in all. An id outside 100 to 599 leaves no log line, but an unknown event inside
// it logs an error.
INSTANTIATE_TEST_SUITE_P(
    Table, InboundMessages,
    ::testing::Values(
        Inbound{"HuaweiVideo", {R"({"iMsgId":305,"iPararm1":1})"}, 1, {"HUAWEI.video:1"}, {}},
        Inbound{"OppoMoreGamesIsNotHandled", {R"({"iMsgId":112,"iPararm1":0})"}, 1, {},
                {{LogLevel::Error, "PlatformMessage.PLATFORM_OPPO No EventId:12"}}},
        Inbound{"OutOfEveryRangeDroppedWithoutLog",
                {R"({"iMsgId":99,"iPararm1":1})", R"({"iMsgId":600,"iPararm1":1})", R"({"iMsgId":-2,"iPararm1":1})",
                 R"({"iMsgId":0,"iPararm1":1})"},
                4, {}, {}},
        Inbound{"RangeBoundsAreInclusive",
                {R"({"iMsgId":100,"iPararm1":1})", R"({"iMsgId":599,"iPararm1":1})", R"({"iMsgId":401,"iPararm1":3})"},
                3, {"Ohayoo.init:3"},
                {{LogLevel::Error, "PlatformMessage.PLATFORM_OPPO No EventId:0"},
                 {LogLevel::Error, "PlatformMessage.PLATFORM_XiaoMi No EventId:99"}}},
        Inbound{"IdAsTextIsDiscardedAndTheNextStillHandled",
                {R"({"iMsgId":"305","iPararm1":1})", R"({"iMsgId":201,"iPararm1":1})"}, 2, {"VIVO.init:1"},
                {{LogLevel::Error,
                  R"(host message without an integer "iMsgId" discarded: {"iMsgId":"305","iPararm1":1})"}}},
        Inbound{"IdWithAFractionOrBeyond32Bits",
                {R"({"iMsgId":305.0,"iPararm1":1})", R"({"iMsgId":4294967601,"iPararm1":1})", R"([305])"}, 3, {},
                {{LogLevel::Error, R"(host message without an integer "iMsgId" discarded: {"iMsgId":305.0,"iPararm1":1})"},
                 {LogLevel::Error,
                  R"(host message without an integer "iMsgId" discarded: {"iMsgId":4294967601,"iPararm1":1})"},
                 {LogLevel::Error, R"(host message without an integer "iMsgId" discarded: [305])"}}},
        Inbound{"InvalidJsonIsNotQueued", {R"({"iMsgId":305,)", R"({"iMsgId":507,"iPararm1":0})"}, 1,
                {"XiaoMi.login:0"},
                {{LogLevel::Error, "host message is not JSON (" + eng::JsonValue::Parse(R"({"iMsgId":305,)").error() +
                                       R"(): {"iMsgId":305,)"}}},
        // Outside text in log lines is escaped and shortened: no forged line, no giant line.
        Inbound{"ForgedLogLineIsShownEscaped", {"oops\n[info] 安卓传来信息 广告 : 1", R"({"iMsgId":201,"iPararm1":1})"},
                1, {"VIVO.init:1"},
                {{LogLevel::Error, "host message is not JSON (" +
                                       eng::Log::Outside(eng::JsonValue::Parse("oops\n").error()) +
                                       "): oops\\n[info] 安卓传来信息 广告 : 1"}}},
        Inbound{"TooLongIsRefusedWithOneLine", {std::string(70000, ' ') + "{}", R"({"iMsgId":201,"iPararm1":1})"}, 1,
                {"VIVO.init:1"},
                {{LogLevel::Error, "host message of 70002 bytes refused (at most 65536): " + std::string(256, ' ') +
                                       "... (70002 bytes in all)"}}},
        Inbound{"TooDeepIsRefused", {std::string(70000, '[') + std::string(70000, ']')}, 0, {},
                {{LogLevel::Error, "host message of 140000 bytes refused (at most 65536): " + std::string(256, '[') +
                                       "... (140000 bytes in all)"}}},
        Inbound{"DeepButWithinTheCap", {std::string(30000, '[') + std::string(30000, ']')}, 0, {},
                {{LogLevel::Error, "host message is not JSON (nesting deeper than 64 levels): " +
                                       std::string(256, '[') + "... (60000 bytes in all)"}}},
        Inbound{"DeepWithinTheLimitOrLongWithoutAnIdIsDumpedShortened",
                {std::string(64, '[') + std::string(64, ']'), R"({"iMsgId":")" + std::string(1000, 'x') + "\"}"}, 2, {},
                {{LogLevel::Error, "host message without an integer \"iMsgId\" discarded: " + std::string(64, '[') +
                                       std::string(64, ']')},
                 {LogLevel::Error, R"(host message without an integer "iMsgId" discarded: {"iMsgId":")" +
                                       std::string(245, 'x') + "... (1013 bytes in all)"}}},
        Inbound{"ThreeInOneFrameInOrder",
                {R"({"iMsgId":502,"iPararm1":1})", R"({"iMsgId":108,"iPararm1":2})", R"({"iMsgId":307,"iPararm1":0})"},
                3, {"XiaoMi.gamecenter:1", "OPPO.insertvideo:2", "HUAWEI.login:0"}, {}}),
    [](const ::testing::TestParamInfo<Inbound>& info) { return std::string(info.param.what); });

class Channel : public platformtest::PlatformTest {};

TEST_F(Channel, AnAnswerForAnUnregisteredVendorIsDiscarded) {
  // With this vendor left out, ids in the 500s are in range but have no component to go to.
  Bridge b = BuildBridge(/*withXiaoMi=*/false);
  EXPECT_EQ(ORV::GameEntry::XiaoMiSDK(), nullptr);
  Tick();
  log().Clear();
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":505,"iPararm1":1})");
  // A good message queued behind the discarded one shows that the drain goes on after it.
  b.helper->OnMessageFromPlatform2Vela(R"({"iMsgId":301,"iPararm1":1})");
  Journal journal;
  // The callback is set after the delivery and still runs, because it is looked up when the queue
  // is drained and not when the message arrives.
  b.huawei->ADInitCallback = journal.Record("HUAWEI.init");
  Tick();
  EXPECT_EQ(journal.calls, std::vector<std::string>{"HUAWEI.init:1"});
  EXPECT_EQ(log().Count(LogLevel::Warning, "host message 505 discarded: its vendor component is not registered"), 1);
}

// The entry's reading of the "getInfo" reply.
struct Info {
  const char* what;
  const char* reply;
  // This and the next three fields are the values expected in PlatformMessage afterwards, whether
  // taken from the reply or put there by the fallback.
  const char* servertype;
  int channel;
  const char* company;
  const char* qq;
  const char* problem;  // "" when usable; nullptr: the JSON reader's own error
};
void PrintTo(const Info& c, std::ostream* out) { *out << c.what; }

class PlatformInfo : public platformtest::PlatformTest, public ::testing::WithParamInterface<Info> {};

// A reply is taken whole or not at all. In ChannelAsText only the channel is wrong, yet the valid
// server type, company and contact are dropped too, and the result is dev_server, channel 0 and
// two blank texts.
TEST_P(PlatformInfo, IsStoredOrReplacedByTheDevelopmentBuild) {
  const Info& c = GetParam();
  ORV::GameEntry::SavePlatformInfo(c.reply);
  EXPECT_EQ(PlatformMessage::mServertype, c.servertype);
  EXPECT_EQ(PlatformMessage::mChannel, c.channel);
  EXPECT_EQ(PlatformMessage::mCompany, c.company);
  EXPECT_EQ(PlatformMessage::mQQ, c.qq);
  // For a null problem the expected text is built from the parser's own message, so the table
  // doesn't depend on its wording.
  const std::string problem = c.problem ? c.problem : "not JSON: " + eng::JsonValue::Parse(c.reply).error();
  if (!problem.empty()) {
    EXPECT_EQ(log().texts(LogLevel::Error),
              std::vector<std::string>{"platform information unusable (" + problem + "); running as a development build"});
  } else {
    // A usable reply is stored without a single log line.
    EXPECT_TRUE(log().lines().empty());
  }
}

// Keys the entry doesn't know, such as x in the first row, are ignored. The channel must be
// written as an integer, so 3.0 fails like the text "3", and it must also lie in 0 to 5, so 9 gets
// a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformInfo,
    ::testing::Values(
        Info{"Usable", R"({"mServertype":"public_server","mChannel":2,"mCompany":"甲公司","mQQ":"10086","x":1})",
             "public_server", 2, "甲公司", "10086", ""},
        Info{"Empty", "", "dev_server", 0, "", "", "the host gave none"},
        Info{"NotJson", "{mChannel:2}", "dev_server", 0, "", "", nullptr},
        Info{"NotAnObject", "[1,2]", "dev_server", 0, "", "", "not a JSON object"},
        Info{"ChannelAsText", R"({"mServertype":"public_server","mChannel":"3","mCompany":"a","mQQ":"b"})",
             "dev_server", 0, "", "", "\"mChannel\" is missing or not a 32-bit integer"},
        Info{"ChannelWithFraction", R"({"mServertype":"public_server","mChannel":3.0,"mCompany":"a","mQQ":"b"})",
             "dev_server", 0, "", "", "\"mChannel\" is missing or not a 32-bit integer"},
        Info{"NoSuchChannel", R"({"mServertype":"public_server","mChannel":9,"mCompany":"a","mQQ":"b"})",
             "dev_server", 0, "", "", "\"mChannel\" 9 is no platform number (0 to 5)"},
        Info{"ServerTypeMissing", R"({"mChannel":3,"mCompany":"a","mQQ":"b"})", "dev_server", 0, "", "",
             "\"mServertype\" is missing or not a string"},
        Info{"ContactAsNumber", R"({"mServertype":"public_server","mChannel":3,"mCompany":"a","mQQ":10086})",
             "dev_server", 0, "", "", "\"mQQ\" is missing or not a string"}),
    [](const ::testing::TestParamInfo<Info>& info) { return std::string(info.param.what); });

// Round trips through the VM.
class HostRoundTrip : public platformtest::PlatformTest {
 protected:
  // Delivers what the host has posted, without ticking, until `count` answers are queued.
  bool DeliverUntilQueued(const Bridge& b, std::size_t count) {
    // Real time and not world time sets the limit, since no frame runs in this loop. The steady
    // clock isn't moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (b.helper->msgQueue.size() < count) {
      // Giving up with false lets the caller's ASSERT_TRUE report a lost answer instead of hanging
      // the run.
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // This only moves answers into the receiver's queue. A Tick here would drain them, and the
      // count might never be reached.
      eng::Messages::Deliver();
    }
    return true;
  }
};

TEST_F(HostRoundTrip, ARequestReachesTheHostAndItsAnswerRunsOnTheNextFrame) {
  // The host is set up before the bridge is built, because the built channel must already hold the
  // Java class, as the next assertion checks. The first number paired with 301 comes back as the
  // callback's code.
  UseHost(platformtest::HostConfig(3, "public_server", {{301, {1, 5}}}));
  Bridge b = BuildBridge();
  ASSERT_FALSE(b.channel->m_GameHelperJavaClass.IsNull());
  EXPECT_EQ(b.channel->m_GameHelperJavaClass.className(), "com.glider.host.HostActivity");
  Tick();
  log().Clear();

  Journal journal;
  b.huawei->HUAWEIADInit(std::nullopt, journal.Record("init"));
  EXPECT_EQ(log().lines(), (std::vector<eng::LogLine>{{LogLevel::Info, "HUAWEI AD init =>"},
                                                      {LogLevel::Info, "SendVelaMessageToPlatform in vela:301"}}));
  // The request is read back without waiting, so it must have reached the host before HUAWEIADInit
  // returned.
  const std::vector<Host::Request> sent = Host::Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 301);
  EXPECT_EQ(sent[0].payload, std::nullopt);

  ASSERT_TRUE(DeliverUntilQueued(b, 1)) << "the host's answer never came";
  EXPECT_TRUE(journal.calls.empty()) << "the delivery only queues";
  Tick();
  EXPECT_EQ(journal.calls, std::vector<std::string>{"init:1"});
}

TEST_F(HostRoundTrip, APayloadIsPassedAsAJavaString) {
  UseHost(platformtest::HostConfig(3, "public_server", {}));
  Bridge b = BuildBridge();
  // The payload has quotes and Chinese characters, so a wrong conversion on the way to the Java
  // string would show up in the comparison. The negative id belongs to no vendor's range and is
  // still sent.
  b.channel->SendVelaMessageToPlatform(-2, std::string(R"({"page":"隐私"})"));
  // The vendor's own log line shows event 12, while the host receives 100 + 12 = 112.
  b.oppo->OPPOCommon(ORV::OPPOSDKComponent::EVENT_MORE);
  const std::vector<Host::Request> sent = Host::Requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, -2);
  EXPECT_EQ(sent[0].payload, std::optional<std::string>(R"({"page":"隐私"})"));
  EXPECT_EQ(sent[1].id, 112);
  EXPECT_EQ(sent[1].payload, std::nullopt);
  EXPECT_EQ(log().Count(LogLevel::Info, "SendVelaMessageToPlatform in vela:-2"), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "OPPO OPPOCommon =>12"), 1);
}

TEST_F(HostRoundTrip, SeveralAnswersInOneFrameAreHandledInTheirOrderOfArrival) {
  // The requests go out with falling ids, 301, 201 and 105, so handling the answers sorted by id
  // would give a different journal.
  UseHost(platformtest::HostConfig(1, "public_server", {{301, {1, 0}}, {201, {0, 0}}, {105, {1, 0}}}));
  Bridge b = BuildBridge();
  Tick();
  Journal journal;
  b.huawei->HUAWEIADInit(std::nullopt, journal.Record("HUAWEI.init"));
  b.vivo->VIVOADInit(std::nullopt, journal.Record("VIVO.init"));
  b.oppo->OPPOADVideoPlay(std::nullopt, journal.Record("OPPO.video"));
  // All three answers must be queued before the Tick, or they could be spread over several frames
  // and the order within one would go untested.
  ASSERT_TRUE(DeliverUntilQueued(b, 3));
  EXPECT_TRUE(journal.calls.empty());
  Tick();
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"HUAWEI.init:1", "VIVO.init:0", "OPPO.video:1"}));
  EXPECT_EQ(Host::RequestIds(), (std::vector<int>{301, 201, 105}));
}

TEST_F(HostRoundTrip, ThePlatformQueryAnswersTheHostsReply) {
  // The quotes inside the company name must be escaped in the host's JSON, or the reply wouldn't
  // parse. Channel 5 is the highest number the entry accepts.
  UseHost(platformtest::HostConfig(5, "public_server", {}, "示例 \"乙\" 公司", "20240101"));
  Bridge b = BuildBridge();
  const std::string reply = b.channel->GetPlatformInfo();
  eng::JsonParse parsed = eng::JsonValue::Parse(reply);
  // Stops here on a bad reply and prints it, since the next line needs a parsed value.
  ASSERT_TRUE(parsed) << reply;
  EXPECT_EQ(parsed.value().GetInt("mChannel"), 5);
  // The entry gets the host's reply unchanged, so the checks below cover the whole way from the
  // host's configuration to the stored fields.
  ORV::GameEntry::SavePlatformInfo(reply);
  EXPECT_EQ(PlatformMessage::mServertype, "public_server");
  EXPECT_EQ(PlatformMessage::mChannel, 5);
  EXPECT_EQ(PlatformMessage::mCompany, "示例 \"乙\" 公司");
  EXPECT_EQ(PlatformMessage::mQQ, "20240101");
}

}  // namespace
