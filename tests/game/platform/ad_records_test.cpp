// The advertising configuration records and their two data assets, read from JSON files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/native_type.hpp"
#include "game/ads/selected_dates_script_object.hpp"
#include "tests/game/platform/platform_test_util.hpp"

namespace {

using namespace ORV::ADFrame;
using eng::LogLevel;
using nlohmann::json;

// A missing or malformed file makes the parser throw, so the calling test fails at once instead of
// going on with an empty document.
json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

TEST(AdRecords, FreshRecordsHaveTheirDefaults) {
  const AdParam p;
  EXPECT_EQ(p.platform, Platform::VivoRpk);
  EXPECT_EQ(p.ADLimitType, ADLimitType::正常屏蔽);
  EXPECT_EQ(p.PackType, PackType::正常包);
  EXPECT_TRUE(p.BlackWhiteOpen);
  EXPECT_TRUE(p.HasTreasure);
  EXPECT_FALSE(p.LimitLocationOpen);
  EXPECT_EQ(p.LimitLocationType, ADLocalEnum::少量地区屏蔽);
  EXPECT_FALSE(p.LimitWorkingTimeOpen);
  EXPECT_EQ(p.limitStrategy.start, time_h_m(7, 0));
  EXPECT_EQ(p.limitStrategy.end, time_h_m(19, 0));
  for (const SerializableDateTime& d : {p.limitTime, p.limitTime_treasure}) {
    EXPECT_EQ(d, SerializableDateTime(1, 1, 1));
    EXPECT_EQ(d.hour + d.minute + d.second, 0);
  }
  for (const auto* ids : {&p.BannerIDS, &p.NativeIDS, &p.RewardVideoIDS}) EXPECT_EQ(*ids, std::vector<std::string>{""});
  EXPECT_EQ(p.PuryingPackName, "com.vantor.glider.huawei");
  EXPECT_EQ(p.PuryingAppID, "C555012345");
  EXPECT_EQ(p.startAllData.age, Age::Age_12);
  EXPECT_EQ(time_h_m(), time_h_m(0, 0));
}

// Two names for one number can't be told apart once stored, so printing settles on one of them:
// Platform::Rpk comes out as "XiaomiRpk".
TEST(AdRecords, AliasedEnumeratorsAreOneValueAndPrintTheFirstName) {
  EXPECT_EQ(NativeType::Pause, NativeType::Other);
  EXPECT_EQ(Platform::Rpk, Platform::XiaomiRpk);
  EXPECT_EQ(Platform::HuaweiRPK, Platform::HuaweiRpkTest);
  EXPECT_EQ(ToString(NativeType::Pause), "Other");
  EXPECT_EQ(ToString(NativeType::Result), "Result");
  EXPECT_EQ(ToString(Platform::Rpk), "XiaomiRpk");
  EXPECT_EQ(ToString(Platform::HuaweiRPK), "HuaweiRpkTest");
  // No enumerator has the value 9, so the number itself is printed.
  EXPECT_EQ(ToString(static_cast<Platform>(9)), "9");
  EXPECT_EQ(ToString(ADLimitType::WMOppo开关屏蔽), "WMOppo开关屏蔽");
}

TEST(AdRecords, AddDateWritesTheDayAsText) {
  SelectedDatesScriptObject dates;
  dates.AddDate(SerializableDateTime(2024, 3, 5), 2);
  ASSERT_EQ(dates.GetSelectedDates().size(), 1u);
  const DateInfo& info = dates.GetSelectedDates()[0];
  EXPECT_EQ(info.GetDateString(), "2024-03-05");
  EXPECT_EQ(info.date, SerializableDateTime(2024, 3, 5));
  EXPECT_EQ(info.type, 2);
  // Addresses are compared because equal contents would also pass for a copy.
  EXPECT_EQ(&dates.GetSelectedDates(), &dates.selectedDates) << "the list itself, not a copy";

  // The setter takes a date but rewrites only the text. Year 987 is padded to four digits, giving
  // "0987-12-31", while the date field keeps 2024-03-05.
  DateInfo other = info;
  other.SetDateFromString(SerializableDateTime(987, 12, 31));
  EXPECT_EQ(other.dateTime, "0987-12-31");
  EXPECT_EQ(other.date, SerializableDateTime(2024, 3, 5)) << "the date field stays";
}

class AdAssets : public platformtest::PlatformTest {};

TEST_F(AdAssets, DateTimesConvertAndInvalidOnesAreLogged) {
  // 2024 is a leap year, so March 5 is day 31 + 29 + 5 = 65, counted from 1.
  const eng::LocalDateTime t = SerializableDateTime(2024, 3, 5).ToDateTime();
  EXPECT_EQ(t.weekday, 2);  // a Tuesday
  EXPECT_EQ(t.dayOfYear, 65);
  eng::LocalDateTime now;
  now.year = 2025, now.month = 7, now.day = 9, now.hour = 13, now.minute = 4, now.second = 59;
  const SerializableDateTime copy(now);
  // Folding the time into seconds of the day, here 47099, checks hour, minute and second in one
  // comparison.
  EXPECT_EQ(copy.hour * 3600 + copy.minute * 60 + copy.second, 13 * 3600 + 4 * 60 + 59);

  // 2023 has no February 29. The conversion still returns a value, in January of year 1, and logs
  // one error with the numbers unpadded.
  const eng::LocalDateTime bad = SerializableDateTime(2023, 2, 29).ToDateTime();
  EXPECT_EQ(bad.year, 1);
  EXPECT_EQ(bad.month, 1);
  EXPECT_EQ(log().Count(LogLevel::Error, "SerializableDateTime 2023-2-29 0:0:0 is not a valid date and time"), 1);
}

TEST_F(AdAssets, TheShippedAssetsLoadByTheirResourceNames) {
  const auto* params = eng::Resources::Load<AdParamScriptObject>("广告参数SO");
  ASSERT_NE(params, nullptr);
  const AdParam* first = params->GetAdParam(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->platform, Platform::HuaweiApk);
  EXPECT_FALSE(first->startAllData.company.empty());
  EXPECT_FALSE(first->BannerIDS.empty());
  const auto* dates = eng::Resources::Load<SelectedDatesScriptObject>("特殊屏蔽SO");
  ASSERT_NE(dates, nullptr);
  // Each day is stored twice, as text and as a date, and nothing but this check ties the two
  // together here.
  for (const DateInfo& d : dates->GetSelectedDates()) EXPECT_EQ(d.dateTime, d.date.DateString());
  // This comes before the lookups below, since an index out of range logs an error of its own.
  EXPECT_TRUE(log().texts(LogLevel::Error).empty());

  // The single record has index 0, so 1 is the first index past the end. Both bad indexes give
  // null.
  EXPECT_EQ(params->GetAdParam(1), nullptr);
  EXPECT_EQ(params->GetAdParam(-1), nullptr);
  EXPECT_EQ(log().Count(LogLevel::Error, "ad parameter record 1 does not exist (the asset holds 1)"), 1);
}

// A broken copy of a shipped asset: the error names the file and the field, and nothing loads.
struct Broken {
  // This becomes the end of the test's name, so it must be made of letters, digits or underscores
  // and be unique in the table.
  const char* what;
  const char* asset;  // "广告参数SO" or "特殊屏蔽SO"
  // Edits the parsed document in place. A null function selects text that breaks off in the middle
  // of the list instead.
  std::function<void(json&)> change;
  const char* error;  // after "<file>: "
};
// GoogleTest calls this to show the parameter; without it a failure would print the struct's raw
// bytes.
void PrintTo(const Broken& c, std::ostream* out) { *out << c.what; }

class BrokenAssets : public AdAssets, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenAssets, AreRefusedWithTheFileAndTheField) {
  const Broken& c = GetParam();
  namespace fs = std::filesystem;
  // The broken copy goes under the test's own data folder, so the shipped asset is only read.
  const fs::path folder = fs::path(dataDir()) / "assets";
  fs::create_directories(folder);
  const fs::path file = folder / (std::string(c.asset) + ".json");
  // Starting from the shipped asset, which loads without errors, leaves the one edit as the only
  // cause of the refusal.
  json doc = ReadJson(std::string(GLIDER_SOURCE_DIR) + "/assets/" + c.asset + ".json");
  std::string text;
  if (c.change) {
    c.change(doc);
    text = doc.dump(2);
  } else {
    text = "{\"type\": \"AdParamScriptObject\", \"adParams\": [";  // cut short
  }
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // Load reads it.
  std::ofstream(file) << text;
  eng::Resources::SetAssetFolder(folder.string());

  const bool params = std::string(c.asset) == "广告参数SO";
  const eng::DataAsset* loaded = params ? static_cast<const eng::DataAsset*>(eng::Resources::Load<AdParamScriptObject>(c.asset))
                                        : eng::Resources::Load<SelectedDatesScriptObject>(c.asset);
  EXPECT_EQ(loaded, nullptr);
  // The whole list is compared, so a second error fails the test as much as a wrong one.
  EXPECT_EQ(log().texts(LogLevel::Error), std::vector<std::string>{file.string() + ": " + c.error});
}

// Fields are named by their full path, with list indexes, as in
// adParams[0].limitStrategy.end.hour. UnknownField adds a misspelled key beside the correct one,
// so the complaint is about the extra key and not about a missing field. NoSuchDay sets month 2
// and day 30, a date that exists in no year, and the error lands on the day. Enumerations are
// accepted by name only, and the names offered for platform include the aliases Rpk and HuaweiRPK.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAssets,
    ::testing::Values(
        Broken{"NotJson", "广告参数SO", nullptr, "not valid JSON"},
        Broken{"MissingField", "广告参数SO", [](json& d) { d["adParams"][0].erase("HasTreasure"); },
               "field 'adParams[0].HasTreasure' is missing"},
        Broken{"MistypedBool", "广告参数SO", [](json& d) { d["adParams"][0]["BlackWhiteOpen"] = "yes"; },
               "field 'adParams[0].BlackWhiteOpen' must be true or false"},
        Broken{"UnknownField", "广告参数SO", [](json& d) { d["adParams"][0]["LimitLocationOpn"] = true; },
               "field 'adParams[0].LimitLocationOpn' is not a known field"},
        Broken{"UnknownPlatform", "广告参数SO", [](json& d) { d["adParams"][0]["platform"] = "Huawei"; },
               "field 'adParams[0].platform' must be one of VivoRpk, VivoApk, OppoRpk, OppoApk, HuaweiRpk, "
               "HuaweiRpkTest, HuaweiApk, XiaomiRpk, XiaomiApk, Android, Rpk, HuaweiRPK, not \"Huawei\""},
        Broken{"EnumAsNumber", "广告参数SO", [](json& d) { d["adParams"][0]["ADLimitType"] = 1; },
               "field 'adParams[0].ADLimitType' must be a string"},
        Broken{"NestedAge", "广告参数SO", [](json& d) { d["adParams"][0]["startAllData"]["age"] = "Age_18"; },
               "field 'adParams[0].startAllData.age' must be one of Age_8, Age_12, Age_16, not \"Age_18\""},
        Broken{"NoSuchDay", "广告参数SO", [](json& d) { d["adParams"][0]["limitTime"]["month"] = 2, d["adParams"][0]["limitTime"]["day"] = 30; },
               "field 'adParams[0].limitTime.day' with year and month must form a calendar date (years 1 to 9999)"},
        Broken{"HourOutOfDay", "广告参数SO", [](json& d) { d["adParams"][0]["limitStrategy"]["end"]["hour"] = 24; },
               "field 'adParams[0].limitStrategy.end.hour' must be 0 to 23"},
        Broken{"IdsNotStrings", "广告参数SO", [](json& d) { d["adParams"][0]["NativeIDS"] = json::array({1, 2}); },
               "field 'adParams[0].NativeIDS' must be a list of strings"},
        Broken{"NoRecord", "广告参数SO", [](json& d) { d["adParams"] = json::array(); },
               "field 'adParams' must hold at least one record"},
        Broken{"WrongType", "广告参数SO", [](json& d) { d["type"] = "SelectedDatesScriptObject"; },
               "field 'type' must be \"AdParamScriptObject\""},
        Broken{"DateTypeAsText", "特殊屏蔽SO", [](json& d) { d["selectedDates"][0]["type"] = "2"; },
               "field 'selectedDates[0].type' must be an integer"},
        Broken{"DateWithFraction", "特殊屏蔽SO", [](json& d) { d["selectedDates"][0]["date"]["year"] = 2024.5; },
               "field 'selectedDates[0].date.year' must be an integer"},
        Broken{"DatesNotAList", "特殊屏蔽SO", [](json& d) { d["selectedDates"] = json::object(); },
               "field 'selectedDates' must be a list"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.what); });

}  // namespace
