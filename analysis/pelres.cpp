// The table cell: its elements, the questions the table asks of it, the axis steps that decide
// which element narrows which base, and the formulas of the statistic kinds over the cell's
// sums.
#include "analysis/pelres.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "analysis/pelparstats.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "analysis/pelresmedia.h"
#include "analysis/pelsurvey.h"
#include "surveykit/gimaxes.h"
#include "surveykit/gimquestions.h"
#include "surveykit/gimresponses.h"
#include "surveykit/gimstat.h"
#include "surveykit/gimweights.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelRes, TPelResCell)

namespace {

bool IsKind(const TGimStat* S, const ClassInfo& C) { return S && S->ClassType().InheritsFrom(C); }

// The kinds of element whose classes tell a cell something (TPelRes::NoteElem, TakeElem). Each
// derives from the element class directly: an element class's ancestor at their depth, found in
// one walk up the classes, is its kind.
struct TTellingKinds {
  const ClassInfo* Stat = &TPelResStat::StaticClass();
  const ClassInfo* Base = &TPelResBase::StaticClass();
  const ClassInfo* Margins = &TPelResMargins::StaticClass();
  int Depth = Stat->Depth;
};

const TTellingKinds& TellingKinds() {
  static const TTellingKinds K;
  assert(K.Base->Depth == K.Depth && K.Margins->Depth == K.Depth);
  return K;
}

// The ancestor of Class at the kinds' depth (Class itself when it lies above), as
// ClassInfo::InheritsFrom walks to it.
const ClassInfo* KindOf(const ClassInfo& Class, const TTellingKinds& K = TellingKinds()) {
  const ClassInfo* C = &Class;
  for (int D = Class.Depth; D > K.Depth; --D) C = C->Parent;
  return C;
}

bool Tells(const ClassInfo* Kind, const TTellingKinds& K) {
  return Kind == K.Stat || Kind == K.Base || Kind == K.Margins;
}

}  // namespace

double PelVariance(double S, double Q, double W) {
  const double V = (Q - S * S / W) / (W - 1);
  return V < 0 ? 0 : V;
}

TPelRes::TPelRes(TPelSurvey* ASurvey, const TGimWeight* AWeight, TPelDataBasedOn* ABasedOn)
    : BasedOn(ABasedOn),
      Weight(AWeight),
      Value(GimValueNoData),
      Variance(GimValueNoData),
      Survey(ASurvey) {}

TPelRes::TPelRes(const TPelRes& Source)
    : TPelResCell(Source),
      RowElems(Source.RowElems),
      ColElems(Source.ColElems),
      LayerElems(Source.LayerElems),
      BasedOn(Source.BasedOn),
      Weight(Source.Weight),
      Stat(Source.Stat),
      BaseKind(Source.BaseKind),
      NoData(Source.NoData),
      Empty(Source.Empty),
      NotDefined(Source.NotDefined),
      Manager(Source.Manager),
      Value(Source.Value),
      Variance(Source.Variance),
      BaseA(Source.BaseA),
      BaseW(Source.BaseW),
      LayerW(Source.LayerW),
      ColBaseW(Source.ColBaseW),
      RowBaseW(Source.RowBaseW),
      CellW(Source.CellW),
      LayerA(Source.LayerA),
      ColBaseA(Source.ColBaseA),
      RowBaseA(Source.RowBaseA),
      CellA(Source.CellA),
      BaseDiff(Source.BaseDiff),
      SigMark(Source.SigMark),
      Survey(Source.Survey) {
  // The non-owning lists hold the copies of the source's elements, in the source's order.
  auto Map = [&](const TPelResElem* E) -> TPelResElem* {
    const TPelResElemList* Lists[] = {&Source.RowElems, &Source.ColElems, &Source.LayerElems};
    const TPelResElemList* Copies[] = {&RowElems, &ColElems, &LayerElems};
    for (int L = 0; L < 3; ++L)
      if (int I = Lists[L]->IndexOf(E); I >= 0) return Copies[L]->GetItem(I);
    return nullptr;
  };
  for (int I = 0; I < Source.AllElems.Count(); ++I)
    if (TPelResElem* E = Map(Source.AllElems.GetItem(I))) AddToAllElems(E);
  for (TPelResElemList* L : {&RowElems, &ColElems, &LayerElems})
    for (int I = 0; I < L->Count(); ++I)
      if (TPelResElem* E = TPelResElem::ResolveRef(L->GetItem(I)))
        NoteElem(KindOf(E->ClassType()), E, *L);
  // The first statistic element in the order of all elements, as in the source.
  FStatElem = AllElems.FindByClass(TPelResStat::StaticClass());
  if (Source.OwnsStat && Source.Stat) {
    Stat = CopyOf(*Source.Stat).release();
    OwnsStat = true;
  }
}

TPelRes::~TPelRes() {
  if (OwnsStat) delete Stat;
}

TMerRecset* TPelRes::GetBasedOnRecset() const { return BasedOn ? BasedOn->Recset : nullptr; }

bool TPelRes::HasStatElem() const { return FStatElem != nullptr; }

TPelParStats* TPelRes::StatsPar() const {
  return FStatElem ? As<TPelParStats>(FStatElem->GetPar()) : nullptr;
}

bool TPelRes::ExcludesSysMis() const {
  const TPelParStats* P = StatsPar();
  return P && P->ExcludeSysMis;
}

void TPelRes::SetNotComputable() {
  NotDefined = true;
  Value = GimValueNotDefined;
}

void TPelRes::SetOwnedStat(std::unique_ptr<TGimStat> AStat) {
  if (OwnsStat) delete Stat;
  Stat = AStat.release();
  OwnsStat = Stat != nullptr;
  // The media's answers start again.
  FMediaStarted = false;
}

void TPelRes::NoteElem(const ClassInfo* Kind, TPelResElem* Resolved, const TPelResElemList& Own) {
  const TTellingKinds& K = TellingKinds();
  if (!FStatElem && Kind == K.Stat) FStatElem = Resolved;
  if (Kind == K.Margins) {
    FInTotalRow = FInTotalRow || &Own == &RowElems;
    FInTotalCol = FInTotalCol || &Own == &ColElems;
  }
}

const ClassInfo* TPelRes::AddToAllElems(TPelResElem* Item) {
  // Room for the class first: once the item is in the list, noting its class cannot fail.
  if (FElemClasses.size() == FElemClasses.capacity())
    FElemClasses.reserve(2 * FElemClasses.capacity());
  AllElems.Add(Item);
  return NoteClass(Item);
}

const ClassInfo* TPelRes::NoteClass(TPelResElem* Item) {
  // As the list's questions by class resolve an item: a reference stands for its target.
  const ClassInfo& C = Item->ClassType();
  TPelResElem* E = Item;
  if (C.InheritsFrom(TPelResElemRef::StaticClass())) E = static_cast<TPelResElemRef*>(Item)->Target;
  FElemClasses.push_back({E ? &E->ClassType() : nullptr, E});
  return FElemClasses[FElemClasses.size() - 1].Class;
}

TPelResElem* TPelRes::FindElemElsewhere(const ClassInfo& Class, size_t Place) const {
  // A class's answer lies at its place or at the next one: two classes of one place both stay.
  assert(Place == FoundPlace(Class) && FFoundClass[Place] != &Class);
  const size_t Next = (Place + 1) & (kFoundElems - 1);
  if (FFoundClass[Next] == &Class) {
    const uint8_t At = FFoundAt[Next];
    return At == kFoundNone ? nullptr : FElemClasses[At].Elem;
  }
  size_t At = 0;
  while (At < FElemClasses.size() &&
         !(FElemClasses[At].Class && FElemClasses[At].Class->InheritsFrom(Class)))
    ++At;
  const bool Found = At < FElemClasses.size();
  // An answer beyond what an index holds is not kept.
  if (At < kFoundNone || !Found) {
    // The next place when the class's own is taken and it is free, else its own.
    const size_t Into = FFoundClass[Place] && !FFoundClass[Next] ? Next : Place;
    FFoundClass[Into] = &Class;
    FFoundAt[Into] = Found ? static_cast<uint8_t>(At) : kFoundNone;
    FFoundAny = true;
  }
  return Found ? FElemClasses[At].Elem : nullptr;
}

int TPelRes::CountElems(const ClassInfo& Class) const {
  int N = 0;
  for (const TElemOfClass& X : FElemClasses) N += X.Class && X.Class->InheritsFrom(Class);
  return N;
}

void TPelRes::AddElem(TPelResElem* E, TPelResElemList& Own) {
  E->SetRes(this);
  ForgetFound();
  const ClassInfo* Class = AddToAllElems(E);
  Own.Add(E);
  // The element resolved, and its class, as they were noted.
  if (Class) TakeElem(KindOf(*Class), FElemClasses[FElemClasses.size() - 1].Elem, Own);
}

void TPelRes::TakeElem(const ClassInfo* Kind, TPelResElem* T, const TPelResElemList& Own) {
  NoteElem(Kind, T, Own);
  const TTellingKinds& K = TellingKinds();
  if (Kind == K.Base) BaseKind = static_cast<TPelResBase*>(T)->Kind;
  if (Kind == K.Stat) {
    const auto* S = static_cast<TPelResStat*>(T);
    if (OwnsStat) delete Stat;
    OwnsStat = false;
    Stat = S->Stat;
  }
}

void TPelRes::AddRowElem(std::unique_ptr<TPelResElem> Ref) {
  if (Ref) AddElem(Ref.release(), RowElems);
}

void TPelRes::AddColElem(std::unique_ptr<TPelResElem> Ref) {
  if (Ref) AddElem(Ref.release(), ColElems);
}

void TPelRes::AddLayerElem(std::unique_ptr<TPelResElem> Ref) {
  if (Ref) AddElem(Ref.release(), LayerElems);
}

void TPelRes::ReleaseRefs(std::vector<std::unique_ptr<TPelResElemRef>>& Spare) {
  FStatElem = nullptr;
  FInTotalRow = FInTotalCol = false;
  ForgetFound();
  FElemClasses.clear();
  // The list of all elements, the longest, keeps its room for the cell built next in its place.
  AllElems.ClearKeepingRoom();
  TPelResElemList* Owning[] = {&RowElems, &ColElems, &LayerElems};
  size_t Needed = Spare.size();
  for (const TPelResElemList* L : Owning) Needed += static_cast<size_t>(L->Count());
  if (Needed > Spare.capacity()) Spare.reserve(std::max(Needed, 2 * Spare.capacity()));
  // Nothing below can fail: each item goes to Spare or is freed, then the lists let go.
  for (TPelResElemList* L : Owning) {
    for (int I = 0; I < L->Count(); ++I) {
      TPelResElem* E = L->GetItem(I);
      if (E && typeid(*E) == typeid(TPelResElemRef))
        Spare.emplace_back(static_cast<TPelResElemRef*>(E));
      else
        delete E;
    }
    L->OwnsObjects = false;
    L->Clear();
    L->OwnsObjects = true;
  }
}

bool TPelRes::Renew(TPelSurvey* ASurvey, const TGimWeight* AWeight, TPelDataBasedOn* ABasedOn,
                    std::span<TPelResElem* const> Cols, std::span<TPelResElem* const> Rows,
                    std::span<TPelResElem* const> Layers) {
  // The lists as AddColElem, AddRowElem and AddLayerElem fill them, each item a plain
  // reference: all elements in that order. The items are read as they lie (the lists' checked and
  // typed reads would cost more than the rest of the renewal).
  const std::span<TObject* const> AllItems = AllElems.Raw();
  const std::span<TObject* const> Owning[] = {ColElems.Raw(), RowElems.Raw(), LayerElems.Raw()};
  const std::span<TPelResElem* const> Targets[] = {Cols, Rows, Layers};
  size_t All = 0;
  for (int L = 0; L < 3; ++L) {
    const std::span<TObject* const> Own = Owning[L];
    if (Own.size() != Targets[L].size() || Own.size() > AllItems.size() - All ||
        !std::equal(Own.begin(), Own.end(), AllItems.begin() + static_cast<ptrdiff_t>(All)))
      return false;
    All += Own.size();
    for (TPelResElem* T : Targets[L])
      if (!T) return false;
  }
  // The notes of the elements' classes, one for each of all elements, are written over.
  if (All != AllItems.size() || FElemClasses.size() != All) return false;
  for (const TObject* Item : AllItems)
    if (!Item || typeid(*Item) != typeid(TPelResElemRef)) return false;
  // A new cell's fields, then each reference as AddElem adds it.
  Survey = ASurvey;
  Weight = AWeight;
  BasedOn = ABasedOn;
  if (OwnsStat) delete Stat;
  Stat = nullptr;
  OwnsStat = false;
  BaseKind = 0;
  FInTotalRow = FInTotalCol = false;
  FStatElem = nullptr;
  FBaseExcluded = false;
  FSummaryElem = nullptr;
  FNotDefinedIfNoValue = true;
  ClearResults(nullptr);
  // The last text made, forgotten (its room kept).
  FValueText.Stat = nullptr;
  FValueText.Class = nullptr;
  FValueText.Indicator = nullptr;
  FValueText.Decimals = 0;
  FValueText.Value = 0;
  FValueText.DecimalSeparator = FValueText.ThousandSeparator = 0;
  FValueText.Text.clear();
  // Each item's note is written over with its new target, as NoteClass notes a reference.
  // FindElem's answers are places among the notes: they hold while every renewed element has
  // the class of the one before it in its place (a layer change).
  bool KeepFound = FFoundAny;
  FMediaStarted = false;
  const TPelResElemList* Lists[] = {&ColElems, &RowElems, &LayerElems};
  const TTellingKinds& K = TellingKinds();
  TElemOfClass* X = FElemClasses.begin();
  TObject* const* Item = AllItems.data();
  for (int L = 0; L < 3; ++L)
    for (TPelResElem* T : Targets[L]) {
      auto* Ref = static_cast<TPelResElemRef*>(*Item++);
      Ref->Retarget(T);
      // The reference hands the cell to its target.
      T->SetRes(this);
      const ClassInfo& Class = T->ClassType();
      KeepFound = KeepFound && X->Class == &Class;
      *X++ = {&Class, T};
      // Only the kinds that tell the cell something are taken.
      if (const ClassInfo* Kind = KindOf(Class, K); Tells(Kind, K)) TakeElem(Kind, T, *Lists[L]);
    }
  if (!KeepFound) ForgetFound();
  return true;
}

bool TPelRes::ShowsTotalBase() const {
  return (InTotalRow() && (!Stat || Stat->DependsOnAxis(1))) ||
         (InTotalCol() && (!Stat || Stat->DependsOnAxis(0)));
}

bool TPelRes::IsBaseCell() const { return !Stat || BaseKind != 0 || ShowsTotalBase(); }

bool TPelRes::UsesOtherRecset() const {
  TMerRecset* R = GetBasedOnRecset();
  for (int I = 0; I < AllElems.Count(); ++I)
    if (AllElems.GetItem(I)->UsesOtherRecset(R)) return true;
  return false;
}

void TPelRes::UseMeanForNumericResponse() {
  const bool Col = IsKind(Stat, TGimStatPctCol::StaticClass());
  const bool Row = IsKind(Stat, TGimStatPctRow::StaticClass());
  if (!Col && !Row) return;
  const TPelResElemList& L = Col ? RowElems : ColElems;
  for (int I = L.Count() - 1; I >= 0; --I) {
    TPelResElem* E = L.GetElem(I);
    if (!E->GetPar() || !E->GetPar()->FiltersCases()) continue;
    const auto* V = As<TPelResVarVal>(E);
    if (V && V->AsksMeans()) {
      if (Col)
        SetOwnedStat(std::make_unique<TGimStatMeanCol>());
      else
        SetOwnedStat(std::make_unique<TGimStatMeanRow>());
    }
    return;
  }
}

void TPelRes::MediaStay() const {
  if (const size_t Now = PelMediaGeneration(); FMediaOf != Now) {
    FMediaOf = Now;
    FMediaWith = PelMediaAskWithElems(*this);
    FMediaStarted = false;
  }
  if (FMediaStarted) {
    // The statistic changes only with the elements or SetOwnedStat, which start again.
    assert(FStatIsMedia == (As<TGimStatMedia>(Stat) != nullptr));
    return;
  }
  FMediaStarted = true;
  FStatIsMedia = As<TGimStatMedia>(Stat) != nullptr;
  FMediaIndKnown = FMediaCompleteKnown = FMediaInvolvingKnown = false;
}

void TPelRes::AttachMediaInd() const {
  MediaStay();
  if (!FStatIsMedia) return;
  if (!FMediaIndKnown) {
    FMediaInd = PelMediaIndicator(*this);
    FMediaIndKnown = true;
  }
  assert(FMediaInd == PelMediaIndicator(*this));
  static_cast<TGimStatMedia*>(Stat)->Indicator = FMediaInd;
}

bool TPelRes::MediaComplete() const {
  // A medium's answer reads the statistic's indicator: the cell's own.
  AttachMediaInd();
  if (!FMediaCompleteKnown) {
    FMediaComplete = PelMediaAskComplete(*this);
    FMediaCompleteKnown = true;
  }
  assert(FMediaComplete == PelMediaAskComplete(*this));
  return FMediaComplete;
}

uint8_t TPelRes::MediaWithElems() const {
  MediaStay();
  assert(FMediaWith == PelMediaAskWithElems(*this));
  return FMediaWith;
}

uint8_t TPelRes::MediaInvolving() const {
  MediaStay();
  if (!FMediaInvolvingKnown) {
    FMediaInvolving = PelMediaAskInvolving(*this);
    FMediaInvolvingKnown = true;
  }
  assert(FMediaInvolving == PelMediaAskInvolving(*this));
  return FMediaInvolving;
}

bool TPelRes::TryDirectValue() {
  // The statistic is shared by the cells of every table: PelMediaComplete binds it to this
  // cell's indicator (MediaComplete) before it tells whether the cell's media elements are
  // complete, and the direct value reads it so bound.
  const bool Complete = PelMediaComplete(*this);
  assert(!FStatIsMedia || static_cast<const TGimStatMedia*>(Stat)->Indicator == FMediaInd);
  if (!Complete && !InTotalRow() && !InTotalCol()) return true;
  return PelMediaDirectValue(*this);
}

// ---- Axis steps

void TPelRes::AxisStep(TAxisOps& Ops, const TPelResElemList& AxisElems,
                       const TPelResElemList& OtherElems, bool AlongAxis, int OwnBase,
                       bool MediaKinds) {
  const int N = AxisElems.Count();
  if (N == 0) return;
  const int OtherBase = 1 - OwnBase;
  // The items are read as they lie (a cell's lists hold elements and references only; the
  // list's checked and typed reads cost more than the steps themselves).
  auto At = [](const TPelResElemList& L, int I) {
    TObject* Item = L.Raw()[static_cast<size_t>(I)];
    assert(!Item || Item->Is<TPelResElem>());
    return static_cast<TPelResElem*>(Item);
  };
  // The elements so far, kept only for Ops that reads them; the others are handed an empty
  // list, made once.
  static const TPelResElemList NoneSoFar(false);
  const bool ReadsSoFar = Ops.ReadsSoFar();
  if (!AlongAxis && !ReadsSoFar) {
    // Each element narrows the axis's own base.
    Ops.ApplyEach(OwnBase, AxisElems.Raw(), NoneSoFar);
    if (MediaKinds) RunMediaSelections(Ops, AxisElems, OwnBase);
    return;
  }
  std::optional<TPelResElemList> Kept;
  if (ReadsSoFar) {
    Kept.emplace(false);
    Kept->SetCapacity(AllElems.Count());
  }
  TPelResElemList* Track = Kept ? &*Kept : nullptr;
  const TPelResElemList& SoFar = Track ? *Track : NoneSoFar;
  if (!AlongAxis) {
    for (int I = 0; Track && I < LayerElems.Count(); ++I) Track->Add(At(LayerElems, I));
    for (int I = 0; I < N; ++I) {
      TPelResElem* E = At(AxisElems, I);
      if (Track) Track->Add(E);
      Ops.Apply(OwnBase, E, SoFar);
    }
  } else {
    for (int I = 0; Track && I < AllElems.Count(); ++I) Track->Add(At(AllElems, I));
    const bool Share = IsKind(Stat, TGimStatShare::StaticClass());
    const bool Summary = Stat && Stat->IsSummary();
    for (int I = N - 1; I >= 0; --I) {
      TPelResElem* Ref = At(AxisElems, I);
      TPelResElem* E = TPelResElem::ResolveRef(Ref);
      if (Summary && As<TPelResVarVal>(E)) {
        TPelResVarVal* V = TPelResVarVal::AsNumericResponse(E);
        FNotDefinedIfNoValue = V == nullptr;
        if (V && V->Axis && V->Question && V->Question->Axes && V->Question->Axes->Count() > 0 &&
            V->Axis != V->Question->Axes->GetItem(V->Question->Axes->Count() - 1)) {
          V = nullptr;
          FNotDefinedIfNoValue = true;
        }
        if (V && (!V->Response || !V->Response->GetBaseResponse() ||
                  (As<TPelResVarValCode>(V) && !static_cast<TPelResVarValCode*>(V)->IsValueItem))) {
          V = nullptr;
          FNotDefinedIfNoValue = false;
        }
        FSummaryElem = V;
      }
      if (!E->GetPar() || !E->GetPar()->FiltersCases()) {
        if (Track) Track->Remove(Ref);
        continue;
      }
      if (!Share) Ops.Apply(OwnBase, Ref, SoFar);
      if (Track) Track->Remove(Ref);
      for (int J = I - 1; J >= 0; --J) {
        TPelResElem* Outer = At(AxisElems, J);
        if (Share) Ops.Apply(OwnBase, Outer, SoFar);
        Ops.Apply(OtherBase, Outer, SoFar);
        if (Track) Track->Remove(Outer);
      }
      break;
    }
    if (Share) {
      int Last = -1;
      for (int J = OtherElems.Count() - 1; J >= 0 && Last < 0; --J) {
        const TPelResElem* E = TPelResElem::ResolveRef(At(OtherElems, J));
        if (E->GetPar() && E->GetPar()->FiltersCases()) Last = J;
      }
      for (int J = Last - 1; J >= 0; --J) {
        Ops.Apply(OwnBase, At(OtherElems, J), SoFar);
        if (Track) Track->Remove(At(OtherElems, J));
      }
    }
  }
  if (MediaKinds) RunMediaSelections(Ops, AxisElems, OwnBase);
}

void TPelRes::RunMediaSelections(TAxisOps& Ops, const TPelResElemList& AxisElems, int OwnBase) {
  // The axis's and the layer's elements, in the order of all elements (only the cells of these
  // kinds ask for the list: a cell keeps none).
  TPelResElemList AxisLayerElems(false);
  AxisLayerElems.SetCapacity(AllElems.Count());
  for (TObject* Item : AllElems.Raw())
    if (AxisElems.IndexOf(Item) >= 0 || LayerElems.IndexOf(Item) >= 0) AxisLayerElems.Add(Item);
  Ops.MediaSelect(OwnBase, AxisLayerElems);
}

TPelRes::TAxisKinds TPelRes::AxisKindsOf(const TGimStat* Stat) {
  TAxisKinds K;
  const bool Index = IsKind(Stat, TGimStatIndex::StaticClass());
  K.Along[0] = !Stat || Stat->DependsOnAxis(1);
  K.Along[1] = !Stat || Stat->DependsOnAxis(0);
  K.MediaKinds[0] = Index || IsKind(Stat, TGimStatPctRow::StaticClass()) ||
                    IsKind(Stat, TGimStatMediaIndRow::StaticClass());
  K.MediaKinds[1] = Index || IsKind(Stat, TGimStatPctCol::StaticClass()) ||
                    IsKind(Stat, TGimStatMediaIndCol::StaticClass());
  return K;
}

void TPelRes::RunAxisSteps(TAxisOps& Ops) { RunAxisSteps(Ops, AxisKindsOf(Stat)); }

void TPelRes::RunAxisSteps(TAxisOps& Ops, const TAxisKinds& Kinds) {
  assert(Kinds == AxisKindsOf(Stat));
  FSummaryElem = nullptr;
  FNotDefinedIfNoValue = true;
  AxisStep(Ops, RowElems, ColElems, Kinds.Along[0], 0, Kinds.MediaKinds[0]);
  AxisStep(Ops, ColElems, RowElems, Kinds.Along[1], 1, Kinds.MediaKinds[1]);
}

// ---- Calculation

void TPelRes::ClearResults(TPelResManager* AManager) {
  Manager = AManager;
  NoData = NotDefined = Empty = false;
  BaseA = BaseW = 0;
  // A recalculation starts from clean flags: an earlier difference of bases or mark says
  // nothing about the new value.
  BaseDiff = false;
  SigMark = 0;
  Value = Variance = GimValueNoData;
  LayerW = ColBaseW = RowBaseW = CellW = LayerA = ColBaseA = RowBaseA = CellA = 0;
}

bool TPelRes::BeginCalculation(TPelResManager* AManager) {
  return BeginCalculation(AManager, HasEnoughWaves());
}

bool TPelRes::BeginCalculation(TPelResManager* AManager, bool EnoughWaves) {
  assert(EnoughWaves == HasEnoughWaves());
  ClearResults(AManager);
  AttachMediaInd();
  BindElems();
  if (!EnoughWaves) {
    NotDefined = true;
    Value = GimValueNotDefined;
    return false;
  }
  return true;
}

bool TPelRes::HasEnoughWaves() const {
  for (TObject* Item : AllElems.Raw())
    if (!static_cast<TPelResElem*>(Item)->HasEnoughWaves()) return false;
  return true;
}

void TPelRes::BindElems() {
  for (TObject* Item : AllElems.Raw()) static_cast<TPelResElem*>(Item)->SetRes(this);
}

void TPelRes::Calculate(TPelResManager* AManager) {
  if (!BeginCalculation(AManager)) return;
  if (!PrepareMasks()) CalculateFromMasks();
  FinalValue();
}

TPelFormula TPelRes::Formula() const {
  // Read late for media cells, after other cells have bound the shared statistic.
  AttachMediaInd();
  TPelFormula F;
  F.BaseKind = BaseKind;
  F.TotalRow = InTotalRow();
  F.TotalCol = InTotalCol();
  F.Population = Weight ? Weight->Population : 0;
  if (!Stat) return F;
  F.Summary = Stat->IsSummary();
  F.DependsOnRows = Stat->DependsOnAxis(0);
  F.DependsOnCols = Stat->DependsOnAxis(1);
  using K = TPelFormula;
  if (F.Summary) {
    F.Kind = IsKind(Stat, TGimStatMean::StaticClass())       ? K::Mean
             : IsKind(Stat, TGimStatVariance::StaticClass()) ? K::Variance
             : IsKind(Stat, TGimStatStdDev::StaticClass())   ? K::StdDev
             : IsKind(Stat, TGimStatSum::StaticClass())      ? K::Sum
                                                             : K::Share;
  } else {
    F.Kind = IsKind(Stat, TGimStatCntW::StaticClass())    ? K::CntW
             : IsKind(Stat, TGimStatCntA::StaticClass())  ? K::CntA
             : IsKind(Stat, TGimStatEst::StaticClass())   ? K::Est
             : IsKind(Stat, TGimStatIndex::StaticClass()) ? K::Index
             : IsKind(Stat, TGimStatPctRow::StaticClass()) ||
                     IsKind(Stat, TGimStatMediaIndRow::StaticClass())
                 ? K::PctRow
             : IsKind(Stat, TGimStatPctCol::StaticClass()) ||
                     IsKind(Stat, TGimStatMediaIndCol::StaticClass())
                 ? K::PctCol
                 : K::PctLayer;
  }
  return F;
}

void TPelRes::ComputeFromSums(const TPelCellSums& Sums, double Count, double Weight, bool HasValues,
                              bool ValuesNotDefinedIfNone) {
  ComputeFromSums(Formula(), Sums, Count, Weight, HasValues, ValuesNotDefinedIfNone);
}

void TPelRes::ComputeFromSums(const TPelFormula& F, const TPelCellSums& Sums, double Count,
                              double Weight, bool HasValues, bool ValuesNotDefinedIfNone) {
  using K = TPelFormula;
  RowBaseA = static_cast<double>(Sums.RowBaseA);
  RowBaseW = Sums.RowBaseW;
  ColBaseA = static_cast<double>(Sums.ColBaseA);
  ColBaseW = Sums.ColBaseW;
  const bool RowExcluded = Sums.RowBaseAllA > Sums.RowBaseA;
  const bool ColExcluded = Sums.ColBaseAllA > Sums.ColBaseA;
  const bool TotalRow = F.TotalRow, TotalCol = F.TotalCol;
  if (F.Kind == K::NoStat) {
    if (F.BaseKind == 0 && !TotalRow && !TotalCol) {
      Value = GimValueNotDefined;
      NotDefined = true;
    } else if (TotalRow) {
      BaseA = ColBaseA;
      BaseW = ColBaseW;
    } else if (TotalCol) {
      BaseA = RowBaseA;
      BaseW = RowBaseW;
    }
    return;
  }
  const TPelResManager* M = Manager;
  const double LCount = M && M->R >= 0 ? M->LayerCount[M->R] : 0;
  const double LSum = M && M->R >= 0 ? M->LayerSum[M->R] : 0;
  auto Ratio = [&](double Num) {
    if (BaseW >= kMinBase)
      Value = Num / BaseW;
    else
      NoData = true;
  };
  auto LayerMissing = [&] {
    Count += static_cast<double>(Sums.LayerMissA);
    Weight += Sums.LayerMissW;
    BaseDiff = BaseDiff || Sums.LayerMissA > 0 || Count > 0 || Weight > 0;
    BaseA = LCount - Count;
    BaseW = LSum - Weight;
    LayerW = BaseW;
  };
  if (!F.Summary) {
    CellW = Sums.CellW;
    CellA = static_cast<double>(Sums.CellA);
    switch (F.Kind) {
      case K::CntW:
        LayerW = Sums.LayerKeptW;
        Value = CellW;
        BaseA = BaseW = GimValueEmpty;
        break;
      case K::CntA:
        LayerA = static_cast<double>(Sums.LayerKeptA);
        Value = CellA;
        BaseA = BaseW = GimValueEmpty;
        break;
      case K::Est:
        BaseDiff = BaseDiff || Sums.BaseExcluded;
        BaseA = static_cast<double>(Sums.EstA) - Count;
        BaseW = Sums.EstW - Weight;
        BaseDiff = BaseDiff || Count > 0 || Weight > 0;
        LayerW = BaseW;
        if (BaseW >= kMinBase)
          Value = CellW / BaseW * F.Population;
        else
          NoData = true;
        break;
      case K::Index: {
        const double C = ColBaseW - Weight, R = RowBaseW - Weight, P = C * R;
        if (C < kMinBase || R < kMinBase || P < kMinBase) {
          NoData = true;
        } else {
          LayerMissing();
          if (TotalRow) {
            BaseA = ColBaseA;
            BaseW = ColBaseW;
          } else if (TotalCol) {
            BaseA = RowBaseA;
            BaseW = RowBaseW;
          } else {
            Value = BaseW * CellW * 100 / P;
          }
        }
        break;
      }
      case K::PctRow:
      case K::PctCol: {
        const bool Row = F.Kind == K::PctRow;
        LayerW = Sums.LayerKeptW;
        BaseDiff = BaseDiff || Count > 0 || Weight > 0 || (Row ? RowExcluded : ColExcluded);
        BaseA = (Row ? RowBaseA : ColBaseA) - Count;
        BaseW = (Row ? RowBaseW : ColBaseW) - Weight;
        Ratio(CellW);
        break;
      }
      default:
        // Layer percentages and layer indicators.
        LayerMissing();
        Ratio(CellW);
    }
    return;
  }
  const bool RowKind = F.DependsOnRows;
  if (HasValues) {
    if (NotDefined) return;
    BaseDiff = BaseDiff || (RowKind ? RowExcluded : ColExcluded) ||
               Sums.PresentA < (RowKind ? Sums.RowBaseA : Sums.ColBaseA);
    double& OwnA = RowKind ? RowBaseA : ColBaseA;
    double& OwnW = RowKind ? RowBaseW : ColBaseW;
    OwnA = static_cast<double>(Sums.PresentA);
    OwnW = Sums.PresentW;
    const bool Mean = F.Kind == K::Mean;
    if (OwnW < (Mean ? kMinBase : 1 + kMinBase)) {
      NoData = true;
      return;
    }
    BaseA = OwnA;
    BaseW = OwnW;
    if (BaseW >= 1 + kMinBase) Variance = PelVariance(Sums.S, Sums.Q, BaseW);
    if (Mean)
      Value = Sums.S / BaseW;
    else if (F.Kind == K::Variance)
      Value = Variance;
    else if (F.Kind == K::StdDev)
      Value = std::sqrt(Variance);
    else if (F.Kind == K::Sum)
      Value = Sums.S;
    else if (Sums.T >= kMinBase)
      Value = Sums.S / Sums.T;
    else
      NoData = true;
    return;
  }
  if (TotalCol && F.DependsOnRows) {
    BaseDiff = BaseDiff || Count > 0 || Weight > 0 || RowExcluded;
    BaseA = RowBaseA - Count;
    BaseW = RowBaseW - Weight;
  } else if (TotalRow && F.DependsOnCols) {
    BaseDiff = BaseDiff || Count > 0 || Weight > 0 || ColExcluded;
    BaseA = ColBaseA - Count;
    BaseW = ColBaseW - Weight;
  } else {
    if (ValuesNotDefinedIfNone) {
      Value = GimValueNotDefined;
      NotDefined = true;
    } else {
      Value = GimValueEmpty;
      Empty = true;
    }
    BaseA = BaseW = 0;
  }
}

void TPelRes::FinalValue() {
  // Off the total lines the final value reads only the base kind of the formula: its
  // statistic is not asked (the media indicator is bound to the statistic all the same, as
  // Formula binds it).
  if (!InTotalRow() && !InTotalCol()) {
    AttachMediaInd();
    TPelFormula F;
    F.BaseKind = BaseKind;
    assert(!F.ShowsTotalBase());
    FinalValue(F);
    return;
  }
  FinalValue(Formula());
}

void TPelRes::FinalValue(const TPelFormula& F) {
  if (NoData) {
    if (F.BaseKind != 0) {
      NoData = false;
      if (F.BaseKind == 1) Value = BaseA;
      if (F.BaseKind == 2) Value = BaseW;
    } else if (F.ShowsTotalBase()) {
      NoData = false;
      Value = BaseA;
    } else {
      Value = GimValueNoData;
    }
  } else if (Empty) {
    Value = GimValueEmpty;
  } else if (NotDefined) {
    Value = GimValueNotDefined;
  } else if (F.BaseKind == 2) {
    Value = BaseW;
  } else if (F.BaseKind == 1 || F.ShowsTotalBase()) {
    Value = BaseA;
  }
}

}  // namespace quin
