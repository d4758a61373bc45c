// Helpers over calculated pivot tables: every combination of the items of a table's layer, the
// result element of a class that a cell carries, and the rows and cells by their labels.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/pelpar.h"
#include "analysis/pelres.h"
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
