/*
 * Reads and writes the fixed headers of record sets and data files, decodes a data file's column
 * directory, and merges the directories of several files into one column list. Each header is a
 * GUID-signed stream header, a scrambled name and little-endian int32 fields, read and written in
 * the same order. ReadColumnDirectory inflates two compressed blocks: varint lengths that become
 * running positions, and front-coded names that are lowercased. SortColumnDirectory orders the
 * entries by name, which MergeFilePositions requires. MergeFilePositions then gives each column
 * one position per file, or -1 where that file lacks the column.
 */
#include "surveykit/pelcolumns.h"

#include <algorithm>

#include "base/orvbinary.h"
#include "base/text.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelCol, TOrvCol)
QUIN_IMPLEMENT_CLASS(TPelColList, TOrvColList)

const TGUID& MerRecsetHeaderSignature() {
  // Built once on the first call, so every call returns a reference to the same object.
  static const TGUID G = StringToGUID("{3991C166-F2A3-4C70-B115-FB13D7491403}");
  return G;
}

const TGUID& GimFileHeaderSignature() {
  static const TGUID G = StringToGUID("{BA9E0367-2309-41FD-AABA-4DEB2C5A68A7}");
  return G;
}

namespace {

// A lengths varint takes at most 7 bytes; a names entry a prefix byte and 255 characters.
constexpr int64_t kMaxLengthBytes = 7;
constexpr int64_t kMaxNameBytes = 257;

// Little-endian: B[0] is the lowest byte, so the bytes FF FF FF FF give -1.
int32_t ReadInt32(TStream& Stream) {
  uint8_t B[4];
  Stream.ReadBuffer(B);
  return static_cast<int32_t>(B[0] | (uint32_t(B[1]) << 8) | (uint32_t(B[2]) << 16) |
                              (uint32_t(B[3]) << 24));
}

// Writes the low byte first, so ReadInt32 restores the value exactly.
void WriteInt32(TStream& Stream, int32_t V) {
  auto U = static_cast<uint32_t>(V);
  uint8_t B[4] = {uint8_t(U), uint8_t(U >> 8), uint8_t(U >> 16), uint8_t(U >> 24)};
  Stream.WriteBuffer(B);
}

// The version is always written as 0.
void WriteGUIDHeader(TStream& Stream, const TGUID& Signature) {
  TOrvStreamGUIDHeader H;
  H.Signature = Signature;
  H.Version = 0;
  WriteStreamGUIDHeader(Stream, H);
}

// Reads the 5-byte header at Start and the Size compressed bytes behind it, and inflates them
// into Out with at most Cap bytes of output.
void ReadDirectoryBlock(TStream& Stream, int64_t Start, uint32_t Signature, int32_t Size,
                        int64_t Cap, TDynByteArr& Out, const char* What) {
  // Start must leave room for a whole stream header, and this is checked before seeking.
  int64_t FileSize = Stream.Size();
  if (Start < 0 || Start > FileSize - kOrvStreamHeaderSize)
    throw EPelDamagedData(std::string(What) + " outside the file");
  Stream.SetPosition(Start);
  ReadStreamHeader(Stream, Signature, 0, 0);
  // Size is checked against the bytes left after the header before Packed is allocated, so a
  // damaged Size of, say, 1000 with 200 bytes left throws instead of allocating.
  if (Size < 0 || Size > Stream.Remaining())
    throw EPelDamagedData(std::string(What) + " beyond the end of the file");
  TDynByteArr Packed(static_cast<size_t>(Size));
  Stream.ReadBuffer(Packed);
  int64_t OutSize = 0;
  DecompressBuffer(Packed.data(), Size, 0, Out, OutSize, Cap);
}

// Appends the name text at Pos to Name: 7-bit characters, the last byte with bit 7 set; a
// closing byte of 128 adds no character (so the single byte 128 is the empty text).
void ReadNameText(const uint8_t* Data, int64_t Size, int64_t& Pos, std::string& Name) {
  // Chars counts only the characters appended by this call; the limit is tested before each
  // append. For example, the bytes 0x61 0xE2 append "ab".
  for (int Chars = 0;; ++Chars) {
    if (Pos >= Size) throw EPelDamagedData("column name cut at the end of the names block");
    uint8_t B = Data[Pos++];
    // Tested before the length limit, so a closing 128 after 255 characters is still accepted.
    if (B == 128) return;
    if (Chars >= kGimMaxNameLength) throw EPelDamagedData("column name above 255 characters");
    Name.push_back(static_cast<char>(B & 127));
    if (B & 128) return;
  }
}

}  // namespace

void TMerRecsetHeader::Create(TStream& Stream) {
  // Position is the header's own start; the offsets in a data-file header are relative to this
  // kind of position.
  Position = Stream.Position();
  ReadStreamGUIDHeader(Stream, MerRecsetHeaderSignature(), 0, 0);
  Name = ReadScrambledString(Stream);
  Records = ReadInt32(Stream);
  Next = ReadInt32(Stream);
  FirstFile = ReadInt32(Stream);
  Files = ReadInt32(Stream);
  if (Records < 0 || Files < 0) throw EPelDamagedData("negative count in a record-set header");
}

// Mirrors Create field for field, so any change to the order must be made in both.
void TMerRecsetHeader::WriteToStream(TStream& Stream) const {
  WriteGUIDHeader(Stream, MerRecsetHeaderSignature());
  WriteScrambledString(Stream, Name);
  WriteInt32(Stream, Records);
  WriteInt32(Stream, Next);
  WriteInt32(Stream, FirstFile);
  WriteInt32(Stream, Files);
}

void TGimFileHeader::Create(TStream& Stream) {
  // ReadColumnDirectory resolves LengthsOffset, NamesOffset and every column position relative to
  // Position. These offsets are not range-checked here.
  Position = Stream.Position();
  ReadStreamGUIDHeader(Stream, GimFileHeaderSignature(), 0, 0);
  Name = ReadScrambledString(Stream);
  Records = ReadInt32(Stream);
  Next = ReadInt32(Stream);
  Columns = ReadInt32(Stream);
  LengthsOffset = ReadInt32(Stream);
  LengthsSize = ReadInt32(Stream);
  NamesOffset = ReadInt32(Stream);
  NamesSize = ReadInt32(Stream);
  if (Records < 0 || Columns < 0 || LengthsSize < 0 || NamesSize < 0)
    throw EPelDamagedData("negative count in a data-file header");
}

void TGimFileHeader::WriteToStream(TStream& Stream) const {
  WriteGUIDHeader(Stream, GimFileHeaderSignature());
  WriteScrambledString(Stream, Name);
  WriteInt32(Stream, Records);
  WriteInt32(Stream, Next);
  WriteInt32(Stream, Columns);
  WriteInt32(Stream, LengthsOffset);
  WriteInt32(Stream, LengthsSize);
  WriteInt32(Stream, NamesOffset);
  WriteInt32(Stream, NamesSize);
}

void ReadColumnDirectory(TStream& Stream, const TGimFileHeader& FileHeader,
                         TGimColPosArr& Positions) {
  // Cleared first and filled only by the final move, so a throw leaves Positions empty.
  Positions.clear();
  const int64_t FileSize = Stream.Size();
  const int64_t Columns = FileHeader.Columns;
  // Each column needs at least kPelMinColumnBlockSize bytes. This bound keeps the reserve and both
  // inflation caps proportional to the file size.
  if (Columns < 0 || Columns > FileSize / kPelMinColumnBlockSize)
    throw EPelDamagedData("column count beyond what the file can hold");
  if (FileHeader.Position < 0 || FileHeader.Position >= FileSize)
    throw EPelDamagedData("data-file header outside the file");
  TGimColPosArr Result;
  Result.reserve(static_cast<size_t>(Columns));

  TDynByteArr Data;
  ReadDirectoryBlock(Stream, FileHeader.Position + FileHeader.LengthsOffset, kGimLengthsSignature,
                     FileHeader.LengthsSize, kMaxLengthBytes * Columns, Data,
                     "column lengths block");
  // Each varint adds to a running Sum, and the sum is the column's position after the header. For
  // example, 40, 0, 25 give positions 40, 40 and 65, and the 0 makes two columns share a block.
  int64_t Pos = 0;
  int64_t Sum = 0;
  const auto Size = static_cast<int64_t>(Data.size());
  while (Pos < Size) {
    int32_t Length = ReadBufferVarint(Data, Pos);
    if (Length < 0) throw EPelDamagedData("negative column length");
    if (static_cast<int64_t>(Result.size()) >= Columns)
      throw EPelDamagedData("more column lengths than columns");
    Sum += Length;
    if (FileHeader.Position + Sum >= FileSize)
      throw EPelDamagedData("column block outside the file");
    Result.push_back(TGimColPos{std::string(), Sum});
  }
  // The number of entries must equal Columns exactly; extra entries already threw inside the loop.
  if (static_cast<int64_t>(Result.size()) != Columns)
    throw EPelDamagedData("fewer column lengths than columns");
  // Each block reaches at most to the next block that starts after it (the last to the end of
  // the file; columns may share a block): a data file whose records cannot fit in that room
  // claims more records than it holds.
  const int64_t Need = PelMinColumnBlockSize(FileHeader.Records);
  int64_t End = FileSize - FileHeader.Position;
  // Walks backwards so that End is the start of the next strictly later block. With positions 40,
  // 40, 65 and 100 bytes after the header, the rooms are 35, 25 and 25.
  for (size_t I = Result.size(); I-- > 0;) {
    if (I + 1 < Result.size() && Result[I + 1].Position > Result[I].Position)
      End = Result[I + 1].Position;
    if (End - Result[I].Position < Need)
      throw EPelDamagedData("column block too short for the data file's records");
  }

  // Data is reused; each name entry may take up to kMaxNameBytes bytes.
  ReadDirectoryBlock(Stream, FileHeader.Position + FileHeader.NamesOffset, kGimNamesSignature,
                     FileHeader.NamesSize, kMaxNameBytes * Columns, Data, "column names block");
  const uint8_t* P = Data.data();
  const auto NSize = static_cast<int64_t>(Data.size());
  std::string Current;
  Pos = 0;
  for (TGimColPos& Entry : Result) {
    if (Pos >= NSize) throw EPelDamagedData("fewer column names than columns");
    uint8_t B = P[Pos];
    // The first entry never has a prefix byte, even when its byte is 128 or more. A later entry
    // whose byte is below 128 starts a fresh name. Otherwise the byte keeps (B&127)-1 characters
    // of the previous name: for example, after "income" a byte of 131 keeps "in". The byte 128, or
    // a keep count not below the name's length, keeps the whole previous name.
    if (B < 128 || Pos == 0) {
      Current.clear();
    } else {
      ++Pos;
      int Keep = (B & 127) - 1;
      if (Keep >= 0 && Keep < static_cast<int>(Current.size())) Current.resize(Keep);
    }
    ReadNameText(P, NSize, Pos, Current);
    // Current keeps its original case, because the next entry's prefix is cut from it.
    Entry.Name = LowerCase(Current);
  }
  // Every byte of the names block must belong to an entry.
  if (Pos != NSize) throw EPelDamagedData("more column names than columns");
  Positions = std::move(Result);
}

void SortColumnDirectory(TGimColPosArr& Positions) {
  // Compares names byte by byte with std::string's operator<, the same order that
  // MergeFilePositions checks. Equal names end up in unspecified order, and the merge rejects
  // them.
  std::sort(Positions.begin(), Positions.end(),
            [](const TGimColPos& A, const TGimColPos& B) { return A.Name < B.Name; });
}

TPelCol* TPelColList::Col(int Index) const {
  TObject* P = Items(Index);
  TPelCol* C = As<TPelCol>(P);
  // Throws instead of returning null when an item has another class.
  if (!C) throw EListError("Column list item that is not a TPelCol");
  return C;
}

void TPelColList::MergeFilePositions(int FileIndex, int FileCount, const TGimColPosArr& Positions,
                                     int64_t BaseOffset) {
  // A FileIndex outside 0..FileCount-1 changes nothing.
  if (FileIndex < 0 || FileIndex >= FileCount) return;
  // Names must be strictly increasing, so both duplicate and unsorted names are rejected.
  for (size_t I = 1; I < Positions.size(); ++I)
    if (!(Positions[I - 1].Name < Positions[I].Name))
      throw EPelDamagedData("column directory with a repeated or unsorted name");
  auto NewCol = [&](const TGimColPos& Entry) {
    auto C = std::make_unique<TPelCol>(Entry.Name);
    // A new column gets -1 for every file except FileIndex.
    C->Positions.assign(static_cast<size_t>(FileCount), -1);
    C->Positions[FileIndex] = Entry.Position + BaseOffset;
    return C.release();
  };
  auto SetPos = [&](TPelCol* C, int64_t P) {
    // Pads with -1 when a column has fewer slots than FileCount.
    if (C->Positions.size() < static_cast<size_t>(FileCount)) C->Positions.resize(FileCount, -1);
    C->Positions[FileIndex] = P;
  };
  // A merge of two sorted sequences that keeps the list in name order. For example, with the list
  // age, reg and the directory edu, reg: age gets -1, edu is inserted before reg, and reg gets
  // this file's position.
  int L = 0;
  size_t D = 0;
  for (;;) {
    if (L >= Count()) {
      for (; D < Positions.size(); ++D) Add(NewCol(Positions[D]));
      return;
    }
    if (D >= Positions.size()) {
      // Columns after the directory's last name are absent from this file.
      for (; L < Count(); ++L) SetPos(Col(L), -1);
      return;
    }
    TPelCol* C = Col(L);
    const std::string& Entry = Positions[D].Name;
    if (C->Name() == Entry) {
      SetPos(C, Positions[D].Position + BaseOffset);
      ++L;
      ++D;
    } else if (C->Name() < Entry) {
      SetPos(C, -1);
      ++L;
    } else {
      // Inserting at L keeps the order, and advancing L moves past the new column back to C.
      Insert(L, NewCol(Positions[D]));
      ++L;
      ++D;
    }
  }
}

}  // namespace quin
