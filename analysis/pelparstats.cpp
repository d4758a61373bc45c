/*
 * Holds a statistics parameter: a list of statistics taken from the survey's catalogue, plus
 * display, missing-data and significance-test settings. The constructor seeds the settings from
 * the global settings and the survey info. ReadBody resets every field and then consumes keys one
 * at a time, and WriteBody emits them again in a form ReadBody accepts. The remaining methods turn
 * the list into result elements, dimensions, labels and an info text, with each statistic
 * addressed by its index in the list.
 */
#include "analysis/pelparstats.h"

#include <cmath>

#include "analysis/pelglobals.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstrings.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/merenviron.h"
#include "surveykit/mermessages.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelParStats, TPelPar)

namespace {

// Survey files of version 6 and later carry the hiding of rows and columns.
bool CarriesHideSetting(const TPelSurvey* Survey) { return Survey && Survey->IsVersion6File; }

// Returns null when there is no survey or the survey has no Info, so every caller checks the
// result before use.
TGimStatList* Catalogue(TPelSurvey* Survey) {
  return Survey && Survey->Info ? &Survey->Info->StatCatalogue : nullptr;
}

}  // namespace

// Only the references are copied. The self-assignment check matters because Clear runs first and
// would otherwise empty the source before it is read.
TPelStatRefs& TPelStatRefs::operator=(const TPelStatRefs& Source) {
  if (&Source == this) return *this;
  Clear();
  for (int I = 0; I < Source.Count(); ++I) Add(Source.Items(I));
  return *this;
}

// The missing-data and hide settings come from the survey only when it has Info, and the hide
// setting only for files that carry it; otherwise the members keep their own initial values.
TPelParStats::TPelParStats(TPelSurvey* ASurvey) : TPelPar(ASurvey) {
  const TPelGlobalSettings& G = PelGlobalSettings();
  SigLevel = G.SigLevel;
  DecPlacesPct = G.DecPlacesPct;
  DecPlacesMeans = G.DecPlacesMeans;
  if (ASurvey && ASurvey->Info) {
    ExcludeSysMis = ASurvey->Info->ExcludeSysMis;
    if (CarriesHideSetting(ASurvey)) HideRowsCols = ASurvey->Info->HideRowsCols;
  }
}

// Every field is copied first, then the hide setting is dropped when this object's survey cannot
// store it, so a later write never emits it.
TPelParStats::TPelParStats(const TPelParStats& Source) : TPelPar(Source) {
  *this = Source;
  if (!CarriesHideSetting(Survey)) HideRowsCols = 0;
}

std::string TPelParStats::GetDefaultName() const {
  return TranslateLiteral("<PLK>Statystyki<ENU>Statistics");
}

// Each class is looked up in the catalogue, and classes with no matching statistic are skipped
// without a message; with no catalogue nothing is added.
void TPelParStats::AddStats(const std::vector<const ClassInfo*>& StatClasses) {
  TGimStatList* All = Catalogue(Survey);
  if (!All) return;
  for (const ClassInfo* C : StatClasses)
    if (TGimStat* S = All->FindByClass(*C)) Stats.Add(S);
}

// A non-negative Index tests only that statistic, and gives false when it does not exist. A
// negative Index asks whether any statistic matches: with Index -1 and Value false, the result is
// true as soon as one statistic's summary does not depend on Axis.
bool TPelParStats::HasSummaryStat(int Axis, bool Value, int Index) const {
  if (Index >= 0) return Stat(Index) && Stat(Index)->SummaryDependsOnAxis(Axis) == Value;
  for (int I = 0; I < Stats.Count(); ++I)
    if (Stats.GetItem(I)->SummaryDependsOnAxis(Axis) == Value) return true;
  return false;
}

// Columns are axis 1 and rows are axis 0, the same numbering Label and GetLabelAt2D use.
bool TPelParStats::HasColSummaryStat(bool Value, int Index) const {
  return HasSummaryStat(1, Value, Index);
}

bool TPelParStats::HasRowSummaryStat(bool Value, int Index) const {
  return HasSummaryStat(0, Value, Index);
}

// Three-state setting: 2 defers to the global setting, 1 means on and 0 means off.
bool TPelParStats::ShowsCodesForMeans() const {
  return ShowCodesForMeans == 2 ? PelGlobalSettings().ShowCodesForMeans : ShowCodesForMeans == 1;
}

bool TPelParStats::ShowsPctSign() const {
  return ShowPctSign == 2 ? PelGlobalSettings().ShowPctSign : ShowPctSign == 1;
}

// Fields are reset before reading so that keys missing from the file get these values rather than
// whatever the object held before. ShowCodesForMeans defaults to 1 here, and the statistic list
// starts empty.
void TPelParStats::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  ShowPctSign = 0;
  ShowCodesForMeans = 1;
  HideRowsCols = 0;
  ExcludeSysMis = false;
  Stats.Clear();
  // The value is read as an integer within [0, Max] and only then narrowed. The field is written
  // only when the key was read in range, so narrowing cannot wrap.
  auto Byte = [&](TRixScanner& S, const char* Key, uint8_t& Field, int Max) {
    int32_t V = Field;
    if (!ReadIntegerInRange(S, Key, V, 0, Max)) return false;
    Field = static_cast<uint8_t>(V);
    return true;
  };
  // The callback returns true when it has consumed the current key, and the keys are tried in this
  // order.
  ReadKeysToEnd(Scanner, [&](TRixScanner& S) {
    for (auto [Key, Field] : {std::pair{"excludeSysMis", &ExcludeSysMis},
                              {"colMargins", &ColMargins},
                              {"rowMargins", &RowMargins},
                              {"recsetDiff", &RecsetDiff},
                              {"sigMeans", &SigMeans},
                              {"sigMeansDir", &SigMeansDir},
                              {"sigMeansNOn", &SigMeansNOn},
                              {"sigPct", &SigPct}})
      if (RixKeyTaken(S, S.ReadBoolean(Key, *Field))) return true;
    // The decimal places are limited to 0–15, and the three-state byte fields to 0–2.
    if (Byte(S, "showPctSign", ShowPctSign, 2) ||
        Byte(S, "showCodesForMeans", ShowCodesForMeans, 2) ||
        Byte(S, "sigMeansDim", SigMeansDim, 1) || Byte(S, "hideRowsCols", HideRowsCols, 2) ||
        RixKeyTaken(S, S.ReadInteger("sigMeansNPos", SigMeansNPos)) ||
        ReadIntegerInRange(S, "decPlacesPct", DecPlacesPct, 0, 15) ||
        ReadIntegerInRange(S, "decPlacesMeans", DecPlacesMeans, 0, 15))
      return true;
    std::unique_ptr<TRixTextList> IDs;
    // IDs are resolved against the catalogue of the survey passed in, not this object's own
    // survey. Unknown IDs are reported at their own token and skipped, and the key still counts as
    // consumed.
    if (S.ReadIdentifierList("list", IDs)) {
      for (int I = 0; IDs && I < IDs->Count(); ++I) {
        const std::string ID = IDs->GetItem(I)->Text();
        TGimStatList* All = Catalogue(ASurvey);
        if (TGimStat* Found = All ? All->FindByID(ID) : nullptr)
          Stats.Add(Found);
        else
          S.AddMsgArgsAt(TMerRepInfo_StatisticNotFound, IDs->GetItem(I)->Token()->StartPos, {ID});
      }
      return true;
    }
    // The position is taken before reading so that an error points at the value of this key.
    const TOrvTextPos At = S.Token->StartPos;
    double Level = SigLevel;
    // When the key is not sigLevel, the result comes from RixKeyTaken with false, as it does for
    // the other keys tried so far.
    if (!S.ReadDoubleBin("sigLevel", Level)) return RixKeyTaken(S, false);
    // A non-finite value is reported and leaves SigLevel unchanged. A finite one is clamped, so
    // 1.5 becomes 1.0 and -0.2 becomes 0.
    if (std::isfinite(Level))
      SigLevel = std::clamp(Level, 0.0, 1.0);
    else
      S.AddMsgAt(TRixMsgError_BinDataExpected, At);
    return true;
  });
}

// The three leading booleans are written only when true, since ReadBody resets them to false.
// Every other setting is always written.
void TPelParStats::WriteBody(TStream& Stream, int& Indent) const {
  TPelPar::WriteBody(Stream, Indent);
  std::string IDs;
  // IDs are joined with ", ", so statistics a and b give "a, b".
  for (int I = 0; I < Stats.Count(); ++I) IDs += (I > 0 ? ", " : "") + Stats.GetItem(I)->ID();
  // An empty list has no text the reader takes: the key is left out, as it is when no
  // statistic was ever chosen.
  if (!IDs.empty()) WriteKeyValue(Stream, Indent, "list", "", IDs);
  if (ExcludeSysMis) WriteKeyBoolean(Stream, Indent, "excludeSysMis", "", true);
  if (ColMargins) WriteKeyBoolean(Stream, Indent, "colMargins", "", true);
  if (RowMargins) WriteKeyBoolean(Stream, Indent, "rowMargins", "", true);
  WriteKeyInteger(Stream, Indent, "showPctSign", "", ShowPctSign);
  WriteKeyInteger(Stream, Indent, "showCodesForMeans", "", ShowCodesForMeans);
  WriteKeyDoubleBin(Stream, Indent, "sigLevel", "", SigLevel);
  WriteKeyBoolean(Stream, Indent, "recsetDiff", "", RecsetDiff);
  WriteKeyBoolean(Stream, Indent, "sigMeans", "", SigMeans);
  WriteKeyInteger(Stream, Indent, "sigMeansDim", "", SigMeansDim);
  WriteKeyBoolean(Stream, Indent, "sigMeansDir", "", SigMeansDir);
  WriteKeyBoolean(Stream, Indent, "sigMeansNOn", "", SigMeansNOn);
  WriteKeyInteger(Stream, Indent, "sigMeansNPos", "", SigMeansNPos);
  WriteKeyBoolean(Stream, Indent, "sigPct", "", SigPct);
  WriteKeyInteger(Stream, Indent, "decPlacesPct", "", DecPlacesPct);
  WriteKeyInteger(Stream, Indent, "decPlacesMeans", "", DecPlacesMeans);
  // Written only when nonzero, and masked to its low 7 bits.
  if (HideRowsCols != 0) WriteKeyInteger(Stream, Indent, "hideRowsCols", "", HideRowsCols & 0x7F);
}

// Mode 1 marks differences with images, any other mode with quoted signs. A fixed element number
// takes precedence over the next/previous direction, and SigMeansDim 1 means columns while
// anything else means rows.
std::string TPelParStats::SigText(int Mode, const char* Plk, const char* Enu) const {
  const TOrvLangManager& L = CurrentLangManager();
  const std::string Down =
      Mode == 1 ? "<img src=\"/Files/Quin/DownRed.gif\">" : std::string("\"-\"");
  const std::string Up = Mode == 1 ? "<img src=\"/Files/Quin/UpGreen.gif\">" : std::string("\"+\"");
  std::string T = L.Translate(Cp1250(std::string("<PLK>") + Plk + Down + " oraz " + Up + "<ENU>" +
                                     Enu + Down + " and " + Up));
  T += "\r\n";
  T += SigMeansDim == 1
           ? TranslateLiteral(
                 "<PLK>Różnice obliczane w kolumnach<ENU>Differences calculated in columns")
           : TranslateLiteral(
                 "<PLK>Różnice obliczane w wierszach<ENU>Differences calculated in rows");
  T += " ";
  if (SigMeansNOn)
    T += Format(TranslateLiteral("<PLK>do elementu o numerze %d<ENU>to the element numbered %d"),
                {SigMeansNPos}, L.FormatSettings);
  else if (SigMeansDir)
    T += TranslateLiteral("<PLK>do następnego elementu<ENU>to the next element");
  else
    T += TranslateLiteral("<PLK>do poprzedniego elementu<ENU>to the previous element");
  T += "\r\n";
  T += Format(TranslateLiteral("<PLK>Poziom istotności: %g<ENU>Significance level: %g"), {SigLevel},
              L.FormatSettings);
  return T;
}

// The lines are joined with CRLF: the selected statistic when Index names one, an optional
// weighting warning, the missing-data line, which is always present, and one line for each enabled
// significance test.
std::string TPelParStats::GetItemInfoText(int Mode, int Index) const {
  const TOrvLangManager& L = CurrentLangManager();
  auto Text = [Mode](const std::string& S) { return InfoTextFor(Mode, S); };
  std::vector<std::string> Lines;
  if (const TGimStat* S = Stat(Index))
    Lines.push_back(TranslateLiteral("<PLK>Wybrana statystyka<ENU>Selected statistic") + ": " +
                    Text(S->DisplayShortName()) + " - " + Text(S->Name()));
  // The warning needs RecsetDiff, a Mode other than 1, more than one record set, a basis record
  // set, and at least one owner item that uses another record set; the search stops at the first
  // such item.
  TMerRecset* Basis = Owner && Owner->BasedOn ? Owner->BasedOn->Recset : nullptr;
  if (RecsetDiff && Mode != 1 && Survey && Survey->RecsetCount() > 1 && Basis) {
    bool Other = false;
    for (int I = 0; I < Owner->Count() && !Other; ++I)
      Other = Owner->GetItem(I)->UsesOtherRecset(Basis);
    if (Other) {
      const std::string Name = "\"" + Basis->GetName() + "\"";
      Lines.push_back(L.Translate(
          Cp1250("<PLK>* Wyniki ważone są do zbioru ") + Name +
          Cp1250(" - należy zachować ostrożność przy interpretacji wyników<ENU>* The results are "
                 "weighted to the ") +
          Name + " record set - please be careful when interpreting these results"));
    }
  }
  Lines.push_back(
      ExcludeSysMis
          ? TranslateLiteral(
                "<PLK>Braki danych wyłączone z analizy<ENU>Missing data excluded from analysis")
          : TranslateLiteral(
                "<PLK>Braki danych włączone do analizy<ENU>Missing data included in analysis"));
  if (SigMeans)
    Lines.push_back(SigText(Mode, "Istotne różnice między średnimi zaznaczone są za pomocą ",
                            "Significant differences between means are marked with "));
  if (SigPct)
    Lines.push_back(SigText(Mode, "Istotne różnice między frakcjami zaznaczone są za pomocą ",
                            "Significant differences between fractions are marked with "));
  std::string R;
  for (size_t I = 0; I < Lines.size(); ++I) R += (I > 0 ? "\r\n" : "") + Lines[I];
  return R;
}

// Each catalogue statistic is kept with a one-in-three chance. If none is kept, a single random
// one is added so the list is empty only when the catalogue is.
void TPelParStats::Randomize(TOrvRandGen& Gen) {
  Stats.Clear();
  if (TGimStatList* All = Catalogue(Survey)) {
    for (int I = 0; I < All->Count(); ++I)
      if (Gen.RandomInt(3) == 0) Stats.Add(All->GetItem(I));
    if (Stats.Empty() && All->Count() > 0) Stats.Add(All->GetItem(Gen.RandomInt(All->Count())));
  }
  for (bool* B :
       {&ExcludeSysMis, &ColMargins, &RowMargins, &RecsetDiff, &SigMeans, &SigMeansDir, &SigPct})
    *B = Gen.RandomInt(2) == 0;
  // The byte settings are drawn within the ranges ReadBody accepts: SigMeansDim 0–1, and the
  // three-state fields and HideRowsCols 0–2.
  SigMeansDim = static_cast<uint8_t>(Gen.RandomInt(2));
  SigMeansNOn = Gen.RandomInt(5) == 0;
  SigMeansNPos = Gen.RandomInt(5);
  ShowPctSign = static_cast<uint8_t>(Gen.RandomInt(3));
  ShowCodesForMeans = static_cast<uint8_t>(Gen.RandomInt(3));
  const double Levels[] = {0, 0.1, 0.05, 0.01};
  SigLevel = Levels[Gen.RandomInt(4)];
  DecPlacesPct = Gen.RandomInt(4);
  DecPlacesMeans = Gen.RandomInt(4);
  HideRowsCols = static_cast<uint8_t>(Gen.RandomInt(3));
}

// Only Pos.X is used. The result is null when no statistic sits at that index.
TPelResElem* TPelParStats::CreateResElemAt(TPelPos Pos, bool Selectable, bool Means, bool Detail) {
  TGimStat* S = Stat(Pos.X);
  return S ? new TPelResStat(Survey, S, Pos.X, this) : nullptr;
}

// One column per statistic and a single row, or empty dimensions when the list is empty.
TPelDims TPelParStats::GetDims(bool Selectable, bool Means, bool Detail) {
  return Stats.Empty() ? TPelDims{} : TPelDims{Stats.Count(), 1};
}

// An invalid index gives an empty label. The " (N = )" suffix is added only when LabelSwitch is
// set and the statistic depends on Axis.
std::string TPelParStats::Label(int Index, bool LabelSwitch, int Axis) const {
  const TGimStat* S = Stat(Index);
  if (!S) return {};
  std::string T = S->DisplayShortName();
  if (LabelSwitch && S->DependsOnAxis(Axis)) T += " (N = )";
  return T;
}

std::string TPelParStats::GetLabelAt(TPelPos Pos, bool Selectable, bool Means, bool Detail,
                                     bool LabelSwitch, bool ShowCodes) {
  return Label(Pos.X, LabelSwitch, 0);
}

std::string TPelParStats::GetLabel(int Index) { return Label(Index, false, 0); }

// Uses Pos.Y and axis 1, where GetLabelAt uses Pos.X and axis 0.
std::string TPelParStats::GetLabelAt2D(TPelPos Pos, bool Selectable, bool Means, bool Detail,
                                       bool LabelSwitch, bool ShowCodes) {
  return Label(Pos.Y, LabelSwitch, 1);
}

}  // namespace quin
