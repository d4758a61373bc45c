#pragma once

// A read-only mapping of an open file, for reading large files without copying them.
//
// A mapped file that is cut short while mapped (a file copied over it in place, say) would
// end the process at the first read of a page past its new end: the system raises SIGBUS.
// The first mapping installs a guard for that signal: a fault inside a mapping made here is
// answered with a page of zeros in place of the missing one, and the mapping is marked
// damaged, so that its reader can refuse what it read instead of the process ending. A
// SIGBUS anywhere else goes on to the handler that was there before (by default the process
// ends, as without the guard).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quin {

class TMappedFile {
 public:
  // The first Size bytes of the open file Fd, mapped read only; null when it cannot be (Size
  // not above 0, the system refusing the mapping, or as many mappings open as the guard
  // watches): the caller reads the file as before. The same bytes of the same file, unchanged,
  // opened again (by another session) while mapped give the same mapping.
  static std::shared_ptr<const TMappedFile> Map(int Fd, int64_t Size);

  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  ~TMappedFile();

  std::span<const uint8_t> Bytes() const { return {FData, FSize}; }
  // True once a page of the mapping was read past the file's end: the file was cut short
  // after it was mapped, and zeros were read instead of it.
  bool Damaged() const;
  // True when Damaged(), or when the file now ends before Part (bytes of this mapping) does:
  // the page that holds a new end inside it reads zeros past the end without any fault, so
  // only the file's size tells that what was read there is lost. Marks the mapping damaged.
  bool Damaged(std::span<const uint8_t> Part) const;
  // Lets the process's memory go of the pages of Part (bytes of this mapping) and of those the
  // system maps along with a read of them (within 64 KiB): the file stays in the system's
  // cache, and a later read maps its pages again. Without it every page read would count in
  // the process's memory for as long as the file is open.
  void Release(std::span<const uint8_t> Part) const;
  // Makes the pages of Part (bytes of this mapping) present in one call, where reading them
  // would fault every few pages; a page that cannot be read is left to fault as before.
  void Prefault(std::span<const uint8_t> Part) const;

  // Mappings the guard watches at once.
  static constexpr int kMaxMappings = 1024;

 private:
  TMappedFile(const uint8_t* Data, size_t Size, int Slot, int Fd)
      : FData(Data), FSize(Size), FSlot(Slot), FFd(Fd) {}
  const uint8_t* FData;
  size_t FSize;
  int FSlot;
  int FFd;  // the file's own descriptor, for its size now (-1: none to ask)
};

}  // namespace quin
