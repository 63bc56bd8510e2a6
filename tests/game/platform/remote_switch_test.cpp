// The entry's remote switch fetch over HTTPS against the local services, with the channel told by
// the reference host.
#include <gtest/gtest.h>

#include <string>

#include "engine/settings/settings.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::PlatformMessage;

// Checks how the entry turns the remote switch file into PlatformMessage::mNetSwitch, from the
// address it requests to files that are missing, malformed or too large. A test configures the
// local services, points the host setting at them and starts the scene; the first frame then reads
// the channel and begins the fetch, whose answer arrives over later frames. The order matters: the
// services must be running before UseServices, which reads their port, and the setting must be in
// place before StartOn, whose frame starts the fetch.
class RemoteSwitch : public platformtest::PlatformTest {
 protected:
  // The start scene on a development server (no SDK chain) of `channel`, fetching from `services`.
  void StartOn(int channel) {
    // No request id is given an answer, and the "dev_server" type keeps the SDK chain out, so the
    // channel number is all these tests take from the host.
    UseHost(platformtest::HostConfig(channel, "dev_server", {}));
    StartStartScene();
    Tick();  // the entry's first frame: the platform information, the fetch, the page
    ASSERT_EQ(PlatformMessage::mChannel, channel);
  }
  // An empty pending list means the fetch has ended, whether with a file or an error; checks on
  // the switch or the log's final lines belong after this.
  void FinishFetch() { ASSERT_TRUE(TickUntil([&] { return http().pendingCount() == 0; })); }
  void UseServices() { eng::Config::Set(PlatformMessage::kRemoteSwitchHostSetting, services.host()); }

  std::string url() const { return "https://" + services.host() + PlatformMessage::kRemoteSwitchPath; }

  platformtest::LocalServices services;
};

TEST_F(RemoteSwitch, TheAddressComesFromTheSettings) {
  // The fixture has set a closed port as the host; clearing it lets the built-in default show.
  eng::Config::Clear();
  EXPECT_EQ(PlatformMessage::url(), "https://127.0.0.1:15856/VelaAD/qzrwpdvh.txt");
  eng::Config::Set("remoteSwitchHost", "switch.example.test:8443");
  EXPECT_EQ(PlatformMessage::url(), "https://switch.example.test:8443/VelaAD/qzrwpdvh.txt");
}

// Pairs a channel with the member of the switch file that decides for it.
struct ChannelKey {
  int channel;
  const char* key;
};
void PrintTo(const ChannelKey& c, std::ostream* out) { *out << "channel " << c.channel; }

class RemoteSwitchPerChannel : public RemoteSwitch, public ::testing::WithParamInterface<ChannelKey> {};

// Only the channel's own member is true: channel 1 gets oppo true, vivo and hw false. Reading a
// wrong member would therefore leave the switch off and fail the test.
TEST_P(RemoteSwitchPerChannel, ReadsTheChannelsMember) {
  const ChannelKey& c = GetParam();
  eng::JsonValue body = eng::JsonValue::Object();
  for (const char* k : {"oppo", "vivo", "hw"}) body.Set(k, std::string(k) == c.key);
  body.Set("other", "ignored");
  services::Config config;
  config.routes.push_back(platformtest::SwitchRoute(body.Dump()));
  ASSERT_TRUE(services.Start(config));
  UseServices();

  StartOn(c.channel);
  // Still off after the start frame, so the true checked below must come from the fetched file.
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  FinishFetch();
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
  const auto requests = services.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].scheme, "https");
  EXPECT_EQ(requests[0].target, "/VelaAD/qzrwpdvh.txt");
  EXPECT_FALSE(log().Contains("Error While Sending"));
  EXPECT_FALSE(log().Contains("remote switch file"));
}

INSTANTIATE_TEST_SUITE_P(Channels, RemoteSwitchPerChannel,
                         ::testing::Values(ChannelKey{0, "hw"}, ChannelKey{1, "oppo"}, ChannelKey{2, "vivo"},
                                           ChannelKey{3, "hw"}, ChannelKey{4, "hw"}, ChannelKey{5, "hw"}),
                         [](const ::testing::TestParamInfo<ChannelKey>& info) {
                           return "Channel" + std::to_string(info.param.channel);
                         });

// A 404 is still an HTTP answer: its page is examined like a file and ends in the warning about
// the missing boolean, not in the connection error line.
TEST_F(RemoteSwitch, ANotFoundPageLeavesTheSwitchOff) {
  ASSERT_TRUE(services.Start(services::Config{}));  // no routes: every path is a 404 HTML page
  UseServices();
  StartOn(3);
  FinishFetch();
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  EXPECT_EQ(log().Count(LogLevel::Warning, "remote switch file " + url() +
                                               " (HTTP 404) has no boolean \"hw\"; the switch stays off"),
            1);
  EXPECT_FALSE(log().Contains("Error While Sending"));
}

// The string "true" does not count as a boolean, and vivo's real true must not stand in for
// channel 1's oppo.
TEST_F(RemoteSwitch, AFileWithoutTheMemberAsABooleanLeavesTheSwitchAsItWas) {
  services::Config config;
  config.routes.push_back(platformtest::SwitchRoute(R"({"oppo":"true","vivo":true})"));
  ASSERT_TRUE(services.Start(config));
  UseServices();
  StartOn(1);
  FinishFetch();
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  EXPECT_EQ(log().Count(LogLevel::Warning, "remote switch file " + url() +
                                               " (HTTP 200) has no boolean \"oppo\"; the switch stays off"),
            1);
}

TEST_F(RemoteSwitch, AConnectionFailureIsLoggedWithItsErrorText) {
  StartOn(2);  // the fixture's setting points at a port nobody listens on
  FinishFetch();
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  const std::vector<std::string> lines = log().texts(LogLevel::Info);
  int failures = 0;
  for (const std::string& l : lines) {
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    if (l.rfind("Error While Sending: ", 0) != 0) continue;
    ++failures;
    EXPECT_GT(l.size(), std::string("Error While Sending: ").size()) << "the error text follows";
  }
  EXPECT_EQ(failures, 1);
}

TEST_F(RemoteSwitch, AServerThatTheTrustedCertificatesDoNotVouchForIsAConnectionFailure) {
  services::Config config;
  config.routes.push_back(platformtest::SwitchRoute(R"({"oppo":true,"vivo":true,"hw":true})"));
  ASSERT_TRUE(services.Start(config));
  UseServices();
  // Has to precede StartOn, because the fetch begins in its first frame.
  http().SetCaFile("");  // the system's store only: the development CA is unknown to it
  StartOn(3);
  FinishFetch();
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  EXPECT_TRUE(log().Contains("Error While Sending: "));
  EXPECT_TRUE(services.server.requests().empty()) << "no request crossed an unverified connection";
}

// The 400 ms delay holds the answer back, so one request is still pending when the page has
// already been shown.
TEST_F(RemoteSwitch, ThePageOpensInTheStartFrameWhileTheFetchIsStillRunning) {
  services::Config config;
  config.routes.push_back(platformtest::SwitchRoute(R"({"hw":true})", /*delayMs=*/400));
  ASSERT_TRUE(services.Start(config));
  UseServices();
  StartOn(3);
  EXPECT_EQ(settings().GetInt("IsAgree"), 1) << "the page has shown";
  EXPECT_EQ(http().pendingCount(), 1u);
  FinishFetch();
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
}

}  // namespace

namespace {

// Hostile files: each gives one clear line, the switch stays as it was and the game goes on.
struct HostileFile {
  // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* what;
  std::string body;
  LogLevel level;
  std::string line;  // after "remote switch file <url> "
};
void PrintTo(const HostileFile& c, std::ostream* out) { *out << c.what; }

class RemoteSwitchHostile : public RemoteSwitch, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(RemoteSwitchHostile, GivesOneLineAndTheGameGoesOn) {
  const HostileFile& c = GetParam();
  services::Config config;
  config.routes.push_back(platformtest::SwitchRoute(c.body));
  ASSERT_TRUE(services.Start(config));
  UseServices();
  StartOn(3);
  FinishFetch();
  EXPECT_FALSE(PlatformMessage::mNetSwitch);
  EXPECT_EQ(log().Count(c.level, "remote switch file " + url() + " " + c.line), 1);
  // One more frame after the refusal shows that the loop still runs.
  Tick();
}

// The cap is 65536 bytes. The first body has 6 + 60000 + 13 = 60019, so it is read, and hw turns
// out to be an array rather than a boolean. The second has 200019 and is refused for its size
// before its content matters.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteSwitchHostile,
    ::testing::Values(
        HostileFile{"DeepMemberBeforeTheSwitch",
                    "{\"hw\":" + std::string(30000, '[') + std::string(30000, ']') + ",\"oppo\":true}",
                    LogLevel::Warning, "(HTTP 200) has no boolean \"hw\"; the switch stays off"},
        HostileFile{"OverTheCap", "{\"hw\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"oppo\":true}",
                    LogLevel::Error, "refused: Response body larger than 65536 bytes; the switch stays off"},
        HostileFile{"ManyKeysOverTheCap",
                    [] {
                      std::string body = "{";
                      // Each entry takes 6 characters plus its digits, so 10000 of them make 98890
                      // bytes, well over the cap. The valid hw at the end must not switch anything
                      // on.
                      for (int i = 0; i < 10000; ++i) body += "\"k" + std::to_string(i) + "\":1,";
                      return body + "\"hw\":true}";
                    }(),
                    LogLevel::Error, "refused: Response body larger than 65536 bytes; the switch stays off"}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.what); });

}  // namespace
