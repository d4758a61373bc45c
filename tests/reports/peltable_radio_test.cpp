// Radio and TV tables of a report's analysis: stations by indicators, narrowed by quarter-hour
// and weekday parameters in the layer, laid out and calculated as the report window does, and
// checked against plain sums over the listening and viewing data.
#include <gtest/gtest.h>

#include "analysis/pelres.h"
#include "reports/peltable.h"
#include "tests/analysis/radiopar_fixture.h"
#include "tests/reports/report_fixture.h"

namespace quin::test {
namespace {

// One analysis with Parameters (the bodies of its "parameters" block) and a table of rows
// parameter 0, columns parameter 1 and the others as the layer.
std::string MediaReport(const std::string& Parameters, int Count) {
  std::string Layer;
  for (int I = 2; I < Count; ++I) Layer += (Layer.empty() ? "" : ", ") + std::to_string(I);
  return ReportWith("  def analysis\r\n    def parameters\r\n" + Parameters +
                    "    end;\r\n    dataBasedOn = resp; weight = wgt;\r\n"
                    "    def table rowParams = 0; colParams = 1; layerParams = " +
                    Layer + "; end;\r\n  end;\r\n");
}

struct TMediaTable {
  TEnglishSession English;
  TOpened<> Opened;
  TPelSurvey& S = *Opened.Survey;
  TOrvMsgList Msgs;
  std::unique_ptr<TPelRep> Report;
  explicit TMediaTable(std::string Bytes) : Opened(std::move(Bytes)) {}

  TPelRepElemTable& Calculated(const std::string& Text) {
    Report = ReadReport(S, Text, Msgs);
    auto* T = As<TPelRepElemTable>(AnalysisAt(*Report, 0)->Child(0));
    EXPECT_EQ(Msgs.Count(), 0) << MsgAt(Msgs, 0);
    T->Calculate();
    return *T;
  }
};

TEST(MediaTable, RadioStationsByShareAndAverageQuarterHour) {
  TRadioListening L;
  TMediaTable F(RadioParSurveyBytes(L));
  TPelRepElemTable& T = F.Calculated(
      MediaReport("      def radioStations subTotal = 1; def subpar list = r01, r02; end; end;\r\n"
                  "      def radioInds def subpar list = share, avgQ; end; end;\r\n"
                  "      def radioQuarters def subpar list = Q21, Q22; grouped = 1; end; end;\r\n"
                  "      def radioDays def subpar list = mon, tue; grouped = 1; end; end;\r\n"
                  "      def statList list = indCol; end;\r\n",
                  5));
  // The sub-total and the two stations by the two indicators.
  ASSERT_EQ(T.DataRowCount, 3);
  ASSERT_EQ(T.DataColCount, 2);
  EXPECT_EQ(T.TextAt(T.FirstDataCol - 1, T.FirstDataRow), "Sub-total");
  EXPECT_EQ(T.TextAt(T.FirstDataCol - 1, T.FirstDataRow + 2), "Two");
  EXPECT_EQ(T.TextAt(T.FirstDataCol + 1, T.FirstDataRow - 1), "Average quarter-hour");
  const std::vector<std::vector<int>> Rows{{0, 1}, {0}, {1}};
  const std::vector<int> Slots{21, 22};
  for (int R = 0; R < 3; ++R) {
    SCOPED_TRACE(R);
    const TPelRes* Share = T.CellAt(T.FirstDataCol, T.FirstDataRow + R);
    const TPelRes* AvgQ = T.CellAt(T.FirstDataCol + 1, T.FirstDataRow + R);
    ASSERT_TRUE(Share && AvgQ);
    ASSERT_TRUE(Share->IsComputable() && AvgQ->IsComputable());
    EXPECT_NEAR(Share->Value, L.Share(Rows[static_cast<size_t>(R)], Slots, 0b11), 1e-12);
    EXPECT_NEAR(AvgQ->Value, L.AvgQ(Rows[static_cast<size_t>(R)], Slots, 0b11), 1e-12);
  }
  // Every day and every quarter-hour: the layer's other selections change the cells.
  TPelRepElemTable& All =
      F.Calculated(MediaReport("      def radioStations def subpar list = r01; end; end;\r\n"
                               "      def radioInds def subpar list = share; end; end;\r\n"
                               "      def statList list = indCol; end;\r\n",
                               3));
  std::vector<int> Day;
  for (int Sl = 1; Sl <= 96; ++Sl) Day.push_back(Sl);
  ASSERT_EQ(All.DataRowCount, 1);
  EXPECT_NEAR(All.CellAt(All.FirstDataCol, All.FirstDataRow)->Value, L.Share({0}, Day, 0x7F),
              1e-12);
}

TEST(MediaTable, TVStationsByAverageMinuteAndShare) {
  TTVViewing D;
  TMediaTable F(TVParSurveyBytes(D));
  TPelRepElemTable& T = F.Calculated(MediaReport(
      "      def tvStations subTotal = 1; def subpar list = tv1, tv2; end; end;\r\n"
      "      def tvInds def subpar list = amr, shr; end; end;\r\n"
      "      def tvQuarters def subpar list = Q1, Q9; segSize = 4; grouped = 1; end; end;\r\n"
      "      def tvDays def subpar list = mon, tue, wed, thu, fri; grouped = 1; end; end;\r\n"
      "      def statList list = indCol; end;\r\n",
      5));
  ASSERT_EQ(T.DataRowCount, 3);
  ASSERT_EQ(T.DataColCount, 2);
  auto Passes = [](const TTVViewing::TView& V) {
    return V.Day <= 5 && ((V.Q >= 1 && V.Q <= 4) || (V.Q >= 9 && V.Q <= 12));
  };
  const std::vector<std::vector<int>> Rows{{1, 2}, {1}, {2}};
  for (int R = 0; R < 3; ++R) {
    SCOPED_TRACE(R);
    const TPelRes* Amr = T.CellAt(T.FirstDataCol, T.FirstDataRow + R);
    const TPelRes* Shr = T.CellAt(T.FirstDataCol + 1, T.FirstDataRow + R);
    ASSERT_TRUE(Amr && Shr);
    ASSERT_TRUE(Amr->IsComputable() && Shr->IsComputable());
    // Five weekdays of the week, eight slots.
    EXPECT_NEAR(Amr->Value, D.Amr(Rows[static_cast<size_t>(R)], Passes, 5, 8), 1e-12);
    EXPECT_NEAR(Shr->Value, D.Shr(Rows[static_cast<size_t>(R)], Passes), 1e-12);
  }
}

}  // namespace
}  // namespace quin::test
