// The registered media and the cell computation's questions to them, each medium asked in the
// order it registered.
#include "analysis/pelresmedia.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "analysis/pelres.h"
#include "base/orvstreams.h"

namespace quin {

namespace {

std::atomic<size_t> GNextMediumNumber{0};
std::atomic<size_t> GMediaGeneration{1};

std::vector<TPelMedium*>& Media() {
  static std::vector<TPelMedium*> M;
  return M;
}

// The class of each medium's elements (TPelMedium::ElemClass), in the media's order.
std::vector<const ClassInfo*>& MediaClasses() {
  static std::vector<const ClassInfo*> C;
  return C;
}

void NoteMediaClasses() {
  std::vector<const ClassInfo*>& C = MediaClasses();
  C.clear();
  for (const TPelMedium* M : Media()) C.push_back(M->ElemClass());
}

// Calls F(K, medium K) for each medium asked about Cell, in the media's order, until F returns
// True: the first kPelMediaTold media whose elements the cell has (TPelRes::MediaWithElems) and
// every later one. In a Debug build, Default(medium) of each medium not asked tells that it
// answers as the defaults do.
template <class TF, class TDefault>
void EachAsked(const TPelRes& Cell, TF F, [[maybe_unused]] TDefault Default) {
  const std::span<TPelMedium* const> M = PelMedia();
  const unsigned With = Cell.MediaWithElems();
  assert((With >> std::min(M.size(), kPelMediaTold)) == 0);
#ifndef NDEBUG
  for (size_t K = 0; K < M.size() && K < kPelMediaTold; ++K)
    if (!(With >> K & 1)) assert(Default(*M[K]));
#endif
  for (unsigned B = With; B; B &= B - 1)
    if (const auto K = static_cast<size_t>(std::countr_zero(B)); F(K, *M[K])) return;
  for (size_t K = kPelMediaTold; K < M.size(); ++K)
    if (F(K, *M[K])) return;
}

// The first answer Ask(medium) that Found takes, of the media asked about Cell in their order;
// None when Found takes none. The other media answer as the defaults do, which Found never
// takes.
template <class T, class TAsk, class TFound>
T FirstAnswer(const TPelRes& Cell, T None, TAsk Ask, TFound Found) {
  T Answer = None;
  EachAsked(
      Cell,
      [&](size_t, TPelMedium& M) {
        T A = Ask(M);
        if (!Found(A)) return false;
        Answer = std::move(A);
        return true;
      },
      [&](TPelMedium& M) { return !Found(Ask(M)); });
  return Answer;
}

// The cells of each medium, taken by that medium's table cells; a cell of two media is
// computed alone.
class TMediaTableCells final : public TPelResMediaCells {
 public:
  explicit TMediaTableCells(std::vector<std::unique_ptr<TPelResMediaCells>> Cells)
      : FCells(std::move(Cells)) {}
  bool Take(TPelRes& Cell) override {
    if (!Cell.MediaComplete()) return false;
    const std::span<TPelMedium* const> M = PelMedia();
    // The one medium involving the cell.
    const unsigned Involving = Cell.MediaInvolving();
    if (Involving & (Involving - 1)) return false;
    size_t Of = Involving ? static_cast<size_t>(std::countr_zero(Involving)) : M.size();
    for (size_t K = kPelMediaTold; K < M.size(); ++K)
      if (M[K]->InvolvesCell(Cell)) {
        if (Of != M.size()) return false;
        Of = K;
      }
    if (Of == M.size() || !FCells[Of]->Take(Cell)) return false;
    // A cell taken after the list was sorted is looked up with the others.
    const std::pair<const TPelRes*, size_t> Taken{&Cell, Of};
    if (FSorted)
      FOf.insert(std::upper_bound(FOf.begin(), FOf.end(), Taken), Taken);
    else
      FOf.push_back(Taken);
    return true;
  }
  // A cell that no medium's Take took, of media whose indicators count respondents: its
  // media elements only select its cases.
  bool TakeSelecting(TPelRes& Cell) override {
    if (!Cell.MediaComplete() && !Cell.InTotalRow() && !Cell.InTotalCol()) return false;
    const std::span<TPelMedium* const> M = PelMedia();
    const unsigned Involving = Cell.MediaInvolving();
    for (size_t K = 0; K < M.size(); ++K)
      if ((K < kPelMediaTold ? (Involving >> K & 1) != 0 : M[K]->InvolvesCell(Cell)) &&
          !FCells[K]->TakeSelecting(Cell))
        return false;
    return true;
  }
  // Every medium's selections, in the order the cell computation makes them.
  bool Selections(TPelRes& Cell, const TPelResElemList& Elems,
                  std::vector<TPelMediaSelection>& Out) override {
    for (const auto& C : FCells)
      if (!C->Selections(Cell, Elems, Out)) return false;
    return true;
  }
  // The keys of the elements met last, by the element's address: a table's cells name their
  // few header elements thousands of times over.
  const std::string* ElemKey(const TPelResElem& E) override {
    auto& [Elem, Key] = FKeyOfElem[(reinterpret_cast<uintptr_t>(&E) * 0x9E3779B97F4A7C15ull) >>
                                   (64 - kKeyOfElemBits)];
    if (Elem != &E) {
      Key = MakeElemKey(E);
      Elem = &E;
    }
    // A table's elements neither change nor move while it is calculated.
    assert(Key == MakeElemKey(E));
    return Key;
  }
  void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
               std::span<double> Counts, std::span<double> Weights) override {
    // The medium of each cell (FCells.size() for a cell not taken). The table hands its cells
    // over in the order they were taken, so each is found ahead of the one before; only when
    // one is not are the taken cells sorted and looked up.
    std::vector<size_t> Of(Cells.size(), FCells.size());
    size_t I = 0;
    for (size_t Next = FSorted ? FOf.size() : FNext; I < Cells.size(); ++I, ++Next) {
      while (Next < FOf.size() && FOf[Next].first != Cells[I]) ++Next;
      if (Next == FOf.size()) break;
      Of[I] = FOf[Next].second;
      FNext = Next + 1;
    }
    if (I < Cells.size() && !FSorted) {
      std::sort(FOf.begin(), FOf.end());
      FSorted = true;
    }
    for (; I < Cells.size(); ++I) {
      const TPelRes* Cell = Cells[I];
      auto It = std::lower_bound(FOf.begin(), FOf.end(), Cell,
                                 [](const auto& E, const TPelRes* C) { return E.first < C; });
      if (It != FOf.end() && It->first == Cell) Of[I] = It->second;
    }
    for (size_t K = 0; K < FCells.size(); ++K) {
      std::vector<TPelRes*> C;
      std::vector<const uint8_t*> Mk;
      std::vector<size_t> At;
      for (size_t I = 0; I < Cells.size(); ++I)
        if (Of[I] == K) {
          C.push_back(Cells[I]);
          Mk.push_back(Masks[I]);
          At.push_back(I);
        }
      if (C.empty()) continue;
      std::vector<double> Cn(C.size()), Wt(C.size());
      FCells[K]->Compute(C, Mk, Cn, Wt);
      for (size_t J = 0; J < At.size(); ++J) {
        Counts[At[J]] = Cn[J];
        Weights[At[J]] = Wt[J];
      }
    }
  }

 private:
  // Per medium, in the media's order.
  std::vector<std::unique_ptr<TPelResMediaCells>> FCells;
  const std::string* MakeElemKey(const TPelResElem& E);
  // The keys of ElemKey by what they are made of (TPelMedium::ElemKind).
  std::unordered_map<const void*, std::string> FKeys;
  // The elements met last with their keys, each in its place by its address.
  static constexpr int kKeyOfElemBits = 6;
  std::array<std::pair<const TPelResElem*, const std::string*>, size_t(1) << kKeyOfElemBits>
      FKeyOfElem{};
  // The medium of each element class met (the media's count for none): a table's elements are
  // of few classes.
  std::vector<std::pair<const ClassInfo*, size_t>> FOwners;
  // The medium of each taken cell, in the order taken until Compute meets a cell out of that
  // order (FSorted: sorted by cell since then); FNext, where the last cell met in order lay.
  std::vector<std::pair<const TPelRes*, size_t>> FOf;
  bool FSorted = false;
  size_t FNext = 0;
};

// The element's class and its medium's key of it, kept by what it is made of. The medium of
// an element is found once for its class (TPelMedium::ElemKind answers alike for a class).
const std::string* TMediaTableCells::MakeElemKey(const TPelResElem& E) {
  static const std::string None;
  const std::span<TPelMedium* const> Media = PelMedia();
  const void* Of = nullptr;
  const ClassInfo* Class = &E.ClassType();
  auto Owner = std::find_if(FOwners.begin(), FOwners.end(),
                            [Class](const auto& O) { return O.first == Class; });
  const bool New = Owner == FOwners.end();
  if (New) Owner = FOwners.insert(Owner, {Class, Media.size()});
  TPelMedium::TElemKind Kind = TPelMedium::TElemKind::NotOwn;
  if (New) {
    for (size_t K = 0; K < Media.size(); ++K) {
      Kind = Media[K]->ElemKind(E, Of);
      if (Kind != TPelMedium::TElemKind::NotOwn) {
        Owner->second = K;
        break;
      }
    }
  } else if (Owner->second < Media.size()) {
    Kind = Media[Owner->second]->ElemKind(E, Of);
  }
  if (Kind == TPelMedium::TElemKind::NotOwn) return &None;
  if (Kind == TPelMedium::TElemKind::Untold) return nullptr;
  if (auto It = FKeys.find(Of); It != FKeys.end()) return &It->second;
  std::string Own = "m:";
  Own += E.ClassName();
  Own += '{';
  Media[Owner->second]->WriteElemKey(E, Own);
  Own += '}';
  return &FKeys.emplace(Of, std::move(Own)).first->second;
}

}  // namespace

TPelMedium::TPelMedium() : FNumber(GNextMediumNumber++) {}

std::span<TPelMedium* const> PelMedia() { return Media(); }

void RegisterPelMedium(TPelMedium& Medium) {
  std::vector<TPelMedium*>& M = Media();
  if (std::find(M.begin(), M.end(), &Medium) == M.end()) {
    M.push_back(&Medium);
    NoteMediaClasses();
    ++GMediaGeneration;
  }
}

std::vector<TPelMedium*> SetPelMedia(std::vector<TPelMedium*> Media) {
  std::swap(Media, quin::Media());
  NoteMediaClasses();
  ++GMediaGeneration;
  return Media;
}

size_t PelMediaGeneration() { return GMediaGeneration.load(std::memory_order_relaxed); }

bool PelMediaInvolve(const TPelRes& Cell) {
  if (Cell.MediaInvolving() != 0) return true;
  const std::span<TPelMedium* const> M = PelMedia();
  for (size_t K = kPelMediaTold; K < M.size(); ++K)
    if (M[K]->InvolvesCell(Cell)) return true;
  return false;
}

uint8_t PelMediaAskWithElems(const TPelRes& Cell) {
  const std::vector<const ClassInfo*>& C = MediaClasses();
  unsigned With = 0;
  for (size_t K = 0; K < C.size() && K < kPelMediaTold; ++K)
    if (!C[K] || Cell.FindElem(*C[K])) With |= 1u << K;
  return static_cast<uint8_t>(With);
}

uint8_t PelMediaAskInvolving(const TPelRes& Cell) {
  unsigned Involving = 0;
  // A medium without elements of the cell does not involve it.
  EachAsked(
      Cell,
      [&](size_t K, const TPelMedium& M) {
        if (K >= kPelMediaTold) return true;
        if (M.InvolvesCell(Cell)) Involving |= 1u << K;
        return false;
      },
      [&](const TPelMedium& M) { return !M.InvolvesCell(Cell); });
  return static_cast<uint8_t>(Involving);
}

const TGimStatIndicator* PelMediaIndicator(const TPelRes& Cell) {
  return FirstAnswer(
      Cell, static_cast<const TGimStatIndicator*>(nullptr),
      [&](const TPelMedium& M) { return M.CellIndicator(Cell); },
      [](const TGimStatIndicator* I) { return I != nullptr; });
}

bool PelMediaComplete(const TPelRes& Cell) { return Cell.MediaComplete(); }

bool PelMediaAskComplete(const TPelRes& Cell) {
  const bool Incomplete = FirstAnswer(
      Cell, false, [&](const TPelMedium& M) { return !M.CellComplete(Cell); },
      [](bool B) { return B; });
  return !Incomplete;
}

bool PelMediaDirectValue(TPelRes& Cell) {
  return FirstAnswer(
      Cell, false, [&](TPelMedium& M) { return M.DirectValue(Cell); }, [](bool B) { return B; });
}

int PelMediaLayerVariant(const TPelRes& Cell) {
  return FirstAnswer(
      Cell, -1, [&](const TPelMedium& M) { return M.LayerVariant(Cell); },
      [](int V) { return V != -1; });
}

void PelMediaSelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Cases,
                         double& Count, double& Weight) {
  for (TPelMedium* M : PelMedia()) M->SelectCases(Cell, Elems, Cases, Count, Weight);
}

void PelMediaPrepareCell(TPelResManager& Manager, TPelRes& Cell) {
  for (TPelMedium* M : PelMedia()) M->PrepareCell(Manager, Cell);
}

bool PelMediaEstimatesLikeEst(const TPelRes& Cell) {
  return FirstAnswer(
      Cell, false, [&](const TPelMedium& M) { return M.EstimatesLikeEst(Cell); },
      [](bool B) { return B; });
}

int PelMediaLimitItem(const TPelRes& Cell) {
  return FirstAnswer(
      Cell, -1, [&](const TPelMedium& M) { return M.LimitItem(Cell); },
      [](int I) { return I >= 0; });
}

std::string PelMediaLimitText(const TPelRes& Cell) {
  return FirstAnswer(
      Cell, std::string(), [&](const TPelMedium& M) { return M.LimitText(Cell); },
      [](const std::string& T) { return !T.empty(); });
}

bool PelMediaAcceptsLimit(const TPelRes& Cell) {
  for (const TPelMedium* M : PelMedia())
    if (M->AcceptsLimit(Cell)) return true;
  return false;
}

std::unique_ptr<TPelResMediaCells> PelMediaTableCells(TPelResManager& Manager) {
  if (PelMedia().empty()) return nullptr;
  std::vector<std::unique_ptr<TPelResMediaCells>> Cells;
  for (TPelMedium* M : PelMedia()) {
    Cells.push_back(M->TableCells(Manager));
    if (!Cells.back()) return nullptr;
  }
  return std::make_unique<TMediaTableCells>(std::move(Cells));
}

void TPelMedium::WriteElemKey(const TPelResElem& E, std::string& Key) const {
  TMemoryStream Block;
  int Indent = 0;
  E.WriteBlock(Block, Indent);
  Key += Block.DataString();
}

}  // namespace quin
