#pragma once
// Routines: C++20 coroutines owned by a behaviour, resumed on the main thread at the routine point
// of the frame.
//
//   eng::Routine Blink(Lamp* self) {
//     co_await eng::WaitSeconds{0.5f};   // game time
//     co_await eng::NextFrame{};
//     co_await eng::Until{[self] { return self->ready; }};
//   }
//   handle = StartRoutine(Blink(this));
//
// Lifetime: a routine's frame is destroyed when it finishes or is stopped; never capture raw
// pointers that may die before the owner (the owner itself is safe: its death stops the routine).
//
// Awaiters own nothing: GCC 12 copies the temporary operand of a co_await bitwise and destroys
// both copies, which breaks any awaiter with an owning member. What a wait needs (a condition, a
// handle) is parked with the routine machinery when the awaiter is made and taken from there in
// await_ready/await_suspend. New awaiters must follow the same rule.
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"

namespace eng {

enum class WaitKind { None, Seconds, Frame, Until, Routine };

// A routine's record and frame come from the engine's free lists (pool.hpp): a routine started
// again and again (an ad loop) reuses the memory of the last one.
class RoutineState {
 public:
  static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { pool::Free(p, bytes); }

  std::coroutine_handle<> handle;
  Behaviour* owner = nullptr;
  std::shared_ptr<Life> life = std::allocate_shared<Life>(pool::Allocator<Life>());  // target non-null while running
  WaitKind wait = WaitKind::None;
  double resumeAt = 0.0;
  std::uint64_t resumeFrame = 0;
  std::function<bool()> until;
  RoutineHandle awaited;
  bool running = false;  // inside resume right now
  bool finished = false;
  bool stopRequested = false;
};

class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { pool::Free(p, bytes); }
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  std::coroutine_handle<promise_type> release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// Resumes at the first routine point at which the game clock has advanced by `seconds`.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Resumes at the routine point of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

namespace detail {
// Main thread only: filled when an awaiter is made, emptied by the co_await that follows at once.
std::function<bool()>& ParkedCondition();
RoutineHandle& ParkedRoutine();
}  // namespace detail

// Goes on at once when the condition already holds, else at the first routine point where it does.
struct Until {
  template <class F>
  explicit Until(F&& condition) {
    detail::ParkedCondition() = std::forward<F>(condition);
  }
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Waits for another routine to finish.
struct WaitRoutine {
  explicit WaitRoutine(const RoutineHandle& other) { detail::ParkedRoutine() = other; }
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

}  // namespace eng

static_assert(std::is_trivially_destructible_v<eng::WaitSeconds> && std::is_trivially_destructible_v<eng::NextFrame> &&
              std::is_trivially_destructible_v<eng::Until> && std::is_trivially_destructible_v<eng::WaitRoutine>);
