// The press parameters: "pressTitles" chooses press titles, optionally restricted to weekdays,
// and "pressInds" chooses press indicators with their parameter codes or responses. The title
// parameter also gathers the chosen titles and weekday masks of a whole parameter list, which
// the price and insertion parameters and the cell computation follow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/media/pelrespress.h"
#include "analysis/pelparmedia.h"
#include "base/orvdays.h"

namespace quin {

class TGimPress;
class TGimPressTitle;
class TGimPressInd;
class TMerResponseList;
class TRixCodeList;

// One chosen press title.
class TPelSubElemPressTitle : public TPelSubElem {
  QUIN_CLASS(TPelSubElemPressTitle, TPelSubElem)
  QUIN_COPY(TPelSubElemPressTitle)
 public:
  explicit TPelSubElemPressTitle(TGimPressTitle* ATitle = nullptr) : Title(ATitle) {}
  TPelSubElemPressTitle(const TPelSubElemPressTitle&) = default;
  TGimPressTitle* Title;  // not owned
  std::string GetCode() const override;
};

// One chosen indicator with the parameter codes or responses chosen for it.
class TPelSubElemPressInd : public TPelSubElem {
  QUIN_CLASS(TPelSubElemPressInd, TPelSubElem)
  QUIN_COPY(TPelSubElemPressInd)
 public:
  TPelSubElemPressInd();
  // Copies the indicator reference, the codes and the responses.
  TPelSubElemPressInd(const TPelSubElemPressInd& Source);
  ~TPelSubElemPressInd() override;
  // With Ind; an indicator with default parameters gives a copy of them as the chosen codes.
  static std::unique_ptr<TPelSubElemPressInd> CreateFromInd(TGimPressInd* AInd);

  TGimPressInd* Ind = nullptr;             // not owned
  std::unique_ptr<TRixCodeList> Codes;     // may be null
  std::unique_ptr<TMerResponseList> Resp;  // copies of the indicator's responses; may be null

  std::string GetCode() const override;
  // An "ind" block: "id", and "parameters" when the indicator takes parameters.
  void WriteBlock(TStream& Stream, int& Indent) const override;
  // The body of an "ind" block whose "def" and key are read, through "end" ";". Problems are
  // messages: an unknown identifier leaves the element without indicator.
  void ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey);
  // The chosen codes or the chosen responses' nicks (a response without nick by its name), as
  // a label suffix " [...]"; empty when the indicator takes no parameters.
  std::string ParamsSuffix() const;

 private:
  void ApplyDefaultParams();
};

class TPelSubParPressTitles : public TPelSubPar {
  QUIN_CLASS(TPelSubParPressTitles, TPelSubPar)
  QUIN_COPY(TPelSubParPressTitles)
 public:
  using TPelSubPar::TPelSubPar;
  TPelSubParPressTitles(const TPelSubParPressTitles&) = default;

  TOrvDaySet Days;  // "days": the weekday restriction; empty: none

  TGimPressTitle* Title(int Index) const;
  // The title's days within the restriction (all its days without one).
  TOrvDaySet EffectiveDays(int Index) const;

  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  bool ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  void WriteBody(TStream& Stream, int& Indent) const override;
  std::string GetListText(bool AsRanges) const override;
  bool IsSimple() const override { return Days.Empty(); }
  std::string GetDefaultName() const override;
  TPelResElem* CreateResElem() override;
  int GetItemCount(bool Detail) const override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
  std::string GetItemLabel(int Index, bool Detail) const override;
  void Randomize(TOrvRandGen& Gen) override;

 private:
  // Item Index: the title and the day (-1 for the title item).
  bool LocateItem(int Index, bool Detail, int& TitleIndex, int& Day) const;
};

class TPelParPressTitles : public TPelParDefMedia {
  QUIN_CLASS(TPelParPressTitles, TPelParDefMedia)
  QUIN_RW_CLASS(TPelParPressTitles)
 public:
  using TPelParDefMedia::TPelParDefMedia;
  TPelParPressTitles(const TPelParPressTitles&) = default;

  static std::string StaticKeyword() { return "pressTitles"; }
  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;
  TGimMedia* Media() const override;
  // Every title of every sub-parameter once, in order of first appearance, with the union of
  // its effective days.
  TPelResElem* CreateAllItemsElem() override;
  void Randomize(TOrvRandGen& Gen) override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParPressTitles& operator=(const TPelParPressTitles&) = default;
};

class TPelSubParPressInds : public TPelSubPar {
  QUIN_CLASS(TPelSubParPressInds, TPelSubPar)
  QUIN_COPY(TPelSubParPressInds)
 public:
  using TPelSubPar::TPelSubPar;
  TPelSubParPressInds(const TPelSubParPressInds&) = default;

  TPelSubElemPressInd* Elem(int Index) const;

  std::unique_ptr<TPelSubElem> CreateElemFromCode(const std::string& Code) override;
  bool ReadKey(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  bool WritesElemsAsList() const override { return false; }
  std::string GetDefaultName() const override;
  TPelResElem* CreateItemElem(int Index, bool Detail) override;
  std::string GetItemLabel(int Index, bool Detail) const override;
  // The nick, " - " and the name (or the full name without nick), with the parameters.
  std::string GetItemLabelDefault(int Index) const override;
  void Randomize(TOrvRandGen& Gen) override;
};

class TPelParPressInds : public TPelParDefMediaInds {
  QUIN_CLASS(TPelParPressInds, TPelParDefMediaInds)
  QUIN_RW_CLASS(TPelParPressInds)
 public:
  using TPelParDefMediaInds::TPelParDefMediaInds;
  TPelParPressInds(const TPelParPressInds&) = default;

  static std::string StaticKeyword() { return "pressInds"; }
  std::string GetDefaultName() const override;
  std::string GetSelectionCaption() const override;
  TGimMedia* Media() const override;
  bool FiltersCases() const override { return false; }
  // Only beside a press titles parameter.
  bool IsApplicable(const TPelParList* ParList) const override;
  bool SingleSubPar() const override { return true; }
  bool HasSubParTotals() const override { return false; }
  // Whether the indicator of item Index of the first sub-parameter counts days; for a negative
  // Index, whether any of them does.
  bool UsesDays(int Index) const override;
  std::unique_ptr<TPelSubPar> NewSubPar(TOrvRandGen* Random) override;

 protected:
  TPelParPressInds& operator=(const TPelParPressInds&) = default;
};

// The titles of Par not yet in List appended to it; with GroupedOnly, instead, Par's grouped
// sub-parameters of more than one title.
void CollectPressTitles(const TPelParPressTitles& Par, std::vector<TGimPressTitle*>& Titles,
                        std::vector<TPelSubParPressTitles*>& Grouped, bool GroupedOnly);
// For every title of Par that is in Titles, its effective days ORed into the mask at its
// position (Masks as long as Titles).
void CollectPressTitleDays(const TPelParPressTitles& Par,
                           const std::vector<TGimPressTitle*>& Titles,
                           std::vector<TOrvDaySet>& Masks);
// The same over every press titles parameter of ParList, into new lists.
void CollectAllPressTitles(const TPelParList& ParList, std::vector<TGimPressTitle*>& Titles,
                           std::vector<TPelSubParPressTitles*>& Grouped, bool GroupedOnly);
std::vector<TOrvDaySet> CollectAllPressTitleDays(const TPelParList& ParList,
                                                 const std::vector<TGimPressTitle*>& Titles);

// The press title of the survey's press tree with identifier ID (case ignored); null when none.
TGimPressTitle* FindPressTitle(const TPelSurvey* Survey, std::string_view ID);
// Every title of the survey's press tree, depth first.
std::vector<TGimPressTitle*> AllPressTitles(const TPelSurvey* Survey);
// A random selection of the survey's titles and their weekdays (Monday alone for a title
// without weekdays), each taken with a chance of one half: Take is called for each title and
// weekday taken, in order, and may draw from Gen itself.
void RandomPressTitleDays(TOrvRandGen& Gen, const TPelSurvey* Survey,
                          const std::function<void(TGimPressTitle*, TOrvDay)>& Take);

// The title and weekday of an element of a plan that follows the chosen titles (prices,
// insertions); False for an element of another class.
using TPelTitleDayOf = std::function<bool(const TPelSubElem&, TGimPressTitle*&, TOrvDay&)>;
// A new element of such a plan for a title and weekday (Monday for a title without days).
using TPelNewTitleDayElem = std::function<std::unique_ptr<TPelSubElem>(TGimPressTitle*, TOrvDay)>;
// Makes Par's sub-parameters follow the titles and weekdays that the press title parameters of
// Par's list choose. Without a sub-parameter one is made, named with its default name made
// unique. In every sub-parameter, from the last element to the first, an element goes when its
// title is not chosen or its weekday is not among the title's chosen days (a title with no
// chosen day counts all its days). Then every chosen title gets the elements it lacks, one per
// chosen day in weekday order (after the title's elements of earlier days, before those of
// later ones, else at the end), or one for a title without days. Nothing without a list.
void SyncTitleDayElems(TPelParMulti& Par, const TPelTitleDayOf& TitleDayOf,
                       const TPelNewTitleDayElem& NewElem);

}  // namespace quin
