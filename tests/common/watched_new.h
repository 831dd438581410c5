// operator new for a test program of its own that watches its allocations:
// it keeps the largest request and the count since the test last reset
// them, and refuses every request of `refusedFrom` bytes or more. Included
// by one source file of the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace watchedNew {
inline std::atomic<size_t> largest{0};
inline std::atomic<size_t> requests{0};
inline std::atomic<size_t> refusedFrom{SIZE_MAX};
}  // namespace watchedNew

void* operator new(size_t size) {
  ++watchedNew::requests;
  size_t seen = watchedNew::largest.load();
  while (size > seen && !watchedNew::largest.compare_exchange_weak(seen, size)) {
  }
  if (size < watchedNew::refusedFrom.load())
    if (void* p = std::malloc(size ? size : 1))
      return p;
  throw std::bad_alloc();
}
// operator new above is malloc's, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
