#pragma once
// Free lists for the engine's small, short-lived blocks: scene objects, components, their life
// records, routine records and routine frames. A block freed goes on the list of its size class and
// the next request of that class takes it back, so a scene loaded again or a routine started again
// reuses the memory of the last one instead of asking the heap.
//
// Lists are per thread (no locks); a block freed on another thread than the one that made it simply
// joins that thread's list. A thread's lists go back to the heap when it ends. The memory kept is at
// most what was in use at the peak, per size class.
#include <cstddef>
#include <new>

namespace eng::pool {

// Sizes up to this many bytes are pooled, in classes of kGranule bytes; larger ones go to the heap.
inline constexpr std::size_t kGranule = 16;
inline constexpr std::size_t kMaxPooled = 1024;

void* Allocate(std::size_t bytes);
// `bytes` is the size asked for when the block was allocated.
void Free(void* p, std::size_t bytes) noexcept;
// Whether this thread's lists are in use (not under AddressSanitizer, not after the thread's end).
bool Active() noexcept;

// Standard allocator over the pool, for std::allocate_shared of small records.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() noexcept = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= kGranule, "over-aligned types are not pooled");
    return static_cast<T*>(Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace eng::pool
