// Outside text with a NUL byte after a complete value is refused on every channel that reads JSON,
// as any other text after the value would be: a host message, the platform information, the
// remote switch file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/platform/platform_test_util.hpp"

namespace {

using eng::LogLevel;
using ORV::PlatformMessage;
using namespace std::string_literals;

class NulByte : public platformtest::PlatformTest {};

TEST_F(NulByte, AHostMessageIsRefused) {
  platformtest::Bridge b = BuildBridge();
  Tick();
  log().Clear();
  const std::string text = "{\"iMsgId\":201,\"iPararm1\":1}\0garbage"s;
  b.helper->OnMessageFromPlatform2Vela(text);
  EXPECT_TRUE(b.helper->msgQueue.empty());
  const std::vector<std::string> errors = log().texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "host message is not JSON (" + eng::Log::Outside(eng::JsonValue::Parse(text).error()) +
                           "): " + eng::Log::Outside(text));
  EXPECT_NE(errors[0].find("unexpected NUL byte"), std::string::npos) << errors[0];
}

TEST_F(NulByte, ThePlatformInformationIsRefused) {
  ORV::GameEntry::SavePlatformInfo(
      "{\"mServertype\":\"public_server\",\"mChannel\":2,\"mCompany\":\"c\",\"mQQ\":\"1\"}\0{\"mChannel\":1}"s);
  EXPECT_EQ(PlatformMessage::mChannel, PlatformMessage::PLATFORM_EDITOR);
  const std::vector<std::string> errors = log().texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("platform information unusable (not JSON: parse error at line 1, column 70: syntax error while parsing value - unexpected NUL byte"),
            std::string::npos)
      << errors[0];
}

TEST_F(NulByte, TheRemoteSwitchFileGivesNoFlag) {
  for (int channel = 0; channel <= 5; ++channel) {
    EXPECT_EQ(ORV::GameEntry::SwitchFlag("{\"hw\":true,\"oppo\":true,\"vivo\":true}\0garbage"s, channel), std::nullopt);
    EXPECT_EQ(ORV::GameEntry::SwitchFlag("{\"hw\":true,\"oppo\":true,\"vivo\":true}", channel), true);
  }
}

}  // namespace
