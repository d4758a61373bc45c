// A small press survey for the press parameter and result-element tests, written with the
// survey-file writer: titles A "Alpha" (Monday to Friday), B "Beta" (Saturday) and C "Gamma"
// (no days); the indicators "reach", "ar", "nir" (parameter codes 1:5) and "rdw" (a response
// list); and the radio stations "r1" and "r2". The fixture of the press plan parameter tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/pelparpress.h"
#include "par_fixture.h"
#include "surveykit/gimpress.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin::test {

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
  P.Root.Objects = {SwCodedObject("a", "Alpha", 1, "mon:fri"), SwCodedObject("b", "Beta", 2, "sat"),
                    SwCodedObject("c", "Gamma", 3)};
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
  R.Root.Objects = {SwObject("r1", "Radio One"), SwObject("r2", "Radio Two")};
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

// The tests of the press plan parameters (insertions, prices): the survey, its titles by
// identifier, and what a parameter file read from a text holds.
class TPressParTest : public testing::Test {
 protected:
  TPressSurvey P;

  TGimPressTitle* T(const std::string& ID) { return FindPressTitle(&P.S, ID); }
  static std::vector<std::string> Texts(const TOrvMsgList& Msgs) {
    std::vector<std::string> R;
    for (int I = 0; I < Msgs.Count(); ++I) R.push_back(Msgs.GetItem(I)->MessageText());
    return R;
  }
  // The file's one object, as C.
  template <class C>
  C* Only(const TPelRWObjectFile& F) {
    EXPECT_EQ(F.Elems.Count(), 1);
    C* Obj = F.Elems.Count() > 0 ? As<C>(F.Elems[0]->Obj.get()) : nullptr;
    EXPECT_TRUE(Obj != nullptr);
    return Obj;
  }
};

}  // namespace quin::test
