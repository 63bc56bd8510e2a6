// The switch server's reply parser of the remote-switch rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/ads/switch_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ORV::ADFrame::SwitchReply reply =
      ORV::ADFrame::ParseSwitchReply(std::string_view(reinterpret_cast<const char*>(data), size));
  // Each value is one digit.
  if ((reply.level && (*reply.level < 0 || *reply.level > 9)) || (reply.gd && (*reply.gd < 0 || *reply.gd > 9)))
    __builtin_trap();
  return 0;
}
