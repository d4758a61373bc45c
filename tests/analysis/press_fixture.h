// A small press survey for the press parameter and result-element tests, written with the
// survey-file writer: titles A "Alpha" (Monday to Friday), B "Beta" (Saturday) and C "Gamma"
// (no days); the indicators "reach", "ar", "nir" (parameter codes 1:5) and "rdw" (a response
// list); and the radio stations "r1" and "r2".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "par_fixture.h"
#include "surveykit/gimpress.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin::test {

inline TSwMediaObject Title(const std::string& ID, const std::string& Name, double Code,
                            const std::string& Days) {
  TSwMediaObject T;
  T.ID = ID;
  T.Name = Name;
  T.HasCode = true;
  T.Code = Code;
  T.Days = Days;
  return T;
}

inline TSwIndicator Ind(const std::string& ID, const std::string& Nick,
                        const std::string& Numeric = "") {
  TSwIndicator I;
  I.ID = ID;
  I.Name = ID + " name";
  I.Nick = Nick;
  I.Column = "sex";
  I.IndependentColumns = 0;
  I.Numeric = Numeric;
  return I;
}

// Titles A (Monday to Friday), B (Saturday) and C (no days); the indicators "reach", "ar"
// (counts days), "nir" (numeric parameter codes) and "rdw" (responses); radio stations R1 and
// R2.
inline TParSurveyOptions PressOptions() {
  TSwPressSection P;
  P.Root.Objects = {Title("a", "Alpha", 1, "mon:fri"), Title("b", "Beta", 2, "sat"),
                    Title("c", "Gamma", 3, "")};
  P.HasIndicators = true;
  TSwIndicator Rdw = Ind("rdw", "RDW");
  Rdw.Column.clear();
  Rdw.IndependentColumns = -1;
  Rdw.ResponseList =
      "code = 1;\r\n"
      "def response id = mon; name = \"Monday\"; nick = \"Mo\"; columnMask = \"rdm_*\"; end;\r\n"
      "def response id = sat; name = \"Saturday\"; nick = \"Sa\"; columnMask = \"rds_*\"; end;";
  P.Indicators = {Ind("reach", "Rch"), Ind("ar", ""), Ind("nir", "NIR", "1:5"), Rdw};
  TParSurveyOptions O;
  TSwRadioSection R;
  R.DayColumn = "sex";
  TSwMediaObject R1, R2;
  R1.ID = "r1";
  R1.Name = "Radio One";
  R2.ID = "r2";
  R2.Name = "Radio Two";
  R.Root.Objects = {R1, R2};
  O.Sections = PressSectionText(P) + RadioSectionText(R);
  return O;
}

// The parameter survey with the columns of the reading-by-weekday responses per title.
struct TPressSurvey {
  TEnglishSession English;
  TOpened<> Opened;
  TPelSurvey& S;
  static std::string Bytes() {
    TSwSurveyRecset Resp{"resp", {}};
    for (int W = 0; W < 5; ++W) {
      std::vector<std::pair<std::string, std::vector<double>>> Cols{
          {"sex", {1, 2}}, {"age", {20, 30}}, {"freq_tv", {1, 2}}, {"freq_radio", {2, 1}}};
      for (const char* C : {"rdm_a", "rdm_b", "rdm_c", "rds_a", "rds_b", "rds_c"})
        Cols.push_back({C, {0, 1}});
      Resp.Waves.push_back(Wave(Cols));
    }
    return SurveyFileBytes(ParDefinition(PressOptions()), {Resp});
  }
  TPressSurvey() : Opened(Bytes()), S(*Opened.Survey) {}
};

}  // namespace quin::test
