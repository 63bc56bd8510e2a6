#pragma once
// Size of a prompt dialog: the dialog's scale is the value x 0.5 (0.5, 1.0, 1.5).
#include <cstdint>

enum class Scale : std::int32_t {
  Small = 1,
  Middle = 2,
  Big = 3,
};
