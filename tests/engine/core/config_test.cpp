// The settings file read through the engine's JSON reader: hostile text (deep nesting, numbers
// beyond a double, text after a NUL byte, a key given twice) is refused with an error that says
// where and quotes little, and nothing of a refused file is taken; a file that cannot be read says
// why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using namespace std::string_literals;

class ConfigFile : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    eng::Config::Clear();
    // Config is static, so this table applies to the whole process until it is replaced. Its order
    // is the order of the "known:" list in error messages, screenWidth's 1 and 16384 are the
    // bounds quoted when a number is out of range, and hostMode takes just the two listed words.
    eng::Config::SetKnownKeys({
        {"hostMode", eng::SettingType::String, eng::SettingCheck::Choice, 0, 0, {"embedded", "none"}, "host"},
        {"screenWidth", eng::SettingType::Int, eng::SettingCheck::None, 1, 16384, {}, "width"},
        {"adTrace", eng::SettingType::Bool, eng::SettingCheck::None, 0, 0, {}, "trace"},
    });
  }
  void TearDown() override {
    // Both the values and the table outlive the fixture, so they are emptied here; a table left
    // behind would make later tests refuse keys it doesn't list.
    eng::Config::Clear();
    eng::Config::SetKnownKeys({});
    WorldTest::TearDown();
  }
  std::string path() const { return dataDir() + "/settings.json"; }
  bool Load(const std::string& text, std::vector<std::string>* errors) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before LoadFile opens it. Binary mode and the string's own length keep NUL bytes and line
    // ends exactly as the case gives them.
    std::ofstream(path(), std::ios::binary) << text;
    return eng::Config::LoadFile(path(), errors);
  }
};

struct Refused {
  const char* name;
  std::string text;
  std::string error;  // after "settings file <path>: "
};
// GoogleTest finds this overload by argument lookup and prints just the name, not a case whose
// text can run to 200,000 bytes.
void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

class RefusedConfig : public ConfigFile, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedConfig, SaysWhyAndTakesNothing) {
  const Refused& c = GetParam();
  // A value from before the load, to show that a refused file doesn't disturb it. Set doesn't
  // apply the table's choices: "kept" is not one of them, yet it reads back below.
  eng::Config::Set("hostMode", "kept");
  std::vector<std::string> errors;
  EXPECT_FALSE(Load(c.text, &errors));
  // An assertion, not an expectation, because the next line reads errors[0].
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(errors[0], "settings file " + path() + ": " + c.error);
  // The caller's list and the error log must hold the same single line.
  EXPECT_EQ(log().texts(eng::LogLevel::Error), errors);
  EXPECT_EQ(eng::Config::String("hostMode", ""), "kept");
  // The 7 is the fallback passed in, so getting it back means that screenWidth was never set. In
  // DuplicateKey the file holds a valid 5 ahead of the repeated key, and that must not be taken
  // either.
  EXPECT_EQ(eng::Config::Int("screenWidth", 7), 7);
}

// Lists nested depth levels deep, properly closed. The surrounding object counts as level 1, so
// Deep(63) reaches exactly the allowed 64 and fails only for its type. With Deep(100000), 13
// characters precede the first bracket and the 64th bracket is level 65, hence column 77.
std::string Deep(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Columns count from 1 and name the last character read: 1e400 starts at column 17 and is reported
// at 21. A long value is cut after 40 characters, here the opening quote and 39 more, before the
// dots. Texts with a NUL need the s suffix, since a plain literal would end at the NUL when turned
// into a string.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedConfig,
    ::testing::Values(
        Refused{"DeepNesting", "{\"hostMode\": " + Deep(100000) + "}",
                "JSON syntax error at line 1, column 77: nesting deeper than 64 levels"},
        Refused{"DeepButAllowed", "{\"hostMode\": " + Deep(63) + "}", "setting hostMode must be a string, not an array"},
        Refused{"ObjectForAString", R"({"hostMode": {"a": [1, 2]}})", "setting hostMode must be a string, not an object"},
        Refused{"NumberBeyondADouble", R"({"screenWidth": 1e400})",
                "JSON syntax error at line 1, column 21: number overflow parsing '1e400'"},
        Refused{"OnlyANumberBeyondADouble", "1e400", "JSON syntax error at line 1, column 5: number overflow parsing '1e400'"},
        Refused{"NegativeBeyondADouble", "{\n  \"screenWidth\": -1e999\n}",
                "JSON syntax error at line 2, column 23: number overflow parsing '-1e999'"},
        Refused{"WholeNumberBeyond64Bits", R"({"screenWidth": 123456789012345678901234567890})",
                "setting screenWidth must be a whole number, not 1.2345678901234568e+29"},
        Refused{"WholeNumberBeyond32Bits", R"({"screenWidth": -99999999999})",
                "setting screenWidth must be from 1 to 16384, not -99999999999"},
        Refused{"TextAfterNul", "{\"hostMode\": \"none\"}\0{\"screenWidth\": 0}"s,
                "JSON syntax error at line 1, column 21: syntax error while parsing value - unexpected NUL byte; "
                "expected end of input"},
        Refused{"NulAfterChineseText", "{\"hostMode\": \"无\"}\n\0"s,
                "JSON syntax error at line 2, column 1: syntax error while parsing value - unexpected NUL byte; "
                "expected end of input"},
        Refused{"DuplicateKey", R"({"hostMode": "none", "screenWidth": 5, "hostMode": "embedded"})",
                "duplicate key \"hostMode\""},
        Refused{"LongValueShortened", "{\"screenWidth\": \"" + std::string(100000, '9') + "\"}",
                "setting screenWidth must be a whole number, not \"" + std::string(39, '9') + "..."},
        Refused{"LongTokenShortened", "{\"hostMode\": \"" + std::string(100000, 'x'),
                "JSON syntax error at line 1, column 100015: syntax error while parsing value - invalid string: "
                "missing closing quote; last read: '\"" + std::string(39, 'x') + "...'"},
        Refused{"ControlAndDirectionEscaped", "{\"hostMode\": \"a\\u001b\xE2\x80\xAE" "b\"}",
                "setting hostMode must be one of \"embedded\", \"none\", not \"a\\x1b\\u202eb\""},
        Refused{"KeyEscaped", "{\"a\\nb\": 1}", "unknown setting \"a\\nb\" (known: hostMode, screenWidth, adTrace)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFile, AFileThatCannotBeReadSaysWhy) {
  std::vector<std::string> errors;
  EXPECT_FALSE(eng::Config::LoadFile(dataDir() + "/no-such.json", &errors));
  std::filesystem::create_directories(dataDir() + "/folder.json");
  EXPECT_FALSE(eng::Config::LoadFile(dataDir() + "/folder.json", &errors));
  // Two MiB of spaces inside otherwise valid JSON, so that the size alone is the reason for
  // refusal.
  EXPECT_FALSE(Load("{\"hostMode\": \"none\"" + std::string(2 << 20, ' ') + "}", &errors));
  // All three loads were given the same vector, so each one adds its line and leaves the earlier
  // ones in place.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "settings file " + dataDir() + "/no-such.json cannot be read: No such file or directory",
                        "settings file " + dataDir() + "/folder.json cannot be read: Is a directory",
                        "settings file " + path() + " cannot be read: larger than 1048576 bytes",
                    }));
  EXPECT_EQ(log().texts(eng::LogLevel::Error), errors);
}

TEST_F(ConfigFile, ManyProblemsAreCountedPastTheFirstTwenty) {
  std::string text = "{";
  // Builds "k0": 1,"k1": 1 and so on, with a comma before every key except the first.
  for (int i = 0; i < 100; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": 1";
  std::vector<std::string> errors;
  EXPECT_FALSE(Load(text + "}", &errors));
  // Of 100 unknown keys, k0 to k19 get a line each and the 21st line counts the other 80. The size
  // must hold before entries 19 and 20 are read.
  ASSERT_EQ(errors.size(), 21u);
  EXPECT_EQ(errors[19], "settings file " + path() + ": unknown setting \"k19\" (known: hostMode, screenWidth, adTrace)");
  EXPECT_EQ(errors[20], "settings file " + path() + ": 80 more problems");
}

TEST_F(ConfigFile, AGoodFileIsTakenWhole) {
  std::vector<std::string> errors;
  // The streamed errors[0] is evaluated only if the load fails, so an empty list does no harm on
  // success.
  ASSERT_TRUE(Load(R"({"hostMode": "none", "screenWidth": 540, "adTrace": true})", &errors)) << errors[0];
  EXPECT_EQ(eng::Config::String("hostMode", ""), "none");
  EXPECT_EQ(eng::Config::Int("screenWidth", 0), 540);
  EXPECT_TRUE(eng::Config::Bool("adTrace", false));
  // Without a table any key is taken, and a repeated one is still refused.
  eng::Config::SetKnownKeys({});
  EXPECT_TRUE(eng::Config::LoadText(R"({"anything": [1, {"b": null}], "n": 3})"));
  EXPECT_EQ(eng::Config::Int("n", 0), 3);
  EXPECT_FALSE(eng::Config::LoadText(R"({"n": 4, "n": 5})"));
  // Neither 4 nor 5 is taken: the refused text leaves the value from the earlier load.
  EXPECT_EQ(eng::Config::Int("n", 0), 3);
}

}  // namespace
