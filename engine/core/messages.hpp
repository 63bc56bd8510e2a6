#pragma once
// Send-message-by-name: text delivered to a method of a named scene object.
//
// Post may be called from any thread (the Java host answers from its own threads). Messages are
// delivered on the main thread at the start of the next frame, in the order posted, to every
// component of the first scene object with that name (hidden objects included) through
// Component::OnMessage. A message whose object does not exist is logged as a warning and dropped.
//
// The queue is bounded: past kMaxPending messages or kMaxPendingBytes of text waiting, a posted
// message is dropped, and the next Deliver logs one error line with how many were dropped.
#include <atomic>
#include <cstddef>
#include <string>

namespace eng {

class Messages {
 public:
  static constexpr std::size_t kMaxPending = 1024;
  static constexpr std::size_t kMaxPendingBytes = 8u << 20;

  static void Post(std::string objectName, std::string method, std::string text);
  // Main thread: delivers everything posted so far. Returns how many were delivered. Frames with
  // nothing posted (the usual case) neither lock nor call.
  static int Deliver() { return posted_.load(std::memory_order_acquire) ? DeliverPosted() : 0; }
  static void Clear();

 private:
  static int DeliverPosted();
  // Set under the queue's lock by Post, cleared under it by DeliverPosted and Clear. A Post that has
  // not set it yet is delivered next frame, as if it came a moment later.
  inline static std::atomic<bool> posted_{false};
};

}  // namespace eng
