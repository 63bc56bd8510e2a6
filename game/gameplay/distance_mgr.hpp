#pragma once
// The flight's distance: every frame, the whole number of metres between the plane's body and the
// world origin (not the start point), in every state but Crashed, so the last distance before the
// crash stays. One per play scene; every play scene starts at 0.
#include "engine/core/core.hpp"
#include "game/core/callback.hpp"
#include "game/core/singleton_mono_dont_destory.hpp"

class DistanceMgr : public SingletonMonoDontDestory<DistanceMgr> {
 public:
  static constexpr const char* kTypeName = "DistanceMgr";

  // Metres, truncated.
  int distance = 0;
  // Raised after every update with the new distance.
  Event<int> OnDistanceUpdated;

  void Frame() override;
};
