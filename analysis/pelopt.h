// Optimisation limits of media plans. The "optimization" parameter adds a two-item dimension to
// a media-plan table: item 0 ("Value") shows the computed cells, item 1 ("Limit") the limit set
// for the cell beside it. A limit minimises or maximises a cell ("min", "max"), keeps it at or
// below or above a number ("min 5", "max 12.5") or allows only a set of values (a code list);
// it is stored with the address of the cells it applies to, reduced to the coordinates that
// matter for the chosen press indicator. The parameter computes nothing itself: the limit-row
// cells take their value (1 with a limit, 0 without) and their text from it.
#pragma once

#include <memory>
#include <string>

#include "analysis/peldatainfo.h"
#include "analysis/pelpar.h"
#include "analysis/pelreselem.h"
#include "analysis/pelresmedia.h"
#include "surveykit/gimexpr.h"

namespace quin {

class TPelRes;
class TRixCodeList;
class TRixScanner;
class TGimPressInd;

// The two operators of a limit; a limit refers to the single instance of its operator's class.
class TPelMPOptExprOperatorMinMax : public TGimExprOperator {
  QUIN_CLASS(TPelMPOptExprOperatorMinMax, TGimExprOperator)
 public:
  std::string Name() const override { return ID(); }
  TGimExprNotation Notation() const override { return TGimExprNotation::Prefix; }
};

class TPelMPOptExprOperatorMin : public TPelMPOptExprOperatorMinMax {
  QUIN_CLASS(TPelMPOptExprOperatorMin, TPelMPOptExprOperatorMinMax)
 public:
  std::string ID() const override { return "min"; }
  static const TPelMPOptExprOperatorMin& Instance();
};

class TPelMPOptExprOperatorMax : public TPelMPOptExprOperatorMinMax {
  QUIN_CLASS(TPelMPOptExprOperatorMax, TPelMPOptExprOperatorMinMax)
 public:
  std::string ID() const override { return "max"; }
  static const TPelMPOptExprOperatorMax& Instance();
};

// The address of a limit: the elements of the cells it applies to.
class TPelTableDataInfoMPOpt : public TPelTableDataInfo {
  QUIN_CLASS(TPelTableDataInfoMPOpt, TPelTableDataInfo)
  QUIN_COPY(TPelTableDataInfoMPOpt)
 public:
  TPelTableDataInfoMPOpt() = default;
  // Copies of the elements that PelOptAddressElems gives for List1 and List2.
  TPelTableDataInfoMPOpt(const TPelResElemList& List1, const TPelResElemList& List2);
  TPelTableDataInfoMPOpt(const TPelTableDataInfoMPOpt&) = default;
  std::unique_ptr<TPelTableDataInfo> CreateEmpty() const override {
    return std::make_unique<TPelTableDataInfoMPOpt>();
  }
};

// Into Out (cleared; not owning): the elements of List1 followed by those of List2 not among
// them yet, references resolved. When one of them is a press indicator element, the address is
// reduced to what the indicator depends on:
// 1. optimisation and press insertion elements are dropped;
// 2. for the indicators NOI, CPI and COI, wave, target-group and question elements too;
// 3. price elements unless the indicator is a cost indicator (CPPG, CPPR, CPPER, CPMG, CPMR,
//    CPMER, CPI, COI).
// So a limit applies to every cell of the same titles, indicator and remaining coordinates,
// whatever insertions it shows.
void PelOptAddressElems(const TPelResElemList& List1, const TPelResElemList& List2,
                        TPelResElemList& Out);

// One limit.
class TPelOptElem : public TOrvObject {
  QUIN_CLASS(TPelOptElem, TOrvObject)
  QUIN_COPY(TPelOptElem)
 public:
  explicit TPelOptElem(TPelSurvey* ASurvey = nullptr);
  // Operator, value, copies of the allowed codes and of the address, survey.
  TPelOptElem(const TPelOptElem& Source);
  TPelOptElem& operator=(const TPelOptElem&) = delete;
  ~TPelOptElem() override;

  // Longest typed limit text that is scanned at all.
  static constexpr size_t MaxTextLength = 1024;

  std::unique_ptr<TPelTableDataInfoMPOpt> Address;        // never null
  const TPelMPOptExprOperatorMinMax* Operator = nullptr;  // null for a discrete limit
  bool HasValue = false;
  double Value = 1;                     // the number after the operator
  std::unique_ptr<TRixCodeList> Codes;  // the allowed codes of a discrete limit; else null
  TPelSurvey* Survey;                   // not owned

  // A limit from the text a user typed (the current language's decimal and list separators),
  // addressed to Cell's column and row elements (empty without Cell). Text becomes the
  // limit's display text. Raises EOrvException "Invalid limit specification." for text that
  // is no limit.
  static std::unique_ptr<TPelOptElem> CreateFromText(TPelSurvey* ASurvey, const TPelRes* Cell,
                                                     std::string& Text);
  // No operator, and allowed codes that are all discrete.
  bool IsDiscrete() const;
  // "min", "max 12,5" (the current language's number format), or the codes; empty for none.
  std::string DisplayText() const;
  // The same with "." decimals and ", " between codes: the form of parameter files.
  std::string FileText() const;
  // The limit expression from the current token on: "min" or "max" with an optional number,
  // or a code list. With Terminated it ends with ";" (consumed), else at the end of the text.
  void ParseExpr(TRixScanner& Scanner, bool Terminated);
  // The body of an "element" block whose "def" and key are read, through "end" ";".
  void ReadBlock(TRixScanner& Scanner);
  void WriteBlock(TStream& Stream, int& Indent) const;
};

class TPelOptElemList : public TOrvTypedList<TPelOptElem> {
  QUIN_CLASS(TPelOptElemList, TOrvObjectList)
 public:
  TPelOptElemList() : TOrvTypedList(true) {}
  TPelOptElemList(const TPelOptElemList&) = default;
  std::unique_ptr<TOrvObjectList> CreateCopy() const override {
    return std::unique_ptr<TOrvObjectList>(new TPelOptElemList(*this));
  }
};

class TPelParDefOpt : public TPelPar {
  QUIN_CLASS(TPelParDefOpt, TPelPar)
  QUIN_RW_CLASS(TPelParDefOpt)
 public:
  explicit TPelParDefOpt(TPelSurvey* ASurvey = nullptr) : TPelPar(ASurvey) {}
  TPelParDefOpt(const TPelParDefOpt& Source);

  std::unique_ptr<TPelOptElemList> Limits = std::make_unique<TPelOptElemList>();
  // The media-plan optimiser's settings; -1 while unset. Copied with the parameter, never
  // written to a file.
  double ReachTarget = -1;
  double Budget = -1;

  static std::string StaticKeyword() { return "optimization"; }

  // The last limit whose address matches the address of Cell's column and row elements (made
  // as a limit's own address is, so layer elements play no part); null when none.
  TPelOptElem* FindLimit(const TPelRes& Cell) const;
  // Removes every limit that FindLimit finds for Cell.
  void RemoveLimits(const TPelRes& Cell);
  // Removes Cell's limits, then adds the limit typed in Text (Text becomes its display text).
  // An empty Text only removes them. False with Message (in the current language) for text
  // that is no limit, and for a discrete limit on a cell whose press indicator is continuous.
  bool AddLimitFromText(std::string& Text, const TPelRes& Cell, std::string& Message);

  std::string GetDefaultName() const override;
  bool IsEditable() const override { return false; }
  // Beside a press titles parameter only.
  bool IsApplicable(const TPelParList* ParList) const override;
  // Every address element of a sub-parameter gets the parameter of ParList that owns it.
  void ResolveLinks(TPelParList* ParList) override;
  void ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  void WriteBody(TStream& Stream, int& Indent) const override;
  TPelDims GetDims(bool Selectable, bool Means, bool Detail) override { return {2, 1}; }
  TPelResElem* CreateResElemAt(TPelPos Pos, bool Selectable, bool Means, bool Detail) override;
  std::string GetLabelAt(TPelPos Pos, bool Selectable, bool Means, bool Detail, bool LabelSwitch,
                         bool ShowCodes) override;

 protected:
  TPelParDefOpt& operator=(const TPelParDefOpt& Source);
};

// The optimisation element of a cell: item 0 marks value cells, item 1 the limit row.
class TPelResElemOpt : public TPelResElem {
  QUIN_CLASS(TPelResElemOpt, TPelResElem)
  QUIN_RES_ELEM_CLASS(TPelResElemOpt)
 public:
  TPelResElemOpt(TPelSurvey* ASurvey, int AItemIndex, TPelPar* APar)
      : TPelResElem(ASurvey, AItemIndex, APar) {}
  TPelResElemOpt(const TPelResElemOpt&) = default;
  static std::string StaticOutfix() { return "optimization"; }

  bool TableDataInfo_ComparePrivate(const TPelResElem* Other) const override;
  // "parentParIndex": the item index (1 when the key is absent).
  bool TableDataInfo_ReadDef(TRixScanner& Scanner) override;
  void TableDataInfo_WriteDef(TStream& Stream, int& Indent) const override;
};

// ---- The limit operations of the cell computation and the cell texts. The limits medium
// (TPelOptMedium) answers the cell computation's limit questions through these.

// The item index of Cell's optimisation element (1 is the limit row); -1 without one.
int PelOptLimitItem(const TPelRes& Cell);
// The display text of the limit set on Cell; empty when none is set.
std::string PelOptLimitText(const TPelRes& Cell);
// The press rules that let a user set a limit on Cell: one title record (of one weekday when
// the title has days), a press indicator, and the prices or insertions the indicator needs.
bool PelOptAcceptsLimit(const TPelRes& Cell);
// A cell of the limit row: its value is 1 when a limit is set on it and 0 otherwise, and the
// result is True. False for every other cell.
bool PelOptLimitRowValue(TPelRes& Cell);

// The optimisation element class for the result-element registry.
void RegisterOptResClass();

// The limits of media plans handed to the cell computation: a cell of an optimisation element
// is computed alone (its table cells take none and no plan is kept for it), a limit-row cell
// takes its value from its limit, and the limit questions are answered by the operations above.
class TPelOptMedium : public TPelMedium {
 public:
  bool InvolvesCell(const TPelRes& Cell) const override { return PelOptLimitItem(Cell) >= 0; }
  // (AcceptsLimit reads the press elements: it is asked about every cell.)
  const ClassInfo* ElemClass() const override { return &TPelResElemOpt::StaticClass(); }
  bool DirectValue(TPelRes& Cell) override { return PelOptLimitRowValue(Cell); }
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) override;
  TElemKind ElemKind(const TPelResElem& E, const void*& Of) const override;
  int LimitItem(const TPelRes& Cell) const override { return PelOptLimitItem(Cell); }
  std::string LimitText(const TPelRes& Cell) const override { return PelOptLimitText(Cell); }
  bool AcceptsLimit(const TPelRes& Cell) const override { return PelOptAcceptsLimit(Cell); }
};

// The process's limits medium (registered by InstallPelResMediaCalc).
TPelOptMedium& PelOptMedium();

}  // namespace quin
