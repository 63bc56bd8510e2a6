#pragma once
// Shared by the host bridge tests: the process's one VM with the reference host, control of the
// host's answers, the local services on free loopback ports, and a fixture that resets the
// bridge's class-wide state.
//
// A VM can be created once per process. Every test that needs it calls StartHostOnce; the host is
// then reconfigured per test (HostConfig) and its request log cleared. Tests wait for answers by
// ticking frames until they arrived, bounded in wall time, never by fixed sleeps.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/http.hpp"
#include "engine/java/java.hpp"
#include "engine/json/json.hpp"
#include "engine/testing/fixture.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/content/content.hpp"
#include "game/platform/common_sdk_component.hpp"
#include "game/platform/common_sdk_helper.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/ohayoo_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"
#include "tools/services/services.hpp"

namespace eng {
// Readable log lines in failure messages.
inline void PrintTo(const LogLine& line, std::ostream* out) { *out << LogLevelName(line.level) << ": " << line.text; }
}  // namespace eng

namespace platformtest {

inline constexpr const char* kHostClass = "com/glider/host/ReferenceHost";

// The VM with the reference host's built-in configuration; false when it cannot start.
inline bool StartHostOnce() {
  static const bool started = eng::Java::Start();
  return started;
}

struct Answer {
  int code = 1;
  int delayMs = 0;
};

// A host configuration: the platform reply and the answered ids (all others get no answer).
inline std::string HostConfig(int channel, const std::string& servertype, const std::map<int, Answer>& answers,
                              const std::string& company = "测试互动有限公司", const std::string& qq = "12345678") {
  eng::JsonValue platform = eng::JsonValue::Object();
  platform.Set("mServertype", servertype);
  platform.Set("mChannel", channel);
  platform.Set("mCompany", company);
  platform.Set("mQQ", qq);
  eng::JsonValue list = eng::JsonValue::Object();
  list.Set("default", [] {
    eng::JsonValue v = eng::JsonValue::Object();
    v.Set("answer", false);
    return v;
  }());
  for (const auto& [id, a] : answers) {
    eng::JsonValue v = eng::JsonValue::Object();
    v.Set("answer", true);
    v.Set("iPararm1", a.code);
    v.Set("delayMs", a.delayMs);
    list.Set(std::to_string(id), v);
  }
  eng::JsonValue root = eng::JsonValue::Object();
  root.Set("platform", platform);
  root.Set("answers", list);
  return root.Dump();
}

// Every request id answered with `code` after `delayMs`.
inline std::map<int, Answer> AnswerAll(std::initializer_list<int> ids, int code = 1, int delayMs = 1) {
  std::map<int, Answer> out;
  for (int id : ids) out[id] = {code, delayMs};
  return out;
}

// The reference host, through its static test entry points.
class Host {
 public:
  static eng::JavaClass Class() { return eng::JavaClass::Open(kHostClass); }
  // "" when applied, else what is wrong.
  static std::string Reconfigure(const std::string& config) {
    return Class().CallStaticString("reconfigure", {config}).value_or("the call failed");
  }
  static void ClearRequests() { Class().CallStaticVoid("clearReceivedRequests"); }
  // The requests received so far: id and payload (nullopt for a null payload).
  struct Request {
    int id;
    std::optional<std::string> payload;
  };
  static std::vector<Request> Requests() {
    std::vector<Request> out;
    const std::string text = Class().CallStaticString("receivedRequests").value_or("[]");
    eng::JsonParse parsed = eng::JsonValue::Parse(text);
    if (!parsed) return out;
    parsed.value().ForEachElement([&](std::size_t, const eng::JsonValue& e) {
      out.push_back({e.GetInt("iMsgId").value_or(-9999), e.GetString("strJson")});
    });
    return out;
  }
  static std::vector<int> RequestIds() {
    std::vector<int> ids;
    for (const Request& r : Requests()) ids.push_back(r.id);
    return ids;
  }
};

// The local services in-process, HTTPS with the build's development certificates.
struct LocalServices {
  services::Server server;
  bool Start(services::Config config) {
    services::ServerOptions options;
    options.httpPort = -1;
    options.certFile = std::string(GLIDER_CERT_DIR) + "/server.pem";
    options.keyFile = std::string(GLIDER_CERT_DIR) + "/server.key";
    std::string error;
    const bool ok = server.Start(std::move(config), options, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  // With the project's own configuration (tools/services/services.json).
  bool StartDefault() {
    services::ConfigLoad load = services::LoadConfig(GLIDER_SERVICES_CONFIG);
    EXPECT_TRUE(load.ok) << load.error;
    return load.ok && Start(std::move(load.config));
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server.httpsPort()); }
};

inline services::Route SwitchRoute(const std::string& body, int delayMs = 0) {
  services::Route r;
  r.path = ORV::PlatformMessage::kRemoteSwitchPath;
  r.body = body;
  r.delayMs = delayMs;
  return r;
}

inline std::string DevCa() { return std::string(GLIDER_CERT_DIR) + "/ca.pem"; }

// A loopback port nobody listens on (bound once, then released).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 1;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// The entry's host channel and vendor components without the page: the entry is disabled, so its
// creation fills the registry but its first frame (platform query, fetch, page) never runs.
struct Bridge {
  ORV::CommonSDKComponent* channel = nullptr;
  ORV::CommonSDKHelper* helper = nullptr;
  ORV::OPPOSDKComponent* oppo = nullptr;
  ORV::VIVOSDKComponent* vivo = nullptr;
  ORV::HUAWEISDKComponent* huawei = nullptr;
  ORV::OhayooSDKComponent* ohayoo = nullptr;
  ORV::XiaoMiSDKComponent* xiaomi = nullptr;
};

inline void BuildBridgeObjects(Bridge& b, bool withXiaoMi) {
  eng::SceneObject* entry = eng::SceneObject::Create("GameEntry");
  entry->AddComponent<ORV::GameEntry>()->SetEnabled(false);
  b.channel = eng::SceneObject::Create("CommonSDK", entry)->AddComponent<ORV::CommonSDKComponent>();
  b.oppo = eng::SceneObject::Create("OPPOSDK", entry)->AddComponent<ORV::OPPOSDKComponent>();
  b.vivo = eng::SceneObject::Create("VIVOSDK", entry)->AddComponent<ORV::VIVOSDKComponent>();
  b.huawei = eng::SceneObject::Create("HUAWEISDK", entry)->AddComponent<ORV::HUAWEISDKComponent>();
  b.ohayoo = eng::SceneObject::Create("OhayooSDK", entry)->AddComponent<ORV::OhayooSDKComponent>();
  if (withXiaoMi) b.xiaomi = eng::SceneObject::Create("XiaoMiSDK", entry)->AddComponent<ORV::XiaoMiSDKComponent>();
}

// Records the codes a callback received, as "<name>:<code>".
struct Journal {
  std::vector<std::string> calls;
  ORV::PlatformCallback Record(std::string name) {
    return [this, name](int code) { calls.push_back(name + ":" + std::to_string(code)); };
  }
};

class PlatformTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ORV::PlatformMessage::mServertype.clear();
    ORV::PlatformMessage::mChannel = ORV::PlatformMessage::PLATFORM_EDITOR;
    ORV::PlatformMessage::mCompany.clear();
    ORV::PlatformMessage::mQQ.clear();
    ORV::PlatformMessage::mNetSwitch = false;
    eng::Config::Clear();
    eng::Resources::SetAssetFolder(std::string(GLIDER_SOURCE_DIR) + "/assets");
    ORV::ADFrame::RegisterAdAssetTypes();
    http_ = std::make_unique<eng::Http>();
    http_->SetCaFile(DevCa());
    eng::Http::SetCurrent(http_.get());
    // Nothing listens here unless a test starts the services and points the setting at them.
    eng::Config::Set(ORV::PlatformMessage::kRemoteSwitchHostSetting, "127.0.0.1:" + std::to_string(ClosedPort()));
  }
  void TearDown() override {
    WorldTest::TearDown();
    eng::Http::SetCurrent(nullptr);
    http_.reset();
    eng::Config::Clear();
  }

  // Starts the VM (once) and gives the host `config` with an empty request log.
  void UseHost(const std::string& config) {
    ASSERT_TRUE(StartHostOnce()) << "the VM with the reference host did not start";
    ASSERT_EQ(Host::Reconfigure(config), "");
    Host::ClearRequests();
  }

  // Frames (1/60 s of game time each) until `done` holds; false after 20 s of wall time.
  bool TickUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }

  // The start scene as scene 0 and an empty stand-in for the menu as scene 1, started. By default
  // as a later start: the start page's consent is stored, so the vendor SDK chain runs at once.
  void StartStartScene(bool consented = true) {
    if (consented) settings().SetInt("pelk", 1);
    world().AddBuildScene("Start", BuildStartScene);
    world().AddBuildScene("Menu", [](eng::Scene&) { eng::SceneObject::Create("MenuStandIn"); });
    world().LoadScene(0);
  }
  int activeIndex() { return world().activeScene().buildIndex(); }

  Bridge BuildBridge(bool withXiaoMi = true) {
    Bridge b;
    BuildScene([&](eng::Scene&) { BuildBridgeObjects(b, withXiaoMi); });
    b.helper = b.channel->m_CommonSDKHelper.get();
    return b;
  }

  eng::Http& http() { return *http_; }

 private:
  std::unique_ptr<eng::Http> http_;
};

}  // namespace platformtest
