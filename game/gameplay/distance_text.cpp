/*
 * Polls the flight distance each frame and rewrites the label only when the distance or the income
 * level differs from what was last shown.
 */
#include "game/gameplay/distance_text.hpp"

#include <string>

#include "game/economy/data_mgr.hpp"
#include "game/economy/flight_reward.hpp"
#include "game/gameplay/distance_mgr.hpp"

void DistanceText::UpdateDistanceText(int distance) {
  if (!distanceText) return;
  if (showMeters) {
    distanceText->text = std::to_string(distance) + " 米";
    return;
  }
  distanceText->text = std::to_string(economy::FlightReward(DataMgr::Instance()->IncomeLevel(), distance));
}

void DistanceText::Frame() {
  const int d = DistanceMgr::Instance()->distance;
  // Metres do not depend on income, so a constant 0 leaves the distance alone to decide.
  const int income = showMeters ? 0 : DataMgr::Instance()->IncomeLevel();
  if (d == shownDistance_ && income == shownIncome_) return;
  shownDistance_ = d;
  shownIncome_ = income;
  UpdateDistanceText(d);
}
