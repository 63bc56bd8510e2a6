#include "game/ads/serializable_date_time.hpp"

#include <chrono>
#include <cstdio>

#include "engine/core/log.hpp"

namespace ORV::ADFrame {
namespace {

bool ValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  return ymd.ok();
}

}  // namespace

SerializableDateTime::SerializableDateTime(const eng::LocalDateTime& dateTime)
    : year(dateTime.year),
      month(dateTime.month),
      day(dateTime.day),
      hour(dateTime.hour),
      minute(dateTime.minute),
      second(dateTime.second) {}

bool SerializableDateTime::IsValid() const {
  return ValidDate(year, month, day) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
         second <= 59;
}

eng::LocalDateTime SerializableDateTime::ToDateTime() const {
  SerializableDateTime v = *this;
  if (!IsValid()) {
    eng::Log::Error("SerializableDateTime " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                    std::to_string(day) + " " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                    std::to_string(second) + " is not a valid date and time");
    v = SerializableDateTime();
  }
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year(v.year), std::chrono::month(static_cast<unsigned>(v.month)),
                           std::chrono::day(static_cast<unsigned>(v.day))};
  const sys_days days{ymd};
  const year_month_day newYear{std::chrono::year(v.year), January, std::chrono::day(1)};
  eng::LocalDateTime out;
  out.year = v.year;
  out.month = v.month;
  out.day = v.day;
  out.hour = v.hour;
  out.minute = v.minute;
  out.second = v.second;
  out.weekday = static_cast<int>(weekday(days).c_encoding());
  out.dayOfYear = static_cast<int>((days - sys_days{newYear}).count()) + 1;
  return out;
}

std::string SerializableDateTime::DateString() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

void SerializableDateTime::Read(eng::AssetReader& reader) {
  reader.Int("year", year);
  reader.Int("month", month);
  reader.Int("day", day);
  reader.Int("hour", hour);
  reader.Int("minute", minute);
  reader.Int("second", second);
  if (!reader.ok()) return;
  if (!ValidDate(year, month, day)) {
    reader.Fail("day", "with year and month must form a calendar date (years 1 to 9999)");
  } else if (hour < 0 || hour > 23) {
    reader.Fail("hour", "must be 0 to 23");
  } else if (minute < 0 || minute > 59) {
    reader.Fail("minute", "must be 0 to 59");
  } else if (second < 0 || second > 59) {
    reader.Fail("second", "must be 0 to 59");
  }
}

}  // namespace ORV::ADFrame
