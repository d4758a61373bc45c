// How the cell computation hands cells with media elements over to the media computations.
// Each medium registers itself at start-up (TPelMedium); without any, every cell is complete,
// no cell has a direct value, no case selection narrows a mask and no value operation takes a
// cell.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/pelreselem.h"

namespace quin {

class TPelRes;
class TPelResManager;
class TGimStatIndicator;

// A case selection of a media computation (TPelMedium::SelectCases) told as a mask, as the result
// manager keeps it (TPelResManager::MediaSelection): the selection narrows a mask to its records
// with kPelMaskSelected, and the records of the mask with kPelMaskMissing are the cases it left out
// for missing data.
struct TPelMediaSelection {
  std::shared_ptr<const std::vector<uint8_t>> Mask;
  // The selection also sets the cell's value to 0 and its bases to the records (and weight) of
  // the mask it narrows, as the TV reach filter does.
  bool SetsBases = false;
  // The elements it reads (resolved): a selection that reads elements of one edge (and of the
  // layer) only is the same for every cell of that edge's line.
  std::vector<const TPelResElem*> Reads;
};

// The media cells of one table computed together, each from its case mask: the cells that
// read the same stations share one reading of their columns, however many cells ask for them.
class TPelResMediaCells {
 public:
  virtual ~TPelResMediaCells() = default;
  // For a cell Take refused: True when the cell is computed as a cell without media elements
  // once its media case selections have narrowed its masks: each media indicator of it counts
  // respondents (or it has none), so no direct value and no value operation takes it. The
  // table computation then counts it over its masks with its selections (Selections) among
  // its conditions.
  virtual bool TakeSelecting(TPelRes& Cell) { return false; }
  // The case selections the media filters make on a mask of Cell from the elements Elems, in
  // the order they are made, appended to Out; False when one of them cannot be told as a mask
  // (the cell is then computed one by one).
  virtual bool Selections(TPelRes& Cell, const TPelResElemList& Elems,
                          std::vector<TPelMediaSelection>& Out) {
    return true;
  }
  // What the media computations read of element E (resolved) besides the case masks, by
  // content, for the description of a plan the table keeps: its stations or titles and their
  // days, its indicator and chosen answers, quarter-hours, days, places, sources, insertions or
  // prices. Empty for an element of no medium; null when a media element cannot be told by
  // content (the table then keeps no plan). The key stays while this object lives, the one
  // key of the elements of equal content it was made from (the cells' own copies of a header
  // element).
  virtual const std::string* ElemKey(const TPelResElem& E) { return nullptr; }
  // Takes Cell (of the manager the object was made for) when its media value follows from its
  // case mask alone: no case selection of a medium narrows its masks and one value operation
  // takes it. False leaves the cell to the per-cell computation.
  virtual bool Take(TPelRes& Cell) = 0;
  // Computes taken cells: Cells[I] over Masks[I] (one byte per record of the based-on record
  // set; non-zero for the cell's cases), as the value operation of the per-cell computation
  // would: the weighted numerator in Value, the base in BaseA and BaseW (or the cell marked
  // not computable), and the cases it left out in Counts[I] and Weights[I].
  virtual void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
                       std::span<double> Counts, std::span<double> Weights) = 0;
};

// The parts of a media computation's value that the cell computation scales: None, the
// operation did not take the cell; ByBase, the numerator is divided by the cell's base (an
// estimate's by its estimate base, then multiplied by the weight's population); ByIndicator,
// as ByBase, except that an indicator estimated like "est" (EstimatesLikeEst) takes the
// estimate's rule too and an index statistic shows no data.
enum class TPelMediaValue { None, ByBase, ByIndicator };

// When a medium's value operation is asked: every medium is asked first for the values taken
// before any other medium's (First), then, in the media's order, for the others (Ordered).
enum class TPelMediaStage { First, Ordered };

// One medium of the cell computation (or another kind of cell it hands over, as the limits of
// a media plan). Each registers itself at start-up (RegisterPelMedium); the cell computation
// asks every registered medium in the order they registered, without knowing any of them.
// The defaults are those of a medium the cell does not involve: every cell is complete, no
// cell has a direct value, no case selection narrows a mask and no value operation takes a
// cell.
class TPelMedium {
 public:
  TPelMedium();
  virtual ~TPelMedium() = default;
  TPelMedium(const TPelMedium&) = delete;
  TPelMedium& operator=(const TPelMedium&) = delete;
  // The medium's own number, given when it is made: the slot of its state in a result manager
  // (TPelResManager::MediaContext).
  size_t Number() const { return FNumber; }

  // The cell has an element that the medium works on. Such cells are computed one by one,
  // unless the media cells of the table (TableCells) take them. This answer and CellComplete's
  // are read from the cell's elements and its statistic (bound to the cell's indicator) alone:
  // the cell keeps them while these stay (TPelRes::MediaComplete).
  virtual bool InvolvesCell(const TPelRes& Cell) const = 0;
  // The class every element of the medium derives from (null: none). A cell without an
  // element of this class is one the medium does not involve, and one whose statistic shows
  // none of the medium's indicators (they are found in its elements alone): for it the medium
  // answers CellIndicator, CellComplete, DirectValue, LayerVariant, EstimatesLikeEst,
  // LimitItem and LimitText as the defaults do, so the cell computation does not ask it them
  // (TPelRes::MediaWithElems). Read once when the medium registers.
  virtual const ClassInfo* ElemClass() const { return nullptr; }
  // The indicator a media statistic kind of the cell shows; null when the cell has none of
  // this medium.
  virtual const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const { return nullptr; }
  // The cell's combination of this medium's elements is complete.
  virtual bool CellComplete(const TPelRes& Cell) const { return true; }
  // A value that follows without computation applies: the operation has set the cell's value
  // and flags.
  virtual bool DirectValue(TPelRes& Cell) { return false; }
  // The variant of the layer the cell needs (the layer is made again when it changes); -1
  // when the medium asks for none.
  virtual int LayerVariant(const TPelRes& Cell) const { return -1; }
  // The medium's case selections from the elements Elems, each narrowing Cases in place and
  // adding the cases it left out to Count and Weight.
  virtual void SelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                           double& Count, double& Weight) {}
  // Prepares what the medium keeps in Manager for the cell before its masks are made.
  virtual void PrepareCell(TPelResManager& Manager, TPelRes& Cell) {}
  // The value operation of Stage: when it takes the cell (not None), the weighted numerator is
  // in Value, the base in BaseA and BaseW and its exclusions added to Count and Weight.
  virtual TPelMediaValue Value(TPelMediaStage Stage, TPelRes& Cell, TPelFlags& Cases, double& Count,
                               double& Weight) {
    return TPelMediaValue::None;
  }
  // The cell's indicator of this medium is estimated like "est" (on the estimate's base).
  virtual bool EstimatesLikeEst(const TPelRes& Cell) const { return false; }
  // The cells of a table that the medium can take from their case masks (null: none, every
  // cell it involves is computed one by one).
  virtual std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) { return nullptr; }
  // What the medium reads of element E (resolved) besides the case masks
  // (TPelResMediaCells::ElemKey): NotOwn for an element of another medium or none; Untold
  // when E cannot be told by content; Told when it can, Of then the object its key is made of
  // (the elements of equal content share it) and WriteElemKey the key's content (by default
  // the element's data-info block). The kind is the same for every element of a class.
  enum class TElemKind { NotOwn, Untold, Told };
  virtual TElemKind ElemKind(const TPelResElem& E, const void*& Of) const {
    return TElemKind::NotOwn;
  }
  virtual void WriteElemKey(const TPelResElem& E, std::string& Key) const;

  // Limits set on cells (media plans). The item of the cell's limit element (1 is the limit
  // row); -1 without one.
  virtual int LimitItem(const TPelRes& Cell) const { return -1; }
  // The text of the limit set on the cell; empty when none is set.
  virtual std::string LimitText(const TPelRes& Cell) const { return {}; }
  // The rules of the medium let a user set a limit on the cell (which has a statistic and no
  // base kind).
  virtual bool AcceptsLimit(const TPelRes& Cell) const { return false; }

 private:
  size_t FNumber;
};

// A medium's case selection whose excluded totals start at 0, run on Cases with the cases it
// left out added to Count and Weight.
template <class TSelect>
void PelSelectMediaCases(TSelect Select, TPelRes& Cell, const TPelResElemList& Elems,
                         TPelFlags& Cases, double& Count, double& Weight) {
  double C = 0, W = 0;
  Select(Cell, Elems, Cases, C, W);
  Count += C;
  Weight += W;
}

// ---- The registered media

// The media in the order they registered (none until a medium registers).
std::span<TPelMedium* const> PelMedia();
// Adds Medium (not owned; it lives as long as the process) at the end of the media, once.
// Registered at start-up, read afterwards.
void RegisterPelMedium(TPelMedium& Medium);
// Replaces the media by Media and returns the previous ones (a test's own media).
std::vector<TPelMedium*> SetPelMedia(std::vector<TPelMedium*> Media);
// The media's generation, never 0: it changes whenever the media do (RegisterPelMedium,
// SetPelMedia), so that an answer kept from them holds while it stays.
size_t PelMediaGeneration();

// What the cell computation asks of the media, each medium in turn:
// some medium involves the cell;
bool PelMediaInvolve(const TPelRes& Cell);
// the first indicator a medium shows for the cell (null: none);
const TGimStatIndicator* PelMediaIndicator(const TPelRes& Cell);
// every medium finds the cell complete;
bool PelMediaComplete(const TPelRes& Cell);
// (the two above as the cell keeps them: TPelRes::MediaComplete, MediaInvolving; asked of
// each medium below: every medium finds the cell complete with the statistic as it is bound,
// and bit K for each of the first kPelMediaTold media K that involve the cell).
bool PelMediaAskComplete(const TPelRes& Cell);
uint8_t PelMediaAskInvolving(const TPelRes& Cell);
// bit K for each of the first kPelMediaTold media K whose elements the cell has, or that tell
// no class of their elements (TPelMedium::ElemClass): the media asked about the cell, with
// every later one (kept by the cell: TPelRes::MediaWithElems);
uint8_t PelMediaAskWithElems(const TPelRes& Cell);
// the first direct value that applies;
bool PelMediaDirectValue(TPelRes& Cell);
// the first variant of the layer a medium asks for (-1: none);
int PelMediaLayerVariant(const TPelRes& Cell);
// every medium's case selections, in the media's order;
void PelMediaSelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                         double& Count, double& Weight);
// every medium's preparation of the cell;
void PelMediaPrepareCell(TPelResManager& Manager, TPelRes& Cell);
// some medium estimates the cell's indicator like "est";
bool PelMediaEstimatesLikeEst(const TPelRes& Cell);
// the first limit item (-1: none), the first limit text, and whether a medium accepts a limit;
int PelMediaLimitItem(const TPelRes& Cell);
std::string PelMediaLimitText(const TPelRes& Cell);
bool PelMediaAcceptsLimit(const TPelRes& Cell);
// The cells of a table the media take from their case masks: each cell of one medium is
// handed to that medium's table cells, a cell of several media is computed alone; null when a
// medium has no table cells (every involved cell is then computed one by one).
std::unique_ptr<TPelResMediaCells> PelMediaTableCells(TPelResManager& Manager);

}  // namespace quin
