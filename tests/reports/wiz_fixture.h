// Helpers of the template tests: the kinds a template list offers, what a template's parameter
// list holds, and new analyses built from templates.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/pelgroup.h"
#include "analysis/pelpar.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparstats.h"
#include "analysis/pelsurvey.h"
#include "base/orvmessages.h"
#include "deflang/rixscanner.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "reports/pelwiz.h"
#include "surveykit/gimstat.h"
#include "surveykit/gimweights.h"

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

// A target group read from an expression (without messages).
inline std::unique_ptr<TPelSubPar> GroupOfExpr(TPelSurvey& S, const std::string& Expr) {
  TOrvMsgList Msgs{0, 0};
  auto Sc = New<TRixScanner>(Expr, &Msgs);
  Sc->NextToken();
  auto G = New<TPelGroup>(&S, nullptr);
  G->ParseExpr(*Sc, &S);
  EXPECT_EQ(Msgs.Count(), 0) << Expr;
  return G;
}

// New analyses of a survey built from the templates its list offers: a template asked for is
// based on the survey's first data basis and weighting, its parameters are chosen, and the
// analysis it builds is added to a report.
class TTemplateAnalysis {
 public:
  TTemplateAnalysis(TPelSurvey& S, TPelWizList& L) : TemplateSurvey(S), Templates(L), Rep(&S) {}

  TPelSurvey& TemplateSurvey;
  TPelWizList& Templates;
  TPelRep Rep;
  TPelRepElemAnalysis* A = nullptr;  // the analysis built last

  TPelWiz& Wiz(int Kind) {
    TPelWiz* W = Templates.FindKind(Kind);
    if (!W) throw std::runtime_error("kind not offered");
    W->BasedOn = TemplateSurvey.DataBasedOnList->GetItem(0);
    W->Weight = TemplateSurvey.Weights->GetItem(0);
    return *W;
  }
  // The body of W's parameter of class T read from Body ("def subpar ... end; end;").
  template <class T>
  void Choose(TPelWiz& W, const std::string& Body) {
    TOrvMsgList Msgs{0, 0};
    auto Sc = New<TRixScanner>(Body, &Msgs);
    Sc->NextToken();
    T* P = FindPar<T>(*W.ParList);
    ASSERT_NE(P, nullptr) << T::StaticClass().Name;
    P->ReadBody(*Sc, &TemplateSurvey);
    EXPECT_EQ(Msgs.Count(), 0) << Body;
  }
  // A target group of Expr added to W's target groups parameter N.
  void AddGroup(TPelWiz& W, int N, const std::string& Expr) {
    FindPar<TPelParGroups>(*W.ParList, N)->AddSubPar(GroupOfExpr(TemplateSurvey, Expr));
  }
  TPelRepElemAnalysis& Build(TPelWiz& W) {
    W.ParList->SyncAll();
    A = static_cast<TPelRepElemAnalysis*>(
        Rep.Root()->AddChild(New<TPelRepElemAnalysis>(Rep.Root(), &TemplateSurvey)));
    A->FillFromWiz(W);
    return *A;
  }
  TPelRepElemTable& Table(int Index = 0) { return *As<TPelRepElemTable>(A->Child(Index)); }
};

}  // namespace quin::test
