// Data asset files read through the engine's JSON reader: what it refuses (text after a NUL byte,
// deep nesting, numbers beyond a double) is "not valid JSON", and a number no float holds is named.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/resources.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using namespace std::string_literals;

class Tuning final : public eng::DataAsset {
 public:
  int level = 0;
  float speed = 0;
  std::vector<float> marks;
  std::vector<std::string> names;
  std::vector<int> steps;
  // The names asked for here are the only field list the class gives. A key in the file that is
  // not among them is an error, both at the top level and inside a steps item; "type" is accepted
  // without being asked for.
  void Read(eng::AssetReader& r) override {
    r.Int("level", level);
    r.Float("speed", speed);
    r.FloatList("marks", marks);
    r.StringList("names", names);
    // The lambda runs once per list item with a reader for that item, so an error inside it can
    // carry a path such as steps[1].x.
    r.List("steps", [&](eng::AssetReader& item) {
      int at = 0;
      item.Int("at", at);
      steps.push_back(at);
    });
  }
};

class DataAssetFile : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    eng::Resources::SetAssetFolder(dataDir());
    eng::Resources::RegisterAssetType<Tuning>("Tuning");
  }
  const Tuning* Load(const std::string& text) {
    std::ofstream(dataDir() + "/tuning.json", std::ios::binary) << text;
    // Without the unload, Load could hand back the asset of an earlier call instead of reading the
    // text just written. Clearing the log leaves only this load's messages for the caller to
    // compare.
    eng::Resources::Unload("tuning");
    log().Clear();
    return eng::Resources::Load<Tuning>("tuning");
  }
  std::string file() const { return dataDir() + "/tuning.json"; }
};

const std::string kGood =
    R"({"type": "Tuning", "level": 3, "speed": 2.5, "marks": [1, 0.1], "names": ["a", "无"], "steps": [{"at": 1}, {"at": 2}]})";

TEST_F(DataAssetFile, AGoodFileLoadsEveryField) {
  const Tuning* t = Load(kGood);
  ASSERT_NE(t, nullptr) << (log().lines().empty() ? "" : log().lines()[0].text);
  EXPECT_EQ(t->level, 3);
  EXPECT_EQ(t->speed, 2.5f);
  // 0.1 has no exact binary form, so the value read must round to the same float as the literal
  // 0.1f.
  EXPECT_EQ(t->marks, (std::vector<float>{1.0f, 0.1f}));
  EXPECT_EQ(t->names, (std::vector<std::string>{"a", "无"}));
  EXPECT_EQ(t->steps, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(DataAssetFile, WhatTheReaderRefusesOrNoFieldHoldsIsAnError) {
  struct Case {
    std::string text;
    std::string error;  // after "<file>: "
  };
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Each text has one fault, and the message shows which stage refuses it. 1e400 exceeds a double
  // and fails in the parser, while 1e39 fits a double but not a float (about 3.4e38 at most), so
  // the field is named. 3.0 is no integer despite its whole value, and list positions count from
  // 0.
  const Case cases[] = {
      {kGood + "\0garbage"s, "not valid JSON"},
      {kGood + "\n\0"s, "not valid JSON"},
      {R"({"type": "Tuning", "level": 3, "speed": )" + deep + "}", "not valid JSON"},
      {R"({"type": "Tuning", "level": 3, "speed": 1e400})", "not valid JSON"},
      {R"({"type": "Tuning", "level": 3, "speed": 1e39, "marks": [], "names": [], "steps": []})",
       "field 'speed' must be a number in float range"},
      {R"({"type": "Tuning", "level": 3, "speed": 1, "marks": [1, -1e300], "names": [], "steps": []})",
       "field 'marks' must be a list of numbers in float range"},
      {R"({"type": "Tuning", "level": 3, "speed": 1, "marks": [1, "2"], "names": [], "steps": []})",
       "field 'marks' must be a list of numbers"},
      {R"({"type": "Tuning", "level": 3.0, "speed": 1, "marks": [], "names": [], "steps": []})",
       "field 'level' must be an integer"},
      {R"({"type": "Tuning", "level": 3, "speed": 1, "marks": [], "names": [], "steps": [{"at": 1}, {"at": 1, "x": 0}]})",
       "field 'steps[1].x' is not a known field"},
      {R"({"type": "Tuning", "level": 3, "speed": 1, "marks": [], "names": [], "steps": [], "extra": 1})",
       "field 'extra' is not a known field"},
  };
  for (const Case& c : cases) {
    // The cut keeps the trace short for the 200,000-bracket case, and PrintToString escapes
    // control characters and NUL bytes.
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 100)));
    EXPECT_EQ(Load(c.text), nullptr);
    // Comparing with a one-element list also fails if a single fault is reported twice.
    EXPECT_EQ(log().texts(eng::LogLevel::Error), std::vector<std::string>{file() + ": " + c.error});
  }
}

}  // namespace
