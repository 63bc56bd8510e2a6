/*
 * Ends the pending start begun by the constructor exactly once: whichever of Release and the
 * watchdog thread first sets done_ under the mutex makes the EndPendingStart call.
 */
#include "engine/testing/java_start_hold.hpp"

#include "engine/java/jni_runtime.hpp"

namespace eng::testing {

JavaStartHold::JavaStartHold(std::chrono::milliseconds limit) {
  detail::BeginPendingStart();
  watchdog_ = std::thread([this, limit] {
    std::unique_lock lock(mutex_);
    if (released_.wait_for(lock, limit, [this] { return done_; })) return;
    timedOut_ = true;
    done_ = true;
    lock.unlock();
    detail::EndPendingStart();
  });
}

JavaStartHold::~JavaStartHold() {
  // Wakes the watchdog, so the join does not sit out the limit.
  Release();
  watchdog_.join();
}

void JavaStartHold::Release() {
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
  }
  released_.notify_all();
  detail::EndPendingStart();
}

bool JavaStartHold::timedOut() const {
  std::lock_guard lock(mutex_);
  return timedOut_;
}

}  // namespace eng::testing
