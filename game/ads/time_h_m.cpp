/*
 * Loads a time of day from an asset, range-checking each field only while the reader is still ok.
 */
#include "game/ads/time_h_m.hpp"

namespace ORV::ADFrame {

void time_h_m::Read(eng::AssetReader& reader) {
  reader.Int("hour", hour);
  if (reader.ok() && (hour < 0 || hour > 23)) reader.Fail("hour", "must be 0 to 23");
  reader.Int("minute", minute);
  if (reader.ok() && (minute < 0 || minute > 59)) reader.Fail("minute", "must be 0 to 59");
}

}  // namespace ORV::ADFrame
