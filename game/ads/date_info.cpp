#include "game/ads/date_info.hpp"

namespace ORV::ADFrame {

void DateInfo::SetDateFromString(const SerializableDateTime& d) { dateTime = d.DateString(); }

void DateInfo::Read(eng::AssetReader& reader) {
  reader.Object("date", [this](eng::AssetReader& r) { date.Read(r); });
  reader.String("dateTime", dateTime);
  reader.Int("type", type);
}

}  // namespace ORV::ADFrame
