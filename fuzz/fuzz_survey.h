// The small survey the analysis-side fuzz targets read their files for: respondents with a
// coded, a numeric and a grid question in five waves; with Diary also a diary record set joined
// to the respondents and a weighting; with Media also press titles a (Monday to Friday), b
// (Saturday) and c (no days) with the indicators "reach" and "fd" (parameter codes 1 to 5),
// radio stations r1 and r2 with named places and sources, and TV stations tv1 and tv2 viewed
// in the respondents' own records.
#pragma once

#include <string>
#include <vector>

#include "tools/surveywriter/mediawriter.h"
#include "tools/surveywriter/zoswriter.h"

namespace quin {

inline std::string FuzzMediaSections() {
  auto Object = [](const char* ID, const char* Days) {
    TSwMediaObject O;
    O.ID = ID;
    O.Name = ID;
    O.HasCode = true;
    O.Code = ID[0] - 'a' + 1;
    O.Days = Days;
    return O;
  };
  TSwPressSection Press;
  Press.Root.Objects = {Object("a", "mon:fri"), Object("b", "sat"), Object("c", "")};
  Press.HasIndicators = true;
  TSwIndicator Reach;
  Reach.ID = "reach";
  Reach.Name = "Reach";
  Reach.Column = "sex";
  Reach.IndependentColumns = 0;
  // The frequency distribution: parameter codes, the number of contacts.
  TSwIndicator FD;
  FD.ID = "fd";
  FD.Name = "FD";
  FD.Column = "sex";
  FD.IndependentColumns = 0;
  FD.Numeric = "1:5";
  Press.Indicators = {Reach, FD};
  TSwRadioSection Radio;
  Radio.DayColumn = "sex";
  TSwMediaObject R1, R2;
  R1.ID = "r1";
  R1.Name = "R1";
  R2.ID = "r2";
  R2.Name = "R2";
  Radio.Root.Objects = {R1, R2};
  Radio.Places = {{"home", "<PLK>Dom<ENU>Home"}, {"car", "Car"}};
  Radio.Sources = {{"web", "Web"}};
  TSwTVSection TV;
  TV.StationsCol = "sex";
  TV.MinutesCol = "age";
  TV.DaysCol = "sex";
  TV.QsCol = "age";
  TSwMediaObject T1 = Object("tv1", ""), T2 = Object("tv2", "");
  T1.Code = 1;
  T2.Code = 2;
  TV.Root.Objects = {T1, T2};
  return PressSectionText(Press) + RadioSectionText(Radio) + TVSectionText(TV);
}

inline std::string FuzzSurveyBytes(bool Diary, bool Media = false) {
  std::string Definition =
      "def environ languages = plk, enu; end;\r\n"
      "def survey namespace = ns; id = s1; name = \"S\"; wizards = table1d; end;\r\n"
      "def recordset id = resp; name = \"R\"; def files colSpec = \"x\"; dataFile = \"y\"; end; "
      "end;\r\n";
  if (Diary)
    Definition +=
        "def recordset id = diary; name = \"<PLK>Dzienniczek<ENU>Diary\"; join = id;\r\n"
        "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
        "end;\r\n"
        "def weights noWeight = 1;\r\n"
        "  def weight id = wgt; name = \"<PLK>Waga<ENU>Weight\"; column = wgt; end;\r\n"
        "end;\r\n";
  Definition +=
      "def waves minSelCount = 2; def wave id = w1; end; def wave id = w2; end; "
      "def wave id = w3; end; def wave id = w4; end; def wave id = w5; end; end;\r\n"
      "def data\r\n"
      "  def question id = sex; name = \"Sex\"; def responseList column = sex;\r\n"
      "    def response id = male; name = \"M\"; code = 1; end;\r\n"
      "    def response id = female; name = \"F\"; code = 2; end; end; end;\r\n"
      "  def question id = age; name = \"Age\";\r\n"
      "    def response id = years; name = \"Y\"; column = age; numeric = 15:99; end; end;\r\n"
      "  def question id = freq; name = \"Freq\"; def responseGrid columnMask = \"f_*\";\r\n"
      "    def responseAxis id = medium; name = \"Medium\";\r\n"
      "      def response id = tv; name = \"TV\"; columnText = \"tv\"; end;\r\n"
      "      def response id = radio; name = \"Radio\"; columnText = \"radio\"; end; end;\r\n"
      "    def responseAxis id = often; name = \"Often\";\r\n"
      "      def response id = daily; name = \"D\"; code = 1; end;\r\n"
      "      def response id = never; name = \"N\"; code = 2; end; end; end; end;\r\n"
      "end;\r\n";
  if (Media) Definition += FuzzMediaSections();
  TSwSurveyRecset Resp{"resp", {}};
  TSwSurveyRecset Diaries{"diary", {}};
  for (int W = 0; W < 5; ++W) {
    TSwSurveyWave Wave;
    Wave.Records = 3;
    Wave.Columns = {{"sex", {1, 2, 1}, {}},
                    {"age", {20.0 + W, 30, 44}, {}},
                    {"f_tv", {1, 2, 2}, {}},
                    {"f_radio", {2, 1, kPelMissingDouble}, {}}};
    if (Diary) {
      Wave.Columns.push_back({"id", {1, 2, 3}, {}});
      Wave.Columns.push_back({"wgt", {1, 0.5, 2}, {}});
      Diaries.Waves.push_back({2, {{"id", {1, 3}, {}}}});
    }
    Resp.Waves.push_back(Wave);
  }
  std::vector<TSwSurveyRecset> Recsets{Resp};
  if (Diary) Recsets.push_back(Diaries);
  TSwSurveyOptions Options;
  Options.DataDate = 40000.5;
  return SurveyFileBytes(Definition, Recsets, Options);
}

}  // namespace quin
