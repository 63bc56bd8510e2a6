#pragma once
// For tests of code that must not wait for the Java VM: while a hold is in place the bridge reports
// a start under way (eng::Java::Starting() is true), as a slow background start would, whether or
// not a VM is really coming up behind it. The bridge's waiting entry points (Java::Available,
// Java::Start, JavaClass::Open) wait for the hold like for a real start, so a call that should not
// have been made yet shows as a wait: the hold lets go by itself after `limit`, and `timedOut()`
// then tells the test.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace eng::testing {

class JavaStartHold {
 public:
  explicit JavaStartHold(std::chrono::milliseconds limit = std::chrono::seconds(20));
  ~JavaStartHold();
  JavaStartHold(const JavaStartHold&) = delete;
  JavaStartHold& operator=(const JavaStartHold&) = delete;

  // Ends the hold (once); a real start still under way goes on being waited for.
  void Release();
  // The hold ran out before Release: something waited for it.
  bool timedOut() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  bool timedOut_ = false;
  std::thread watchdog_;
};

}  // namespace eng::testing
