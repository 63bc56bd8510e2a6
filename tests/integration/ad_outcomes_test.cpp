// The game executable with a variant asset folder (through its settings file) against the local
// services playing a profile: the rule set of the variant asks the right server with the record's
// keys, and the profile's answer decides.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/run_game.hpp"
#include "tools/services/services.hpp"

namespace {

struct Outcome {
  const char* name;
  const char* variant;
  const char* profile;
  const char* scheme;
  const char* target;   // what the services must have received
  const char* logLine;  // a line the game's log must hold
};
void PrintTo(const Outcome& c, std::ostream* out) { *out << c.name; }

class AdOutcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(AdOutcomes, TheVariantAsksAndTheProfileDecides) {
  const Outcome& c = GetParam();
  services::ConfigLoad base = services::LoadConfig(GLIDER_SERVICES_CONFIG);
  services::ConfigLoad profile = services::LoadProfile(services::ProfileDir(GLIDER_SERVICES_CONFIG), c.profile);
  ASSERT_TRUE(base.ok) << base.error;
  ASSERT_TRUE(profile.ok) << profile.error;
  services::ServerOptions options;
  options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
  options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
  services::Server server;
  std::string error;
  ASSERT_TRUE(server.Start(services::WithProfile(base.config, profile.config), options, &error)) << error;
  const std::string https = "127.0.0.1:" + std::to_string(server.httpsPort());
  const std::string settings = std::string(R"({"assetFolder": ")") + GLIDER_SOURCE_DIR + "/asset-variants/" +
                               c.variant + R"(", "remoteSwitchHost": ")" + https + R"(", "ipLocationHost": ")" +
                               https + R"(", "switchServerHost": ")" + https + R"(", "reportHost": ")" + https +
                               R"(", "paramServerHost": "127.0.0.1:)" + std::to_string(server.httpPort()) + R"("})";

  const testing_game::GameRun run = testing_game::RunGame("--headless --autoplay", settings);
  EXPECT_TRUE(run.exitedCleanly) << run.output;
  EXPECT_NE(run.output.find(c.logLine), std::string::npos) << run.output;
  bool received = false;
  for (const services::RecordedRequest& r : server.requests()) received |= r.scheme == c.scheme && r.target == c.target;
  EXPECT_TRUE(received) << c.scheme << " " << c.target;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AdOutcomes,
    ::testing::Values(
        Outcome{"KxLevelTwo", "kx", "switch-level-2", "http",
                "/api/index/params?pkm=com.vantor.glider.kx&canshu=kx&url=new&yys=yd", "getGGType: 2"},
        Outcome{"VivoLineEnd", "wm-vivo", "switch-crlf", "http",
                "/api/index/params?pkm=com.vantor.glider.vivo&canshu=vivo&url=new&yys=yd", "getGGType: 3"},
        Outcome{"KxServerError", "kx", "switch-error", "http",
                "/api/index/params?pkm=com.vantor.glider.kx&canshu=kx&url=new&yys=yd", "请求错误: HTTP/1.1 500"},
        // The line the rules log when the answer names a listed city, not the answer itself.
        Outcome{"CityBlocked", "city-few", "location-blocked", "https", "/getIp", "[info] ORV_AD_Frame - Pos"},
        Outcome{"CityGarbled", "city-many", "location-garbled", "https", "/getIp", "广告初始化失败"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
