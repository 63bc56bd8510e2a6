#pragma once
// A calendar date and time of day without a time zone; every reader treats it as local time.
#include <cstdint>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/resources.hpp"

namespace ORV::ADFrame {

struct SerializableDateTime {
  std::int32_t year = 1;
  std::int32_t month = 1;
  std::int32_t day = 1;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;

  // 1 January of year 1, 00:00:00: the value of a default date-time.
  SerializableDateTime() = default;
  // Copies the six components of a date-time.
  explicit SerializableDateTime(const eng::LocalDateTime& dateTime);
  SerializableDateTime(std::int32_t year, std::int32_t month, std::int32_t day)
      : year(year), month(month), day(day) {}

  // A real calendar date (years 1 to 9999) and time of day.
  bool IsValid() const;
  // The date-time of these components, with weekday and day of the year filled in. An invalid
  // value (only possible when built in code; assets are checked on load) is logged and gives
  // 1 January of year 1.
  eng::LocalDateTime ToDateTime() const;
  // "yyyy-MM-dd".
  std::string DateString() const;

  // Asset fields "year", "month", "day", "hour", "minute", "second"; the whole must be valid.
  void Read(eng::AssetReader& reader);
  bool operator==(const SerializableDateTime&) const = default;
};

}  // namespace ORV::ADFrame
