// The platform information reply ("getInfo") as the entry stores it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/platform_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
  ORV::GameEntry::SavePlatformInfo(std::string_view(reinterpret_cast<const char*>(data), size));
  using ORV::PlatformMessage;
  // Whatever came, the channel is a platform number.
  if (PlatformMessage::mChannel < PlatformMessage::PLATFORM_EDITOR || PlatformMessage::mChannel > PlatformMessage::PLATFORM_XiaoMi)
    __builtin_trap();
  return 0;
}
