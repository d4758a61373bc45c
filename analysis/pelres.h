// A table cell: the result elements of its row, column and layer headers, the record set it
// counts in, a weighting and a statistic kind; it computes one value with its bases, and
// answers its text, number format and significance mark. The case work runs on byte masks of
// the based-on record set held by the table's result manager (pelresmanager.h), which also
// computes whole tables in a few passes over the records.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/pelreselem.h"
#include "base/format.h"
#include "base/formatsettings.h"
#include "base/smallvector.h"

namespace quin {

class TGimStat;
class TGimStatIndicator;
class TGimWeight;
class TPelDataBasedOn;
class TPelParStats;
class TPelResManager;
struct TPelResBuffers;
class TPelResVarVal;
class TPelSurvey;
class TMerRecset;

// The smallest weight taken as a base: a base below it counts as none.
inline constexpr double kMinBase = 1e-08;

// The media a cell tells apart in its kept answers (TPelRes::MediaInvolving): one bit each.
inline constexpr size_t kPelMediaTold = 8;

// The sums one cell's formula needs, gathered from the masks (one cell) or from the table's
// accumulators (all cells at once). Counts are exact.
struct TPelCellSums {
  int64_t RowBaseAllA = 0;  // the row base before records with missing answers left it
  int64_t RowBaseA = 0;
  double RowBaseW = 0;
  int64_t ColBaseAllA = 0;
  int64_t ColBaseA = 0;
  double ColBaseW = 0;
  int64_t CellA = 0;
  double CellW = 0;
  int64_t LayerKeptA = 0;  // layer records not among the cell's missing records
  double LayerKeptW = 0;
  int64_t LayerMissA = 0;  // layer records among them
  double LayerMissW = 0;
  int64_t EstA = 0;  // the estimate's base
  double EstW = 0;
  bool BaseExcluded = false;
  // A summary kind: the own base's records with a value (count, weight, sums of x·w and
  // x²·w) and the sum of x·w over the other base's records with a value.
  int64_t PresentA = 0;
  double PresentW = 0;
  double S = 0;
  double Q = 0;
  double T = 0;
};

// What a cell's formula reads besides its sums, told once for the many cells of a table that
// share it (TPelRes::Formula): the statistic's kind, the cell's base kind and total lines and
// its weighting's population.
struct TPelFormula {
  // The formula of the statistic: none (no statistic), a weighted or actual count, an
  // estimate, an index, a row or column percentage (or media indicator), a layer percentage
  // (or indicator); or a summary of values: a mean, variance, standard deviation, sum or share.
  enum TKind : uint8_t {
    NoStat,
    CntW,
    CntA,
    Est,
    Index,
    PctRow,
    PctCol,
    PctLayer,
    Mean,
    Variance,
    StdDev,
    Sum,
    Share
  };
  TKind Kind = NoStat;
  bool Summary = false;
  bool DependsOnRows = false, DependsOnCols = false;  // DependsOnAxis(0), DependsOnAxis(1)
  uint8_t BaseKind = 0;
  bool TotalRow = false, TotalCol = false;
  double Population = 0;
  // The cell shows its base (TPelRes::ShowsTotalBase).
  bool ShowsTotalBase() const {
    return (TotalRow && (Kind == NoStat || DependsOnCols)) ||
           (TotalCol && (Kind == NoStat || DependsOnRows));
  }
  bool operator==(const TPelFormula&) const = default;
};

// The table's finder of comparable neighbours: from the cell at visible column A and row B,
// the next cell StepCol columns and StepRow rows on (both 0: the cell at A, B itself), with its
// position; null when there is none.
struct TPelNeighbour {
  class TPelRes* Cell = nullptr;
  int A = 0;
  int B = 0;
};
using TPelNeighbourFinder = std::function<TPelNeighbour(int A, int B, int StepRow, int StepCol)>;

// What the value texts of cells take besides their values, found once for the many cells of a
// table that share it: for a statistic bound to a media indicator, of a statistic element (whose
// statistics parameter tells the decimals and the sign), the decimals, whether a percent sign
// follows, and the statistic's number format read once. Made for one pass over the texts of a
// table: the statistics (and their classes), the elements, their parameters and the separators
// stay during it.
class TPelValueFormats {
 public:
  explicit TPelValueFormats(const TFormatSettings& ASettings) : Settings(ASettings) {}
  const TFormatSettings& Settings;

 private:
  friend class TPelRes;
  struct TFormat {
    const TGimStat* Stat = nullptr;
    const void* Indicator = nullptr;
    const TPelResElem* StatElem = nullptr;
    const ClassInfo* Class = nullptr;  // the statistic's
    int Decimals = 0;
    bool PctSign = false;
    TPreparedFormat Number;
  };
  // The few of a table (one per statistic and indicator), the one found last first.
  std::vector<TFormat> FFormats;
  size_t FLast = 0;
};

class TPelRes : public TPelResCell {
  QUIN_CLASS(TPelRes, TPelResCell)
 public:
  // Create(Survey, Weight, BasedOn): empty lists, no statistic.
  TPelRes(TPelSurvey* ASurvey, const TGimWeight* AWeight, TPelDataBasedOn* ABasedOn);
  // The owning lists deep (references to the same header elements), the other lists rebuilt
  // over the copies in the source's order, an owned statistic cloned and owned by the copy.
  TPelRes(const TPelRes& Source);
  TPelRes& operator=(const TPelRes&) = delete;
  ~TPelRes() override;
  std::unique_ptr<TOrvObject> CreateCopy() const override {
    return std::unique_ptr<TOrvObject>(new TPelRes(*this));
  }

  TPelResElemList AllElems{false};
  TPelResElemList RowElems{true};
  TPelResElemList ColElems{true};
  TPelResElemList LayerElems{true};
  TPelDataBasedOn* BasedOn;  // not owned
  const TGimWeight* Weight;  // not owned; null stands for "off"
  TGimStat* Stat = nullptr;  // the statistic element's kind, or owned (OwnsStat)
  bool OwnsStat = false;
  uint8_t BaseKind = 0;  // 0 result, 1 actual base, 2 weighted base, 3 record set
  bool NoData = false;
  bool Empty = false;
  bool NotDefined = false;

 private:
  // A total line among the row (column) elements: beside the statistic and the flags, which
  // the table computation reads with them for every cell (they fill the room before Manager).
  bool FInTotalRow = false;
  bool FInTotalCol = false;

 public:
  TPelResManager* Manager = nullptr;  // of the last calculation; not owned
  double Value, Variance, BaseA = 0, BaseW = 0, LayerW = 0, ColBaseW = 0, RowBaseW = 0, CellW = 0,
                          LayerA = 0, ColBaseA = 0, RowBaseA = 0, CellA = 0;
  bool BaseDiff = false;
  int SigMark = 0;
  TPelSurvey* Survey;
  // The lists above and the fields up to here are what the table computation reads and
  // writes of every cell: they lie together, on a few lines of memory.

  // ---- The cell as its elements see it
  TMerRecset* GetBasedOnRecset() const override;
  const TGimWeight* GetWeight() const override { return Weight; }
  const TPelResElemList& GetAllElems() const override { return AllElems; }
  bool HasStatElem() const override;
  bool ExcludesSysMis() const override;
  void SetNotComputable() override;

  // ---- Elements. A null reference is ignored; a base element's kind becomes BaseKind, a
  // statistic element's kind Stat.
  void AddRowElem(std::unique_ptr<TPelResElem> Ref);
  void AddColElem(std::unique_ptr<TPelResElem> Ref);
  void AddLayerElem(std::unique_ptr<TPelResElem> Ref);
  // Hands the references the cell owns that are plain TPelResElemRef objects over to Spare
  // for reuse, and empties every list of the cell that points at them (AllElems keeping its
  // room); the cell is freed or built anew next.
  void ReleaseRefs(std::vector<std::unique_ptr<TPelResElemRef>>& Spare);
  // Makes the cell, in its own objects, what a new cell (Survey, Weight, BasedOn) is once
  // references to Cols, Rows and Layers are added in that order (AddColElem, AddRowElem,
  // AddLayerElem): each of its references is pointed at the element in its place and nothing
  // of the last calculation is left (results, flags, marks, texts, an owned statistic). A
  // table's recalculation of the same layout keeps its cells so. False, with the cell
  // unchanged, when its lists do not hold exactly as many plain references in that order.
  bool Renew(TPelSurvey* ASurvey, const TGimWeight* AWeight, TPelDataBasedOn* ABasedOn,
             std::span<TPelResElem* const> Cols, std::span<TPelResElem* const> Rows,
             std::span<TPelResElem* const> Layers);

  // ---- Questions the table and the texts ask
  // The first of AllElems of Class or a class derived from it, resolved, as
  // AllElems.FindByClass finds it; remembered for the cell until its elements change (the
  // media computations ask every cell for the same few classes many times over). An answer at
  // the class's own place is read here.
  TPelResElem* FindElem(const ClassInfo& Class) const {
    const size_t Place = FoundPlace(Class);
    if (FFoundClass[Place] != &Class) return FindElemElsewhere(Class, Place);
    const uint8_t At = FFoundAt[Place];
    return At == kFoundNone ? nullptr : FElemClasses[At].Elem;
  }
  template <class T>
  T* FindElem() const {
    return static_cast<T*>(FindElem(T::StaticClass()));
  }
  // The number of AllElems of Class or a class derived from it, as AllElems.CountByClass
  // counts them.
  int CountElems(const ClassInfo& Class) const;
  // Calls F(Element, its class) for each of AllElems resolved, in order (a reference without a
  // target left out).
  template <class TF>
  void ForEachElem(TF F) const {
    for (const TElemOfClass& X : FElemClasses)
      if (X.Class) F(X.Elem, *X.Class);
  }
  bool IsComputable() const { return !NoData && !Empty && !NotDefined; }
  // The cell shows a base, not a statistic.
  bool IsBaseCell() const;
  bool InTotalRow() const { return FInTotalRow; }
  bool InTotalCol() const { return FInTotalCol; }
  // A total line whose statistic is nil or computed along it: the cell shows its base.
  bool ShowsTotalBase() const;
  // The cell shows its base text: a base kind, or a total line as above.
  bool ShowsBase() const { return BaseKind != 0 || ShowsTotalBase(); }
  // The cell lies on the limit row of an optimisation table.
  bool OnLimitRow() const;
  bool UsesOtherRecset() const;
  // The statistics parameter of the cell's statistic element; null when none.
  TPelParStats* StatsPar() const;
  // Replaces Stat by a kind the cell owns (the old owned one is freed).
  void SetOwnedStat(std::unique_ptr<TGimStat> AStat);
  // A column (row) percentage under a numeric response that asks for means becomes a column
  // (row) mean.
  void UseMeanForNumericResponse();

  // ---- Computation
  // The media statistic gets the cell's indicator. The statistic object is shared by the cells
  // of a table and bound to each cell's indicator in turn, so everything that reads a media
  // statistic's kind for one cell (its formula, decimals, value texts and numbers) binds it
  // first: no result may depend on which cell bound it last.
  void AttachMediaInd() const;
  // The media's questions of the cell (PelMediaComplete, PelMediaInvolve), each answered when
  // first asked and kept while the elements, the statistic and the media stay: whether every
  // medium finds the cell complete (the statistic bound to the cell's indicator, as
  // MediaComplete leaves it), and which of the first kPelMediaTold media involve it (bit K:
  // medium K; the later ones are asked each time).
  bool MediaComplete() const;
  uint8_t MediaInvolving() const;
  // Which of the first kPelMediaTold media have elements of the cell, or tell no class of
  // theirs (bit K: medium K, PelMediaAskWithElems): the media asked about the cell, with the
  // later ones; kept as the answers above are.
  uint8_t MediaWithElems() const;
  // A media combination is incomplete outside total lines, or a direct value applies: the
  // cell is computed at once, without a manager.
  bool TryDirectValue();
  // Computes Value, the bases and the flags; Manager may be null for cells that need no
  // case data.
  void Calculate(TPelResManager* AManager);
  // The mark of a mean or percentage against its reference cell (A column, B row).
  void TestSignificance(int A, int B, const TPelNeighbourFinder& Neighbour);

  // ---- Texts, formats and values shown (the current language's separators)
  void GetDisplayText(std::string& Text, double& AValue);
  // GetDisplayText of one of many cells, what their texts share found once in Formats.
  void GetDisplayText(std::string& Text, double& AValue, TPelValueFormats& Formats);
  void FormatValueText(int Mode, bool Raw, double AValue, bool PctSign, std::string& Text);
  void GetNumberFormat(const TFormatSettings& Settings, std::string& Mask);
  // The mask for a workbook: invariant separators ("#,##0", "0.0%"), which the spreadsheet
  // shows in its own.
  std::string WorkbookNumberFormat();
  void GetNumericValue(double& AValue);
  bool AcceptsLimit() const;

  // ---- Steps shared by the per-cell and the table computation
  // Step 1 and 2 of a calculation; False when the cell stops there (not enough waves).
  bool BeginCalculation(TPelResManager* AManager);
  // The same, told whether every element has enough waves (each as its HasEnoughWaves answers).
  bool BeginCalculation(TPelResManager* AManager, bool EnoughWaves);
  // The part of step 1 that clears the results of the last calculation and takes the manager
  // (BeginCalculation also binds the media indicator and the elements to the cell, and checks
  // their waves; the table computation does so once per element of the table).
  void ClearResults(TPelResManager* AManager);
  // Every element of the cell answers for it (the header elements are shared by the cells of a
  // table, each answering for the cell it was last bound to).
  void BindElems();
  // The formula of the statistic over Sums (Count and Weight: the media exclusions), then the
  // final value rules; with the cell's Formula() told before.
  void ComputeFromSums(const TPelCellSums& Sums, double Count, double Weight, bool HasValues,
                       bool ValuesNotDefinedIfNone);
  void ComputeFromSums(const TPelFormula& F, const TPelCellSums& Sums, double Count, double Weight,
                       bool HasValues, bool ValuesNotDefinedIfNone);
  void FinalValue();
  void FinalValue(const TPelFormula& F);
  TPelFormula Formula() const;
  // After a media value operation took the cell, with the cases it left out (Count, Weight):
  // the value divided by the cell's base, or scaled to the population over the estimate's
  // base (EstA, EstW: the estimate base's records and weight) when EstBranch.
  void ScaleMediaValue(bool EstBranch, bool IndexNoData, double Count, double Weight, double EstA,
                       double EstW);
  // The element of the summary kind's numeric response (set by the axis steps).
  TPelResVarVal* SummaryElem() const { return FSummaryElem; }
  bool NotDefinedIfNoValue() const { return FNotDefinedIfNoValue; }

  // The axis steps of the cell's masks, told to Ops: which element narrows which base (0 the
  // row base, 1 the column base) with the elements so far, and where the media selections run.
  class TAxisOps {
   public:
    virtual ~TAxisOps() = default;
    virtual void Apply(int Base, TPelResElem* E, const TPelResElemList& SoFar) = 0;
    // The steps of an axis whose elements each narrow its own base, with no elements so far
    // (None; asked only when ReadsSoFar is false): Apply of each item in turn.
    virtual void ApplyEach(int Base, std::span<TObject* const> Items, const TPelResElemList& None) {
      for (TObject* Item : Items) {
        assert(!Item || Item->Is<TPelResElem>());
        Apply(Base, static_cast<TPelResElem*>(Item), None);
      }
    }
    virtual void MediaSelect(int Base, const TPelResElemList& Elems) = 0;
    // False when Apply never reads SoFar: the steps then keep no list of the elements so far.
    virtual bool ReadsSoFar() const { return true; }
  };
  void RunAxisSteps(TAxisOps& Ops);
  // What the axis steps take from the statistic, the same for every statistic of one class:
  // per side (0 rows, 1 columns), whether its steps run along its axis and whether the media
  // selections run after them. A table computation finds them once for the cells of a class.
  struct TAxisKinds {
    bool Along[2] = {true, true};
    bool MediaKinds[2] = {false, false};
    bool operator==(const TAxisKinds&) const = default;
  };
  static TAxisKinds AxisKindsOf(const TGimStat* Stat);
  // The axis steps with Kinds found for the cell's statistic (AxisKindsOf(Stat)).
  void RunAxisSteps(TAxisOps& Ops, const TAxisKinds& Kinds);
  // Applies element E to the mask Cases of record set R: its selection narrows Cases, its
  // missing records join Missing when the cell excludes them, and BaseCases (when given) is
  // narrowed by an element that restricts the base and loses the missing records.
  void ApplyElemFilter(TPelFlags& Cases, TPelFlags& Missing, TPelFlags* BaseCases, TPelResElem* E,
                       const TPelResElemList& SoFar, int R, bool& BaseExcluded);
  // The statistic is estimated against the estimate base (est, or a media indicator estimated
  // like it: TPelMedium::EstimatesLikeEst).
  bool UsesEstBase() const;

 private:
  friend class TPelResManager;
  void AddElem(TPelResElem* E, TPelResElemList& Own);
  // What element T (resolved, of the telling kind Kind: the ancestor of its class just below
  // the element class), added to Own and noted in the classes, tells the cell: its statistic,
  // base kind and total lines (the part of AddElem after the lists).
  void TakeElem(const ClassInfo* Kind, TPelResElem* T, const TPelResElemList& Own);
  bool PrepareMasks();
  // Every element has enough waves.
  bool HasEnoughWaves() const;
  // With MediaKinds, the media selections run last over the axis's and the layer's elements in
  // the order they were added.
  void AxisStep(TAxisOps& Ops, const TPelResElemList& AxisElems, const TPelResElemList& OtherElems,
                bool AlongAxis, int OwnBase, bool MediaKinds);
  // The media selections of the axis's and the layer's elements, after the axis's steps.
  void RunMediaSelections(TAxisOps& Ops, const TPelResElemList& AxisElems, int OwnBase);
  void CalculateFromMasks();
  bool MediaValue(TPelResBuffers& B, double& Count, double& Weight);
  void SummarySums(TPelCellSums& Sums, bool RowKind);
  // The percentage test's mark.
  void TestPct(const TPelParStats& P);
  bool IsMediaStatWithoutIndicator() const;
  int Decimals() const;
  // The format of the cell's statistic in Formats (found there, or added); the statistic bound
  // to the cell before.
  const TPelValueFormats::TFormat& ValueFormat(TPelValueFormats& Formats) const;
  // The statistic's text of the cell's value under Settings in Format; the text made last
  // when nothing it is made of changed (a cell's text is asked for again by every output). A
  // kind carries no data but a media kind's indicator, so the kind, its class and indicator, the
  // decimals, the value and the separators name the text.
  const std::string& StatValueText(const TFormatSettings& Settings,
                                   const TPelValueFormats::TFormat& Format);
  // (The decimals and the separators share one word.)
  struct TValueText {
    const TGimStat* Stat = nullptr;
    const ClassInfo* Class = nullptr;
    const void* Indicator = nullptr;
    uint64_t Value = 0;
    int Decimals = 0;
    char DecimalSeparator = 0, ThousandSeparator = 0;
    std::string Text;
  };
  TValueText FValueText;
  std::string BaseText(bool Raw) const;
  TPelResVarVal* FSummaryElem = nullptr;
  // What the element lists hold, kept as elements are added (the table asks for them for every
  // cell, several times): the first statistic element, a total line among the row (column)
  // elements.
  TPelResElem* FStatElem = nullptr;
  // Each of AllElems resolved as the questions by class see it (a reference's target), with
  // its class, in the list's order; kept as elements are added, so that a question by class
  // calls no element and reads no list.
  // (The item of AllElems, Elem or the reference to it, lies in AllElems at the same index.)
  struct TElemOfClass {
    const ClassInfo* Class;
    TPelResElem* Elem;
  };
  TSmallVector<TElemOfClass, 8> FElemClasses;
  // Appends Item to AllElems and its class to FElemClasses; the class noted (null for a
  // reference without a target).
  const ClassInfo* AddToAllElems(TPelResElem* Item);
  // Appends Item's class to FElemClasses (with room for it); the class noted.
  const ClassInfo* NoteClass(TPelResElem* Item);
  // What the lists hold, told by the element Resolved (of kind Kind) added to Own.
  void NoteElem(const ClassInfo* Kind, TPelResElem* Resolved, const TPelResElemList& Own);
  // Classes FindElem was asked for since the elements last changed, with its answers: each
  // class has one place, by its address, and the one after it (a class that finds both taken
  // is looked up in the notes and takes its own place). An answer is the index of its note in
  // FElemClasses, or kFoundNone for none (a cell with more notes than an index holds looks the rest
  // up each time): a place takes nine bytes, not the sixteen of a class and an element. Last: the
  // fields a calculation reads and writes lie together before them.
  static constexpr size_t kFoundElems = 16;  // a power of two
  static constexpr uint8_t kFoundNone = 0xFF;
  static size_t FoundPlace(const ClassInfo& Class) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(&Class) * 0x9E3779B97F4A7C15ull) >>
                               60) &
           (kFoundElems - 1);
  }
  mutable std::array<const ClassInfo*, kFoundElems> FFoundClass{};
  mutable std::array<uint8_t, kFoundElems> FFoundAt{};
  mutable bool FFoundAny = false;  // some place is taken
  // FindElem of a class not at its own Place: at the next place, or found among the notes.
  TPelResElem* FindElemElsewhere(const ClassInfo& Class, size_t Place) const;
  // Rarely set, beside the flag above so that they share its word.
  bool FBaseExcluded = false;
  bool FNotDefinedIfNoValue = true;
  // What the media answer for the cell, asked for several times in each calculation and text of
  // a media cell: found once while the elements, the statistic and the media stay (FMediaStarted;
  // every change of the elements or the statistic clears it). The statistic is a media kind
  // (FStatIsMedia); each answer below is kept once found (its Known flag): the indicator of the
  // elements (PelMediaIndicator), whether every medium finds the cell complete, and which of the
  // first kPelMediaTold media involve it (bit K for medium K). The media with elements of the
  // cell (FMediaWith) follow the classes of the elements alone: they are kept while the classes
  // and the media stay (FMediaOf: the media's generation they were found under, 0 for none;
  // every change of the classes sets it to 0), a renewal to elements of the same classes too.
  // The flags share the word of those above.
  mutable bool FMediaStarted : 1 = false;
  mutable bool FStatIsMedia : 1 = false;
  mutable bool FMediaIndKnown : 1 = false;
  mutable bool FMediaCompleteKnown : 1 = false;
  mutable bool FMediaComplete : 1 = false;
  mutable bool FMediaInvolvingKnown : 1 = false;
  mutable uint8_t FMediaInvolving = 0;
  mutable uint8_t FMediaWith = 0;
  mutable const TGimStatIndicator* FMediaInd = nullptr;
  mutable size_t FMediaOf = 0;
  // The answers above start again when they were found under other media or for other elements.
  void MediaStay() const;
  // The classes of the elements changed: every place is freed, and the media answers start again.
  void ForgetFound() {
    if (FFoundAny) FFoundClass.fill(nullptr);
    FFoundAny = false;
    FMediaOf = 0;
  }
};

// The cell's element of class T as the cell remembers it; beside FindElem of an element list,
// so that a helper can take either.
template <class T>
T* FindElem(const TPelRes& Cell) {
  return Cell.FindElem<T>();
}

// The value of a variance: (Q - S²/W) / (W - 1), and 0 in place of a negative one.
double PelVariance(double S, double Q, double W);

}  // namespace quin
