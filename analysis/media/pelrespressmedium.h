// The press medium of the cell computation: its hand-over (TPelPressMedium) and the state it
// keeps in a result manager for a table's cells (TPelPressContext): the reading probabilities
// of the titles and the contact distributions made from them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "base/orvdays.h"

namespace quin {

class TGimPressTitle;

// The probabilities of 0 to N successes in N trials of probability Prob, into P (entry j for
// j successes; entries beyond N are 0, and only the first P.size() are kept). Prob at or below
// 0 (or N at most 0) gives P[0] = 1, Prob at or above 1 P[N] = 1. Computed in double from the
// end whose probability cannot underflow, stored as single.
void BinomialDistribution(std::span<float> P, int N, double Prob);

// The single a missing reading probability is stored as.
inline constexpr float kPelPressMissingReading = -3.3999999521e38f;

// Calls F(Day, Weekday) for each day of Days, Monday first, with Weekday its number (1 Monday
// ... 7 Sunday); for a title without weekdays (NoWeekdays) once with Monday, meaning nothing,
// and 0.
template <class TF>
void ForEachPressWeekday(bool NoWeekdays, TOrvDaySet Days, TF F) {
  if (NoWeekdays) {
    F(dMon, 0);
    return;
  }
  for (int D = dMon; D <= dSun; ++D)
    if (const auto Day = static_cast<TOrvDay>(D); Days.Contains(Day)) F(Day, DayNumber(Day));
}

// The insertion counts a cell asks contact distributions for, per title index of the press
// reading data and weekday (1 Monday ... 7 Sunday; 0 for a title without weekdays): appended to
// Counts.
using TPelPressInsertions = std::function<void(int Title, int Weekday, std::vector<int>& Counts)>;

// The contact distributions of one column of reading probabilities and insertion count: each
// record's distribution is one of the few distinct ones (one per distinct reading
// probability). Made from the survey file's data alone and shared through its column store.
struct TPelPressContacts {
  std::vector<int32_t> Index;  // per record: the first entry of its distribution in Values; -1
  std::vector<float> Values;
  size_t Bytes() const {
    return sizeof(*this) + Index.capacity() * sizeof(int32_t) + Values.capacity() * sizeof(float);
  }
};

// The press state of a result manager (PelPressContext). The reading probabilities and the
// contact distributions are made once per survey file and shared through its column store by
// every table, result manager and session (named by the record set, the reading column and the
// insertion count, never by objects of one session); the manager holds those of its titles.
class TPelPressContext : public TPelMediaContext {
 public:
  explicit TPelPressContext(TPelResManager& AManager) : Manager(AManager) {}
  TPelResManager& Manager;

  // The press reading data, loaded by the first cell that needs them: per title t of the
  // cell's titles parameter and weekday slot d (0 Monday ... 6 Sunday; 0 for a title without
  // weekdays), in slot t * 7 + d.
  // The most insertions a contact distribution is computed for.
  static constexpr int MaxPressInsertions = 100;
  std::vector<TGimPressTitle*> PressTitles;
  // Per slot, one reading probability per record of the based-on record set
  // (kPelPressMissingReading where missing), shared with every manager of the survey file;
  // null for the slots of no weekday of the title, and, with PressReadingOnDemand, for slots
  // read through codes until PressReadingOf asks.
  std::vector<std::shared_ptr<const std::vector<float>>> PressReading;
  // The table computation reads most reading data through their codes: the slots kept by
  // codes are spelt out record by record only when asked for.
  bool PressReadingOnDemand = false;
  // The reading probabilities of Slot (empty for a slot without any, or out of range).
  const std::vector<float>& PressReadingOf(int Slot);
  // Per slot, when the column store keeps the slot's column by codes: the column and the
  // reading probability of each code (as PressReading holds it); a null column otherwise.
  struct TPressReadingCodes {
    std::shared_ptr<const TPelCodedColumn> Column;
    std::array<float, 256> Reading{};
  };
  std::vector<TPressReadingCodes> PressReadingCodes;
  // The slot of title index Title on Weekday (1 to 7, or 0 for a title without weekdays).
  static int PressSlot(int Title, int Weekday) {
    TOrvDay Day = dMon;  // the one slot of a title without weekdays
    DayFromNumber(Weekday, Day);
    return Title * 7 + Day;
  }
  // Loads the reading data on the first call (none without the cell's press titles and press
  // indicator elements), then the contact distributions for the insertion counts Insertions
  // asks for (1 insertion without Insertions).
  void PreparePressReading(TPelRes& Cell, const TPelPressInsertions& Insertions = {});
  // The distributions of 0..N contacts for N insertions in Slot, once per slot and N; nothing
  // for a slot without reading data or N outside 0..MaxPressInsertions.
  void PreparePressContacts(int Slot, int N);
  bool PressContactsDone(int Slot, int N) const;
  // The N + 1 probabilities of 0..N contacts of Record; null when they were not prepared or
  // the record's reading probability is not above 0 and at most 1.
  const float* PressContacts(int Slot, int Record, int N) const;
  // The prepared distributions of one slot and count, for reading record after record without
  // a look-up each: a record's distribution starts at Values + Index[Record] (none for -1).
  struct TPressContactsView {
    const int32_t* Index = nullptr;  // null: not prepared
    const float* Values = nullptr;
    size_t Records = 0;
    const float* Of(size_t Record) const {
      return Index && Record < Records && Index[Record] >= 0 ? Values + Index[Record] : nullptr;
    }
  };
  TPressContactsView PressContactsOf(int Slot, int N) const;

 private:
  // Per slot, the name of its reading data in the column store (the record set and the
  // column, the column's name empty when the record set lacks it); empty for a slot without
  // reading data.
  std::vector<std::string> FReadingKeys;
  // An object of the survey file's column store kept under Key (made privately when the
  // based-on record set is none of the file's).
  template <class T>
  std::shared_ptr<const T> Shared(const std::string& Key,
                                  const std::function<std::shared_ptr<const T>()>& Make,
                                  size_t (*Size)(const T&));
  std::map<std::pair<int, int>, std::shared_ptr<const TPelPressContacts>> FPressContacts;
};

// The press state of Manager, made on first use.
TPelPressContext& PelPressContext(TPelResManager& Manager);

// The press hand-over: the cells with press elements (titles, indicator, insertions or
// prices), their insertion and circulation values, the respondent selection of by-respondent
// indicators, the contact distributions (taken before any other medium's value) and the means
// over titles and weekdays, and the press cells of a table.
class TPelPressMedium : public TPelMedium {
 public:
  bool InvolvesCell(const TPelRes& Cell) const override;
  const ClassInfo* ElemClass() const override;
  const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const override;
  bool CellComplete(const TPelRes& Cell) const override;
  bool DirectValue(TPelRes& Cell) override;
  void SelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases, double& Count,
                   double& Weight) override;
  void PrepareCell(TPelResManager& Manager, TPelRes& Cell) override;
  TPelMediaValue Value(TPelMediaStage Stage, TPelRes& Cell, TPelFlags& Cases, double& Count,
                       double& Weight) override;
  bool EstimatesLikeEst(const TPelRes& Cell) const override;
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) override;
  // The indicators by the chosen indicator that the cells' copies share, the titles with the
  // days asked for as they stand, the insertions and prices by the blocks of their
  // sub-parameter's elements.
  TElemKind ElemKind(const TPelResElem& E, const void*& Of) const override;
  void WriteElemKey(const TPelResElem& E, std::string& Key) const override;
};

// The process's press medium (registered by InstallPelResMediaCalc).
TPelPressMedium& PelPressMedium();

// ---- Indicators of plug-ins

// The value of a cell whose press indicator is of a plug-in's class, computed directly (without
// the cell's case masks, as the circulation figures are): True when it took the cell, its
// value or its no-data flag set; False leaves the cell to the built-in computation.
using TPelPressIndValue = bool (*)(TPelRes& Cell);

// Adds a press indicator of a plug-in: its class (a creatable press indicator class) to the
// process's press catalogue under ID after the built-in indicator After (TGimPressIndExtras),
// and Value as the computation of the indicators of exactly that class. Registered at start-up,
// before any survey is read, and read afterwards; the same registration again changes nothing.
// Raises EListError when the catalogue refuses the indicator (its identifier taken, After
// unknown, the catalogue made already) or Class has another value.
void RegisterPelPressInd(const ClassInfo& Class, std::string_view ID, std::string_view After,
                         TPelPressIndValue Value);
// The value registered for indicators of exactly Class; null when none was.
TPelPressIndValue PelPressIndValue(const ClassInfo& Class);

}  // namespace quin
