// Helpers of the template tests: the kinds a template list offers, and what a template's
// parameter list holds.
#pragma once

#include <string>
#include <vector>

#include "analysis/pelpar.h"
#include "analysis/pelparstats.h"
#include "reports/pelwiz.h"
#include "surveykit/gimstat.h"

namespace quin::test {

inline std::vector<int> Kinds(const TPelWizList& L) {
  std::vector<int> K;
  for (int I = 0; I < L.Count(); ++I) K.push_back(L.GetItem(I)->Kind());
  return K;
}

inline std::vector<std::string> ParClasses(const TPelParList& L) {
  std::vector<std::string> C;
  for (int I = 0; I < L.Count(); ++I) C.push_back(L.GetItem(I)->ClassName());
  return C;
}

// The N-th parameter of class T (derived classes too); null when none.
template <class T>
T* FindPar(const TPelParList& L, int N = 0) {
  return static_cast<T*>(L.FindByClass(T::StaticClass(), true, N));
}

// The identifiers of the statistics and the margins ("C" columns, "R" rows); "none" without a
// statistics parameter.
inline std::string StatIDs(const TPelParList& L) {
  const auto* P = FindPar<TPelParStats>(L);
  if (!P) return "none";
  std::string S;
  for (int I = 0; I < P->Stats.Count(); ++I) S += (I ? "," : "") + P->Stats.GetItem(I)->ID();
  return S + " margins " + (P->ColMargins ? "C" : "") + (P->RowMargins ? "R" : "");
}

}  // namespace quin::test
