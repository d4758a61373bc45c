/*
 * Implements the target-groups parameter, whose sub-parameters are TPelGroup objects, and the
 * information texts shown for those groups. CountForInfo evaluates a group against a wave list, a
 * weight and a record set, and keeps only the resulting counts. InfoText turns the counts into one
 * of three texts chosen by mode: 0 gives the case count with sample and population shares, 1 the
 * maximum error, and 3 a note on missing values. GetInfoWaveList chooses the waves to count over
 * from where the waves parameter sits in the owner's table layout. GroupBlock joins a group's own
 * text with its mode 0 text for both item and dimension info.
 */
#include "analysis/pelpargroups.h"

#include <cmath>

#include "analysis/pelglobals.h"
#include "analysis/pelgroup.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvstats.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelParGroups, TPelParMulti)

std::string TPelParGroups::GetDefaultName() const {
  return TranslateLiteral("<PLK>Grupy docelowe<ENU>Target groups");
}

std::unique_ptr<TPelSubPar> TPelParGroups::NewSubPar(TOrvRandGen* Random) {
  // With a generator the new group is random; otherwise a default group is created.
  if (Random) return TPelGroup::CreateRandom(Survey, this, *Random);
  return New<TPelGroup>(Survey, this);
}

// Without a group, the three case counts equal the record count of the waves (0 when Waves is
// null) and both missing counts are zero.
TPelParGroups::TInfoCounts TPelParGroups::CountForInfo(TPelGroup* Group, const TGimWaveList* Waves,
                                                       const TGimWeight* Weight,
                                                       TMerRecset* Recset) const {
  const double N = Waves ? Waves->RecCount(Recset) : 0;
  TInfoCounts C{N, N, N, 0, 0};
  if (Group) {
    // Evaluate must run first, because the counts read next come from this evaluation for the
    // given waves, weight and record set.
    Group->Evaluate(Waves, Weight, Recset);
    C = {Group->SelectedCount, Group->WeightedSelected, Group->WeightedCases, Group->MissingCount,
         Group->WeightedMissing};
    // Only the counts are wanted.
    Group->ReleaseFlags();
  }
  return C;
}

std::string TPelParGroups::GetGroupInfoText(TPelGroup* Group, int Mode, const TGimWaveList* Waves,
                                            const TGimWeight* Weight, TMerRecset* Recset) const {
  // Any mode other than 0, 1 and 3 gives an empty text without evaluating the group.
  if (Mode != 0 && Mode != 1 && Mode != 3) return {};
  return InfoText(Mode, CountForInfo(Group, Waves, Weight, Recset), Weight, Recset);
}

std::array<std::string, 3> TPelParGroups::GetGroupInfoTexts(TPelGroup* Group,
                                                            const TGimWaveList* Waves,
                                                            const TGimWeight* Weight,
                                                            TMerRecset* Recset) const {
  // Evaluates the group once and derives all three texts from the same counts.
  const TInfoCounts C = CountForInfo(Group, Waves, Weight, Recset);
  return {InfoText(0, C, Weight, Recset), InfoText(1, C, Weight, Recset),
          InfoText(3, C, Weight, Recset)};
}

std::string TPelParGroups::InfoText(int Mode, const TInfoCounts& C, const TGimWeight* Weight,
                                    TMerRecset* Recset) const {
  const double Selected = C.Selected, WSelected = C.WSelected, WCases = C.WCases,
               Missing = C.Missing, WMissing = C.WMissing;
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  // D is the weighted count of cases not missing. It is the denominator of both the weighted share
  // and the population estimate, and both are 0 when D is not positive.
  const double D = WCases - WMissing;
  const double Population = Weight ? Weight->Population : 0;
  const double Share = D > 0 ? WSelected / D * 100 : 0;
  // The estimate is in thousands. For example, 250 weighted selected of D = 1000 with a population
  // of 2,000,000 gives Share 25 and Estimate 500.
  const double Estimate = D > 0 ? WSelected / D * Population / 1000 : 0;
  if (Mode == 0) {
    // An empty record set has no share of the sample.
    const int All = Recset ? Recset->RecCount() : 0;
    // Uses the unweighted selected count against all records of the record set; for example, 50 of
    // 400 gives 12.5.
    const double OfSample = All > 0 ? Selected / All * 100 : 0;
    // The population part is added only when the weight carries a positive population.
    if (Population > 0)
      return Format(TranslateLiteral("<PLK>Przypadków: %1.0n = %1.1f%% całej próby (estymacja "
                                     "populacji w '000: %1.0n = %1.1f%% całej populacji)"
                                     "<ENU>Cases: %1.0n = %1.1f%% of the whole sample "
                                     "(population estimation in '000: %1.0n = %1.1f%% of the "
                                     "whole population)"),
                    {Selected, OfSample, Estimate, Share}, FS);
    return Format(TranslateLiteral("<PLK>Przypadków: %1.0n = %1.1f%% całej próby<ENU>Cases: "
                                   "%1.0n = %1.1f%% of the whole sample"),
                  {Selected, OfSample}, FS);
  }
  if (Mode == 1) {
    // The confidence level is one minus the global significance level, for example 0.95 for 0.05.
    const double Level = 1 - PelGlobalSettings().SigLevel;
    const double Error = MaxErrorPercent(Level, Selected);
    // MaxErrorPercent signals a group too small to estimate by returning StatsMinValue, which is
    // compared here exactly.
    if (Error == StatsMinValue)
      return TranslateLiteral(
          "<PLK>Nieznany błąd maksymalny - za mała liczebność<ENU>Unknown maximum error - group "
          "size too small");
    return Format(TranslateLiteral("<PLK>Błąd maksymalny: %1.1f%% przy poziomie ufności "
                                   "%g<ENU>Maximum error %1.1f%% at confidence level %g"),
                  {Error, Level}, FS);
  }
  // As called in this class, only mode 3 reaches this point. The missing count is rounded to a
  // whole number for display.
  if (Missing > 0)
    return TranslateLiteral(
               "<PLK>Niektóre przypadki w wybranej grupie docelowej zawierają braki "
               "danych<ENU>Some cases in the selected target group contain missing values") +
           " (" + IntToStr(std::llround(Missing)) + ")";
  return TranslateLiteral(
      "<PLK>W wybranej grupie docelowej nie ma braków danych<ENU>There are no missing values in "
      "the selected target group");
}

std::unique_ptr<TGimWaveList> TPelParGroups::GetInfoWaveList() const {
  // Finds the waves parameter among the owner's parameters. Without an owner or such a parameter,
  // the checks below fail and the last line is used.
  TPelPar* W = Owner ? Owner->FindByClass(TPelParWaves::StaticClass(), false) : nullptr;
  auto In = [&](const TPelParList* L) { return W && L && L->IndexOf(W) >= 0; };
  // When the waves parameter spans columns or rows, counts cover all of its waves.
  if (In(TableCols) || In(TableRows)) return static_cast<TPelParWaves*>(W)->AllWaves();
  if (In(TableLayers)) {
    // As a layer, only the waves of its selected item are counted; without layer selections, item
    // 0 is used.
    const int Item = TableLayerSelections ? TableLayerSelections->GetSelected(W) : 0;
    std::unique_ptr<TPelResElem> E(W->CreateResElem(Item));
    const TGimWaveList* L = E ? E->GetWaveList() : nullptr;
    // A layer item without a wave list gives no list at all.
    if (!L) return nullptr;
    // Always a list of the caller's own.
    auto Copy = TGimWaveList::CreateSubset(Survey, /*OwnsWaves=*/false, /*AddAll=*/false);
    for (int I = 0; I < L->Count(); ++I) Copy->ChildList()->Add(L->GetItem(I));
    return Copy;
  }
  // Otherwise the result is a subset created with AddAll set; the caller owns the returned list in
  // every branch.
  return TGimWaveList::CreateSubset(Survey, /*OwnsWaves=*/false, /*AddAll=*/true);
}

std::string TPelParGroups::GroupBlock(TPelGroup* Group, int Option) const {
  if (!Group) return {};
  // The record set comes from the owner's BasedOn and is null when either of them is missing.
  TMerRecset* R = Owner && Owner->BasedOn ? Owner->BasedOn->Recset : nullptr;
  const std::unique_ptr<TGimWaveList> Waves = GetInfoWaveList();
  // Each block is two indented lines joined by CRLF: the group's own text, then its mode 0 count
  // text. Both go through InfoTextFor with the caller's option.
  return "\r\n  " + InfoTextFor(Option, Group->GetText()) + "\r\n  " +
         InfoTextFor(Option,
                     GetGroupInfoText(Group, 0, Waves.get(), Owner ? Owner->Weight : nullptr, R));
}

std::string TPelParGroups::GetItemInfoText(int Option, int Index) const {
  // Index counts visible groups only; hidden sub-parameters are skipped without advancing K.
  int K = 0;
  for (int I = 0; I < SubParCount(); ++I) {
    if (SubPar(I)->Hidden) continue;
    if (K++ == Index)
      return TranslateLiteral("<PLK>Wybrana grupa docelowa:<ENU>Selected target group:") +
             GroupBlock(As<TPelGroup>(SubPar(I)), Option);
  }
  return {};
}

std::string TPelParGroups::GetDimInfoText(int Option, int Index) const {
  std::string S = TranslateLiteral("<PLK>Grupy docelowe:<ENU>Target groups:");
  for (int I = 0; I < SubParCount(); ++I)
    if (!SubPar(I)->Hidden) S += GroupBlock(As<TPelGroup>(SubPar(I)), Option);
  return S;
}

}  // namespace quin
