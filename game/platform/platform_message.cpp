/*
 * Builds the switch file's address anew from the settings on each call.
 */
#include "game/platform/platform_message.hpp"

#include "engine/core/config.hpp"

namespace ORV {

std::string PlatformMessage::url() {
  return "https://" + eng::Config::String(kRemoteSwitchHostSetting, kRemoteSwitchHostDefault) + kRemoteSwitchPath;
}

}  // namespace ORV
