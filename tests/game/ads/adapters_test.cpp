// The network adapters: the base adapter's id rotation, empty id arrays and native interval; the
// host bridge's channel table; a rewarded video answered 1, 0, never or twice by the real host, and
// a second request before the first answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/ads/ad_sdk_factory.hpp"
#include "game/ads/admanager.hpp"
#include "game/ads/android_apk_sdk.hpp"
#include "game/ads/vivo_rpk_sdk.hpp"
#include "tests/game/ads/ads_test_util.hpp"

namespace {

using adstest::AdsTest;
using adstest::Params;
using eng::LogLevel;
using ORV::ADFrame::ADSDK;
using ORV::ADFrame::NativeType;
using platformtest::Host;

// Gives the adapter tests a one-call adapter, a prefix filter over the log and a wall-clock tick.
// The class-wide state, such as the native interval, is reset by AdsTest around each test, so no
// test starts with another's last request time.
class Adapters : public AdsTest {
 protected:
  // The component is created inside the scene builder and initialised only after the scene is
  // built. No bridge objects are added, so a test that needs the real host builds its own scene
  // instead.
  template <class A>
  A* MakeAdapter(const ORV::ADFrame::AdParamScriptObject* params) {
    A* a = nullptr;
    BuildScene([&](eng::Scene&) { a = eng::SceneObject::Create("ADMgr")->AddComponent<A>(); });
    a->OnInit(params);
    return a;
  }
  // Keeps whole Info lines in log order; rfind with position 0 matches only at the start of a
  // line. Warnings and errors never appear here and are counted separately.
  std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& t : log().texts(LogLevel::Info))
      if (t.rfind(prefix, 0) == 0) out.push_back(t);
    return out;
  }
  // Ticks for `ms` of wall time (host answers come from its timer thread).
  void TickForWall(int ms) {
    // Measured on the steady clock because the answers do not follow game time; the number of
    // frames run therefore varies from machine to machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
};

TEST_F(Adapters, BannerIdsRotateAndAnEmptyArrayLogsAnEmptyId) {
  auto params = Params(::Platform::VivoRpk);
  auto* sdk = MakeAdapter<ORV::ADFrame::VivoRpkSDK>(params.get());
  EXPECT_EQ(sdk->lastRewardIndex, 0);  // OnInit's CreateVideoAD rotated it once
  log().Clear();
  for (int i = 0; i < 4; ++i) sdk->ShowBannerAd();
  // Four requests over three ids show the wrap: the indexes run 0, 1, 2 and back to 0, so the
  // fourth line carries b0 again.
  EXPECT_EQ(Lines("请求调用Banner"),
            (std::vector<std::string>{"请求调用Banner - 当前BannerID===b0", "请求调用Banner - 当前BannerID===b1",
                                      "请求调用Banner - 当前BannerID===b2", "请求调用Banner - 当前BannerID===b0"}));

  // The loader accepts [] for an id array: never indexed, the line carries an empty id.
  params->adParams[0].BannerIDS.clear();
  params->adParams[0].NativeIDS.clear();
  params->adParams[0].RewardVideoIDS.clear();
  // A second adapter is made from the emptied record, so OnInit also has to cope with an empty
  // video id array.
  auto* empty = MakeAdapter<ORV::ADFrame::VivoRpkSDK>(params.get());
  log().Clear();
  empty->ShowBannerAd();
  empty->ShowBannerAd();
  // Moves game time past the two-second native interval; without it the native request would be
  // refused before it logged an id.
  TickFor(2.5f);
  empty->ShowNativeAd(NativeType::Other);
  // The prefix covers banner and native requests but not the refusal line, which starts
  // differently, so a refused native request would show up as a missing entry.
  EXPECT_EQ(Lines("请求调用"), (std::vector<std::string>{"请求调用Banner - 当前BannerID===", "请求调用Banner - 当前BannerID===",
                                                        "请求调用Other原生 - 当前NativeID==="}));
}

TEST_F(Adapters, RotationTable) {
  struct Row {
    int index;
    std::size_t length;
    int next;
  };
  // Inside the array the index advances and wraps, as 2 of 3 gives 0. An index outside it, such as
  // -5 or 7, restarts at 0. Length 0 also gives 0, which is not a usable index, so callers must
  // check for an empty array. The largest int must give 0 without an overflowing increment.
  for (const Row r : {Row{-1, 3, 0}, Row{0, 3, 1}, Row{2, 3, 0}, Row{-5, 3, 0}, Row{7, 3, 0}, Row{-1, 0, 0},
                      Row{0, 0, 0}, Row{2147483647, 3, 0}}) {
    SCOPED_TRACE(std::to_string(r.index) + " of " + std::to_string(r.length));
    EXPECT_EQ(ADSDK::Rotate(r.index, r.length), r.next);
  }
}

TEST_F(Adapters, NativeRequestsKeepTheirTwoSecondIntervalAcrossAdapters) {
  auto params = Params(::Platform::VivoRpk);
  auto* sdk = MakeAdapter<ORV::ADFrame::VivoRpkSDK>(params.get());
  const double start = eng::GameTime();
  log().Clear();
  sdk->ShowNativeAd(NativeType::Other);  // within the first 2 s of the clock: refused
  // A refused request must not rotate: the index keeps its initial -1, so the first request that
  // passes still gets n0.
  EXPECT_EQ(sdk->lastNativeIndex, -1);
  while (eng::GameTime() - start < 2.0) Tick();
  sdk->ShowNativeAd(NativeType::Other);  // passes
  const double first = eng::GameTime();
  while (eng::GameTime() - first < 1.0) Tick();
  sdk->ShowNativeAd(NativeType::Result);  // 1 s later: refused, the index stays
  EXPECT_EQ(sdk->lastNativeIndex, 0);
  while (eng::GameTime() - first < 2.0) Tick();
  // The interval is class-wide: another adapter's request counts.
  auto* other = eng::SceneObject::Create("Other")->AddComponent<ORV::ADFrame::VivoRpkSDK>();
  // This adapter has its own native index, still -1, while the interval is shared. Its request
  // passes because two seconds have gone by since the first adapter's.
  other->OnInit(params.get());
  other->ShowNativeAd(NativeType::Result);
  // Refused, because the other adapter's request in this same frame has just restarted the shared
  // interval.
  sdk->ShowNativeAd(NativeType::Other);
  // Both accepted requests carry n0: with a shared index the second would have been n1. Three of
  // the five requests are refused.
  EXPECT_EQ(log().texts(LogLevel::Info),
            (std::vector<std::string>{"请求间隔未到，暂不调用原生广告", "请求调用Other原生 - 当前NativeID===n0",
                                      "请求间隔未到，暂不调用原生广告", "请求调用Result原生 - 当前NativeID===n0",
                                      "请求间隔未到，暂不调用原生广告"}));
}

TEST_F(Adapters, TheFactoryAlwaysMakesAnAndroidAdapter) {
  // VivoRpk is included on purpose: although a VivoRpkSDK class exists, the factory does not
  // return it even for that platform.
  for (::Platform p : {::Platform::VivoRpk, ::Platform::HuaweiApk, ::Platform::Android}) {
    auto sdk = ORV::ADFrame::ADSDKFactory::CreateADSDK(p);
    EXPECT_NE(dynamic_cast<ORV::ADFrame::AndroidApkSDK*>(sdk.get()), nullptr);
  }
}

// The host bridge per channel: what each request logs and which id reaches the real host.
TEST_F(Adapters, AdmanagerChannelTable) {
  struct Row {
    int channel;
    bool top;
    std::vector<int> ids;  // banner, native Other, native Result, video
  };
  // The ids stand in call order, so channel 2 sends 203, then 210 for both natives, then 205. An
  // empty list means the channel sends nothing. With top set, channel 1 sends only its video id.
  const std::vector<Row> rows = {
      {1, false, {103, 104, 104, 105}}, {1, true, {105}},  {2, false, {203, 210, 210, 205}},
      {3, false, {303, 304, 304, 305}}, {4, false, {}},    {5, false, {503, 504, 504, 505}},
      {0, false, {}},                   {9, false, {}},
  };
  UseHost(platformtest::HostConfig(3, "public_server", {}));
  for (const Row& r : rows) {
    SCOPED_TRACE("channel " + std::to_string(r.channel) + (r.top ? " with top" : ""));
    // The host stays configured as channel 3 for the whole table; only this static changes per
    // row, and the expected ids follow it.
    ORV::PlatformMessage::mChannel = r.channel;
    ORV::ADFrame::AndroidApkSDK* sdk = nullptr;
    BuildScene([&](eng::Scene&) {
      platformtest::Bridge b;
      platformtest::BuildBridgeObjects(b, true);
      sdk = eng::SceneObject::Create("ADMgr")->AddComponent<ORV::ADFrame::AndroidApkSDK>();
    });
    // The adapter's own object serves as top; the row only needs the field to be set.
    if (r.top) sdk->AndroidApkMono()->top = sdk->object();
    // The host's request record outlives a row, so it is emptied after the scene is built and
    // before the four calls.
    Host::ClearRequests();
    log().Clear();
    sdk->ShowBannerAd();
    sdk->ShowNativeAd(NativeType::Other);
    sdk->ShowNativeAd(NativeType::Result);
    sdk->Reward({});
    EXPECT_EQ(Host::RequestIds(), r.ids);
    // The expected send lines are derived from the ids, so the log must agree with what the host
    // received, in number and in order.
    std::vector<std::string> sent;
    for (int id : r.ids) sent.push_back("SendVelaMessageToPlatform in vela:" + std::to_string(id));
    EXPECT_EQ(Lines("SendVelaMessageToPlatform"), sent);
    // These lines appear in every row, even where nothing is sent, as on channels 0, 4 and 9. They
    // prove the call was made, not that a message left.
    EXPECT_EQ(Lines("VELA_ANDROID"),
              (std::vector<std::string>{"VELA_ANDROID banner", "VELA_ANDROID 原生", "VELA_ANDROID 原生"}));
    EXPECT_EQ(log().Count(LogLevel::Info, "观看视频"), 1);
    // A channel without ids is passed over silently; it does not count as an error.
    EXPECT_TRUE(log().texts(LogLevel::Error).empty());
  }
}

TEST_F(Adapters, WithoutTheVendorRegistryNothingIsSentAndAnErrorIsLogged) {
  ORV::PlatformMessage::mChannel = 3;
  auto params = Params(::Platform::HuaweiApk);
  // MakeAdapter's scene holds only the adapter, so on channel 3 the lookup of HUAWEISDK finds
  // nothing.
  auto* sdk = MakeAdapter<ORV::ADFrame::AndroidApkSDK>(params.get());
  bool paid = false;
  sdk->ShowBannerAd();
  sdk->Reward([&] { paid = true; });
  EXPECT_EQ(log().texts(LogLevel::Error),
            (std::vector<std::string>{"Admanager: HUAWEISDK 不存在，banner未发送", "Admanager: HUAWEISDK 不存在，激励视频未发送"}));
  // An unsent video must not pay: the callback is dropped rather than run as a fallback.
  EXPECT_FALSE(paid);
}

// A file that cannot be opened yields an empty string, not an error, so a wrong path surfaces
// later as a failed expectation.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A rewarded video through the real host with the shipped configurations (HUAWEI, 305).
TEST_F(Adapters, AWatchedVideoPaysOnceWhateverTheHostAnswers) {
  struct Row {
    const char* config;  // file under host/ ("" = built-in default)
    int paid;
    int ignoredAnswers;  // logged and ignored
  };
  // An answer of 0 pays nothing, yet it is not logged as ignored, since it settles a pending
  // request. Only the second 1 of the answered-twice row arrives with nothing pending, giving one
  // payment and one warning.
  for (const Row& r : {Row{"host-config.json", 1, 0}, Row{"configs/video-fails.json", 0, 0},
                       Row{"configs/video-never-answered.json", 0, 0}, Row{"configs/video-answered-twice.json", 1, 1}}) {
    SCOPED_TRACE(r.config);
    UseHost(ReadFile(std::string(GLIDER_SOURCE_DIR) + "/host/" + r.config));
    ORV::PlatformMessage::mChannel = 3;
    ORV::ADFrame::AndroidApkSDK* sdk = nullptr;
    BuildScene([&](eng::Scene&) {
      platformtest::Bridge b;
      platformtest::BuildBridgeObjects(b, true);
      sdk = eng::SceneObject::Create("ADMgr")->AddComponent<ORV::ADFrame::AndroidApkSDK>();
    });
    log().Clear();
    int paid = 0;
    sdk->Reward([&] { ++paid; });
    // The wait must outlast both answers of the answered-twice row, and it gives the unanswered
    // row time to show that no payment comes.
    TickForWall(400);
    EXPECT_EQ(Host::RequestIds(), std::vector<int>{305});
    EXPECT_EQ(paid, r.paid);
    EXPECT_EQ(log().Count(LogLevel::Info, "激励视频"), r.paid);
    EXPECT_EQ(log().Count(LogLevel::Warning, "激励视频: 忽略重复或作废的应答 1"), r.ignoredAnswers);
  }
}

TEST_F(Adapters, ASecondVideoRequestForfeitsTheUnansweredFirst) {
  UseHost(platformtest::HostConfig(3, "public_server", {{305, {1, 150}}}));
  ORV::PlatformMessage::mChannel = 3;
  ORV::ADFrame::AndroidApkSDK* sdk = nullptr;
  BuildScene([&](eng::Scene&) {
    platformtest::Bridge b;
    platformtest::BuildBridgeObjects(b, true);
    sdk = eng::SceneObject::Create("ADMgr")->AddComponent<ORV::ADFrame::AndroidApkSDK>();
  });
  std::vector<std::string> paid;
  // Each callback records its own name, so the final vector shows which request was paid as well
  // as how many were.
  sdk->Reward([&] { paid.push_back("first"); });
  Tick();
  log().Clear();
  // Sent one frame later, while the first is still unanswered. The replacement warning is expected
  // at once, before any answer is processed.
  sdk->Reward([&] { paid.push_back("second"); });
  EXPECT_EQ(log().Count(LogLevel::Warning, "激励视频: 上一个视频请求尚未应答，已被新的请求取代，不再发放奖励"), 1);
  TickForWall(500);
  // Two answers arrive; the newest request takes the first, the second is ignored.
  EXPECT_EQ(paid, std::vector<std::string>{"second"});
  EXPECT_EQ(log().Count(LogLevel::Warning, "激励视频: 忽略重复或作废的应答 1"), 1);
}

}  // namespace

namespace {

TEST_F(Adapters, TheHostKeepsABoundedRecordOfRequests) {
  UseHost(platformtest::HostConfig(3, "public_server", {}));
  platformtest::Bridge b = BuildBridge();
  // Even i sends 304 and odd i sends 303. With 1005 calls and room for 1000 records, i = 0 to 4
  // drop out and i = 5, an odd one, becomes the oldest.
  for (int i = 0; i < 1005; ++i) b.huawei->HUAWEICommon(i % 2 ? 3 : 4);
  const std::vector<int> ids = Host::RequestIds();
  // An assertion that stops the test, because front() on an empty vector is undefined.
  ASSERT_EQ(ids.size(), 1000u);
  EXPECT_EQ(ids.front(), 303);  // the five oldest (304, 303, 304, 303, 304) left the record
  EXPECT_EQ(Host::Class().CallStaticString("droppedRequestRecords").value_or(""), "5");
}

}  // namespace

namespace {

// Every shipped host configuration is sound and plays the build it names.
TEST_F(Adapters, TheShippedHostConfigurationsAreSound) {
  struct Row {
    const char* file;
    int channel;
  };
  // The configurations are only checked as text here and never applied, but configError runs in
  // the host class, so the host must be started first.
  ASSERT_TRUE(platformtest::StartHostOnce());
  for (const Row& r : {Row{"host-config.json", 3}, Row{"configs/video-fails.json", 3},
                       Row{"configs/video-never-answered.json", 3}, Row{"configs/video-answered-twice.json", 3},
                       Row{"configs/channel-1-oppo.json", 1}, Row{"configs/channel-2-vivo.json", 2},
                       Row{"configs/channel-3-huawei.json", 3}, Row{"configs/channel-4-ohayoo.json", 4},
                       Row{"configs/channel-5-xiaomi.json", 5}}) {
    SCOPED_TRACE(r.file);
    const std::string text = ReadFile(std::string(GLIDER_SOURCE_DIR) + "/host/" + r.file);
    // An empty string means no fault was found, so the fallback text must be non-empty; otherwise
    // a failed call would pass as a sound configuration.
    EXPECT_EQ(Host::Class().CallStaticString("configError", {text}).value_or("the call failed"), "");
    eng::JsonParse parsed = eng::JsonValue::Parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.value().Get("platform")->GetInt("mChannel").value_or(-1), r.channel);
  }
  // A repeat count outside 1..10 and an empty "shows" are refused with the place named.
  const std::string bad =
      R"({"platform":{"mServertype":"s","mChannel":3,"mCompany":"c","mQQ":"q"},"answers":{"305":)"
      R"({"answer":true,"iPararm1":1,"times":11}}})";
  // Here the fallback can be empty, since a failed call then differs from the expected message.
  // The value 11 is the first one past the upper limit.
  EXPECT_EQ(Host::Class().CallStaticString("configError", {bad}).value_or(""), R"(answer "305": "times" must be 1 to 10)");
  // "shows" is checked even when "answer" is false, so an empty text is refused on an entry that
  // sends no answer.
  const std::string emptyShows =
      R"({"platform":{"mServertype":"s","mChannel":3,"mCompany":"c","mQQ":"q"},"answers":{"303":)"
      R"({"answer":false,"shows":""}}})";
  EXPECT_EQ(Host::Class().CallStaticString("configError", {emptyShows}).value_or(""),
            R"(answer "303": "shows" must be a non-empty string)");
}

}  // namespace
