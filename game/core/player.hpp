#pragma once
// Plain data of a player with health; kept for scenes that reference it, used by no code.
#include <cstdint>

class PlayerUI {};

class Player {
 public:
  std::int32_t CurHealth = 0;
  std::int32_t MaxHealth = 0;
  PlayerUI playerUI;
};
