// The remote switch file body, read for each channel.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.hpp"
#include "game/platform/game_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  for (int channel = 0; channel <= 5; ++channel) (void)ORV::GameEntry::SwitchFlag(body, channel);
  return 0;
}
