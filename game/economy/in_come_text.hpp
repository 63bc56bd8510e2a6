#pragma once
// The coin multiplier label: "收入倍数\n1.1×" at income level 1.
#include <string>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

class InComeText : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> incomeText;  // the text on the same object, taken on the first frame

  // The label for income level `incomeLevel`.
  void UpdateIncomeText(int incomeLevel);
  static std::string IncomeLabel(int incomeLevel);

  void FirstFrame() override;
  void Frame() override;

 private:
  int shownLevel_ = -1;  // the text is rebuilt only when the level changes
};
