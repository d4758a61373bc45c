/*
 * Builds the shared page frame for this program's web forms and the helpers they use. It lays out
 * header images, a top menu (logout, settings, help), a language switch, a status line, a subtitle
 * and a heartbeat timer. It fills them with texts for the current language, and can load a layout
 * page from the files folder. AfterConstruction fixes the order: controls are built before texts
 * are applied, and menu separators are added last. RefreshTexts repeats the text and separator
 * steps after a language change. The free functions switch or stack forms in the request's session
 * and build the menu HTML pieces.
 */
#include "web/zepform.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstrings.h"
#include "base/text.h"
#include "desktop/orvwebpage.h"
#include "platform/websession.h"
#include "web/controller.h"
#include "web/prefshelp.h"
#include "web/session.h"

namespace quin {

namespace fs = std::filesystem;

QUIN_IMPLEMENT_ABSTRACT_CLASS(TZepForm, TWebForm)
QUIN_IMPLEMENT_CLASS(TOrvFrameFrame, TWebFrame)
QUIN_IMPLEMENT_CLASS(TZepFrame, TOrvFrameFrame)

std::string Tr(std::string_view Utf8, std::string_view Separator) {
  return CurrentLangManager().TranslateText(Cp1250(Utf8), Separator);
}

namespace {
// With no controller the fixed folder is used; callers append file names directly, so the result
// ends in a slash.
std::string FilesUrl() {
  TZepServerController* C = GetZepServerController();
  return C ? C->GetFilesUrl() : "/Files/Quin/";
}
}  // namespace

// --- TZepForm ---

void TZepForm::AfterConstruction() {
  // Separators are added last so they see which menu items are visible after AfterCreate and the
  // layout load have run.
  CreateControls();
  ApplyTexts();
  AddExtraHeader();
  AfterCreate();
  IWAppFormCreate();
  AddMenuSeparators();
}

void TZepForm::CreateControls() {
  // Runs on every render, so the stylesheet and the language link position are set fresh each
  // time.
  OnRender = [this](TWebForm&) { IWAppFormRender(); };
  IWFrameRegion = Add<TWebRegion>("IWFrameRegion");
  IWFrameRegion->Css = "frameregion";
  TopImageRegion = IWFrameRegion->Add<TWebRegion>("TopImageRegion");
  TopImageRegion->Css = "topimageregion";
  TopBGImageFile = TopImageRegion->Add<TWebImageFile>("TopBGImageFile");
  TopBGImageFile->Css = "topbgimage";
  TopImageFile = TopImageRegion->Add<TWebImageFile>("TopImageFile");
  TopImageFile->Css = "topimage";
  TopImageFile->AltText = "Quinview";

  MenuRegion = IWFrameRegion->Add<TWebRegion>("MenuRegion");
  MenuRegion->Css = "menuregion";
  MenuImageFile = MenuRegion->Add<TWebImageFile>("MenuImageFile");
  MenuImageFile->Css = "menubgimage";
  IWMenu = MenuRegion->Add<TWebMenu>("IWMenu");
  IWMenu->Css = "topmenu";
  LangImageFile = MenuRegion->Add<TWebImageFile>("LangImageFile");
  LangImageFile->Css = "langimage";
  // These fixed widths feed the right-edge placement in IWAppFormRender.
  LangImageFile->SetSize(23, 16);
  LangLink = MenuRegion->Add<TWebLabel>("LangLink");
  LangLink->Css = "topmenu langlink";
  LangLink->OnClick = [this](TWebControl&) { LangLinkClick(); };

  StatusRegion = IWFrameRegion->Add<TWebRegion>("StatusRegion");
  StatusRegion->Css = "statusregion";
  StatusImageFile = StatusRegion->Add<TWebImageFile>("StatusImageFile");
  StatusImageFile->Css = "statusbgimage";
  StatusLabel = StatusRegion->Add<TWebLabel>("StatusLabel");
  StatusLabel->Css = "curmenu";

  SubtitleRegion = Add<TWebRegion>("SubtitleRegion");
  SubtitleRegion->Css = "subtitleregion";
  TitleImageFile = SubtitleRegion->Add<TWebImageFile>("TitleImageFile");
  TitleImageFile->SetSize(15, 16);
  TitleImageFile->Css = "titleimage";
  SubtitleLabel = SubtitleRegion->Add<TWebLabel>("SubtitleLabel");
  SubtitleLabel->Css = "subtitle";

  // MainMenu points into IWMenu's own item list; the items are added in the order Logout,
  // Settings, Help, and separators follow that order.
  MainMenu = &IWMenu->Items;
  LogoutMenu = MainMenu->Add("LogoutMenu", "");
  LogoutMenu->OnClick = [this](TWebMenuItem&) { LogoutMenuClick(); };
  SettingsMenu = MainMenu->Add("SettingsMenu", "");
  SettingsMenu->OnClick = [this](TWebMenuItem&) { SettingsMenuClick(); };
  HelpMenu = MainMenu->Add("HelpMenu", "");
  HelpMenu->OnClick = [this](TWebMenuItem&) { HelpMenuClick(); };

  HeartbeatTimer = Add<TWebTimer>("HeartbeatTimer");
  TZepServerController* C = GetZepServerController();
  // Falls back to 20000 when no controller is present.
  HeartbeatTimer->Interval = C ? C->HeartbeatInterval() : 20000;
  HeartbeatTimer->OnAsyncTimer = [this](TWebControl&) { HeartbeatTimerAsyncTimer(); };
}

void TZepForm::ApplyTexts() {
  TZepServerController* C = GetZepServerController();
  Title = C ? C->GetProductInfo(1) : GetProductInfoText(1);
  // The logout caption is wrapped in a table whose click asks Question first and stops there if it
  // is declined.
  LogoutMenu->Caption = FormatConfirmMenuHtml(
      Tr("<PLK>Wyloguj<ENU>Logout"),
      Tr("<PLK>Czy na pewno chcesz się wylogować?<ENU>Are you sure you want to logout?"));
  SettingsMenu->Caption = Tr("<PLK>Ustawienia<ENU>Settings");
  HelpMenu->Caption = Tr("<PLK>Pomoc<ENU>Help");
  std::string Url = FilesUrl();
  // Image names follow the language. The link and flag name the other language, so a Polish page
  // shows "English" and the English flag.
  TopImageFile->Url = Url + Tr("<PLK>top1a_plk.jpg<ENU>top1a.jpg");
  TopBGImageFile->Url = Url + "top2.jpg";
  MenuImageFile->Url = Url + "lbbg.jpg";
  StatusImageFile->Url = Url + "top2bg.jpg";
  TitleImageFile->Url = Url + "bullet3.gif";
  LangImageFile->Url = Url + Tr("<PLK>flagen.gif<ENU>flagpl.gif");
  LangLink->Caption = Tr("<PLK>English<ENU>Polski");
  SubtitleLabel->Caption = GetSubtitle();
  TZepSessionModule* M = GetSessionModuleBase();
  // The status line stays empty when no session module is bound.
  StatusLabel->Caption = M ? M->GetStatusText() : std::string();
}

// Appends a separator to every item before the last visible one. For example, with Help hidden,
// Last is 1 and only Logout gets one. Captions that already hold the divider image are skipped, so
// repeated calls do not stack separators.
void TZepForm::AddMenuSeparators() {
  int Last = -1;
  for (int I = 0; I < MainMenu->Count(); ++I)
    if ((*MainMenu)[I].Visible) Last = I;
  std::string Sep = MenuSeparatorHtml(FilesUrl());
  for (int I = 0; I < Last; ++I) {
    TWebMenuItem& It = (*MainMenu)[I];
    if (It.Caption.find("lbdiv.gif") == std::string::npos) It.Caption += Sep;
  }
}

void TZepForm::RefreshTexts() {
  ApplyTexts();
  // The content-language line follows the language as well.
  const std::string Meta = "<meta http-equiv=\"content-language\"";
  // The meta line pushed by AddExtraHeader is rewritten in place rather than added again.
  for (std::string& L : ExtraHeader)
    if (L.compare(0, Meta.size(), Meta) == 0) L = GetContentLanguageMeta();
  AddMenuSeparators();
}

bool TZepForm::HasHelp() const {
  std::string Topic = GetHelpTopic();
  TZepServerController* C = GetZepServerController();
  std::error_code Ec;
  // The error_code overload turns a missing or unreadable help file into false instead of an
  // exception.
  return !Topic.empty() && C && fs::is_regular_file(C->GetHelpFileName(Topic), Ec);
}

void TZepForm::ExpandLayoutFolder() {
  // For example, a layout folder "Blue" turns the placeholder into FilesUrl() + "Layouts/Blue/".
  LayoutHtml = ReplaceText(LayoutHtml, "{%layout_folder%}",
                           FilesUrl() + "Layouts/" + GetLayoutFolder() + "/");
}

void TZepForm::AddExtraHeader() { ExtraHeader.push_back(GetContentLanguageMeta()); }

void TZepForm::BeforeRender() {
  TZepServerController* C = GetZepServerController();
  StyleSheetUrl = FilesUrl() + (C ? C->GetStyleSheetName() : std::string("Quin.css"));
  // Every button's Css is overwritten with "button", whatever it was set to.
  ForEachControl([](TWebControl& Ctl) {
    if (Ctl.Is<TWebButton>()) Ctl.Css = "button";
  });
}

void TZepForm::IWAppFormCreate() {
  std::string Folder = GetLayoutFolder();
  TZepServerController* C = GetZepServerController();
  if (Folder.empty() || !C) return;
  std::string File = C->GetFilesFolder() + "Layouts/" + Folder + "/" + GetLayoutFile();
  std::error_code Ec;
  // Skips files that are not regular or are over 1u << 20 = 1,048,576 bytes. On a size error
  // file_size returns the largest value, which also skips. In both cases LayoutHtml keeps its old
  // value.
  if (!fs::is_regular_file(File, Ec) || fs::file_size(File, Ec) > (1u << 20)) return;
  std::ifstream In(File, std::ios::binary);
  std::stringstream Buf;
  Buf << In.rdbuf();
  LayoutHtml = Buf.str();
  ExpandLayoutFolder();
}

void TZepForm::IWAppFormRender() {
  BeforeRender();
  // The link sits 34 px and the flag 8 px from the right edge. For example, with PageWidth 1000
  // and a link 60 wide, the link's Left is 906, and the 23-wide flag's Left is 969.
  LangLink->Left = PageWidth - LangLink->Width - 34;
  LangImageFile->Left = PageWidth - LangImageFile->Width - 8;
}

void TZepForm::LangLinkClick() {
  if (TZepSessionModule* M = GetSessionModuleBase()) {
    // The language is toggled before the forms are refreshed, so the refresh picks up the new
    // language.
    M->ToggleLanguage();
    M->RefreshForms();
  }
}

void TZepForm::LogoutMenuClick() {
  if (TZepSessionModule* M = GetSessionModuleBase()) M->LogOff();
}

void TZepForm::SettingsMenuClick() {
  TZepServerController* C = GetZepServerController();
  if (C && C->GetPrefsFormClass()) ShowFormOver(*C->GetPrefsFormClass());
}

void TZepForm::HelpMenuClick() {
  TZepServerController* C = GetZepServerController();
  if (!C || !C->GetHelpFormClass()) return;
  std::string Topic = GetHelpTopic();
  // The topic is set only when the shown form is a TZepHelpForm.
  if (auto* H = As<TZepHelpForm>(ShowFormOver(*C->GetHelpFormClass()))) H->SetTopic(Topic);
}

// --- panes ---

void TZepFrame::AfterConstruction() {
  FrameRegion = Add<TWebRegion>("FrameRegion");
  // FrameRegion exists before CreateControls runs, and the base class's construction comes after
  // both.
  FrameRegion->SetSize(343, 169);
  CreateControls();
  TOrvFrameFrame::AfterConstruction();
}

// --- page switching ---

TWebForm* ReplaceCurrentForm(const ClassInfo& FormClass) {
  TWebSession* S = CurrentWebSession();
  // Throws outside a request bound to a session. ShowFormOver below does the same.
  if (!S) throw Exception("No session is bound to this request.");
  TWebForm* F = S->CreateForm(FormClass);
  S->ReplaceActiveForm(F);
  return F;
}

TWebForm* ShowFormOver(const ClassInfo& FormClass) {
  TWebSession* S = CurrentWebSession();
  if (!S) throw Exception("No session is bound to this request.");
  TWebForm* F = S->CreateForm(FormClass);
  S->Show(F);
  return F;
}

// --- Menu pieces ---

std::string FormatConfirmMenuHtml(std::string_view Caption, std::string_view Question) {
  std::string S =
      "<TABLE class=\"topmenu \"border=\"0\" width=\"100%\" height=\"100%\" "
      "cellspacing=\"0\" cellpadding=\"0\" onClick=\"event.cancelBubble=!confirm('";
  S += Question;
  S += "');\"><tr><td nowrap onMouseOver=\"this.className='curmenu'\" "
       "onMouseOut=\"this.className='topmenu'\">";
  S += Caption;
  S += "</td></tr></table>";
  return S;
}

std::string MenuSeparatorHtml(std::string_view FilesUrl) {
  // Closes a cell and table of the surrounding menu markup, then opens a new cell that starts with
  // the divider image. AddMenuSeparators finds it later by that image's name.
  return "</td></tr></table><td><table border=\"0\" width=\"100%\" height=\"100%\" "
         "cellspacing=\"0\" cellpadding=\"0\"><tr><td nowrap><img src=\"" +
         std::string(FilesUrl) + "lbdiv.gif\" alt=\"\">";
}

}  // namespace quin
