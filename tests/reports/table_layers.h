// Helpers over calculated pivot tables: every combination of the items of a table's layer, what
// a reader sees of the cells (to compare two calculations), the result element of a class that
// a cell carries, and the rows and cells by their labels.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/pelpar.h"
#include "analysis/pelres.h"
#include "base/orvclasses.h"
#include "reports/peltable.h"

namespace quin::test {

// Calls F once for every combination of the items of T's layer parameters, each selected and
// the table calculated; Where names the combination.
template <class Fn>
void ForEachLayerCalculated(TPelRepElemTable& T, Fn&& F) {
  std::vector<TPelPar*> Pars;
  std::vector<int> Counts;
  for (int I = 0; I < T.LayerParams->Count(); ++I) {
    Pars.push_back(T.LayerParams->GetItem(I));
    Counts.push_back(std::max(Pars.back()->GetItemCount(), 1));
  }
  std::vector<int> At(Pars.size(), 0);
  for (;;) {
    std::string Where;
    for (size_t I = 0; I < Pars.size(); ++I) {
      T.ParSelections->SetSelected(Pars[I], At[I]);
      Where += std::string(Pars[I]->ClassName()) + "#" + std::to_string(At[I]) + " ";
    }
    T.Calculate();
    F(Where);
    size_t I = 0;
    while (I < At.size() && ++At[I] == Counts[I]) At[I++] = 0;
    if (I == At.size()) return;
  }
}

// The texts of the visible grid, row by row, cells joined by "|".
inline std::string VisibleTexts(const TPelRepElemTable& T) {
  std::string S;
  for (int B = 0; B < T.VisibleRowCount(); ++B) {
    for (int A = 0; A < T.VisibleColCount(); ++A) {
      if (A) S += "|";
      S += T.GetCellText(A, B);
    }
    S += "\n";
  }
  return S;
}

// Everything a reader of the table sees of its cells: the texts, the HTML, and each grid
// value and cell's value, bases and flags to the last bit.
inline std::string CellsSnapshot(const TPelRepElemTable& T) {
  std::string S = VisibleTexts(T) + T.RenderHtmlText();
  for (int C = 0; C < T.ColCount; ++C)
    for (int R = 0; R < T.RowCount; ++R) {
      S += DoubleToHexText("", T.ValueAt(C, R)) + ";";
      if (const TPelRes* Cell = T.CellAt(C, R))
        S += DoubleToHexText("", Cell->Value) + "/" + DoubleToHexText("", Cell->BaseA) + "/" +
             DoubleToHexText("", Cell->BaseW) + "/" + std::to_string(Cell->BaseKind) +
             std::to_string(Cell->NoData) + std::to_string(Cell->NotDefined) +
             std::to_string(Cell->AllElems.Count()) + ";";
    }
  return S;
}

// The cell's element of class T (header elements looked through); null when none.
template <class T>
const T* ElemOf(const TPelRes& Cell) {
  return As<T>(Cell.AllElems.FindByClass(T::StaticClass()));
}

// A data line of T without cells (a question's title line).
inline bool RowWithoutCells(const TPelRepElemTable& T, int R) {
  for (int C = T.FirstDataCol; C < T.ColCount; ++C)
    if (T.CellAt(C, R)) return false;
  return true;
}

// The data rows' labels in header column C, in the order shown.
inline std::vector<std::string> RowLabels(const TPelRepElemTable& T, int C = 1) {
  std::vector<std::string> Labels;
  for (int B = T.FirstDataRow; B < T.VisibleRowCount(); ++B) {
    const int R = T.GridRow(B);
    if (!T.TextAt(C, R).empty()) Labels.push_back(T.TextAt(C, R));
  }
  return Labels;
}

// The parts of S between the separators Sep (one part when there is none).
inline std::vector<std::string> Split(const std::string& S, const std::string& Sep) {
  std::vector<std::string> Parts;
  size_t From = 0;
  for (size_t At; (At = S.find(Sep, From)) != std::string::npos; From = At + Sep.size())
    Parts.push_back(S.substr(From, At - From));
  Parts.push_back(S.substr(From));
  return Parts;
}

// The data cell of the table's row labelled Row and column labelled Col (the last header
// line); null when there is none.
inline const TPelRes* CellAt(const TPelRepElemTable& T, const std::string& Row,
                             const std::string& Col) {
  for (int R = T.FirstDataRow; R < T.RowCount; ++R)
    if (T.TextAt(T.FirstDataCol - 1, R) == Row)
      for (int C = T.FirstDataCol; C < T.ColCount; ++C)
        if (T.TextAt(C, T.FirstDataRow - 1) == Col) return T.CellAt(C, R);
  return nullptr;
}

}  // namespace quin::test
