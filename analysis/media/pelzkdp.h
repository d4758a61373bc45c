// Outside press-circulation data (ZKDP): circulation, number of issues and sales per press
// title, wave, weekday and region. A survey whose press definition allows distribution data
// owns one such object; the circulation indicators and the readership-to-circulation ratios
// take their figures from it. It is kept as the savable object "zkdp" of parameter files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/pelrwobject.h"
#include "base/orvdays.h"

namespace quin {

class TGimPressTitle;
class TGimPressDay;
class TGimRegion;
class TGimWave;
struct TPelTitleDayRec;

// "ZKDP data hold more than %s entries; the rest is skipped."
extern const TOrvMsgClass TPelWarning_ZKDPTooManyEntries;

// One entry of the circulation data.
class TPelZKDPElem : public TOrvObject {
  QUIN_CLASS(TPelZKDPElem, TOrvObject)
  QUIN_COPY(TPelZKDPElem)
 public:
  TPelZKDPElem() = default;
  TPelZKDPElem(const TPelZKDPElem&) = default;

  TGimPressTitle* Title = nullptr;  // not owned
  int32_t Circulation = 0;
  int32_t Issues = 0;
  int32_t Sales = 0;
  TGimWave* Wave = nullptr;      // not owned
  TGimPressDay* Day = nullptr;   // of the title's day list; null for an entry without weekday
  TGimRegion* Region = nullptr;  // of the press definition; may be null

  // A title and a wave.
  bool IsValid() const { return Title && Wave; }
  // Some figure above 0.
  bool HasData() const { return Circulation > 0 || Issues > 0 || Sales > 0; }

  // The body of an "element" block whose "def" and key are read, through "end" ";". Unknown
  // identifiers leave their field null; an unknown key is reported and skipped, and reading
  // goes on inside the entry.
  void ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey);
  // An "element" block; figures of 0 or less are left out.
  void WriteBlock(TStream& Stream, int& Indent) const;
};

class TPelZKDPList : public TOrvTypedList<TPelZKDPElem> {
  QUIN_CLASS(TPelZKDPList, TOrvObjectList)
 public:
  TPelZKDPList() : TOrvTypedList(true) {}
  TPelZKDPList(const TPelZKDPList&) = default;
  std::unique_ptr<TOrvObjectList> CreateCopy() const override {
    return std::unique_ptr<TOrvObjectList>(new TPelZKDPList(*this));
  }
};

class TPelZKDP : public TPelRWObject {
  QUIN_CLASS(TPelZKDP, TPelRWObject)
  QUIN_RW_CLASS(TPelZKDP)
 public:
  explicit TPelZKDP(TPelSurvey* ASurvey = nullptr) : TPelRWObject(ASurvey) {}
  TPelZKDP(const TPelZKDP& Source);

  // Entries read from a file at most; the rest of a larger file is read, not kept, and the
  // first entry skipped gets the warning TPelWarning_ZKDPTooManyEntries.
  static constexpr int DefaultMaxEntries = 100000;
  int MaxEntries = DefaultMaxEntries;

  std::unique_ptr<TPelZKDPList> Entries = std::make_unique<TPelZKDPList>();

  static std::string StaticKeyword() { return "zkdp"; }
  std::string GetDefaultName() const override;
  // The inherited keys and "element" blocks: valid entries are kept, others dropped.
  void ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  // The inherited keys, then every entry that has data.
  void WriteBody(TStream& Stream, int& Indent) const override;

  // The circulation (or, with Sales, the sales) of the title records: per title, the figures
  // above 0 of the entries for its weekdays (its days within the record's mask, all its days
  // for an empty mask; an entry without day matches a title without days), over every wave
  // and region, divided by the number of those weekdays when there are any; the titles'
  // results added. Contributed tells whether any entry added a figure.
  double SumFigures(const std::vector<TPelTitleDayRec>& Titles, bool Sales,
                    bool& Contributed) const;

 protected:
  TPelZKDP& operator=(const TPelZKDP& Source);
};

}  // namespace quin
