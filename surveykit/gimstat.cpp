/*
 * Defines the statistic kinds that table cells can show and how their values become text. The
 * class hierarchy is registered with the class model. A catalogue of twenty concrete kinds is
 * built once on first use; each entry holds its IDs, bilingual labels, mirror kind and axis mask.
 * An instance gets its class-level answers through Kind(), which walks up its class chain to the
 * nearest catalogued class. Formatting first catches the sentinel values, then lets AdjustValue
 * scale the number, then applies the family's NumberFormat; media kinds take all of this from
 * their attached Indicator. TGimStatList searches kinds by exact class, by current ID, or by
 * legacy ID.
 */
#include "surveykit/gimstat.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstrings.h"
#include "base/text.h"

namespace quin {

// Each class is registered together with its parent, so that the ClassInfo::Parent chain walked by
// Kind() passes through the family classes up to TGimStat.
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStat, TOrvObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatDistribution, TGimStat)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatCnt, TGimStatDistribution)
QUIN_IMPLEMENT_CLASS(TGimStatCntA, TGimStatCnt)
QUIN_IMPLEMENT_CLASS(TGimStatCntW, TGimStatCnt)
QUIN_IMPLEMENT_CLASS(TGimStatEst, TGimStatDistribution)
QUIN_IMPLEMENT_CLASS(TGimStatIndex, TGimStatDistribution)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatPct, TGimStatDistribution)
QUIN_IMPLEMENT_CLASS(TGimStatPctLayer, TGimStatPct)
QUIN_IMPLEMENT_CLASS(TGimStatPctRow, TGimStatPct)
QUIN_IMPLEMENT_CLASS(TGimStatPctCol, TGimStatPct)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatMedia, TGimStatDistribution)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatMediaInd, TGimStatMedia)
QUIN_IMPLEMENT_CLASS(TGimStatMediaIndLayer, TGimStatMediaInd)
QUIN_IMPLEMENT_CLASS(TGimStatMediaIndRow, TGimStatMediaInd)
QUIN_IMPLEMENT_CLASS(TGimStatMediaIndCol, TGimStatMediaInd)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatSummary, TGimStat)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatMean, TGimStatSummary)
QUIN_IMPLEMENT_CLASS(TGimStatMeanRow, TGimStatMean)
QUIN_IMPLEMENT_CLASS(TGimStatMeanCol, TGimStatMean)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatVariance, TGimStatSummary)
QUIN_IMPLEMENT_CLASS(TGimStatVarianceRow, TGimStatVariance)
QUIN_IMPLEMENT_CLASS(TGimStatVarianceCol, TGimStatVariance)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatStdDev, TGimStatSummary)
QUIN_IMPLEMENT_CLASS(TGimStatStdDevRow, TGimStatStdDev)
QUIN_IMPLEMENT_CLASS(TGimStatStdDevCol, TGimStatStdDev)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatSum, TGimStatSummary)
QUIN_IMPLEMENT_CLASS(TGimStatSumRow, TGimStatSum)
QUIN_IMPLEMENT_CLASS(TGimStatSumCol, TGimStatSum)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TGimStatShare, TGimStatSummary)
QUIN_IMPLEMENT_CLASS(TGimStatShareRow, TGimStatShare)
QUIN_IMPLEMENT_CLASS(TGimStatShareCol, TGimStatShare)
QUIN_IMPLEMENT_CLASS(TGimStatList, TOrvObjectList)

int GimStatDecimals(int Decimals) { return std::clamp(Decimals, 0, GimStatMaxDecimals); }

// Example: 2 gives "%1.2f" from the table, while 20 is outside the table and "%1.20f" is built on
// each call; callers that clamp first through GimStatDecimals always hit the table.
std::string GimFixedFormat(int Decimals) {
  // A function-local static is initialised once, on the first call, and C++ makes that
  // initialisation thread-safe.
  static const std::array<std::string, GimStatMaxDecimals + 1> Made = [] {
    std::array<std::string, GimStatMaxDecimals + 1> M;
    for (int D = 0; D <= GimStatMaxDecimals; ++D)
      M[static_cast<size_t>(D)] = "%1." + IntToStr(D) + "f";
    return M;
  }();
  // The range check keeps a negative or too-large count from indexing past the sixteen cached
  // entries.
  if (Decimals >= 0 && Decimals <= GimStatMaxDecimals) return Made[static_cast<size_t>(Decimals)];
  return "%1." + IntToStr(Decimals) + "f";
}

namespace {

// AxisRow is bit 0 and AxisCol is bit 1, matching DependsOnAxis, which shifts the mask by the axis
// number; AxisNone marks a kind that depends on neither axis, and the index kind uses both bits.
constexpr std::uint8_t AxisNone = 0;
constexpr std::uint8_t AxisRow = 1;
constexpr std::uint8_t AxisCol = 2;

// Serves two purposes: it is the text shown for GimValueNotDefined, and it is the format string
// media kinds return without an indicator. NumberMask compares against it to return an empty mask.
const char* const NotDefinedFormat = "!DEF";

// The text of a sentinel; false for a real value.
bool SentinelText(double Value, std::string& Text) {
  // The comparisons are exact, so only values equal to the constants count as sentinels. The empty
  // case clears Text rather than leaving it alone, so text from an earlier cell cannot remain.
  if (Value == GimValueNoData) {
    Text = "--";
  } else if (Value == GimValueEmpty) {
    Text.clear();
  } else if (Value == GimValueNotDefined) {
    Text = NotDefinedFormat;
  } else {
    // For a real value Text is left untouched and the caller formats it.
    return false;
  }
  return true;
}

// "%1.<Decimals>f" with the decimals brought into range.
std::string FixedFormat(int Decimals) { return GimFixedFormat(GimStatDecimals(Decimals)); }

// Builds one kind per row in the order written below, and that order is the catalogue order
// GimStatKinds returns.
std::vector<TGimStatKind> BuildKinds() {
  struct TRow {
    const ClassInfo& Class;
    const char* ID;
    const char* LegacyID;
    const char* Prefix;        // null: the ID
    const char* ShortNames;    // UTF-8, bilingual; the English one is the plain label
    const char* Names;         // UTF-8
    const char* Descriptions;  // UTF-8
    // The class of the mirror kind, such as pctRow for pctCol; it is null for kinds that have no
    // mirror.
    const ClassInfo* Transposed;
    // A combination of AxisRow and AxisCol; it is copied unchanged into TGimStatKind::AxisMask.
    std::uint8_t Axes;
  };
  // Shared text pieces for the three media indicator descriptions; the row and column variants add
  // their own qualifier to the percent part and to the summary part.
  static const char* const IndPercentPl =
      "Wskaźniki procentowe:\r\nLiczba respondentów w komórce spełniających wszystkie warunki "
      "określone w warstwach, wierszach i kolumnach przedstawiona jako procent liczby "
      "respondentów spełniających wszystkie warunki określone w warstwach";
  static const char* const IndSummaryPl =
      "\r\n\r\nWskaźniki podsumowujące:\r\nWartość wskaźnika wśród respondentów spełniających "
      "wszystkie warunki określone w warstwach, wierszach i kolumnach";
  static const char* const IndPercentEn =
      "Percent indicators:\r\nNumber of respondents in a cell defined by conditions in layers, "
      "rows and columns shown as the percent of respondents defined by conditions in layers";
  static const char* const IndSummaryEn =
      "\r\n\r\nSummary indicators:\r\nThe indicator's value for respondents defined by "
      "conditions in layers, rows and columns";
  // These are static so that the c_str() pointers placed in Rows point at strings that outlive the
  // loop reading them.
  static const std::string IndLayerDesc = std::string("<PLK>") + IndPercentPl + "." + IndSummaryPl +
                                          ".<ENU>" + IndPercentEn + "." + IndSummaryEn + ".";
  static const std::string IndRowDesc =
      std::string("<PLK>") + IndPercentPl + " i wierszach." + IndSummaryPl +
      " (tożsama ze wskaźnikiem w warstwie).<ENU>" + IndPercentEn + " and rows." + IndSummaryEn +
      " (equal to layer indicator).";
  static const std::string IndColDesc =
      std::string("<PLK>") + IndPercentPl + " i kolumnach." + IndSummaryPl +
      " (tożsama ze wskaźnikiem w warstwie).<ENU>" + IndPercentEn + " and columns." + IndSummaryEn +
      " (equal to layer indicator).";

  // Each mirror pair names the other as Transposed. The share kinds have crossed masks: shareRow
  // depends on the column axis and shareCol on the row axis. Index and est have a null Prefix, and
  // cntA has no legacy ID while cntW answers to "cnt".
  const TRow Rows[] = {
      {TGimStatCntA::StaticClass(), "cntA", "", "cnt", "<PLK>Liczebność<ENU>Cnt",
       "<PLK>Liczebność (faktyczna)<ENU>Count (actual)",
       "<PLK>Liczba (faktyczna) respondentów w komórce.<ENU>Count (actual) of respondent in a "
       "cell.",
       nullptr, AxisNone},
      {TGimStatCntW::StaticClass(), "cntW", "cnt", "cnt", "<PLK>Liczebność waż.<ENU>CntW",
       "<PLK>Liczebność (ważona)<ENU>Count (weighted)",
       "<PLK>Liczba (ważona) respondentów w komórce.<ENU>Count (weighted) of respondents in a "
       "cell.",
       nullptr, AxisNone},
      {TGimStatPctLayer::StaticClass(), "pctLayer", "TotPct", "pct",
       "<PLK>% w warstwie<ENU>Layer %", "<PLK>Procent w warstwie<ENU>Layer percent",
       "<PLK>Liczba respondentów w komórce podzielona przez liczbę respondentów w warstwie."
       "<ENU>Number of respondents in a cell divided by number of respondents in the layer.",
       nullptr, AxisNone},
      {TGimStatPctRow::StaticClass(), "pctRow", "RowPct", "pct", "<PLK>% w wierszu<ENU>Row %",
       "<PLK>Procent w wierszach<ENU>Row percent",
       "<PLK>Liczba respondentów w komórce podzielona przez liczbę respondentów w wierszu."
       "<ENU>Number of respondents in a cell divided by number of respondents in the cell's "
       "row.",
       &TGimStatPctCol::StaticClass(), AxisRow},
      {TGimStatPctCol::StaticClass(), "pctCol", "ColPct", "pct", "<PLK>% w kolumnie<ENU>Col %",
       "<PLK>Procent w kolumnach<ENU>Column percent",
       "<PLK>Liczba respondentów w komórce podzielona przez liczbę respondentów w kolumnie."
       "<ENU>Number of respondents in a cell divided by number of respondents in the cell's "
       "column.",
       &TGimStatPctRow::StaticClass(), AxisCol},
      {TGimStatIndex::StaticClass(), "index", "", nullptr, "<PLK>Indeks<ENU>Index",
       "<PLK>Indeks podobieństwa<ENU>Affinity index",
       "<PLK>Podobieństwo wyników w komórce do podstawy pokazane jako indeks.<ENU>Similarity of "
       "results in the cell to the base shown as an index.",
       nullptr, AxisRow | AxisCol},
      {TGimStatEst::StaticClass(), "est", "", nullptr, "<PLK>Estymacja ('000)<ENU>Est ('000)",
       "<PLK>Estymacja populacyjna<ENU>Population estimation",
       "<PLK>Estymowana wielkość populacji w komórce.<ENU>The estimated population size in a "
       "cell.",
       nullptr, AxisNone},
      {TGimStatMeanRow::StaticClass(), "meanRow", "", "mean", "<PLK>Średnia w wierszu<ENU>Row Mean",
       "<PLK>Średnia w wierszach<ENU>Row mean",
       "<PLK>Średnia z komórek w wierszu, grupowana po pytaniach.<ENU>The mean of cells in the "
       "cell's row, grouped by questions.",
       &TGimStatMeanCol::StaticClass(), AxisRow},
      {TGimStatMeanCol::StaticClass(), "meanCol", "", "mean",
       "<PLK>Średnia w kolumnie<ENU>Col Mean", "<PLK>Średnia w kolumnach<ENU>Column mean",
       "<PLK>Średnia z komórek w kolumnie, grupowana po pytaniach.<ENU>The mean of cells in the "
       "cell's column, grouped by questions.",
       &TGimStatMeanRow::StaticClass(), AxisCol},
      {TGimStatVarianceRow::StaticClass(), "varRow", "", "var",
       "<PLK>Wariancja w wierszu<ENU>Row Var", "<PLK>Wariancja w wierszach<ENU>Row variance",
       "<PLK>Wariancja z komórek w wierszu, grupowana po pytaniach.<ENU>The variance of cells "
       "in the cell's row, grouped by questions.",
       &TGimStatVarianceCol::StaticClass(), AxisRow},
      {TGimStatVarianceCol::StaticClass(), "varCol", "", "var",
       "<PLK>Wariancja w kolumnie<ENU>Col Var", "<PLK>Wariancja w kolumnach<ENU>Column variance",
       "<PLK>Wariancja z komórek w kolumnie, grupowana po pytaniach.<ENU>The variance of cells "
       "in the cell's column, grouped by questions.",
       &TGimStatVarianceRow::StaticClass(), AxisCol},
      {TGimStatStdDevRow::StaticClass(), "stdDevRow", "", "stdDev",
       "<PLK>Odch. std. w wierszu<ENU>Row StdDev",
       "<PLK>Odchylenie standardowe w wierszach<ENU>Row standard deviation",
       "<PLK>Odchylenie standardowe z komórek w wierszu, grupowana po pytaniach.<ENU>The "
       "standard deviation of cells in the cell's row, grouped by questions.",
       &TGimStatStdDevCol::StaticClass(), AxisRow},
      {TGimStatStdDevCol::StaticClass(), "stdDevCol", "", "stdDev",
       "<PLK>Odch. std. w kolumnie<ENU>Col StdDev",
       "<PLK>Odchylenie standardowe w kolumnach<ENU>Column standard deviation",
       "<PLK>Odchylenie standardowe z komórek w kolumnie, grupowana po pytaniach.<ENU>The "
       "standard deviation of cells in the cell's column, grouped by questions.",
       &TGimStatStdDevRow::StaticClass(), AxisCol},
      {TGimStatSumRow::StaticClass(), "sumRow", "", "sum", "<PLK>Suma w wierszu<ENU>Row Sum",
       "<PLK>Suma w wierszach<ENU>Row sum",
       "<PLK>Suma komórek w wierszu, grupowana po pytaniach.<ENU>The sum of cells in the "
       "cell's row, grouped by questions.",
       &TGimStatSumCol::StaticClass(), AxisRow},
      {TGimStatSumCol::StaticClass(), "sumCol", "", "sum", "<PLK>Suma w kolumnie<ENU>Col Sum",
       "<PLK>Suma w kolumnach<ENU>Column sum",
       "<PLK>Suma komórek w kolumnie, grupowana po pytaniach.<ENU>The sum of cells in the "
       "cell's column, grouped by questions.",
       &TGimStatSumRow::StaticClass(), AxisCol},
      {TGimStatShareRow::StaticClass(), "shareRow", "", "share",
       "<PLK>Udział w wierszu<ENU>Row Share", "<PLK>Udział w wierszach<ENU>Row share",
       "<PLK>Udział w wierszu sumy komórek w kolumnie, grupowany po pytaniach.<ENU>The share in "
       "the row of the sum of cells in the cell's column, grouped by questions.",
       &TGimStatShareCol::StaticClass(), AxisCol},
      {TGimStatShareCol::StaticClass(), "shareCol", "", "share",
       "<PLK>Udział w kolumnie<ENU>Col Share", "<PLK>Udział w kolumnach<ENU>Column share",
       "<PLK>Udział w kolumnie sumy komórek w wierszu, grupowany po pytaniach.<ENU>The share in "
       "the column of the sum of cells in the cell's row, grouped by questions.",
       &TGimStatShareRow::StaticClass(), AxisRow},
      {TGimStatMediaIndLayer::StaticClass(), "indLayer", "", "ind",
       "<PLK>Wskaźnik w warstwie<ENU>Layer Ind", "<PLK>Wskaźnik w warstwie<ENU>Layer indicator",
       IndLayerDesc.c_str(), nullptr, AxisNone},
      {TGimStatMediaIndRow::StaticClass(), "indRow", "", "ind",
       "<PLK>Wskaźnik w wierszu<ENU>Row Ind", "<PLK>Wskaźnik w wierszach<ENU>Row indicator",
       IndRowDesc.c_str(), &TGimStatMediaIndCol::StaticClass(), AxisRow},
      {TGimStatMediaIndCol::StaticClass(), "indCol", "", "ind",
       "<PLK>Wskaźnik w kolumnie<ENU>Col Ind", "<PLK>Wskaźnik w kolumnach<ENU>Column indicator",
       IndColDesc.c_str(), &TGimStatMediaIndRow::StaticClass(), AxisCol},
  };

  // Reserving one slot per row avoids reallocation; the addresses of the finished elements are
  // later kept by FindGimStatKind.
  std::vector<TGimStatKind> Kinds;
  Kinds.reserve(std::size(Rows));
  for (const TRow& R : Rows) {
    TGimStatKind K;
    K.Class = &R.Class;
    K.ID = R.ID;
    K.LegacyID = R.LegacyID;
    // Example: "index" has a null Prefix, so its IDPrefix is "index"; "pctRow" gets "pct".
    K.IDPrefix = R.Prefix ? R.Prefix : R.ID;
    K.ShortNames = Cp1250(R.ShortNames);
    // Example: "<PLK>% w wierszu<ENU>Row %" gives the plain label "Row %". It is taken after the
    // Cp1250 conversion, so ShortName and ShortNames share one encoding.
    K.ShortName = TextAfterLast(K.ShortNames, "<ENU>");
    K.Names = Cp1250(R.Names);
    K.Descriptions = Cp1250(R.Descriptions);
    K.Transposed = R.Transposed;
    K.AxisMask = R.Axes;
    Kinds.push_back(std::move(K));
  }
  return Kinds;
}

}  // namespace

// ---- the kind table ----

std::string TGimStatKind::Name() const { return CurrentLangManager().TranslateText(Names); }

// The bilingual Descriptions go through the current language manager on every call, so the text
// follows a change of language.
std::string TGimStatKind::Description() const {
  return CurrentLangManager().TranslateText(Descriptions);
}

// An axis outside 0..1 gives false and is never shifted. Example: meanRow has mask 1, so axis 0 is
// true and axis 1 false; index has mask 3, so both are true.
bool TGimStatKind::DependsOnAxis(int Axis) const {
  if (Axis < 0 || Axis > 1) return false;
  return (AxisMask >> Axis) & 1;
}

// The empty check means kinds without a legacy ID never match, not even an empty AID. Example:
// "CNT" matches cntW, whose legacy ID is "cnt".
bool TGimStatKind::MatchesLegacyID(std::string_view AID) const {
  return !LegacyID.empty() && SameText(LegacyID, AID);
}

// Creates a new instance of the kind's class through the class model and returns it as an owned
// TGimStat.
std::unique_ptr<TGimStat> TGimStatKind::Create() const {
  return OwnedAs<TGimStat>(Class->Create());
}

// Built on the first call and never changed afterwards, so pointers to its elements stay valid for
// the whole program.
const std::vector<TGimStatKind>& GimStatKinds() {
  static const std::vector<TGimStatKind> Kinds = BuildKinds();
  return Kinds;
}

// The map is keyed by ClassInfo address, so only the exact catalogued class is found. An abstract
// family such as TGimStatPct, or a class derived from a kind, gives null here; Kind() handles
// derived classes by walking up to the parent.
const TGimStatKind* FindGimStatKind(const ClassInfo& StatClass) {
  // The kinds by class, made once from the kind table (every cell asks its statistic's kind).
  static const std::unordered_map<const ClassInfo*, const TGimStatKind*> ByClass = [] {
    std::unordered_map<const ClassInfo*, const TGimStatKind*> M;
    // These are pointers into the static catalogue, which lives as long as the map.
    for (const TGimStatKind& K : GimStatKinds()) M.emplace(K.Class, &K);
    return M;
  }();
  const auto It = ByClass.find(&StatClass);
  return It == ByClass.end() ? nullptr : It->second;
}

// ---- TGimStat ----

const TGimStatKind& TGimStat::Kind() const {
  // A class derived from a kind answers as that kind.
  for (const ClassInfo* C = &ClassType(); C; C = C->Parent)
    if (const TGimStatKind* K = FindGimStatKind(*C)) return *K;
  // Returned when no class in the chain is catalogued: null Class and Transposed, empty IDs and
  // names, and mask 0, so DependsOnAxis is always false.
  static const TGimStatKind None;
  return None;
}

// Example: a count's "%1.0n" becomes "%1.0f"; a row percent with 1 decimal and PctSign gives
// "%1.1f%%".
std::string TGimStat::ValueFormat(int Decimals, bool Raw, bool PctSign) const {
  std::string F;
  if (Raw) {
    F = "%g";
  } else {
    F = NumberFormat(Decimals);
    // Only a trailing 'n' is replaced; fixed formats pass through unchanged.
    if (!F.empty() && F.back() == 'n') F.back() = 'f';
  }
  if (PctSign && ShowsPctSign()) F += "%%";
  return F;
}

std::string TGimStat::RawFormat() const { return "%g"; }

// Mode 0 gives display text and Mode 1 gives the plain %g value for export-style output.
void TGimStat::FormatValueAs(const TFormatSettings& Settings, int Mode, double Value, int Decimals,
                             bool Raw, bool PctSign, std::string& Text) const {
  // Sentinels return before AdjustValue, so they are never scaled; multiplying -1.7e308 by 100
  // would leave the double range and lose the exact value.
  if (SentinelText(Value, Text)) return;
  if (Mode == 0) {
    AdjustValue(Value);
    Text = Format(ValueFormat(Decimals, Raw, PctSign), {Value}, Settings);
  } else if (Mode == 1) {
    // Percent values stay as fractions in Mode 1: a row percent of 0.25 prints as 0.25, while an
    // estimate of 12345 is still divided and prints as 12.345.
    if (!IsPercent()) AdjustValue(Value);
    Text = Format(RawFormat(), {Value}, Settings);
  }
}

// Example: a count ("%1.0n") with ',' as the thousand separator gives "#,##0". A row percent with
// 2 decimals and '.' gives "0.00%". A zero ThousandSeparator is left out, giving "###0".
std::string TGimStat::NumberMask(const TFormatSettings& Settings, int Decimals) const {
  const std::string F = NumberFormat(Decimals);
  // This is the result of a media kind with no indicator attached.
  if (F == NotDefinedFormat) return "";
  std::string Mask;
  if (!F.empty() && F.back() == 'n') {
    Mask = "#";
    if (Settings.ThousandSeparator) Mask += Settings.ThousandSeparator;
    Mask += "##0";
  } else {
    Mask = "0";
  }
  // The whole precision is read, so that ten decimals and more give as many zeros.
  const std::size_t Dot = F.find('.');
  // Digits are read until the first non-digit, and the cap applies at each step: "%1.20f" reads 2
  // and then min(20, 15), giving fifteen zeros and no int overflow on long digit runs.
  if (Dot != std::string::npos) {
    int D = 0;
    for (std::size_t I = Dot + 1; I < F.size() && F[I] >= '0' && F[I] <= '9'; ++I)
      D = std::min(D * 10 + (F[I] - '0'), GimStatMaxDecimals);
    // Zero decimals add no separator, so "%1.0f" gives just "0".
    if (D > 0) {
      Mask += Settings.DecimalSeparator;
      Mask.append(static_cast<std::size_t>(D), '0');
    }
  }
  if (ShowsPctSign()) Mask += '%';
  return Mask;
}

// This overload prepares the format on every call; loops over many cells should use the overload
// that takes a TPreparedFormat. The sentinel check here avoids preparing a format that would not
// be used.
std::string TGimStat::FormatValue(const TFormatSettings& Settings, int Decimals,
                                  double Value) const {
  std::string Text;
  if (!SentinelText(Value, Text))
    FormatValue(Settings, TPreparedFormat(NumberFormat(Decimals)), Value, Text);
  return Text;
}

// The order matters: the sentinel check comes before any scaling, and Text is cleared because the
// prepared format appends to it.
void TGimStat::FormatValue(const TFormatSettings& Settings, const TPreparedFormat& Number,
                           double Value, std::string& Text) const {
  if (SentinelText(Value, Text)) return;
  AdjustValue(Value);
  Text.clear();
  Number.Append(Text, Value, Settings);
}

// These class-level answers forward to the kind table; families override only where an instance's
// state or behaviour differs.
std::string TGimStat::ID() const { return Kind().ID; }
std::string TGimStat::IDPrefix() const { return Kind().IDPrefix; }
bool TGimStat::MatchesLegacyID(std::string_view AID) const { return Kind().MatchesLegacyID(AID); }
bool TGimStat::DependsOnAxis(int Axis) const { return Kind().DependsOnAxis(Axis); }
std::string TGimStat::Description() const { return Kind().Description(); }
// Only summary kinds depend on an axis for their summary; TGimStatSummary overrides this to reuse
// DependsOnAxis.
bool TGimStat::SummaryDependsOnAxis(int Axis) const { return false; }
bool TGimStat::IsSummary() const { return false; }
std::string TGimStat::Name() const { return Kind().Name(); }
std::string TGimStat::DisplayName() const { return Name(); }
// The plain English label; DisplayShortName below translates the bilingual labels instead.
std::string TGimStat::ShortName() const { return Kind().ShortName; }
std::string TGimStat::DisplayShortName() const {
  return CurrentLangManager().TranslateText(Kind().ShortNames);
}
const ClassInfo* TGimStat::Transposed() const { return Kind().Transposed; }
bool TGimStat::IsPercent() const { return false; }
// By default the percent sign follows IsPercent; TGimStatShare and TGimStatMedia answer on their
// own.
bool TGimStat::ShowsPctSign() const { return IsPercent(); }
// No scaling by default, so counts, index, mean, variance, standard deviation and sum are shown as
// stored.
void TGimStat::AdjustValue(double& Value) const {}

// ---- the families ----

std::string TGimStatCnt::NumberFormat(int Decimals) const { return "%1.0n"; }

// Counts and estimates ignore Decimals and always show whole numbers.
std::string TGimStatEst::NumberFormat(int Decimals) const { return "%1.0n"; }
// Example: 2500000 is shown as 2500 ('000).
void TGimStatEst::AdjustValue(double& Value) const { Value /= 1000; }

// The index always uses zero decimals, whatever is asked.
std::string TGimStatIndex::NumberFormat(int Decimals) const { return "%1.0f"; }

// Example: -1 gives "%1.0f" and 20 gives "%1.15f" after clamping.
std::string TGimStatPct::NumberFormat(int Decimals) const { return FixedFormat(Decimals); }
// Example: a stored fraction of 0.375 with 1 decimal is shown as 37.5.
void TGimStatPct::AdjustValue(double& Value) const { Value *= 100; }

std::string TGimStatSummary::NumberFormat(int Decimals) const { return FixedFormat(Decimals); }

// Shares are scaled like percentages but keep the summary's fixed format.
void TGimStatShare::AdjustValue(double& Value) const { Value *= 100; }

// Without an indicator the format itself is "!DEF", and RawFormat and NumberFormat below answer
// the same way.
std::string TGimStatMedia::ValueFormat(int Decimals, bool Raw, bool PctSign) const {
  if (!Indicator) return NotDefinedFormat;
  return TGimStat::ValueFormat(Decimals, Raw, PctSign);
}

std::string TGimStatMedia::RawFormat() const {
  return Indicator ? TGimStat::RawFormat() : NotDefinedFormat;
}

// Decimals are clamped before they reach the indicator, so it never sees a negative or too-large
// count.
std::string TGimStatMedia::NumberFormat(int Decimals) const {
  if (!Indicator) return NotDefinedFormat;
  return Indicator->DisplayFormat(GimStatDecimals(Decimals));
}

// Each of these answers is false while no indicator is attached.
bool TGimStatMedia::IsSummary() const { return Indicator && Indicator->Means(); }
bool TGimStatMedia::IsPercent() const { return Indicator && Indicator->PctCalcs(); }
bool TGimStatMedia::ShowsPctSign() const { return Indicator && Indicator->ShowsPctSign(); }

// IsPressGI is tested first, so an indicator reporting both is divided by 1000 and never
// multiplied by 100.
void TGimStatMedia::AdjustValue(double& Value) const {
  if (!Indicator) return;
  if (Indicator->IsPressGI())
    Value /= 1000;
  else if (Indicator->PctCalcs())
    Value *= 100;
}

// ---- TGimStatList ----

TGimStat* TGimStatList::FindByClass(const ClassInfo& StatClass) const {
  // Null items are skipped, and IsExactly means a subclass of StatClass does not match.
  for (int I = 0; I < Count(); ++I) {
    TGimStat* S = GetItem(I);
    if (S && S->IsExactly(StatClass)) return S;
  }
  return nullptr;
}

// The legacy pass runs only after the whole list fails on current IDs, so a current ID later in
// the list wins over an earlier legacy match. Example: "RowPct" matches no current ID and finds
// pctRow in the second pass.
TGimStat* TGimStatList::FindByID(std::string_view AID) const {
  for (int I = 0; I < Count(); ++I) {
    TGimStat* S = GetItem(I);
    if (S && SameText(S->ID(), AID)) return S;
  }
  for (int I = 0; I < Count(); ++I) {
    TGimStat* S = GetItem(I);
    if (S && S->MatchesLegacyID(AID)) return S;
  }
  return nullptr;
}

void TGimStatList::RemoveByID(std::string_view AID) {
  // Only the first match is removed; a duplicate with the same ID stays in the list.
  if (TGimStat* S = FindByID(AID)) Remove(S);
}

bool TGimStatList::AllDependOnAxis(int Axis) const {
  for (int I = 0; I < Count(); ++I) {
    TGimStat* S = GetItem(I);
    // A null item counts as not depending on the axis, so it makes the result false.
    if (!S || !S->DependsOnAxis(Axis)) return false;
  }
  return true;
}

}  // namespace quin
