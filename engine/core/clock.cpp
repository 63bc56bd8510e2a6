/*
 * Supplies calendar arithmetic, wall-clock time and random numbers, with the clock and generator
 * in use held in replaceable pointers. Now reads the seconds and the offset through virtual calls,
 * so a fixed clock passes through the same FromUnix conversion as the system one. ScriptedRandom
 * serves queued values first and drops back to the base generator once the matching queue is
 * empty.
 */
#include "engine/core/clock.hpp"

#include <ctime>

namespace eng {
namespace {
WallClock systemClock;
// Not owned: an installed object must stay alive until it is replaced or cleared with nullptr.
WallClock* currentClock = nullptr;
Random* currentRandom = nullptr;
}  // namespace

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls last.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: year -1 gives era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t WallClock::UnixSeconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t WallClock::UtcOffsetSeconds() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

LocalDateTime WallClock::FromUnix(std::int64_t t) {
  std::int64_t days = t / 86400;
  std::int64_t rem = t % 86400;
  // Division truncates toward zero, so t = -1 gives day 0 and remainder -1, corrected here to day
  // -1 at 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  LocalDateTime out;
  out.hour = static_cast<int>(rem / 3600);
  out.minute = static_cast<int>(rem % 3600 / 60);
  out.second = static_cast<int>(rem % 60);
  out.weekday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. For an era's last day, 146096, this is 146096
  // - 100 + 4 - 1 = 145999, giving year 399; without the last term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  out.year = static_cast<int>(y + (m <= 2));
  out.month = static_cast<int>(m);
  out.day = static_cast<int>(d);
  out.dayOfYear = static_cast<int>(days - DaysFromCivil(out.year, 1, 1) + 1);
  return out;
}

LocalDateTime WallClock::Now() const { return FromUnix(UnixSeconds() + UtcOffsetSeconds()); }
LocalDateTime WallClock::NowUtc() const { return FromUnix(UnixSeconds()); }

WallClock& WallClock::Current() { return currentClock ? *currentClock : systemClock; }
void WallClock::SetCurrent(WallClock* clock) { currentClock = clock; }

void FixedClock::SetLocal(int year, int month, int day, int hour, int minute, int second,
                          std::int64_t utcOffsetSeconds) {
  offset_ = utcOffsetSeconds;
  const std::int64_t local = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                             hour * 3600 + minute * 60 + second;
  // 02:00 local at offset 3600 is stored as 01:00 UTC; Now adds the offset back.
  unix_ = local - utcOffsetSeconds;
}

Random::Random() : engine_(std::random_device{}()) {}

float Random::Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one.
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

Random& Random::Current() {
  static Random fallback;
  return currentRandom ? *currentRandom : fallback;
}
void Random::SetCurrent(Random* random) { currentRandom = random; }

float ScriptedRandom::Value() {
  if (values_.empty()) return Random::Value();
  const float v = values_.front();
  values_.pop_front();
  return v;
}

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
  if (ints_.empty()) return Random::Range(minInclusive, maxExclusive);
  const int v = ints_.front();
  ints_.pop_front();
  return v;
}

float ScriptedRandom::Range(float minInclusive, float maxInclusive) {
  if (values_.empty()) return Random::Range(minInclusive, maxInclusive);
  // Value pops one queued number, so a queued 0.5 over the range 2 to 4 gives 3.
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace eng
