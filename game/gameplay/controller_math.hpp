#pragma once
// Lerp with the blend clamped to 0..1, as the standalone controllers use it.
#include <algorithm>

inline float ClampedLerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
