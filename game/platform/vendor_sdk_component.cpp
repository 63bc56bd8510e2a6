/*
 * Carries a vendor's requests to the host channel and its answers back to the stored callbacks.
 * The id base is added on the way out, and on the way back the answer's integer code is read and
 * passed on.
 */
#include "game/platform/vendor_sdk_component.hpp"

#include "game/platform/common_sdk_component.hpp"
#include "game/platform/game_entry.hpp"

namespace ORV {

// The host sees base plus event: with base 200, event 5 is sent as 205. Without a channel the
// request is logged and dropped, and the callback gets no call from here.
void VendorSDKComponent::Request(std::string_view what, int eventId, const JsonText& payload) {
  eng::Log::Info(std::string(prefix_) + " " + std::string(what) + " =>" + payload.value_or(""));
  CommonSDKComponent* channel = GameEntry::CommonSDK();
  if (!channel) {
    eng::Log::Error(std::string(prefix_) + " request " + std::to_string(GetMessageId(eventId)) +
                    " dropped: the host channel is not registered");
    return;
  }
  channel->SendVelaMessageToPlatform(GetMessageId(eventId), payload);
}

void VendorSDKComponent::Common(int eventid) {
  eng::Log::Info(std::string(prefix_) + " " + prefix_ + "Common =>" + std::to_string(eventid));
  CommonSDKComponent* channel = GameEntry::CommonSDK();
  if (!channel) {
    eng::Log::Error(std::string(prefix_) + " request " + std::to_string(GetMessageId(eventid)) +
                    " dropped: the host channel is not registered");
    return;
  }
  channel->SendVelaMessageToPlatform(GetMessageId(eventid), std::nullopt);
}

// The code is checked before the callback, so a malformed answer is logged even when no callback
// is stored.
void VendorSDKComponent::Answer(const PlatformCallback& field, int eventId, const eng::JsonValue& message) {
  const std::optional<int> code = message.GetInt("iPararm1");
  if (!code) {
    eng::Log::Error(std::string(prefix_) + " answer " + std::to_string(GetMessageId(eventId)) +
                    " without an integer \"iPararm1\" discarded: " + eng::Log::Outside(message.Dump()));
    return;
  }
  Call(field, *code);
}

void VendorSDKComponent::Call(const PlatformCallback& field, int code) {
  // An answer that arrives before any request of its kind finds an empty field and ends here.
  if (!field) return;
  // A copy: the callback may replace the field by making the same request again.
  PlatformCallback callback = field;
  callback(code);
}

void VendorSDKComponent::NoEventId(int eventId) {
  eng::Log::Error(std::string("PlatformMessage.") + platformConstant_ + " No EventId:" + std::to_string(eventId));
}

}  // namespace ORV
