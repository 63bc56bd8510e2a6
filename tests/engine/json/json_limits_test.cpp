// Hostile shapes: deep nesting, large objects, repeated keys, floats at their limits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/json/json.hpp"

namespace {

using eng::JsonValue;

std::string Nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonLimits, NestingBeyondTheLimitIsRefusedWithAClearError) {
  struct Case {
    std::string text;
    bool ok;
  };
  std::string deepObject;
  for (int i = 0; i < JsonValue::kMaxDepth; ++i) deepObject += "{\"a\":";
  deepObject += "1" + std::string(JsonValue::kMaxDepth, '}');
  const Case cases[] = {
      {Nested(JsonValue::kMaxDepth), true},
      {deepObject, true},
      {Nested(JsonValue::kMaxDepth + 1), false},
      {"{\"x\":" + deepObject + "}", false},
      // A deep member followed by another member: the shape that crashed the remote switch.
      {"{\"hw\":" + Nested(50000) + ",\"oppo\":true}", false},
      {Nested(70000), false},
      // Unclosed: refused at the limit before the end of the text is reached.
      {std::string(200000, '['), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    eng::JsonParse parsed = JsonValue::Parse(c.text);
    EXPECT_EQ(parsed.ok(), c.ok) << parsed.error();
    if (c.ok) {
      EXPECT_EQ(JsonValue::Parse(parsed.value().Dump()).value(), parsed.value());
    } else {
      EXPECT_EQ(parsed.error(), "nesting deeper than 64 levels");
    }
  }
}

TEST(JsonLimits, BuildingCannotNestBeyondTheLimit) {
  JsonValue value = JsonValue::Array();  // depth 1
  for (int depth = 2; depth <= JsonValue::kMaxDepth; ++depth) {
    JsonValue outer = JsonValue::Array();
    ASSERT_TRUE(outer.Push(std::move(value))) << depth;
    value = std::move(outer);
  }
  EXPECT_EQ(value.Dump(), Nested(JsonValue::kMaxDepth));
  JsonValue tooDeep;
  EXPECT_FALSE(tooDeep.Push(value));
  EXPECT_FALSE(tooDeep.Set("k", value));
  EXPECT_TRUE(tooDeep.IsNull());
  // Copies and comparisons of the deepest allowed value work.
  JsonValue copy = value;
  EXPECT_EQ(copy, value);
}

TEST(JsonLimits, LargeObjectsKeepOrderAndRepeatedKeysKeepTheLastValueInTheFirstPlace) {
  std::string text = "{";
  constexpr int kKeys = 100000;
  for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k5\":\"last\",\"end\":[{\"a\":1,\"a\":2}]}";
  eng::JsonParse parsed = JsonValue::Parse(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const JsonValue& v = parsed.value();
  EXPECT_EQ(v.size(), static_cast<std::size_t>(kKeys + 1));
  std::vector<std::string> keys = v.Keys();
  EXPECT_EQ(keys[0], "k0");
  EXPECT_EQ(keys[5], "k5");
  EXPECT_EQ(keys[kKeys - 1], "k" + std::to_string(kKeys - 1));
  EXPECT_EQ(keys.back(), "end");
  EXPECT_EQ(v.GetString("k5"), "last");
  EXPECT_EQ(v.GetInt("k99999"), 99999);
  EXPECT_EQ(v.GetArray("end")->Dump(), R"([{"a":2}])");
  // Small objects take the same path.
  EXPECT_EQ(JsonValue::Parse(R"({"b":1,"a":2,"b":3})").value().Dump(), R"({"b":3,"a":2})");
}

struct Floats {
  float f = 0;
  double d = 0;
  std::vector<float> list;
  template <class V>
  void Fields(V& v) {
    v("f", f);
    v("d", d);
    v("list", list);
  }
};

bool SameBits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(JsonLimits, FloatFieldsRoundTripAtTheirLimits) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float values[] = {FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, std::numeric_limits<float>::denorm_min(),
                          std::nextafter(FLT_MAX, 0.0f), 0.1f, -0.0f, kInf, -kInf,
                          std::numeric_limits<float>::quiet_NaN()};
  for (float value : values) {
    SCOPED_TRACE(value);
    Floats in;
    in.f = value;
    in.d = static_cast<double>(value);
    in.list = {value, 1.0f};
    const std::string text = eng::ToJson(in);
    Floats out;
    eng::JsonStatus status = eng::FromJson(text, out);
    ASSERT_TRUE(status) << text << ": " << status.error();
    EXPECT_TRUE(SameBits(out.f, value)) << text;
    EXPECT_TRUE(SameBits(static_cast<float>(out.d), value)) << text;
    ASSERT_EQ(out.list.size(), 2u);
    EXPECT_TRUE(SameBits(out.list[0], value)) << text;
    // And what was read is written the same way again.
    EXPECT_EQ(eng::ToJson(out), text);
  }
  EXPECT_EQ(eng::ToJson(Floats{FLT_MAX, -std::numeric_limits<double>::infinity(), {}}),
            R"({"f":3.4028235e+38,"d":"-Infinity","list":[]})");
}

TEST(JsonLimits, FloatFieldsRefuseWhatNoFloatHolds) {
  const char* texts[] = {
      R"({"f":3.4028236e+38,"d":0,"list":[]})",  // rounds to infinity
      R"({"f":1e300,"d":0,"list":[]})",
      R"({"f":"infinity","d":0,"list":[]})",
      R"({"f":null,"d":0,"list":[]})",
      R"({"f":0,"d":"Inf","list":[]})",
  };
  for (const char* text : texts) {
    Floats out;
    EXPECT_FALSE(eng::FromJson(text, out)) << text;
  }
}

}  // namespace
