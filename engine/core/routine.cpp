/*
 * Turns a co_await into a wait recorded on the routine. Each await_suspend stores a wait kind plus
 * its time, frame, condition or handle in the RoutineState its promise points to, so that pointer
 * must be set before the coroutine first waits. Until and WaitRoutine test their parked operand in
 * await_ready and move it out in await_suspend.
 */
#include "engine/core/routine.hpp"

#include <exception>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace eng {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrowing recovers the exception's type for the log; returning normally then takes the
    // coroutine to its final suspend point instead of passing the exception to the resumer.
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

namespace detail {
std::function<bool()>& ParkedCondition() {
  static std::function<bool()> parked;
  return parked;
}
RoutineHandle& ParkedRoutine() {
  static RoutineHandle parked;
  return parked;
}
}  // namespace detail

bool Until::await_ready() const {
  std::function<bool()>& c = detail::ParkedCondition();
  // An empty condition counts as met. On false it stays parked, because await_suspend takes it
  // next.
  if (c && !c()) return false;
  c = nullptr;
  return true;
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Until;
  s->until = std::move(detail::ParkedCondition());
  // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
  detail::ParkedCondition() = nullptr;
}

bool WaitRoutine::await_ready() const {
  RoutineHandle& r = detail::ParkedRoutine();
  if (r.IsRunning()) return false;
  r = RoutineHandle();
  return true;
}

void WaitRoutine::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Routine;
  s->awaited = std::move(detail::ParkedRoutine());
  detail::ParkedRoutine() = RoutineHandle();
}

}  // namespace eng
