// The table's outputs: the sheet coordinates, the HTML table of the report pages and the
// tab-separated text form (workbook export, the analysis's text, the command-line tool).
#include <cassert>

#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstrings.h"
#include "base/text.h"
#include "platform/html.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"

namespace quin {

namespace {

// Spreadsheet column letters: 1 "A" .. 26 "Z", 27 "AA" ...
std::string ColumnLetters(int N) {
  std::string S;
  while (N > 0) {
    --N;
    S.insert(S.begin(), static_cast<char>('A' + N % 26));
    N /= 26;
  }
  return S;
}

std::string Trimmed(const std::string& S) { return TrimChar(S, ' '); }

}  // namespace

std::string PelColumnLetters(int N) { return ColumnLetters(N); }

std::string TPelRepElemTable::TextLanguages() const {
  const TOrvLangManager* S = SurveyLangManager(Survey);
  return CurrentLangManager().Current() + "/" + (S ? S->Current() : std::string());
}

void TPelRepElemTable::RefreshTexts() {
  FFreshTexts.clear();
  if (!Calculated) return;
  ++TextPasses;
  ClearHeaderTexts();
  BuildRowHeaders(false);
  BuildColHeaders(false);
  FillCoordinates();
  FormatCellTexts();
  ApplySort();
}

void TPelRepElemTable::ShowTexts() {
  // The calculation built the headers, formatted the cells and sorted as RefreshTexts does,
  // with the same texts while the languages stay.
  if (Calculated && !FFreshTexts.empty() && FFreshTexts == TextLanguages()) {
    FFreshTexts.clear();
    FillCoordinates();
    return;
  }
  RefreshTexts();
}

void TPelRepElemTable::FillCoordinates() {
  for (int R = 1; R < RowCount; ++R) SetTextAt(0, R, IntToStr(R));
  for (int C = 1; C < ColCount; ++C) SetTextAt(C, 0, ColumnLetters(C));
}

// ---- HTML

void TPelRepElemTable::WriteHtml(std::string& Out, std::vector<size_t>* Ends) const {
  using namespace std::string_view_literals;
  const TPelParStats* Stats = StatsPar();
  const bool Images = Stats && (Stats->SigPct || Stats->SigMeans);
  const int Cols = VisibleColCount(), Rows = VisibleRowCount();
  const TCellTextRules TextRules = CellTextRules();
  const TVisibleMerges Merges = VisibleMerges();
  // The lines are written straight into Out; each tag line ends with its last tag and the line
  // break, appended together.
  auto EndLine = [&](std::string_view LastTagAndBreak) {
    Out += LastTagAndBreak;
    if (Ends) Ends->push_back(Out.size() - 2);
  };
  // A cell's opening tag up to its spans, by its base class, background (none, the
  // coordinates', shaded) and alignment, and (Whole) the same tag closed and followed by the
  // blank that starts every text, for a cell without spans or style: made once for each kind
  // of cell the table has.
  enum { kPlainBg, kCoordinateBg, kShadedBg };
  std::string Openings[2][3][3][2];
  auto Opening = [&](bool Base, int Bg, TPelCellAlign Align, bool Whole) -> const std::string& {
    std::string& O = Openings[Base][Bg][static_cast<int>(Align)][Whole];
    if (O.empty()) {
      O = "<td nowrap";
      if (Base) O += " class=base";
      if (Bg != kPlainBg) O += FormatHtmlBgColor(Bg == kCoordinateBg ? 0xEEEEEE : 0xF8F8F8);
      if (Align == TPelCellAlign::Right) O += FormatHtmlAlign(1);
      if (Align == TPelCellAlign::Center) O += FormatHtmlAlign(2);
      if (Whole) O += ">&nbsp;"sv;
    }
    return O;
  };
  Out += "<table class=main border=0 cellspacing=0 cellpadding=2"sv;
  Out += FormatHtmlBgColor(clWindow);
  EndLine(">\r\n"sv);
  for (int J = 0; J < Rows; ++J) {
    const int R = GridRow(J);
    EndLine("<tr>\r\n"sv);
    for (int I = 0; I < Cols; ++I) {
      if (Merges.Covered(I, J)) continue;
      const int C = GridCol(I);
      const TOrvObject* Obj = ObjectAt(C, R);
      const TPelRes* Cell = As<TPelRes>(Obj);
      const bool Coordinate = I == 0 || J == 0;
      const int Bg = Coordinate                            ? kCoordinateBg
                     : CellBgColor(I, J, Cell) != clWindow ? kShadedBg
                                                           : kPlainBg;
      const bool Base = Cell && Cell->BaseKind != 0;
      const TPelCellAlign Align = CellAlignment(I, J, Cell);
      int ColSpan = 1, RowSpan = 1;
      while (Merges.Right(I + ColSpan - 1, J)) ++ColSpan;
      while (Merges.Down(I, J + RowSpan - 1)) ++RowSpan;
      // A result cell is no header element: only its place can give it a style.
      const int Style = CellFontStyle(Cell ? nullptr : Obj, C, R);
      assert(Style == CellFontStyle(Obj, C, R));
      if (ColSpan == 1 && RowSpan == 1 && !Style) {
        Out += Opening(Base, Bg, Align, /*Whole=*/true);
      } else {
        Out += Opening(Base, Bg, Align, /*Whole=*/false);
        if (ColSpan > 1) Out += FormatHtmlColSpan(ColSpan);
        if (RowSpan > 1) Out += FormatHtmlRowSpan(RowSpan);
        Out += '>';
        if (Style) Out += FormatHtmlOpenStyleTags(Style);
        Out += "&nbsp;"sv;
      }
      // The text trimmed of its spaces, so without the room for marks that follows it.
      bool MarkRoom = false;
      std::string_view Text = InGrid(C, R)
                                  ? UncoveredCellTextView(I, J, C, R, Cell, TextRules, MarkRoom)
                                  : std::string_view();
      Text = Text.substr(std::min(Text.find_first_not_of(' '), Text.size()));
      Text = Text.substr(0, Text.find_last_not_of(' ') + 1);
      AppendHtmlEscaped(Out, Text);
      if (Cell && Images) {
        if (Cell->BaseKind == 0 && Cell->SigMark == -1)
          Out += "&nbsp;<img src=\"/Files/Quin/DownRed.gif\" align=\"middle\">"sv;
        else if (Cell->BaseKind == 0 && Cell->SigMark == 1)
          Out += "&nbsp;<img src=\"/Files/Quin/UpGreen.gif\" align=\"middle\">"sv;
        else
          Out += "&nbsp;<img src=\"/Files/Quin/SpaceUpDown.gif\">"sv;
      }
      if (Coordinate) Out += "&nbsp;"sv;
      if (Style) Out += FormatHtmlCloseStyleTags(Style);
      EndLine("</td>\r\n"sv);
    }
    EndLine("</tr>\r\n"sv);
  }
  EndLine("</table>\r\n"sv);
}

void TPelRepElemTable::RenderHtml(std::vector<std::string>& Lines) const {
  Lines.clear();
  std::string Text;
  std::vector<size_t> Ends;
  WriteHtml(Text, &Ends);
  Lines.reserve(Ends.size());
  size_t Begin = 0;
  for (const size_t End : Ends) {
    Lines.emplace_back(Text, Begin, End - Begin);
    Begin = End + 2;
  }
}

std::string TPelRepElemTable::RenderHtmlText() const {
  std::string Text;
  // About 60 bytes a cell; the text grows beyond that on its own.
  Text.reserve(static_cast<size_t>(VisibleRowCount()) * static_cast<size_t>(VisibleColCount() + 1) *
               60);
  WriteHtml(Text, nullptr);
  return Text;
}

// ---- Text form

void TPelRepElemTable::AppendText(std::vector<std::string>& Lines, int Options) {
  AppendTextLines(Lines, Options != 0, 0);
}

void TPelRepElemTable::AppendTextLines(std::vector<std::string>& Lines, bool WithMarks,
                                       int Options) {
  const TPelTableRegion Whole{FirstDataCol, FirstDataRow, VisibleColCount() - 1,
                              VisibleRowCount() - 1};
  CopyTableAsText(Lines, Whole, Options, false, WithMarks ? 63 : 31);
}

void TPelRepElemTable::CopyTableAsText(std::vector<std::string>& Lines,
                                       const TPelTableRegion& Region, int Options,
                                       bool AllDescriptions, int Flags) {
  const TPelParStats* Stats = StatsPar();
  const TCellTextRules TextRules = CellTextRules();
  const bool Headers = Flags & kPelTextHeaders;
  std::string Text;
  if (Headers) {
    Text += GetFullCaption() + "\r\n\r\n";
    for (int J = 1; J < FirstDataRow; ++J) {
      Text += std::string(static_cast<size_t>(std::max(FirstDataCol - 1, 0)), '\t');
      for (int I = Region.Left; I <= Region.Right; ++I) {
        std::string T = CellText(I, J, TextRules);
        for (int K = I - 1; I == Region.Left && Trimmed(T).empty() && K >= 1; --K)
          T = CellText(K, J, TextRules);
        if (I > Region.Left) Text += '\t';
        Text += Trimmed(T);
      }
      Text += "\r\n";
    }
  }
  for (int J = Region.Top; J <= Region.Bottom; ++J) {
    if (J == Region.Bottom && !As<TPelRes>(GetCellObject(Region.Left, J))) break;
    if (Headers)
      for (int D = 1; D < FirstDataCol; ++D) {
        std::string T = CellText(D, J, TextRules);
        const int Level = RowLevelOfCol(D);
        TPelPar* Par =
            Level >= 0 && Level < RowParams->Count() ? RowParams->GetItem(Level) : nullptr;
        const bool Groups =
            Par && Par->GetGroupCount2D(/*Selectable=*/true, /*Means=*/false, UsesDays()) >= 1;
        // The first line of a region below the top of the data: the label of its span, and
        // the group title above it.
        if (J == Region.Top && J > FirstDataRow && (Trimmed(T).empty() || Groups)) {
          for (int K = J - 1; K >= FirstDataRow; --K) {
            const std::string Above = CellText(D, K, TextRules);
            if (Trimmed(Above).empty()) continue;
            const int C = GridCol(D), R = GridRow(K);
            if (Groups && ElemAt(C, R)) {
              Text += Trimmed(Par->GetGroupLabel2D(HeaderPosAt(C, R), /*Selectable=*/true,
                                                   /*Means=*/false, UsesDays(),
                                                   /*LabelSwitch=*/false, /*ShowCodes=*/false));
              Text += "\r\n" + std::string(static_cast<size_t>(D - 1), '\t');
            }
            if (Trimmed(T).empty()) T = Above;
            break;
          }
        }
        Text += Trimmed(T) + "\t";
      }
    for (int I = Region.Left; I <= Region.Right; ++I) {
      if (I > Region.Left) Text += '\t';
      const std::string T = CellText(I, J, TextRules);
      if (Trimmed(T).empty()) continue;
      TPelRes* Cell = As<TPelRes>(GetCellObject(I, J));
      if (!Cell) {
        Text += Trimmed(T);
        continue;
      }
      std::string V;
      Cell->FormatValueText(Options, Flags & kPelTextRaw, GetCellValue(I, J),
                            Flags & kPelTextPctSign, V);
      Text += V;
      if ((Flags & kPelTextMarkers) && Stats) {
        if (Stats->RecsetDiff && Cell->UsesOtherRecset())
          Text += " *";
        else if ((Stats->SigPct || Stats->SigMeans) && Cell->SigMark == 1)
          Text += " +";
        else if ((Stats->SigPct || Stats->SigMeans) && Cell->SigMark == -1)
          Text += " -";
      }
    }
    Text += "\r\n";
  }
  if (Flags & (kPelTextComments | kPelTextNotes))
    Text = RemoveTrailingText(Text, "\r\n") + "\r\n\r\n";
  if ((Flags & kPelTextNotes) && !Notes.empty())
    Text += TranslateLiteral("<PLK>Notatki<ENU>Notes") + "\r\n" +
            RemoveTrailingText(Notes, "\r\n") + "\r\n\r\n";
  if (Flags & kPelTextComments) {
    // The text form is plain text: its comments too, whatever Options asks of the values.
    const std::string D = AllDescriptions ? GetDescription(0) : GetOwnDescription(0);
    if (!D.empty())
      Text += TranslateLiteral("<PLK>Uwagi<ENU>Comments") + "\r\n" + RemoveTrailingText(D, "\r\n") +
              "\r\n\r\n";
  }
  Lines.push_back(std::move(Text));
}

}  // namespace quin
