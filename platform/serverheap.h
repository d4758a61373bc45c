// The C library's heap, set for a server whose many request threads build and free the same
// kinds of objects over and over, or for a program that computes once and ends.
#pragma once

#include <cstddef>

namespace quin {

// Call once at start, before the request threads run. The threads' caches of freed blocks are
// the environment's to set (GLIBC_TUNABLES=glibc.malloc.tcache_count=250; ./run and the
// deployment notes do): glibc reads them only when a program starts.
void TuneHeapForServing();

// Gives the heap's free memory back to the system when the heaps hold at least MinFree bytes
// free (sessions that ended freed them); true when it did. The heaps keep what they freed for
// the next requests otherwise, and a flood's sessions, once gone, would leave the server at the
// size the flood took it to. Called off the requests (it locks each heap while it runs).
bool GiveBackFreeHeap(std::size_t MinFree = std::size_t(8) << 20);

// For a program of one thread that opens a survey, computes and ends (quin-report): Room is the
// address space, in bytes, the heap takes at once (nothing is touched yet). Call first in main.
void TuneHeapForOneRun(size_t Room);

}  // namespace quin
