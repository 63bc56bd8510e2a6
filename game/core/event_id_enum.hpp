#pragma once
// The ids raised on the event bus. The scenario loader raises TransportStart, BeforeScenarioLoad and
// AfterScenarioLoad around every scene change; the others are declared for later features.
#include <cstdint>

enum class EventIDEnum : std::int32_t {
  TransportStart = 0,
  BeforeScenarioUnLoad = 1,
  AfterScenarioUnLoad = 2,
  BeforeScenarioLoad = 3,
  AfterScenarioLoad = 4,
  InventoryOperation = 5,
  TimeYearChange = 6,
  TimeSeasonChange = 7,
  TimeMonthChange = 8,
  TimeWeekChange = 9,
  TimeDayChange = 10,
  TimeHourChange = 11,
  TimeMinuteChange = 12,
  TimeSecondChange = 13,
  TimePause = 14,
  TimeResume = 15,
};
