// Insertion plans: how many times an advertisement is placed in each chosen press title on each
// weekday ("parInserts", following the report's chosen titles and weekdays), or on a radio
// station on some days and quarter-hours ("parInsertsRadio"). A plan holds at most 100
// insertions per element.
#pragma once

#include <memory>
#include <string>

#include "analysis/pelpar.h"
#include "base/orvdays.h"
#include "surveykit/quarterhours.h"

namespace quin {

class TGimMediaObject;
class TGimPressTitle;
class TGimRadioStation;

// Insertions per element are clamped to 0..100.
inline constexpr int PelMaxInserts = 100;

// The number of insertions in one media object.
class TPelSubElemInserts : public TPelSubElem {
  QUIN_CLASS(TPelSubElemInserts, TPelSubElem)
 public:
  TPelSubElemInserts() = default;

  TGimMediaObject* Object = nullptr;  // not owned

  int GetNOI() const { return FNOI; }
  // Larger values are stored as 100, negative ones as 0.
  void SetNOI(int Value);
  // Empty: the elements write blocks of their own.
  std::string GetCode() const override { return {}; }

 protected:
  TPelSubElemInserts(const TPelSubElemInserts&) = default;

 private:
  int FNOI = 0;
};

// Insertions in a press title on one weekday (Monday for a title without days).
class TPelSubElemInsertsPress : public TPelSubElemInserts {
  QUIN_CLASS(TPelSubElemInsertsPress, TPelSubElemInserts)
  QUIN_COPY(TPelSubElemInsertsPress)
 public:
  TPelSubElemInsertsPress() = default;
  TPelSubElemInsertsPress(TGimPressTitle* ATitle, TOrvDay ADay, int ANOI = 0);
  TPelSubElemInsertsPress(const TPelSubElemInsertsPress&) = default;

  TOrvDay Day = dMon;

  TGimPressTitle* Title() const;
  // An "inserts" block: "objectID", "noi", and "day" for a title with days.
  void WriteBlock(TStream& Stream, int& Indent) const override;
  // The body of an "inserts" block whose "def" and key are read, through "end" ";".
  void ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey);
};

// Insertions on a radio station on some days and quarter-hours.
class TPelSubElemInsertsRadio : public TPelSubElemInserts {
  QUIN_CLASS(TPelSubElemInsertsRadio, TPelSubElemInserts)
  QUIN_COPY(TPelSubElemInsertsRadio)
 public:
  TPelSubElemInsertsRadio() = default;
  TPelSubElemInsertsRadio(const TPelSubElemInsertsRadio&) = default;

  TOrvDaySet Days;  // empty: not restricted
  TQuarterSet Qs;   // slots 1..96; empty: not restricted

  TGimRadioStation* Station() const;
  // An "inserts" block: "objectID", "noi", "days" and "Qs" (the slots' codes, "Q21").
  void WriteBlock(TStream& Stream, int& Indent) const override;
  // The body of an "inserts" block whose "def" and key are read, through "end" ";". "Qs" takes
  // the codes its writer writes, and the start times ("05:00") that older files hold.
  void ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey);
};

class TPelSubParInserts : public TPelSubPar {
  QUIN_CLASS(TPelSubParInserts, TPelSubPar)
 public:
  using TPelSubPar::TPelSubPar;

  std::string GetDefaultName() const override;
  bool WritesElemsAsList() const override { return false; }
  bool ElemsAreItems() const override { return false; }

 protected:
  TPelSubParInserts(const TPelSubParInserts&) = default;
};

class TPelSubParInsertsPress : public TPelSubParInserts {
  QUIN_CLASS(TPelSubParInsertsPress, TPelSubParInserts)
  QUIN_COPY(TPelSubParInsertsPress)
 public:
  using TPelSubParInserts::TPelSubParInserts;
  TPelSubParInsertsPress(const TPelSubParInsertsPress&) = default;

  TPelSubElemInsertsPress* Elem(int Index) const;

  // Nested "inserts" blocks.
  bool ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  TPelResElem* CreateResElem() override;
  // "title - day [insertions]", or "title [insertions]" for a title without days.
  std::string GetItemLabel(int Index, bool Detail) const override;
  void Randomize(TOrvRandGen& Gen) override;
};

class TPelSubParInsertsRadio : public TPelSubParInserts {
  QUIN_CLASS(TPelSubParInsertsRadio, TPelSubParInserts)
  QUIN_COPY(TPelSubParInsertsRadio)
 public:
  using TPelSubParInserts::TPelSubParInserts;
  TPelSubParInsertsRadio(const TPelSubParInsertsRadio&) = default;

  TPelSubElemInsertsRadio* Elem(int Index) const;

  // Nested "inserts" blocks.
  bool ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  TPelResElem* CreateResElem() override;
  // The station, then the days and the quarter-hours that are restricted, then the number of
  // insertions in brackets.
  std::string GetItemLabel(int Index, bool Detail) const override;
};

class TPelParInserts : public TPelParMulti {
  QUIN_CLASS(TPelParInserts, TPelParMulti)
 public:
  using TPelParMulti::TPelParMulti;

  std::string GetDefaultName() const override;
  std::string GetItemInfoText(int Option, int Index) const override { return {}; }

 protected:
  TPelParInserts(const TPelParInserts&) = default;
  TPelParInserts& operator=(const TPelParInserts&) = default;
};

// The press insertion plan ("parInserts").
class TPelParInsertsPress : public TPelParInserts {
  QUIN_CLASS(TPelParInsertsPress, TPelParInserts)
  QUIN_RW_CLASS(TPelParInsertsPress)
 public:
  using TPelParInserts::TPelParInserts;
  TPelParInsertsPress(const TPelParInsertsPress&) = default;

  static std::string StaticKeyword() { return "parInserts"; }
  // Only beside a press titles parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  // Always an empty sub-parameter.
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;
  // Follows the titles and weekdays that the list's press title parameters choose: elements
  // of titles or days no longer chosen go, missing ones come with no insertions.
  void SyncWithParList() override;

 protected:
  TPelParInsertsPress& operator=(const TPelParInsertsPress&) = default;
};

// The radio insertion plan ("parInsertsRadio"); not edited by users.
class TPelParInsertsRadio : public TPelParInserts {
  QUIN_CLASS(TPelParInsertsRadio, TPelParInserts)
  QUIN_RW_CLASS(TPelParInsertsRadio)
 public:
  using TPelParInserts::TPelParInserts;
  TPelParInsertsRadio(const TPelParInsertsRadio&) = default;

  static std::string StaticKeyword() { return "parInsertsRadio"; }
  bool IsEditable() const override { return false; }
  // Only beside a radio stations parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;
  // A sub-parameter, named with its default name made unique, when there is none; the
  // sub-parameters are left as they are.
  void SyncWithParList() override;

 protected:
  TPelParInsertsRadio& operator=(const TPelParInsertsRadio&) = default;
};

// The first element of Sub for Title whose title has no days or whose weekday is Day; null
// when none.
TPelSubElemInsertsPress* FindInsertsElem(const TPelSubParInsertsPress& Sub,
                                         const TGimPressTitle* Title, TOrvDay Day);

}  // namespace quin
