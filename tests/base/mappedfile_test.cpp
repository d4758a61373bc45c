#include "base/mappedfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tempfolder.h"

namespace quin {
namespace {

// A file of Pages pages, each filled with its number plus one; opened for reading.
struct TPagedFile {
  explicit TPagedFile(int Pages) {
    std::string Data;
    for (int P = 0; P < Pages; ++P)
      Data.append(static_cast<size_t>(kPage), static_cast<char>(P + 1));
    Path = Folder.Write("paged.bin", Data);
    Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(Fd, 0);
  }
  ~TPagedFile() { ::close(Fd); }
  static constexpr int64_t kPage = 4096;
  test::TTempFolder Folder;
  std::string Path;
  int Fd = -1;
};

TEST(MappedFile, MapsTheFileAsItStands) {
  TPagedFile F(3);
  auto M = TMappedFile::Map(F.Fd, 3 * TPagedFile::kPage);
  ASSERT_TRUE(M);
  ASSERT_EQ(M->Bytes().size(), size_t(3 * TPagedFile::kPage));
  for (int P = 0; P < 3; ++P) EXPECT_EQ(M->Bytes()[P * TPagedFile::kPage + 7], P + 1);
  EXPECT_FALSE(M->Damaged());
  // Nothing to map: the caller reads the file.
  EXPECT_FALSE(TMappedFile::Map(F.Fd, 0));
  EXPECT_FALSE(TMappedFile::Map(-1, 10));
}

TEST(MappedFile, ReleasedPagesReadTheFileAgain) {
  TPagedFile F(4);
  auto M = TMappedFile::Map(F.Fd, 4 * TPagedFile::kPage - 100);
  ASSERT_TRUE(M);
  const std::span<const uint8_t> B = M->Bytes();
  for (int P = 0; P < 4; ++P) EXPECT_EQ(B[P * TPagedFile::kPage], P + 1);
  M->Release(B);
  for (int P = 0; P < 4; ++P) {
    EXPECT_EQ(B[P * TPagedFile::kPage + 1], P + 1);
    EXPECT_EQ(B[(P + 1) * TPagedFile::kPage - 101], P + 1);
  }
  EXPECT_FALSE(M->Damaged());
}

// The bytes of the mapping that starts at Begin the process has present (its Rss).
int64_t PresentBytes(const void* Begin) {
  std::ostringstream Head;
  Head << std::hex << reinterpret_cast<uintptr_t>(Begin) << '-';
  std::ifstream Maps("/proc/self/smaps");
  bool In = false;
  for (std::string Line; std::getline(Maps, Line);) {
    if (Line.starts_with(Head.str())) In = true;
    if (In && Line.starts_with("Rss:")) return std::stoll(Line.substr(4)) * 1024;
  }
  return -1;
}

TEST(MappedFile, PrefaultedPagesArePresentAndReleasedOnesGo) {
  constexpr int Pages = 64;
  constexpr int64_t Size = Pages * TPagedFile::kPage;
  TPagedFile F(Pages);
  auto M = TMappedFile::Map(F.Fd, Size);
  ASSERT_TRUE(M);
  const std::span<const uint8_t> B = M->Bytes();
  ASSERT_EQ(PresentBytes(B.data()), 0);
  M->Prefault(B.subspan(static_cast<size_t>(8 * TPagedFile::kPage) + 5, 10));  // one page
  // The system may map the pages around it too, as for a read.
  const int64_t One = PresentBytes(B.data());
  if (One == 0) GTEST_SKIP() << "the system cannot populate mappings";
  EXPECT_LE(One, int64_t(64) << 10);
  M->Prefault(B);
  EXPECT_EQ(PresentBytes(B.data()), Size);
  // A part outside the mapping changes nothing.
  const std::string Elsewhere(100, 'x');
  const std::span<const uint8_t> Outside(reinterpret_cast<const uint8_t*>(Elsewhere.data()), 100);
  M->Prefault(Outside);
  M->Release(Outside);
  EXPECT_EQ(PresentBytes(B.data()), Size);
  // The 64 KiB around a released page go with it; the rest stays.
  M->Release(B.subspan(static_cast<size_t>(30 * TPagedFile::kPage) + 1, 1));
  EXPECT_EQ(PresentBytes(B.data()), Size - (int64_t(64) << 10));
  EXPECT_EQ(B[30 * TPagedFile::kPage + 1], 31);
  M->Release(B);
  EXPECT_EQ(PresentBytes(B.data()), 0);
  for (int P = 0; P < Pages; ++P) EXPECT_EQ(B[P * TPagedFile::kPage], P + 1);
  EXPECT_FALSE(M->Damaged());
}

TEST(MappedFile, AFileCutShortReadsZerosAndIsMarkedDamaged) {
  TPagedFile F(4);
  auto M = TMappedFile::Map(F.Fd, 4 * TPagedFile::kPage);
  ASSERT_TRUE(M);
  auto Other = TMappedFile::Map(F.Fd, TPagedFile::kPage);  // a mapping that reads nothing lost
  ASSERT_TRUE(Other);
  ASSERT_EQ(::truncate(F.Path.c_str(), TPagedFile::kPage), 0);
  const volatile uint8_t* B = M->Bytes().data();
  EXPECT_EQ(B[10], 1);  // the page that is still there
  EXPECT_FALSE(M->Damaged());
  EXPECT_EQ(B[2 * TPagedFile::kPage + 10], 0);  // would have ended the process
  EXPECT_EQ(B[3 * TPagedFile::kPage], 0);
  EXPECT_TRUE(M->Damaged());
  EXPECT_FALSE(Other->Damaged());
}

// Cut inside a page, the file reads zeros past its new end there without a fault: asked about
// what it read, the mapping tells by the file's size, and is damaged from then on.
TEST(MappedFile, AFileCutInsideAPageIsDamagedForWhatLiesPastItsEnd) {
  TPagedFile F(4);
  auto M = TMappedFile::Map(F.Fd, 4 * TPagedFile::kPage);
  ASSERT_TRUE(M);
  const int64_t Cut = 3 * TPagedFile::kPage + 100;
  ASSERT_EQ(::truncate(F.Path.c_str(), Cut), 0);
  const std::span<const uint8_t> B = M->Bytes();
  const volatile uint8_t* V = B.data();
  EXPECT_EQ(V[Cut - 1], 4);
  EXPECT_EQ(V[Cut + 10], 0);  // no fault: the page is there
  EXPECT_FALSE(M->Damaged());
  EXPECT_FALSE(M->Damaged(B.first(static_cast<size_t>(Cut))));  // all of it still in the file
  EXPECT_FALSE(M->Damaged(B.subspan(10, 100)));
  EXPECT_TRUE(M->Damaged(B.subspan(static_cast<size_t>(Cut) - 50, 100)));
  EXPECT_TRUE(M->Damaged());
  EXPECT_TRUE(M->Damaged(B.subspan(10, 100)));
}

// Every session that opens the same survey file maps it once between them: however many open
// it, it stays mapped, where each opening of its own would stop being mapped past the places
// the guard watches.
TEST(MappedFile, OpeningsOfTheSameFileShareOneMapping) {
  TPagedFile F(2);
  const int64_t Size = 2 * TPagedFile::kPage;
  std::vector<int> Fds;
  std::vector<std::shared_ptr<const TMappedFile>> Maps;
  for (int I = 0; I < TMappedFile::kMaxMappings + 8; ++I) {
    Fds.push_back(::open(F.Path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(Fds.back(), 0);
    Maps.push_back(TMappedFile::Map(Fds.back(), Size));
    ASSERT_TRUE(Maps.back()) << "opening " << I;
    EXPECT_EQ(Maps.back(), Maps.front());
  }
  EXPECT_EQ(Maps.back()->Bytes()[TPagedFile::kPage], 2);
  // Fewer bytes of it are another mapping; so is the file once changed.
  auto Part = TMappedFile::Map(Fds[0], TPagedFile::kPage);
  ASSERT_TRUE(Part);
  EXPECT_NE(Part, Maps.front());
  {
    std::ofstream Out(F.Path, std::ios::binary | std::ios::app);
    Out << std::string(static_cast<size_t>(TPagedFile::kPage), '\3');
  }
  auto Changed = TMappedFile::Map(Fds[1], Size);
  ASSERT_TRUE(Changed);
  EXPECT_NE(Changed, Maps.front());
  // Once nobody holds it, the next opening maps the file anew (and sees it as it stands).
  Maps.clear();
  Changed.reset();
  auto Again = TMappedFile::Map(Fds[2], 3 * TPagedFile::kPage);
  ASSERT_TRUE(Again);
  EXPECT_EQ(Again->Bytes()[2 * TPagedFile::kPage], 3);
  for (int Fd : Fds) ::close(Fd);
}

TEST(MappedFileDeathTest, ABusErrorOutsideTheMappingsStillEndsTheProcess) {
  TPagedFile F(2);
  auto M = TMappedFile::Map(F.Fd, TPagedFile::kPage);  // the guard is installed
  ASSERT_TRUE(M);
  EXPECT_DEATH(
      {
        void* P = mmap(nullptr, 2 * TPagedFile::kPage, PROT_READ, MAP_PRIVATE, F.Fd, 0);
        if (P == MAP_FAILED) _exit(0);
        if (::truncate(F.Path.c_str(), 0) != 0) _exit(0);
        const volatile uint8_t* B = static_cast<const uint8_t*>(P);
        _exit(B[TPagedFile::kPage + 1] == 0 ? 0 : 0);
      },
      "");
}

}  // namespace
}  // namespace quin
