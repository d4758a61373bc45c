/*
 * Implements the analysis element of a report. It owns a parameter list together with the
 * recordset and weighting that list is based on, and writes and reads them in the definition
 * language. IDs read from a file that the survey does not know are kept in UnknownBasedOnID and
 * UnknownWeightID, so they are written back unchanged and named by RefusalTemplate.
 * CalculationRefusal turns that template into text, and CheckCalculable turns it into an
 * exception. After reading, CompleteDataBasis fills a missing recordset or weighting with the
 * survey's first one and marks the analysis for recalculation. FillFromWiz replaces the parameters
 * and child tables with the wizard's.
 */
#include "reports/pelrepanalysis.h"

#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "base/orvstrings.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "reports/pelwiz.h"
#include "surveykit/gimreading.h"
#include "surveykit/mermessages.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelRepElemAnalysis, TPelRepElem)

namespace {

// The report-output information messages in the scanner's list: parameters report with them
// what they could not restore.
int RepOutInfoCount(const TRixScanner& Scanner) {
  // With no message list the count is 0 both before and after reading, so no recalculation follows
  // from it.
  return Scanner.MsgList ? Scanner.MsgList->CountKinds({&TMerMsgKind_RepOutInfo()}) : 0;
}

}  // namespace

TPelRepElemAnalysis::TPelRepElemAnalysis(TPelRepElem* ARoot, TPelSurvey* ASurvey)
    : TPelRepElem(ARoot, ASurvey), Parameters(std::make_unique<TPelParList>(ASurvey)) {}

std::string TPelRepElemAnalysis::GetKindCaption() const {
  return TranslateLiteral("<PLK>Analiza<ENU>Analysis");
}

std::string TPelRepElemAnalysis::GetKindName(bool Short) const {
  return Short ? TranslateLiteral("<PLK>A<ENU>A") : TranslateLiteral("<PLK>Analiza<ENU>Analysis");
}

// ---- Data basis and weighting

void TPelRepElemAnalysis::CompleteDataBasis() {
  if (!Survey) return;
  TPelParList& L = *Parameters;
  // A default is applied only when no ID was read at all. An unknown ID keeps the gap open so that
  // the refusal can name it.
  if (!L.BasedOn && UnknownBasedOnID.empty() && Survey->DataBasedOnList &&
      !Survey->DataBasedOnList->Empty()) {
    L.BasedOn = Survey->DataBasedOnList->GetItem(0);
    NeedsRecalc = true;
  }
  if (!L.Weight && UnknownWeightID.empty() && Survey->Weights && !Survey->Weights->Empty()) {
    L.Weight = Survey->Weights->GetItem(0);
    NeedsRecalc = true;
  }
}

// Returns true when any reason applies. Template starts with the refusal heading and gains one
// line per reason. Args gets the ID of each reason that carries one, in order, matching that
// reason's %s.
bool TPelRepElemAnalysis::RefusalTemplate(std::string& Template, TDynStringArr& Args) const {
  const TPelParList& L = *Parameters;
  Template = Cp1250("<PLK>Nie można obliczyć tej analizy:<ENU>This analysis cannot be calculated:");
  Args.clear();
  bool Refused = false;
  // Each reason on a line of its own, in every language.
  auto Add = [&](const char* Utf8, const std::string* Arg) {
    Template += "<*>\\n" + Cp1250(Utf8);
    if (Arg) Args.push_back(*Arg);
    Refused = true;
  };
  // An unknown ID takes precedence over the plain "missing" reason, so each basis gives at most
  // one reason. With both IDs unknown, Args holds the recordset ID first, then the weighting ID.
  if (!UnknownBasedOnID.empty())
    Add("<PLK>Badanie nie ma zbioru danych \"%s\".<ENU>The survey has no recordset \"%s\".",
        &UnknownBasedOnID);
  else if (!L.BasedOn)
    Add("<PLK>Brak zbioru danych.<ENU>No recordset.", nullptr);
  if (!UnknownWeightID.empty())
    Add("<PLK>Badanie nie ma ważenia danych \"%s\".<ENU>The survey has no data weighting \"%s\".",
        &UnknownWeightID);
  else if (!L.Weight)
    Add("<PLK>Brak ważenia danych.<ENU>No data weighting.", nullptr);
  return Refused;
}

std::string TPelRepElemAnalysis::CalculationRefusal() const {
  std::string Template;
  TDynStringArr Args;
  return RefusalTemplate(Template, Args) ? FormatTemplate(CurrentLangManager(), Template, Args)
                                         : std::string();
}

void TPelRepElemAnalysis::CheckCalculable() const {
  // Calls are counted whether they refuse or not; the counter must be mutable because the method
  // is const.
  ++CalculableChecks;
  std::string Template;
  TDynStringArr Args;
  if (RefusalTemplate(Template, Args)) throw EPelAnalysisNotCalculable(Template, Args);
}

// ---- A new analysis from a template

void TPelRepElemAnalysis::FillFromWiz(TPelWiz& Wiz) {
  // Tables laid out from the parameters go with them: none may point at a freed parameter.
  Children().Clear();
  // Between this reset and the copy below, Parameters is null, so nothing in between may use it.
  Parameters.reset();
  Wiz.ParList->PrepareAll();
  Parameters = std::make_unique<TPelParList>(*Wiz.ParList);
  TPelParList& L = *Parameters;
  // The wizard's basis and weighting override the copied ones only when they are set.
  if (Wiz.BasedOn) L.BasedOn = Wiz.BasedOn;
  if (Wiz.Weight) L.Weight = Wiz.Weight;
  L.PrepareAll();
  for (int I = 0; I < L.Count(); ++I) L.GetItem(I)->ClearTexts();
  Wiz.BuildTables(*this);
  // PrepareAll runs again because BuildTables has just added tables built from the parameters.
  L.PrepareAll();
}

// ---- Texts

std::string TPelRepElemAnalysis::GetOwnDescription(int Options) {
  const TPelParList& L = *Parameters;
  std::string Text;
  // The recordset line appears only when the survey has more than one recordset. Its name is
  // translated by the survey's language manager when there is one.
  if (L.BasedOn && Survey && Survey->RecsetCount() > 1) {
    const TOrvLangManager* SL = SurveyLangManager(Survey);
    Text += TranslateLiteral("<PLK>Zbiór danych<ENU>Recordset") + ": " +
            InfoTextFor(Options, SL ? SL->Translate(L.BasedOn->Name) : L.BasedOn->Name) + "\r\n";
  }
  // The weighting line ends without CR LF; AppendText strips a trailing CR LF and adds one, so
  // both endings come out the same.
  if (L.Weight)
    Text += TranslateLiteral("<PLK>Ważenie danych<ENU>Data weighting") + ": " +
            InfoTextFor(Options, L.Weight->GetFullName());
  return Text;
}

void TPelRepElemAnalysis::AppendText(std::vector<std::string>& Lines, int Options) {
  // Each pushed entry ends in CR LF. Notes and comments get a heading line of their own and are
  // left out when empty.
  Lines.push_back(GetFullCaption() + "\r\n");
  if (!Notes.empty())
    Lines.push_back(TranslateLiteral("<PLK>Notatki<ENU>Notes") + "\r\n" +
                    RemoveTrailingText(Notes, "\r\n") + "\r\n");
  // A text form: its comments in plain text (Options only chooses the markers).
  const std::string Description = GetOwnDescription(0);
  if (!Description.empty())
    Lines.push_back(TranslateLiteral("<PLK>Uwagi<ENU>Comments") + "\r\n" +
                    RemoveTrailingText(Description, "\r\n") + "\r\n");
}

// ---- Writing and reading

void TPelRepElemAnalysis::WriteKeys(TStream& Stream, int& Indent) const {
  TPelRepElem::WriteKeys(Stream, Indent);
  WriteDefStart(Stream, Indent, "parameters");
  for (int I = 0; I < Parameters->Count(); ++I) {
    const TPelPar* P = Parameters->GetItem(I);
    WriteDefStart(Stream, Indent, P->GetKeyword());
    P->WriteBody(Stream, Indent);
    WriteDefEnd(Stream, Indent);
  }
  WriteDefEnd(Stream, Indent);
  const TPelParList& L = *Parameters;
  // An unresolved reference is written with its unknown ID, so the file keeps it. When there is
  // neither a reference nor an ID, the key is omitted.
  const std::string BasedOn = L.BasedOn ? L.BasedOn->ID : UnknownBasedOnID;
  const std::string Weight = L.Weight ? L.Weight->ID : UnknownWeightID;
  if (!BasedOn.empty()) WriteKeyIdentifier(Stream, Indent, "dataBasedOn", "", BasedOn);
  if (!Weight.empty()) WriteKeyIdentifier(Stream, Indent, "weight", "", Weight);
}

void TPelRepElemAnalysis::ReadBody(TRixScanner& Scanner, bool& Stale) {
  // A stale caller forces recalculation; NeedsRecalc is never cleared here.
  NeedsRecalc = NeedsRecalc || Stale;
  TGimBlockReader R;
  R.Key = [this](TRixScanner& S) {
    if (ReadElemKey(S) || ReadBasisKey(S)) return true;
    // Keys of other versions are passed over without a word.
    S.SkipStatement(true);
    return true;
  };
  R.Block = [this](TRixScanner& S, const TOrvTextPos&) {
    if (S.ReadDefComplexStart("parameters")) {
      ReadParameters(S);
      return true;
    }
    // Any other block is read as a child element, with NeedsRecalc passed along.
    return ReadChildBlock(S, NeedsRecalc);
  };
  R.Read(Scanner);
  // Defaults are filled only after the whole body, so a basis key anywhere in the body counts.
  CompleteDataBasis();
}

bool TPelRepElemAnalysis::ReadBasisKey(TRixScanner& Scanner) {
  std::string ID;
  TOrvTextPos At;
  TPelParList& L = *Parameters;
  if (ReadIdentifierAt(Scanner, "dataBasedOn", ID, At)) {
    L.BasedOn = Survey && Survey->DataBasedOnList ? Survey->DataBasedOnList->FindByID(ID) : nullptr;
    // A found ID clears the unknown one. An unfound ID is kept, reported at the key's position,
    // and the reference is set to null.
    UnknownBasedOnID = L.BasedOn ? std::string() : ID;
    if (!L.BasedOn) Scanner.AddMsgAt(TRixMsgError_UnknownKey, At);
    return true;
  }
  if (RixKeyTaken(Scanner, false)) return true;
  if (ReadIdentifierAt(Scanner, "weight", ID, At)) {
    L.Weight = Survey && Survey->Weights ? Survey->Weights->FindByID(ID) : nullptr;
    UnknownWeightID = L.Weight ? std::string() : ID;
    if (!L.Weight) Scanner.AddMsgAt(TRixMsgError_UnknownKey, At);
    return true;
  }
  return RixKeyTaken(Scanner, false);
}

void TPelRepElemAnalysis::ReadParameters(TRixScanner& Scanner) {
  // Comparing the message count before and after shows whether any parameter reported an
  // incomplete restore.
  const int InfosBefore = RepOutInfoCount(Scanner);
  while (Scanner.Token->Is<TRixTokenDefStart>()) ReadParameter(Scanner);
  // The instruction separator is expected only when the closing token was found.
  if (Scanner.Expect(TRixTokenDefEnd::StaticClass(), TRixMsgError_DefEndExpected, false))
    Scanner.Expect(TRixTokenInstrSep::StaticClass(), TRixMsgError_InstrSepExpected, false);
  // A parameter that could not be restored completely has said so with an information message.
  if (RepOutInfoCount(Scanner) > InfosBefore) NeedsRecalc = true;
  // Links are resolved only after all parameters exist, so a parameter can refer to one read after
  // it.
  Parameters->SyncAll();
  for (int I = 0; I < Parameters->Count(); ++I)
    Parameters->GetItem(I)->ResolveLinks(Parameters.get());
}

void TPelRepElemAnalysis::ReadParameter(TRixScanner& Scanner) {
  const TOrvTextPos DefPos = Scanner.Token->StartPos;
  Scanner.NextToken();  // "def"
  const TPelRWClass* Class = nullptr;
  if (const auto* Id = As<TOrvTokenIdentifier>(Scanner.Token.get()))
    Class = FindRWObjectClass(Id->Text);
  // Only parameters belong in an analysis's list: the keyword of another savable class is as
  // unknown here as one of no class.
  if (!Class || !Class->Class->InheritsFrom(TPelPar::StaticClass())) {
    // The whole block is skipped from its def onward, so reading continues with the next
    // parameter.
    GimSkipBlockAfterDef(Scanner, DefPos);
    return;
  }
  Scanner.NextToken();  // the keyword
  // The parameter is created for the list, but it is added only after its body has been read.
  std::unique_ptr<TPelPar> Par = TPelPar::CreateInList(*Class, Survey, Parameters.get());
  Par->ReadBody(Scanner, Survey);
  Parameters->AddPar(std::move(Par));
}

}  // namespace quin
