#include "base/mappedfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <csignal>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace quin {

namespace {

// The mappings the guard watches: address ranges and their damage marks. The signal handler
// reads them without a lock; a range is published with its end before its start and withdrawn
// start first, so the handler never sees half of one.
struct TWatched {
  std::atomic<uintptr_t> Begin{0};
  std::atomic<uintptr_t> End{0};
  std::atomic<bool> Damaged{false};
};
TWatched Watched[TMappedFile::kMaxMappings];
std::mutex WatchLock;  // taking and giving back slots
struct sigaction Previous {};
uintptr_t PageSize = 4096;

void OnBusError(int Signal, siginfo_t* Info, void* Context) {
  if (Info && Info->si_code == BUS_ADRERR) {
    const auto At = reinterpret_cast<uintptr_t>(Info->si_addr);
    for (TWatched& W : Watched) {
      const uintptr_t Begin = W.Begin.load(std::memory_order_acquire);
      if (Begin == 0 || At < Begin || At >= W.End.load(std::memory_order_acquire)) continue;
      // A page of zeros where the file's page is missing; the read that faulted is made again
      // and reads it.
      void* Page = static_cast<char*>(Info->si_addr) - At % PageSize;
      if (mmap(Page, PageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
          MAP_FAILED) {
        W.Damaged.store(true, std::memory_order_release);
        return;
      }
      break;
    }
  }
  // Not a page of ours: as before the guard.
  if ((Previous.sa_flags & SA_SIGINFO) != 0 && Previous.sa_sigaction) {
    Previous.sa_sigaction(Signal, Info, Context);
    return;
  }
  if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN &&
      (Previous.sa_flags & SA_SIGINFO) == 0) {
    Previous.sa_handler(Signal);
    return;
  }
  // The default action: the faulting read is made again and ends the process.
  signal(Signal, SIG_DFL);
}

void InstallGuard() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const long P = sysconf(_SC_PAGESIZE);
    if (P > 0) PageSize = static_cast<uintptr_t>(P);
    struct sigaction A {};
    A.sa_sigaction = OnBusError;
    A.sa_flags = SA_SIGINFO;
    sigemptyset(&A.sa_mask);
    sigaction(SIGBUS, &A, &Previous);
  });
}

}  // namespace

namespace {

// The mappings made, by the identity of their file as it was when mapped (device, inode, size,
// modification time) and the bytes mapped: every opening of the same file shares one mapping
// (and one of the guard's places) while any of them holds it. A file changed since is another
// file. (WatchLock)
using TFileKey = std::tuple<dev_t, ino_t, off_t, time_t, long, size_t>;
std::map<TFileKey, std::weak_ptr<const TMappedFile>>& Shared() {
  static std::map<TFileKey, std::weak_ptr<const TMappedFile>> M;
  return M;
}

}  // namespace

std::shared_ptr<const TMappedFile> TMappedFile::Map(int Fd, int64_t Size) {
  if (Fd < 0 || Size <= 0 || static_cast<uint64_t>(Size) > SIZE_MAX) return nullptr;
  InstallGuard();
  const auto N = static_cast<size_t>(Size);
  struct stat St {};
  const bool Known = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  const TFileKey Key{St.st_dev, St.st_ino, St.st_size, St.st_mtim.tv_sec, St.st_mtim.tv_nsec, N};
  std::lock_guard<std::mutex> G(WatchLock);
  auto& Maps = Shared();
  if (Known) {
    auto It = Maps.find(Key);
    if (It != Maps.end()) {
      if (auto M = It->second.lock()) {
        assert(M->FSize == N);
        return M;
      }
      Maps.erase(It);
    }
  }
  int Slot = 0;
  while (Slot < kMaxMappings && Watched[Slot].Begin.load(std::memory_order_relaxed) != 0) ++Slot;
  if (Slot == kMaxMappings) return nullptr;
  void* P = mmap(nullptr, N, PROT_READ, MAP_PRIVATE, Fd, 0);
  if (P == MAP_FAILED) return nullptr;
  TWatched& W = Watched[Slot];
  W.Damaged.store(false, std::memory_order_relaxed);
  W.End.store(reinterpret_cast<uintptr_t>(P) + N, std::memory_order_release);
  W.Begin.store(reinterpret_cast<uintptr_t>(P), std::memory_order_release);
  // A descriptor of its own: the caller's may close while the mapping lives.
  const int Own = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
  std::shared_ptr<const TMappedFile> M(
      new TMappedFile(static_cast<const uint8_t*>(P), N, Slot, Own));
  if (Known) {
    // Entries of mappings gone are dropped as others come.
    std::erase_if(Maps, [](const auto& E) { return E.second.expired(); });
    Maps[Key] = M;
  }
  return M;
}

TMappedFile::~TMappedFile() {
  {
    std::lock_guard<std::mutex> G(WatchLock);
    Watched[FSlot].Begin.store(0, std::memory_order_release);
    Watched[FSlot].End.store(0, std::memory_order_release);
  }
  munmap(const_cast<uint8_t*>(FData), FSize);
  if (FFd >= 0) ::close(FFd);
}

namespace {

// The pages of the mapping Data..Data + Size that hold Part, widened on each side to a
// multiple of Align (a power of two) in the address space, and kept within the mapping: their
// offset in the mapping and their length (0 when Part is not in the mapping).
std::pair<size_t, size_t> PagesOf(const uint8_t* Data, size_t Size, std::span<const uint8_t> Part,
                                  uintptr_t Align) {
  const auto Start = reinterpret_cast<uintptr_t>(Data);
  const auto Begin = reinterpret_cast<uintptr_t>(Part.data());
  if (Part.empty() || Begin < Start || Begin - Start >= Size ||
      Part.size() > Size - (Begin - Start))
    return {0, 0};
  const uintptr_t End = Begin + Part.size();
  const uintptr_t From = std::max(Start, Begin & ~(Align - 1));
  const uintptr_t To = std::min(Start + Size, End + (Align - 1 - (End - 1) % Align));
  return {From - Start, To - From};
}

}  // namespace

void TMappedFile::Prefault(std::span<const uint8_t> Part) const {
  const auto [Offset, Length] = PagesOf(FData, FSize, Part, PageSize);
  // Systems before Linux 5.14 refuse the advice, and a file cut short fails it: either way
  // the pages fault in as they are read.
  if (Length > 0) madvise(const_cast<uint8_t*>(FData) + Offset, Length, MADV_POPULATE_READ);
}

void TMappedFile::Release(std::span<const uint8_t> Part) const {
  // A read fault maps the pages around it, within the aligned 64 KiB that holds it.
  constexpr uintptr_t kAround = 64 << 10;
  const auto [Offset, Length] = PagesOf(FData, FSize, Part, std::max(kAround, PageSize));
  if (Length > 0) madvise(const_cast<uint8_t*>(FData) + Offset, Length, MADV_DONTNEED);
}

bool TMappedFile::Damaged() const { return Watched[FSlot].Damaged.load(std::memory_order_acquire); }

bool TMappedFile::Damaged(std::span<const uint8_t> Part) const {
  if (Damaged()) return true;
  const auto Start = reinterpret_cast<uintptr_t>(FData);
  const auto Begin = reinterpret_cast<uintptr_t>(Part.data());
  if (Part.empty() || FFd < 0 || Begin < Start || Begin - Start >= FSize) return false;
  const uint64_t End = Begin - Start + std::min<uint64_t>(Part.size(), FSize - (Begin - Start));
  struct stat St {};
  if (::fstat(FFd, &St) != 0 || St.st_size < 0 || static_cast<uint64_t>(St.st_size) >= End)
    return false;
  Watched[FSlot].Damaged.store(true, std::memory_order_release);
  return true;
}

}  // namespace quin
