// The head of the test and benchmark surveys' definitions, up to their data section: the
// respondents' record set "resp", the weighting "wgt" (population 1000, column w) and the waves,
// with a viewing record set for the TV surveys. Plain text only: the benchmarks include it as
// well.
#pragma once

#include <stdexcept>
#include <string>

namespace quin::test {

struct TSurveyHead {
  std::string Wizards = "table1d";  // the template kinds of the info key "wizards"
  std::string RespKeys;             // further keys of the respondents' record set
  // The viewing record set "view", joined to the respondents by "id".
  bool Viewing = false;
  // The weighting "wgt" over the column w, with its population; none without Weighted.
  bool Weighted = true;
  int Population = 1000;
  int Waves = 2;  // "w1", "w2", ...
  // Wave W is the week from Monday 2005/03/07 + 7 (W - 1) days (at most four waves).
  bool Weeks = false;

  // A TV survey's: the weighted respondents and their viewing records, over Waves weeks.
  static TSurveyHead TV(int Waves = 2) {
    TSurveyHead H;
    H.Viewing = true;
    H.Waves = Waves;
    H.Weeks = true;
    return H;
  }
};

inline std::string SurveyHead(const TSurveyHead& H = {}) {
  static const char* const kWeeks[][2] = {{"2005/03/07", "2005/03/13"},
                                          {"2005/03/14", "2005/03/20"},
                                          {"2005/03/21", "2005/03/27"},
                                          {"2005/03/28", "2005/04/03"}};
  if (H.Weeks && H.Waves > 4) throw std::invalid_argument("at most four weeks");
  std::string S =
      "def environ languages = plk, enu; end;\r\n"
      "def survey namespace = ns; id = s1; name = \"Survey\"; wizards = " +
      H.Wizards +
      "; end;\r\n"
      "def recordset id = resp; name = \"Respondents\";" +
      H.RespKeys +
      "\r\n"
      "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
      "end;\r\n";
  if (H.Viewing)
    S += "def recordset id = view; name = \"Viewing\"; join = id;\r\n"
         "  def files colSpec = \"x\"; dataFile = \"y\"; end;\r\n"
         "end;\r\n";
  if (H.Weighted)
    S += "def weights\r\n"
         "  def weight id = wgt; name = \"Weight\"; population = " +
         std::to_string(H.Population) +
         "; column = w; end;\r\n"
         "end;\r\n";
  S += "def waves\r\n";
  for (int W = 1; W <= H.Waves; ++W) {
    const std::string N = std::to_string(W);
    S += "  def wave id = w" + N + "; name = \"W" + N + "\";";
    if (H.Weeks)
      S +=
          std::string(" dateStart = ") + kWeeks[W - 1][0] + "; dateEnd = " + kWeeks[W - 1][1] + ";";
    S += " end;\r\n";
  }
  return S + "end;\r\n";
}

}  // namespace quin::test
