#pragma once
// The amounts of the three currencies, stored at every change and announced by one event each.
//
//   CurrencyMgr::AddResource(CurrencyType::Coin, 116);
//   CurrencyMgr::OnCoinChange().Subscribe(this, &UpgradeBtn::Refresh);
//
// All members are class-wide. Main thread only; events run synchronously inside SetCurrency.
#include <cstdint>
#include <map>

#include "game/core/callback.hpp"
#include "game/economy/currency_type.hpp"

class CurrencyMgr {
 public:
  static Event<>& OnCoinChange();
  static Event<>& OnPowerChange();
  static Event<>& OnDiamondChange();
  // The change event of `type`; nullptr for a value outside the three.
  static Event<>* ChangeEvent(CurrencyType type);

  // Current amounts, read from the settings store on first use (first-run amounts as defaults). Read
  // again after the whole store was deleted or replaced, so a wiped store never gets old values back.
  static const std::map<CurrencyType, std::int32_t>& currencyDict();

  // The amount of `type`; 0 with an error for a value outside the three.
  static std::int32_t GetCurrency(CurrencyType type);
  // Equal value: nothing happens. Otherwise map, store, then the event.
  static void SetCurrency(CurrencyType type, int value);
  // Saturates at the 32-bit bounds with a warning instead of overflowing.
  static void AddResource(CurrencyType _type, int _amount);
  // Spends `_consumeNum` when enough is held; otherwise may offer a rewarded video.
  static bool TryConsumeResourceHasTip(CurrencyType _type, int _consumeNum, bool _hasTip);

  // For tests: forget the cache and every subscriber.
  static void ResetForTests();
};
