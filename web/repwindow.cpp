/*
 * The report window form holds one report, either read from a saved file (with its ".zop"
 * parameter file when there is one) or built from an analysis template. It lists the report's
 * elements and shows the chosen one through the pane of its TPelWebRepElemList entry, with layer
 * selectors or parameter buttons beside it. Showing an element first calculates its analysis when
 * that analysis is marked for recalculation, which frees every pane. A layer change or a parameter
 * edit recalculates the current table through RecalcCurrent, which drops the table's panes and
 * marks the analysis again when it fails. RegisterReportWindow registers the classes and fills the
 * hook tables that link the window to the template, open-report, export, survey and step pages.
 * The session module's ReportWindow points at the window, and the destructor clears it.
 */
#include "web/repwindow.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "analysis/media/pelpresspart.h"
#include "analysis/pelgroup.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelrwobjectfiles.h"
#include "analysis/pelsurvey.h"
#include "base/exception.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/log.h"
#include "base/orvmessages.h"
#include "base/orvstreams.h"
#include "base/orvstrings.h"
#include "base/text.h"
#include "desktop/orvform.h"
#include "platform/websession.h"
#include "reports/pelchart.h"
#include "reports/pelrep.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "reports/pelwiz.h"
#include "web/choicepages.h"
#include "web/controller.h"
#include "web/exportpage.h"
#include "web/parstepform.h"
#include "web/pelwebsurvey.h"
#include "web/reppanes.h"
#include "web/repparform.h"
#include "web/session.h"
#include "web/surveyinfo.h"

namespace quin {

namespace fs = std::filesystem;

QUIN_IMPLEMENT_CLASS(TPelWebParComboBox, TWebComboBox)
QUIN_IMPLEMENT_CLASS(TPelWebParButton, TWebButton)
QUIN_IMPLEMENT_CLASS(TPelWebRepWindowForm, TPelWebIWForm)

TPelWebRepWindowHooks& PelWebRepWindowHooks() {
  // A single hook table for the whole process, filled by RegisterReportWindow.
  static TPelWebRepWindowHooks Hooks;
  return Hooks;
}

namespace {

// Layout of the layer selectors.
constexpr int kLayersWidth = 200;
constexpr int kLayersMaxWidth = 360;
// A character of the selectors' font (13 px) takes at most about this many pixels; the
// drop-down's arrow and padding take the rest.
constexpr int kComboCharWidth = 8;
constexpr int kComboChrome = 30;
constexpr int kComboHeight = 21;
constexpr int kNoteHeight = 28;  // two lines of a note below a selector

// Uses the language manager of the element's survey when it has one, and the request's current
// manager otherwise.
const TOrvLangManager& SurveyLM(TPelRepElem* Elem) {
  const TOrvLangManager* L = Elem ? SurveyLangManager(Elem->Survey) : nullptr;
  return L ? *L : CurrentLangManager();
}

void ForEachAnalysis(TPelRep& Report, const std::function<void(TPelRepElemAnalysis&)>& Fn) {
  // Only direct children of the root are visited, so an analysis nested deeper is not passed to
  // Fn.
  TPelRepElem* Root = Report.Root();
  for (int I = 0; I < Root->ChildCount(); ++I)
    if (auto* A = As<TPelRepElemAnalysis>(Root->Child(I))) Fn(*A);
}

// Par leaves an axis list (every occurrence).
void RemoveFrom(TPelParList& L, TPelPar* Par) {
  // Remove returns a non-negative index while Par is still present, so the loop removes duplicates
  // as well.
  while (L.Remove(Par) >= 0) {
  }
}

// A name from the session's listing: no folder part.
bool IsPlainName(const std::string& Name) {
  // Rejects ".", "..", any folder separator and an embedded NUL, so the ".zop" name built from it
  // is a plain file name in the reports folder.
  return !Name.empty() && Name != "." && Name != ".." &&
         Name.find_first_of("/\\") == std::string::npos && Name.find('\0') == std::string::npos;
}

}  // namespace

void MarkAllForRecalc(TPelRep& Report) {
  // Only marks the analyses; CalculateAnalysisOf calculates each one when one of its elements is
  // shown.
  ForEachAnalysis(Report, [](TPelRepElemAnalysis& A) { A.NeedsRecalc = true; });
}

// --- creation ---

TPelWebRepWindowForm::TPelWebRepWindowForm(std::string AFileName, std::unique_ptr<TPelRep> AReport)
    : FileName(std::move(AFileName)), FromWizard(false), Report(std::move(AReport)) {
  // Takes over a saved report. Both constructors create the pane list, and FreeReport resets it.
  ElemPanes = std::make_unique<TPelWebRepElemList>();
}

// There is no report yet; IWAppFormCreate builds one from the chosen template.
TPelWebRepWindowForm::TPelWebRepWindowForm() : FromWizard(true) {
  ElemPanes = std::make_unique<TPelWebRepElemList>();
}

// Freeing the report and the panes raises nothing; the lookups below cannot fail.
TPelWebRepWindowForm::~TPelWebRepWindowForm() {  // NOLINT(bugprone-exception-escape): see above
  // ReportWindow is cleared only when it still points here, so a window registered since then
  // keeps its place.
  FreeReport();
  // The session forgets a window that goes (not only at logout).
  if (TWebSession* S = Session())
    if (auto* M = As<THobSessionModule>(S->Data()))
      if (M->ReportWindow == this) M->ReportWindow = nullptr;
}

THobSessionModule& TPelWebRepWindowForm::Module() const {
  // Raises when there is no session, or when its data is not a THobSessionModule.
  THobSessionModule* M = Session() ? As<THobSessionModule>(Session()->Data()) : nullptr;
  if (!M) throw Exception("The report window belongs to no session.");
  return *M;
}

void TPelWebRepWindowForm::FreeReport() {
  // The panes belong to the page's controls; they are left to it.
  if (ElemPanes)
    for (int I = 0; I < ElemPanes->Count(); ++I) ElemPanes->GetItem(I)->Pane = nullptr;
  ElemPanes.reset();
  if (!PrintFile.empty()) {
    std::error_code Ec;
    fs::remove(PrintFile, Ec);
    PrintFile.clear();
  }
  // Pointers into the report are cleared before the report itself goes, and the parameter file
  // goes before the report.
  CurrentElem = nullptr;
  Analysis = nullptr;
  Table = nullptr;
  ParFile.reset();
  Report.reset();
}

void TPelWebRepWindowForm::CreateControls() {
  TPelWebIWForm::CreateControls();
  // The element list with its previous and next buttons above; the layer selectors beside
  // the element shown.
  SubItemRegion = Add<TWebRegion>("SubItemRegion");
  SubItemRegion->Css = "subitemregion";
  SubItemSelPrevButton = SubItemRegion->Add<TWebButton>("SubItemSelPrevButton");
  SubItemSelPrevButton->Caption = "<";
  SubItemSelPrevButton->OnClick = [this](TWebControl&) { SubItemSelPrevButtonClick(); };
  SubItemComboBox = SubItemRegion->Add<TWebComboBox>("SubItemComboBox");
  SubItemComboBox->Css = "main";
  SubItemComboBox->OnChange = [this](TWebControl&) { SubItemComboBoxChange(); };
  SubItemSelNextButton = SubItemRegion->Add<TWebButton>("SubItemSelNextButton");
  SubItemSelNextButton->Caption = ">";
  SubItemSelNextButton->OnClick = [this](TWebControl&) { SubItemSelNextButtonClick(); };
  RepBodyRegion = Add<TWebRegion>("RepBodyRegion");
  RepBodyRegion->Css = "repbody";
  LayersRegion = RepBodyRegion->Add<TWebRegion>("LayersRegion");
  LayersRegion->Css = "layersregion";
  // Starts at the base width; BuildLayerControls sets the final width.
  LayersRegion->SetSize(kLayersWidth, 0);
  LayersText = LayersRegion->Add<TWebLabel>("LayersText");
  LayersText->Css = "main";
  RepElemRegion = RepBodyRegion->Add<TWebRegion>("RepElemRegion");
  RepElemRegion->Css = "repelemregion";
  InfoLabel = Add<TWebLabel>("InfoLabel");
  InfoLabel->Css = "parheader";
  // The caption heads the comments of the print page.
  InfoLabel->Visible = false;

  // Menu items are created with empty captions; ApplyTexts fills them in the current language.
  SurveyMenu = MainMenu->Add("SurveyMenu", "");
  SurveyOpenMenu = SurveyMenu->Add("SurveyOpenMenu", "");
  SurveyOpenMenu->OnClick = [this](TWebMenuItem&) { SurveyOpenMenuClick(); };
  SurveyInfoMenu = SurveyMenu->Add("SurveyInfoMenu", "");
  SurveyInfoMenu->OnClick = [this](TWebMenuItem&) { SurveyInfoMenuClick(); };
  SurveyCloseMenu = SurveyMenu->Add("SurveyCloseMenu", "");
  SurveyCloseMenu->OnClick = [this](TWebMenuItem&) { SurveyCloseMenuClick(); };
  RepMenu = MainMenu->Add("RepMenu", "");
  RepNewMenu = RepMenu->Add("RepNewMenu", "");
  RepNewMenu->OnClick = [this](TWebMenuItem&) { RepNewMenuClick(); };
  RepOpenMenu = RepMenu->Add("RepOpenMenu", "");
  RepOpenMenu->OnClick = [this](TWebMenuItem&) { RepOpenMenuClick(); };
  RepPrintMenu = RepMenu->Add("RepPrintMenu", "");
  RepPrintMenu->OnClick = [this](TWebMenuItem&) { PrintCurrent(); };
  RepExportMenu = RepMenu->Add("RepExportMenu", "");
  RepExportMenu->OnClick = [this](TWebMenuItem&) { RepExportMenuClick(); };
  RepCloseMenu = RepMenu->Add("RepCloseMenu", "");
  RepCloseMenu->OnClick = [this](TWebMenuItem&) { RepCloseMenuClick(); };
  ParMenu = MainMenu->Add("ParMenu", "");
  ParAllMenu = ParMenu->Add("ParAllMenu", "");
  ParAllMenu->OnClick = [this](TWebMenuItem&) { ParAllMenuClick(); };
}

void TPelWebRepWindowForm::ApplyTexts() {
  TPelWebIWForm::ApplyTexts();
  SurveyMenu->Caption = Tr("<PLK>Badanie<ENU>Survey");
  SurveyOpenMenu->Caption = Tr("<PLK>Otwórz...<ENU>Open...");
  // The close items ask for confirmation with the question given here.
  SurveyCloseMenu->Caption =
      FormatConfirmMenuHtml(Tr("<PLK>Zamknij<ENU>Close"),
                            Tr("<PLK>Zamknąć aktualne badanie?<ENU>Close the current survey?"));
  SurveyInfoMenu->Caption = Tr("<PLK>Informacje...<ENU>Information...");
  RepMenu->Caption = Tr("<PLK>Raport<ENU>Report");
  RepNewMenu->Caption = Tr("<PLK>Nowy...<ENU>New...");
  RepOpenMenu->Caption = Tr("<PLK>Otwórz...<ENU>Open...");
  RepPrintMenu->Caption = Tr("<PLK>Drukuj/kopiuj...<ENU>Print/copy...");
  RepExportMenu->Caption = Tr("<PLK>Eksportuj...<ENU>Export...");
  RepCloseMenu->Caption =
      FormatConfirmMenuHtml(Tr("<PLK>Zamknij<ENU>Close"),
                            Tr("<PLK>Zamknąć aktualny raport?<ENU>Close the current report?"));
  ParMenu->Caption = Tr("<PLK>Parametry<ENU>Parameters");
  ParAllMenu->Caption = Tr("<PLK>Edytuj wszystkie...<ENU>Edit all...");
  InfoLabel->Caption = Tr("<PLK>Uwagi<ENU>Comments");
  // LayersText is kept hidden: ApplyTexts, RefreshTexts and ShowElement each hide it again.
  LayersText->Visible = false;
}

std::string TPelWebRepWindowForm::GetSubtitle() const {
  // The report title comes first, translated by the survey's language manager when there is one.
  // Otherwise the file name is used without its folder and extension, and otherwise "Analysis".
  if (Report && !Report->Title.empty())
    return HtmlEscape(SurveyLangManager(Report->Survey)
                          ? SurveyLangManager(Report->Survey)->TranslateText(Report->Title)
                          : Report->Title);
  if (!FileName.empty()) {
    std::string Name = TextAfterLast(FileName, "/");
    if (Name.empty()) Name = FileName;
    // Dot > 0 keeps a name like ".rep" whole. For example, "a/Sales.q.rep" gives "Sales.q".
    size_t Dot = Name.rfind('.');
    if (Dot != std::string::npos && Dot > 0) Name.erase(Dot);
    return HtmlEscape(Name);
  }
  return Tr("<PLK>Analiza<ENU>Analysis");
}

void TPelWebRepWindowForm::IWAppFormCreate() {
  TPelWebIWForm::IWAppFormCreate();
  THobSessionModule& M = Module();
  // A new report gets one analysis under the root, filled by the hook. Table is the analysis's
  // first child, and only when that child is a table.
  if (FromWizard) {
    auto* Survey = As<TPelSurvey>(M.Survey.get());
    if (!Survey) throw Exception("No survey is open.");
    const auto& Fill = Need(PelWebRepWindowHooks().FillFromWizard, "The analysis templates");
    Report = std::make_unique<TPelRep>(Survey);
    TPelRepElemAnalysis* A = static_cast<TPelRepElemAnalysis*>(
        Report->Root()->AddChild(New<TPelRepElemAnalysis>(Report->Root(), Survey)));
    Analysis = A;
    Fill(M, *A);
    Table = A->ChildCount() > 0 ? As<TPelRepElemTable>(A->Child(0)) : nullptr;
  } else {
    if (!Report) throw Exception("The report window has no report.");
    const std::string Zop =
        M.GetReportsFolder() + fs::path(FileName).replace_extension(".zop").string();
    std::error_code Ec;
    // Only a plain name can have a parameter file. A report without one shows layer selectors
    // instead of parameter buttons.
    if (IsPlainName(FileName) && fs::is_regular_file(Zop, Ec)) {
      ParFile = std::make_unique<TPelRWObjectFile>(Report->Survey, 0);
      ParFile->LoadFromFile(Zop);
      // A list cut to its bound is told: the parameters are not all the file holds.
      for (int I = 0; I < ParFile->Elems.Count(); ++I)
        AlertListsCut(Session(), ParFile->Elems.GetItem(I)->Msgs,
                      Tr("<PLK>Plik parametrów raportu: <ENU>The report's parameter file: "));
      // With the file loaded, every analysis is calculated again, and the saved parameters are
      // applied through ApplySavedPars.
      MarkAllForRecalc(*Report);
    }
  }
  // The circulation figures come from the report's parameter file, when it holds them.
  if (TPelPressPart* Part = PelPressPart(As<TPelSurvey>(M.Survey.get())))
    Part->UseReportZKDP(ParFile.get());
  M.SetReportWindow(this);
  if (FromWizard) {
    // A wizard report calculates its table at once. A saved report without a parameter file marks
    // every analysis, as the parameter-file branch above already did.
    if (Table) RecalcCurrent();
  } else if (!ParFile) {
    MarkAllForRecalc(*Report);
  }
  // The order matters: SelectFirstTable shows an element and sets Analysis and Table, and the
  // parameter menu and the layer controls are built from those.
  FillElementList();
  SelectFirstTable();
  BuildParMenu();
  BuildLayerControls();
  SurveyOpenMenu->Visible = M.HasSeveralSurveys();
  SurveyCloseMenu->Visible = M.HasSeveralSurveys();
  // "Edit all" is offered only with a parameter file.
  ParAllMenu->Visible = ParFile != nullptr;
  RepNewMenu->Visible = M.AllowsNewAnalyses();
  RepOpenMenu->Visible = M.CanOpenReport();
  RepCloseMenu->Visible = M.CanCloseReport();
  SubtitleLabel->Caption = GetSubtitle();
}

void TPelWebRepWindowForm::RefreshTexts() {
  TPelWebIWForm::RefreshTexts();
  SubtitleLabel->Caption = GetSubtitle();
  BuildParMenu();
  for (TWebListItem& It : SubItemComboBox->Items)
    It.Text = ElementCaption(static_cast<TPelRepElem*>(It.Object));
  for (TPelWebParComboBox* C : LayerCombos) C->RefreshCombo(Table);
  for (TPelWebParButton* B : ParButtons) B->Caption = HtmlEscape(B->Par->GetName());
  if (ParamButton) ParamButton->Caption = Tr("<PLK>Parametry<ENU>Parameters");
  LayersText->Visible = false;
  // The current pane's information text is rebuilt in the new language.
  if (TPelWebRepPaneFrame* P = CurrentPane()) P->LanguageChanged();
}

void TPelWebRepWindowForm::IWAppFormRender() {
  TPelWebIWForm::IWAppFormRender();
  const int I = SubItemComboBox->ItemIndex();
  // With 3 items at index 2, the previous button is on and the next button is off. With no
  // selection (-1), both are off.
  SubItemSelPrevButton->Enabled = I > 0;
  SubItemSelNextButton->Enabled = I >= 0 && I < SubItemComboBox->Count() - 1;
  // Whatever a request posted, the selectors show the items the table holds.
  ShowTableSelections();
  // A chart pane draws its image here, just before the page renders.
  if (TPelWebRepPaneFrame* P = CurrentPane()) P->BeforeRender();
}

// --- elements ---

std::string TPelWebRepWindowForm::ElementCaption(TPelRepElem* Elem) {
  const TOrvLangManager& L = SurveyLM(Elem);
  std::vector<std::string> Parts;
  // The loop stops at the root, which has no parent, so the root's caption is left out. The parts
  // are reversed so that the path reads from the top: analysis "A" and table "T" give "A - T".
  for (TPelRepElem* E = Elem; E && E->ParentElem(); E = E->ParentElem())
    Parts.push_back(L.TranslateText(E->GetCaption()));
  std::string S;
  for (auto It = Parts.rbegin(); It != Parts.rend(); ++It) S += (S.empty() ? "" : " - ") + *It;
  return S;
}

void TPelWebRepWindowForm::AddElementEntries(TPelRepElem* Elem) {
  // Analyses are not listed themselves, but their children are, in depth-first order.
  if (!Elem->Is<TPelRepElemAnalysis>()) SubItemComboBox->AddItem(ElementCaption(Elem), Elem);
  for (int I = 0; I < Elem->ChildCount(); ++I) AddElementEntries(Elem->Child(I));
}

void TPelWebRepWindowForm::FillElementList() {
  SubItemComboBox->Clear();
  TPelRepElem* Root = Report->Root();
  for (int I = 0; I < Root->ChildCount(); ++I) AddElementEntries(Root->Child(I));
  // The first item is selected here; SelectFirstTable may then move the selection to a table.
  if (SubItemComboBox->Count() > 0) SubItemComboBox->SetItemIndex(0);
}

// When the report has no table, no element is shown and the selection stays on the first item.
void TPelWebRepWindowForm::SelectFirstTable() {
  for (int I = 0; I < SubItemComboBox->Count(); ++I) {
    auto* E = static_cast<TPelRepElem*>(SubItemComboBox->Items[I].Object);
    if (E && E->Is<TPelRepElemTable>()) {
      SubItemComboBox->SetItemIndex(I);
      SubItemComboBoxChange();
      return;
    }
  }
}

TPelWebRepPaneFrame* TPelWebRepWindowForm::CurrentPane() const {
  // Null when there is no list, no current element or no entry for it.
  TPelWebRepElem* E = ElemPanes && CurrentElem ? ElemPanes->Find(CurrentElem) : nullptr;
  return E ? E->Pane : nullptr;
}

void TPelWebRepWindowForm::SubItemComboBoxChange() {
  const int I = SubItemComboBox->ItemIndex();
  auto* E = I >= 0 ? static_cast<TPelRepElem*>(SubItemComboBox->Items[I].Object) : nullptr;
  // An analysis cannot be shown, so the selection goes back to the entry of the current element.
  if (E && E->Is<TPelRepElemAnalysis>()) {
    for (int K = 0; K < SubItemComboBox->Count(); ++K)
      if (SubItemComboBox->Items[K].Object == CurrentElem) SubItemComboBox->SetItemIndex(K);
    return;
  }
  // The old pane is hidden before switching. When no element is chosen, nothing is shown after
  // that.
  if (TPelWebRepPaneFrame* P = CurrentPane()) P->Visible = false;
  if (!E) return;
  // The old table decides whether the selectors have to be rebuilt.
  TPelRepElemTable* OldTable = Table;
  CurrentElem = E;
  Analysis = FindEnclosingAnalysis(E);
  Table = FindEnclosingTable(E);
  // The layer selectors belong to the table shown, also when its calculation fails.
  try {
    ShowElement(CurrentElem);
  } catch (...) {
    if (Table != OldTable && LayersRegion) BuildLayerControls();
    throw;
  }
  if (Table != OldTable && LayersRegion) BuildLayerControls();
}

void TPelWebRepWindowForm::SubItemSelNextButtonClick() {
  const int I = SubItemComboBox->ItemIndex();
  // At the last item nothing happens. With no selection (-1), the first item is chosen.
  if (I + 1 >= SubItemComboBox->Count()) return;
  SubItemComboBox->SetItemIndex(I + 1);
  SubItemComboBoxChange();
}

void TPelWebRepWindowForm::SubItemSelPrevButtonClick() {
  const int I = SubItemComboBox->ItemIndex();
  // At the first item, or with no selection, nothing happens.
  if (I <= 0) return;
  SubItemComboBox->SetItemIndex(I - 1);
  SubItemComboBoxChange();
}

bool TPelWebRepWindowForm::SavedParMatchesAnalysisPar(TPelPar* Saved, TPelPar* Par) {
  // Only multi-parameters of exactly the saved parameter's class can match. Wave and group
  // parameters have their own tests below, and any other class never matches.
  if (!Saved || !Par || !Par->Is<TPelParMulti>() || !Par->IsExactly(Saved->ClassType()))
    return false;
  if (auto* W = As<TPelParWaves>(Par)) {
    for (int I = 0; I < W->SubParCount(); ++I) {
      auto* S = As<TPelSubParWaves>(W->SubPar(I));
      // Every sub-parameter of the analysis's wave parameter must be in selected mode with one
      // element. A wave parameter with no sub-parameters matches.
      if (!S || S->Mode != TPelSubParWaves::wmSelected || S->ElemCount() != 1) return false;
    }
    return true;
  }
  if (Par->Is<TPelParGroups>()) {
    auto FirstCondition = [](TPelPar* P) -> TPelGroupVar* {
      auto* M = static_cast<TPelParMulti*>(P);
      for (int I = 0; I < M->SubParCount(); ++I) {
        auto* G = As<TPelGroup>(M->SubPar(I));
        if (!G || !G->Root) continue;
        // The first group with a root decides. If that root has no children, the result is null
        // and nothing matches.
        return G->Root->ChildCount() > 0 ? As<TPelGroupVar>(G->Root->Child(0)) : nullptr;
      }
      return nullptr;
    };
    TPelGroupVar* C1 = FirstCondition(Saved);
    TPelGroupVar* C2 = FirstCondition(Par);
    return C1 && C2 && C1->Question && C1->Question == C2->Question;
  }
  return false;
}

void TPelWebRepWindowForm::ApplySavedPars() {
  // Needs both a parameter file and a current analysis.
  if (!ParFile || !Analysis) return;
  for (int I = 0; I < ParFile->Elems.Count(); ++I) {
    auto* Saved = As<TPelPar>(ParFile->Elems.GetItem(I)->Obj.get());
    if (!Saved) continue;
    TPelParList& L = *Analysis->Parameters;
    for (int K = 0; K < L.Count(); ++K) {
      TPelPar* P = L.GetItem(K);
      // A saved parameter is assigned to every matching parameter of the analysis, not only the
      // first one.
      if (!SavedParMatchesAnalysisPar(Saved, P)) continue;
      auto* M = static_cast<TPelParMulti*>(P);
      std::vector<TGUID> Ids;
      // The GUIDs are collected before Assign overwrites them.
      for (int S = 0; S < M->SubParCount(); ++S) Ids.push_back(M->SubPar(S)->GUID);
      M->Assign(*Saved);
      // Tables and charts address the sub-parameters by GUID: those of the analysis stay.
      const int N = std::min(static_cast<int>(Ids.size()), M->SubParCount());
      for (int S = 0; S < N; ++S) M->SubPar(S)->GUID = Ids[S];
    }
  }
}

void TPelWebRepWindowForm::ShowElement(TPelRepElem* Elem) {
  // The region is hidden during the calculation. ShowAgain makes it visible again on return and
  // also when an exception passes.
  RepElemRegion->Visible = false;
  struct TShowAgain {
    TWebRegion* R;
    ~TShowAgain() { R->Visible = true; }
  } ShowAgain{RepElemRegion};
  // The calculation may free every pane, so the entry's pane is looked up only after it.
  CalculateAnalysisOf(Elem);
  TPelWebRepElem* E = ElemPanes->FindOrAdd(Elem);
  if (E->Pane)
    E->Pane->Visible = true;
  else
    E->CreatePane(*this, *RepElemRegion);
  LayersText->Visible = false;
}

void TPelWebRepWindowForm::CalculateAnalysisOf(TPelRepElem* Elem) {
  // Nothing happens when there is no enclosing analysis or when it is already calculated.
  TPelRepElemAnalysis* A = FindEnclosingAnalysis(Elem);
  if (!A || !A->NeedsRecalc) return;
  // The panes of every element are freed, including those of other analyses.
  for (int I = 0; I < ElemPanes->Count(); ++I) ElemPanes->GetItem(I)->FreePane();
  // The saved parameters are applied again on each recalculation, before the check.
  ApplySavedPars();
  // Checked once for all its tables.
  A->CheckCalculable();
  for (int I = 0; I < A->ChildCount(); ++I)
    if (auto* T = As<TPelRepElemTable>(A->Child(I))) {
      try {
        // If a table fails, the exception passes on and NeedsRecalc stays set, so the next showing
        // tries again. Tables calculated before it stay calculated.
        T->Calculate(/*CalculableChecked=*/true);
      } catch (...) {
        // Its cells are rebuilt but not filled; the analysis stays marked for recalculation.
        T->Calculated = false;
        throw;
      }
    }
  // Cleared only when every table has been calculated.
  A->NeedsRecalc = false;
}

void TPelWebRepWindowForm::CalculateForExport(const std::vector<TPelRepElem*>& Elems) {
  // Once an analysis is calculated its flag is cleared, so several elements of the same analysis
  // calculate it only once.
  for (TPelRepElem* Elem : Elems) CalculateAnalysisOf(Elem);
  // The element shown lost its pane when another analysis was calculated.
  if (CurrentElem) ShowElement(CurrentElem);
}

void TPelWebRepWindowForm::RefreshCurrent() {
  if (CurrentElem) ShowElement(CurrentElem);
}

void TPelWebRepWindowForm::RecalcCurrent() {
  // Nothing happens without a current table.
  if (!Table) return;
  try {
    // The calculation checks that the analysis is calculable before it changes anything.
    Table->Calculate();
  } catch (...) {
    // The panes are dropped before the exception passes on, so no pane shows cells that were not
    // filled.
    DropFailedTable();
    throw;
  }
  // The table's entry always gets a fresh or refreshed pane, even while another element is shown.
  TPelWebRepElem* E = ElemPanes->FindOrAdd(Table);
  if (E->Pane)
    E->RefreshPane();
  else
    E->CreatePane(*this, *RepElemRegion);
  // The pane of the table's chart, when one is shown, draws itself when the page renders.
  if (TPelWebRepElem* Cur = CurrentElem ? ElemPanes->Find(CurrentElem) : nullptr)
    if (Cur != E) {
      // When a chart of the table is shown, the chart's pane is refreshed and the table's pane is
      // hidden, since it is not the element shown.
      Cur->RefreshPane();
      E->Pane->Visible = false;
    }
}

void TPelWebRepWindowForm::DropFailedTable() {
  // Its cells are rebuilt for the new selections but not filled: the panes of the table and of
  // the element shown go, and the analysis is calculated anew when an element of it is shown.
  Table->Calculated = false;
  // When the table has no analysis, nothing is marked.
  if (TPelRepElemAnalysis* A = Table->Analysis()) A->NeedsRecalc = true;
  // Freeing the same entry twice is harmless, because FreePane returns when there is no pane.
  for (TPelRepElem* Elem : {static_cast<TPelRepElem*>(Table), CurrentElem})
    if (TPelWebRepElem* E = Elem ? ElemPanes->Find(Elem) : nullptr) E->FreePane();
}

void TPelWebRepWindowForm::RefreshAfterEdit() {
  // The edit may change the parameters, so the menu and the selectors are rebuilt after the
  // recalculation.
  RecalcCurrent();
  BuildParMenu();
  BuildLayerControls();
}

// --- layers ---

std::string TPelWebParComboBox::NoteText() const {
  // For example, 50 items listed out of 180 gives "the first 50 of 180 items".
  return Format(Tr("<PLK>Lista pokazuje pierwsze %d z %d pozycji.<ENU>The list shows the first %d "
                   "of %d items."),
                {Count(), Count() + Unlisted}, CurrentLangManager().FormatSettings);
}

void TPelWebParComboBox::RefreshCombo(TPelRepElemTable* Table) {
  // The index is saved before Clear. An earlier choice is kept when it still fits. With none, the
  // table's selection is used, or 0 when there is no table.
  const int Index = ItemIndex();
  Clear();
  if (!Par) return;
  // The page lists a bounded number of items; the note says when there are more.
  const TPelLabels Labels = Par->GetAllLabels();
  const int All = static_cast<int>(Labels.size());
  // At most kMaxItems labels are listed; Unlisted counts the rest.
  const int Listed = std::min(All, kMaxItems);
  for (int I = 0; I < Listed; ++I) AddItem(Labels[static_cast<size_t>(I)]);
  Unlisted = All - Listed;
  if (Label) Label->Caption = HtmlEscape(Par->GetName());
  if (Note) Note->Caption = NoteText();
  int Sel = Index >= 0 ? Index : (Table ? Table->ParSelections->GetSelected(Par) : 0);
  // An index outside the list leaves no item chosen.
  if (Sel >= 0 && Sel < Count()) SetItemIndex(Sel);
}

void TPelWebRepWindowForm::FreeLayerControls() {
  // Each combo's label and note are deleted together with it.
  for (TPelWebParComboBox* C : LayerCombos) {
    if (C->Label) LayersRegion->Delete(C->Label);
    if (C->Note) LayersRegion->Delete(C->Note);
    LayersRegion->Delete(C);
  }
  LayerCombos.clear();
  for (TPelWebParButton* B : ParButtons) LayersRegion->Delete(B);
  ParButtons.clear();
  if (ParamButton) LayersRegion->Delete(ParamButton);
  ParamButton = nullptr;
}

namespace {

// The width of the layer selectors: room for the longest item of any of them, at least
// kLayersWidth and at most kLayersMaxWidth (an item longer still is whole in the hint).
int LayersWidthFor(const std::vector<TPelWebParComboBox*>& Combos) {
  // Counts bytes of the item text, so a multi-byte letter counts more than once.
  size_t Longest = 0;
  for (const TPelWebParComboBox* C : Combos)
    for (const TWebListItem& It : C->Items) Longest = std::max(Longest, It.Text.size());
  const size_t Chars = std::min<size_t>(Longest, kLayersMaxWidth);
  // For example, a longest item of 20 gives 190, raised to 200. An item of 40 gives 350, and one
  // of 50 gives 430, cut to 360.
  return std::clamp(static_cast<int>(Chars) * kComboCharWidth + kComboChrome, kLayersWidth,
                    kLayersMaxWidth);
}

}  // namespace

void TPelWebRepWindowForm::BuildLayerControls() {
  FreeLayerControls();
  // Controls are placed using the base width W, and the region is widened after they are all made.
  LayersRegion->Width = kLayersWidth;
  const int W = LayersRegion->Width;
  LayersRegion->Height = 0;
  // Selectors are built for a wizard report or a report without a parameter file; parameter
  // buttons otherwise.
  if (FromWizard || !ParFile) {
    const int Count = Table ? Table->LayerParams->Count() : 0;
    // The visibility counts every layer parameter, including those skipped below.
    LayersRegion->Visible = Count > 0;
    int Notes = 0;  // the height of the notes above
    for (int A = 0; A < Count; ++A) {
      TPelPar* P = Table->LayerParams->GetItem(A);
      if (!P || P->NotDimension) continue;
      // A skipped parameter keeps its slot, because A counts it. For example, A=0 gives 16, A=1
      // gives 53, and A=1 with a note above gives 81.
      const int Top = A * (kComboHeight + 16) + 16 + Notes;
      auto* L = LayersRegion->Add<TWebLabel>("LayerLabel" + IntToStr(A));
      L->Css = "parheader";
      L->Positioned = true;
      // The label sits 14 px above its combo.
      L->SetPosition(2, Top - 14);
      L->SetSize(W - 2, 14);
      auto* C = LayersRegion->Add<TPelWebParComboBox>("LayerCombo" + IntToStr(A), P);
      C->Css = "main";
      C->HintsSelected = true;
      C->Positioned = true;
      C->SetPosition(2, Top);
      C->SetSize(W - 2, kComboHeight);
      C->Label = L;
      C->RefreshCombo(Table);
      // An item beyond those listed shows as none chosen.
      const int Sel = Table->ParSelections->GetSelected(P);
      // After RefreshCombo, the table's selection is set again directly.
      C->SetItemIndex(Sel < C->Count() ? Sel : -1);
      // C stays valid while it is in LayerCombos, and FreeLayerControls deletes the combo and
      // clears the list together.
      C->OnChange = [this, C](TWebControl&) { LayerChanged(*C); };
      LayerCombos.push_back(C);
      // The height follows the bottom of the last combo.
      LayersRegion->Height = Top + kComboHeight + 4;
      // A selector that cannot list every item says so below it.
      if (C->Unlisted > 0) {
        C->Note = LayersRegion->Add<TWebLabel>("LayerNote" + IntToStr(A));
        C->Note->Css = "main";
        C->Note->Positioned = true;
        C->Note->SetPosition(2, Top + kComboHeight + 2);
        C->Note->SetSize(W - 2, kNoteHeight);
        C->Note->Caption = C->NoteText();
        Notes += kNoteHeight;
        LayersRegion->Height += kNoteHeight;
      }
    }
    // Wider selectors when their texts ask for it.
    LayersRegion->Width = LayersWidthFor(LayerCombos);
    // All controls are widened once the final width is known.
    for (TPelWebParComboBox* C : LayerCombos)
      for (TWebControl* Ctl : {static_cast<TWebControl*>(C), static_cast<TWebControl*>(C->Label),
                               static_cast<TWebControl*>(C->Note)})
        if (Ctl) Ctl->Width = LayersRegion->Width - 2;
    return;
  }
  LayersRegion->Visible = true;
  // With W at 200, the buttons are 150 px wide and sit at x 50.
  const int BW = W * 3 / 4;
  ParamButton = LayersRegion->Add<TWebButton>("ParamButton");
  ParamButton->Positioned = true;
  ParamButton->SetPosition(W - BW, 4);
  ParamButton->SetSize(BW, 20);
  ParamButton->Caption = Tr("<PLK>Parametry<ENU>Parameters");
  ParamButton->OnClick = [this](TWebControl&) { ParAllMenuClick(); };
  LayersRegion->Height = 28;
  for (int I = 0; I < ParFile->Elems.Count(); ++I) {
    auto* P = As<TPelPar>(ParFile->Elems.GetItem(I)->Obj.get());
    if (!P) continue;
    auto* B = LayersRegion->Add<TPelWebParButton>("ParButton" + IntToStr(I), P);
    B->Positioned = true;
    B->SetPosition(W - BW, (I + 1) * 24 + 12);
    B->SetSize(BW, 20);
    B->Caption = HtmlEscape(P->GetName());
    B->Tag = I;
    // P is owned by ParFile, which lives until FreeReport.
    B->OnClick = [this, P](TWebControl&) { ParMenuItemClick(P); };
    ParButtons.push_back(B);
    LayersRegion->Height = B->Top + 24;
  }
}

void TPelWebRepWindowForm::LayerChanged(TPelWebParComboBox& Combo) {
  if (!Table || !Combo.Par) return;
  // The request carries every selector's value: the table takes them all, not only the one
  // whose change was sent, so that no selector shows an item the figures are not for.
  for (TPelWebParComboBox* C : LayerCombos)
    if (C->Par && C->ItemIndex() >= 0) Table->ParSelections->SetSelected(C->Par, C->ItemIndex());
  RecalcCurrent();
}

void TPelWebRepWindowForm::ShowTableSelections() {
  if (!Table) return;
  for (TPelWebParComboBox* C : LayerCombos) {
    if (!C->Par) continue;
    // Runs on every render, so the selectors show what the table holds even after a request posted
    // something else.
    const int Sel = Table->ParSelections->GetSelected(C->Par);
    C->SetItemIndex(Sel >= 0 && Sel < C->Count() ? Sel : -1);
  }
}

// --- parameter menu ---

void TPelWebRepWindowForm::AddParMenuItem(TWebMenuItem& Parent, TPelPar* Par,
                                          std::vector<const ClassInfo*>* Classes) {
  const ClassInfo& Class = Par->ClassType();
  auto Item = [this](TWebMenuItem& Under, TPelPar* P) {
    CreateMenuItem(Under, HtmlEscape(P->GetShortCaption()), P, nullptr, {}, {},
                   [this, P](TWebMenuItem&) { ParMenuItemClick(P); });
  };
  // Without Classes, each parameter gets a plain item.
  if (!Classes) return Item(Parent, Par);
  if (std::find(Classes->begin(), Classes->end(), &Class) != Classes->end()) return;
  TPelParList& L = *Analysis->Parameters;
  // A class with a single parameter gets a plain item. A class with more gets one submenu named
  // after the class, and the class is recorded so later parameters of it are skipped.
  if (L.CountByClass(Class, true) == 1) return Item(Parent, Par);
  Classes->push_back(&Class);
  TWebMenuItem* Sub =
      CreateMenuItem(Parent, HtmlEscape(Par->GetDefaultName()), nullptr, nullptr, {}, {}, {});
  Sub->Tag = -1;
  // Starts at this parameter (or at 0 when it is not in the list). Every later parameter of
  // exactly this class is added, without BuildParMenu's editable check, and earlier ones are left
  // out.
  for (int I = std::max(L.IndexOf(Par), 0); I < L.Count(); ++I)
    if (L.GetItem(I)->IsExactly(Class)) Item(*Sub, L.GetItem(I));
}

void TPelWebRepWindowForm::BuildParMenu() {
  if (EditMenuItem) {
    // The old "Edit..." item is removed from the menu's item vector, so rebuilding does not add a
    // second one.
    auto& Items = const_cast<std::vector<std::unique_ptr<TWebMenuItem>>&>(ParMenu->Items());
    std::erase_if(Items, [this](const auto& P) { return P.get() == EditMenuItem; });
    EditMenuItem = nullptr;
  }
  // Created on first use, so no empty "Edit..." item appears when there is nothing to edit.
  auto Edit = [this]() -> TWebMenuItem& {
    if (!EditMenuItem) {
      EditMenuItem =
          CreateMenuItem(*ParMenu, Tr("<PLK>Edytuj...<ENU>Edit..."), nullptr, nullptr, {}, {}, {});
      EditMenuItem->Tag = -1;
    }
    return *EditMenuItem;
  };
  // Wizard reports and reports without a parameter file list the analysis's editable parameters.
  // Otherwise the parameters of the file are listed.
  if (FromWizard || !ParFile) {
    if (!Analysis) return;
    std::vector<const ClassInfo*> Classes;
    TPelParList& L = *Analysis->Parameters;
    for (int I = 0; I < L.Count(); ++I) {
      TPelPar* P = L.GetItem(I);
      if (P->IsEditable() && P->IsAvailableInMode(1)) AddParMenuItem(Edit(), P, &Classes);
    }
    return;
  }
  for (int I = 0; I < ParFile->Elems.Count(); ++I)
    if (auto* P = As<TPelPar>(ParFile->Elems.GetItem(I)->Obj.get()))
      AddParMenuItem(Edit(), P, nullptr);
}

void TPelWebRepWindowForm::ParMenuItemClick(TPelPar* Par) {
  THobSessionModule& M = Module();
  // Without a parameter file, editing goes through ShowParForm. With one, a form bound to the file
  // and the report is opened.
  if (FromWizard || !ParFile) {
    ShowParForm(M, Par, true);
    return;
  }
  Session()->CreateForm<TPelWebRepParForm>(Par, this, ParFile.get(), Report.get())->Show();
}

void TPelWebRepWindowForm::ParAllMenuClick() {
  if (!ParFile) return;
  // A null parameter opens the form without a single chosen parameter.
  Session()->CreateForm<TPelWebRepParForm>(nullptr, this, ParFile.get(), Report.get())->Show();
}

// --- printing ---

void TPelWebRepWindowForm::PrintCurrent() {
  TPelWebRepPaneFrame* P = CurrentPane();
  if (!P) return;
  std::vector<std::string> Lines = ExtraHeader;
  // The charset line is put in front of ExtraHeader, so it comes first.
  Lines.insert(Lines.begin(), std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                          "charset=") +
                                  WebCharSet + "\">");
  Lines.emplace_back("<style type=\"text/css\">");
  Lines.emplace_back(".main { font-family: arial, helvetica; font-size: 11px; color: #666666; }");
  Lines.emplace_back("</style>");
  // A chart draws its image anew for the print.
  P->BeforeRender();
  P->PrintHtml(Lines);
  Lines.emplace_back("<p class = main>");
  Lines.emplace_back("<br>");
  Lines.push_back("<b>" + InfoLabel->Caption + "</b>");
  Lines.emplace_back("<br>");
  Lines.emplace_back("<br>");
  Lines.push_back(P->InfoText->Text);
  // The folder is per session and the file name is fixed, so each print replaces the previous one.
  const std::string Folder = SessionFilesFolder("TMPReports");
  std::error_code Ec;
  fs::create_directories(Folder, Ec);
  const std::string File = Folder + "/report.html";
  // The page is written to a temporary file and renamed, so a reader of report.html never sees a
  // half-written file.
  const std::string Temp = File + ".tmp";
  {
    std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
    for (const std::string& L : Lines) Out << L << "\r\n";
    Out.close();
    // The stream state is checked after close, so a failed open or write raises with errno.
    if (!Out) throw EFOpenError(File, errno);
  }
  fs::rename(Temp, File, Ec);
  if (Ec) throw EFOpenError(File, Ec.value());
  // Remembered so that FreeReport deletes the file.
  PrintFile = File;
  // Under a name of its own, uncached: the print window's address hands over no session.
  Session()->OpenNewWindow(Session()->PublishFile(File, true));
}

// --- other menu items ---

void TPelWebRepWindowForm::SurveyOpenMenuClick() {
  const auto& Page = Need(SessionSurveyHooks().OpenSurveyPageClass, "The open-survey page");
  if (const ClassInfo* C = Page()) ShowFormOver(*C);
}

void TPelWebRepWindowForm::SurveyInfoMenuClick() {
  Need(PelWebRepWindowHooks().ShowSurveyInfo, "The survey information")(Module());
}

void TPelWebRepWindowForm::SurveyCloseMenuClick() {
  THobSessionModule& M = Module();
  const auto& Page = Need(SessionSurveyHooks().OpenSurveyPageClass, "The open-survey page");
  // The report points into the survey: it goes first.
  FreeReport();
  // ReportWindow is cleared before the survey closes and the next page replaces this form.
  M.ReportWindow = nullptr;
  M.CloseSurvey();
  if (const ClassInfo* C = Page()) ReplaceCurrentForm(*C);
}

void TPelWebRepWindowForm::RepNewMenuClick() {
  const auto& Page = Need(PelWebRepWindowHooks().TemplatePageClass, "The template page");
  if (const ClassInfo* C = Page()) ShowFormOver(*C);
}

void TPelWebRepWindowForm::RepOpenMenuClick() {
  const auto& Page = Need(PelWebRepWindowHooks().OpenReportPageClass, "The open-report page");
  if (const ClassInfo* C = Page()) ShowFormOver(*C);
}

void TPelWebRepWindowForm::RepExportMenuClick() {
  if (!Report) return;
  Need(PelWebRepWindowHooks().ShowExportPage, "The export")(*this, *Report, CurrentElem);
}

void TPelWebRepWindowForm::RepCloseMenuClick() {
  THobSessionModule& M = Module();
  const TPelWebRepWindowHooks& H = PelWebRepWindowHooks();
  // After closing, the open-report page appears when this was a saved report or the module has
  // reports, and the template page otherwise.
  const bool Reports = !FileName.empty() || M.HasReports();
  const auto& Page = Reports ? Need(H.OpenReportPageClass, "The open-report page")
                             : Need(H.TemplatePageClass, "The template page");
  // Cleared before the page replaces this form.
  M.ReportWindow = nullptr;
  if (const ClassInfo* C = Page()) ReplaceCurrentForm(*C);
}

// --- opening ---

TPelWebRepWindowForm* CreateSavedReportWindow(THobSessionModule& M, const std::string& FileName) {
  TWebSession* S = M.Session();
  if (!S) throw Exception("No session is bound to this request.");
  // The open-report page may have read it already; otherwise it is read here.
  if (!As<TPelRep>(M.Report.get()) && !M.OpenReport(FileName)) return nullptr;
  // Ownership moves from the module to the window. The pointer is wrapped first and released from
  // the module only once it is known to be a report, so nothing raises between the two steps.
  std::unique_ptr<TPelRep> Report(As<TPelRep>(M.Report.get()));
  if (!Report) throw Exception("The report is not a report document.");
  (void)M.Report.release();
  return S->CreateForm<TPelWebRepWindowForm>(FileName, std::move(Report));
}

bool ShowSavedReportWindow(THobSessionModule& M, const std::string& FileName) {
  TPelWebRepWindowForm* W = CreateSavedReportWindow(M, FileName);
  if (!W) return false;
  M.Session()->ReplaceActiveForm(W);
  return true;
}

bool OpenNewAnalysisWindow(THobSessionModule& M) {
  TWebSession* S = M.Session();
  if (!S) throw Exception("No session is bound to this request.");
  // Any open report window is closed before the new one is made.
  M.CloseReportWindow();
  try {
    // Building the form runs IWAppFormCreate, which raises when no survey is open or no template
    // is chosen. The error is shown to the user, and false is returned.
    auto* W = S->CreateForm<TPelWebRepWindowForm>();
    S->ReplaceActiveForm(W);
    return true;
  } catch (const std::exception& E) {
    LogCaught(TLogLevel::Warning, "the analysis window cannot be opened");
    S->Alert(CurrentLangManager().TranslateText(E.what()));
    return false;
  }
}

void RegisterReportWindow() {
  // Registering the classes lets each of them be created through ClassRegistry.
  for (const ClassInfo* C :
       {&TPelWebRepWindowForm::StaticClass(), &TPelWebParComboBox::StaticClass(),
        &TPelWebParButton::StaticClass(), &TPelWebRepParForm::StaticClass(),
        &TPelWebPivotDimFrame::StaticClass(), &TPelWebRepPaneFrame::StaticClass(),
        &TPelWebRepPaneAnalysisGenFrame::StaticClass(), &TPelWebRepPaneLayersFrame::StaticClass(),
        &TPelWebRepPaneAnalysisFrame::StaticClass(), &TPelWebRepPaneTableFrame::StaticClass(),
        &TPelWebRepPaneChartFrame::StaticClass(), &TPelWebRepElem::StaticClass(),
        &TPelWebRepElemList::StaticClass()})
    ClassRegistry::Register(*C);
  // The choice pages lead here, and the window back to them.
  PelWebChoiceHooks().OpenSavedReportWindow = ShowSavedReportWindow;
  TPelWebRepWindowHooks& W = PelWebRepWindowHooks();
  W.TemplatePageClass = [] { return &TPelWebWizForm::StaticClass(); };
  W.OpenReportPageClass = [] { return &TPelWebOpenReportForm::StaticClass(); };
  W.ShowSurveyInfo = [](THobSessionModule& M) {
    auto* Survey = As<TPelWebSurvey>(M.Survey.get());
    if (!Survey || !M.Session()) throw Exception("No survey is open.");
    M.Session()->CreateForm<TPelWebSurveyInfoForm>(nullptr, Survey)->Show();
  };
  // A new analysis takes the template the session chose among those its survey offers.
  W.FillFromWizard = [](THobSessionModule& M, TPelRepElemAnalysis& A) {
    auto* Survey = As<TPelSurvey>(M.Survey.get());
    TPelWizList* L = Survey ? PelWizList(*Survey) : nullptr;
    // Raises when no survey is open, the survey has no template list, or the chosen index is
    // outside that list.
    if (!L || M.WizardIndex < 0 || M.WizardIndex >= L->Count())
      throw Exception("No analysis template is chosen.");
    A.FillFromWiz(*L->GetItem(M.WizardIndex));
  };
  // Export... of the Report menu opens the export page with the current element chosen.
  W.ShowExportPage = [](TPelWebRepWindowForm&, TPelRep& Report, TPelRepElem* Preselected) {
    ShowExportPage(Preselected, Report);
  };
  TPelWebStepHooks& H = PelWebStepHooks();
  H.OpenReportWindow = OpenNewAnalysisWindow;
  H.RefreshAfterEdit = [](THobSessionModule& M) {
    if (auto* W = As<TPelWebRepWindowForm>(M.ReportWindow)) W->RefreshAfterEdit();
  };
  H.RemoveParFromTables = [](THobSessionModule& M, TPelPar& Par) {
    auto* W = As<TPelWebRepWindowForm>(M.ReportWindow);
    if (!W || !W->Report) return;
    // Takes every element of the report tree, so tables below any analysis lose Par from their
    // column, row and layer lists and from their selections.
    const auto List = W->Report->Tree->CreateElemList();
    for (int I = 0; I < List->Count(); ++I) {
      auto* T = As<TPelRepElemTable>(List->GetItem(I));
      if (!T) continue;
      RemoveFrom(*T->ColParams, &Par);
      RemoveFrom(*T->RowParams, &Par);
      RemoveFrom(*T->LayerParams, &Par);
      std::erase_if(T->ParSelections->Pairs, [&Par](const auto& P) { return P.Par == &Par; });
    }
  };
  TSessionSurveyHooks& S = SessionSurveyHooks();
  // Installed only when no loader is set yet, so a loader set earlier is kept.
  if (!S.LoadReport)
    S.LoadReport = [](THobSessionModule& M, const std::string& Path) -> std::unique_ptr<TObject> {
      auto* Survey = As<TPelSurvey>(M.Survey.get());
      if (!Survey) throw Exception("No survey is open.");
      auto Report = std::make_unique<TPelRep>(Survey);
      TFileStream F(Path, fmOpenRead | fmShareDenyWrite);
      // The first error ends the reading.
      TOrvMsgList Msgs(0, 1);
      Report->LoadFromStream(F, &Msgs);
      // Reports to the session when a message list was cut short.
      AlertListsCut(M.Session(), Msgs, Tr("<PLK>Plik raportu: <ENU>The report file: "));
      return Report;
    };
}

}  // namespace quin
