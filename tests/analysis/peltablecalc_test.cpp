// The table computation against the per-cell computation, cell by cell and field by field,
// over tables of every statistic kind, with and without excluded missing answers, layers,
// total lines, several responses per record, weights and without them, on the small fixture
// and on random data.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "analysis/pelcolstore.h"
#include "calc_fixture.h"
#include "tests/support/tempfolder.h"

namespace quin {
namespace {

using namespace quin::test;

struct TCase {
  const char* Name;
  const char* Stat;
  bool Excl = false;
  bool Layer = false;
  bool Totals = false;
  int Shape = 0;  // 0 education x region, 1 education and age x region, 2 region x age,
                  // 3 media x region, 4 grid x region, 5 target groups and waves x region,
                  // 6 scale (negative and fractional codes) x big codes, 7 education and the
                  // scale's mean x region, 8 answers over several columns x region, 9 education
                  // and an amount of many distinct values x region, 10 the scale's mean by
                  // the scale, the scale's mean alone, and the amount's mean x region,
                  // 11 the mean of the scale's values from 0 to 2 by the scale x region
  bool Unweighted = false;
  // A target group as the layer, in place of medium a.
  const char* LayerGroup = nullptr;
};

void Shape(TCalcTable& T, const TCase& C) {
  switch (C.Shape) {
    case 0:
      for (const char* R : {"low", "mid", "high", "lowMid"}) T.Rows.push_back({T.Resp("edu", R)});
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      break;
    case 1:
      for (const char* R : {"low", "mid", "high"})
        T.Rows.push_back({T.Resp("edu", R), T.Resp("age", "years")});
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      break;
    case 2:
      T.Rows = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      for (const char* R : {"low", "mid", "high"})
        T.Cols.push_back({T.Resp("edu", R), T.Resp("age", "years")});
      break;
    case 3:
      for (const char* R : {"a", "b", "c"}) T.Rows.push_back({T.Resp("media", R)});
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      break;
    case 5:
      // Target groups and waves: conditions read from evaluated masks, and the negation of one
      // response over a column with missing answers (never selected).
      T.Rows = {{T.Group("edu = low or reg = north")},
                {T.Group("not media = a")},
                {T.Group("not edu = mid")},
                {T.Waves(0)}};
      T.Cols = {{T.Resp("reg", "north")}, {T.Group("edu in [mid, high] and media = b")}};
      break;
    case 6:
      for (const char* R : {"neg", "zero", "pos"}) T.Rows.push_back({T.Resp("sc", R)});
      for (const char* R : {"b300", "b1000", "half"}) T.Cols.push_back({T.Resp("big", R)});
      break;
    case 7:
    case 9:
      for (const char* R : {"low", "mid", "high"})
        T.Rows.push_back({T.Resp("edu", R), T.Resp(C.Shape == 7 ? "scm" : "inc", "v")});
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      break;
    case 10:
      // Means of a column of codes that is also a row's condition, beside means of an amount
      // in the same table.
      T.Rows = {{T.Resp("sc", "neg"), T.Resp("scm", "v")},
                {T.Resp("sc", "pos"), T.Resp("scm", "v")},
                {T.Resp("scm", "v")},
                {T.Resp("edu", "low"), T.Resp("inc", "v")},
                {T.Resp("edu", "mid"), T.Resp("scm", "v")}};
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      break;
    case 11:
      // Means of a column of codes by a condition on that column that selects codes without
      // a value (the negative ones) beside the missing code.
      for (const char* R : {"neg", "zero", "pos"})
        T.Rows.push_back({T.Resp("sc", R), T.Resp("scp", "v")});
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      break;
    case 8:
      T.Rows = {{T.Resp("anym", "ab")}, {T.Resp("anym", "bc")}, {T.Group("anym = bc or sc = neg")}};
      T.Cols = {{T.Resp("reg", "north")}, {T.Group("not anym = ab")}};
      break;
    default:
      T.Rows = {{T.Grid(0, "x"), T.Grid(1, "r1")}, {T.Grid(0, "y"), T.Grid(1, "r2")}};
      T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
  }
  if (C.Totals) {
    T.Rows.push_back({T.Margins()});
    T.Cols.push_back({T.Margins()});
  }
  if (C.Layer) T.Layer = {T.Resp("media", "a")};
  if (C.LayerGroup) T.Layer = {T.Group(C.LayerGroup)};
  T.SPar->ExcludeSysMis = C.Excl;
  if (C.Unweighted) T.Weight = nullptr;
  T.Build(T.Stat(C.Stat));
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> C = [] {
    std::vector<TCase> V;
    for (const char* S : {"cntW", "cntA", "pctLayer", "pctRow", "pctCol", "est", "index"})
      for (int Flags = 0; Flags < 8; ++Flags)
        V.push_back({S, S, (Flags & 1) != 0, (Flags & 2) != 0, (Flags & 4) != 0, 0});
    for (const char* S : {"meanCol", "varCol", "stdDevCol", "sumCol", "shareRow"})
      for (int Flags = 0; Flags < 4; ++Flags)
        V.push_back({S, S, (Flags & 1) != 0, (Flags & 2) != 0, false, 1});
    for (const char* S : {"meanRow", "varRow", "sumRow", "shareCol"})
      V.push_back({S, S, true, false, true, 2});
    V.push_back({"media pctCol", "pctCol", true, true, true, 3});
    V.push_back({"media est unweighted", "est", false, true, true, 3, true});
    V.push_back({"grid pctCol", "pctCol", false, false, false, 4});
    for (const char* S : {"pctCol", "index", "est"})
      V.push_back({S, S, std::string(S) != "est", true, true, 5});
    // Codes that are no whole numbers from 0 to 254, answers over several columns, values of
    // more kinds than a byte holds, and target groups as layers.
    for (const char* S : {"cntW", "pctRow", "pctCol", "index"})
      for (int Flags = 0; Flags < 4; ++Flags)
        V.push_back({S, S, (Flags & 1) != 0, (Flags & 2) != 0, true, 6});
    for (const char* S : {"meanCol", "varCol", "shareRow"})
      for (int Flags = 0; Flags < 2; ++Flags) {
        V.push_back({S, S, Flags != 0, true, false, 7});
        V.push_back({S, S, Flags != 0, false, true, 9});
      }
    for (const char* S : {"cntA", "pctCol", "pctLayer", "est"})
      V.push_back({S, S, std::string(S) != "est", false, true, 8});
    for (const char* S : {"meanCol", "varCol", "stdDevCol", "shareRow"})
      for (int Flags = 0; Flags < 2; ++Flags) V.push_back({S, S, Flags != 0, Flags != 0, true, 10});
    for (const char* S : {"meanCol", "varCol", "shareRow"})
      for (int Flags = 0; Flags < 2; ++Flags) V.push_back({S, S, Flags != 0, Flags != 0, true, 11});
    V.push_back({"five conditions as the layer", "pctCol", true, false, true, 0, false,
                 "edu in [low, mid] and reg = north and not media = a and sc = pos and "
                 "anym = ab"});
    V.push_back(
        {"a layer over several columns", "meanCol", false, false, false, 7, false, "anym = bc"});
    return V;
  }();
  return C;
}

class TableCalc : public testing::TestWithParam<int> {};

// Both computations of every case over the given data; the number of cells the table
// computation handed to the per-cell computation.
void Compare(const TCalcData& D, const TCase& C) {
  TEnglishSession English;
  TOpened<> Opened{CalcSurveyBytes(D)};
  TPelSurvey& S = *Opened.Survey;
  TCalcTable Each(S), Table(S);
  Shape(Each, C);
  Shape(Table, C);
  for (TCalcTable* T : {&Each, &Table}) {
    T->SPar->SigPct = true;
    T->SPar->SigMeans = true;
    T->SPar->SigLevel = 0.9;
  }
  Each.CalculateEach();
  // One cell a pass, found key by key.
  TCalcTable Narrow(S);
  Shape(Narrow, C);
  Narrow.CalculateTable(1);
  const int64_t OneByOne = Table.CalculateTable();
  Each.TestSignificance();
  Table.TestSignificance();
  // Grid questions, and estimates whose base loses excluded missing answers, are computed
  // one by one.
  const bool Apart = C.Shape == 4 || (std::string(C.Stat) == "est" && C.Excl);
  EXPECT_EQ(OneByOne, Apart ? static_cast<int64_t>(Table.Cells.size()) : 0);
  for (size_t I = 0; I < Each.Cells.size(); ++I) {
    SCOPED_TRACE(I);
    ExpectSameCell(*Each.Cells[I], *Table.Cells[I]);
    Narrow.Cells[I]->SigMark = Each.Cells[I]->SigMark;
    ExpectSameCell(*Each.Cells[I], *Narrow.Cells[I]);
  }
}

TEST_P(TableCalc, EqualsThePerCellComputationOnTheFixture) {
  const TCase& C = Cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(C.Name);
  Compare(TCalcData(), C);
}

TEST_P(TableCalc, EqualsThePerCellComputationOnRandomData) {
  const TCase& C = Cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(C.Name);
  Compare(RandomCalcData(1500, 17u + static_cast<unsigned>(GetParam())), C);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableCalc, testing::Range(0, static_cast<int>(Cases().size())));

// The masks of conditions stay with the survey file's column store while some session has the
// file open: a session that closed the survey and opened it again computes its tables from the
// masks made before, with the same results as the per-cell computation.
TEST(TableCalcMasks, MasksMadeBeforeServeASurveyClosedAndOpenedAgain) {
  TEnglishSession English;
  test::TTempFolder Folder;
  const std::string File = Folder.File("masks.zos");
  {
    std::ofstream Out(File, std::ios::binary);
    Out << CalcSurveyBytes(RandomCalcData(900, 5));
  }
  auto Open = [&] {
    auto S = New<TPelSurvey>(File, 1);
    S->LoadFromFile(File);
    return S;
  };
  const TCase C{"groups", "pctCol", true,  false,
                true,     8,        false, "not edu = low or anym = bc and reg = north"};
  auto Keep = Open();  // another session with the file open
  {
    TCalcTable T(*Keep);
    Shape(T, C);
    T.CalculateTable();
  }
  const int64_t Masks = Keep->ColumnStore->MasksMade();
  EXPECT_GE(Masks, 4);  // the layer, two target groups and a condition over two columns
  auto Again = [&] {
    auto S = Open();
    TCalcTable Each(*S), Table(*S);
    Shape(Each, C);
    Shape(Table, C);
    Each.CalculateEach();
    EXPECT_EQ(Table.CalculateTable(), 0);
    ExpectSameCells(Each, Table);
    EXPECT_EQ(S->ColumnStore, Keep->ColumnStore);
  };
  Again();
  Again();
  EXPECT_EQ(Keep->ColumnStore->MasksMade(), Masks);
}

// A record's answer to a condition: selected, not selected, or undefined (no answer).
using TAnswer = std::optional<bool>;

TAnswer Within(double V, double Lo, double Hi, bool LoExcl = false, bool HiExcl = false) {
  if (V == M) return std::nullopt;
  return (V > Lo || (V == Lo && !LoExcl)) && (V < Hi || (V == Hi && !HiExcl));
}
TAnswer And(TAnswer A, TAnswer B) {
  if (A == false || B == false) return false;
  if (!A || !B) return std::nullopt;
  return true;
}
TAnswer Or(TAnswer A, TAnswer B) {
  if (A == true || B == true) return true;
  if (!A || !B) return std::nullopt;
  return false;
}
TAnswer Not(TAnswer A) { return A ? TAnswer(!*A) : A; }
// A response of code 1 over two columns: selected when either holds it, undefined when neither
// holds an answer.
TAnswer EitherIsOne(double A, double B) {
  if (A == M && B == M) return std::nullopt;
  return A == 1 || B == 1;
}

// Two conditions that differ in one part only (a column, a bound, whether a bound is
// included, a code, an operator, "not", the nesting, the waves) are two masks of the survey
// file: each row, made right after the one before it, counts its own records, by both
// computations. (A row of one response over one column of codes is read from the column
// itself: the rows here are conditions the table reads from masks.) The records and weights
// are counted here from the fixture's columns.
TEST(TableCalcMasks, ConditionsDifferingInOnePartKeepMasksOfTheirOwn) {
  TEnglishSession English;
  const TCalcData D;
  TOpened<> Opened{CalcSurveyBytes(D)};
  TPelSurvey& S = *Opened.Survey;
  struct TCase {
    const char* Part;  // what differs from the row before
    const char* Expr;
    int Wave;  // the row's waves element (-1: none)
    std::function<TAnswer(size_t)> Answer;
  };
  const auto Age = [&](size_t I) { return D.Age[I]; };
  const auto North = [&](size_t I) { return Within(D.Reg[I], 1, 1); };
  const auto AnyAB = [&](size_t I) { return EitherIsOne(D.M1[I], D.M2[I]); };
  const auto AnyBC = [&](size_t I) { return EitherIsOne(D.M2[I], D.M3[I]); };
  const double Max = 1e300;
  const std::vector<TCase> Cases = {
      {"first", "age = years in [20:30] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), 20, 30), North(I)); }},
      {"upper bound", "age = years in [20:50] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), 20, 50), North(I)); }},
      {"lower bound", "age = years in [25:50] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), 25, 50), North(I)); }},
      {"lower bound left out", "age = years in [> 30] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), 30, Max, true), North(I)); }},
      {"lower bound included", "age = years in [>= 30] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), 30, Max), North(I)); }},
      {"upper bound in place of the lower", "age = years in [<= 30] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), -Max, 30), North(I)); }},
      {"upper bound left out", "age = years in [< 30] and reg = north", -1,
       [&](size_t I) { return And(Within(Age(I), -Max, 30, false, true), North(I)); }},
      {"another condition", "anym = ab", -1, AnyAB},
      {"columns", "anym = bc", -1, AnyBC},
      {"not", "not anym = bc", -1, [&](size_t I) { return Not(AnyBC(I)); }},
      {"another condition", "anym = ab and anym = bc", -1,
       [&](size_t I) { return And(AnyAB(I), AnyBC(I)); }},
      {"operator", "anym = ab or anym = bc", -1, [&](size_t I) { return Or(AnyAB(I), AnyBC(I)); }},
      {"not of a node", "not (anym = ab or anym = bc)", -1,
       [&](size_t I) { return Not(Or(AnyAB(I), AnyBC(I))); }},
      {"another condition", "reg = north and media = c", -1,
       [&](size_t I) { return And(North(I), Within(D.M3[I], 1, 1)); }},
      {"code", "reg = south and media = c", -1,
       [&](size_t I) { return And(Within(D.Reg[I], 2, 2), Within(D.M3[I], 1, 1)); }},
      {"another condition", "age = years in [30, 35] and reg = north", -1,
       [&](size_t I) { return And(Or(Within(Age(I), 30, 30), Within(Age(I), 35, 35)), North(I)); }},
      {"a code of a list", "age = years in [30, 40] and reg = north", -1,
       [&](size_t I) { return And(Or(Within(Age(I), 30, 30), Within(Age(I), 40, 40)), North(I)); }},
      {"another condition", "(edu = low or reg = north) and media = c", -1,
       [&](size_t I) { return And(Or(Within(D.Edu[I], 1, 1), North(I)), Within(D.M3[I], 1, 1)); }},
      {"nesting", "edu = low or (reg = north and media = c)", -1,
       [&](size_t I) { return Or(Within(D.Edu[I], 1, 1), And(North(I), Within(D.M3[I], 1, 1))); }},
      {"the first wave", "reg = north", 0,
       [&](size_t I) { return And(TAnswer(D.Wave[I] == 1), North(I)); }},
      {"waves", "reg = north", 1, [&](size_t I) { return And(TAnswer(D.Wave[I] == 2), North(I)); }},
  };
  for (const bool AsTable : {true, false}) {
    SCOPED_TRACE(AsTable ? "table" : "cell by cell");
    TCalcTable T(S);
    for (const TCase& C : Cases) {
      std::vector<TPelResElem*> Row;
      if (C.Wave >= 0) Row.push_back(T.Waves(C.Wave));
      Row.push_back(T.Group(C.Expr));
      T.Rows.push_back(Row);
    }
    T.Cols = {{T.Stat("cntA")}, {T.Stat("cntW")}};
    T.Build(nullptr);
    if (AsTable)
      EXPECT_EQ(T.CalculateTable(), 0);
    else
      T.CalculateEach();
    for (size_t K = 0; K < Cases.size(); ++K) {
      const TCase& C = Cases[K];
      SCOPED_TRACE(std::string(C.Part) + ": " + C.Expr);
      double Count = 0, Weight = 0;
      for (size_t I = 0; I < D.W.size(); ++I)
        if (C.Answer(I) == true) {
          Count += 1;
          Weight += D.W[I];
        }
      EXPECT_EQ(T.At(static_cast<int>(K), 0).Value, Count);
      EXPECT_DOUBLE_EQ(T.At(static_cast<int>(K), 1).Value, Weight);
    }
  }
}

// The weight of all records, which an index without a layer takes as its base, is added once
// for the weights every table of the survey shares and kept with them: the per-cell
// computation and the table computation, before and after it was kept, find the plain sum of
// the weights in record order.
TEST(TableCalcLayerSum, EveryCalculationFindsThePlainSumOfTheWeights) {
  TEnglishSession English;
  const TCalcData D = RandomCalcData(1500, 31);
  TOpened<> Opened{CalcSurveyBytes(D)};
  TPelSurvey& S = *Opened.Survey;
  for (const bool Unweighted : {false, true}) {
    SCOPED_TRACE(Unweighted ? "unweighted" : "weighted");
    double Sum = 0;
    for (const double X : D.W) Sum += Unweighted ? 1.0 : X;
    const TCase C{"index", "index", false, false, false, 0, Unweighted};
    for (int Round = 0; Round < 3; ++Round) {
      SCOPED_TRACE(Round);
      TCalcTable T(S);
      Shape(T, C);
      if (Round == 0)
        T.CalculateEach();
      else
        EXPECT_EQ(T.CalculateTable(), 0);
      for (auto& Cell : T.Cells) {
        ASSERT_TRUE(Cell->IsComputable());
        EXPECT_EQ(Cell->BaseW, Sum);
        EXPECT_EQ(Cell->BaseA, D.N());
      }
    }
  }
}

// A table whose cells carry different weightings (a caller may give each cell its own):
// every cell is counted with its own weighting, whichever weighting the first cell has, with
// the statistic in the layer and with statistics along the columns. The counts are summed
// here from the fixture's columns.
TEST(TableCalcWeights, EveryCellIsCountedWithItsOwnWeighting) {
  TEnglishSession English;
  const TCalcData D;
  TOpened<> Opened{CalcSurveyBytes(D)};
  TPelSurvey& S = *Opened.Survey;
  const double Edu[] = {1, 2, 3}, Reg[] = {1, 2};
  struct TCase {
    const char* Name;
    bool StatsAlongColumns;
    bool FirstWeighted;  // the weighting of the first cell; the others alternate
  };
  const TCase Cases[] = {
      {"layer statistic, first weighted", false, true},
      {"layer statistic, first unweighted", false, false},
      {"statistics along the columns, first weighted", true, true},
      {"statistics along the columns, first unweighted", true, false},
  };
  for (const TCase& C : Cases)
    for (const bool AsTable : {true, false}) {
      SCOPED_TRACE(std::string(C.Name) + (AsTable ? ", table" : ", cell by cell"));
      TCalcTable T(S);
      for (const char* R : {"low", "mid", "high"}) T.Rows.push_back({T.Resp("edu", R)});
      TPelResElem* Stat = nullptr;
      if (C.StatsAlongColumns) {
        for (const char* K : {"cntW", "cntA"})
          for (const char* R : {"north", "south"}) T.Cols.push_back({T.Stat(K), T.Resp("reg", R)});
      } else {
        Stat = T.Stat("cntW");
        T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
      }
      T.Build(Stat);
      const TGimWeight* Wgt = T.Weight;
      ASSERT_NE(Wgt, nullptr);
      // Cell (r, c) is weighted when r + c is even with a weighted first cell, odd otherwise.
      auto Weighted = [&](int R, int Col) { return ((R + Col) % 2 == 0) == C.FirstWeighted; };
      for (int R = 0; R < T.RowCount(); ++R)
        for (int Col = 0; Col < T.ColCount(); ++Col)
          T.At(R, Col).Weight = Weighted(R, Col) ? Wgt : nullptr;
      if (AsTable)
        T.CalculateTable();
      else
        T.CalculateEach();
      for (int R = 0; R < T.RowCount(); ++R)
        for (int Col = 0; Col < T.ColCount(); ++Col) {
          SCOPED_TRACE(testing::Message() << "row " << R << ", column " << Col);
          // Along the columns: cntW north, cntW south, cntA north, cntA south.
          const bool Records = C.StatsAlongColumns && Col >= 2;
          const double Region = Reg[Col % 2];
          double Sum = 0;
          for (size_t I = 0; I < D.W.size(); ++I)
            if (D.Edu[I] == Edu[R] && D.Reg[I] == Region)
              Sum += Weighted(R, Col) && !Records ? D.W[I] : 1.0;
          ASSERT_TRUE(T.At(R, Col).IsComputable());
          EXPECT_DOUBLE_EQ(T.At(R, Col).Value, Sum);
        }
    }
}

// The records and weight of a layer (the base of its layer percentages, and the layer's size a
// table shows) are counted in eight running sums, each of every eighth record's weight (those
// after the last whole eight in the first), joined pairwise: by the per-cell computation, by the
// table's pass over the records beside its own counting, and by a walk of their own when the
// table matches its records key by key; at sizes around a whole eight.
TEST(TableCalcLayerSum, ALayerIsCountedInEightRunningSums) {
  TEnglishSession English;
  for (const int N : {5, 8, 13, 1501}) {
    SCOPED_TRACE(N);
    const TCalcData D = RandomCalcData(N, 7u + static_cast<unsigned>(N));
    TOpened<> Opened{CalcSurveyBytes(D)};
    double S[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int Count = 0;
    for (int I = 0; I < N; ++I) {
      // The layer is medium a: column m1 coded 1.
      if (D.M1[static_cast<size_t>(I)] != 1) continue;
      ++Count;
      S[I < N / 8 * 8 ? I % 8 : 0] += D.W[static_cast<size_t>(I)];
    }
    const double Sum = ((S[0] + S[1]) + (S[2] + S[3])) + ((S[4] + S[5]) + (S[6] + S[7]));
    for (int Round = 0; Round < 3; ++Round) {
      SCOPED_TRACE(Round);
      TCalcTable T(*Opened.Survey);
      Shape(T, {"pctLayer", "pctLayer", false, true, true, 0});
      if (Round == 0)
        T.CalculateEach();
      else
        EXPECT_EQ(T.CalculateTable(Round == 1 ? size_t(1) << 21 : 1), 0);
      for (auto& Cell : T.Cells) {
        ASSERT_TRUE(Cell->IsComputable());
        EXPECT_EQ(Cell->BaseW, Sum);
        EXPECT_EQ(Cell->BaseA, Count);
      }
    }
  }
}

// Cells the table computation does not describe by lines (a grid response's) check their
// elements' waves as the per-cell computation does, each element's answer told once for the
// table: with two waves asked for, the cells of a one-wave element are not defined, those of
// the two-wave elements are computed.
TEST(TableCalcLines, CellsApartFromTheLinesCheckTheirElementsWaves) {
  TEnglishSession English;
  TOpened<> Opened{CalcSurveyBytes(RandomCalcData(700, 13))};
  TPelSurvey& S = *Opened.Survey;
  ASSERT_GE(S.Waves->Count(), 2);
  S.Waves->MinSelCount = 2;
  auto Shape = [&](TCalcTable& T) {
    TPelResElem* Both = T.Own(std::make_unique<TPelResWaves>(
        &S, std::vector<TGimWave*>{S.Waves->GetItem(0), S.Waves->GetItem(1)}, 0, T.QPar.get()));
    T.Rows = {{T.Grid(0, "x"), T.Grid(1, "r1"), T.Waves(1)},
              {T.Grid(0, "y"), T.Grid(1, "r2"), Both},
              {T.Waves(0), T.Grid(0, "x"), T.Grid(1, "r2")},
              {Both, T.Grid(0, "y"), T.Grid(1, "r1")}};
    T.Cols = {{T.Resp("reg", "north")}, {T.Resp("reg", "south")}};
    T.Build(T.Stat("pctCol"));
  };
  TCalcTable Each(S), Table(S);
  Shape(Each);
  Shape(Table);
  Each.CalculateEach();
  // The grid cells with enough waves are computed one by one.
  EXPECT_EQ(Table.CalculateTable(), 4);
  ExpectSameCells(Each, Table);
  for (int C = 0; C < 2; ++C)
    for (int R = 0; R < 4; ++R) {
      SCOPED_TRACE(testing::Message() << "row " << R << ", column " << C);
      EXPECT_EQ(Table.At(R, C).NotDefined, R % 2 == 0);
    }
}

// Cells described by their lines: statistics along the columns (the cells of each statistic
// a class of their own, every row line made once per class), rows of a response within a wave
// set, a response that also heads columns, a target group, a grid response among plain rows
// (cells the table computation leaves to the per-cell one, sharing the other elements) and
// total lines; with and without excluded missing answers. The table computation, also when it
// keeps its plan for a table made anew, equals the per-cell computation field by field.
TEST(TableCalcLines, StatisticsAlongTheColumnsShareTheRowLines) {
  TEnglishSession English;
  TOpened<> Opened{CalcSurveyBytes(RandomCalcData(1300, 41))};
  TPelSurvey& S = *Opened.Survey;
  auto Shape = [](TCalcTable& T, bool Excl) {
    TPelResElem* North = T.Resp("reg", "north");
    TPelResElem* Margins = T.Margins();
    for (const char* R : {"low", "mid", "high"})
      T.Rows.push_back({T.Waves(R[0] == 'm' ? 1 : 0), T.Resp("edu", R)});
    T.Rows.push_back({North});
    T.Rows.push_back({T.Group("edu = low or reg = south")});
    T.Rows.push_back({T.Grid(0, "x")});
    T.Rows.push_back({Margins});
    TPelResElem* Regions[] = {North, T.Resp("reg", "south"), Margins};
    for (const char* K : {"pctCol", "pctRow", "cntA", "index", "est"}) {
      TPelResElem* Stat = T.Stat(K);
      for (TPelResElem* R : Regions) T.Cols.push_back({Stat, R});
    }
    T.SPar->ExcludeSysMis = Excl;
    T.Build(nullptr);
  };
  for (const bool Excl : {false, true}) {
    SCOPED_TRACE(Excl ? "excluded" : "kept");
    TCalcTable Each(S), Table(S), Before(S), After(S);
    for (TCalcTable* T : {&Each, &Table, &Before, &After}) Shape(*T, Excl);
    Each.CalculateEach();
    // The grid row, and estimates whose base loses excluded missing answers.
    const int64_t Apart = 15 + (Excl ? 3 * (Each.RowCount() - 1) : 0);
    EXPECT_EQ(Table.CalculateTable(), Apart);
    ExpectSameCells(Each, Table);
    std::shared_ptr<TPelTablePlan> Kept;
    EXPECT_FALSE(Before.CalculateKept(Kept));
    EXPECT_TRUE(After.CalculateKept(Kept));
    ExpectSameCells(Each, After);
  }
}

// A table calculated again keeps its plan when its layout is the same, whatever objects hold
// the layout (each calculation here makes its elements and cells anew, and the manager of the
// last calculation still holds its work masks, so the layer's masks lie elsewhere), and makes
// a new one when the layout changed. Every calculation equals the per-cell computation and a
// freshly planned calculation field by field.
TEST(TableCalcKeptPlan, ServesTheSameLayoutOnlyWithEqualResults) {
  struct TPair {
    TCase Before, After;
    bool Reused;
  };
  const char* LowEdu = "edu = low";
  const char* MidEdu = "edu = mid";
  const TCase Groups{"groups", "pctCol", true, false, true, 5};
  const std::vector<TPair> Pairs = {
      {{"counts", "pctCol", true, true, true, 0}, {"counts", "pctCol", true, true, true, 0}, true},
      // Another layer: its condition is in the layer's masks, not in the plan.
      {{"layer", "cntW", false, false, true, 0, false, LowEdu},
       {"layer", "cntW", false, false, true, 0, false, MidEdu},
       true},
      // Another statistic over the same bases.
      {{"stat", "cntW", true, true, false, 0}, {"stat", "pctRow", true, true, false, 0}, true},
      {{"means", "meanCol", true, true, false, 7},
       {"means", "meanCol", true, true, false, 7},
       true},
      {{"several columns", "pctCol", true, false, true, 8},
       {"several columns", "pctCol", true, false, true, 8},
       true},
      {Groups, Groups, true},
      {{"scale", "index", true, true, true, 6}, {"scale", "index", true, true, true, 6}, true},
      // VALUES
      //  Changed layouts: other rows, an estimate's base, missing answers excluded, totals,
      //  other conditions of the same count, values of another column.
      {{"rows", "pctCol", true, true, true, 0}, {"rows", "pctCol", true, true, true, 3}, false},
      {{"est", "cntW", false, true, true, 0}, {"est", "est", false, true, true, 0}, false},
      {{"excl", "pctCol", false, true, true, 0}, {"excl", "pctCol", true, true, true, 0}, false},
      {{"totals", "pctCol", true, true, false, 0},
       {"totals", "pctCol", true, true, true, 0},
       false},
      {{"codes", "pctCol", true, false, false, 1},
       {"codes", "pctCol", true, false, false, 2},
       false},
      // VALUECOL
  };
  TEnglishSession English;
  TOpened<> Opened{CalcSurveyBytes(RandomCalcData(1200, 23))};
  TPelSurvey& S = *Opened.Survey;
  for (const TPair& P : Pairs) {
    SCOPED_TRACE(std::string(P.Before.Name) + (P.Reused ? " kept" : " replaced"));
    std::shared_ptr<TPelTablePlan> Kept;
    std::unique_ptr<TPelResManager> Holding;
    {
      TCalcTable Before(S);
      Shape(Before, P.Before);
      EXPECT_FALSE(Before.CalculateKept(Kept, &Holding));
    }
    ASSERT_TRUE(Kept);
    TCalcTable After(S), Fresh(S), Each(S);
    for (TCalcTable* T : {&After, &Fresh, &Each}) {
      Shape(*T, P.After);
      T->SPar->SigPct = true;
      T->SPar->SigMeans = true;
      T->SPar->SigLevel = 0.9;
    }
    EXPECT_EQ(After.CalculateKept(Kept), P.Reused);
    EXPECT_EQ(Fresh.CalculateTable(), 0);
    Each.CalculateEach();
    for (TCalcTable* T : {&After, &Fresh, &Each}) T->TestSignificance();
    ExpectSameCells(Each, After);
    ExpectSameCells(Fresh, After);
    // The plan now kept serves the layout calculated last.
    TCalcTable Again(S);
    Shape(Again, P.After);
    EXPECT_TRUE(Again.CalculateKept(Kept));
  }
}

}  // namespace
}  // namespace quin
