#pragma once
// One special day and the advert type enforced on it (0: none).
#include <cstdint>
#include <string>

#include "engine/core/resources.hpp"
#include "game/ads/serializable_date_time.hpp"

namespace ORV::ADFrame {

struct DateInfo {
  SerializableDateTime date;  // only year, month and day are compared
  std::string dateTime;       // the same day as "yyyy-MM-dd"
  std::int32_t type = 0;

  // Sets dateTime to `date` as "yyyy-MM-dd"; the field `date` stays as it is.
  void SetDateFromString(const SerializableDateTime& date);
  const std::string& GetDateString() const { return dateTime; }

  // Asset fields "date" (a SerializableDateTime object), "dateTime" and "type".
  void Read(eng::AssetReader& reader);
};

}  // namespace ORV::ADFrame
