/*
 * Implements the chart element of a report, which is a child of a table element. It stores which
 * direction holds the series, along with two lists of data addresses: one for the table's columns
 * and one for its rows. It reads and writes these in the definition language and chooses the table
 * lines the chart draws. SelectLines builds the table's cells when there are none and takes the
 * first result cell as a reference. It then lets MatchLines choose the columns and rows whose
 * coordinates best match the address lists, and keeps only lines that cross a real value.
 */
#include "reports/pelchart.h"

#include <algorithm>

#include "analysis/pelres.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "reports/peltable.h"
#include "surveykit/gimreading.h"
#include "surveykit/gimstat.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelRepElemChart, TPelRepElem)

namespace {}  // namespace

// The names given to the two lists here are the block names ReadBody looks for when it reads each
// list.
TPelRepElemChart::TPelRepElemChart(TPelRepElem* ATable, TPelSurvey* ASurvey)
    : TPelRepElem(ATable, ASurvey),
      ColChartDataInfo(std::make_unique<TPelChartDataInfoList>("colChartDataInfo")),
      RowChartDataInfo(std::make_unique<TPelChartDataInfoList>("rowChartDataInfo")) {}

// The result is null when the parent is missing or is not a table. RelinkDataInfos then does
// nothing, and SelectLines reports no content.
TPelRepElemTable* TPelRepElemChart::GetTable() const { return As<TPelRepElemTable>(ParentElem()); }

std::string TPelRepElemChart::GetKindCaption() const {
  return TranslateLiteral("<PLK>Wykres<ENU>Chart");
}

std::string TPelRepElemChart::GetKindName(bool Short) const {
  return Short ? TranslateLiteral("<PLK>W<ENU>C") : TranslateLiteral("<PLK>Wykres<ENU>Chart");
}

std::string TPelRepElemChart::GetFullCaption() const {
  const TPelRepElem* T = ParentElem();
  const TPelRepElem* A = T ? T->ParentElem() : nullptr;
  // The grandparent is the element above the table; when it exists, its caption prefixes the
  // chart's own caption.
  return A ? A->GetCaption() + " - " + GetCaption() : GetCaption();
}

void TPelRepElemChart::WriteKeys(TStream& Stream, int& Indent) const {
  TPelRepElem::WriteKeys(Stream, Indent);
  // Any SeriesIn value other than 1 is written as rows, which ReadBody reads back as 0.
  WriteKeyIdentifier(Stream, Indent, "seriesIn", "", SeriesIn == 1 ? "columns" : "rows");
  ColChartDataInfo->WriteToStream(Stream, Indent);
  RowChartDataInfo->WriteToStream(Stream, Indent);
  if (!Template.empty()) WriteObjectText(Stream, Indent, Template);
}

void TPelRepElemChart::ReadBody(TRixScanner& Scanner, bool& Stale) {
  TGimBlockReader R;
  R.Key = [this](TRixScanner& S) {
    // Element keys are tried first; a selection key is skipped whole, statement and all.
    if (ReadElemKey(S)) return true;
    if (S.AcceptIdentifier("selection")) {
      S.SkipStatement(true);
      return true;
    }
    std::string Value;
    TOrvTextPos At;
    if (ReadIdentifierAt(S, "seriesIn", Value, At)) {
      if (Value == "rows")
        SeriesIn = 0;
      else if (Value == "columns")
        SeriesIn = 1;
      else
        S.AddMsgAt(TRixMsgError_UnknownKey, At);
      return true;
    }
    // A read result other than NoMatch means the key was already consumed, so it is not offered
    // again to ReadObjectText.
    if (S.LastReadResult() != TRixReadResult::NoMatch) return true;
    return ReadObjectText(S, Template);
  };
  R.Block = [this](TRixScanner& S, const TOrvTextPos&) {
    // Each block name is tried against both lists, and the first list that matches reads the
    // block.
    for (TPelChartDataInfoList* L : {ColChartDataInfo.get(), RowChartDataInfo.get()})
      if (S.ReadDefComplexStart(L->BlockName)) {
        L->ReadFromScanner(Survey, S);
        return true;
      }
    return false;
  };
  R.Read(Scanner);
  // Relinking happens only after the whole body is read, so every read address is tied to the
  // table's current parameters.
  RelinkDataInfos();
}

void TPelRepElemChart::RelinkDataInfos() {
  const TPelRepElemTable* T = GetTable();
  if (!T) return;
  // Each list is relinked against the axis of its own direction: columns against ColParams, rows
  // against RowParams.
  for (const auto& [List, Axis] : {std::pair{ColChartDataInfo.get(), T->ColParams.get()},
                                   std::pair{RowChartDataInfo.get(), T->RowParams.get()}})
    for (int I = 0; I < List->Count(); ++I) PelRelinkDataInfo(*List->GetItem(I), *Axis);
}

// ---- Line selection

bool TPelRepElemChart::HasContent() {
  std::vector<TPelChartLine> Cols, Rows;
  return SelectLines(Cols, Rows);
}

// Lines are scanned from From, the reference cell's index in this direction, so lines before the
// first result cell are never chosen. Each line scores the largest N of any address that matches
// it, and only lines with the top score are kept, each with the address that gave the score. For
// example, scores -1, 2, 2, 1 keep the second and third lines.
std::vector<TPelChartLine> TPelRepElemChart::MatchLines(TPelRepElemTable& T, bool Cols, int RefA,
                                                        int RefB) {
  TPelChartDataInfoList& Infos = Cols ? *ColChartDataInfo : *RowChartDataInfo;
  const int Count = Cols ? T.VisibleColCount() : T.VisibleRowCount();
  const int From = Cols ? RefA : RefB;
  std::vector<TPelChartLine> Sel;
  // The reference line's cell at each line, and its coordinates in this direction.
  auto CellOf = [&](int K) {
    // Columns are read along the reference row RefB, and rows along the reference column RefA.
    return As<TPelRes>(Cols ? T.GetCellObject(K, RefB) : T.GetCellObject(RefA, K));
  };
  auto Coords = [&](TPelRes* C) -> const TPelResElemList& {
    return Cols ? C->ColElems : C->RowElems;
  };
  if (Infos.Empty()) {
    // With no addresses, every line from the reference on is taken, paired with no address.
    for (int K = From; K < Count; ++K) Sel.push_back({K, nullptr});
    return Sel;
  }
  // Clamping at 0 gives empty vectors when From lies beyond Count, instead of a negative size.
  const int Lines = std::max(Count - From, 0);
  std::vector<int> Best(static_cast<size_t>(Lines), -1);
  std::vector<TPelChartDataInfo*> By(static_cast<size_t>(Lines), nullptr);
  auto Note = [&](int K, int N, TPelChartDataInfo* D) {
    const size_t I = static_cast<size_t>(K - From);
    // The comparison is strictly greater, so on equal scores the first address to reach the score
    // keeps the line.
    if (N > Best[I]) {
      Best[I] = N;
      By[I] = D;
    }
  };
  bool Any = false;
  for (int K = From; K < Count; ++K)
    if (TPelRes* C = CellOf(K))
      for (int D = 0; D < Infos.Count(); ++D) {
        int N = 0;
        if (Infos.GetItem(D)->MatchesElems(Coords(C), N, false)) {
          Note(K, N, Infos.GetItem(D));
          Any = true;
        }
      }
  if (!Any) {
    // Loosely: the positions the addresses' elements map to on the line where some address
    // maps most, then every line compared at those positions.
    int MapLine = -1, MapCount = -1;
    for (int K = From; K < Count; ++K)
      if (TPelRes* C = CellOf(K))
        for (int D = 0; D < Infos.Count(); ++D) {
          std::vector<int> P;
          int N = 0;
          if (Infos.GetItem(D)->MapElemPositions(Coords(C), P, N) && N > MapCount) {
            MapCount = N;
            MapLine = K;
          }
        }
    if (MapLine >= 0)
      for (int D = 0; D < Infos.Count(); ++D) {
        std::vector<int> P;
        int N = 0;
        // Only addresses that map on MapLine take part. Each of them scores the lines that match
        // at its mapped positions.
        if (!Infos.GetItem(D)->MapElemPositions(Coords(CellOf(MapLine)), P, N)) continue;
        for (int K = From; K < Count; ++K)
          if (TPelRes* C = CellOf(K); C && Infos.GetItem(D)->MatchesElemsAt(Coords(C), P, N))
            Note(K, N, Infos.GetItem(D));
      }
  }
  // Top stays -1 when no line was noted, and then the loop below selects nothing.
  const int Top = Best.empty() ? -1 : *std::max_element(Best.begin(), Best.end());
  for (int K = From; K < Count && Top >= 0; ++K)
    if (Best[static_cast<size_t>(K - From)] == Top)
      Sel.push_back({K, By[static_cast<size_t>(K - From)]});
  return Sel;
}

bool TPelRepElemChart::SelectLines(std::vector<TPelChartLine>& ColSel,
                                   std::vector<TPelChartLine>& RowSel) {
  ColSel.clear();
  RowSel.clear();
  TPelRepElemTable* T = GetTable();
  if (!T) return false;
  auto HasCells = [&] {
    for (int C = 1; C < T->ColCount; ++C)
      for (int R = 1; R < T->RowCount; ++R)
        if (T->CellAt(C, R)) return true;
    return false;
  };
  // Cells are built only when CellAt finds no cell at any column and row from 1 up. Because of
  // this, HasContent can build the table's cells.
  if (!HasCells()) T->BuildTableCells(true);
  int RefA = 1, RefB = 1;
  // The reference starts at (1, 1) and is handed to FindFirstCellOfClass to locate the first
  // result cell.
  T->FindFirstCellOfClass(TPelRes::StaticClass(), RefA, RefB);
  ColSel = MatchLines(*T, true, RefA, RefB);
  RowSel = MatchLines(*T, false, RefA, RefB);
  auto Real = [&](int A, int B) {
    const TPelRes* C = As<TPelRes>(T->GetCellObject(A, B));
    return C && IsRealValue(T->GetCellValue(A, B));
  };
  // Rows are filtered against the full column selection first, and columns are then filtered
  // against the rows that remain. A line survives only if it crosses a result cell holding a real
  // value.
  std::erase_if(RowSel, [&](const TPelChartLine& R) {
    return std::none_of(ColSel.begin(), ColSel.end(),
                        [&](const TPelChartLine& C) { return Real(C.Line, R.Line); });
  });
  std::erase_if(ColSel, [&](const TPelChartLine& C) {
    return std::none_of(RowSel.begin(), RowSel.end(),
                        [&](const TPelChartLine& R) { return Real(C.Line, R.Line); });
  });
  return !ColSel.empty() || !RowSel.empty();
}

void RegisterChartElemKind() {
  // Chart elements are registered as children of tables only, which GetTable's cast expects.
  RegisterRepElemKind({"chart", &TPelRepElemTable::StaticClass(),
                       [](TPelRepElem* Parent, TPelSurvey* Survey) -> std::unique_ptr<TPelRepElem> {
                         return New<TPelRepElemChart>(Parent, Survey);
                       }});
}

}  // namespace quin
