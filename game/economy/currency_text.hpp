#pragma once
// A label showing one currency's amount, either at once or counting towards it.
//
// Counting: 100 steps of (target - lastAmount) / 100, each rounded half to even and added, one per
// 0.01 s of game time, then the target itself. A change during a count starts a second count from
// the same lastAmount; both write the text and each ends on the target it read at its start.
#include <cstdint>

#include "engine/core/core.hpp"
#include "engine/ui/graphic.hpp"
#include "game/economy/currency_type.hpp"

class CurrencyText : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> text;  // taken from the same object when not set
  CurrencyType type = CurrencyType::Coin;
  TextUpdateType updateType = TextUpdateType::Instant;
  std::int32_t lastAmount = 0;  // where the last count arrived

  void Refresh();

  // One counting step: `step` taken to the nearest integer, halves to the even neighbour.
  static std::int32_t RoundStep(float step);

 protected:
  void Created() override;
  void Enabled() override { Refresh(); }
  void FirstFrame() override;
  void Destroyed() override;

 private:
  eng::Routine Count();
  bool subscribed_ = false;
};
