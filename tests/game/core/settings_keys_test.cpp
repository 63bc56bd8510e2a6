// The settings file checked against the game's table of known keys: what is accepted, and for
// what is refused, the error that names the key or the position. Nothing of a refused file is used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/testing/fixture.hpp"
#include "game/core/settings_keys.hpp"

namespace {

// The settings and the table of known keys are static state of eng::Config, so they outlive a
// test. The fixture clears the values and installs the game's table before each test, then empties
// both, so no test sees what another one loaded.
class SettingsFile : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    eng::Config::Clear();
    ORV::UseSettingKeys();
  }
  // Undoes SetUp in reverse order: the static settings first, the world of the base fixture last.
  void TearDown() override {
    eng::Config::Clear();
    eng::Config::SetKnownKeys({});
    WorldTest::TearDown();
  }
  // Writes `text` as a settings file in the temporary folder and loads it.
  bool Load(const std::string& text, std::vector<std::string>* errors) {
    const std::string path = dataDir() + "/settings.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
    // named stream still open here could leave LoadFile reading an empty or partial file.
    std::ofstream(path) << text;
    return eng::Config::LoadFile(path, errors);
  }
};

// One refused file. The name also becomes the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct RefusedCase {
  const char* name;
  const char* text;
  const char* error;  // the whole error after "settings file <path>: "
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RefusedCase.
// Without it a failing case is printed as the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one SettingsFile already has.
class RefusedSettings : public SettingsFile, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSettings, NamesTheKeyOrThePosition) {
  const RefusedCase& c = GetParam();
  // A value held before the load shows that a refused file neither overwrites nor clears it. No
  // case file contains this text, so reading it back proves where it came from.
  eng::Config::Set("screenWidth", "kept");
  std::vector<std::string> errors;
  EXPECT_FALSE(Load(c.text, &errors));
  // Fatal, because errors[0] is read below.
  ASSERT_EQ(errors.size(), 1u);
  const std::string prefix = "settings file " + dataDir() + "/settings.json: ";
  // "{known}" stands for the table's names in order, so a key added to the table keeps this exact.
  std::string expected = c.error;
  if (const std::size_t at = expected.find("{known}"); at != std::string::npos) {
    std::string names;
    // Joins the names as "a, b, c"; the first one gets no separator.
    for (const eng::SettingKey& k : ORV::SettingKeys()) names += (names.empty() ? "" : ", ") + k.name;
    // 7 is the length of "{known}".
    expected.replace(at, 7, names);
    // The joined list follows the table whatever its order, so it would match any reordering. This
    // literal pins the order of the host keys on its own.
    EXPECT_NE(names.find("hostMode, hostConfig, caFile, remoteSwitchHost, ipLocationHost, paramServerHost, "
                         "switchServerHost, reportHost"),
              std::string::npos);
  }
  EXPECT_EQ(errors[0], prefix + expected);
  // The log must hold the same errors as the returned list, and no others.
  EXPECT_EQ(log().texts(eng::LogLevel::Error), errors);
  EXPECT_EQ(eng::Config::String("screenWidth", ""), "kept") << "nothing of a refused file is taken";
  // In the UnknownKey case a valid hostMode stands before the bad key, and even that must not be
  // taken.
  EXPECT_EQ(eng::Config::String("hostMode", "unset"), "unset");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSettings,
    ::testing::Values(
        RefusedCase{"UnknownKey", R"({"hostMode": "none", "screenWidht": 540})",
                    "unknown setting \"screenWidht\" (known: {known})"},
        RefusedCase{"ZeroWidth", R"({"screenWidth": 0})", "setting screenWidth must be from 1 to 16384, not 0"},
        RefusedCase{"NegativeHeight", R"({"screenHeight": -5})",
                    "setting screenHeight must be from 1 to 16384, not -5"},
        RefusedCase{"HugeHeight", R"({"screenHeight": 99999999999})",
                    "setting screenHeight must be from 1 to 16384, not 99999999999"},
        RefusedCase{"WidthAsText", R"({"screenWidth": "540"})",
                    "setting screenWidth must be a whole number, not \"540\""},
        RefusedCase{"WidthAsFraction", R"({"screenWidth": 540.5})",
                    "setting screenWidth must be a whole number, not 540.5"},
        RefusedCase{"HostModeUnknown", R"({"hostMode": "jvm"})",
                    "setting hostMode must be one of \"embedded\", \"none\", not \"jvm\""},
        RefusedCase{"HostAsNumber", R"({"ipLocationHost": 15856})",
                    "setting ipLocationHost must be a string, not 15856"},
        RefusedCase{"HostWithScheme", R"({"paramServerHost": "http://127.0.0.1:15855"})",
                    "setting paramServerHost must be a host with an optional :port (no scheme or path), not "
                    "\"http://127.0.0.1:15855\""},
        RefusedCase{"HostWithBadPort", R"({"switchServerHost": "127.0.0.1:70000"})",
                    "setting switchServerHost must be a host with an optional :port (no scheme or path), not "
                    "\"127.0.0.1:70000\""},
        RefusedCase{"HostEmpty", R"({"reportHost": ""})",
                    "setting reportHost must be a host with an optional :port (no scheme or path), not \"\""},
        RefusedCase{"RenderScaleTooSmall", R"({"renderScale": 0.1})",
                    "setting renderScale must be from 0.25 to 1.0, not 0.1"},
        RefusedCase{"RenderScaleAboveOne", R"({"renderScale": 2})",
                    "setting renderScale must be from 0.25 to 1.0, not 2"},
        RefusedCase{"RenderScaleAsText", R"({"renderScale": "half"})",
                    "setting renderScale must be a number, not \"half\""},
        RefusedCase{"NotAnObject", R"(["hostMode", "none"])", "must be a JSON object of settings"},
        RefusedCase{"SyntaxError", "{\n  \"hostMode\": \"none\",\n  \"screenWidth\": 540,,\n}",
                    "JSON syntax error at line 3, column 22: syntax error while parsing object key - unexpected ','; "
                    "expected string literal"},
        RefusedCase{"SyntaxErrorAfterChineseText", "{\"hostMode\": \"无\" x}",
                    "JSON syntax error at line 1, column 18: syntax error while parsing object - invalid literal; "
                    "last read: '\"无\" x'; expected '}'"},
        RefusedCase{"Truncated", "{\"hostMode\": \"none\"",
                    "JSON syntax error at line 1, column 20: syntax error while parsing object - unexpected end "
                    "of input; expected '}'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both missing paths are reported by one load. The relative one is named joined to the settings
// file's folder, the absolute one as written.
TEST_F(SettingsFile, AMissingFolderOrFileIsNamed) {
  std::vector<std::string> errors;
  EXPECT_FALSE(Load(R"({"assetFolder": "no-such-assets", "hostConfig": "/no/such/host.json"})", &errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("setting assetFolder: folder " + dataDir() + "/no-such-assets does not exist"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("setting hostConfig: file /no/such/host.json does not exist"), std::string::npos)
      << errors[1];
}

TEST_F(SettingsFile, EveryKnownKeyIsAcceptedAndPathsAreTakenFromTheFilesFolder) {
  // Path settings are checked for existence, so the folder and the host file must be there before
  // the load.
  std::filesystem::create_directories(dataDir() + "/variant");
  std::ofstream(dataDir() + "/host.json") << "{}";
  std::vector<std::string> errors;
  ASSERT_TRUE(Load(R"({
    "hostMode": "embedded", "hostConfig": "host.json", "caFile": "",
    "remoteSwitchHost": "127.0.0.1:15856", "ipLocationHost": "localhost:9443", "paramServerHost": "127.0.0.1",
    "switchServerHost": "[::1]:15856", "reportHost": "report.example.test",
    "screenWidth": 540, "screenHeight": 960, "assetFolder": "variant", "renderScale": 0.5
  })",
                   &errors))
      << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(eng::Config::String("assetFolder", ""), dataDir() + "/variant");
  EXPECT_EQ(eng::Config::String("hostConfig", "?"), dataDir() + "/host.json");
  // An empty path stays empty; it is not joined to the folder of the settings file.
  EXPECT_EQ(eng::Config::String("caFile", "?"), "");
  EXPECT_EQ(eng::Config::Int("screenWidth", 0), 540);
  EXPECT_EQ(eng::Config::Number("renderScale", 1.0), 0.5);
  EXPECT_EQ(eng::Config::String("paramServerHost", ""), "127.0.0.1");
  // An accepted file leaves no line in the log at any level.
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(SettingsFile, AnEmptyObjectIsValidAndEveryKeyIsInTheTableOnce) {
  std::vector<std::string> errors;
  EXPECT_TRUE(Load("{}", &errors));
  std::vector<std::string> names;
  for (const eng::SettingKey& k : ORV::SettingKeys()) {
    EXPECT_FALSE(k.help.empty()) << k.name;
    names.push_back(k.name);
  }
  // Sorting brings equal names together, so adjacent_find reaches the end only when no name occurs
  // twice.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Checking goes on past the first problem: two sizes out of range and one unknown key give three
// errors.
TEST_F(SettingsFile, EveryProblemOfAFileIsReported) {
  std::vector<std::string> errors;
  EXPECT_FALSE(Load(R"({"screenWidth": 0, "screenHeight": -5, "colour": "red"})", &errors));
  EXPECT_EQ(errors.size(), 3u);
}

}  // namespace
