// How the cell computation hands cells with press, radio and television elements over to the
// media computations. The computations of each medium install their hand-over at start-up;
// the general one below handles no cell: every cell is complete, no cell has a direct value,
// no case selection narrows a mask and no value operation takes a cell.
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

// A case selection of a media computation (FilterTVCases, FilterRadioCases, PressSelectCases)
// told as a mask, as the result manager keeps it (TPelResManager::MediaSelection): the
// selection narrows a mask to its records with kPelMaskSelected, and the records of the mask
// with kPelMaskMissing are the cases it left out for missing data.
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

// The distinct masks of a table's media cells in the order they first come (Distinct), and for
// each cell the index of its mask among them (MaskOf).
inline void DistinctMasks(std::span<const uint8_t* const> Masks,
                          std::vector<const uint8_t*>& Distinct, std::vector<size_t>& MaskOf) {
  Distinct.clear();
  MaskOf.assign(Masks.size(), 0);
  for (size_t I = 0; I < Masks.size(); ++I) {
    auto It = std::find(Distinct.begin(), Distinct.end(), Masks[I]);
    MaskOf[I] = static_cast<size_t>(It - Distinct.begin());
    if (It == Distinct.end()) Distinct.push_back(Masks[I]);
  }
}

class TPelResMedia {
 public:
  virtual ~TPelResMedia() = default;

  // The cell has an element that a media computation works on. Such cells are computed one by
  // one, unless the media cells of the table (TableCells) take them.
  virtual bool InvolvesCell(const TPelRes& Cell) const { return false; }
  // The cells of a table that the media computations can take from their case masks (null:
  // none, every involved cell is computed one by one).
  virtual std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager& Manager) { return nullptr; }
  // The indicator a media statistic kind of the cell shows (its TV, else radio, else press
  // indicator element's); null when the cell has none.
  virtual const TGimStatIndicator* CellIndicator(const TPelRes& Cell) const { return nullptr; }
  // The cell's media combination is complete (radio, press and TV checks).
  virtual bool CellComplete(const TPelRes& Cell) const { return true; }
  // A limit row, radio, insertion or circulation value applies: the operation has set the
  // cell's value and flags.
  virtual bool DirectValue(TPelRes& Cell) { return false; }
  // The day-dependence answer of the cell's radio indicator class; -1 without one.
  virtual int RadioDaysAnswer(const TPelRes& Cell) const { return -1; }
  // The case selections, each narrowing Cases in place and adding the cases it left out to
  // its own Count and Weight.
  virtual void FilterTVCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                             double& Count, double& Weight) {}
  virtual void FilterRadioCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                                double& Count, double& Weight) {}
  virtual void PressSelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                                double& Count, double& Weight) {}
  // The press reading data of the manager are needed for the cell.
  virtual bool PressDistributionApplies(const TPelRes& Cell) const { return false; }
  virtual void PreparePressData(TPelResManager& Manager, TPelRes& Cell) {}
  // The value operations: True when the operation took the cell, leaving the weighted
  // numerator in Value, the base in BaseA and BaseW and its exclusions added to Count and
  // Weight.
  virtual bool PressDistributionValue(TPelRes& Cell, TPelFlags& Cases, double& Count,
                                      double& Weight) {
    return false;
  }
  virtual bool ComputeTVEvents(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) {
    return false;
  }
  virtual bool ComputeRadioEvents(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) {
    return false;
  }
  virtual bool PressMeanValue(TPelRes& Cell, TPelFlags& Cases, double& Count, double& Weight) {
    return false;
  }
  // The cell's press indicator is a gross-impressions indicator (estimated like "est").
  virtual bool HasPressGIIndicator(const TPelRes& Cell) const { return false; }

  // Optimisation limits (media plans). The item of the cell's optimisation element (1 is the
  // limit row); -1 without one.
  virtual int LimitItem(const TPelRes& Cell) const { return -1; }
  // The text of the limit set on the cell; empty when none is set.
  virtual std::string LimitText(const TPelRes& Cell) const { return {}; }
  // The press rules that let a user set a limit on the cell (titles, indicator, prices,
  // insertions); the cell has a statistic and no base kind.
  virtual bool AcceptsLimit(const TPelRes& Cell) const { return false; }
};

// The installed hand-over; the general one until a media computation installs its own.
TPelResMedia& PelResMedia();
// Installs Media (not owned; it lives as long as the process; null restores the general one)
// and returns the previous one. Installed at start-up, read afterwards.
TPelResMedia* SetPelResMedia(TPelResMedia* Media);

}  // namespace quin
