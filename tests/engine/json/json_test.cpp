/*
 * Checks how JSON text becomes JsonValue objects and typed records, and how both are written back.
 * The JsonValue tests read, build, compare and move values through accessors that answer nullopt
 * or false instead of converting. The JsonRecord tests pass structs through ToJson and FromJson;
 * each struct has a Fields template that names its members for a visitor, and the order of those
 * calls is the order of the written text. Reading a record is all or nothing: on an error the
 * status names the field and the target keeps its old content. The tests share no state and can
 * run in any order.
 */
#include "engine/json/json.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using eng::JsonMissing;
using eng::JsonValue;

// On bad text the failure is recorded without ending the test, and the caller goes on with a null
// value instead of touching the value of a failed parse.
JsonValue ParseOk(std::string_view text) {
  auto parsed = JsonValue::Parse(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error();
  return parsed.ok() ? parsed.value() : JsonValue();
}

// Member "v" of {"v": <literal>} read with each strict accessor.
struct TypeCase {
  // Inserted into the text as it stands, so a JSON string needs its own quotes here.
  const char* literal;
  // In this and the next two fields nullopt means that the accessor has to refuse the literal.
  std::optional<int> asInt;
  std::optional<std::string> asString;
  std::optional<bool> asBool;
  // Whether GetDouble gives a value. That includes numbers GetInt refuses, such as 1.5 or
  // 3000000000.
  bool isNumber;
};

TEST(JsonValue, MemberReadsCheckTypesExactly) {
  // GetInt goes by notation as well as range: 2147483647 reads, 2147483648 is one too large, and
  // 1.0 and 1e2 are refused although their values are whole. Nothing is converted between kinds,
  // so "12" is no integer and 0 is no boolean.
  const TypeCase cases[] = {
      {"12", 12, std::nullopt, std::nullopt, true},
      {"-0", 0, std::nullopt, std::nullopt, true},
      {"2147483647", 2147483647, std::nullopt, std::nullopt, true},
      {"-2147483648", -2147483647 - 1, std::nullopt, std::nullopt, true},
      {"2147483648", std::nullopt, std::nullopt, std::nullopt, true},
      {"3000000000", std::nullopt, std::nullopt, std::nullopt, true},
      {"-3000000000", std::nullopt, std::nullopt, std::nullopt, true},
      {"99999999999999999999", std::nullopt, std::nullopt, std::nullopt, true},
      {"1.0", std::nullopt, std::nullopt, std::nullopt, true},
      {"1e2", std::nullopt, std::nullopt, std::nullopt, true},
      {"1.5", std::nullopt, std::nullopt, std::nullopt, true},
      {"\"12\"", std::nullopt, "12", std::nullopt, false},
      {"\"\"", std::nullopt, "", std::nullopt, false},
      {"\"true\"", std::nullopt, "true", std::nullopt, false},
      {"true", std::nullopt, std::nullopt, true, false},
      {"false", std::nullopt, std::nullopt, false, false},
      {"0", 0, std::nullopt, std::nullopt, true},
      {"null", std::nullopt, std::nullopt, std::nullopt, false},
      {"[1]", std::nullopt, std::nullopt, std::nullopt, false},
      {"{\"a\":1}", std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    JsonValue object = ParseOk(std::string("{\"v\":") + c.literal + "}");
    EXPECT_EQ(object.GetInt("v"), c.asInt);
    EXPECT_EQ(object.GetString("v"), c.asString);
    EXPECT_EQ(object.GetBool("v"), c.asBool);
    EXPECT_EQ(object.GetDouble("v").has_value(), c.isNumber);
    // Holds for the null literal too: a member that is null is present, although each typed read
    // of it gives nothing.
    EXPECT_TRUE(object.Has("v"));
    // Missing members and members of non-objects read as nothing.
    EXPECT_EQ(object.GetInt("w"), std::nullopt);
    auto member = object.Get("v");
    ASSERT_TRUE(member.has_value());
    EXPECT_EQ(member->GetInt("v"), std::nullopt);
    // Reading the value directly has to agree with reading it through its parent.
    EXPECT_EQ(member->AsInt(), c.asInt);
  }
}

// An id that is quoted, written as 305.0 or held in an array instead of an object gives nullopt,
// so a caller has to handle a message without a usable id.
TEST(JsonValue, HostMessageReadsOnlyIntegerIds) {
  EXPECT_EQ(ParseOk(R"({"iMsgId":305,"iPararm1":1})").GetInt("iMsgId"), 305);
  EXPECT_EQ(ParseOk(R"({"iMsgId":"305","iPararm1":1})").GetInt("iMsgId"), std::nullopt);
  EXPECT_EQ(ParseOk(R"({"iMsgId":305.0})").GetInt("iMsgId"), std::nullopt);
  EXPECT_EQ(ParseOk(R"([305])").GetInt("iMsgId"), std::nullopt);
}

TEST(JsonValue, InvalidTextGivesAnErrorNotAValue) {
  // Besides cut-off and malformed texts this has trailing characters after a complete value, a
  // lone surrogate escape, a number beyond the range of double, and a web page where JSON was
  // expected.
  for (const char* text : {"", "{", "{\"a\":}", "[1,2", "{'a':1}", "tru", "{\"a\":1}x", "\"\\ud800\"",
                           "1e400", "<html><body>404</body></html>"}) {
    SCOPED_TRACE(text);
    auto parsed = JsonValue::Parse(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_FALSE(parsed.error().empty());
    // The prefix that nlohmann puts on its exception texts must not show through in the error.
    EXPECT_EQ(parsed.error().find("[json.exception"), std::string::npos) << parsed.error();
  }
  // The text has four characters, so column 5 is the place just past its end, where more was
  // expected.
  EXPECT_NE(JsonValue::Parse("[1,2").error().find("column 5"), std::string::npos);
}

TEST(JsonValue, NestedAccessIterationAndBuilding) {
  JsonValue doc = ParseOk(R"({"z":1,"a":{"list":[3,"x",{"k":true}]},"m":null})");
  EXPECT_EQ(doc.Keys(), (std::vector<std::string>{"z", "a", "m"}));  // document order

  // The object returned by GetObject is a temporary that is gone after this statement, so the list
  // has to stay usable without it.
  auto list = doc.GetObject("a")->GetArray("list");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 3u);
  EXPECT_EQ(list->At(0)->AsInt(), 3);
  EXPECT_EQ(list->At(2)->GetBool("k"), true);
  // Index 3 equals the size. Reading past the end gives nullopt, and so does asking for a member
  // as the wrong container in the next two checks.
  EXPECT_FALSE(list->At(3).has_value());
  EXPECT_FALSE(doc.GetObject("z").has_value());
  EXPECT_FALSE(doc.GetArray("a").has_value());

  std::vector<std::string> seen;
  doc.ForEachMember([&](std::string_view key, const JsonValue& value) {
    seen.push_back(std::string(key) + "=" + value.Dump());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"z=1", R"(a={"list":[3,"x",{"k":true}]})", "m=null"}));

  // A view copied out of a callback is an independent value.
  std::optional<JsonValue> kept;
  list->ForEachElement([&](std::size_t i, const JsonValue& v) {
    if (i == 2) kept = v;
  });
  // Drops the list the element came from before the copy is read.
  list = std::nullopt;
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->Dump(), R"({"k":true})");

  // Starts as null and becomes an object with the first Set. An array is asked for explicitly
  // below.
  JsonValue built;
  EXPECT_TRUE(built.Set("b", 2));
  EXPECT_TRUE(built.Set("a", "text"));
  JsonValue items = JsonValue::Array();
  items.Push(0.5);
  // A float is written with the shortest text that stands for it, so 0.1 and not the longer digits
  // of its value as a double.
  items.Push(0.1f);
  items.Push(false);
  items.Push(nullptr);
  built.Set("items", items);
  EXPECT_EQ(built.Dump(), R"({"b":2,"a":"text","items":[0.5,0.1,false,null]})");
  // Set on a number and Push on an object report false; neither turns the value into another kind.
  EXPECT_FALSE(JsonValue(3).Set("x", 1));
  EXPECT_FALSE(built.Push(1));
  // Integer and floating-point numbers differ even when their values are equal, also deep inside a
  // container. The order of object members, in contrast, is kept for Keys and Dump but does not
  // count in comparisons.
  EXPECT_NE(JsonValue(1), JsonValue(1.0));
  EXPECT_NE(ParseOk(R"({"a":[1]})"), ParseOk(R"({"a":[1.0]})"));
  EXPECT_EQ(ParseOk(R"({"a":1,"b":2})"), ParseOk(R"({"b":2,"a":1})"));

  // Moving leaves null behind, never an unusable value.
  JsonValue moved = std::move(built);
  EXPECT_TRUE(built.IsNull());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(built.Dump(), "null");
  // A value that was moved from can be assigned again and is then as good as new.
  built = moved;
  EXPECT_EQ(ParseOk(built.Dump()), built);
  // Invalid UTF-8 is replaced when written, never an error.
  EXPECT_FALSE(JsonValue(std::string("a\xff")).Dump().empty());
}

// Used both as a single nested record and as the element of a list, so that errors inside either
// can be checked.
struct Item {
  std::string name;
  int count = 0;
  template <class V>
  void Fields(V& v) {
    // The first argument is the key in the text. The member is passed by reference, so one list
    // serves for writing as well as reading.
    v("name", name);
    v("count", count);
  }
  bool operator==(const Item&) const = default;
};

// Has one member of each kind the tests pass through a record: the plain types, a nested record, a
// list of records and a list of integers.
struct Sample {
  int level_num = 0;
  float speed = 0;
  double ratio = 0;
  bool active = false;
  std::string user_uuid;
  Item best;
  std::vector<Item> items;
  std::vector<int> marks;
  template <class V>
  void Fields(V& v) {
    v("level_num", level_num);
    v("speed", speed);
    v("ratio", ratio);
    v("active", active);
    v("user_uuid", user_uuid);
    v("best", best);
    v("items", items);
    v("marks", marks);
  }
  bool operator==(const Sample&) const = default;
};

TEST(JsonRecord, RoundTripKeepsValuesAndFieldOrder) {
  Sample s;
  s.level_num = -7;
  s.speed = 0.1f;
  // Has no short decimal form, so the exact comparison below holds only if the text carries enough
  // digits. This is also why the check on the text stops right before this value.
  s.ratio = 1.0 / 3.0;
  s.active = true;
  s.user_uuid = "aZ09\"\\\n中文";
  s.best = {"wing", 3};
  s.items = {{"a", 1}, {"b", 2147483647}};
  s.marks = {1, 2, 3};

  std::string text = eng::ToJson(s);
  EXPECT_EQ(text.find(R"({"level_num":-7,"speed":0.1,"ratio":)"), 0u) << text;
  Sample back;
  auto status = eng::FromJson(text, back);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(back, s);
}

struct BehaviorData {
  int level_num = 0;
  int video_num = 0;
  int screen_num = 0;
  int click_num = 0;
  template <class V>
  void Fields(V& v) {
    v("level_num", level_num);
    v("video_num", video_num);
    v("screen_num", screen_num);
    v("click_num", click_num);
  }
};

TEST(JsonRecord, CountersRecordWrittenInFieldOrderAndMissingKeepsValue) {
  BehaviorData d;
  d.video_num = 2;
  EXPECT_EQ(eng::ToJson(d), R"({"level_num":0,"video_num":2,"screen_num":0,"click_num":0})");

  BehaviorData read;
  // Keep leaves members without a key at their present value. The unknown key "extra" is ignored.
  ASSERT_TRUE(eng::FromJson(R"({"video_num":4,"extra":"x"})", read, JsonMissing::Keep));
  EXPECT_EQ(read.video_num, 4);
  EXPECT_EQ(read.level_num, 0);
  // Without Keep, a single missing member is enough to refuse the text.
  EXPECT_FALSE(eng::FromJson(R"({"video_num":4})", read));
}

TEST(JsonRecord, ErrorsNameTheFieldAndLeaveTheRecordUnchanged) {
  const std::string good = eng::ToJson(Sample{});
  struct Case {
    std::string text;
    std::string error;
  };
  // Swaps the first occurrence of a fragment in the valid text, so each such case has one fault.
  // The fragment must match the written form exactly, such as 0.0 for a float; if it is not found,
  // replace throws.
  auto with = [&](std::string_view from, std::string_view to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Nested faults are named by path, with dots for members and indices from 0: a bad name in the
  // second element is items[1].name.
  const Case cases[] = {
      {with(R"("level_num":0)", R"("level_num":"12")"), R"(field "level_num" must be a 32-bit integer, not "12")"},
      {with(R"("level_num":0)", R"("level_num":1.0)"), R"(field "level_num" must be a 32-bit integer, not 1.0)"},
      {with(R"("level_num":0)", R"("level_num":3000000000)"), R"(field "level_num" must be a 32-bit integer)"},
      {with(R"("level_num":0,)", ""), R"(missing field "level_num")"},
      {with(R"("active":false)", R"("active":0)"), R"(field "active" must be a boolean, not 0)"},
      {with(R"("user_uuid":"")", R"("user_uuid":5)"), R"(field "user_uuid" must be a string, not 5)"},
      {with(R"("speed":0.0)", R"("speed":1e300)"), R"(field "speed" must be a number in float range)"},
      {with(R"("ratio":0.0)", R"("ratio":null)"), R"(field "ratio" must be a number, not null)"},
      {with(R"("best":{"name":"","count":0})", R"("best":{"name":""})"), R"(missing field "best.count")"},
      {with(R"("items":[])", R"("items":[{"name":"a","count":1},{"name":7,"count":1}])"),
       R"(field "items[1].name" must be a string, not 7)"},
      {with(R"("marks":[])", R"("marks":{})"), R"(field "marks" must be an array, not an object)"},
      {"[1]", "not a JSON object: an array"},
      {"{", "parse error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Sample s;
    // Values that differ from the defaults, so that a record that was reset can be told from one
    // left alone.
    s.level_num = 42;
    s.items = {{"keep", 1}};
    auto status = eng::FromJson(c.text, s);
    EXPECT_FALSE(status);
    EXPECT_NE(status.error().find(c.error), std::string::npos) << status.error();
    EXPECT_EQ(s.level_num, 42);
    // Matters most for the items case: its first element is valid and only the second is refused,
    // yet the old list must still be there and not the half that was read.
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].name, "keep");
  }
}

}  // namespace
