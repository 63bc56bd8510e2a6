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

// The shortest text of these two lies so near the midpoint to a neighbour that, read as a double
// and rounded again to float, it gave the neighbour.
TEST(JsonLimits, FloatsWhoseShortestTextRoundsTwiceComeBack) {
  for (const float value : {0x1.5c87fap-84f, -0x1.5c87fap-84f}) {
    SCOPED_TRACE(value);
    Floats in;
    in.f = value;
    in.list = {value, -value};
    const std::string text = eng::ToJson(in);
    Floats out;
    ASSERT_TRUE(eng::FromJson(text, out)) << text;
    EXPECT_TRUE(SameBits(out.f, value)) << text;
    ASSERT_EQ(out.list.size(), 2u);
    EXPECT_TRUE(SameBits(out.list[0], value)) << text;
    EXPECT_TRUE(SameBits(out.list[1], -value)) << text;
    EXPECT_EQ(eng::ToJson(out), text);
  }
  // Other floats keep their shortest text.
  EXPECT_EQ(JsonValue(0.1f).Dump(), "0.1");
  EXPECT_EQ(JsonValue(1.5f).Dump(), "1.5");
}

// Written and read back as float record fields are: the double of the text, rounded to float.
float ThroughText(float value) {
  const eng::JsonParse parsed = JsonValue::Parse(JsonValue(value).Dump());
  return parsed ? static_cast<float>(parsed.value().AsDouble().value_or(0.0)) : 0.0f;
}

TEST(JsonLimits, FloatsAroundTheHardOnesAndAcrossEveryExponentComeBack) {
  std::vector<float> values;
  for (const float centre : {0x1.5c87fap-84f, -0x1.5c87fap-84f}) {
    float f = centre;
    for (int i = 0; i < 20000; ++i) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    for (int i = 0; i <= 40000; ++i, f = std::nextafter(f, std::numeric_limits<float>::infinity())) values.push_back(f);
  }
  // Every 65537th bit pattern of the finite floats, both signs.
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 65537u) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      float f;
      const std::uint32_t pattern = bits | sign;
      std::memcpy(&f, &pattern, sizeof f);
      values.push_back(f);
    }
  }
  int wrong = 0;
  for (const float value : values) {
    if (SameBits(ThroughText(value), value)) continue;
    if (++wrong <= 5) ADD_FAILURE() << std::hexfloat << value << " came back as " << ThroughText(value);
  }
  EXPECT_EQ(wrong, 0) << "of " << values.size();
}

}  // namespace
