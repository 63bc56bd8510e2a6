/*
 * Takes host messages in two stages: the entry point checks, parses and queues the text, and Frame
 * later empties the queue and routes each message by its id. The hundreds of the id pick the
 * vendor component and the remainder is the event number it receives. A message that can't be
 * routed is dropped, and the rest of the queue still goes through.
 */
#include "game/platform/common_sdk_helper.hpp"

#include <string>

#include "game/platform/game_entry.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/ohayoo_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"

namespace ORV {
namespace {

// The vendor component registered for an id range; nullptr outside the five ranges.
VendorSDKComponent* VendorFor(int id, bool& inRange) {
  // Reported separately from the result, so the caller can tell a foreign id, dropped silently,
  // from a vendor that isn't registered, which is logged.
  inRange = id >= 100 && id <= 599;
  if (!inRange) return nullptr;
  switch (id / 100) {
    case 1: return GameEntry::OPPOSDK();
    case 2: return GameEntry::VIVOSDK();
    case 3: return GameEntry::HUAWEISDK();
    case 4: return GameEntry::OhayooSDK();
    case 5: return GameEntry::XiaoMiSDK();
  }
  return nullptr;
}

}  // namespace

bool CommonSDKHelper::OnMessage(std::string_view method, std::string_view text) {
  // Returning false tells the caller that this object has no such method.
  if (method != kEntryMethod) return false;
  OnMessageFromPlatform2Vela(text);
  return true;
}

void CommonSDKHelper::OnMessageFromPlatform2Vela(std::string_view strJson) {
  // The size is checked before parsing, so an oversized text costs no parse and no queue space.
  if (strJson.size() > kMaxMessageBytes) {
    eng::Log::Error("host message of " + std::to_string(strJson.size()) + " bytes refused (at most " +
                    std::to_string(kMaxMessageBytes) + "): " + eng::Log::Outside(strJson));
    return;
  }
  eng::JsonParse parsed = eng::JsonValue::Parse(strJson);
  if (!parsed) {
    eng::Log::Error("host message is not JSON (" + eng::Log::Outside(parsed.error()) +
                    "): " + eng::Log::Outside(strJson));
    return;
  }
  msgQueue.push_back(std::move(parsed).value());
}

void CommonSDKHelper::Frame() {
  // A handler may queue more (it may call the entry point itself); those are handled too.
  while (!msgQueue.empty()) {
    // Moved out and popped before the handler runs: the handler may add to the queue, and a
    // reference to the front would not outlive the pop.
    const eng::JsonValue message = std::move(msgQueue.front());
    msgQueue.pop_front();
    const std::optional<int> id = message.GetInt("iMsgId");
    if (!id) {
      eng::Log::Error("host message without an integer \"iMsgId\" discarded: " + eng::Log::Outside(message.Dump()));
      continue;
    }
    bool inRange = false;
    VendorSDKComponent* vendor = VendorFor(*id, inRange);
    if (!inRange) continue;  // not a vendor answer (the privacy page's -2, stray ids): dropped
    if (!vendor) {
      eng::Log::Warning("host message " + std::to_string(*id) + " discarded: its vendor component is not registered");
      continue;
    }
    // Id 347 goes to the component for 347 / 100 = 3 as event 47.
    vendor->HandlerCallBack(*id % 100, message);
  }
}

}  // namespace ORV
