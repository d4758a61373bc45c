// The context of one table computation: the layer's cases and size, the per-cell work masks of
// the based-on record set and the weights of the cells' weighting. The buffers are sized for
// the computation and handed back to a process-wide pool when the manager goes, so that a
// session keeps none between tables.
//
// A whole table is computed by CalculateTable in a few passes over the records, whatever the
// number of cells: per record, the row, column and layer conditions it meets are found through
// byte columns and small tables, and one weighted accumulation fills every cell's sums at
// once; the formulas, the final rules and the significance tests then run over the sums.
// The media cells that a medium takes are summed from their case masks (TPelMedium::TableCells);
// the cells of by-respondent media indicators are counted as any cell, the selections of their
// stations or titles (made once per table and kept here) among their conditions; the other
// media cells, and grid-question cells, are computed one by one. Each medium keeps its own
// state here (MediaContext).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/pelreselem.h"

namespace quin {

class TPelSurvey;
class TPelDataBasedOn;
class TPelRes;
class TPelColumnStore;
struct TPelCodedColumn;
class TMerRecsetList;
class TGimWeight;

// The state a medium keeps in a result manager for the cells of its tables (its columns,
// prepared sets, caches), made by the medium on first use (TPelResManager::MediaContext) and
// freed with the manager.
class TPelMediaContext {
 public:
  virtual ~TPelMediaContext() = default;
};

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
  int LayerVariant = -1;  // the variant of the layer the cells need it was made for
  int R = -1;             // the index of the based-on record set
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

  // The layer step: once per table, and again when the variant of the layer the cells need
  // changes (PelMediaLayerVariant: the radio indicator's day dependence). CountLater: unless the
  // layer holds every record, its count and weight are left to the caller (LayerSumDue), whose pass
  // over the records counts them beside its own work.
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

  // The state of the medium numbered Number (TPelMedium::Number), of type T, made from the
  // manager on first use.
  template <class T>
  T& MediaContext(size_t Number) {
    if (Number >= FMediaContexts.size()) FMediaContexts.resize(Number + 1);
    std::unique_ptr<TPelMediaContext>& C = FMediaContexts[Number];
    if (!C) C = std::make_unique<T>(*this);
    return static_cast<T&>(*C);
  }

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

 private:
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
  std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> FSelections;
  std::unordered_set<const std::vector<uint8_t>*> FKeptSelections;
  size_t FSelectionBytes = 0;
  // The media's states by their numbers.
  std::vector<std::unique_ptr<TPelMediaContext>> FMediaContexts;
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
