// Helpers over calculated pivot tables: every combination of the items of a table's layer, what
// a reader sees of the cells (to compare two calculations), the result element of a class that
// a cell carries, and the rows and cells by their labels.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/pelpar.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "base/guid.h"
#include "base/langmanager.h"
#include "base/orvclasses.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "surveykit/gimstat.h"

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

// Every field of every result cell of T, as CellsSnapshot and to the last field: each cell's
// results, flags, statistic, weighting and data basis, its answers to the questions by class,
// its texts and number formats, and each of its elements (a reference exactly as its
// constructor makes one, with its target's class, item and parameter's place among the
// analysis's parameters), and for every header and layer element the cell it answers for.
// Tables read from separate reports of one survey compare equal.
inline std::string CellFields(TPelRepElemTable& T) {
  std::string S = CellsSnapshot(T);
  const TPelParList* Pars = T.Analysis() ? T.Analysis()->Parameters.get() : nullptr;
  auto Hex = [](double X) { return DoubleToHexText("", X) + ","; };
  auto Flag = [](bool B) { return B ? '1' : '0'; };
  auto Where = [&](const TPelResCell* Cell) {
    for (int C = 0; C < T.ColCount; ++C)
      for (int R = 0; R < T.RowCount; ++R)
        if (Cell && T.CellAt(C, R) == Cell) return std::to_string(C) + "," + std::to_string(R);
    return std::string(Cell ? "elsewhere" : "none");
  };
  auto Elem = [&](const TPelResElem* E) {
    const TPelResElem* Target = TPelResElem::ResolveRef(E);
    std::string D = std::string(E->ClassName()) + ":" + Target->ClassName() + "#" +
                    std::to_string(Target->GetItemIndex()) + "@" +
                    std::to_string(Pars ? Pars->IndexOf(Target->GetPar()) : -2);
    if (const auto* Ref = As<TPelResElemRef>(E))
      D += {Flag(Ref->Par == Target->GetPar()),
            Flag(Ref->ItemIndex == Target->GetItemIndex()),
            Flag(Ref->Survey == Target->Survey),
            Flag(Ref->Res == nullptr),
            Flag(!Ref->Calculated),
            Flag(!Ref->Group),
            Flag(Ref->Selected.empty() && Ref->Missing.empty()),
            Flag(Ref->SubParGUID == TGUID{})};
    return D + ";";
  };
  auto Positions = [](const TPelResElemList& L, const TPelResElemList& All) {
    std::string D = "[";
    for (int I = 0; I < L.Count(); ++I) D += std::to_string(All.IndexOf(L.GetItem(I))) + " ";
    return D + "]";
  };
  for (int C = 0; C < T.ColCount; ++C)
    for (int R = 0; R < T.RowCount; ++R) {
      S += "\n" + std::to_string(C) + "," + std::to_string(R) + ":" + T.TextAt(C, R) + "|" +
           Hex(T.ValueAt(C, R));
      if (const TPelResElem* E = T.ElemAt(C, R)) S += "header " + Elem(E) + Where(E->Res);
      TPelRes* Cell = T.CellAt(C, R);
      if (!Cell) continue;
      for (double X :
           {Cell->Value, Cell->Variance, Cell->BaseA, Cell->BaseW, Cell->LayerW, Cell->ColBaseW,
            Cell->RowBaseW, Cell->CellW, Cell->LayerA, Cell->ColBaseA, Cell->RowBaseA, Cell->CellA})
        S += Hex(X);
      S += {Flag(Cell->NoData),
            Flag(Cell->Empty),
            Flag(Cell->NotDefined),
            Flag(Cell->BaseDiff),
            Flag(Cell->OwnsStat),
            Flag(Cell->Manager != nullptr),
            Flag(Cell->InTotalRow()),
            Flag(Cell->InTotalCol()),
            Flag(Cell->HasStatElem()),
            Flag(Cell->IsBaseCell()),
            Flag(Cell->ShowsBase()),
            Flag(Cell->StatsPar() != nullptr),
            Flag(Cell->NotDefinedIfNoValue()),
            Flag(Cell->Survey == T.Survey),
            Flag(Cell->Weight == (Pars ? Pars->Weight : nullptr)),
            Flag(Cell->BasedOn == (Pars ? Pars->BasedOn : nullptr))};
      S += " kind " + std::to_string(Cell->BaseKind) + " mark " + std::to_string(Cell->SigMark) +
           " stat " + (Cell->Stat ? Cell->Stat->ClassName() : "none") + " summary " +
           (Cell->SummaryElem() ? Elem(Cell->SummaryElem()) : "none") + " elems ";
      for (int I = 0; I < Cell->AllElems.Count(); ++I) S += Elem(Cell->AllElems.GetItem(I));
      S += Positions(Cell->ColElems, Cell->AllElems) + Positions(Cell->RowElems, Cell->AllElems) +
           Positions(Cell->LayerElems, Cell->AllElems) + " classes ";
      Cell->ForEachElem([&](TPelResElem* E, const ClassInfo& Class) {
        S += std::string(Class.Name) + "#" + std::to_string(E->GetItemIndex()) + " ";
      });
      for (const ClassInfo* Class : {&TPelResStat::StaticClass(), &TPelResVarVal::StaticClass(),
                                     &TPelResMargins::StaticClass(), &TPelResBase::StaticClass(),
                                     &TPelResElem::StaticClass()}) {
        const TPelResElem* Found = Cell->FindElem(*Class);
        S += std::string(Class->Name) + "=" + (Found ? Elem(Found) : "none") +
             std::to_string(Cell->CountElems(*Class)) + " ";
      }
      std::string Text;
      double Value = 0;
      Cell->GetDisplayText(Text, Value);
      std::string Mask;
      Cell->GetNumberFormat(CurrentLangManager().FormatSettings, Mask);
      S += "text " + Text + "|" + Hex(Value) + Mask + "|" + Cell->WorkbookNumberFormat();
    }
  for (const auto& E : T.LayerElems())
    if (E) S += "\nlayer " + Elem(E.get()) + Where(E->Res);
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
