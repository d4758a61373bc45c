/*
 * Keeps optimisation limits: each limit is either "min"/"max" with an optional number or a code
 * list, bound to an address built from a table cell's column and row elements. A cell finds its
 * limit by building its own address the same way (PelOptAddressElems) and matching the limits from
 * last to first. Limits are typed in by users through CreateFromText and AddLimitFromText, written
 * as "element" blocks and read back. ResolveLinks then points their address elements at the
 * parameters that own their sub-parameters. Cells carry a TPelResElemOpt whose item 0 labels the
 * value row and item 1 the limit row; the free functions decide, display and fill limits per cell.
 */
#include "analysis/pelopt.h"

#include <string_view>

#include "analysis/media/pelrespress.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresgroup.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/metaclass.h"
#include "base/orvexceptions.h"
#include "base/text.h"
#include "deflang/rixcodereader.h"
#include "deflang/rixcodes.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimreading.h"
#include "surveykit/gimstat.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelMPOptExprOperatorMinMax, TGimExprOperator)
QUIN_IMPLEMENT_CLASS(TPelMPOptExprOperatorMin, TPelMPOptExprOperatorMinMax)
QUIN_IMPLEMENT_CLASS(TPelMPOptExprOperatorMax, TPelMPOptExprOperatorMinMax)
QUIN_IMPLEMENT_CLASS(TPelTableDataInfoMPOpt, TPelTableDataInfo)
QUIN_IMPLEMENT_CLASS(TPelOptElem, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelOptElemList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TPelParDefOpt, TPelPar)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelResElemOpt, TPelResElem)

const TPelMPOptExprOperatorMin& TPelMPOptExprOperatorMin::Instance() {
  // Each operator kind has one static instance, and every TPelOptElem's Operator points at one of
  // these instances.
  static const TPelMPOptExprOperatorMin Op;
  return Op;
}

const TPelMPOptExprOperatorMax& TPelMPOptExprOperatorMax::Instance() {
  static const TPelMPOptExprOperatorMax Op;
  return Op;
}

namespace {

// Every failure in CreateFromText throws this one message, whatever the parser reported.
const std::string& InvalidLimitTemplate() {
  static const std::string T =
      Cp1250("<PLK>Nieprawidłowa definicja limitu.<ENU>Invalid limit specification.");
  return T;
}

bool IsPressInserts(const TPelResElem* E) {
  return TPelResElem::IsKindOf(E, TPelResPressInserts::StaticClass());
}

bool IsPressPrices(const TPelResElem* E) {
  return TPelResElem::IsKindOf(E, TPelResPressPrices::StaticClass());
}

const TGimPressInd* PressIndicatorOf(const TPelResElemList& Elems) {
  // Returns null when there is no press indicator element, or when that element has no
  // sub-parameter.
  const auto* E = As<TPelResPressInd>(Elems.FindByClass(TPelResPressInd::StaticClass()));
  return E && E->Sub ? E->Sub->Ind : nullptr;
}

// For these indicators, PelOptAddressElems also drops waves, groups and variable values.
bool IsNOICPIOrCOI(const TGimPressInd* Ind) {
  return Ind && (Ind->Is<TGimPressInd_NOI>() || Ind->Is<TGimPressInd_CPI>() ||
                 Ind->Is<TGimPressInd_COI>());
}

// Only these indicators keep price elements in an address. CPI and COI belong to both sets.
bool IsCostIndicator(const TGimPressInd* Ind) {
  return Ind && (Ind->Is<TGimPressInd_CPPG>() || Ind->Is<TGimPressInd_CPPR>() ||
                 Ind->Is<TGimPressInd_CPPER>() || Ind->Is<TGimPressInd_CPMG>() ||
                 Ind->Is<TGimPressInd_CPMR>() || Ind->Is<TGimPressInd_CPMER>() ||
                 Ind->Is<TGimPressInd_CPI>() || Ind->Is<TGimPressInd_COI>());
}

TPelResElem* OptElemOf(const TPelRes& Cell) { return Cell.FindElem(TPelResElemOpt::StaticClass()); }

// Returns null when the cell has no optimisation element, or when that element's parameter is of
// another class.
TPelParDefOpt* OptParOf(const TPelRes& Cell) {
  const TPelResElem* E = OptElemOf(Cell);
  return E ? As<TPelParDefOpt>(E->GetPar()) : nullptr;
}

// The typed text with the language's decimal separator as "." and its list separator as ",".
std::string WithDefinitionSeparators(std::string_view Text) {
  // With "," as the decimal separator and ";" as the list separator, "max 2,5" becomes "max 2.5"
  // and "1;2" becomes "1,2". When the two separators are the same character, the decimal one is
  // used.
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  std::string S(Text);
  for (char& C : S) {
    if (C == FS.DecimalSeparator)
      C = '.';
    else if (C == FS.ListSeparator)
      C = ',';
  }
  return S;
}

}  // namespace

// ---- Address

void PelOptAddressElems(const TPelResElemList& List1, const TPelResElemList& List2,
                        TPelResElemList& Out) {
  // Out does not own its elements; they stay owned by the input lists.
  Out.Clear();
  Out.OwnsObjects = false;
  // Column elements come before row elements. An element found in both lists is kept once, at its
  // first place.
  for (const TPelResElemList* L : {&List1, &List2})
    for (int I = 0; I < L->Count(); ++I) {
      TPelResElem* E = L->GetElem(I);
      if (E && Out.IndexOf(E) < 0) Out.Add(E);
    }
  // Without a press indicator, nothing is dropped, not even optimisation or insertion elements.
  if (!Out.FindByClass(TPelResPressInd::StaticClass())) return;
  const TGimPressInd* Ind = PressIndicatorOf(Out);
  const bool DropsCoordinates = IsNOICPIOrCOI(Ind);
  const bool KeepsPrices = IsCostIndicator(Ind);
  // Walking backwards keeps Delete from shifting the elements that are still to be visited.
  for (int I = Out.Count() - 1; I >= 0; --I) {
    const TPelResElem* E = Out.GetElem(I);
    // Optimisation and insertion elements never become part of an address that has an indicator.
    bool Drop = E->Is<TPelResElemOpt>() || IsPressInserts(E);
    if (DropsCoordinates)
      Drop = Drop || E->Is<TPelResWaves>() || E->Is<TPelResGroup>() || E->Is<TPelResVarVal>();
    if (!KeepsPrices) Drop = Drop || IsPressPrices(E);
    if (Drop) Out.Delete(I);
  }
}

TPelTableDataInfoMPOpt::TPelTableDataInfoMPOpt(const TPelResElemList& List1,
                                               const TPelResElemList& List2) {
  TPelResElemList L(false);
  PelOptAddressElems(List1, List2, L);
  AddElemsFrom(L);
}

// ---- TPelOptElem

TPelOptElem::TPelOptElem(TPelSurvey* ASurvey)
    : Address(std::make_unique<TPelTableDataInfoMPOpt>()), Survey(ASurvey) {}

// The address and the code list are deep-copied. The operator pointer is shared, since it names a
// static instance. The survey is not owned.
TPelOptElem::TPelOptElem(const TPelOptElem& Source)
    : TOrvObject(Source),
      Address(std::make_unique<TPelTableDataInfoMPOpt>(*Source.Address)),
      Operator(Source.Operator),
      HasValue(Source.HasValue),
      Value(Source.Value),
      Codes(Source.Codes ? std::make_unique<TRixCodeList>(*Source.Codes) : nullptr),
      Survey(Source.Survey) {}

TPelOptElem::~TPelOptElem() = default;

std::unique_ptr<TPelOptElem> TPelOptElem::CreateFromText(TPelSurvey* ASurvey, const TPelRes* Cell,
                                                         std::string& Text) {
  // An empty text gives a limit with no operator and no codes, whose FileText is empty.
  auto E = std::make_unique<TPelOptElem>(ASurvey);
  if (!Text.empty()) {
    // An over-long text is rejected before it is scanned.
    if (Text.size() > MaxTextLength) throw EOrvException(InvalidLimitTemplate());
    TOrvMsgList Msgs(0, 0);
    try {
      // The separators are converted so that the parser always reads point decimals and comma
      // lists.
      auto Scanner = TRixScanner::CreateFromText(WithDefinitionSeparators(Text), &Msgs);
      Scanner->NextToken();
      // Terminated is false, so the expression runs to the end of the text rather than to a ";".
      E->ParseExpr(*Scanner, false);
    } catch (const EMsgList&) {
      throw EOrvException(InvalidLimitTemplate());
    }
    // Errors that the scanner collected without throwing fail the text too.
    if (Msgs.ErrorCount() > 0) throw EOrvException(InvalidLimitTemplate());
    // The caller's text becomes the normalised form. For example, "max 2,50" in a comma locale
    // shows the operator's name followed by "2,5", formatted with %g.
    Text = E->DisplayText();
  }
  // A limit made without a cell keeps the empty address from the constructor.
  if (Cell) E->Address = std::make_unique<TPelTableDataInfoMPOpt>(Cell->ColElems, Cell->RowElems);
  return E;
}

bool TPelOptElem::IsDiscrete() const {
  // Only a non-empty code list can be discrete; an operator limit never is.
  return !Operator && Codes && !Codes->Empty() && CodeListIsDiscrete(*Codes);
}

std::string TPelOptElem::DisplayText() const {
  if (Operator) {
    std::string S = Operator->Name();
    // The display form follows the locale, while FileText writes the operator's ID and a point
    // decimal.
    if (HasValue) S += " " + Format("%g", {Value}, CurrentLangManager().FormatSettings);
    return S;
  }
  return Codes ? CodeListAsString(*Codes, CurrentLangManager().FormatSettings) : std::string();
}

std::string TPelOptElem::FileText() const {
  if (Operator) {
    std::string S = Operator->ID();
    if (HasValue) S += " " + FormatPointDecimal("%g", {Value});
    return S;
  }
  return Codes ? CodeListAsUSAString(*Codes) : std::string();
}

void TPelOptElem::ParseExpr(TRixScanner& Scanner, bool Terminated) {
  const ClassInfo& Sep = TRixTokenInstrSep::StaticClass();
  const auto* Id = As<TOrvTokenIdentifier>(Scanner.Token.get());
  // min and max are matched case-insensitively; any other token starts a code list.
  if (Id && (SameText(Id->Text, "min") || SameText(Id->Text, "max"))) {
    Operator =
        SameText(Id->Text, "min")
            ? static_cast<const TPelMPOptExprOperatorMinMax*>(&TPelMPOptExprOperatorMin::Instance())
            : &TPelMPOptExprOperatorMax::Instance();
    // Choosing an operator drops any code list read before.
    Codes.reset();
    Scanner.NextToken();
    // The number is optional and may be an integer or a float.
    if (const auto* N = As<TOrvTokenInteger>(Scanner.Token.get())) {
      Value = static_cast<double>(N->Value);
      HasValue = true;
      Scanner.NextToken();
    } else if (const auto* F = As<TOrvTokenFloat>(Scanner.Token.get())) {
      Value = F->Value;
      HasValue = true;
      Scanner.NextToken();
    }
    // Inside a block a ";" must follow. In typed text, anything but the end of the text is
    // reported.
    if (Terminated)
      Scanner.Expect(Sep, TRixMsgError_InstrSepExpected, true);
    else if (!Scanner.Token->Is<TOrvTokenEOF>())
      Scanner.AddMsg(TRixMsgError_InstrSepExpected);
    return;
  }
  Operator = nullptr;
  HasValue = false;
  // A fresh list replaces the old one, and operator state is cleared so that DisplayText and
  // FileText pick the code list.
  Codes = std::make_unique<TRixCodeList>();
  ParseCodeList(*Codes, Scanner, Terminated ? &Sep : nullptr);
}

void TPelOptElem::ReadBlock(TRixScanner& Scanner) {
  TGimBlockReader R;
  R.Key = [this](TRixScanner& S) {
    const auto* Id = As<TOrvTokenIdentifier>(S.Token.get());
    // Any key other than "expr" returns false and is left to the block reader.
    if (!Id || !SameText(Id->Text, "expr")) return false;
    S.NextToken();
    // The key counts as taken even when "=" is missing; Expect has already reported and skipped
    // it.
    if (!S.Expect(TRixTokenDefSimple::StaticClass(), TRixMsgError_DefSimpleExpected, true))
      return true;
    ParseExpr(S, true);
    return true;
  };
  R.Block = [this](TRixScanner& S, const TOrvTextPos&) {
    // The address's nested block is read with the limit's survey for lookups.
    if (!S.ReadDefComplexStart(Address->GetBlockName())) return false;
    Address->ReadBody(Survey, S);
    return true;
  };
  R.Read(Scanner);
}

void TPelOptElem::WriteBlock(TStream& Stream, int& Indent) const {
  // The address is written after the expression, inside the same "element" block.
  WriteDefStart(Stream, Indent, "element");
  const std::string Expr = FileText();
  // A limit without operator and codes has no expression to write.
  if (!Expr.empty()) WriteKeyValue(Stream, Indent, "expr", "", Expr);
  Address->WriteToStream(Stream, Indent);
  WriteDefEnd(Stream, Indent);
}

// ---- TPelParDefOpt

TPelParDefOpt::TPelParDefOpt(const TPelParDefOpt& Source)
    : TPelPar(Source),
      Limits(std::make_unique<TPelOptElemList>(*Source.Limits)),
      ReachTarget(Source.ReachTarget),
      Budget(Source.Budget) {}

TPelParDefOpt& TPelParDefOpt::operator=(const TPelParDefOpt& Source) {
  // The guard keeps the limits from being replaced by a copy of themselves.
  if (this == &Source) return *this;
  TPelPar::operator=(Source);
  // The limit list is deep-copied, so two parameters never share limits.
  Limits = std::make_unique<TPelOptElemList>(*Source.Limits);
  ReachTarget = Source.ReachTarget;
  Budget = Source.Budget;
  return *this;
}

TPelOptElem* TPelParDefOpt::FindLimit(const TPelRes& Cell) const {
  // The cell's address is made the way a limit's is: column elements, then row elements.
  TPelResElemList Elems(false);
  PelOptAddressElems(Cell.ColElems, Cell.RowElems, Elems);
  // Searching from the end makes the most recently added matching limit win.
  for (int I = Limits->Count() - 1; I >= 0; --I) {
    TPelOptElem* L = Limits->GetItem(I);
    int Count = 0;
    if (L->Address->MatchesElems(Elems, Count, false)) return L;
  }
  return nullptr;
}

void TPelParDefOpt::RemoveLimits(const TPelRes& Cell) {
  while (TPelOptElem* L = FindLimit(Cell)) Limits->Remove(L);
}

bool TPelParDefOpt::AddLimitFromText(std::string& Text, const TPelRes& Cell, std::string& Message) {
  Message.clear();
  // Old limits are removed before the new text is checked, so a rejected text still leaves the
  // cell without a limit.
  RemoveLimits(Cell);
  // An empty text clears the cell's limit and sets none.
  if (Text.empty()) return true;
  std::unique_ptr<TPelOptElem> L;
  try {
    // The copy keeps the caller's text untouched unless the limit is accepted.
    std::string Typed = Text;
    L = TPelOptElem::CreateFromText(Survey, &Cell, Typed);
    const TGimPressInd* Ind = PressIndicatorOf(Cell.AllElems);
    // A code list of discrete values is refused when the cell's press indicator is continuous.
    if (L->IsDiscrete() && Ind && Ind->IsContinuous()) {
      Message = TranslateLiteral(
          "<PLK>Dokładne limity nie są dopuszczalne dla ciągłych wskaźników.<ENU>Discrete "
          "limits are invalid for continuous indicators.");
      return false;
    }
    Text = std::move(Typed);
  } catch (const EOrvException& E) {
    Message = E.MessageText();
    return false;
  }
  // Appended last, so FindLimit finds the new limit before any older one with the same address.
  Limits->Add(std::move(L));
  return true;
}

std::string TPelParDefOpt::GetDefaultName() const {
  return TranslateLiteral("<PLK>Optymalizacja<ENU>Optimization");
}

bool TPelParDefOpt::IsApplicable(const TPelParList* ParList) const {
  // Optimisation is offered only when the list has a press titles parameter.
  return ParList && ParList->FindByClass(TPelParPressTitles::StaticClass(), false);
}

void TPelParDefOpt::ResolveLinks(TPelParList* ParList) {
  if (!ParList) return;
  for (int I = 0; I < Limits->Count(); ++I) {
    TPelResElemList& Elems = Limits->GetItem(I)->Address->Elems;
    for (int J = 0; J < Elems.Count(); ++J) {
      TPelResElem* E = Elems.GetElem(J);
      // A null GUID names no sub-parameter, even one whose GUID is null too.
      if (IsNullGUID(E->SubParGUID)) continue;
      // Par becomes the multi-parameter that holds the sub-parameter with this GUID, or whatever
      // FindMultiParBySubParGUID returns when none does.
      E->Par = ParList->FindMultiParBySubParGUID(E->SubParGUID);
    }
  }
}

void TPelParDefOpt::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  // When no survey is passed, the parameter's own survey is used.
  TPelSurvey* S = ASurvey ? ASurvey : Survey;
  ReadKeysToEnd(Scanner, {}, [&](TRixScanner& Sc) {
    // Only "element" blocks are taken, and each one becomes a limit in file order.
    if (!Sc.ReadDefComplexStart("element")) return false;
    auto L = std::make_unique<TPelOptElem>(S);
    L->ReadBlock(Sc);  // an exception frees the limit and passes on
    Limits->Add(std::move(L));
    return true;
  });
}

void TPelParDefOpt::WriteBody(TStream& Stream, int& Indent) const {
  // The base body comes first, then one "element" block per limit in list order.
  TPelPar::WriteBody(Stream, Indent);
  for (int I = 0; I < Limits->Count(); ++I) Limits->GetItem(I)->WriteBlock(Stream, Indent);
}

TPelResElem* TPelParDefOpt::CreateResElemAt(TPelPos Pos, bool, bool, bool) {
  // Only positions 0 (value) and 1 (limit) have an element.
  if (Pos.X < 0 || Pos.X > 1) return nullptr;
  return new TPelResElemOpt(Survey, Pos.X, this);
}

std::string TPelParDefOpt::GetLabelAt(TPelPos Pos, bool, bool, bool, bool, bool) {
  if (Pos.X == 0) return TranslateLiteral("<PLK>Wartość<ENU>Value");
  if (Pos.X == 1) return TranslateLiteral("<PLK>Limit<ENU>Limit");
  return {};
}

// ---- TPelResElemOpt

std::unique_ptr<TPelResElem> TPelResElemOpt::CreateFromElem(TPelSurvey* Survey,
                                                            const TPelResElem* Elem) {
  // An element read from a block without "parentParIndex" stands for the limit row.
  auto E = std::make_unique<TPelResElemOpt>(Survey, 1, nullptr);
  // The optimisation element keeps the read element's identity, and its item index stays 1 until
  // "parentParIndex" says otherwise.
  E->TakeIdentity(Elem);
  return E;
}

bool TPelResElemOpt::TableDataInfo_ComparePrivate(const TPelResElem* Other) const {
  const auto* O = As<TPelResElemOpt>(ResolveRef(Other));
  // Two optimisation elements are equal when they stand for the same row, 0 or 1.
  return O && O->GetItemIndex() == GetItemIndex();
}

bool TPelResElemOpt::TableDataInfo_ReadDef(TRixScanner& Scanner) {
  int32_t V = 0;
  // When the key is not "parentParIndex", the result comes from RixKeyTaken and the index is left
  // as it was.
  if (!Scanner.ReadInteger("parentParIndex", V)) return RixKeyTaken(Scanner, false);
  ItemIndex = V;
  return true;
}

void TPelResElemOpt::TableDataInfo_WriteDef(TStream& Stream, int& Indent) const {
  // Item 1 is left out, since a block read without the key already gets 1.
  if (ItemIndex != 1) WriteKeyInteger(Stream, Indent, "parentParIndex", "", ItemIndex);
}

// ---- The limit operations of the cells

int PelOptLimitItem(const TPelRes& Cell) {
  const TPelResElem* E = OptElemOf(Cell);
  // Returns -1 when the cell has no optimisation element.
  return E ? E->GetItemIndex() : -1;
}

std::string PelOptLimitText(const TPelRes& Cell) {
  const TPelParDefOpt* Par = OptParOf(Cell);
  const TPelOptElem* L = Par ? Par->FindLimit(Cell) : nullptr;
  return L ? L->DisplayText() : std::string();
}

bool PelOptAcceptsLimit(const TPelRes& Cell) {
  // Only cells with a statistic and base kind 0 can take a limit.
  if (!Cell.Stat || Cell.BaseKind != 0) return false;
  const auto* IndElem = Cell.FindElem<TPelResPressInd>();
  const TGimPressInd* Ind = IndElem && IndElem->Sub ? IndElem->Sub->Ind : nullptr;
  if (!Ind) return false;
  const int Item = PelOptLimitItem(Cell);
  // NOI is checked only when the indicator is not CPI.
  const bool CPI = Ind->Is<TGimPressInd_CPI>(), NOI = !CPI && Ind->Is<TGimPressInd_NOI>();
  // Off the limit row only a CPI or NOI cell takes a limit (most cells of a table are asked
  // this for their colour, and go no further).
  if (Item != 1 && !CPI && !NOI) return false;
  // The cell must be addressed by exactly one press titles element.
  if (Cell.CountElems(TPelResPressTitles::StaticClass()) != 1) return false;
  const auto* Titles = Cell.FindElem<TPelResPressTitles>();
  if (!Titles) return false;
  // On the limit row the statistic must be a media indicator layer, or an estimate when the
  // indicator has one.
  if (Item == 1 && !Cell.Stat->Is<TGimStatMediaIndLayer>() &&
      !(Cell.Stat->Is<TGimStatEst>() && Ind->Est()))
    return false;
  const bool HasPrices = Cell.FindElem<TPelResPressPrices>() != nullptr;
  // The first answer: one title record, of one weekday when the title has days, with the
  // prices of a CPI cell or the insertions of an NOI cell, off the limit row (only these
  // indicators can give it, the others are answered without looking at the records).
  bool First = false;
  if ((CPI || NOI) && Titles->Titles.size() == 1) {
    const TPelTitleDayRec& Rec = Titles->Titles[0];
    // A title record is one day when its title is null or has no days, or when its mask holds
    // exactly one day.
    const bool OneDay = !Rec.Title || Rec.Title->Days.Empty() || DayCount(Rec.Mask) == 1;
    if (OneDay) {
      First = CPI ? HasPrices : Cell.FindElem<TPelResPressInserts>() != nullptr;
      // A cell on the limit row never gets the first answer. A cell without an optimisation
      // element (-1) or on the value row keeps it.
      if (Item >= 0 && Item != 0) First = false;
    }
  }
  // A cell off the limit row is answered by the first answer alone.
  if (Item != 1) return First;
  // The days of the title records: each record's mask within its title's days (all of them
  // for an empty mask).
  TOrvDaySet Days;
  for (const TPelTitleDayRec& Rec : Titles->Titles) {
    if (!Rec.Title) continue;
    // A mask of Mon-Wed on a title with days Mon and Thu gives Mon. An empty mask gives Mon and
    // Thu.
    const TOrvDaySet D = Rec.Mask.Empty() ? Rec.Title->Days : Intersect(Rec.Mask, Rec.Title->Days);
    Days = TOrvDaySet::FromBits(Days.Bits() | D.Bits());
  }
  const int TitleCount = static_cast<int>(Titles->Titles.size());
  // By this point First is false, so an indicator that does not depend on NOI for these titles and
  // days refuses the limit.
  if (!Ind->DependsOnInd(TGimPressInd_NOI::StaticClass(), TitleCount, DayCount(Days))) return First;
  // COI and CPI need price elements to take a limit.
  if ((Ind->Is<TGimPressInd_COI>() || Ind->Is<TGimPressInd_CPI>()) && !HasPrices) return false;
  return true;
}

bool PelOptLimitRowValue(TPelRes& Cell) {
  // Returns false for cells off the limit row, so their value is left to other code.
  if (PelOptLimitItem(Cell) != 1) return false;
  const TPelParDefOpt* Par = OptParOf(Cell);
  // A limit-row cell shows 1 when its address has a limit and 0 when it has none.
  Cell.Value = Par && Par->FindLimit(Cell) ? 1 : 0;
  return true;
}

void RegisterOptResClass() { RegisterResClass(ResElemClassOf<TPelResElemOpt>()); }

// ---- The limits medium

namespace {

// A table's cells of optimisation elements: none is taken.
class TOptTableCells final : public TPelResMediaCells {
 public:
  // No cell is taken, so Compute is never handed any and does nothing.
  bool Take(TPelRes&) override { return false; }
  void Compute(std::span<TPelRes* const>, std::span<const uint8_t* const>, std::span<double>,
               std::span<double>) override {}
};

}  // namespace

std::unique_ptr<TPelResMediaCells> TPelOptMedium::TableCells(TPelResManager&) {
  return std::make_unique<TOptTableCells>();
}

TPelMedium::TElemKind TPelOptMedium::ElemKind(const TPelResElem& E, const void*&) const {
  // The medium claims optimisation elements as its own, and treats every other element as not its
  // own.
  return E.ClassType().InheritsFrom(TPelResElemOpt::StaticClass()) ? TElemKind::Untold
                                                                   : TElemKind::NotOwn;
}

TPelOptMedium& PelOptMedium() {
  // One medium is shared by every caller.
  static TPelOptMedium Medium;
  return Medium;
}

}  // namespace quin
