// The press result elements: their registration, their comparison when data infos are
// matched against cells, and their data-info blocks written and read back.
#include "analysis/media/pelrespress.h"

#include <gtest/gtest.h>

#include "analysis/peldatainfo.h"
#include "analysis/pelparpress.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "press_fixture.h"
#include "surveykit/mermessages.h"

namespace quin {
namespace {

using namespace quin::test;

class ResPress : public testing::Test {
 protected:
  TPressSurvey P;
  TOrvMsgList Msgs{100, 100};

  TGimPressTitle* T(const std::string& ID) {
    return As<TGimPressTitle>(
        P.S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  std::unique_ptr<TPelResPressTitles> Titles(
      std::initializer_list<std::pair<const char*, TOrvDaySet>> Recs) {
    auto E = std::make_unique<TPelResPressTitles>(&P.S, -1, nullptr);
    for (const auto& [ID, Mask] : Recs) E->Titles.push_back({T(ID), Mask});
    return E;
  }
  static std::vector<std::pair<std::string, uint8_t>> Recs(const TPelResPressTitles& E) {
    std::vector<std::pair<std::string, uint8_t>> R;
    for (const TPelTitleDayRec& Rec : E.Titles) R.emplace_back(Rec.Title->GetID(), Rec.Mask.Bits());
    return R;
  }
  // The element block of E, written.
  static std::string Block(const TPelResElem& E) {
    return Written([&](TStream& S) {
      int Indent = 0;
      E.WriteBlock(S, Indent);
    });
  }
  // The elements of a "dataInfo" block whose body is Body.
  std::unique_ptr<TPelTableDataInfo> ReadInfo(const std::string& Body) {
    auto D = std::make_unique<TPelTableDataInfo>();
    auto S = New<TRixScanner>(Body + " end; after", &Msgs);
    S->NextToken();
    D->ReadBody(&P.S, *S);
    EXPECT_EQ(S->Token->GetText(), "after");
    return D;
  }
  std::vector<std::string> MsgClasses() const {
    std::vector<std::string> R;
    for (int I = 0; I < Msgs.Count(); ++I) R.push_back(Msgs.GetItem(I)->MsgClass->Name);
    return R;
  }
};

constexpr TOrvDaySet kMonToFri{dMon, dTue, dWed, dThu, dFri};

TEST_F(ResPress, TheFourKindsAreFoundByTheirBlockNamesAfterTheGeneralOnes) {
  EXPECT_EQ(FindResClassByBlockName("dataInfoPressTitles"), &ResElemClassOf<TPelResPressTitles>());
  EXPECT_EQ(FindResClassByBlockName("DATAINFOPRESSINDICATORS"), &ResElemClassOf<TPelResPressInd>());
  EXPECT_EQ(FindResClassByBlockName("chartDataPressInserts"),
            &ResElemClassOf<TPelResPressInserts>());
  EXPECT_EQ(FindResClassByBlockName("dataInfoPressPrices"), &ResElemClassOf<TPelResPressPrices>());
  std::vector<std::string> Outfixes;
  for (const TPelResElemClass* C : RegisteredResClasses()) Outfixes.push_back(C->Outfix());
  const std::vector<std::string> Press{"PressPrices", "PressInserts", "PressIndicators",
                                       "PressTitles"};
  const auto At = std::find(Outfixes.begin(), Outfixes.end(), "Margins");
  ASSERT_NE(At, Outfixes.end());
  EXPECT_EQ(std::vector<std::string>(At + 1, At + 5), Press);
}

TEST_F(ResPress, TitlesCompareInAnyOrderAndEndSortedByIdentifier) {
  auto A = Titles({{"c", {}}, {"b", {dSat}}, {"a", {dMon}}});
  auto B = Titles({{"a", {dMon}}, {"c", {}}, {"b", {dSat}}});
  EXPECT_TRUE(A->TableDataInfo_ComparePrivate(B.get()));
  const decltype(Recs(*A)) Sorted{{"a", 0x01}, {"b", 0x20}, {"c", 0}};
  EXPECT_EQ(Recs(*A), Sorted);
  EXPECT_EQ(Recs(*B), Sorted);
  // A mask is seen within its title's days: Saturday on a Monday-to-Friday title is no day.
  EXPECT_TRUE(Titles({{"a", {dSat}}})->TableDataInfo_ComparePrivate(Titles({{"a", {}}}).get()));
  EXPECT_TRUE(
      Titles({{"a", {dMon, dSun}}})->TableDataInfo_ComparePrivate(Titles({{"a", {dMon}}}).get()));
  // An empty mask stands for all the title's days, the same as the days written out: a whole
  // title's record is written without days and reads back with them.
  EXPECT_TRUE(Titles({{"a", kMonToFri}})->TableDataInfo_ComparePrivate(Titles({{"a", {}}}).get()));
  EXPECT_FALSE(
      Titles({{"a", {dMon}}})->TableDataInfo_ComparePrivate(Titles({{"a", {dTue}}}).get()));
  EXPECT_FALSE(Titles({{"a", {}}})->TableDataInfo_ComparePrivate(Titles({{"b", {}}}).get()));
  EXPECT_FALSE(
      Titles({{"a", {}}})->TableDataInfo_ComparePrivate(Titles({{"a", {}}, {"b", {}}}).get()));
  // Through a cell's reference, and against another kind.
  TPelResElemRef Ref(B.get());
  EXPECT_TRUE(A->TableDataInfo_ComparePrivate(&Ref));
  TPelResPressPrices Prices(&P.S, nullptr, -1, nullptr);
  EXPECT_FALSE(A->TableDataInfo_ComparePrivate(&Prices));
}

TEST_F(ResPress, TitlesWriteOneLinePerRecordAndReadBack) {
  auto A = Titles({{"b", {dSat}}, {"a", {dMon, dTue, dWed, dSat}}, {"c", {dMon}}});
  A->SubParGUID = StringToGUID("{3991C166-F2A3-4C70-B115-FB13D7491403}");
  const std::string Text = Block(*A);
  EXPECT_EQ(Text,
            "def dataInfoPressTitles\r\n"
            "  parSubGUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";\r\n"
            "  def title id = b; days = sat; end;\r\n"
            "  def title id = a; days = mon:wed; end;\r\n"
            "  def title id = c; end;\r\n"
            "end;\r\n");
  // Writing narrowed the masks to the titles' days.
  EXPECT_EQ(A->Titles[1].Mask, (TOrvDaySet{dMon, dTue, dWed}));
  auto D = ReadInfo(Text);
  EXPECT_EQ(Msgs.Count(), 0);
  ASSERT_EQ(D->Elems.Count(), 1);
  auto* Back = As<TPelResPressTitles>(D->Elems.GetItem(0));
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->SubParGUID, A->SubParGUID);
  EXPECT_EQ(Recs(*Back), (decltype(Recs(*A)){{"b", 0x20}, {"a", 0x07}, {"c", 0}}));
  EXPECT_EQ(Block(*Back), Text);
  EXPECT_TRUE(Back->TableDataInfo_ComparePrivate(A.get()));
  // Saturday alone on the Monday-to-Friday title is no day of it: written without "days", as
  // the empty mask is, and left empty.
  auto Sat = Titles({{"a", {dSat}}});
  const std::string SatText = Block(*Sat);
  EXPECT_NE(SatText.find("  def title id = a; end;\r\n"), std::string::npos) << SatText;
  EXPECT_EQ(SatText, Block(*Titles({{"a", {}}})));
  EXPECT_TRUE(Sat->Titles[0].Mask.Empty());
  // A whole title's record (an empty mask) read back is the record it was written from, so a
  // chart keeps the table lines of whole titles it was saved with.
  auto Whole = Titles({{"a", {}}, {"c", {}}});
  auto WholeBack = ReadInfo(Block(*Whole));
  ASSERT_EQ(WholeBack->Elems.Count(), 1);
  EXPECT_TRUE(WholeBack->Elems.GetItem(0)->TableDataInfo_ComparePrivate(Whole.get()));
  EXPECT_FALSE(WholeBack->Elems.GetItem(0)->TableDataInfo_ComparePrivate(
      Titles({{"a", {dMon}}, {"c", {}}}).get()));
}

TEST_F(ResPress, TitlesReadFromAListOrFromBlocksWithTheirProblemsReported) {
  auto D = ReadInfo(
      "def dataInfoPressTitles titleList = zz, B; end;\r\n"
      "def dataInfoPressTitles\r\n"
      "  def title days = mon; id = A; colour = 1; end;\r\n"  // days before id are not taken
      "  def title id = zz; end;\r\n"                         // no such title: no record
      "  def title id = a; days = tue:thu, sun; end;\r\n"
      "  def other end;\r\n"
      "end;\r\n");
  ASSERT_EQ(D->Elems.Count(), 2);
  EXPECT_EQ(Recs(*As<TPelResPressTitles>(D->Elems.GetItem(0))),
            (decltype(Recs(*Titles({}))){{"b", 0x20}}));
  EXPECT_EQ(Recs(*As<TPelResPressTitles>(D->Elems.GetItem(1))),
            (decltype(Recs(*Titles({}))){{"a", 0x1F}, {"a", 0x0E}}));
  EXPECT_EQ(MsgClasses(),
            (std::vector<std::string>{"TRixMsgError_UnknownKey", "TMerMsgError_UnexpectedDef"}));
}

TEST_F(ResPress, IndicatorsCompareTheirSelectionsAndKeepTheirOwnCopies) {
  TPelSubElemPressInd Nir;
  Nir.Ind = As<TGimPressInd>(P.S.PressDef()->PressIndicators().FindByID("nir"));
  ASSERT_TRUE(Nir.Ind);
  Nir.Codes = std::make_unique<TRixCodeList>();
  Nir.Codes->Add(std::make_unique<TRixCodeSingle>(2));
  TPelResPressInd Cell(&P.S, &Nir, 0, nullptr);
  const std::string Text = Block(Cell);
  EXPECT_EQ(Text,
            "def dataInfoPressIndicators\r\n"
            "  def ind\r\n"
            "    id = nir;\r\n"
            "    parameters = 2;\r\n"
            "  end;\r\n"
            "end;\r\n");
  auto D = ReadInfo(Text + "def dataInfoPressIndicators def ind id = nir; end; bogus = 1; end;");
  ASSERT_EQ(D->Elems.Count(), 2);
  auto* Read = As<TPelResPressInd>(D->Elems.GetItem(0));
  ASSERT_TRUE(Read && Read->OwnsSub);
  EXPECT_TRUE(Cell.TableDataInfo_ComparePrivate(Read));
  // Other codes (here the indicator's default: none) make another indicator item.
  EXPECT_FALSE(Cell.TableDataInfo_ComparePrivate(D->Elems.GetItem(1)));
  EXPECT_EQ(MsgClasses(), (std::vector<std::string>{"TRixMsgError_UnknownKey"}));
  // A copy of an element read from a file owns its own copy of the selection.
  auto Copy = OwnedAs<TPelResPressInd>(Read->CreateCopy());
  ASSERT_TRUE(Copy->OwnsSub);
  EXPECT_NE(Copy->Sub, Read->Sub);
  EXPECT_TRUE(Copy->TableDataInfo_ComparePrivate(&Cell));
  // A cell's element shares its selection; its data-info copy owns one.
  TPelResPressInd Shared(Cell);
  EXPECT_FALSE(Shared.OwnsSub);
  EXPECT_EQ(Shared.Sub, &Nir);
  auto Info = OwnedAs<TPelResPressInd>(TPelResPressInd::CreateFromElem(&P.S, &Cell));
  EXPECT_TRUE(Info->OwnsSub);
  EXPECT_NE(Info->Sub, &Nir);
}

TEST_F(ResPress, IndicatorResponsesCompareByTheirIdentifiers) {
  auto Read = [&](const std::string& Params) {
    auto D = ReadInfo("def dataInfoPressIndicators def ind id = rdw; parameters = " + Params +
                      "; end; end;");
    return OwnedAs<TPelResPressInd>(D->Elems.GetItem(0)->CreateCopy());
  };
  auto MonSat = Read("mon, sat");
  EXPECT_TRUE(MonSat->TableDataInfo_ComparePrivate(Read("mon, sat").get()));
  EXPECT_FALSE(MonSat->TableDataInfo_ComparePrivate(Read("sat, mon").get()));
  EXPECT_FALSE(MonSat->TableDataInfo_ComparePrivate(Read("mon").get()));
}

TEST_F(ResPress, InsertionsAndPricesMatchBySubParameterGUID) {
  TPelSubPar Sub(&P.S, nullptr);
  Sub.GUID = StringToGUID("{3991C166-F2A3-4C70-B115-FB13D7491403}");
  TPelResPressPrices Cell(&P.S, &Sub, -1, nullptr);
  const std::string Text =
      "def dataInfoPressPrices subParIndex = 3; "
      "parSubGUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\"; end;\r\n"
      "def dataInfoPressInserts parSubGUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\"; end;\r\n"
      "def dataInfoPressPrices end;\r\n";
  auto D = ReadInfo(Text);
  EXPECT_EQ(Msgs.Count(), 0);
  ASSERT_EQ(D->Elems.Count(), 3);
  EXPECT_TRUE(Cell.TableDataInfo_ComparePrivate(D->Elems.GetItem(0)));
  EXPECT_FALSE(Cell.TableDataInfo_ComparePrivate(D->Elems.GetItem(1)));  // another kind
  EXPECT_FALSE(Cell.TableDataInfo_ComparePrivate(D->Elems.GetItem(2)));
  // Only the base's keys are written.
  Cell.SubParGUID = Sub.GUID;
  EXPECT_EQ(Block(Cell),
            "def dataInfoPressPrices\r\n"
            "  parSubGUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";\r\n"
            "end;\r\n");
  // Copies refer to the same sub-parameter; a null GUID matches nothing.
  auto Copy = OwnedAs<TPelResPressPrices>(TPelResPressPrices::CreateFromElem(&P.S, &Cell));
  EXPECT_EQ(Copy->SubPar, &Sub);
  Sub.GUID = TGUID{};
  TPelResPressInserts Ins(&P.S, &Sub, -1, nullptr);
  TPelResPressInserts Other(&P.S, nullptr, -1, nullptr);
  EXPECT_FALSE(Ins.TableDataInfo_ComparePrivate(&Other));
}

}  // namespace
}  // namespace quin
