// quin-demomedia-sums: prints, as JSON, the values the demonstration survey's press, radio and
// television reports should show for the items of their layers that the browser test chooses,
// summed plainly from the generated data (for the browser test of those reports).
//
//   quin-demomedia-sums DEMO_DATA_FOLDER
#include "tests/support/demomedia_sums.h"

#include <iostream>
#include <iterator>

#include "base/format.h"

int main(int argc, char** argv) {
  using namespace quin;
  if (argc != 2) {
    std::cerr << "usage: quin-demomedia-sums DEMO_DATA_FOLDER\n";
    return 2;
  }
  const test::TDemoData Data(argv[1]);
  auto Num = [](double V) { return FormatPointDecimal("%.17g", {V}); };
  // Rows: the sub-total of every station, then each station.
  std::cout << "{\"radio\": [";
  const std::vector<std::vector<int>> Layers{{25, 40}, {57, 72}};
  const size_t NS = DemoRadioStations().size();
  for (size_t L = 0; L < Layers.size(); ++L) {
    std::vector<int> Slots;
    for (int Q = Layers[L][0]; Q <= Layers[L][1]; ++Q) Slots.push_back(Q);
    std::cout << (L ? ", " : "") << "[";
    for (size_t R = 0; R <= NS; ++R) {
      std::vector<size_t> Stations;
      for (size_t S = 0; S < NS; ++S)
        if (R == 0 || S == R - 1) Stations.push_back(S);
      std::cout << (R ? ", " : "") << "[" << Num(Data.Share(Stations, Slots)) << ", "
                << Num(Data.AvgQ(Stations, Slots)) << "]";
    }
    std::cout << "]";
  }
  std::cout << "], \"tv\": [";
  // Monday to Friday of the first wave, then the weekend of the first and of the second wave.
  const std::pair<int, int> WaveDays[] = {{0, 0x1F}, {0, 0x60}, {1, 0x60}};
  for (size_t L = 0; L < std::size(WaveDays); ++L) {
    std::cout << (L ? ", " : "") << "[";
    for (int R = 0; R <= 6; ++R) {
      std::set<int> Codes;
      for (int C = 1; C <= 6; ++C)
        if (R == 0 || C == R) Codes.insert(C);
      const test::TTVValues V = test::TVValues(Data, Codes, WaveDays[L].first, WaveDays[L].second);
      std::cout << (R ? ", " : "") << "[" << Num(V.Amr) << ", " << Num(V.Shr) << ", " << Num(V.Atv)
                << "]";
    }
    std::cout << "]";
  }
  std::cout << "], \"press\": [[";
  // Rows: the sub-total of the report's titles, then the titles shown on all their days.
  std::vector<std::vector<std::pair<std::string, int>>> Press{test::DemoPressReportTitles()};
  for (const TDemoTitle& T : DemoPressTitles())
    if (T.ID == "kp" || T.ID == "gw" || T.ID == "zd" || T.ID == "ad")
      Press.push_back({{T.ID, T.Days}});
  for (size_t R = 0; R < Press.size(); ++R) {
    const test::TPressValues V = test::PressValues(Data, Press[R]);
    std::cout << (R ? ", " : "") << "[" << Num(V.AR) << ", " << Num(V.GRP) << ", " << Num(V.Reach)
              << ", " << Num(V.AF) << "]";
  }
  std::cout << "]]}\n";
  return std::cout ? 0 : 1;
}
