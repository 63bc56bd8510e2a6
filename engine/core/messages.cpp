/*
 * Queues messages posted from different threads and hands them to their objects later. Post
 * appends to one list under the lock; DeliverPosted swaps that list out and runs the handlers with
 * the lock released, so a handler may post again and its message waits for the next delivery.
 */
#include "engine/core/messages.hpp"

#include <mutex>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/outside.hpp"
#include "engine/core/world.hpp"

namespace eng {
namespace {

struct Message {
  std::string object, method, text;
};

struct Queue {
  std::mutex mutex;
  std::vector<Message> pending;
  std::vector<Message> delivering;  // reused so a steady frame allocates nothing
  std::size_t pendingBytes = 0;
  std::size_t dropped = 0;  // since the last Deliver
};

std::size_t Bytes(const Message& m) { return m.object.size() + m.method.size() + m.text.size(); }

// Never destroyed: host threads may still post while the process exits.
Queue& TheQueue() {
  static Queue* q = new Queue;
  return *q;
}

}  // namespace

void Messages::Post(std::string objectName, std::string method, std::string text) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  // Set even when the message is then dropped: a lone message over the byte limit leaves the list
  // empty, and this flag is what gets the drop reported.
  posted_.store(true, std::memory_order_release);
  Message m{std::move(objectName), std::move(method), std::move(text)};
  const std::size_t bytes = Bytes(m);
  if (q.pending.size() >= kMaxPending || q.pendingBytes + bytes > kMaxPendingBytes) {
    ++q.dropped;  // reported by the main thread, once per frame
    return;
  }
  q.pendingBytes += bytes;
  q.pending.push_back(std::move(m));
}

int Messages::DeliverPosted() {
  Queue& q = TheQueue();
  std::size_t dropped = 0;
  {
    std::lock_guard lock(q.mutex);
    posted_.store(false, std::memory_order_relaxed);
    dropped = q.dropped;
    q.dropped = 0;
    q.pendingBytes = 0;
    // `delivering` was emptied at the end of the last delivery, so `pending` comes back empty with
    // its memory kept.
    q.delivering.swap(q.pending);
  }
  if (dropped > 0)
    Log::Error(std::to_string(dropped) + " posted messages dropped: at most " + std::to_string(kMaxPending) +
               " messages and " + std::to_string(kMaxPendingBytes) + " bytes wait for delivery");
  if (q.delivering.empty()) return 0;
  int delivered = 0;
  World* world = World::CurrentOrNull();
  OutsideTap* tap = OutsideTap::Current();
  for (Message& m : q.delivering) {
    // Told before the lookup, so the tap also hears of messages whose object is missing.
    if (tap) tap->MessageDelivered(m.object, m.method, m.text);
    SceneObject* target = world ? world->FindByName(m.object) : nullptr;
    if (!target) {
      Log::Warning("message for missing object " + Log::Outside(m.object) + "." + Log::Outside(m.method) + " dropped");
      continue;
    }
    bool handled = false;
    // Index loop: a handler may add components to its object.
    for (std::size_t i = 0; i < target->components().size(); ++i) {
      Component* c = target->components()[i].get();
      // OnMessage stands first so that it is still called after another component has handled the
      // message.
      if (!c->destroyPending()) handled = c->OnMessage(m.method, m.text) || handled;
    }
    if (!handled) Log::Warning("no handler for message " + Log::Outside(m.object) + "." + Log::Outside(m.method));
    // Counts messages that reached an object, handled or not.
    ++delivered;
  }
  q.delivering.clear();
  return delivered;
}

void Messages::Clear() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.pending.clear();
  q.pendingBytes = 0;
  q.dropped = 0;
  posted_.store(false, std::memory_order_relaxed);
}

}  // namespace eng
