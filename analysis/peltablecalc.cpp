// The table computation: every cell's masks are described, not built. The axis steps of each
// cell tell which elements narrow its row base, its column base and its missing records; each
// base becomes a key of row conditions, a key of column conditions and a key of layer
// conditions. One pass over the records finds the keys each record meets on each axis and adds
// its weight into every combination at once; the cells' sums are then read off the
// accumulators, in the order of the records as the per-cell computation adds them.
//
// A pass (TTableCalc::Pass) runs in four steps:
//  1. NumberKeys: the keys the pass's cells use get local numbers per axis (layer, row,
//     column); they span the accumulator grid, one accumulator per combination.
//  2. The key matchers tell, per byte of each array the keys read, which keys that byte lets
//     through (a "part": the distinct sets of keys over the 256 byte values).
//  3. CountIntoBins, then SpreadBins: every record falls into one bin, the combination of its
//     bytes' key sets over all parts, and the bins are counted in one tight pass; each bin that
//     holds records then adds its sums to every grid combination of the keys it meets. When
//     the bins would far outnumber the records, MatchRecords finds each record's keys instead
//     and adds it to the grid directly. The values of a column of codes are counted in the
//     same pass: the record's value code is one more byte of its bin, so a bin's sums of
//     values and squares are its weight times its code's value (and its square); a condition
//     on that same column, whose keys follow from the code, is then no byte of the bin of its
//     own. Values of other columns are added record by record in a second pass.
//  4. ReadOffCells: each cell's bases and cases are grid accumulators, read into its sums.
//
// Media cells that a medium takes from their case masks (TPelMedium::TableCells: time cells)
// are planned with their case keys only: after the passes, each distinct case key becomes a mask
// once, and the medium sums every cell over its mask, reading the columns of each selection
// once for all its cells.
//
// Cells of by-respondent media indicators (the listeners, viewers or readers of their stations
// or titles) are planned as any other cell: each media selection is a mask the result manager
// makes once per table, one more condition of the base or the cases it narrows, and the cases
// it leaves out for missing data are one more base of the cell (its exclusions).
//
// Steps 1 and 2, with the cells' keys (interned once per header line: the cells along a line
// share that axis's key) and the columns and masks they read, make the table's plan. A table
// that keeps its plan (TPelResManager::KeptPlan) calculates again without planning when its
// layout is the same: the layout is described by the cells' axis steps and by names of what
// their conditions and values read, never by the addresses of one calculation's objects, so
// a layer change or a rebuilt pivot reuses the plan and any other change replaces it. A media
// cell is described besides by what its media elements are (the media computations' keys of
// its stations or titles, indicator, chosen answers, quarter-hours, days...) and its media
// selections by their bytes (the plan holds the selections its literals read): its value, and
// its selections, are made afresh each time, the plan keeping only its case keys.
//
// Most cells hold only responses, target groups, waves, a statistic, bases and total lines
// ("lined" cells). The axis steps such a cell takes on its row side follow from its statistic
// and its row elements alone, and likewise for its columns: each header line's steps, keys and
// description are found once, from the first cell on it, and a cell is described by its class
// (statistic and exclusion of missing answers) and its two lines. What a cell costs per
// calculation is then reading its elements, a few look-ups and writing its results; its
// elements are told once per calculation each, and each answers for the last cell that holds
// it, as when every cell binds its elements in turn.
//
// A worked example: rows edu = low and edu = mid, one column reg = north, counts, no layer.
// The row keys are {} (every record) and {edu in low}, {edu in mid}; the column keys {} and
// {reg in north}; the layer key {}. The row keys read the array edu: its part maps byte 1 to
// the set {low}, byte 2 to {mid} and every other byte to {} (three sets); the column part maps
// reg's byte 1 to {north} and others to {} (two sets). So there are 3 x 2 = 6 bins, and the
// pass adds each record's weight to bin (set of its edu byte, set of its reg byte). Spreading:
// the bin ({low}, {north}) meets row keys {} and {low} and column keys {} and {north}, so its
// sums go to the four grid entries ({}, {}, {}), ({}, {}, {north}), ({}, {low}, {}) and
// ({}, {low}, {north}). The cell low x north then reads its cases from ({}, {low}, {north}),
// its row base from ({}, {low}, {}) and its column base from ({}, {}, {north}).
#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <typeinfo>
#include <unordered_map>

#include "analysis/pelcasekeys.h"
#include "analysis/pelcolstore.h"
#include "analysis/pelcondmask.h"
#include "analysis/pelgroup.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresgroup.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "analysis/peluserdef.h"
#include "base/idindex.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"

namespace quin {

namespace {

struct TAcc {
  int64_t A = 0;
  double W = 0;
};

// A bin's count and weight while the records are counted: both doubles, so that a record adds
// one pair (one load, one addition and one store); a count stays a whole number far below
// 2^53, exact.
using TBinPair = double __attribute__((vector_size(16)));
struct TBinAcc {
  TBinPair AW{0, 0};
  double A() const { return AW[0]; }
  double W() const { return AW[1]; }
  void Add(double Weight) { AW += TBinPair{1, Weight}; }
};

struct TValueAcc {
  int64_t A = 0;
  double W = 0, S = 0, Q = 0;
};

// Accumulators by (layer key, row key, column key), numbered locally.
template <class T>
class TAccGrid {
 public:
  void Size(size_t L, size_t R, size_t C) {
    FR = R;
    FC = C;
    FCells.assign(L * R * C, T{});
  }
  bool Empty() const { return FCells.empty(); }
  T& At(size_t L, size_t R, size_t C) { return FCells[(L * FR + R) * FC + C]; }
  const T& At(size_t L, size_t R, size_t C) const { return FCells[(L * FR + R) * FC + C]; }
  // The accumulators of every column key of (L, R).
  T* Line(size_t L, size_t R) { return &FCells[(L * FR + R) * FC]; }
  const T* Data() const { return FCells.data(); }

 private:
  size_t FR = 0, FC = 0;
  std::vector<T> FCells;
};

// The keys one pass uses, numbered per axis; a value group's cells use their own numbering
// of the keys they read (their grid holds only those).
struct TPassKeys {
  std::vector<int> Local[3];                // per global key: its local number, -1 when unused
  std::vector<int> Global[3];               // per local number: the global key
  std::vector<std::vector<int>> GLocal[3];  // per value group, per global key
  std::vector<int> GCount[3];               // per value group: its keys per axis
  std::vector<int> GroupsUsed;
  size_t Count(int A) const { return Global[A].size(); }
  // The value group's number of the local key LocalKey of axis A (-1: not its key).
  int GroupKey(int A, size_t G, int LocalKey) const {
    return GLocal[A][G][static_cast<size_t>(Global[A][static_cast<size_t>(LocalKey)])];
  }
};

// The values of a column of codes counted into the bins: each code's class (0 no value, then
// one per code with a value) and each class's value; a class steps the bin by Stride.
struct TValuePart {
  int Group = -1;
  const uint8_t* Arr = nullptr;
  std::array<uint32_t, 256> ClassOf{};
  std::vector<double> Value{0.0};
  size_t Stride = 0;
  size_t Classes() const { return Value.size(); }
};

// The sums of a pass: the grid of counts and weights, and one grid of value sums per value
// group.
struct TPassSums {
  TAccGrid<TAcc> Acc;
  std::vector<TAccGrid<TValueAcc>> VAcc;
};

// A base of a cell: its layer, row and column keys.
struct TTrip {
  int K[3] = {0, 0, 0};
};

struct TPlan {
  TPelRes* Cell = nullptr;  // of a media cell's plan (a kept plan names its cells by place)
  size_t At = 0;            // the cell's place among the cells calculated
  TTrip RowAll, Row, ColAll, Col, Cases, Kept, Est;
  bool HasEst = false;
  int Group = -1;  // the numeric values of a summary cell
  bool RowKind = false;
  // A cell whose media selections narrow its cases: the cases each selection left out for
  // missing data (the cell's exclusions), and the cases the last selection that sets the
  // cell's bases narrowed (SetsBases).
  std::vector<TTrip> Left;
  bool SetsBases = false;
  TTrip Narrowed;
};

// Calls F for every base of P (the estimate's also when P has none).
template <class TF>
void PlanTrips(const TPlan& P, TF F) {
  for (const TTrip* T : {&P.RowAll, &P.Row, &P.ColAll, &P.Col, &P.Cases, &P.Kept, &P.Est}) F(*T);
  for (const TTrip& T : P.Left) F(T);
  if (P.SetsBases) F(P.Narrowed);
}

// The conditions of one element: selected, and not missing; of a media selection, selected and
// left out for missing data (Mis; AnyMis: some record is).
struct TElemLits {
  bool Ok = false;
  TPelLit Sel{}, NotMis{}, Mis{};
  bool AnyMis = false;
};

// The values of a numeric response, one per record.
struct TValueGroup {
  const double* X = nullptr;
  // A column of codes: the value of each code (the missing value where it is not valid).
  const uint8_t* Bytes = nullptr;
  std::array<double, 256> ByteValue{};
  // A column of two-byte codes: likewise, by code.
  const uint16_t* Wide = nullptr;
  std::vector<double> WideValue;
  std::shared_ptr<const TPelDoubleColumn> Shared;
  std::shared_ptr<const TPelCodedColumn> SharedCodes;
  std::shared_ptr<const TPelWideCodedColumn> SharedWide;
  std::vector<double> Own;
  double Value(size_t I) const {
    return Bytes ? ByteValue[Bytes[I]] : Wide ? WideValue[Wide[I]] : X[I];
  }
};

// The plan of a lined cell: its place among the cells calculated and its row and column lines
// (TTableCalc::Lines); its bases are those of its lines' keys (with an estimate's base: Est).
struct TLinedCell {
  uint32_t At = 0;
  int32_t Line[2] = {0, 0};
  bool Est = false;
};

// One pass over the records for the plans First..Last, and the lined cells with WithLined,
// prepared (see Pass).
struct TPassPlan {
  size_t First = 0, Last = 0;
  TPassKeys K;
  std::vector<TPelKeyMatcher> Match;  // per axis
  // Counting into bins (else matching record by record): the parts, their strides in the bin
  // number, and the value codes counted along.
  bool ByBins = false;
  size_t Bins = 0;
  std::vector<TPelKeyMatcher::TPart> Parts;
  std::vector<size_t> Stride;
  std::vector<TValuePart> Values;
  size_t ValueBins = 1;
  // The parts of each axis follow one another (axis 0 first), so a bin's number is its shares
  // of the three axes in mixed radix: ((share 0) x Shares[1] + share 1) x Shares[2] + share 2,
  // an axis's share being the sets of its own parts. The keys a bin meets on an axis follow
  // from its share of that axis alone: per share, the keys met (ShareKeys[A] from
  // ShareOff[A][Share] to ShareOff[A][Share + 1]), told once when the pass is prepared.
  size_t PartFirst[4] = {0, 0, 0, 0};
  size_t Shares[3] = {1, 1, 1};
  std::vector<uint32_t> ShareOff[3];
  std::vector<int> ShareKeys[3];
  // Per plan of the pass, the places of its bases among the accumulators, in the order of
  // TPlan's RowAll, Row, ColAll, Col, Cases, Kept and Est (0 without an estimate's base).
  std::vector<std::array<uint32_t, 7>> Places;
  // The lined cells: per line their share of the places of each base kind; a cell's place is
  // its row line's share (layer and row keys) plus its column line's (column key).
  bool WithLined = false;
  std::vector<std::array<uint32_t, 7>> LineShares;
};

// The plan of a table: its keys and tables, the columns and masks they read, the cells' bases
// and the prepared passes. It is kept for the next calculation of the table when everything it
// reads is named by content (conditions and responses by what they read, never by the
// objects of one calculation); the layer's masks, which move between calculations, are
// rebound.
class TTablePlan final : public TPelTablePlan {
 public:
  // What the plan was made for: the layout's description and the names of its conditions
  // and value responses.
  std::vector<int64_t> Layout;
  std::vector<std::string> Names;
  TPelLutTable Luts;
  TPelKeyTable Keys[3]{TPelKeyTable(Luts), TPelKeyTable(Luts), TPelKeyTable(Luts)};
  // The coded columns and condition masks the literals read.
  std::vector<std::shared_ptr<const void>> Held;
  std::vector<std::unique_ptr<TValueGroup>> Groups;
  std::vector<TPlan> Plans;
  // The plans of the media cells that a media computation takes from their case masks.
  std::vector<TPlan> MediaPlans;
  // The media selections the literals read, by their number in the layout's description: a
  // kept plan serves only selections of the same bytes.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> Selections;
  // The lined cells, unless passes for parts of the cells take them as plans.
  std::vector<TLinedCell> Lined;
  std::vector<size_t> OneByOne;  // places among the cells calculated
  std::vector<TPassPlan> Passes;
  // The layer's masks the literals read (cases, base cases, missing); the keys' own literals
  // read those the plan was made with (KeyLayerArr).
  std::array<const uint8_t*, 3> LayerArr{}, KeyLayerArr{};
};

// An item of a cell's lists resolved (TPelResElem::ResolveRef): most items are references to
// header elements, told by their exact class first.
TPelResElem* Resolved(TPelResElem* Item) {
  TPelResElem* E = Item && typeid(*Item) == typeid(TPelResElemRef)
                       ? static_cast<TPelResElemRef*>(Item)->Target
                       : TPelResElem::ResolveRef(Item);
  assert(E == TPelResElem::ResolveRef(Item));
  return E;
}

// The group of an element that the per-cell computation would use, built but not evaluated.
TPelGroup* PeekGroup(TPelResElem* Ref) {
  TPelResElem* E = TPelResElem::ResolveRef(Ref);
  if (!E->IsCalculated() && !E->Group) E->BuildGroup();
  return E->Group.get();
}

bool HasGridElem(const TPelRes& Cell) {
  bool Grid = false;
  const ClassInfo& VarVal = TPelResVarVal::StaticClass();
  Cell.ForEachElem([&](const TPelResElem* E, const ClassInfo& C) {
    Grid = Grid || (C.InheritsFrom(VarVal) && static_cast<const TPelResVarVal*>(E)->Axis);
  });
  return Grid;
}

// An element of a cell's axis steps: it narrows base B (0 row, 1 column) from its side
// (0 row, 1 column); InEst: it narrows the estimate's base too. A media selection (Sel, no
// element) narrows base B as the axis steps' selections do (Media 1), or the cell's cases as
// its own selections do (Media 2; Order: its place among them; SetsBases: it sets the cell's
// bases).
struct TStep {
  TPelResElem* E = nullptr;
  int B = 0, Side = 0;
  bool InEst = false;
  const TElemLits* L = nullptr;  // its literals, once planned
  int Media = 0, Order = 0;
  bool SetsBases = false;
  const std::vector<uint8_t>* Sel = nullptr;
};

// A cell with its axis steps (Steps[First..Last)), or (Class set) with the lines of its rows
// and columns; Planned: the table computation takes it. Media: a media computation takes the
// cell's value from its case mask. Selecting: the cell is counted as one without media
// elements, its media selections among its steps.
struct TCellSteps {
  TPelRes* Cell = nullptr;
  bool Planned = false, Est = false, Excl = false, Media = false, Selecting = false;
  size_t First = 0, Last = 0;
  int Class = -1;
  int Line[2] = {-1, -1};
};

// The keys of each base kind of a cell (-1 until asked for) on one axis.
using TKindKeys = std::array<int, 7>;
constexpr TKindKeys kNoKindKeys{-1, -1, -1, -1, -1, -1, -1};

// An element of the table's cells, told once per calculation: a cell refers to a few header
// elements, and each header element serves the cells of its line.
struct TElemInfo {
  TPelResElem* E = nullptr;     // resolved
  TPelResCell* Last = nullptr;  // the last cell that holds it, the one it answers for
  // Of a kind whose cells are described by lines (a response, target group, wave set,
  // statistic, base or total line: no media, grid or optimisation element).
  bool Lined = false;
  bool Waves = false;  // it has enough waves
  bool Stat = false;   // a statistic element
  bool Excl = false;   // a statistic element whose parameter excludes missing answers
  int Lines = -1;      // the last line made that ends with it (TLine::Next: the one before)
};

// The elements of a cell: its rows' element infos (CellElems[First..Mid)) and its columns'
// (Mid..Last); Lined: every element of the cell is lined, each a reference to a header
// element or the element itself, and the statistic binds no media indicator; Excl: then,
// the cell's statistics parameter excludes missing answers.
struct TCellElems {
  uint32_t First = 0, Mid = 0, Last = 0;
  bool Lined = false, Excl = false;
  int Formula = -1;  // its formula's number among the calculation's (TTableCalc::Formulas)
  // The cell's statistic and weighting, read with its elements.
  const TGimStat* Stat = nullptr;
  const TGimWeight* Weight = nullptr;
};

// A class of lined cells: those with one statistic and one exclusion of missing answers. The
// axis steps of such a cell on one side (its row or its column elements) follow from the
// class and the elements of that side alone, so they are found once per line. Lined: its
// statistic sums no values (a summary statistic's cells find their value element as they
// are described, one by one).
struct TCellClass {
  const TGimStat* Stat = nullptr;
  bool Excl = false, Est = false, Lined = false;
  int Empty[2] = {-1, -1};  // its lines without elements, per side
};

// A line of a class: the elements of one side (0 rows, 1 columns) of its cells, in order
// (LineElems[ElemFirst..ElemLast)), the axis steps they make (LineSteps[StepFirst..StepLast),
// each of that side) and the keys of each base kind on the side's axis.
struct TLine {
  int Class = 0, Side = 0;
  uint32_t ElemFirst = 0, ElemLast = 0, StepFirst = 0, StepLast = 0;
  int Next = -1;
  bool Told = false, Ok = false;  // its steps' literals found; each of them usable
  bool Keyed = false;             // its keys of every base kind of its class made
  TKindKeys Keys = kNoKindKeys;
};

// The keys of one side of the cell being planned, and its steps (those of the side count).
struct TSideSteps {
  TKindKeys* Keys = nullptr;
  const TStep* First = nullptr;
  const TStep* Last = nullptr;
};

// The elements of the axis steps, recorded instead of applied; the media selections of a
// selecting cell go to Select (with the base they narrow).
class TSymOps final : public TPelRes::TAxisOps {
 public:
  TPelRes* Cell = nullptr;
  std::vector<TStep>* Out = nullptr;
  bool WithEst = false;
  std::function<void(int Base, const TPelResElemList& Elems)> Select;
  void Apply(int B, TPelResElem* E, const TPelResElemList& SoFar) override {
    // Whether an element is a step, and whether it restricts the base, is told once for the
    // element (a reference answers as its target, and a calculation's elements do not change).
    const TPelResElem* Target = Resolved(E);
    TStepOf& Of =
        StepOf[(reinterpret_cast<uintptr_t>(Target) * 0x9E3779B97F4A7C15ull) >> (64 - kStepOfBits)];
    if (Of.E != Target) Of = {Target, IsStep(E), E->RestrictsBase()};
    assert(Of.Step == IsStep(E) && Of.Restricts == E->RestrictsBase());
    if (!Of.Step) return;
    const int Side = Cell->RowElems.IndexOf(E) >= 0 ? 0 : 1;
    Out->push_back({E, B, Side, WithEst && Of.Restricts});
  }
  // The items' steps told here, each through this class's Apply.
  void ApplyEach(int B, std::span<TObject* const> Items, const TPelResElemList& None) override {
    for (TObject* Item : Items) {
      assert(!Item || Item->Is<TPelResElem>());
      TSymOps::Apply(B, static_cast<TPelResElem*>(Item), None);
    }
  }
  void MediaSelect(int Base, const TPelResElemList& Elems) override {
    if (Select) Select(Base, Elems);
  }
  bool ReadsSoFar() const override { return false; }

 private:
  struct TStepOf {
    const TPelResElem* E = nullptr;
    bool Step = false, Restricts = false;
  };
  static constexpr int kStepOfBits = 8;
  std::array<TStepOf, size_t(1) << kStepOfBits> StepOf{};
  static bool IsStep(TPelResElem* E) {
    TPelPar* P = E->GetPar();
    if (!P || !P->FiltersCases()) return false;
    // The grid filter (UsesCaseGroups false): nothing without grid elements (cells with them
    // are left alone).
    return P->UsesCaseGroups() && PeekGroup(E);
  }
};

// Asks for the Lines cache lines from Address on ahead of their use.
void Prefetch(const void* Address, int Lines = 1) {
  const auto* A = static_cast<const char*>(Address);
  for (int L = 0; L < Lines; ++L) __builtin_prefetch(A + 64 * L);
}

// Asks for the parts of a cell a calculation reads and writes: its element lists and its
// results, which lie together from the list of all elements to the survey.
void PrefetchCell(const TPelRes& C) {
  const auto* From = reinterpret_cast<const char*>(&C.AllElems);
  const auto* To = reinterpret_cast<const char*>(&C.Survey);
  for (const char* A = From; A < To; A += 64) Prefetch(A);
  Prefetch(To);
}

// Which steps a key takes.
enum class TSel { None, Row, Col, Both, Est };

class TTableCalc {
 public:
  explicit TTableCalc(TPelResManager& AM) : M(AM) {}
  void Run(std::span<TPelRes* const> Cells);

 private:
  TPelResManager& M;
  std::shared_ptr<TTablePlan> FPlan;
  // The media cells of the table (null: each media cell is computed one by one).
  std::unique_ptr<TPelResMediaCells> Media;
  std::unordered_map<const TPelResElem*, TElemLits> ElemCache;
  std::map<const TGimResponse*, int> GroupOf;
  std::vector<TStep> Steps;
  TSymOps Ops;
  // The axis kinds of the statistic class met last (null: of a cell without a statistic); they
  // follow from the class alone (TPelRes::AxisKindsOf).
  const ClassInfo* KindsClass = nullptr;
  bool KindsKnown = false;
  TPelRes::TAxisKinds Kinds;
  const TPelRes::TAxisKinds& AxisKinds(const TPelRes& Cell);
  std::vector<TPelLit> Scratch[3];
  TPelLit LayerLit{}, LayerBaseLit{}, NotLayerMissingLit{};
  bool LayerMissingAny = false;
  bool Excl = false;
  // The keys of each base kind on the layer axis, and on the row and the column axis by the
  // cell's steps on that side: the cells of one header line share them.
  struct TSigHash {
    size_t operator()(const std::vector<uintptr_t>& Sig) const {
      size_t H = Sig.size();
      for (const uintptr_t X : Sig) H = (H ^ X) * 0x9E3779B97F4A7C15ull;
      return H ^ (H >> 29);
    }
  };
  TKindKeys LayerKeys = kNoKindKeys;
  std::unordered_map<std::vector<uintptr_t>, TKindKeys, TSigHash> SideKeys[2];
  std::vector<uintptr_t> Sig;
  TSideSteps CellSide[2];  // of the cell being planned
  void FindSideKeys(const TCellSteps& C);
  // ---- The cells' elements, told once each, and the lines of the lined cells.
  std::vector<TElemInfo> Elems;
  // Elems by the element's address.
  TIdIndex ElemIndex;
  uint32_t InfoOf(TPelResElem* Resolved);
  uint32_t Told(TPelResElem* Resolved);
  // The element last told at each of the first places of a cell's row, column and layer lists,
  // with its info: the cells along a header line share most of their elements (a row's cells
  // its row elements, every cell the layer's), so a cell looks up only those that differ from
  // the last cell's.
  struct TSeenElem {
    const TPelResElem* E = nullptr;
    uint32_t Info = 0;
  };
  static constexpr size_t kSeenPlaces = 4;
  std::array<std::array<TSeenElem, kSeenPlaces>, 3> Seen{};
  // The same of the cells that are not lined, by the place in all their elements.
  static constexpr size_t kSeenAllPlaces = 8;
  std::array<TSeenElem, kSeenAllPlaces> SeenAll{};
  std::vector<uint32_t> CellElems;
  std::vector<TCellClass> Classes;
  size_t LastClass = 0;
  std::vector<TLine> Lines;
  std::vector<uint32_t> LineElems;
  std::vector<TStep> LineSteps, CellScratch;
  // The statistic last asked whether it binds a media indicator, and its answer.
  const TGimStat* StatSeen = nullptr;
  bool StatBinds = false;
  // The formulas of the lined cells, each told once, by what they read of the cell; per cell
  // calculated (by its place), its formula's number (-1: told when the cell is read off).
  struct TFormulaOf {
    const TGimStat* Stat;
    const TGimWeight* Weight;
    uint8_t BaseKind;
    bool TotalRow, TotalCol;
    bool operator==(const TFormulaOf&) const = default;
  };
  std::vector<TFormulaOf> FormulaKeys;
  std::vector<TPelFormula> Formulas;
  size_t LastFormula = 0;
  int FormulaNumber(const TPelRes& Cell);
  std::vector<TPelRes*> CellAt;
  std::vector<int> FormulaAt;
  // Step 1 and 2 of the cell's calculation (BeginCalculation), its elements told: False when
  // it stops there. A lined cell leaves binding its elements to the calculation (its elements
  // answer for the last cell that holds them).
  bool BeginCell(TPelRes& Cell, TCellElems& R);
  // The cell described by its lines; False when it is not lined.
  bool DescribeByLines(TPelRes& Cell, const TCellElems& R, TCellSteps& C);
  // The class of a lined cell (R: its elements), made from the cell when it is new.
  int ClassOf(TPelRes& Cell, const TCellElems& R);
  // The line of Class on Side with the elements First..Last (infos); -1 when none is made.
  int FindLine(int Class, int Side, const uint32_t* First, const uint32_t* Last) const;
  int MakeLine(int Class, int Side, const uint32_t* First, const uint32_t* Last);
  // The description of the layout, while the plan may be kept; Keepable: everything the
  // plan reads is named by content.
  bool Describing = false, Keepable = false;
  // The layout is still described: a plan that cannot be kept needs no description.
  bool Describes() const { return Describing && Keepable; }
  // Its entries are written in place, in room for LayoutRoom of them left unset until written
  // (LayoutEnd noted so far), made for the whole table when the description starts and grown
  // when a note would pass it.
  std::unique_ptr<int64_t[]> Layout;
  size_t LayoutEnd = 0, LayoutRoom = 0;
  std::span<const int64_t> Noted() const { return {Layout.get(), LayoutEnd}; }
  void MakeLayoutRoom(size_t Room) {
    auto More = std::make_unique_for_overwrite<int64_t[]>(Room);
    std::copy_n(Layout.get(), LayoutEnd, More.get());
    Layout = std::move(More);
    LayoutRoom = Room;
  }
  std::vector<std::string> Names;
  std::unordered_map<const void*, int64_t> NameOf;
  // Appends entries to the layout's description, in order.
  template <class... T>
  void Note(T... Entries) {
    assert(LayoutEnd <= LayoutRoom);
    if (LayoutRoom - LayoutEnd < sizeof...(T))
      MakeLayoutRoom(std::max(2 * LayoutRoom, LayoutEnd + sizeof...(T)));
    int64_t* Out = Layout.get() + LayoutEnd;
    LayoutEnd += sizeof...(T);
    ((*Out++ = static_cast<int64_t>(Entries)), ...);
  }

  int64_t Name(const void* Of, const std::function<bool(std::string&)>& Make);
  int64_t ElemName(TPelResElem* Ref);
  // The names last given to elements (resolved), each in its place by the element's address,
  // ahead of NameOf and of the media keys: the cells of a table name their header elements
  // thousands of times over, and a table's elements neither change nor move while it is
  // calculated. Conditions' names and media names apart, each with room for four times the
  // elements the cells hold (up to 4,096; NamedBits: the places' bits), so that few share one.
  struct TNamedElem {
    const TPelResElem* E = nullptr;
    int64_t Id = 0;
  };
  int NamedBits = 0;
  std::vector<TNamedElem> CondNamed, MediaNamed;
  void MakeNamedPlaces(size_t Elements);
  TNamedElem& NamedPlace(std::vector<TNamedElem>& In, const TPelResElem* E) const {
    assert(In.size() == size_t(1) << NamedBits);
    return In[(reinterpret_cast<uintptr_t>(E) * 0x9E3779B97F4A7C15ull) >> (64 - NamedBits)];
  }
  // The media computations' key of an element (kNoMediaName for an element of no medium).
  static constexpr int64_t kNoMediaName = -2;
  std::unordered_map<const std::string*, int64_t> MediaNames;  // by the key
  int64_t MediaElemName(TPelResElem* Ref);
  // The number of a media selection among those the description names, each by its bytes
  // (NamedSelections; compared with a kept plan's Selections).
  std::unordered_map<const std::vector<uint8_t>*, int64_t> SelectionNumber;
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> NamedSelections;
  int64_t SelectionName(const std::vector<uint8_t>* Sel);
  int64_t ResponseName(TGimResponse* R);
  TCellSteps Describe(TPelRes& Cell, const TCellElems& R);
  const TElemLits& Lits(TPelResElem* Ref);
  // The column store's codes of a column of the based-on record set, asked for once per
  // column (the literals of a header line's many elements read one or two columns).
  std::vector<std::pair<const TPelCol*, std::shared_ptr<const TPelCodedColumn>>> ColumnCodes;
  std::shared_ptr<const TPelCodedColumn> CodesOf(TPelRecset& Recset, const TPelCol* Col);
  // What the literals of a header's many elements read of one column of codes, told once per
  // column: the codes some record has, in order; those with a value that is a number, by
  // value; and the number of the byte table of the codes with a value, valid for any response
  // without valid codes of its own (-1 until asked for).
  struct TCodesRead {
    std::span<const uint8_t> Present;
    std::vector<std::pair<double, uint8_t>> ByValue;
    int64_t WithValue = -1;
  };
  std::map<const TPelCodedColumn*, TCodesRead> CodesRead;
  TCodesRead& CodesReadOf(const TPelCodedColumn& Codes);
  bool ByteLits(TPelResElem* E, TElemLits& L);
  int GroupFor(TGimResponse* Src);
  // The keys of one base of the cell being planned (Kind: which of the plan's bases, 0..6),
  // each made the first time it is asked for.
  TTrip Trip(int Kind, bool LayerBase, bool WithMissing, TSel Which) {
    const auto K = static_cast<size_t>(Kind);
    int& Layer = LayerKeys[K];
    if (Layer < 0) Layer = MakeLayerKey(LayerBase, WithMissing);
    int& Row = (*CellSide[0].Keys)[K];
    if (Row < 0) Row = MakeSideKey(0, WithMissing, Which);
    int& Col = (*CellSide[1].Keys)[K];
    if (Col < 0) Col = MakeSideKey(1, WithMissing, Which);
    return {{Layer, Row, Col}};
  }
  int MakeLayerKey(bool LayerBase, bool WithMissing);
  int MakeSideKey(int Side, bool WithMissing, TSel Which);
  bool Plan(const TCellSteps& C, TPlan& P);
  // The keys of the bases of a lined cell made: False when its lines read a condition the
  // table computation cannot.
  bool PlanLined(const TCellSteps& C);
  // The media selections of the cells being described, held for the calculation, and their
  // literals.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> HeldSelections;
  std::unordered_map<const std::vector<uint8_t>*, TElemLits> SelectionCache;
  std::vector<TPelMediaSelection> SelScratch;
  // The media selections of Cell from Elems as steps of base Base (-1: the cell's own
  // selections of its cases, numbered on from Order); False when one cannot be read as a
  // kept mask of the table's records.
  bool AddSelections(TPelRes& Cell, const TPelResElemList& Elems, int Base, int& Order);
  const TElemLits& SelectionLits(const std::vector<uint8_t>* Sel);
  // The cell's cases as its own media selection Before sees them, and with Extra (a literal on
  // side ExtraSide) also met.
  TTrip SelectionTrip(const TCellSteps& C, int Before, const TPelLit* Extra, int ExtraSide);
  // The media cells, each from the mask of its cases (see MediaCells).
  void MediaCells(const std::vector<TPlan>& Plans);
  // The layer's masks where the keys' literals read them, and where they lie now.
  std::vector<TPelKeyMatcher::TMove> KeyMoves;
  void TripMask(const TTrip& T, TPelFlags& Mask) const;
  // Per table of the plan, told when first asked: whether the bytes it takes are one run,
  // Lo to Lo + Span (a byte is then taken by a comparison, a run of bytes at a time), as the
  // tables of a kept mask (TPelLutTable::MaskSet 1..255, MaskClear 0) and of a code or a range
  // of codes; the others are looked up byte by byte.
  struct TLutForm {
    bool Told = false, Run = false;
    uint8_t Lo = 0, Span = 0;
  };
  mutable std::vector<TLutForm> LutForm;
  const TLutForm& FormOfLut(uint32_t Lut) const;
  void Rebind(TTablePlan& Kept);
  // The steps of a pass over the plans First..Last (see the file's comment).
  TPassPlan PreparePass(size_t First, size_t Last, bool WithLined) const;
  void Pass(TPassPlan& PP);
  void NumberKeys(size_t First, size_t Last, bool WithLined, TPassKeys& K) const;
  // With Layer, the layer's records and weight are counted along when they can be (True).
  bool CountIntoBins(const TPassPlan& PP, std::vector<TBinAcc>& H,
                     std::vector<std::vector<TValueAcc>>& VH, TPelLayerSum* Layer) const;
  void SpreadBins(const TPassPlan& PP, const std::vector<TBinAcc>& H,
                  const std::vector<std::vector<TValueAcc>>& VH, TPassSums& Sums) const;
  void MatchRecords(const TPassPlan& PP, TPassSums& Sums) const;
  void ReadOffCells(const TPassPlan& PP, const TPassSums& Sums);
};

int64_t TTableCalc::Name(const void* Of, const std::function<bool(std::string&)>& Make) {
  auto It = NameOf.find(Of);
  if (It != NameOf.end()) return It->second;
  std::string Key;
  int64_t Id = -1;
  if (Make(Key)) {
    Id = static_cast<int64_t>(Names.size());
    Names.push_back(std::move(Key));
  } else {
    Keepable = false;
  }
  NameOf.emplace(Of, Id);
  return Id;
}

const TPelRes::TAxisKinds& TTableCalc::AxisKinds(const TPelRes& Cell) {
  const ClassInfo* Class = Cell.Stat ? &Cell.Stat->ClassType() : nullptr;
  if (!KindsKnown || Class != KindsClass) {
    Kinds = TPelRes::AxisKindsOf(Cell.Stat);
    KindsClass = Class;
    KindsKnown = true;
  }
  return Kinds;
}

void TTableCalc::MakeNamedPlaces(size_t Elements) {
  NamedBits = 6;
  while (NamedBits < 12 && (size_t(1) << NamedBits) < 4 * Elements) ++NamedBits;
  CondNamed.assign(size_t(1) << NamedBits, TNamedElem{});
  MediaNamed.assign(size_t(1) << NamedBits, TNamedElem{});
}

int64_t TTableCalc::ElemName(TPelResElem* Ref) {
  TPelResElem* E = Resolved(Ref);
  assert(E);
  TNamedElem& Named = NamedPlace(CondNamed, E);
  if (Named.E == E) {
    assert(NameOf.count(E) && NameOf.at(E) == Named.Id);
    return Named.Id;
  }
  int64_t Id = -1;
  if (auto It = NameOf.find(E); It != NameOf.end())
    Id = It->second;
  else
    Id = Name(E, [&](std::string& Key) {
      const TPelGroup* G = PeekGroup(E);
      // Room for a usual condition's name with its mark, made once.
      Key.reserve(128);
      if (!G || !PelConditionKey(*G, E->GetWaveList(), M.R, Key)) return false;
      Key.insert(0, "c:");
      return true;
    });
  Named = {E, Id};
  return Id;
}

int64_t TTableCalc::ResponseName(TGimResponse* R) {
  if (auto It = NameOf.find(R); It != NameOf.end()) return It->second;
  return Name(R, [&](std::string& Key) {
    if (R->Is<TPelUserDefResponse>() || !PelResponseKey(*R, M.Survey, Key)) return false;
    Key.insert(0, "v:" + std::string(R->ClassName()) + std::to_string(R->Attributes) + ":");
    return true;
  });
}

int64_t TTableCalc::MediaElemName(TPelResElem* Ref) {
  const TPelResElem* E = Resolved(Ref);
  TNamedElem* Named = E ? &NamedPlace(MediaNamed, E) : nullptr;
  if (Named && Named->E == E) {
    assert([&] {
      const std::string* Key = Media->ElemKey(*E);
      return Key && (Key->empty() ? Named->Id == kNoMediaName
                                  : MediaNames.count(Key) && MediaNames.at(Key) == Named->Id);
    }());
    return Named->Id;
  }
  const std::string* Key = E ? Media->ElemKey(*E) : nullptr;
  if (!Key) {
    Keepable = false;
    return -1;
  }
  int64_t Id = kNoMediaName;
  if (!Key->empty()) {
    // The cells' own copies of one header element have one key.
    auto [It, New] = MediaNames.try_emplace(Key, static_cast<int64_t>(Names.size()));
    if (New) Names.push_back(*Key);
    Id = It->second;
  }
  *Named = {E, Id};
  return Id;
}

int64_t TTableCalc::SelectionName(const std::vector<uint8_t>* Sel) {
  auto [It, New] = SelectionNumber.try_emplace(Sel, static_cast<int64_t>(NamedSelections.size()));
  if (New) {
    // The selection was held as the cell's steps were described: among the last held.
    auto Held = std::find_if(HeldSelections.rbegin(), HeldSelections.rend(),
                             [Sel](const auto& H) { return H.get() == Sel; });
    NamedSelections.push_back(Held != HeldSelections.rend() ? *Held : nullptr);
  }
  return It->second;
}

// The response whose values a summary cell sums (null for other cells).
TGimResponse* ValueResponse(const TPelRes& Cell) {
  if (!Cell.Stat || !Cell.Stat->IsSummary() || !Cell.SummaryElem()) return nullptr;
  TGimResponse* R = Cell.SummaryElem()->Response;
  return R && R->GetBaseResponse() ? R->GetBaseResponse() : R;
}

TCellSteps TTableCalc::Describe(TPelRes& Cell, const TCellElems& R) {
  TCellSteps C;
  C.Cell = &Cell;
  C.First = C.Last = Steps.size();
  if (DescribeByLines(Cell, R, C)) return C;
  const bool Involved = PelMediaInvolve(Cell);
  if ((Involved && !Media) || HasGridElem(Cell) || Cell.Weight != M.WeightsFor()) {
    if (Describes()) Note(0);
    return C;
  }
  C.Est = Cell.UsesEstBase();
  C.Excl = Cell.ExcludesSysMis();
  if (C.Est && C.Excl) {
    if (Describes()) Note(0);
    return C;
  }
  if (Involved) {
    C.Media = Media->Take(Cell);
    C.Selecting = !C.Media && Media->TakeSelecting(Cell);
    if (!C.Media && !C.Selecting) {
      if (Describes()) Note(0);
      return C;
    }
    // Its elements answer for it while its steps are described (a day element builds its group
    // for the cell's indicator).
    Cell.BindElems();
  }
  Ops.Cell = &Cell;
  Ops.Out = &Steps;
  Ops.WithEst = C.Est;
  // The selections of a selecting cell: those of the axis steps narrow its bases, its own
  // (made when it has a statistic) its cases.
  bool Selected = true;
  int Order = 0;
  Ops.Select = nullptr;
  if (C.Selecting)
    Ops.Select = [&](int Base, const TPelResElemList& Elems) {
      Selected = Selected && AddSelections(Cell, Elems, Base, Order);
    };
  Cell.RunAxisSteps(Ops, AxisKinds(Cell));
  Ops.Select = nullptr;
  if (C.Selecting && Selected && Cell.Stat)
    Selected = AddSelections(Cell, Cell.AllElems, -1, Order);
  if (!Selected) {
    Steps.resize(C.First);
    C.Selecting = false;
    if (Describes()) Note(0);
    return C;
  }
  C.Last = Steps.size();
  C.Planned = true;
  if (!Describes()) return C;
  TGimResponse* Values = ValueResponse(Cell);
  Note(1, C.Est, C.Excl, C.Last - C.First, Values ? ResponseName(Values) : -1,
       Values && Cell.Stat->DependsOnAxis(0), C.Media + 2 * C.Selecting);
  for (size_t I = C.First; I < C.Last; ++I) {
    const TStep& S = Steps[I];
    const int64_t Name = S.E ? ElemName(S.E) : -1 - S.Media;
    if (S.Media)
      Note(S.B, S.Side, S.InEst, Name, S.Order, S.SetsBases, SelectionName(S.Sel));
    else
      Note(S.B, S.Side, S.InEst, Name);
  }
  // A media cell by what its media elements are: its value and selections are made afresh
  // each time, from the elements as they are then.
  if (Involved) {
    const size_t At = LayoutEnd;
    Note(0);
    // The items read as they lie (the list's checked and typed reads cost more than the
    // naming of a known element).
    for (TObject* Item : Cell.AllElems.Raw())
      if (const int64_t Id = MediaElemName(static_cast<TPelResElem*>(Item)); Id != kNoMediaName) {
        Note(Id);
        ++Layout[At];
      }
  }
  return C;
}

namespace {

// The side whose elements (with the layer's) hold every element of Reads: 0 the rows, 1 the
// columns; 0 also for elements of both.
int SideOfReads(const TPelRes& Cell, const std::vector<const TPelResElem*>& Reads) {
  auto In = [](const TPelResElemList& L, const TPelResElem* E) {
    for (int I = 0; I < L.Count(); ++I)
      if (L.GetElem(I) == E) return true;
    return false;
  };
  bool Row = true, Col = true;
  for (const TPelResElem* E : Reads) {
    if (!E || In(Cell.LayerElems, E)) continue;
    Row = Row && In(Cell.RowElems, E);
    Col = Col && In(Cell.ColElems, E);
  }
  return Row || !Col ? 0 : 1;
}

}  // namespace

bool TTableCalc::AddSelections(TPelRes& Cell, const TPelResElemList& Elems, int Base, int& Order) {
  SelScratch.clear();
  if (!Media->Selections(Cell, Elems, SelScratch)) return false;
  const auto N = static_cast<size_t>(std::max(M.Buf().N, 0));
  for (TPelMediaSelection& Sel : SelScratch) {
    // A selection the manager does not keep (beyond its budget) would be made again for each
    // cell: such a cell is computed alone.
    if (!Sel.Mask || Sel.Mask->size() != N || !M.KeepsMediaSelection(Sel.Mask.get())) return false;
    TStep S;
    S.B = std::max(Base, 0);
    S.Side = SideOfReads(Cell, Sel.Reads);
    S.Media = Base < 0 ? 2 : 1;
    S.Order = Base < 0 ? Order++ : 0;
    S.SetsBases = Base < 0 && Sel.SetsBases;
    S.Sel = Sel.Mask.get();
    Steps.push_back(S);
    HeldSelections.push_back(std::move(Sel.Mask));
  }
  return true;
}

const TElemLits& TTableCalc::SelectionLits(const std::vector<uint8_t>* Sel) {
  auto [It, New] = SelectionCache.try_emplace(Sel);
  if (New) {
    TPelLut Selected{}, Missing{};
    for (size_t B = 0; B < 256; ++B) {
      Selected[B] = (B & kPelMaskSelected) != 0;
      Missing[B] = (B & kPelMaskMissing) != 0;
    }
    TElemLits& L = It->second;
    L.Ok = true;
    L.Sel = {Sel->data(), FPlan->Luts.Add(Selected)};
    L.Mis = {Sel->data(), FPlan->Luts.Add(Missing)};
    L.AnyMis =
        std::any_of(Sel->begin(), Sel->end(), [](uint8_t B) { return (B & kPelMaskMissing) != 0; });
  }
  return It->second;
}

bool TTableCalc::ByteLits(TPelResElem* E, TElemLits& L) {
  TPelGroup* G = E->Group.get();
  auto* Recset = As<TPelRecset>(M.BasedOn->Recset);
  if (!G || !G->Root || !Recset) return false;
  const TPelGroupNode& Root = *G->Root;
  if (Root.ChildCount() != 1 || !Root.Child(0)->IsVar()) return false;
  const auto& Var = static_cast<const TPelGroupVar&>(*Root.Child(0));
  if (!Var.Question || Var.Question->Is<TPelUserDefQuestion>()) return false;
  // The values' responses, as the group's response list would hold them: a value of a single
  // response stands for that response itself (the list would hold a copy of it), any other
  // value gives the response it makes; values without a response are left out.
  std::vector<std::unique_ptr<TGimResponse>> Made;
  std::vector<TGimResponse*> Listed;
  for (int I = 0; I < Var.Values.Count(); ++I) {
    const TPelGroupVal* V = Var.Values.GetItem(I);
    if (!V) continue;
    if (typeid(*V) == typeid(TPelGroupValSingle)) {
      if (TGimResponse* R = V->GetSourceResponse()) Listed.push_back(R);
    } else if (std::unique_ptr<TGimResponse> R = V->GetResponse()) {
      Listed.push_back(R.get());
      Made.push_back(std::move(R));
    }
  }
  if (Listed.empty()) return false;
  std::vector<TGimResponse*> Rs;
  for (TGimResponse* R : Listed) {
    if (R->Is<TPelUserDefResponse>() || R->ColumnCount() != 1) return false;
    const TMerRecsetCol& Col = *R->Columns->GetItem(0);
    if (Col.Recset != Recset || !Col.SameCol(Rs.empty() ? Col : *Rs[0]->Columns->GetItem(0)))
      return false;
    Rs.push_back(R);
  }
  const TPelCol* C = Recset->FindCol(Rs[0]->Columns->GetItem(0)->Name);
  if (!C) return false;
  std::shared_ptr<const TPelCodedColumn> Codes = CodesOf(*Recset, C);
  if (!Codes || Codes->Codes.size() != static_cast<size_t>(Recset->RecCount())) return false;
  // What the group's evaluation makes of each code's value: the responses' matches joined by
  // "or", missing where no response finds a valid value, and a missing record never selected.
  // A code no record has is neither selected nor valid: it reads as a missing answer, so it
  // makes no set of keys of its own.
  const bool Not = Root.IsNot();
  TCodesRead& Read = CodesReadOf(*Codes);
  double Only = 0;
  if (Rs.size() == 1 && !Rs[0]->GetValidCodes() && Rs[0]->MatchesOnly(Only)) {
    // A response of one value and no valid codes of its own (most elements of a header): every
    // code with a value is valid, and the codes of that value are selected (none for the
    // missing value); the byte tables follow without asking the response about every code.
    if (Read.WithValue < 0) {
      TPelLut WithValue{};
      for (const uint8_t B : Read.Present) WithValue[B] = Codes->Value[B] != GimValueNoData;
      Read.WithValue = FPlan->Luts.Add(WithValue);
    }
    const TPelLut& Valid = FPlan->Luts[static_cast<uint32_t>(Read.WithValue)];
    TPelLut Sel{};
    if (Only != GimValueNoData && !std::isnan(Only)) {
      auto [First, Last] = std::equal_range(
          Read.ByValue.begin(), Read.ByValue.end(), std::pair<double, uint8_t>(Only, 0),
          [](const auto& A, const auto& B) { return A.first < B.first; });
      for (auto It = First; It != Last; ++It) Sel[It->second] = 1;
    }
    if (Not)
      for (size_t B = 0; B < 256; ++B) Sel[B] = Valid[B] && !Sel[B];
    L.Sel = {Codes->Codes.data(), FPlan->Luts.Add(Sel)};
    L.NotMis = {Codes->Codes.data(), static_cast<uint32_t>(Read.WithValue)};
    FPlan->Held.push_back(std::move(Codes));
    return true;
  }
  TPelLut Sel{}, NotMis{};
  for (const uint8_t B : Read.Present) {
    const double V = Codes->Value[B];
    bool S = false, Mi = true;
    for (const TGimResponse* R : Rs) {
      S = S || R->MatchesValue(V);
      Mi = Mi && !R->IsValidValue(V);
    }
    if (Not) S = !S;
    Sel[B] = S && !Mi;
    NotMis[B] = !Mi;
  }
  L.Sel = {Codes->Codes.data(), FPlan->Luts.Add(Sel)};
  L.NotMis = {Codes->Codes.data(), FPlan->Luts.Add(NotMis)};
  FPlan->Held.push_back(std::move(Codes));
  return true;
}

const TElemLits& TTableCalc::Lits(TPelResElem* Ref) {
  TPelResElem* E = TPelResElem::ResolveRef(Ref);
  auto It = ElemCache.find(E);
  if (It != ElemCache.end()) return It->second;
  TElemLits L;
  TTablePlan& P = *FPlan;
  if (ByteLits(E, L)) {
    L.Ok = true;
  } else if (std::shared_ptr<const TPelByteColumn> Mask = PelConditionMask(M, E)) {
    TPelLut Sel{}, NotMis{};
    for (size_t B = 0; B < 256; ++B) {
      Sel[B] = (B & kPelMaskSelected) != 0;
      NotMis[B] = (B & kPelMaskMissing) == 0;
    }
    L.Sel = {Mask->data(), P.Luts.Add(Sel)};
    L.NotMis = {Mask->data(), P.Luts.Add(NotMis)};
    P.Held.push_back(std::move(Mask));
    L.Ok = true;
  } else if (E->GetGroup()) {
    // The element's own evaluation: its arrays go with the element, so the plan is not kept.
    Keepable = false;
    const size_t N = static_cast<size_t>(M.Buf().N);
    TPelRecsetsTGDynArr& S = E->GetSelectedArrays();
    TPelRecsetsTGDynArr& Mi = E->GetMissingArrays();
    const auto R = static_cast<size_t>(M.R);
    if (R < S.size() && R < Mi.size() && S[R].size() == N && Mi[R].size() == N) {
      L.Sel = {S[R].data(), P.Luts.MaskSet()};
      L.NotMis = {Mi[R].data(), P.Luts.MaskClear()};
      L.Ok = true;
    }
  }
  return ElemCache.emplace(E, L).first->second;
}

std::shared_ptr<const TPelCodedColumn> TTableCalc::CodesOf(TPelRecset& Recset, const TPelCol* Col) {
  for (const auto& [Of, Codes] : ColumnCodes)
    if (Of == Col) return Codes;
  return ColumnCodes.emplace_back(Col, M.Columns().Codes(Recset, M.R, Col)).second;
}

TTableCalc::TCodesRead& TTableCalc::CodesReadOf(const TPelCodedColumn& Codes) {
  auto [It, New] = CodesRead.try_emplace(&Codes);
  TCodesRead& R = It->second;
  if (New) {
    R.Present = Codes.PresentCodes;
    for (const uint8_t B : R.Present) {
      const double V = Codes.Value[B];
      if (!std::isnan(V)) R.ByValue.emplace_back(V, B);
    }
    std::sort(R.ByValue.begin(), R.ByValue.end());
  }
  return R;
}

int TTableCalc::GroupFor(TGimResponse* Src) {
  auto It = GroupOf.find(Src);
  if (It != GroupOf.end()) return It->second;
  auto G = std::make_unique<TValueGroup>();
  TMerRecset* R = M.BasedOn->Recset;
  auto* PR = As<TPelRecset>(R);
  const TPelCol* C = nullptr;
  if (PR && Src->ColumnCount() == 1 && !Src->Is<TPelUserDefResponse>() &&
      Src->Columns->GetItem(0)->Recset == R)
    C = PR->FindCol(Src->Columns->GetItem(0)->Name);
  if (C) G->SharedCodes = CodesOf(*PR, C);
  if (C && !G->SharedCodes) G->SharedWide = M.Columns().WideCodes(*PR, M.R, C);
  if (C && !G->SharedCodes && !G->SharedWide) G->Shared = M.Columns().Doubles(*PR, M.R, C);
  const auto Count = static_cast<size_t>(std::max(R->RecCount(), 0));
  if (G->SharedCodes && G->SharedCodes->Codes.size() == Count) {
    G->Bytes = G->SharedCodes->Codes.data();
    for (size_t B = 0; B < 256; ++B) {
      const double V = G->SharedCodes->Value[B];
      G->ByteValue[B] = Src->IsValidValue(V) ? V : GimValueNoData;
    }
  } else if (G->SharedWide && G->SharedWide->Codes.size() == Count) {
    G->Wide = G->SharedWide->Codes.data();
    G->WideValue.reserve(G->SharedWide->Value.size());
    for (const double V : G->SharedWide->Value)
      G->WideValue.push_back(Src->IsValidValue(V) ? V : GimValueNoData);
  } else if (G->Shared && G->Shared->size() == Count && !Src->GetValidCodes()) {
    G->X = G->Shared->data();
  } else {
    // Values of the session's own making: not kept with the plan.
    Keepable = false;
    Src->FillValues(G->Own, R);
    G->Own.resize(static_cast<size_t>(std::max(R->RecCount(), 0)), GimValueNoData);
    G->X = G->Own.data();
  }
  std::vector<std::unique_ptr<TValueGroup>>& Groups = FPlan->Groups;
  const int Id = static_cast<int>(Groups.size());
  Groups.push_back(std::move(G));
  GroupOf.emplace(Src, Id);
  return Id;
}

// What the calculation needs to know of an element, told once.
uint32_t TTableCalc::Told(TPelResElem* Resolved) {
  TElemInfo I;
  I.E = Resolved;
  const ClassInfo& K = Resolved->ClassType();
  const bool Response =
      &K == &TPelResVarVal::StaticClass() || &K == &TPelResVarValCode::StaticClass();
  I.Lined = (Response && !static_cast<const TPelResVarVal*>(Resolved)->Axis) ||
            &K == &TPelResGroup::StaticClass() || &K == &TPelResWaves::StaticClass() ||
            &K == &TPelResStat::StaticClass() || &K == &TPelResBase::StaticClass() ||
            &K == &TPelResMargins::StaticClass();
  I.Waves = Resolved->HasEnoughWaves();
  I.Stat = K.InheritsFrom(TPelResStat::StaticClass());
  if (I.Stat)
    if (const auto* P = As<TPelParStats>(Resolved->GetPar())) I.Excl = P->ExcludeSysMis;
  Elems.push_back(I);
  return static_cast<uint32_t>(Elems.size() - 1);
}

uint32_t TTableCalc::InfoOf(TPelResElem* Resolved) {
  return ElemIndex.FindOrAdd(
      static_cast<size_t>(reinterpret_cast<uintptr_t>(Resolved) * 0x9E3779B97F4A7C15ull),
      [&](uint32_t Index) { return Elems[Index].E == Resolved; }, [&] { return Told(Resolved); });
}

bool TTableCalc::BeginCell(TPelRes& Cell, TCellElems& R) {
  if (Cell.Stat != StatSeen) {
    StatSeen = Cell.Stat;
    StatBinds = Cell.Stat && Cell.Stat->Is<TGimStatMedia>();
  }
  R = {};
  R.First = R.Mid = R.Last = static_cast<uint32_t>(CellElems.size());
  const TPelResElemList* Lists[3] = {&Cell.RowElems, &Cell.ColElems, &Cell.LayerElems};
  bool Lined = !StatBinds &&
               Cell.AllElems.Count() == Lists[0]->Count() + Lists[1]->Count() + Lists[2]->Count();
  bool Waves = true;
  int Stats = 0;
  for (size_t L = 0; L < 3 && Lined; ++L) {
    size_t Place = 0;
    for (TObject* Item : Lists[L]->Raw()) {
      TPelResElem* E = nullptr;
      if (Item && typeid(*Item) == typeid(TPelResElemRef)) {
        const auto* Ref = static_cast<const TPelResElemRef*>(Item);
        E = Ref->Target;
        // A reference checks its waves against its own survey.
        Lined = Ref->Survey == E->Survey;
      } else {
        E = As<TPelResElem>(Item);
        Lined = E != nullptr;
        E = TPelResElem::ResolveRef(E);
      }
      if (!Lined) break;
      uint32_t Index = 0;
      if (Place < kSeenPlaces) {
        TSeenElem& At = Seen[L][Place++];
        if (At.E != E) At = {E, InfoOf(E)};
        Index = At.Info;
      } else {
        Index = InfoOf(E);
      }
      TElemInfo& I = Elems[Index];
      I.Last = &Cell;
      Lined = I.Lined;
      if (!Lined) break;
      Waves = Waves && I.Waves;
      if (I.Stat) {
        ++Stats;
        R.Excl = I.Excl;
      }
      if (L < 2) CellElems.push_back(Index);
    }
    if (L == 0) R.Mid = static_cast<uint32_t>(CellElems.size());
  }
  if (Lined && Waves) {
    R.Last = static_cast<uint32_t>(CellElems.size());
    R.Lined = true;
    // The statistics parameter is the first statistic element's.
    if (Stats != 1) R.Excl = Stats > 1 && Cell.ExcludesSysMis();
    R.Formula = FormulaNumber(Cell);
    R.Stat = Cell.Stat;
    R.Weight = Cell.Weight;
    Cell.ClearResults(&M);
    return true;
  }
  CellElems.resize(R.First);
  R = {R.First, R.First, R.First, false, false, -1, nullptr, nullptr};
  // Each element's info, and whether it has enough waves as the cell asks it: a plain reference
  // against its own survey, its target's answer when the two surveys are one.
  bool Enough = true;
  size_t Place = 0;
  for (TObject* Item : Cell.AllElems.Raw()) {
    auto* Elem = static_cast<TPelResElem*>(Item);
    // A plain reference, the usual item, is resolved at once.
    const bool Plain = Item && typeid(*Item) == typeid(TPelResElemRef);
    TPelResElem* E =
        Plain ? static_cast<TPelResElemRef*>(Item)->Target : TPelResElem::ResolveRef(Elem);
    uint32_t Index = 0;
    if (Place < kSeenAllPlaces) {
      TSeenElem& At = SeenAll[Place++];
      if (At.E != E) At = {E, InfoOf(E)};
      Index = At.Info;
    } else {
      Index = InfoOf(E);
    }
    TElemInfo& I = Elems[Index];
    assert(I.E == E);
    I.Last = &Cell;
    if (Enough)
      Enough = E == Elem || (Plain && Elem->Survey == E->Survey) ? I.Waves : Elem->HasEnoughWaves();
  }
  return Cell.BeginCalculation(&M, Enough);
}

int TTableCalc::FormulaNumber(const TPelRes& Cell) {
  const TFormulaOf Of{Cell.Stat, Cell.Weight, Cell.BaseKind, Cell.InTotalRow(), Cell.InTotalCol()};
  if (LastFormula < FormulaKeys.size() && FormulaKeys[LastFormula] == Of)
    return static_cast<int>(LastFormula);
  for (LastFormula = 0; LastFormula < FormulaKeys.size(); ++LastFormula)
    if (FormulaKeys[LastFormula] == Of) return static_cast<int>(LastFormula);
  FormulaKeys.push_back(Of);
  Formulas.push_back(Cell.Formula());
  return static_cast<int>(LastFormula);
}

int TTableCalc::ClassOf(TPelRes& Cell, const TCellElems& R) {
  const bool Excl = R.Excl;
  auto Is = [&](const TCellClass& K) { return K.Stat == R.Stat && K.Excl == Excl; };
  if (LastClass < Classes.size() && Is(Classes[LastClass])) return static_cast<int>(LastClass);
  for (LastClass = 0; LastClass < Classes.size(); ++LastClass)
    if (Is(Classes[LastClass])) return static_cast<int>(LastClass);
  TCellClass& K = Classes.emplace_back();
  K.Stat = Cell.Stat;
  K.Excl = Excl;
  K.Est = Cell.UsesEstBase();
  K.Lined = !Cell.Stat || !Cell.Stat->IsSummary();
  if (Describing && K.Lined) Note(4, K.Est, K.Excl);
  return static_cast<int>(LastClass);
}

int TTableCalc::FindLine(int Class, int Side, const uint32_t* First, const uint32_t* Last) const {
  if (First == Last) return Classes[static_cast<size_t>(Class)].Empty[Side];
  const auto N = static_cast<size_t>(Last - First);
  // A side has a few elements: they are compared one by one.
  auto Same = [First, Last](const uint32_t* Other) {
    for (const uint32_t* P = First; P != Last; ++P, ++Other)
      if (*P != *Other) return false;
    return true;
  };
  for (int L = Elems[Last[-1]].Lines; L >= 0; L = Lines[static_cast<size_t>(L)].Next) {
    const TLine& Line = Lines[static_cast<size_t>(L)];
    if (Line.Class == Class && Line.Side == Side && Line.ElemLast - Line.ElemFirst == N &&
        Same(LineElems.data() + Line.ElemFirst))
      return L;
  }
  return -1;
}

int TTableCalc::MakeLine(int Class, int Side, const uint32_t* First, const uint32_t* Last) {
  const auto Id = static_cast<int>(Lines.size());
  TLine& L = Lines.emplace_back();
  L.Class = Class;
  L.Side = Side;
  L.ElemFirst = static_cast<uint32_t>(LineElems.size());
  LineElems.insert(LineElems.end(), First, Last);
  L.ElemLast = static_cast<uint32_t>(LineElems.size());
  L.StepFirst = static_cast<uint32_t>(LineSteps.size());
  for (const TStep& S : CellScratch)
    if (S.Side == Side) LineSteps.push_back(S);
  L.StepLast = static_cast<uint32_t>(LineSteps.size());
  if (First == Last) {
    Classes[static_cast<size_t>(Class)].Empty[Side] = Id;
  } else {
    L.Next = Elems[Last[-1]].Lines;
    Elems[Last[-1]].Lines = Id;
  }
  if (Describing) {
    Note(3, Side, L.StepLast - L.StepFirst);
    for (uint32_t I = L.StepFirst; I < L.StepLast; ++I) {
      const TStep& S = LineSteps[I];
      Note(S.B, S.InEst, ElemName(S.E));
    }
  }
  return Id;
}

bool TTableCalc::DescribeByLines(TPelRes& Cell, const TCellElems& R, TCellSteps& C) {
  if (!R.Lined || R.Weight != M.WeightsFor()) return false;
  const int K = ClassOf(Cell, R);
  const TCellClass& Class = Classes[static_cast<size_t>(K)];
  if (!Class.Lined) return false;
  C.Class = K;
  C.Est = Class.Est;
  C.Excl = Class.Excl;
  // An estimate whose base loses excluded missing answers is computed alone.
  if (C.Est && C.Excl) {
    if (Describing) Note(0);
    return true;
  }
  const uint32_t* Of = CellElems.data();
  const uint32_t* Bounds[3] = {Of + R.First, Of + R.Mid, Of + R.Last};
  bool Stepped = false;
  for (int Side = 0; Side < 2; ++Side) {
    int& L = C.Line[Side];
    L = FindLine(K, Side, Bounds[Side], Bounds[Side + 1]);
    if (L >= 0) continue;
    if (!Stepped) {
      // This cell's axis steps give the steps of its lines not made yet.
      Stepped = true;
      CellScratch.clear();
      Ops.Cell = &Cell;
      Ops.Out = &CellScratch;
      Ops.WithEst = C.Est;
      Ops.Select = nullptr;
      Cell.RunAxisSteps(Ops, AxisKinds(Cell));
    }
    L = MakeLine(K, Side, Bounds[Side], Bounds[Side + 1]);
  }
  C.Planned = true;
  if (Describing) Note(2, K, C.Line[0], C.Line[1]);
  return true;
}

// The steps of each side of the cell, with whether missing answers are excluded, name the
// entries that hold the keys of its side's axis.
void TTableCalc::FindSideKeys(const TCellSteps& C) {
  static_assert(alignof(TElemLits) >= 4, "two low bits of a literals' address are free");
  for (int Side = 0; Side < 2; ++Side) {
    Sig.clear();
    for (size_t I = C.First; I < C.Last; ++I) {
      const TStep& S = Steps[I];
      if (S.Side != Side) continue;
      // A media selection is told apart by a mark (1 or 2) no literals' address can be.
      if (S.Media) Sig.push_back(static_cast<uintptr_t>(S.Media));
      Sig.push_back(reinterpret_cast<uintptr_t>(S.L) | static_cast<uintptr_t>(S.B != 0) << 1 |
                    static_cast<uintptr_t>(S.InEst));
    }
    Sig.push_back(Excl);
    auto [It, New] = SideKeys[Side].try_emplace(Sig, kNoKindKeys);
    CellSide[Side] = {&It->second, Steps.data() + C.First, Steps.data() + C.Last};
  }
}

int TTableCalc::MakeLayerKey(bool LayerBase, bool WithMissing) {
  Scratch[0].clear();
  if (!M.LayerAll) {
    Scratch[0].push_back(LayerBase ? LayerBaseLit : LayerLit);
    if (WithMissing && LayerMissingAny) Scratch[0].push_back(NotLayerMissingLit);
  }
  return FPlan->Keys[0].Intern(Scratch[0]);
}

int TTableCalc::MakeSideKey(int Side, bool WithMissing, TSel Which) {
  const TSideSteps& Of = CellSide[Side];
  std::vector<TPelLit>& Lits = Scratch[1 + Side];
  Lits.clear();
  for (const TStep* P = Of.First; P != Of.Last; ++P) {
    const TStep& S = *P;
    if (S.Side != Side) continue;
    // The cell's own media selections narrow its cases only.
    const bool Takes = Which == TSel::Both || (S.Media != 2 && ((Which == TSel::Row && S.B == 0) ||
                                                                (Which == TSel::Col && S.B == 1) ||
                                                                (Which == TSel::Est && S.InEst)));
    if (Takes) Lits.push_back(S.L->Sel);
    if (WithMissing && Excl && !S.Media) Lits.push_back(S.L->NotMis);
  }
  return FPlan->Keys[1 + Side].Intern(Lits);
}

TTrip TTableCalc::SelectionTrip(const TCellSteps& C, int Before, const TPelLit* Extra,
                                int ExtraSide) {
  TTrip T;
  T.K[0] = LayerKeys[4];
  for (int Side = 0; Side < 2; ++Side) {
    std::vector<TPelLit>& Lits = Scratch[1 + Side];
    Lits.clear();
    for (size_t I = C.First; I < C.Last; ++I) {
      const TStep& S = Steps[I];
      if (S.Side != Side || (S.Media == 2 && S.Order >= Before)) continue;
      Lits.push_back(S.L->Sel);
      if (Excl && !S.Media) Lits.push_back(S.L->NotMis);
    }
    if (Extra && ExtraSide == Side) Lits.push_back(*Extra);
    T.K[1 + Side] = FPlan->Keys[1 + Side].Intern(Lits);
  }
  return T;
}

bool TTableCalc::Plan(const TCellSteps& C, TPlan& P) {
  if (!C.Planned) return false;
  Excl = C.Excl;
  if (C.Class >= 0) {
    for (int Side = 0; Side < 2; ++Side) {
      TLine& L = Lines[static_cast<size_t>(C.Line[Side])];
      TStep* First = LineSteps.data() + L.StepFirst;
      TStep* Last = LineSteps.data() + L.StepLast;
      if (!L.Told) {
        L.Told = L.Ok = true;
        for (TStep* S = First; S != Last; ++S) {
          S->L = &Lits(S->E);
          L.Ok = L.Ok && S->L->Ok;
        }
      }
      if (!L.Ok) return false;
      CellSide[Side] = {&L.Keys, First, Last};
    }
  } else {
    for (size_t I = C.First; I < C.Last; ++I) {
      Steps[I].L = Steps[I].Media ? &SelectionLits(Steps[I].Sel) : &Lits(Steps[I].E);
      if (!Steps[I].L->Ok) return false;
    }
    FindSideKeys(C);
  }
  P.Cell = C.Cell;
  if (C.Media) {
    P.Cases = Trip(4, /*LayerBase=*/false, /*WithMissing=*/true, TSel::Both);
    P.HasEst = C.Est;
    if (C.Est) P.Est = Trip(6, /*LayerBase=*/true, /*WithMissing=*/false, TSel::Est);
    return true;
  }
  P.RowAll = Trip(0, /*LayerBase=*/false, /*WithMissing=*/false, TSel::Row);
  P.Row = Trip(1, /*LayerBase=*/false, /*WithMissing=*/true, TSel::Row);
  P.ColAll = Trip(2, /*LayerBase=*/false, /*WithMissing=*/false, TSel::Col);
  P.Col = Trip(3, /*LayerBase=*/false, /*WithMissing=*/true, TSel::Col);
  P.Cases = Trip(4, /*LayerBase=*/false, /*WithMissing=*/true, TSel::Both);
  P.Kept = Trip(5, /*LayerBase=*/false, /*WithMissing=*/true, TSel::None);
  P.HasEst = C.Est;
  if (C.Est) P.Est = Trip(6, /*LayerBase=*/true, /*WithMissing=*/false, TSel::Est);
  if (TGimResponse* R = C.Class < 0 ? ValueResponse(*C.Cell) : nullptr) {
    P.Group = GroupFor(R);
    P.RowKind = C.Cell->Stat->DependsOnAxis(0);
  }
  // The cell's own media selections, in their order: the cases each leaves out for missing
  // data among those it narrows, and the cases narrowed by the last that sets the bases.
  for (size_t I = C.First; I < C.Last; ++I) {
    const TStep& S = Steps[I];
    if (S.Media != 2) continue;
    if (S.L->AnyMis) P.Left.push_back(SelectionTrip(C, S.Order, &S.L->Mis, S.Side));
    if (S.SetsBases) {
      P.SetsBases = true;
      P.Narrowed = SelectionTrip(C, S.Order, nullptr, 0);
    }
  }
  return true;
}

bool TTableCalc::PlanLined(const TCellSteps& C) {
  TLine& Row = Lines[static_cast<size_t>(C.Line[0])];
  TLine& Col = Lines[static_cast<size_t>(C.Line[1])];
  if (Row.Keyed && Col.Keyed) return true;
  // The first cell of a line makes its keys, as the plan of any cell of the line would.
  TPlan P;
  if (!Plan(C, P)) return false;
  Row.Keyed = Col.Keyed = true;
  return true;
}

// The layer's masks may lie elsewhere than in the calculation the plan was made for: the
// plan's keys then read them where they are now.
void TTableCalc::Rebind(TTablePlan& Kept) {
  TPelResBuffers& B = M.Buf();
  const std::array<const uint8_t*, 3> Now{B.LayerCases.data(), B.LayerBaseCases.data(),
                                          B.LayerMissing.data()};
  if (Now == Kept.LayerArr) return;
  std::vector<TPelKeyMatcher::TMove> Moves;
  for (size_t I = 0; I < Now.size(); ++I) Moves.emplace_back(Kept.LayerArr[I], Now[I]);
  for (TPassPlan& PP : Kept.Passes) {
    for (TPelKeyMatcher& Match : PP.Match) Match.Rebind(Moves);
    for (TPelKeyMatcher::TPart& Part : PP.Parts) Part.Arr = TPelKeyMatcher::Moved(Moves, Part.Arr);
  }
  Kept.LayerArr = Now;
}

void TTableCalc::Run(std::span<TPelRes* const> Cells) {
  M.SharedMasks = true;
  TPelRes* First = nullptr;
  std::vector<TPelRes*> Live;
  std::vector<TCellElems> LiveElems;
  Live.reserve(Cells.size());
  LiveElems.reserve(Cells.size());
  // A cell, its element lists (their items inline) and each reference to a header element lie
  // apart in memory: the cells some turns ahead are asked for, and the references of those a
  // few turns ahead, so that their loads overlap.
  constexpr size_t CellsAhead = 16, RefsAhead = 8;
  for (size_t I = 0; I < Cells.size(); ++I) {
    if (I + CellsAhead < Cells.size())
      if (const TPelRes* C = Cells[I + CellsAhead]) PrefetchCell(*C);
    if (I + RefsAhead < Cells.size())
      if (const TPelRes* C = Cells[I + RefsAhead])
        for (const TPelResElemList* L : {&C->RowElems, &C->ColElems, &C->LayerElems})
          for (const TObject* Item : L->Raw()) Prefetch(Item, 3);
    if (TCellElems R; Cells[I] && BeginCell(*Cells[I], R)) {
      Live.push_back(Cells[I]);
      LiveElems.push_back(R);
    }
  }
  // Each element answers for the last cell that holds it, as after each cell had bound its
  // elements to itself in turn.
  for (const TElemInfo& I : Elems) I.E->SetRes(I.Last);
  for (TPelRes* C : Live)
    if (!First) First = C;
  if (!First || M.R < 0) {
    for (TPelRes* C : Live) C->Calculate(&M), ++M.CellsOneByOne;
    return;
  }
  // The layer is made for the first cell: its elements answer for it again (each cell's
  // calculation bound them to itself, the last cell's last; a day element of the layer builds
  // its group for the answer of the cell it answers for).
  First->BindElems();
  M.PrepareLayer(*First, /*CountLater=*/true);
  Media = PelMediaTableCells(M);
  TPelResBuffers& B = M.Buf();
  // The layer's literals read the layer's masks; the layer's own conditions are in them, so a
  // plan serves every layer of the table.
  LayerMissingAny = M.LayerMissingAny;
  Describing = Keepable = M.KeptPlan != nullptr && B.N > 0;
  if (Describing) {
    // Four entries a lined cell, and the descriptions of classes and lines besides; as many as
    // the kept plan's description when that is longer (a media cell's takes a dozen or more).
    size_t Room = 4 * Live.size() + 64;
    if (*M.KeptPlan) {
      const TTablePlan& Kept = *std::static_pointer_cast<TTablePlan>(*M.KeptPlan);
      Room = std::max(Room, Kept.Layout.size());
      // The names, most of them those the kept plan gives again.
      Names.reserve(Kept.Names.size());
      NameOf.reserve(Kept.Names.size());
      MediaNames.reserve(Kept.Names.size());
    }
    MakeLayoutRoom(Room);
    Note(B.N, M.R, M.LayerAll, LayerMissingAny, M.LayerVariant, M.MaxCombinations);
  }
  // The cells' elements, told as their calculations began, are those the description names.
  if (Describing) MakeNamedPlaces(Elems.size());
  std::vector<TCellSteps> Described;
  Described.reserve(Live.size());
  // A cell described alone has a step or two (a header line's cells share theirs).
  Steps.reserve(Live.size());
  for (size_t I = 0; I < Live.size(); ++I) Described.push_back(Describe(*Live[I], LiveElems[I]));
  CellAt = Live;
  FormulaAt.resize(Live.size());
  for (size_t I = 0; I < Live.size(); ++I) FormulaAt[I] = LiveElems[I].Formula;
  if (Keepable && *M.KeptPlan) {
    auto Kept = std::static_pointer_cast<TTablePlan>(*M.KeptPlan);
    auto SameBytes = [](const auto& A, const auto& B) { return A && B && *A == *B; };
    if (std::ranges::equal(Kept->Layout, Noted()) && Kept->Names == Names &&
        std::equal(Kept->Selections.begin(), Kept->Selections.end(), NamedSelections.begin(),
                   NamedSelections.end(), SameBytes)) {
      FPlan = std::move(Kept);
      Rebind(*FPlan);
      ++M.PlansReused;
    }
  }
  const bool Reused = FPlan != nullptr;
  if (!Reused) {
    FPlan = std::make_shared<TTablePlan>();
    TTablePlan& P = *FPlan;
    P.LayerArr = {B.LayerCases.data(), B.LayerBaseCases.data(), B.LayerMissing.data()};
    P.KeyLayerArr = P.LayerArr;
    LayerLit = {P.LayerArr[0], P.Luts.MaskSet()};
    LayerBaseLit = {P.LayerArr[1], P.Luts.MaskSet()};
    NotLayerMissingLit = {P.LayerArr[2], P.Luts.MaskClear()};
    P.Plans.reserve(Live.size());
    for (size_t I = 0; I < Described.size(); ++I) {
      const TCellSteps& C = Described[I];
      if (C.Class >= 0 && C.Planned) {
        if (PlanLined(C))
          P.Lined.push_back({static_cast<uint32_t>(I), {C.Line[0], C.Line[1]}, C.Est});
        else
          P.OneByOne.push_back(I);
        continue;
      }
      TPlan& Pl = P.Plans.emplace_back();
      Pl.At = I;
      if (!Plan(C, Pl)) {
        P.OneByOne.push_back(I);
        P.Plans.pop_back();
      } else if (C.Media) {
        P.MediaPlans.push_back(std::move(Pl));
        P.Plans.pop_back();
      } else {
        Pl.Cell = nullptr;
      }
    }
    // Passes over the records, each for as many cells as its accumulators hold: one when
    // every key made fits, else the lined cells are planned as the others, and each pass
    // takes the cells in their order up to its accumulators.
    size_t Begin = 0;
    if (static_cast<double>(P.Keys[0].Count()) * P.Keys[1].Count() * P.Keys[2].Count() <=
        static_cast<double>(M.MaxCombinations)) {
      if (!P.Plans.empty() || !P.Lined.empty())
        P.Passes.push_back(PreparePass(0, P.Plans.size(), /*WithLined=*/true));
      Begin = P.Plans.size();
    } else if (!P.Lined.empty()) {
      for (const TLinedCell& L : P.Lined) {
        TPlan& Pl = P.Plans.emplace_back();
        Pl.At = L.At;
        Plan(Described[L.At], Pl);
        Pl.Cell = nullptr;
      }
      P.Lined.clear();
      std::sort(P.Plans.begin(), P.Plans.end(),
                [](const TPlan& A, const TPlan& B) { return A.At < B.At; });
    }
    while (Begin < P.Plans.size()) {
      std::vector<char> Seen[3];
      size_t Used[3] = {0, 0, 0};
      size_t End = Begin;
      for (int A = 0; A < 3; ++A) Seen[A].assign(static_cast<size_t>(P.Keys[A].Count()), 0);
      for (; End < P.Plans.size(); ++End) {
        const TPlan& Pl = P.Plans[End];
        size_t Add[3] = {0, 0, 0};
        PlanTrips(Pl, [&](const TTrip& T) {
          for (int A = 0; A < 3; ++A) Add[A] += !Seen[A][static_cast<size_t>(T.K[A])];
        });
        if (End > Begin &&
            (Used[0] + Add[0]) * (Used[1] + Add[1]) * (Used[2] + Add[2]) > M.MaxCombinations)
          break;
        PlanTrips(Pl, [&](const TTrip& T) {
          for (int A = 0; A < 3; ++A) {
            char& S = Seen[A][static_cast<size_t>(T.K[A])];
            Used[A] += !S;
            S = 1;
          }
        });
      }
      P.Passes.push_back(PreparePass(Begin, End, /*WithLined=*/false));
      Begin = End;
    }
  }
  TTablePlan& P = *FPlan;
  for (TPassPlan& PP : P.Passes) Pass(PP);
  // A table without passes counts its layer now: the cells computed alone read it.
  M.FinishLayerSum();
  // The media cells of a kept plan are named by their places, and its keys read the layer's
  // masks where they lay when it was made.
  for (TPlan& Pl : P.MediaPlans) Pl.Cell = Described[Pl.At].Cell;
  const std::array<const uint8_t*, 3> Now{B.LayerCases.data(), B.LayerBaseCases.data(),
                                          B.LayerMissing.data()};
  for (size_t I = 0; I < Now.size(); ++I)
    if (P.KeyLayerArr[I] != Now[I]) KeyMoves.emplace_back(P.KeyLayerArr[I], Now[I]);
  MediaCells(P.MediaPlans);
  for (TPlan& Pl : P.MediaPlans) Pl.Cell = nullptr;
  for (size_t I : P.OneByOne) {
    ++M.CellsOneByOne;
    Described[I].Cell->Calculate(&M);
  }
  // The plan stays with the table when everything it reads is named by content.
  if (M.KeptPlan && !Reused) {
    if (Keepable) {
      P.Layout.assign(Noted().begin(), Noted().end());
      P.Names = std::move(Names);
      P.Selections = std::move(NamedSelections);
      *M.KeptPlan = FPlan;
    } else {
      M.KeptPlan->reset();
    }
  }
}

const TTableCalc::TLutForm& TTableCalc::FormOfLut(uint32_t Lut) const {
  if (LutForm.size() <= Lut) LutForm.resize(Lut + 1);
  TLutForm& Form = LutForm[Lut];
  if (!Form.Told) {
    const TPelLut& L = FPlan->Luts[Lut];
    size_t Lo = 0, Hi = L.size();
    while (Lo < L.size() && L[Lo] == 0) ++Lo;
    while (Hi > Lo && L[Hi - 1] == 0) --Hi;
    Form.Told = true;
    // A table that takes no byte is looked up as any other.
    Form.Run = Lo < Hi && std::all_of(L.begin() + Lo, L.begin() + Hi, [](uint8_t B) { return B; });
    if (Form.Run) {
      Form.Lo = static_cast<uint8_t>(Lo);
      Form.Span = static_cast<uint8_t>(Hi - 1 - Lo);
    }
  }
  return Form;
}

void TTableCalc::TripMask(const TTrip& T, TPelFlags& Mask) const {
  const auto N = static_cast<size_t>(M.Buf().N);
  Mask.resize(N);
  // The bytes through plain pointers: a byte written may alias anything, and the mask's own
  // pointer would be read again for every record. The literals that look their bytes up in a
  // table are read first, two at a time, the first writing the mask and the others narrowing
  // it; then those whose table takes one run of bytes, a run of records at a time. A key of no
  // literals takes every record.
  uint8_t* const Out = Mask.data();
  bool Written = false;
  const uint8_t* Held[2] = {nullptr, nullptr};  // a literal's table and bytes, waiting for another
  auto Read = [&](const uint8_t* Lut, const uint8_t* Arr, const uint8_t* Lut2,
                  const uint8_t* Arr2) {
    if (Written) {
      if (Lut2)
        for (size_t I = 0; I < N; ++I)
          Out[I] &= static_cast<uint8_t>((Lut[Arr[I]] != 0) & (Lut2[Arr2[I]] != 0));
      else
        for (size_t I = 0; I < N; ++I) Out[I] &= static_cast<uint8_t>(Lut[Arr[I]] != 0);
    } else {
      if (Lut2)
        for (size_t I = 0; I < N; ++I)
          Out[I] = static_cast<uint8_t>((Lut[Arr[I]] != 0) & (Lut2[Arr2[I]] != 0));
      else
        for (size_t I = 0; I < N; ++I) Out[I] = static_cast<uint8_t>(Lut[Arr[I]] != 0);
      Written = true;
    }
  };
  for (int A = 0; A < 3; ++A)
    for (const TPelLit& L : FPlan->Keys[A].Lits(T.K[A])) {
      if (FormOfLut(L.Lut).Run) continue;
      const uint8_t* const Lut = FPlan->Luts[L.Lut].data();
      const uint8_t* const Arr = TPelKeyMatcher::Moved(KeyMoves, L.Arr);
      if (!Held[0]) {
        Held[0] = Lut;
        Held[1] = Arr;
        continue;
      }
      Read(Held[0], Held[1], Lut, Arr);
      Held[0] = Held[1] = nullptr;
    }
  if (Held[0]) Read(Held[0], Held[1], nullptr, nullptr);
  for (int A = 0; A < 3; ++A)
    for (const TPelLit& L : FPlan->Keys[A].Lits(T.K[A])) {
      const TLutForm& Form = FormOfLut(L.Lut);
      if (!Form.Run) continue;
      const uint8_t* const Arr = TPelKeyMatcher::Moved(KeyMoves, L.Arr);
      // A byte of the run Lo..Lo + Span is one whose distance above Lo, wrapped round, is at
      // most Span.
      const uint8_t Lo = Form.Lo, Span = Form.Span;
      assert(std::all_of(Arr, Arr + N, [&](uint8_t B) {
        return (FPlan->Luts[L.Lut][B] != 0) == (static_cast<uint8_t>(B - Lo) <= Span);
      }));
      if (Written) {
        for (size_t I = 0; I < N; ++I) Out[I] &= static_cast<uint8_t>(uint8_t(Arr[I] - Lo) <= Span);
      } else {
        for (size_t I = 0; I < N; ++I) Out[I] = static_cast<uint8_t>(uint8_t(Arr[I] - Lo) <= Span);
        Written = true;
      }
    }
  if (!Written) std::fill(Out, Out + N, uint8_t(1));
}

// The media cells: the mask of each distinct case key (a few at a time, within a budget of
// bytes), the media computation over every cell at once, then the scaling by the base and the
// final rules as for a cell computed alone.
void TTableCalc::MediaCells(const std::vector<TPlan>& Plans) {
  if (Plans.empty()) return;
  const auto N = static_cast<size_t>(std::max(M.Buf().N, 0));
  const size_t MaxMasks = std::max<size_t>(1, (size_t(256) << 20) / std::max<size_t>(N, 1));
  auto Same = [](const TTrip& A, const TTrip& B) {
    return A.K[0] == B.K[0] && A.K[1] == B.K[1] && A.K[2] == B.K[2];
  };
  const double* W = M.Weights();
  std::vector<TTrip> EstTrips;
  std::vector<std::pair<double, double>> EstSums;
  TPelFlags Mask;
  auto EstOf = [&](const TTrip& T) {
    for (size_t I = 0; I < EstTrips.size(); ++I)
      if (Same(EstTrips[I], T)) return EstSums[I];
    TripMask(T, Mask);
    double A = 0, S = 0;
    for (size_t I = 0; I < N; ++I)
      if (Mask[I]) {
        A += 1;
        S += W ? W[I] : 0;
      }
    EstTrips.push_back(T);
    EstSums.emplace_back(A, S);
    return EstSums.back();
  };
  // The cells of a round and their masks, with room for all the cells at once.
  std::vector<TTrip> Trips;
  std::vector<TPelFlags> Masks;
  std::vector<TPelRes*> Cells;
  std::vector<size_t> MaskOf;
  std::vector<const uint8_t*> CellMasks;
  std::vector<double> Counts, Weights;
  Cells.reserve(Plans.size());
  MaskOf.reserve(Plans.size());
  CellMasks.reserve(Plans.size());
  size_t Begin = 0;
  while (Begin < Plans.size()) {
    Trips.clear();
    Cells.clear();
    MaskOf.clear();
    size_t End = Begin;
    for (; End < Plans.size(); ++End) {
      const TTrip& T = Plans[End].Cases;
      size_t K = 0;
      while (K < Trips.size() && !Same(Trips[K], T)) ++K;
      if (K == Trips.size()) {
        if (K == MaxMasks) break;
        Trips.push_back(T);
        if (Masks.size() <= K) Masks.emplace_back();
        TripMask(T, Masks[K]);
      }
      Cells.push_back(Plans[End].Cell);
      MaskOf.push_back(K);
    }
    CellMasks.clear();
    for (size_t K : MaskOf) CellMasks.push_back(Masks[K].data());
    Counts.assign(Cells.size(), 0);
    Weights.assign(Cells.size(), 0);
    Media->Compute(Cells, CellMasks, Counts, Weights);
    for (size_t I = Begin; I < End; ++I) {
      const TPlan& P = Plans[I];
      TPelRes& C = *P.Cell;
      const auto [EstA, EstW] = P.HasEst ? EstOf(P.Est) : std::pair<double, double>(0, 0);
      C.ScaleMediaValue(P.HasEst, C.Stat->Is<TGimStatIndex>(), Counts[I - Begin],
                        Weights[I - Begin], EstA, EstW);
      C.FinalValue();
    }
    Begin = End;
  }
}

void TTableCalc::NumberKeys(size_t First, size_t Last, bool WithLined, TPassKeys& K) const {
  const TTablePlan& Pl = *FPlan;
  const std::vector<std::unique_ptr<TValueGroup>>& Groups = Pl.Groups;
  const TPelKeyTable(&Keys)[3] = Pl.Keys;
  for (int A = 0; A < 3; ++A) K.Local[A].assign(static_cast<size_t>(Keys[A].Count()), -1);
  auto Use = [&](const TTrip& T) {
    for (int A = 0; A < 3; ++A) {
      int& L = K.Local[A][static_cast<size_t>(T.K[A])];
      if (L < 0) {
        L = static_cast<int>(K.Global[A].size());
        K.Global[A].push_back(T.K[A]);
      }
    }
  };
  for (int A = 0; A < 3; ++A) {
    K.GLocal[A].assign(Groups.size(), {});
    K.GCount[A].assign(Groups.size(), 0);
  }
  for (size_t I = First; I < Last; ++I) {
    const TPlan& P = Pl.Plans[I];
    for (const TTrip* T : {&P.RowAll, &P.Row, &P.ColAll, &P.Col, &P.Cases, &P.Kept}) Use(*T);
    if (P.HasEst) Use(P.Est);
    for (const TTrip& T : P.Left) Use(T);
    if (P.SetsBases) Use(P.Narrowed);
    if (P.Group < 0) continue;
    const auto G = static_cast<size_t>(P.Group);
    if (K.GLocal[0][G].empty()) {
      K.GroupsUsed.push_back(P.Group);
      for (int A = 0; A < 3; ++A) K.GLocal[A][G].assign(static_cast<size_t>(Keys[A].Count()), -1);
    }
    for (const TTrip* T : {&P.Row, &P.Col})
      for (int A = 0; A < 3; ++A) {
        int& L = K.GLocal[A][G][static_cast<size_t>(T->K[A])];
        if (L < 0) L = K.GCount[A][G]++;
      }
  }
  if (!WithLined) return;
  // The lined cells' keys: those of their lines for each base kind of their class, and the
  // layer's of those kinds.
  auto UseKey = [&](int A, int Key) {
    int& L = K.Local[A][static_cast<size_t>(Key)];
    if (L < 0) {
      L = static_cast<int>(K.Global[A].size());
      K.Global[A].push_back(Key);
    }
  };
  std::vector<char> Used(Lines.size(), 0);
  bool AnyEst = false;
  for (const TLinedCell& C : Pl.Lined) {
    Used[static_cast<size_t>(C.Line[0])] = Used[static_cast<size_t>(C.Line[1])] = 1;
    AnyEst = AnyEst || C.Est;
  }
  if (Pl.Lined.empty()) return;
  for (size_t Kind = 0; Kind < (AnyEst ? 7 : 6); ++Kind) UseKey(0, LayerKeys[Kind]);
  for (size_t L = 0; L < Lines.size(); ++L) {
    if (!Used[L]) continue;
    const TLine& Line = Lines[L];
    const bool Est = Classes[static_cast<size_t>(Line.Class)].Est;
    for (size_t Kind = 0; Kind < (Est ? 7 : 6); ++Kind) UseKey(1 + Line.Side, Line.Keys[Kind]);
  }
}

// The bytes of one array that step a record's bin, each by its offset.
struct TBinRead {
  const uint8_t* Arr;
  std::array<uint32_t, 256> Off;
};

// Every record's count and weight into its bin: the sum of its reads' offsets. The bytes of
// eight records are read at once from each array (one load instead of eight), and the weights
// of two records as one pair; the records are still added one after another. The offsets are
// taken in bytes (no scaling of a bin's number per record). With a layer count (Layer), the
// layer's bytes are read beside the reads and its records and weight counted (see
// TPelLayerSum).
template <size_t NReads, bool WithLayer>
void CountReads(const std::vector<TBinRead>& Reads, size_t N, const double* W, TBinAcc* H,
                const uint8_t* LayerBytes, TPelLayerSum* Layer) {
  // The first read's offsets are taken as the bins' addresses, the others' in bytes.
  struct TFirstRead {
    const uint8_t* Arr;
    std::array<char*, 256> At;
  };
  struct TByteRead {
    const uint8_t* Arr;
    std::array<uint64_t, 256> Off;
  };
  char* const Base = reinterpret_cast<char*>(H);
  TFirstRead R0{Reads[0].Arr, {}};
  for (size_t B = 0; B < 256; ++B) R0.At[B] = Base + uint64_t{Reads[0].Off[B]} * sizeof(TBinAcc);
  std::array<TByteRead, NReads - 1> R;
  for (size_t J = 1; J < NReads; ++J) {
    R[J - 1].Arr = Reads[J].Arr;
    for (size_t B = 0; B < 256; ++B) R[J - 1].Off[B] = uint64_t{Reads[J].Off[B]} * sizeof(TBinAcc);
  }
  auto At = [](char* Bin) -> TBinPair& { return reinterpret_cast<TBinAcc*>(Bin)->AW; };
  const TBinPair Ones{1, 1};
  TPelLayerSum Sum;
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    uint64_t Word0;
    std::memcpy(&Word0, R0.Arr + I, sizeof Word0);
    std::array<uint64_t, NReads - 1> Word;
    for (size_t J = 0; J + 1 < NReads; ++J) std::memcpy(&Word[J], R[J].Arr + I, sizeof(uint64_t));
    for (size_t K = 0; K < 8; K += 2) {
      char* First = R0.At[(Word0 >> (8 * K)) & 0xFF];
      char* Second = R0.At[(Word0 >> (8 * K + 8)) & 0xFF];
      for (size_t J = 0; J + 1 < NReads; ++J) {
        First += R[J].Off[(Word[J] >> (8 * K)) & 0xFF];
        Second += R[J].Off[(Word[J] >> (8 * K + 8)) & 0xFF];
      }
      TBinPair Two;
      std::memcpy(&Two, W + I + K, sizeof Two);
      At(First) += __builtin_shufflevector(Ones, Two, 0, 2);
      At(Second) += __builtin_shufflevector(Ones, Two, 1, 3);
    }
    if constexpr (WithLayer) Sum.AddEight(LayerBytes + I, W + I);
  }
  for (; I < N; ++I) {
    char* Bin = R0.At[R0.Arr[I]];
    for (const TByteRead& X : R) Bin += X.Off[X.Arr[I]];
    At(Bin) += TBinPair{1, W[I]};
    if constexpr (WithLayer) Sum.AddOne(LayerBytes[I], W[I]);
  }
  if constexpr (WithLayer) *Layer = Sum;
}

void CountAnyReads(const std::vector<TBinRead>& Reads, size_t N, const double* W, TBinAcc* H) {
  for (size_t I = 0; I < N; ++I) {
    size_t Bin = 0;
    for (const TBinRead& X : Reads) Bin += X.Off[X.Arr[I]];
    H[Bin].Add(W[I]);
  }
}

template <size_t NReads>
void CountReadsOf(const std::vector<TBinRead>& Reads, size_t N, const double* W, TBinAcc* Out,
                  const uint8_t* LayerBytes, TPelLayerSum* Layer) {
  if (Layer)
    CountReads<NReads, true>(Reads, N, W, Out, LayerBytes, Layer);
  else
    CountReads<NReads, false>(Reads, N, W, Out, nullptr, nullptr);
}

// Every record's count and weight into its bin, the sum of its reads' offsets; with Layer, the
// layer's records and weight counted from LayerBytes too (False when they are not).
bool CountInto(const std::vector<TBinRead>& Reads, size_t N, const double* W, TBinAcc* Out,
               const uint8_t* LayerBytes, TPelLayerSum* Layer) {
  switch (Reads.size()) {
    case 1:
      CountReadsOf<1>(Reads, N, W, Out, LayerBytes, Layer);
      break;
    case 2:
      CountReadsOf<2>(Reads, N, W, Out, LayerBytes, Layer);
      break;
    case 3:
      CountReadsOf<3>(Reads, N, W, Out, LayerBytes, Layer);
      break;
    case 4:
      CountReadsOf<4>(Reads, N, W, Out, LayerBytes, Layer);
      break;
    default:
      CountAnyReads(Reads, N, W, Out);
      return false;
  }
  return Layer != nullptr;
}

bool TTableCalc::CountIntoBins(const TPassPlan& PP, std::vector<TBinAcc>& H,
                               std::vector<std::vector<TValueAcc>>& VH, TPelLayerSum* Layer) const {
  const TPassKeys& K = PP.K;
  const std::vector<TPelKeyMatcher::TPart>& Parts = PP.Parts;
  const std::vector<size_t>& Stride = PP.Stride;
  const std::vector<TValuePart>& Values = PP.Values;
  const size_t ValueBins = PP.ValueBins;
  const std::vector<std::unique_ptr<TValueGroup>>& Groups = FPlan->Groups;
  // The parts with an array, with their byte tables scaled by their strides.
  std::vector<TBinRead> Reads;
  for (size_t P = 0; P < Parts.size(); ++P) {
    if (!Parts[P].Arr) continue;
    TBinRead R{Parts[P].Arr, {}};
    for (size_t B = 0; B < 256; ++B)
      R.Off[B] = static_cast<uint32_t>(static_cast<size_t>(Parts[P].SetOf[B]) * Stride[P]);
    Reads.push_back(R);
  }
  const size_t KeyReads = Reads.size();
  const double* W = M.Weights();
  const auto N = static_cast<size_t>(M.Buf().N);
  for (int G : K.GroupsUsed) VH[static_cast<size_t>(G)].resize(H.size());
  // The layer is counted with the weights it was made for.
  if (W != M.LayerSumWeights()) Layer = nullptr;
  const uint8_t* LayerBytes = M.Buf().LayerCases.data();
  bool LayerCounted = false;
  if (Values.empty()) {
    LayerCounted = CountInto(Reads, N, W, H.data(), LayerBytes, Layer);
  } else {
    // With value codes among the reads the bins are the key bins once per combination of
    // codes. A key part over the column of a value part whose set follows from the code's
    // class (a condition on the values' own column) is not counted: the class tells it. The
    // other parts' key bins are counted densely (Dense of them), each mapped to its key bin by
    // ToBin, and each combination of codes adds the folded parts' share of the key bin.
    std::vector<int> FoldedInto(Parts.size(), -1);
    std::vector<std::vector<int>> SetOfClass(Parts.size());
    for (size_t P = 0; P < Parts.size(); ++P)
      for (size_t J = 0; J < Values.size() && Parts[P].Arr && FoldedInto[P] < 0; ++J) {
        if (Values[J].Arr != Parts[P].Arr) continue;
        std::vector<int> Of(Values[J].Classes(), -1);
        bool Follows = true;
        for (size_t B = 0; B < 256 && Follows; ++B) {
          int& Set = Of[Values[J].ClassOf[B]];
          Follows = Set < 0 || Set == Parts[P].SetOf[B];
          Set = Parts[P].SetOf[B];
        }
        if (!Follows) continue;
        for (int& Set : Of) Set = std::max(Set, 0);
        FoldedInto[P] = static_cast<int>(J);
        SetOfClass[P] = std::move(Of);
      }
    std::vector<size_t> DenseStride(Parts.size(), 0);
    size_t Dense = 1;
    for (size_t P = Parts.size(); P-- > 0;) {
      if (!Parts[P].Arr || FoldedInto[P] >= 0) continue;
      DenseStride[P] = Dense;
      Dense *= Parts[P].Sets.size();
    }
    std::vector<TBinRead> Counted;
    for (size_t P = 0; P < Parts.size(); ++P) {
      if (!Parts[P].Arr || FoldedInto[P] >= 0) continue;
      TBinRead R{Parts[P].Arr, {}};
      for (size_t B = 0; B < 256; ++B)
        R.Off[B] = static_cast<uint32_t>(static_cast<size_t>(Parts[P].SetOf[B]) * DenseStride[P]);
      Counted.push_back(R);
    }
    for (const TValuePart& V : Values) {
      TBinRead R{V.Arr, {}};
      const size_t Step = V.Stride / H.size() * Dense;
      for (size_t B = 0; B < 256; ++B) R.Off[B] = static_cast<uint32_t>(V.ClassOf[B] * Step);
      Counted.push_back(R);
    }
    std::vector<size_t> ToBin(Dense, 0);
    for (size_t D = 0; D < Dense; ++D)
      for (size_t P = 0; P < Parts.size(); ++P)
        if (Parts[P].Arr && FoldedInto[P] < 0)
          ToBin[D] += (D / DenseStride[P]) % Parts[P].Sets.size() * Stride[P];
    std::vector<TBinAcc> Full(Dense * ValueBins);
    LayerCounted = CountInto(Counted, N, W, Full.data(), LayerBytes, Layer);
    // Each key bin's count and weight over all codes; each value group's sums over the codes
    // with a value.
    std::vector<uint32_t> Class(Values.size());
    for (size_t V = 0; V < ValueBins; ++V) {
      for (size_t J = 0; J < Values.size(); ++J)
        Class[J] = static_cast<uint32_t>((V * H.size() / Values[J].Stride) % Values[J].Classes());
      size_t Shift = 0;
      for (size_t P = 0; P < Parts.size(); ++P)
        if (FoldedInto[P] >= 0)
          Shift += static_cast<size_t>(SetOfClass[P][Class[static_cast<size_t>(FoldedInto[P])]]) *
                   Stride[P];
      const TBinAcc* Row = &Full[V * Dense];
      for (size_t D = 0; D < Dense; ++D) {
        const TBinAcc& X = Row[D];
        if (X.A() == 0) continue;
        const size_t Bin = ToBin[D] + Shift;
        H[Bin].AW += X.AW;
        for (size_t J = 0; J < Values.size(); ++J) {
          if (Class[J] == 0) continue;
          const double Value = Values[J].Value[Class[J]];
          TValueAcc& Y = VH[static_cast<size_t>(Values[J].Group)][Bin];
          Y.A += static_cast<int64_t>(X.A());
          Y.W += X.W();
          Y.S += Value * X.W();
          Y.Q += Value * Value * X.W();
        }
      }
    }
  }
  // The values of other columns, record by record.
  auto BinOf = [&Reads, KeyReads](size_t I) {
    size_t Bin = 0;
    for (size_t J = 0; J < KeyReads; ++J) Bin += Reads[J].Off[Reads[J].Arr[I]];
    return Bin;
  };
  for (int G : K.GroupsUsed) {
    if (std::any_of(Values.begin(), Values.end(),
                    [G](const TValuePart& V) { return V.Group == G; }))
      continue;
    std::vector<TValueAcc>& V = VH[static_cast<size_t>(G)];
    const TValueGroup& Gr = *Groups[static_cast<size_t>(G)];
    for (size_t I = 0; I < N; ++I) {
      const double X = Gr.Value(I);
      if (X == GimValueNoData) continue;
      TValueAcc& Y = V[BinOf(I)];
      const double Wi = W[I];
      ++Y.A;
      Y.W += Wi;
      Y.S += X * Wi;
      Y.Q += X * X * Wi;
    }
  }
  return LayerCounted;
}

void TTableCalc::SpreadBins(const TPassPlan& PP, const std::vector<TBinAcc>& H,
                            const std::vector<std::vector<TValueAcc>>& VH, TPassSums& Sums) const {
  const TPassKeys& K = PP.K;
  auto KeysOf = [&PP](size_t A, size_t Share) -> std::span<const int> {
    const int* Keys = PP.ShareKeys[A].data();
    return {Keys + PP.ShareOff[A][Share], Keys + PP.ShareOff[A][Share + 1]};
  };
  // The bins in order, so that every accumulator adds its bins in the order of their numbers.
  size_t Bin = 0;
  for (size_t S0 = 0; S0 < PP.Shares[0]; ++S0) {
    const std::span<const int> Met0 = KeysOf(0, S0);
    for (size_t S1 = 0; S1 < PP.Shares[1]; ++S1) {
      const std::span<const int> Met1 = KeysOf(1, S1);
      for (size_t S2 = 0; S2 < PP.Shares[2]; ++S2, ++Bin) {
        bool Any = H[Bin].A() != 0;
        for (int G : K.GroupsUsed) Any = Any || VH[static_cast<size_t>(G)][Bin].A != 0;
        if (!Any) continue;
        const std::span<const int> Met2 = KeysOf(2, S2);
        if (const TBinAcc X = H[Bin]; X.A() != 0) {
          const auto A = static_cast<int64_t>(X.A());
          const double W = X.W();
          for (int L : Met0)
            for (int R : Met1) {
              TAcc* Line = Sums.Acc.Line(static_cast<size_t>(L), static_cast<size_t>(R));
              for (int C : Met2) {
                Line[C].A += A;
                Line[C].W += W;
              }
            }
        }
        for (int G : K.GroupsUsed) {
          const auto Gs = static_cast<size_t>(G);
          const TValueAcc& Y = VH[Gs][Bin];
          if (Y.A == 0) continue;
          for (int L : Met0)
            for (int R : Met1)
              for (int C : Met2) {
                const int Gl = K.GroupKey(0, Gs, L), Gr = K.GroupKey(1, Gs, R),
                          Gc = K.GroupKey(2, Gs, C);
                if (Gl < 0 || Gr < 0 || Gc < 0) continue;
                TValueAcc& Z = Sums.VAcc[Gs].At(static_cast<size_t>(Gl), static_cast<size_t>(Gr),
                                                static_cast<size_t>(Gc));
                Z.A += Y.A;
                Z.W += Y.W;
                Z.S += Y.S;
                Z.Q += Y.Q;
              }
        }
      }
    }
  }
}

void TTableCalc::MatchRecords(const TPassPlan& PP, TPassSums& Sums) const {
  const TPassKeys& K = PP.K;
  const std::vector<TPelKeyMatcher>& Match = PP.Match;
  const std::vector<std::unique_ptr<TValueGroup>>& Groups = FPlan->Groups;
  const size_t NL = K.Count(0), NR = K.Count(1), NC = K.Count(2);
  std::vector<int> ML(NL + 1), MR(NR + 1), MC(NC + 1), VL(NL + 1), VR(NR + 1), VC(NC + 1);
  const double* W = M.Weights();
  const auto N = static_cast<size_t>(M.Buf().N);
  // The keys of a value group among the keys a record meets on axis A.
  auto Keep = [&K](int A, size_t G, const std::vector<int>& Met, int Count, std::vector<int>& Out) {
    int Kept = 0;
    for (int J = 0; J < Count; ++J)
      if (const int L = K.GroupKey(A, G, Met[static_cast<size_t>(J)]); L >= 0)
        Out[static_cast<size_t>(Kept++)] = L;
    return Kept;
  };
  for (size_t I = 0; I < N; ++I) {
    const int nl = Match[0].Match(I, ML.data());
    if (!nl) continue;
    const int nr = Match[1].Match(I, MR.data());
    if (!nr) continue;
    const int nc = Match[2].Match(I, MC.data());
    if (!nc) continue;
    const double Wi = W[I];
    for (int L = 0; L < nl; ++L)
      for (int R = 0; R < nr; ++R) {
        TAcc* Line = Sums.Acc.Line(static_cast<size_t>(ML[static_cast<size_t>(L)]),
                                   static_cast<size_t>(MR[static_cast<size_t>(R)]));
        for (int C = 0; C < nc; ++C) {
          TAcc& X = Line[MC[static_cast<size_t>(C)]];
          ++X.A;
          X.W += Wi;
        }
      }
    for (int G : K.GroupsUsed) {
      const double X = Groups[static_cast<size_t>(G)]->Value(I);
      if (X == GimValueNoData) continue;
      const auto Gs = static_cast<size_t>(G);
      const int vl = Keep(0, Gs, ML, nl, VL), vr = Keep(1, Gs, MR, nr, VR),
                vc = Keep(2, Gs, MC, nc, VC);
      for (int L = 0; L < vl; ++L)
        for (int R = 0; R < vr; ++R) {
          TValueAcc* Line = Sums.VAcc[Gs].Line(static_cast<size_t>(VL[static_cast<size_t>(L)]),
                                               static_cast<size_t>(VR[static_cast<size_t>(R)]));
          for (int C = 0; C < vc; ++C) {
            TValueAcc& V = Line[VC[static_cast<size_t>(C)]];
            ++V.A;
            V.W += Wi;
            V.S += X * Wi;
            V.Q += X * X * Wi;
          }
        }
    }
  }
}

void TTableCalc::ReadOffCells(const TPassPlan& PP, const TPassSums& Sums) {
  const TPassKeys& K = PP.K;
  auto At = [&](const TTrip& T) -> const TAcc& {
    return Sums.Acc.At(static_cast<size_t>(K.Local[0][static_cast<size_t>(T.K[0])]),
                       static_cast<size_t>(K.Local[1][static_cast<size_t>(T.K[1])]),
                       static_cast<size_t>(K.Local[2][static_cast<size_t>(T.K[2])]));
  };
  auto VAt = [&](size_t G, const TTrip& T) -> const TValueAcc& {
    return Sums.VAcc[G].At(static_cast<size_t>(K.GLocal[0][G][static_cast<size_t>(T.K[0])]),
                           static_cast<size_t>(K.GLocal[1][G][static_cast<size_t>(T.K[1])]),
                           static_cast<size_t>(K.GLocal[2][G][static_cast<size_t>(T.K[2])]));
  };
  const double LCount = M.LayerCount[static_cast<size_t>(M.R)];
  const double LSum = M.LayerSum[static_cast<size_t>(M.R)];
  const TAcc* Acc = Sums.Acc.Data();
  // The sums of a cell from the places of its bases (Est: it has an estimate's base).
  auto BaseSums = [&](const std::array<uint32_t, 7>& X, bool Est) {
    const TAcc &RowAll = Acc[X[0]], &Row = Acc[X[1]], &ColAll = Acc[X[2]], &Col = Acc[X[3]],
               &Cases = Acc[X[4]], &Kept = Acc[X[5]];
    TPelCellSums S;
    S.RowBaseAllA = RowAll.A;
    S.RowBaseA = Row.A;
    S.RowBaseW = Row.W;
    S.ColBaseAllA = ColAll.A;
    S.ColBaseA = Col.A;
    S.ColBaseW = Col.W;
    S.CellA = Cases.A;
    S.CellW = Cases.W;
    S.LayerKeptA = Kept.A;
    S.LayerKeptW = Kept.W;
    S.LayerMissA = static_cast<int64_t>(LCount) - S.LayerKeptA;
    S.LayerMissW = S.LayerMissA > 0 ? LSum - S.LayerKeptW : 0;
    if (Est) {
      S.EstA = Acc[X[6]].A;
      S.EstW = Acc[X[6]].W;
    }
    return S;
  };
  // The formula over the sums, and the final value, written into the cell.
  TPelFormula Own;
  auto Compute = [&](size_t At, const TPelCellSums& S, double Count, double Weight,
                     bool HasValues) {
    TPelRes& C = *CellAt[At];
    const int F = FormulaAt[At];
    const TPelFormula& Formula = F >= 0 ? Formulas[static_cast<size_t>(F)] : (Own = C.Formula());
    // Only a summary of values reads whether no value makes its cell undefined.
    C.ComputeFromSums(Formula, S, Count, Weight, HasValues,
                      !Formula.Summary || C.NotDefinedIfNoValue());
    C.FinalValue(Formula);
  };
  for (size_t I = PP.First; I < PP.Last; ++I) {
    const TPlan& P = FPlan->Plans[I];
    TPelCellSums S = BaseSums(PP.Places[I - PP.First], P.HasEst);
    if (P.Group >= 0) {
      const auto G = static_cast<size_t>(P.Group);
      const TValueAcc& Values = VAt(G, P.RowKind ? P.Row : P.Col);
      S.PresentA = Values.A;
      S.PresentW = Values.W;
      S.S = Values.S;
      S.Q = Values.Q;
      S.T = VAt(G, P.RowKind ? P.Col : P.Row).S;
    }
    // The cases the cell's media selections left out for missing data; a selection that sets
    // the bases (TPelMediaSelection::SetsBases) sets them to the cases it narrowed (the formula
    // sets them again for most statistics).
    double Count = 0, Weight = 0;
    for (const TTrip& T : P.Left) {
      Count += static_cast<double>(At(T).A);
      Weight += At(T).W;
    }
    if (P.SetsBases) {
      TPelRes& C = *CellAt[P.At];
      C.Value = 0;
      C.BaseA = static_cast<double>(At(P.Narrowed).A);
      C.BaseW = At(P.Narrowed).W;
    }
    Compute(P.At, S, Count, Weight, P.Group >= 0);
  }
  if (!PP.WithLined) return;
  // The lined cells, each asked for some turns ahead (their results lie together).
  const std::vector<TLinedCell>& Lined = FPlan->Lined;
  constexpr size_t Ahead = 8;
  for (size_t I = 0; I < Lined.size(); ++I) {
    if (I + Ahead < Lined.size()) Prefetch(&CellAt[Lined[I + Ahead].At]->Stat, 3);
    const TLinedCell& L = Lined[I];
    const std::array<uint32_t, 7>&R = PP.LineShares[static_cast<size_t>(L.Line[0])],
                               &C = PP.LineShares[static_cast<size_t>(L.Line[1])];
    std::array<uint32_t, 7> X;
    for (size_t Kind = 0; Kind < 7; ++Kind) X[Kind] = R[Kind] + C[Kind];
    Compute(L.At, BaseSums(X, L.Est), 0, 0, false);
  }
}

TPassPlan TTableCalc::PreparePass(size_t First, size_t Last, bool WithLined) const {
  const TTablePlan& P = *FPlan;
  TPassPlan PP;
  PP.First = First;
  PP.Last = Last;
  PP.WithLined = WithLined && !P.Lined.empty();
  NumberKeys(First, Last, PP.WithLined, PP.K);
  const TPassKeys& K = PP.K;
  // The places of the plans' bases among the pass's accumulators.
  const size_t NR = K.Count(1), NC = K.Count(2);
  auto Place = [&](const TTrip& T) {
    return static_cast<uint32_t>(
        (static_cast<size_t>(K.Local[0][static_cast<size_t>(T.K[0])]) * NR +
         static_cast<size_t>(K.Local[1][static_cast<size_t>(T.K[1])])) *
            NC +
        static_cast<size_t>(K.Local[2][static_cast<size_t>(T.K[2])]));
  };
  PP.Places.reserve(Last - First);
  for (size_t I = First; I < Last; ++I) {
    const TPlan& Pl = P.Plans[I];
    PP.Places.push_back({Place(Pl.RowAll), Place(Pl.Row), Place(Pl.ColAll), Place(Pl.Col),
                         Place(Pl.Cases), Place(Pl.Kept), Pl.HasEst ? Place(Pl.Est) : 0});
  }
  if (PP.WithLined) {
    PP.LineShares.assign(Lines.size(), {});
    for (size_t L = 0; L < Lines.size(); ++L) {
      const TLine& Line = Lines[L];
      std::array<uint32_t, 7>& Share = PP.LineShares[L];
      const bool Est = Classes[static_cast<size_t>(Line.Class)].Est;
      for (size_t Kind = 0; Kind < (Est ? 7 : 6); ++Kind) {
        // A line no planned cell takes has no keys, or keys of no pass.
        const int Key = Line.Keys[Kind];
        if (Key < 0 || K.Local[1 + Line.Side][static_cast<size_t>(Key)] < 0) break;
        const auto Own = static_cast<size_t>(K.Local[1 + Line.Side][static_cast<size_t>(Key)]);
        Share[Kind] = static_cast<uint32_t>(
            Line.Side == 1
                ? Own
                : (static_cast<size_t>(K.Local[0][static_cast<size_t>(LayerKeys[Kind])]) * NR +
                   Own) *
                      NC);
      }
    }
  }
  PP.Match.reserve(3);
  for (int A = 0; A < 3; ++A) PP.Match.emplace_back(P.Keys[A], P.Luts, K.Global[A]);
  // The parts of every axis whose bytes decide the keys a record meets.
  double Bins = 1;
  for (int A = 0; A < 3; ++A) {
    const size_t Before = PP.Parts.size();
    PP.Match[static_cast<size_t>(A)].ByByte(PP.Parts);
    for (size_t I = Before; I < PP.Parts.size(); ++I)
      Bins *= static_cast<double>(PP.Parts[I].Sets.size());
    PP.PartFirst[A + 1] = PP.Parts.size();
  }
  // Counting into bins pays for clearing and scanning every bin: it is taken only when they
  // are not many more than the records (a small survey with wide axes matches its records key
  // by key instead).
  const auto N = static_cast<double>(M.Buf().N);
  const double BinsWorthIt = std::max(65536.0, 2.0 * N);
  // Matching record by record needs the matchers' tables.
  auto ByRecords = [&PP] {
    PP.ByBins = false;
    for (TPelKeyMatcher& Match : PP.Match) Match.PrepareMatching();
  };
  if (Bins > static_cast<double>(M.MaxCombinations) || Bins > BinsWorthIt) {
    ByRecords();
    return PP;
  }
  PP.ByBins = true;
  PP.Bins = static_cast<size_t>(Bins);
  PP.Stride.resize(PP.Parts.size());
  size_t S = 1;
  for (size_t I = PP.Parts.size(); I-- > 0;) {
    PP.Stride[I] = S;
    S *= PP.Parts[I].Sets.size();
  }
  // The keys of each share of each axis: those whose every literal passes. An axis whose
  // lists would pass a budget (a wide axis of many conditions on arrays of their own) is
  // matched record by record instead.
  constexpr size_t MaxShareKeys = size_t(1) << 20;
  for (size_t A = 0; A < 3; ++A) {
    const TPelKeyMatcher& Match = PP.Match[A];
    const size_t First = PP.PartFirst[A], Last = PP.PartFirst[A + 1];
    for (size_t P = First; P < Last; ++P) PP.Shares[A] *= PP.Parts[P].Sets.size();
    std::vector<int> Hits(static_cast<size_t>(Match.Count()), 0);
    std::vector<const std::vector<int>*> SetOf(Last - First);
    std::vector<uint32_t>& Off = PP.ShareOff[A];
    std::vector<int>& Keys = PP.ShareKeys[A];
    Off.reserve(PP.Shares[A] + 1);
    Off.push_back(0);
    for (size_t Share = 0; Share < PP.Shares[A]; ++Share) {
      Keys.insert(Keys.end(), Match.Always().begin(), Match.Always().end());
      for (size_t P = Last, Rest = Share; P-- > First;) {
        const size_t Sets = PP.Parts[P].Sets.size();
        SetOf[P - First] = &PP.Parts[P].Sets[Rest % Sets];
        Rest /= Sets;
        for (int Key : *SetOf[P - First])
          if (++Hits[static_cast<size_t>(Key)] == Match.Literals(Key)) Keys.push_back(Key);
      }
      for (const std::vector<int>* Set : SetOf)
        for (int Key : *Set) Hits[static_cast<size_t>(Key)] = 0;
      if (Keys.size() > MaxShareKeys) {
        ByRecords();
        return PP;
      }
      Off.push_back(static_cast<uint32_t>(Keys.size()));
    }
  }
  // The value groups of columns of codes whose codes the bins can take in too.
  for (int G : K.GroupsUsed) {
    const TValueGroup& Gr = *P.Groups[static_cast<size_t>(G)];
    if (!Gr.Bytes) continue;
    TValuePart V;
    V.Group = G;
    V.Arr = Gr.Bytes;
    // A class for each code with a value that some record has.
    for (size_t B = 0; B < 256; ++B)
      if (Gr.ByteValue[B] != GimValueNoData && Gr.SharedCodes->Present[B]) {
        V.ClassOf[B] = static_cast<uint32_t>(V.Value.size());
        V.Value.push_back(Gr.ByteValue[B]);
      }
    const double All = Bins * static_cast<double>(PP.ValueBins * V.Classes());
    if (All > static_cast<double>(M.MaxCombinations) || All > BinsWorthIt) continue;
    V.Stride = S * PP.ValueBins;
    PP.ValueBins *= V.Classes();
    PP.Values.push_back(V);
  }
  return PP;
}

void TTableCalc::Pass(TPassPlan& PP) {
  const auto Start = std::chrono::steady_clock::now();
  const TPassKeys& K = PP.K;
  const std::vector<std::unique_ptr<TValueGroup>>& Groups = FPlan->Groups;
  TPassSums Sums;
  Sums.Acc.Size(K.Count(0), K.Count(1), K.Count(2));
  Sums.VAcc.resize(Groups.size());
  for (int G : K.GroupsUsed) {
    const auto Gs = static_cast<size_t>(G);
    Sums.VAcc[Gs].Size(static_cast<size_t>(K.GCount[0][Gs]), static_cast<size_t>(K.GCount[1][Gs]),
                       static_cast<size_t>(K.GCount[2][Gs]));
  }
  // The layer's records and weight, when the layer step left them to the table, are counted
  // by the first pass that counts into bins, else in a walk of their own.
  TPelLayerSum Layer;
  bool LayerCounted = false;
  if (PP.ByBins) {
    std::vector<TBinAcc> H(PP.Bins);
    std::vector<std::vector<TValueAcc>> VH(Groups.size());
    LayerCounted = CountIntoBins(PP, H, VH, M.LayerSumDue ? &Layer : nullptr);
    SpreadBins(PP, H, VH, Sums);
  } else {
    MatchRecords(PP, Sums);
  }
  M.PassSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  M.FinishLayerSum(LayerCounted ? &Layer : nullptr);
  ReadOffCells(PP, Sums);
}

}  // namespace

void TPelResManager::CalculateTable(std::span<TPelRes* const> Cells) {
  TTableCalc Calc(*this);
  Calc.Run(Cells);
}

}  // namespace quin
