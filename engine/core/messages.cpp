#include "engine/core/messages.hpp"

#include <mutex>
#include <vector>

#include "engine/core/log.hpp"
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
};

// Never destroyed: host threads may still post while the process exits.
Queue& TheQueue() {
  static Queue* q = new Queue;
  return *q;
}

}  // namespace

void Messages::Post(std::string objectName, std::string method, std::string text) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.pending.push_back({std::move(objectName), std::move(method), std::move(text)});
}

int Messages::Deliver() {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    if (q.pending.empty()) return 0;
    q.delivering.swap(q.pending);
  }
  int delivered = 0;
  World* world = World::CurrentOrNull();
  for (Message& m : q.delivering) {
    SceneObject* target = world ? world->FindByName(m.object) : nullptr;
    if (!target) {
      Log::Warning("message for missing object " + m.object + "." + m.method + " dropped");
      continue;
    }
    bool handled = false;
    // Index loop: a handler may add components to its object.
    for (std::size_t i = 0; i < target->components().size(); ++i) {
      Component* c = target->components()[i].get();
      if (!c->destroyPending()) handled = c->OnMessage(m.method, m.text) || handled;
    }
    if (!handled) Log::Warning("no handler for message " + m.object + "." + m.method);
    ++delivered;
  }
  q.delivering.clear();
  return delivered;
}

void Messages::Clear() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.pending.clear();
}

}  // namespace eng
