/*
 * Steps the user through the parameters of an analysis template one page at a time, or edits a
 * single object. The step range and position live in the session module (FirstStep, LastStep,
 * CurrentStep), and each page edits a working copy the module owns, while the original is the
 * edited object; Next and Back copy the choice back with Assign. Work the page cannot do itself,
 * such as finding the template's parameter list and name, opening the report window, showing the
 * template page and refreshing tables, comes from the hooks in PelWebStepHooks. A page whose copy
 * is no longer the module's, or whose survey is gone, only releases itself when clicked.
 */
#include "web/parstepform.h"

#include <utility>

#include "analysis/pelpar.h"
#include "analysis/pelsurvey.h"
#include "base/exception.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstrings.h"
#include "platform/websession.h"
#include "web/parpanes.h"
#include "web/pelwebsurvey.h"
#include "web/rangedialog.h"
#include "web/session.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRWObjectForm_Form, TPelWebIWForm)

TPelWebStepHooks& PelWebStepHooks() {
  static TPelWebStepHooks Hooks;
  return Hooks;
}

namespace {

TPelParList& WizardPars(THobSessionModule& M) {
  // Throws when the hook yields no list, so every caller can use the list directly.
  TPelParList* L = Need(PelWebStepHooks().WizardParList, "The analysis template list")(M);
  if (!L) throw Exception("No analysis template is chosen.");
  return *L;
}

// A parameter marked NotAsked gets no page of its own.
bool IsSkipped(const TPelParList& L, int Index) { return L.GetItem(Index)->NotAsked; }

}  // namespace

void StartWizardSteps(THobSessionModule& M) {
  TPelParList& L = WizardPars(M);
  const int Count = L.Count();
  if (Count == 0) {
    // Nothing to ask: the analysis opens at once.
    Need(PelWebStepHooks().OpenReportWindow, "The report window")(M);
    return;
  }
  // FirstStep and LastStep become the lowest and highest asked index: with four parameters and 0
  // and 3 skipped, the steps run from 1 to 2. If all are skipped, FirstStep stays Count-1 and
  // LastStep 0.
  M.FirstStep = Count - 1;
  M.LastStep = 0;
  for (int I = 0; I < Count; ++I) {
    if (IsSkipped(L, I)) continue;
    M.FirstStep = std::min(M.FirstStep, I);
    M.LastStep = std::max(M.LastStep, I);
  }
  M.CurrentStep = M.FirstStep;
  ShowStep(M);
}

TPelPar* GetStepPar(THobSessionModule& M) {
  TPelParList& L = WizardPars(M);
  // CurrentStep must be a valid index in the template's list.
  return L.GetItem(M.CurrentStep);
}

void ShowStep(THobSessionModule& M) { ShowParForm(M, GetStepPar(M), false); }

void ShowParForm(THobSessionModule& M, TPelRWObject* Obj, bool SingleEdit) {
  if (!Obj) throw Exception("There is nothing to edit.");
  TWebSession* S = M.Session();
  if (!S) throw Exception("No session is bound to this request.");
  std::string Title;
  // Only a wizard step has a title; a single edit shows just the object's name.
  if (!SingleEdit) Title = Need(PelWebStepHooks().WizardName, "The analysis template list")(M);
  // One step at a time: pages of an earlier step still lying in the session go.
  for (TWebForm* F : S->Forms())
    if (!F->IsReleased() && (F->Is<TPelWebRWObjectForm_Form>() || F->Is<TPelWebSelRangeForm>()))
      S->Release(F);
  // The module owns the copy the page edits; the original changes only when a choice is applied.
  M.EditedObject = Obj;
  M.WorkingCopy = Obj->CreateCopy();
  auto* Copy = static_cast<TPelRWObject*>(M.WorkingCopy.get());
  S->CreateForm<TPelWebRWObjectForm_Form>(std::move(Title), SingleEdit, Copy, Obj)->Show();
}

void RemoveParFromAnalysis(THobSessionModule& M, TPelPar* Par) {
  // The hook is fetched before anything is removed.
  const auto& FromTables = Need(PelWebStepHooks().RemoveParFromTables, "The report window");
  TPelParList* L = Par ? Par->Owner : nullptr;
  if (!L || L->IndexOf(Par) < 0) throw Exception("The parameter belongs to no analysis.");
  // Derived parameters stand after the one they come from; the last goes first.
  for (int I = L->Count() - 1; I >= 0; --I)
    if (I < L->Count() && L->GetItem(I)->Parent == Par) RemoveParFromAnalysis(M, L->GetItem(I));
  FromTables(M, *Par);
  // The index is looked up again because removing derived parameters may have moved Par.
  L->Delete(L->IndexOf(Par));
}

// --- the step page ---

TPelWebRWObjectForm_Form::TPelWebRWObjectForm_Form(std::string ATitle, bool ASingleEdit,
                                                   TPelRWObject* AObj, TPelRWObject* AEdited)
    : Obj(AObj), Edited(AEdited), SingleEdit(ASingleEdit), Title(std::move(ATitle)) {}

void TPelWebRWObjectForm_Form::CreateControls() {
  TPelWebIWForm::CreateControls();
  ParRegion = Add<TWebRegion>("ParRegion");
  ParRegion->Css = "parregion";
  ButtonRegion = Add<TWebRegion>("ButtonRegion");
  ButtonRegion->Css = "stepbuttons";
  PrevButton = ButtonRegion->Add<TWebButton>("PrevButton");
  PrevButton->OnClick = [this](TWebControl&) { PrevButtonClick(); };
  NextButton = ButtonRegion->Add<TWebButton>("NextButton");
  NextButton->OnClick = [this](TWebControl&) { NextButtonClick(); };
  CancelButton = ButtonRegion->Add<TWebButton>("CancelButton");
  CancelButton->OnClick = [this](TWebControl&) { CancelButtonClick(); };

  THobSessionModule* M = SessionModuleOf(*this);
  auto* Survey = M ? As<TPelSurvey>(M->Survey.get()) : nullptr;
  // A weak token: once the survey is gone, IsCurrent reports false.
  if (auto* Web = As<TPelWebSurvey>(Survey)) SurveyLife = Web->LifeToken();
  auto* Par = As<TPelPar>(Obj);
  if (Survey && Par && Survey->ParPaneRegs) {
    // The pane class depends on the parameter's class and pane variant; with none registered the
    // page has no pane, no help topic and no validation.
    const ClassInfo* PaneClass =
        Survey->ParPaneRegs->FindPaneClass(Par->RWClass(), Par->GetPaneVariant());
    if (PaneClass) {
      Pane = TPelWebParPaneFrame::Create(*PaneClass, *ParRegion,
                                         "PelWebFrame" + IntToStr(M->CurrentStep), Par);
      Pane->SetSize(kParPaneWidth, kParPaneHeight);
    }
  }
  // Back is enabled only in the wizard and not on its first step.
  PrevButton->Enabled = !SingleEdit && M && !M->IsFirstStep();
}

void TPelWebRWObjectForm_Form::ApplyTexts() {
  TPelWebIWForm::ApplyTexts();
  THobSessionModule* M = SessionModuleOf(*this);
  if (SingleEdit)
    NextButton->Caption = Tr("OK");
  else if (M && M->IsLastStep())
    NextButton->Caption = Tr("<PLK>&Zakończ<ENU>&Finish");
  else
    NextButton->Caption = Tr("<PLK>&Dalej<ENU>Ne&xt");
  PrevButton->Caption = Tr("<PLK>&Powrót<ENU>&Back");
  CancelButton->Caption = Tr("<PLK>Anuluj<ENU>Cancel");
  // Only the wizard asks before cancelling, since cancelling there abandons the whole definition.
  CancelButton->Confirmation =
      SingleEdit ? std::string()
                 : Tr("<PLK>Anulować tworzenie analizy?<ENU>Cancel analysis definition?");
}

std::string TPelWebRWObjectForm_Form::GetHelpTopic() const {
  return Pane ? Pane->GetHelpTopic() : std::string();
}

std::string TPelWebRWObjectForm_Form::GetSubtitle() const {
  // The edited object stands in its list and so carries its number there; the copy does not.
  const TPelRWObject* Named = Edited ? Edited : Obj;
  std::string Name = Named ? Named->GetDisplayName() : std::string();
  if (Title.empty()) return HtmlEscape(Name);
  const TOrvLangManager& LM = CurrentLangManager();
  // The title is translated for the current language, then the whole "Title: Name" is
  // HTML-escaped.
  return HtmlEscape(Format("%s: %s", {LM.TranslateText(Title), Name}, LM.FormatSettings));
}

bool TPelWebRWObjectForm_Form::IsCurrent() const {
  THobSessionModule* M = SessionModuleOf(*this);
  // A page is current while it is not released, still edits the module's working copy, and its
  // survey is still alive.
  return !IsReleased() && Obj && M && M->WorkingCopy.get() == Obj && !SurveyLife.expired();
}

void TPelWebRWObjectForm_Form::RefreshTexts() {
  // A page left over keeps its texts: what they name may be gone.
  if (!IsCurrent()) return;
  TPelWebIWForm::RefreshTexts();
  if (Pane) Pane->LanguageChanged();
}

void TPelWebRWObjectForm_Form::IWAppFormRender() {
  TPelWebIWForm::IWAppFormRender();
  if (Pane) Pane->FrameRegionRender();
}

void TPelWebRWObjectForm_Form::ApplyChoice(THobSessionModule&) {
  // The pane writes its controls into the copy first; the copy is then assigned to the original.
  if (Pane) Pane->ApplyToObject();
  if (Edited && Obj) Edited->Assign(*Obj);
}

void TPelWebRWObjectForm_Form::DropWorkingCopy(THobSessionModule& M) {
  // Pointers into the copy are cleared before the module frees it, so neither the pane nor the
  // page keeps a freed object.
  if (Pane) Pane->Obj = nullptr;
  Obj = nullptr;
  M.FreeWorkingCopy();
}

void TPelWebRWObjectForm_Form::Leave(THobSessionModule& M) {
  DropWorkingCopy(M);
  Release();
}

void TPelWebRWObjectForm_Form::NextButtonClick() {
  THobSessionModule* M = SessionModuleOf(*this);
  // A page that is no longer current just goes away.
  if (!M || !IsCurrent()) return Release();
  std::string Message;
  // A failed validation leaves the page, its copy and the step unchanged.
  if (Pane && !Pane->Validate(Message)) {
    Session()->Alert(Message);
    return;
  }
  const TPelWebStepHooks& H = PelWebStepHooks();
  if (SingleEdit) {
    // The refresh hook is fetched before the choice is applied.
    const auto& Refresh = Need(H.RefreshAfterEdit, "The report window");
    ApplyChoice(*M);
    auto* Par = As<TPelPar>(Edited);
    // A parameter left empty by the edit is taken out of the analysis, and no pointer to it is
    // kept.
    if (Par && Par->IsEmpty()) {
      RemoveParFromAnalysis(*M, Par);
      Edited = nullptr;
      M->EditedObject = nullptr;
    }
    Refresh(*M);
    Leave(*M);
    return;
  }
  ApplyChoice(*M);
  if (M->CurrentStep < M->LastStep) {
    TPelParList& L = WizardPars(*M);
    // Moves to the next asked parameter: from step 1 with LastStep 4 and steps 2 and 3 skipped, it
    // lands on 4; LastStep itself is shown even if skipped.
    do ++M->CurrentStep;
    while (M->CurrentStep < M->LastStep && IsSkipped(L, M->CurrentStep));
    // The page and its copy go before the next step's page makes a new copy.
    Leave(*M);
    ShowStep(*M);
    return;
  }
  // The working copy stays until the report window is there: without one the step stays
  // usable.
  if (Need(H.OpenReportWindow, "The report window")(*M)) Leave(*M);
}

void TPelWebRWObjectForm_Form::PrevButtonClick() {
  THobSessionModule* M = SessionModuleOf(*this);
  if (!M || !IsCurrent()) return Release();
  if (M->FirstStep < M->CurrentStep) {
    TPelParList& L = WizardPars(*M);
    // Mirrors Next, stopping at FirstStep; the choice is still applied to this page's original
    // before the page is left.
    do --M->CurrentStep;
    while (M->CurrentStep > M->FirstStep && IsSkipped(L, M->CurrentStep));
    ApplyChoice(*M);
    Leave(*M);
    ShowStep(*M);
    return;
  }
  // On the first step Back returns to the template page and drops the copy.
  Need(PelWebStepHooks().ShowTemplatePage, "The template page")(*M);
  DropWorkingCopy(*M);
}

void TPelWebRWObjectForm_Form::CancelButtonClick() {
  THobSessionModule* M = SessionModuleOf(*this);
  if (!M || !IsCurrent()) return Release();
  // With a single edit or an existing report window, Cancel only closes the page; otherwise the
  // definition is abandoned for the template page.
  if (SingleEdit || M->ReportWindow) {
    Leave(*M);
    return;
  }
  Need(PelWebStepHooks().ShowTemplatePage, "The template page")(*M);
  DropWorkingCopy(*M);
}

}  // namespace quin
