#include "engine/core/pool.hpp"

namespace eng::pool {
namespace {

constexpr std::size_t kClasses = kMaxPooled / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  FreeBlock* heads[kClasses] = {};
  ~Lists() {
    for (FreeBlock*& head : heads)
      while (head) {
        FreeBlock* b = head;
        head = b->next;
        ::operator delete(b);
      }
    gone = true;
  }
  // Trivially destructible, so still readable after ~Lists: blocks freed later during the thread's
  // (or the process's) teardown go straight back to the heap.
  static thread_local bool gone;
};

// Under AddressSanitizer every block goes to the heap, so a use after free is still caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_POOL_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ENG_POOL_UNDER_ASAN)
thread_local bool Lists::gone = true;
#else
thread_local bool Lists::gone = false;
#endif
thread_local Lists lists;

// Class index of a pooled size (1..kMaxPooled bytes).
std::size_t ClassOf(std::size_t bytes) { return (bytes - 1) / kGranule; }

}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxPooled || Lists::gone) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  if (FreeBlock* b = lists.heads[c]) {
    lists.heads[c] = b->next;
    return b;
  }
  // Every block of a class has the class's full size, whichever size of the class asked first.
  return ::operator new((c + 1) * kGranule);
}

bool Active() noexcept { return !Lists::gone; }

void Free(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxPooled || Lists::gone) {
    ::operator delete(p);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = lists.heads[c];
  lists.heads[c] = b;
}

}  // namespace eng::pool
