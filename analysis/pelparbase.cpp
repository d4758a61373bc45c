/*
 * Defines a table parameter whose items are base options: result, actual base, weighted base and
 * record set. It also provides free helpers that map an option kind to its key, its translated
 * labels and its formatted value. Each option pairs a kind with a show value. The constructor adds
 * every kind as shown, while ReadBody rebuilds the list from the keys in the definition and then
 * applies the "show" values by position, so "show" only affects options already read from "list".
 * Item counts, labels and result elements all go through ShownOption, which maps a position among
 * shown options to an index in Options.
 */
#include "analysis/pelparbase.h"

#include "analysis/pelglobals.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimweights.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelParDefBase, TPelPar)

const TOrvMsgClass TPelErrorUnknownBaseOpt{
    "TPelErrorUnknownBaseOpt", &TOrvMsgKind_Error,
    "<PLK>Opcja podstawy obliczeń (ID: %s) nie znana lub nie dozwolona.<ENU>Base option (ID: %s) "
    "not recognized or not allowed."};

namespace {

// One row per base option kind. Key is the identifier used in definitions; Label and ShortLabel
// are language-tagged strings that go through TranslateLiteral.
struct TBaseOptText {
  const char* Key;
  const char* Label;
  const char* ShortLabel;
};
// Row order defines the kind numbering: every lookup indexes this table directly by kind, and
// ReadBody turns a matching row number into the kind.
const TBaseOptText kBaseOpts[kPelBaseOptCount] = {
    {"result", "<PLK>Wynik<ENU>Result", "<PLK>wynik<ENU>result"},
    {"baseA", "<PLK>Podstawa obliczeń (faktyczna)<ENU>Actual base", "<PLK>n=<ENU>n="},
    {"baseW", "<PLK>Podstawa obliczeń (ważona)<ENU>Weighted base", "<PLK>nw=<ENU>nw="},
    {"recset", "<PLK>Zbiór danych<ENU>Record set", "<PLK>zbiór<ENU>recset"},
};

// Guards every table lookup, so an out-of-range kind yields an empty string instead of reading
// past the table.
bool ValidKind(int Kind) { return Kind >= 0 && Kind < kPelBaseOptCount; }
}  // namespace

std::string BaseOptLabel(int Kind) {
  return ValidKind(Kind) ? TranslateLiteral(kBaseOpts[Kind].Label) : "";
}

std::string BaseOptShortLabel(int Kind) {
  return ValidKind(Kind) ? TranslateLiteral(kBaseOpts[Kind].ShortLabel) : "";
}

std::string BaseOptKey(int Kind) { return ValidKind(Kind) ? kBaseOpts[Kind].Key : ""; }

// Only the two base counts get their short label appended in parentheses by GetLabel.
bool BaseOptHasShortLabelInLabel(int Kind) { return Kind == boBaseA || Kind == boBaseW; }

std::string FormatBaseValue(const TMerRecset* Recset, int Kind, const TFormatSettings& Settings,
                            double Value) {
  return FormatBaseValueRaw(Recset, Kind, Settings, Value, false);
}

// The record set kind ignores Value and shows the record set's nick, or its name when the nick is
// empty; a null record set gives an empty string. Every other kind formats Value: with %g when Raw
// is set, otherwise with no decimals under the given settings.
std::string FormatBaseValueRaw(const TMerRecset* Recset, int Kind, const TFormatSettings& Settings,
                               double Value, bool Raw) {
  if (Kind == boRecset) {
    if (!Recset) return {};
    const std::string Nick = Recset->GetNick();
    return Nick.empty() ? Recset->GetName() : Nick;
  }
  return Format(Raw ? "%g" : "%1.0n", {Value}, Settings);
}

// ---- TPelParDefBase

TPelParDefBase::TPelParDefBase(TPelSurvey* ASurvey) : TPelPar(ASurvey) {
  // A fresh parameter starts with one entry per kind, in table order, each with Show 1, so every
  // base option is shown.
  for (int K = 0; K < kPelBaseOptCount; ++K) Options.push_back({TPelBaseOpt(K), 1});
}

std::string TPelParDefBase::GetDefaultName() const {
  return TranslateLiteral("<PLK>Podstawa<ENU>Base");
}

bool TPelParDefBase::ShowsBaseOnlyForMissing() const {
  // BaseDiff 2 defers to the global BaseOnlyForMissing setting, 1 forces it on and 0 forces it
  // off.
  return BaseDiff == 2 ? PelGlobalSettings().BaseOnlyForMissing : BaseDiff == 1;
}

// Show 1 always shows the option. Show 2 shows it unless the owner's weight has the ID off,
// compared case-insensitively; without an owner or a weight, 2 counts as shown. Show 0 and any
// other value hide the option.
bool TPelParDefBase::IsShown(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(Options.size())) return false;
  switch (Options[Index].Show) {
    case 1:
      return true;
    case 2:
      return !Owner || !Owner->Weight || !SameText(Owner->Weight->GetID(), "off");
    default:
      return false;
  }
}

// Counts Item down once per shown entry. For example, with Show values 1, 0, 2, 1 and no weight,
// Item 2 skips the hidden index 1 and returns index 3. Returns -1 for a negative Item or one past
// the shown count.
int TPelParDefBase::ShownOption(int Item) const {
  if (Item < 0) return -1;
  for (int I = 0; I < static_cast<int>(Options.size()); ++I)
    if (IsShown(I) && Item-- == 0) return I;
  return -1;
}

// Empty means no option has a nonzero Show, even if Options has entries; WriteBody then writes
// none of its own keys.
bool TPelParDefBase::IsEmpty() const {
  for (const TOption& O : Options)
    if (O.Show != 0) return false;
  return true;
}

void TPelParDefBase::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  // Resets to the defaults before reading, so keys absent from the definition keep no values from
  // an earlier read; Options starts empty rather than holding all kinds.
  BaseDiff = 2;
  Options.clear();
  // The callback is called once per key. Each branch returns true once it has consumed its key,
  // and false reports the key as not recognised.
  ReadKeysToEnd(Scanner, [&](TRixScanner& S) {
    std::unique_ptr<TRixTextList> Keys;
    if (S.ReadIdentifierList("list", Keys)) {
      for (int I = 0; Keys && I < Keys->Count(); ++I) {
        const std::string Key = Keys->GetItem(I)->Text();
        // Case-insensitive linear search of the key table. Kind reaching the count means no match:
        // the message is placed at that key's position and the key is dropped.
        int Kind = 0;
        while (Kind < kPelBaseOptCount && !SameText(Key, kBaseOpts[Kind].Key)) ++Kind;
        if (Kind < kPelBaseOptCount)
          Options.push_back({TPelBaseOpt(Kind), 1});
        else
          S.AddMsgArgsAt(TPelErrorUnknownBaseOpt, Keys->GetItem(I)->Token()->StartPos, {Key});
      }
      return true;
    }
    std::unique_ptr<TRixIntegerList> Shows;
    if (S.ReadIntegerList("show", Shows)) {
      // Values apply by position to options already read, so extra show entries are ignored.
      // Values outside 0 to 2 are warned about and replaced by 1.
      for (int I = 0; Shows && I < Shows->Count() && I < static_cast<int>(Options.size()); ++I) {
        int32_t V = Shows->GetItem(I)->Value();
        if (V < 0 || V > 2) {
          S.AddMsgArgsAt(TPelWarning_ValueOutOfRange, Shows->GetItem(I)->Token()->StartPos,
                         {IntToStr(V), "1"});
          V = 1;
        }
        Options[I].Show = static_cast<uint8_t>(V);
      }
      return true;
    }
    int32_t Diff = BaseDiff;
    // Diff starts from the current BaseDiff. Since this is the last branch, a false result here
    // leaves the key unrecognised.
    if (!ReadIntegerInRange(S, "baseDiff", Diff, 0, 2)) return false;
    BaseDiff = static_cast<uint8_t>(Diff);
    return true;
  });
}

void TPelParDefBase::WriteBody(TStream& Stream, int& Indent) const {
  TPelPar::WriteBody(Stream, Indent);
  // The inherited body is always written; this parameter's own keys are skipped when every option
  // is hidden.
  if (IsEmpty()) return;
  std::string Keys, Shows;
  for (size_t I = 0; I < Options.size(); ++I) {
    // Keys and show values are built in the same order, so ReadBody pairs them again by position.
    Keys += (I > 0 ? ", " : "") + BaseOptKey(Options[I].Kind);
    Shows += (I > 0 ? ", " : "") + IntToStr(Options[I].Show);
  }
  WriteKeyValue(Stream, Indent, "list", "", Keys);
  WriteKeyValue(Stream, Indent, "show", "", Shows);
  WriteKeyInteger(Stream, Indent, "baseDiff", "", BaseDiff);
}

std::string TPelParDefBase::GetItemInfoText(int Option, int Index) const {
  // The note is given for every option except the result one, and also for a negative Index.
  if (!ShowsBaseOnlyForMissing()) return {};
  const bool Applies =
      Index < 0 || (Index < static_cast<int>(Options.size()) && Options[Index].Kind != boResult);
  return Applies ? TranslateLiteral(
                       "<PLK>Podstawa jest wyświetlana tylko wtedy, gdy znaleziono braki "
                       "danych<ENU>Base is shown only if missing values were found in the data")
                 : std::string();
}

TPelResElem* TPelParDefBase::CreateResElemAt(TPelPos Pos, bool Selectable, bool Means,
                                             bool Detail) {
  // Pos.X counts shown options only; a position past them yields no element.
  const int I = ShownOption(Pos.X);
  return I >= 0 ? new TPelResBase(Survey, Options[I].Kind, Pos.X, this) : nullptr;
}

TPelDims TPelParDefBase::GetDims(bool Selectable, bool Means, bool Detail) {
  int N = 0;
  // N counts the shown options, since each bool adds 0 or 1; the second dimension is always 1.
  for (int I = 0; I < static_cast<int>(Options.size()); ++I) N += IsShown(I);
  return {N, 1};
}

std::string TPelParDefBase::GetLabelAt(TPelPos Pos, bool Selectable, bool Means, bool Detail,
                                       bool LabelSwitch, bool ShowCodes) {
  const int I = ShownOption(Pos.X);
  return I >= 0 ? BaseOptShortLabel(Options[I].Kind) : std::string();
}

std::string TPelParDefBase::GetLabel(int Index) {
  const int I = ShownOption(Index);
  if (I < 0) return {};
  const int Kind = Options[I].Kind;
  std::string T = BaseOptLabel(Kind);
  // For example, the weighted base yields its label followed by " (nw=)" in English.
  if (BaseOptHasShortLabelInLabel(Kind)) T += " (" + BaseOptShortLabel(Kind) + ")";
  return T;
}

}  // namespace quin
