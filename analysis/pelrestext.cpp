// What a calculated cell shows: its text, the text of a value for export, its spreadsheet
// number mask, its value for charts, and whether it takes an optimisation limit.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "analysis/pelparbase.h"
#include "analysis/pelparstats.h"
#include "analysis/pelres.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "surveykit/gimstat.h"

namespace quin {

namespace {

// Read on every call, so a change of language takes effect from the next text made.
const TFormatSettings& Settings() { return CurrentLangManager().FormatSettings; }

// Integer mask for base counts: with ',' as thousand separator it is "#,##0", without a separator
// "###0".
std::string BaseMask(const TFormatSettings& S) {
  std::string M = "#";
  if (S.ThousandSeparator) M += S.ThousandSeparator;
  return M + "##0";
}

}  // namespace

bool TPelRes::IsMediaStatWithoutIndicator() const {
  const auto* M = As<TGimStatMedia>(Stat);
  return M && !M->Indicator;
}

// The row whose media limit item is 1 is treated as the limit row.
bool TPelRes::OnLimitRow() const { return PelMediaLimitItem(*this) == 1; }

const TPelValueFormats::TFormat& TPelRes::ValueFormat(TPelValueFormats& Formats) const {
  const auto* Media = As<TGimStatMedia>(Stat);
  const void* Indicator = Media ? Media->Indicator : nullptr;
  // The caller bound the statistic to the cell (AttachMediaInd).
  assert(!Media || Indicator == FMediaInd);
  auto Matches = [&](const TPelValueFormats::TFormat& F) {
    return F.Stat == Stat && F.Indicator == Indicator && F.StatElem == FStatElem;
  };
  std::vector<TPelValueFormats::TFormat>& All = Formats.FFormats;
  // FLast remembers the last match, so consecutive cells with the same statistic, indicator and
  // element skip the linear search.
  size_t I = Formats.FLast;
  if (I >= All.size() || !Matches(All[I]))
    I = static_cast<size_t>(std::find_if(All.begin(), All.end(), Matches) - All.begin());
  if (I == All.size()) {
    // What the statistic bound to the indicator answers under the element's parameter, as
    // each cell would ask it.
    TPelValueFormats::TFormat F;
    F.Stat = Stat;
    F.Indicator = Indicator;
    F.StatElem = FStatElem;
    F.Class = &Stat->ClassType();
    const TPelParStats* P = StatsPar();
    F.Decimals = Decimals();
    F.PctSign = Stat->ShowsPctSign() && P && P->ShowsPctSign();
    F.Number = TPreparedFormat(Stat->NumberFormat(F.Decimals));
    All.push_back(std::move(F));
  }
  Formats.FLast = I;
  assert(All[I].Class == &Stat->ClassType());
  return All[I];
}

const std::string& TPelRes::StatValueText(const TFormatSettings& FS,
                                          const TPelValueFormats::TFormat& Format) {
  assert(Format.Stat == Stat && Format.Class == &Stat->ClassType());
  // The value is cached by its bits, so a NaN matches the cached NaN, while 0.0 and -0.0 count as
  // different values.
  const uint64_t Bits = std::bit_cast<uint64_t>(Value);
  TValueText& T = FValueText;
  // The cached text is reused only while statistic, class, indicator, decimals, value and both
  // separators all match; any difference formats it again.
  if (T.Stat != Stat || T.Class != Format.Class || T.Indicator != Format.Indicator ||
      T.Decimals != Format.Decimals || T.Value != Bits ||
      T.DecimalSeparator != FS.DecimalSeparator || T.ThousandSeparator != FS.ThousandSeparator) {
    // No text is named while it is made.
    T.Stat = nullptr;
    Stat->FormatValue(FS, Format.Number, Value, T.Text);
    T.Stat = Stat;
    T.Class = Format.Class;
    T.Indicator = Format.Indicator;
    T.Decimals = Format.Decimals;
    T.Value = Bits;
    T.DecimalSeparator = FS.DecimalSeparator;
    T.ThousandSeparator = FS.ThousandSeparator;
  }
  return T.Text;
}

int TPelRes::Decimals() const {
  if (!Stat) return -1;
  // The media indicator is attached before the statistic is asked whether it is a percent or a
  // summary.
  AttachMediaInd();
  // A parameter's defaults stand in for a missing statistics parameter (made only then).
  auto Of = [this](const TPelParStats& S) {
    if (Stat->IsPercent()) return GimStatDecimals(S.DecPlacesPct);
    if (Stat->IsSummary()) return GimStatDecimals(S.DecPlacesMeans);
    // A statistic that is neither percent nor summary answers -1.
    return -1;
  };
  if (const TPelParStats* P = StatsPar()) return Of(*P);
  return Of(TPelParStats());
}

std::string TPelRes::BaseText(bool Raw) const {
  return FormatBaseValueRaw(GetBasedOnRecset(), BaseKind, Settings(), Value, Raw);
}

// The tests go in the order of precedence; several give the same text.
// NOLINTBEGIN(bugprone-branch-clone)
void TPelRes::GetDisplayText(std::string& Text, double& AValue) {
  // Each call builds a fresh format cache; callers that format many cells should pass one
  // TPelValueFormats to the other overload.
  TPelValueFormats Formats(Settings());
  GetDisplayText(Text, AValue, Formats);
}

void TPelRes::GetDisplayText(std::string& Text, double& AValue, TPelValueFormats& Formats) {
  AttachMediaInd();
  AValue = Value;
  // A media statistic without indicator shows "!DEF" before Empty is even looked at, so such a
  // cell never shows blank.
  if (IsMediaStatWithoutIndicator()) {
    Text = "!DEF";
  } else if (Empty) {
    Text.clear();
  } else if (NoData) {
    Text = "--";
  } else if (NotDefined) {
    Text = "!DEF";
  } else if (OnLimitRow()) {
    // On the limit row, a cell that takes no limit shows "--" instead of a limit text.
    Text = AcceptsLimit() ? PelMediaLimitText(*this) : "--";
  } else if (!std::isfinite(Value)) {
    // Nothing shows a value that is no number.
    Text = "!DEF";
  } else if ((BaseKind != 0 && IsRealValue(Value)) || (BaseKind == 0 && ShowsTotalBase())) {
    // A base cell with a real value, or a statistic cell of a table that shows its total base,
    // shows the base count instead of the statistic.
    Text = BaseText(false);
  } else if (!Stat) {
    Text.clear();
  } else {
    const TPelValueFormats::TFormat& F = ValueFormat(Formats);
    Text = StatValueText(Formats.Settings, F);
    // The sign follows real values only: "--" stays "--".
    if (IsRealValue(Value) && F.PctSign) Text += "%";
  }
}
// NOLINTEND(bugprone-branch-clone)

void TPelRes::FormatValueText(int Mode, bool Raw, double AValue, bool PctSign, std::string& Text) {
  AttachMediaInd();
  // AValue is formatted here, not the cell's own Value; only the limit row ignores it.
  if (OnLimitRow()) {
    Text = AcceptsLimit() ? PelMediaLimitText(*this) : "--";
  } else if (IsRealValue(AValue) && std::isfinite(AValue)) {
    if (ShowsBase())
      Text = FormatBaseValueRaw(GetBasedOnRecset(), BaseKind, Settings(), AValue, Raw);
    else if (Stat)
      Stat->FormatValueAs(Settings(), Mode, AValue, Decimals(), Raw, PctSign, Text);
    else
      Text = "!DEF";
  } else if (Stat && !IsRealValue(AValue)) {
    // A non-real value still goes through the statistic, with decimals -1, which picks the text
    // for it.
    Stat->FormatValueAs(Settings(), Mode, AValue, -1, Raw, PctSign, Text);
  } else {
    Text = "!DEF";
  }
}

void TPelRes::GetNumberFormat(const TFormatSettings& ASettings, std::string& Mask) {
  AttachMediaInd();
  if (ShowsBase())
    Mask = BaseMask(ASettings);
  else if (!Stat)
    Mask.clear();
  else
    Mask = Stat->NumberMask(ASettings, Decimals());
}

std::string TPelRes::WorkbookNumberFormat() {
  // Spreadsheet masks use '.' and ',' whatever the user's language.
  TFormatSettings Invariant;
  Invariant.DecimalSeparator = '.';
  Invariant.ThousandSeparator = ',';
  std::string Mask;
  GetNumberFormat(Invariant, Mask);
  return Mask;
}

void TPelRes::GetNumericValue(double& AValue) {
  AttachMediaInd();
  // Limit rows, cells that cannot be computed and non-finite values chart as 0.
  if (OnLimitRow() || !IsComputable() || !std::isfinite(Value)) {
    AValue = 0;
    return;
  }
  AValue = Value;
  // Base values pass through unchanged; statistic values are adjusted by their statistic.
  if (Stat && !ShowsBase()) Stat->AdjustValue(AValue);
}

// Only statistic cells (BaseKind 0) can take a limit; the media hand-over decides the rest.
bool TPelRes::AcceptsLimit() const { return Stat && BaseKind == 0 && PelMediaAcceptsLimit(*this); }

}  // namespace quin
