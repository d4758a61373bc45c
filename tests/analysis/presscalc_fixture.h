// A small weighted press survey with reading data, written with the survey-file writer, for the
// press cells and the press templates: six respondents over two data files and waves (records
// 0-2, then 3-5), a "sex" question, titles a (Monday to Friday), b (Saturday) and c (no
// weekdays), and indicators of every family:
//
//   record  w    sex  a: airdw Mon  Tue  Wed  Thu  Fri   b: Sat   c: ar_c   tom  er_a er_b
//   0       1    1         0.2  0.2  0.2  0.2  0.2         0.5       0.5     1    1    0
//   1       2    2         0.5  0.5  0.5  0.5  0.5         0         0.3     2    0    0
//   2       0.5  1         1    1    1    1    1           0.25      -       3    1    0
//   3       1.5  2         0    0    0    0    0           1         0.1     0    -    1
//   4       1    2         0.4  0.6  -    0.4  0.6         0.75      0       -    0    1
//   5       3    1         0.1  0.3  0.5  0.7  0.9         -         1       1    0    0
//
// ("-": no answer), and aware of the titles ("awa"), a: 1 1 0 1 0 1, b: 1 0 1 1 0 0, c: 0 1 1
// 1 1 1. "tom" holds the code of the title read in a shared column, "er" and "awa" one column
// per title (code 1), "nir" the parameter codes
// 1:5; "rdw" reads by weekday through responses; the mean-type and contact indicators read the
// weekday columns of titles with weekdays and "ar_" + title otherwise (codes 0:1); "air" has no
// numeric codes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/media/pelpresspart.h"
#include "analysis/pelparpress.h"
#include "calc_fixture.h"
#include "surveykit/gimpress.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin::test {

// The survey's columns, by record.
struct TPressCalcData {
  using TCol = std::vector<double>;
  static constexpr int N = 6;
  TCol W{1, 2, 0.5, 1.5, 1, 3};
  TCol Sex{1, 2, 1, 2, 2, 1};
  // Title a (Monday to Friday): one reading column per weekday; record 4 misses Wednesday.
  TCol Air[5] = {{0.2, 0.5, 1, 0, 0.4, 0.1},
                 {0.2, 0.5, 1, 0, 0.6, 0.3},
                 {0.2, 0.5, 1, 0, M, 0.5},
                 {0.2, 0.5, 1, 0, 0.4, 0.7},
                 {0.2, 0.5, 1, 0, 0.6, 0.9}};
  // Title b (Saturday); record 5 is missing.
  TCol SatB{0.5, 0, 0.25, 1, 0.75, M};
  // Title c (no weekdays): its average-readership column; record 2 is missing.
  TCol ArC{0.5, 0.3, M, 0.1, 0, 1};
  // The shared column of the titles read (the titles' codes), and per-title reading flags.
  TCol Tom{1, 2, 3, 0, M, 1};
  TCol ErA{1, 0, 1, M, 0, 0}, ErB{0, 0, 0, 1, 1, 0};
  // Aware of a, b and c.
  TCol Awa[3] = {{1, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 1}};
  TCol NirA{1, 3, 5, M, 4, 2};
  TCol RdmA{1, 0, 1, 0, 0, 1}, RdsA{0, 1, 0, 0, 0, 0}, RdsB{0, 0, 0, 1, 0, 0};
};

// Circulation figures of the survey's first wave: title ID's Circ copies printed and Sales sold
// on weekday Day (-1: a title without weekdays).
inline void AddCirculation(TPelSurvey& S, const std::string& ID, int Day, int32_t Circ,
                           int32_t Sales) {
  TPelPressPart& Part = *MakePelPressPart(S);
  if (!Part.ZKDP) Part.ZKDP = std::make_unique<TPelZKDP>(&S);
  TGimPressTitle* Title = FindPressTitle(&S, ID);
  auto E = std::make_unique<TPelZKDPElem>();
  E->Title = Title;
  E->Wave = S.Waves->GetItem(0);
  if (Day >= 0) E->Day = Title->GetDayList().FindDay(static_cast<TOrvDay>(Day));
  E->Circulation = Circ;
  E->Sales = Sales;
  Part.ZKDP->Entries->Add(std::move(E));
}

inline TSwIndicator PressCalcInd(const std::string& ID, const std::string& Mask = "",
                                 const std::string& Numeric = "") {
  TSwIndicator I;
  I.ID = ID;
  I.Name = ID + " name";
  I.ColumnMask = Mask;
  I.Numeric = Numeric;
  return I;
}

// The definition: distribution data (circulation figures) allowed or not, the template kinds
// of the info key "wizards" = Wizards, and the indicators More (without columns) besides.
inline std::string PressCalcDefinition(bool DistributionData,
                                       const std::string& Wizards = "table1d",
                                       const std::vector<std::string>& More = {}) {
  TSwPressSection P;
  P.DistributionData = DistributionData;
  P.Root.Objects = {SwCodedObject("a", "Title a", 1, "mon:fri"),
                    SwCodedObject("b", "Title b", 2, "sat"), SwCodedObject("c", "Title c", 3)};
  P.HasIndicators = true;
  TSwIndicator Tom = PressCalcInd("tom");
  Tom.Column = "tomcol";
  Tom.IndependentColumns = 0;
  TSwIndicator Er = PressCalcInd("er", "er_*");
  Er.IndependentColumns = 1;
  TSwIndicator Awa = PressCalcInd("awa", "awa_*");
  Awa.IndependentColumns = 1;
  TSwIndicator Rdw = PressCalcInd("rdw");
  Rdw.ResponseList =
      "code = 1;\r\n"
      "def response id = mon; name = \"Monday\"; columnMask = \"rdm_*\"; end;\r\n"
      "def response id = sat; name = \"Saturday\"; columnMask = \"rds_*\"; end;";
  P.Indicators = {Tom, Er, Awa, PressCalcInd("nir", "nir_*", "1:5"), Rdw};
  // The mean-type indicators read the average-readership columns, probabilities from 0 to 1;
  // "air" has no numeric codes.
  for (const char* ID : {"ar", "grp", "gi", "cppg", "cpmg", "ar2circ", "ar2sales"})
    P.Indicators.push_back(PressCalcInd(ID, "ar_*", "0:1"));
  P.Indicators.push_back(PressCalcInd("air", "ar_*"));
  for (const char* ID : {"circ", "sales", "noi", "cpi", "coi", "fd", "fdplus", "reach", "af",
                         "cppr", "cpmr", "cpper", "cpmer"})
    P.Indicators.push_back(PressCalcInd(ID));
  for (const std::string& ID : More) P.Indicators.push_back(PressCalcInd(ID));
  TSurveyHead Head;
  Head.Wizards = Wizards;
  return SurveyHead(Head) + "def data\r\n" + kSexQuestionDef + "end;\r\n" + PressSectionText(P);
}

inline std::string PressCalcBytes(const TPressCalcData& D, bool DistributionData,
                                  const std::string& Wizards = "table1d",
                                  const std::vector<std::string>& More = {}) {
  using TCol = TPressCalcData::TCol;
  const TCol Zero(TPressCalcData::N, 0);
  std::vector<std::pair<std::string, TCol>> Cols{{"w", D.W},
                                                 {"sex", D.Sex},
                                                 {"airdw.sat.b", D.SatB},
                                                 {"ar_a", TCol(TPressCalcData::N, 0.3)},
                                                 {"ar_b", TCol(TPressCalcData::N, 0.3)},
                                                 {"ar_c", D.ArC},
                                                 {"tomcol", D.Tom},
                                                 {"er_a", D.ErA},
                                                 {"er_b", D.ErB},
                                                 {"er_c", Zero},
                                                 {"awa_a", D.Awa[0]},
                                                 {"awa_b", D.Awa[1]},
                                                 {"awa_c", D.Awa[2]},
                                                 {"nir_a", D.NirA},
                                                 {"nir_b", Zero},
                                                 {"nir_c", Zero},
                                                 {"rdm_a", D.RdmA},
                                                 {"rds_a", D.RdsA},
                                                 {"rdm_b", Zero},
                                                 {"rds_b", D.RdsB}};
  const char* Days[5] = {"mon", "tue", "wed", "thu", "fri"};
  for (int I = 0; I < 5; ++I) Cols.emplace_back(std::string("airdw.") + Days[I] + ".a", D.Air[I]);
  TSwSurveyRecset Resp{"resp", {}};
  for (int F = 0; F < 2; ++F) {
    std::vector<std::pair<std::string, TCol>> Part;
    for (const auto& [Name, V] : Cols)
      Part.emplace_back(Name, TCol(V.begin() + F * 3, V.begin() + F * 3 + 3));
    Resp.Waves.push_back(Wave(Part));
  }
  return SurveyFileBytes(PressCalcDefinition(DistributionData, Wizards, More), {Resp});
}

}  // namespace quin::test
