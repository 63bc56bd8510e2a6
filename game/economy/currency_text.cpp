#include "game/economy/currency_text.hpp"

#include <cmath>
#include <string>

#include "game/economy/currency_mgr.hpp"

void CurrencyText::Created() {
  if (!text) text = GetComponent<eng::Text>();
}

void CurrencyText::FirstFrame() {
  // Stays subscribed while disabled: a hidden label catches up when shown again.
  if (Event<>* e = CurrencyMgr::ChangeEvent(type)) {
    e->Subscribe(this, &CurrencyText::Refresh);
    subscribed_ = true;
  }
}

void CurrencyText::Destroyed() {
  if (!subscribed_) return;
  if (Event<>* e = CurrencyMgr::ChangeEvent(type)) e->Unsubscribe(this, &CurrencyText::Refresh);
  subscribed_ = false;
}

void CurrencyText::Refresh() {
  if (!text) return;
  if (updateType == TextUpdateType::Instant) {
    text->text = std::to_string(CurrencyMgr::GetCurrency(type));
    return;
  }
  if (text->object() && text->object()->activeInHierarchy()) StartRoutine(Count());
}

std::int32_t CurrencyText::RoundStep(float step) {
  // nearbyint follows the current rounding mode, round-to-nearest-even by default (std::round would
  // take 0.5 to 1 and make a +50 change creep instead of standing still).
  return static_cast<std::int32_t>(std::nearbyint(step));
}

eng::Routine CurrencyText::Count() {
  std::int32_t current = lastAmount;
  const std::int32_t target = CurrencyMgr::GetCurrency(type);
  const float step = static_cast<float>(static_cast<double>(target) - current) / 100.0f;
  const std::int32_t delta = RoundStep(step);
  for (int i = 0; i < 100; ++i) {
    // 64-bit so that a count across most of the 32-bit range cannot overflow on the way.
    current = static_cast<std::int32_t>(static_cast<long long>(current) + delta);
    if (text) text->text = std::to_string(current);
    co_await eng::WaitSeconds{0.01f};
  }
  current = target;
  if (text) text->text = std::to_string(current);
  lastAmount = current;
}
