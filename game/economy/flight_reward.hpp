#pragma once
// The coins a flight pays, in single precision exactly as the result window and the coin label
// compute it: trunc((float(incomeLevel) / 10 + 1) * float(distance)). Single precision is not
// decimal: income 3 over 90 m pays 116 (not 117), doubled 233 (not 234).
#include <cstdint>

namespace economy {

// The untruncated product, in float.
float FlightRewardExact(int incomeLevel, int distance);
std::int32_t FlightReward(int incomeLevel, int distance);
// The untruncated reward added to itself, then truncated.
std::int32_t DoubledFlightReward(int incomeLevel, int distance);

}  // namespace economy
