// Where the reader stops and what it says: text after a NUL byte, keys given twice, error positions
// and quoted text kept short; and comparison of large objects, in order or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/json.hpp"

namespace {

using eng::JsonDuplicates;
using eng::JsonValue;

using namespace std::string_literals;

struct One {
  int a = 0;
  template <class V>
  void Fields(V& v) {
    v("a", a);
  }
};

struct Count {
  int n = 0;
  template <class V>
  void Fields(V& v) {
    v("n", n);
  }
};

TEST(JsonText, ANulByteIsAnErrorWhereverItStands) {
  struct Case {
    std::string text;
    std::size_t nul;  // its index
  };
  const Case cases[] = {
      {"{\"a\":1}\0garbage"s, 7},
      {"{\"a\":1}\0"s, 7},
      {"{\"a\":1}  \n \0{\"b\":2}"s, 11},
      {"1\0"s, 1},
      {"\0{\"a\":1}"s, 0},
      {"{\"a\":\0 1}"s, 5},
      {"[1,\0 2]"s, 3},
      {"\"a\0b\""s, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    eng::JsonParse parsed = JsonValue::Parse(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_FALSE(parsed.error().empty());
    EXPECT_EQ(parsed.errorByte(), c.nul + 1) << parsed.error();
    // Records read through the same reader.
    One record;
    EXPECT_FALSE(eng::FromJson(c.text, record, eng::JsonMissing::Keep));
    EXPECT_EQ(record.a, 0);
  }
  EXPECT_EQ(JsonValue::Parse("{\"a\":1}\n\0garbage"s).error(),
            "parse error at line 2, column 1: syntax error while parsing value - unexpected NUL byte; expected end "
            "of input");
  EXPECT_EQ(JsonValue::Parse("{\"a\":\0 1}"s).error(),
            "parse error at line 1, column 6: syntax error while parsing value - unexpected NUL byte; expected '[', "
            "'{', or a literal");
  EXPECT_NE(JsonValue::Parse("\"a\0b\""s).error().find("control character U+0000 (NUL) must be escaped"),
            std::string::npos);
  // Escaped, a NUL is an ordinary character of a string.
  EXPECT_EQ(JsonValue::Parse(R"({"a":"x\u0000y"})").value().GetString("a"), "x\0y"s);
}

TEST(JsonText, RepeatedKeysAreRefusedWhenAskedWithTheKeyNamed) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string longKey(100, 'k');
  const Case cases[] = {
      {R"({"hostMode":"none","hostMode":"embedded"})", R"(duplicate key "hostMode")"},
      {R"({"a":1,"b":2,"a":1})", R"(duplicate key "a")"},
      {R"({"outer":[{"x":1,"x":2}]})", R"(duplicate key "x")"},
      {R"({"无":1,"无":2})", R"(duplicate key "无")"},
      {R"({"a\n":1,"a\n":2})", R"(duplicate key "a\n")"},
      {"{\"" + longKey + "\":1,\"" + longKey + "\":2}", "duplicate key \"" + std::string(39, 'k') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    eng::JsonParse refused = JsonValue::Parse(c.text, JsonDuplicates::Refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), c.error);
    EXPECT_TRUE(JsonValue::Parse(c.text).ok()) << "kept by default";
  }
  EXPECT_TRUE(JsonValue::Parse(R"({"a":{"b":1},"b":{"a":2},"c":[{"a":1},{"a":2}]})", JsonDuplicates::Refuse).ok());
}

TEST(JsonText, ErrorsSayWhereAndQuoteLittle) {
  struct Case {
    std::string text;
    std::size_t errorByte;
    std::string error;  // a part of it
  };
  const Case cases[] = {
      {"{\"a\": tru}", 10, "syntax error while parsing value - invalid literal; last read: '"},
      {"{\"screenWidth\": 1e400}", 21, "number overflow parsing '1e400'"},
      {"1e400", 5, "number overflow parsing '1e400'"},
      {"-1e400", 6, "number overflow parsing '-1e400'"},
      // The bracket that opens level 65, after a string holding brackets and an escaped quote.
      {"{\"x\\\"[[\":" + std::string(100000, '['), 9 + 63 + 1, "nesting deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    eng::JsonParse parsed = JsonValue::Parse(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
    EXPECT_EQ(parsed.errorByte(), c.errorByte) << parsed.error();
  }
  // A long token the reader quotes is cut (at a character boundary).
  const std::string unterminated = "{\"a\": \"" + std::string(100000, 'x');
  const std::string longError = JsonValue::Parse(unterminated).error();
  EXPECT_LT(longError.size(), 200u) << longError;
  EXPECT_NE(longError.find("last read: '\"xxxxxxxxx"), std::string::npos) << longError;
  std::string chinese = "[\"";
  for (int i = 0; i < 100; ++i) chinese += "无";
  const std::string chineseError = JsonValue::Parse(chinese).error();
  EXPECT_LT(chineseError.size(), 200u);
  EXPECT_NE(chineseError.find("无...'"), std::string::npos) << chineseError;
  // Values in record errors likewise.
  Count record;
  std::string wide = "{\"n\":\"";
  for (int i = 0; i < 50; ++i) wide += "无";
  EXPECT_EQ(eng::FromJson(wide + "\"}", record).error(),
            "field \"n\" must be a 32-bit integer, not \"无无无无无无无无无无无无无...");
}

// `keys` members k0.. in order, or backwards; `last` is the value of the last-named key.
std::string Members(int keys, bool backwards, const std::string& last = "0") {
  std::string text = "{";
  for (int n = 0; n < keys; ++n) {
    const int i = backwards ? keys - 1 - n : n;
    text += (n ? ",\"k" : "\"k") + std::to_string(i) + "\":" + (i == 0 ? last : std::to_string(i));
  }
  return text + "}";
}

TEST(JsonText, LargeObjectsCompareByKeyInAnyOrder) {
  constexpr int kKeys = 40000;
  const JsonValue forwards = JsonValue::Parse(Members(kKeys, false)).value();
  const JsonValue backwards = JsonValue::Parse(Members(kKeys, true)).value();
  EXPECT_EQ(forwards, backwards);
  EXPECT_EQ(backwards, forwards);
  EXPECT_EQ(forwards, JsonValue(forwards));
  EXPECT_FALSE(forwards == JsonValue::Parse(Members(kKeys, true, "1")).value()) << "one value differs";
  EXPECT_FALSE(forwards == JsonValue::Parse(Members(kKeys, true, "0.0")).value()) << "0 and 0.0 differ";
  EXPECT_FALSE(forwards == JsonValue::Parse(Members(kKeys - 1, true)).value());
  // As many members, one key different: found by the lookup after the members part ways.
  JsonValue renamed = forwards;
  ASSERT_TRUE(renamed.Remove("k0"));
  ASSERT_TRUE(renamed.Set("other", 0));
  EXPECT_FALSE(forwards == renamed);
  EXPECT_FALSE(renamed == forwards);
  // Small ones, nested, with the order differing at depth.
  EXPECT_EQ(JsonValue::Parse(R"({"a":{"x":1,"y":[1,{"p":1,"q":2}]},"b":2})").value(),
            JsonValue::Parse(R"({"b":2,"a":{"y":[1,{"q":2,"p":1}],"x":1}})").value());
  EXPECT_FALSE(JsonValue::Parse(R"({"a":[1,2]})").value() == JsonValue::Parse(R"({"a":[2,1]})").value());
}

}  // namespace
