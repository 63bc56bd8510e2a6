#pragma once
// Shared by the display-rule tests: a world with the rules' class-wide state reset, a parameter
// record built in code, and the local services on free loopback ports (HTTP and HTTPS with the
// build's development certificates) that the rules' host settings point at.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/config.hpp"
#include "engine/http/http.hpp"
#include "engine/testing/fixture.hpp"
#include "game/ads/ad_limit.hpp"
#include "game/ads/kx_ad_limit.hpp"
#include "game/ads/nomal_ad_limit.hpp"
#include "game/ads/switch_reply.hpp"
#include "game/ads/wm_oppo_rpk_ad_limit.hpp"
#include "game/ads/wm_vivo_rpk_ad_limit.hpp"
#include "tools/services/services.hpp"

namespace eng {
inline void PrintTo(const LogLine& line, std::ostream* out) { *out << LogLevelName(line.level) << ": " << line.text; }
}  // namespace eng

namespace adrules {

inline void ResetAllRules() {
  ORV::ADFrame::NomalADLimit::ResetForTests();
  ORV::ADFrame::KXADLimit::ResetForTests();
  ORV::ADFrame::WMOppoRpkAdLimit::ResetForTests();
  ORV::ADFrame::WMVivoRpkADLimit::ResetForTests();
}

inline services::Route RouteOf(const std::string& path, const std::string& body, int status = 200) {
  services::Route r;
  r.path = path;
  r.body = body;
  r.status = status;
  return r;
}

class AdRulesTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetAllRules();
    eng::Config::Clear();
    http_ = std::make_unique<eng::Http>();
    http_->SetCaFile(std::string(GLIDER_CERT_DIR) + "/ca.pem");
    eng::Http::SetCurrent(http_.get());
    record().adName = "Rules test";
    record().HKT_PKG = "com.vantor.glider.test";
    record().Changle = "test";
    record().HasTreasure = true;
  }
  void TearDown() override {
    WorldTest::TearDown();
    // The client's kept-alive connections first, so the server need not wait them out.
    eng::Http::SetCurrent(nullptr);
    http_.reset();
    services_.Stop();
    eng::Config::Clear();
    ResetAllRules();
  }

  ORV::ADFrame::AdParam& record() {
    if (param_.adParams.empty()) param_.adParams.emplace_back();
    return param_.adParams[0];
  }

  // Starts the services with `routes` and points every rule host setting at them.
  void StartServices(services::Config config) {
    services::ServerOptions options;
    options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
    options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
    std::string error;
    ASSERT_TRUE(services_.Start(std::move(config), options, &error)) << error;
    const std::string https = "127.0.0.1:" + std::to_string(services_.httpsPort());
    eng::Config::Set(ORV::ADFrame::ADLimit::kIpLocationHostSetting, https);
    eng::Config::Set(ORV::ADFrame::kSwitchServerHostSetting, https);
    eng::Config::Set(ORV::ADFrame::kParamServerHostSetting, "127.0.0.1:" + std::to_string(services_.httpPort()));
  }
  void StartServices(const services::Route& route) {
    services::Config config;
    config.routes.push_back(route);
    StartServices(config);
  }

  // The rule component on its own object, initialised with the record and the special dates.
  template <typename Rule>
  Rule* Attach() {
    Rule* rule = eng::SceneObject::Create("ADMgr")->AddComponent<Rule>();
    rule->OnInit(&param_, &dates_);
    return rule;
  }

  // Frames until no request is pending; false after 20 s of wall time.
  bool FinishRequests() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Tick();
    while (http_->pendingCount() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Tick();  // the routine resumes at the routine point after the transfer completed
    return true;
  }

  eng::Http& http() { return *http_; }
  services::Server& services() { return services_; }
  ORV::ADFrame::AdParamScriptObject& param() { return param_; }
  ORV::ADFrame::SelectedDatesScriptObject& dates() { return dates_; }

 private:
  std::unique_ptr<eng::Http> http_;
  services::Server services_;
  ORV::ADFrame::AdParamScriptObject param_;
  ORV::ADFrame::SelectedDatesScriptObject dates_;
};

}  // namespace adrules
