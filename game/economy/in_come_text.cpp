/*
 * Shows the coin multiplier of the current income level, checking the level each frame instead of
 * subscribing to its change event.
 */
#include "game/economy/in_come_text.hpp"

#include "game/economy/data_mgr.hpp"
#include "game/economy/number_format.hpp"

std::string InComeText::IncomeLabel(int incomeLevel) {
  // Level 15 reads "2.5×" and level 20 reads "3×", without a decimal point.
  return "收入倍数\n" + economy::ShortestFloat(static_cast<float>(incomeLevel) / 10.0f + 1.0f) + "×";
}

void InComeText::UpdateIncomeText(int incomeLevel) {
  if (incomeText) incomeText->text = IncomeLabel(incomeLevel);
}

void InComeText::FirstFrame() {
  if (eng::Text* own = GetComponent<eng::Text>()) incomeText = own;
}

void InComeText::Frame() {
  if (!incomeText) return;
  const int lv = DataMgr::Instance()->IncomeLevel();
  // An emptied label is filled again even when the level has not moved.
  if (lv == shownLevel_ && !incomeText->text.empty()) return;
  shownLevel_ = lv;
  UpdateIncomeText(lv);
}
