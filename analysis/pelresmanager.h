// The context of one table computation: the layer's cases and size, the per-cell work masks of
// the based-on record set and the weights of the cells' weighting. The buffers are sized for
// the computation and handed back to a process-wide pool when the manager goes, so that a
// session keeps none between tables.
//
// A whole table is computed by CalculateTable in a few passes over the records, whatever the
// number of cells: per record, the row, column and layer conditions it meets are found through
// byte columns and small tables, and one weighted accumulation fills every cell's sums at
// once; the formulas, the final rules and the significance tests then run over the sums.
// The radio and TV time cells are summed from their case masks, the cells over the same
// stations sharing one reading of the media columns; the cells of by-respondent media
// indicators are counted as any cell, the selections of their stations or titles (made once
// per table and kept here) among their conditions; the other media cells, and grid-question
// cells, are computed one by one.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/pelreselem.h"
#include "base/orvdays.h"
#include "surveykit/pelcolblocks.h"
#include "surveykit/quarterhours.h"

namespace quin {

class TPelSurvey;
class TPelDataBasedOn;
class TPelRes;
class TPelColumnStore;
struct TPelCodedColumn;
class TMerRecsetList;
class TGimWeight;
class TGimRadioInd;

// The runs of one column in one data file, and the buffers they are decoded with (sized for
// the largest data file once, then reused from column to column).
struct TPelRadioRuns {
  std::vector<TPelColRun> Runs;
  TPelColBlock Block;
  int Count = 0;  // the runs of the last column read
};
struct TPelTVViewing;
class TMerTV;
class TGimPressTitle;

// What the table computation planned for one table (its keys, tables and the preparations of
// its passes), kept by the table between its calculations.
class TPelTablePlan {
 public:
  virtual ~TPelTablePlan() = default;
};

// The work buffers of one computation over N records.
struct TPelResBuffers {
  int N = 0;
  TPelFlags LayerCases, LayerBaseCases, LayerMissing;
  // The layer masks hold every record (cases and base cases 1, missing 0), as the last layer
  // step left them: the next one need not fill them again.
  bool LayerPlain = false;
  TPelFlags RowBaseCases, ColBaseCases, CellCases, EstBaseCases, CellMissing;
  std::vector<double> Values;
  // Sizes the layer masks (and, with Cells, the cell masks and Values) for N records.
  void Size(int AN, bool Cells);
  size_t Bytes() const;
};

// The layer's records and their weight, as the layer step counts them: eight running sums of
// the weights, each of every eighth record (the records after the last whole eight go to the
// first), joined pairwise at the end, so that an addition need not wait for the one before; a
// record outside the layer adds a weight whose bits are cleared, +0.0, so that no record takes a
// branch (the layer's records lie at random). The table computation's pass over the records
// counts the layer alike, reading the layer's bytes beside its own.
struct TPelLayerSum {
  using TPair = double __attribute__((vector_size(16)));
  using TBits = uint64_t __attribute__((vector_size(16)));
  using TBytes = int8_t __attribute__((vector_size(16)));
  using TShorts = int16_t __attribute__((vector_size(16)));
  using TInts = int32_t __attribute__((vector_size(16)));
  int64_t Count = 0;
  TPair S[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};  // the running sums, two by two
  // Records I..I+7 with their weights W[0..7]; Bytes[0..7] are their layer bytes.
  void AddEight(const uint8_t* Bytes, const double* W) {
    uint64_t Word;
    std::memcpy(&Word, Bytes, sizeof Word);
    const auto B = reinterpret_cast<TBytes>(TBits{Word, 0});
    // Per byte not 0 all bits set, each byte then spread over 64 bits (two bytes, four, eight
    // in turn: the unpacking of one vector with itself).
    const TBytes In = B != 0;
    const auto In2 = reinterpret_cast<TShorts>(
        __builtin_shufflevector(In, In, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7));
    const auto Lo4 =
        reinterpret_cast<TInts>(__builtin_shufflevector(In2, In2, 0, 0, 1, 1, 2, 2, 3, 3));
    const auto Hi4 =
        reinterpret_cast<TInts>(__builtin_shufflevector(In2, In2, 4, 4, 5, 5, 6, 6, 7, 7));
    const TBits M[4] = {reinterpret_cast<TBits>(__builtin_shufflevector(Lo4, Lo4, 0, 0, 1, 1)),
                        reinterpret_cast<TBits>(__builtin_shufflevector(Lo4, Lo4, 2, 2, 3, 3)),
                        reinterpret_cast<TBits>(__builtin_shufflevector(Hi4, Hi4, 0, 0, 1, 1)),
                        reinterpret_cast<TBits>(__builtin_shufflevector(Hi4, Hi4, 2, 2, 3, 3))};
    for (int K = 0; K < 4; ++K) {
      TBits X;
      std::memcpy(&X, W + 2 * K, sizeof X);
      S[K] += reinterpret_cast<TPair>(X & M[K]);
    }
    // The bytes that are not 0: each byte's bits joined into its lowest, those bits added.
    uint64_t Any = Word | Word >> 4;
    Any |= Any >> 2;
    Any |= Any >> 1;
    Count += static_cast<int64_t>(((Any & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
  }
  // A record after the last whole eight.
  void AddOne(uint8_t Byte, double W) {
    uint64_t Bits;
    std::memcpy(&Bits, &W, sizeof Bits);
    Bits &= uint64_t(0) - static_cast<uint64_t>(Byte != 0);
    double X;
    std::memcpy(&X, &Bits, sizeof X);
    S[0][0] += X;
    Count += Byte != 0;
  }
  double Sum() const {
    return ((S[0][0] + S[0][1]) + (S[1][0] + S[1][1])) +
           ((S[2][0] + S[2][1]) + (S[3][0] + S[3][1]));
  }
};

// A pool of work buffers shared by every session; it keeps a few sets up to a byte budget.
std::unique_ptr<TPelResBuffers> PelTakeBuffers();
void PelReturnBuffers(std::unique_ptr<TPelResBuffers> Buffers);
// The bytes the pool holds now.
size_t PelPooledBufferBytes();

// The probabilities of 0 to N successes in N trials of probability Prob, into P (entry j for
// j successes; entries beyond N are 0, and only the first P.size() are kept). Prob at or below
// 0 (or N at most 0) gives P[0] = 1, Prob at or above 1 P[N] = 1. Computed in double from the
// end whose probability cannot underflow, stored as single.
void BinomialDistribution(std::span<float> P, int N, double Prob);

// The single a missing reading probability is stored as.
inline constexpr float kPelPressMissingReading = -3.3999999521e38f;

// Calls F(Day, Weekday) for each day of Days, Monday first, with Weekday its number (1 Monday
// ... 7 Sunday); for a title without weekdays (NoWeekdays) once with Monday, meaning nothing,
// and 0.
template <class TF>
void ForEachPressWeekday(bool NoWeekdays, TOrvDaySet Days, TF F) {
  if (NoWeekdays) {
    F(dMon, 0);
    return;
  }
  for (int D = dMon; D <= dSun; ++D)
    if (const auto Day = static_cast<TOrvDay>(D); Days.Contains(Day)) F(Day, DayNumber(Day));
}

// The insertion counts a cell asks contact distributions for, per title index of the press
// reading data and weekday (1 Monday ... 7 Sunday; 0 for a title without weekdays): appended to
// Counts.
using TPelPressInsertions = std::function<void(int Title, int Weekday, std::vector<int>& Counts)>;

class TPelResManager : public TOrvObject {
  QUIN_CLASS(TPelResManager, TOrvObject)
 public:
  TPelResManager(TPelSurvey* ASurvey, TPelDataBasedOn* ABasedOn);
  ~TPelResManager() override;
  TPelResManager(const TPelResManager&) = delete;
  TPelResManager& operator=(const TPelResManager&) = delete;

  TPelSurvey* Survey;
  TPelDataBasedOn* BasedOn;
  TMerRecsetList* Recsets;
  // Per record set; only the based-on record set's entries are computed.
  std::vector<int32_t> LayerCount;
  std::vector<double> LayerSum;
  bool LayerDirty = true;
  int RadioDays = -1;  // the radio indicator's day dependence the layer was made for
  int R = -1;          // the index of the based-on record set
  // Every layer record is in LayerCases and LayerBaseCases, none in LayerMissing: the table
  // computation leaves those masks out.
  bool LayerAll = false;
  // Some record is among the layer's missing records (a byte of LayerMissing is 1).
  bool LayerMissingAny = false;
  // Conditions are read from the masks the survey file's column store keeps for every table
  // and session (set by the table computation; the per-cell computation alone evaluates each
  // element's group, as the reference the table computation is checked against).
  bool SharedMasks = false;
  // The cells the table computation handed to the per-cell computation.
  int64_t CellsOneByOne = 0;
  // Where the table keeps its plan between calculations (null: nothing is kept). A calculation
  // of the same layout (the same cells, conditions, statistics and layer kind, whatever
  // objects hold them) reuses the plan; any other layout replaces it.
  std::shared_ptr<TPelTablePlan>* KeptPlan = nullptr;
  // Calculations that reused the kept plan; the time spent in passes over the records.
  int64_t PlansReused = 0;
  double PassSeconds = 0;
  // The accumulators of one pass of the table computation hold at most this many
  // combinations; a larger table takes several passes.
  size_t MaxCombinations = size_t(1) << 21;

  TPelResBuffers& Buf();
  // The weights of the cell's weighting for the based-on record set (one per record).
  const double* Weights() const { return FWeights; }
  // The weighting the weights are of (null for "off").
  const TGimWeight* WeightsFor() const { return static_cast<const TGimWeight*>(FWeightsFor); }

  // The layer step: once per table, and again when the radio indicator's day dependence
  // changes. CountLater: unless the layer holds every record, its count and weight are left
  // to the caller (LayerSumDue), whose pass over the records counts them beside its own work.
  void PrepareLayer(TPelRes& Cell, bool CountLater = false);
  // The layer's count and weight are still to be made, from LayerCases and the weights the
  // layer step prepared (LayerSumWeights).
  bool LayerSumDue = false;
  const double* LayerSumWeights() const { return FLayerSumWeights; }
  // Makes the layer's count and weight when they are due: from Counted, when the caller's pass
  // counted them, else in a walk of their own.
  void FinishLayerSum(const TPelLayerSum* Counted = nullptr);
  // Computes every cell of a table: the table computation for the cells it can take, the
  // per-cell computation for the others. Results equal the per-cell computation's.
  void CalculateTable(std::span<TPelRes* const> Cells);

  // The survey's shared column store (acquired with the first table of the survey).
  TPelColumnStore& Columns();

  // ---- Radio quarter-hour data of the based-on record set: one byte per record for each
  // slot 1..96 (entry 0 unused), loaded on first use and kept for the manager's lifetime.
  // RNN: stations listened to in the slot; RPL: listening place; RSO: signal source. Missing
  // values and absent columns read 255. The columns come from the survey's column store,
  // decoded once for every table and session.
  using TQuarterBytes = std::array<std::span<const uint8_t>, QuarterSlotCount + 1>;
  TQuarterBytes RNN, RPL, RSO;
  bool RNNLoaded = false, RPLLoaded = false, RSOLoaded = false;
  // Per record, the slots of the prepared set in which RNN is not 0 (a missing count counts).
  std::vector<uint8_t> Counts;
  TQuarterSet QuarterSet;  // the set last prepared (slots 1..96)
  int SlotCount = 0;       // the slots in it
  bool QuarterSetDirty = true, CountsDirty = true;
  // Loads RNN on the first call; then SlotCount for Set, and Counts for Set when Indicator
  // needs them, each only when it was not made for Set already.
  void PrepareRadioQuarters(const TQuarterSet& Set, const TGimRadioInd* Indicator);
  // Load RPL and RSO once.
  void LoadRadioPlaces();
  void LoadRadioSources();
  // The radio computation's runs buffers, reused from cell to cell.
  TPelRadioRuns RadioRuns;
  // ---- Media data kept for the table's cells
  // The television viewing records of the survey file, found by the first TV cell in the
  // survey's column store (loaded once for every table and session; null when the viewing
  // columns cannot be joined to the respondents), and the TV definition they were found for.
  std::shared_ptr<const TPelTVViewing> TVViewing;
  const TMerTV* TVViewingFor = nullptr;

  // ---- The case selections of the by-respondent media indicators (the respondents who
  // listened to, viewed or read a cell's stations or titles): per distinct selection, named by
  // Key (everything it reads: the stations or titles, the indicator and its chosen answers, the
  // quarter-hours, places, sources and days), one byte per record of the based-on record set,
  // kPelMaskSelected where the selection keeps the record and kPelMaskMissing where it leaves
  // it out for missing data. Make fills the bytes (sized for the records, all 0) the first time;
  // the selection is then kept for every later cell of the table while the kept selections
  // stay within MaxSelectionBytes (a selection beyond is made again each time it is asked for).
  // Freed with the manager.
  std::shared_ptr<const std::vector<uint8_t>> MediaSelection(
      const std::string& Key, size_t Records,
      const std::function<void(std::vector<uint8_t>&)>& Make);
  // The manager keeps Selection (the table computation reads kept selections only).
  bool KeepsMediaSelection(const std::vector<uint8_t>* Selection) const;
  size_t MaxSelectionBytes = size_t(256) << 20;
  // The selections made so far (kept or not).
  int64_t SelectionsMade = 0;

  // ---- Press reading data, loaded by the first cell that needs them: per title t of the
  // cell's titles parameter and weekday slot d (0 Monday ... 6 Sunday; 0 for a title without
  // weekdays), in slot t * 7 + d.
  // The most insertions a contact distribution is computed for.
  static constexpr int MaxPressInsertions = 100;
  std::vector<TGimPressTitle*> PressTitles;
  // Per slot, one reading probability per record of the based-on record set
  // (kPelPressMissingReading where missing); empty for the slots of no weekday of the title,
  // and, with PressReadingOnDemand, for slots read through codes until PressReadingOf asks.
  std::vector<std::vector<float>> PressReading;
  // The table computation reads most reading data through their codes: the slots kept by
  // codes are spelt out record by record only when asked for.
  bool PressReadingOnDemand = false;
  // The reading probabilities of Slot (empty for a slot without any, or out of range).
  const std::vector<float>& PressReadingOf(int Slot);
  // Per slot, when the column store keeps the slot's column by codes: the column and the
  // reading probability of each code (as PressReading holds it); a null column otherwise.
  struct TPressReadingCodes {
    std::shared_ptr<const TPelCodedColumn> Column;
    std::array<float, 256> Reading{};
  };
  std::vector<TPressReadingCodes> PressReadingCodes;
  // The slot of title index Title on Weekday (1 to 7, or 0 for a title without weekdays).
  static int PressSlot(int Title, int Weekday) {
    TOrvDay Day = dMon;  // the one slot of a title without weekdays
    DayFromNumber(Weekday, Day);
    return Title * 7 + Day;
  }
  // Loads the reading data on the first call (none without the cell's press titles and press
  // indicator elements), then the contact distributions for the insertion counts Insertions
  // asks for (1 insertion without Insertions).
  void PreparePressReading(TPelRes& Cell, const TPelPressInsertions& Insertions = {});
  // The distributions of 0..N contacts for N insertions in Slot, once per slot and N; nothing
  // for a slot without reading data or N outside 0..MaxPressInsertions.
  void PreparePressContacts(int Slot, int N);
  bool PressContactsDone(int Slot, int N) const;
  // The N + 1 probabilities of 0..N contacts of Record; null when they were not prepared or
  // the record's reading probability is not above 0 and at most 1.
  const float* PressContacts(int Slot, int Record, int N) const;
  // The prepared distributions of one slot and count, for reading record after record without
  // a look-up each: a record's distribution starts at Values + Index[Record] (none for -1).
  struct TPressContactsView {
    const int32_t* Index = nullptr;  // null: not prepared
    const float* Values = nullptr;
    size_t Records = 0;
    const float* Of(size_t Record) const {
      return Index && Record < Records && Index[Record] >= 0 ? Values + Index[Record] : nullptr;
    }
  };
  TPressContactsView PressContactsOf(int Slot, int N) const;

 private:
  TQuarterSet FCountsSet;  // the set Counts were made for
  // What the quarter-hour bytes of one kind lie in: the store's columns held (one column of
  // missing values for every column the record set lacks), else own bytes (a manager without
  // a survey or based-on record set index).
  struct TQuarterColumns {
    std::array<std::shared_ptr<const std::vector<uint8_t>>, QuarterSlotCount + 1> Shared;
    std::array<std::vector<uint8_t>, QuarterSlotCount + 1> Own;
  };
  TQuarterColumns FRNN, FRPL, FRSO;
  // The columns Prefix + "__" + key of every slot into Bytes.
  void LoadQuarterColumns(std::string_view Prefix, TQuarterBytes& Bytes, TQuarterColumns& Held);
  void PrepareWeights(TPelRes& Cell);
  // The sum of the weights of every record, added in record order.
  double AllWeightsSum(int N);
  std::unique_ptr<TPelResBuffers> FBuf;
  std::shared_ptr<const std::vector<double>> FSharedWeights;
  std::string FSharedWeightsKey;  // the store's key of the shared weights
  std::vector<double> FOwnWeights;
  const double* FWeights = nullptr;
  const void* FWeightsFor = nullptr;
  const double* FLayerSumWeights = nullptr;  // the weights the layer is counted with
  // The contact distributions of one slot and insertion count: each record's distribution
  // is one of the few distinct ones (one per distinct reading probability).
  struct TPressContacts {
    std::vector<int32_t> Index;  // per record: the first entry of its distribution in Values; -1
    std::vector<float> Values;
  };
  std::map<std::pair<int, int>, TPressContacts> FPressContacts;
  std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> FSelections;
  std::unordered_set<const std::vector<uint8_t>*> FKeptSelections;
  size_t FSelectionBytes = 0;
};

// Appends Value to the name of a media selection (TPelResManager::MediaSelection), closed by a
// separator; an object is named by its address, which stays its own while the manager lives.
void PelAddSelectionKey(std::string& Key, uint64_t Value);
inline void PelAddSelectionKey(std::string& Key, const void* Object) {
  PelAddSelectionKey(Key, reinterpret_cast<uintptr_t>(Object));
}

// The selection Key of Manager (TPelResManager::MediaSelection), or made by Make afresh without
// a manager.
std::shared_ptr<const std::vector<uint8_t>> PelMediaSelection(
    TPelResManager* Manager, const std::string& Key, size_t Records,
    const std::function<void(std::vector<uint8_t>&)>& Make);

}  // namespace quin
