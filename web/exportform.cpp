/*
 * Builds the page that exports chosen elements of a report to an .xlsx workbook and sends it to
 * the browser. ShowExportPage opens the page for the current session with one element preselected,
 * and IWAppFormCreate fills a multi-select list with the report's elements depth-first, indenting
 * each by its level. A click on Export runs WriteWorkbook, PackWorkbook and SendWorkbook in that
 * order on a file in the session's own TMPReports folder. WriteWorkbook first has the report
 * window calculate the chosen tables, writes the workbook with the language hooks switched off,
 * and afterwards lets the tables remake their texts for the page.
 */
#include "web/exportform.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "analysis/pelsurvey.h"
#include "base/exception.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/log.h"
#include "base/text.h"
#include "platform/websession.h"
#include "reports/pelrep.h"
#include "reports/pelrepelem.h"
#include "reports/pelrepexport.h"
#include "reports/peltable.h"
#include "surveykit/mersurvey.h"
#include "web/controller.h"
#include "web/repwindow.h"
#include "web/session.h"

namespace quin {

namespace fs = std::filesystem;

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebExportForm, TPelWebIWForm)

namespace {

// The archiver may take this long before the export gives up on packing.
constexpr std::chrono::seconds kPackTimeLimit{120};

// Returns null when the request has no session module, the module has no open survey, or no hook
// for the survey's language manager is set.
TOrvLangManager* OpenSurveyLangManager() {
  THobSessionModule* M = GetSessionModule();
  const TSessionSurveyHooks& H = SessionSurveyHooks();
  if (!M || !M->Survey || !H.SurveyLangManager) return nullptr;
  return H.SurveyLangManager(*M->Survey);
}

// Switches the post-processing of the session's and the open survey's language managers off
// for its lifetime, so that texts reach the workbook in Windows-1250 with their "&".
class TLangHooksOff {
 public:
  // Covers both the session's manager and the open survey's; a missing one is skipped, and only
  // the managers actually changed are recorded for restoring.
  TLangHooksOff() {
    THobSessionModule* M = GetSessionModule();
    for (TOrvLangManager* LM : {M ? M->GetLangManager() : nullptr, OpenSurveyLangManager()})
      if (LM) {
        FSaved.emplace_back(LM, LM->Hook);
        LM->Hook = nullptr;
      }
  }
  // The saved hooks go back when the object leaves scope, including when the export throws.
  ~TLangHooksOff() {
    for (auto& [LM, Hook] : FSaved) LM->Hook = std::move(Hook);
  }
  // Not copyable, so the saved hooks are restored by exactly one destructor.
  TLangHooksOff(const TLangHooksOff&) = delete;
  TLangHooksOff& operator=(const TLangHooksOff&) = delete;

 private:
  std::vector<std::pair<TOrvLangManager*, TOrvLangHook>> FSaved;
};

// Counts ancestors: a direct child of the report root has level 1, its child level 2.
int LevelOf(const TPelRepElem& Elem) {
  int Level = 0;
  for (const TPelRepElem* E = &Elem; E->ParentElem(); E = E->ParentElem()) ++Level;
  return Level;
}

}  // namespace

void ShowExportPage(TPelRepElem* Preselected, TPelRep& Report) {
  TWebSession* S = CurrentWebSession();
  if (!S) return;
  S->Show(S->CreateForm<TPelWebExportForm>(Preselected, &Report));
}

void TPelWebExportForm::CreateControls() {
  TPelWebIWForm::CreateControls();
  OptionsRegion = Add<TWebRegion>("OptionsRegion");
  OptionsRegion->Css = "optionsregion";
  TOCLabel = OptionsRegion->Add<TWebLabel>("TOCLabel");
  TOCLabel->Css = "header";
  TOCListBox = OptionsRegion->Add<TWebListBox>("TOCListBox");
  TOCListBox->Css = "main";
  TOCListBox->MultiSelect = true;
  TOCListBox->Rows = 12;
  TOCCheckBox = OptionsRegion->Add<TWebCheckBox>("TOCCheckBox");
  TOCCheckBox->Css = "main checkline";
  SigCheckBox = OptionsRegion->Add<TWebCheckBox>("SigCheckBox");
  SigCheckBox->Css = "main checkline";
  ButtonsRegion = Add<TWebRegion>("ButtonsRegion");
  ButtonsRegion->Css = "buttonrow choicebuttons";
  ExportButton = ButtonsRegion->Add<TWebButton>("ExportButton");
  ExportButton->OnClick = [this](TWebControl&) { ExportButtonClick(); };
  CancelButton = ButtonsRegion->Add<TWebButton>("CancelButton");
  CancelButton->OnClick = [this](TWebControl&) { CancelButtonClick(); };
}

void TPelWebExportForm::ApplyTexts() {
  TPelWebIWForm::ApplyTexts();
  TOCCheckBox->Caption = Tr("<PLK>Twórz spis treści<ENU>Create table of contents");
  SigCheckBox->Caption =
      Tr("<PLK>Eksportuj znaczniki istotności (jako formaty)<ENU>Export significance markers (as "
         "formats)");
  TOCLabel->Caption = Tr("<PLK>Wybierz elementy do wyeksportowania<ENU>Select elements to export");
  ExportButton->Caption = Tr("<PLK>Eksportuj<ENU>Export");
  CancelButton->Caption = Tr("<PLK>Zamknij<ENU>Close");
}

std::string TPelWebExportForm::GetSubtitle() const {
  return Tr("<PLK>Eksport do Excela<ENU>Export to Excel");
}

std::string TPelWebExportForm::ExportCaption(TPelRepElem& Elem) {
  // The caption is translated with the element's survey language manager when there is one,
  // otherwise shown as stored.
  const TOrvLangManager* LM = SurveyLangManager(Elem.Survey);
  const std::string Caption = LM ? LM->TranslateText(Elem.GetCaption()) : Elem.GetCaption();
  std::string Prefix;
  // One " - " per level below the first: level 1 gets no prefix, level 3 gets " -  - " before the
  // caption.
  for (int L = LevelOf(Elem); L > 1; --L) Prefix += " - ";
  return Prefix + Caption;
}

void TPelWebExportForm::AddExportEntries(TPelRepElem& Elem) {
  // Each item carries its element, so the selection maps back to the report; a parent comes before
  // its children.
  const int I = TOCListBox->AddItem(ExportCaption(Elem), &Elem);
  if (&Elem == Preselected) TOCListBox->Items[std::size_t(I)].Selected = true;
  for (int C = 0; C < Elem.ChildCount(); ++C) AddExportEntries(*Elem.Child(C));
}

void TPelWebExportForm::IWAppFormCreate() {
  TPelWebIWForm::IWAppFormCreate();
  TOCCheckBox->Checked = true;
  SigCheckBox->Checked = true;
  TOCListBox->Clear();
  // The root itself is not listed, only its descendants.
  if (Report)
    for (int C = 0; C < Report->Root()->ChildCount(); ++C)
      AddExportEntries(*Report->Root()->Child(C));
  // When no entry is selected, the first one is, so a non-empty list opens with a selection.
  if (TOCListBox->ItemIndex() < 0 && TOCListBox->Count() > 0)
    TOCListBox->Items.front().Selected = true;
}

void TPelWebExportForm::RefreshTexts() {
  TPelWebIWForm::RefreshTexts();
  // After a language change the captions are remade from each item's element; an item without an
  // element keeps its text.
  for (TWebListItem& Item : TOCListBox->Items)
    if (auto* E = static_cast<TPelRepElem*>(Item.Object)) Item.Text = ExportCaption(*E);
}

std::string TPelWebExportForm::ExportFolder() const {
  TWebSession* S = Session();
  // One folder per session under the application path: session id "s1" gives AppPath +
  // "Files/TMPReports/s1/".
  return S->AppPath() + "Files/TMPReports/" + S->Id() + "/";
}

bool TPelWebExportForm::WriteWorkbook() {
  std::vector<TPelRepElem*> Elements;
  // The selected items' elements, in list order, are the ones exported.
  for (int I : TOCListBox->SelectedIndices())
    Elements.push_back(static_cast<TPelRepElem*>(TOCListBox->Items[std::size_t(I)].Object));
  if (Elements.empty() || !Report) {
    Session()->Alert(
        Tr("<PLK>Aby wyeksportować plik do Excela, należy zaznaczyć co najmniej jeden "
           "element.<ENU>To export a report to Excel, you must select at least one element."));
    return false;
  }
  TPelExportProduct Product;
  if (TZepServerController* C = GetZepServerController()) {
    // With a controller the workbook gets name and version (kinds 1 and 2) and company (kind 5);
    // without one these stay as TPelExportProduct leaves them.
    Product.NameAndVersion = C->GetProductInfo(1) + " " + C->GetProductInfo(2);
    Product.Company = C->GetProductInfo(5);
  }
  std::string Failure;
  // Runs a step only while no earlier step has failed, and turns an Exception or std::exception
  // into a logged warning plus its message in Failure, so no step's error leaves WriteWorkbook.
  auto Attempt = [&](auto&& Step) {
    if (!Failure.empty()) return;
    try {
      Step();
    } catch (const Exception& E) {
      LogCaught(TLogLevel::Warning, "the workbook cannot be exported");
      Failure = E.Message;
    } catch (const std::exception& E) {
      LogCaught(TLogLevel::Warning, "the workbook cannot be exported");
      Failure = E.what();
    }
  };
  // A table goes out with the figures of its own selections: an analysis marked for
  // recalculation (not shown yet, or after a failed calculation) is calculated first, and when
  // that fails nothing is written.
  Attempt([&] {
    THobSessionModule* M = GetSessionModule();
    if (auto* W = M ? As<TPelWebRepWindowForm>(M->ReportWindow) : nullptr)
      W->CalculateForExport(Elements);
    // A table still not calculated after CalculateForExport stops the export with a message that
    // names it.
    for (TPelRepElem* E : Elements)
      if (TPelRepElemTable* T = ExportedTable(*E); T && !T->Calculated)
        throw Exception(Format(Tr("<PLK>Tabela \"%s\" nie ma wyników do eksportu: należy ją "
                                  "najpierw przeliczyć.<ENU>The table \"%s\" has no results to "
                                  "export: it must be calculated first."),
                               {T->GetFullCaption()}, CurrentLangManager().FormatSettings));
  });
  // A failure of the calculation is told in the page's letters already.
  const bool FailedToCalculate = !Failure.empty();
  // The workbook is written only when calculation succeeded, and only this part runs with the
  // hooks off.
  if (!FailedToCalculate) {
    TLangHooksOff Off;
    Attempt([&] {
      ExportReportToExcel(TargetFile, *Report, Elements, {}, SigCheckBox->Checked,
                          TOCCheckBox->Checked, Product);
    });
  }
  // The exported tables made their texts in the program's letters: the pages (the chart pane
  // draws from them) take them in the page's letters again.
  for (TPelRepElem* E : Elements)
    if (TPelRepElemTable* T = ExportedTable(*E)) T->RefreshTexts();
  if (Failure.empty()) return true;
  // A text made while the hooks were off is finished for the page as every page text is.
  if (!FailedToCalculate) CurrentLangManager().PostProcessText(Failure);
  Session()->Alert(Failure);
  return false;
}

void TPelWebExportForm::PackWorkbook() {
  // Without an archiver the plain .xlsx is sent; when packing returns no archive name, TargetFile
  // keeps the workbook.
  const std::string Program = FindZipProgram();
  if (Program.empty()) return;
  const std::string Archive = quin::PackWorkbook(TargetFile, Program, kPackTimeLimit);
  if (!Archive.empty()) TargetFile = Archive;
}

void TPelWebExportForm::SendWorkbook() {
  std::error_code Ec;
  // Nothing is sent when the target is not a regular file.
  if (fs::is_regular_file(TargetFile, Ec)) Session()->SendFile(TargetFile);
}

void TPelWebExportForm::ExportButtonClick() {
  const std::string Folder = ExportFolder();
  std::error_code Ec;
  fs::create_directories(Folder, Ec);
  // Each click starts from the .xlsx name; PackWorkbook may then replace it with the archive's.
  TargetFile = Folder + "Report.xlsx";
  // Only what this click wrote goes out: no workbook or archive of an earlier export.
  fs::remove(Folder + "Report.zip", Ec);
  // A failed write has already shown its alert, so the click ends there.
  if (!WriteWorkbook()) return;
  PackWorkbook();
  SendWorkbook();
}

}  // namespace quin
