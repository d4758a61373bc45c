// The radio and TV parameters: stations, quarter-hour segments, weekdays, listening places,
// signal sources and indicators, read and written, named and labelled, the result elements they
// make, and whole tables of stations by indicators computed from them, checked against plain
// sums over the listening and viewing data written here.
#include "analysis/pelparradio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "calc_fixture.h"
#include "deflang/rixscanner.h"
#include "par_fixture.h"
#include "radiopar_fixture.h"
#include "surveykit/gimradio.h"
#include "surveykit/mertv.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin {
namespace {

using namespace quin::test;

// Fixture for radio parameters. Members initialise in declaration order, so the listening data L
// exists before Opened builds the survey bytes from it, and S refers to the survey once Opened has
// opened it. English session texts are active for label checks.
class RadioPars : public testing::Test {
 protected:
  TEnglishSession English;
  TRadioListening L;
  TOpened<> Opened{RadioParSurveyBytes(L)};
  TPelSurvey& S = *Opened.Survey;
  TOrvMsgList Msgs{100, 100};

  // A parameter of class T read from the body of its block (after its keyword).
  template <class T>
  std::unique_ptr<T> Read(const std::string& Body) {
    // Unlike the press fixture, only one "end;" is appended, so Body is the whole parameter block
    // body, which may hold its own subpar blocks and keys.
    auto Par = New<T>(&S);
    auto Sc = New<TRixScanner>(Body + " end;", &Msgs);
    Sc->NextToken();
    Par->ReadBody(*Sc, &S);
    return Par;
  }
  // Wraps one sub-parameter body in its subpar block. The closing "end;" pairs with "def subpar",
  // and Read adds the parameter's own end.
  template <class T>
  std::unique_ptr<T> ReadSub(const std::string& SubBody) {
    return Read<T>("def subpar " + SubBody + " end;");
  }
  TGimRadioStation* St(const char* ID) {
    return As<TGimRadioStation>(
        S.RadioDef()->RootModule->FindObject(TGimRadioStation::StaticClass(), ID));
  }
  // A null station is shown as "?" so that a mismatch appears in the failure output instead of
  // dereferencing null.
  static std::vector<std::string> IDs(const std::vector<TGimRadioStation*>& List) {
    std::vector<std::string> R;
    for (const TGimRadioStation* X : List) R.push_back(X ? X->GetID() : "?");
    return R;
  }
};

// ---- Stations

TEST_F(RadioPars, StationSelectionsNamesElementsAndTheSubTotal) {
  TMadeElems Made;
  // The first sub-parameter drops zz and matches R01 case-insensitively. The third is grouped.
  auto Par = Read<TPelParRadioStations>(
      "def subpar list = r02, zz, R01; end; def subpar list = r02; end; "
      "def subpar list = r03, r01, r02; grouped = 1; end;");
  ASSERT_EQ(Par->SubParCount(), 3);
  auto& A = static_cast<TPelSubParStations&>(*Par->SubPar(0));
  ASSERT_EQ(A.ElemCount(), 2);  // an identifier that names no station is dropped
  EXPECT_EQ(A.GetItemLabel(1, true), "One");
  EXPECT_EQ(A.GetName(), "Selected stations [2]");
  // A one-station selection is named after the station. A grouped selection is still named by its
  // count.
  EXPECT_EQ(Par->SubPar(1)->GetName(), "Two");
  EXPECT_EQ(Par->SubPar(2)->GetName(), "Selected stations [3]");
  // The whole selection, one station, and the sub-total of distinct stations.
  auto* Whole = Made.As<TPelResRadioStations>(A.CreateResElem());
  EXPECT_EQ(IDs(Whole->Stations), (std::vector<std::string>{"r02", "r01"}));
  EXPECT_EQ(Whole->ItemIndex, -1);
  EXPECT_EQ(Whole->Par, Par.get());
  auto* One = Made.As<TPelResRadioStations>(A.CreateItemElem(1, true));
  EXPECT_EQ(IDs(One->Stations), (std::vector<std::string>{"r01"}));
  Par->SubTotal = true;
  // The sub-total takes distinct stations in first-seen order: r02 and r01 from the first
  // selection, the repeated r02 skipped, then r03 from the grouped one.
  auto* All = Made.As<TPelResRadioStations>(Par->CreateResElem(0));
  EXPECT_EQ(IDs(All->Stations), (std::vector<std::string>{"r02", "r01", "r03"}));
  EXPECT_EQ(Par->GetLabel(0), "Sub-total");
  EXPECT_EQ(Par->GetDefaultName(), "Stations");
  EXPECT_EQ(Par->GetSelectionCaption(), "Selected stations");
  EXPECT_EQ(Par->Media(), S.RadioDef());

  TPelParList List(&S);
  // The list takes ownership of Par, so Par is not used after the move.
  List.AddPar(std::move(Par));
  std::vector<TGimRadioStation*> Stations;
  std::vector<TPelSubParStations*> Grouped;
  // With false, every distinct station is gathered, including the grouped selection's stations,
  // and Grouped stays empty. With true, Stations is empty and Grouped holds the three-station
  // selection.
  CollectRadioStations(List, Stations, Grouped, false);
  EXPECT_EQ(IDs(Stations), (std::vector<std::string>{"r02", "r01", "r03"}));
  EXPECT_TRUE(Grouped.empty());
  CollectRadioStations(List, Stations, Grouped, true);
  EXPECT_TRUE(Stations.empty());
  ASSERT_EQ(Grouped.size(), 1u);
  EXPECT_EQ(Grouped[0]->ElemCount(), 3);
}

// ---- Quarter-hours

struct TQsCase {
  std::string Body;
  std::string Name;
  int Slots;  // slots in the union
  // The warnings of the reading: a value out of range (codes as read, lower-cased) and what was
  // taken instead ("" for a code left out).
  std::vector<std::pair<std::string, std::string>> Warnings = {};
};

// Builds "Q1, Q(1+Step), ..." up to Q96, omitting Skip. For example, EveryStart(4) gives Q1, Q5,
// ..., Q93, which is 24 starts, and EveryStart(1, 96) gives Q1..Q95.
std::string EveryStart(int Step, int Skip = 0) {
  std::string S;
  for (int Q = 1; Q <= 96; Q += Step)
    if (Q != Skip) S += (S.empty() ? "" : ", ") + std::string("Q") + std::to_string(Q);
  return S;
}

TEST_F(RadioPars, QuarterSelectionsAreNamedByTheirUnion) {
  // Traces: Q21, Q22 and Q40 with size 4 cover 21..25 and 40..43, which is 9 slots. Qx reads as
  // slot 1, and Q96 of size 2 wraps to slot 1, giving {1, 2, 96}. Q4000000000 draws no warning and
  // lands on slot 1, while Q200 is reported.
  const std::vector<TQsCase> Cases{
      // Covering the day takes the all-quarters name whatever the segment size.
      {"list = " + EveryStart(4) + "; segSize = 4;", "All quarters (segment = 1 hour)", 96},
      {"list = Q1, Q49; segSize = 48;", "All quarters (segment = 12 hours)", 96},
      {"list = " + EveryStart(1, 96) + ";",
       "Selected quarters (95, segment = 1/4 hour): 00:00 .. 23:44", 95},
      // Runs of successive starts are ranges from the first start to the last start's own
      // end, even when the segments are longer.
      {"list = Q21, Q22, Q40; segSize = 4;",
       "Selected quarters (9, segment = 1 hour): 05:00 .. 05:29, 09:45 - 10:44", 9},
      // An unconvertible number reads as slot 1; slots outside the day are left out, each
      // reported.
      {"list = Qx, Q0, Q97, Q96; segSize = 2;",
       "Selected quarters (3, segment = 1/2 hour): 00:00 - 00:29, 23:45 - 00:14",
       3,
       {{"q0", ""}, {"q97", ""}}},
      {"list = Q200, Q4000000000;",
       "Selected quarters (1, segment = 1/4 hour): 00:00 - 00:14",
       1,
       {{"q200", ""}}},
      // A size outside the table has no width name; a size past the day is kept to the day,
      // one below a slot is one slot.
      {"list = Q5; segSize = 3;", "Selected quarters (3, segment = ): 01:00 - 01:44", 3},
      {"list = Q5; segSize = 5000;", "All quarters (segment = )", 96, {{"5000", "96"}}},
      {"list = Q5; segSize = 0;",
       "Selected quarters (1, segment = 1/4 hour): 01:00 - 01:14",
       1,
       {{"0", "1"}}},
      {"list = Q5, Q6; segSize = -4;",
       "Selected quarters (2, segment = 1/4 hour): 01:00 .. 01:29",
       2,
       {{"-4", "1"}}},
  };
  // Messages are cleared per case so that each case's warning count stands alone.
  for (const TQsCase& C : Cases) {
    SCOPED_TRACE(C.Body);
    Msgs.Clear();
    auto Par = ReadSub<TPelParTVQs>(C.Body);
    auto& Sub = static_cast<TPelSubParQuarters&>(*Par->SubPar(0));
    EXPECT_EQ(Sub.GetName(), C.Name);
    EXPECT_EQ(static_cast<int>(Sub.Selection().count()), C.Slots);
    // Slots are numbered 1 to 96, so bit 0 of the selection is never set.
    EXPECT_FALSE(Sub.Selection().test(0));
    EXPECT_GE(Sub.SegSize, 1);
    EXPECT_LE(Sub.SegSize, 96);
    ASSERT_EQ(Msgs.Count(), static_cast<int>(C.Warnings.size()));
    for (int I = 0; I < Msgs.Count(); ++I) {
      const auto& [Value, Taken] = C.Warnings[static_cast<size_t>(I)];
      const TOrvMsg& M = *Msgs.GetItem(I);
      EXPECT_EQ(M.Kind, &TOrvMsgKind_Warning());
      // An empty Taken means the code was left out and is a CodeOutOfRange. Otherwise the value
      // was replaced, and the message is a ValueOutOfRange naming the replacement.
      EXPECT_EQ(M.MsgClass,
                Taken.empty() ? &TPelWarning_CodeOutOfRange : &TPelWarning_ValueOutOfRange);
      EXPECT_EQ(M.MessageText(), Taken.empty()
                                     ? "Value " + Value + " out of range; left out."
                                     : "Value " + Value + " out of range; " + Taken + " used.");
    }
  }
}

TEST_F(RadioPars, QuarterSegmentsThatWrapPastMidnight) {
  TMadeElems Made;
  // Q95 with size 4 covers slots 95, 96, 1 and 2. TV labels it as one span across midnight, while
  // radio splits it within the day, listing the midnight part first.
  auto Radio = ReadSub<TPelParRadioQs>("list = Q95, Q21; segSize = 4;");
  auto Tv = ReadSub<TPelParTVQs>("list = Q95, Q21; segSize = 4;");
  auto& R = static_cast<TPelSubParRadioQs&>(*Radio->SubPar(0));
  auto& T = static_cast<TPelSubParTVQs&>(*Tv->SubPar(0));
  EXPECT_EQ(T.GetItemLabel(0, true), "23:30 - 00:29");
  EXPECT_EQ(R.GetItemLabel(0, true), "00:00 - 00:29, 23:30 - 23:59");
  EXPECT_EQ(T.GetItemLabel(1, true), "05:00 - 05:59");
  EXPECT_EQ(R.GetItemLabel(1, true), "05:00 - 05:59");
  auto* RE = Made.As<TPelResRadioQs>(R.CreateItemElem(0, true));
  EXPECT_EQ(RE->ItemIndex, 0);
  std::vector<int> Slots;
  // The loop runs to 96 inclusive because slots are 1-based, so the set has a position 96.
  for (int S = 0; S <= 96; ++S)
    if (RE->Quarters.test(static_cast<size_t>(S))) Slots.push_back(S);
  EXPECT_EQ(Slots, (std::vector<int>{1, 2, 95, 96}));
  // The whole TV selection covers 95, 96, 1, 2 and 21..24, which is 8 slots. Slot 2 is in it and
  // slot 3 is not.
  auto* TE = Made.As<TPelResTVQs>(T.CreateResElem());
  EXPECT_EQ(TE->SlotCount(), 8);
  EXPECT_TRUE(TE->Qs.test(2) && TE->Qs.test(24) && !TE->Qs.test(3));
  EXPECT_EQ(Made.As<TPelResRadioQs>(R.CreateResElem())->Quarters.count(), 8u);
  // The range labels of item 0 give 23:30 and 23:44, the end of start quarter 95 itself rather
  // than of its four-quarter segment.
  EXPECT_EQ(R.GetRangeStartLabel(0), "23:30");
  EXPECT_EQ(R.GetRangeEndLabel(0), "23:44");
  EXPECT_EQ(Radio->GetDefaultName(), "Quarters");
  EXPECT_EQ(Radio->GetSelectionCaption(), "Selected quarters");
  EXPECT_TRUE(Radio->AllowsEmpty());
  EXPECT_TRUE(Radio->ShowsRanges());
}

// ---- Weekdays

TEST_F(RadioPars, DaySelectionsAreNamedByTheirMask) {
  // Whole masks take set names regardless of order. Otherwise days keep the order read, and
  // consecutive days form ".." ranges, as Friday then Monday .. Tuesday shows.
  const std::vector<std::pair<std::string, std::string>> Cases{
      {"sun, sat, fri, thu, wed, tue, mon", "All days"},
      {"mon, tue, wed, thu, fri", "Weekdays"},
      {"sat, sun", "Weekends"},
      {"mon, tue, wed", "Selected days (3): Monday .. Wednesday"},
      // "Monday" is not a key: it reads as Monday.
      {"Monday, SUN", "Selected days (2): Monday, Sunday"},
      {"fri, mon, tue", "Selected days (3): Friday, Monday .. Tuesday"},
  };
  for (const auto& [List, Name] : Cases) {
    SCOPED_TRACE(List);
    auto Par = ReadSub<TPelParRadioDays>("list = " + List + ";");
    EXPECT_EQ(Par->SubPar(0)->GetName(), Name);
  }
  TMadeElems Made;
  auto Radio = ReadSub<TPelParRadioDays>("list = Monday, SUN;");
  auto Tv = ReadSub<TPelParTVDays>("list = tue, thu;");
  // Monday|Sunday = 0x01|0x40 = 0x41, and item 1 is Sunday alone, 0x40. For TV, Tue|Thu =
  // 0x02|0x08 = 0x0A, and item 0 is Tuesday, 0x02.
  EXPECT_EQ(Made.As<TPelResRadioDays>(Radio->SubPar(0)->CreateResElem())->Days, 0x41);
  EXPECT_EQ(Made.As<TPelResRadioDays>(Radio->SubPar(0)->CreateItemElem(1, true))->Days, 0x40);
  EXPECT_EQ(Made.As<TPelResTVDays>(Tv->SubPar(0)->CreateResElem())->Days, 0x0A);
  EXPECT_EQ(Made.As<TPelResTVDays>(Tv->SubPar(0)->CreateItemElem(0, true))->Days, 0x02);
  EXPECT_EQ(Tv->SubPar(0)->GetItemLabel(1, true), "Thursday");
  // Only the radio day parameter reports case groups.
  EXPECT_TRUE(Radio->UsesCaseGroups());
  EXPECT_FALSE(Tv->UsesCaseGroups());
  EXPECT_EQ(Radio->GetDefaultName(), "Days of week");
  EXPECT_EQ(Tv->GetSelectionCaption(), "Selected days");
  EXPECT_TRUE(Tv->AllowsEmpty());
}

// ---- Places, sources and indicators

TEST_F(RadioPars, PlacesAndSourcesTakeTheSurveysRowNames) {
  TMadeElems Made;
  // Source rows run rso, web, sat, cab from bit 0, so web and cab give 0b0010|0b1000 = 0b1010.
  // Item 1 is cab, 0b1000.
  auto Sources = ReadSub<TPelParRadioSources>("list = web, CAB;");
  auto& Src = static_cast<TPelSubParRadioSources&>(*Sources->SubPar(0));
  EXPECT_EQ(Src.Mask(), 0b1010);
  EXPECT_EQ(Src.GetName(), "Selected sources (2): Online, Cable");
  EXPECT_EQ(Made.As<TPelResRadioSources>(Src.CreateResElem())->Sources, 0b1010);
  EXPECT_EQ(Made.As<TPelResRadioSources>(Src.CreateItemElem(1, true))->Sources, 0b1000);
  // A row identifier that names no place reads as the first place.
  auto Places = ReadSub<TPelParRadioPlaces>("list = nowhere, car;");
  auto& Pl = static_cast<TPelSubParRadioPlaces&>(*Places->SubPar(0));
  EXPECT_EQ(Pl.Mask(), 0b0101);
  EXPECT_EQ(Pl.GetItemLabel(0, true), "At home");
  EXPECT_EQ(Pl.GetName(), "Selected places (2): At home, In the car");
  EXPECT_EQ(Made.As<TPelResRadioPlaces>(Pl.CreateResElem())->Places, 0b0101);
  EXPECT_EQ(ReadSub<TPelParRadioPlaces>("list = home, work, car, other;")->SubPar(0)->GetName(),
            "All places");
  EXPECT_EQ(ReadSub<TPelParRadioSources>("list = rso, web, sat, cab;")->SubPar(0)->GetName(),
            "All sources");
  EXPECT_EQ(Places->GetDefaultName(), "Places of listening");
  EXPECT_EQ(Sources->GetDefaultName(), "Signal sources");
  EXPECT_EQ(Places->GetSelectionCaption(), "Selected places");
  EXPECT_EQ(Sources->GetSelectionCaption(), "Selected sources");
}

TEST_F(RadioPars, IndicatorSelectionsAndTheirLabels) {
  TMadeElems Made;
  // "week" was removed by the survey's indicators block: its code is dropped.
  auto Par = ReadSub<TPelParRadioInds>("list = SHARE, week, avgq, spo;");
  auto& Sub = static_cast<TPelSubParRadioInds&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 3);
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Share");
  EXPECT_EQ(Sub.GetItemLabelDefault(0), "Share - Share of time");
  // Without nick: the full name in both.
  EXPECT_EQ(Sub.GetItemLabel(1, true), "Average quarter-hour");
  EXPECT_EQ(Sub.GetItemLabelDefault(1), "Average quarter-hour");
  EXPECT_EQ(Sub.GetName(), "Selected indicators");
  // An indicator selection has no combined element, so CreateResElem returns null and the
  // parameter's items are just the three indicators.
  EXPECT_EQ(Sub.CreateResElem(), nullptr);
  auto* E = Made.As<TPelResRadioInd>(Sub.CreateItemElem(2, true));
  EXPECT_EQ(E->Indicator, S.RadioDef()->Indicators->FindByID("spo"));
  EXPECT_EQ(E->ItemIndex, 2);
  // Each indicator is an item of its own; the combined item of the selection does not exist.
  EXPECT_EQ(Par->GetItemCount(), 3);
  EXPECT_EQ(Par->GetLabel(0), "Share - Share of time");
  EXPECT_TRUE(Par->SingleSubPar());
  EXPECT_FALSE(Par->HasSubParTotals());
  EXPECT_FALSE(Par->FiltersCases());
  EXPECT_EQ(Par->Media(), S.RadioDef());
  EXPECT_EQ(Par->GetDefaultName(), "Indicators");
  EXPECT_EQ(Par->GetSelectionCaption(), "Selected indicator");
}

TEST_F(RadioPars, TextsInPolish) {
  // Polish texts are bound for as long as Bind lives, covering both the reads and the name checks.
  // The expected literals go through Cp1250 before being compared.
  auto Polish = New<TOrvLangManager>("plk");
  TLangManagerBinding Bind(Polish.get());
  struct TCase {
    std::unique_ptr<TPelParMulti> Par;
    const char* Name;
    const char* Caption;
    const char* SubName;
  };
  std::vector<TCase> Cases;
  Cases.push_back({ReadSub<TPelParRadioStations>("list = r01, r02;"), "Stacje", "Wybrane stacje",
                   "Wybrane stacje [2]"});
  Cases.push_back({ReadSub<TPelParRadioQs>("list = Q1, Q49; segSize = 48;"), "Kwadranse",
                   "Wybrane kwadranse", "Wszystkie kwadranse (przedział = 12 godzin)"});
  Cases.push_back({ReadSub<TPelParTVQs>("list = Q5; segSize = 2;"), "Kwadranse",
                   "Wybrane kwadranse",
                   "Wybrane kwadranse (2, przedział = 1/2 godziny): 01:00 - 01:29"});
  Cases.push_back({ReadSub<TPelParRadioDays>("list = mon, tue, wed, thu, fri, sat, sun;"),
                   "Dni tygodnia", "Wybrane dni", "Wszystkie dni"});
  Cases.push_back({ReadSub<TPelParTVDays>("list = mon, tue, wed, thu, fri;"), "Dni tygodnia",
                   "Wybrane dni", "Dni powszednie"});
  Cases.push_back(
      {ReadSub<TPelParTVDays>("list = sat, sun;"), "Dni tygodnia", "Wybrane dni", "Weekend"});
  Cases.push_back({ReadSub<TPelParRadioDays>("list = mon, wed;"), "Dni tygodnia", "Wybrane dni",
                   "Wybrane dni (2): Poniedziałek, Środa"});
  Cases.push_back({ReadSub<TPelParRadioPlaces>("list = home, work, car, other;"),
                   "Miejsca słuchania", "Wybrane miejsca", "Wszystkie miejsca"});
  Cases.push_back({ReadSub<TPelParRadioSources>("list = rso, web, sat, cab;"), "Źródła sygnału",
                   "Wybrane źródła", "Wszystkie źródła"});
  Cases.push_back({ReadSub<TPelParRadioSources>("list = web;"), "Źródła sygnału", "Wybrane źródła",
                   "Wybrane źródła (1): Online"});
  Cases.push_back({ReadSub<TPelParRadioInds>("list = share;"), "Wskaźniki", "Wybrany wskaźnik",
                   "Wybrane wskaźniki"});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Par->GetKeyword());
    EXPECT_EQ(C.Par->GetDefaultName(), Cp1250(C.Name));
    EXPECT_EQ(C.Par->GetSelectionCaption(), Cp1250(C.Caption));
    EXPECT_EQ(C.Par->SubPar(0)->GetName(), Cp1250(C.SubName));
  }
  // The sub-total label is translated, while the station label stays the survey's own name.
  auto Stations = ReadSub<TPelParRadioStations>("list = r01;");
  Stations->SubTotal = true;
  EXPECT_EQ(Stations->GetLabel(0), "Podsumowanie");
  EXPECT_EQ(Stations->GetLabel(1), "One");
}

// Quarter, place, source and indicator parameters apply only beside stations of their own medium.
// The two day parameters apply in any of the three lists, including the one with no stations.
TEST_F(RadioPars, ParametersApplyBesideTheStationsOfTheirMedium) {
  TPelParList Radio(&S), Tv(&S), None(&S);
  Radio.AddPar(New<TPelParRadioStations>(&S));
  Tv.AddPar(New<TPelParTVStations>(&S));
  struct TCase {
    std::unique_ptr<TPelPar> Par;
    bool InRadio, InTV, InNone;
  };
  std::vector<TCase> Cases;
  Cases.push_back({New<TPelParRadioQs>(&S), true, false, false});
  Cases.push_back({New<TPelParTVQs>(&S), false, true, false});
  Cases.push_back({New<TPelParRadioPlaces>(&S), true, false, false});
  Cases.push_back({New<TPelParRadioSources>(&S), true, false, false});
  Cases.push_back({New<TPelParRadioInds>(&S), true, false, false});
  Cases.push_back({New<TPelParTVInds>(&S), false, true, false});
  Cases.push_back({New<TPelParRadioDays>(&S), true, true, true});
  Cases.push_back({New<TPelParTVDays>(&S), true, true, true});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Par->GetKeyword());
    EXPECT_EQ(C.Par->IsApplicable(&Radio), C.InRadio);
    EXPECT_EQ(C.Par->IsApplicable(&Tv), C.InTV);
    EXPECT_EQ(C.Par->IsApplicable(&None), C.InNone);
  }
}

TEST_F(RadioPars, EveryParameterReadsBackWhatItWrites) {
  // The input mixes case (R01, q22, SUN) and includes the unknown station gone. Ten blocks must be
  // read, radio and TV alike.
  const std::string Text = ParFileHead() +
                           "def radioStations subTotal = 1;\r\n"
                           "  def subpar list = R01, r03, gone; grouped = 1; end;\r\n"
                           "end;\r\n"
                           "def radioQuarters\r\n"
                           "  def subpar list = Q21, q22, Q95; segSize = 4; startHour = 5; end;\r\n"
                           "  def subpar list = Q1; end;\r\n"
                           "end;\r\n"
                           "def radioDays def subpar list = sat, SUN; end; end;\r\n"
                           "def radioPlaces def subpar list = car, home; end; end;\r\n"
                           "def radioSources def subpar list = cab; end; end;\r\n"
                           "def radioInds def subpar list = avgq, share; end; end;\r\n"
                           "def tvStations def subpar list = tv2; end; end;\r\n"
                           "def tvQuarters def subpar list = Q96; segSize = 2; end; end;\r\n"
                           "def tvDays def subpar list = mon; end; end;\r\n"
                           "def tvInds def subpar list = shr; end; end;\r\n";
  auto F = ReadParFile(S, Text);
  ASSERT_EQ(F->Elems.Count(), 10);
  const std::string Out = FileText(*F);
  // Expected forms: gone dropped, quarter codes upper-cased Q, day and place codes lower-cased,
  // and avgq written as avgQ. A startHour = 2 line appears although the input sets only 5.
  for (const char* Want :
       {"list = r01, r03;", "list = Q21, Q22, Q95;", "segSize = 4;", "startHour = 5;",
        "startHour = 2;", "list = sat, sun;", "list = car, home;", "list = cab;",
        "list = avgQ, share;", "def tvStations", "def tvInds", "def tvDays", "def tvQuarters"})
    EXPECT_NE(Out.find(Want), std::string::npos) << Want << "\n" << Out;
  auto Again = ReadParFile(S, Out);
  EXPECT_EQ(FileText(*Again), Out);
  // The second read's elements keep the file order, so element 1 is radioQuarters. Its second
  // sub-parameter, with no segSize, reads back as size 1.
  auto* Q = As<TPelParRadioQs>(Again->Elems[1]->Obj.get());
  ASSERT_TRUE(Q);
  EXPECT_EQ(static_cast<TPelSubParQuarters*>(Q->SubPar(0))->StartHour, 5);
  EXPECT_EQ(static_cast<TPelSubParQuarters*>(Q->SubPar(1))->SegSize, 1);
  // The radio insertion plan gathers the chosen starts and weekdays.
  TPelParList L(&S, false);
  for (int I = 0; I < Again->Elems.Count(); ++I)
    L.Add(static_cast<TPelPar*>(Again->Elems[I]->Obj.get()));
  // Only radio blocks count: starts Q1, Q21, Q22 and Q95 (the TV Q96 is not among them), and the
  // radio days Sat|Sun = 0x20|0x40 = 0x60, ignoring the TV Monday.
  const TQuarterSet Starts = RadioQuarterStarts(L);
  EXPECT_EQ(Starts.count(), 4u);
  EXPECT_TRUE(Starts.test(1) && Starts.test(21) && Starts.test(22) && Starts.test(95));
  EXPECT_EQ(RadioDayMask(L), 0x60);
}

TEST_F(RadioPars, RandomSelectionsStayWithinTheirBounds) {
  TOrvRandGen& Gen = DefaultRandGen();
  // All three radio stations of the survey. Random picks must come from these.
  const std::set<std::string> Tree{"r01", "r02", "r03"};
  for (int K = 0; K < 40; ++K) {
    auto St = New<TPelParRadioStations>(&S);
    St->Randomize(Gen);
    for (int I = 0; I < St->SubParCount(); ++I) {
      auto& Sub = static_cast<TPelSubParStations&>(*St->SubPar(I));
      for (int E = 0; E < Sub.ElemCount(); ++E) EXPECT_TRUE(Tree.count(Sub.Station(E)->GetID()));
    }
    auto Q = New<TPelParRadioQs>(&S);
    Q->Randomize(Gen);
    for (int I = 0; I < Q->SubParCount(); ++I) {
      auto& Sub = static_cast<TPelSubParQuarters&>(*Q->SubPar(I));
      EXPECT_GE(Sub.StartHour, 0);
      EXPECT_LE(Sub.StartHour, 22);
      EXPECT_TRUE(std::count(QuarterWidths.begin(), QuarterWidths.end(), Sub.SegSize) == 1);
      std::set<int> Starts;
      for (int E = 0; E < Sub.ElemCount(); ++E) {
        // Segments tile the day from the start hour: distinct starts one width apart.
        EXPECT_EQ((Sub.Start(E) - (Sub.StartHour * 4 + 1) + 96) % Sub.SegSize, 0);
        EXPECT_TRUE(Starts.insert(Sub.Start(E)).second);
      }
      // Distinct starts spaced one width apart can number at most 96 / width.
      EXPECT_LE(Sub.ElemCount(), 96 / Sub.SegSize);
    }
    auto D = New<TPelParTVDays>(&S);
    D->Randomize(Gen);
    for (int I = 0; I < D->SubParCount(); ++I) EXPECT_LE(D->SubPar(I)->ElemCount(), 7);
    auto P = New<TPelParRadioSources>(&S);
    P->Randomize(Gen);
    for (int I = 0; I < P->SubParCount(); ++I) EXPECT_LE(P->SubPar(I)->ElemCount(), 4);
    auto Inds = New<TPelParRadioInds>(&S);
    Inds->Randomize(Gen);
    ASSERT_EQ(Inds->SubParCount(), 1);
    auto& Sub = static_cast<TPelSubParRadioInds&>(*Inds->SubPar(0));
    EXPECT_GE(Sub.ElemCount(), 1);
    EXPECT_LE(Sub.ElemCount(), S.RadioDef()->Indicators->Count());
    std::set<TGimMediaInd*> Distinct;
    for (int E = 0; E < Sub.ElemCount(); ++E) Distinct.insert(Sub.Ind(E));
    EXPECT_EQ(static_cast<int>(Distinct.size()), Sub.ElemCount());
  }
}

// A generator whose uniform draws come from a script (then 0.99: nothing more is taken).
class TScriptedDraws : public TOrvRandGen {
 public:
  explicit TScriptedDraws(std::vector<double> AReals) : Reals(std::move(AReals)) {}
  uint32_t GetSeed() override { return 0; }
  void SetSeed(uint32_t) override {}
  int RandomInt(int) override { return 0; }
  double RandomReal() override { return Next < Reals.size() ? Reals[Next++] : 0.99; }
  void Randomize() override {}
  std::vector<double> Reals;
  size_t Next = 0;
};

TEST_F(RadioPars, RandomPlacesAndSourcesTakeAllFourOrEachByItsOwnDraw) {
  struct TCase {
    std::vector<double> Draws;
    uint8_t Mask;
  } Cases[] = {
      // A first draw below 1/10 takes every code without further draws.
      {{0.05}, 0b1111},
      {{0.0999}, 0b1111},
      // Otherwise one draw per code, 1 to 4, each taken below 1/2.
      {{0.1, 0.3, 0.7, 0.49, 0.5}, 0b0101},
      {{0.6, 0.9, 0.9, 0.9, 0.0}, 0b1000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Mask));
    // Each parameter gets its own generator, so both read the same script from its start.
    TScriptedDraws PlaceDraws(C.Draws), SourceDraws(C.Draws);
    auto Places = New<TPelParRadioPlaces>(&S);
    auto Sources = New<TPelParRadioSources>(&S);
    auto P = Places->NewSubPar(&PlaceDraws);
    auto So = Sources->NewSubPar(&SourceDraws);
    EXPECT_EQ(static_cast<TPelSubParRadioPlaces&>(*P).Mask(), C.Mask);
    EXPECT_EQ(static_cast<TPelSubParRadioSources&>(*So).Mask(), C.Mask);
    EXPECT_EQ(PlaceDraws.Next, C.Mask == 0b1111 ? 1u : 5u);
  }
}

// quarter-hours 05:00 and 05:15 and on Mondays and Tuesdays.

TEST_F(RadioPars, StationsByIndicatorsTableIsThePlainFormulas) {
  // Three rows (sub-total, r01, r02) by two indicator columns. The grouped quarters and days
  // become two layers that restrict every cell.
  auto Stations = Read<TPelParRadioStations>("subTotal = 1; def subpar list = r01, r02; end;");
  auto Inds = ReadSub<TPelParRadioInds>("list = share, avgQ;");
  auto Qs = ReadSub<TPelParRadioQs>("list = Q21, Q22; grouped = 1;");
  auto Days = ReadSub<TPelParRadioDays>("list = mon, tue; grouped = 1;");
  TCalcTable T(S);
  T.LayOut(*Stations, *Inds, {Qs.get(), Days.get()});
  ASSERT_EQ(T.RowCount(), 3);
  ASSERT_EQ(T.ColCount(), 2);
  ASSERT_EQ(T.Layer.size(), 2u);
  T.Build(T.Stat("indCol"));
  T.CalculateTable();

  // The plain reference: respondents listening on Monday or Tuesday; the selected slots.
  const std::vector<int> Slots{21, 22};
  // Station indices per row: the sub-total spans both stations, then each alone. Mask 0b11 is
  // Monday and Tuesday.
  const std::vector<std::vector<int>> Rows{{0, 1}, {0}, {1}};
  for (int R = 0; R < 3; ++R) {
    SCOPED_TRACE(R);
    const std::vector<int>& Sts = Rows[static_cast<size_t>(R)];
    ASSERT_TRUE(T.At(R, 0).IsComputable());
    ASSERT_TRUE(T.At(R, 1).IsComputable());
    EXPECT_NEAR(T.At(R, 0).Value, L.Share(Sts, Slots, 0b11), 1e-12);
    EXPECT_NEAR(T.At(R, 1).Value, L.AvgQ(Sts, Slots, 0b11), 1e-12);
  }
  // By hand for r01 alone: record 0 has half of slot 21, record 1 all of slot 22, record 2 all
  // of slot 21 and half of slot 22 (weighted 1, 2 and 0.5), over the weighted listening slots
  // of records 0, 1, 2 and 4 (one, two, two and one).
  EXPECT_NEAR(T.At(1, 0).Value, (1 * 0.5 + 2 * 1 + 0.5 * (1 + 0.5)) / (1 + 2 * 2 + 0.5 * 2 + 1),
              1e-12);
}

// Fixture for TV parameters over viewing data D, built in declaration order as in the radio
// fixture.
class TVPars : public testing::Test {
 protected:
  TEnglishSession English;
  TTVViewing D;
  TOpened<> Opened{TVParSurveyBytes(D)};
  TPelSurvey& S = *Opened.Survey;
  TOrvMsgList Msgs{100, 100};

  template <class T>
  std::unique_ptr<T> Read(const std::string& Body) {
    auto Par = New<T>(&S);
    auto Sc = New<TRixScanner>(Body + " end;", &Msgs);
    Sc->NextToken();
    Par->ReadBody(*Sc, &S);
    return Par;
  }
};

TEST_F(TVPars, StationsAndIndicatorsOfTheTVDefinition) {
  TMadeElems Made;
  // The first selection keeps tv3 and TV1 and drops the radio identifier r01. The sub-total adds
  // tv2 from the second selection.
  auto Par = Read<TPelParTVStations>(
      "subTotal = 1; def subpar list = tv3, TV1, r01; end; def subpar list = tv1, tv2; end;");
  auto& Sub = static_cast<TPelSubParTVStations&>(*Par->SubPar(0));
  ASSERT_EQ(Sub.ElemCount(), 2);  // a radio identifier is no TV station
  EXPECT_EQ(Sub.GetItemLabel(0, true), "Three");
  auto Codes = [](const TPelResTVStations* E) {
    std::vector<std::string> R;
    for (const TMerTVStation* St : E->Stations) R.push_back(St->GetID());
    return R;
  };
  EXPECT_EQ(Codes(Made.As<TPelResTVStations>(Sub.CreateResElem())),
            (std::vector<std::string>{"tv3", "tv1"}));
  EXPECT_EQ(Codes(Made.As<TPelResTVStations>(Par->CreateResElem(0))),
            (std::vector<std::string>{"tv3", "tv1", "tv2"}));
  EXPECT_EQ(Par->Media(), S.TVDef());
  auto Inds = Read<TPelParTVInds>("def subpar list = RCH, amr, share; end;");
  auto& IS = static_cast<TPelSubParTVInds&>(*Inds->SubPar(0));
  ASSERT_EQ(IS.ElemCount(), 2);  // "share" is a radio indicator
  auto* E = Made.As<TPelResTVInd>(IS.CreateItemElem(1, true));
  EXPECT_EQ(E->Indicator, S.TVDef()->Indicators->FindByID("amr"));
  EXPECT_EQ(IS.CreateResElem(), nullptr);
  EXPECT_EQ(Inds->Media(), S.TVDef());
}

TEST_F(TVPars, RandomStationsAreEachTakenBelowOneHalfInTreeOrder) {
  // One draw per station, in tree order tv1, tv2, tv3, each kept when below 0.5. For example, 0.4,
  // 0.6 and 0.2 keep tv1 and tv3, and 0.5 itself is not taken.
  const std::pair<std::vector<double>, std::vector<std::string>> Cases[] = {
      {{0.4, 0.6, 0.2}, {"tv1", "tv3"}},
      {{0.5, 0.0, 0.9}, {"tv2"}},
      {{0.9, 0.9, 0.9}, {}},
  };
  for (const auto& [Draws, Taken] : Cases) {
    SCOPED_TRACE(Draws[0]);
    TScriptedDraws Gen(Draws);
    auto Par = New<TPelParTVStations>(&S);
    auto Sub = Par->NewSubPar(&Gen);
    auto& St = static_cast<TPelSubParTVStations&>(*Sub);
    std::vector<std::string> IDs;
    for (int I = 0; I < St.ElemCount(); ++I) IDs.push_back(St.Station(I)->GetID());
    EXPECT_EQ(IDs, Taken);
    EXPECT_EQ(Gen.Next, 3u);  // one draw per station of the tree
  }
}

// A whole TV table: stations (with their sub-total) by "amr" and "shr" on weekdays in the
// slots 1-4 and 9-12.
TEST_F(TVPars, StationsByIndicatorsTableIsThePlainFormulas) {
  auto Stations = Read<TPelParTVStations>("subTotal = 1; def subpar list = tv1, tv2; end;");
  auto Inds = Read<TPelParTVInds>("def subpar list = amr, shr; end;");
  // Q1 and Q9 with size 4 cover slots 1-4 and 9-12, as the Passes filter below repeats.
  auto Qs = Read<TPelParTVQs>("def subpar list = Q1, Q9; segSize = 4; grouped = 1; end;");
  auto Days = Read<TPelParTVDays>("def subpar list = mon, tue, wed, thu, fri; grouped = 1; end;");
  TCalcTable T(S);
  T.LayOut(*Stations, *Inds, {Qs.get(), Days.get()});
  ASSERT_EQ(T.RowCount(), 3);
  ASSERT_EQ(T.ColCount(), 2);
  T.Build(T.Stat("indCol"));
  T.CalculateTable();

  // The plain reference: 5 weekdays in the week, 8 slots.
  auto Passes = [](const TTVViewing::TView& V) {
    // Days 1 to 5 are the weekdays, and a view passes only in the two segments.
    return V.Day <= 5 && ((V.Q >= 1 && V.Q <= 4) || (V.Q >= 9 && V.Q <= 12));
  };
  const std::vector<std::vector<int>> Rows{{1, 2}, {1}, {2}};
  for (int R = 0; R < 3; ++R) {
    SCOPED_TRACE(R);
    ASSERT_TRUE(T.At(R, 0).IsComputable());
    ASSERT_TRUE(T.At(R, 1).IsComputable());
    EXPECT_NEAR(T.At(R, 0).Value, D.Amr(Rows[static_cast<size_t>(R)], Passes, 5, 8), 1e-12);
    EXPECT_NEAR(T.At(R, 1).Value, D.Shr(Rows[static_cast<size_t>(R)], Passes), 1e-12);
  }
  // By hand: tv1 has 30 + 20 of the 30 + 20 + 40 + 60 passing minutes.
  EXPECT_NEAR(T.At(1, 1).Value, 50.0 / 150.0, 1e-12);
}

}  // namespace
}  // namespace quin
