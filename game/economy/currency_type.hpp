#pragma once
// The three currencies, with their settings keys, first-run amounts and display names.
#include <cstdint>
#include <string_view>

enum class CurrencyType : std::int32_t {
  Coin = 0,
  Power = 1,
  Diamond = 2,
};

enum class TextUpdateType : std::int32_t {
  Instant = 0,
  Gradual = 1,
};

struct CurrencyInfo {
  CurrencyType type;
  std::string_view key;
  std::int32_t firstRunAmount;
  std::string_view displayName;
};

inline constexpr CurrencyInfo kCurrencies[] = {
    {CurrencyType::Coin, "CurrentCoinNum", 1000, "金币"},
    {CurrencyType::Power, "CurrentPowerNum", 5, "体力"},
    {CurrencyType::Diamond, "CurrentDiamondNum", 100, "钻石"},
};

// The row of `type`; nullptr for a value outside the three.
inline const CurrencyInfo* FindCurrency(CurrencyType type) {
  for (const CurrencyInfo& c : kCurrencies)
    if (c.type == type) return &c;
  return nullptr;
}
