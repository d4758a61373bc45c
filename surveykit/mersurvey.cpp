/*
 * Holds one opened survey and reads its definition text. ReadDefinition runs the header parser,
 * calls PrepareRecsets, and then ReadSections takes each section block in a fixed order and hands
 * it to a reader that creates the section's object on the survey. The wave and weighting lists
 * come from virtual factories that return null here, so their blocks are skipped unless a subclass
 * supplies them. The column and response factories count what they make in DefinitionObjects. A
 * maker list guarded by a recursive mutex lets a data object's children be built once, when they
 * are first asked for.
 */
#include "surveykit/mersurvey.h"

#include "base/properties.h"
#include "deflang/rixparser.h"
#include "deflang/rixscanner.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimradio.h"
#include "surveykit/mermessages.h"
#include "surveykit/merschema.h"
#include "surveykit/mertv.h"

namespace quin {

namespace {
void DescribeSurvey(TPropTableBuilder<TMerSurvey>& P) {
  P.Object("Environ", &TMerSurvey::Environ);
  P.Object("Info", &TMerSurvey::Info);
  P.ObjectList("RecsetList", &TMerSurvey::RecsetList);
}
}  // namespace

QUIN_IMPLEMENT_CLASS_WITH_PROPS(TMerSurvey, TOrvPersistent, DescribeSurvey)

const TOrvLangManager* SurveyLangManager(const TMerSurvey* Survey) {
  // Null when either the survey or its environment is missing.
  return Survey && Survey->Environ ? Survey->Environ->LangManager.get() : nullptr;
}

TMerSurvey::TMerSurvey(std::string_view AFileName)
    : TOrvPersistent(nullptr),
      Environ(New<TMerEnviron>()),
      RecsetList(std::make_unique<TMerRecsetList>(this)),
      FileName(AFileName) {
  // The environment is created before the survey exists as its owner, so its Owner is set here.
  Environ->Owner = this;
}

void TMerSurvey::AfterConstruction() {
  TOrvPersistent::AfterConstruction();
  Weights = CreateWeightList();
}

// The remaining members are freed explicitly in this order, with Environ last.
TMerSurvey::~TMerSurvey() {
  // The makers of children not yet made refer to the definitions freed below.
  FMakers.clear();
  Waves.reset();
  Weights.reset();
  RecsetList.reset();
  Press.reset();
  Radio.reset();
  TV.reset();
  Data.reset();
  Info.reset();
  Environ.reset();
}

std::unique_ptr<TGimWaveList> TMerSurvey::CreateWaveList() { return nullptr; }
std::unique_ptr<TGimWeightList> TMerSurvey::CreateWeightList() { return nullptr; }

std::string TMerSurvey::GetDefinitionDir() const { return DefinitionDirOf(FileName); }

std::unique_ptr<TRixParser> TMerSurvey::CreateParser(std::string_view AFileName) {
  return New<TMerSurveyParser>(AFileName);
}

void TMerSurvey::ReadDefinition(TRixScanner& Scanner) {
  {
    // The parser lives only in this scope, so it is gone before PrepareRecsets runs.
    // StopAtUnknownKey leaves the first block it does not know unreported, for ReadSections.
    std::unique_ptr<TRixParser> Parser = CreateParser(FileName);
    Parser->StopAtUnknownKey = true;
    TOrvLangManager* Lang = Environ->LangManager.get();
    Parser->Parse(Lang, Scanner, this);
  }
  PrepareRecsets();
  // The parser stepped back: the first block it did not know is the current token.
  ReadSections(Scanner);
}

std::unique_ptr<TMerRecsetCol> TMerSurvey::CreateCol(TRixScanner*, std::string_view Spec) {
  // Without any record set the column gets a null default; every call adds to DefinitionObjects.
  TMerRecset* Default = RecsetList->Empty() ? nullptr : Recset(0);
  ++DefinitionObjects;
  return std::make_unique<TMerRecsetCol>(this, Spec, Default);
}

std::unique_ptr<TGimResponse> TMerSurvey::CreateResponse(TGimDataObject* Parent) {
  ++DefinitionObjects;
  return NewInSurvey<TGimResponse>(this, Parent);
}

std::unique_ptr<TMerResponseList> TMerSurvey::CreateResponseList(TGimDataObject* Parent) {
  ++DefinitionObjects;
  return NewInSurvey<TMerResponseList>(this, Parent);
}

void TMerSurvey::LinkRecsets() {
  RecsetList->Survey = this;
  for (int I = 0; I < RecsetList->Count(); ++I) Recset(I)->Survey = this;
}

namespace {
// A section without a reader in this build: skipped whole, with a warning at its key.
void SkipSection(TRixScanner& Scanner, const TOrvTextPos& Pos, const char* Key) {
  Scanner.AddMsgArgsAt(TMerWarning_SectionSkipped, Pos, {Key});
  Scanner.SkipDef(Pos);
}
}  // namespace

void TMerSurvey::ReadWeights(TRixScanner& Scanner, const TOrvTextPos& Pos) {
  // Normally AfterConstruction has already made the list; this covers a survey whose list is still
  // null.
  if (!Weights) Weights = CreateWeightList();
  // A survey class without a weighting list cannot hold the block.
  if (!Weights) return SkipSection(Scanner, Pos, "weights");
  Weights->Read(Scanner, RecsetList.get());
}

void TMerSurvey::ReadWaves(TRixScanner& Scanner, const TOrvTextPos& Pos) {
  if (!Waves) Waves = CreateWaveList();
  if (!Waves) return SkipSection(Scanner, Pos, "waves");
  Waves->Read(Scanner, RecsetList.get());
}

void TMerSurvey::ReadData(TRixScanner& Scanner, const TOrvTextPos& Pos) {
  // The old tree is freed before the new one is made, so two trees never exist at once.
  Data.reset();
  Data = std::make_unique<TGimData>(this);
  Data->Read(Scanner, Pos);
}

void TMerSurvey::ReadPress(TRixScanner& Scanner, const TOrvTextPos& Pos) {
  auto P = std::make_unique<TGimPress>(this);
  TGimPress* Def = P.get();
  // Ownership passes to the survey before reading, so the definition can be reached through
  // PressDef while it reads and stays held if reading throws; the radio and TV readers follow the
  // same pattern.
  Press = std::move(P);
  Def->Read(Scanner, Pos);
  Def->AfterRead(&Scanner);
}

void TMerSurvey::ReadRadio(TRixScanner& Scanner, const TOrvTextPos& Pos) {
  auto R = std::make_unique<TGimRadio>(this);
  TGimRadio* Def = R.get();
  Radio = std::move(R);
  Def->ReadSection(Scanner, Pos);
  Def->BuildDerivedQuestions();
}

void TMerSurvey::ReadTV(TRixScanner& Scanner, const TOrvTextPos& Pos) {
  auto T = std::make_unique<TMerTV>(this);
  TMerTV* Def = T.get();
  TV = std::move(T);
  Def->ReadSection(Scanner, Pos);
}

void TMerSurvey::ReadSections(TRixScanner& Scanner) {
  // The position of a block's key, once ReadDefComplexStart has consumed "def" and the key.
  auto KeyPos = [&Scanner]() {
    // Falls back to the scanner position when no token has been read yet.
    return Scanner.PrevToken ? Scanner.PrevToken->StartPos : Scanner.Pos;
  };
  // Each section is tried only once, in this order. A "weights" block placed after "waves" is seen
  // where "data" is expected: the missing data is reported, and then "weights" is reported as an
  // unknown key.
  if (Scanner.ReadDefComplexStart("weights")) ReadWeights(Scanner, KeyPos());
  if (Scanner.ReadDefComplexStart("waves"))
    ReadWaves(Scanner, KeyPos());
  else
    Scanner.AddMsgAt(TGimFatal_Waves_NotDefined, Scanner.Token->StartPos);
  if (Scanner.ReadDefComplexStart("data"))
    ReadData(Scanner, KeyPos());
  else
    Scanner.AddMsgAt(TGimFatal_Data_NotDefined, Scanner.Token->StartPos);
  if (Scanner.ReadDefComplexStart("press")) ReadPress(Scanner, KeyPos());
  if (Scanner.ReadDefComplexStart("radio")) ReadRadio(Scanner, KeyPos());
  if (Scanner.ReadDefComplexStart("tv")) ReadTV(Scanner, KeyPos());
  // Only the first leftover key is reported; nothing after it is read.
  if (!Scanner.Token->Is<TOrvTokenEOF>())
    Scanner.AddMsgAt(TRixMsgError_UnknownKey, Scanner.Token->StartPos);
  // A scanner without a message list counts as error-free.
  const bool Errors = Scanner.MsgList && Scanner.MsgList->ErrorCount() > 0;
  if (!Errors && Weights && Weights->Empty()) Weights->AddNoWeight();
}

void TMerSurvey::MakeChildrenLater(TGimDataObject& Obj, TChildMaker Make) {
  std::lock_guard<std::recursive_mutex> G(FMakersLock);
  Obj.MarkChildrenLater();
  // An object already waiting keeps a single entry, whose maker is replaced.
  for (auto& [O, M] : FMakers)
    if (O == &Obj) {
      M = std::move(Make);
      return;
    }
  FMakers.emplace_back(&Obj, std::move(Make));
}

void TMerSurvey::MakeChildren(TGimDataObject& Obj) {
  std::lock_guard<std::recursive_mutex> G(FMakersLock);
  // Already made or never marked: nothing to do.
  if (!Obj.ChildrenLater()) return;
  TChildMaker Make;
  for (size_t I = 0; I < FMakers.size(); ++I)
    if (FMakers[I].first == &Obj) {
      Make = std::move(FMakers[I].second);
      // The maker leaves the list before it runs, so a nested request for the same object finds no
      // maker and only clears the mark.
      FMakers.erase(FMakers.begin() + static_cast<std::ptrdiff_t>(I));
      break;
    }
  // Asked for again while its maker runs, the object has the children made so far.
  if (Make) Make(Obj);
  // A marked object with no kept maker just has its mark cleared.
  Obj.ChildrenMade();
}

int TMerSurvey::ChildrenToMake() const {
  std::lock_guard<std::recursive_mutex> G(FMakersLock);
  return static_cast<int>(FMakers.size());
}

// Null when the section was not read or holds an object of another class.
TGimPress* TMerSurvey::PressDef() const { return As<TGimPress>(Press.get()); }
TGimRadio* TMerSurvey::RadioDef() const { return As<TGimRadio>(Radio.get()); }
TMerTV* TMerSurvey::TVDef() const { return As<TMerTV>(TV.get()); }

std::string TMerSurvey::GetQualifiedID() const {
  // Without Info the result is just "@".
  return Info ? Info->ID + "@" + Info->Namespace : std::string("@");
}

}  // namespace quin
