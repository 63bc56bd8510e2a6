#pragma once
// The working-hours window of the working-time rule; a new one spans 07:00 to 19:00.
#include "engine/core/resources.hpp"
#include "game/ads/time_h_m.hpp"

namespace ORV::ADFrame {

struct LimitStrategy {
  time_h_m start{7, 0};
  time_h_m end{19, 0};

  // Asset fields "start" and "end", each a time_h_m object.
  void Read(eng::AssetReader& reader) {
    reader.Object("start", [this](eng::AssetReader& r) { start.Read(r); });
    reader.Object("end", [this](eng::AssetReader& r) { end.Read(r); });
  }
};

}  // namespace ORV::ADFrame
