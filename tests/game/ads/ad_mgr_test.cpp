// The ad manager: its loops' timing, the cancels, the adapter and rule tables, the manager's own
// checks before the rule sets, rewards, a missing parameter asset, and duplicates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/ads/android_apk_sdk.hpp"
#include "game/ads/huawei_rpk_sdk.hpp"
#include "game/ads/oppo_rpk_sdk.hpp"
#include "game/ads/vivo_rpk_sdk.hpp"
#include "game/ui/hud_mgr.hpp"
#include "tests/game/ads/ads_test_util.hpp"

namespace {

using adstest::AdsTest;
using adstest::Params;
using eng::LogLevel;
using ORV::ADFrame::ADLimitType;
using ORV::ADFrame::ADMgr;
using ORV::ADFrame::ADSDK;
using ORV::ADFrame::NativeType;

// Runs the ad manager frame by frame in a test world and judges it by what it asks, logs and
// attaches. A recording rule set gives the answers in limit and notes each question in queries
// with its game time, which is how the loop tests see when an advert was due. Much of the
// manager's state is static (CurSDK, CurLimit, hasInit, the loop flags), so tests with several
// rows call FreshRow before building the next scene. Tests about a single request disable the
// manager before its first frame, which keeps the loops from adding requests of their own.
constexpr double kFrame = 1.0 / 60.0;

// The tolerance is one and a half frames, 25 ms, because a wait can end only on a frame. The sizes
// are asserted first so that want[i] stays in range.
void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1.5 * kFrame) << "request " << i;
}

// Measures loop times from the first native request, so they don't depend on how much game time
// had passed before the scene was built.
class LoopTiming : public AdsTest {
 protected:
  // The manager's first frame runs in the first tick; its game time is the loops' zero.
  ADMgr* Start() {
    // Held by the fixture because the manager is given a raw pointer and goes on running after
    // Start returns.
    params = Params(::Platform::VivoRpk);
    ADMgr* m = nullptr;
    BuildScene([&](eng::Scene&) { m = AddManager(params.get()); });
    Tick();
    // The native loop asks in its very first pass, so the front query marks the manager's first
    // frame.
    t0 = queries.empty() ? 0.0 : queries.front().at;
    return m;
  }
  // The argument is a point in time counted from t0, not a duration: RunUntil(10) followed by
  // RunUntil(71) ends at 71.
  void RunUntil(double seconds) {
    while (eng::GameTime() - t0 < seconds) Tick();
  }
  std::unique_ptr<ORV::ADFrame::AdParamScriptObject> params;
  double t0 = 0.0;
};

// Natives repeat every 30 s from the first frame. A banner comes 3 s after its tick starts and the
// next tick 30 s after that, so the gap is 33 s: 3, 36, 69.
TEST_F(LoopTiming, NativesAtZeroThirtySixtyAndBannersAtThreeThirtySixSixtyNine) {
  Start();
  RunUntil(70.0);
  ExpectTimes(Times("native", t0), {0.0, 30.0, 60.0});
  ExpectTimes(Times("banner", t0), {3.0, 36.0, 69.0});
  EXPECT_TRUE(ADMgr::HasLoopBanner);
  EXPECT_TRUE(ADMgr::HasLoopNative);
  EXPECT_EQ(log().Count("现在是ANDROID"), 1);
}

// The second loop runs beside the first and keeps its own phase: one gives 0, 30, 60 and the other
// 10, 40, 70.
TEST_F(LoopTiming, ASecondLoopNativeDoublesTheNatives) {
  ADMgr* m = Start();
  RunUntil(10.0);
  m->LoopNative();
  RunUntil(71.0);
  ExpectTimes(Times("native", t0), {0.0, 10.0, 30.0, 40.0, 60.0, 70.0});
}

// When the banner loop is cancelled and which banners are still expected within 70 s.
struct CancelCase {
  double at;  // seconds after the banner tick started (the first frame)
  std::vector<double> banners;
};

// At 1 s the routine is inside its 3 s wait, which the cancel does not interrupt, so it shows its
// banner at 3 s and carries on to 36 and 69. At 10 s the first banner is out and the loop is
// waiting for its next tick; the cancel ends it there.
TEST_F(LoopTiming, CancelInsideTheThreeSecondWaitDoesNotStopTheTickButLaterItStopsTheLoop) {
  for (const CancelCase& c : {CancelCase{1.0, {3.0, 36.0, 69.0}}, CancelCase{10.0, {3.0}}}) {
    SCOPED_TRACE(c.at);
    // Both rows use the same static flags and the recorded queries, so the second must begin from
    // a clean state.
    FreshRow();
    ADMgr* m = Start();
    RunUntil(c.at);
    log().Clear();
    m->CancelLoopBanner();
    EXPECT_FALSE(ADMgr::HasLoopBanner);
    EXPECT_EQ(log().Count(LogLevel::Info, "CancelLoopBanner"), 1);
    RunUntil(70.0);
    ExpectTimes(Times("banner", t0), c.banners);
    // The routine that was waiting sets the flag again when it shows its banner.
    EXPECT_EQ(ADMgr::HasLoopBanner, c.at < 3.0);
  }
}

// The cancel falls between the natives at 30 and 60. Running to 95 s covers the two that would
// have followed, at 60 and 90.
TEST_F(LoopTiming, CancelLoopNativeStopsTheNatives) {
  ADMgr* m = Start();
  RunUntil(31.0);
  m->CancelLoopNative();
  EXPECT_FALSE(ADMgr::HasLoopNative);
  EXPECT_EQ(log().Count(LogLevel::Info, "CancelLoopNative"), 1);
  RunUntil(95.0);
  ExpectTimes(Times("native", t0), {0.0, 30.0});
}

// Which adapter each platform gets, which rule set each limit type gets.
TEST_F(AdsTest, ThePlatformChoosesTheAdapter) {
  struct Row {
    ::Platform platform;
    // A type_info object cannot be copied, but it lives as long as the program, so a row can hold
    // a reference to it.
    const std::type_info& adapter;
    bool noAdapterError;
  };
  // The four vendor APK platforms share one adapter, and the Huawei test platform uses the normal
  // Huawei one. Platforms without an adapter, and a value outside the enum, fall back to the plain
  // ADSDK base and log one error.
  const std::vector<Row> rows = {
      {::Platform::VivoRpk, typeid(ORV::ADFrame::VivoRpkSDK), false},
      {::Platform::OppoRpk, typeid(ORV::ADFrame::OppoRpkSDK), false},
      {::Platform::HuaweiRpk, typeid(ORV::ADFrame::HuaweiRpkSDK), false},
      {::Platform::HuaweiRpkTest, typeid(ORV::ADFrame::HuaweiRpkSDK), false},
      {::Platform::VivoApk, typeid(ORV::ADFrame::AndroidApkSDK), false},
      {::Platform::OppoApk, typeid(ORV::ADFrame::AndroidApkSDK), false},
      {::Platform::HuaweiApk, typeid(ORV::ADFrame::AndroidApkSDK), false},
      {::Platform::XiaomiApk, typeid(ORV::ADFrame::AndroidApkSDK), false},
      {::Platform::XiaomiRpk, typeid(ADSDK), true},
      {::Platform::Android, typeid(ADSDK), true},
      {static_cast<::Platform>(42), typeid(ADSDK), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::ToString(r.platform));
    FreshRow();
    auto params = Params(r.platform);
    ADMgr* m = nullptr;
    BuildScene([&](eng::Scene&) { m = AddManager(params.get()); });
    ASSERT_TRUE(ADMgr::hasInit);
    // Asserted before the typeid below, which throws when it is given a dereferenced null pointer.
    ASSERT_NE(ADMgr::CurSDK, nullptr);
    // Applied to a dereferenced polymorphic pointer, typeid yields the dynamic type, so ADSDK here
    // means exactly the base and not some class derived from it.
    EXPECT_EQ(typeid(*ADMgr::CurSDK), r.adapter);
    // The adapter is a component on the manager's own object and so shares its lifetime.
    EXPECT_EQ(ADMgr::CurSDK->object(), m->object());
    EXPECT_EQ(m->Platform, r.platform);
    EXPECT_EQ(log().Count(LogLevel::Info, "获取广告参数，当前广告参数为：Test build，当前平台为：" + ::ToString(r.platform)), 1);
    EXPECT_EQ(log().texts(LogLevel::Error).size(), r.noAdapterError ? 1u : 0u);
    // Every request stays safe without an adapter of its own; a video never pays.
    bool paid = false;
    m->ShowBanner();
    m->ShowNative(NativeType::Result, false);
    m->ShowReward([&] { paid = true; });
    Tick();
    EXPECT_FALSE(paid);
  }
}

// Two named types and the unknown value 9 all lead to the normal rule set; the other three types
// have one each.
TEST_F(AdsTest, TheLimitTypeChoosesTheRuleSet) {
  struct Row {
    ADLimitType type;
    const char* rules;
  };
  for (const Row& r : {Row{ADLimitType::正常屏蔽, "NomalADLimit"}, Row{ADLimitType::QP开关屏蔽, "NomalADLimit"},
                       Row{static_cast<ADLimitType>(9), "NomalADLimit"}, Row{ADLimitType::KX开关屏蔽, "KXADLimit"},
                       Row{ADLimitType::WMVivo开关屏蔽, "WMVivoRpkADLimit"},
                       Row{ADLimitType::WMOppo开关屏蔽, "WMOppoRpkAdLimit"}}) {
    SCOPED_TRACE(r.rules);
    FreshRow();
    auto params = Params(::Platform::VivoRpk, r.type);
    // With attachRules the manager picks and attaches a real rule set, which is what this test is
    // about.
    BuildScene([&](eng::Scene&) { AddManager(params.get(), /*attachRules=*/true); });
    ASSERT_NE(ADMgr::CurLimit, nullptr);
    EXPECT_EQ(ADMgr::CurLimit->object(), ADMgr::Instance()->object());
    // The type is kept as configured, even for 9, where the rule set is the fallback.
    EXPECT_EQ(ADMgr::ADLimitType, r.type);
    // The name says which rule set is attached (the type, until its own file lands).
    EXPECT_EQ(ADMgr::CurLimitName.rfind(r.rules, 0), 0u) << ADMgr::CurLimitName;
  }
}

// The manager's own checks before and around the rule set's answer, with base adapters that log
// what they would request (the native interval is off here; its own test is with the adapters).
TEST_F(AdsTest, DecisionSummaryOfTheManagersOwnChecks) {
  // One request made under a fixed answer from the rules, with the adapter lines and rule
  // questions it should cause.
  struct Row {
    const char* name;
    ::Platform platform;
    bool rulesSay;
    std::function<void(ADMgr&)> request;
    std::vector<std::string> adapterLines;  // the base adapter's lines
    std::vector<std::string> asked;         // rule queries
  };
  // A Result native goes out without asking the rules, so it appears even when they refuse. On
  // HuaweiRpkTest an Other native is dropped before the rules are asked, although banners there
  // follow the normal path. A video never asks them, while the treasure answer is the rules' own.
  const std::vector<Row> rows = {
      {"banner allowed", ::Platform::VivoRpk, true, [](ADMgr& m) { m.ShowBanner(); },
       {"请求调用Banner - 当前BannerID===b0"}, {"banner"}},
      {"banner refused", ::Platform::VivoRpk, false, [](ADMgr& m) { m.ShowBanner(); }, {}, {"banner"}},
      {"native Other allowed", ::Platform::VivoRpk, true, [](ADMgr& m) { m.ShowNative(NativeType::Other, false); },
       {"请求调用Other原生 - 当前NativeID===n0"}, {"native"}},
      {"native Other refused", ::Platform::VivoRpk, false, [](ADMgr& m) { m.ShowNative(NativeType::Other, false); },
       {}, {"native"}},
      {"native Result while the rules refuse", ::Platform::VivoRpk, false,
       [](ADMgr& m) { m.ShowNative(NativeType::Result, false); }, {"请求调用Result原生 - 当前NativeID===n0"}, {}},
      {"native Other on HuaweiRpkTest", ::Platform::HuaweiRpkTest, true,
       [](ADMgr& m) { m.ShowNative(NativeType::Other, false); }, {}, {}},
      {"native Result on HuaweiRpkTest", ::Platform::HuaweiRpkTest, true,
       [](ADMgr& m) { m.ShowNative(NativeType::Result, false); }, {"请求调用Result原生 - 当前NativeID===n0"}, {}},
      {"banner on HuaweiRpkTest asks the rules", ::Platform::HuaweiRpkTest, true, [](ADMgr& m) { m.ShowBanner(); },
       {"请求调用Banner - 当前BannerID===b0"}, {"banner"}},
      {"video while the rules refuse", ::Platform::HuaweiApk, false, [](ADMgr& m) { m.ShowReward({}); },
       {"观看视频"}, {}},
      {"treasure allowed", ::Platform::VivoRpk, true, [](ADMgr& m) { EXPECT_TRUE(m.CanShowTreasure()); }, {},
       {"treasure"}},
      {"treasure refused", ::Platform::VivoRpk, false, [](ADMgr& m) { EXPECT_FALSE(m.CanShowTreasure()); }, {},
       {"treasure"}},
  };
  // Start-up and decision lines share the Info level, so only lines with these beginnings count as
  // adapter requests.
  const std::vector<std::string> adapterPrefixes = {"请求调用", "观看视频"};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FreshRow();
    ADSDK::requestInterval = 0.0f;
    auto params = Params(r.platform);
    ADMgr* m = nullptr;
    BuildScene([&](eng::Scene&) { m = AddManager(params.get()); });
    m->SetEnabled(false);  // no loops: only the request of the row
    // All three answers agree, so a request that put the wrong question would still get the same
    // answer; the asked list is what reveals it.
    limit->banner = limit->native = limit->treasure = r.rulesSay;
    log().Clear();
    r.request(*m);
    std::vector<std::string> adapterLines;
    for (const std::string& t : log().texts(LogLevel::Info))
      for (const std::string& p : adapterPrefixes)
        if (t.rfind(p, 0) == 0) adapterLines.push_back(t);
    EXPECT_EQ(adapterLines, r.adapterLines);
    std::vector<std::string> asked;
    // The queries are not cleared after the scene is built, so this comparison also shows that
    // initialisation put no question to the rules.
    for (const adstest::Query& q : queries) asked.push_back(q.what);
    EXPECT_EQ(asked, r.asked);
  }
  // Without a rule component the treasure is refused.
  FreshRow();
  EXPECT_EQ(ADMgr::CurLimit, nullptr);
  // A bare manager without a rule set must answer false instead of following the null CurLimit.
  ADMgr probe;
  EXPECT_FALSE(probe.CanShowTreasure());
}

// Pause is logged under Other, while Result has a line of its own. The expected texts end in a
// space.
TEST_F(AdsTest, ShowNativeLogsItsLineWithTheTypeName) {
  auto params = Params(::Platform::VivoRpk);
  ADMgr* m = nullptr;
  BuildScene([&](eng::Scene&) { m = AddManager(params.get()); });
  m->SetEnabled(false);
  log().Clear();
  m->ShowNative(NativeType::Pause, false);
  m->ShowNative(NativeType::Result, false);
  EXPECT_EQ(log().Count(LogLevel::Info, "ORV_AD_Frame Other Native "), 1);
  EXPECT_EQ(log().Count(LogLevel::Info, "ORV_AD_Frame Result Native "), 1);
}

// A missing parameter asset leaves the manager uninitialised; requests are dropped with one warning
// each, and the next Instance tries again.
TEST_F(AdsTest, AMissingParameterAssetIsRetriedAtTheNextInstance) {
  // The data folder holds no parameter asset, so loading fails. The scene is empty too, which
  // makes Instance create the object "ADMgr" itself.
  eng::Resources::SetAssetFolder(dataDir());
  BuildScene([](eng::Scene&) {});
  ADMgr* m = ADMgr::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object()->name(), "ADMgr");
  EXPECT_FALSE(ADMgr::hasInit);
  EXPECT_EQ(log().Count(LogLevel::Warning, "广告参数为空，请检查ADSDK"), 1);
  EXPECT_EQ(log().Count(LogLevel::Error, "广告参数SO没找到"), 1);
  Tick(3);  // its first frame runs the native loop: dropped
  bool paid = false;
  m->ShowBanner();
  // Repeated on purpose: a second dropped banner adds no second warning.
  m->ShowBanner();
  m->ShowReward([&] { paid = true; });
  // A currency reward goes through a video and therefore falls under the video warning already
  // given by ShowReward.
  m->RewardCurrency(CurrencyType::Coin);
  EXPECT_FALSE(m->CanShowTreasure());
  // One line for the failed load, then one per kind of request: native from the first frame,
  // banner and video. The treasure question adds none.
  EXPECT_EQ(log().texts(LogLevel::Warning),
            (std::vector<std::string>{"广告参数为空，请检查ADSDK", "广告管理器未初始化（广告参数SO没找到），忽略native请求",
                                      "广告管理器未初始化（广告参数SO没找到），忽略banner请求",
                                      "广告管理器未初始化（广告参数SO没找到），忽略video请求"}));

  log().Clear();
  eng::Resources::SetAssetFolder(std::string(GLIDER_SOURCE_DIR) + "/assets");
  // The retry initialises the manager that already exists; a new object here would leave callers
  // with a stale pointer.
  EXPECT_EQ(ADMgr::Instance(), m);
  EXPECT_TRUE(ADMgr::hasInit);
  EXPECT_EQ(log().Count(LogLevel::Info, "获取广告参数，当前广告参数为：Glider HUAWEI APK，当前平台为：HuaweiApk"), 1);
  EXPECT_EQ(typeid(*ADMgr::CurSDK), typeid(ORV::ADFrame::AndroidApkSDK));
  // The reward request dropped earlier is neither replayed nor paid once initialisation succeeds.
  EXPECT_FALSE(paid);
}

TEST_F(AdsTest, InstanceFindsTheOneManagerAndADuplicateRemovesItself) {
  auto params = Params(::Platform::VivoRpk);
  ADMgr* first = nullptr;
  BuildScene([&](eng::Scene&) { first = AddManager(params.get()); });
  EXPECT_EQ(ADMgr::Instance(), first);
  // The object survives a scene load.
  world().ReplaceScene("Next", [](eng::Scene&) {});
  Tick();
  ASSERT_EQ(ADMgr::Instance(), first);
  // Remembered so that the check below can tell whether the duplicate replaced the shared adapter.
  ADSDK* sdk = ADMgr::CurSDK;

  eng::SceneObject* again = eng::SceneObject::Create("ADMgr");
  again->AddComponent<ADMgr>();
  // This frame lets the duplicate remove itself; after it the search must find one manager again.
  Tick();
  EXPECT_EQ(world().FindAll<ADMgr>().size(), 1u);
  EXPECT_EQ(ADMgr::Instance(), first);
  EXPECT_EQ(ADMgr::CurSDK, sdk);
  // One native loop only: the duplicate never ran its first frame.
  EXPECT_EQ(log().Count(LogLevel::Info, "现在是ANDROID"), 1);
}

// A rewarded currency through the real host: code 1 adds the amount and shows the prompt, code 0
// changes nothing.
TEST_F(AdsTest, RewardCurrencyPaysOnASuccessfulVideoOnly) {
  // The answer code of the video, the amount it should add and the prompt it should show, null for
  // none.
  struct Row {
    CurrencyType type;
    int code;
    int added;
    const char* prompt;
  };
  // The failure first: the prompts of the later rows stay open for 1.5 s.
  for (const Row& r : {Row{CurrencyType::Power, 0, 0, nullptr}, Row{CurrencyType::Power, 1, 1, "恭喜获得 1 体力"},
                       Row{CurrencyType::Coin, 1, 1000, "恭喜获得 1000 金币"},
                       Row{CurrencyType::Diamond, 1, 100, "恭喜获得 100 钻石"}}) {
    SCOPED_TRACE(std::string(r.prompt ? r.prompt : "code 0"));
    FreshRow();
    // The host answers request 305 with the row's code after 20 ms.
    UseHost(platformtest::HostConfig(3, "public_server", platformtest::AnswerAll({305}, r.code, 20)));
    ORV::PlatformMessage::mChannel = 3;
    auto params = Params(::Platform::HuaweiApk);
    ADMgr* m = nullptr;
    platformtest::Bridge b;
    BuildScene([&](eng::Scene&) {
      platformtest::BuildBridgeObjects(b, true);
      m = AddManager(params.get());
    });
    // With the loops off, the host sees just the reward request, which the exact list of ids below
    // relies on.
    m->SetEnabled(false);
    // The difference is compared, not the balance, so a starting amount does not matter.
    const int before = CurrencyMgr::GetCurrency(r.type);
    m->RewardCurrency(r.type);
    // The answer (or its absence) arrives within 20 ms; give it ample time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) Tick();
    EXPECT_EQ(CurrencyMgr::GetCurrency(r.type) - before, r.added);
    // The request goes out for code 0 as well; just the payment depends on the code.
    EXPECT_EQ(platformtest::Host::RequestIds(), std::vector<int>{305});
    const auto& dict = HUDMgr::PromptWndDict();
    auto it = dict.find("获得");
    if (r.prompt) {
      ASSERT_NE(it, dict.end());
      ASSERT_TRUE(it->second);
      EXPECT_EQ(it->second->contentText->text, r.prompt);
    } else {
      // No entry, an empty entry and a hidden window all count as no prompt.
      EXPECT_TRUE(it == dict.end() || !it->second || !it->second->object()->activeSelf());
    }
  }
}

}  // namespace

namespace {

// Each raise operation runs its own event's listeners in subscription order and no other event's.
TEST_F(AdsTest, EachOfTheFourteenRaiseOperationsRaisesItsOwnEvent) {
  // Ties an event accessor to its raise function. The accessor returns a reference, so Subscribe
  // reaches the manager's own event and not a copy.
  struct Pair {
    const char* name;
    Event<>& (*event)();
    void (*raise)();
  };
  const std::vector<Pair> pairs = {
      {"OnLevelComplete", &ADMgr::OnLevelComplete, &ADMgr::InvokeOnLevelComplete},
      {"OnBannerShow", &ADMgr::OnBannerShow, &ADMgr::InvokeOnBannerShow},
      {"OnBannerError", &ADMgr::OnBannerError, &ADMgr::InvokeOnBannerError},
      {"OnBannerClose", &ADMgr::OnBannerClose, &ADMgr::InvokeOnBannerClose},
      {"OnBannerClick", &ADMgr::OnBannerClick, &ADMgr::InvokeOnBannerClick},
      {"OnNativeShow", &ADMgr::OnNativeShow, &ADMgr::InvokeOnNativeShow},
      {"OnNativeError", &ADMgr::OnNativeError, &ADMgr::InvokeOnNativeError},
      {"OnNativeClose", &ADMgr::OnNativeClose, &ADMgr::InvokeOnNativeClose},
      {"OnNativeClick", &ADMgr::OnNativeClick, &ADMgr::InvokeOnNativeClick},
      {"OnRewardShow", &ADMgr::OnRewardShow, &ADMgr::InvokeOnRewardShow},
      {"OnRewardError", &ADMgr::OnRewardError, &ADMgr::InvokeOnRewardError},
      {"OnRewardClose", &ADMgr::OnRewardClose, &ADMgr::InvokeOnRewardClose},
      {"OnRewardClick", &ADMgr::OnRewardClick, &ADMgr::InvokeOnRewardClick},
      {"OnRewardFinish", &ADMgr::OnRewardFinish, &ADMgr::InvokeOnRewardFinish},
  };
  // Without listeners a raise does nothing.
  for (const Pair& p : pairs) p.raise();
  std::vector<std::string> heard;
  // All 28 listeners are in place before the first raise, so one that reached a second event would
  // leave extra names in heard.
  for (const Pair& p : pairs) {
    const std::string name = p.name;
    p.event().Subscribe([&heard, name] { heard.push_back(name + ":1"); });
    p.event().Subscribe([&heard, name] { heard.push_back(name + ":2"); });
  }
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    heard.clear();
    p.raise();
    // Exactly two entries, with ":1" ahead of ":2", prove both the order of subscription and that
    // no other event fired.
    EXPECT_EQ(heard, (std::vector<std::string>{std::string(p.name) + ":1", std::string(p.name) + ":2"}));
  }
}

}  // namespace
