// Optimisation limits: typed in either language, refused when they are no limit or do not fit
// the indicator, addressed to the coordinates their press indicator depends on, found last to
// first, shown on the limit row, and read back from the parameter files they are written to.
#include "analysis/pelopt.h"

#include <gtest/gtest.h>

#include "analysis/media/pelrespress.h"
#include "analysis/pelgroup.h"
#include "analysis/pelres.h"
#include "analysis/pelresgroup.h"
#include "analysis/pelresmedia.h"
#include "base/text.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "mediaplan_fixture.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimstat.h"

namespace quin {
namespace {

using namespace quin::test;

// Fixture for the limit tests. The helpers build result elements that the test keeps for its whole
// run: Made, Subs, Groups and Cells own them. Cells only hold references to elements, so one
// element can sit in several cells.
class OptLimits : public testing::Test {
 protected:
  TMediaPlanSurvey P;
  TPelSurvey& S = P.S;
  // The optimisation parameter under test. IndPar is the press indicator parameter handed to every
  // indicator element that Ind builds.
  std::unique_ptr<TPelParDefOpt> OptPar = New<TPelParDefOpt>(&S);
  std::unique_ptr<TPelParPressInds> IndPar = New<TPelParPressInds>(&S);
  std::vector<std::unique_ptr<TPelSubElemPressInd>> Subs;
  std::vector<std::unique_ptr<TPelGroup>> Groups;
  TMadeElems Made;
  std::vector<std::unique_ptr<TPelRes>> Cells;

  // Hands the element to Made and returns the raw pointer, which stays valid until the fixture is
  // destroyed.
  TPelResElem* Keep(std::unique_ptr<TPelResElem> E) { return Made.Keep(E.release()); }
  TPelResElem* Ind(const std::string& ID) {
    // The indicator element points at its sub-element, so the sub-element is stored in Subs rather
    // than left as a temporary.
    Subs.push_back(TPelSubElemPressInd::CreateFromInd(P.Ind(ID)));
    return Keep(std::make_unique<TPelResPressInd>(&S, Subs.back().get(), 0, IndPar.get()));
  }
  // Builds a titles element with one title, restricted to the weekdays in Mask. An empty Mask
  // names no day, and the acceptance test shows that this differs from naming the title's one
  // weekday.
  TPelResElem* Titles(const std::string& ID, TOrvDaySet Mask = {}) {
    auto E = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
    E->Titles.push_back({P.Title(ID), Mask});
    return Keep(std::move(E));
  }
  // The element for grid item {Item, 0} of the optimisation parameter. ParameterAnswers shows that
  // item 0 is labelled "Value" and item 1 "Limit", and that any other item gives no element.
  TPelResElem* Opt(int Item) {
    return Made.Keep(OptPar->CreateResElemAt({Item, 0}, true, false, true));
  }
  TPelResElem* Press(const std::string& Outfix) {
    // Only "PressInserts" gives an insertions element; any other outfix gives a prices element.
    if (Outfix == "PressInserts")
      return Keep(std::make_unique<TPelResPressInserts>(&S, nullptr, -1, nullptr));
    return Keep(std::make_unique<TPelResPressPrices>(&S, nullptr, -1, nullptr));
  }
  TPelResElem* Stat(const char* ID) {
    // The statistic is looked up in the survey's catalogue by its ID.
    return Keep(std::make_unique<TPelResStat>(&S, S.Info->StatCatalogue.FindByID(ID), 0, nullptr));
  }
  TPelResElem* Wave(int N) {
    // A waves element over the single wave N of the survey.
    return Keep(std::make_unique<TPelResWaves>(&S, std::vector<TGimWave*>{S.Waves->GetItem(N)}, 0,
                                               nullptr));
  }
  TPelResElem* Group(const std::string& Expr) {
    TOrvMsgList Msgs(0, 0);
    // The scanner must be advanced to its first token before ParseExpr reads it. Any parse
    // messages land in the local Msgs and are discarded.
    auto Sc = New<TRixScanner>(Expr, &Msgs);
    Sc->NextToken();
    // The group goes into Groups because the group element keeps a pointer to it.
    Groups.push_back(New<TPelGroup>(&S, nullptr));
    Groups.back()->ParseExpr(*Sc, &S);
    return Keep(std::make_unique<TPelResGroup>(&S, Groups.back().get(), 0, nullptr));
  }
  TPelResElem* Question() {
    // A variable-value element for the response "male" of the question "sex".
    TGimQuestion* Q = S.Data->FindQuestion("sex", false);
    return Keep(std::make_unique<TPelResVarVal>(&S, Q->Responses->FindByID("male"), nullptr, Q, 0,
                                                nullptr));
  }
  // A cell under Cols and Rows (references to the elements above).
  TPelRes& Cell(const std::vector<TPelResElem*>& Cols, const std::vector<TPelResElem*>& Rows) {
    // Every cell is based on the survey's first data basis. Columns are added before rows, which
    // is the order the address lists of the reduction test follow.
    Cells.push_back(std::make_unique<TPelRes>(&S, nullptr, S.DataBasedOnList->GetItem(0)));
    for (TPelResElem* E : Cols) Cells.back()->AddColElem(std::make_unique<TPelResElemRef>(E));
    for (TPelResElem* E : Rows) Cells.back()->AddRowElem(std::make_unique<TPelResElemRef>(E));
    return *Cells.back();
  }
  // Lists the data-info outfix of each element in L, so that address lists can be compared by
  // element kind.
  static std::vector<std::string> Outfixes(const TPelResElemList& L) {
    std::vector<std::string> R;
    for (int I = 0; I < L.Count(); ++I) R.push_back(L.GetElem(I)->GetDataInfoOutfix());
    return R;
  }
};

// One typed limit: its language, the text typed, the text it is rewritten to, the operator ID, the
// value, and the text written to parameter files.
struct TTyped {
  const char* Lang;
  const char* Text;
  const char* Shown;  // null: refused
  const char* Operator;
  double Value;  // -1: no value
  const char* File;
};

TEST_F(OptLimits, LimitsTypedInEitherLanguage) {
  // The written text always uses a dot for decimals and a comma between codes. For example, Polish
  // "max 12,5" is shown as "max 12,5" but written as "max 12.5". Polish "1;3" is written as "1,
  // 3".
  const std::vector<TTyped> Cases{
      {"enu", "min", "min", "min", -1, "min"},
      {"enu", " MAX  12.5 ", "max 12.5", "max", 12.5, "max 12.5"},
      {"enu", "max 7", "max 7", "max", 7, "max 7"},
      {"plk", "max 12,5", "max 12,5", "max", 12.5, "max 12.5"},
      {"enu", "1,3", "1, 3", nullptr, -1, "1, 3"},
      {"plk", "1;3", "1; 3", nullptr, -1, "1, 3"},
      // In Polish the comma is the decimal separator: one code, 1.3.
      {"plk", "1,3", "1,3", nullptr, -1, "1.3"},
      {"enu", "2:4, 6", "2 : 4, 6", nullptr, -1, "2 : 4, 6"},
      {"enu", "1;3", nullptr, nullptr, 0, nullptr},
      {"enu", "min 1 2", nullptr, nullptr, 0, nullptr},
      {"plk", "max 12.5.1", nullptr, nullptr, 0, nullptr},
      {"enu", "max x", nullptr, nullptr, 0, nullptr},
      {"enu", "1,", nullptr, nullptr, 0, nullptr},
      {"enu", "min -3", nullptr, nullptr, 0, nullptr},
  };
  for (const TTyped& C : Cases) {
    // Each case binds its own language manager with that language's separators. The binding lasts
    // only for this pass of the loop.
    auto M = New<TOrvLangManager>(C.Lang);
    M->SetSeparatorsByLanguage(true);
    TLangManagerBinding Bind(M.get());
    std::string Text = C.Text;
    // A refused text must throw. The message is in the bound language, with the Polish one
    // compared in its Cp1250 form.
    if (!C.Shown) {
      try {
        TPelOptElem::CreateFromText(&S, nullptr, Text);
        ADD_FAILURE() << C.Lang << " '" << C.Text << "' was taken";
      } catch (const EOrvException& E) {
        EXPECT_EQ(E.MessageText(), C.Lang == std::string("plk")
                                       ? Cp1250("Nieprawidłowa definicja limitu.")
                                       : "Invalid limit specification.");
      }
      continue;
    }
    // CreateFromText rewrites Text in place to its normalised form; for example " MAX  12.5 "
    // becomes "max 12.5".
    auto L = TPelOptElem::CreateFromText(&S, nullptr, Text);
    EXPECT_EQ(Text, C.Shown) << C.Lang << " '" << C.Text << "'";
    // A code list has no operator, so its operator ID is compared as the empty string.
    EXPECT_EQ(L->Operator ? L->Operator->ID() : "", C.Operator ? C.Operator : "") << C.Text;
    EXPECT_EQ(L->HasValue, C.Value >= 0) << C.Text;
    if (C.Value >= 0) {
      EXPECT_DOUBLE_EQ(L->Value, C.Value) << C.Text;
    }
    // Codes are set exactly when there is no operator, whether or not a value was typed with the
    // operator.
    EXPECT_EQ(L->Codes != nullptr, C.Operator == nullptr) << C.Text;
    EXPECT_EQ(L->FileText(), C.File) << C.Text;
  }
  // A text far longer than any limit is not scanned.
  std::string Long = "max " + std::string(2000, '1');
  EXPECT_THROW(TPelOptElem::CreateFromText(&S, nullptr, Long), EOrvException);
  // An empty text is not refused. It gives a limit with neither operator nor codes, whose Value is
  // 1.
  std::string Empty;
  auto None = TPelOptElem::CreateFromText(&S, nullptr, Empty);
  EXPECT_FALSE(None->Operator || None->Codes);
  EXPECT_DOUBLE_EQ(None->Value, 1);
}

TEST_F(OptLimits, AddingALimitToACell) {
  TPelResElem* A = Titles("b", TOrvDaySet{dSat});
  // Both cells share the same Saturday title and limit row, but reach is continuous and NOI takes
  // discrete values.
  TPelRes& Reach = Cell({A, Ind("reach")}, {Opt(1), Stat("est")});
  TPelRes& NOI = Cell({A, Ind("noi")}, {Opt(1), Stat("indLayer")});
  std::string Message;
  std::string Text = "1, 3";
  // A list of codes on a reach cell is refused with a message, and nothing is added.
  EXPECT_FALSE(OptPar->AddLimitFromText(Text, Reach, Message));
  EXPECT_EQ(Message, "Discrete limits are invalid for continuous indicators.");
  EXPECT_EQ(OptPar->Limits->Count(), 0);
  // A continuous indicator takes a range of values.
  Text = "2:4";
  // The range is accepted and rewritten with spaces around the colon.
  EXPECT_TRUE(OptPar->AddLimitFromText(Text, Reach, Message));
  EXPECT_EQ(Text, "2 : 4");
  Text = "1, 3";
  // On success the message is left empty.
  EXPECT_TRUE(OptPar->AddLimitFromText(Text, NOI, Message)) << Message;
  EXPECT_EQ(Message, "");
  ASSERT_EQ(OptPar->Limits->Count(), 2);
  EXPECT_TRUE(OptPar->Limits->GetItem(1)->IsDiscrete());
  // A second limit replaces the cell's first; a refused text leaves the cell without limit.
  TPelResElem* Row = Opt(1);
  TPelRes& Men = Cell({Group("sex = male")}, {Row, Stat("cntW")});
  Text = "max 4";
  EXPECT_TRUE(OptPar->AddLimitFromText(Text, Men, Message));
  Text = "max 5";
  // The second limit replaces the first, so the count goes from 3 to 3, not to 4.
  EXPECT_TRUE(OptPar->AddLimitFromText(Text, Men, Message));
  ASSERT_EQ(OptPar->Limits->Count(), 3);
  EXPECT_EQ(OptPar->FindLimit(Men)->DisplayText(), "max 5");
  Text = "max five";
  // A refused text also removes the cell's existing limit, taking the count back to 2, and Text is
  // left as typed.
  EXPECT_FALSE(OptPar->AddLimitFromText(Text, Men, Message));
  EXPECT_EQ(Message, "Invalid limit specification.");
  EXPECT_EQ(Text, "max five");
  EXPECT_EQ(OptPar->FindLimit(Men), nullptr);
  EXPECT_EQ(OptPar->Limits->Count(), 2);
  // An empty text only clears.
  Text = "min";
  EXPECT_TRUE(OptPar->AddLimitFromText(Text, Men, Message));
  Text.clear();
  // An empty text clears the "min" just set and adds nothing.
  EXPECT_TRUE(OptPar->AddLimitFromText(Text, Men, Message));
  EXPECT_EQ(OptPar->FindLimit(Men), nullptr);
  EXPECT_EQ(OptPar->Limits->Count(), 2);
}

// One reduction case: the indicator put in the columns, and the outfixes its address keeps, in
// order.
struct TReduction {
  const char* Indicator;  // empty: no indicator element
  std::vector<std::string> Kept;
};

TEST_F(OptLimits, AddressesKeepWhatTheIndicatorDependsOn) {
  // Without an indicator every element is kept, columns first and then rows, with the repeated
  // title T appearing once.
  const std::vector<std::string> NoInd{"PressTitles", "optimization", "PressInserts", "PressPrices",
                                       "Waves",       "Group",        "Question",     "Stat"};
  // reach and grp drop the optimisation and press elements. cppg also keeps prices. noi keeps only
  // title, indicator and statistic, while cpi and coi add prices; so their addresses ignore wave,
  // group and question.
  const std::vector<TReduction> Cases{
      {"reach", {"PressTitles", "PressIndicators", "Waves", "Group", "Question", "Stat"}},
      {"grp", {"PressTitles", "PressIndicators", "Waves", "Group", "Question", "Stat"}},
      {"cppg",
       {"PressTitles", "PressIndicators", "PressPrices", "Waves", "Group", "Question", "Stat"}},
      {"noi", {"PressTitles", "PressIndicators", "Stat"}},
      {"cpi", {"PressTitles", "PressIndicators", "PressPrices", "Stat"}},
      {"coi", {"PressTitles", "PressIndicators", "PressPrices", "Stat"}},
      {"", NoInd},
  };
  for (const TReduction& C : Cases) {
    TPelResElem* T = Titles("a", TOrvDaySet{dMon});
    std::vector<TPelResElem*> Cols{T, Opt(1), Press("PressInserts"), Press("PressPrices")};
    // The indicator is inserted right after the title, which is why it comes second in every kept
    // list.
    if (*C.Indicator) Cols.insert(Cols.begin() + 1, Ind(C.Indicator));
    // A column element repeated among the rows is taken once.
    TPelRes& X = Cell(Cols, {Wave(0), Group("sex = male"), Question(), Stat("indLayer"), T});
    TPelResElemList L(false);
    PelOptAddressElems(X.ColElems, X.RowElems, L);
    EXPECT_EQ(Outfixes(L), C.Kept) << C.Indicator;
    // The data info built from the cell keeps the same elements as PelOptAddressElems.
    TPelTableDataInfoMPOpt Address(X.ColElems, X.RowElems);
    EXPECT_EQ(Outfixes(Address.Elems), C.Kept) << C.Indicator;
    EXPECT_EQ(Address.Elems.GetItem(0)->Res, nullptr);  // copies, not the cell's elements
  }
}

TEST_F(OptLimits, TheLastMatchingLimitIsFound) {
  TPelResElem* Men = Group("sex = male");
  TPelResElem* Women = Group("sex = female");
  TPelResElem* Row = Opt(1);
  TPelRes& M1 = Cell({Men}, {Row, Stat("cntW")});
  TPelRes& W1 = Cell({Women}, {Row, Stat("cntW")});
  TPelRes& M0 = Cell({Men}, {Opt(0), Stat("cntW")});
  std::string Text = "min";
  // Limits are added directly, bypassing the replacement that AddLimitFromText does, so M1 ends up
  // with two limits: item 0 and item 2.
  OptPar->Limits->Add(TPelOptElem::CreateFromText(&S, &M1, Text));
  Text = "max 3";
  OptPar->Limits->Add(TPelOptElem::CreateFromText(&S, &W1, Text));
  Text = "max 4";
  OptPar->Limits->Add(TPelOptElem::CreateFromText(&S, &M1, Text));
  // FindLimit searches from the end, so M1 gets item 2 ("max 4"), not item 0 ("min").
  EXPECT_EQ(OptPar->FindLimit(M1), OptPar->Limits->GetItem(2));
  EXPECT_EQ(OptPar->FindLimit(W1), OptPar->Limits->GetItem(1));
  // The value row is another address than the limit row.
  EXPECT_EQ(OptPar->FindLimit(M0), nullptr);
  // The cell operations through the limit row's element.
  EXPECT_EQ(PelOptLimitItem(M1), 1);
  EXPECT_EQ(PelOptLimitItem(M0), 0);
  EXPECT_EQ(PelOptLimitText(M1), "max 4");
  EXPECT_EQ(PelOptLimitText(M0), "");
  // On the limit row, PelOptLimitRowValue returns true and sets Value to 1 when a limit is found,
  // or 0 when none is. Off the limit row it returns false.
  EXPECT_TRUE(PelOptLimitRowValue(M1));
  EXPECT_DOUBLE_EQ(M1.Value, 1);
  EXPECT_FALSE(PelOptLimitRowValue(M0));
  // RemoveLimits drops every limit of M1, both "min" and "max 4", leaving only the women's "max
  // 3".
  OptPar->RemoveLimits(M1);
  ASSERT_EQ(OptPar->Limits->Count(), 1);
  EXPECT_EQ(OptPar->Limits->GetItem(0)->DisplayText(), "max 3");
  EXPECT_TRUE(PelOptLimitRowValue(M1));
  EXPECT_DOUBLE_EQ(M1.Value, 0);
  TPelRes& Plain = Cell({Men}, {Stat("cntW")});
  EXPECT_EQ(PelOptLimitItem(Plain), -1);
  EXPECT_FALSE(PelOptLimitRowValue(Plain));
}

// One cell position relative to where the limit was set, with whether each kind of limit reaches
// it.
struct TReach {
  int Group;  // 0 the group the limit was set on, 1 the other
  int Wave;   // 0 the wave the limit was set on, 1 the other
  bool NOI;   // the NOI limit applies
  bool GRP;   // the GRP limit applies
};

TEST_F(OptLimits, NOILimitsHoldForEveryTargetGroupAndWaveGRPLimitsForTheirOwn) {
  // An NOI limit reaches all four group and wave pairs, while a GRP limit reaches only the pair it
  // was set on. This matches their addresses in the reduction test.
  const std::vector<TReach> Cases{
      {0, 0, true, true}, {1, 0, true, false}, {0, 1, true, false}, {1, 1, true, false}};
  TPelResElem* A = Titles("a", TOrvDaySet{dMon});
  TPelResElem* Row = Opt(1);
  TPelResElem* Inserts = Press("PressInserts");
  TPelResElem* Groups[2] = {Group("sex = male"), Group("sex = female")};
  TPelResElem* Waves[2] = {Wave(0), Wave(1)};
  // Each indicator starts from an empty limit list. The local Ind shadows the helper, hence the
  // this-> calls.
  for (const char* ID : {"noi", "grp"}) {
    SCOPED_TRACE(ID);
    OptPar->Limits->Clear();
    TPelResElem* Ind = this->Ind(ID);
    // Each indicator is paired with the statistic its cells accept: indLayer for NOI, est for GRP.
    TPelResElem* St = Stat(std::string(ID) == "noi" ? "indLayer" : "est");
    // Every call builds a new cell, so a limit is found through its address, never through the
    // identity of a cell.
    auto At = [&](const TReach& C, TPelResElem* Title) -> TPelRes& {
      return Cell({Title, Ind, Row, Inserts}, {Groups[C.Group], Waves[C.Wave], St});
    };
    std::string Text = "max 5";
    std::string Message;
    // The limit is set on group 0 and wave 0.
    ASSERT_TRUE(OptPar->AddLimitFromText(Text, At(Cases[0], A), Message)) << Message;
    ASSERT_EQ(OptPar->Limits->Count(), 1);
    const TPelOptElem* Limit = OptPar->Limits->GetItem(0);
    for (const TReach& C : Cases) {
      const bool Applies = std::string(ID) == "noi" ? C.NOI : C.GRP;
      EXPECT_EQ(OptPar->FindLimit(At(C, A)) == Limit, Applies)
          << "group " << C.Group << " wave " << C.Wave;
      // Never for another title, nor for another indicator of the same cell.
      EXPECT_EQ(OptPar->FindLimit(At(C, Titles("a", TOrvDaySet{dTue}))), nullptr);
    }
    // The same coordinates with the reach indicator find nothing, because the indicator is part of
    // the address.
    TPelRes& Reach = Cell({A, this->Ind("reach"), Row, Inserts}, {Groups[0], Waves[0], St});
    EXPECT_EQ(OptPar->FindLimit(Reach), nullptr);
  }
}

// One acceptance case. Item -1 leaves out the optimisation element, and Inserts and Prices add
// those press elements to the columns.
struct TAccepts {
  const char* Indicator;
  const char* Stat;
  int Item;  // -1: no optimisation element
  bool Inserts;
  bool Prices;
  bool Accepted;
};

TEST_F(OptLimits, WhichCellsTakeALimit) {
  const std::vector<TAccepts> Cases{
      // Off the limit row: NOI with insertions, CPI with prices.
      {"noi", "indLayer", 0, true, false, true},
      {"noi", "indLayer", -1, true, false, true},
      {"noi", "indLayer", 0, false, false, false},
      {"cpi", "indLayer", 0, false, true, true},
      {"cpi", "indLayer", 0, true, false, false},
      {"reach", "est", 0, true, true, false},
      // On the limit row: indicators that depend on the number of insertions.
      {"noi", "indLayer", 1, false, false, true},
      {"reach", "est", 1, false, false, true},
      {"grp", "est", 1, false, false, true},
      {"reach", "cntW", 1, false, false, false},
      {"cppg", "est", 1, false, false, false},  // not estimated
      {"cpi", "indLayer", 1, false, false, false},
      {"cpi", "indLayer", 1, false, true, false},  // one title on one day
      {"coi", "indLayer", 1, false, true, true},
  };
  for (const TAccepts& C : Cases) {
    // Every case uses title b restricted to Saturday as its one title record.
    std::vector<TPelResElem*> Cols{Titles("b", TOrvDaySet{dSat}), Ind(C.Indicator)};
    if (C.Item >= 0) Cols.push_back(Opt(C.Item));
    if (C.Inserts) Cols.push_back(Press("PressInserts"));
    if (C.Prices) Cols.push_back(Press("PressPrices"));
    TPelRes& X = Cell(Cols, {Stat(C.Stat)});
    EXPECT_EQ(PelOptAcceptsLimit(X), C.Accepted)
        << C.Indicator << " " << C.Stat << " item " << C.Item << " inserts " << C.Inserts
        << " prices " << C.Prices;
  }
  // One title record of one weekday: A on Monday, not A on all its days, nor two titles.
  TPelResElem* NOI = Ind("noi");
  TPelResElem* Ins = Press("PressInserts");
  TPelResElem* Row = Stat("indLayer");
  EXPECT_TRUE(PelOptAcceptsLimit(Cell({Titles("a", TOrvDaySet{dMon}), NOI, Ins}, {Row})));
  EXPECT_FALSE(PelOptAcceptsLimit(Cell({Titles("a"), NOI, Ins}, {Row})));
  EXPECT_TRUE(PelOptAcceptsLimit(Cell({Titles("c"), NOI, Ins}, {Row})));
  // B appears on Saturdays only, but its record does not name the day.
  EXPECT_FALSE(PelOptAcceptsLimit(Cell({Titles("b"), NOI, Ins}, {Row})));
  EXPECT_FALSE(PelOptAcceptsLimit(Cell({Titles("b"), Titles("c"), NOI, Ins}, {Row})));
  // Without a title, or without an indicator (next line), the cell is refused.
  EXPECT_FALSE(PelOptAcceptsLimit(Cell({NOI, Ins}, {Row})));
  EXPECT_FALSE(PelOptAcceptsLimit(Cell({Titles("b"), Ins}, {Row})));
  // A base row takes none.
  TPelRes& Base = Cell({Titles("b"), NOI, Ins}, {Row});
  // Setting BaseKind to 1 makes an otherwise accepted cell refuse.
  Base.BaseKind = 1;
  EXPECT_FALSE(PelOptAcceptsLimit(Base));
}

// A hand-over that answers the limit questions only, as the media computation does; with
// AcceptAll every cell takes a limit.
class TLimitMedia : public TPelMedium {
 public:
  // When true, AcceptsLimit answers yes for every cell regardless of PelOptAcceptsLimit.
  bool AcceptAll = false;
  // No cell is claimed for a media computation, so the limit answers below decide what is shown.
  bool InvolvesCell(const TPelRes&) const override { return false; }
  const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const override {
    // Takes the first press indicator element among all of the cell's elements. The answer is null
    // when there is none, or when it has no sub-element.
    const auto* E = As<TPelResPressInd>(Cell.AllElems.FindByClass(TPelResPressInd::StaticClass()));
    return E && E->Sub ? E->Sub->Ind : nullptr;
  }
  int LimitItem(const TPelRes& Cell) const override { return PelOptLimitItem(Cell); }
  std::string LimitText(const TPelRes& Cell) const override { return PelOptLimitText(Cell); }
  bool AcceptsLimit(const TPelRes& Cell) const override {
    return AcceptAll || PelOptAcceptsLimit(Cell);
  }
};

TEST_F(OptLimits, TheLimitRowShowsTheLimits) {
  TLimitMedia Media;
  // SetPelMedia returns the media it replaces; they are restored at the end of the test.
  std::vector<TPelMedium*> Before = SetPelMedia({&Media});
  TPelResElem* Row = Opt(1);
  TPelRes& Set = Cell({Group("sex = male")}, {Row, Stat("cntW")});
  TPelRes& Unset = Cell({Group("sex = female")}, {Row, Stat("cntW")});
  // A CPI cell on the limit row without prices, which PelOptAcceptsLimit refuses.
  TPelRes& Refused = Cell({Titles("c"), Ind("cpi")}, {Row, Stat("indLayer")});
  std::string Text = "max 12.5";
  std::string Message;
  ASSERT_TRUE(OptPar->AddLimitFromText(Text, Set, Message));
  for (TPelRes* C : {&Set, &Unset, &Refused}) {
    // Each cell is given a value of 0 with its no-data, empty and not-defined flags cleared before
    // it is displayed.
    C->Value = 0;
    C->NoData = C->Empty = C->NotDefined = false;
  }
  std::string Shown;
  double V = 0;
  // A cell that refuses a limit shows "--".
  Refused.GetDisplayText(Shown, V);
  EXPECT_EQ(Shown, "--");
  EXPECT_FALSE(Refused.AcceptsLimit());
  // Once every cell accepts, the limit row shows the limit's display text, or nothing where no
  // limit is set.
  Media.AcceptAll = true;
  Set.GetDisplayText(Shown, V);
  EXPECT_EQ(Shown, "max 12.5");
  Unset.GetDisplayText(Shown, V);
  EXPECT_EQ(Shown, "");
  // The numeric value of a limit cell stays 0, not the limit's 12.5.
  Set.GetNumericValue(V);
  EXPECT_DOUBLE_EQ(V, 0);
  SetPelMedia(Before);
}

// Media that tell no cell's indicator.
class TSilentMedia : public TPelMedium {
 public:
  // Only InvolvesCell is overridden. The test below shows that with these media AttachMediaInd
  // leaves the statistic without an indicator.
  bool InvolvesCell(const TPelRes&) const override { return false; }
};

// A media statistic is bound to the indicator that the media at hand find among the cell's
// elements as they are then: an indicator element added, or other media, give another.
TEST_F(OptLimits, AMediaStatisticTakesTheIndicatorOfTheElementsAndMediaAtHand) {
  TLimitMedia Media;
  TSilentMedia Silent;
  std::vector<TPelMedium*> Before = SetPelMedia({&Media});
  TPelRes& C = Cell({Titles("c")}, {Stat("indLayer")});
  // The cell's statistic must be a media statistic for its Indicator to be checked.
  const auto* M = As<TGimStatMedia>(C.Stat);
  ASSERT_NE(M, nullptr);
  // The cell has no indicator element yet, so nothing is attached.
  C.AttachMediaInd();
  EXPECT_EQ(M->Indicator, nullptr);
  C.AddColElem(std::make_unique<TPelResElemRef>(Ind("cpi")));
  const TGimStatIndicator* CPI = P.Ind("cpi");
  // Attaching again with the same elements and media gives the same indicator.
  for (int K = 0; K < 2; ++K) {
    C.AttachMediaInd();
    EXPECT_EQ(M->Indicator, CPI) << K;
  }
  // The indicator is looked up anew on each attach, so swapping the media clears it, and restoring
  // them brings it back.
  SetPelMedia({&Silent});
  C.AttachMediaInd();
  EXPECT_EQ(M->Indicator, nullptr);
  SetPelMedia({&Media});
  C.AttachMediaInd();
  EXPECT_EQ(M->Indicator, CPI);
  SetPelMedia(Before);
}

TEST_F(OptLimits, ParameterAnswers) {
  EXPECT_EQ(OptPar->GetKeyword(), "optimization");
  EXPECT_EQ(OptPar->GetDefaultName(), "Optimization");
  EXPECT_FALSE(OptPar->IsEditable());
  EXPECT_DOUBLE_EQ(OptPar->ReachTarget, -1);
  EXPECT_DOUBLE_EQ(OptPar->Budget, -1);
  // The grid is two items across, Value and Limit, in one row. Item 2 lies outside it and gives an
  // empty label and no element.
  EXPECT_EQ(OptPar->GetDims(true, false, true).X, 2);
  EXPECT_EQ(OptPar->GetDims(true, false, true).Y, 1);
  EXPECT_EQ(OptPar->GetLabelAt({0, 0}, true, false, true, false, false), "Value");
  EXPECT_EQ(OptPar->GetLabelAt({1, 0}, true, false, true, false, false), "Limit");
  EXPECT_EQ(OptPar->GetLabelAt({2, 0}, true, false, true, false, false), "");
  EXPECT_EQ(OptPar->CreateResElemAt({2, 0}, true, false, true), nullptr);
  auto* E = Made.As<TPelResElemOpt>(OptPar->CreateResElemAt({1, 0}, true, false, true));
  EXPECT_EQ(E->ItemIndex, 1);
  // The block is written as "dataInfooptimization", yet looking up "dataInfoOptimization" finds
  // the same class.
  EXPECT_EQ(E->GetBlockName(false), "dataInfooptimization");
  EXPECT_EQ(FindResClassByBlockName("dataInfoOptimization"), &ResElemClassOf<TPelResElemOpt>());
  TPelParList L(&S);
  // The parameter applies only once the list holds a press titles parameter.
  EXPECT_FALSE(OptPar->IsApplicable(&L));
  L.AddPar(New<TPelParPressTitles>(&S));
  EXPECT_TRUE(OptPar->IsApplicable(&L));
  // With Polish bound, the labels and default name are Polish. The label is compared in its Cp1250
  // form.
  auto M = New<TOrvLangManager>("plk");
  TLangManagerBinding Bind(M.get());
  EXPECT_EQ(OptPar->GetLabelAt({0, 0}, true, false, true, false, false), Cp1250("Wartość"));
  EXPECT_EQ(OptPar->GetDefaultName(), "Optymalizacja");
}

TEST_F(OptLimits, LimitsRoundTripThroughParameterFiles) {
  OptPar->ReachTarget = 40;
  OptPar->Budget = 1000;
  TPelResElem* Row = Opt(1);
  std::string Text = "max 12.5";
  // The first limit is set on the limit row (item 1) for men; the second on the value row (item 0)
  // for women.
  OptPar->Limits->Add(
      TPelOptElem::CreateFromText(&S, &Cell({Group("sex = male")}, {Row, Stat("cntW")}), Text));
  Text = "1, 3:4";
  OptPar->Limits->Add(TPelOptElem::CreateFromText(
      &S, &Cell({Group("sex = female")}, {Opt(0), Stat("pctCol")}), Text));
  // The optimiser's settings are copied with the parameter, not written.
  auto Copy = OwnedAs<TPelParDefOpt>(OptPar->CreateCopy());
  EXPECT_DOUBLE_EQ(Copy->ReachTarget, 40);
  EXPECT_DOUBLE_EQ(Copy->Budget, 1000);
  ASSERT_EQ(Copy->Limits->Count(), 2);
  // The copy holds limits of its own, not the original's.
  EXPECT_NE(Copy->Limits->GetItem(0), OptPar->Limits->GetItem(0));
  EXPECT_EQ(Copy->Limits->GetItem(1)->FileText(), "1, 3 : 4");

  TPelRWObjectFile F(&S);
  F.AddObject(std::move(Copy));
  const std::string Out = FileText(F);
  // The limit-row element writes an empty block, while the value-row element writes parentParIndex
  // = 0. Read back, they give items 1 and 0.
  const std::string Expected =
      "  def element\r\n"
      "    expr = max 12.5;\r\n"
      "    def dataInfo\r\n"
      "      def dataInfoGroup\r\n"
      "        group = sex = male;\r\n"
      "      end;\r\n"
      "      def dataInfooptimization\r\n"
      "      end;\r\n"
      "      def dataInfoStat\r\n"
      "        stat = cntW;\r\n"
      "      end;\r\n"
      "    end;\r\n"
      "  end;\r\n"
      "  def element\r\n"
      "    expr = 1, 3 : 4;\r\n"
      "    def dataInfo\r\n"
      "      def dataInfoGroup\r\n"
      "        group = sex = female;\r\n"
      "      end;\r\n"
      "      def dataInfooptimization\r\n"
      "        parentParIndex = 0;\r\n"
      "      end;\r\n"
      "      def dataInfoStat\r\n"
      "        stat = pctCol;\r\n"
      "      end;\r\n"
      "    end;\r\n"
      "  end;\r\n";
  EXPECT_NE(Out.find(Expected), std::string::npos) << Out;
  // The reach target 40 appears nowhere in the file, so reading it back leaves ReachTarget at -1.
  EXPECT_EQ(Out.find("40"), std::string::npos) << Out;
  auto Back = ReadParFile(S, Out);
  ASSERT_EQ(Back->Elems.Count(), 1);
  auto* Read = As<TPelParDefOpt>(Back->Elems[0]->Obj.get());
  ASSERT_TRUE(Read) << Out;
  EXPECT_DOUBLE_EQ(Read->ReachTarget, -1);
  ASSERT_EQ(Read->Limits->Count(), 2);
  const TPelOptElem* L0 = Read->Limits->GetItem(0);
  EXPECT_EQ(L0->Operator, &TPelMPOptExprOperatorMax::Instance());
  EXPECT_DOUBLE_EQ(L0->Value, 12.5);
  // Each address holds group, optimisation element and statistic; the optimisation element is at
  // index 1.
  ASSERT_EQ(L0->Address->Elems.Count(), 3);
  EXPECT_EQ(L0->Address->Elems.GetItem(1)->ItemIndex, 1);
  EXPECT_EQ(Read->Limits->GetItem(1)->Address->Elems.GetItem(1)->ItemIndex, 0);
  // Writing what was read gives the same text again.
  EXPECT_EQ(FileText(*Back), Out);
  // A limit read back applies to the cells it was set on.
  EXPECT_EQ(Read->FindLimit(Cell({Group("sex = male")}, {Row, Stat("cntW")})), L0);
}

TEST_F(OptLimits, ProblemsInsideALimitBlock) {
  // Reads Body as the inside of a limit parameter block; the appended " end;" closes it. The
  // scanner is moved to its first token before ReadBody.
  const auto Read = [&](const std::string& Body, TOrvMsgList& Msgs) {
    auto Par = New<TPelParDefOpt>(&S);
    auto Sc = New<TRixScanner>(Body + " end;", &Msgs);
    Sc->NextToken();
    Par->ReadBody(*Sc, &S);
    return Par;
  };
  TOrvMsgList Msgs(0, 0);
  auto Par = Read(
      "def element colour = 3; expr = min 2; end; "
      "def element expr = max 1 2; end; "
      "size = 4;",
      Msgs);
  // Both element blocks yield a limit, even the one whose expression stops after its first number.
  ASSERT_EQ(Par->Limits->Count(), 2);
  EXPECT_EQ(Par->Limits->GetItem(0)->FileText(), "min 2");
  // The three messages are: the unknown key colour, the separator expected after "max 1", and the
  // unknown key size.
  ASSERT_EQ(Msgs.Count(), 3);
  EXPECT_EQ(Msgs.GetItem(0)->MsgClass, &TRixMsgError_UnknownKey);
  EXPECT_EQ(Msgs.GetItem(1)->MsgClass, &TRixMsgError_InstrSepExpected);
  EXPECT_EQ(Msgs.GetItem(2)->MsgClass, &TRixMsgError_UnknownKey);
}

TEST_F(OptLimits, LinksFollowTheSubParameters) {
  TPelParList L(&S);
  auto* Titles = static_cast<TPelParPressTitles*>(L.AddPar(New<TPelParPressTitles>(&S)));
  Titles->AddSubPar(Titles->NewSubPar(nullptr));
  auto* Other = static_cast<TPelParPressTitles*>(L.AddPar(New<TPelParPressTitles>(&S)));
  Other->AddSubPar(Other->NewSubPar(nullptr));
  // The other sub-parameter is given a null GUID.
  Other->SubPar(0)->GUID = TGUID{};
  auto Limit = std::make_unique<TPelOptElem>(&S);
  auto Linked = std::make_unique<TPelResPressTitles>(&S, 0, nullptr);
  // Only the first address element is linked to the titles sub-parameter. The second keeps the
  // GUID a new element gets.
  Linked->SubParGUID = Titles->SubPar(0)->GUID;
  Limit->Address->Elems.Add(std::move(Linked));
  Limit->Address->Elems.Add(std::make_unique<TPelResPressTitles>(&S, 0, nullptr));
  OptPar->Limits->Add(std::move(Limit));
  // ResolveLinks sets each address element's Par to the parameter whose sub-parameter carries that
  // element's GUID.
  OptPar->ResolveLinks(&L);
  const TPelResElemList& A = OptPar->Limits->GetItem(0)->Address->Elems;
  EXPECT_EQ(A.GetItem(0)->Par, Titles);
  // A null GUID names no sub-parameter, not even one whose GUID is null.
  EXPECT_EQ(A.GetItem(1)->Par, nullptr);
}

}  // namespace
}  // namespace quin
