#include "platform/serverheap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace quin {
namespace {

// A program that computes once: the part of its heap below the first 2 MiB boundary, where
// huge pages cannot be, is present before its first blocks are placed there (they would fault
// in a page at a time).
TEST(ServerHeapDeathTest, OneRunHeapHasItsSmallPagesPresent) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' heap is not the C library's";
#else
  {
    // A system before Linux 5.14 cannot make pages present on request.
    const auto Page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* Probe = mmap(nullptr, Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Probe, MAP_FAILED);
    const bool Can = madvise(Probe, Page, MADV_POPULATE_WRITE) == 0;
    munmap(Probe, Page);
    if (!Can) GTEST_SKIP() << "the system cannot make pages present on request";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
  EXPECT_EXIT(
      {
        TuneHeapForOneRun(size_t(64) << 20);
        // The next block goes where the heap's free room begins.
        const auto Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto At = reinterpret_cast<uintptr_t>(std::malloc(56));
        const uintptr_t From = At - At % Page;
        const uintptr_t To = (At | ((uintptr_t(2) << 20) - 1)) + 1;
        std::vector<unsigned char> Present((To - From) / Page);
        if (mincore(reinterpret_cast<void*>(From), To - From, Present.data()) != 0) std::exit(2);
        const auto Missing = std::count_if(Present.begin(), Present.end(),
                                           [](unsigned char P) { return (P & 1) == 0; });
        if (Missing > 0) {
          std::cerr << Missing << " of " << Present.size() << " pages not present\n";
          std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

// The server's heap keeps what it frees for the next requests; once much is free (the ended
// sessions' objects), it goes back to the system, even from below blocks still in use.
TEST(ServerHeapDeathTest, MuchFreeMemoryGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' heap is not the C library's";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
  EXPECT_EXIT(
      {
        TuneHeapForServing();
        const auto ResidentMiB = [] {
          long Pages = 0;
          long Resident = 0;
          std::FILE* F = std::fopen("/proc/self/statm", "r");
          if (!F || std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) std::exit(2);
          std::fclose(F);
          return Resident * sysconf(_SC_PAGESIZE) / (1 << 20);
        };
        // Little free: nothing to give back.
        if (GiveBackFreeHeap(size_t(32) << 20)) std::exit(3);
        // 96 MiB of blocks, written, then freed but for one in 64: those keep the free space
        // in pieces (and off the heap's top) that the heap would never give back by itself.
        std::vector<char*> Blocks;
        Blocks.reserve(96 * 256);
        for (int I = 0; I < 96 * 256; ++I) {
          Blocks.push_back(static_cast<char*>(std::malloc(4000)));
          std::memset(Blocks.back(), 1, 4000);
        }
        for (size_t I = 0; I < Blocks.size(); ++I)
          if (I % 64 != 63) std::free(Blocks[I]);
        const long Before = ResidentMiB();
        if (!GiveBackFreeHeap(size_t(32) << 20)) std::exit(4);
        const long After = ResidentMiB();
        if (Before - After < 64) {
          std::cerr << "resident " << Before << " MiB before, " << After << " MiB after\n";
          std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace quin
