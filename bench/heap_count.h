// The heap allocations of a benchmark program that links heap_count.cpp: its operator new counts
// each one, so that a benchmark can show what a computation allocates (the counting is one
// relaxed increment).
#pragma once

#include <cstdint>

namespace quin::bench {

// The allocations through operator new so far, on every thread.
int64_t HeapAllocations();

}  // namespace quin::bench
