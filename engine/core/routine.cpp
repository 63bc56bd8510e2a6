#include "engine/core/routine.hpp"

#include <exception>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace eng {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Error("routine failed");
  }
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Seconds;
  s->resumeAt = World::Current().time() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Frame;
  s->resumeFrame = World::Current().frameCount() + 1;
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Until;
  s->until = std::move(condition);
}

void WaitRoutine::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Routine;
  s->awaited = other;
}

}  // namespace eng
