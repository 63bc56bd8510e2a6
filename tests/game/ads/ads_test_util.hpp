#pragma once
// Shared by the advertising tests: a rule component whose answers the test sets and that records
// every query with its game time, a parameter asset made in code, and a fixture that resets the
// class-wide state of the manager, the adapters, the widgets and the currencies.
#include <memory>
#include <string>
#include <vector>

#include "game/ads/ad_limit.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/ads/ad_sdk.hpp"
#include "game/ads/ad_trace.hpp"
#include "game/ads/kx_ad_limit.hpp"
#include "game/ads/nomal_ad_limit.hpp"
#include "game/ads/wm_oppo_rpk_ad_limit.hpp"
#include "game/ads/wm_vivo_rpk_ad_limit.hpp"
#include "game/ads/loop_widgets.hpp"
#include "game/content/content.hpp"
#include "game/economy/currency_mgr.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace adstest {

using ORV::ADFrame::ADLimit;
using ORV::ADFrame::ADMgr;
using ORV::ADFrame::AdParam;
using ORV::ADFrame::AdParamScriptObject;

struct Query {
  std::string what;  // "banner", "native", "treasure"
  double at;         // game time
};

class ScriptedLimit : public ADLimit {
 public:
  bool banner = true, native = true, treasure = true;
  std::vector<Query>* queries = nullptr;
  bool CanShowBanner() override { return Note("banner", banner); }
  bool CanShowOtherNative() override { return Note("native", native); }
  bool CanShowTreasure() override { return Note("treasure", treasure); }

 private:
  bool Note(const char* what, bool answer) {
    if (queries) queries->push_back({what, eng::GameTime()});
    return answer;
  }
};

inline std::unique_ptr<AdParamScriptObject> Params(::Platform platform,
                                                   ORV::ADFrame::ADLimitType type = ORV::ADFrame::ADLimitType::正常屏蔽) {
  auto so = std::make_unique<AdParamScriptObject>();
  AdParam p;
  p.adName = "Test build";
  p.platform = platform;
  p.ADLimitType = type;
  p.BannerIDS = {"b0", "b1", "b2"};
  p.NativeIDS = {"n0", "n1"};
  p.RewardVideoIDS = {"v0"};
  so->adParams.push_back(p);
  return so;
}

class AdsTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Reset();
    RegisterUiTemplates();
  }
  void TearDown() override {
    PlatformTest::TearDown();
    Reset();
  }
  static void Reset() {
    ADMgr::ResetForTests();
    ORV::ADFrame::LoopBannerBtn::ResetForTests();
    ORV::ADFrame::NomalADLimit::ResetForTests();
    ORV::ADFrame::KXADLimit::ResetForTests();
    ORV::ADFrame::WMOppoRpkAdLimit::ResetForTests();
    ORV::ADFrame::WMVivoRpkADLimit::ResetForTests();
    CurrencyMgr::ResetForTests();
  }

  // Removes every manager of earlier rows (they survive scene loads) and resets the class-wide state.
  void FreshRow() {
    for (ADMgr* m : world().FindAll<ADMgr>(true)) eng::Destroy(m->object());
    world().FlushDestroyed();
    Reset();
    RegisterUiTemplates();
    queries.clear();
    log().Clear();
  }

  // Builds the manager on an object "ADMgr" in the scene being built, with `params` preset and,
  // unless `attachRules`, a scripted rule component preset as CurLimit.
  ADMgr* AddManager(const AdParamScriptObject* params, bool attachRules = false) {
    eng::SceneObject* o = eng::SceneObject::Create("ADMgr");
    o->SetActive(false);
    if (!attachRules) {
      limit = o->AddComponent<ScriptedLimit>();
      limit->queries = &queries;
      ADMgr::CurLimit = limit;
    }
    ADMgr* m = o->AddComponent<ADMgr>();
    m->adParamSO = params;
    o->SetActive(true);
    return m;
  }

  // Query times relative to `t0`, of one kind.
  std::vector<double> Times(const std::string& what, double t0) const {
    std::vector<double> out;
    for (const Query& q : queries)
      if (q.what == what) out.push_back(q.at - t0);
    return out;
  }

  ScriptedLimit* limit = nullptr;
  std::vector<Query> queries;
};

}  // namespace adstest
