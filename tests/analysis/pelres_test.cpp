// The cell computation checked against sums written out plainly over the fixture's columns:
// every statistic kind, bases, missing answers with and without their exclusion, layers,
// total lines, overlapping and multiple responses, grid questions, significance marks and
// the texts a cell shows.
#include "analysis/pelres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <random>

#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "base/orvstats.h"
#include "calc_fixture.h"
#include "surveykit/gimwaves.h"

namespace quin {
namespace {

using namespace quin::test;
using TPred = std::function<bool(int)>;

class Calc : public testing::Test {
 protected:
  TEnglishSession English;
  TOpened<> Opened{CalcSurveyBytes()};
  TPelSurvey& S = *Opened.Survey;
  TCalcData D;
  TCalcTable T{S};

  // Plain predicates over the columns.
  TPred Edu(double Lo, double Hi) const {
    return [=, this](int I) { return D.Edu[I] != M && D.Edu[I] >= Lo && D.Edu[I] <= Hi; };
  }
  TPred Reg(double C) const {
    return [=, this](int I) { return D.Reg[I] == C; };
  }
  static TPred All() {
    return [](int) { return true; };
  }
  double W(const TPred& P) const {
    double S = 0;
    for (int I = 0; I < D.N(); ++I)
      if (P(I)) S += D.W[I];
    return S;
  }
  double A(const TPred& P) const {
    double S = 0;
    for (int I = 0; I < D.N(); ++I) S += P(I);
    return S;
  }
  static TPred And(const TPred& X, const TPred& Y) {
    return [=](int I) { return X(I) && Y(I); };
  }

  // Rows: low, mid, high, lowMid; columns: north, south.
  std::vector<TPred> RowPreds() const { return {Edu(1, 1), Edu(2, 2), Edu(3, 3), Edu(1, 2)}; }
  std::vector<TPred> ColPreds() const { return {Reg(1), Reg(2)}; }
  void EduByReg() {
    for (const char* R : {"low", "mid", "high", "lowMid"}) T.Rows.push_back({T.Resp("edu", R)});
    for (const char* C : {"north", "south"}) T.Cols.push_back({T.Resp("reg", C)});
  }
};

// The expected value of a distribution kind from the cell's plain sums.
double Expected(const std::string& Kind, double Wrc, double Arc, double Wr, double Wc,
                double Wall) {
  if (Kind == "cntW") return Wrc;
  if (Kind == "cntA") return Arc;
  if (Kind == "pctLayer") return Wrc / Wall;
  if (Kind == "pctRow") return Wrc / Wr;
  if (Kind == "pctCol") return Wrc / Wc;
  if (Kind == "est") return Wrc / Wall * 1000;
  return Wall * Wrc * 100 / (Wr * Wc);  // index
}

TEST_F(Calc, DistributionKindsAreTheirPlainFormulas) {
  EduByReg();
  for (const char* Kind : {"cntW", "cntA", "pctLayer", "pctRow", "pctCol", "est", "index"}) {
    SCOPED_TRACE(Kind);
    T.Build(T.Stat(Kind));
    T.CalculateEach();
    for (int R = 0; R < 4; ++R)
      for (int C = 0; C < 2; ++C) {
        const TPred Rp = RowPreds()[R], Cp = ColPreds()[C], Rc = And(Rp, Cp);
        const TPelRes& Cell = T.At(R, C);
        EXPECT_NEAR(Cell.Value, Expected(Kind, W(Rc), A(Rc), W(Rp), W(Cp), W(All())), 1e-12);
        EXPECT_FALSE(Cell.BaseDiff);
        if (std::string(Kind) == "pctCol") {
          EXPECT_EQ(Cell.BaseW, W(Cp));
          EXPECT_EQ(Cell.BaseA, A(Cp));
        }
        if (std::string(Kind).starts_with("cnt")) {
          EXPECT_EQ(Cell.BaseA, GimValueEmpty);
          EXPECT_EQ(Cell.BaseW, GimValueEmpty);
        }
      }
  }
}

TEST_F(Calc, ExcludedMissingAnswersLeaveBasesAndCellsAndMarkTheDifference) {
  EduByReg();
  T.SPar->ExcludeSysMis = true;
  const TPred Valid = [this](int I) { return D.Edu[I] != M && D.Reg[I] != M; };
  for (const char* Kind : {"pctCol", "pctRow", "pctLayer", "index", "cntW"}) {
    SCOPED_TRACE(Kind);
    T.Build(T.Stat(Kind));
    T.CalculateEach();
    for (int R = 0; R < 4; ++R)
      for (int C = 0; C < 2; ++C) {
        const TPred Rp = And(RowPreds()[R], Valid), Cp = And(ColPreds()[C], Valid);
        const TPelRes& Cell = T.At(R, C);
        EXPECT_NEAR(Cell.Value,
                    Expected(Kind, W(And(Rp, Cp)), A(And(Rp, Cp)), W(Rp), W(Cp), W(Valid)), 1e-12);
        // Both regions hold a respondent without education; every row holds one without a
        // region (record 4, low education) only for "low" and "lowMid".
        const std::string K = Kind;
        if (K == "pctCol" || K == "pctLayer" || K == "index") {
          EXPECT_TRUE(Cell.BaseDiff);
        }
        if (K == "pctRow") {
          EXPECT_EQ(Cell.BaseDiff, R == 0 || R == 3);
        }
      }
  }
}

TEST_F(Calc, LayerTotalLinesAndOverlappingMultipleResponses) {
  // Layer: media A; rows: the media (a respondent in several), a total row; columns: the
  // regions and a total column.
  T.Layer = {T.Resp("media", "a")};
  for (const char* R : {"a", "b", "c"}) T.Rows.push_back({T.Resp("media", R)});
  T.Rows.push_back({T.Margins()});
  T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}, {T.Margins()}};
  T.Build(T.Stat("pctCol"));
  T.CalculateEach();
  const auto Media = [](const std::vector<double>& Col) {
    return TPred([&Col](int I) { return Col[I] == 1; });
  };
  const TPred L = Media(D.M1);
  const std::vector<TPred> Rows{Media(D.M1), Media(D.M2), Media(D.M3)};
  const std::vector<TPred> Cols{Reg(1), Reg(2), All()};
  for (int C = 0; C < 3; ++C) {
    const TPred Cp = And(L, Cols[C]);
    for (int R = 0; R < 3; ++R)
      EXPECT_NEAR(T.At(R, C).Value, W(And(Cp, Rows[R])) / W(Cp), 1e-12) << R << "," << C;
    // The total row shows the column's actual base.
    EXPECT_EQ(T.At(3, C).Value, A(Cp));
    EXPECT_TRUE(T.At(3, C).IsBaseCell());
  }
}

// Plain weighted moments of age over P.
struct TMoments {
  double W = 0, S = 0, Q = 0, A = 0;
};

TEST_F(Calc, SummaryKindsAreWeightedMomentsOfTheNumericResponse) {
  // Rows: an education and the age; columns: the regions. The column kinds count over the
  // cell's column base, which holds the education and the region.
  for (const char* R : {"low", "mid", "high"})
    T.Rows.push_back({T.Resp("edu", R), T.Resp("age", "years")});
  T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
  const auto Moments = [this](const TPred& P) {
    TMoments Mo;
    for (int I = 0; I < D.N(); ++I)
      if (P(I) && D.Age[I] != M) {
        Mo.W += D.W[I];
        Mo.A += 1;
        Mo.S += D.Age[I] * D.W[I];
        Mo.Q += D.Age[I] * D.Age[I] * D.W[I];
      }
    return Mo;
  };
  for (const char* Kind : {"meanCol", "varCol", "stdDevCol", "sumCol", "shareRow"}) {
    SCOPED_TRACE(Kind);
    T.Build(T.Stat(Kind));
    T.CalculateEach();
    for (int R = 0; R < 3; ++R)
      for (int C = 0; C < 2; ++C) {
        const TPred Rp = RowPreds()[R];
        const TMoments Mo = Moments(And(Rp, ColPreds()[C]));
        const double Var = std::max(0.0, (Mo.Q - Mo.S * Mo.S / Mo.W) / (Mo.W - 1));
        const std::string K = Kind;
        double Want = K == "meanCol"     ? Mo.S / Mo.W
                      : K == "varCol"    ? Var
                      : K == "stdDevCol" ? std::sqrt(Var)
                      : K == "sumCol"    ? Mo.S
                                         : Mo.S / Moments(Rp).S;
        const TPelRes& Cell = T.At(R, C);
        if (Mo.W < 1 + 1e-8 && K != "meanCol") {
          EXPECT_TRUE(Cell.NoData);
          continue;
        }
        EXPECT_NEAR(Cell.Value, Want, 1e-9 * std::max(1.0, std::fabs(Want)));
        EXPECT_EQ(Cell.BaseW, Mo.W);
        EXPECT_EQ(Cell.BaseA, Mo.A);
        if (Mo.W >= 1 + 1e-8) {
          EXPECT_NEAR(Cell.Variance, Var, 1e-9 * std::max(1.0, Var));
        }
      }
  }
}

TEST_F(Calc, AMeanOverHalfARespondentHasAValueButNoVariance) {
  // Middle education, south, media A not read: record 8 alone, weight 0.5.
  T.Layer = {T.Resp("media", "b")};
  T.Rows = {{T.Resp("edu", "mid"), T.Resp("age", "years")}};
  T.Cols = {{T.Resp("reg", "south")}};
  TPelResElem* NotA = T.Own(std::make_unique<TPelResVarValCode>(
      &S, false, 0.0, S.Data->FindQuestion("media", false)->Responses->FindByID("a"), nullptr,
      S.Data->FindQuestion("media", false), 0, T.QPar.get()));
  T.Layer.push_back(NotA);
  T.Build(T.Stat("meanCol"));
  T.CalculateEach();
  const TPelRes& Cell = T.At(0, 0);
  EXPECT_EQ(Cell.BaseW, 0.5);
  EXPECT_EQ(Cell.Value, 55);
  EXPECT_EQ(Cell.Variance, GimValueNoData);
}

TEST_F(Calc, GridQuestionCellsCountTheCombinedResponse) {
  // Rows: item x rated 1, item y rated 2; columns: the regions.
  T.Rows = {{T.Grid(0, "x"), T.Grid(1, "r1")}, {T.Grid(0, "y"), T.Grid(1, "r2")}};
  T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
  T.Build(T.Stat("pctCol"));
  T.CalculateEach();
  const std::vector<TPred> Rows{[this](int I) { return D.GX[I] == 1; },
                                [this](int I) { return D.GY[I] == 2; }};
  for (int R = 0; R < 2; ++R)
    for (int C = 0; C < 2; ++C)
      EXPECT_NEAR(T.At(R, C).Value, W(And(Rows[R], ColPreds()[C])) / W(ColPreds()[C]), 1e-12);
}

TEST_F(Calc, BaseRowsWavesAndCellsWithoutStatistic) {
  S.Waves->MinSelCount = 2;
  TGimWave* W2 = S.Waves->GetItem(1);
  TPelResElem* OneWave =
      T.Own(std::make_unique<TPelResWaves>(&S, std::vector<TGimWave*>{W2}, 0, T.QPar.get()));
  T.Rows = {{T.Resp("edu", "low"), T.Base(1)},
            {T.Resp("edu", "low"), T.Base(2)},
            {T.Resp("edu", "low"), T.Base(3)},
            {T.Resp("edu", "low"), OneWave}};
  T.Cols = {{T.Resp("reg", "south")}};
  T.Build(T.Stat("pctRow"));
  T.CalculateEach();
  const TPred Low = Edu(1, 1);
  EXPECT_EQ(T.At(0, 0).Value, A(Low));
  EXPECT_EQ(T.At(1, 0).Value, W(Low));
  EXPECT_NEAR(T.At(2, 0).Value, W(And(Low, Reg(2))) / W(Low), 1e-12);
  EXPECT_TRUE(T.At(3, 0).NotDefined);
  EXPECT_EQ(T.At(3, 0).Value, GimValueNotDefined);
  // Without a statistic element a cell outside total lines cannot be computed.
  T.Rows = {{T.Resp("edu", "low")}};
  T.Build(nullptr);
  T.CalculateEach();
  EXPECT_EQ(T.At(0, 0).Value, GimValueNotDefined);
}

TEST_F(Calc, EmptyRowsTotalColumnsAndRoundedVariances) {
  // A row nobody is in shows "--" for a row percent; the total column shows the row's base.
  T.Rows = {{T.Group("edu = low and edu = mid")}, {T.Resp("edu", "mid")}};
  T.Cols = {{T.Resp("reg", "north")}, {T.Margins()}};
  T.Build(T.Stat("pctRow"));
  T.CalculateEach();
  std::string Text;
  double V = 0;
  T.At(0, 0).GetDisplayText(Text, V);
  EXPECT_EQ(Text, "--");
  EXPECT_EQ(T.At(1, 1).Value, A(Edu(2, 2)));
  EXPECT_TRUE(T.At(1, 1).IsBaseCell());
  EXPECT_TRUE(T.At(1, 1).InTotalCol());
  EXPECT_FALSE(T.At(1, 1).InTotalRow() || T.At(0, 0).InTotalCol());
  // A copy answers the same of its elements.
  auto Copy = CopyOf(T.At(1, 1));
  EXPECT_TRUE(Copy->InTotalCol());
  EXPECT_FALSE(Copy->InTotalRow());
  EXPECT_TRUE(Copy->IsBaseCell());
  EXPECT_TRUE(Copy->HasStatElem());
  ASSERT_NE(Copy->StatsPar(), nullptr);
  EXPECT_EQ(Copy->StatsPar(), T.At(1, 1).StatsPar());
  // A variance below 0 from rounding is 0.
  EXPECT_EQ(PelVariance(1.0, 0.3, 3.0), 0.0);
  EXPECT_DOUBLE_EQ(PelVariance(6.0, 14.0, 3.0), 1.0);
}

TEST_F(Calc, AnOwnedMeanIsClonedByACopyAndFreedWhenReplaced) {
  T.Rows = {{T.Resp("edu", "low"), T.Resp("age", "years")}};
  T.Cols = {{T.Resp("reg", "south")}};
  T.Build(T.Stat("pctCol"));
  TPelRes& Cell = T.At(0, 0);
  Cell.UseMeanForNumericResponse();
  ASSERT_TRUE(Cell.OwnsStat);
  EXPECT_TRUE(Cell.Stat->Is<TGimStatMeanCol>());
  Cell.UseMeanForNumericResponse();  // a mean stays; nothing leaks
  auto Copy = CopyOf(Cell);
  EXPECT_TRUE(Copy->OwnsStat);
  EXPECT_NE(Copy->Stat, Cell.Stat);
  EXPECT_EQ(Copy->AllElems.Count(), Cell.AllElems.Count());
  for (int I = 0; I < Copy->AllElems.Count(); ++I) {
    EXPECT_NE(Copy->AllElems.GetItem(I), Cell.AllElems.GetItem(I));
    EXPECT_EQ(Copy->AllElems.GetElem(I), Cell.AllElems.GetElem(I));
  }
  T.Cells.clear();  // the source goes first; the copy still computes
  TPelResManager Mgr(&S, S.DataBasedOnList->GetItem(0));
  Copy->Calculate(&Mgr);
  EXPECT_TRUE(IsRealValue(Copy->Value));
}

TEST_F(Calc, PercentMarksFollowTheZTestOfTheCellCount) {
  EduByReg();
  T.SPar->SigPct = true;
  T.SPar->SigLevel = 0.9;
  T.Build(T.Stat("cntW"));
  T.CalculateEach();
  T.TestSignificance();
  double Lo = 0, Hi = 0;
  NormalConfidenceBounds(Lo, Hi, 0.1);
  int Marked = 0;
  for (int R = 0; R < 4; ++R)
    for (int C = 0; C < 2; ++C) {
      const double Tt = W(All()), r = W(RowPreds()[R]), c = W(ColPreds()[C]);
      const double n = W(And(RowPreds()[R], ColPreds()[C]));
      const double E = r * c / Tt, Z = (n - E) / std::sqrt((1 - r / Tt) * E * (1 - c / Tt));
      const int Want = Z >= Hi ? 1 : Z <= Lo ? -1 : 0;
      EXPECT_EQ(T.At(R, C).SigMark, Want) << R << "," << C;
      Marked += Want != 0;
    }
  EXPECT_GT(Marked, 0);
}

TEST_F(Calc, MeanMarksCompareWithTheReferenceCellOfTheColumn) {
  for (const char* R : {"low", "mid", "high", "lowMid"})
    T.Rows.push_back({T.Resp("edu", R), T.Resp("age", "years")});
  T.Cols = {{T.Resp("media", "c")}, {T.Resp("media", "b")}};
  T.SPar->SigMeans = true;
  T.SPar->SigLevel = 0.99;
  T.Build(T.Stat("meanCol"));
  T.CalculateEach();
  const auto Mark = [](const TPelRes& X, const TPelRes& Ref) {
    if (X.Variance < 1e-6 || Ref.Variance < 1e-6 || X.BaseA < 1.000001 || Ref.BaseA < 1.000001)
      return 0;
    const double P =
        TwoSampleTestPValue(0.99, X.Value, X.Variance, X.BaseA, Ref.Value, Ref.Variance, Ref.BaseA);
    return P < 0.99 ? (X.Value >= Ref.Value ? 1 : -1) : 0;
  };
  // Against the previous row.
  T.TestSignificance();
  for (int C = 0; C < 2; ++C) {
    EXPECT_EQ(T.At(0, C).SigMark, 0);
    for (int R = 1; R < 4; ++R) EXPECT_EQ(T.At(R, C).SigMark, Mark(T.At(R, C), T.At(R - 1, C)));
  }
  // Against the fourth row; the fourth itself has no mark.
  T.SPar->SigMeansNOn = true;
  T.SPar->SigMeansNPos = 4;
  T.TestSignificance();
  int Marked = 0;
  for (int C = 0; C < 2; ++C)
    for (int R = 0; R < 4; ++R) {
      EXPECT_EQ(T.At(R, C).SigMark, R == 3 ? 0 : Mark(T.At(R, C), T.At(3, C)));
      Marked += T.At(R, C).SigMark != 0;
    }
  EXPECT_GT(Marked, 0);
  // A position below 1 names no cell.
  T.SPar->SigMeansNPos = 0;
  T.TestSignificance();
  for (int R = 0; R < 4; ++R) EXPECT_EQ(T.At(R, 0).SigMark, 0);
}

TEST_F(Calc, EqualMeansWithoutVarianceGetNoMark) {
  TPelRes X(&S, nullptr, nullptr), Y(&S, nullptr, nullptr);
  T.SPar->SigMeans = true;
  TPelResElem* St = T.Stat("meanCol");
  for (TPelRes* C : {&X, &Y}) {
    C->AddLayerElem(std::make_unique<TPelResElemRef>(St));
    C->Value = 3;
    C->Variance = 0;
    C->BaseA = C->BaseW = 1;
  }
  X.TestSignificance(0, 1, [&](int, int B, int StepRow, int) {
    return StepRow == -1 && B == 1 ? TPelNeighbour{&Y, 0, 0} : TPelNeighbour{};
  });
  EXPECT_EQ(X.SigMark, 0);
}

TEST_F(Calc, TextsMasksAndNumericValues) {
  T.Rows = {{T.Resp("edu", "low")}, {T.Resp("edu", "low"), T.Base(3)}};
  T.Cols = {{T.Resp("reg", "north")}, {T.Margins()}};
  T.Build(T.Stat("pctRow"));
  TPelRes& Cell = T.At(0, 0);
  Cell.Value = 0.256;
  std::string Text;
  double V = 0;
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "25.6");
  T.SPar->ShowPctSign = 1;
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "25.6%");
  // A text asked for again follows what it is made of: the decimals, the value, the session's
  // separators.
  T.SPar->DecPlacesPct = 2;
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "25.60%");
  Cell.Value = 0.5;
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "50.00%");
  English.Manager->FormatSettings.DecimalSeparator = ',';
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "50,00%");
  English.Manager->FormatSettings.DecimalSeparator = '.';
  T.SPar->DecPlacesPct = 1;
  Cell.Value = 0.256;
  Cell.FormatValueText(1, false, 0.256, false, Text);
  EXPECT_EQ(Text, "0.256");
  Cell.GetNumericValue(V);
  EXPECT_DOUBLE_EQ(V, 25.6);
  EXPECT_EQ(Cell.WorkbookNumberFormat(), "0.0%");
  // The record-set base row shows the nick; the total column shows the base with separators.
  TPelRes& Recset = T.At(1, 0);
  Recset.Value = 12;
  Recset.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "Resp");
  // A record-set cell with no data keeps "--", never "--%".
  Recset.Value = GimValueNoData;
  Recset.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "--");
  TPelRes& Total = T.At(0, 1);
  Total.Value = 12345;
  Total.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "12,345");
  EXPECT_EQ(Total.WorkbookNumberFormat(), "#,##0");
  // Flags before values.
  Cell.NoData = true;
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "--");
  Cell.GetNumericValue(V);
  EXPECT_EQ(V, 0);
  Cell.NoData = false;
  Cell.Empty = true;
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "");
  Cell.Empty = false;
  Cell.Value = std::nan("");
  Cell.GetDisplayText(Text, V);
  EXPECT_EQ(Text, "!DEF");
  // A Polish session's mask on screen, an invariant one in the workbook.
  TFormatSettings Pl;
  Pl.DecimalSeparator = ',';
  Pl.ThousandSeparator = ' ';
  std::string Mask;
  Cell.GetNumberFormat(Pl, Mask);
  EXPECT_EQ(Mask, "0,0%");
  EXPECT_EQ(Cell.WorkbookNumberFormat(), "0.0%");
  Total.GetNumberFormat(Pl, Mask);
  EXPECT_EQ(Mask, "# ##0");
}

TEST_F(Calc, AManagerSetsTheRoundingModeAndReturnsItsBuffers) {
  EduByReg();
  T.Build(T.Stat("pctCol"));
  T.CalculateEach();
  EXPECT_EQ(fegetround(), FE_TONEAREST);
  EXPECT_GT(PelPooledBufferBytes(), 0u);
  auto B = PelTakeBuffers();
  EXPECT_EQ(B->N, D.N());
  PelReturnBuffers(std::move(B));
}

// ---- Media

// A medium that writes down the case selections and value operations asked of it; Takes: the
// stage whose value operation takes every cell (with Value 1 over the weight of its cases)
// and how, Excluded: the count its selection leaves out.
class TLogMedium : public TPelMedium {
 public:
  TLogMedium(std::string AName, std::vector<std::string>& ALog)
      : Name(std::move(AName)), Log(ALog) {}
  std::string Name;
  std::vector<std::string>& Log;
  TPelMediaStage TakesAt = TPelMediaStage::Ordered;
  TPelMediaValue Takes = TPelMediaValue::None;
  double Excluded = 0;
  bool InvolvesCell(const TPelRes&) const override { return true; }
  void SelectCases(TPelRes&, const TPelResElemList&, TPelFlags&, double& Count, double&) override {
    Log.push_back(Name + " selects");
    Count += Excluded;
  }
  TPelMediaValue Value(TPelMediaStage Stage, TPelRes& Cell, TPelFlags& Cases, double&,
                       double&) override {
    Log.push_back(Name + (Stage == TPelMediaStage::First ? " first" : " ordered"));
    if (Stage != TakesAt || Takes == TPelMediaValue::None) return TPelMediaValue::None;
    Cell.Value = 1;
    Cell.BaseA = Cell.BaseW = 0;
    const double* W = Cell.Manager->Weights();
    for (size_t I = 0; I < Cases.size(); ++I)
      if (Cases[I]) Cell.BaseA += 1, Cell.BaseW += W[I];
    return Takes;
  }
};

// The cell computation asks every medium in the order they registered: each selection of a
// cell's cases, then every medium's first values before any medium's other values, the first
// that takes the cell deciding it.
TEST_F(Calc, MediaAreAskedInTheirOrderFirstValuesBeforeTheOthers) {
  T.Rows = {{T.Resp("edu", "low")}};
  T.Cols = {{T.Resp("reg", "north")}};
  T.Build(T.Stat("cntW"));
  const double Kept = W(And(Edu(1, 1), Reg(1)));
  using V = TPelMediaValue;
  using St = TPelMediaStage;
  // How A and B take the cell, what is asked of them, and the cell's value (NaN: computed as
  // a cell of no medium).
  struct TCase {
    V ATakes;
    St AAt;
    V BTakes;
    St BAt;
    std::vector<std::string> Asked;
    double Value;
  } Table[] = {
      // Neither takes the cell: every stage of both is asked.
      {V::None,
       St::Ordered,
       V::None,
       St::Ordered,
       {"A first", "B first", "A ordered", "B ordered"},
       NAN},
      // B's first value comes before A's other one.
      {V::ByIndicator, St::Ordered, V::ByBase, St::First, {"A first", "B first"}, 1 / Kept},
      // Among the other values, the medium that registered first.
      {V::ByIndicator,
       St::Ordered,
       V::ByIndicator,
       St::Ordered,
       {"A first", "B first", "A ordered"},
       1 / Kept},
  };
  for (const TCase& C : Table) {
    std::vector<std::string> Log;
    TLogMedium A("A", Log), B("B", Log);
    A.Takes = C.ATakes, A.TakesAt = C.AAt, B.Takes = C.BTakes, B.TakesAt = C.BAt;
    const std::vector<TPelMedium*> Before = SetPelMedia({&A, &B});
    T.CalculateEach();
    SetPelMedia(Before);
    // The last selections and value operations of the cell.
    ASSERT_GE(Log.size(), C.Asked.size() + 2);
    std::vector<std::string> Tail(Log.end() - static_cast<long>(C.Asked.size()) - 2, Log.end());
    std::vector<std::string> Want{"A selects", "B selects"};
    Want.insert(Want.end(), C.Asked.begin(), C.Asked.end());
    EXPECT_EQ(Tail, Want);
    if (std::isnan(C.Value))
      EXPECT_NEAR(T.At(0, 0).Value, Kept, 1e-12);
    else
      EXPECT_NEAR(T.At(0, 0).Value, C.Value, 1e-12);
  }
}

// A medium's state that counts the states made and freed.
struct TCtx : TPelMediaContext {
  explicit TCtx(TPelResManager& M) : Manager(&M) { ++Made; }
  ~TCtx() override { ++Freed; }
  TPelResManager* Manager;
  static inline int Made = 0, Freed = 0;
};

// Each medium keeps its own state in a manager, made on first use and freed with the manager.
TEST_F(Calc, EachMediumKeepsItsOwnContextInAManager) {
  std::vector<std::string> Log;
  TLogMedium A("A", Log), B("B", Log);
  ASSERT_NE(A.Number(), B.Number());
  {
    TPelResManager M(&S, S.DataBasedOnList->GetItem(0));
    TCtx& X = M.MediaContext<TCtx>(B.Number());
    EXPECT_EQ(X.Manager, &M);
    EXPECT_EQ(&M.MediaContext<TCtx>(B.Number()), &X);
    EXPECT_NE(&M.MediaContext<TCtx>(A.Number()), &X);
    EXPECT_EQ(TCtx::Made, 2);
    TPelResManager Other(&S, S.DataBasedOnList->GetItem(0));
    EXPECT_NE(&Other.MediaContext<TCtx>(B.Number()), &X);
  }
  EXPECT_EQ(TCtx::Freed, 3);
}

// A calculated table keeps its cells from one layer change to the next, a report session some
// hundreds of them: the cell's fixed part stays small. On a 64-bit standard library with
// 32-byte strings a cell is its four element lists, its results and references, its value
// text, the notes of its elements' classes (eight in place) and the sixteen places of the
// classes asked for.
TEST(PelRes, FixedPartOfTheCellsATableKeeps) {
  if constexpr (sizeof(void*) != 8 || sizeof(std::string) != 32) GTEST_SKIP();
  EXPECT_LE(sizeof(TPelRes), 4 * sizeof(TPelResElemList) + 568);
}

// A question by class is answered from the notes of the cell's elements and remembered by the
// note's place: an element at the last place a remembered answer can name, and one beyond it,
// are found every time they are asked for, and an element added after a question is found.
TEST(PelRes, QuestionsByClassFindEveryElementOfALongCell) {
  std::vector<std::unique_ptr<TPelResElem>> Header;
  for (int I = 0; I < 255; ++I)
    Header.push_back(std::make_unique<TPelResElem>(nullptr, I, nullptr));
  TPelResMargins Total(nullptr);
  TPelResBase Base(nullptr, 1, -1, nullptr);
  TPelRes Cell(nullptr, nullptr, nullptr);
  for (const auto& E : Header) Cell.AddRowElem(std::make_unique<TPelResElemRef>(E.get()));
  EXPECT_EQ(Cell.FindElem<TPelResMargins>(), nullptr);
  EXPECT_EQ(Cell.FindElem<TPelResMargins>(), nullptr);
  Cell.AddColElem(std::make_unique<TPelResElemRef>(&Total));   // at 255
  Cell.AddLayerElem(std::make_unique<TPelResElemRef>(&Base));  // at 256
  for (int Twice = 0; Twice < 2; ++Twice) {
    EXPECT_EQ(Cell.FindElem<TPelResMargins>(), &Total);
    EXPECT_EQ(Cell.FindElem<TPelResBase>(), &Base);
    EXPECT_EQ(Cell.FindElem(TPelResElem::StaticClass()), Header[0].get());
  }
  EXPECT_EQ(Cell.CountElems(TPelResMargins::StaticClass()), 1);
  EXPECT_EQ(Cell.CountElems(TPelResElem::StaticClass()), 257);
  EXPECT_TRUE(Cell.InTotalCol());
  EXPECT_EQ(Cell.BaseKind, 1);
}

// More classes are asked for than the cell has places: classes that share places keep being
// answered as a fresh cell answers them, whatever order they are asked in.
TEST(PelRes, QuestionsByManyClassesAnswerAsAFreshCell) {
  // Classes no element has, derived from the elements' base class.
  std::deque<ClassInfo> Absent;
  for (int I = 0; I < 40; ++I)
    Absent.push_back(ClassInfo{"TAbsentElem", &TPelResElem::StaticClass(), nullptr});
  TPelResMargins Total(nullptr);
  TPelResBase Base(nullptr, 1, -1, nullptr);
  TPelResElem Plain(nullptr, 0, nullptr);
  auto MakeCell = [&] {
    auto Cell = std::make_unique<TPelRes>(nullptr, nullptr, nullptr);
    Cell->AddColElem(std::make_unique<TPelResElemRef>(&Plain));
    Cell->AddRowElem(std::make_unique<TPelResElemRef>(&Total));
    Cell->AddLayerElem(std::make_unique<TPelResElemRef>(&Base));
    return Cell;
  };
  std::vector<const ClassInfo*> Asked{&TPelResMargins::StaticClass(), &TPelResBase::StaticClass(),
                                      &TPelResElem::StaticClass(), &TPelResStat::StaticClass()};
  for (const ClassInfo& C : Absent) Asked.push_back(&C);
  const auto Kept = MakeCell();
  std::mt19937 Random(7);
  for (int Round = 0; Round < 6; ++Round) {
    std::shuffle(Asked.begin(), Asked.end(), Random);
    for (const ClassInfo* C : Asked) {
      const TPelResElem* Fresh = MakeCell()->FindElem(*C);
      ASSERT_EQ(Kept->FindElem(*C), Fresh) << C->Name << " in round " << Round;
    }
  }
  EXPECT_EQ(Kept->FindElem<TPelResMargins>(), &Total);
  EXPECT_EQ(Kept->FindElem<TPelResBase>(), &Base);
  EXPECT_EQ(Kept->FindElem(TPelResElem::StaticClass()), &Plain);
}

// A renewed cell answers questions by class for its new elements: the answers remembered
// stay only while every element keeps the class of the one before it in its place, so a
// renewal that swaps an element for one of another class is asked afresh.
TEST(PelRes, ARenewedCellFindsItsNewElementsByClass) {
  TPelResMargins Total(nullptr), OtherTotal(nullptr);
  TPelResBase Base(nullptr, 1, -1, nullptr), OtherBase(nullptr, 2, -1, nullptr);
  TPelResElem Plain(nullptr, 0, nullptr);
  TPelRes Cell(nullptr, nullptr, nullptr);
  Cell.AddColElem(std::make_unique<TPelResElemRef>(&Total));
  Cell.AddRowElem(std::make_unique<TPelResElemRef>(&Base));
  ASSERT_EQ(Cell.FindElem<TPelResMargins>(), &Total);
  ASSERT_EQ(Cell.FindElem<TPelResBase>(), &Base);
  ASSERT_EQ(Cell.FindElem<TPelResStat>(), nullptr);
  struct TCase {
    TPelResElem *Col, *Row;
    TPelResElem *Margins, *Bases;
    bool InTotalCol;
  };
  const TCase Cases[] = {
      {&OtherTotal, &OtherBase, &OtherTotal, &OtherBase, true},  // the same classes
      {&Plain, &Base, nullptr, &Base, false},                    // no total any more
      {&Total, &Plain, &Total, nullptr, true},                   // the base gone, the total back
      {&OtherBase, &Total, &Total, &OtherBase, false},           // the classes swapped
  };
  for (const TCase& C : Cases) {
    const std::array<TPelResElem*, 1> Col{C.Col}, Row{C.Row};
    ASSERT_TRUE(Cell.Renew(nullptr, nullptr, nullptr, Col, Row, {}));
    for (int Twice = 0; Twice < 2; ++Twice) {
      EXPECT_EQ(Cell.FindElem<TPelResMargins>(), C.Margins);
      EXPECT_EQ(Cell.FindElem<TPelResBase>(), C.Bases);
      EXPECT_EQ(Cell.FindElem<TPelResStat>(), nullptr);
    }
    EXPECT_EQ(Cell.InTotalCol(), C.InTotalCol);
    EXPECT_EQ(Cell.BaseKind, C.Bases ? static_cast<const TPelResBase*>(C.Bases)->Kind : 0);
  }
}

}  // namespace
}  // namespace quin
