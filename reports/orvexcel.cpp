/*
 * Adapts the export's spreadsheet-style calls to the workbook model held in FWorkbook. The helpers
 * below turn integer enumeration codes into the model's typed enumerations, and any code outside
 * their lists raises EXlWorkbookError through UnknownConstant. Cell operations take an optional
 * range built by GetRange, and the setters do nothing when that range is empty, so callers can
 * pass ranges that fell outside the sheet. Single-attribute formatting goes through the private
 * Format template, which hands a change function to the sheet's FormatRange. SaveAs activates the
 * first sheet before it writes the file.
 */
#include "reports/orvexcel.h"

#include "base/format.h"
#include "base/text.h"
#include "platform/tabtext.h"
#include "platform/xlsxfile.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TOrvExcel, TObject)

namespace {

// Every rejected code ends here. The bilingual template gets What and the offending value as its
// two %s arguments. Because the function is noreturn, the converters below can end after their
// switch or loop without a return statement.
[[noreturn]] void UnknownConstant(std::string_view What, const std::string& Value) {
  throw EXlWorkbookError(
      Cp1250("<PLK>Niepoprawna wartość arkusza (%s): %s.<ENU>Invalid spreadsheet value (%s): "
             "%s."),
      {std::string(What), Value});
}

// Integer codes are turned into decimal text, so both overloads report through the same message.
[[noreturn]] void UnknownConstant(std::string_view What, int Value) {
  UnknownConstant(What, std::to_string(Value));
}

// xlCenter is shared with VerticalAlignment, so the same integer means centred in either
// direction. Any code not in the switch, including xlGeneral passed as a vertical code, falls
// through to the error.
TXlHAlign HorizontalAlignment(int Code) {
  switch (Code) {
    case xlLeft:
      return TXlHAlign::Left;
    case xlCenter:
      return TXlHAlign::Center;
    case xlRight:
      return TXlHAlign::Right;
    case xlGeneral:
      return TXlHAlign::General;
  }
  UnknownConstant("HorizontalAlignment", Code);
}

TXlVAlign VerticalAlignment(int Code) {
  switch (Code) {
    case xlTop:
      return TXlVAlign::Top;
    case xlCenter:
      return TXlVAlign::Center;
    case xlBottom:
      return TXlVAlign::Bottom;
  }
  UnknownConstant("VerticalAlignment", Code);
}

// A code is accepted only when it equals the integer value of one of the listed enumerators, so
// those enumerators' values are the accepted codes. An enumeration value that is left out of the
// list is rejected as well.
TXlLineStyle LineStyle(int Code) {
  for (TXlLineStyle S : {TXlLineStyle::Continuous, TXlLineStyle::Dash, TXlLineStyle::Dot,
                         TXlLineStyle::DashDot, TXlLineStyle::DashDotDot, TXlLineStyle::Double,
                         TXlLineStyle::SlantDashDot, TXlLineStyle::None})
    if (int(S) == Code) return S;
  UnknownConstant("LineStyle", Code);
}

// Works like LineStyle: only the integer values of the four listed weights are accepted.
TXlBorderWeight BorderWeight(int Code) {
  for (TXlBorderWeight W : {TXlBorderWeight::Hairline, TXlBorderWeight::Thin,
                            TXlBorderWeight::Medium, TXlBorderWeight::Thick})
    if (int(W) == Code) return W;
  UnknownConstant("Weight", Code);
}

}  // namespace

// An empty optional is treated like xlWorksheet, so the workbook starts with one worksheet. An
// unknown template throws from the constructor.
TOrvExcel::TOrvExcel(std::optional<int> Template) {
  if (!Template || *Template == xlWorksheet)
    FWorkbook.AddWorksheet();
  else if (*Template == xlChart)
    FWorkbook.AddChartSheet();
  else
    UnknownConstant("Template", *Template);
}

TXlWorksheet& TOrvExcel::AddWorksheet(std::string_view Name) {
  return FWorkbook.AddWorksheet(Name);
}

TXlChartSheet& TOrvExcel::AddChartSheet(std::string_view Name) {
  return FWorkbook.AddChartSheet(Name);
}

// Sheets are numbered from 1, so the sheet count is also the index of the last sheet. The
// dereference assumes at least one sheet, which the constructor adds.
TXlSheet& TOrvExcel::GetLastSheet() { return *FWorkbook.Sheet(FWorkbook.SheetCount()); }

// The null test covers an index Sheet does not hold. The kind check keeps a chart sheet from being
// cast to a worksheet.
TXlWorksheet* TOrvExcel::GetWorksheet(int Index) {
  TXlSheet* S = FWorkbook.Sheet(Index);
  return S && S->Kind() == TXlSheetKind::Worksheet ? static_cast<TXlWorksheet*>(S) : nullptr;
}

void TOrvExcel::SetSheetName(TXlSheet& Sheet, std::string_view Name) { Sheet.SetName(Name); }

TOrvExcelRange TOrvExcel::GetRange(TXlWorksheet& Sheet, int Col, int Row, int RowCount,
                                   int ColCount) const {
  // Only the top-left cell has to lie inside the sheet; the far edges are clamped below.
  if (!TXlWorksheet::InSheet(Row, Col) || RowCount < 1 || ColCount < 1) return std::nullopt;
  // The sum is computed in long long so a large count cannot overflow int. Example: Row 65000 with
  // RowCount 1000 gives min(65536, 65999) = 65536.
  const long long LastRow = std::min<long long>(XlMaxRows, (long long)Row + RowCount - 1);
  const long long LastCol = std::min<long long>(XlMaxCols, (long long)Col + ColCount - 1);
  return TXlSheetRange{&Sheet, {Row, Col, int(LastRow), int(LastCol)}};
}

void TOrvExcel::PlaceTabText(TXlWorksheet& Sheet, int Col, int Row, std::string_view Text,
                             const TFormatSettings& Settings) {
  quin::PlaceTabText(Sheet, Row, Col, Text, Settings);
}

template <class F>
void TOrvExcel::Format(const TOrvExcelRange& Range, F&& Change) {
  // This is the shared path of the single-attribute setters: the change runs only when the range
  // exists.
  if (Range) Range->Sheet->FormatRange(Range->Area, Change);
}

void TOrvExcel::SetAlignment(const TOrvExcelRange& Range, std::optional<int> Horizontal,
                             std::optional<int> Vertical) {
  if (!Range) return;
  // Plain values and flags: g++ 12 takes optionals of enumerations copied into a lambda for
  // maybe uninitialized.
  const bool SetH = Horizontal.has_value(), SetV = Vertical.has_value();
  // Both codes are converted before any cell changes, so an unknown code throws while the range is
  // still untouched. An unset direction keeps the cell's current value.
  const TXlHAlign H = SetH ? HorizontalAlignment(*Horizontal) : TXlHAlign{};
  const TXlVAlign V = SetV ? VerticalAlignment(*Vertical) : TXlVAlign{};
  Format(Range, [&](TXlCellFormat& X) {
    if (SetH) X.HAlign = H;
    if (SetV) X.VAlign = V;
  });
}

void TOrvExcel::SetBorder(const TOrvExcelRange& Range, int Index, int Style, int Weight,
                          TXlColor Color) {
  if (!Range) return;
  // Style and weight are converted before any cell changes, so an unknown one throws with the
  // cells unchanged. An unknown Index also throws only after the switch, with nothing changed.
  const TXlBorder B{LineStyle(Style), BorderWeight(Weight), Color};
  const TXlRange& A = Range->Area;
  TXlWorksheet& S = *Range->Sheet;
  // Set skips an empty part, which is what the inside borders produce for a single column or row.
  // For columns 3..3, the inside vertical part runs from 3 to 2 and is skipped.
  auto Set = [&](TXlRange Part, TXlBorder TXlCellFormat::*Side) {
    if (Part.Row1 <= Part.Row2 && Part.Col1 <= Part.Col2)
      S.FormatRange(Part, [&](TXlCellFormat& X) { X.*Side = B; });
  };
  switch (Index) {
    case xlEdgeLeft:
      return Set({A.Row1, A.Col1, A.Row2, A.Col1}, &TXlCellFormat::Left);
    case xlEdgeTop:
      return Set({A.Row1, A.Col1, A.Row1, A.Col2}, &TXlCellFormat::Top);
    case xlEdgeBottom:
      return Set({A.Row2, A.Col1, A.Row2, A.Col2}, &TXlCellFormat::Bottom);
    case xlEdgeRight:
      return Set({A.Row1, A.Col2, A.Row2, A.Col2}, &TXlCellFormat::Right);
    // Inside borders are drawn as the right or bottom side of every cell except those in the last
    // column or row, so the outer edges are not touched.
    case xlInsideVertical:
      return Set({A.Row1, A.Col1, A.Row2, A.Col2 - 1}, &TXlCellFormat::Right);
    case xlInsideHorizontal:
      return Set({A.Row1, A.Col1, A.Row2 - 1, A.Col2}, &TXlCellFormat::Bottom);
  }
  UnknownConstant("Borders", Index);
}

void TOrvExcel::SetInteriorColor(const TOrvExcelRange& Range, TXlColor Color) {
  Format(Range, [&](TXlCellFormat& X) { X.FillColor = Color; });
}

void TOrvExcel::SetFontColor(const TOrvExcelRange& Range, TXlColor Color) {
  Format(Range, [&](TXlCellFormat& X) { X.FontColor = Color; });
}

void TOrvExcel::SetBold(const TOrvExcelRange& Range, bool Bold) {
  Format(Range, [&](TXlCellFormat& X) { X.Bold = Bold; });
}

void TOrvExcel::SetFontSize(const TOrvExcelRange& Range, double Size) {
  if (!Range) return;
  // The range test above comes first, so a bad size on an empty range does not throw. The negated
  // test also rejects NaN, since every comparison with NaN is false.
  if (!(Size >= 1 && Size <= 409)) UnknownConstant("Font.Size", FormatPointDecimal("%g", {Size}));
  Format(Range, [&](TXlCellFormat& X) { X.FontSize = Size; });
}

void TOrvExcel::SetNumberFormat(const TOrvExcelRange& Range, std::string_view Mask) {
  // "General", as matched by SameText, is stored as the empty format. GetNumberFormat maps the
  // empty format back to "General".
  const std::string M = SameText(Mask, "General") ? "" : std::string(Mask);
  Format(Range, [&](TXlCellFormat& X) { X.NumberFormat = M; });
}

std::string TOrvExcel::GetNumberFormat(const TOrvExcelRange& Range) const {
  if (!Range) return "General";
  // Only the top-left cell is read, so a range with mixed formats reports its first cell's format.
  const std::string& M = Range->Sheet->CellFormat(Range->Area.Row1, Range->Area.Col1).NumberFormat;
  return M.empty() ? "General" : M;
}

void TOrvExcel::MergeCells(const TOrvExcelRange& Range) {
  // A single cell is never merged.
  if (Range && !Range->Area.IsSingleCell()) Range->Sheet->Merge(Range->Area);
}

void TOrvExcel::SetValue(const TOrvExcelRange& Range, std::string_view Text) {
  if (!Range) return;
  const TXlRange& A = Range->Area;
  // The same text is written into every cell of the area, row by row, with one SetText call per
  // cell.
  for (int Row = A.Row1; Row <= A.Row2; ++Row)
    for (int Col = A.Col1; Col <= A.Col2; ++Col) Range->Sheet->SetText(Row, Col, Text);
}

void TOrvExcel::SetNumber(const TOrvExcelRange& Range, double Value) {
  if (!Range) return;
  const TXlRange& A = Range->Area;
  for (int Row = A.Row1; Row <= A.Row2; ++Row)
    for (int Col = A.Col1; Col <= A.Col2; ++Col) Range->Sheet->SetNumber(Row, Col, Value);
}

void TOrvExcel::Select(const TOrvExcelRange& Range) {
  if (Range) Range->Sheet->Select(Range->Area);
}

void TOrvExcel::FreezePanes(TXlWorksheet& Sheet) {
  // The freeze uses the selection's top-left cell, so Select must be called first for the freeze
  // to land on the intended cell.
  Sheet.FreezeAt(Sheet.Selection().Row1, Sheet.Selection().Col1);
}

void TOrvExcel::AddName(const TOrvExcelRange& Range, std::string_view Name) {
  if (Range) FWorkbook.DefineName(Name, *Range->Sheet, Range->Area);
}

void TOrvExcel::AddHyperlink(const TOrvExcelRange& Anchor, std::string_view Address,
                             std::string_view SubAddress, std::string_view ScreenTip,
                             std::string_view TextToDisplay) {
  if (Anchor)
    Anchor->Sheet->AddHyperlink(Anchor->Area.Row1, Anchor->Area.Col1, Address, SubAddress,
                                ScreenTip, TextToDisplay);
}

void TOrvExcel::AutoFitColumn(TXlWorksheet& Sheet, int Col,
                              const std::function<bool(int Row)>& Counts) {
  Sheet.AutoFitColumn(Col, Counts);
}

void TOrvExcel::SaveAs(const std::string& FileName) {
  // Activating sheet 1 makes the first sheet the one shown when the file is opened, whichever
  // sheet was added last.
  FWorkbook.Activate(1);
  SaveWorkbookAsXlsx(FWorkbook, FileName);
}

void ListSheetInContents(TOrvExcel& Excel, TXlWorksheet* Contents, int Index,
                         const std::string& SheetName, const std::string& Caption, bool Link) {
  if (!Contents) return;
  // Row Index + 3 leaves the first two rows of the contents sheet free; Index 0 lands in row 3.
  // With Link set, the caption becomes a link within the workbook, with a single space as both
  // address and screen tip.
  const TOrvExcelRange Cell = Excel.GetCell(*Contents, 1, Index + 3);
  if (Link)
    Excel.AddHyperlink(Cell, " ", SheetName, " ", Caption);
  else
    Excel.SetValue(Cell, Caption);
  Excel.SetValue(Excel.GetCell(*Contents, 2, Index + 3), SheetName);
}

}  // namespace quin
