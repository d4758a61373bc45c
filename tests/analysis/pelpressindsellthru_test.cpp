// A press indicator of a plug-in, written here as a plug-in file of the media folder would be (its
// class, its value, its registration): the sell-through, the copies sold per 100 circulated. Its
// place in the press catalogue, its values checked against sums written here, and the rules of
// the registration.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/media/pelpresspart.h"
#include "analysis/media/pelresmediacalc.h"
#include "analysis/media/pelrespress.h"
#include "analysis/media/pelrespresscalc.h"
#include "analysis/media/pelrespressmedium.h"
#include "analysis/pelres.h"
#include "base/exception.h"
#include "calc_fixture.h"
#include "presscalc_fixture.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"

namespace quin {
namespace {

using namespace quin::test;

// ---- The plug-in

// The sales of the cell's titles over their circulation, in percent.
class TGimPressIndZKDPSellThrough : public TGimPressIndZKDP {
  QUIN_PRESS_IND(TGimPressIndZKDPSellThrough, TGimPressIndZKDP)
 public:
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
};

QUIN_IMPLEMENT_CLASS(TGimPressIndZKDPSellThrough, TGimPressIndZKDP)

bool SellThroughValue(TPelRes& Cell) {
  if (!PressHasZKDP(Cell)) return false;
  const double Sales = PressZKDPSum(Cell, true);
  const double Circulation = PressZKDPSum(Cell, false);
  if (Circulation > 0)
    Cell.Value = Sales / Circulation * 100;
  else
    Cell.NoData = true;
  return true;
}

// Registered as the program starts, before any survey makes its press catalogue (the product
// registers its plug-ins in InstallPelResMediaCalc).
const bool SellThroughRegistered = [] {
  RegisterPelPressInd(TGimPressIndZKDPSellThrough::StaticClass(), "sellthru", "sales",
                      SellThroughValue);
  return true;
}();

// ---- Its figures

// Circulation figures: a title's copies printed and sold on one weekday.
struct TFigure {
  const char* Title;
  TOrvDay Day;
  int32_t Circ, Sales;
};
const TFigure kFigures[] = {
    {"a", dMon, 100, 10}, {"a", dTue, 200, 30}, {"a", dWed, 50, 49}, {"b", dSat, 80, 8}};

// A row of titles: each title with the weekdays asked for (none: all of its days).
using TTitles = std::vector<std::pair<const char*, TOrvDaySet>>;

// The fixture's titles' weekdays: a Monday to Friday, b Saturday, c none.
TOrvDaySet TitleDays(const std::string& ID) {
  if (ID == "a") return {dMon, dTue, dWed, dThu, dFri};
  if (ID == "b") return {dSat};
  return {};
}

// The circulation (Sales: the sales) of Titles: per title, its figures on the weekdays asked
// for (all of its days for none) over the number of those weekdays, summed over the titles.
// False without any figure.
bool PlainSum(const TTitles& Titles, bool Sales, double& Sum) {
  bool Any = false;
  Sum = 0;
  for (const auto& [ID, Mask] : Titles) {
    int Days = 0;
    double S = 0;
    for (int Day = dMon; Day <= dSun; ++Day) {
      const auto D = static_cast<TOrvDay>(Day);
      if (!TitleDays(ID).Contains(D) || (!Mask.Empty() && !Mask.Contains(D))) continue;
      ++Days;
      for (const TFigure& F : kFigures)
        if (std::string(F.Title) == ID && F.Day == D) S += Sales ? F.Sales : F.Circ, Any = true;
    }
    if (Days > 0) Sum += S / Days;
  }
  return Any;
}

class PressSellThrough : public testing::Test {
 protected:
  TPressCalcData D;
  TEnglishSession English;
  TOpened<> Opened{PressCalcBytes(D, true, "table1d", {"sellthru"})};
  TPelSurvey& S = *Opened.Survey;
  TCalcTable T{S};
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Chosen;

  TPelResElem* Titles(const TTitles& Recs) {
    auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    for (const auto& [ID, Mask] : Recs)
      E->Titles.push_back({As<TGimPressTitle>(S.PressDef()->RootModule->FindObject(
                               TGimPressTitle::StaticClass(), ID)),
                           Mask});
    return T.Own(std::move(E));
  }
  TPelResElem* IndElem(const char* ID) {
    auto* Ind = As<TGimPressInd>(S.PressDef()->PressIndicators().FindByID(ID));
    EXPECT_NE(Ind, nullptr) << ID;
    Chosen.push_back(TPelSubElemPressInd::CreateFromInd(Ind));
    return T.Own(std::make_unique<TPelResPressInd>(&S, Chosen.back().get(), 0, nullptr));
  }
};

// A table of titles by circulation, sales and sell-through: the sell-through is the sales over
// the circulation in percent, of the titles' sums; "--" for a title without circulation.
TEST_F(PressSellThrough, IsTheSalesPerHundredCopiesCirculated) {
  for (const TFigure& F : kFigures) AddCirculation(S, F.Title, F.Day, F.Circ, F.Sales);
  const TTitles Rows[] = {{{"a", {dMon, dTue}}},
                          {{"a", {dWed}}},
                          {{"a", {}}},
                          {{"b", {}}},
                          {{"a", {dMon, dTue}}, {"b", {}}},
                          {{"c", {}}}};
  for (const TTitles& R : Rows) T.Rows.push_back({Titles(R)});
  T.Cols = {{IndElem("circ")}, {IndElem("sales")}, {IndElem("sellthru")}};
  T.Build(T.Stat("indCol"));
  T.CalculateEach();
  for (size_t R = 0; R < std::size(Rows); ++R) {
    SCOPED_TRACE(R);
    double Circ = 0, Sales = 0;
    const bool Figures = PlainSum(Rows[R], false, Circ) && PlainSum(Rows[R], true, Sales);
    TPelRes& C = T.At(static_cast<int>(R), 2);
    if (!Figures) {
      EXPECT_TRUE(C.NoData);
      std::string Text;
      double V = 0;
      C.GetDisplayText(Text, V);
      EXPECT_EQ(Text, "--");
      continue;
    }
    EXPECT_NEAR(T.At(static_cast<int>(R), 0).Value, Circ, 1e-12);
    EXPECT_NEAR(T.At(static_cast<int>(R), 1).Value, Sales, 1e-12);
    ASSERT_TRUE(C.IsComputable());
    EXPECT_NEAR(C.Value, Sales / Circ * 100, 1e-12);
    EXPECT_EQ(C.BaseW, GimValueNoData);  // no respondents behind it
  }
  // Wednesday's 49 of 50 sold, shown with two decimals.
  std::string Text;
  double V = 0;
  T.At(1, 2).GetDisplayText(Text, V);
  EXPECT_EQ(Text, "98.00");
}

// Without distribution data in the survey, no sell-through, as no circulation.
TEST(PressSellThroughNoDistributionData, IsNotComputable) {
  TPressCalcData D;
  TEnglishSession English;
  TOpened<> Opened{PressCalcBytes(D, false, "table1d", {"sellthru"})};
  TPelSurvey& S = *Opened.Survey;
  ASSERT_TRUE(S.AfterOpen());
  TCalcTable T{S};
  auto Titles = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
  Titles->Titles.push_back(
      {As<TGimPressTitle>(S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), "a")),
       {}});
  T.Rows = {{T.Own(std::move(Titles))}};
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  for (const char* ID : {"circ", "sellthru"}) {
    auto* Ind = As<TGimPressInd>(S.PressDef()->PressIndicators().FindByID(ID));
    ASSERT_NE(Ind, nullptr) << ID;
    Subs.push_back(TPelSubElemPressInd::CreateFromInd(Ind));
    T.Cols.push_back({T.Own(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, nullptr))});
  }
  T.Build(T.Stat("indCol"));
  T.CalculateEach();
  EXPECT_FALSE(T.At(0, 0).IsComputable());
  EXPECT_FALSE(T.At(0, 1).IsComputable());
}

// The process's catalogue: the built-in indicators at their places and the sell-through after
// the last of them, answering as the circulation indicators do but for its two decimals.
// Registering again changes nothing; an indicator the catalogue refuses, or a second value for
// a class, raises.
TEST(PressPlugInIndicators, SellThroughFollowsTheBuiltInCatalogue) {
  ASSERT_TRUE(SellThroughRegistered);
  TEnglishSession English;
  const TGimPressIndExtras None;
  const TGimPressIndList BuiltIn(nullptr, None);
  InstallPelResMediaCalc();
  const TGimPressIndList L(nullptr);
  ASSERT_EQ(L.Count(), BuiltIn.Count() + 1);
  for (int I = 0; I < BuiltIn.Count(); ++I) EXPECT_EQ(L.GetItem(I)->ID, BuiltIn.GetItem(I)->ID);
  const auto* Sell = As<TGimPressInd>(L.GetItem(BuiltIn.Count()));
  ASSERT_TRUE(Sell);
  EXPECT_EQ(Sell->ID, "sellthru");
  EXPECT_EQ(L.GetItem(BuiltIn.Count() - 1)->ID, "sales");
  const auto* Circ = As<TGimPressInd>(L.FindByID("circ"));
  EXPECT_TRUE(Sell->Is<TGimPressIndZKDP>());
  EXPECT_EQ(Sell->Groups(), Circ->Groups());
  EXPECT_EQ(Sell->ByResp(), Circ->ByResp());
  EXPECT_TRUE(Sell->NeedsDistributionData());
  EXPECT_EQ(Sell->DisplayFormat(0), "%1.2n");
  ASSERT_NE(PelPressIndValue(Sell->ClassType()), nullptr);
  EXPECT_EQ(PelPressIndValue(Circ->ClassType()), nullptr);

  const ClassInfo& SellClass = Sell->ClassType();
  const TPelPressIndValue Value = PelPressIndValue(SellClass);
  auto Other = [](TPelRes&) { return false; };
  EXPECT_NO_THROW(RegisterPelPressInd(SellClass, "sellthru", "sales", Value));
  EXPECT_THROW(RegisterPelPressInd(SellClass, "sellthru", "sales", Other), EListError);
  EXPECT_THROW(RegisterPelPressInd(SellClass, "Sales", "circ", Value), EListError);
  EXPECT_THROW(RegisterPelPressInd(SellClass, "sellthru2", "sales", nullptr), EListError);
  // Closed by the catalogues made: no new indicator.
  EXPECT_THROW(RegisterPelPressInd(SellClass, "sellthru2", "sales", Value), EListError);
  EXPECT_EQ(TGimPressIndList(nullptr).Count(), L.Count());
  EXPECT_EQ(PelPressIndValue(SellClass), Value);
}

}  // namespace
}  // namespace quin
