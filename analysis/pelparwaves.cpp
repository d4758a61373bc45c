/*
 * Describes wave parameters. A sub-element wraps one wave. A sub-parameter picks its waves in one
 * of three modes, explicitly selected, all or the last N, and can widen each element into a
 * rolling window of Rolled waves. The parent combines several sub-parameters and gathers the union
 * of their waves. ReadBody first sets the selected mode, then lets the base read the keys through
 * ReadKey, and only afterwards calls UpdateElems, which rebuilds the elements for the all and last
 * modes.
 */
#include "analysis/pelparwaves.h"

#include <algorithm>

#include "analysis/pelresgeneral.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimwaves.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelSubElemWave, TPelSubElem)
QUIN_IMPLEMENT_CLASS(TPelSubParWaves, TPelSubPar)
QUIN_IMPLEMENT_CLASS(TPelParWaves, TPelParMulti)

namespace {}  // namespace

std::string TPelSubElemWave::GetCode() const { return Wave ? Wave->GetID() : std::string(); }

// True when this wave's Number plus one equals Prev's, so wave 3 is a successor of wave 4.
bool TPelSubElemWave::IsSuccessorOf(const TPelSubElem* Prev) const {
  const auto* P = As<TPelSubElemWave>(Prev);
  return Wave && P && P->Wave && Wave->Number + 1 == P->Wave->Number;
}

// ---- TPelSubParWaves

int TPelSubParWaves::WaveCount() const {
  return Survey && Survey->Waves ? Survey->Waves->Count() : 0;
}

// Returns null for an index outside the element list.
TGimWave* TPelSubParWaves::ElemWave(int Index) const {
  return Index >= 0 && Index < ElemCount() ? As<TPelSubElemWave>(Elems->GetItem(Index))->Wave
                                           : nullptr;
}

// In selected mode the elements are left as read. Otherwise they are rebuilt from newest to
// oldest. With 10 waves, Rolled 3 and last 4, First = 7 and Last = max(10 - 4 - 3 + 1, 0) = 4,
// giving waves 7, 6, 5 and 4; in all mode the range runs from 7 down to 0.
void TPelSubParWaves::UpdateElems(TPelSurvey* ASurvey) {
  if (Mode == wmSelected || !Elems) return;
  Elems->Clear();
  const int W = ASurvey && ASurvey->Waves ? ASurvey->Waves->Count() : 0;
  if (W == 0) return;
  // 64-bit: the counts come from files and may be as large as an integer holds.
  const int64_t First = std::max<int64_t>(int64_t{W} - Rolled, 0);
  const int64_t Last =
      Mode == wmAll ? 0 : std::max<int64_t>(int64_t{W} - LastCount - Rolled + 1, 0);
  for (int64_t I = First; I >= Last; --I)
    Elems->Add(std::make_unique<TPelSubElemWave>(ASurvey->Waves->GetItem(static_cast<int>(I))));
}

// A survey without waves yields a minimum of 1, so this is never true in that case.
bool TPelSubParWaves::IsOneItem() const {
  const int MinSel = Survey && Survey->Waves ? Survey->Waves->MinSelCount : 1;
  return MinSel >= 2 && !Grouped && Rolled < MinSel;
}

// The window starts at index Number - 1 and spans max(Rolled, 1) waves, capped at the wave count.
// For Number 5, Rolled 3 and 6 waves it holds indices 4 and 5. When nothing falls in range, the
// start wave alone is returned.
std::vector<TGimWave*> TPelSubParWaves::Window(int Index) const {
  std::vector<TGimWave*> R;
  TGimWave* Start = ElemWave(Index);
  if (!Start) return R;
  const int W = WaveCount();
  const int First = Start->Number - 1;
  const int64_t End = std::min<int64_t>(int64_t{First} + std::max(Rolled, 1), W);
  for (int64_t I = std::max(First, 0); I < End; ++I)
    R.push_back(Survey->Waves->GetItem(static_cast<int>(I)));
  if (R.empty()) R.push_back(Start);
  return R;
}

// Waves are listed once each, in the order they are first met across the elements' windows.
std::vector<TGimWave*> TPelSubParWaves::AllWaveItems() const {
  std::vector<TGimWave*> R;
  for (int I = 0; I < ElemCount(); ++I)
    for (TGimWave* W : Window(I))
      if (std::find(R.begin(), R.end(), W) == R.end()) R.push_back(W);
  return R;
}

std::unique_ptr<TGimWaveList> TPelSubParWaves::AllWaves() const {
  auto L = TGimWaveList::CreateSubset(Survey, /*OwnsWaves=*/false, /*AddAll=*/false);
  for (TGimWave* W : AllWaveItems()) L->ChildList()->Add(W);
  return L;
}

std::unique_ptr<TPelSubElem> TPelSubParWaves::CreateElemFromCode(const std::string& Code) {
  TGimWave* W = Survey && Survey->Waves ? Survey->Waves->FindByID(Code) : nullptr;
  return W ? std::make_unique<TPelSubElemWave>(W) : nullptr;
}

// "all" set to false is consumed but leaves the mode unchanged. "last" switches the mode only when
// the value was read cleanly, so a rejected value keeps the previous mode.
bool TPelSubParWaves::ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  bool All = false;
  if (Scanner.ReadBoolean("all", All)) {
    if (All) Mode = wmAll;
    return true;
  }
  if (RixKeyTaken(Scanner, false)) return true;
  if (ReadIntegerInRange(Scanner, "last", LastCount, 1, INT32_MAX)) {
    if (Scanner.LastReadResult() == TRixReadResult::Ok) Mode = wmLast;
    return true;
  }
  return ReadIntegerInRange(Scanner, "rolled", Rolled, 1, INT32_MAX);
}

void TPelSubParWaves::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  Mode = wmSelected;
  TPelSubPar::ReadBody(Scanner, ASurvey);
  UpdateElems(ASurvey);
}

// Selected mode writes neither mode key, which matches ReadBody's default. Rolled is always
// written.
void TPelSubParWaves::WriteBody(TStream& Stream, int& Indent) const {
  TPelSubPar::WriteBody(Stream, Indent);
  if (Mode == wmAll) WriteKeyBoolean(Stream, Indent, "all", "", true);
  if (Mode == wmLast) WriteKeyInteger(Stream, Indent, "last", "", LastCount);
  WriteKeyInteger(Stream, Indent, "rolled", "", Rolled);
}

// Roughly 15% of draws choose all, 15% choose last, and the rest choose selected. In selected mode
// each wave is kept with a one-in-two chance, with one forced in when none is chosen and waves
// exist.
void TPelSubParWaves::Randomize(TOrvRandGen& Gen) {
  const int W = WaveCount();
  Rolled = 1 + Gen.RandomInt(W);
  const double R = Gen.RandomReal();
  if (R < 0.3) {
    Mode = R < 0.15 ? wmAll : wmLast;
    if (Mode == wmLast) LastCount = 1 + Gen.RandomInt(W);
    UpdateElems(Survey);
    return;
  }
  Mode = wmSelected;
  Clear();
  for (int I = 0; I < W; ++I)
    if (Gen.RandomInt(2) == 0)
      Elems->Add(std::make_unique<TPelSubElemWave>(Survey->Waves->GetItem(I)));
  if (ElemCount() == 0 && W > 0)
    Elems->Add(std::make_unique<TPelSubElemWave>(Survey->Waves->GetItem(Gen.RandomInt(W))));
}

// Rolled 2 joins the first and last wave of the window with ", ", while larger windows use " : ".
// A window of one wave shows only its name.
std::string TPelSubParWaves::GetElemLabel(int Index) const {
  const std::vector<TGimWave*> Win = Window(Index);
  if (Win.empty()) return {};
  std::string S = Win.front()->GetName();
  if (Rolled == 2 && Win.size() > 1) S += ", " + Win.back()->GetName();
  if (Rolled > 2 && Win.size() > 1) S += " : " + Win.back()->GetName();
  return S;
}

// In one-item mode every index is labelled with the sub-parameter's own name.
std::string TPelSubParWaves::GetItemLabel(int Index, bool Detail) const {
  return IsOneItem() ? GetName() : GetElemLabel(Index);
}

TPelResElem* TPelSubParWaves::CreateResElem() {
  return new TPelResWaves(Survey, AllWaveItems(), -1, Owner);
}

// In one-item mode every index covers all of the waves. The result is null when there are no
// waves.
TPelResElem* TPelSubParWaves::CreateItemElem(int Index, bool Detail) {
  const std::vector<TGimWave*> Waves = IsOneItem() ? AllWaveItems() : Window(Index);
  return Waves.empty() ? nullptr : new TPelResWaves(Survey, Waves, Index, Owner);
}

// A moving-average suffix is appended only when Rolled is above 1.
std::string TPelSubParWaves::GetDefaultName() const {
  const TOrvLangManager& L = CurrentLangManager();
  std::string S;
  if (Mode == wmAll)
    S = TranslateLiteral("<PLK>Wszystkie fale<ENU>All waves");
  else if (Mode == wmLast)
    S = Format(TranslateLiteral("<PLK>Ostatnie fale (%d)<ENU>Last waves (%d)"), {LastCount},
               L.FormatSettings);
  else
    S = TranslateLiteral("<PLK>Wybrane fale<ENU>Selected waves") + ": " + GetListText(true);
  if (Rolled > 1)
    S += " (" +
         Format(TranslateLiteral("<PLK>średnia ruchoma po %d<ENU>moving average by %d"), {Rolled},
                L.FormatSettings) +
         ")";
  return S;
}

// ---- TPelParWaves

std::string TPelParWaves::GetDefaultName() const { return TranslateLiteral("<PLK>Fale<ENU>Waves"); }

std::string TPelParWaves::GetSelectionCaption() const {
  return TranslateLiteral("<PLK>Wybrane fale<ENU>Selected waves");
}

std::unique_ptr<TPelSubPar> TPelParWaves::NewSubPar(TOrvRandGen* Random) {
  auto S = New<TPelSubParWaves>(Survey, this);
  if (Random) S->Randomize(*Random);
  return S;
}

// IndexOf keeps each wave once across all sub-parameters. The list is built with OwnsWaves false.
std::unique_ptr<TGimWaveList> TPelParWaves::AllWaves() const {
  auto L = TGimWaveList::CreateSubset(Survey, /*OwnsWaves=*/false, /*AddAll=*/false);
  for (int I = 0; I < SubParCount(); ++I)
    for (TGimWave* W : static_cast<TPelSubParWaves*>(SubPar(I))->AllWaveItems())
      if (L->ChildList()->IndexOf(W) < 0) L->ChildList()->Add(W);
  return L;
}

}  // namespace quin
