// The counting operator new of the benchmark program (see heap_count.h).
#include "heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> GAllocations{0};
}  // namespace

void* operator new(std::size_t Size) {
  GAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
  throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is its match (which the compiler
// cannot see).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
#pragma GCC diagnostic pop

namespace quin::bench {

int64_t HeapAllocations() { return GAllocations.load(std::memory_order_relaxed); }

}  // namespace quin::bench
