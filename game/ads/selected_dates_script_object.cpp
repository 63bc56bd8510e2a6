#include "game/ads/selected_dates_script_object.hpp"

namespace ORV::ADFrame {

void SelectedDatesScriptObject::AddDate(const SerializableDateTime& date, std::int32_t type) {
  DateInfo info;
  info.date = date;
  info.SetDateFromString(date);
  info.type = type;
  selectedDates.push_back(std::move(info));
}

void SelectedDatesScriptObject::Read(eng::AssetReader& reader) {
  std::vector<DateInfo> list;
  reader.List("selectedDates", [&list](eng::AssetReader& r) {
    list.emplace_back();
    list.back().Read(r);
  });
  if (reader.ok()) selectedDates = std::move(list);
}

}  // namespace ORV::ADFrame
