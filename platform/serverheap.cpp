#include "platform/serverheap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace quin {

void TuneHeapForServing() {
  // Pages are served by a pool of many threads, and glibc gives each new thread its own heap,
  // up to eight per core, each keeping the memory a table calculation freed: the server's
  // memory would climb with every worker that ever ran one. As many heaps as cores.
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
  // A recalculation frees what the previous one of the session built and builds it again. A
  // heap that hands freed memory back to the system at once (from 128 KiB of free space on)
  // pays for it twice: the system call, and the page faults when the next calculation touches
  // the same memory again. Each heap keeps up to 16 MiB free for the next request; large blocks
  // (a calculation's per-record arrays of a large survey) come from the heaps up to 32 MiB
  // rather than being mapped and unmapped each time. The memory stays at what the busiest
  // moment needed.
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

bool GiveBackFreeHeap(size_t MinFree) {
  // The free space of every heap (a look at each heap's lists, far cheaper than the trim).
  const struct mallinfo2 Info = mallinfo2();
  if (Info.fordblks + Info.fsmblks < MinFree) return false;
  // Every free page of every heap, not only the free top of the main one.
  malloc_trim(0);
  return true;
}

void TuneHeapForOneRun(size_t Room) {
  // Such a program touches all its memory for the first time: the decoded columns, weights,
  // masks and work buffers of a large survey, tens of MiB, each 4 KiB page a fault, and page
  // faults are dear on virtual machines (a fault per page costs as much as the run's reading
  // of the survey file). The heap is given its room at once and the system asked to back its
  // whole 2 MiB pages with huge pages (transparent huge pages in "madvise" mode), one fault
  // per 2 MiB. Large blocks come from this heap rather than from mappings of their own, and
  // what is freed stays for the next table instead of going back to the system and faulting
  // in again. What is used stays about what it was; the room is address space only. The heap
  // does not start on a 2 MiB boundary: below the first one (up to 2 MiB, as the start falls)
  // it can only have small pages, which the first small blocks of every run fill, a fault per
  // page, some hundreds, the most of a run's faults. Those pages are made present at once, in
  // one call.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most glibc takes
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, static_cast<int>(std::min<size_t>(Room, 1u << 30)));
  auto* const Before = static_cast<char*>(sbrk(0));
  // A block that grows the heap by the pad, freed at once (volatile: the compiler may not
  // leave the pair out).
  void* volatile Grow = malloc(1 << 20);
  // Where it was placed is where the heap's free room began: the next blocks go there.
  auto* const Top = static_cast<char*>(Grow);
  free(Grow);
  auto* const After = static_cast<char*>(sbrk(0));
  constexpr uintptr_t Huge = uintptr_t(2) << 20;
  char* const First = Before + (Huge - reinterpret_cast<uintptr_t>(Before) % Huge) % Huge;
  char* const Last = After - reinterpret_cast<uintptr_t>(After) % Huge;
  if (Last > First) madvise(First, static_cast<size_t>(Last - First), MADV_HUGEPAGE);
  const long Page = sysconf(_SC_PAGESIZE);
  if (Page <= 0) return;
  char* const From = Top - reinterpret_cast<uintptr_t>(Top) % static_cast<uintptr_t>(Page);
  if (Top && First > From && First <= After)
    madvise(From, static_cast<size_t>(First - From), MADV_POPULATE_WRITE);
}

}  // namespace quin
