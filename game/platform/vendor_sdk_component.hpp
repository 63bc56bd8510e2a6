#pragma once
// What the five vendor components share: the id base, the log prefix, sending a request through
// the host channel and reading an answer's result code. Each vendor class adds its own named
// operations, callback fields and answer table.
//
// Callback contract: a stored callback is invoked on the main thread from the channel's drain; it
// stays stored after the call and is replaced only by the next request of its kind (the call runs
// on a copy, so the callback may make that request itself).
#include <string>
#include <string_view>

#include "engine/core/core.hpp"
#include "engine/json/json.hpp"
#include "game/platform/platform_callback.hpp"

namespace ORV {

class VendorSDKComponent : public eng::Behaviour {
 public:
  // An answer of this vendor: eventId = answer id % 100, message = the parsed answer.
  virtual void HandlerCallBack(int eventId, const eng::JsonValue& message) = 0;

  int idBase() const { return idBase_; }
  const char* prefix() const { return prefix_; }

 protected:
  VendorSDKComponent(int idBase, const char* prefix, const char* platformConstant)
      : idBase_(idBase), prefix_(prefix), platformConstant_(platformConstant) {}

  int GetMessageId(int id) const { return idBase_ + id; }
  // Logs "<prefix> <what> =>" followed by the payload (nothing for a null payload), then sends.
  void Request(std::string_view what, int eventId, const JsonText& payload);
  // "<prefix> <prefix>Common =>" + eventid, then request base + eventid with a null payload.
  void Common(int eventid);
  // Invokes `field` with the answer's "iPararm1" when it holds a callback. An answer without an
  // integer "iPararm1" is logged and invokes nothing.
  void Answer(const PlatformCallback& field, int eventId, const eng::JsonValue& message);
  // The error line of an answer this vendor does not handle.
  void NoEventId(int eventId);
  static void Call(const PlatformCallback& field, int code);

 private:
  int idBase_;
  const char* prefix_;
  const char* platformConstant_;
};

}  // namespace ORV
