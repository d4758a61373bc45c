/*
 * Builds the pane that the report window shows for one report element, and keeps a list entry for
 * each element that links it to that pane. Adding a pane frame to its region builds its controls,
 * with a content region above an information region, and then fills the information text through
 * FillElementInfo. The analysis, table and chart descendants put their own content into
 * ContentRegion and refill it on Refresh. A chart pane draws a JPEG into the session's TMPCharts
 * folder before each render. The file is named after the entry's number, so a pane made again
 * after a recalculation writes over the same file. TPelWebRepElemList finds or adds the entry for
 * an element, and CreatePane frees any earlier pane before it makes a new one.
 */
#include "web/reppanes.h"

#include <atomic>
#include <filesystem>
#include <utility>

#include "analysis/pelsurvey.h"
#include "base/exception.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/log.h"
#include "base/orvstrings.h"
#include "base/text.h"
#include "platform/charset.h"
#include "platform/chart.h"
#include "platform/chartrender.h"
#include "platform/html.h"
#include "platform/jpeg.h"
#include "platform/websession.h"
#include "reports/pelchart.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "web/repparform.h"

namespace quin {

namespace fs = std::filesystem;

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRepPaneFrame, TZepFrame)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRepPaneAnalysisGenFrame, TPelWebRepPaneFrame)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRepPaneLayersFrame, TPelWebRepPaneAnalysisGenFrame)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRepPaneAnalysisFrame, TPelWebRepPaneAnalysisGenFrame)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRepPaneTableFrame, TPelWebRepPaneLayersFrame)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWebRepPaneChartFrame, TPelWebRepPaneLayersFrame)
QUIN_IMPLEMENT_CLASS(TPelWebRepElem, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelWebRepElemList, TOrvObjectList)

std::string SessionFilesFolder(const std::string& Name) {
  // The session is the one bound to the current request, so a call from outside a request raises.
  // Name is joined straight to the files folder, and the session id comes last with no trailing
  // slash, so callers add "/" before a file name.
  TWebSession* S = CurrentWebSession();
  if (!S) throw Exception("No session is bound to this request.");
  return S->FilesFolder() + Name + "/" + S->Id();
}

// --- element information ---

std::string FillElementInfo(TPelRepElem& Elem) {
  std::string Html;
  TPelSurvey* Survey = Elem.Survey;
  // The warning appears only when the survey and its information both exist and the information
  // marks a demonstration.
  if (Survey && Survey->Info && Survey->Info->Demo) {
    Html += "<font class=warning>" + Tr("<PLK>Ostrzeżenie<ENU>Warning") + "<br>";
    // CRLF is folded before "\n" turns into "<br>", so each line break in the translated text
    // gives one "<br>" and leaves no stray carriage return.
    Html += ReplaceText(
                ReplaceText(Tr("<PLK>To jest wersja demonstracyjna badania.\\nWyniki oparte są na "
                               "niereprezentatywnych danych i nie powinny podlegać statystycznej "
                               "interpretacji.<ENU>This is a demonstration version of the "
                               "survey.\\nResults are based on non-representative data and should "
                               "not be subject to statistical analysis."),
                            "\r\n", "\n"),
                "\n", "<br>") +
            "<br>";
    Html += "</font><br>";
  }
  // The description in its HTML form: the survey and user texts in it (names of questions,
  // groups, weightings) come escaped, significance markers as their images.
  std::string Text = Elem.GetDescription(1);
  // Folding CRLF first means the split below sees only "\n", and no line keeps a trailing "\r".
  Text = ReplaceText(Text, "\r\n", "\n");
  std::string Lines;
  size_t Start = 0;
  // Because the loop runs while Start <= size, a text that ends in "\n" still gets a last, empty
  // line. For example, "a\n" gives "a<br><br>" and "" gives "<br>".
  while (Start <= Text.size()) {
    size_t End = Text.find('\n', Start);
    std::string Line = Text.substr(Start, End == std::string::npos ? End : End - Start);
    // Only leading blanks become "&nbsp;", so the browser keeps the indentation: "  x" becomes
    // "&nbsp;&nbsp;x". A line made only of blanks has no non-blank character and is left as it is.
    size_t Blanks = Line.find_first_not_of(' ');
    if (Blanks != std::string::npos && Blanks > 0) {
      std::string Lead;
      for (size_t I = 0; I < Blanks; ++I) Lead += "&nbsp;";
      Lead.append(Line, Blanks);
      Line = std::move(Lead);
    }
    Lines += Line + "<br>";
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Html + Lines;
}

// --- panes ---

void TPelWebRepPaneFrame::AfterConstruction() {
  // The base class builds the controls before this line, and Refresh needs InfoText to exist.
  TZepFrame::AfterConstruction();
  Refresh();
}

void TPelWebRepPaneFrame::CreateControls() {
  TZepFrame::CreateControls();
  FrameRegion->SetSize(0, 0);
  // The regions are added in this order, so the content comes before the split and the
  // information. Descendants fill ContentRegion in their own CreateControls, after they call this
  // one.
  ContentRegion = FrameRegion->Add<TWebRegion>("ContentRegion");
  SplitRegion = FrameRegion->Add<TWebRegion>("SplitRegion");
  SplitRegion->Css = "splitregion";
  InfoRegion = FrameRegion->Add<TWebRegion>("InfoRegion");
  InfoRegion->Css = "inforegion";
  InfoText = InfoRegion->Add<TWebText>("InfoText");
  InfoText->Css = "main";
}

// With no element, the information text is empty.
void TPelWebRepPaneFrame::Refresh() { InfoText->Text = Elem ? FillElementInfo(*Elem) : ""; }

void TPelWebRepPaneFrame::LanguageChanged() {
  TZepFrame::LanguageChanged();
  // Refilling makes the warning and the description use the new language.
  Refresh();
}

void TPelWebRepPaneAnalysisFrame::CreateControls() {
  TPelWebRepPaneAnalysisGenFrame::CreateControls();
  ParPanesRegion = ContentRegion->Add<TWebRegion>("ParPanesRegion");
}

void TPelWebRepPaneAnalysisFrame::Refresh() {
  TPelWebRepPaneAnalysisGenFrame::Refresh();
  // The frames from an earlier refresh are deleted first, so refreshing again does not stack them.
  for (TPelWebPivotDimFrame* F : DimFrames) ParPanesRegion->Delete(F);
  DimFrames.clear();
  auto* An = As<TPelRepElemAnalysis>(Elem);
  if (!An) return;
  for (int I = 0; I < An->Parameters->Count(); ++I) {
    TPelPar* P = An->Parameters->GetItem(I);
    if (P->NotDimension) continue;
    auto* F =
        ParPanesRegion->Add<TPelWebPivotDimFrame>("PelWebPivotDim" + IntToStr(I), std::string(), P);
    // One below the other, in the page's flow.
    F->Left = 10;
    // The position uses the parameter's index, skipped ones included. A skipped parameter leaves a
    // gap, and frame names stay tied to the parameter index. Each row is 160 px apart with a
    // height of 150, which leaves 10 px between frames.
    F->Top = I * 160;
    F->SetSize(400, 150);
    F->FillValues();
    DimFrames.push_back(F);
  }
}

void TPelWebRepPaneTableFrame::CreateControls() {
  TPelWebRepPaneLayersFrame::CreateControls();
  TableRegion = ContentRegion->Add<TWebRegion>("TableRegion");
  TableRegion->Css = "tableregion";
  TableText = TableRegion->Add<TWebText>("TableText");
}

void TPelWebRepPaneTableFrame::Refresh() {
  TPelWebRepPaneLayersFrame::Refresh();
  auto* T = As<TPelRepElemTable>(Elem);
  if (!T) return;
  T->ShowTexts();
  TableText->Text = T->RenderHtmlText();
}

void TPelWebRepPaneTableFrame::PrintHtml(std::vector<std::string>& Lines) {
  // Prints the HTML from the last Refresh; the table is not rendered again here.
  Lines.push_back(TableText->Text);
}

// The chart folder is resolved in the constructor, so a chart pane can be created only while a
// session is bound to the request.
TPelWebRepPaneChartFrame::TPelWebRepPaneChartFrame(TWebForm* AWindow, TPelRepElem* AElem,
                                                   std::uint64_t AImageNumber)
    : TPelWebRepPaneLayersFrame(AWindow, AElem),
      Chart(std::make_unique<TChart>()),
      ChartFolder(SessionFilesFolder("TMPCharts")),
      ImageNumber(AImageNumber) {}

// Defined here, where TChart is complete, so that the unique_ptr to the forward-declared type can
// be destroyed.
TPelWebRepPaneChartFrame::~TPelWebRepPaneChartFrame() = default;

namespace {
// The size the chart image is drawn at.
constexpr int kChartWidth = 686;
constexpr int kChartHeight = 387;
}  // namespace

void TPelWebRepPaneChartFrame::CreateControls() {
  TPelWebRepPaneLayersFrame::CreateControls();
  ChartRegion = ContentRegion->Add<TWebRegion>("ChartRegion");
  // The region and the image get the same size, and ChartRegionRender takes the chart's dimensions
  // from the image.
  ChartRegion->SetSize(kChartWidth, kChartHeight);
  ChartImage = ChartRegion->Add<TWebImageFile>("ChartImage");
  ChartImage->SetSize(kChartWidth, kChartHeight);
}

namespace {
// The table's texts are made for the page: in a Polish session their Polish letters are in the
// page's character set. The chart draws Windows-1250 text.
void RecodeChartTexts(TChart& Chart) {
  // Only a Polish session has its texts recoded; in any other language the texts are left as they
  // are.
  if (CurrentLangManager().Current() != "plk") return;
  auto R = [](std::string& S) { S = Iso88592ToCp1250(S); };
  for (std::string& L : Chart.Title.Text) R(L);
  for (TChartAxis* A : {&Chart.LeftAxis, &Chart.RightAxis, &Chart.TopAxis, &Chart.BottomAxis})
    R(A->Title.Caption);
  for (TChartAxis& A : Chart.CustomAxes) R(A.Title.Caption);
  for (TChartSeries& S : Chart.Series) {
    R(S.Title);
    for (TChartPoint& P : S.Points) R(P.Label);
  }
}
}  // namespace

void TPelWebRepPaneChartFrame::ChartRegionRender() {
  // The chart is filled anew from the element each time: the default look, then the table.
  *Chart = TChart();
  // Resetting the chart and then applying the defaults means no setting from an earlier render
  // carries over.
  ApplyChartDefaults(*Chart);
  Chart->Width = ChartImage->Width;
  Chart->Height = ChartImage->Height;
  // For an element that is not a chart, the image shows the default, empty chart.
  if (auto* C = As<TPelRepElemChart>(Elem)) {
    try {
      C->BuildChart(*Chart, false);
    } catch (const std::exception&) {
      // The chart shows what it holds.
      LogCaught(TLogLevel::Warning, "the chart cannot be built: " + C->GetCaption());
    }
    // Recoding runs after a failed build as well, so any partly built texts are converted too.
    RecodeChartTexts(*Chart);
  }
  // These settings come after BuildChart, so they override whatever the build or the defaults set.
  Chart->Gradient.Visible = false;
  Chart->BevelInner = TChartBevel::None;
  Chart->BevelOuter = TChartBevel::None;
  // Every render writes the same file again under the pane's fixed name.
  ChartImage->FileName = WriteChartImage();
  // With no element, the alt text is empty.
  ChartImage->AltText = HtmlEscape(Elem ? Elem->GetCaption() : std::string());
}

std::string TPelWebRepPaneChartFrame::ImageFile() const {
  // For example, folder ".../TMPCharts/abc" and number 7 give ".../TMPCharts/abc/Chart7.jpg".
  return ChartFolder + "/Chart" + std::to_string(ImageNumber) + ".jpg";
}

std::string TPelWebRepPaneChartFrame::WriteChartImage() {
  std::string File = ImageFile();
  std::error_code Ec;
  // A failure to create the folder goes into Ec and is not checked here. A folder that already
  // exists is not an error.
  fs::create_directories(ChartFolder, Ec);
  TChartDrawOptions O;
  // Numbers in the chart are formatted with the settings of the request's language.
  O.Numbers = CurrentLangManager().FormatSettings;
  SaveJpegFile(DrawChart(*Chart, Chart->Width, Chart->Height, O), kChartJpegQuality, File);
  return File;
}

void TPelWebRepPaneChartFrame::PrintHtml(std::vector<std::string>& Lines) {
  TWebSession* S = CurrentWebSession();
  // Nothing is printed without a session, or before the pane has rendered and written an image.
  if (!S || ChartImage->FileName.empty()) return;
  // The image under a name of its own: the print page may be passed on, the session not.
  Lines.push_back("<img src=\"" + HtmlEscape(S->PublishFile(ChartImage->FileName)) + "\">");
}

// --- elements and their panes ---

namespace {
// Shared by every session of the process, hence atomic. It starts at 1, so no two entries of the
// process get the same number.
std::atomic<std::uint64_t> NextElemNumber{1};
}  // namespace

TPelWebRepElem::TPelWebRepElem(TPelRepElem* AElem) : Elem(AElem), Number(NextElemNumber++) {}

TPelWebRepElem::~TPelWebRepElem() {
  // The pane goes before its image file is removed.
  FreePane();
  // The chart image goes with the entry, that is with the report: a pane freed when its
  // analysis is recalculated leaves the image's name to the pane that follows it.
  if (!ImageFile.empty()) {
    std::error_code Ec;
    fs::remove(ImageFile, Ec);
  }
}

void TPelWebRepElem::FreePane() {
  // Pane is cleared before the deletion, so the entry never points at a frame being destroyed. A
  // pane with no parent is only forgotten.
  if (!Pane) return;
  TPelWebRepPaneFrame* P = Pane;
  Pane = nullptr;
  if (P->Parent()) P->Parent()->Delete(P);
}

TPelWebRepPaneFrame* TPelWebRepElem::CreatePane(TWebForm& Window, TWebContainer& Region) {
  // The old pane is freed first, so an entry never has more than one pane.
  FreePane();
  // The name depends only on the entry's number, so a pane made again after a recalculation keeps
  // the same name.
  const std::string Name = "PelWebRepPane" + std::to_string(Number);
  // The classes are tried in this order and the first match decides. For any other element, Pane
  // stays null after the FreePane above.
  if (Elem->Is<TPelRepElemAnalysis>()) {
    Pane = Region.Add<TPelWebRepPaneAnalysisFrame>(Name, &Window, Elem);
  } else if (Elem->Is<TPelRepElemChart>()) {
    auto* Chart = Region.Add<TPelWebRepPaneChartFrame>(Name, &Window, Elem, Number);
    // The file name is kept on the entry, so the destructor can remove the image after the pane
    // itself is gone.
    ImageFile = Chart->ImageFile();
    Pane = Chart;
  } else if (Elem->Is<TPelRepElemTable>()) {
    Pane = Region.Add<TPelWebRepPaneTableFrame>(Name, &Window, Elem);
  }
  // At the top left of the region, in the page's flow.
  return Pane;
}

TPelWebRepElem* TPelWebRepElemList::Find(const TPelRepElem* Elem) const {
  // Entries are found by element pointer identity, with a linear scan.
  for (int I = 0; I < Count(); ++I)
    if (GetItem(I)->Elem == Elem) return GetItem(I);
  return nullptr;
}

TPelWebRepElem* TPelWebRepElemList::FindOrAdd(TPelRepElem* Elem) {
  if (TPelWebRepElem* E = Find(Elem)) return E;
  // The new entry is owned by the list.
  return Add(New<TPelWebRepElem>(Elem));
}

}  // namespace quin
