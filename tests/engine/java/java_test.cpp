// The Java bridge against a real VM running the reference host from the built jar.
//
// A VM can be created once per process: the first suite runs before any VM exists (ctest runs each
// case in its own process; a whole-executable run keeps declaration order), every later test shares
// the VM started with the test configuration below.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/java/java.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::Java;
using eng::JavaClass;
using eng::JavaObject;
using eng::LogLevel;
using nlohmann::json;

constexpr const char* kHostClass = "com/glider/host/ReferenceHost";
// Name of the scene object that messages are addressed to. SetUp creates an object with exactly
// this name, and a sendMessage call that passes it ends up in the fixture's inbox.
constexpr const char* kReceiver = "VelaGameObject4Platform";

// 301 and 302 answer at once with different codes, 305 answers late, 306 never.
constexpr const char* kTestConfig = R"({
  "platform": {"mServertype": "dev_server", "mChannel": 1, "mCompany": "测试公司 \"甲\"", "mQQ": "10086"},
  "answers": {
    "default": {"answer": false},
    "301": {"answer": true, "iPararm1": 1, "delayMs": 0},
    "302": {"answer": true, "iPararm1": 0},
    "305": {"answer": true, "iPararm1": 1, "delayMs": 500, "note": "slow"},
    "306": {"answer": false}
  }
})";

// One recorded message. It holds owned strings because OnMessage receives string views, which need
// not outlive the call.
struct Delivery {
  std::string method;
  std::string text;
};

// Stands in for the game's receiver: records what send-message-by-name delivers.
class Inbox : public eng::Component {
 public:
  // In delivery order: the tests index into it and compare whole sequences.
  std::vector<Delivery> got;
  bool OnMessage(std::string_view method, std::string_view text) override {
    got.push_back({std::string(method), std::string(text)});
    return true;
  }
};

// Needs a process without a VM, since with one running the lookups below would succeed. The skip
// covers a filter or shuffled order in which a VM test ran first.
TEST(JavaWithoutVm, EveryLookupAnswersEmptyAndAMissingJarStartsNothing) {
  if (Java::Available()) GTEST_SKIP() << "a VM already runs in this process";
  // The log takes the sink over through the unique_ptr, so only a raw pointer is kept for the
  // queries. AddSink gives back the base type, hence the cast, which is right because the sink was
  // created as a CaptureSink on this very line.
  eng::CaptureSink* log = static_cast<eng::CaptureSink*>(eng::Log::AddSink(std::make_unique<eng::CaptureSink>()));

  JavaClass player = JavaClass::Open(Java::kPlayerClass);
  EXPECT_TRUE(player.IsNull());
  // The chain needs no check in between: looking up a field on a null class gives a null object.
  EXPECT_TRUE(player.GetStaticObject(Java::kActivityField).IsNull());
  JavaObject none;
  // A default-constructed object refers to nothing, and calls on it answer false or nullopt
  // according to the return type asked for.
  EXPECT_FALSE(none.CallVoid("SendVelaMessageToPlatform", {301, nullptr}));
  EXPECT_EQ(none.CallString("getInfo"), std::nullopt);
  EXPECT_TRUE(log->lines().empty()) << "without a VM the caller decides what to log";

  eng::JavaVmOptions options;
  options.hostJar = "/nonexistent/glider-host.jar";
  // The start has to fail before a VM comes into being. In a whole-executable run the fixture
  // still has to start the process's one VM after this test.
  EXPECT_FALSE(Java::Start(options));
  EXPECT_FALSE(Java::Available());
  EXPECT_EQ(log->Count(LogLevel::Error, "Java host jar not found: /nonexistent/glider-host.jar"), 1);
  // Removed by hand because this suite has no fixture. Left registered, the sink would go on
  // capturing the lines of later tests.
  eng::Log::RemoveSink(log);
}

// Starts the VM once for the process with the test configuration; the file is gone again once the
// host has read it.
void StartHostOnce() {
  // The initializer of a function-local static runs once, and its result is kept. Each later test
  // asserts the same outcome, so a failed start is reported again for each of them but not tried
  // again.
  static const bool started = [] {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side from writing to, or deleting, each
    // other's directory.
    fs::path dir = fs::temp_directory_path() / ("glider-java-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path config = dir / "host-config.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a VM is started that reads it.
    std::ofstream(config) << kTestConfig;
    eng::JavaVmOptions options;  // the jar is found beside the test executable
    options.hostConfig = config.string();
    // As the game starts it: on a thread of its own. The first call waits for it, from any thread.
    Java::StartInBackground(options);
    // Written by the second thread and read here after the join.
    std::atomic<bool> openedElsewhere{false};
    std::thread other([&] { openedElsewhere = static_cast<bool>(JavaClass::Open(Java::kPlayerClass)); });
    // A second start with the same options while the background one may still be running: it has
    // to report that VM as started, not fail because one already exists. Meanwhile the other
    // thread opens a class, so both meet the start in progress.
    bool ok = Java::Start(options) && Java::Available();
    // Must come before openedElsewhere is read and before this lambda returns, as the thread holds
    // a reference to that local.
    other.join();
    ok = ok && openedElsewhere;
    // Comes after Start has returned, so the configuration file is still there while the host
    // starts.
    fs::remove_all(dir);
    return ok;
  }();
  ASSERT_TRUE(started) << "the VM with the reference host did not start";
}

// Gives each test a new receiver and an emptied request record on the shared VM. SetUp does not
// restore the host's configuration, so a test that changes it has to put kTestConfig back itself.
class JavaHostTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    StartHostOnce();
    // A failed ASSERT in StartHostOnce leaves only that function. Without this check SetUp would
    // go on to open classes with no VM running.
    if (HasFatalFailure()) return;
    host = JavaClass::Open(kHostClass);
    ASSERT_TRUE(host);
    // The host outlives the single test, so without this Received() would also list the requests
    // of earlier tests in the same process.
    ASSERT_TRUE(host.CallStaticVoid("clearReceivedRequests"));
    activity = JavaClass::Open(Java::kPlayerClass).GetStaticObject(Java::kActivityField);
    ASSERT_TRUE(activity);
    // Drops what an earlier test left in the queue. An answer posted after this line would still
    // reach the new inbox, so a test should wait for the answers it causes before it ends.
    eng::Messages::Clear();
    inbox = eng::SceneObject::Create(kReceiver)->AddComponent<Inbox>();
  }

  // The host answers with JSON text: an array of requests in call order. If the call fails, the
  // result is JSON null, which equals no expected array, so the comparison fails instead of parse
  // throwing.
  json Received() const {
    std::optional<std::string> text = host.CallStaticString("receivedRequests");
    return text ? json::parse(*text) : json();
  }

  // Frames until `done` holds; bounded so a lost answer fails instead of hanging.
  bool TickUntil(const std::function<bool()>& done) {
    // A steady clock, so that a change of the system time neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Tick();
    }
    return true;
  }

  // Only the texts, in delivery order, so that one comparison covers both content and sequence.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Delivery& d : inbox->got) out.push_back(d.text);
    return out;
  }

  JavaClass host;
  JavaObject activity;
  Inbox* inbox = nullptr;
};

TEST_F(JavaHostTest, GetInfoAnswersTheConfiguredPlatform) {
  // The handle comes from a static field of the player class, but className() gives the class of
  // the object found there, written with dots although classes are opened with slashes.
  EXPECT_EQ(activity.className(), "com.glider.host.HostActivity");
  std::optional<std::string> info = activity.CallString("getInfo");
  ASSERT_TRUE(info);
  json reply = json::parse(*info);
  // Compared as parsed JSON, so the order of the keys in the reply does not matter.
  EXPECT_EQ(reply, json::parse(R"({"mServertype":"dev_server","mChannel":1,"mCompany":"测试公司 \"甲\"","mQQ":"10086"})"));
  // Needs its own check: nlohmann compares numbers by value, so a reply with 1.0 would pass the
  // comparison above.
  EXPECT_TRUE(reply["mChannel"].is_number_integer());
}

TEST_F(JavaHostTest, RequestReachesTheHostAndItsAnswerComesBackFromTheTimerThread) {
  ASSERT_TRUE(activity.CallVoid("SendVelaMessageToPlatform", {301, nullptr}));
  ASSERT_TRUE(activity.CallVoid("SendVelaMessageToPlatform", {302, std::string(R"({"k":"值"})")}));
  ASSERT_TRUE(activity.CallVoid("SendVelaMessageToPlatform", {306, nullptr}));
  // Read before any frame runs: the requests are recorded by the time the calls return. A null
  // argument stays null instead of becoming an empty string, and 306 is recorded although it gets
  // no answer.
  EXPECT_EQ(Received(), json::parse(R"([{"iMsgId":301,"strJson":null},{"iMsgId":302,"strJson":"{\"k\":\"值\"}"},
                                        {"iMsgId":306,"strJson":null}])"));

  // Nothing is delivered inside the call: the host posts from its own thread while this one waits.
  EXPECT_TRUE(inbox->got.empty());
  ASSERT_TRUE(TickUntil([&] { return inbox->got.size() >= 2; }));
  // Three more frames give an unwanted answer to 306 the chance to show up. A size check right
  // after the second answer could miss it.
  Tick(3);
  ASSERT_EQ(inbox->got.size(), 2u) << "306 is configured not to be answered";
  EXPECT_EQ(inbox->got[0].method, "OnMessageFromPlatform2Vela");
  EXPECT_EQ(Texts(), (std::vector<std::string>{R"({"iMsgId":301,"iPararm1":1})", R"({"iMsgId":302,"iPararm1":0})"}));
}

TEST_F(JavaHostTest, AnswersArriveInTheOrderTheyFallDue) {
  // Same delay: request order. 305 answers 500 ms late, so the 301 sent after it overtakes it.
  for (int id : {301, 302, 301, 305, 301})
    ASSERT_TRUE(activity.CallVoid("SendVelaMessageToPlatform", {id, nullptr}));
  ASSERT_TRUE(TickUntil([&] { return inbox->got.size() >= 5; }));
  // 302 has no delayMs and 301 has 0, and this order needs both to mean the same delay. The four
  // prompt answers therefore come as sent, 301, 302, 301, 301, and the 305 sent fourth comes last.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         R"({"iMsgId":301,"iPararm1":1})", R"({"iMsgId":302,"iPararm1":0})",
                         R"({"iMsgId":301,"iPararm1":1})", R"({"iMsgId":301,"iPararm1":1})",
                         R"({"iMsgId":305,"iPararm1":1})"}));
}

TEST_F(JavaHostTest, AnotherThreadAttachesAndCallsLikeTheMainThread) {
  std::optional<std::string> info;
  bool sent = false;
  std::thread worker([&] {
    JavaObject copy = activity;  // a copy shares the global reference; the worker drops its own
    info = copy.CallString("getInfo");
    // Looks the class up on this thread too, so the test does not rest only on a handle that the
    // main thread opened.
    JavaObject fresh = JavaClass::Open(Java::kPlayerClass).GetStaticObject(Java::kActivityField);
    sent = fresh.CallVoid("SendVelaMessageToPlatform", {301, std::string("from worker")});
  });
  // info and sent are written by the worker through references, so they may be read only after the
  // join.
  worker.join();
  ASSERT_TRUE(info);
  EXPECT_EQ(json::parse(*info)["mQQ"], "10086");
  EXPECT_TRUE(sent);
  EXPECT_EQ(Received(), json::parse(R"([{"iMsgId":301,"strJson":"from worker"}])"));
  ASSERT_TRUE(TickUntil([&] { return !inbox->got.empty(); }));
  EXPECT_TRUE(activity.CallString("getInfo")) << "the main thread's handle outlives the worker";
}

TEST_F(JavaHostTest, JavaPostsByNameWithTextIntactAndNullAsEmpty) {
  JavaClass bridge = JavaClass::Open(Java::kBridgeClass);
  ASSERT_TRUE(bridge);
  // Java -> native -> eng::Messages, including text outside the Basic Multilingual Plane.
  const std::string text = "支付 ok 😀 \"quoted\"";
  ASSERT_TRUE(bridge.CallStaticVoid("sendMessage", {kReceiver, "OnMessageFromPlatform2Vela", text}));
  ASSERT_TRUE(bridge.CallStaticVoid("sendMessage", {kReceiver, "Other", nullptr}));
  EXPECT_TRUE(inbox->got.empty());
  // sendMessage only queues, so the inbox is still empty above. Deliver hands over both messages
  // on this thread and returns their number; the one with null text counts as well and is not
  // dropped.
  EXPECT_EQ(eng::Messages::Deliver(), 2);
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(inbox->got[0].text, text);
  EXPECT_EQ(inbox->got[1].method, "Other");
  EXPECT_EQ(inbox->got[1].text, "");
}

TEST_F(JavaHostTest, JavaFailuresAreLoggedAndAnsweredEmpty) {
  JavaClass player = JavaClass::Open(Java::kPlayerClass);
  // A handy Java string of a single character, so that substring(5) is sure to be out of range and
  // throws inside Java.
  JavaObject separator = JavaClass::Open("java/io/File").GetStaticObject("separator");
  ASSERT_TRUE(separator);

  struct Case {
    const char* what;
    // Makes the faulty call and returns true if it came back empty.
    std::function<bool()> failsEmpty;
    const char* logged;
  };
  // The logged texts show how a method is looked up: the signature is built from the arguments and
  // the expected return type. CallVoid with {1} looks for (I)V; CallString with {301, nullptr}
  // looks for (ILjava/lang/String;)Ljava/lang/String;, so nullptr counts as a String and a wrong
  // return type fails as a missing method.
  const std::vector<Case> cases = {
      {"a throwing method", [&] { return !separator.CallString("substring", {5}); },
       "Java exception in java.lang.String.substring: java.lang.StringIndexOutOfBoundsException"},
      {"a missing method", [&] { return !activity.CallVoid("NoSuchMethod", {1}); },
       "Java exception in com.glider.host.HostActivity.NoSuchMethod(I)V: java.lang.NoSuchMethodError"},
      {"a method with another return type", [&] { return !activity.CallString("SendVelaMessageToPlatform", {301, nullptr}); },
       "HostActivity.SendVelaMessageToPlatform(ILjava/lang/String;)Ljava/lang/String;: java.lang.NoSuchMethodError"},
      {"a missing class", [&] { return JavaClass::Open("com/glider/host/NoSuchHost").IsNull(); },
       "Java exception in opening class com.glider.host.NoSuchHost: java.lang.ClassNotFoundException"},
      {"a missing field", [&] { return player.GetStaticObject("noSuchActivity").IsNull(); },
       "Java exception in com.glider.engine.Player.noSuchActivity: java.lang.NoSuchFieldException"},
      {"a primitive field", [&] { return JavaClass::Open("java/lang/Integer").GetStaticObject("MAX_VALUE").IsNull(); },
       "Java field java.lang.Integer.MAX_VALUE does not hold an object"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the single error expected below can only come from this call.
    log().Clear();
    EXPECT_TRUE(c.failsEmpty()) << c.what;
    std::vector<std::string> errors = log().texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors[0].find(c.logged), std::string::npos) << c.what << ": " << errors[0];
  }
  EXPECT_TRUE(activity.CallString("getInfo")) << "the VM stays usable after the failures";
  // An empty array, not null: Received() gives null when its own call fails, so this also shows
  // that the host answered.
  EXPECT_EQ(Received(), json::array()) << "the mistyped call sent nothing";
}

TEST_F(JavaHostTest, HostRejectsBadConfigurationsWithAClearReason) {
  // A valid section, so the cases built on it differ only in what follows.
  const std::string platform = R"("platform":{"mServertype":"public_server","mChannel":3,"mCompany":"c","mQQ":"q"})";
  // Each text is paired with a part of the expected reason. Columns count from 1: in {"a":"x the x
  // is column 7, so a tab after it is reported at 8, and for \q the column is that of the q, 9. A
  // text that ends after xy is reported at 9, one past its last character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{" + platform + R"(,"answers":{"default":{"answer":false}}})", ""},
      {"{" + platform + R"(,"answers":{)", "at line 1"},
      {R"({"platform":{"mServertype":"x","mChannel":"3","mCompany":"c","mQQ":"q"},"answers":{}})",
       "\"mChannel\" must be a 32-bit integer"},
      {R"({"platform":{"mServertype":"x","mChannel":3.0,"mCompany":"c","mQQ":"q"},"answers":{}})",
       "\"mChannel\" must be a 32-bit integer"},
      {R"({"platform":{"mServertype":"x","mChannel":3,"mCompany":"c"},"answers":{}})", "\"mQQ\" is missing"},
      {"{" + platform + R"(,"answers":{"301":{"answer":true,"iParam1":1}}})", "unknown key \"iParam1\""},
      {"{" + platform + R"(,"answers":{"301":{"answer":true}}})", "\"iPararm1\" is missing"},
      {"{" + platform + R"(,"answers":{"301":{"answer":true,"iPararm1":1,"delayMs":-5}}})", "must not be negative"},
      {"{" + platform + R"(,"answers":{"3o1":{"answer":false}}})", "neither a request id nor \"default\""},
      {"{" + platform + "}", "\"answers\" is missing"},
      {"{\"a\":\"x\ty\"}", "control character in a string at line 1, column 8"},
      {"{\"a\":\"x\\qy\"}", "bad escape '\\q' at line 1, column 9"},
      {"{\"a\":\"xy", "unterminated string at line 1, column 9"},
      {"{\"a\":\"x\\u12\"}", "bad \\u escape"},
  };
  for (const auto& [text, reason] : cases) {
    std::optional<std::string> error = host.CallStaticString("configError", {text});
    ASSERT_TRUE(error) << text;
    // An empty reason marks a text the host accepts. It needs an exact comparison, because
    // find("") succeeds in any string.
    if (reason.empty())
      EXPECT_EQ(*error, "") << text;
    else
      EXPECT_NE(error->find(reason), std::string::npos) << text << " -> " << *error;
  }
}

TEST_F(JavaHostTest, ConfigurationStringsKeepTheirEscapesAndPlainRuns) {
  // The destructor puts the test configuration back on every way out, including the return from a
  // failed ASSERT. The VM is shared, so later tests would otherwise run against this text.
  struct Restore {
    JavaClass& host;
    ~Restore() { host.CallStaticString("reconfigure", {kTestConfig}); }
  } restore{host};
  const std::string text =
      R"({"platform":{"mServertype":"public_server","mChannel":3,"mCompany":"a\"b\\c\u4e2d\n end 公司","mQQ":""},)"
      R"("answers":{}})";
  ASSERT_EQ(host.CallStaticString("reconfigure", {text}), "");
  const json info = json::parse(activity.CallString("getInfo").value_or("{}"));
  EXPECT_EQ(info["mCompany"], "a\"b\\c\u4e2d\n end 公司");
  EXPECT_EQ(info["mQQ"], "");
}

TEST_F(JavaHostTest, ReconfigureSwitchesTheRunningHostAndABadTextChangesNothing) {
  struct Restore {
    JavaClass& host;
    ~Restore() { host.CallStaticString("reconfigure", {kTestConfig}); }
  } restore{host};
  // Lists 507 only and has no default entry; a request that is not listed, like the 301 below,
  // then gets no answer.
  const std::string xiaomi =
      R"({"platform":{"mServertype":"public_server","mChannel":5,"mCompany":"c","mQQ":"q"},
          "answers":{"507":{"answer":true,"iPararm1":0}}})";
  ASSERT_EQ(host.CallStaticString("reconfigure", {xiaomi}), "");
  EXPECT_NE(host.CallStaticString("reconfigure", {"{\"platform\":"}), "");
  // Still 5 from the accepted text, so the refused one replaced nothing. If getInfo gave no text,
  // the fallback {} has no mChannel and the comparison fails instead of parse throwing.
  EXPECT_EQ(json::parse(activity.CallString("getInfo").value_or("{}"))["mChannel"], 5);

  // 301 is no longer answered: had it been, its answer would come first (same delay, sent first).
  ASSERT_TRUE(activity.CallVoid("SendVelaMessageToPlatform", {301, nullptr}));
  ASSERT_TRUE(activity.CallVoid("SendVelaMessageToPlatform", {507, nullptr}));
  ASSERT_TRUE(TickUntil([&] { return !inbox->got.empty(); }));
  EXPECT_EQ(Texts(), std::vector<std::string>{R"({"iMsgId":507,"iPararm1":0})"});
}

TEST_F(JavaHostTest, ShippedConfigurationPlaysAHuaweiBuildThroughItsStartUpChain) {
  std::ifstream in(std::string(GLIDER_SOURCE_DIR) + "/host/host-config.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened also gives an empty text. Stopping here keeps json::parse below
  // from throwing on it.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(host.CallStaticString("configError", {text}), "");

  json config = json::parse(text);
  EXPECT_EQ(config["platform"]["mChannel"], 3);
  EXPECT_EQ(config["platform"]["mServertype"], "public_server");
  const json& answers = config["answers"];
  // Advert init, game centre, login and the rewarded video succeed; the opening-screen advert
  // after the login and everything unlisted get no answer (the vendor component would reject them).
  for (const char* id : {"301", "302", "307", "305"}) {
    EXPECT_EQ(answers[id]["answer"], true) << id;
    EXPECT_EQ(answers[id]["iPararm1"], 1) << id;
  }
  EXPECT_EQ(answers["306"]["answer"], false);
  EXPECT_EQ(answers["default"]["answer"], false);
}

}  // namespace
