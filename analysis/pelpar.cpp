/*
 * Implements the parameter base class, its multi-part variant with sub-parameters, the parameter
 * list and the per-parameter selections. TPelPar turns a grid of GetDims into result elements and
 * labels by visiting its positions and calling the virtual CreateResElemAt and GetLabelAt; the 2D
 * forms swap a position's X and Y first. TPelParMulti maps indexes onto its visible sub-parameters
 * in two ways: a grid index, used by the grid calls, and a flat index, which may also give each
 * sub-parameter a total item. Reading caps element and sub-parameter counts, warning once per
 * read, and gives duplicated sub-parameter GUIDs new ones. TPelParList keeps Parent links inside
 * itself and deletes dependants together with their parent, and TPelParSelections stores a
 * selected item per parameter, clamped to that parameter's item count.
 */
#include "analysis/pelpar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "analysis/pelreselem.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvexceptions.h"
#include "base/orvstrings.h"
#include "base/random.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimreading.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelPar, TPelRWObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelSubElem, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelSubElemList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TPelSubPar, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelSubParList, TOrvObjectList)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelParMulti, TPelPar)
QUIN_IMPLEMENT_CLASS(TPelParList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TPelParSelections, TOrvObject)

const TOrvMsgClass TPelWarning_ListCut{
    "TPelWarning_ListCut", &TOrvMsgKind_Warning,
    "<PLK>Lista ma więcej niż %s pozycji; dalsze pominięto.<ENU>The list has more than %s items; "
    "the rest are left out."};

// Reported once per list key in TPelSubPar::ReadBody, with the first repeated code as %s; later
// repetitions in that list are dropped without a message.
const TOrvMsgClass TPelWarning_RepeatedItem{
    "TPelWarning_RepeatedItem", &TOrvMsgKind_Warning,
    "<PLK>Pozycja %s powtórzona na liście; powtórzenia pominięto.<ENU>Item %s repeated in the "
    "list; the repetitions are left out."};

// ---- TPelPar

std::unique_ptr<TPelPar> TPelPar::CreateWithTexts(const TPelRWClass& Class, TPelSurvey* ASurvey,
                                                  std::string_view ACaptionSuffix,
                                                  std::string_view AHeaderText) {
  // Class must describe a TPelPar descendant: the object from Create is cast without a check.
  std::unique_ptr<TPelPar> P(static_cast<TPelPar*>(Class.Create(ASurvey).release()));
  P->CaptionSuffix = ACaptionSuffix;
  P->HeaderText = AHeaderText;
  return P;
}

std::unique_ptr<TPelPar> TPelPar::CreateInList(const TPelRWClass& Class, TPelSurvey* ASurvey,
                                               TPelParList* ParList) {
  std::unique_ptr<TPelPar> P(static_cast<TPelPar*>(Class.Create(ASurvey).release()));
  // Only Owner is set; the parameter is not added to ParList, so until AddPar or Add puts it there
  // GetClassOrdinal gives it 0.
  P->Owner = ParList;
  return P;
}

std::string TPelPar::GetHeaderText() const {
  // An empty header stays empty instead of being passed to the translator.
  return HeaderText.empty() ? std::string() : CurrentLangManager().Translate(HeaderText);
}

std::string TPelPar::GetDisplayName() const {
  if (!AutoNamed) return Name;
  const TOrvLangManager& L = CurrentLangManager();
  // N is this parameter's place among the parameters of exactly its class in Owner, and 0 without
  // an owner or when it is the only one of its class.
  const int N = Owner ? Owner->GetClassOrdinal(this) : 0;
  std::string Default = GetDefaultName();
  if (!CaptionSuffix.empty()) {
    const std::string Suffix = L.Translate(CaptionSuffix);
    // Example: default name "Waves", N = 2, suffix "base" gives "Waves 2 - base ", with the
    // trailing space the format holds.
    if (N > 0) return Format("%s %d - %s ", {Default, N, Suffix}, L.FormatSettings);
    return Format("%s - %s ", {Default, Suffix}, L.FormatSettings);
  }
  // Without a suffix the number is added only for classes that number repeated names, e.g. "Waves
  // 2".
  if (NumbersRepeatedName() && N > 0) return Format("%s %d", {Default, N}, L.FormatSettings);
  return Default;
}

void TPelPar::Assign(const TPelRWObject& Source) {
  if (&Source == this) return;
  // Owner is kept across the base assignment so the parameter stays in its own list rather than
  // taking Source's; then every parameter of that list is synced.
  TPelParList* KeptOwner = Owner;
  TPelRWObject::Assign(Source);
  Owner = KeptOwner;
  if (Owner) Owner->SyncAll();
}

bool TPelPar::ReadKey(TRixScanner& Scanner) {
  if (TPelRWObject::ReadKey(Scanner)) return true;
  // For a parameter with a subtotal item that does not keep the total key, a "total" value read
  // from a file is moved to SubTotal and Total is cleared.
  if (Scanner.ReadBoolean("total", Total)) {
    if (HasSubTotalItem() && !KeepsTotalKey()) {
      SubTotal = Total;
      Total = false;
    }
    return true;
  }
  if (RixKeyTaken(Scanner, false)) return true;
  if (RixKeyTaken(Scanner, Scanner.ReadInteger("selected", Selected))) return true;
  return RixKeyTaken(Scanner, Scanner.ReadBoolean("subTotal", SubTotal));
}

void TPelPar::WriteBody(TStream& Stream, int& Indent) const {
  TPelRWObject::WriteBody(Stream, Indent);
  // Both keys are written only when true.
  if (SubTotal) WriteKeyBoolean(Stream, Indent, "subTotal", "", true);
  if (Total) WriteKeyBoolean(Stream, Indent, "total", "", true);
}

std::string TPelPar::GetShortCaption() const {
  std::string S = GetDisplayName();
  // A name over 50 characters keeps its first 50 and gets "...", 53 characters in all.
  if (S.size() > 50) S = S.substr(0, 50) + "...";
  return S;
}

std::string TPelPar::GetGroupLabel2D(int Row, bool Selectable, bool Means, bool Detail,
                                     bool LabelSwitch, bool ShowCodes) {
  // Walks up from Row to the nearest row that starts a group and returns that row's column-0
  // label; empty when no row at or above Row starts one.
  for (int R = Row; R >= 0; --R)
    if (IsGroupStart2D(R, Selectable, Means, Detail))
      return GetLabelAt2D({0, R}, Selectable, Means, Detail, LabelSwitch, ShowCodes);
  return {};
}

std::vector<uint8_t> TPelPar::GroupStarts2D(int Rows, bool Selectable, bool Means, bool Detail) {
  // One byte per row, 1 at a group start; a negative Rows gives an empty vector.
  std::vector<uint8_t> R(static_cast<size_t>(std::max(Rows, 0)), 0);
  for (int I = 0; I < Rows; ++I)
    R[static_cast<size_t>(I)] = IsGroupStart2D(I, Selectable, Means, Detail) ? 1 : 0;
  return R;
}

void TPelPar::ClearTexts() {
  HeaderText.clear();
  CaptionSuffix.clear();
}

namespace {

// Room for the lists of the positions TPelPar::WalkGrid visits in a grid of Dims: as many, up to
// a bound beyond which a list grows as it is filled.
size_t GridPositions(TPelDims Dims, bool RowsFirst) {
  constexpr size_t kMostReserved = 4096;
  const int Outer = RowsFirst ? Dims.Y : Dims.X;
  const int Inner = RowsFirst ? Dims.X : Dims.Y;
  // Example: Dims {2, 1} with RowsFirst false gives 2 × 1 = 2; a zero outer count still reserves
  // the inner count, and {100, 100} gives 10000, capped at 4096.
  const size_t N =
      static_cast<size_t>(std::max(Outer, 1)) * static_cast<size_t>(std::max(Inner, 0));
  return std::min(N, kMostReserved);
}

}  // namespace

TPelResElem* TPelPar::CreateResElem(int Index) {
  // The flat index is taken as column Index of row 0, selectable and detailed, without means.
  return CreateResElemAt({Index, 0}, /*Selectable=*/true, /*Means=*/false, /*Detail=*/true);
}

TPelResElem* TPelPar::CreateResElemAt2D(TPelPos Pos, bool Selectable, bool Means, bool Detail) {
  // The 2D grid is the 1D grid with X and Y swapped, so 2D row R, column C is position (R, C)
  // here.
  return CreateResElemAt(Pos.Swapped(), Selectable, Means, Detail);
}

TPelResElemVec TPelPar::CreateResElemList(bool Selectable, bool Means, bool Detail) {
  TPelResElemVec R;
  const TPelDims D = GetDims(Selectable, Means, Detail);
  R.reserve(GridPositions(D, false));
  // Elements come in WalkGrid's order; a null from CreateResElemAt is kept at its place in the
  // list.
  WalkGrid(D, false,
           [&](TPelPos P) { R.push_back(CreateResElemAt(P, Selectable, Means, Detail)); });
  return R;
}

TPelResElemVec TPelPar::CreateAllResElems() {
  TPelResElemVec R;
  const int N = GetItemCount();
  // Counts by GetItemCount, which can differ from the grid that CreateResElemList walks when a
  // class overrides both differently.
  for (int I = 0; I < N; ++I) R.push_back(CreateResElem(I));
  return R;
}

TPelResElemVec TPelPar::CreateResElemList2D(bool Selectable, bool Means, bool Detail) {
  TPelResElemVec R;
  const TPelDims D = GetDims2D(Selectable, Means, Detail);
  R.reserve(GridPositions(D, true));
  WalkGrid(D, true,
           [&](TPelPos P) { R.push_back(CreateResElemAt2D(P, Selectable, Means, Detail)); });
  return R;
}

std::string TPelPar::GetLabel(int Index) {
  return GetLabelAt({Index, 0}, /*Selectable=*/true, /*Means=*/false, /*Detail=*/true,
                    /*LabelSwitch=*/false, /*ShowCodes=*/false);
}

std::string TPelPar::GetLabelAt2D(TPelPos Pos, bool Selectable, bool Means, bool Detail,
                                  bool LabelSwitch, bool ShowCodes) {
  return GetLabelAt(Pos.Swapped(), Selectable, Means, Detail, LabelSwitch, ShowCodes);
}

TPelLabels TPelPar::GetLabelList(bool Selectable, bool Means, bool Detail, bool LabelSwitch,
                                 bool ShowCodes) {
  TPelLabels R;
  const TPelDims D = GetDims(Selectable, Means, Detail);
  R.reserve(GridPositions(D, false));
  WalkGrid(D, false, [&](TPelPos P) {
    R.push_back(GetLabelAt(P, Selectable, Means, Detail, LabelSwitch, ShowCodes));
  });
  return R;
}

TPelLabels TPelPar::GetAllLabels() {
  TPelLabels R;
  const int N = GetItemCount();
  for (int I = 0; I < N; ++I) R.push_back(GetLabel(I));
  return R;
}

TPelLabels TPelPar::GetLabelList2D(bool Selectable, bool Means, bool Detail, bool LabelSwitch,
                                   bool ShowCodes) {
  TPelLabels R;
  const TPelDims D = GetDims2D(Selectable, Means, Detail);
  R.reserve(GridPositions(D, true));
  WalkGrid(D, true, [&](TPelPos P) {
    R.push_back(GetLabelAt2D(P, Selectable, Means, Detail, LabelSwitch, ShowCodes));
  });
  return R;
}

// ---- TPelSubPar

TPelSubPar::TPelSubPar(TPelSurvey* ASurvey, TPelParMulti* AOwner)
    : GUID(NewGUID()), Owner(AOwner), Survey(ASurvey) {}

// The copy keeps Source's GUID and Owner; the element list is copied into a new list, or stays
// null when Source has none.
TPelSubPar::TPelSubPar(const TPelSubPar& Source)
    : TOrvObject(Source),
      AutoNamed(Source.AutoNamed),
      Expanded(Source.Expanded),
      Grouped(Source.Grouped),
      GUID(Source.GUID),
      Hidden(Source.Hidden),
      Name(Source.Name),
      Owner(Source.Owner),
      Elems(Source.Elems ? std::make_unique<TPelSubElemList>(*Source.Elems) : nullptr),
      Survey(Source.Survey) {}

void TPelSubPar::AfterConstruction() {
  // Only kinds with an element list get one; other code checks Elems for null.
  if (HasElemList() && !Elems) Elems = std::make_unique<TPelSubElemList>();
}

std::unique_ptr<TPelSubPar> TPelSubPar::CreateCopyNewGUID() const {
  std::unique_ptr<TPelSubPar> C = CopyOf(*this);
  // Unlike the copy constructor, this copy gets an identity of its own.
  C->GUID = NewGUID();
  return C;
}

void TPelSubPar::SetName(std::string_view AName) {
  Name = AName;
  AutoNamed = false;
}

// Example: elements A, B, C, E where B follows A and C follows B; with AsRanges this gives "A ..
// C, E", without it "A, B, C, E".
std::string TPelSubPar::GetListText(bool AsRanges) const {
  std::string R;
  const int N = ElemCount();
  for (int I = 0; I < N;) {
    int J = I;
    if (AsRanges)
      while (J + 1 < N && Elems->GetItem(J + 1)->IsSuccessorOf(Elems->GetItem(J))) ++J;
    if (I > 0) R += ", ";
    R += J > I ? GetRangeStartLabel(I) + " .. " + GetRangeEndLabel(J) : GetElemLabel(I);
    I = J + 1;
  }
  return R;
}

void TPelSubPar::Clear() {
  if (Elems) Elems->Clear();
}

// Hidden wins over Grouped: 2 hidden, 1 grouped, 0 otherwise.
int TPelSubPar::GetImageIndex() const { return Hidden ? 2 : (Grouped ? 1 : 0); }

bool TPelSubPar::IsSimple() const {
  // Simple unless hidden, or grouped with a non-empty element list.
  return !(Hidden || (Grouped && ElemCount() > 0 && HasElemList()));
}

void TPelSubPar::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    if (ReadKey(S, ASurvey)) return true;
    if (RixKeyTaken(S, S.ReadGUID("GUID", GUID))) return true;
    std::unique_ptr<TRixTextList> Codes;
    // At marks the key's start so messages about any code of the list point at the key.
    const TOrvTextPos At = S.Token->StartPos;
    if (S.ReadIdentifierList("list", Codes)) {
      // A selection names each object of the survey once: a list holds no more elements than
      // the survey has objects of its kind.
      const bool Selection = WritesElemsAsList();
      // Listed is seeded with the elements already held, so a code repeated across two "list" keys
      // is caught as well.
      std::set<std::string> Listed;
      for (int I = 0; Selection && I < ElemCount(); ++I)
        Listed.insert(Elems->GetItem(I)->GetCode());
      bool Repeated = false;
      for (int I = 0; Codes && I < Codes->Count(); ++I)
        if (std::unique_ptr<TPelSubElem> E = ReadListCode(S, At, Codes->GetItem(I)->Text())) {
          // Without an element list each code is still read, so its own messages are reported, but
          // the element is discarded.
          if (!Elems) continue;
          if (Selection && !Listed.insert(E->GetCode()).second) {
            if (!Repeated) S.AddMsgArgsAt(TPelWarning_RepeatedItem, At, {E->GetCode()});
            Repeated = true;
            continue;
          }
          // Stops at the bound; the codes after it are not read.
          if (!RoomForElem(S, At)) break;
          Elems->Add(std::move(E));
        }
      return true;
    }
    if (RixKeyTaken(S, S.ReadBoolean("expanded", Expanded))) return true;
    if (RixKeyTaken(S, S.ReadBoolean("grouped", Grouped))) return true;
    if (RixKeyTaken(S, S.ReadBoolean("hidden", Hidden))) return true;
    std::string N;
    if (S.ReadString("name", N, /*AllowMultiLine=*/false, /*AllowEmpty=*/true, nullptr)) {
      // A name read from the file turns automatic naming off, even when the name is empty.
      SetName(N);
      return true;
    }
    return RixKeyTaken(S, false);
  };
  // A nested block is handed to the same ReadKey as a key.
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) { return ReadKey(S, ASurvey); };
  // Reset so each read reports the cut at most once.
  FElemsCut = false;
  R.Read(Scanner);
}

bool TPelSubPar::RoomForElem(TRixScanner& Scanner, const TOrvTextPos& At) {
  if (ElemCount() < kMaxElems) return true;
  // Only the first refused element of a read gives the warning.
  if (!FElemsCut) Scanner.AddMsgArgsAt(TPelWarning_ListCut, At, {IntToStr(kMaxElems)});
  FElemsCut = true;
  return false;
}

bool TPelSubPar::ReadElemBlock(TRixScanner& Scanner, std::string_view Key, TPelSurvey* ASurvey,
                               std::unique_ptr<TPelSubElem> (*Read)(TRixScanner&, TPelSurvey*)) {
  const TOrvTextPos At = Scanner.Token->StartPos;
  // False only when the current token does not start this block; once it starts, the block counts
  // as read.
  if (!Scanner.ReadDefComplexStart(Key)) return false;
  std::unique_ptr<TPelSubElem> E;
  try {
    E = Read(Scanner, ASurvey ? ASurvey : Survey);
  } catch (const EOrvException&) {
    // A failing element read discards the element but still reports the block as taken.
    return true;  // the element is discarded; the messages tell why
  }
  // The element is dropped when there is no list or the list is full.
  if (Elems && RoomForElem(Scanner, At)) Elems->Add(std::move(E));
  return true;
}

void TPelSubPar::WriteBody(TStream& Stream, int& Indent) const {
  // A cleared identity writes no GUID key.
  if (!IsNullGUID(GUID)) WriteKeyGUID(Stream, Indent, "GUID", "", GUID);
  // Selections are written as one "list" key of codes joined by ", "; other kinds write one block
  // per element.
  if (WritesElemsAsList()) {
    if (ElemCount() > 0) {
      std::string Codes;
      for (int I = 0; I < ElemCount(); ++I)
        Codes += (I > 0 ? ", " : "") + Elems->GetItem(I)->GetCode();
      WriteKeyValue(Stream, Indent, "list", "", Codes);
    }
  } else {
    for (int I = 0; I < ElemCount(); ++I) Elems->GetItem(I)->WriteBlock(Stream, Indent);
  }
  // Each key is written only when it differs from the state the check compares against: expanded
  // only when false, name only when set by hand.
  if (!Expanded) WriteKeyBoolean(Stream, Indent, "expanded", "", false);
  if (Grouped) WriteKeyBoolean(Stream, Indent, "grouped", "", true);
  if (Hidden) WriteKeyBoolean(Stream, Indent, "hidden", "", true);
  if (!AutoNamed) WriteKeyString(Stream, Indent, "name", "", Name);
}

// ---- TPelParMulti

TPelParMulti::TPelParMulti(TPelSurvey* ASurvey)
    : TPelPar(ASurvey), SubPars(std::make_unique<TPelSubParList>()) {}

TPelParMulti::TPelParMulti(const TPelParMulti& Source)
    : TPelPar(Source), SubPars(std::make_unique<TPelSubParList>(*Source.SubPars)) {
  // The copied sub-parameters carry Source as Owner; they are pointed at this copy.
  for (int I = 0; I < SubParCount(); ++I) SubPar(I)->Owner = this;
}

TPelParMulti& TPelParMulti::operator=(const TPelParMulti& Source) {
  if (&Source == this) return *this;
  TPelPar::operator=(Source);
  // The old sub-parameters are replaced by copies of Source's, then re-owned as in the copy
  // constructor.
  SubPars = std::make_unique<TPelSubParList>(*Source.SubPars);
  for (int I = 0; I < SubParCount(); ++I) SubPar(I)->Owner = this;
  return *this;
}

TPelSubPar* TPelParMulti::AddSubPar(std::unique_ptr<TPelSubPar> Sub) {
  Sub->Owner = this;
  return SubPars->Add(std::move(Sub));
}

std::string TPelParMulti::MakeUniqueSubParName(std::string_view Base) const {
  // Always appends a number, even when Base itself is free: with "Waves (1)" taken, Base "Waves"
  // gives "Waves (2)".
  for (long long K = 1;; ++K) {
    std::string Candidate = std::string(Base) + " (" + IntToStr(K) + ")";
    bool Taken = false;
    for (int I = 0; I < SubParCount() && !Taken; ++I) Taken = SubPar(I)->GetName() == Candidate;
    if (!Taken) return Candidate;
  }
}

void TPelParMulti::DeleteSubPar(int Index) {
  // An index outside the list is ignored.
  if (Index >= 0 && Index < SubParCount()) SubPars->Delete(Index);
}

void TPelParMulti::AfterLoadFromFile() {
  // Every sub-parameter of a loaded parameter gets a new identity, so a file loaded twice does not
  // share GUIDs.
  for (int I = 0; I < SubParCount(); ++I) SubPar(I)->GUID = NewGUID();
}

void TPelParMulti::ClearIdentity() {
  // Null GUIDs, which WriteBody then leaves out.
  for (int I = 0; I < SubParCount(); ++I) SubPar(I)->GUID = TGUID{};
}

void TPelParMulti::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  // Reading replaces the sub-parameters rather than adding to them.
  SubPars->Clear();
  bool Cut = false;
  ReadKeysToEnd(Scanner, {}, [&](TRixScanner& S) {
    const TOrvTextPos At = S.Token->StartPos;
    if (!S.ReadDefComplexStart("subpar")) return false;
    std::unique_ptr<TPelSubPar> Sub = NewSubPar(nullptr);
    // Owner is set before the body is read, so the sub-parameter can reach its owner while
    // reading.
    Sub->Owner = this;
    Sub->ReadBody(S, ASurvey);
    // The items beyond the bound are read past, not kept.
    if (SubParCount() < kMaxSubPars) {
      AddSubPar(std::move(Sub));
    } else if (!Cut) {
      S.AddMsgArgsAt(TPelWarning_ListCut, At, {IntToStr(kMaxSubPars)});
      Cut = true;
    }
    return true;
  });
  // Every sub-parameter keeps an identity of its own: later duplicates get new GUIDs.
  std::set<std::array<uint8_t, 16>> Seen;
  for (int I = 0; I < SubParCount(); ++I) {
    std::array<uint8_t, 16> Key;
    // The GUID's 16 bytes serve as the set key; the first sub-parameter with a GUID keeps it.
    uint8_t Bytes[16];
    GUIDToBytes(SubPar(I)->GUID, Bytes);
    std::memcpy(Key.data(), Bytes, 16);
    if (!Seen.insert(Key).second) SubPar(I)->GUID = NewGUID();
  }
}

void TPelParMulti::WriteBody(TStream& Stream, int& Indent) const {
  // The base keys come before the sub-parameter blocks.
  TPelPar::WriteBody(Stream, Indent);
  for (int I = 0; I < SubParCount(); ++I) {
    WriteDefStart(Stream, Indent, "subpar");
    SubPar(I)->WriteBody(Stream, Indent);
    WriteDefEnd(Stream, Indent);
  }
}

bool TPelParMulti::IsSimple() const {
  // Simple with no sub-parameters, or with a single simple one.
  return SubParCount() == 0 || (SubParCount() == 1 && SubPar(0)->IsSimple());
}

// Stops before adding when empty is allowed and RandomInt(3) is 0; after each addition stops for a
// single-sub-parameter kind or when RandomInt(2) is 0.
void TPelParMulti::Randomize(TOrvRandGen& Gen) {
  SubPars->Clear();
  for (;;) {
    if (AllowsEmpty() && Gen.RandomInt(3) == 0) break;
    AddSubPar(NewSubPar(&Gen));
    if (SingleSubPar() || Gen.RandomInt(2) == 0) break;
  }
}

// Grid index: hidden sub-parameters are skipped, a grouped one or one whose elements are not items
// takes one index (Elem -1), others one index per item. Example: S0 grouped, S1 hidden, S2 with 3
// items: 0 is S0, 1 to 3 are S2's items 0 to 2, and 4 gives false.
bool TPelParMulti::LocateGridItem(int Index, bool Detail, TPelSubPar*& Sub, int& Elem) const {
  if (Index < 0) return false;
  for (int I = 0; I < SubParCount(); ++I) {
    TPelSubPar* S = SubPar(I);
    if (S->Hidden) continue;
    const bool Whole = S->Grouped || !S->ElemsAreItems();
    const int N = Whole ? 1 : S->GetItemCount(Detail);
    if (Index < N) {
      Sub = S;
      Elem = Whole ? -1 : Index;
      return true;
    }
    Index -= N;
  }
  return false;
}

// Flat index: with totals a sub-parameter's total (Elem -1) comes before its items, and one with
// at most one item has only the total. Example with totals, S0 grouped and S1 of 3 items: 0 is S0,
// 1 is S1's total, 2 to 4 its items 0 to 2.
bool TPelParMulti::LocateFlatItem(int Index, TPelSubPar*& Sub, int& Elem) const {
  if (Index < 0) return false;
  const bool Totals = HasSubParTotals();
  for (int I = 0; I < SubParCount(); ++I) {
    TPelSubPar* S = SubPar(I);
    if (S->Hidden) continue;
    Sub = S;
    if (S->Grouped || !S->ElemsAreItems()) {
      if (Index == 0) return Elem = -1, true;
      --Index;
      continue;
    }
    const int N = S->GetItemCountDefault();
    if (Totals) {
      if (Index == 0) return Elem = -1, true;
      --Index;
      if (N <= 1) continue;
    }
    if (Index < N) return Elem = Index, true;
    Index -= N;
  }
  return false;
}

// The element records which sub-parameter made it; a null element passes through.
TPelResElem* TPelParMulti::Stamp(TPelResElem* Elem, const TPelSubPar& Sub) {
  if (Elem) Elem->SubParGUID = Sub.GUID;
  return Elem;
}

// Counts grid items only, so total items never appear in the grid; the grid is N columns by one
// row, and empty without sub-parameters.
TPelDims TPelParMulti::GetDims(bool Selectable, bool Means, bool Detail) {
  if (SubPars->Empty()) return {};
  int N = 0;
  for (int I = 0; I < SubParCount(); ++I) {
    const TPelSubPar* S = SubPar(I);
    if (!S->Hidden) N += S->Grouped || !S->ElemsAreItems() ? 1 : S->GetItemCount(Detail);
  }
  return {N, 1};
}

TPelResElem* TPelParMulti::CreateResElemAt(TPelPos Pos, bool Selectable, bool Means, bool Detail) {
  TPelSubPar* Sub = nullptr;
  int Elem = 0;
  if (!LocateGridItem(Pos.X, Detail, Sub, Elem)) return nullptr;
  // Elem -1 takes the sub-parameter's own element, otherwise the element of its item.
  return Stamp(Elem < 0 ? Sub->CreateResElem() : Sub->CreateItemElem(Elem, Detail), *Sub);
}

std::string TPelParMulti::GetLabelAt(TPelPos Pos, bool Selectable, bool Means, bool Detail,
                                     bool LabelSwitch, bool ShowCodes) {
  TPelSubPar* Sub = nullptr;
  int Elem = 0;
  if (!LocateGridItem(Pos.X, Detail, Sub, Elem)) return {};
  return Elem < 0 ? Sub->GetName() : Sub->GetItemLabel(Elem, Detail);
}

// Matches LocateFlatItem: with totals, sub-parameters of 3 items, 1 item and one grouped give 4 +
// 1 + 1 = 6.
int TPelParMulti::GetItemCount() {
  const bool Totals = HasSubParTotals();
  int N = 0;
  for (int I = 0; I < SubParCount(); ++I) {
    const TPelSubPar* S = SubPar(I);
    if (S->Hidden) continue;
    if (S->Grouped || !S->ElemsAreItems()) {
      ++N;
      continue;
    }
    const int K = S->GetItemCountDefault();
    N += Totals ? (K <= 1 ? 1 : K + 1) : K;
  }
  return N;
}

TPelResElem* TPelParMulti::CreateResElem(int Index) {
  TPelSubPar* Sub = nullptr;
  int Elem = 0;
  if (!LocateFlatItem(Index, Sub, Elem)) return nullptr;
  return Stamp(Elem < 0 ? Sub->CreateResElem() : Sub->CreateItemElemDefault(Elem), *Sub);
}

std::string TPelParMulti::GetLabel(int Index) {
  TPelSubPar* Sub = nullptr;
  int Elem = 0;
  if (!LocateFlatItem(Index, Sub, Elem)) return {};
  return Elem < 0 ? Sub->GetName() : Sub->GetItemLabelDefault(Elem);
}

std::string TPelParMulti::GetItemInfoText(int Option, int Index) const {
  TPelSubPar* Sub = nullptr;
  int Elem = 0;
  if (!LocateFlatItem(Index, Sub, Elem)) return {};
  const std::string Head = GetSelectionCaption() + ": ";
  if (Elem >= 0) return InfoTextFor(Option, Head + Sub->GetItemLabelDefault(Elem));
  const std::string Label = Sub->GetName();
  const std::string List = Sub->GetListText(ShowsRanges());
  // A name that already says what it selects (a default name such as "Selected waves: W1")
  // is not told twice.
  std::string Text = Label;
  // Example: caption "Waves", name "My set", list "W1 .. W3" give "Waves: My set [W1 .. W3]"; a
  // name "Waves: W1 .. W3" already holds both and stays as it is. An empty list is found in any
  // name, so nothing is appended.
  if (Label.find(List) == std::string::npos) Text += " [" + List + "]";
  if (Label.rfind(Head, 0) != 0) Text = Head + Text;
  return InfoTextFor(Option, Text);
}

std::string InfoTextFor(int Option, std::string_view Text) {
  // Option 1 asks for HTML-escaped text; any other option gives the text as it is.
  return Option == 1 ? HtmlEscape(Text) : std::string(Text);
}

// ---- TPelParList

TPelParList::TPelParList(const TPelParList& Source)
    : TOrvTypedList(true), BasedOn(Source.BasedOn), Survey(Source.Survey), Weight(Source.Weight) {
  SetCapacity(Source.Count());
  for (int I = 0; I < Source.Count(); ++I) {
    TPelPar* P = Source.GetItem(I);
    // Preparing brings a parameter's derived state up to date before it is copied.
    P->Prepare();
    std::unique_ptr<TPelPar> C = CopyOf(*P);
    // The copy is prepared as well before it joins the list.
    C->Prepare();
    C->Owner = this;
    const int K = P->Parent ? Source.IndexOf(P->Parent) : -1;
    // Parent is pointed at the copy of the parent only when that parent comes earlier in Source;
    // otherwise it is not set here.
    if (K >= 0 && K < I) C->Parent = GetItem(K);
    Add(std::move(C));
  }
}

void TPelParList::PrepareAll() {
  for (int I = 0; I < Count(); ++I) GetItem(I)->Prepare();
}

TPelPar* TPelParList::FindByClass(const ClassInfo& Class, bool Exact, int N) const {
  for (int I = 0; I < Count(); ++I) {
    TPelPar* P = GetItem(I);
    // N counts matches from zero and falls only on a match: N = 1 gives the second parameter of
    // the class.
    if ((Exact ? P->IsExactly(Class) : P->Is(Class)) && N-- == 0) return P;
  }
  return nullptr;
}

int TPelParList::CountByClass(const ClassInfo& Class, bool Exact) const {
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    if (Exact ? GetItem(I)->IsExactly(Class) : GetItem(I)->Is(Class)) ++N;
  return N;
}

int TPelParList::IndexOfClass(const ClassInfo& Class) const {
  for (int I = 0; I < Count(); ++I)
    if (GetItem(I)->IsExactly(Class)) return I;
  return -1;
}

TPelPar* TPelParList::AddPar(std::unique_ptr<TPelPar> Par) {
  Par->Owner = this;
  return Add(std::move(Par));
}

void TPelParList::DeleteWithDependants(int Index) {
  const TPelPar* P = GetItem(Index);
  // Only later parameters whose Parent is this one go, each with its own dependants, before it
  // does; the I < Count() check covers the list shrinking during the recursion.
  for (int I = Count() - 1; I > Index; --I)
    if (I < Count() && GetItem(I)->Parent == P) DeleteWithDependants(I);
  Delete(Index);
}

void TPelParList::RemoveEmpty() {
  // Walking backwards keeps the indexes still to visit valid as parameters are deleted.
  for (int I = Count() - 1; I >= 0; --I)
    if (I < Count() && GetItem(I)->IsEmpty()) DeleteWithDependants(I);
}

int TPelParList::GetClassOrdinal(const TPelPar* Par) const {
  // Example: in [A, B, A'] with A and A' of one exact class, A' gets 2; a parameter alone in its
  // class gets 0, as does one not in the list.
  if (!Par || CountByClass(Par->ClassType(), true) <= 1) return 0;
  int N = 0;
  for (int I = 0; I < Count(); ++I) {
    const TPelPar* P = GetItem(I);
    if (!P->IsExactly(Par->ClassType())) continue;
    ++N;
    if (P == Par) return N;
  }
  return 0;
}

void TPelParList::DropUnavailable(uint8_t Mode) {
  // Derived parameters go with the one they were derived from, so that no Parent dangles.
  for (int I = Count() - 1; I >= 0; --I)
    if (I < Count() && !GetItem(I)->IsAvailableInMode(Mode)) DeleteWithDependants(I);
}

TPelParMulti* TPelParList::FindMultiParBySubParGUID(const TGUID& GUID) const {
  for (int I = 0; I < Count(); ++I)
    if (auto* M = As<TPelParMulti>(GetItem(I)))
      for (int J = 0; J < M->SubParCount(); ++J)
        if (M->SubPar(J)->GUID == GUID) return M;
  return nullptr;
}

void TPelParList::SyncAll() {
  for (int I = 0; I < Count(); ++I) GetItem(I)->SyncWithParList();
}

// ---- TPelParSelections

void TPelParSelections::ClampIndex(TPelPar* Par, int& Index) {
  // Example: 5 items and Index 9 give 4; with no items the first step gives -1 and the second 0.
  Index = std::min(Index, Par->GetItemCount() - 1);
  Index = std::max(Index, 0);
}

void TPelParSelections::SetSelected(TPelPar* Par, int Index) {
  ClampIndex(Par, Index);
  // An existing pair for Par is updated; otherwise one is added.
  for (TPair& P : Pairs)
    if (P.Par == Par) {
      P.Index = Index;
      return;
    }
  Pairs.push_back({Par, Index});
}

int TPelParSelections::GetSelected(TPelPar* Par) const {
  for (const TPair& P : Pairs)
    if (P.Par == Par) {
      int Index = P.Index;
      // Clamped again, as the parameter's item count can change after the selection is stored; a
      // parameter never selected gives 0.
      ClampIndex(Par, Index);
      return Index;
    }
  return 0;
}

void TPelParSelections::InitFromPars(const TPelParList& ParList) {
  for (int I = 0; I < ParList.Count(); ++I)
    SetSelected(ParList.GetItem(I), ParList.GetItem(I)->Selected);
}

void TPelParSelections::ReadFromScanner(TRixScanner& Scanner, const TPelParList& ParList) {
  TGimBlockReader Outer;
  Outer.Block = [&](TRixScanner& S, const TOrvTextPos&) {
    if (!S.ReadDefComplexStart("parSelection")) return false;
    int32_t ParIndex = -1;
    int32_t Index = -1;
    TGimBlockReader Inner;
    Inner.Key = [&](TRixScanner& T) {
      return RixKeyTaken(T, T.ReadInteger("parIndex", ParIndex)) ||
             RixKeyTaken(T, T.ReadInteger("selected", Index));
    };
    Inner.Read(S);
    // A block without keys leaves both values -1 and is ignored, as is a parameter index outside
    // ParList.
    if (ParIndex >= 0 && ParIndex < ParList.Count() && Index >= 0)
      SetSelected(ParList.GetItem(ParIndex), Index);
    return true;
  };
  Outer.Read(Scanner);
}

void TPelParSelections::WriteToStream(TStream& Stream, int& Indent,
                                      const TPelParList& ParList) const {
  bool Any = false;
  // Index 0 is what GetSelected gives for a missing entry, so only larger indexes of parameters in
  // ParList are written, and no block at all when there are none.
  for (const TPair& P : Pairs) Any = Any || (P.Index > 0 && ParList.IndexOf(P.Par) >= 0);
  if (!Any) return;
  WriteDefStart(Stream, Indent, "parSelections");
  for (const TPair& P : Pairs) {
    // parIndex is the parameter's position in ParList, so reading back needs the list in the same
    // order.
    const int ParIndex = ParList.IndexOf(P.Par);
    if (P.Index <= 0 || ParIndex < 0) continue;
    WriteDefStart(Stream, Indent, "parSelection");
    WriteKeyInteger(Stream, Indent, "parIndex", "", ParIndex);
    WriteKeyInteger(Stream, Indent, "selected", "", P.Index);
    WriteDefEnd(Stream, Indent);
  }
  WriteDefEnd(Stream, Indent);
}

}  // namespace quin
