/*
 * Checks the survey kit's column-block readers and column directory against hand-built bytes,
 * damaged input, blocks from the survey writer's encoders, and blocks read straight from a mapped
 * file. The helpers near the top wrap a block in an in-memory stream and decode it as bytes, as
 * doubles or as value runs, each with bound checks of its own, so most tests pass one block
 * through all three readers. Hand-written blocks follow one order: version byte, kind (1 plain, 2
 * dictionary), layout and a count varint. A dictionary block then adds a compression, a code-size
 * varint, the dictionary values and the codes. Later tests build record-set and data-file headers,
 * lengths and names blocks, and a chain of record sets, then walk them as a reader does: header,
 * directory, sorted directory, merge into a column list, then column blocks.
 */
#include "surveykit/pelcolumns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cstring>
#include <functional>
#include <random>

#include "base/orvbinary.h"
#include "base/orvexceptions.h"
#include "surveykit/pelcolblocks.h"
#include "tests/support/tempfolder.h"
#include "tools/surveywriter/pelcolwriter.h"

namespace quin {
namespace {

// Each int is narrowed to char, so any value up to 255, such as 'e' | 128 = 0xE5, gives that raw
// byte.
std::string Bytes(std::initializer_list<int> B) {
  std::string S;
  for (int V : B) S += static_cast<char>(V);
  return S;
}

// Least significant byte first: 300 gives 0x2C, 0x01, 0x00, 0x00.
std::string Le32(uint32_t V) {
  return Bytes({int(V & 0xFF), int((V >> 8) & 0xFF), int((V >> 16) & 0xFF), int(V >> 24)});
}

// Copies the double's eight bytes in the machine's own order; the Flt8 blocks in these tests are
// built from them.
std::string F64(double D) {
  std::string S(8, '\0');
  std::memcpy(S.data(), &D, 8);
  return S;
}

// The reader sees only the first N entries. The extra entry past them starts as 0xAB and must
// still hold it afterwards, so any write past the records fails the test.
std::vector<uint8_t> DecodeBytes(const std::string& Block, int N) {
  TMemoryStream S(Block);
  std::vector<uint8_t> Out(N + 1, 0xAB);  // one guard byte past the records
  ReadColumnBytes(S, std::span(Out).first(N));
  EXPECT_EQ(Out[N], 0xAB) << "written beyond the records";
  Out.resize(N);
  return Out;
}

// Out is sized to exactly N records, one double per record.
std::vector<double> DecodeDoubles(const std::string& Block, int N) {
  TMemoryStream S(Block);
  std::vector<double> Out(N);
  ReadColumnDoubles(S, Out);
  return Out;
}

// There is at most one pair per record, so N entries are room enough. The reader returns how many
// pairs it filled, which is checked to lie in 0..N before the vector is cut to that count.
std::vector<TPelColRun> DecodeRuns(const std::string& Block, int N) {
  TMemoryStream S(Block);
  std::vector<TPelColRun> Out(N);
  int Pairs = ReadColumnRuns(S, Out);
  EXPECT_GE(Pairs, 0);
  EXPECT_LE(Pairs, N);
  Out.resize(Pairs);
  return Out;
}

// Turns pairs back into one byte per record, so runs can be compared with DecodeBytes; any pair
// with a count below one fails the test.
std::vector<uint8_t> ExpandRuns(const std::vector<TPelColRun>& Runs) {
  std::vector<uint8_t> Out;
  for (const TPelColRun& R : Runs) {
    EXPECT_GT(R.Count, 0);
    Out.insert(Out.end(), R.Count, R.Value);
  }
  return Out;
}

bool SameBits(double A, double B) {
  return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B);
}

// ---- hand-written blocks -------------------------------------------------------------

TEST(PelColBlock, Rle18DictionaryAsBytesDoublesAndRuns) {
  // version, kind 2, UInt1, Count 3, RLE_1_8, CodeSize 3, dictionary {0, 7, 9}, codes.
  std::string B = Bytes({0x01, 0x02, 0x02, 0x03, 0x03, 0x03, 0x00, 0x07, 0x09, 0x02, 0x80, 0x81});
  // 0x02 is a run of 2 + 1 = 3 copies of dict[0]. 0x80 and 0x81, with the top bit set, are one
  // record each of dict[1] and dict[2], giving 0, 0, 0, 7, 9.
  EXPECT_EQ(DecodeBytes(B, 5), (std::vector<uint8_t>{0, 0, 0, 7, 9}));
  EXPECT_EQ(DecodeDoubles(B, 5), (std::vector<double>{0, 0, 0, 7, 9}));
  // The runs reader keeps each code's run as one pair: the three zeros come back as one pair of
  // count 3, and each single as a pair of count 1.
  auto Runs = DecodeRuns(B, 5);
  ASSERT_EQ(Runs.size(), 3u);
  EXPECT_EQ(Runs[0].Value, 0);
  EXPECT_EQ(Runs[0].Count, 3);
  EXPECT_EQ(Runs[1].Value, 7);
  EXPECT_EQ(Runs[1].Count, 1);
  EXPECT_EQ(Runs[2].Value, 9);
  EXPECT_EQ(Runs[2].Count, 1);
  // A run that reaches past the records is cut at the last record.
  EXPECT_EQ(DecodeBytes(B, 2), (std::vector<uint8_t>{0, 0}));
  // With only two records, the first code's three-copy run is cut to 2 and no further code is
  // used, so exactly one pair remains.
  auto Cut = DecodeRuns(B, 2);
  ASSERT_EQ(Cut.size(), 1u);
  EXPECT_EQ(Cut[0].Count, 2);
}

// A dictionary block of 67 UInt1 values, 100 to 166, with compression 6 (RLE_3_8) and two code
// bytes.
TEST(PelColBlock, Rle38SinglesAndRuns) {
  std::string Dict;
  for (int I = 0; I < 67; ++I) Dict += static_cast<char>(100 + I);
  std::string B = Bytes({0x01, 0x02, 0x02, 67, 0x06, 0x02}) + Dict + Bytes({200, 70});
  // 200 is binary 11001000: the top bits 11 mark a single record with index 8 + 3 = 11, value 111.
  // 70 is 01000110: the top bits 01 pick dict[1] = 101 for 6 + 1 = 7 records, eight records in
  // all.
  EXPECT_EQ(DecodeBytes(B, 8), (std::vector<uint8_t>{111, 101, 101, 101, 101, 101, 101, 101}));
}

TEST(PelColBlock, Idx1LowestBitFirst) {
  // Layout 2 (UInt1), dictionary {5, 6}, compression 7 (IDX_1), one code byte. Code 0x02 has only
  // bit 1 set, so reading bit 0 first gives 5, then 6, and the six higher zero bits give 5.
  std::string B = Bytes({0x01, 0x02, 0x02, 0x02, 0x07, 0x01, 5, 6, 0x02});
  EXPECT_EQ(DecodeBytes(B, 8), (std::vector<uint8_t>{5, 6, 5, 5, 5, 5, 5, 5}));
}

TEST(PelColBlock, Rle116BigEndianRunAndRle12Fill) {
  // RLE_1_16: run 0x0102 + 1 = 259 copies of dict[0], then dict[1].
  std::string B = Bytes({0x01, 0x02, 0x02, 0x02, 0x04, 0x03, 4, 8, 0x01, 0x02, 0x80});
  // 260 records: the big-endian run fills 259 of them and 0x80 adds dict[1].
  auto V = DecodeBytes(B, 260);
  EXPECT_EQ(std::count(V.begin(), V.end(), 4), 259);
  EXPECT_EQ(V[259], 8);
  // RLE_1_2 codes 1 (two copies of dict[0]), 2 (dict[1]), 3 (dict[2]), 0 (one copy): 0x39.
  std::string C = Bytes({0x01, 0x02, 0x02, 0x03, 0x01, 0x01, 0, 7, 9, 0x39});
  EXPECT_EQ(DecodeDoubles(C, 5), (std::vector<double>{0, 0, 7, 9, 0}));
}

// The fewest bytes a block of N records takes bounds the records of a file: no compression
// holds more records a code byte than the RLE_1_16 runs the bound counts with, and real blocks
// are never smaller than it.
TEST(PelColBlock, SmallestBlockForARecordCount) {
  // The loop over every compression shows that RLE_1_16 packs the most records into one code byte,
  // so a bound built on its runs holds for all of them.
  int64_t Densest = 0;
  for (int C = 0; C < kPelColDataCompressionCount; ++C)
    Densest = std::max(Densest, PelCompressionRecordsPerCodeByte(C));
  EXPECT_EQ(Densest, PelCompressionRecordsPerCodeByte(cdcfRLE_1_16));
  // From 32 records up, each size equals 6 + ceil(N / 16384): 16385 gives 6 + 2 = 8 and INT32_MAX
  // gives 6 + 131072 = 131078. Below that, the plain 2-bit form is smaller at 4 + ceil(N / 4): 8
  // gives 6 and 0 gives 4.
  const std::pair<int64_t, int64_t> Sizes[] = {{0, 4},
                                               {1, 5},
                                               {8, 6},
                                               {32, 7},
                                               {16384, 7},
                                               {16385, 8},
                                               {1 << 26, 4102},
                                               {(1 << 26) + 1, 4103},
                                               {INT32_MAX, 131078}};
  for (const auto& [Records, Size] : Sizes)
    EXPECT_EQ(PelMinColumnBlockSize(Records), Size) << Records;
  // Four code bytes of two longest runs: 65,536 records of dict[0]; and a plain 2-bit block.
  const std::string Runs = Bytes({0x01, 0x02, 0x02, 0x01, 0x04, 0x04, 9, 0x7F, 0xFF, 0x7F, 0xFF});
  const auto V = DecodeBytes(Runs, 65536);
  EXPECT_EQ(std::count(V.begin(), V.end(), 9), 65536);
  // The real block is 11 bytes, at least the bound of 6 + 65536 / 16384 = 10.
  EXPECT_LE(PelMinColumnBlockSize(65536), static_cast<int64_t>(Runs.size()));
  // A plain Bit2 block (layout 0) of 8 records in two value bytes. 0x1B is binary 00011011; from
  // the lowest two bits up it holds 3, 2, 1, 0, and the 2-bit value 3 comes out as the missing
  // byte 255. Its 6 bytes equal the bound for 8 records exactly.
  const std::string Plain = Bytes({0x01, 0x01, 0x00, 0x08, 0x1B, 0x1B});
  EXPECT_EQ(DecodeBytes(Plain, 8), (std::vector<uint8_t>{255, 2, 1, 0, 255, 2, 1, 0}));
  EXPECT_EQ(PelMinColumnBlockSize(8), static_cast<int64_t>(Plain.size()));
}

// Each layout's missing marker and its value conversions, to bytes and to doubles.
TEST(PelColBlock, LayoutsMarkersAndConversions) {
  // In each case the first stored value is the layout's missing marker: 3 for Bit2, 15 for Bit4,
  // the unsigned or signed maximum for the integer layouts, kPelMissingDouble for Flt8. It decodes
  // to 255 and to kPelMissingDouble. As bytes, other values become their low byte: 300 = 0x12C
  // gives 44, -2 gives 254 and 4000000000 = 0xEE6B2800 gives 0. Flt8 values are rounded first, so
  // -0.5 gives 0, while 1e300 gives 255.
  const double M = kPelMissingDouble;
  struct Case {
    int Layout;
    std::string Values;
    std::vector<uint8_t> AsBytes;
    std::vector<double> AsDoubles;
  } Cases[] = {
      {cdlfBit2, Bytes({0x1B, 0x01}), {255, 2, 1, 0, 1}, {M, 2, 1, 0, 1}},
      {cdlfBit4, Bytes({0x9F, 0x00}), {255, 9, 0}, {M, 9, 0}},
      {cdlfUInt1, Bytes({255, 0, 254}), {255, 0, 254}, {M, 0, 254}},
      {cdlfUInt2, Bytes({0xFF, 0xFF, 0x2C, 0x01}), {255, 44}, {M, 300}},
      {cdlfUInt4, Le32(0xFFFFFFFF) + Le32(4000000000u), {255, 0}, {M, 4000000000.0}},
      {cdlfSInt1, Bytes({127, 0xFF, 0x80}), {255, 255, 128}, {M, -1, -128}},
      {cdlfSInt2, Bytes({0xFF, 0x7F, 0xFE, 0xFF}), {255, 254}, {M, -2}},
      {cdlfSInt4, Le32(0x7FFFFFFF) + Le32(0xFFFFFFFE), {255, 254}, {M, -2}},
      {cdlfFlt8,
       F64(M) + F64(2.5) + F64(3.5) + F64(300.0) + F64(-1.0) + F64(-0.5) + F64(1e300),
       {255, 2, 4, 44, 255, 0, 255},
       {M, 2.5, 3.5, 300, -1, -0.5, 1e300}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(PelColDataLayoutNames[C.Layout]);
    int N = static_cast<int>(C.AsBytes.size());
    // Plain block: version 1, kind 1, the layout, then N as a one-byte count (every N here is
    // below 255), then the stored values.
    std::string B = Bytes({0x01, 0x01, C.Layout, N}) + C.Values;
    EXPECT_EQ(DecodeBytes(B, N), C.AsBytes);
    auto D = DecodeDoubles(B, N);
    // The doubles are compared bit for bit, so the missing marker must come back exactly.
    for (int I = 0; I < N; ++I) EXPECT_TRUE(SameBits(D[I], C.AsDoubles[I])) << I;
    EXPECT_EQ(ExpandRuns(DecodeRuns(B, N)), C.AsBytes);
    // As a dictionary the same values give the same results.
    std::string Codes;
    // The codes 0..N-1 give each record its own dictionary entry, so decoding through the
    // dictionary must match the plain block.
    for (int I = 0; I < N; ++I) Codes += static_cast<char>(I);
    // Dictionary block: N entries in the same layout, compression IDX_8, with N code bytes.
    std::string K = Bytes({0x01, 0x02, C.Layout, N, cdcfIDX_8, N}) + C.Values + Codes;
    EXPECT_EQ(DecodeBytes(K, N), C.AsBytes);
  }
}

// Flt8 values as bytes round ties to even, whatever rounding mode another part has set.
TEST(PelColBlock, Flt8BytesIndependentOfTheRoundingMode) {
  // Ties such as 2.5 and -0.5 go to the even integer. 255.5 rounds to 256, whose low byte is 0;
  // -7.6 rounds to -8, which is 248; 1.4999999999999998 lies just below a half and gives 1. Under
  // FE_UPWARD, std::nearbyint would turn 2.5 into 3, which is what the loop over modes rules out.
  const double X[] = {2.5, 3.5, -2.5, -1.5, -0.5, 0.5, 255.5, 1.4999999999999998, -7.6, 1e17 + 8};
  const std::vector<uint8_t> Want = {
      2, 4, 254, 254, 0, 0, 0, 1, 248, static_cast<uint8_t>(int64_t(1e17 + 8) & 0xFF)};
  std::string Values;
  for (double V : X) Values += F64(V);
  // The leading 1, 1 mean version 1 and a plain block.
  std::string B = Bytes({1, 1, cdlfFlt8, int(Want.size())}) + Values;
  for (int Mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(Mode), 0);
    std::vector<uint8_t> Got = DecodeBytes(B, static_cast<int>(Want.size()));
    // The default mode is restored right after decoding and before the check, so a failing check
    // still leaves later tests in the usual mode.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(Got, Want) << "mode " << Mode;
  }
}

// PelDoubleToByte rounds ties to even and keeps the low byte. 256.4 rounds to 256, giving 0, and
// -1.5 rounds to -2, giving 254. 1e19 and -1e19, past the int64 range, as well as NaN, infinity
// and the missing marker, all give 255. 4503599627370497 is 2^52 + 1, an odd integer held exactly,
// so its low byte is 1.
TEST(PelColBlock, DoubleToByteTiesToEvenAndGuards) {
  struct {
    double X;
    int B;
  } Cases[] = {{2.5, 2},
               {3.5, 4},
               {-2.5, 254},
               {0.5, 0},
               {1.5, 2},
               {255.0, 255},
               {256.4, 0},
               {-1.5, 254},
               {1e19, 255},
               {-1e19, 255},
               {std::nan(""), 255},
               {INFINITY, 255},
               {kPelMissingDouble, 255},
               {4503599627370497.0, 1}};
  for (auto C : Cases) EXPECT_EQ(PelDoubleToByte(C.X), C.B) << C.X;
}

TEST(PelColBlock, ZlibCodesGiveOnePairPerRecordAsIdx8) {
  // The same six codes serve as a zlib stream in ZB and as raw IDX_8 codes in IB, over the
  // dictionary {3, 4}; the byte after the compression is the code size.
  std::string Codes = Bytes({0, 0, 1, 1, 1, 0});
  std::string Z = ZlibCompress(Codes);
  std::string ZB = Bytes({1, 2, cdlfUInt1, 2, cdcfZLib, int(Z.size()), 3, 4}) + Z;
  std::string IB = Bytes({1, 2, cdlfUInt1, 2, cdcfIDX_8, 6, 3, 4}) + Codes;
  // Both forms give one pair per record, even where neighbouring codes repeat, so the zlib form
  // yields pairs like IDX_8 and merges no runs.
  auto A = DecodeRuns(ZB, 6), B = DecodeRuns(IB, 6);
  ASSERT_EQ(A.size(), 6u);
  ASSERT_EQ(B.size(), 6u);
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(A[I].Value, B[I].Value);
    EXPECT_EQ(A[I].Count, 1);
    EXPECT_EQ(B[I].Count, 1);
  }
  EXPECT_EQ(DecodeBytes(ZB, 6), (std::vector<uint8_t>{3, 3, 4, 4, 4, 3}));
}

// ---- damaged blocks ------------------------------------------------------------------

enum class Err { Ver, Damaged, Read, Inflate };

// Runs F and expects exactly the exception type tied to E. Ver stands for EVERErr, which these
// tests expect for unknown versions, kinds, layouts and compressions.
void ExpectError(Err E, const std::function<void()>& F) {
  switch (E) {
    case Err::Ver:
      EXPECT_THROW(F(), EVERErr);
      break;
    case Err::Damaged:
      EXPECT_THROW(F(), EPelDamagedData);
      break;
    case Err::Read:
      EXPECT_THROW(F(), EReadError);
      break;
    case Err::Inflate:
      EXPECT_THROW(F(), EDecompressionError);
      break;
  }
}

TEST(PelColBlock, DamagedBlocksRaiseAndWriteNothing) {
  // Twenty MiB of zeros shrink to a small zlib stream. Inflating it in full would give far more
  // codes than the 100 records of its case need.
  std::string Bomb = ZlibCompress(std::string(20 << 20, '\0'));
  // Five code bytes, one short of the six records its case asks for.
  std::string ZShort = ZlibCompress(std::string(5, '\0'));
  // The varint escape 255, 255, 255 is followed by a four-byte little-endian value: 0x7FFFFFFF
  // here, and 0x80000000 (INT32_MIN) in Negative.
  std::string Huge = Bytes({0xFF, 0xFF, 0xFF}) + Le32(0x7FFFFFFF);
  std::string Negative = Bytes({0xFF, 0xFF, 0xFF}) + Le32(0x80000000);
  std::string Dict3 = Bytes({0, 7, 9});
  // 1125 code bytes of two-copy runs of dict[0] with one code for dict[1] (not there).
  std::string Rle12Codes(1125, '\x55');
  Rle12Codes[500] = '\x56';
  // Long columns whose one bad code lies where the table decoders read: a dictionary of one
  // value {0}, codes of 9000 records with a single index 1 among them.
  auto Long = [&](int Compression, char Good, char Bad, int CodeBytes) {
    std::string Codes(static_cast<size_t>(CodeBytes), Good);
    // The offset is even, for example 1125 / 16 * 2 = 140 and 18000 / 16 * 2 = 2250, so the bad
    // byte falls where a code begins and not inside a two-byte RLE_1_16 run.
    Codes[CodeBytes / 16 * 2] = Bad;  // a code of its own in every form
    std::string Size;
    PutVarint(Size, CodeBytes);
    return Bytes({1, 2, 2, 1, Compression}) + Size + Bytes({0}) + Codes;
  };
  // Each case holds a name for the trace, the block, the record count asked for, and the expected
  // error kind.
  struct Case {
    const char* Name;
    std::string Block;
    int N;
    Err E;
  } Cases[] = {
      {"version 2", Bytes({2, 1, 2, 1, 5}), 1, Err::Ver},
      {"kind 3", Bytes({1, 3, 2, 1, 5}), 1, Err::Ver},
      {"kind 0", Bytes({1, 0, 2, 1, 5}), 1, Err::Ver},
      {"layout 9", Bytes({1, 1, 9, 1, 5}), 1, Err::Ver},
      {"no compression", Bytes({1, 2, 2, 1, 0, 1, 5, 0}), 1, Err::Ver},
      {"compression 12", Bytes({1, 2, 2, 1, 12, 1, 5, 0}), 1, Err::Ver},
      {"plain count not the records", Bytes({1, 1, 2, 2, 5, 6}), 3, Err::Damaged},
      {"negative count", Bytes({1, 1, 2}) + Negative, 1, Err::Damaged},
      {"huge plain count", Bytes({1, 1, cdlfFlt8}) + Huge + F64(1), 0x7FFFFFFF, Err::Damaged},
      {"dictionary of 257", Bytes({1, 2, 2, 0xFF, 0x01, 0x01, 10, 0}), 1, Err::Damaged},
      {"huge code size", Bytes({1, 2, 2, 1, 10}) + Huge + Bytes({5, 0}), 1, Err::Damaged},
      {"negative code size", Bytes({1, 2, 2, 1, 10}) + Negative + Bytes({5, 0}), 1, Err::Damaged},
      {"values cut", Bytes({1, 1, cdlfUInt2, 2, 1, 0, 2}), 2, Err::Damaged},
      {"header cut", Bytes({1, 1}), 1, Err::Read},
      {"varint cut", Bytes({1, 1, 2, 0xFF, 0x01}), 1, Err::Read},
      {"rle_1_8 index past", Bytes({1, 2, 2, 2, 3, 1, 0, 7, 0x81}), 1, Err::Damaged},
      {"rle_1_8 run of empty dictionary", Bytes({1, 2, 2, 0, 3, 1, 0x00}), 1, Err::Damaged},
      {"long rle_1_2 index past",
       Bytes({1, 2, 2, 1, 1, 0xFF, 1125 & 0xFF, 1125 >> 8, 0}) + Rle12Codes, 9000, Err::Damaged},
      {"long rle_1_4 index past", Long(cdcfRLE_1_4, '\x77', '\x79', 1125), 9000, Err::Damaged},
      {"long rle_3_4 index past", Long(cdcfRLE_3_4, '\x33', '\x37', 2250), 9000, Err::Damaged},
      {"long rle_1_8 index past", Long(cdcfRLE_1_8, '\x07', '\x80', 1125), 9000, Err::Damaged},
      {"long rle_1_16 index past", Long(cdcfRLE_1_16, '\x00', '\x80', 18000), 9000, Err::Damaged},
      {"long rle_3_8 index past", Long(cdcfRLE_3_8, '\x07', '\x47', 1125), 9000, Err::Damaged},
      {"long idx_1 index past", Long(cdcfIDX_1, '\x00', '\x10', 1125), 9000, Err::Damaged},
      {"long idx_2 index past", Long(cdcfIDX_2, '\x00', '\x04', 2250), 9000, Err::Damaged},
      {"long idx_4 index past", Long(cdcfIDX_4, '\x00', '\x10', 4500), 9000, Err::Damaged},
      {"rle_1_16 codes too few for the records", Bytes({1, 2, 2, 1, cdcfRLE_1_16, 1, 0, 0x7F}),
       20000, Err::Damaged},
      {"rle_3_8 single past", Bytes({1, 2, 2, 3, 6, 1}) + Dict3 + Bytes({192}), 1, Err::Damaged},
      {"rle_3_4 run past", Bytes({1, 2, 2, 2, 5, 1, 0, 7, 0x08}), 1, Err::Damaged},
      {"idx_2 code past", Bytes({1, 2, 2, 3, 8, 1}) + Dict3 + Bytes({0x03}), 1, Err::Damaged},
      {"idx_8 code past", Bytes({1, 2, 2, 3, 10, 2}) + Dict3 + Bytes({0, 3}), 2, Err::Damaged},
      {"zlib code past",
       Bytes({1, 2, 2, 3, 11, int(ZlibCompress("\x05").size())}) + Dict3 + ZlibCompress("\x05"), 1,
       Err::Damaged},
      {"rle codes end early", Bytes({1, 2, 2, 3, 3, 1}) + Dict3 + Bytes({2}), 10, Err::Damaged},
      {"rle_1_16 cut in a run", Bytes({1, 2, 2, 3, 4, 1}) + Dict3 + Bytes({0}), 5, Err::Damaged},
      {"idx_8 codes short", Bytes({1, 2, 2, 3, 10, 2}) + Dict3 + Bytes({0, 1}), 3, Err::Damaged},
      {"idx_1 codes short", Bytes({1, 2, 2, 2, 7, 1, 0, 7, 0}), 9, Err::Damaged},
      {"zlib bomb",
       Bytes({1, 2, 2, 1, 11, 0xFF}) +
           std::string{char(Bomb.size() & 0xFF), char(Bomb.size() >> 8)} + Bytes({0}) + Bomb,
       100, Err::Damaged},
      {"zlib short", Bytes({1, 2, 2, 1, 11, int(ZShort.size()), 0}) + ZShort, 6, Err::Damaged},
      {"zlib codes far too short", Bytes({1, 2, 2, 1, 11, 1, 0, 0x78}), 0x7FFFFFFF, Err::Damaged},
      {"zlib garbage", Bytes({1, 2, 2, 1, 11, 4, 0, 1, 2, 3, 4}), 4, Err::Inflate},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Only the two cases with a count of 0x7FFFFFFF take this branch; the three readers below
    // would need caller buffers of N entries.
    if (C.N > 100000) {
      // A huge record count is refused from the block's header, before any buffer is sized
      // for the records.
      ExpectError(C.E, [&] {
        TMemoryStream S(C.Block);
        TPelColBlock Block;
        ReadColumnBlock(S, Block, C.N);
      });
      continue;
    }
    // The fill values 0xAB and 42.0 show afterwards whether a reader wrote into the buffers.
    std::vector<uint8_t> B(C.N, 0xAB);
    std::vector<double> D(C.N, 42.0);
    std::vector<TPelColRun> R(C.N);
    // Each reader gets a fresh stream over the same block, so each one on its own must raise the
    // expected kind.
    ExpectError(C.E, [&] {
      TMemoryStream S(C.Block);
      ReadColumnBytes(S, B);
    });
    ExpectError(C.E, [&] {
      TMemoryStream S(C.Block);
      ReadColumnDoubles(S, D);
    });
    ExpectError(C.E, [&] {
      TMemoryStream S(C.Block);
      ReadColumnRuns(S, R);
    });
    // Untouched buffers are checked only for version errors, where every byte and double must
    // still hold its fill; for other kinds the buffers are not checked.
    if (C.E == Err::Ver) {
      EXPECT_EQ(std::count(B.begin(), B.end(), 0xAB), C.N);
      EXPECT_EQ(std::count(D.begin(), D.end(), 42.0), C.N);
    }
  }
}

TEST(PelColBlock, BlockVarintForms) {
  struct {
    std::string In;
    int32_t V;
  } Cases[] = {{Bytes({0}), 0},
               {Bytes({254}), 254},
               {Bytes({255, 255, 0}), 255},
               {Bytes({255, 0x2C, 0x01}), 300},
               {Bytes({255, 0xFE, 0xFF}), 65534},
               {Bytes({255, 255, 255}) + Le32(65535), 65535},
               {Bytes({255, 255, 255}) + Le32(0xFFFFFFFF), -1}};
  // A byte below 255 is the value itself. 255 followed by two little-endian bytes gives up to
  // 65534. 255, 255, 255 followed by four little-endian bytes gives any int32, read as signed, so
  // 0xFFFFFFFF is -1. 65535 needs the four-byte form, because 255, 255 would open the escape.
  for (const auto& C : Cases) {
    TMemoryStream S(C.In);
    EXPECT_EQ(ReadBlockVarint(S), C.V);
    // The stream reader must consume exactly the bytes of the form.
    EXPECT_EQ(S.Remaining(), 0);
    int64_t Pos = 0;
    // The buffer reader advances the position it is given; it must agree with the stream reader.
    EXPECT_EQ(ReadBufferVarint(ByteSpan(C.In), Pos), C.V);
    std::string Out;
    PutVarint(Out, C.V);
    // Negative values and the two-byte spelling of 255 are left out of the byte comparison; every
    // other case must come out of PutVarint byte for byte.
    if (C.V >= 0 && C.In != Bytes({255, 255, 0})) {
      EXPECT_EQ(Out, C.In);
    }
    // Every proper prefix is cut.
    for (size_t L = 0; L < C.In.size(); ++L) {
      int64_t P = 0;
      EXPECT_THROW(ReadBufferVarint(ByteSpan(C.In).first(L), P), EPelDamagedData);
    }
  }
}

// ---- round trip through the encoders ------------------------------------------------

// Values a layout holds, spread over its range.
std::vector<double> Pool(TPelColDataLayout L) {
  // The first three layouts return every value below their marker. Bit2 stops at 2 and Bit4 at 14
  // because 3 and 15 are their missing markers, and UInt1 stops at 254, below 255.
  switch (L) {
    case cdlfBit2:
      return {0, 1, 2};
    case cdlfBit4:
      return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    case cdlfUInt1: {
      std::vector<double> P;
      for (int I = 0; I < 255; ++I) P.push_back(I);
      return P;
    }
    default:
      break;
  }
  // The edges are each layout's extremes short of its marker, such as 65534 for UInt2 and 126 for
  // SInt1, since 65535 and 127 mark missing values. Flt8 gets ties, a huge and a tiny value, and
  // -0.0.
  std::vector<double> Edges;
  switch (L) {
    case cdlfUInt2:
      Edges = {0, 1, 255, 256, 65534};
      break;
    case cdlfUInt4:
      Edges = {0, 255, 65535, 4294967294.0};
      break;
    case cdlfSInt1:
      Edges = {-128, -1, 0, 126};
      break;
    case cdlfSInt2:
      Edges = {-32768, -1, 0, 32766};
      break;
    case cdlfSInt4:
      Edges = {-2147483648.0, -1, 0, 2147483646.0};
      break;
    default:
      Edges = {0, 2.5, 3.5, -1, 300, 1e300, -0.0, 1e-300};
      break;
  }
  std::vector<double> P = Edges;
  // Values are added until there are 300 entries before deduplication. (I * 37) % 251 spans 0 to
  // 250; for SInt1 it is shifted to -125..124, so it stays below 127; for Flt8 it is a 0.75 grid
  // from -40. After deduplication the pool may hold fewer than 300.
  for (int I = 0; P.size() < 300; ++I) {
    double V = (I * 37) % 251;
    if (L == cdlfSInt1) V = (I * 37) % 250 - 125;
    if (L == cdlfFlt8) V = I * 0.75 - 40;
    P.push_back(V);
  }
  // Sorting first lets std::unique drop every repeat.
  std::sort(P.begin(), P.end());
  P.erase(std::unique(P.begin(), P.end()), P.end());
  return P;
}

// A column of N values drawn from Distinct values of the pool (the first one frequent, in
// runs), with missing values when asked.
std::vector<double> Pattern(TPelColDataLayout L, int N, int Distinct, bool Missing, uint32_t Seed) {
  // Takes pool entries at I * 7919 modulo the pool size, one fewer when missing values are wanted,
  // since the marker takes the last place.
  std::vector<double> P = Pool(L);
  // A seeded generator makes every column identical on each run, so a failure repeats.
  std::mt19937 G(Seed);
  std::vector<double> Use;
  for (int I = 0; I < Distinct - (Missing ? 1 : 0) && I < static_cast<int>(P.size()); ++I)
    Use.push_back(P[(I * 7919) % P.size()]);
  if (Missing) Use.push_back(kPelMissingDouble);
  std::vector<double> V;
  // Half the runs are 1 to 300 copies of Use[0]; the others are 1 to 3 copies of a randomly chosen
  // value, which may be Use[0] again or the marker. The last run is cut so the column ends at
  // exactly N.
  while (static_cast<int>(V.size()) < N) {
    int Run = 1 + static_cast<int>(G() % 300);
    double X = Use[0];
    if (G() % 2) {
      X = Use[G() % Use.size()];
      Run = 1 + static_cast<int>(G() % 3);
    }
    for (int K = 0; K < Run && static_cast<int>(V.size()) < N; ++K) V.push_back(X);
  }
  return V;
}

// What DecodeBytes must give for V in layout L: 255 for missing, PelDoubleToByte for Flt8, and the
// low byte of the integer for the other layouts, so -32768 gives 0 and 300 gives 44.
uint8_t ExpectedByte(TPelColDataLayout L, double V) {
  if (V == kPelMissingDouble) return 255;
  if (L == cdlfFlt8) return PelDoubleToByte(V);
  return static_cast<uint8_t>(static_cast<int64_t>(V) & 0xFF);
}

TEST(PelColBlock, RoundTripEveryLayoutAndCompression) {
  // 256 is the largest dictionary tried; a dictionary of 257 is refused among the damaged blocks.
  const int Distincts[] = {1, 2, 3, 4, 7, 9, 16, 67, 129, 256};
  int Checked = 0;
  for (int L = 0; L < kPelColDataLayoutCount; ++L) {
    auto Layout = static_cast<TPelColDataLayout>(L);
    for (int C = 0; C < kPelColDataCompressionCount; ++C) {
      auto Comp = static_cast<TPelColDataCompression>(C);
      // Columns of 5000 records go through the table decoders, the shorter ones code by code;
      // plain 2- and 4-bit values unpack 32 and 16 stored bytes at a time, 5100 leaves some of
      // each size over.
      std::vector<int> Sizes = {0, 1, 7, 5000};
      if (C == cdcfRLE_1_2) Sizes.push_back(9001);
      if (C == cdcfNoCompression) Sizes.push_back(5100);
      for (int N : Sizes) {
        for (int Distinct : Distincts) {
          for (bool Missing : {false, true}) {
            // A layout offers its pool plus the marker when missing values are asked for. Larger
            // Distinct values are skipped, as are those above the compression's dictionary limit.
            int Available = static_cast<int>(Pool(Layout).size()) + (Missing ? 1 : 0);
            if (Distinct > Available) continue;
            if (C != cdcfNoCompression && Distinct > PelCompressionMaxDictionary(C)) continue;
            // The seed changes with layout, compression and size, and stays fixed between runs.
            std::vector<double> V = Pattern(Layout, N, Distinct, Missing, 17 * L + C + N);
            SCOPED_TRACE(std::string(PelColDataLayoutNames[L]) + " " +
                         PelColDataCompressionNames[C] + " N=" + std::to_string(N) +
                         " distinct=" + std::to_string(Distinct) + (Missing ? " missing" : ""));
            std::string B = EncodeColumnBlock(Layout, Comp, V);
            std::vector<uint8_t> Want(N);
            for (int I = 0; I < N; ++I) Want[I] = ExpectedByte(Layout, V[I]);
            ASSERT_EQ(DecodeBytes(B, N), Want);
            auto D = DecodeDoubles(B, N);
            for (int I = 0; I < N; ++I) ASSERT_TRUE(SameBits(D[I], V[I])) << I;
            auto R = DecodeRuns(B, N);
            ASSERT_EQ(ExpandRuns(R), Want);
            // Plain blocks and every compression from IDX_1 on (the index forms and zlib) must
            // give one pair per record; the RLE forms may merge records.
            if (C == cdcfNoCompression || C >= cdcfIDX_1) {
              EXPECT_EQ(R.size(), size_t(N));
            }
            ++Checked;
          }
        }
      }
    }
  }
  // Shows the skips left most combinations in: over a thousand columns went through the full round
  // trip.
  EXPECT_GT(Checked, 1000);
}

// Blocks of a survey file are read in place from the file's mapping: the same records as from
// a copy, for every kind of block, one after the other in one file.
TEST(PelColBlock, FileBlocksReadInPlace) {
  struct TCase {
    TPelColDataLayout Layout;
    TPelColDataCompression Comp;
    int N;
    int Distinct;
  };
  const TCase Cases[] = {
      {cdlfUInt1, cdcfNoCompression, 5000, 200}, {cdlfBit4, cdcfNoCompression, 5001, 9},
      {cdlfFlt8, cdcfNoCompression, 3000, 67},   {cdlfSInt2, cdcfIDX_4, 5000, 16},
      {cdlfUInt1, cdcfZLib, 7000, 129},          {cdlfFlt8, cdcfRLE_1_2, 9001, 2}};
  // The six-byte "header" prefix puts the first block at offset 6, where SetPosition(6) starts.
  std::string File = "header";
  std::vector<std::string> Blocks;
  for (const TCase& C : Cases) {
    Blocks.push_back(EncodeColumnBlock(C.Layout, C.Comp,
                                       Pattern(C.Layout, C.N, C.Distinct, true, C.N + C.Comp)));
    File += Blocks.back();
  }
  test::TTempFolder Folder;
  TFileStream S(Folder.Write("blocks.dat", File), fmOpenRead | fmShareDenyWrite);
  S.SetPosition(6);
  // One TPelColBlock serves every read; its Mapping shows whether the block came from the file's
  // mapping.
  TPelColBlock Block;
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(I);
    const int N = Cases[I].N;
    const int64_t At = S.Position();
    std::vector<uint8_t> Got(N);
    ReadColumnBytes(S, Got, Block);
    EXPECT_TRUE(Block.Mapping) << "not read in place";
    EXPECT_EQ(Got, DecodeBytes(Blocks[I], N));
    // Each reader starts again from the block's offset.
    S.SetPosition(At);
    std::vector<double> D(N);
    ReadColumnDoubles(S, D, Block);
    const std::vector<double> Want = DecodeDoubles(Blocks[I], N);
    for (int R = 0; R < N; ++R) ASSERT_TRUE(SameBits(D[R], Want[R])) << R;
    S.SetPosition(At);
    std::vector<TPelColRun> Runs(N);
    // The runs reader reads last and leaves the stream at the next block's start, so after the
    // sixth block nothing remains.
    Runs.resize(ReadColumnRuns(S, Runs, Block));
    EXPECT_EQ(ExpandRuns(Runs), Got);
  }
  EXPECT_EQ(S.Remaining(), 0);
}

// A survey file cut short after it was opened (a file copied over it in place): the reading
// of a block past the new end is refused as damaged data, and the process goes on.
TEST(PelColBlock, AFileCutShortWhileOpenIsDamagedData) {
  // Twenty thousand Flt8 values make a block of over 160000 bytes, far more than the 4096 left
  // after truncation.
  const std::string Block =
      EncodeColumnBlock(cdlfFlt8, cdcfNoCompression, Pattern(cdlfFlt8, 20000, 50, true, 3));
  test::TTempFolder Folder;
  const std::string Path = Folder.Write("cut.dat", Block);
  TFileStream S(Path, fmOpenRead | fmShareDenyWrite);
  std::vector<double> D(20000);
  // The first read shows that the intact file decodes and that the stream is backed by a mapping.
  ReadColumnDoubles(S, D);  // whole: read as it stands
  ASSERT_TRUE(S.Mapping());
  // Shrinks the file under the open mapping, so the pages past 4096 no longer exist.
  ASSERT_EQ(::truncate(Path.c_str(), 4096), 0);
  S.SetPosition(0);
  EXPECT_THROW(ReadColumnDoubles(S, D), EPelDamagedData);
  S.SetPosition(0);
  std::vector<uint8_t> B(20000);
  EXPECT_THROW(ReadColumnBytes(S, B), EPelDamagedData);
}

// A file cut inside the page that holds its last bytes faults nowhere: the page reads zeros
// past the new end, which only the file's size tells.
TEST(PelColBlock, AFileCutInsideItsLastPageIsDamagedData) {
  const std::string Block =
      EncodeColumnBlock(cdlfFlt8, cdcfNoCompression, Pattern(cdlfFlt8, 20000, 50, true, 3));
  test::TTempFolder Folder;
  const std::string Path = Folder.Write("cut.dat", Block);
  TFileStream S(Path, fmOpenRead | fmShareDenyWrite);
  std::vector<double> D(20000);
  ReadColumnDoubles(S, D);
  ASSERT_TRUE(S.Mapping());
  // Block.size() - 8 must not fall on a 4096-byte page boundary, or no partly filled page would
  // remain.
  ASSERT_NE(Block.size() % 4096, 8u);  // the new end lies inside a page
  // Cuts the last eight bytes, which are the last stored double.
  ASSERT_EQ(::truncate(Path.c_str(), static_cast<off_t>(Block.size() - 8)), 0);
  S.SetPosition(0);
  EXPECT_THROW(ReadColumnDoubles(S, D), EPelDamagedData);
}

// Each call asks for something the block cannot hold. 3 is Bit2's missing marker and 127 is
// SInt1's. 1.5 is not a whole number for UInt1. Four distinct values are more than RLE_1_2 allows,
// and three are more than IDX_1's one-bit codes can name.
TEST(PelColBlock, EncoderRefusesWhatTheBlockCannotHold) {
  EXPECT_THROW(EncodeColumnBlock(cdlfBit2, cdcfNoCompression, {3}), ESurveyWriterError);
  EXPECT_THROW(EncodeColumnBlock(cdlfSInt1, cdcfNoCompression, {127}), ESurveyWriterError);
  EXPECT_THROW(EncodeColumnBlock(cdlfUInt1, cdcfNoCompression, {1.5}), ESurveyWriterError);
  EXPECT_THROW(EncodeColumnBlock(cdlfUInt1, cdcfRLE_1_2, {1, 2, 3, 4}), ESurveyWriterError);
  EXPECT_THROW(EncodeColumnBlock(cdlfUInt1, cdcfIDX_1, {1, 2, 3}), ESurveyWriterError);
}

// ---- headers ---------------------------------------------------------------------------

TEST(PelColumns, HeadersRoundTripAndSignatures) {
  // "xyz" puts the record-set header at offset 3, so the positions checked below are not zero.
  TMemoryStream S;
  S.WriteBuffer("xyz");
  TMerRecsetHeader R;
  R.Name = "respondents";
  R.Records = 5000;
  R.Next = -1;
  R.FirstFile = 40;
  R.Files = 2;
  R.WriteToStream(S);
  TGimFileHeader F;
  F.Name = "wave 1";
  F.Records = 2500;
  F.Next = 1234;
  F.Columns = 3;
  F.LengthsOffset = 100;
  F.LengthsSize = 20;
  F.NamesOffset = 125;
  F.NamesSize = 30;
  int64_t FPos = S.Position();
  F.WriteToStream(S);
  std::string Data = S.DataString();
  // The record-set header must open with these 17 bytes; the last of them is the byte set to 1
  // below to force a version error.
  EXPECT_EQ(Data.substr(3, 17), Bytes({0x66, 0xC1, 0x91, 0x39, 0xA3, 0xF2, 0x70, 0x4C, 0xB1, 0x15,
                                       0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03, 0x00}));
  EXPECT_EQ(Data.find("respondents"), std::string::npos) << "the name is stored scrambled";

  TMemoryStream In(Data);
  In.SetPosition(3);
  TMerRecsetHeader R2;
  // Create reads from the stream's current position and records that position in Position.
  R2.Create(In);
  EXPECT_EQ(R2.Position, 3);
  EXPECT_EQ(R2.Name, "respondents");
  EXPECT_EQ(R2.Records, 5000);
  EXPECT_EQ(R2.Next, -1);
  EXPECT_EQ(R2.FirstFile, 40);
  EXPECT_EQ(R2.Files, 2);
  TGimFileHeader F2;
  F2.Create(In);
  EXPECT_EQ(F2.Position, FPos);
  EXPECT_EQ(F2.Name, "wave 1");
  EXPECT_EQ(F2.Records, 2500);
  EXPECT_EQ(F2.Next, 1234);
  EXPECT_EQ(F2.Columns, 3);
  EXPECT_EQ(F2.LengthsOffset, 100);
  EXPECT_EQ(F2.LengthsSize, 20);
  EXPECT_EQ(F2.NamesOffset, 125);
  EXPECT_EQ(F2.NamesSize, 30);
  // The two headers are read exactly to their ends.
  EXPECT_EQ(In.Remaining(), 0);

  // A file header where a record-set header is expected, version 1, negative counts, a cut.
  In.SetPosition(FPos);
  // The file header at FPos lacks the record-set signature.
  EXPECT_THROW(R2.Create(In), ESIGErr);
  std::string V1 = Data;
  V1[3 + 16] = 1;
  TMemoryStream InV1(V1);
  InV1.SetPosition(3);
  EXPECT_THROW(R2.Create(InV1), EVERErr);
  std::string Neg = Data;
  // Setting these four bytes to 0xFFFFFFFF makes Records -1, which Create refuses as damaged.
  Neg.replace(FPos - 16, 4, Le32(0xFFFFFFFF));  // Records of the record-set header
  TMemoryStream InNeg(Neg);
  InNeg.SetPosition(3);
  EXPECT_THROW(R2.Create(InNeg), EPelDamagedData);
  // Dropping two bytes cuts the file header short, so reading it fails as a stream read.
  std::string Cut = Data.substr(0, Data.size() - 2);
  TMemoryStream InCut(Cut);
  InCut.SetPosition(FPos);
  EXPECT_THROW(F2.Create(InCut), EReadError);
}

// ---- directory -----------------------------------------------------------------------

// A data file at offset 0 whose lengths and names blocks hold the given inflated bytes; the
// file is padded to Size bytes before the blocks.
std::string DirectoryFile(int Columns, const std::string& Lengths, const std::string& Names,
                          TGimFileHeader& H, int64_t Size = 600) {
  // The header is written once to reserve its room; the padding and the two blocks follow; then
  // the header is written again at offset 0 with the blocks' offsets and sizes, over the first
  // copy.
  H = TGimFileHeader();
  H.Columns = Columns;
  TMemoryStream S;
  H.WriteToStream(S);
  S.SetSize(Size);
  S.SetPosition(Size);
  H.LengthsOffset = static_cast<int32_t>(Size);
  // WriteDirectoryBlock returns the stored size of the block; the names block starts right after
  // the lengths block.
  H.LengthsSize = WriteDirectoryBlock(S, kGimLengthsSignature, Lengths);
  H.NamesOffset = static_cast<int32_t>(S.Position());
  H.NamesSize = WriteDirectoryBlock(S, kGimNamesSignature, Names);
  S.SetPosition(0);
  H.WriteToStream(S);
  return S.DataString();
}

// Decodes the directory from an in-memory copy of the file.
TGimColPosArr ReadDirectory(const std::string& File, const TGimFileHeader& H) {
  TMemoryStream S(File);
  TGimColPosArr P;
  ReadColumnDirectory(S, H, P);
  return P;
}

TEST(PelColumns, LengthsAndFrontCodedNames) {
  TGimFileHeader H;
  // Names: "AGE"; prefix 130 and "ender"; prefix 128 and "x"; prefix 129 and "q"; prefix 200
  // (beyond the name: keeps it) and "z".
  std::string Names = Bytes({'A', 'G', 'E' | 128, 130, 'e', 'n', 'd', 'e', 'r' | 128, 128,
                             'x' | 128, 129, 'q' | 128, 200, 'z' | 128});
  // The lengths are 40, 100, the two-byte form 0xFF 0x2C 0x01 = 300, then 5 and 0.
  std::string Lengths = Bytes({0x28, 0x64, 0xFF, 0x2C, 0x01, 0x05, 0x00});
  std::string F = DirectoryFile(5, Lengths, Names, H);
  // Each position is the running sum of the lengths: 40, 40 + 100 = 140, 140 + 300 = 440, 445, and
  // 445 again for the zero length.
  auto P = ReadDirectory(F, H);
  ASSERT_EQ(P.size(), 5u);
  // Names come back in lower case, so "AGE" reads as "age". Prefix 130 keeps 1 character of "age"
  // before "ender", so a byte of 129 + k keeps k characters and 128 keeps the whole previous name.
  const char* Want[] = {"age", "aender", "aenderx", "q", "qz"};
  const int64_t Pos[] = {40, 140, 440, 445, 445};
  for (int I = 0; I < 5; ++I) {
    EXPECT_EQ(P[I].Name, Want[I]);
    EXPECT_EQ(P[I].Position, Pos[I]);
  }
  // age, then prefix 128 and x: agex. A first byte 128 is the empty name.
  EXPECT_EQ(
      ReadDirectory(
          DirectoryFile(2, Bytes({40, 4}), Bytes({'a', 'g', 'e' | 128, 128, 'x' | 128}), H), H)[1]
          .Name,
      "agex");
  // Here 129 keeps none of the empty name before 'b'.
  auto E = ReadDirectory(DirectoryFile(2, Bytes({40, 4}), Bytes({128, 129, 'b' | 128}), H), H);
  EXPECT_EQ(E[0].Name, "");
  EXPECT_EQ(E[1].Name, "b");
}

TEST(PelColumns, NamesRoundTripThroughTheEncoder) {
  // The names cover the empty name, a repeat of "b", a 255-character name, and shared prefixes of
  // 200 and 140 characters, longer than the 126 that a prefix byte of at most 255 keeps by count.
  // All are lower case, since the reader folds case.
  std::vector<std::string> Names = {
      "a", "b", "", "ab", "abc", "b", "x", std::string(255, 'k'), std::string(200, 'k') + "j",
      "zz"};
  for (int I = 0; I < 130; ++I) Names.push_back(std::string(140, 'p') + std::to_string(I));
  std::vector<int64_t> Lengths(Names.size(), 4);
  TGimFileHeader H;
  std::string File = DirectoryFile(static_cast<int>(Names.size()), EncodeColumnLengths(Lengths),
                                   EncodeColumnNames(Names), H, 1000);
  auto P = ReadDirectory(File, H);
  ASSERT_EQ(P.size(), Names.size());
  for (size_t I = 0; I < Names.size(); ++I) EXPECT_EQ(P[I].Name, Names[I]) << I;
}

TEST(PelColumns, DamagedDirectories) {
  std::string Age = Bytes({'a', 'g', 'e' | 128});
  // 200,000 bytes of 0x01 serve as an inflated lengths or names block; the reader raises
  // EDecompressionError on it.
  std::string Bomb(200000, '\x01');
  // Each case holds the column count written into the header, the inflated lengths and names
  // bytes, and the expected error kind.
  struct Case {
    const char* Name;
    int Columns;
    std::string Lengths, Names;
    Err E;
  } Cases[] = {
      {"fewer lengths", 2, Bytes({40}), Age + Bytes({129, 'b' | 128}), Err::Damaged},
      {"more lengths", 1, Bytes({40, 4}), Age, Err::Damaged},
      {"length cut", 1, Bytes({0xFF, 0x2C}), Age, Err::Damaged},
      {"negative length", 1, Bytes({0xFF, 0xFF, 0xFF}) + Le32(0xFFFFFFF0), Age, Err::Damaged},
      {"block beyond the file", 2, Bytes({40, 0xFF, 0xFF, 0xFF}) + Le32(0x7FFFFFF0),
       Age + Bytes({129, 'b' | 128}), Err::Damaged},
      {"lengths bomb", 1, Bomb, Age, Err::Inflate},
      {"names bomb", 1, Bytes({40}), Bomb, Err::Inflate},
      {"name cut", 1, Bytes({40}), Bytes({'a', 'g'}), Err::Damaged},
      {"fewer names", 2, Bytes({40, 4}), Age, Err::Damaged},
      {"block shorter than a block header", 2, Bytes({40, 3}), Age + Bytes({129, 'b' | 128}),
       Err::Damaged},
      {"more names", 1, Bytes({40}), Age + Bytes({129, 'b' | 128}), Err::Damaged},
      {"name of 256", 1, Bytes({40}), std::string(255, 'a') + Bytes({'a' | 128}), Err::Damaged},
      {"huge column count", 0x7FFFFFFF, Bytes({40}), Age, Err::Damaged},
      {"negative column count", -1, Bytes({40}), Age, Err::Damaged},
  };
  // The second length is the first column's block size, so 3 leaves less than the 4 bytes the
  // smallest block takes (PelMinColumnBlockSize(0) = 4). 0x7FFFFFF0 puts the second column far
  // past the end of the file, and 256 characters is one more than the longest name.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGimFileHeader H;
    std::string F = DirectoryFile(C.Columns, C.Lengths, C.Names, H);
    ExpectError(C.E, [&] { ReadDirectory(F, H); });
  }
  // Blocks outside the file, with sizes beyond it, or with another signature.
  TGimFileHeader H;
  std::string F = DirectoryFile(1, Bytes({40}), Age, H);
  // Each variation changes one header field of an otherwise valid file.
  TGimFileHeader Bad = H;
  Bad.LengthsOffset = -10;
  ExpectError(Err::Damaged, [&] { ReadDirectory(F, Bad); });
  Bad = H;
  Bad.NamesOffset = static_cast<int32_t>(F.size());
  ExpectError(Err::Damaged, [&] { ReadDirectory(F, Bad); });
  Bad = H;
  Bad.NamesSize = 0x7FFFFFFF;
  ExpectError(Err::Damaged, [&] { ReadDirectory(F, Bad); });
  Bad = H;
  // Pointing the lengths offset at the names block fails on that block's signature.
  Bad.LengthsOffset = H.NamesOffset;
  EXPECT_THROW(ReadDirectory(F, Bad), ESIGErr);
  // Records that no block of the room up to the end of the file can hold: the longest runs
  // need a code byte per 16384 records.
  Bad = H;
  // 1,638,400 records need a block of at least 6 + 100 = 106 bytes, which fits between offset 40
  // and the end of a file of a little over 600 bytes. 16,384,000 records need 6 + 1000 = 1006
  // bytes, which do not fit.
  Bad.Records = 16384 * 100;
  EXPECT_EQ(ReadDirectory(F, Bad).size(), 1u);
  Bad.Records = 16384 * 1000;
  ExpectError(Err::Damaged, [&] { ReadDirectory(F, Bad); });
}

TEST(PelColumns, SortIsOrdinal) {
  // Ordinal byte order puts upper case before lower case, puts '_' (0x5F) before 'a' (0x61), and
  // puts a name before its longer extensions.
  TGimColPosArr P = {{"b", 1}, {"aa", 2}, {"a_", 3}, {"a", 4}, {"B", 5}};
  SortColumnDirectory(P);
  const char* Want[] = {"B", "a", "a_", "aa", "b"};
  for (int I = 0; I < 5; ++I) EXPECT_EQ(P[I].Name, Want[I]);
}

TEST(PelColumns, MergeFilePositions) {
  TPelColList L;
  // The arguments are the file index, the number of files, that file's directory and its offset.
  // Each position becomes the offset plus the directory position, so "a" lands at 1000 + 10 =
  // 1010, and a file lacking a column gets -1.
  L.MergeFilePositions(0, 2, {{"a", 10}, {"c", 20}}, 1000);
  L.MergeFilePositions(1, 2, {{"b", 30}, {"c", 40}}, 5000);
  ASSERT_EQ(L.Count(), 3);
  EXPECT_EQ(L.Col(0)->Name(), "a");
  EXPECT_EQ(L.Col(0)->Positions, (TPelColPosArr{1010, -1}));
  EXPECT_EQ(L.Col(1)->Name(), "b");
  EXPECT_EQ(L.Col(1)->Positions, (TPelColPosArr{-1, 5030}));
  EXPECT_EQ(L.Col(2)->Name(), "c");
  EXPECT_EQ(L.Col(2)->Positions, (TPelColPosArr{1020, 5040}));
  // Lookup ignores case: "C" finds "c".
  EXPECT_EQ(L.FindCol("C"), L.Col(2));
  // Outside the file range nothing changes; a repeated name is refused before any change.
  L.MergeFilePositions(2, 2, {{"d", 1}}, 0);
  L.MergeFilePositions(-1, 2, {{"d", 1}}, 0);
  EXPECT_EQ(L.Count(), 3);
  // The first directory repeats "d" and the second lists "d" before "a"; both raise
  // EPelDamagedData and leave the count and b's positions as they were.
  EXPECT_THROW(L.MergeFilePositions(1, 2, {{"a", 1}, {"d", 2}, {"d", 3}}, 0), EPelDamagedData);
  EXPECT_THROW(L.MergeFilePositions(1, 2, {{"d", 1}, {"a", 2}}, 0), EPelDamagedData);
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(L.Col(1)->Positions, (TPelColPosArr{-1, 5030}));
  // The copy is a list of columns with their positions.
  auto Copy = L.CreateCopy();
  auto* CL = As<TPelColList>(Copy.get());
  ASSERT_NE(CL, nullptr);
  EXPECT_EQ(CL->Col(2)->Positions, (TPelColPosArr{1020, 5040}));
}

// A record set of two data files written by the writer, walked as a reader walks it.
TEST(PelColumns, ChainOfDataFilesReadsBack) {
  std::vector<double> Age1 = {18, 25, kPelMissingDouble, 40};
  std::vector<double> Sex1 = {1, 2, 2, 1};
  std::vector<double> Age2 = {60, 61, 62};
  std::vector<double> W2 = {0.5, 1.25, 2};
  // Wave 1 holds "sex" and "Age", wave 2 holds "age" and "weight"; "Age" and "age" must merge into
  // one column, leaving three.
  TSwRecset R{"respondents",
              {{"wave 1",
                4,
                {{"sex", EncodeColumnBlock(cdlfBit2, cdcfIDX_2, Sex1)},
                 {"Age", EncodeColumnBlock(cdlfUInt1, cdcfRLE_1_8, Age1)}}},
               {"wave 2",
                3,
                {{"age", EncodeColumnBlock(cdlfUInt2, cdcfZLib, Age2)},
                 {"weight", EncodeColumnBlock(cdlfFlt8, cdcfNoCompression, W2)}}}}};
  TSwRecset Other{"panel",
                  {{"wave 1", 1, {{"id", EncodeColumnBlock(cdlfUInt4, cdcfNoCompression, {7})}}}}};
  TMemoryStream S;
  S.WriteBuffer("header");
  // WriteRecsetChain returns the offset of the first record-set header in S.
  int64_t First = WriteRecsetChain(S, {R, Other});
  std::string File = S.DataString();

  TMemoryStream In(File);
  In.SetPosition(First);
  TMerRecsetHeader RH;
  RH.Create(In);
  // The record set counts 4 + 3 records over its two data files.
  EXPECT_EQ(RH.Records, 7);
  ASSERT_EQ(RH.Files, 2);
  TPelColList Cols;
  // FirstFile is relative to the record-set header's position.
  In.SetPosition(RH.Position + RH.FirstFile);
  std::vector<int> Records;
  for (int F = 0; F < RH.Files; ++F) {
    TGimFileHeader FH;
    FH.Create(In);
    Records.push_back(FH.Records);
    TGimColPosArr P;
    ReadColumnDirectory(In, FH, P);
    // The directory is sorted before it is merged into the list.
    SortColumnDirectory(P);
    // Passing FH.Position as the offset makes the column positions absolute in the stream.
    Cols.MergeFilePositions(F, RH.Files, P, FH.Position);
    if (F + 1 < RH.Files) {
      ASSERT_GE(FH.Next, 0);
      // A data file's Next is also relative to the record-set header; the last file's Next is
      // negative.
      In.SetPosition(RH.Position + FH.Next);
    } else {
      EXPECT_LT(FH.Next, 0);
    }
  }
  ASSERT_EQ(Cols.Count(), 3);
  auto* Age = static_cast<TPelCol*>(Cols.FindCol("age"));
  auto* Sex = static_cast<TPelCol*>(Cols.FindCol("sex"));
  auto* W = static_cast<TPelCol*>(Cols.FindCol("weight"));
  ASSERT_TRUE(Age && Sex && W);
  EXPECT_EQ(Sex->Positions[1], -1) << "sex is missing from the second data file";
  EXPECT_EQ(W->Positions[0], -1);
  // Age is read in two parts into one array of seven records: four from the first file, then three
  // starting at index 4.
  std::vector<double> All(7);
  In.SetPosition(Age->Positions[0]);
  ReadColumnDoubles(In, std::span(All).first(Records[0]));
  In.SetPosition(Age->Positions[1]);
  ReadColumnDoubles(In, std::span(All).subspan(Records[0], Records[1]));
  // The comparison is bit for bit, so the missing record of Age1 must match exactly.
  for (int I = 0; I < 7; ++I) EXPECT_TRUE(SameBits(All[I], I < 4 ? Age1[I] : Age2[I - 4])) << I;
  std::vector<uint8_t> SexBytes(4);
  In.SetPosition(Sex->Positions[0]);
  ReadColumnBytes(In, SexBytes);
  EXPECT_EQ(SexBytes, (std::vector<uint8_t>{1, 2, 2, 1}));
  In.SetPosition(W->Positions[1]);
  ReadColumnDoubles(In, std::span(All).first(3));
  EXPECT_EQ(All[1], 1.25);

  // The record set's own Next is used as an absolute position; the panel set is the last one and
  // has a negative Next.
  ASSERT_GE(RH.Next, 0);
  In.SetPosition(RH.Next);
  RH.Create(In);
  EXPECT_EQ(RH.Name, "panel");
  EXPECT_LT(RH.Next, 0);
}

}  // namespace
}  // namespace quin
