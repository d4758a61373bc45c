// The press indicator catalogue: one small class per kind of indicator, differing only in the
// class answers that the statistics, the parameters and the computation ask, and the list that
// holds every indicator the program knows in its fixed order.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surveykit/gimpress.h"

namespace quin {

// The members every catalogue class declares: its class, a public construction for the
// catalogue, and a copy that finishes through FinishCopy.
#define QUIN_PRESS_IND(Class, Parent)                               \
  QUIN_CLASS(Class, Parent)                                         \
 public:                                                            \
  Class() = default;                                                \
  Class(const Class&) = default;                                    \
  std::unique_ptr<::quin::TOrvObject> CreateCopy() const override { \
    return FinishCopy(std::make_unique<Class>(*this));              \
  }

// The base of most of the catalogue: it answers yes to ByResp, Est and PctCalcs and no to
// IndependentColumnsDefault, and keeps the inherited Groups. Every class below that derives from
// it, directly or through another catalogue class, starts from these answers and changes only what
// it overrides. Editing one of them here shifts every descendant that does not override it.
class TGimPressInd_Pct : public TGimPressInd {
  QUIN_PRESS_IND(TGimPressInd_Pct, TGimPressInd)
 public:
  bool ByResp() const override { return true; }
  bool Est() const override { return true; }
  bool PctCalcs() const override { return true; }
  // False here. PIR, Adverts, Eval, POR, SOO, Statements, RDW and Numeric each turn it on together
  // with HasParams, while the classes that only rename Pct keep it off.
  bool IndependentColumnsDefault() const override { return false; }
};

// Adds nothing to Pct, and neither do the six classes after it up to LIR. Their statistics,
// parameter and computation answers are all Pct's, and only their class tells them apart, so a
// member added to one of them changes that indicator alone.
class TGimPressInd_TOM : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_TOM, TGimPressInd_Pct)
};

class TGimPressInd_SPO : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_SPO, TGimPressInd_Pct)
};

class TGimPressInd_AWA : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_AWA, TGimPressInd_Pct)
};

class TGimPressInd_ER : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_ER, TGimPressInd_Pct)
};

class TGimPressInd_SCR : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_SCR, TGimPressInd_Pct)
};

class TGimPressInd_RR : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_RR, TGimPressInd_Pct)
};

class TGimPressInd_LIR : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_LIR, TGimPressInd_Pct)
};

// Keeps every Pct answer and supplies only its own Groups text.
class TGimPressInd_Distrib : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_Distrib, TGimPressInd_Pct)
 public:
  std::string Groups() const override;
};

// The same shape as Distrib: no parameters, columns not independent by default, and a group of its
// own.
class TGimPressInd_Recommendable : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_Recommendable, TGimPressInd_Pct)
 public:
  std::string Groups() const override;
};

// The first catalogue class that takes parameters: HasParams and IndependentColumnsDefault both
// turn true, and Groups is its own. Adverts, Eval, POR, SOO, Statements and Numeric repeat these
// three overrides each, so a change meant for all of them must be made in every class, since Pct
// keeps the opposite answers.
class TGimPressInd_PIR : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_PIR, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

// The same overrides as PIR; only its class and its Groups text differ.
class TGimPressInd_Adverts : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_Adverts, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

class TGimPressInd_Eval : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_Eval, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

class TGimPressInd_POR : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_POR, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

class TGimPressInd_SOO : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_SOO, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

// The base of StatementA to StatementP, which declare nothing of their own. The parameter answers
// and the Groups text given here hold for all sixteen statement classes.
class TGimPressInd_Statements : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_Statements, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

// Adds nothing to Statements, like each of the fifteen classes after it; they differ from one
// another only in their class.
class TGimPressInd_StatementA : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementA, TGimPressInd_Statements)
};

class TGimPressInd_StatementB : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementB, TGimPressInd_Statements)
};

class TGimPressInd_StatementC : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementC, TGimPressInd_Statements)
};

class TGimPressInd_StatementD : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementD, TGimPressInd_Statements)
};

class TGimPressInd_StatementE : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementE, TGimPressInd_Statements)
};

class TGimPressInd_StatementF : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementF, TGimPressInd_Statements)
};

class TGimPressInd_StatementG : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementG, TGimPressInd_Statements)
};

class TGimPressInd_StatementH : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementH, TGimPressInd_Statements)
};

class TGimPressInd_StatementI : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementI, TGimPressInd_Statements)
};

class TGimPressInd_StatementJ : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementJ, TGimPressInd_Statements)
};

class TGimPressInd_StatementK : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementK, TGimPressInd_Statements)
};

class TGimPressInd_StatementL : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementL, TGimPressInd_Statements)
};

class TGimPressInd_StatementM : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementM, TGimPressInd_Statements)
};

class TGimPressInd_StatementN : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementN, TGimPressInd_Statements)
};

class TGimPressInd_StatementO : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementO, TGimPressInd_Statements)
};

class TGimPressInd_StatementP : public TGimPressInd_Statements {
  QUIN_PRESS_IND(TGimPressInd_StatementP, TGimPressInd_Statements)
};

// Parameters and independent columns as in PIR, plus UsesDays. Unlike PIR it keeps the inherited
// Groups, and it overrides how a title's column is checked and how a response is copied for a
// title.
class TGimPressInd_RDW : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_RDW, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  bool UsesDays() const override { return true; }
  // Only the responses whose identifier is a day key of the title's publication days.
  void CheckTitleColumn(TRixScanner* Scanner, TGimPressTitle& Title,
                        TGimResponse* Response) override;
  // Overridden together with CheckTitleColumn, the other per-title step of this class. The new
  // response is handed to the caller, who owns it through the unique_ptr.
  std::unique_ptr<TGimResponse> CopyResponseFor(TGimPressTitle& Title,
                                                TGimResponse& Response) override;
};

// The same parameter answers as PIR, with its own Groups. It is the base of NIR, NCI, RPC,
// RankInfo and RankHelpful, which add nothing, and of Mean, which reverses most of these answers.
class TGimPressInd_Numeric : public TGimPressInd_Pct {
  QUIN_PRESS_IND(TGimPressInd_Numeric, TGimPressInd_Pct)
 public:
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override;
};

// Adds nothing to Numeric, and neither do the four classes after it.
class TGimPressInd_NIR : public TGimPressInd_Numeric {
  QUIN_PRESS_IND(TGimPressInd_NIR, TGimPressInd_Numeric)
};

class TGimPressInd_NCI : public TGimPressInd_Numeric {
  QUIN_PRESS_IND(TGimPressInd_NCI, TGimPressInd_Numeric)
};

class TGimPressInd_RPC : public TGimPressInd_Numeric {
  QUIN_PRESS_IND(TGimPressInd_RPC, TGimPressInd_Numeric)
};

class TGimPressInd_RankInfo : public TGimPressInd_Numeric {
  QUIN_PRESS_IND(TGimPressInd_RankInfo, TGimPressInd_Numeric)
};

class TGimPressInd_RankHelpful : public TGimPressInd_Numeric {
  QUIN_PRESS_IND(TGimPressInd_RankHelpful, TGimPressInd_Numeric)
};

// Reverses the Numeric answers: ByResp, Est, PctCalcs and HasParams become false and Means true.
// IndependentColumnsDefault stays true and Groups stays Numeric's. Its five renames below and AR
// all start from here.
class TGimPressInd_Mean : public TGimPressInd_Numeric {
  QUIN_PRESS_IND(TGimPressInd_Mean, TGimPressInd_Numeric)
 public:
  bool ByResp() const override { return false; }
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool Means() const override { return true; }
  bool HasParams() const override { return false; }
  // An empty body, so Mean and its renames build no questions. A descendant that needs the base
  // questions must call TGimPressInd::InitQuestions past this override, as AR does.
  void InitQuestions(TRixScanner*, TGimModule*, TGimModule*) override {}
};

// Adds nothing to Mean, and neither do the four classes after it.
class TGimPressInd_MNIR : public TGimPressInd_Mean {
  QUIN_PRESS_IND(TGimPressInd_MNIR, TGimPressInd_Mean)
};

class TGimPressInd_MNCI : public TGimPressInd_Mean {
  QUIN_PRESS_IND(TGimPressInd_MNCI, TGimPressInd_Mean)
};

class TGimPressInd_MRPC : public TGimPressInd_Mean {
  QUIN_PRESS_IND(TGimPressInd_MRPC, TGimPressInd_Mean)
};

class TGimPressInd_MeanRankInfo : public TGimPressInd_Mean {
  QUIN_PRESS_IND(TGimPressInd_MeanRankInfo, TGimPressInd_Mean)
};

class TGimPressInd_MeanRankHelpful : public TGimPressInd_Mean {
  QUIN_PRESS_IND(TGimPressInd_MeanRankHelpful, TGimPressInd_Mean)
};

// Derives from Mean yet turns Est and PctCalcs back on; ByResp and HasParams stay false and Means
// stays true. It also reports UsesDays and UsesNOI. GRP, CPPG and CPMG override its DependsOnInd
// again, while TGimPressIndZKDPAR and its two subclasses keep it.
class TGimPressInd_AR : public TGimPressInd_Mean {
  QUIN_PRESS_IND(TGimPressInd_AR, TGimPressInd_Mean)
 public:
  bool Est() const override { return true; }
  bool PctCalcs() const override { return true; }
  std::string Groups() const override;
  bool UsesDays() const override { return true; }
  bool UsesNOI() const override { return true; }
  // The number of insertions, for more than one title or weekday.
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
  // Of all the classes in this catalogue, only AR itself reaches the base questions through this
  // call. GRP and TGimPressIndZKDPAR replace it with an empty body again, and every class below AR
  // derives through one of them.
  void InitQuestions(TRixScanner* Scanner, TGimModule* HookModule,
                     TGimModule* RootModule) override {
    // The means build none; readership builds those of every press indicator.
    TGimPressInd::InitQuestions(  // NOLINT(bugprone-parent-virtual-call): skips the means' none
        Scanner, HookModule, RootModule);
  }
};

// Keeps AR's Est, PctCalcs, UsesDays and UsesNOI, hides the percent sign, and has its own Groups
// and DependsOnInd. Its empty InitQuestions leaves GRP, GI, CPPG and CPMG without questions of
// their own.
class TGimPressInd_GRP : public TGimPressInd_AR {
  QUIN_PRESS_IND(TGimPressInd_GRP, TGimPressInd_AR)
 public:
  bool ShowsPctSign() const override { return false; }
  std::string Groups() const override;
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
  void InitQuestions(TRixScanner*, TGimModule*, TGimModule*) override {}
};

// Turns PctCalcs off and answers IsPressGI with true. Est, Groups and DependsOnInd stay GRP's.
class TGimPressInd_GI : public TGimPressInd_GRP {
  QUIN_PRESS_IND(TGimPressInd_GI, TGimPressInd_GRP)
 public:
  bool PctCalcs() const override { return false; }
  // A fixed format that ignores the Decimals argument, as does every DisplayFormat written inline
  // in this header.
  std::string DisplayFormat(int Decimals) const override { return "%1.0n"; }
  bool IsPressGI() const override { return true; }
};

// Est and PctCalcs are off, so of AR's answers only UsesDays and UsesNOI remain. It keeps GRP's
// Groups and hidden percent sign and has its own DependsOnInd. CPMG below overrides the same
// members with the same values.
class TGimPressInd_CPPG : public TGimPressInd_GRP {
  QUIN_PRESS_IND(TGimPressInd_CPPG, TGimPressInd_GRP)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

// The same overrides as CPPG; only its class and its DependsOnInd body set it apart.
class TGimPressInd_CPMG : public TGimPressInd_GRP {
  QUIN_PRESS_IND(TGimPressInd_CPMG, TGimPressInd_GRP)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

// From AR it keeps Est, UsesDays, UsesNOI and AR's DependsOnInd. It turns PctCalcs off, shares its
// fixed group with TGimPressIndZKDP, needs distribution data, and builds no questions.
class TGimPressIndZKDPAR : public TGimPressInd_AR {
  QUIN_PRESS_IND(TGimPressIndZKDPAR, TGimPressInd_AR)
 public:
  bool PctCalcs() const override { return false; }
  std::string DisplayFormat(int Decimals) const override;
  std::string Groups() const override { return "ZKDP"; }
  bool NeedsDistributionData() const override { return true; }
  void InitQuestions(TRixScanner*, TGimModule*, TGimModule*) override {}
};

// Adds nothing; it differs from toSales below only in its class.
class TGimPressIndZKDPARtoCirculation : public TGimPressIndZKDPAR {
  QUIN_PRESS_IND(TGimPressIndZKDPARtoCirculation, TGimPressIndZKDPAR)
};

class TGimPressIndZKDPARtoSales : public TGimPressIndZKDPAR {
  QUIN_PRESS_IND(TGimPressIndZKDPARtoSales, TGimPressIndZKDPAR)
};

// Derives straight from TGimPressInd rather than Pct, and states its no for ByResp, Est, PctCalcs
// and IndependentColumnsDefault itself. It shares the fixed group and the need for distribution
// data with TGimPressIndZKDPAR, but none of its AR answers.
class TGimPressIndZKDP : public TGimPressInd {
  QUIN_PRESS_IND(TGimPressIndZKDP, TGimPressInd)
 public:
  bool ByResp() const override { return false; }
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool IndependentColumnsDefault() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.0n"; }
  std::string Groups() const override { return "ZKDP"; }
  bool NeedsDistributionData() const override { return true; }
  void InitQuestions(TRixScanner*, TGimModule*, TGimModule*) override {}
};

// Adds nothing to TGimPressIndZKDP, and neither does the class after it.
class TGimPressIndZKDPCirculation : public TGimPressIndZKDP {
  QUIN_PRESS_IND(TGimPressIndZKDPCirculation, TGimPressIndZKDP)
};

class TGimPressindZKDPSales : public TGimPressIndZKDP {
  QUIN_PRESS_IND(TGimPressindZKDPSales, TGimPressIndZKDP)
};

// Another class derived directly from TGimPressInd, with ByResp, Est, PctCalcs and
// IndependentColumnsDefault all false. It has a fixed format, the group it shares with FDBased,
// UsesDays, and no questions. CPI, NOI and COI differ from it in DependsOnInd, and NOI also in
// format and continuity.
class TGimPressInd_Inserts : public TGimPressInd {
  QUIN_PRESS_IND(TGimPressInd_Inserts, TGimPressInd)
 public:
  bool ByResp() const override { return false; }
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool IndependentColumnsDefault() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  std::string Groups() const override { return "Media-plan"; }
  bool UsesDays() const override { return true; }
  void InitQuestions(TRixScanner*, TGimModule*, TGimModule*) override {}
};

class TGimPressInd_CPI : public TGimPressInd_Inserts {
  QUIN_PRESS_IND(TGimPressInd_CPI, TGimPressInd_Inserts)
 public:
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

class TGimPressInd_NOI : public TGimPressInd_Inserts {
  QUIN_PRESS_IND(TGimPressInd_NOI, TGimPressInd_Inserts)
 public:
  // The only class in this header that answers IsContinuous with false.
  bool IsContinuous() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.0f"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

class TGimPressInd_COI : public TGimPressInd_Inserts {
  QUIN_PRESS_IND(TGimPressInd_COI, TGimPressInd_Inserts)
 public:
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

// ByResp is off but Est and PctCalcs are on, with parameters, independent columns by default,
// UsesDays, and the group shared with Inserts; it builds no questions. FD and FDPlus pass
// SetCodeNumericPar on to SetDistributionPar, while AF does not.
class TGimPressInd_FDBased : public TGimPressInd {
  QUIN_PRESS_IND(TGimPressInd_FDBased, TGimPressInd)
 public:
  bool ByResp() const override { return false; }
  bool Est() const override { return true; }
  bool PctCalcs() const override { return true; }
  bool HasParams() const override { return true; }
  bool IndependentColumnsDefault() const override { return true; }
  std::string Groups() const override { return "Media-plan"; }
  bool UsesDays() const override { return true; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
  void InitQuestions(TRixScanner*, TGimModule*, TGimModule*) override {}
};

class TGimPressInd_FD : public TGimPressInd_FDBased {
  QUIN_PRESS_IND(TGimPressInd_FD, TGimPressInd_FDBased)
 public:
  // Otherwise identical to FDBased.
  void SetCodeNumericPar() override { SetDistributionPar(); }
};

// The same SetCodeNumericPar routing as FD, and it also refuses to merge parameters. Reach, CPPR,
// CPPER, CPMR and CPMER inherit both.
class TGimPressInd_FDPlus : public TGimPressInd_FDBased {
  QUIN_PRESS_IND(TGimPressInd_FDPlus, TGimPressInd_FDBased)
 public:
  bool CanMergeParams() const override { return false; }
  void SetCodeNumericPar() override { SetDistributionPar(); }
};

// Derives from FDBased directly, so its SetCodeNumericPar is not sent to SetDistributionPar. It
// answers Means in place of Est and PctCalcs and takes no parameters.
class TGimPressInd_AF : public TGimPressInd_FDBased {
  QUIN_PRESS_IND(TGimPressInd_AF, TGimPressInd_FDBased)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool Means() const override { return true; }
  bool HasParams() const override { return false; }
};

// Keeps Est and PctCalcs from FDBased. It answers HasParams false and DefaultParams true, the same
// pairing as CPPR and CPMR.
class TGimPressInd_Reach : public TGimPressInd_FDPlus {
  QUIN_PRESS_IND(TGimPressInd_Reach, TGimPressInd_FDPlus)
 public:
  bool HasParams() const override { return false; }
  bool DefaultParams() const override { return true; }
};

// CPPR and CPMR answer HasParams false and DefaultParams true, while CPPER and CPMER answer
// HasParams true and keep the inherited DefaultParams. Apart from that pairing, all four override
// the same members with the same values.
class TGimPressInd_CPPR : public TGimPressInd_FDPlus {
  QUIN_PRESS_IND(TGimPressInd_CPPR, TGimPressInd_FDPlus)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool HasParams() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
  bool DefaultParams() const override { return true; }
};

class TGimPressInd_CPPER : public TGimPressInd_FDPlus {
  QUIN_PRESS_IND(TGimPressInd_CPPER, TGimPressInd_FDPlus)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  // Restates FDBased's answer, which FDPlus leaves unchanged.
  bool HasParams() const override { return true; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

class TGimPressInd_CPMR : public TGimPressInd_FDPlus {
  QUIN_PRESS_IND(TGimPressInd_CPMR, TGimPressInd_FDPlus)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool HasParams() const override { return false; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
  bool DefaultParams() const override { return true; }
};

class TGimPressInd_CPMER : public TGimPressInd_FDPlus {
  QUIN_PRESS_IND(TGimPressInd_CPMER, TGimPressInd_FDPlus)
 public:
  bool Est() const override { return false; }
  bool PctCalcs() const override { return false; }
  bool HasParams() const override { return true; }
  std::string DisplayFormat(int Decimals) const override { return "%1.2n"; }
  bool DependsOnInd(const ClassInfo& IndClass, int TitleCount, int DayCount) const override;
};

// ---- Indicators added to the catalogue

// An indicator that a medium adds to the press catalogue beside the built-in ones: its
// identifier, its class (made through the class's factory, as the built-in ones are) and the
// identifier of the built-in indicator it follows.
struct TGimPressIndExtra {
  std::string ID;
  // Only the pointer is kept, so the class object must outlive the list. It is null only in an
  // entry made by default construction.
  const ClassInfo* Class = nullptr;
  // Matched with letter case, unlike ID.
  std::string After;
};

// The indicators added to the press catalogue, in the order they were added. They are added at
// start-up, before any survey is read: the first catalogue made from the list closes it
// (Entries), so that every survey of the process offers the same catalogue and the entries are
// read without a lock afterwards. The built-in indicators keep their order; an added one
// follows its built-in indicator and the ones added after that indicator before it, so that
// one placed after the last built-in indicator ("sales") leaves every built-in one at its
// index. Survey files and reports name indicators by identifier.
class TGimPressIndExtras {
 public:
  // Adds Class under ID after the built-in indicator After. True when added, or when the same
  // entry is there already; False, adding nothing, when the list is closed, ID is empty or taken
  // (by a built-in indicator or another entry, letter case ignored as survey files are read),
  // After is no built-in identifier (letter case included) or Class is no creatable press
  // indicator class.
  [[nodiscard]] bool Add(const ClassInfo& Class, std::string_view ID, std::string_view After);
  // The entries, in the order they were added; closes the list.
  std::span<const TGimPressIndExtra> Entries() const;

 private:
  // Mutable so that the const Entries can lock it; it guards FClosed and FEntries while Add runs
  // and while the list is closed.
  mutable std::mutex FLock;
  // Mutable because the const Entries sets it. Once it is true Add refuses, and nothing declared
  // here sets it back.
  mutable bool FClosed = false;
  // A span from Entries points into this vector, and growing the vector would leave that span
  // dangling. Closing the list on the first Entries call keeps the vector from growing.
  std::vector<TGimPressIndExtra> FEntries;
};

// The process's added indicators, read by every catalogue made without a list of its own.
TGimPressIndExtras& GimPressIndExtras();

}  // namespace quin
