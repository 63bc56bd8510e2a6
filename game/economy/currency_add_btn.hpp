#pragma once
// A top-up button: asks whether to watch a rewarded video for 1000 coins, 1 power or 100 diamonds.
#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/economy/currency_type.hpp"

class CurrencyAddBtn : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> button;  // the button on the same object, taken on the first frame
  CurrencyType type = CurrencyType::Coin;

  void OnClick();
  void FirstFrame() override;

 protected:
  void Destroyed() override;
};
