#pragma once
// The plane's published flight phase.
#include <cstdint>

enum class PlaneStateType : std::int32_t {
  None = 0,
  Attached = 1,
  Dragging = 2,
  Launched = 3,
  Flying = 4,
  Crashed = 5,
};
