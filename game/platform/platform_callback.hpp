#pragma once
// What crosses the host bridge: request payloads (JSON text, or none) and completion callbacks that
// take the host's result code (1 success, anything else failure).
#include <functional>
#include <optional>
#include <string>

namespace ORV {

// A request payload; std::nullopt is the null payload every request of the game sends.
using JsonText = std::optional<std::string>;

// Called on the main thread, from the host channel's per-frame drain, with "iPararm1".
using PlatformCallback = std::function<void(int code)>;

}  // namespace ORV
