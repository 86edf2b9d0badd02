// Where the run's memory comes from. Every block the viewer keeps for a run
// is asked for here, so that a test can make the n-th request fail and see
// the viewer's answer to it.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace zant {

struct MemorySource {
  int failRequest = 0;  // 1-based number of the request that fails; 0: none
  int requests = 0;

  template <class T>
  std::unique_ptr<T[]> allocate(std::size_t count) {
    ++requests;
    if (failRequest != 0 && requests == failRequest) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
  }
  // The same without clearing the block: for a large buffer whose every
  // part is written before it is read, so that its pages are only touched
  // when a file needs them.
  template <class T>
  std::unique_ptr<T[]> allocateUncleared(std::size_t count) {
    ++requests;
    if (failRequest != 0 && requests == failRequest) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
  }
};

// Asks for huge pages for the whole 2 MiB pages of a large block that has
// not been touched yet (a frame), where the kernel offers them: a few
// faults instead of one for every 4 KiB. Smaller blocks are left alone.
inline void adviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHuge - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Room for n elements in v; a new block asks for huge pages before it is
// first touched (v's elements are then put in by the caller).
template <class T>
void reserveOnHugePages(std::vector<T>& v, std::size_t n) {
  if (n <= v.capacity()) return;
  v.clear();
  v.reserve(n);
  adviseHugePages(v.data(), n * sizeof(T));
}

}  // namespace zant
