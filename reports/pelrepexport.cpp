/*
 * Writes a report's chosen elements into a workbook and packs a workbook into a zip archive.
 * ExportReportToExcel fills an intro sheet with the survey's header lines and the product's name
 * and company. It adds a contents sheet when asked, hands each element in order to
 * ExportElementToExcel and saves the workbook over a backed-up file. Charts become chart sheets
 * titled by their full caption, while every other element exports itself. PackWorkbook runs the
 * program FindZipProgram finds, checks the archive it makes and removes it on any failure.
 */
#include "reports/pelrepexport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "base/orvfiles.h"
#include "base/process.h"
#include "base/text.h"
#include "reports/orvexcel.h"
#include "reports/orvexportserie.h"
#include "reports/pelchart.h"
#include "reports/pelrep.h"
#include "reports/pelrepelem.h"
#include "reports/peltable.h"

namespace quin {

namespace fs = std::filesystem;

namespace {

// The bilingual literal goes through Cp1250 from UTF-8 before the language manager picks the
// current language's part.
std::string TranslatedText(std::string_view Utf8) {
  return CurrentLangManager().TranslateText(Cp1250(Utf8));
}

// Drops every trailing CR and LF, so "Survey\r\n" becomes "Survey", and a line of breaks only
// becomes empty.
std::string WithoutTrailingBreaks(std::string S) {
  while (!S.empty() && (S.back() == '\r' || S.back() == '\n')) S.pop_back();
  return S;
}

}  // namespace

// A chart answers with the table it draws, a table with itself, and any other element with null.
TPelRepElemTable* ExportedTable(TPelRepElem& Elem) {
  if (auto* C = As<TPelRepElemChart>(&Elem)) return C->GetTable();
  return As<TPelRepElemTable>(&Elem);
}

void ExportElementToExcel(TOrvExcel& Excel, TPelRepElem& Elem, TXlWorksheet* Contents, int Options,
                          int Index) {
  // The table's texts are made afresh from the program's own texts: those a page left behind
  // are in the page's character set.
  if (TPelRepElemTable* T = ExportedTable(Elem)) T->RefreshTexts();
  // A chart is filled afresh as for the pages (a template that cannot be read gives the
  // default look) and becomes a chart sheet.
  if (auto* C = As<TPelRepElemChart>(&Elem)) {
    TChart Chart = C->CreateChart(true);
    // A chart sheet stands on its own: the chart's full caption titles it.
    const std::string Caption = C->GetFullCaption();
    Chart.Title.Visible = true;
    Chart.Title.Text = {Caption};
    ExportChartSheet(Excel, Chart, C->GetIdentPath(false), Contents, Index, Caption);
    return;
  }
  Elem.ExportToExcel(Excel, Contents, Options, Index);
}

void ExportReportToExcel(const std::string& FileName, TPelRep& Report,
                         const std::vector<TPelRepElem*>& Elements,
                         const TPelExportProgress& Progress, bool SigMarkers, bool TOC,
                         const TPelExportProduct& Product) {
  TOrvExcel Excel(xlWorksheet);
  TXlWorksheet& Intro = *Excel.GetWorksheet(1);
  Excel.SetSheetName(Intro, "Intro");
  Excel.SetValue(Excel.GetCell(Intro, 1, 1), TranslatedText("<PLK>Wstęp<ENU>Introduction"));
  std::vector<std::string> Lines;
  if (Report.Survey) Report.Survey->GetReportHeaderLines(Lines);
  // R starts at 2 and is raised before each write, so header lines fill rows 3 down and R ends on
  // the last one (2 when there are none). With three lines they take rows 3 to 5, the product's
  // name row 7 and the company row 8.
  int R = 2;
  for (const std::string& L : Lines)
    Excel.SetValue(Excel.GetCell(Intro, 1, ++R), WithoutTrailingBreaks(L));
  Excel.SetAlignment(Excel.GetCell(Intro, 1, R), xlLeft, std::nullopt);
  Excel.SetValue(Excel.GetCell(Intro, 1, R + 2), Product.NameAndVersion);
  Excel.SetValue(Excel.GetCell(Intro, 1, R + 3), Product.Company);
  Excel.AutoFitColumn(Intro, 1);

  TXlWorksheet* Contents = nullptr;
  if (TOC) {
    Contents = &Excel.AddWorksheet("TOC");
    Excel.SetValue(Excel.GetCell(*Contents, 1, 1),
                   TranslatedText("<PLK>Spis treści<ENU>Table of contents"));
    Excel.Select(Excel.GetCell(*Contents, 1, 3));
    Excel.FreezePanes(*Contents);
  }
  for (int I = 0; I < int(Elements.size()); ++I) {
    TPelRepElem& E = *Elements[std::size_t(I)];
    if (Progress) Progress(E.GetFullCaption(), I + 1);
    ExportElementToExcel(Excel, E, Contents, SigMarkers ? 1 : 0, I);
  }
  if (Contents) {
    Excel.AutoFitColumn(*Contents, 1);
    Excel.AutoFitColumn(*Contents, 2);
  }
  BackupFile(FileName, false);
  Excel.SaveAs(FileName);
}

// Each name is tried across all PATH directories before the next, so "7zz" anywhere wins over
// "7z": with PATH "/a:/b", 7z in /a and 7zz in /b, the result is /b/7zz. Empty entries are
// skipped, and a match must be a regular, executable file. The result is empty when PATH is unset
// or nothing matches.
std::string FindZipProgram() {
  const char* Path = std::getenv("PATH");
  if (!Path) return {};
  for (const char* Name : {"7zz", "7z"}) {
    std::string_view Rest(Path);
    while (true) {
      const std::size_t Colon = Rest.find(':');
      const std::string_view Dir = Rest.substr(0, Colon);
      if (!Dir.empty()) {
        const fs::path P = fs::path(Dir) / Name;
        std::error_code Ec;
        if (fs::is_regular_file(P, Ec) && ::access(P.c_str(), X_OK) == 0) return P.string();
      }
      if (Colon == std::string_view::npos) break;
      Rest.remove_prefix(Colon + 1);
    }
  }
  return {};
}

// The archive is the workbook's stem plus ".zip" in the same folder, so /out/report.xlsx packs to
// /out/report.zip. An empty program or file name, or a quote in the name, gives empty at once, as
// do a failed removal of an old archive and a missing workbook.
std::string PackWorkbook(const std::string& Workbook, const std::string& Program,
                         std::chrono::milliseconds TimeLimit) {
  const fs::path Book(Workbook);
  const std::string Name = Book.filename().string();
  const std::string ArchiveName = Book.stem().string() + ".zip";
  if (Program.empty() || Name.empty() || Name.find('"') != std::string::npos) return {};
  const fs::path Archive = Book.parent_path() / ArchiveName;
  std::error_code Ec;
  fs::remove(Archive, Ec);
  if (Ec || !fs::is_regular_file(Book, Ec)) return {};
  const std::string Folder = Book.parent_path().string();
  // Quiet: no messages or progress on the server's own output. The names are the program's
  // arguments as they stand (no shell); they start with no "-", so none reads as a switch.
  const int Packed = RunProcessAndWait(
      Folder, {Program, "a", "-tzip", "-bso0", "-bsp0", "-y", ArchiveName, Name}, 0, TimeLimit);
  // The archive counts only if the program exits with 0, the file exists, it starts with the four
  // bytes of a zip header and the program's test of it also exits with 0. Otherwise the partial
  // archive is removed.
  bool Good = Packed == 0 && fs::is_regular_file(Archive, Ec);
  if (Good) {
    char Magic[4] = {};
    std::ifstream In(Archive, std::ios::binary);
    In.read(Magic, 4);
    Good = In.gcount() == 4 && std::string_view(Magic, 4) == std::string_view("PK\x03\x04", 4) &&
           RunProcessAndWait(Folder, {Program, "t", "-tzip", "-bso0", "-bsp0", ArchiveName}, 0,
                             TimeLimit) == 0;
  }
  if (!Good) {
    fs::remove(Archive, Ec);
    return {};
  }
  return Archive.string();
}

}  // namespace quin
