// The ad trigger widgets: the first-frame loop widgets by flag state, the loop-banner button, the
// native button and toggle, and the reward button's first-frame treasure query.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ui.hpp"
#include "game/ads/native_ad_widgets.hpp"
#include "game/ads/reward_ad_btn.hpp"
#include "tests/game/ads/ads_test_util.hpp"

namespace {

using adstest::AdsTest;
using adstest::Params;
using eng::LogLevel;
using ORV::ADFrame::ADMgr;
using ORV::ADFrame::NativeType;

// The fixture works in two steps: Manager leaves a quiet ad manager with empty query and log
// records, then Place puts one widget beside it and runs a frame. What Asked counts afterwards
// therefore comes from the widget, not from the manager's own start.
class Widgets : public AdsTest {
 public:
  // A manager past its first frame with its own loops stopped, on a quick-app build.
  ADMgr* Manager(::Platform platform = ::Platform::VivoRpk) {
    params = Params(platform);
    ADMgr* m = nullptr;
    ORV::ADFrame::ADSDK::requestInterval = 1000.0f;  // its own first native leaves the ids unmoved
    BuildScene([&](eng::Scene&) { m = AddManager(params.get()); });
    Tick();
    // The manager's own loops would request ads during the later TickFor waits and spoil the
    // counts, so they are stopped once its first frame has run.
    m->StopAllRoutines();
    m->CancelInvoke();
    ADMgr::HasLoopBanner = ADMgr::HasLoopNative = false;
    // A zero interval lets two native requests with no frame between them both go through; the
    // button and toggle test needs this to get n0 and then n1.
    ORV::ADFrame::ADSDK::requestInterval = 0.0f;
    queries.clear();
    log().Clear();
    return m;
  }
  // A widget on its own object (with a button or toggle when asked), past its first frame.
  template <class W>
  W* Place(bool withButton = false, bool withToggle = false) {
    eng::SceneObject* o = eng::SceneObject::Create("Widget");
    o->AddComponent<eng::UiRect>();
    if (withButton) o->AddComponent<eng::Button>();
    if (withToggle) o->AddComponent<eng::Toggle>();
    // The widget is added last, so the button or toggle is already on the object when the widget
    // looks for it.
    W* w = o->AddComponent<W>();
    Tick();
    return w;
  }
  int Asked(const std::string& what) const {
    int n = 0;
    for (const adstest::Query& q : queries) n += q.what == what;
    return n;
  }
  // The fixture owns the parameters because AddManager receives a raw pointer, so they have to
  // stay alive as long as the manager uses them.
  std::unique_ptr<ORV::ADFrame::AdParamScriptObject> params;
};

// With a clear flag the two starters differ: the banner one leaves HasLoopBanner false and
// requests 3 s later, while the native one requests within its first frame and sets HasLoopNative.
TEST_F(Widgets, FirstFrameLoopWidgetsByFlagState) {
  struct Row {
    const char* name;
    std::function<void(Widgets&)> place;
    bool bannerFlag, nativeFlag;
    std::vector<std::string> lines;  // Info lines the widget wrote
    bool bannerFlagAfter, nativeFlagAfter;
    int bannerRoutines;  // banner starter routines it started (a banner after 3 s)
  };
  using namespace ORV::ADFrame;
  const std::vector<Row> rows = {
      {"LoopBannerStarter, flag set", [](Widgets& t) { t.Place<LoopBannerStarter>(); }, true, false,
       {"已经启动Loop Banner了"}, true, false, 0},
      {"LoopBannerStarter, flag clear", [](Widgets& t) { t.Place<LoopBannerStarter>(); }, false, false, {}, false, false,
       1},
      {"LoopBannerCancel, flag set", [](Widgets& t) { t.Place<LoopBannerCancel>(); }, true, false,
       {"CancelLoopBanner"}, false, false, 0},
      {"LoopBannerCancel, flag clear", [](Widgets& t) { t.Place<LoopBannerCancel>(); }, false, false,
       {"已经停止了Loop Banner"}, false, false, 0},
      {"LoopNativeStarter, flag set", [](Widgets& t) { t.Place<LoopNativeStarter>(); }, false, true,
       {"已经启动LoopNative了"}, false, true, 0},
      {"LoopNativeStarter, flag clear", [](Widgets& t) { t.Place<LoopNativeStarter>(); }, false, false,
       {"ORV_AD_Frame Other Native ", "请求调用Other原生 - 当前NativeID===n0"}, false, true, 0},
      {"LoopNativeCancel, flag set", [](Widgets& t) { t.Place<LoopNativeCancel>(); }, false, true,
       {"CancelLoopNative"}, false, false, 0},
      {"LoopNativeCancel, flag clear", [](Widgets& t) { t.Place<LoopNativeCancel>(); }, false, false,
       {"已经停止了Loop Native"}, false, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FreshRow();
    Manager();
    // Manager clears both flags, so the row's values have to be set after it and before the
    // widget's first frame, which acts on them.
    ADMgr::HasLoopBanner = r.bannerFlag;
    ADMgr::HasLoopNative = r.nativeFlag;
    log().Clear();
    r.place(*this);
    EXPECT_EQ(log().texts(LogLevel::Info), r.lines);
    EXPECT_EQ(ADMgr::HasLoopBanner, r.bannerFlagAfter);
    EXPECT_EQ(ADMgr::HasLoopNative, r.nativeFlagAfter);
    // 3.1 s is just past the 3 s delay: a started routine has made its one request by then, and a
    // refused or cancelled start still counts 0.
    TickFor(3.1f);
    EXPECT_EQ(Asked("banner"), r.bannerRoutines);
  }
}

TEST_F(Widgets, ACancelBeforeTheManagerExistsOnlyLogs) {
  BuildScene([](eng::Scene&) {});
  Place<ORV::ADFrame::LoopBannerCancel>();
  Place<ORV::ADFrame::LoopNativeCancel>();
  EXPECT_EQ(log().texts(LogLevel::Info), (std::vector<std::string>{"已经停止了Loop Banner", "已经停止了Loop Native"}));
  // Neither cancel widget may create a manager just to stop a loop that is not running.
  EXPECT_TRUE(world().FindAll<ADMgr>(true).empty());
}

// Both buttons share the static hasLoop, so a click on one blocks the other, and a later cancel
// does not free them.
TEST_F(Widgets, LoopBannerBtnStartsOneLoopForTheRun) {
  Manager();
  auto* a = Place<ORV::ADFrame::LoopBannerBtn>(true);
  auto* b = Place<ORV::ADFrame::LoopBannerBtn>(true);
  log().Clear();
  a->GetComponent<eng::Button>()->onClick.Invoke();
  b->GetComponent<eng::Button>()->onClick.Invoke();
  // The single line comes from the second click; the first one starts the loop and writes no Info
  // line.
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"已经启动Loop Banner了"});
  TickFor(3.1f);
  EXPECT_EQ(Asked("banner"), 1);
  Place<ORV::ADFrame::LoopBannerCancel>();
  log().Clear();
  a->GetComponent<eng::Button>()->onClick.Invoke();  // hasLoop is never reset
  EXPECT_EQ(log().texts(LogLevel::Info), std::vector<std::string>{"已经启动Loop Banner了"});
  EXPECT_FALSE(ADMgr::HasLoopBanner);
}

TEST_F(Widgets, LoopBannerBtnOnHuaweiRpkTestShowsOneBannerPerClick) {
  Manager(::Platform::HuaweiRpkTest);
  auto* btn = Place<ORV::ADFrame::LoopBannerBtn>(true);
  log().Clear();
  // No frame runs between the clicks, so the three queries show that on this platform a click
  // requests a banner at once instead of starting the delayed loop.
  for (int i = 0; i < 3; ++i) btn->GetComponent<eng::Button>()->onClick.Invoke();
  EXPECT_EQ(Asked("banner"), 3);
  // Each click moves to the next banner id, so the third one uses b2, and the line for it appears
  // once.
  EXPECT_EQ(log().Count(LogLevel::Info, "请求调用Banner - 当前BannerID===b2"), 1);
  EXPECT_FALSE(ORV::ADFrame::LoopBannerBtn::hasLoop);
}

TEST_F(Widgets, NativeButtonAndToggleRequestTheirType) {
  Manager();
  auto* btn = Place<ORV::ADFrame::NativeAdBtn>(true);
  // The type is set after the widget's first frame, so the handler has to use the field's value at
  // the time of the click.
  btn->nativeType = NativeType::Result;
  auto* toggle = Place<ORV::ADFrame::NativeAdToggle>(false, true);
  toggle->nativeType = NativeType::Other;
  ASSERT_TRUE(btn->currentBtn);
  ASSERT_TRUE(toggle->btn);
  log().Clear();
  btn->currentBtn->onClick.Invoke();
  toggle->btn->SetIsOn(true);
  toggle->btn->SetIsOn(false);  // off requests nothing
  // The exact list also covers the switch to off: a third request would add two more lines.
  EXPECT_EQ(log().texts(LogLevel::Info),
            (std::vector<std::string>{"ORV_AD_Frame Result Native ", "请求调用Result原生 - 当前NativeID===n0",
                                      "ORV_AD_Frame Other Native ", "请求调用Other原生 - 当前NativeID===n1"}));
  // Without a button or toggle the widgets do nothing.
  EXPECT_FALSE(Place<ORV::ADFrame::NativeAdBtn>()->currentBtn);
  EXPECT_FALSE(Place<ORV::ADFrame::NativeAdToggle>()->btn);
}

TEST_F(Widgets, RewardButtonAsksForTheTreasureOnceAtItsFirstFrame) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    FreshRow();
    ORV::PlatformMessage::mChannel = 0;
    ADMgr* m = Manager(::Platform::HuaweiApk);
    (void)m;
    // The answer has to be in place before Place, because the widget asks during the frame that
    // Place runs.
    limit->treasure = allowed;
    auto* reward = Place<ORV::ADFrame::RewardAdBtn>(true);
    EXPECT_EQ(Asked("treasure"), 1);
    log().Clear();
    reward->btn->onClick.Invoke();
    reward->btn->onClick.Invoke();
    // Connected: each click plays a video with an empty action (it grants nothing).
    EXPECT_EQ(log().Count(LogLevel::Info, "观看视频"), allowed ? 2 : 0);
    // The clicks reuse the answer from the first frame: two videos or none, but still one treasure
    // query.
    EXPECT_EQ(Asked("treasure"), 1);
  }
}

}  // namespace
