/*
 * Reads a survey definition's radio section and builds the radio question modules derived from it.
 * ReadSection dispatches each key and block: modules nest recursively under RootModule, stations
 * hang from the module being read, and the places and sources blocks fill the name arrays by fixed
 * index. The indicator list is built in the constructor and then read against its identifiers.
 * BuildDerivedQuestions must run after the section is read, because it walks the RootModule tree
 * and looks indicators up by identifier. It attaches every derived module to HookModule, either
 * filled at once or filled by the survey when first asked for.
 */
#include "surveykit/gimradio.h"

#include <functional>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvscanner.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixtokens.h"
#include "surveykit/gimdata.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimreading.h"
#include "surveykit/mermessages.h"
#include "surveykit/mersurvey.h"
#include "surveykit/quarterhours.h"

namespace quin {

// Registers each radio class with the parent it is declared with, so StaticClass and InheritsFrom,
// as used by DependsOnInd below, see the same hierarchy. TGimRadioInd and TGimRadio are registered
// as abstract.
QUIN_IMPLEMENT_CLASS(TGimRadioStation, TGimMediaObject)
QUIN_IMPLEMENT_CLASS(TGimRadioStationList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TGimRadioModule, TGimMediaModule)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimRadioInd, TGimMediaInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_SPO, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_AWA, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_WEE, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_DAY, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_ByQs, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_Share, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_MeanTime, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioInd_AvgQ, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioIndInserts, TGimRadioInd)
QUIN_IMPLEMENT_CLASS(TGimRadioIndNOI, TGimRadioIndInserts)
QUIN_IMPLEMENT_CLASS(TGimRadioIndList, TOrvObjectList)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimRadio, TGimMedia)

// ---- Column names

std::string RadioStationQuarterColumn(std::string_view Suffix, int Slot) {
  // The column of one station in one quarter-hour. A station with ID "S12" has IDSuffix "12", so
  // Slot 3 yields "R12__" followed by QuarterSortKey(3). A one-character station ID gives an empty
  // suffix. Stations whose IDs share their second and third characters share these columns.
  return "R" + std::string(Suffix) + "__" + QuarterSortKey(Slot);
}

// No "R" is added here, unlike the station columns. The quarter-module prefixes ("R00", "RPL",
// "RSO", "RNN") already carry it.
std::string RadioQuarterColumn(std::string_view Prefix, int Slot) {
  return std::string(Prefix) + "__" + QuarterSortKey(Slot);
}

// Suffix "05" with Kind "SPO" gives "R05__SPO". The yes/no mirrors and the average-minutes
// questions ("MIN") read their columns through this.
std::string RadioStationColumn(std::string_view Suffix, std::string_view Kind) {
  return "R" + std::string(Suffix) + "__" + std::string(Kind);
}

// ---- Places and sources

namespace {

const char* const kPlaceIDs[RadioPlaceCount] = {"home", "work", "car", "other"};
// The position of an ID here is its source index, used for SourceNames and by RadioSourceIndex and
// RadioSourceID.
const char* const kSourceIDs[RadioSourceCount] = {"rso", "web", "sat", "cab"};

// Linear search with SameText, so letter case is ignored. The first match wins, and -1 means no
// match, including for an empty ID.
int IndexIn(const char* const* IDs, int Count, std::string_view ID) {
  for (int I = 0; I < Count; ++I)
    if (SameText(IDs[I], ID)) return I;
  return -1;
}

}  // namespace

// An unknown or empty ID maps to 0, which is "home", so the result cannot tell "home" from an
// unknown ID. ReadNamedRow calls IndexIn directly for that reason, to report unknown IDs.
int RadioPlaceIndex(std::string_view ID) {
  const int I = IndexIn(kPlaceIDs, RadioPlaceCount, ID);
  return I < 0 ? 0 : I;
}

// As with places, an unknown ID falls back to index 0, "rso".
int RadioSourceIndex(std::string_view ID) {
  const int I = IndexIn(kSourceIDs, RadioSourceCount, ID);
  return I < 0 ? 0 : I;
}

// An index outside 0 to RadioPlaceCount - 1 yields an empty string rather than an error.
std::string RadioPlaceID(int Index) {
  return Index >= 0 && Index < RadioPlaceCount ? kPlaceIDs[Index] : "";
}

std::string RadioSourceID(int Index) {
  return Index >= 0 && Index < RadioSourceCount ? kSourceIDs[Index] : "";
}

// ---- Stations and indicators

std::string TGimRadioStation::IDSuffix() const { return ID.size() > 1 ? ID.substr(1, 2) : ""; }

// The one group text shared by every radio indicator that does not override Groups.
// TranslateLiteral picks the part for the current language.
std::string TGimRadioInd::Groups() const { return TranslateLiteral("<PLK>Główne<ENU>Main"); }

// True for TGimRadioIndNOI and any class derived from it. The title and day counts play no part.
bool TGimRadioIndNOI::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IndClass.InheritsFrom(TGimRadioIndNOI::StaticClass());
}

// The order of the Add calls is the order of the indicators. BuildDerivedQuestions looks up "spo",
// "awa", "week", "day", "qs" and "avgQ" by these identifiers. A renamed identifier makes FindByID
// return null, and the matching derived module is then silently left out.
TGimRadioIndList::TGimRadioIndList(TMerSurvey* ASurvey) : TGimMediaIndList(ASurvey) {
  Add(NewMediaInd<TGimRadioInd_SPO>(ASurvey, "spo"));
  Add(NewMediaInd<TGimRadioInd_AWA>(ASurvey, "awa"));
  Add(NewMediaInd<TGimRadioInd_WEE>(ASurvey, "week"));
  Add(NewMediaInd<TGimRadioInd_DAY>(ASurvey, "day"));
  Add(NewMediaInd<TGimRadioInd_ByQs>(ASurvey, "qs"));
  Add(NewMediaInd<TGimRadioInd_Share>(ASurvey, "share"));
  Add(NewMediaInd<TGimRadioInd_MeanTime>(ASurvey, "meanTime"));
  Add(NewMediaInd<TGimRadioInd_AvgQ>(ASurvey, "avgQ"));
  Add(NewMediaInd<TGimRadioIndNOI>(ASurvey, "noi"));
}

// ---- Reading the section

TGimRadio::TGimRadio(TMerSurvey* ASurvey) {
  Survey = ASurvey;
  // The root module has no parent; every module and station read from the section ends up below
  // it.
  RootModule = NewInSurvey<TGimRadioModule>(ASurvey, nullptr);
  Indicators = std::make_unique<TGimRadioIndList>(ASurvey);
}

// Releases DayColumn explicitly, before the members are destroyed in reverse order of declaration.
TGimRadio::~TGimRadio() { DayColumn.reset(); }

// Depth counts the module's nesting, where top-level modules read by ReadSection are 1. Each
// nested "module" block recurses with Depth + 1, "station" blocks become stations of this module,
// and keys go to ReadObjectTexts.
void TGimRadioModule::Read(TRixScanner& Scanner, TGimRadio& Radio, int Depth) {
  auto Body = [&] {
    TGimBlockReader R;
    R.Block = [&](TRixScanner& S, const TOrvTextPos&) {
      if (S.ReadDefComplexStart("module")) {
        // Too deep a block is skipped without creating a child. Returning true keeps the reader
        // from treating the block as unknown.
        if (GimSkipTooDeep(S, Depth + 1)) return true;
        // The child is attached before its body is read, so it stays in the tree even when its
        // read reports errors.
        auto* M = static_cast<TGimRadioModule*>(
            AddChild(NewInSurvey<TGimRadioModule>(Radio.Survey, this)));
        M->Read(S, Radio, Depth + 1);
        return true;
      }
      if (S.ReadDefComplexStart("station")) {
        Radio.ReadStation(S, *this);
        return true;
      }
      return false;
    };
    R.Key = [&](TRixScanner& S) {
      return Radio.ReadObjectTexts(S, *this, TGimRadioModule::StaticClass());
    };
    R.Read(Scanner);
  };
  // The closing step runs after the body. A module that never got a name is reported at the end of
  // its last token.
  GimReadAndClose(Body, [&] {
    if (Name.empty()) Scanner.AddMsgAt(TMerError_NameNotDefined, Scanner.LastTokenEnd());
  });
}

void TGimRadio::ReadStation(TRixScanner& Scanner, TGimModule& Parent) {
  // AdmitObject limits the number of stations to RadioMaxStations; a refused station is neither
  // created nor read here.
  if (!AdmitObject(Scanner, RadioMaxStations)) return;
  // Attached to the parent before its body is read, like the modules.
  auto* St = static_cast<TGimRadioStation*>(
      Parent.AddChild(NewInSurvey<TGimRadioStation>(Survey, &Parent)));
  auto Body = [&] {
    TGimBlockReader R;
    R.Key = [&](TRixScanner& S) {
      // Object texts are tried first, and only keys they do not take are read as regions.
      if (ReadObjectTexts(S, *St, TGimRadioStation::StaticClass())) return true;
      // Regions the section does not define are left out without a message.
      return GimReadRegionsValue(S, St->Regions, Regions.get(), /*ReportUnknown=*/false);
    };
    R.Read(Scanner);
  };
  // After the body, the station's identifier and name are checked.
  GimReadAndClose(Body, [&] { GimCheckIDAndName(Scanner, *St); });
}

namespace {

// One "place" or "source" body: "id" first (one of IDs), then "name" into Names.
void ReadNamedRow(TRixScanner& Scanner, const TOrvTextPos& KeyPos, const char* const* IDs,
                  int Count, std::string* Names, const TOrvLangManager* Lang) {
  // The key's start is captured before "id" is read, so both messages below point at where the id
  // should be.
  const TOrvTextPos At = Scanner.Token->StartPos;
  std::string ID;
  if (!Scanner.ReadIdentifier("id", ID)) {
    // Only a missing "id" key gets a message here; other read failures just skip. Either way the
    // rest of the definition is skipped from KeyPos, the place or source keyword.
    if (Scanner.LastReadResult() == TRixReadResult::NoMatch)
      Scanner.AddMsgAt(TMerMsgError_IndIDExpected, At);
    Scanner.SkipDef(KeyPos);
    return;
  }
  // The ID is matched ignoring letter case. An ID outside IDs is reported and its whole definition
  // skipped, so Names stays untouched.
  const int Index = IndexIn(IDs, Count, ID);
  if (Index < 0) {
    Scanner.AddMsgAt(TMerMsgError_UnknownIndID, At);
    Scanner.SkipDef(KeyPos);
    return;
  }
  TGimBlockReader R;
  // Each "name" key overwrites Names[Index], so a later row for the same ID, or a repeated name,
  // wins. Any result other than NoMatch counts as handled, so a malformed name is not reported
  // again as an unknown key.
  R.Key = [&](TRixScanner& S) {
    return S.ReadString("name", Names[Index], false, false, Lang) ||
           S.LastReadResult() != TRixReadResult::NoMatch;
  };
  R.Read(Scanner);
}

}  // namespace

// After ReadDefComplexStart, PrevToken is the "place" keyword, and its start is the KeyPos used
// for skipping. Anything other than a place block is left to the block reader.
void TGimRadio::ReadRadioPlaces(TRixScanner& Scanner) {
  TGimBlockReader R;
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) {
    if (!S.ReadDefComplexStart("place")) return false;
    ReadNamedRow(S, S.PrevToken->StartPos, kPlaceIDs, RadioPlaceCount, PlaceNames.data(),
                 SurveyLangManager(Survey));
    return true;
  };
  R.Read(Scanner);
}

void TGimRadio::ReadRadioSources(TRixScanner& Scanner) {
  // Falls back to the scanner's position when there is no previous token.
  const TOrvTextPos BlockPos = Scanner.PrevToken ? Scanner.PrevToken->StartPos : Scanner.Pos;
  for (;;) {
    // Unlike places, sources are read by a hand-written loop that returns at the block's end.
    if (GimAtBlockEnd(Scanner)) return;
    if (Scanner.ReadDefComplexStart("source")) {
      ReadNamedRow(Scanner, Scanner.PrevToken->StartPos, kSourceIDs, RadioSourceCount,
                   SourceNames.data(), SurveyLangManager(Survey));
      continue;
    }
    // Anything else ends the block: the rest of it is skipped.
    Scanner.AddMsgAt(TRixMsgError_UnknownKey, Scanner.Token->StartPos);
    // Skipping from BlockPos drops every later source row of the block, not only the unknown key.
    Scanner.SkipDef(BlockPos);
    return;
  }
}

void TGimRadio::ReadRadioIndicators(TRixScanner& Scanner) {
  // Reads the indicators block against the list built in the constructor, with empty options.
  GimReadIndicators(Scanner, *Indicators, {});
}

void TGimRadio::ReadSection(TRixScanner& Scanner, const TOrvTextPos&) {
  // ResetHook runs and ReadIDs is emptied before reading. OnScopeExit empties ReadIDs again on any
  // way out, so the identifiers collected stay within this one section.
  ResetHook();
  ReadIDs.Clear();
  auto ClearAtEnd = OnScopeExit([&] { ReadIDs.Clear(); });
  TGimBlockReader R;
  R.Key = [this](TRixScanner& S) {
    // Hook keys are tried before anything else.
    if (ReadHook(S)) return true;
    std::string Spec;
    if (S.ReadIdentifier("dayColumn", Spec)) {
      // Each "dayColumn" replaces the previous column. Without a survey the column stays null.
      DayColumn = Survey ? Survey->CreateCol(&S, Spec) : nullptr;
      return true;
    }
    // Any result other than NoMatch, including a failed read, counts as handled.
    return S.LastReadResult() != TRixReadResult::NoMatch;
  };
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) {
    if (S.ReadDefComplexStart("module")) {
      // Top-level modules are read at depth 1. Stations outside any module go straight under the
      // root.
      auto* M = static_cast<TGimRadioModule*>(
          RootModule->AddChild(NewInSurvey<TGimRadioModule>(Survey, RootModule.get())));
      M->Read(S, *this, 1);
      return true;
    }
    if (S.ReadDefComplexStart("station")) {
      ReadStation(S, *RootModule);
      return true;
    }
    if (S.ReadDefComplexStart("regions")) {
      ReadRegions(S, S.PrevToken->StartPos);
      return true;
    }
    if (S.ReadDefComplexStart("indicators")) {
      ReadRadioIndicators(S);
      return true;
    }
    if (S.ReadDefComplexStart("sources")) {
      ReadRadioSources(S);
      return true;
    }
    if (S.ReadDefComplexStart("places")) {
      ReadRadioPlaces(S);
      return true;
    }
    return false;
  };
  R.Read(Scanner);
}

// ---- Derived questions

namespace {

// Index C is both the response code and its label, and 0 means no listening, so places sit one
// code above their kPlaceIDs index. FillQuarterModule reads entries 0 to RadioPlaceCount.
const char* const kPlaceResponseNames[] = {
    "<enu>did not listen<plk>nie słuchał", "<enu>at home<plk>w domu", "<enu>at work<plk>w pracy",
    "<enu>in a car<plk>w samochodzie", "<enu>in another place<plk>w innym miejscu"};
// Read for codes 0 to RadioSourceCount; entry 0 means no listening.
const char* const kSourceResponseNames[] = {
    "<enu>did not listen<plk>nie słuchał", "<enu>radio aerial<plk>fale radiowe",
    "<enu>Internet<plk>Internet", "<enu>cable TV<plk>telewizja kablowa",
    "<enu>satellite<plk>antena satelitarna"};

// A small value type. BuildDerivedQuestions and the fills copy it into their lambdas, so fills run
// later still have Survey and Later after the calling function has returned.
class TBuilder {
 public:
  TBuilder(TMerSurvey* ASurvey, bool ALater) : Survey(ASurvey), Later(ALater) {}
  TMerSurvey* Survey;
  // The derived modules' children are made when first asked for.
  bool Later;

  std::unique_ptr<TGimModule> Module(TGimModule* Parent, const std::string& ID,
                                     const std::string& Name) const {
    // The module is made with its parent but not attached; the caller must pass it to AddChild or
    // Derived.
    auto M = NewInSurvey<TGimModule>(Survey, Parent);
    M->ID = ID;
    M->Name = Name;
    return M;
  }
  std::unique_ptr<TGimQuestion> Question(TGimModule* Parent, const std::string& ID,
                                         const std::string& Name) const {
    // NameWithOwners is set on every question made here.
    auto Q = NewInSurvey<TGimQuestion>(Survey, Parent);
    Q->ID = ID;
    Q->Name = Name;
    Q->NameWithOwners = true;
    return Q;
  }
  static TGimResponse* Response(TGimQuestion& Q, const std::string& ID, const std::string& Name,
                                double Code, const std::string& Column) {
    // A response with one single code that reads Column by name.
    TGimResponse* R = Q.Responses->AppendResponse();
    R->ID = ID;
    R->Name = Name;
    R->SingleCode = Code;
    R->HasSingleCode = true;
    R->SetColumn(nullptr, Column);
    return R;
  }
  static TGimResponse* RangeResponse(TGimQuestion& Q, const std::string& ID,
                                     const std::string& Name, double Lo, double Hi,
                                     const std::string& Column) {
    // A response matching the code range Lo to Hi on Column, in place of a single code.
    TGimResponse* R = Q.Responses->AppendResponse();
    R->ID = ID;
    R->Name = Name;
    R->Codes = std::make_unique<TRixCodeList>();
    R->Codes->Add(std::make_unique<TRixCodeRange>(Lo, Hi));
    R->SetColumn(nullptr, Column);
    return R;
  }
  static void Finish(TGimModule& Parent, std::unique_ptr<TGimQuestion> Q) {
    // The base responses are built before the question is attached; every derived question goes
    // through here.
    Q->Responses->BuildBaseResponses();
    Parent.AddChild(std::move(Q));
  }

  // Appends the derived module M to Parent with the children Fill makes: now, or when they
  // are first asked for. Fill reaches M's own children through AddChild only.
  void Derived(TGimModule& Parent, std::unique_ptr<TGimModule> M,
               std::function<void(TGimModule&)> Fill) const {
    // With Later and a survey, Fill is stored with the survey and run on M when its children are
    // first asked for; otherwise it runs now. Either way M is attached to Parent at once, so the
    // module is in the tree before its children exist.
    if (Later && Survey)
      Survey->MakeChildrenLater(*M, [Fill = std::move(Fill)](TGimDataObject& Obj) {
        Fill(static_cast<TGimModule&>(Obj));
      });
    else
      Fill(*M);
    Parent.AddChild(std::move(M));
  }

  // Mirrors the station tree below Source into Target: a module per radio module (identifier
  // TopID + Sep + the module's), a question per station made by MakeQuestion.
  void Mirror(TGimModule& Source, TGimModule& Target, const std::string& TopID,
              const std::string& Sep,
              const std::function<std::unique_ptr<TGimQuestion>(TGimModule&, TGimRadioStation&)>&
                  MakeQuestion) const {
    // Only stations and modules are mirrored; other children are passed over.
    for (int I = 0; I < Source.ChildCount(); ++I) {
      TGimSimpleDataObject* C = Source.Child(I);
      if (auto* St = As<TGimRadioStation>(C)) {
        Finish(Target, MakeQuestion(Target, *St));
      } else if (auto* M = As<TGimModule>(C)) {
        // The identifier joins TopID and the module's own ID, not the path between them. With
        // TopID "radio.qs" and Sep ".", a module "east" gives "radio.qs.east" at any depth.
        auto Sub = Module(&Target, TopID + Sep + M->ID, M->Name);
        Sub->NameWithOwners = true;
        Sub->HiddenInPath = true;
        Mirror(*M, *Sub, TopID, Sep, MakeQuestion);
        // The sub-module is attached only after its own subtree has been mirrored.
        Target.AddChild(std::move(Sub));
      }
    }
  }

  // A mirror of per-station "no"/"yes" questions on the columns of Kind.
  void YesNoMirror(TGimModule& Hook, TGimModule& Root, const std::string& TopID,
                   const std::string& Name, const std::string& Kind) const {
    // TopID and Kind are copied into the lambda, because the fill may run after this call returns;
    // Root must outlive it. Sep is empty, so "radio.spo" and a module "north" give
    // "radio.sponorth".
    Derived(Hook, Module(&Hook, TopID, Name), [B = *this, &Root, TopID, Kind](TGimModule& Top) {
      B.Mirror(Root, Top, TopID, "", [&](TGimModule& Parent, TGimRadioStation& St) {
        // The question's identifier is its column name: suffix "05" with Kind "SPO" gives
        // "R05__SPO". Both responses read that column, with codes 0 and 1.
        auto Q = B.Question(&Parent, RadioStationColumn(St.IDSuffix(), Kind), St.Name);
        const std::string Col = RadioStationColumn(St.IDSuffix(), Kind);
        Response(*Q, "n", Cp1250("<enu>no<plk>nie"), 0, Col);
        Response(*Q, "y", Cp1250("<enu>yes<plk>tak"), 1, Col);
        return Q;
      });
    });
  }
};

// Per quarter-hour: any listening, place, source and number of stations.
struct TQuarterModule {
  const char* ID;
  const char* Name;
  // The column prefix handed to RadioQuarterColumn for every quarter-hour question of the module.
  const char* Prefix;
};
// FillQuarterModule chooses responses by comparing ID with the first three identifiers. Any other
// ID gets the counts range, so a changed ID silently changes the answers.
const TQuarterModule kQuarterModules[] = {
    {"radio.range", "<enu>Reach by quarters - total<plk>Zasięg w kwadransach - ogółem", "R00"},
    {"radio.places",
     "<enu>Place of listening by quarters - total<plk>Miejsce słuchania w kwadransach - ogółem",
     "RPL"},
    {"radio.source",
     "<enu>Source of signal by quarters - total<plk>Źródło sygnału w kwadransach - ogółem", "RSO"},
    {"radio.counts", "<enu>Number of stations listened to<plk>Liczba słuchanych stacji", "RNN"}};

// The questions of a quarter-hour module, one per quarter-hour.
void FillQuarterModule(const TBuilder& B, const TQuarterModule& QM, TGimModule& M) {
  const std::string ModuleID = QM.ID;
  // One question per quarter-hour slot, numbered from 1, whose identifier is its column.
  for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot) {
    const std::string Col = RadioQuarterColumn(QM.Prefix, Slot);
    auto Q = B.Question(&M, Col, QuarterText(Slot, true, true));
    if (ModuleID == "radio.range") {
      B.Response(*Q, "RRange0", Cp1250("<enu>no<plk>nie"), 0, Col);
      B.Response(*Q, "RRange1", Cp1250("<enu>yes<plk>tak"), 1, Col);
    } else if (ModuleID == "radio.places") {
      for (int C = 0; C <= RadioPlaceCount; ++C)
        B.Response(*Q, "RPlaces" + IntToStr(C), Cp1250(kPlaceResponseNames[C]), C, Col);
      // Missing data is coded 8 in the place columns, outside the 0 to RadioPlaceCount codes.
      B.Response(*Q, "bd", Cp1250("<enu>missing data<plk>brak danych"), 8, Col);
    } else if (ModuleID == "radio.source") {
      for (int C = 0; C <= RadioSourceCount; ++C)
        B.Response(*Q, "RSource" + IntToStr(C), Cp1250(kSourceResponseNames[C]), C, Col);
    } else {
      // A single range response for 0 to 15 stations, named after the module.
      B.RangeResponse(*Q, "radio.counts", M.Name, 0, 15, Col);
    }
    TBuilder::Finish(M, std::move(Q));
  }
}

}  // namespace

void TGimRadio::BuildDerivedQuestions(bool Later) {
  // Without a hook module nothing is built; every derived module is attached to it.
  if (!HookModule) return;
  TGimModule& Hook = *HookModule;
  TGimModule& Root = *RootModule;
  const TBuilder B(Survey, Later);

  // QM refers to an element of the static table, so a deferred fill can still use it.
  for (const TQuarterModule& QM : kQuarterModules)
    B.Derived(Hook, B.Module(&Hook, QM.ID, Cp1250(QM.Name)),
              [B, &QM](TGimModule& M) { FillQuarterModule(B, QM, M); });

  // The per-station flags of the indicators the survey offers.
  const std::pair<const char*, const char*> Flags[] = {
      {"spo", "SPO"}, {"awa", "AWA"}, {"week", "WEE"}, {"day", "DAY"}};
  // An indicator missing from the list leaves out its module. "spo" builds "radio.spo", named
  // after the indicator.
  for (auto [IndID, Kind] : Flags) {
    const TGimMediaInd* Ind = Indicators->FindByID(IndID);
    if (!Ind) continue;
    B.YesNoMirror(Hook, Root, "radio." + LowerCase(Kind), Ind->Name, Kind);
  }

  // One question per station, with identifier "Avg." plus its suffix, and a range of 0 to 1440 on
  // the station's "MIN" column.
  if (const TGimMediaInd* Avg = Indicators->FindByID("avgQ")) {
    B.Derived(Hook, B.Module(&Hook, "radio.avg", Avg->Name), [B, &Root](TGimModule& Top) {
      B.Mirror(Root, Top, "radio.avg", ".", [&](TGimModule& Parent, TGimRadioStation& St) {
        auto Q = B.Question(&Parent, "Avg." + St.IDSuffix(), St.Name);
        TBuilder::RangeResponse(*Q, "radio.avg", "", 0, 1440,
                                RadioStationColumn(St.IDSuffix(), "MIN"));
        return Q;
      });
    });
  }

  // This module has an empty identifier and is built whatever indicators exist. Its fill calls
  // YesNoMirror, so with Later the three inner modules are themselves deferred again when the
  // outer fill runs.
  B.Derived(Hook, B.Module(&Hook, "", Cp1250("<enu>Signal sources<plk>Źródła sygnału")),
            [B, &Root](TGimModule& Sources) {
              B.YesNoMirror(Sources, Root, "radio.web",
                            Cp1250("<enu>Listening on the Internet<plk>Słuchanie przez Internet"),
                            "WEB");
              B.YesNoMirror(Sources, Root, "radio.cab",
                            Cp1250("<enu>Listening via cable TV<plk>Słuchanie za pośrednictwem "
                                   "łącza TV kablowej"),
                            "CAB");
              B.YesNoMirror(Sources, Root, "radio.sat",
                            Cp1250("<enu>Listening via satellite TV<plk>Słuchanie poprzez antenę "
                                   "satelitarną"),
                            "SAT");
            });

  // Each station question has one response per quarter-hour. Every response has code 1 and reads
  // its own column, RadioStationQuarterColumn for that slot.
  if (const TGimMediaInd* Qs = Indicators->FindByID("qs")) {
    B.Derived(Hook, B.Module(&Hook, "radio.qs", Qs->Name), [B, &Root](TGimModule& Top) {
      B.Mirror(Root, Top, "radio.qs", ".", [&](TGimModule& Parent, TGimRadioStation& St) {
        auto Q = B.Question(&Parent, "Qs." + St.IDSuffix(), St.Name);
        for (int Slot = 1; Slot <= QuarterSlotCount; ++Slot)
          TBuilder::Response(*Q, "Qs" + QuarterSortKey(Slot), QuarterText(Slot, true, true), 1,
                             RadioStationQuarterColumn(St.IDSuffix(), Slot));
        return Q;
      });
    });
  }
}

}  // namespace quin
