#pragma once
// The device's local wall clock and the random source, both replaceable (tests install their own).
#include <cstdint>
#include <deque>
#include <random>

namespace eng {

// Days from 1970-01-01 to y-m-d of the proleptic Gregorian calendar, for any year.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);

struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 = Sunday .. 6 = Saturday
  int dayOfYear = 1;  // 1..366
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Seconds since the Unix epoch (UTC).
  virtual std::int64_t UnixSeconds() const;
  // Local time minus UTC, in seconds, at the current moment.
  virtual std::int64_t UtcOffsetSeconds() const;
  LocalDateTime Now() const;  // local
  LocalDateTime NowUtc() const;
  static LocalDateTime FromUnix(std::int64_t unixSeconds);

  static WallClock& Current();
  // nullptr restores the system clock. The caller keeps ownership.
  static void SetCurrent(WallClock* clock);
};

// A clock that stands still until moved (tests).
class FixedClock final : public WallClock {
 public:
  FixedClock(std::int64_t unixSeconds = 0, std::int64_t utcOffsetSeconds = 0)
      : unix_(unixSeconds), offset_(utcOffsetSeconds) {}
  // Local date and time with the given offset.
  void SetLocal(int year, int month, int day, int hour, int minute, int second, std::int64_t utcOffsetSeconds = 0);
  void Advance(std::int64_t seconds) { unix_ += seconds; }
  std::int64_t UnixSeconds() const override { return unix_; }
  std::int64_t UtcOffsetSeconds() const override { return offset_; }

 private:
  std::int64_t unix_;
  std::int64_t offset_;
};

class Random {
 public:
  Random();
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  virtual ~Random() = default;
  // Uniform in [0, 1].
  virtual float Value();
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  virtual float Range(float minInclusive, float maxInclusive);
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

  static Random& Current();
  static void SetCurrent(Random* random);

 private:
  std::mt19937 engine_;
};

// Returns queued values first (Value and float Range scale them into the range; int Range returns
// queued integers as they are), then
// falls back to a seeded generator. Lets tests script exact outcomes.
class ScriptedRandom final : public Random {
 public:
  explicit ScriptedRandom(std::uint32_t seed = 1) : Random(seed) {}
  void QueueValue(float v) { values_.push_back(v); }
  void QueueInt(int v) { ints_.push_back(v); }
  float Value() override;
  int Range(int minInclusive, int maxExclusive) override;
  float Range(float minInclusive, float maxInclusive) override;

 private:
  std::deque<float> values_;
  std::deque<int> ints_;
};

}  // namespace eng
