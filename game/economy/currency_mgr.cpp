/*
 * Holds the three amounts in one process-wide map and writes each change through to the settings
 * store. Reads and writes reach the map through Amounts(), which refills it when needed.
 * AddResource ends in SetCurrency, which updates map and store before it invokes the event, so a
 * handler that calls GetCurrency gets the new amount.
 */
#include "game/economy/currency_mgr.hpp"

#include <limits>
#include <string>

#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"

namespace {

struct Cache {
  std::map<CurrencyType, std::int32_t> amounts;
  bool loaded = false;
  unsigned long long generation = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::map<CurrencyType, std::int32_t>& Amounts() {
  Cache& c = TheCache();
  const unsigned long long gen = eng::SettingsStore::Generation();
  // The cache is good only for the store generation it was filled under; a different number means
  // the amounts must be read again.
  if (!c.loaded || c.generation != gen) {
    eng::SettingsStore& store = eng::SettingsStore::Current();
    c.amounts.clear();
    // Every table row gets an entry, so indexing the map with a type that FindCurrency accepts
    // does not add one.
    for (const CurrencyInfo& info : kCurrencies) c.amounts[info.type] = store.GetInt(info.key, info.firstRunAmount);
    c.loaded = true;
    c.generation = gen;
  }
  return c.amounts;
}

void ReportBadType(const char* op, CurrencyType type) {
  eng::Log::Error(std::string("CurrencyMgr.") + op + ": 未知的货币类型 " +
                  std::to_string(static_cast<std::int32_t>(type)));
}

}  // namespace

Event<>& CurrencyMgr::OnCoinChange() {
  static Event<> e;
  return e;
}
Event<>& CurrencyMgr::OnPowerChange() {
  static Event<> e;
  return e;
}
Event<>& CurrencyMgr::OnDiamondChange() {
  static Event<> e;
  return e;
}

// Callers must check the result, since a type cast from a bad number matches no case and yields
// nullptr.
Event<>* CurrencyMgr::ChangeEvent(CurrencyType type) {
  switch (type) {
    case CurrencyType::Coin: return &OnCoinChange();
    case CurrencyType::Power: return &OnPowerChange();
    case CurrencyType::Diamond: return &OnDiamondChange();
  }
  return nullptr;
}

const std::map<CurrencyType, std::int32_t>& CurrencyMgr::currencyDict() { return Amounts(); }

std::int32_t CurrencyMgr::GetCurrency(CurrencyType type) {
  if (!FindCurrency(type)) {
    ReportBadType("GetCurrency", type);
    return 0;
  }
  return Amounts()[type];
}

void CurrencyMgr::SetCurrency(CurrencyType type, int value) {
  const CurrencyInfo* info = FindCurrency(type);
  if (!info) {
    ReportBadType("SetCurrency", type);
    return;
  }
  auto& amounts = Amounts();
  if (amounts[type] == value) return;
  amounts[type] = value;
  eng::SettingsStore::Current().SetInt(info->key, value);
  // The write above may have been the one after a wipe: the cache now matches the store again.
  TheCache().generation = eng::SettingsStore::Generation();
  Event<>* e = ChangeEvent(type);
  // Runs last and touches neither `amounts` nor `info` afterwards, so a handler may itself set a
  // currency.
  if (e && !e->empty()) e->Invoke();
}

void CurrencyMgr::AddResource(CurrencyType _type, int _amount) {
  if (!FindCurrency(_type)) {
    ReportBadType("AddResource", _type);
    return;
  }
  // Added in 64 bits so the true sum is known before clamping: 2147483000 held plus 1000 gives
  // 2147484000, which is stored as 2147483647.
  const long long sum = static_cast<long long>(GetCurrency(_type)) + _amount;
  long long clamped = sum;
  if (sum > std::numeric_limits<std::int32_t>::max()) clamped = std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) clamped = std::numeric_limits<std::int32_t>::min();
  if (clamped != sum)
    eng::Log::Warning("CurrencyMgr.AddResource: " + std::string(FindCurrency(_type)->displayName) + " " +
                      std::to_string(sum) + " 超出范围，取 " + std::to_string(clamped));
  SetCurrency(_type, static_cast<int>(clamped));
}

void CurrencyMgr::ResetForTests() {
  TheCache() = Cache{};
  OnCoinChange().Clear();
  OnPowerChange().Clear();
  OnDiamondChange().Clear();
}
