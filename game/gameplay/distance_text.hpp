#pragma once
// A label of the flight's distance: "<d> 米", or the coins the flight is worth at the current
// income level (the result window's payout, from the same function).
#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

class DistanceText : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> distanceText;
  bool showMeters = true;

  void UpdateDistanceText(int distance);
  void Frame() override;

 private:
  int shownDistance_ = -1;  // the text is rebuilt only when what it shows changes
  int shownIncome_ = -1;
};
