// The upgrade tracks: cost tables (lookup, labels, strict loading, the designers' CSV import), the
// flight reward in single precision, the income store, and the upgrade buttons of the real upgrade
// window in both modes, with the video answered in and after the play scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/economy/data_mgr.hpp"
#include "game/economy/data_so.hpp"
#include "game/economy/flight_reward.hpp"
#include "game/economy/in_come_text.hpp"
#include "game/economy/number_format.hpp"
#include "game/economy/upgrade_btn.hpp"
#include "game/content/cycle_content.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/slingshot_mgr.hpp"
#include "tests/game/screens/cycle_fixture.hpp"
#include "tools/cost_tables/csv.hpp"

namespace {

using cycle_testing::CycleTest;

// Row i has key "Level<i>", effect i and cost 100 * i, so a price tells which row it came from.
Data_SO Table(int rows) {
  Data_SO t;
  for (int i = 0; i < rows; ++i) t.data.push_back({"Level" + std::to_string(i), i, 100 * i});
  return t;
}

// Binary mode keeps line ends as they are on disk, which the exact comparison with ToJson needs. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rows run from 0 to 20. Levels 21 and 25 are held at row 20 and cost 2000; level -3 is held at
// row 0 and costs 0.
TEST(CostTable, LookupClampsToTheTableAndAnEmptyTableHasNoPrice) {
  const Data_SO t = Table(21);
  struct Case {
    int level;
    int cost;
  } cases[] = {{1, 100}, {20, 2000}, {21, 2000}, {25, 2000}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) EXPECT_EQ(t.CostAt(c.level), c.cost) << "level " << c.level;
  // No value, not 0: a price of 0 would mean a free upgrade.
  EXPECT_FALSE(Data_SO().CostAt(1).has_value());
}

// The unit is chosen before rounding: 9999 is below 10000, so it becomes 9.999千 and shows as
// 10.0千, not 1.0万. In the same way 99950 is 9.995万 and shows as 10.0万.
TEST(CostTable, PriceLabelsRoundHalvesAwayFromZero) {
  const std::pair<int, const char*> cases[] = {{999, "999"},       {1000, "1.0千"},  {12345, "1.2万"}, {9999, "10.0千"},
                                               {10000, "1.0万"},   {1250, "1.3千"},  {12500, "1.3万"}, {0, "0"},
                                               {1050, "1.1千"},    {99950, "10.0万"}};
  for (const auto& [price, label] : cases) EXPECT_EQ(economy::PriceLabel(price), label) << price;
  EXPECT_EQ(economy::FormatFixed(87.5, 2), "87.50");
  // 0.125 and -1.25 are exact in binary, so they are true halves and show the rounding direction
  // on both sides of zero.
  EXPECT_EQ(economy::FormatFixed(0.125, 2), "0.13");
  EXPECT_EQ(economy::FormatFixed(-1.25, 1), "-1.3");
  // The shortest text that reads back as the same float. Widened to double, 1.1f would print as
  // 1.10000002 at eight decimals.
  EXPECT_EQ(economy::ShortestFloat(1.1f), "1.1");
  EXPECT_EQ(economy::ShortestFloat(11.0f), "11");
}

// The import replaces the old rows instead of adding to them. Spaces are removed from a key and
// letters raised, then "Level" is put in front: "a b" becomes LevelAB. Numbers may have leading
// spaces or a plus sign.
TEST(CostTable, ImportedRowsTakeTheirKeysWithoutSpacesInUpperCase) {
  Data_SO t = Table(2);
  bool ok = false;
  t.AddData({{{"key", " 3 "}, {"Effect", "7"}, {"Cost", " 250"}}, {{"key", "a b"}, {"Effect", "-1"}, {"Cost", "+40"}}}, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(t.data.size(), 2u);
  EXPECT_EQ(t.data[0].Key, "Level3");
  EXPECT_EQ(t.data[0].Effect, 7);
  EXPECT_EQ(t.data[0].Cost, 250);
  EXPECT_EQ(t.data[1].Key, "LevelAB");
  EXPECT_EQ(t.data[1].Cost, 40);

  // A cost that is no whole number: refused, the table as it was.
  t.AddData({{{"key", "1"}, {"Effect", "1"}, {"Cost", "12.5"}}}, ok);
  // ok still held true from the first import, so the refusal has to write it.
  EXPECT_FALSE(ok);
  EXPECT_EQ(t.data.size(), 2u);
}

// The asset types are registered before each test, as Load needs them to read a table. The asset
// folders and loaded assets are static in eng::Resources, so they are reset before the base
// fixture ends.
class CostAssetTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    RegisterEconomyAssetTypes();
  }
  void TearDown() override {
    eng::Resources::Reset();
    WorldTest::TearDown();
  }
};

TEST_F(CostAssetTest, TheThreeTablesLoadAndMatchTheirDesignersCsv) {
  // Reads the game's own assets in the source tree, not test data, so editing a table or its CSV
  // can fail this test.
  const std::filesystem::path folder = std::filesystem::path(GLIDER_SOURCE_DIR) / "assets";
  eng::Resources::SetAssetFolder(folder.string());
  for (const char* path : {Data_SO::kSlingShotPath, Data_SO::kEnginePath, Data_SO::kIncomePath}) {
    const Data_SO* table = eng::Resources::Load<Data_SO>(path);
    ASSERT_NE(table, nullptr) << path;
    // Rows for levels 0 to 60. Fatal, because rows are indexed below.
    ASSERT_EQ(table->data.size(), 61u) << path;
    // Starts at 2, so the first pair compared is rows 1 and 2; row 0 takes no part in the rising
    // order.
    for (std::size_t i = 2; i < table->data.size(); ++i) EXPECT_GT(table->data[i].Cost, table->data[i - 1].Cost) << path;
    // The first-run 1000 coins buy two or three first upgrades.
    EXPECT_LE(*table->CostAt(1), 500) << path;
    EXPECT_GE(*table->CostAt(1), 250) << path;

    // The asset is what the import tool makes of the CSV beside it.
    const cost_tables::CsvRead csv = cost_tables::ReadCsv(ReadFile(folder / (std::string(path) + ".csv")));
    ASSERT_EQ(csv.error, "") << path;
    Data_SO imported;
    bool ok = false;
    imported.AddData(csv.rows, ok);
    ASSERT_TRUE(ok) << path;
    // Compared as text, so the asset must match the output of ToJson to the byte, spacing and line
    // ends included.
    EXPECT_EQ(imported.ToJson(), ReadFile(folder / (std::string(path) + ".json"))) << path << ": run glider_cost_import";
  }
  EXPECT_EQ(log().texts(eng::LogLevel::Error), std::vector<std::string>{});
}

// A variant asset folder holds only the advert records it changes: the cost tables (and anything
// else it lacks) come from the game's own folder, while its own records win.
TEST_F(CostAssetTest, AVariantFolderTakesWhatItLacksFromTheGamesAssets) {
  const std::filesystem::path source(GLIDER_SOURCE_DIR);
  eng::Resources::SetAssetFolder((source / "asset-variants" / "kx").string());
  eng::Resources::SetFallbackAssetFolder((source / "assets").string());
  const Data_SO* table = eng::Resources::Load<Data_SO>(Data_SO::kSlingShotPath);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->data.size(), 61u);
  // Listing a folder takes in the second asset folder too, not only single loads.
  EXPECT_EQ(eng::Resources::LoadAll<Data_SO>("Data").size(), 3u);

  // Without the second folder the variant alone has no tables.
  eng::Resources::Unload(Data_SO::kSlingShotPath);
  eng::Resources::SetFallbackAssetFolder("");
  // The Unload above has to come first, so that this Load looks for the file again instead of
  // returning the table already held.
  EXPECT_EQ(eng::Resources::Load<Data_SO>(Data_SO::kSlingShotPath), nullptr);
}

TEST_F(CostAssetTest, BadTablesAreRefusedNamingTheFileAndTheField) {
  const std::string dir = dataDir() + "/assets";
  std::filesystem::create_directories(dir + "/Data");
  eng::Resources::SetAssetFolder(dir);
  // The name is also the file's name, and the first error must contain both it and the field. In
  // Order the second row is Level2 where Level1 is due, so the key itself is at fault.
  struct Case {
    const char* name;
    const char* body;
    const char* field;
  } cases[] = {
      {"Order", R"({"data": [{"Key": "Level0", "Effect": 0, "Cost": 1}, {"Key": "Level2", "Effect": 0, "Cost": 1}]})", "Key"},
      {"Negative", R"({"data": [{"Key": "Level0", "Effect": 0, "Cost": -5}]})", "Cost"},
      {"Missing", R"({"data": [{"Key": "Level0", "Effect": 0}]})", "Cost"},
      {"Mistyped", R"({"data": [{"Key": "Level0", "Effect": "1", "Cost": 1}]})", "Effect"},
      {"Unknown", R"({"data": [{"Key": "Level0", "Effect": 0, "Cost": 1, "Price": 2}]})", "Price"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir + "/Data/" + c.name + ".json") << c.body;
    // Cleared so that the first error found below belongs to this file.
    log().Clear();
    EXPECT_EQ(eng::Resources::Load<Data_SO>(std::string("Data/") + c.name), nullptr) << c.name;
    const std::vector<std::string> errors = log().texts(eng::LogLevel::Error);
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_NE(errors.front().find(c.name), std::string::npos) << errors.front();
    EXPECT_NE(errors.front().find(c.field), std::string::npos) << errors.front();
  }
  // A table with no rows is a valid file; it loads, and its lookup then gives no price.
  std::ofstream(dir + "/Data/Empty.json") << R"({"data": []})";
  const Data_SO* empty = eng::Resources::Load<Data_SO>("Data/Empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->data.empty());
}

TEST(FlightReward, SinglePrecisionAsThePayoutAndTheLabelCompute) {
  struct Case {
    int income, distance, reward, doubled;
  } cases[] = {{0, 250, 250, 500}, {5, 250, 375, 750}, {1, 250, 275, 550}, {3, 99, 128, 257},
               {3, 90, 116, 233},  {1, 0, 0, 0},       {1, 147, 161, 323}};
  for (const Case& c : cases) {
    EXPECT_EQ(economy::FlightReward(c.income, c.distance), c.reward) << c.income << " x " << c.distance;
    EXPECT_EQ(economy::DoubledFlightReward(c.income, c.distance), c.doubled) << c.income << " x " << c.distance;
  }
}

// Level 15 gives 1 + 1.5 = 2.5; level 100 gives 11, shown without a decimal point.
TEST(InComeText, ShortestMultiplier) {
  EXPECT_EQ(InComeText::IncomeLabel(1), "收入倍数\n1.1×");
  EXPECT_EQ(InComeText::IncomeLabel(15), "收入倍数\n2.5×");
  EXPECT_EQ(InComeText::IncomeLabel(100), "收入倍数\n11×");
}

class DataMgrTest : public eng::testing::WorldTest {};

TEST_F(DataMgrTest, LoadsItsLevelsAndStoresOnlyChanges) {
  // Stored before the first Instance() call, as the manager takes its levels from the store.
  // Levels with no key start at 1.
  settings().SetInt("IncomeLevel", 4);
  DataMgr* data = DataMgr::Instance();
  EXPECT_EQ(data->IncomeLevel(), 4);
  EXPECT_EQ(data->SlingShotLevel(), 1);
  EXPECT_EQ(data->EngineLevel(), 1);
  EXPECT_FLOAT_EQ(data->InComeEffect(), 1.4f);
  std::vector<int> raised;
  data->OnIncomeLevelChanged.Subscribe([&](int v) { raised.push_back(v); });
  settings().SetInt("IncomeLevel", 99);  // an outside write: an equal write must not put 4 back
  data->SetIncomeLevel(4);
  // 99 is still there, so setting the level the manager already held wrote nothing and raised no
  // event.
  EXPECT_EQ(settings().GetInt("IncomeLevel"), 99);
  EXPECT_TRUE(raised.empty());
  data->SetIncomeLevel(5);
  EXPECT_EQ(settings().GetInt("IncomeLevel"), 5);
  EXPECT_EQ(raised, std::vector<int>{5});
  // Reading the default engine level must not store it.
  EXPECT_FALSE(settings().HasKey("EngineLevel"));
}

// ---- the buttons of the authored upgrade window ----

class UpgradeButtonTest : public CycleTest {
 protected:
  // Null when the scene has no such object or the object has no UpgradeBtn. Price and Pips use the
  // result unchecked, so the play scene must be loaded before them.
  UpgradeBtn* Button(UpgradeType t) {
    eng::SceneObject* o = world().FindByName(cycle_content::UpgradeButtonName(t));
    return o ? o->GetComponent<UpgradeBtn>() : nullptr;
  }
  // The price of the track's current level. -1 comes back if PriceFor writes nothing.
  int Price(UpgradeType t) {
    int p = -1;
    Button(t)->PriceFor(UpgradeBtn::TrackLevel(t), p);
    return p;
  }
  // One entry per level image, true where its colour equals that of the lit sprite.
  std::vector<bool> Pips(UpgradeType t) {
    std::vector<bool> lit;
    for (const auto& image : Button(t)->levelImages) lit.push_back(image->color == Button(t)->levelSprite.color);
    return lit;
  }
};

// Follows one button through both modes: pay the exact price, fall short, then gain a level by
// video. Setting the coins is enough to switch the look, with no Tick in between.
TEST_F(UpgradeButtonTest, CoinsEqualToThePricePayAndCoinsShortOfItOfferTheFreeVideo) {
  InstallAds();
  LoadPlay();
  const int price = Price(UpgradeType::Engine);
  CurrencyMgr::SetCurrency(CurrencyType::Coin, price);
  UpgradeBtn* engine = Button(UpgradeType::Engine);
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->free);
  EXPECT_EQ(engine->costText->text, economy::PriceLabel(price));
  EXPECT_FLOAT_EQ(engine->upgradeBtnGroup->alpha, 1.0f);
  EXPECT_FLOAT_EQ(engine->adUpgradeFreeBtnCanvasGroup->alpha, 0.0f);
  Click(engine);
  // The engine track is the plane's level and is stored under PlaneLevel.
  EXPECT_EQ(Plane::Instance()->PlaneLevel(), 2);
  EXPECT_EQ(settings().GetInt("PlaneLevel"), 2);
  EXPECT_EQ(Coins(), 0);
  // The field still holds the price just paid, while the level text already shows the new level.
  EXPECT_EQ(engine->cost, price);
  EXPECT_EQ(engine->levelText->text, "2");

  // Now short of the next price: the free look, and a click asks for a video instead of paying.
  EXPECT_TRUE(engine->free);
  EXPECT_FLOAT_EQ(engine->upgradeBtnGroup->alpha, 0.6f);
  EXPECT_FLOAT_EQ(engine->adUpgradeFreeBtnCanvasGroup->alpha, 1.0f);
  Click(engine);
  // The click alone raises nothing; the level goes up only when the video is answered by Watch.
  EXPECT_EQ(Plane::Instance()->PlaneLevel(), 2);
  // In the free look a shortage of coins leads to the video and not to the shortage prompt.
  EXPECT_EQ(Prompt("金币不足"), nullptr);
  ASSERT_EQ(sdk->videos.size(), 1u);
  Watch();
  EXPECT_EQ(Plane::Instance()->PlaneLevel(), 3);
  EXPECT_EQ(engine->levelText->text, "3");
  EXPECT_EQ(Coins(), 0);

  // The income track goes through the income store.
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 5000);
  Click(Button(UpgradeType::Income));
  EXPECT_EQ(settings().GetInt("IncomeLevel"), 2);
  // 300 is the first price of the income table, so changing that row changes this number.
  EXPECT_EQ(Coins(), 5000 - 300);
}

// Lit pips are (level - 1) % 5 + 1: level 7 lights 2, level 1 lights 1, and level 10 lights all 5,
// not none.
TEST_F(UpgradeButtonTest, PipsShowTheLevelWithinItsBandOfFive) {
  // Stored before LoadPlay, because the levels are read when the play scene comes up.
  settings().SetInt("SlingShotLevel", 7);
  settings().SetInt("PlaneLevel", 10);
  LoadPlay();
  EXPECT_EQ(Pips(UpgradeType::Slingshot), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(Pips(UpgradeType::Engine), (std::vector<bool>(5, true)));
  EXPECT_EQ(Pips(UpgradeType::Income), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(UpgradeButtonTest, AFreeUpgradesVideoAnsweredInTheMenuStillRaisesTheStoredLevel) {
  InstallAds();
  // With no coins both buttons are in the free look, so each click below asks for a video.
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 0);
  LoadPlay();
  Click(Button(UpgradeType::Engine));
  Click(Button(UpgradeType::Slingshot));
  ASSERT_EQ(sdk->videos.size(), 2u);
  world().LoadScene(1);
  Tick();
  // Shows that the play scene is gone, so the two answers below arrive with no plane to raise.
  ASSERT_EQ(Plane::Instance(), nullptr);
  // One answer for each of the two videos.
  Watch();
  Watch();
  EXPECT_EQ(settings().GetInt("PlaneLevel"), 2);
  EXPECT_EQ(settings().GetInt("SlingShotLevel"), 2);
  // No bare slingshot manager (whose new-look sequence would open the upgrade window over the menu).
  EXPECT_EQ(world().FindFirst<SlingShotMgr>(), nullptr);
  EXPECT_EQ(log().Count("UpgradeBtn: 不在游戏场景, 直接保存 PlaneLevel = 2"), 1);
  // The play scene is loaded again to show that its new managers take up the stored levels.
  LoadPlay();
  EXPECT_EQ(Plane::Instance()->PlaneLevel(), 2);
  EXPECT_EQ(SlingShotMgr::Instance()->Level(), 2);
}

TEST_F(UpgradeButtonTest, WithoutAUsableTableTheButtonIsLoggedAndSellsNothing) {
  InstallAds();
  LoadPlay();
  Data_SO empty;
  // A table that is missing and one with no rows are told apart only by the last words of the
  // error.
  struct Case {
    UpgradeType type;
    const Data_SO* table;
    const char* what;
  } cases[] = {{UpgradeType::Slingshot, nullptr, "未设置"}, {UpgradeType::Engine, &empty, "空表"}};
  for (const Case& c : cases) {
    UpgradeBtn* b = Button(c.type);
    b->upgradeData = c.table;
    // Plenty of coins, then none: without a price the button must neither charge nor turn to the
    // free video.
    for (int coins : {100000, 0}) {
      CurrencyMgr::SetCurrency(CurrencyType::Coin, coins);
      Click(b);
      EXPECT_EQ(Coins(), coins);
      EXPECT_FALSE(b->free);
      EXPECT_EQ(b->costText->text, "");
      EXPECT_EQ(b->levelText->text, "1");
    }
    // One error per button, though each one was refreshed and clicked twice.
    EXPECT_EQ(log().Count(eng::LogLevel::Error, std::string("UpgradeBtn ") + cycle_content::UpgradeButtonName(c.type) +
                                                    ": 没有可用的价格表 (" + c.what + "), 无法升级"),
              1);
  }
  EXPECT_TRUE(sdk->videos.empty());
  EXPECT_EQ(settings().GetInt("SlingShotLevel", 1), 1);
  EXPECT_EQ(settings().GetInt("PlaneLevel", 1), 1);
}

TEST_F(UpgradeButtonTest, ACorruptNegativeLevelUsesTheFirstRow) {
  settings().SetInt("IncomeLevel", -4);
  LoadPlay();
  UpgradeBtn* income = Button(UpgradeType::Income);
  EXPECT_EQ(income->levelText->text, "-4");
  // The lookup holds -4 at row 0, so the button shows that row's price while the level text keeps
  // the stored number.
  EXPECT_EQ(income->costText->text, economy::PriceLabel(*income->upgradeData->CostAt(0)));
  Click(income);
  // The upgrade adds one to the stored level, -4 to -3; it does not reset it to the first level.
  EXPECT_EQ(settings().GetInt("IncomeLevel"), -3);
}

// A stored level at the 32-bit limit stays there: one more would wrap to the most negative level
// (and the next flight would pay a negative reward). Nothing is charged for a level that cannot rise.
TEST_F(UpgradeButtonTest, ATrackAtThe32BitLimitStaysThereAndTakesNeitherCoinsNorAVideo) {
  constexpr int kTop = std::numeric_limits<int>::max();
  InstallAds();
  settings().SetInt("IncomeLevel", kTop);
  settings().SetInt("SlingShotLevel", kTop);
  LoadPlay();
  for (UpgradeType t : {UpgradeType::Income, UpgradeType::Slingshot}) {
    for (int coins : {2000000000, 0}) {  // the paying look, then the free one
      CurrencyMgr::SetCurrency(CurrencyType::Coin, coins);
      // Refused in both looks: the coins stay as set, and no video is asked for.
      Click(Button(t));
      EXPECT_EQ(UpgradeBtn::TrackLevel(t), kTop);
      EXPECT_EQ(Coins(), coins);
      EXPECT_EQ(Button(t)->levelText->text, "2147483647");
    }
  }
  EXPECT_TRUE(sdk->videos.empty());
  EXPECT_EQ(settings().GetInt("IncomeLevel"), kTop);
  EXPECT_EQ(settings().GetInt("SlingShotLevel"), kTop);
  // One warning per click: two tracks, each clicked in two looks.
  EXPECT_EQ(log().Count(eng::LogLevel::Warning, "UpgradeBtn: 等级已达上限 2147483647, 不再升级"), 4);
  // The exact reward would be about 100 x 214748366, some ten times more than an int can hold.
  EXPECT_EQ(economy::FlightReward(kTop, 100), kTop) << "the reward saturates as well";
}

TEST_F(DataMgrTest, RaisingAStoredTrackSaturatesAtThe32BitLimit) {
  // Outside the play scene (a video answered in the menu) each track raises its stored level.
  constexpr int kTop = std::numeric_limits<int>::max();
  for (const char* key : {"PlaneLevel", "SlingShotLevel"}) {
    settings().SetInt(key, kTop - 1);
  }
  // Stored before DataMgr is first used, as the manager keeps its own copy of the income level.
  settings().SetInt("IncomeLevel", kTop - 1);
  for (UpgradeType t : {UpgradeType::Engine, UpgradeType::Slingshot, UpgradeType::Income}) {
    // The first call takes the last free step, from kTop - 1 to kTop. The second has no room,
    // returns the same level and logs a warning, which makes three in all.
    EXPECT_EQ(UpgradeBtn::RaiseTrack(t), kTop);
    EXPECT_EQ(UpgradeBtn::RaiseTrack(t), kTop);
  }
  EXPECT_EQ(settings().GetInt("PlaneLevel"), kTop);
  EXPECT_EQ(settings().GetInt("SlingShotLevel"), kTop);
  EXPECT_EQ(settings().GetInt("IncomeLevel"), kTop);
  // The income track is held both in the manager and in the store, and the two must agree.
  EXPECT_EQ(DataMgr::Instance()->IncomeLevel(), kTop);
  EXPECT_EQ(log().Count(eng::LogLevel::Warning, "UpgradeBtn: 等级已达上限 2147483647, 不再升级"), 3);
}

// ---- spending with a prompt, and the top-up buttons ----

TEST_F(CycleTest, ShortagePromptUnderEachRuleType) {
  InstallAds();
  using ORV::ADFrame::ADLimitType;
  using ORV::ADFrame::ADMgr;
  // Exactly the price is enough; the next request, for 1 out of 0, is refused.
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 50);
  EXPECT_TRUE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Coin, 50, true));  // all of it
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Coin, 1, false));
  // With the last argument false a refusal opens no prompt.
  EXPECT_EQ(HUDMgr::PromptWndDict().size(), 0u);

  CurrencyMgr::SetCurrency(CurrencyType::Diamond, 450);
  EXPECT_FALSE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Diamond, 500, true));
  HUDWnd* prompt = Prompt("钻石不足");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->contentText->text, "是否前往观看广告添加钻石?");
  EXPECT_EQ(prompt->confirmText->text, "观看广告");
  // The prompt alone starts no video; that takes a click on its confirm button.
  EXPECT_TRUE(sdk->videos.empty());
  Click(prompt->confirmBtn.get());
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), 450) << "nothing is spent on a refusal";
  Watch();
  // The video's 100 now cover the 500, but the refused purchase is not made after it.
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), 550);

  // The remote-switch rule sets: no prompt, the coin video at once whatever was short.
  for (ADLimitType type : {ADLimitType::WMVivo开关屏蔽, ADLimitType::WMOppo开关屏蔽}) {
    ADMgr::ADLimitType = type;
    // Read anew for each rule type, because the round before has already added its 1000 coins.
    const int before = Coins();
    const std::size_t prompts = HUDMgr::PromptWndDict().size();
    // 5 power is short of 99, yet the video pays coins; the power stays at 5.
    EXPECT_FALSE(CurrencyMgr::TryConsumeResourceHasTip(CurrencyType::Power, 99, true));
    EXPECT_EQ(HUDMgr::PromptWndDict().size(), prompts);
    Watch();
    EXPECT_EQ(Coins(), before + 1000);
    EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 5);
  }
}

TEST_F(CycleTest, TopUpButtonsOfferTheirVideo) {
  InstallAds();
  LoadPlay();
  // One top-up button for each currency, with the exact prompt text and the amount its video pays.
  struct Case {
    const char* slot;
    CurrencyType type;
    const char* content;
    int gain;
  } cases[] = {{"CoinSlot", CurrencyType::Coin, "是否观看视频?\n 获得1000金币", 1000},
               {"PowerSlot", CurrencyType::Power, "是否观看视频?\n 获得1体力", 1},
               {"DiamondSlot", CurrencyType::Diamond, "是否观看视频?\n 获得100钻石", 100}};
  for (const Case& c : cases) {
    // Compared with the amount just before the click, so the check does not depend on the
    // first-run amounts.
    const int before = CurrencyMgr::GetCurrency(c.type);
    Click(world().FindByName(c.slot)->Find("AddBtn"));
    HUDWnd* prompt = Prompt("观看视频");
    ASSERT_NE(prompt, nullptr) << c.slot;
    EXPECT_EQ(prompt->contentText->text, c.content);
    Click(prompt->confirmBtn.get());
    // Confirming only starts the video; the amount must not move until Watch answers it.
    EXPECT_EQ(CurrencyMgr::GetCurrency(c.type), before) << "paid before the video";
    Watch();
    EXPECT_EQ(CurrencyMgr::GetCurrency(c.type), before + c.gain) << c.slot;
  }
}

}  // namespace
