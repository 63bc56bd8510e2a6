#pragma once
// The inbound half of the host channel, on the hidden receiver object "VelaGameObject4Platform".
//
// The host delivers answers by send-message-by-name ("OnMessageFromPlatform2Vela", one JSON object
// text each) on the main thread at the start of a frame. A delivery only parses and queues; the
// per-frame drain hands each queued answer, oldest first, to the vendor component that owns its id
// range (100..199 OPPO, 200..299 VIVO, 300..399 HUAWEI, 400..499 Ohayoo, 500..599 XiaoMi) as
// HandlerCallBack(id % 100, message). Handlers therefore never run inside a delivery and may send
// requests or change the scene freely. Main thread only, so the queue needs no lock.
#include <deque>
#include <string_view>

#include "engine/core/core.hpp"
#include "engine/json/json.hpp"

namespace ORV {

class CommonSDKHelper : public eng::Behaviour {
 public:
  static constexpr const char* kEntryMethod = "OnMessageFromPlatform2Vela";
  // An answer is a few dozen bytes; anything longer is refused with one error line (unit: bytes).
  static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

  // Parsed answers not yet dispatched, oldest first.
  std::deque<eng::JsonValue> msgQueue;

  // The host's entry point: text that is too long or not JSON is logged (escaped and shortened)
  // and not queued.
  void OnMessageFromPlatform2Vela(std::string_view strJson);

  bool OnMessage(std::string_view method, std::string_view text) override;
  // The drain.
  void Frame() override;
};

}  // namespace ORV
