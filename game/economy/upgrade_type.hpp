#pragma once
// The three upgrade tracks and where each keeps its level.
#include <cstdint>

enum class UpgradeType : std::int32_t {
  Slingshot = 0,  // SlingShotMgr::Level(), "SlingShotLevel"
  Engine = 1,     // Plane::PlaneLevel(), "PlaneLevel"
  Income = 2,     // DataMgr::IncomeLevel(), "IncomeLevel"
};
