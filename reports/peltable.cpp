/*
 * Keeps the pivot table's per-cell grids, recycles its result cells, fills its axes and maps
 * visible positions to grid lines. Every grid is a flat column-major vector indexed by Ix, and
 * accessors check both InGrid and the vector's size, so any other position yields empty text, 0,
 * null, false or -1. AllocateGrid sizes the grids after FreeCellObjects has moved the owned result
 * cells into FKeptCells. SpareCell turns cells into spares, which MakeCell and MakeRef rebuild in
 * their own memory. BuildVisible derives the visible lines lazily from the sort permutations and
 * hidden flags, and the cache lasts until InvalidateVisible.
 */
#include "reports/peltable.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <typeinfo>

#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelsortparams.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "reports/pelrepanalysis.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelRepElemTable, TPelRepElem)

namespace {

// TextAt returns a reference, so positions outside the grid need a string that outlives the call.
const std::string kNoText;

}  // namespace

TPelRepElemTable::TPelRepElemTable(TPelRepElem* AAnalysis, TPelSurvey* ASurvey)
    : TPelRepElem(AAnalysis, ASurvey),
      ColParams(std::make_unique<TPelParList>(ASurvey, false)),
      RowParams(std::make_unique<TPelParList>(ASurvey, false)),
      LayerParams(std::make_unique<TPelParList>(ASurvey, false)),
      ParSelections(std::make_unique<TPelParSelections>()),
      SortParams(std::make_unique<TPelTableSortParams>()) {
  Number = 1;
}

TPelRepElemTable::~TPelRepElemTable() {
  // Nothing is kept for a next build.
  for (size_t I = 0; I < FObjects.size(); ++I)
    if (FOwned[I]) delete FObjects[I];
  FLayerElems.clear();
}

// ---- Grids

const std::string& TPelRepElemTable::TextAt(int C, int R) const {
  // Both checks matter: between a change of ColCount or RowCount and AllocateGrid the vectors keep
  // their old size. In a 3 x 4 grid with RowCount raised to 10, Ix(2, 9) = 29 lies past the 12
  // entries, so the read yields the empty text.
  return InGrid(C, R) && Ix(C, R) < FTexts.size() ? FTexts[Ix(C, R)] : kNoText;
}

void TPelRepElemTable::SetTextAt(int C, int R, std::string Text) {
  if (InGrid(C, R) && Ix(C, R) < FTexts.size()) FTexts[Ix(C, R)] = std::move(Text);
}

double TPelRepElemTable::ValueAt(int C, int R) const {
  return InGrid(C, R) && Ix(C, R) < FValues.size() ? FValues[Ix(C, R)] : 0.0;
}

void TPelRepElemTable::SetValueAt(int C, int R, double Value) {
  if (InGrid(C, R) && Ix(C, R) < FValues.size()) FValues[Ix(C, R)] = Value;
}

TOrvObject* TPelRepElemTable::ObjectAt(int C, int R) const {
  return InGrid(C, R) && Ix(C, R) < FObjects.size() ? FObjects[Ix(C, R)] : nullptr;
}

TPelRes* TPelRepElemTable::CellAt(int C, int R) const { return As<TPelRes>(ObjectAt(C, R)); }

TPelResElem* TPelRepElemTable::ElemAt(int C, int R) const {
  return As<TPelResElem>(ObjectAt(C, R));
}

bool TPelRepElemTable::OwnedAt(int C, int R) const {
  return InGrid(C, R) && Ix(C, R) < FOwned.size() && FOwned[Ix(C, R)];
}

void TPelRepElemTable::SetMergeRight(int C, int R, bool Value) {
  if (InGrid(C, R) && Ix(C, R) < FMergeRight.size()) FMergeRight[Ix(C, R)] = Value;
}

void TPelRepElemTable::SetMergeDown(int C, int R, bool Value) {
  if (InGrid(C, R) && Ix(C, R) < FMergeDown.size()) FMergeDown[Ix(C, R)] = Value;
}

int TPelRepElemTable::HeaderPosAt(int C, int R) const {
  return InGrid(C, R) && Ix(C, R) < FHeaderPos.size() ? FHeaderPos[Ix(C, R)] : -1;
}

// Only the vector size is checked, not InGrid. An owned object is deleted and its place left null
// and unowned, so no later free touches it again.
void TPelRepElemTable::ClearCellObject(int C, int R) {
  const size_t I = Ix(C, R);
  if (I >= FObjects.size()) return;
  if (FOwned[I]) delete FObjects[I];
  FObjects[I] = nullptr;
  FOwned[I] = 0;
}

void TPelRepElemTable::AllocateGrid(bool ResetValues) {
  // FreeCellObjects runs first, while FGridCols and FGridRows still describe the old grid, so the
  // kept cells are recorded with the size they were laid out in.
  FreeCellObjects();
  const size_t N = static_cast<size_t>(ColCount) * static_cast<size_t>(RowCount);
  // Values survive a rebuild without reset only where the grid keeps its shape; a grid of
  // another size starts from zeros.
  if (ResetValues || FValues.size() != N) FValues.assign(N, 0.0);
  // Texts of a grid of the same size are emptied in place: the headers made again have the
  // room of theirs from the build before.
  if (FTexts.size() == N)
    for (std::string& Text : FTexts) Text.clear();
  else
    FTexts.assign(N, std::string());
  FObjects.assign(N, nullptr);
  FOwned.assign(N, 0);
  FMergeRight.assign(N, 0);
  FMergeDown.assign(N, 0);
  FHeaderPos.assign(N, -1);
  FDirect.assign(N, 0);
  FGridCols = ColCount;
  FGridRows = RowCount;
  // Without reset, resize keeps the hidden flags of lines that still exist and adds shown ones for
  // new lines.
  if (ResetValues) {
    ColHidden.assign(static_cast<size_t>(ColCount), 0);
    RowHidden.assign(static_cast<size_t>(RowCount), 0);
  } else {
    ColHidden.resize(static_cast<size_t>(ColCount), 0);
    RowHidden.resize(static_cast<size_t>(RowCount), 0);
  }
  // Both permutations are reset to the new counts with their sort keys kept, and the visible
  // positions are rebuilt on their next use.
  SortParams->ResetOrder(/*Reset1=*/true, /*Reset2=*/true, /*ClearKeys=*/false, RowCount, ColCount);
  InvalidateVisible();
}

void TPelRepElemTable::FreeCells() {
  FreeCellObjects();
  FLayerElems.clear();
}

void TPelRepElemTable::FreeCellObjects() {
  // typeid makes only objects of exactly TPelRes count as cells; owned objects of any other class,
  // derived ones included, are deleted below.
  auto IsCell = [](const TOrvObject* Obj) { return Obj && typeid(*Obj) == typeid(TPelRes); };
  bool AnyCell = false;
  for (size_t I = 0; I < FObjects.size() && !AnyCell; ++I)
    AnyCell = FOwned[I] && IsCell(FObjects[I]);
  // The cells are kept by position (the ones an unfinished build left unused give way);
  // without room for them they are freed. A grid without cells leaves the kept ones as they
  // are: the build after it finds them.
  bool Keep = AnyCell;
  // Earlier kept cells are freed before the vector is sized to the old grid. If that sizing throws
  // bad_alloc, every owned object is deleted instead of kept.
  if (AnyCell) {
    FKeptCells.clear();
    try {
      FKeptCells.resize(FObjects.size());
      FKeptCols = FGridCols;
      FKeptRows = FGridRows;
    } catch (const std::bad_alloc&) {
      Keep = false;
    }
  }
  for (size_t I = 0; I < FObjects.size(); ++I) {
    TOrvObject* Obj = FObjects[I];
    if (FOwned[I] && Keep && IsCell(Obj))
      FKeptCells[I].reset(static_cast<TPelRes*>(Obj));
    else if (FOwned[I])
      delete Obj;
    FObjects[I] = nullptr;
    FOwned[I] = 0;
  }
}

// If push_back throws, Cell still owns the cell and frees it on return.
void TPelRepElemTable::SpareCell(std::unique_ptr<TPelRes> Cell) {
  try {
    Cell->ReleaseRefs(FSpareRefs);
    FSpareCells.push_back(std::move(Cell));
  } catch (const std::bad_alloc&) {
    // Without room the cell is freed, not kept.
  }
}

// Zeroing the kept size means no build can take these positions as cells to renew in place.
void TPelRepElemTable::SpareKeptCells() {
  for (auto& Cell : FKeptCells)
    if (Cell) SpareCell(std::move(Cell));
  FKeptCells.clear();
  FKeptCols = FKeptRows = 0;
}

// Spares are taken from the back. The spare's element list hands its buffer to Room before the
// destructor runs, so the buffer survives. The new cell is then built by placement new in the same
// memory and takes the buffer back.
std::unique_ptr<TPelRes> TPelRepElemTable::MakeCell(const TGimWeight* Weight,
                                                    TPelDataBasedOn* BasedOn) {
  if (FSpareCells.empty()) return std::make_unique<TPelRes>(Survey, Weight, BasedOn);
  TPelRes* P = FSpareCells.back().release();
  FSpareCells.pop_back();
  // The new cell takes the room the spare's list of all elements grew to (a cell of more
  // elements than a list holds inside it would allocate it again).
  TPelResElemList Room(false);
  Room.TakeRoom(P->AllElems);
  P->~TPelRes();
  auto* Cell = new (P) TPelRes(Survey, Weight, BasedOn);
  Cell->AllElems.TakeRoom(Room);
  return std::unique_ptr<TPelRes>(Cell);
}

// Same reuse as MakeCell without a buffer: the last spare reference is destroyed and built again
// in place for E.
std::unique_ptr<TPelResElem> TPelRepElemTable::MakeRef(TPelResElem* E) {
  if (FSpareRefs.empty()) return std::make_unique<TPelResElemRef>(E);
  TPelResElemRef* P = FSpareRefs.back().release();
  FSpareRefs.pop_back();
  P->~TPelResElemRef();
  return std::unique_ptr<TPelResElem>(new (P) TPelResElemRef(E));
}

// ---- Axes

void TPelRepElemTable::AddPar(TPelParList& Axis, TPelPar* Par, bool WithAxes) {
  // Null or empty parameters are never added. With WithAxes and an extra-axis count of 2, the axis
  // gets Par, then its axis parameters 1 and 2 in that order. A null from CreateAxisPar is
  // skipped.
  if (!Par || Par->IsEmpty()) return;
  Axis.Add(Par);
  if (!WithAxes) return;
  const int Extra = Par->GetExtraAxisCount();
  for (int I = 1; I <= Extra; ++I)
    if (TPelPar* A = Par->CreateAxisPar(I)) Axis.Add(A);
}

void TPelRepElemTable::AddColPar(TPelPar* Par, bool WithAxes) { AddPar(*ColParams, Par, WithAxes); }
void TPelRepElemTable::AddRowPar(TPelPar* Par, bool WithAxes) { AddPar(*RowParams, Par, WithAxes); }
void TPelRepElemTable::AddLayerPar(TPelPar* Par, bool WithAxes) {
  AddPar(*LayerParams, Par, WithAxes);
}

// Null when the parent is not an analysis; StatsPar then gives null too.
TPelRepElemAnalysis* TPelRepElemTable::Analysis() const {
  return As<TPelRepElemAnalysis>(ParentElem());
}

TPelParStats* TPelRepElemTable::StatsPar() const {
  const TPelRepElemAnalysis* A = Analysis();
  return A ? As<TPelParStats>(A->Parameters->FindByClass(TPelParStats::StaticClass(), false))
           : nullptr;
}

bool TPelRepElemTable::UsesDays() const {
  for (int I = 0; I < LayerParams->Count(); ++I) {
    TPelPar* P = LayerParams->GetItem(I);
    if (P->UsesDays(ParSelections->GetSelected(P))) return true;
  }
  for (const TPelParList* Axis : {ColParams.get(), RowParams.get()})
    for (int I = 0; I < Axis->Count(); ++I)
      if (Axis->GetItem(I)->UsesDays(-1)) return true;
  return false;
}

// Header column 1 is the first after the coordinate column. With FRowLevelCols {2, 3}, columns 1-2
// give level 0, columns 3-5 give level 1, and 0 or 6 give -1.
int TPelRepElemTable::RowLevelOfCol(int C) const {
  int Last = 0;
  for (size_t L = 0; L < FRowLevelCols.size(); ++L) {
    Last += FRowLevelCols[L];
    if (C >= 1 && C <= Last) return static_cast<int>(L);
  }
  return -1;
}

int TPelRepElemTable::ColLevelOfRow(int R) const {
  int Last = 0;
  for (size_t L = 0; L < FColLevelRows.size(); ++L) {
    Last += FColLevelRows[L];
    if (R >= 1 && R <= Last) return static_cast<int>(L);
  }
  return -1;
}

// ---- Visible positions

void TPelRepElemTable::BuildVisible() const {
  if (FVisibleValid) return;
  auto Walk = [](const std::vector<int>& Perm, const std::vector<uint8_t>& Hidden, int Count,
                 std::vector<int>& Out) {
    Out.clear();
    const bool UsePerm = static_cast<int>(Perm.size()) == Count;
    for (int K = 0; K < Count; ++K) {
      const int G = UsePerm ? Perm[static_cast<size_t>(K)] : K;
      if (G < 0 || G >= Count) continue;
      if (static_cast<size_t>(G) < Hidden.size() && Hidden[static_cast<size_t>(G)]) continue;
      Out.push_back(G);
    }
  };
  Walk(SortParams->Perm2, ColHidden, ColCount, FVisCols);
  Walk(SortParams->Perm1, RowHidden, RowCount, FVisRows);
  FVisibleValid = true;
}

// GridCol and GridRow give -1 past the visible lines, and InGrid turns that into the empty
// defaults.
TOrvObject* TPelRepElemTable::GetCellObject(int A, int B) const {
  return ObjectAt(GridCol(A), GridRow(B));
}

double TPelRepElemTable::GetCellValue(int A, int B) const {
  return ValueAt(GridCol(A), GridRow(B));
}

void TPelRepElemTable::SetCellValue(int A, int B, double Value) {
  SetValueAt(GridCol(A), GridRow(B), Value);
}

void TPelRepElemTable::SetCellText(int A, int B, std::string Text) {
  SetTextAt(GridCol(A), GridRow(B), std::move(Text));
}

// The grid takes the new value. A result cell's Value is set only while GetDisplayText runs and is
// then restored, so the cell object keeps its own figure while the grid text shows the new one.
void TPelRepElemTable::StoreCellResult(int A, int B, double Value) {
  const int C = GridCol(A), R = GridRow(B);
  if (!InGrid(C, R)) return;
  SetValueAt(C, R, Value);
  if (TPelRes* Cell = CellAt(C, R)) {
    const double Old = Cell->Value;
    Cell->Value = Value;
    std::string Text;
    double Shown = Value;
    Cell->GetDisplayText(Text, Shown);
    Cell->Value = Old;
    SetTextAt(C, R, std::move(Text));
  }
}

bool TPelRepElemTable::IsMerged(bool Down, int A, int B) const {
  // Along: the visible line that continues into the next; Across: the line it lies on.
  const int Along = Down ? B : A, Across = Down ? A : B;
  // The last visible line has no next one, hence the upper bound: with 6 visible rows B runs from
  // 1 to 4.
  if (Along < 1 || Along > (Down ? VisibleRowCount() : VisibleColCount()) - 2) return false;
  auto Grid = [&](bool Rows, int V) { return Rows ? GridRow(V) : GridCol(V); };
  const int Line = Grid(!Down, Across);
  if (Line < 0) return false;
  // Sorting can put the next visible line before this one in the grid, so the range runs from the
  // lower grid line to the higher. Visible rows on grid rows 7 and 4 need the mark on grid rows 4,
  // 5 and 6 of the crossing line, hidden ones included.
  const int G1 = Grid(Down, Along), G2 = Grid(Down, Along + 1);
  for (int G = std::min(G1, G2); G < std::max(G1, G2); ++G)
    if (!(Down ? MergeDownAt(Line, G) : MergeRightAt(G, Line))) return false;
  return true;
}

TPelRepElemTable::TVisibleMerges TPelRepElemTable::VisibleMerges() const {
  TVisibleMerges M;
  M.Cols = VisibleColCount();
  M.Rows = VisibleRowCount();
  M.Flags.assign(static_cast<size_t>(M.Cols) * static_cast<size_t>(M.Rows), 0);
  auto Mark = [&M](int A, int B, uint8_t Bit) {
    M.Flags[static_cast<size_t>(A) * static_cast<size_t>(M.Rows) + static_cast<size_t>(B)] |= Bit;
  };
  // As IsMerged: a visible line from 1 to the last but one continues into the next where every
  // grid line from its own to the next one's carries the span mark (hidden lines between them
  // too), the grid lines between two neighbours found once for all crossing lines.
  for (int A = 1; A <= M.Cols - 2; ++A) {
    // Right merges are tested on every visible row, row 0 included. In debug builds the asserts
    // hold each batch answer to IsMerged.
    const int G1 = std::min(GridCol(A), GridCol(A + 1)), G2 = std::max(GridCol(A), GridCol(A + 1));
    for (int B = 0; B < M.Rows; ++B) {
      const int Line = GridRow(B);
      bool All = true;
      for (int G = G1; G < G2 && All; ++G) All = MergeRightAt(G, Line);
      if (All) {
        Mark(A, B, TVisibleMerges::kRight);
        Mark(A + 1, B, TVisibleMerges::kCovered);
      }
      assert(All == IsMergedRight(A, B));
    }
  }
  for (int B = 1; B <= M.Rows - 2; ++B) {
    const int G1 = std::min(GridRow(B), GridRow(B + 1)), G2 = std::max(GridRow(B), GridRow(B + 1));
    for (int A = 0; A < M.Cols; ++A) {
      const int Line = GridCol(A);
      bool All = true;
      for (int G = G1; G < G2 && All; ++G) All = MergeDownAt(Line, G);
      if (All) {
        Mark(A, B, TVisibleMerges::kDown);
        Mark(A, B + 1, TVisibleMerges::kCovered);
      }
      assert(All == IsMergedDown(A, B));
    }
  }
  return M;
}

void TPelRepElemTable::FindFirstCellOfClass(const ClassInfo& Class, int& A, int& B) const {
  const int Cols = VisibleColCount(), Rows = VisibleRowCount();
  // Positions start at 1, so the coordinate column and row are never searched, and IsExactly
  // passes over derived classes.
  for (int I = 1; I < Cols; ++I)
    for (int J = 1; J < Rows; ++J)
      if (const TOrvObject* O = GetCellObject(I, J); O && O->IsExactly(Class)) {
        A = I;
        B = J;
        return;
      }
  A = 1;
  B = 1;
}

bool TPelRepElemTable::IsLimitCell(int A, int B) const {
  const TPelRes* Cell = As<TPelRes>(GetCellObject(A, B));
  return Cell && Cell->AcceptsLimit();
}

// ---- Element texts

std::string TPelRepElemTable::GetKindCaption() const {
  return TranslateLiteral("<PLK>Tabela<ENU>Table");
}

std::string TPelRepElemTable::GetKindName(bool Short) const {
  return Short ? TranslateLiteral("<PLK>T<ENU>T") : TranslateLiteral("<PLK>Tabela<ENU>Table");
}

std::string TPelRepElemTable::GetFullCaption() const {
  const TPelRepElem* A = ParentElem();
  // With a parent captioned "Q1" and the own caption "Total", the result is "Q1 - Total"; without
  // a parent, only the own caption.
  return A ? A->GetCaption() + " - " + GetCaption() : GetCaption();
}

// ---- Element kind

void RegisterTableElemKind() {
  // The kind pairs the keyword "table" with the analysis class as parent and with a factory that
  // builds a table under the given parent and survey.
  RegisterRepElemKind({"table", &TPelRepElemAnalysis::StaticClass(),
                       [](TPelRepElem* Parent, TPelSurvey* Survey) -> std::unique_ptr<TPelRepElem> {
                         return New<TPelRepElemTable>(Parent, Survey);
                       }});
}

}  // namespace quin
