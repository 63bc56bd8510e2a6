/*
 * Checks the amounts of coins, power and diamonds: first-run values, storing, change events, the
 * limits of int and unknown currency values. CurrencyMgr is used through static calls and keeps a
 * cache over the settings store, so the tests compare both sides: GetCurrency for the amount and
 * the settings keys for what was written. Its state would pass from one test to the next, so the
 * fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/testing/fixture.hpp"
#include "game/economy/currency_mgr.hpp"

namespace {

class CurrencyMgrTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CurrencyMgr::ResetForTests();
  }
  void TearDown() override {
    CurrencyMgr::ResetForTests();
    WorldTest::TearDown();
  }
};

TEST_F(CurrencyMgrTest, FirstRunAmountsAreDefaultsAndNothingIsWrittenUntilAChange) {
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), 1000);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Power), 5);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), 100);
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum"));
  EXPECT_FALSE(settings().HasKey("CurrentPowerNum"));
  EXPECT_FALSE(settings().HasKey("CurrentDiamondNum"));

  // Starts from the default of 5, so 3 is stored, and only under the power key.
  CurrencyMgr::AddResource(CurrencyType::Power, -2);
  EXPECT_EQ(settings().GetInt("CurrentPowerNum", -1), 3);
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum"));
}

TEST_F(CurrencyMgrTest, AnEqualValueStoresNothingAndRaisesNoEvent) {
  int coinEvents = 0;
  int diamondEvents = 0;
  CurrencyMgr::OnCoinChange().Subscribe([&] { ++coinEvents; });
  CurrencyMgr::OnDiamondChange().Subscribe([&] { ++diamondEvents; });

  // 1000 equals the first-run amount, so this counts as no change even though no coin key exists
  // yet.
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 1000);
  EXPECT_EQ(coinEvents, 0);
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum"));

  // The event runs inside the call and sees the new amount.
  int seen = 0;
  CurrencyMgr::OnCoinChange().Subscribe([&] { seen = CurrencyMgr::GetCurrency(CurrencyType::Coin); });
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 1116);
  EXPECT_EQ(coinEvents, 1);
  EXPECT_EQ(seen, 1116);
  // Each currency has its own event, so a coin change must not reach the diamond subscriber.
  EXPECT_EQ(diamondEvents, 0);
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), 1116);
}

TEST_F(CurrencyMgrTest, AmountsComeFromTheStoreAndNegativeResultsAreAllowed) {
  // Written straight to the store before the first read, which must pick it up instead of the
  // default.
  settings().SetInt("CurrentCoinNum", 42);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), 42);
  // 42 - 100 = -58: there is no floor at zero, in the cache or in the store.
  CurrencyMgr::AddResource(CurrencyType::Coin, -100);
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), -58);
  EXPECT_EQ(settings().GetInt("CurrentCoinNum"), -58);
}

TEST_F(CurrencyMgrTest, AddingPastTheIntegerRangeSaturatesWithAWarning) {
  struct Case {
    int start;
    int add;
    int expected;
  };
  const Case cases[] = {
      {INT_MAX - 5, 10, INT_MAX},
      {INT_MIN + 5, -10, INT_MIN},
      {INT_MAX, INT_MAX, INT_MAX},
      {INT_MAX - 5, 5, INT_MAX},  // exactly the bound: no warning
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the warning count below belongs to this case alone.
    log().Clear();
    CurrencyMgr::SetCurrency(CurrencyType::Diamond, c.start);
    CurrencyMgr::AddResource(CurrencyType::Diamond, c.add);
    EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Diamond), c.expected) << c.start << " + " << c.add;
    // The sum is taken in long long, where it cannot overflow. INT_MAX - 5 + 10 differs from the
    // expected INT_MAX, so one warning is due; INT_MAX - 5 + 5 equals it, so none is.
    const bool saturated = static_cast<long long>(c.start) + c.add != c.expected;
    EXPECT_EQ(log().texts(eng::LogLevel::Warning).size(), saturated ? 1u : 0u) << c.start << " + " << c.add;
  }
}

TEST_F(CurrencyMgrTest, OtherValuesAreCallerErrorsThatChangeNothing) {
  // A value outside the three currencies. Each of the three calls logs one error, and the read
  // returns 0.
  const auto bad = static_cast<CurrencyType>(7);
  EXPECT_EQ(CurrencyMgr::GetCurrency(bad), 0);
  CurrencyMgr::SetCurrency(bad, 5);
  CurrencyMgr::AddResource(bad, 5);
  EXPECT_EQ(log().texts(eng::LogLevel::Error).size(), 3u);
  // Still three entries: looking up an unknown value must not insert one.
  EXPECT_EQ(CurrencyMgr::currencyDict().size(), 3u);
}

TEST_F(CurrencyMgrTest, AWipedStoreIsNotWrittenBackFromTheCache) {
  CurrencyMgr::SetCurrency(CurrencyType::Coin, 5000);
  CurrencyMgr::SetCurrency(CurrencyType::Power, 9);
  settings().DeleteAll();

  // The cache follows the wipe: first-run amounts again, and a change writes only its own key.
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin), 1000);
  CurrencyMgr::AddResource(CurrencyType::Diamond, 1);
  // 100 + 1: the change is built on the first-run amount.
  EXPECT_EQ(settings().GetInt("CurrentDiamondNum"), 101);
  EXPECT_FALSE(settings().HasKey("CurrentCoinNum"));
  EXPECT_FALSE(settings().HasKey("CurrentPowerNum"));
}

}  // namespace
