// The press computation of a table cell (see pelrespresscalc.h).
#include "analysis/media/pelrespresscalc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelpresspart.h"
#include "analysis/media/pelrespress.h"
#include "analysis/media/pelrespressmedium.h"
#include "analysis/pelcolstore.h"
#include "analysis/pelinserts.h"
#include "analysis/pelmaskdriver.h"
#include "analysis/pelparpress.h"
#include "analysis/pelres.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "base/orvdays.h"
#include "deflang/rixcodes.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimpressinds.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"
#include "surveykit/gimweights.h"

namespace quin {

namespace {

// A contact distribution's last entry below this is taken as 0.
constexpr double kMinLastContacts = 0.00001;
// The bases of a cell whose value needs no respondents: their texts show "--".
constexpr double kNoBase = -1.7e308;

template <class ElemsOrCell>
const TPelSubElemPressInd* IndElem(const ElemsOrCell& Elems) {
  const auto* E = FindElem<TPelResPressInd>(Elems);
  return E && E->Sub && E->Sub->Ind ? E->Sub : nullptr;
}

template <class ElemsOrCell>
const TGimPressInd* Indicator(const ElemsOrCell& Elems) {
  const TPelSubElemPressInd* E = IndElem(Elems);
  return E ? E->Ind : nullptr;
}

int TitlesCount(const TPelResElemList& Elems) {
  return Elems.CountByClass(TPelResPressTitles::StaticClass());
}

int TitlesCount(const TPelRes& Cell) { return Cell.CountElems(TPelResPressTitles::StaticClass()); }

// The press elements of a cell, found in one reading of its elements: the first titles,
// indicator and insertions element, and how many titles and indicator elements it has.
struct TPressElems {
  const TPelResPressTitles* Titles = nullptr;
  const TPelResPressInd* IndElem = nullptr;
  const TPelResPressInserts* Inserts = nullptr;
  int TitlesCount = 0, IndCount = 0;
  explicit TPressElems(const TPelRes& Cell) {
    // (The classes found once: every cell of a table asks.)
    static const ClassInfo& Press = TPelResElemPress::StaticClass();
    static const ClassInfo& TitlesClass = TPelResPressTitles::StaticClass();
    static const ClassInfo& IndClass = TPelResPressInd::StaticClass();
    static const ClassInfo& InsertsClass = TPelResPressInserts::StaticClass();
    Cell.ForEachElem([&](const TPelResElem* E, const ClassInfo& C) {
      if (!C.InheritsFrom(Press)) return;
      if (C.InheritsFrom(TitlesClass)) {
        if (!Titles) Titles = static_cast<const TPelResPressTitles*>(E);
        ++TitlesCount;
      } else if (C.InheritsFrom(IndClass)) {
        if (!IndElem) IndElem = static_cast<const TPelResPressInd*>(E);
        ++IndCount;
      } else if (C.InheritsFrom(InsertsClass)) {
        if (!Inserts) Inserts = static_cast<const TPelResPressInserts*>(E);
      }
    });
  }
  // The chosen indicator (null without one).
  const TPelSubElemPressInd* Chosen() const {
    return IndElem && IndElem->Sub && IndElem->Sub->Ind ? IndElem->Sub : nullptr;
  }
  const TGimPressInd* Ind() const {
    const TPelSubElemPressInd* C = Chosen();
    return C ? C->Ind : nullptr;
  }
  const TPelSubParInsertsPress* Plan() const {
    return Inserts ? As<TPelSubParInsertsPress>(Inserts->SubPar) : nullptr;
  }
  // The title records of the only titles element, into Recs (its room kept).
  void OnlyTitleRecords(std::vector<TPelTitleDayRec>& Recs) const {
    Recs.clear();
    if (Titles && TitlesCount == 1)
      for (const TPelTitleDayRec& R : Titles->Titles)
        if (R.Title) Recs.push_back(R);
  }
};

// The title records of every titles element of Elems, in order.
std::vector<TPelTitleDayRec> TitleRecords(const TPelResElemList& Elems) {
  std::vector<TPelTitleDayRec> Recs;
  for (int I = 0; I < Elems.Count(); ++I)
    if (const auto* T = As<TPelResPressTitles>(Elems.GetElem(I)))
      for (const TPelTitleDayRec& R : T->Titles)
        if (R.Title) Recs.push_back(R);
  return Recs;
}

// The weekdays a title record is handled on: none of them (one pass with no weekday meaning)
// for a title without days; else its days within the record's mask (all of them for an empty
// mask).
TOrvDaySet RecordDays(const TPelTitleDayRec& Rec) {
  if (Rec.Title->Days.Empty()) return {};
  return Rec.Mask.Empty() ? Rec.Title->Days : Intersect(Rec.Mask, Rec.Title->Days);
}

// Calls F(Day, Weekday) once per weekday of the record, Monday first; Weekday counts from 1
// (Monday), 0 for a title without days (then Day is Monday and means nothing).
template <class TF>
void ForEachWeekday(const TPelTitleDayRec& Rec, TF F) {
  ForEachPressWeekday(Rec.Title->Days.Empty(), RecordDays(Rec), F);
}

// The cell's day count: the weekdays in the union of the record masks of the titles that have
// days.
int CellDayCount(const std::vector<TPelTitleDayRec>& Recs) {
  uint8_t Bits = 0;
  for (const TPelTitleDayRec& R : Recs)
    if (!R.Title->Days.Empty()) Bits |= R.Mask.Bits();
  return DayCount(TOrvDaySet::FromBits(Bits));
}

// The day count of the insertion rules: each mask within its title's days, an empty mask
// counting as all of them.
int PlanDayCount(const std::vector<TPelTitleDayRec>& Recs) {
  uint8_t Bits = 0;
  for (const TPelTitleDayRec& R : Recs) Bits |= RecordDays(R).Bits();
  return DayCount(TOrvDaySet::FromBits(Bits));
}

const TPelSubParInsertsPress* InsertsOf(const TPelResElemList& Elems) {
  const auto* E = FindElem<TPelResPressInserts>(Elems);
  return E ? As<TPelSubParInsertsPress>(E->SubPar) : nullptr;
}

bool HasInsertsElem(const TPelResElemList& Elems) {
  return FindElem<TPelResPressInserts>(Elems) != nullptr;
}

const TPelSubParPrices* PricesOf(const TPelResElemList& Elems) {
  const auto* E = FindElem<TPelResPressPrices>(Elems);
  return E ? As<TPelSubParPrices>(E->SubPar) : nullptr;
}

// The insertions of the plan for the title on Day; -1 without an entry.
int PlanInsertions(const TPelSubParInsertsPress* Plan, const TGimPressTitle* Title, TOrvDay Day) {
  const TPelSubElemInsertsPress* E = Plan ? FindInsertsElem(*Plan, Title, Day) : nullptr;
  return E ? E->GetNOI() : -1;
}

bool MediaIndStat(const TPelRes& Cell) { return Cell.Stat && Cell.Stat->Is<TGimStatMediaInd>(); }
bool EstStat(const TPelRes& Cell) { return Cell.Stat && Cell.Stat->Is<TGimStatEst>(); }

double Population(const TPelRes& Cell) { return Cell.Weight ? Cell.Weight->Population : 0; }

bool IsGRPFamily(const TGimPressInd& Ind) { return Ind.Is<TGimPressInd_GRP>(); }

bool IsRDW(const TGimPressInd& Ind) { return Ind.Is<TGimPressInd_RDW>(); }

// The RDW rule: with a non-empty record mask, a response counts only when its identifier is
// the key of a weekday of the mask.
bool ResponseOnMaskDay(const TGimPressInd& Ind, const TPelTitleDayRec& Rec,
                       const TGimResponse& Resp) {
  if (!IsRDW(Ind) || Rec.Mask.Empty()) return true;
  TOrvDay Day;
  return DayFromKey(Resp.GetID(), Day) && Rec.Mask.Contains(Day);
}

// Reads the column Name of the based-on record set into Values; False when it does not exist.
bool LoadColumn(TPelRecset& Recset, const std::string& Name, std::vector<double>& Values) {
  const TPelCol* Col = Name.empty() ? nullptr : Recset.FindCol(Name);
  if (!Col) return false;
  Recset.ReadColumnDoubles(Col, Values);
  return true;
}

}  // namespace

double PressRoundHalfEven(double X) {
  if (!std::isfinite(X)) return X;
  const double F = std::floor(X);
  const double Diff = X - F;
  if (Diff > 0.5) return F + 1;
  if (Diff < 0.5) return F;
  return std::fmod(F, 2.0) == 0 ? F : F + 1;
}

bool HasPressElem(const TPelRes& Cell) {
  return Cell.FindElem(TPelResElemPress::StaticClass()) != nullptr;
}

bool PressCellComplete(const TPelRes& Cell) {
  if (HasPressElem(Cell))
    return FindElem<TPelResPressTitles>(Cell) && FindElem<TPelResPressInd>(Cell);
  const auto* M = As<TGimStatMedia>(Cell.Stat);
  return !(M && IndicatorAs<TGimPressInd>(M->Indicator));
}

bool HasPressGIIndicator(const TPelRes& Cell) {
  const TGimPressInd* Ind = Indicator(Cell);
  return Ind && Ind->Is<TGimPressInd_GI>();
}

// ---- Respondent selection

namespace {

// What the respondent selection of a by-respondent indicator finds before it selects.
enum class TPressSelect {
  None,    // no selection applies
  NoData,  // the cell has no data (its titles have weekdays the indicator does not follow, or
           // the mask does not count the based-on record set's records)
  Select,  // each titles element of the elements selects
};

TPressSelect PressSelectionStart(const TPelRes& Cell, const TPelResElemList& Elems, size_t N,
                                 const TPelSubElemPressInd*& Chosen, TPelRecset*& Recset) {
  Chosen = IndElem(Elems);
  if (!Chosen || !Chosen->Ind->ByResp() || TitlesCount(Elems) == 0) return TPressSelect::None;
  if (CellDayCount(TitleRecords(Cell.AllElems)) > 0 && !Chosen->Ind->UsesDays())
    return TPressSelect::NoData;
  Recset = As<TPelRecset>(Cell.GetBasedOnRecset());
  if (!Recset || static_cast<size_t>(std::max(Recset->RecCount(), 0)) != N)
    return TPressSelect::NoData;
  return TPressSelect::Select;
}

// The respondents who gave the chosen indicator's answer for at least one title of Titles, as
// the cell's result manager keeps them (N records of Recset).
std::shared_ptr<const std::vector<uint8_t>> PressTitlesSelection(TPelRes& Cell,
                                                                 const TPelSubElemPressInd& Chosen,
                                                                 const TPelResPressTitles& Titles,
                                                                 TPelRecset& Recset, size_t N) {
  // Named by the chosen indicator (its answers and codes) and the title records.
  std::string Key = "press:";
  PelAddSelectionKey(Key, &Chosen);
  PelAddSelectionKey(Key, Titles.Titles.size());
  for (const TPelTitleDayRec& Rec : Titles.Titles) {
    PelAddSelectionKey(Key, Rec.Title);
    PelAddSelectionKey(Key, Rec.Mask.Bits());
  }
  return PelMediaSelection(Cell.Manager, Key, N, [&](std::vector<uint8_t>& Counted) {
    const TGimPressInd& Ind = *Chosen.Ind;
    const TRixCodeList* Codes =
        Chosen.Codes && Chosen.Codes->Count() > 0 ? Chosen.Codes.get() : nullptr;
    const TMerResponseList* Resp =
        Chosen.Resp && Chosen.Resp->Count() > 0 ? Chosen.Resp.get() : nullptr;
    // Selects the records whose value in the column Name Hit takes (a missing value never):
    // through the codes the survey's column store keeps of the column, each code's value asked
    // once, else value by value.
    std::vector<double> Values;
    auto Mark = [&](const std::string& Name, const auto& Hit) {
      const TPelCol* Col = Name.empty() ? nullptr : Recset.FindCol(Name);
      if (!Col) return;
      TPelResManager* M = Cell.Manager;
      if (M && M->Survey && M->BasedOn && M->BasedOn->Recset == &Recset && M->R >= 0)
        if (const std::shared_ptr<const TPelCodedColumn> C = M->Columns().Codes(Recset, M->R, Col);
            C && C->Codes.size() == N) {
          std::array<uint8_t, 256> Of{};
          for (size_t B = 0; B < Of.size(); ++B)
            if (C->Present[B] && C->Value[B] != kPelMissingDouble && Hit(C->Value[B]))
              Of[B] = kPelMaskSelected;
          const uint8_t* Code = C->Codes.data();
          for (size_t R = 0; R < N; ++R) Counted[R] |= Of[Code[R]];
          return;
        }
      Recset.ReadColumnDoubles(Col, Values);
      for (size_t R = 0; R < N && R < Values.size(); ++R)
        if (Values[R] != kPelMissingDouble && Hit(Values[R])) Counted[R] = kPelMaskSelected;
    };
    if (Ind.IndependentColumns) {
      for (const TPelTitleDayRec& Rec : Titles.Titles) {
        if (!Rec.Title) continue;
        if (!Resp || !Ind.ColumnMask.empty()) {
          Mark(Ind.GetColumnName(Rec.Title->ID, nullptr), [&](double V) {
            if (Codes) return CodeListInRange(*Codes, V);
            if (!Resp) return V == Ind.ReadingCode;
            for (int I = 0; I < Resp->Count(); ++I) {
              const TGimResponse* Re = Resp->GetItem(I);
              if (Re && Re->MatchesValue(V) && ResponseOnMaskDay(Ind, Rec, *Re)) return true;
            }
            return false;
          });
        } else {
          for (int I = 0; I < Resp->Count(); ++I) {
            const TGimResponse* Re = Resp->GetItem(I);
            if (!Re || !Re->HasSingleCode || !ResponseOnMaskDay(Ind, Rec, *Re)) continue;
            Mark(Ind.GetColumnName(Rec.Title->ID, Re),
                 [Re](double V) { return V == Re->SingleCode; });
          }
        }
      }
    } else if (Ind.Columns) {
      // The titles share the indicator's columns, which hold the codes of the titles read.
      std::vector<double> TitleCodes;
      for (const TPelTitleDayRec& Rec : Titles.Titles)
        if (Rec.Title) TitleCodes.push_back(Rec.Title->Code);
      for (int C = 0; C < Ind.Columns->Count(); ++C)
        if (const TMerRecsetCol* Col = Ind.Columns->GetItem(C))
          Mark(Col->Name, [&](double V) {
            return std::find(TitleCodes.begin(), TitleCodes.end(), V) != TitleCodes.end();
          });
    }
  });
}

}  // namespace

bool PressSelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask, double& Count,
                      double& Weight) {
  Count = 0;
  Weight = 0;
  const TPelSubElemPressInd* Chosen = nullptr;
  TPelRecset* Recset = nullptr;
  const size_t N = Mask.size();
  switch (PressSelectionStart(Cell, Elems, N, Chosen, Recset)) {
    case TPressSelect::None:
      return false;
    case TPressSelect::NoData:
      Cell.NoData = true;
      return false;
    case TPressSelect::Select:
      break;
  }
  for (int E = 0; E < Elems.Count(); ++E)
    if (const auto* Titles = As<TPelResPressTitles>(Elems.GetElem(E))) {
      const std::shared_ptr<const std::vector<uint8_t>> Selection =
          PressTitlesSelection(Cell, *Chosen, *Titles, *Recset, N);
      const uint8_t* S = Selection->data();
      for (size_t R = 0; R < N; ++R) Mask[R] &= S[R];
    }
  return true;
}

// ---- Plan sums

double PressInsertionSum(TPelRes& Cell) {
  if (!FindElem<TPelResPressTitles>(Cell) || !MediaIndStat(Cell)) {
    Cell.NoData = true;
    return 0;
  }
  const TPelSubParInsertsPress* Plan = InsertsOf(Cell.AllElems);
  double Sum = 0;
  for (const TPelTitleDayRec& Rec : TitleRecords(Cell.AllElems))
    ForEachWeekday(Rec, [&](TOrvDay Day, int) {
      const int N = PlanInsertions(Plan, Rec.Title, Day);
      Sum += N >= 0 ? N : 1;
    });
  return Sum;
}

double PressCostSum(TPelRes& Cell, bool WithInsertions) {
  const TPelSubParPrices* Prices = PricesOf(Cell.AllElems);
  if (!FindElem<TPelResPressTitles>(Cell) || !Prices || !MediaIndStat(Cell)) {
    Cell.NoData = true;
    return 0;
  }
  const TPelSubParInsertsPress* Plan = InsertsOf(Cell.AllElems);
  double Sum = 0;
  for (const TPelTitleDayRec& Rec : TitleRecords(Cell.AllElems))
    ForEachWeekday(Rec, [&](TOrvDay Day, int) {
      const TPelSubElemPrice* P = FindPriceElem(*Prices, Rec.Title, Day);
      if (!P) return;
      const int N = WithInsertions ? PlanInsertions(Plan, Rec.Title, Day) : -1;
      Sum += N >= 0 ? P->GetPrice() * N : P->GetPrice();
    });
  return Sum;
}

// ---- Direct values

bool PressInsertionValue(TPelRes& Cell, const TGimPressInd& Ind) {
  assert(&Ind == Indicator(Cell));
  if (!Ind.Is<TGimPressInd_Inserts>()) return false;
  if (!MediaIndStat(Cell) || TitlesCount(Cell) >= 2) {
    Cell.NoData = true;
    return true;
  }
  if (Ind.Is<TGimPressInd_NOI>()) {
    Cell.Value = PressInsertionSum(Cell);
  } else if (Ind.Is<TGimPressInd_COI>()) {
    Cell.Value = PressCostSum(Cell, true);
  } else if (Ind.Is<TGimPressInd_CPI>()) {
    const double Insertions = PressInsertionSum(Cell);
    const std::vector<TPelTitleDayRec> Recs = TitleRecords(Cell.AllElems);
    if (Insertions > 0)
      Cell.Value = PressCostSum(Cell, true) / Insertions;
    else if (Recs.size() == 1 && PlanDayCount(Recs) <= 1)
      Cell.Value = PressCostSum(Cell, false);
    else
      Cell.NoData = true;
  } else {
    Cell.NoData = true;
  }
  Cell.BaseA = kNoBase;
  Cell.BaseW = kNoBase;
  return true;
}

bool PressPlugInValue(TPelRes& Cell, const TGimPressInd& Ind) {
  assert(&Ind == Indicator(Cell));
  const TPelPressIndValue Value = PelPressIndValue(Ind.ClassType());
  if (!Value || !Value(Cell)) return false;
  Cell.BaseA = kNoBase;
  Cell.BaseW = kNoBase;
  return true;
}

bool PressHasZKDP(const TPelRes& Cell) {
  const TGimPress* Press = Cell.Survey ? Cell.Survey->PressDef() : nullptr;
  return Press && Press->DistributionData;
}

double PressZKDPSum(TPelRes& Cell, bool Sales) {
  bool Contributed = false;
  double Sum = 0;
  if (const TPelPressPart* Part = PelPressPart(Cell.Survey); Part && Part->ZKDP)
    Sum = Part->ZKDP->SumFigures(TitleRecords(Cell.AllElems), Sales, Contributed);
  if (!Contributed) Cell.NoData = true;
  return Sum;
}

bool PressZKDPValue(TPelRes& Cell, const TGimPressInd& Ind) {
  assert(&Ind == Indicator(Cell));
  if (!Ind.Is<TGimPressIndZKDP>() || !PressHasZKDP(Cell)) return false;
  Cell.Value = PressZKDPSum(Cell, Ind.Is<TGimPressindZKDPSales>());
  Cell.BaseA = kNoBase;
  Cell.BaseW = kNoBase;
  return true;
}

// ---- Mean-type indicators

namespace {

// How a cell's computation goes on after its checks.
enum class TPressStart {
  NotHandled,  // the operation does not take the cell
  Done,        // the cell's value and flags are set
  Sum,         // the cell's cases are to be summed
};

// What the mean-type computation of a cell reads for each of its cases: the same for every
// cell of the same titles, indicator and insertion plan.
struct TMeanSource {
  const TGimPress* Press = nullptr;
  const TGimPressInd* Ind = nullptr;
  std::vector<TPelTitleDayRec> Recs;
  TPelRecset* Recset = nullptr;
  const TPelSubParInsertsPress* Plan = nullptr;
  bool UsesPlan = false;
  bool GRP = false;
  bool OneInsertionAtLeast = false;
};

// Per case: the insertion-weighted sum of its values, the insertions counted, and whether a
// value outside the indicator's codes left it out of the cell.
struct TMeanCases {
  std::vector<double> Sum, Weights;
  std::vector<uint8_t> Excluded;
  void Clear(size_t N) {
    Sum.assign(N, 0.0);
    Weights.assign(N, 0.0);
    Excluded.assign(N, 0);
  }
};

// The checks of a mean-type cell over N cases; for a cell to sum, S describes what it reads
// (every field of S is set then, so that one S serves cell after cell).
TPressStart BeginMean(TPelRes& Cell, const TPressElems& E, size_t N, TMeanSource& S) {
  S.Press = Cell.Survey ? Cell.Survey->PressDef() : nullptr;
  S.Ind = E.Ind();
  if (!S.Press || !S.Ind || S.Ind->ByResp()) return TPressStart::NotHandled;
  const TGimPressInd& Ind = *S.Ind;
  E.OnlyTitleRecords(S.Recs);
  if (E.TitlesCount != 1 || (CellDayCount(S.Recs) > 0 && !Ind.UsesDays())) {
    Cell.NoData = true;
    return TPressStart::Done;
  }
  Cell.Value = 0;
  Cell.BaseA = 0;
  Cell.BaseW = 0;
  if (!Ind.Is<TGimPressInd_Mean>()) return TPressStart::Done;
  S.Recset = As<TPelRecset>(Cell.GetBasedOnRecset());
  const double* W = Cell.Manager ? Cell.Manager->Weights() : nullptr;
  if (!S.Recset || !W || static_cast<size_t>(std::max(S.Recset->RecCount(), 0)) != N) {
    Cell.NoData = true;
    return TPressStart::Done;
  }
  S.GRP = IsGRPFamily(Ind);
  S.Plan = E.Plan();
  S.UsesPlan = Ind.UsesNOI() && E.Inserts;
  S.OneInsertionAtLeast = S.Recs.size() == 1 && PlanDayCount(S.Recs) <= 1 && !S.GRP;
  return TPressStart::Sum;
}

// Calls F(Insertions, Column name) for each title record and weekday of the source, in order.
template <class TF>
void ForEachMeanColumn(const TMeanSource& S, TF F) {
  for (const TPelTitleDayRec& Rec : S.Recs)
    ForEachWeekday(Rec, [&](TOrvDay Day, int Weekday) {
      int Ins = 1;
      if (S.UsesPlan) {
        Ins = std::max(PlanInsertions(S.Plan, Rec.Title, Day), 0);
        if (Ins == 0 && S.OneInsertionAtLeast) Ins = 1;
      }
      F(Ins, Weekday > 0 ? TGimPressIndList::GetDayColumnName(Day, Rec.Title->ID)
                         : S.Ind->GetColumnName(Rec.Title->ID, nullptr));
    });
}

// A value of the indicator's columns counts when it lies in the indicator's numeric codes (an
// indicator without numeric codes has no value in its columns).
bool MeanValueCounts(const TGimPressInd& Ind, double V) {
  return V != kPelMissingDouble && Ind.NumericCodes && CodeListInRange(*Ind.NumericCodes, V);
}

// One column's value V of case R into the case's sums.
inline void AddMeanValue(double& Sum, double& Weights, uint8_t& Excluded, int Ins, double V,
                         bool Counts) {
  if (Counts) {
    Sum += Ins * V;
    Weights += Ins;
  } else {
    Excluded = 1;
  }
}

// A cell's sums over its cases: its bases and value (starting from the 0 the checks set) and
// the cases left out; kept apart from the cell while the cases are summed. The counts are
// whole numbers, counted as such (a double adding ones counts exactly as far), so that no sum
// waits for another.
struct TCellSums {
  int64_t BaseA = 0, ExclCount = 0;
  double BaseW = 0, Value = 0, ExclWeight = 0;
  // The average frequency's reach and contacts.
  double Reach = 0, Contacts = 0;
  void ToCell(TPelRes& Cell) const {
    Cell.BaseA = static_cast<double>(BaseA);
    Cell.BaseW = BaseW;
    Cell.Value = Value;
  }
};

// Case R of a cell's mask into its bases and value, or into the excluded count and weight.
inline void AddMeanCase(TCellSums& U, bool GRP, bool Excluded, double Sum, double Weights,
                        double Wr) {
  if (Excluded) {
    ++U.ExclCount;
    U.ExclWeight += Wr;
  } else if (GRP) {
    ++U.BaseA;
    U.BaseW += Wr;
    U.Value += Sum * Wr;
  } else if (Weights > 0) {
    ++U.BaseA;
    U.BaseW += Wr;
    U.Value += Sum / Weights * Wr;
  }
}

// After the cases: the exclusions to the caller, the cell's base checked and the indicator's
// own formula (readers per circulation, costs per point).
void FinishMean(TPelRes& Cell, const TMeanSource& S, const TCellSums& U, double& Count,
                double& Weight) {
  const TGimPressInd& Ind = *S.Ind;
  U.ToCell(Cell);
  Count += static_cast<double>(U.ExclCount);
  Weight += U.ExclWeight;
  if (Cell.BaseW < kMinBase) {
    Cell.NoData = true;
    Cell.BaseA = 0;
    Cell.BaseW = 0;
    return;
  }
  const double Pop = Population(Cell);
  if (Ind.Is<TGimPressIndZKDPAR>()) {
    if (!S.Press->DistributionData) {
      Cell.NotDefined = true;
    } else if (Cell.Value >= kMinBase && Pop >= kMinBase) {
      const double Z = PressZKDPSum(Cell, Ind.Is<TGimPressIndZKDPARtoSales>());
      if (!Cell.NoData) Cell.Value = Cell.BaseW * Z / ((Cell.Value / Cell.BaseW) * Pop);
    } else {
      Cell.NoData = true;
    }
  } else if (Ind.Is<TGimPressInd_GI>()) {
    // Gross impressions: the caller takes the mean to the population.
  } else if (!Ind.Est() || !EstStat(Cell)) {
    if (!MediaIndStat(Cell)) {
      Cell.NoData = true;
    } else if (Ind.Is<TGimPressInd_CPPG>()) {
      if (Cell.Value >= kMinBase) {
        const double C = PressCostSum(Cell, true);
        if (!Cell.NoData) Cell.Value = Cell.BaseW * C / ((Cell.Value / Cell.BaseW) * 100);
      } else {
        Cell.NoData = true;
      }
    } else if (Ind.Is<TGimPressInd_CPMG>()) {
      if (Cell.Value >= kMinBase && Pop >= kMinBase) {
        const double C = PressCostSum(Cell, true);
        if (!Cell.NoData) Cell.Value = Cell.BaseW * C / ((Cell.Value / Cell.BaseW) * Pop / 1000);
      } else {
        Cell.NoData = true;
      }
    }
  }
}

}  // namespace

bool PressMeanValue(TPelRes& Cell, TPelFlags& Mask, double& Count, double& Weight) {
  TMeanSource S;
  const size_t N = Mask.size();
  switch (BeginMean(Cell, TPressElems(Cell), N, S)) {
    case TPressStart::NotHandled:
      return false;
    case TPressStart::Done:
      return true;
    case TPressStart::Sum:
      break;
  }
  const double* W = Cell.Manager->Weights();
  TMeanCases C;
  C.Clear(N);
  std::vector<double> Values;
  ForEachMeanColumn(S, [&](int Ins, const std::string& Name) {
    if (!LoadColumn(*S.Recset, Name, Values)) return;
    for (size_t R = 0; R < N; ++R) {
      if (!Mask[R] || C.Excluded[R]) continue;
      const double V = R < Values.size() ? Values[R] : kPelMissingDouble;
      AddMeanValue(C.Sum[R], C.Weights[R], C.Excluded[R], Ins, V, MeanValueCounts(*S.Ind, V));
    }
  });
  TCellSums U;
  for (size_t R = 0; R < N; ++R)
    if (Mask[R]) AddMeanCase(U, S.GRP, C.Excluded[R] != 0, C.Sum[R], C.Weights[R], W[R]);
  FinishMean(Cell, S, U, Count, Weight);
  return true;
}

// ---- Contact-distribution indicators

bool PressDistributionApplies(const TPelRes& Cell) {
  const TGimPressInd* Ind = Indicator(Cell);
  return Ind && Ind->Is<TGimPressInd_FDBased>() && TitlesCount(Cell) == 1;
}

namespace {

// The contact classes an indicator of the contact-distribution family asks for: 0 to K
// contacts, the last class holding K or more. 1 ("some contact") for the average frequency; for
// the frequency distribution one past its largest chosen code, for the others their smallest
// code, each to the nearest whole number. NaN without chosen codes.
double ContactClassesAsked(const TPelSubElemPressInd& Chosen) {
  if (Chosen.Ind->Is<TGimPressInd_AF>()) return 1;
  if (!Chosen.Codes || Chosen.Codes->Count() == 0) return std::nan("");
  if (Chosen.Ind->Is<TGimPressInd_FD>())
    return PressRoundHalfEven(CodeListMaxValue(*Chosen.Codes)) + 1;
  return PressRoundHalfEven(CodeListMinValue(*Chosen.Codes));
}

// The probability of no contact in N insertions: Q to the power N.
double NoContact(double Q, int N) {
  double P = 1;
  for (; N > 0; N >>= 1, Q *= Q)
    if (N & 1) P *= Q;
  return P;
}

}  // namespace

void PreparePressData(TPelResManager& Manager, TPelRes& Cell) {
  TPelPressContext& P = PelPressContext(Manager);
  const TPelSubParInsertsPress* Plan = InsertsOf(Cell.AllElems);
  const TPelSubElemPressInd* Chosen = IndElem(Cell);
  // One class or none: only the chance of no contact counts, computed with the values; the
  // reading probabilities suffice.
  if (Chosen && Chosen->Ind->Is<TGimPressInd_FDBased>() && ContactClassesAsked(*Chosen) <= 1) {
    P.PreparePressReading(Cell, [](int, int, std::vector<int>&) {});
    return;
  }
  if (!HasInsertsElem(Cell.AllElems)) {
    P.PreparePressReading(Cell);
    return;
  }
  P.PreparePressReading(Cell, [&P, Plan](int T, int Weekday, std::vector<int>& Counts) {
    if (T < 0 || static_cast<size_t>(T) >= P.PressTitles.size()) return;
    TOrvDay Day = dMon;  // a title without weekdays
    DayFromNumber(Weekday, Day);
    const int N = PlanInsertions(Plan, P.PressTitles[static_cast<size_t>(T)], Day);
    if (N > 0) Counts.push_back(N);
  });
}

namespace {

// One title and weekday of a contact distribution: its insertions and where its reading
// probabilities and contact distributions lie.
struct TContactItem {
  int Slot;
  int N;
  const float* Reading;
  TPelPressContext::TPressContactsView Contacts;
  // The slot's reading data by codes (null when the column store does not keep them so).
  const TPelPressContext::TPressReadingCodes* Coded = nullptr;
};

// What the contact-distribution computation of a cell reads for each of its cases: the same
// for every cell of the same titles, indicator and insertion plan.
struct TDistSource {
  std::vector<TContactItem> Items;
  // The frequency distribution's classes among 0..K that its chosen codes take, ascending:
  // looked up in the code list once per source, not for every case. Those below K come first
  // (FDBelow of them); the last class K can only follow them.
  std::vector<int> FDClasses;
  size_t FDBelow = 0;
  bool AF = false, FD = false, HasPlan = false;
  int K = 0;
  // The same items, and so the same contacts of each case, as O's: classes below the fewer
  // classes of the two are then the same too (when both count more than one).
  bool SameItems(const TDistSource& O) const {
    if (HasPlan != O.HasPlan || Items.size() != O.Items.size()) return false;
    for (size_t I = 0; I < Items.size(); ++I)
      if (Items[I].Slot != O.Items[I].Slot || Items[I].N != O.Items[I].N ||
          Items[I].Reading != O.Items[I].Reading)
        return false;
    return true;
  }
  // The same distributions and contacts of each case as O's.
  bool SameDistributions(const TDistSource& O) const { return K == O.K && SameItems(O); }
  // The same sums of each case as O's.
  bool SameCases(const TDistSource& O) const {
    return AF == O.AF && FD == O.FD && (!FD || FDClasses == O.FDClasses) && SameDistributions(O);
  }
};

// The checks of a contact-distribution cell over N cases; for a cell to sum, S describes
// what it reads. Items without reading data read NoReading (sized to N, all missing).
TPressStart BeginDistribution(TPelRes& Cell, const TPressElems& E, size_t N, TDistSource& S,
                              std::vector<float>& NoReading) {
  const TGimPress* Press = Cell.Survey ? Cell.Survey->PressDef() : nullptr;
  const TPelSubElemPressInd* Chosen = E.Chosen();
  if (!Press || !Chosen || !Chosen->Ind->Is<TGimPressInd_FDBased>()) return TPressStart::NotHandled;
  const TGimPressInd& Ind = *Chosen->Ind;
  const bool Est = EstStat(Cell);
  if (E.TitlesCount != 1 || !(MediaIndStat(Cell) || Est) || (Est && !Ind.Est()) || !Cell.Manager) {
    Cell.NoData = true;
    return TPressStart::Done;
  }
  TPelPressContext& M = PelPressContext(*Cell.Manager);
  const TPelResPressTitles& Titles = *E.Titles;
  const TPelSubParInsertsPress* Plan = E.Plan();
  S.HasPlan = E.Inserts != nullptr;
  // Every title of the cell has reading data (the manager loads the titles of the cell's title
  // parameter); a title without them would silently count as never read.
  for (const TPelTitleDayRec& Rec : Titles.Titles)
    if (Rec.Title &&
        std::find(M.PressTitles.begin(), M.PressTitles.end(), Rec.Title) == M.PressTitles.end()) {
      Cell.NoData = true;
      return TPressStart::Done;
    }
  // The items: the titles of the manager's reading data that the cell holds, each weekday.
  bool AnyTitle = false;
  for (size_t T = 0; T < M.PressTitles.size(); ++T) {
    const int I = Titles.IndexOf(M.PressTitles[T]);
    if (I < 0) continue;
    AnyTitle = true;
    const TPelTitleDayRec& Rec = Titles.Titles[static_cast<size_t>(I)];
    ForEachWeekday(Rec, [&](TOrvDay Day, int Weekday) {
      const int Ins = S.HasPlan ? std::max(PlanInsertions(Plan, Rec.Title, Day), 0) : 1;
      if (Ins == 0) return;
      const int Slot = TPelPressContext::PressSlot(static_cast<int>(T), Weekday);
      const int Capped = std::min(Ins, TPelPressContext::MaxPressInsertions);
      const auto At = static_cast<size_t>(Slot);
      // Reading data kept by codes are read through them, or spelt out by NeedReading.
      const TPelPressContext::TPressReadingCodes* Coded =
          At < M.PressReadingCodes.size() && M.PressReadingCodes[At].Column &&
                  M.PressReadingCodes[At].Column->Codes.size() == N
              ? &M.PressReadingCodes[At]
              : nullptr;
      const float* Reading = nullptr;
      if (!Coded) {
        const std::vector<float>& R = M.PressReadingOf(Slot);
        Reading = R.size() == N ? R.data() : nullptr;
      }
      S.Items.push_back({Slot, Capped, Reading, M.PressContactsOf(Slot, Capped), Coded});
    });
  }
  if (!AnyTitle || !Cell.Manager->Weights()) {
    Cell.NoData = true;
    return TPressStart::Done;
  }
  S.AF = Ind.Is<TGimPressInd_AF>();
  S.FD = Ind.Is<TGimPressInd_FD>();
  const double KValue = ContactClassesAsked(*Chosen);
  if (std::isnan(KValue)) {
    Cell.NoData = true;
    return TPressStart::Done;
  }
  // More classes than contacts can be counted hold nothing: the classes stop one past them.
  int MaxContacts = 0;
  for (const TContactItem& It : S.Items) MaxContacts += It.N;
  S.K = !(KValue > 0) ? 0 : static_cast<int>(std::min<double>(KValue, MaxContacts + 1.0));
  // The frequency distribution has chosen codes (KValue is a number).
  S.FDClasses.clear();
  if (S.FD)
    for (int I = 0; I <= S.K; ++I)
      if (CodeListInRange(*Chosen->Codes, I)) S.FDClasses.push_back(I);
  S.FDBelow =
      S.FDClasses.empty() || S.FDClasses.back() < S.K ? S.FDClasses.size() : S.FDClasses.size() - 1;
  Cell.Value = 0;
  Cell.BaseA = 0;
  Cell.BaseW = 0;
  // Items without reading data read as missing for everyone.
  for (TContactItem& It : S.Items)
    if (!It.Reading && !It.Coded) {
      if (NoReading.size() != N) NoReading.assign(N, kPelPressMissingReading);
      It.Reading = NoReading.data();
    }
  return TPressStart::Sum;
}

// The reading probabilities of S's items kept by codes, spelt out record by record for the
// computation that reads them so.
void NeedReading(TPelResManager& M, TDistSource& S) {
  for (TContactItem& It : S.Items)
    if (!It.Reading) It.Reading = PelPressContext(M).PressReadingOf(It.Slot).data();
}

// The work space of one case's distribution; with Fewer, Last holds the last class of each
// fewer classes (FewerClasses).
struct TDistWork {
  std::vector<double> D, Next, Last;
  std::vector<float> Own;
  explicit TDistWork(int K, bool Fewer = false)
      : D(static_cast<size_t>(K) + 1),
        Next(static_cast<size_t>(K) + 1),
        Last(Fewer ? static_cast<size_t>(K) + 1 : 0),
        Own(static_cast<size_t>(TPelPressContext::MaxPressInsertions) + 1) {}
};

// Case R's distribution over 0..K contacts in Wk.D and its expected contacts; False when a
// reading probability outside 0..1 leaves the case out.
bool CaseClasses(const TDistSource& S, size_t R, TDistWork& Wk, double& Contacts);

inline bool CaseDistribution(const TDistSource& S, size_t R, TDistWork& Wk, double& Contacts) {
  const int K = S.K;
  if (K > 1) return CaseClasses(S, R, Wk, Contacts);
  // One class (or none): only the chance of no contact counts; each item multiplies it, and
  // sets the last class to its complement, cut when tiny.
  Contacts = 0;
  double None = 1;
  for (const TContactItem& It : S.Items) {
    // A probability of 0 leaves both unchanged (it adds 0 and multiplies by 1).
    const double X = It.Reading[R];
    if (!(X >= 0 && X <= 1)) return false;
    Contacts += S.HasPlan ? X * It.N : X;
    None *= NoContact(1 - X, It.N);
  }
  std::vector<double>& D = Wk.D;
  D[0] = K == 0 ? 1 : None;
  if (K == 1) D[1] = 1 - None < kMinLastContacts ? 0 : 1 - None;
  return true;
}

// CaseDistribution over more than one class.
bool CaseClasses(const TDistSource& S, size_t R, TDistWork& Wk, double& Contacts) {
  const int K = S.K;
  std::vector<double>& D = Wk.D;
  Contacts = 0;
  std::fill(D.begin(), D.end(), 0.0);
  D[0] = 1;
  // The classes below K above Hi hold 0: their terms add 0 to every sum, which leaves it as
  // it is (a sum of terms of 0 or more is never -0), and are not added.
  int Hi = 0;
  for (const TContactItem& It : S.Items) {
    const double X = It.Reading[R];
    if (X == 0) continue;
    if (!(X >= 0 && X <= 1)) return false;
    Contacts += S.HasPlan ? X * It.N : X;
    const int L = It.N + 1;
    const float* P = It.Contacts.Of(R);
    if (!P) {
      // Not prepared for this count: computed here.
      BinomialDistribution(std::span<float>(Wk.Own.data(), static_cast<size_t>(L)), It.N, X);
      P = Wk.Own.data();
    }
    // The classes below K that can hold something after the item.
    const int Top = std::min(K - 1, Hi + It.N);
    const double* const Dp = D.data();
    double* const Next = Wk.Next.data();
    double Total = 0;
    if (L == 2) {
      // One insertion: each class from itself and the one below, the same sums spelt out.
      const double P0 = P[0], P1 = P[1];
      double Sum = 0;
      Sum += Dp[0] * P0;
      Next[0] = Sum;
      Total += Sum;
      const int Both = std::min(Top, Hi);
      for (int I = 1; I <= Both; ++I) {
        double Two = 0;
        Two += Dp[I - 1] * P1;
        Two += Dp[I] * P0;
        Next[I] = Two;
        Total += Two;
      }
      if (Top > Hi) {
        double One = 0;
        One += Dp[Hi] * P1;
        Next[Top] = One;
        Total += One;
      }
    } else {
      for (int I = 0; I <= Top; ++I) {
        double Sum = 0;
        for (int J = std::max(0, I - L + 1), J1 = std::min(I, Hi); J <= J1; ++J)
          Sum += Dp[J] * P[I - J];
        Next[I] = Sum;
        Total += Sum;
      }
    }
    std::fill(Next + Top + 1, Next + K, 0.0);
    Hi = Top;
    Next[K] = 1 - Total;
    D.swap(Wk.Next);
    if (D[K] < kMinLastContacts) D[K] = 0;
  }
  return true;
}

// From a case's distribution over 0..K (more than one class) in Wk.D, the last class of the
// distribution over 0..C for each C from 1 to K in Wk.Last[C]: its classes below C are those
// of Wk.D (a class takes nothing from those above it), and its last class is 1 less them,
// added in the order CaseClasses adds them and cut as it cuts, so that it is the same to the
// last bit. A case without contacts has 1 in class 0 and 0 in the others: 1 less 1 is 0, as
// CaseClasses leaves it.
void FewerClasses(int K, TDistWork& Wk) {
  const double* D = Wk.D.data();
  double* Last = Wk.Last.data();
  double Total = 0;
  for (int C = 1; C < K; ++C) {
    Total += D[C - 1];
    Last[C] = 1 - Total;
    if (Last[C] < kMinLastContacts) Last[C] = 0;
  }
  Last[K] = D[K];
}

// What a case with distribution D adds to a cell: the average frequency's reach (First) and
// contacts (Second), unweighted; the others' share of the weight (First). Last is the class
// S.K (its classes below it are D's, D may have more).
void CaseTerms(const TDistSource& S, const double* D, double Last, double Contacts, double& First,
               double& Second) {
  Second = 0;
  if (S.AF) {
    First = 1 - D[0];
    Second = Contacts;
  } else if (S.FD) {
    double Sum = 0;
    for (size_t J = 0; J < S.FDBelow; ++J) Sum += D[static_cast<size_t>(S.FDClasses[J])];
    if (S.FDBelow < S.FDClasses.size()) Sum += Last;
    First = Sum;
  } else {
    First = Last;
  }
}

// The distribution of one class or none from the chance of no contact: the last class is its
// complement, cut when tiny.
inline void OneClassOrNone(const TDistSource& S, double None, double* D) {
  D[0] = S.K == 0 ? 1 : None;
  if (S.K == 1) D[1] = 1 - None < kMinLastContacts ? 0 : 1 - None;
}

// CaseTerms of Count cases of S (one class or none) from their chances of no contact and their
// contacts, as OneClassOrNone gives their distributions: the case X's terms in First[X] and
// Second[X]. The same operations on each case, a kind of source at a time.
void CodedCaseTerms(const TDistSource& S, const double* None, const double* Contacts, size_t Count,
                    double* First, double* Second) {
  if (S.FD) {
    for (size_t X = 0; X < Count; ++X) {
      double D[2] = {0, 0};
      OneClassOrNone(S, None[X], D);
      CaseTerms(S, D, D[static_cast<size_t>(S.K)], Contacts[X], First[X], Second[X]);
    }
    return;
  }
  if (S.AF) {
    // 1 less the chance of no contact (class 0 holds 1 without classes above it).
    if (S.K == 0)
      std::fill(First, First + Count, 1.0 - 1.0);
    else
      for (size_t X = 0; X < Count; ++X) First[X] = 1 - None[X];
    std::copy(Contacts, Contacts + Count, Second);
    return;
  }
  // The last class.
  if (S.K == 0) {
    std::fill(First, First + Count, 1.0);
  } else {
    for (size_t X = 0; X < Count; ++X) {
      const double Some = 1 - None[X];
      First[X] = Some < kMinLastContacts ? 0 : Some;
    }
  }
  std::fill(Second, Second + Count, 0.0);
}

// The codes some record has of a coded column, ascending: the tables per code are filled for
// these codes only, as a record has no other.
std::span<const uint8_t> PresentCodes(const TPelCodedColumn& Column) {
  // The column store lists them as it codes the column.
  assert(std::adjacent_find(Column.PresentCodes.begin(), Column.PresentCodes.end(),
                            std::greater_equal<uint8_t>()) == Column.PresentCodes.end());
  assert(static_cast<size_t>(std::count(Column.Present.begin(), Column.Present.end(), true)) ==
             Column.PresentCodes.size() &&
         std::all_of(Column.PresentCodes.begin(), Column.PresentCodes.end(),
                     [&](uint8_t K) { return Column.Present[K]; }));
  return Column.PresentCodes;
}

// A distribution item read through the codes of its column: per code, whether a case keeps
// its place, the contacts it adds and its chance of no contact, as the item's reading
// probability gives them. The tables are set for the codes some record has, and only these are
// read: they are not cleared first (as TCodeTerms).
struct TCodedItem {
  TCodedItem() {}  // NOLINT(modernize-use-equals-default): = default would clear the tables
  const uint8_t* Codes = nullptr;
  const TPelCodedColumn* Column = nullptr;
  std::array<uint8_t, 256> Valid;
  std::array<double, 256> Contacts;
  std::array<double, 256> None;
};

// The coded items of S appended to Items, when it counts one class or none and the column store
// keeps every item's reading data by codes; none otherwise.
void CodedItems(const TDistSource& S, size_t N, std::vector<TCodedItem>& Items) {
  if (S.K > 1) return;
  for (const TContactItem& It : S.Items)
    if (!It.Coded || It.Coded->Column->Codes.size() != N) return;
  const size_t At = Items.size();
  Items.resize(At + S.Items.size());
  for (size_t I = 0; I < S.Items.size(); ++I) {
    const TContactItem& It = S.Items[I];
    TCodedItem& C = Items[At + I];
    C.Codes = It.Coded->Column->Codes.data();
    C.Column = It.Coded->Column.get();
    for (const uint8_t K : PresentCodes(*C.Column)) {
      const double X = It.Coded->Reading[K];
      C.Valid[K] = X >= 0 && X <= 1 ? 1 : 0;
      C.Contacts[K] = S.HasPlan ? X * It.N : X;
      C.None[K] = NoContact(1 - X, It.N);
    }
  }
}

// A case of the cell's mask (left out, or with its terms) into the cell's sums.
inline void AddDistCase(TCellSums& U, const TDistSource& S, bool Excluded, double First,
                        double Second, double Wr) {
  if (Excluded) {
    ++U.ExclCount;
    U.ExclWeight += Wr;
    return;
  }
  ++U.BaseA;
  U.BaseW += Wr;
  if (S.AF) {
    U.Reach += First;
    U.Contacts += Second;
  } else {
    U.Value += First * Wr;
  }
}

// After the cases: the exclusions to the caller, the average frequency and the reach costs.
void FinishDistribution(TPelRes& Cell, const TDistSource& S, const TCellSums& U, double& Count,
                        double& Weight) {
  U.ToCell(Cell);
  Count += static_cast<double>(U.ExclCount);
  Weight += U.ExclWeight;
  // The cell's own indicator: cells of different cost indicators share a source.
  const TGimPressInd& Ind = *Indicator(Cell);
  const double Pop = Population(Cell);
  if (S.AF) {
    if (U.Reach >= kMinBase)
      Cell.Value = U.Contacts / U.Reach * Cell.BaseW;
    else
      Cell.NoData = true;
  } else if (Ind.Is<TGimPressInd_CPPR>() || Ind.Is<TGimPressInd_CPPER>() ||
             Ind.Is<TGimPressInd_CPMR>() || Ind.Is<TGimPressInd_CPMER>()) {
    const bool PerThousand = Ind.Is<TGimPressInd_CPMR>() || Ind.Is<TGimPressInd_CPMER>();
    if (EstStat(Cell) || Cell.Value < kMinBase || Cell.BaseW < kMinBase ||
        (PerThousand && Pop < kMinBase)) {
      Cell.NoData = true;
    } else {
      const double C = PressCostSum(Cell, true);
      const double Points = Cell.Value / Cell.BaseW * (PerThousand ? Pop / 1000 : 100);
      if (!Cell.NoData) Cell.Value = Cell.BaseW * C / Points;
    }
  }
}

}  // namespace

bool PressDistributionValue(TPelRes& Cell, TPelFlags& Mask, double& Count, double& Weight) {
  const size_t N = Mask.size();
  TDistSource S;
  std::vector<float> NoReading;
  switch (BeginDistribution(Cell, TPressElems(Cell), N, S, NoReading)) {
    case TPressStart::NotHandled:
      return false;
    case TPressStart::Done:
      return true;
    case TPressStart::Sum:
      break;
  }
  NeedReading(*Cell.Manager, S);
  const double* W = Cell.Manager->Weights();
  TDistWork Wk(S.K);
  TCellSums U;
  for (size_t R = 0; R < N; ++R) {
    if (!Mask[R]) continue;
    double Contacts = 0, First = 0, Second = 0;
    const bool Kept = CaseDistribution(S, R, Wk, Contacts);
    if (Kept) CaseTerms(S, Wk.D.data(), Wk.D[static_cast<size_t>(S.K)], Contacts, First, Second);
    AddDistCase(U, S, !Kept, First, Second, W[R]);
  }
  FinishDistribution(Cell, S, U, Count, Weight);
  return true;
}

// ---- The press cells of a table

namespace {

bool SameRecords(const std::vector<TPelTitleDayRec>& A, const std::vector<TPelTitleDayRec>& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I].Title != B[I].Title || A[I].Mask.Bits() != B[I].Mask.Bits()) return false;
  return true;
}

bool SameMeanCases(const TMeanSource& A, const TMeanSource& B) {
  return A.Ind == B.Ind && A.Recset == B.Recset && A.Plan == B.Plan && A.UsesPlan == B.UsesPlan &&
         SameRecords(A.Recs, B.Recs);
}

// One column of a mean source as the column store keeps it: by codes, each code's value and
// whether it counts, or as doubles (held by the table's columns read while it computes).
struct TMeanColumn {
  int Ins = 1;
  const TPelCodedColumn* Coded = nullptr;
  const TPelDoubleColumn* Doubles = nullptr;
  const std::array<uint8_t, 256>* Counts = nullptr;  // of a column by codes
};

// Two mean sources whose columns give the same sums of each case: the same columns, insertions
// and counting values.
bool SameMeanColumns(const TMeanSource& A, std::span<const TMeanColumn> ACols, const TMeanSource& B,
                     std::span<const TMeanColumn> BCols) {
  if (A.Recset != B.Recset || ACols.size() != BCols.size()) return false;
  for (size_t I = 0; I < ACols.size(); ++I) {
    const TMeanColumn& X = ACols[I];
    const TMeanColumn& Y = BCols[I];
    if (X.Ins != Y.Ins || X.Coded != Y.Coded || X.Doubles != Y.Doubles ||
        (X.Counts != Y.Counts && (!X.Counts || !Y.Counts || *X.Counts != *Y.Counts)) ||
        (X.Doubles && A.Ind != B.Ind))
      return false;
  }
  return true;
}

// A case's part of a source as the code of the one column it reads gives it: left out, nothing,
// a base and First times its weight as value, or (the average frequency) a base with First to
// the reach and Second to the contacts.
struct TCodeTerm {
  enum TKind : uint8_t { Nothing, Excluded, Value, Frequency } Kind;
  double First, Second;
};
struct TCodeTerms {
  // The terms are set for the codes some record has, and only these are read: a table is not
  // cleared first (= default would clear it on value-initialization).
  TCodeTerms() {}                           // NOLINT(modernize-use-equals-default): see above
  const uint8_t* Codes = nullptr;           // null: the source is not read through a table
  const TPelCodedColumn* Column = nullptr;  // the column of Codes
  std::array<TCodeTerm, 256> Term;
  // How each code's term enters the bases (BaseKind), and whether the terms are the average
  // frequency's.
  std::array<uint8_t, 256> Kinds{};
  bool Frequency = false;
  // The codes some record has, and whether each of them enters the bases: every record of a
  // mask is then in the bases, which are the mask's own count and weight.
  std::span<const uint8_t> Present;
  bool AllInBases = false;
  // Kinds and Frequency from the terms of the codes Present (the others are nothing).
  void Finish(std::span<const uint8_t> Codes) {
    Present = Codes;
    AllInBases = true;
    for (const uint8_t K : Codes) {
      const TCodeTerm::TKind Kind = Term[K].Kind;
      Kinds[K] = Kind == TCodeTerm::Nothing ? 0 : Kind == TCodeTerm::Excluded ? 1 : 2;
      Frequency = Frequency || Kind == TCodeTerm::Frequency;
      AllInBases = AllInBases && Kinds[K] == 2;
    }
  }
};

// The table of a mean source of one column kept by codes.
void MeanCodeTerms(const TMeanSource& S, const TMeanColumn& C, TCodeTerms& T) {
  T.Codes = C.Coded->Codes.data();
  T.Column = C.Coded;
  const std::span<const uint8_t> Codes = PresentCodes(*C.Coded);
  for (const uint8_t K : Codes) {
    double Sum = 0, Wts = 0;
    uint8_t Excluded = 0;
    AddMeanValue(Sum, Wts, Excluded, C.Ins, C.Coded->Value[K], (*C.Counts)[K] != 0);
    TCodeTerm& E = T.Term[K];
    E = {TCodeTerm::Nothing, 0, 0};
    if (Excluded)
      E.Kind = TCodeTerm::Excluded;
    else if (S.GRP)
      E = {TCodeTerm::Value, Sum, 0};
    else if (Wts > 0)
      E = {TCodeTerm::Value, Sum / Wts, 0};
  }
  T.Finish(Codes);
}

// The table of a distribution source of one class or none and one coded item.
void DistCodeTerms(const TDistSource& S, const TCodedItem& Item, TCodeTerms& T) {
  T.Codes = Item.Codes;
  T.Column = Item.Column;
  const std::span<const uint8_t> Codes = PresentCodes(*Item.Column);
  for (const uint8_t K : Codes) {
    TCodeTerm& E = T.Term[K];
    if (!Item.Valid[K]) {
      E = {TCodeTerm::Excluded, 0, 0};
      continue;
    }
    // A record whose code is K: its contacts and chance of no contact from this one item.
    double Contacts = 0, None = 1, D[2] = {0, 0};
    Contacts += Item.Contacts[K];
    None *= Item.None[K];
    OneClassOrNone(S, None, D);
    double First = 0, Second = 0;
    CaseTerms(S, D, D[static_cast<size_t>(S.K)], Contacts, First, Second);
    E = {S.AF ? TCodeTerm::Frequency : TCodeTerm::Value, First, Second};
  }
  T.Finish(Codes);
}

// The sums of the cells of one source and mask read through its table.
struct TTermUser {
  bool Dist;
  size_t Source;
  size_t Mask;
  const TCodeTerms* Terms;
  TCellSums Sums;
};

// Items grouped by key, each group's items in their order: the cells of each source, the
// sources that share each part.
struct TGroups {
  std::vector<size_t> Start, Items;
  // The items I = 0.. of KeyOf by their keys; an item whose key is Count or more is in none.
  void Make(std::span<const size_t> KeyOf, size_t Count) {
    Start.assign(Count + 1, 0);
    for (size_t K : KeyOf)
      if (K < Count) ++Start[K];
    size_t Sum = 0;
    for (size_t& S : Start) Sum += std::exchange(S, Sum);
    Items.resize(Sum);
    for (size_t I = 0; I < KeyOf.size(); ++I)
      if (KeyOf[I] < Count) Items[Start[KeyOf[I]]++] = I;
    // Each start moved on to its group's end: back by one group.
    for (size_t K = Count; K > 0; --K) Start[K] = Start[K - 1];
    Start[0] = 0;
  }
  std::span<const size_t> Of(size_t K) const {
    return {Items.data() + Start[K], Start[K + 1] - Start[K]};
  }
};

// No table, source or group.
constexpr size_t kNone = SIZE_MAX;

// The users of the group's masks G0..G1 among the cells of sources read through tables (the
// source's table in Terms at TermOf, kNone for a source without), added to Users.
void TermCells(size_t G0, size_t G1, std::span<const size_t> MaskOf, const TGroups& CellsOf,
               const std::vector<size_t>& TermOf, const std::vector<TCodeTerms>& Terms, bool Dist,
               std::vector<TTermUser>& Users) {
  std::array<bool, 64> Known{};
  for (size_t K = 0; K < TermOf.size(); ++K) {
    if (TermOf[K] == kNone) continue;
    Known.fill(false);
    for (size_t I : CellsOf.Of(K)) {
      const size_t J = MaskOf[I];
      if (J < G0 || J >= G1 || Known[J - G0]) continue;
      Known[J - G0] = true;
      Users.push_back({Dist, K, J, &Terms[TermOf[K]], {}});
    }
  }
}

// One reading of a mask's records for a few users of one column with the same bases: Value
// users take First times the weight, Frequency users First and Second unweighted.
struct TTermPass {
  const uint8_t* Codes;
  const uint8_t* Kinds;  // per code, as BaseKind gives it
  std::span<const int32_t> List;
  const double* ListW;
  const double* W;  // the weights by record
  std::array<const TCodeTerm*, 4> ValueTab;
  std::array<const TCodeTerm*, 2> FrequencyTab;
  std::array<TCellSums*, 4> ValueSums;
  std::array<TCellSums*, 2> FrequencySums;
};

// The sums of NV value and NF frequency users over the records of a pass, held in registers:
// a record of code C and weight Wr added, and the sums written out with their base.
template <size_t NV, size_t NF>
struct TTermSums {
  std::array<double, NV> Value{};
  std::array<double, NF> Reach{}, Contacts{};
  std::array<const TCodeTerm*, NV> ValueTab{};
  std::array<const TCodeTerm*, NF> FrequencyTab{};
  explicit TTermSums(const TTermPass& P) {
    for (size_t U = 0; U < NV; ++U) ValueTab[U] = P.ValueTab[U];
    for (size_t U = 0; U < NF; ++U) FrequencyTab[U] = P.FrequencyTab[U];
  }
  void Add(uint8_t C, double Wr) {
    for (size_t U = 0; U < NV; ++U) Value[U] += ValueTab[U][C].First * Wr;
    for (size_t U = 0; U < NF; ++U) {
      Reach[U] += FrequencyTab[U][C].First;
      Contacts[U] += FrequencyTab[U][C].Second;
    }
  }
  void Store(const TTermPass& P, const TCellSums& Base) const {
    for (size_t U = 0; U < NV; ++U) {
      *P.ValueSums[U] = Base;
      P.ValueSums[U]->Value = Value[U];
    }
    for (size_t U = 0; U < NF; ++U) {
      *P.FrequencySums[U] = Base;
      P.FrequencySums[U]->Reach = Reach[U];
      P.FrequencySums[U]->Contacts = Contacts[U];
    }
  }
};

// The pass for NV value and NF frequency users, their sums held in registers.
template <size_t NV, size_t NF>
void SumTerms(const TTermPass& P) {
  int64_t BaseA = 0, ExclCount = 0;
  double BaseW = 0, ExclWeight = 0;
  TTermSums<NV, NF> Sums(P);
  const uint8_t* const Codes = P.Codes;
  const uint8_t* const Kinds = P.Kinds;
  const int32_t* const List = P.List.data();
  const double* const ListW = P.ListW;
  const size_t L = P.List.size();
  for (size_t I = 0; I < L; ++I) {
    const uint8_t C = Codes[List[I]];
    const double Wr = ListW[I];
    const uint8_t K = Kinds[C];
    if (K == 2) {
      ++BaseA;
      BaseW += Wr;
      Sums.Add(C, Wr);
    } else if (K == 1) {
      ++ExclCount;
      ExclWeight += Wr;
    }
  }
  TCellSums Base;
  Base.BaseA = BaseA;
  Base.BaseW = BaseW;
  Base.ExclCount = ExclCount;
  Base.ExclWeight = ExclWeight;
  Sums.Store(P, Base);
}

// The same pass over a mask whose every record is in the bases (Base holds the mask's count and
// weight): only the records Adding (of P.List, ascending) are read, those of a code with a term
// other than 0 for some user. A term of 0 leaves a sum as it is (a sum that starts
// at +0 is never -0), and so does a value's term of 0 times a finite weight: each sum is the
// one SumTerms makes.
template <size_t NV, size_t NF>
void SumAddingTerms(const TTermPass& P, std::span<const int32_t> Adding, const TCellSums& Base) {
  TTermSums<NV, NF> Sums(P);
  const uint8_t* const Codes = P.Codes;
  const double* const W = P.W;
  for (const int32_t R : Adding) Sums.Add(Codes[R], W[R]);
  Sums.Store(P, Base);
}

// The same pass over the records of a mask (MaskBits) whose code is other than the column's most
// common one (Uncommon), which adds nothing: each record of a code that Adds, in record order.
template <size_t NV, size_t NF>
void SumUncommonTerms(const TTermPass& P, std::span<const uint64_t> MaskBits,
                      const uint64_t* Uncommon, const uint8_t* Adds, const TCellSums& Base) {
  TTermSums<NV, NF> Sums(P);
  const uint8_t* const Codes = P.Codes;
  const double* const W = P.W;
  for (size_t Wd = 0; Wd < MaskBits.size(); ++Wd)
    for (uint64_t B = MaskBits[Wd] & Uncommon[Wd]; B; B &= B - 1) {
      const size_t R = Wd * 64 + static_cast<size_t>(std::countr_zero(B));
      const uint8_t C = Codes[R];
      // The column store marks every code a record has as present.
      assert(P.Kinds[C] == 2);
      if (Adds[C]) Sums.Add(C, W[R]);
    }
  Sums.Store(P, Base);
}

using TSumUncommon = void (*)(const TTermPass&, std::span<const uint64_t>, const uint64_t*,
                              const uint8_t*, const TCellSums&);

template <size_t NV>
constexpr std::array<void (*)(const TTermPass&), 3> SumTermsOf() {
  return {SumTerms<NV, 0>, SumTerms<NV, 1>, SumTerms<NV, 2>};
}
template <size_t NV>
constexpr std::array<void (*)(const TTermPass&, std::span<const int32_t>, const TCellSums&), 3>
SumAddingTermsOf() {
  return {SumAddingTerms<NV, 0>, SumAddingTerms<NV, 1>, SumAddingTerms<NV, 2>};
}
template <size_t NV>
constexpr std::array<TSumUncommon, 3> SumUncommonTermsOf() {
  return {SumUncommonTerms<NV, 0>, SumUncommonTerms<NV, 1>, SumUncommonTerms<NV, 2>};
}

// The passes by the number of value (0 to 4) and frequency (0 to 2) users.
constexpr std::array<std::array<void (*)(const TTermPass&), 3>, 5> kSumTerms = {
    SumTermsOf<0>(), SumTermsOf<1>(), SumTermsOf<2>(), SumTermsOf<3>(), SumTermsOf<4>()};
constexpr std::array<
    std::array<void (*)(const TTermPass&, std::span<const int32_t>, const TCellSums&), 3>, 5>
    kSumAddingTerms = {SumAddingTermsOf<0>(), SumAddingTermsOf<1>(), SumAddingTermsOf<2>(),
                       SumAddingTermsOf<3>(), SumAddingTermsOf<4>()};
constexpr std::array<std::array<TSumUncommon, 3>, 5> kSumUncommonTerms = {
    SumUncommonTermsOf<0>(), SumUncommonTermsOf<1>(), SumUncommonTermsOf<2>(),
    SumUncommonTermsOf<3>(), SumUncommonTermsOf<4>()};

// The work lists of SumTermUsers, kept from call to call.
struct TTermScratch {
  std::vector<TTermUser*> Values, Frequencies;
  std::vector<uint8_t> Done;
  std::vector<std::pair<TTermUser*, const TTermUser*>> Sharing;  // a user, the one it shares
  std::vector<int32_t> Adding;
  std::vector<uint32_t> Order;
};

// The records List (ascending) of one mask, with their weights ListW, into the sums of its Users;
// MaskBits holds the same records as bits (bit R % 64 of word R / 64), W the weights by record,
// Whole the mask's own bases (every record, the weights added in record order).
// The users reading the same column take each record's code together; those whose tables take
// the same codes into their bases (and leave the same ones out) have the same bases, summed
// once. Where every code of the column is in the bases, the bases are the mask's own, summed
// once for all columns, and only the records whose code has a term other than 0 are read (most
// of a title's respondents do not read it): when the column's most common code adds nothing,
// only the mask's records of the other codes are looked at.
void SumTermUsers(std::span<TTermUser> Users, std::span<const int32_t> List, const double* ListW,
                  std::span<const uint64_t> MaskBits, const double* W, const TCellSums& Whole,
                  TTermScratch& Scratch) {
  std::vector<TTermUser*>& Values = Scratch.Values;
  std::vector<TTermUser*>& Frequencies = Scratch.Frequencies;
  std::vector<uint8_t>& Done = Scratch.Done;
  Done.assign(Users.size(), 0);
  Scratch.Sharing.clear();
  // The mask's own bases serve only when every weight is finite (a term of 0 times an infinite
  // weight is not 0): a sum of weights is finite only then.
  assert(Whole.BaseA == static_cast<int64_t>(List.size()));
  // The users by column (each column's in their order): only the users of one column are
  // compared with each other.
  std::vector<uint32_t>& Order = Scratch.Order;
  Order.resize(Users.size());
  for (size_t U = 0; U < Users.size(); ++U) Order[U] = static_cast<uint32_t>(U);
  std::sort(Order.begin(), Order.end(), [&](uint32_t X, uint32_t Y) {
    const uint8_t *CX = Users[X].Terms->Codes, *CY = Users[Y].Terms->Codes;
    return CX != CY ? std::less<const uint8_t*>()(CX, CY) : X < Y;
  });
  for (size_t OA = 0, End = 0; OA < Order.size(); ++OA) {
    const size_t A = Order[OA];
    if (OA == End)
      while (End < Order.size() && Users[Order[End]].Terms->Codes == Users[A].Terms->Codes) ++End;
    if (Done[A]) continue;
    const TCodeTerms& TA = *Users[A].Terms;
    Values.clear();
    Frequencies.clear();
    for (size_t OB = OA; OB < End; ++OB) {
      const size_t B = Order[OB];
      const TCodeTerms& TB = *Users[B].Terms;
      if (Done[B] || TB.Kinds != TA.Kinds) continue;
      Done[B] = 1;
      // A user of a table another user reads takes that user's sums, the same sums.
      std::vector<TTermUser*>& Into = TB.Frequency ? Frequencies : Values;
      const auto Same = std::find_if(Into.begin(), Into.end(),
                                     [&](const TTermUser* U) { return U->Terms == &TB; });
      if (Same == Into.end())
        Into.push_back(&Users[B]);
      else
        Scratch.Sharing.emplace_back(&Users[B], *Same);
    }
    TTermPass P{TA.Codes, TA.Kinds.data(), List, ListW, W, {}, {}, {}, {}};
    const bool Sparse = TA.AllInBases && std::isfinite(Whole.BaseW);
    size_t V0 = 0, F0 = 0;
    while (V0 < Values.size() || F0 < Frequencies.size()) {
      const size_t NV = std::min<size_t>(4, Values.size() - V0);
      const size_t NF = std::min<size_t>(2, Frequencies.size() - F0);
      for (size_t U = 0; U < NV; ++U) {
        P.ValueTab[U] = Values[V0 + U]->Terms->Term.data();
        P.ValueSums[U] = &Values[V0 + U]->Sums;
      }
      for (size_t U = 0; U < NF; ++U) {
        P.FrequencyTab[U] = Frequencies[F0 + U]->Terms->Term.data();
        P.FrequencySums[U] = &Frequencies[F0 + U]->Sums;
      }
      if (Sparse) {
        // The codes with a term other than 0 for some user (a NaN term is one); set for the
        // codes some record has, the only ones read (as the terms themselves).
        std::array<uint8_t, 256> Adds;
        for (const uint8_t K : TA.Present) {
          bool Any = false;
          for (size_t U = 0; U < NV; ++U) Any = Any || !(P.ValueTab[U][K].First == 0);
          for (size_t U = 0; U < NF; ++U)
            Any = Any || !(P.FrequencyTab[U][K].First == 0) || !(P.FrequencyTab[U][K].Second == 0);
          Adds[K] = Any ? 1 : 0;
        }
        const TPelCodedColumn* const Col = TA.Column;
        if (Col && Col->Uncommon.size() == MaskBits.size() && Col->Present[Col->Common] &&
            !Adds[Col->Common]) {
          // The mask's records of the other codes, a word of both at a time.
          kSumUncommonTerms[NV][NF](P, MaskBits, Col->Uncommon.data(), Adds.data(), Whole);
        } else {
          std::vector<int32_t>& Adding = Scratch.Adding;
          // (Grown only: every place is written before it is read.)
          if (Adding.size() < List.size()) Adding.resize(List.size());
          int32_t* const Out = Adding.data();
          const int32_t* const Rs = List.data();
          const uint8_t* const Codes = TA.Codes;
          // Each record written, and kept when its code adds (four at a time: a kept record is
          // never written past the one being read).
          size_t Count = 0;
          auto Take = [&](int32_t R, uint8_t C) {
            // The column store marks every code a record has as present.
            assert(TA.Kinds[C] == 2);
            Out[Count] = R;
            Count += Adds[C];
          };
          size_t I = 0;
          for (; I + 4 <= List.size(); I += 4) {
            const uint8_t C0 = Codes[Rs[I]], C1 = Codes[Rs[I + 1]], C2 = Codes[Rs[I + 2]],
                          C3 = Codes[Rs[I + 3]];
            Take(Rs[I], C0);
            Take(Rs[I + 1], C1);
            Take(Rs[I + 2], C2);
            Take(Rs[I + 3], C3);
          }
          for (; I < List.size(); ++I) Take(Rs[I], Codes[Rs[I]]);
          kSumAddingTerms[NV][NF](P, std::span<const int32_t>(Out, Count), Whole);
        }
      } else {
        kSumTerms[NV][NF](P);
      }
      V0 += NV;
      F0 += NF;
    }
  }
  for (const auto& [User, Of] : Scratch.Sharing) User->Sums = Of->Sums;
}

// The same terms in two tables: every term a record can take (of a code whose kind is Value or
// Frequency), bit for bit.
bool SameTerms(const TCodeTerms& A, const TCodeTerms& B) {
  if (A.Codes != B.Codes || A.Frequency != B.Frequency || A.Kinds != B.Kinds) return false;
  // The tables of one column: the codes of its records are the same, the only ones whose kind
  // is set.
  assert(A.Present.data() == B.Present.data() && A.Present.size() == B.Present.size());
  for (const uint8_t K : A.Present)
    if (A.Kinds[K] == 2 &&
        (std::bit_cast<uint64_t>(A.Term[K].First) != std::bit_cast<uint64_t>(B.Term[K].First) ||
         std::bit_cast<uint64_t>(A.Term[K].Second) != std::bit_cast<uint64_t>(B.Term[K].Second)))
      return false;
  return true;
}

// The records of mask Mk among 0..N-1 (ascending) into List from At (room for N there), their
// count returned. Eight records of the mask's bytes are tested as one word: the records of
// other masks (another wave, say) are stepped over eight at a time.
size_t MaskRecords(const uint8_t* Mk, size_t N, std::vector<int32_t>& List, size_t At) {
  assert(List.size() >= At + N);
  int32_t* const Out = List.data() + At;
  size_t L = 0, R = 0;
  for (; R + 8 <= N; R += 8) {
    uint64_t Word = 0;
    std::memcpy(&Word, Mk + R, sizeof Word);
    if (!Word) continue;
    for (size_t J = R; J < R + 8; ++J) {
      Out[L] = static_cast<int32_t>(J);
      L += Mk[J] != 0;
    }
  }
  for (; R < N; ++R) {
    Out[L] = static_cast<int32_t>(R);
    L += Mk[R] != 0;
  }
  return L;
}

// A block's records by mask: the positions (in the block) of the records of each mask of the
// pass, ascending, and each record's weight.
constexpr size_t kBlockRecords = TPelMaskDriver<uint32_t>::kBlock;
constexpr size_t kPassMasks = TPelMaskDriver<uint32_t>::kBits;
struct TBlockMasks {
  std::array<uint16_t, kPassMasks> Len{};
  std::array<std::array<uint16_t, kBlockRecords>, kPassMasks> Of;
  std::array<double, kBlockRecords> W;
  void Make(const TPelMaskBlock<uint32_t>& B, const double* Weights) {
    const size_t Count = B.Items.size();
    Len.fill(0);
    for (size_t X = 0; X < Count; ++X) {
      W[X] = Weights[B.Items[X]];
      for (uint32_t Bs = B.In[X]; Bs; Bs &= Bs - 1) {
        const auto L = static_cast<size_t>(std::countr_zero(Bs));
        Of[L][Len[L]++] = static_cast<uint16_t>(X);
      }
    }
  }
  std::span<const uint16_t> Records(size_t L) const { return {Of[L].data(), Len[L]}; }
};

// The cases of a block in one mask (positions List, weights W) into a cell's sums, held in
// registers over the block. Term(X, Wr, A, B) gives case X's kind (0 nothing, 1 left out, 2 in
// the bases) and its terms: the value's (A, its weight applied), or with AF the reach's (A)
// and the contacts' (B). Each sum takes the cases in the order AddMeanCase and AddDistCase add
// them.
template <bool AF, class TTerm>
inline void SumMaskCases(TCellSums& U, std::span<const uint16_t> List, const double* W,
                         TTerm&& Term) {
  int64_t BaseA = U.BaseA, ExclCount = U.ExclCount;
  double BaseW = U.BaseW, Value = U.Value, ExclWeight = U.ExclWeight;
  double Reach = U.Reach, Contacts = U.Contacts;
  for (const uint16_t X : List) {
    const double Wr = W[X];
    double A = 0, B = 0;
    const uint8_t Kind = Term(X, Wr, A, B);
    if (Kind == 2) {
      ++BaseA;
      BaseW += Wr;
      if constexpr (AF) {
        Reach += A;
        Contacts += B;
      } else {
        Value += A;
      }
    } else if (Kind == 1) {
      ++ExclCount;
      ExclWeight += Wr;
    }
  }
  U.BaseA = BaseA;
  U.ExclCount = ExclCount;
  U.BaseW = BaseW;
  U.Value = Value;
  U.ExclWeight = ExclWeight;
  U.Reach = Reach;
  U.Contacts = Contacts;
}

// A mean source's column kept by codes as the records are read: per code its insertions times
// its value and whether it counts (a case with a code that does not count is left out, and its
// sums are not read).
struct TMeanCodeRead {
  const uint8_t* Codes;
  double Ins;
  std::array<double, 256> InsValue;
  std::array<uint8_t, 256> Counts;
};

// Each case's sums of a block (its positions 0..Count-1, records Rs) over columns kept by
// codes, four cases together: the insertion-weighted sum and the insertions, in the order
// AddMeanValue adds them, and whether a column left the case out. The insertions of a case
// kept are those of every column, the same sum for each case, added once; AllCount: every code
// of every column counts, and no case is left out.
template <bool AllCount>
void MeanCodeSums(std::span<const TMeanCodeRead> Cols, const size_t* Rs, size_t Count, double* Sum,
                  double* Wts, uint8_t* Excluded) {
  double Ins = 0;
  for (const TMeanCodeRead& C : Cols) Ins += C.Ins;
  for (size_t X = 0; X < Count; X += 4) {
    std::array<size_t, 4> R4{};
    for (size_t J = 0; J < 4; ++J) R4[J] = Rs[std::min(X + J, Count - 1)];
    std::array<double, 4> S4{};
    std::array<uint8_t, 4> Counts{1, 1, 1, 1};
    for (const TMeanCodeRead& C : Cols)
      for (size_t J = 0; J < 4; ++J) {
        const uint8_t Code = C.Codes[R4[J]];
        if constexpr (AllCount)
          assert(C.Counts[Code] != 0);
        else
          Counts[J] &= C.Counts[Code];
        S4[J] += C.InsValue[Code];
      }
    for (size_t J = 0; J < 4 && X + J < Count; ++J) {
      Sum[X + J] = S4[J];
      Wts[X + J] = Ins;
      Excluded[X + J] = Counts[J] ? 0 : 1;
    }
  }
}

// What a cell's checks found, for the cells of the same press elements, statistic and data: a
// source to sum (a mean or distribution source, its values starting from 0), or no data.
// (Checks of other outcomes are made cell by cell.)
struct TCellKey {
  const void* Titles;
  const void* Ind;
  const void* Inserts;
  int TitlesCount, IndCount;
  const void* Stat;
  const void* Survey;
  const void* BasedOn;
  const void* Manager;
  bool operator==(const TCellKey&) const = default;
};
struct TCellOutcome {
  enum TKind : uint8_t { Unknown, MeanSum, DistSum, NoData } Kind = Unknown;
  size_t Source = 0;
};

// The outcomes by key, in the order their keys came, found through a table of places at most
// half used (each the number of its outcome, 0 for none), which doubles when half full.
class TCellOutcomes {
 public:
  // (Room for an outcome of every cell, taken once.)
  explicit TCellOutcomes(size_t Cells) { FOutcomes.reserve(Cells); }
  TCellOutcome& Of(const TCellKey& Key) {
    if (2 * (FOutcomes.size() + 1) > FPlaces.size()) {
      FPlaces.assign(std::max<size_t>(64, 2 * FPlaces.size()), 0);
      for (size_t I = 0; I < FOutcomes.size(); ++I)
        FPlaces[PlaceOf(FOutcomes[I].first)] = static_cast<uint32_t>(I + 1);
    }
    uint32_t& P = FPlaces[PlaceOf(Key)];
    if (P == 0) {
      FOutcomes.emplace_back(Key, TCellOutcome{});
      P = static_cast<uint32_t>(FOutcomes.size());
    }
    return FOutcomes[P - 1].second;
  }

 private:
  std::vector<uint32_t> FPlaces;
  std::vector<std::pair<TCellKey, TCellOutcome>> FOutcomes;
  // The place of Key's outcome, or the empty place where it goes.
  size_t PlaceOf(const TCellKey& Key) const {
    uint64_t H = 0;
    for (const void* P : {Key.Titles, Key.Ind, Key.Inserts, Key.Stat})
      H = (H ^ reinterpret_cast<uintptr_t>(P)) * 0x9E3779B97F4A7C15ull;
    const size_t Mask = FPlaces.size() - 1;
    auto At = static_cast<size_t>(H ^ (H >> 29)) & Mask;
    while (FPlaces[At] != 0 && !(FOutcomes[FPlaces[At] - 1].first == Key)) At = (At + 1) & Mask;
    return At;
  }
};

// The press cells of one table: the cells of the same titles, indicator and insertion plan
// (one source) share one computation of each case's part (its sums, or its contact
// distribution). The records are read once per source in ascending order; each case's part is
// added to the sums of every mask that holds it, so each cell sums its cases in record order,
// as the cell alone would.
class TPressTableCells final : public TPelResMediaCells {
 public:
  explicit TPressTableCells(TPelResManager& AM) : M(AM) {
    PelPressContext(M).PressReadingOnDemand = true;
  }
  bool Take(TPelRes& Cell) override;
  bool TakeSelecting(TPelRes& Cell) override;
  bool Selections(TPelRes& Cell, const TPelResElemList& Elems,
                  std::vector<TPelMediaSelection>& Out) override;
  void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
               std::span<double> Counts, std::span<double> Weights) override;

 private:
  TPelResManager& M;
  std::vector<float> NoReading;
  // The masks of the cells, a group of kGroup a word.
  static constexpr size_t kGroup = TPelMaskDriver<uint32_t>::kBits;
  TPelMaskDriver<uint32_t> Driver;
  // The reading data prepared so far: with or without a plan, the plan, one class or more.
  using TPrepared = std::tuple<bool, const TPelSubParInsertsPress*, bool>;
  std::vector<TPrepared> Prepared;
  // The columns the mean sources read, by record set and name; of a column kept by codes, the
  // codes that count for each indicator that has read it so far.
  struct TColumnRead {
    const TPelCol* Col = nullptr;
    std::shared_ptr<const TPelCodedColumn> Coded;
    std::shared_ptr<const TPelDoubleColumn> Doubles;
    // (Made for every source when the columns are looked up: the mean columns point to them.)
    std::vector<std::pair<const TGimPressInd*, std::array<uint8_t, 256>>> CountsOf;
  };
  std::map<std::pair<const TPelRecset*, std::string>, TColumnRead> ColumnsRead;
  // The columns of each source of the last FindMeanColumns, one source after the other (from
  // SourceColumnStart): the insertions and the column read under the column's name.
  std::vector<std::pair<int, TColumnRead*>> SourceColumns;
  std::vector<size_t> SourceColumnStart;
  // The columns of Sources (those not read yet looked up together), each source's named once.
  void FindMeanColumns(const std::vector<TMeanSource>& Sources, size_t N);
  bool MeanColumns(size_t K, const TMeanSource& S, size_t N, std::vector<TMeanColumn>& Cols);
  // The codes of Read's coded column that count for Ind.
  const std::array<uint8_t, 256>& CountingCodes(TColumnRead& Read, const TGimPressInd& Ind);
  TTermScratch TermScratch;
};

bool TPressTableCells::Take(TPelRes& Cell) {
  if (!Cell.Stat || Cell.Manager != &M || !Cell.Survey || !Cell.Survey->PressDef()) return false;
  const TPressElems E(Cell);
  if (E.TitlesCount != 1 || E.IndCount != 1) return false;
  // A by-respondent indicator narrows the cell's masks; other indicators than these have
  // direct values or nothing to sum.
  const TGimPressInd* Ind = E.Ind();
  if (!Ind || Ind->ByResp()) return false;
  const bool FDBased = Ind->Is<TGimPressInd_FDBased>();
  if (!FDBased && !Ind->Is<TGimPressInd_Mean>()) return false;
  // The reading data depend on the cell only through its insertion plan and whether one
  // class suffices: prepared once for each of these.
  if (FDBased) {
    const TPrepared Key{E.Inserts != nullptr, E.Plan(), ContactClassesAsked(*E.Chosen()) <= 1};
    if (std::find(Prepared.begin(), Prepared.end(), Key) == Prepared.end()) {
      PreparePressData(M, Cell);
      Prepared.push_back(Key);
    }
  }
  return true;
}

// A cell of a by-respondent indicator (or of none) is counted once its titles have selected
// its respondents.
bool TPressTableCells::TakeSelecting(TPelRes& Cell) {
  if (Cell.Manager != &M || !Cell.Survey || !Cell.Survey->PressDef()) return false;
  const TPressElems E(Cell);
  if (E.IndCount > 1) return false;
  const TGimPressInd* Ind = E.Ind();
  return !Ind || Ind->ByResp();
}

// The selection of each titles element of Elems, as PressSelectCases makes them; a cell that
// selection finds without data is computed alone.
bool TPressTableCells::Selections(TPelRes& Cell, const TPelResElemList& Elems,
                                  std::vector<TPelMediaSelection>& Out) {
  const TPelSubElemPressInd* Chosen = nullptr;
  TPelRecset* Recset = nullptr;
  const auto N = static_cast<size_t>(std::max(M.Buf().N, 0));
  switch (PressSelectionStart(Cell, Elems, N, Chosen, Recset)) {
    case TPressSelect::None:
      return true;
    case TPressSelect::NoData:
      return false;
    case TPressSelect::Select:
      break;
  }
  const TPelResElem* Ind = Elems.FindByClass(TPelResPressInd::StaticClass());
  for (int I = 0; I < Elems.Count(); ++I)
    if (const auto* Titles = As<TPelResPressTitles>(Elems.GetElem(I))) {
      TPelMediaSelection Sel;
      Sel.Mask = PressTitlesSelection(Cell, *Chosen, *Titles, *Recset, N);
      Sel.Reads = {Titles, Ind};
      Out.push_back(std::move(Sel));
    }
  return true;
}

void TPressTableCells::FindMeanColumns(const std::vector<TMeanSource>& Sources, size_t N) {
  // The sources of the table read the same few columns: each is looked up once.
  std::map<TPelRecset*, std::vector<std::string>> Names;
  SourceColumns.clear();
  SourceColumnStart.assign(1, 0);
  for (const TMeanSource& S : Sources) {
    ForEachMeanColumn(S, [&](int Ins, const std::string& Name) {
      if (Name.empty()) return;
      const auto [It, New] = ColumnsRead.try_emplace({S.Recset, Name});
      if (New) Names[S.Recset].push_back(Name);
      SourceColumns.emplace_back(Ins, &It->second);
    });
    SourceColumnStart.push_back(SourceColumns.size());
  }
  for (const auto& [Recset, RecsetNames] : Names) {
    const std::vector<TPelCol*> Cols = Recset->FindCols(RecsetNames);
    for (size_t I = 0; I < Cols.size(); ++I) {
      TColumnRead& Read = ColumnsRead[{Recset, RecsetNames[I]}];
      Read.Col = Cols[I];
      if (!Read.Col) continue;
      Read.Coded = M.Columns().Codes(*Recset, M.R, Read.Col);
      if (!Read.Coded || Read.Coded->Codes.size() != N) {
        Read.Coded = nullptr;
        Read.Doubles = M.Columns().Doubles(*Recset, M.R, Read.Col);
      }
    }
  }
  // The codes that count of each coded column for the indicator of each source that reads it,
  // all made before the sources' columns point to them (MeanColumns).
  for (size_t K = 0; K < Sources.size(); ++K)
    for (size_t I = SourceColumnStart[K]; I < SourceColumnStart[K + 1]; ++I)
      if (TColumnRead& Read = *SourceColumns[I].second; Read.Col && Read.Coded)
        CountingCodes(Read, *Sources[K].Ind);
}

const std::array<uint8_t, 256>& TPressTableCells::CountingCodes(TColumnRead& Read,
                                                                const TGimPressInd& Ind) {
  assert(Read.Coded);
  for (const auto& [Of, Counts] : Read.CountsOf)
    if (Of == &Ind) return Counts;
  // (Room for two indicators at first: a column is read by the readership and the rating
  // points, say.)
  if (Read.CountsOf.empty()) Read.CountsOf.reserve(2);
  std::array<uint8_t, 256>& Counts =
      Read.CountsOf.emplace_back(&Ind, std::array<uint8_t, 256>{}).second;
  for (const uint8_t K : PresentCodes(*Read.Coded))
    Counts[K] = MeanValueCounts(Ind, Read.Coded->Value[K]) ? 1 : 0;
  return Counts;
}

// The columns of source K, S, as the column store keeps them (FindMeanColumns looked them up),
// appended to Cols; False when a column cannot be read whole (the cells are then computed
// alone).
bool TPressTableCells::MeanColumns(size_t K, const TMeanSource& S, size_t N,
                                   std::vector<TMeanColumn>& Cols) {
  assert(K + 1 < SourceColumnStart.size());
  bool Whole = true;
  for (size_t I = SourceColumnStart[K]; I < SourceColumnStart[K + 1]; ++I) {
    const auto& [Ins, Read] = SourceColumns[I];
    if (!Read->Col) continue;  // a missing column adds nothing
    TMeanColumn C;
    C.Ins = Ins;
    C.Coded = Read->Coded.get();
    if (C.Coded) {
      // (Found, not made: FindMeanColumns made them.)
      [[maybe_unused]] const size_t Made = Read->CountsOf.size();
      C.Counts = &CountingCodes(*Read, *S.Ind);
      assert(Read->CountsOf.size() == Made);
    } else {
      C.Doubles = Read->Doubles.get();
      if (!C.Doubles || C.Doubles->size() != N) Whole = false;
    }
    Cols.push_back(C);
  }
  return Whole;
}

void TPressTableCells::Compute(std::span<TPelRes* const> Cells,
                               std::span<const uint8_t* const> Masks, std::span<double> Counts,
                               std::span<double> Weights) {
  const auto N = static_cast<size_t>(std::max(M.Buf().N, 0));
  const double* W = M.Weights();
  // Each cell's source (mean or distribution, and its index), after the cell's checks.
  std::vector<TMeanSource> MeanSources;
  std::vector<TDistSource> DistSources;
  std::vector<std::pair<int, size_t>> SourceOf(Cells.size(), {-1, 0});
  TDistSource Dist;
  TMeanSource S;
  // The checks read only the cell's press elements, statistic and data (and the manager's
  // reading data): the cells of the same ones (a row's, say) take the outcome of the first,
  // each as its checks would leave it.
  TCellOutcomes Outcomes(Cells.size());
  for (size_t I = 0; I < Cells.size(); ++I) {
    Counts[I] = Weights[I] = 0;
    TPelRes& Cell = *Cells[I];
    const TPressElems E(Cell);
    TCellOutcome& Known = Outcomes.Of({E.Titles, E.IndElem, E.Inserts, E.TitlesCount, E.IndCount,
                                       Cell.Stat, Cell.Survey, Cell.BasedOn, Cell.Manager});
    switch (Known.Kind) {
      case TCellOutcome::MeanSum:
      case TCellOutcome::DistSum:
        Cell.Value = 0;
        Cell.BaseA = 0;
        Cell.BaseW = 0;
        SourceOf[I] = {Known.Kind == TCellOutcome::DistSum ? 1 : 0, Known.Source};
        continue;
      case TCellOutcome::NoData:
        Cell.NoData = true;
        continue;
      case TCellOutcome::Unknown:
        break;
    }
    Dist.Items.clear();
    TPressStart Start = BeginDistribution(Cell, E, N, Dist, NoReading);
    if (Start == TPressStart::Sum) {
      size_t K = 0;
      while (K < DistSources.size() && !DistSources[K].SameCases(Dist)) ++K;
      if (K == DistSources.size()) DistSources.push_back(Dist);
      SourceOf[I] = {1, K};
      Known = {TCellOutcome::DistSum, K};
      continue;
    }
    if (Start == TPressStart::Done) {
      // (The distribution's checks leave a cell they end with no data.)
      Known.Kind = TCellOutcome::NoData;
      continue;
    }
    Start = BeginMean(Cell, E, N, S);
    if (Start == TPressStart::Sum) {
      size_t K = 0;
      while (K < MeanSources.size() && !SameMeanCases(MeanSources[K], S)) ++K;
      if (K == MeanSources.size()) MeanSources.push_back(S);
      SourceOf[I] = {0, K};
      Known = {TCellOutcome::MeanSum, K};
    } else if (Start == TPressStart::NotHandled) {
      Cell.NoData = true;
      Known.Kind = TCellOutcome::NoData;
    }
  }
  if (!W) return;
  // The distinct masks, in groups of kGroup.
  Driver.Make(Masks, N);
  const std::span<const size_t> MaskOf = Driver.MasksOfCells();
  // The columns of each mean source, one after the other.
  std::vector<TMeanColumn> MeanColumnList;
  std::vector<size_t> MeanColumnStart(MeanSources.size() + 1, 0);
  std::vector<uint8_t> MeanWhole(MeanSources.size());
  FindMeanColumns(MeanSources, N);
  for (size_t K = 0; K < MeanSources.size(); ++K) {
    MeanWhole[K] = MeanColumns(K, MeanSources[K], N, MeanColumnList) ? 1 : 0;
    MeanColumnStart[K + 1] = MeanColumnList.size();
  }
  auto MeanCols = [&](size_t K) {
    return std::span<const TMeanColumn>(MeanColumnList)
        .subspan(MeanColumnStart[K], MeanColumnStart[K + 1] - MeanColumnStart[K]);
  };
  // The same columns as the records are read: the codes, each code's value and whether it
  // counts at hand (no codes: a column of doubles).
  struct TColumnRead {
    const uint8_t* Codes;
    const double* Value;
    const uint8_t* Counts;
    const double* Doubles;
    int Ins;
  };
  std::vector<TColumnRead> ColumnReads;
  ColumnReads.reserve(MeanColumnList.size());
  for (const TMeanColumn& C : MeanColumnList)
    ColumnReads.push_back(C.Coded ? TColumnRead{C.Coded->Codes.data(), C.Coded->Value.data(),
                                                C.Counts->data(), nullptr, C.Ins}
                                  : TColumnRead{nullptr, nullptr, nullptr,
                                                C.Doubles ? C.Doubles->data() : nullptr, C.Ins});
  // The sources whose cases have the same parts share their computation: each mean source
  // the first with the same columns, each distribution source the first with the same
  // distributions, or of more than one class the first of the same items and more than one
  // class (one distribution over the most classes of them serves them all; of one class or
  // none only the chance of no contact is computed, otherwise than the classes).
  std::vector<size_t> MeanPart(MeanSources.size()), DistPart(DistSources.size());
  for (size_t K = 0; K < MeanSources.size(); ++K) {
    MeanPart[K] = K;
    for (size_t J = 0; J < K; ++J)
      if (MeanWhole[J] && MeanWhole[K] &&
          SameMeanColumns(MeanSources[J], MeanCols(J), MeanSources[K], MeanCols(K))) {
        MeanPart[K] = J;
        break;
      }
  }
  for (size_t K = 0; K < DistSources.size(); ++K) {
    DistPart[K] = K;
    const TDistSource& Sk = DistSources[K];
    for (size_t J = 0; J < K; ++J) {
      const TDistSource& Sj = DistSources[J];
      if (Sj.SameDistributions(Sk) || (Sj.K > 1 && Sk.K > 1 && Sj.SameItems(Sk))) {
        DistPart[K] = J;
        break;
      }
    }
  }
  // The parts of more than one column read record by record, every column kept by codes: per
  // code the column's insertions times its value (from MeanCodeStart, kNone for the others).
  // (A part of one such column is read through a table per code.)
  std::vector<TMeanCodeRead> MeanCodeReads;
  std::vector<size_t> MeanCodeStart(MeanSources.size(), kNone);
  // Whether every code some record has of every column of the part counts.
  std::vector<uint8_t> MeanCodeAllCount(MeanSources.size(), 0);
  auto CodedPart = [&](size_t K) {
    const std::span<const TMeanColumn> Cols = MeanCols(K);
    return MeanPart[K] == K && MeanWhole[K] && Cols.size() > 1 &&
           std::all_of(Cols.begin(), Cols.end(), [](const TMeanColumn& C) { return C.Coded; });
  };
  size_t CodeReads = 0;
  for (size_t K = 0; K < MeanSources.size(); ++K)
    if (CodedPart(K)) CodeReads += MeanCols(K).size();
  MeanCodeReads.reserve(CodeReads);
  for (size_t K = 0; K < MeanSources.size(); ++K) {
    if (!CodedPart(K)) continue;
    const std::span<const TMeanColumn> Cols = MeanCols(K);
    MeanCodeStart[K] = MeanCodeReads.size();
    bool AllCount = true;
    for (const TMeanColumn& C : Cols) {
      TMeanCodeRead& Read = MeanCodeReads.emplace_back();
      Read.Codes = C.Coded->Codes.data();
      Read.Ins = C.Ins;
      // (Set for the codes some record has, the only ones read.)
      for (const uint8_t Code : PresentCodes(*C.Coded)) {
        Read.InsValue[Code] = C.Ins * C.Coded->Value[Code];
        AllCount = AllCount && (*C.Counts)[Code] != 0;
      }
      Read.Counts = *C.Counts;
    }
    MeanCodeAllCount[K] = AllCount ? 1 : 0;
  }
  // The cells of each source, and the sources that share each part.
  TGroups MeanCells, DistCells, MeanSharing, DistSharing;
  {
    std::vector<size_t> SourceKey(Cells.size());
    for (size_t I = 0; I < Cells.size(); ++I)
      SourceKey[I] = SourceOf[I].first == 0 ? SourceOf[I].second : kNone;
    MeanCells.Make(SourceKey, MeanSources.size());
    for (size_t I = 0; I < Cells.size(); ++I)
      SourceKey[I] = SourceOf[I].first == 1 ? SourceOf[I].second : kNone;
    DistCells.Make(SourceKey, DistSources.size());
  }
  MeanSharing.Make(MeanPart, MeanSources.size());
  DistSharing.Make(DistPart, DistSources.size());
  // The mean parts whose columns cannot be read whole are computed cell by cell.
  for (size_t P = 0; P < MeanSources.size(); ++P)
    if (MeanPart[P] == P && !MeanWhole[P])
      for (size_t K : MeanSharing.Of(P))
        for (size_t I : MeanCells.Of(K)) {
          TPelFlags Mask(Masks[I], Masks[I] + N);
          PressMeanValue(*Cells[I], Mask, Counts[I], Weights[I]);
        }
  // The distribution parts of one class or none whose reading data the column store keeps by
  // codes read each case's terms from tables per code.
  // (Whether every code some record has of every item of the part keeps the case.)
  // (The items of every part one after the other, from DistCodedStart, their room taken once.)
  std::vector<TCodedItem> DistCodedItems;
  std::vector<size_t> DistCodedStart(DistSources.size() + 1, 0);
  std::vector<uint8_t> DistAllValid(DistSources.size(), 0);
  {
    size_t Room = 0;
    for (size_t P = 0; P < DistSources.size(); ++P)
      if (DistPart[P] == P) Room += DistSources[P].Items.size();
    DistCodedItems.reserve(Room);
  }
  auto DistCoded = [&](size_t P) {
    return std::span<const TCodedItem>(DistCodedItems)
        .subspan(DistCodedStart[P], DistCodedStart[P + 1] - DistCodedStart[P]);
  };
  for (size_t P = 0; P < DistSources.size(); ++P) {
    DistCodedStart[P] = DistCodedItems.size();
    if (DistPart[P] == P) CodedItems(DistSources[P], N, DistCodedItems);
    DistCodedStart[P + 1] = DistCodedItems.size();
    if (DistPart[P] != P) continue;
    if (DistCoded(P).empty()) NeedReading(M, DistSources[P]);
    bool AllValid = true;
    for (const TCodedItem& It : DistCoded(P))
      for (const uint8_t K : PresentCodes(*It.Column)) AllValid = AllValid && It.Valid[K] != 0;
    DistAllValid[P] = AllValid ? 1 : 0;
  }
  // What each part computes: its first source's items over the most classes of the sources
  // that share it (DistRunK; the source with them made for a part read record by record, in
  // DistRun); whether some of them count fewer.
  std::vector<TDistSource> DistRun(DistSources.size());
  std::vector<int> DistRunK(DistSources.size(), 0);
  std::vector<uint8_t> DistFewer(DistSources.size(), 0);
  for (size_t P = 0; P < DistSources.size(); ++P)
    if (DistPart[P] == P) {
      DistRunK[P] = DistSources[P].K;
      for (size_t K : DistSharing.Of(P)) DistRunK[P] = std::max(DistRunK[P], DistSources[K].K);
      for (size_t K : DistSharing.Of(P))
        if (DistSources[K].K < DistRunK[P]) DistFewer[P] = 1;
    }
  // The parts read through codes whose records of only the most common codes add a term of 0
  // to every sum: a mean part whose every column's codes count and whose insertions are some,
  // the most common code of each column of value 0; a distribution part of one class or none
  // whose every item keeps every case, the most common code of each item without contact,
  // whose sources take nothing from a case without contact. Such a record is in the bases and
  // leaves the sums as they are (a sum that starts at +0 is never -0), so that of a mask whose
  // weights add up to a finite sum only the records of some other code are read (each sum
  // takes them in record order), from their bits, and the bases are the mask's own. Per part,
  // the bits of those records (from ReadsAt, kNone for the others).
  const size_t Words = (N + 63) / 64;
  std::vector<uint64_t> PartReads;
  std::vector<size_t> MeanReadsAt(MeanSources.size(), kNone),
      DistReadsAt(DistSources.size(), kNone);
  // The records of a code other than the most common one of some column of Cols (each column
  // of N records), appended to PartReads from At; At stays kNone when a column does not tell
  // them.
  auto AddReads = [&](const auto& Cols, auto ColumnOf, size_t& At) {
    for (const auto& C : Cols) {
      const TPelCodedColumn& Col = ColumnOf(C);
      if (Col.Codes.size() != N || Col.Uncommon.size() != Words || !Col.Present[Col.Common]) return;
    }
    At = PartReads.size();
    PartReads.resize(At + Words, 0);
    for (const auto& C : Cols) {
      const std::vector<uint64_t>& U = ColumnOf(C).Uncommon;
      for (size_t Wd = 0; Wd < Words; ++Wd) PartReads[At + Wd] |= U[Wd];
    }
  };
  for (size_t P = 0; P < MeanSources.size(); ++P) {
    if (MeanCodeStart[P] == kNone || !MeanCodeAllCount[P]) continue;
    const std::span<const TMeanColumn> Cols = MeanCols(P);
    const std::span<const TMeanCodeRead> Reads(MeanCodeReads.data() + MeanCodeStart[P],
                                               Cols.size());
    double Ins = 0;
    for (const TMeanCodeRead& C : Reads) Ins += C.Ins;
    bool Zero = Ins > 0;
    for (size_t I = 0; I < Cols.size() && Zero; ++I) {
      const TPelCodedColumn& Col = *Cols[I].Coded;
      Zero = Col.Present[Col.Common] && Reads[I].InsValue[Col.Common] == 0;
    }
    if (Zero)
      AddReads(
          Cols, [](const TMeanColumn& C) -> const TPelCodedColumn& { return *C.Coded; },
          MeanReadsAt[P]);
  }
  for (size_t P = 0; P < DistSources.size(); ++P) {
    const std::span<const TCodedItem> Coded = DistCoded(P);
    if (DistPart[P] != P || Coded.size() < 2 || !DistAllValid[P] || DistFewer[P]) continue;
    bool Zero = true;
    for (const TCodedItem& It : Coded)
      Zero = Zero && It.Column->Present[It.Column->Common] && It.Contacts[It.Column->Common] == 0 &&
             It.None[It.Column->Common] == 1;
    for (size_t K : DistSharing.Of(P)) {
      const double None = 1, Contacts = 0;
      double First = 0, Second = 0;
      CodedCaseTerms(DistSources[K], &None, &Contacts, 1, &First, &Second);
      Zero = Zero && First == 0 && Second == 0;
    }
    if (Zero)
      AddReads(
          Coded, [](const TCodedItem& It) -> const TPelCodedColumn& { return *It.Column; },
          DistReadsAt[P]);
  }
  // The users of every part in a group: the sources that share it with cells of the group,
  // with the masks of the group their cells use and their sums over each of them (in UserSums
  // from SumsAt, one for each bit of Bits, ascending).
  struct TUser {
    size_t Source;
    uint32_t Bits;
    size_t SumsAt;
  };
  std::vector<TCellSums> UserSums;
  // The sums of user U over the group's mask L (one of its bits).
  auto SumsOf = [&UserSums](const TUser& U, size_t L) -> TCellSums& {
    assert(L < kGroup && (U.Bits >> L & 1) != 0);
    const uint32_t Below = U.Bits & ((uint32_t(1) << L) - 1);
    return UserSums[U.SumsAt + static_cast<size_t>(std::popcount(Below))];
  };
  struct TPart {
    size_t Part;
    uint32_t All;
    size_t U0, U1;  // its users
  };
  std::vector<TUser> MeanUsers, DistUsers;
  std::vector<TPart> MeanParts, DistParts;
  std::vector<TDistWork> DistWork;
  // The sources whose each case's part follows from the code of one column: their parts are
  // read from a table per code (in Terms, at the source's TermOf).
  std::vector<size_t> MeanTermOf(MeanSources.size(), kNone), DistTermOf(DistSources.size(), kNone);
  size_t TermCount = 0;
  for (size_t K = 0; K < MeanSources.size(); ++K) {
    const size_t P = MeanPart[K];
    if (MeanWhole[P] && MeanCols(P).size() == 1 && MeanCols(P)[0].Coded)
      MeanTermOf[K] = TermCount++;
  }
  for (size_t K = 0; K < DistSources.size(); ++K)
    if (DistCoded(DistPart[K]).size() == 1) DistTermOf[K] = TermCount++;
  std::vector<TCodeTerms> Terms(TermCount);
  for (size_t K = 0; K < MeanSources.size(); ++K)
    if (MeanTermOf[K] != kNone)
      MeanCodeTerms(MeanSources[K], MeanCols(MeanPart[K])[0], Terms[MeanTermOf[K]]);
  for (size_t K = 0; K < DistSources.size(); ++K)
    if (DistTermOf[K] != kNone)
      DistCodeTerms(DistSources[K], DistCoded(DistPart[K])[0], Terms[DistTermOf[K]]);
  // Sources of the same terms (the readership and the rating points of one insertion, say)
  // read the first such table: their sums are then made once.
  {
    std::vector<size_t> First(TermCount);
    for (size_t T = 0; T < TermCount; ++T) {
      First[T] = T;
      for (size_t E = 0; E < T; ++E)
        if (First[E] == E && SameTerms(Terms[E], Terms[T])) {
          First[T] = E;
          break;
        }
    }
    for (size_t& T : MeanTermOf)
      if (T != kNone) T = First[T];
    for (size_t& T : DistTermOf)
      if (T != kNone) T = First[T];
  }
  // The driver's passes, one group of kGroup masks each (the users' sums are per mask of the
  // group): the cells read through tables are summed when the pass begins, a mask at a time;
  // the parts read record by record take the records of their masks a block at a time.
  std::vector<TTermUser> TermUsers, SortedUsers;
  std::vector<uint32_t> UserOrder;
  std::vector<int32_t> List;
  std::vector<double> ListW;
  std::vector<uint64_t> MaskBits;
  std::vector<double> PartValues;
  // Per source, its user in the pass (kNone: none); per source and mask of the pass, its user
  // read through a table.
  std::vector<size_t> MeanUserOf, DistUserOf, MeanTermUserAt, DistTermUserAt;
  size_t G0 = 0, G1 = 0;
  auto InGroup = [&](size_t I) { return MaskOf[I] >= G0 && MaskOf[I] < G1; };
  auto Begin = [&](size_t J0, size_t J1, std::span<uint32_t> Used) {
    G0 = J0;
    G1 = J1;
    auto AddUsers = [&](size_t P, std::span<const size_t> Sharing, const TGroups& CellsOf,
                        const std::vector<size_t>& TermOf, std::vector<TUser>& Users,
                        std::vector<size_t>& UserOf, std::vector<TPart>& Parts) {
      const size_t U0 = Users.size();
      uint32_t All = 0;
      for (size_t K : Sharing) {
        if (TermOf[K] != kNone) continue;
        uint32_t Bits = 0;
        for (size_t I : CellsOf.Of(K))
          if (InGroup(I)) Bits |= uint32_t(1) << (MaskOf[I] - G0);
        if (!Bits) continue;
        UserOf[K] = Users.size();
        Users.push_back({K, Bits, UserSums.size()});
        UserSums.resize(UserSums.size() + static_cast<size_t>(std::popcount(Bits)));
        All |= Bits;
      }
      if (All) Parts.push_back({P, All, U0, Users.size()});
    };
    MeanUsers.clear();
    DistUsers.clear();
    UserSums.clear();
    MeanParts.clear();
    DistParts.clear();
    DistWork.clear();
    MeanUserOf.assign(MeanSources.size(), kNone);
    DistUserOf.assign(DistSources.size(), kNone);
    for (size_t P = 0; P < MeanSources.size(); ++P)
      if (MeanPart[P] == P && MeanWhole[P])
        AddUsers(P, MeanSharing.Of(P), MeanCells, MeanTermOf, MeanUsers, MeanUserOf, MeanParts);
    for (size_t P = 0; P < DistSources.size(); ++P)
      if (DistPart[P] == P)
        AddUsers(P, DistSharing.Of(P), DistCells, DistTermOf, DistUsers, DistUserOf, DistParts);
    TermUsers.clear();
    TermCells(G0, G1, MaskOf, MeanCells, MeanTermOf, Terms, false, TermUsers);
    TermCells(G0, G1, MaskOf, DistCells, DistTermOf, Terms, true, TermUsers);
    // By mask, each mask's users in the order they came.
    {
      std::array<size_t, kGroup + 1> At{};
      for (const TTermUser& U : TermUsers) ++At[U.Mask - G0 + 1];
      for (size_t J = 1; J < At.size(); ++J) At[J] += At[J - 1];
      // (The users copied in their new order, not made first and then overwritten.)
      UserOrder.resize(TermUsers.size());
      for (size_t U = 0; U < TermUsers.size(); ++U)
        UserOrder[At[TermUsers[U].Mask - G0]++] = static_cast<uint32_t>(U);
      SortedUsers.clear();
      for (const uint32_t U : UserOrder) SortedUsers.push_back(TermUsers[U]);
      TermUsers.swap(SortedUsers);
    }
    // The masks of the group that cells read through tables or parts read from bits: each
    // mask's records and their weights listed once (from ListAt), as bits, and its own bases
    // (every record, the weights added in record order).
    uint32_t Listed = 0;
    for (const TTermUser& U : TermUsers) Listed |= uint32_t(1) << (U.Mask - G0);
    for (const TPart& Pt : MeanParts)
      if (MeanReadsAt[Pt.Part] != kNone) Listed |= Pt.All;
    for (const TPart& Pt : DistParts)
      if (DistReadsAt[Pt.Part] != kNone) Listed |= Pt.All;
    // (The lists and bits only grow: the room is written before it is read, never cleared.)
    std::array<size_t, kGroup + 1> ListAt{};
    std::array<TCellSums, kGroup> Whole{};
    if (MaskBits.size() < kGroup * Words) MaskBits.resize(kGroup * Words);
    size_t End = 0;
    for (size_t Lm = 0; Lm < kGroup; ++Lm) {
      const size_t At = End;
      ListAt[Lm] = At;
      if (!(Listed >> Lm & 1)) continue;
      if (List.size() < At + N) List.resize(At + N);
      const size_t L = MaskRecords(Driver.Distinct(G0 + Lm), N, List, At);
      End = At + L;
      if (ListW.size() < End) ListW.resize(End);
      uint64_t* const Bits = MaskBits.data() + Lm * Words;
      std::fill(Bits, Bits + Words, uint64_t(0));
      double WholeW = 0;
      for (size_t I = At; I < End; ++I) {
        const auto R = static_cast<size_t>(List[I]);
        ListW[I] = W[R];
        WholeW += W[R];
        Bits[R / 64] |= uint64_t(1) << (R % 64);
      }
      Whole[Lm].BaseA = static_cast<int64_t>(L);
      Whole[Lm].BaseW = WholeW;
    }
    ListAt[kGroup] = End;
    auto MaskList = [&](size_t Lm) {
      return std::span<const int32_t>(List.data() + ListAt[Lm], ListAt[Lm + 1] - ListAt[Lm]);
    };
    // The parts read from bits, a mask at a time, when the weights of each of their masks add
    // up to a finite sum; the others are read record by record.
    auto FiniteBases = [&](uint32_t All) {
      for (uint32_t Bs = All; Bs; Bs &= Bs - 1)
        if (!std::isfinite(Whole[static_cast<size_t>(std::countr_zero(Bs))].BaseW)) return false;
      return true;
    };
    // Each record of Reads (bits) in mask Lm, in order: Add(R) with its weight.
    auto ForEachRead = [&](size_t Lm, const uint64_t* Reads, auto&& Add) {
      const uint64_t* const Bits = MaskBits.data() + Lm * Words;
      for (size_t Wd = 0; Wd < Words; ++Wd)
        for (uint64_t B = Bits[Wd] & Reads[Wd]; B; B &= B - 1) {
          const size_t R = Wd * 64 + static_cast<size_t>(std::countr_zero(B));
          Add(R, W[R]);
        }
    };
    std::erase_if(MeanParts, [&](const TPart& Pt) {
      const size_t At = MeanReadsAt[Pt.Part];
      if (At == kNone || !FiniteBases(Pt.All)) return false;
      const std::span<const TMeanCodeRead> Cols(
          MeanCodeReads.data() + MeanCodeStart[Pt.Part],
          MeanColumnStart[Pt.Part + 1] - MeanColumnStart[Pt.Part]);
      double Ins = 0;
      for (const TMeanCodeRead& C : Cols) Ins += C.Ins;
      for (uint32_t Bs = Pt.All; Bs; Bs &= Bs - 1) {
        const auto Lm = static_cast<size_t>(std::countr_zero(Bs));
        PartValues.assign(Pt.U1 - Pt.U0, 0.0);
        ForEachRead(Lm, PartReads.data() + At, [&](size_t R, double Wr) {
          // As MeanCodeSums and AddMeanCase.
          double Sum = 0;
          for (const TMeanCodeRead& C : Cols) Sum += C.InsValue[C.Codes[R]];
          for (size_t J = Pt.U0; J < Pt.U1; ++J)
            if (MeanUsers[J].Bits >> Lm & 1)
              PartValues[J - Pt.U0] +=
                  MeanSources[MeanUsers[J].Source].GRP ? Sum * Wr : Sum / Ins * Wr;
        });
        for (size_t J = Pt.U0; J < Pt.U1; ++J)
          if (MeanUsers[J].Bits >> Lm & 1) {
            TCellSums& U = SumsOf(MeanUsers[J], Lm);
            U = Whole[Lm];
            U.Value = PartValues[J - Pt.U0];
          }
      }
      return true;
    });
    std::erase_if(DistParts, [&](const TPart& Pt) {
      const size_t At = DistReadsAt[Pt.Part];
      if (At == kNone || !FiniteBases(Pt.All)) return false;
      const std::span<const TCodedItem> Coded = DistCoded(Pt.Part);
      for (uint32_t Bs = Pt.All; Bs; Bs &= Bs - 1) {
        const auto Lm = static_cast<size_t>(std::countr_zero(Bs));
        PartValues.assign(2 * (Pt.U1 - Pt.U0), 0.0);
        ForEachRead(Lm, PartReads.data() + At, [&](size_t R, double Wr) {
          // As the coded cases, CodedCaseTerms and AddDistCase.
          double None = 1, Contacts = 0;
          for (const TCodedItem& It : Coded) {
            const uint8_t C = It.Codes[R];
            Contacts += It.Contacts[C];
            None *= It.None[C];
          }
          for (size_t J = Pt.U0; J < Pt.U1; ++J) {
            if (!(DistUsers[J].Bits >> Lm & 1)) continue;
            const TDistSource& Su = DistSources[DistUsers[J].Source];
            double First = 0, Second = 0;
            CodedCaseTerms(Su, &None, &Contacts, 1, &First, &Second);
            double* const V = PartValues.data() + 2 * (J - Pt.U0);
            if (Su.AF) {
              V[0] += First;
              V[1] += Second;
            } else {
              V[0] += First * Wr;
            }
          }
        });
        for (size_t J = Pt.U0; J < Pt.U1; ++J)
          if (DistUsers[J].Bits >> Lm & 1) {
            TCellSums& U = SumsOf(DistUsers[J], Lm);
            U = Whole[Lm];
            const double* const V = PartValues.data() + 2 * (J - Pt.U0);
            if (DistSources[DistUsers[J].Source].AF) {
              U.Reach = V[0];
              U.Contacts = V[1];
            } else {
              U.Value = V[0];
            }
          }
      }
      return true;
    });
    // The cells read through tables: each column's code of each record of a mask into the sums
    // of every cell of the mask that reads that column.
    for (size_t U0 = 0, U1 = 0; U0 < TermUsers.size(); U0 = U1) {
      const size_t Lm = TermUsers[U0].Mask - G0;
      while (U1 < TermUsers.size() && TermUsers[U1].Mask == TermUsers[U0].Mask) ++U1;
      SumTermUsers(std::span<TTermUser>(TermUsers).subspan(U0, U1 - U0), MaskList(Lm),
                   ListW.data() + ListAt[Lm],
                   std::span<const uint64_t>(MaskBits.data() + Lm * Words, Words), W, Whole[Lm],
                   TermScratch);
    }
    MeanTermUserAt.assign(MeanSources.size() * kGroup, kNone);
    DistTermUserAt.assign(DistSources.size() * kGroup, kNone);
    for (size_t U = 0; U < TermUsers.size(); ++U)
      (TermUsers[U].Dist ? DistTermUserAt
                         : MeanTermUserAt)[TermUsers[U].Source * kGroup + TermUsers[U].Mask - G0] =
          U;
    for (const TPart& Pt : DistParts) {
      TDistSource& Run = DistRun[Pt.Part];
      if (Run.Items.empty()) {
        Run = DistSources[Pt.Part];
        Run.K = DistRunK[Pt.Part];
      }
      DistWork.emplace_back(Run.K, DistFewer[Pt.Part] != 0);
    }
    // The masks of the group that parts read record by record.
    for (const TPart& Pt : MeanParts) Used[0] |= Pt.All;
    for (const TPart& Pt : DistParts) Used[0] |= Pt.All;
  };
  // The records of some mask, in ascending order, a block at a time: each part's terms of the
  // block's records, then for each user and mask the terms of the mask's records into the
  // mask's sums, held in registers over the block.
  static_assert(TPelMaskDriver<uint32_t>::kBlock == kBlockRecords);
  std::array<double, kBlockRecords> BlockNone{}, BlockContacts{}, BlockSum{}, BlockWts{};
  std::array<uint8_t, kBlockRecords> BlockKept{}, BlockExcluded{};
  // Per user of a distribution part, its terms of each record of the block.
  std::vector<double> UserFirst, UserSecond;
  std::vector<const TDistSource*> UserSource;
  // (Its lists are written before they are read: not cleared.)
  const auto BlockMasks = std::make_unique_for_overwrite<TBlockMasks>();
  TBlockMasks& ByMask = *BlockMasks;
  auto Block = [&](const TPelMaskBlock<uint32_t>& B) {
    const size_t* const Rs = B.Items.data();
    const uint32_t* const In = B.In;
    const size_t Count = B.Items.size();
    ByMask.Make(B, W);
    const double* const Wb = ByMask.W.data();
    for (const TPart& Pt : MeanParts) {
      const TGimPressInd& Ind = *MeanSources[Pt.Part].Ind;
      if (MeanCodeStart[Pt.Part] != kNone) {
        const std::span<const TMeanCodeRead> Cols(
            MeanCodeReads.data() + MeanCodeStart[Pt.Part],
            MeanColumnStart[Pt.Part + 1] - MeanColumnStart[Pt.Part]);
        if (MeanCodeAllCount[Pt.Part])
          MeanCodeSums<true>(Cols, Rs, Count, BlockSum.data(), BlockWts.data(),
                             BlockExcluded.data());
        else
          MeanCodeSums<false>(Cols, Rs, Count, BlockSum.data(), BlockWts.data(),
                              BlockExcluded.data());
      } else {
        const TColumnRead* const Reads = ColumnReads.data() + MeanColumnStart[Pt.Part];
        const size_t ReadCount = MeanColumnStart[Pt.Part + 1] - MeanColumnStart[Pt.Part];
        for (size_t X = 0; X < Count; ++X) {
          const size_t R = Rs[X];
          double Sum = 0, Wts = 0;
          uint8_t Excluded = 0;
          if (In[X] & Pt.All)
            for (size_t K = 0; K < ReadCount; ++K) {
              const TColumnRead& C = Reads[K];
              if (C.Codes) {
                const uint8_t Code = C.Codes[R];
                AddMeanValue(Sum, Wts, Excluded, C.Ins, C.Value[Code], C.Counts[Code] != 0);
              } else {
                const double V = C.Doubles[R];
                AddMeanValue(Sum, Wts, Excluded, C.Ins, V, MeanValueCounts(Ind, V));
              }
              if (Excluded) break;
            }
          BlockSum[X] = Sum;
          BlockWts[X] = Wts;
          BlockExcluded[X] = Excluded;
        }
      }
      // As AddMeanCase: the rating points take the sum, the others the mean of the insertions.
      for (size_t J = Pt.U0; J < Pt.U1; ++J) {
        const TUser& U = MeanUsers[J];
        TCellSums* Sums = UserSums.data() + U.SumsAt;
        for (uint32_t Bs = U.Bits; Bs; Bs &= Bs - 1, ++Sums) {
          const auto L = static_cast<size_t>(std::countr_zero(Bs));
          if (MeanSources[U.Source].GRP)
            SumMaskCases<false>(*Sums, ByMask.Records(L), Wb,
                                [&](size_t X, double Wr, double& A, double&) -> uint8_t {
                                  if (BlockExcluded[X]) return 1;
                                  A = BlockSum[X] * Wr;
                                  return 2;
                                });
          else
            SumMaskCases<false>(*Sums, ByMask.Records(L), Wb,
                                [&](size_t X, double Wr, double& A, double&) -> uint8_t {
                                  if (BlockExcluded[X]) return 1;
                                  if (!(BlockWts[X] > 0)) return 0;
                                  A = BlockSum[X] / BlockWts[X] * Wr;
                                  return 2;
                                });
        }
      }
    }
    for (size_t Q = 0; Q < DistParts.size(); ++Q) {
      const TPart& Pt = DistParts[Q];
      const TDistSource& S = DistRun[Pt.Part];
      const bool Fewer = DistFewer[Pt.Part] != 0;
      TDistWork& Wk = DistWork[Q];
      const std::span<const TCodedItem> Coded = DistCoded(Pt.Part);
      // Through codes, the items of the block's records one after the other: each record
      // still takes its items in order.
      // (Where every code keeps the case, no validity is asked.)
      auto CodedCases = [&](auto AllValid) {
        for (size_t X = 0; X < Count; X += 4) {
          // Four records together (the last repeated to fill the four).
          std::array<size_t, 4> R4{};
          for (size_t J = 0; J < 4; ++J) R4[J] = Rs[std::min(X + J, Count - 1)];
          std::array<double, 4> None{1, 1, 1, 1}, Contacts{};
          std::array<uint8_t, 4> Kept{1, 1, 1, 1};
          for (const TCodedItem& It : Coded)
            for (size_t J = 0; J < 4; ++J) {
              const uint8_t C = It.Codes[R4[J]];
              if constexpr (decltype(AllValid)::value)
                assert(It.Valid[C] != 0);
              else
                Kept[J] &= It.Valid[C];
              Contacts[J] += It.Contacts[C];
              None[J] *= It.None[C];
            }
          for (size_t J = 0; J < 4 && X + J < Count; ++J) {
            BlockNone[X + J] = None[J];
            BlockContacts[X + J] = Contacts[J];
            BlockKept[X + J] = Kept[J];
          }
        }
      };
      if (!Coded.empty()) {
        if (DistAllValid[Pt.Part])
          CodedCases(std::true_type());
        else
          CodedCases(std::false_type());
      }
      // Record X's distribution in Wk.D (with the last classes of the fewer classes some
      // sources count) and its contacts; False when it is left out.
      auto CaseOf = [&](size_t X, double& Contacts) {
        if (Coded.empty()) {
          const bool Kept = CaseDistribution(S, Rs[X], Wk, Contacts);
          if (Kept && Fewer) FewerClasses(S.K, Wk);
          return Kept;
        }
        Contacts = BlockContacts[X];
        OneClassOrNone(S, BlockNone[X], Wk.D.data());
        return BlockKept[X] != 0;
      };
      // The last class of a source that shares the part.
      auto LastOf = [&](const TDistSource& Su) {
        return Su.K < S.K ? Wk.Last[static_cast<size_t>(Su.K)] : Wk.D[static_cast<size_t>(S.K)];
      };
      // Each record's terms of each user (those of a record left out are not read).
      const size_t Users = Pt.U1 - Pt.U0;
      // (Grown only: a part of fewer users after one of more keeps the room.)
      if (UserFirst.size() < Users * kBlockRecords) {
        UserFirst.resize(Users * kBlockRecords);
        UserSecond.resize(Users * kBlockRecords);
      }
      UserSource.resize(Users);
      for (size_t J = 0; J < Users; ++J) UserSource[J] = &DistSources[DistUsers[Pt.U0 + J].Source];
      if (!Coded.empty() && !Fewer) {
        // One class or none, every user of the part's classes: a user at a time over the
        // block's records.
        for (size_t J = 0; J < Users; ++J)
          CodedCaseTerms(*UserSource[J], BlockNone.data(), BlockContacts.data(), Count,
                         UserFirst.data() + J * kBlockRecords,
                         UserSecond.data() + J * kBlockRecords);
      } else {
        for (size_t X = 0; X < Count; ++X) {
          if (!(In[X] & Pt.All)) continue;
          double Contacts = 0;
          const bool Kept = CaseOf(X, Contacts);
          BlockKept[X] = Kept ? 1 : 0;
          if (!Kept) continue;
          for (size_t J = 0; J < Users; ++J) {
            const TDistSource& Su = *UserSource[J];
            CaseTerms(Su, Wk.D.data(), LastOf(Su), Contacts, UserFirst[J * kBlockRecords + X],
                      UserSecond[J * kBlockRecords + X]);
          }
        }
      }
      for (size_t J = 0; J < Users; ++J) {
        const TUser& U = DistUsers[Pt.U0 + J];
        const double* const First = UserFirst.data() + J * kBlockRecords;
        const double* const Second = UserSecond.data() + J * kBlockRecords;
        TCellSums* Sums = UserSums.data() + U.SumsAt;
        for (uint32_t Bs = U.Bits; Bs; Bs &= Bs - 1, ++Sums) {
          const auto L = static_cast<size_t>(std::countr_zero(Bs));
          // As AddDistCase: the average frequency's reach and contacts unweighted, the other
          // values weighted.
          if (DistSources[U.Source].AF)
            SumMaskCases<true>(*Sums, ByMask.Records(L), Wb,
                               [&](size_t X, double, double& A, double& B2) -> uint8_t {
                                 if (!BlockKept[X]) return 1;
                                 A = First[X];
                                 B2 = Second[X];
                                 return 2;
                               });
          else
            SumMaskCases<false>(*Sums, ByMask.Records(L), Wb,
                                [&](size_t X, double Wr, double& A, double&) -> uint8_t {
                                  if (!BlockKept[X]) return 1;
                                  A = First[X] * Wr;
                                  return 2;
                                });
        }
      }
    }
  };
  // Each cell from the sums of its source's user over its mask.
  auto Finish = [&](size_t I, size_t Local) {
    const auto [Kind, K] = SourceOf[I];
    if (Kind == 0) {
      if (MeanTermOf[K] != kNone) {
        const size_t U = MeanTermUserAt[K * kGroup + Local];
        if (U != kNone)
          FinishMean(*Cells[I], MeanSources[K], TermUsers[U].Sums, Counts[I], Weights[I]);
      } else if (MeanUserOf[K] != kNone) {
        FinishMean(*Cells[I], MeanSources[K], SumsOf(MeanUsers[MeanUserOf[K]], Local), Counts[I],
                   Weights[I]);
      }
    } else if (Kind == 1) {
      if (DistTermOf[K] != kNone) {
        const size_t U = DistTermUserAt[K * kGroup + Local];
        if (U != kNone)
          FinishDistribution(*Cells[I], DistSources[K], TermUsers[U].Sums, Counts[I], Weights[I]);
      } else if (DistUserOf[K] != kNone) {
        FinishDistribution(*Cells[I], DistSources[K], SumsOf(DistUsers[DistUserOf[K]], Local),
                           Counts[I], Weights[I]);
      }
    }
  };
  TPelMaskKernel Kernel{Begin, Block, Finish};
  Driver.Run(Kernel, 1);
}

}  // namespace

std::unique_ptr<TPelResMediaCells> NewPressTableCells(TPelResManager& Manager) {
  return std::make_unique<TPressTableCells>(Manager);
}

}  // namespace quin
