#pragma once
// The special-dates asset (resource path "特殊屏蔽SO"), authored as "广告/特殊屏蔽". Loaded once and
// shared read-only.
#include <cstdint>
#include <vector>

#include "engine/core/resources.hpp"
#include "game/ads/date_info.hpp"

namespace ORV::ADFrame {

class SelectedDatesScriptObject : public eng::DataAsset {
 public:
  static constexpr const char* kTypeName = "SelectedDatesScriptObject";
  static constexpr const char* kResourcePath = "特殊屏蔽SO";

  std::vector<DateInfo> selectedDates;

  // Authoring: appends a DateInfo for `date` ("yyyy-MM-dd" text included) with `type`.
  void AddDate(const SerializableDateTime& date, std::int32_t type);
  // The list itself, not a copy.
  std::vector<DateInfo>& GetSelectedDates() { return selectedDates; }
  const std::vector<DateInfo>& GetSelectedDates() const { return selectedDates; }

  // Field "selectedDates": a list (possibly empty) of DateInfo objects.
  void Read(eng::AssetReader& reader) override;
};

}  // namespace ORV::ADFrame
