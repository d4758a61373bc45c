/*
 * Fills in the press indicator classes: their class chain, display groups, number format and which
 * other indicators a joined cell needs beside them, plus the day filter of the read-by-day
 * indicator. It also holds the built-in catalogue table, the process-wide registry of added
 * indicators and the constructor that merges the two. A catalogue is built by walking the table in
 * order, creating each indicator through its class and slotting in the added ones after the
 * built-in they name. Once any catalogue has been built from the registry, the registry is closed,
 * so every later catalogue has the same extras.
 */
#include "surveykit/gimpressinds.h"

#include <algorithm>
#include <iterator>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/text.h"

namespace quin {

// Each class is registered with its parent; these chains are what InheritsFrom walks, so IsNOI and
// IsCPI below also match every class registered under the NOI or CPI class.
QUIN_IMPLEMENT_CLASS(TGimPressInd_Pct, TGimPressInd)
QUIN_IMPLEMENT_CLASS(TGimPressInd_TOM, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_SPO, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_AWA, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_ER, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_SCR, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_RR, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_LIR, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Distrib, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Recommendable, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_PIR, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Adverts, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Eval, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_POR, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_SOO, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Statements, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementA, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementB, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementC, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementD, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementE, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementF, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementG, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementH, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementI, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementJ, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementK, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementL, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementM, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementN, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementO, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_StatementP, TGimPressInd_Statements)
QUIN_IMPLEMENT_CLASS(TGimPressInd_RDW, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Numeric, TGimPressInd_Pct)
QUIN_IMPLEMENT_CLASS(TGimPressInd_NIR, TGimPressInd_Numeric)
QUIN_IMPLEMENT_CLASS(TGimPressInd_NCI, TGimPressInd_Numeric)
QUIN_IMPLEMENT_CLASS(TGimPressInd_RPC, TGimPressInd_Numeric)
QUIN_IMPLEMENT_CLASS(TGimPressInd_RankInfo, TGimPressInd_Numeric)
QUIN_IMPLEMENT_CLASS(TGimPressInd_RankHelpful, TGimPressInd_Numeric)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Mean, TGimPressInd_Numeric)
QUIN_IMPLEMENT_CLASS(TGimPressInd_MNIR, TGimPressInd_Mean)
QUIN_IMPLEMENT_CLASS(TGimPressInd_MNCI, TGimPressInd_Mean)
QUIN_IMPLEMENT_CLASS(TGimPressInd_MRPC, TGimPressInd_Mean)
QUIN_IMPLEMENT_CLASS(TGimPressInd_MeanRankInfo, TGimPressInd_Mean)
QUIN_IMPLEMENT_CLASS(TGimPressInd_MeanRankHelpful, TGimPressInd_Mean)
QUIN_IMPLEMENT_CLASS(TGimPressInd_AR, TGimPressInd_Mean)
QUIN_IMPLEMENT_CLASS(TGimPressInd_GRP, TGimPressInd_AR)
QUIN_IMPLEMENT_CLASS(TGimPressInd_GI, TGimPressInd_GRP)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPPG, TGimPressInd_GRP)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPMG, TGimPressInd_GRP)
QUIN_IMPLEMENT_CLASS(TGimPressIndZKDPAR, TGimPressInd_AR)
QUIN_IMPLEMENT_CLASS(TGimPressIndZKDPARtoCirculation, TGimPressIndZKDPAR)
QUIN_IMPLEMENT_CLASS(TGimPressIndZKDPARtoSales, TGimPressIndZKDPAR)
QUIN_IMPLEMENT_CLASS(TGimPressIndZKDP, TGimPressInd)
QUIN_IMPLEMENT_CLASS(TGimPressIndZKDPCirculation, TGimPressIndZKDP)
QUIN_IMPLEMENT_CLASS(TGimPressindZKDPSales, TGimPressIndZKDP)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Inserts, TGimPressInd)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPI, TGimPressInd_Inserts)
QUIN_IMPLEMENT_CLASS(TGimPressInd_NOI, TGimPressInd_Inserts)
QUIN_IMPLEMENT_CLASS(TGimPressInd_COI, TGimPressInd_Inserts)
QUIN_IMPLEMENT_CLASS(TGimPressInd_FDBased, TGimPressInd)
QUIN_IMPLEMENT_CLASS(TGimPressInd_FD, TGimPressInd_FDBased)
QUIN_IMPLEMENT_CLASS(TGimPressInd_FDPlus, TGimPressInd_FDBased)
QUIN_IMPLEMENT_CLASS(TGimPressInd_AF, TGimPressInd_FDBased)
QUIN_IMPLEMENT_CLASS(TGimPressInd_Reach, TGimPressInd_FDPlus)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPPR, TGimPressInd_FDPlus)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPPER, TGimPressInd_FDPlus)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPMR, TGimPressInd_FDPlus)
QUIN_IMPLEMENT_CLASS(TGimPressInd_CPMER, TGimPressInd_FDPlus)

namespace {

// Group names are tagged per language and turned into the current language by TranslateLiteral in
// Groups.
const char* const kMain = "<PLK>Główne<ENU>Main";
const char* const kAuxiliary = "<PLK>Dodatkowe<ENU>Auxiliary";
const char* const kStatements = "<PLK>Stwierdzenia<ENU>Statements";

// True for the NOI class and any class registered below it.
bool IsNOI(const ClassInfo& C) { return C.InheritsFrom(TGimPressInd_NOI::StaticClass()); }
bool IsCPI(const ClassInfo& C) { return C.InheritsFrom(TGimPressInd_CPI::StaticClass()); }
// A cell is joined when it spans more than one title or more than one weekday: 1 title over 2 days
// gives true, 1 title on 1 day gives false.
bool Joins(int TitleCount, int DayCount) { return TitleCount > 1 || DayCount > 1; }

}  // namespace

std::string TGimPressInd_Distrib::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_Recommendable::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_PIR::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_Adverts::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_Eval::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_POR::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_SOO::Groups() const { return TranslateLiteral(kAuxiliary); }
std::string TGimPressInd_Statements::Groups() const { return TranslateLiteral(kStatements); }
std::string TGimPressInd_Numeric::Groups() const { return TranslateLiteral(kAuxiliary); }
// The comma puts the indicator in two display groups; only the first part is translated.
std::string TGimPressInd_AR::Groups() const { return TranslateLiteral(kMain) + ",Media-plan"; }
// A single, untranslated group, so GRP and its subclasses are not listed under the main group that
// AR offers.
std::string TGimPressInd_GRP::Groups() const { return "Media-plan"; }

// The zero-circulation AR indicators use an "n" conversion instead of the base's "f": Decimals 2
// gives "%1.2n".
std::string TGimPressIndZKDPAR::DisplayFormat(int Decimals) const {
  return "%1." + IntToStr(Decimals) + "n";
}

// NOI is needed only for joined cells: 3 titles on 1 day gives true, 1 title on 1 day gives false.
bool TGimPressInd_AR::DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const {
  return IsNOI(IndClass) && Joins(TitleCount, DayCount);
}
// GRP needs NOI in every cell, whatever the title and day counts.
bool TGimPressInd_GRP::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass);
}
bool TGimPressInd_CPPG::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}
bool TGimPressInd_CPMG::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}
// Like AR, but CPI or NOI is needed, and again only when the cell is joined.
bool TGimPressInd_CPI::DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const {
  return (IsCPI(IndClass) || IsNOI(IndClass)) && Joins(TitleCount, DayCount);
}
bool TGimPressInd_NOI::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass);
}
bool TGimPressInd_COI::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}
// The FD-based indicators always need NOI beside them.
bool TGimPressInd_FDBased::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass);
}
bool TGimPressInd_CPPR::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}
bool TGimPressInd_CPPER::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}
bool TGimPressInd_CPMR::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}
bool TGimPressInd_CPMER::DependsOnInd(const ClassInfo& IndClass, int, int) const {
  return IsNOI(IndClass) || IsCPI(IndClass);
}

namespace {
// The response's identifier read as a day key, and whether the title appears that day.
bool TitleAppearsOn(const TGimPressTitle& Title, const TGimResponse& Response) {
  // False when the response identifier is not a day key, as well as when the title does not appear
  // that day.
  TOrvDay Day;
  return DayFromKey(Response.ID, Day) && Title.Days.Contains(Day);
}
}  // namespace

// Days the title does not appear on are skipped, so no missing column is reported for them; a null
// response is skipped as well.
void TGimPressInd_RDW::CheckTitleColumn(TRixScanner* Scanner, TGimPressTitle& Title,
                                        TGimResponse* Response) {
  if (Response && TitleAppearsOn(Title, *Response))
    TGimPressInd::CheckTitleColumn(Scanner, Title, Response);
}

// A null result leaves the title without a question for that day.
std::unique_ptr<TGimResponse> TGimPressInd_RDW::CopyResponseFor(TGimPressTitle& Title,
                                                                TGimResponse& Response) {
  if (!TitleAppearsOn(Title, Response)) return nullptr;
  return TGimPressInd::CopyResponseFor(Title, Response);
}

// ---- The catalogue

namespace {

// A built-in indicator: its identifier and its class.
struct TBuiltInInd {
  // Exact, lower-case identifier; the extras' After values are compared against it exactly.
  const char* ID;
  // A function returning the class, called only when the catalogue is built. Some classes appear
  // twice under different identifiers ("csr"/"scr", "ar"/"air", "cppg"/"cpp"), which gives two
  // separate indicators of the same class.
  const ClassInfo& (*Class)();
};

// The built-in indicators in the catalogue's order.
constexpr TBuiltInInd kBuiltInInds[] = {
    {"tom", &TGimPressInd_TOM::StaticClass},
    {"spo", &TGimPressInd_SPO::StaticClass},
    {"awa", &TGimPressInd_AWA::StaticClass},
    {"distrib", &TGimPressInd_Distrib::StaticClass},
    {"er", &TGimPressInd_ER::StaticClass},
    {"csr", &TGimPressInd_SCR::StaticClass},
    {"scr", &TGimPressInd_SCR::StaticClass},
    {"rr", &TGimPressInd_RR::StaticClass},
    {"nir", &TGimPressInd_NIR::StaticClass},
    {"mnir", &TGimPressInd_MNIR::StaticClass},
    {"ar", &TGimPressInd_AR::StaticClass},
    {"air", &TGimPressInd_AR::StaticClass},
    {"cppg", &TGimPressInd_CPPG::StaticClass},
    {"cpp", &TGimPressInd_CPPG::StaticClass},
    {"cppr", &TGimPressInd_CPPR::StaticClass},
    {"cpper", &TGimPressInd_CPPER::StaticClass},
    {"cpmg", &TGimPressInd_CPMG::StaticClass},
    {"cpmr", &TGimPressInd_CPMR::StaticClass},
    {"cpmer", &TGimPressInd_CPMER::StaticClass},
    {"cpi", &TGimPressInd_CPI::StaticClass},
    {"coi", &TGimPressInd_COI::StaticClass},
    {"noi", &TGimPressInd_NOI::StaticClass},
    {"fd", &TGimPressInd_FD::StaticClass},
    {"fdplus", &TGimPressInd_FDPlus::StaticClass},
    {"reach", &TGimPressInd_Reach::StaticClass},
    {"af", &TGimPressInd_AF::StaticClass},
    {"grp", &TGimPressInd_GRP::StaticClass},
    {"gi", &TGimPressInd_GI::StaticClass},
    {"pir", &TGimPressInd_PIR::StaticClass},
    {"lir", &TGimPressInd_LIR::StaticClass},
    {"nci", &TGimPressInd_NCI::StaticClass},
    {"mnci", &TGimPressInd_MNCI::StaticClass},
    {"rpc", &TGimPressInd_RPC::StaticClass},
    {"mrpc", &TGimPressInd_MRPC::StaticClass},
    {"rankinfo", &TGimPressInd_RankInfo::StaticClass},
    {"meanrankinfo", &TGimPressInd_MeanRankInfo::StaticClass},
    {"recommendable", &TGimPressInd_Recommendable::StaticClass},
    {"adverts", &TGimPressInd_Adverts::StaticClass},
    {"eval", &TGimPressInd_Eval::StaticClass},
    {"rankhelpful", &TGimPressInd_RankHelpful::StaticClass},
    {"meanrankhelpful", &TGimPressInd_MeanRankHelpful::StaticClass},
    {"statement_a", &TGimPressInd_StatementA::StaticClass},
    {"statement_b", &TGimPressInd_StatementB::StaticClass},
    {"statement_c", &TGimPressInd_StatementC::StaticClass},
    {"statement_d", &TGimPressInd_StatementD::StaticClass},
    {"statement_e", &TGimPressInd_StatementE::StaticClass},
    {"statement_f", &TGimPressInd_StatementF::StaticClass},
    {"statement_g", &TGimPressInd_StatementG::StaticClass},
    {"statement_h", &TGimPressInd_StatementH::StaticClass},
    {"statement_i", &TGimPressInd_StatementI::StaticClass},
    {"statement_j", &TGimPressInd_StatementJ::StaticClass},
    {"statement_k", &TGimPressInd_StatementK::StaticClass},
    {"statement_l", &TGimPressInd_StatementL::StaticClass},
    {"statement_m", &TGimPressInd_StatementM::StaticClass},
    {"statement_n", &TGimPressInd_StatementN::StaticClass},
    {"statement_o", &TGimPressInd_StatementO::StaticClass},
    {"statement_p", &TGimPressInd_StatementP::StaticClass},
    {"por", &TGimPressInd_POR::StaticClass},
    {"soo", &TGimPressInd_SOO::StaticClass},
    {"rdw", &TGimPressInd_RDW::StaticClass},
    {"ar2circ", &TGimPressIndZKDPARtoCirculation::StaticClass},
    {"ar2sales", &TGimPressIndZKDPARtoSales::StaticClass},
    {"circ", &TGimPressIndZKDPCirculation::StaticClass},
    {"sales", &TGimPressindZKDPSales::StaticClass}};

// Exact comparison, letter case included; used to check an extra's After, which the constructor
// also matches exactly.
bool IsBuiltInID(std::string_view ID) {
  return std::any_of(std::begin(kBuiltInInds), std::end(kBuiltInInds),
                     [&](const TBuiltInInd& B) { return ID == B.ID; });
}

// Case is ignored, so an extra cannot take "TOM" or "Ar" either.
bool BuiltInIDTaken(std::string_view ID) {
  return std::any_of(std::begin(kBuiltInInds), std::end(kBuiltInInds),
                     [&](const TBuiltInInd& B) { return SameText(ID, B.ID); });
}

// An indicator of Class (a creatable press indicator class) with identifier ID in Survey.
void AddInd(TGimPressIndList& L, TMerSurvey* Survey, const ClassInfo& Class, std::string_view ID) {
  // The class must have a factory and derive from TGimPressInd; Add checks both before an extra is
  // accepted.
  std::unique_ptr<TGimPressInd> Ind = OwnedAs<TGimPressInd>(Class.Create());
  // CreateInSurvey comes first so the reading code and the independent-columns default are set
  // before the identifier.
  Ind->CreateInSurvey(Survey, nullptr);
  Ind->ID = std::string(ID);
  L.Add(std::move(Ind));
}

}  // namespace

// The whole check and the append run under the lock.
bool TGimPressIndExtras::Add(const ClassInfo& Class, std::string_view ID, std::string_view After) {
  std::lock_guard<std::mutex> G(FLock);
  // A repeated identifier (case ignored) returns true only for an identical registration, so the
  // same call made twice succeeds; "abc" followed by "ABC", or a different class or After, gives
  // false.
  for (const TGimPressIndExtra& E : FEntries)
    if (SameText(E.ID, ID)) return E.ID == ID && E.Class == &Class && E.After == After;
  // Rejected once closed, for an empty identifier, a built-in identifier, an After that is not an
  // exact built-in identifier, a class without a factory, or one that is not a press indicator.
  if (FClosed || ID.empty() || BuiltInIDTaken(ID) || !IsBuiltInID(After) || !Class.Factory ||
      !Class.InheritsFrom(TGimPressInd::StaticClass()))
    return false;
  FEntries.push_back({std::string(ID), &Class, std::string(After)});
  return true;
}

// Reading the entries closes the registry. The returned span stays valid after the lock is
// released, because Add no longer appends once FClosed is set.
std::span<const TGimPressIndExtra> TGimPressIndExtras::Entries() const {
  std::lock_guard<std::mutex> G(FLock);
  FClosed = true;
  return FEntries;
}

// A function-local static, created on the first call; the language makes that first initialisation
// thread-safe. One registry serves the whole process.
TGimPressIndExtras& GimPressIndExtras() {
  static TGimPressIndExtras Extras;
  return Extras;
}

// Reads, and so closes, the process registry.
TGimPressIndList::TGimPressIndList(TMerSurvey* ASurvey)
    : TGimPressIndList(ASurvey, GimPressIndExtras()) {}

TGimPressIndList::TGimPressIndList(TMerSurvey* ASurvey, const TGimPressIndExtras& Extras)
    : TGimMediaIndList(ASurvey) {
  // Extras whose After names no built-in identifier never appear here; Add rejects them.
  const std::span<const TGimPressIndExtra> Added = Extras.Entries();
  // The order is each built-in, then the extras placed after it in registration order: X and Y
  // both after "ar" give ..., mnir, ar, X, Y, air, ...
  for (const TBuiltInInd& B : kBuiltInInds) {
    AddInd(*this, ASurvey, B.Class(), B.ID);
    for (const TGimPressIndExtra& E : Added)
      if (E.After == B.ID) AddInd(*this, ASurvey, *E.Class, E.ID);
  }
}

std::string TGimPressIndList::GetARColumnName(std::string_view TitleID) const {
  // Exact class only, so GRP and the other AR subclasses do not match. The "ar" entry is found
  // first; if KeepOnly has freed it, the "air" indicator is used instead, and the result is empty
  // only when neither is left.
  const auto* AR = As<TGimPressInd>(FindByClass(TGimPressInd_AR::StaticClass()));
  // No response is passed, so the indicator's own mask decides the name.
  return AR ? AR->GetColumnName(TitleID, nullptr) : std::string();
}

}  // namespace quin
