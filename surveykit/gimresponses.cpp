/*
 * Reads response definitions (codes, ranges, numeric value lists, columns and attributes) into
 * TGimResponse objects, which are held as children of a TMerResponseList. It also works out, for
 * every record of a record set, whether each response selects the record and whether the record's
 * value counts as missing. Evaluate handles a response with several columns: the first column
 * assigns the flags, each later column ORs the selection and ANDs the missing flag. A column on a
 * different record set is carried across the respondent joins through record set 0. The list
 * groups responses that read the same columns and gives each group's first response a base
 * response whose codes are the union of the group's codes. BuildBaseResponses only flags the
 * responses and marks the bases as pending; the first GetBaseResponse call makes them through
 * MakeBaseResponses.
 */
#include "surveykit/gimresponses.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "deflang/rixcodereader.h"
#include "deflang/rixscanner.h"
#include "surveykit/gimstat.h"
#include "surveykit/mermessages.h"
#include "surveykit/mersurvey.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TGimResponse, TGimSimpleDataObject)
QUIN_IMPLEMENT_CLASS(TMerResponseList, TGimDataObject)

#define QUIN_MSG(Name, Kind, Text) const TOrvMsgClass Name{#Name, &Kind, Text};
QUIN_MSG(TMerMsgWarning_SimilarCodeCol, TOrvMsgKind_Warning,
         "<PLK>Opis kodów i kolumn podobny do innej odpowiedzi w tym pytaniu.<ENU>Code and "
         "column spec. similar to another response in this question.")
QUIN_MSG(TMerMsgWarning_CodeOverlaps, TOrvMsgKind_Warning,
         "<PLK>Niektóre kody występują w więcej niż jednej odpowiedzi.<ENU>The are overlaps of "
         "codes between responses.")
QUIN_MSG(TMerMsgError_NoMeanInconsistent, TOrvMsgKind_Error,
         "<PLK>Niespójna definicja noMean.<ENU>Inconsistent definition of noMean.")
#undef QUIN_MSG

// ---- Shared steps of the response readers

std::unique_ptr<TMerRecsetCol> GimCreateCol(TMerSurvey* Survey, TRixScanner* Scanner,
                                            const std::string& Spec) {
  // With a survey, the survey builds the column and can report problems through Scanner; without
  // one, the result is a bare column that holds only the spec.
  if (Survey) return Survey->CreateCol(Scanner, Spec);
  return std::make_unique<TMerRecsetCol>(nullptr, Spec, nullptr);
}

// Without a survey the response is still created and attached to Parent, through NewInSurvey with
// a null survey.
std::unique_ptr<TGimResponse> GimCreateResponse(TMerSurvey* Survey, TGimDataObject* Parent) {
  return Survey ? Survey->CreateResponse(Parent) : NewInSurvey<TGimResponse>(nullptr, Parent);
}

std::unique_ptr<TMerResponseList> GimCreateResponseList(TMerSurvey* Survey,
                                                        TGimDataObject* Parent) {
  return Survey ? Survey->CreateResponseList(Parent)
                : NewInSurvey<TMerResponseList>(nullptr, Parent);
}

namespace {

// "column" or "columnList": Cols becomes a new list of the columns named; False when the
// instruction is neither (a key whose value failed counts as read and changes nothing).
template <class TListPtr>
bool ReadColumns(TRixScanner& Scanner, TMerSurvey* Survey, TListPtr& Cols) {
  // A successful read gives Cols a fresh one-column list, so any columns read earlier in the same
  // body are dropped rather than added to.
  std::string S;
  if (Scanner.ReadIdentifier("column", S)) {
    Cols = std::make_unique<TMerRecsetColList>(Survey);
    Cols->Add(GimCreateCol(Survey, &Scanner, S));
    return true;
  }
  // The key matched but its value failed to read: the instruction is consumed and Cols keeps its
  // previous list.
  if (Scanner.LastReadResult() != TRixReadResult::NoMatch) return true;
  std::unique_ptr<TRixTextList> Names;
  if (!Scanner.ReadIdentifierList("columnList", Names))
    return Scanner.LastReadResult() != TRixReadResult::NoMatch;
  Cols = std::make_unique<TMerRecsetColList>(Survey);
  // Names can be null even after a successful read, and then the new list stays empty.
  for (int I = 0; Names && I < Names->Count(); ++I)
    Cols->Add(GimCreateCol(Survey, &Scanner, Names->GetItem(I)->Text()));
  return true;
}

enum class TCodeKind { None, Single, Range, Numeric };

// "code" into Code, "range" into Range or "numeric" into Numeric (a new list, filled as it is
// read); Kind tells which (None when the key's value failed). False when the instruction is
// none of them.
bool ReadCodes(TRixScanner& Scanner, double& Code, std::unique_ptr<TRixCodeList>& Range,
               std::unique_ptr<TRixCodeList>& Numeric, TCodeKind& Kind) {
  // Reset first, so a key whose value fails to read reports None and the caller keeps its previous
  // kind.
  Kind = TCodeKind::None;
  if (Scanner.ReadNumber("code", Code)) {
    Kind = TCodeKind::Single;
    return true;
  }
  if (Scanner.LastReadResult() != TRixReadResult::NoMatch) return true;
  // The keys "range" and "numeric" are tried in turn; both use a new list, so earlier codes in the
  // same target list are replaced, not extended.
  for (auto [Key, List, K] : {std::tuple{"range", &Range, TCodeKind::Range},
                              std::tuple{"numeric", &Numeric, TCodeKind::Numeric}}) {
    if (Scanner.ReadDefSimpleStart(Key)) {
      *List = std::make_unique<TRixCodeList>();
      // The list is read up to the instruction separator.
      ParseCodeList(**List, Scanner, &TRixTokenInstrSep::StaticClass());
      Kind = K;
      return true;
    }
    if (Scanner.LastReadResult() != TRixReadResult::NoMatch) return true;
  }
  return false;
}

}  // namespace

// ---- Attributes

bool GimReadAttributes(TRixScanner& Scanner, uint8_t& Attributes) {
  // Flags are only ever ORed in, so repeated "attr" keys add up and nothing can clear a flag once
  // set.
  std::unique_ptr<TRixTextList> Words;
  if (!Scanner.ReadIdentifierList("attr", Words))
    return Scanner.LastReadResult() != TRixReadResult::NoMatch;
  static const struct {
    const char* Word;
    uint8_t Flag;
  } Known[] = {{"estIndependent", GimAttrEstIndependent},
               {"allowOverlaps", GimAttrAllowOverlaps},
               {"noMean", GimAttrNoMean},
               {"substStats", GimAttrSubstStats}};
  for (int I = 0; Words && I < Words->Count(); ++I) {
    const TRixTextElem& E = *Words->GetItem(I);
    const std::string W = E.Text();
    bool Found = false;
    for (const auto& K : Known)
      if (SameText(W, K.Word)) {
        Attributes |= K.Flag;
        Found = true;
      }
    // An unknown word is reported at its own token when it has one, otherwise at the end of the
    // last token; the other words are still applied.
    if (!Found)
      Scanner.AddMsgAt(TRixMsgError_UnknownKey,
                       E.Token() ? E.Token()->StartPos : Scanner.LastTokenEnd());
  }
  return true;
}

namespace {

// A code list flattened for the per-record pass: one interval per code.
struct TInterval {
  // Bounds are inclusive unless the matching Excl flag is set.
  double Lower, Upper;
  bool LowerExcl, UpperExcl;
  bool Holds(double V) const {
    // Example: Lower 1 exclusive, Upper 5 inclusive. V = 1 fails the lower test, V = 5 holds, and
    // V = 0.5 fails.
    return (V > Lower || (V == Lower && !LowerExcl)) && (V < Upper || (V == Upper && !UpperExcl));
  }
};

// A single code becomes the degenerate interval [v, v]; code kinds other than single and range add
// nothing; a null list gives an empty vector.
std::vector<TInterval> Flatten(const TRixCodeList* L) {
  std::vector<TInterval> R;
  if (!L) return R;
  R.reserve(L->Count());
  for (int I = 0; I < L->Count(); ++I) {
    const TRixCode* C = L->GetItem(I);
    if (auto* S = As<TRixCodeSingle>(C))
      R.push_back({S->Value(), S->Value(), false, false});
    else if (auto* G = As<TRixCodeRange>(C))
      R.push_back({G->Lower(), G->Upper(), G->LowerExclusive(), G->UpperExclusive()});
  }
  return R;
}

// An empty list holds no value, so the result is false.
bool InAny(const std::vector<TInterval>& L, double V) {
  for (const TInterval& I : L)
    if (I.Holds(V)) return true;
  return false;
}

// The matching and validity tests of one response, prepared once per evaluation.
struct TMatcher {
  // The code lists are flattened once per response, so the per-record loops in Evaluate only
  // compare doubles.
  std::vector<TInterval> Codes, Numeric, Valid;
  bool HasCodes, HasNumeric, HasSingle, HasValid;
  double Single;
  explicit TMatcher(const TGimResponse& R)
      : Codes(Flatten(R.Codes.get())),
        Numeric(Flatten(R.NumericCodes.get())),
        Valid(Flatten(R.GetValidCodes())),
        HasCodes(R.Codes != nullptr),
        HasNumeric(R.NumericCodes != nullptr),
        HasSingle(R.HasSingleCode),
        HasValid(R.GetValidCodes() != nullptr),
        Single(R.SingleCode) {}
  bool Matches(double V) const {
    // When a code list exists, the value must fall in it and also in the numeric list if there is
    // one. Without a code list, only the single code can match.
    if (V == GimValueNoData) return false;  // the missing value never matches
    if (HasCodes) return InAny(Codes, V) && (!HasNumeric || InAny(Numeric, V));
    return HasSingle && V == Single;
  }
  bool IsValid(double V) const {
    // Valid codes narrow validity to their intervals; without them, every value except the missing
    // value is valid.
    if (HasValid) return V != GimValueNoData && InAny(Valid, V);
    return V != GimValueNoData;
  }
};

int RecsetIndexOf(const TMerSurvey* S, const TMerRecset* R) {
  // Returns -1 when the survey, its record set list or R is absent; Evaluate and FillValues treat
  // -1 as a set that no join reaches.
  if (!S || !S->RecsetList || !R) return -1;
  return S->RecsetList->IndexOf(R);
}

// The join of record set Index to the respondents; null when there is none.
const TMerRespInPanels* JoinOf(const TMerSurvey* S, int Index) {
  // Record set 0 is indexed by respondent directly, so it has no join; index 0, negative indices
  // and out-of-range indices give null.
  if (!S || Index <= 0 || static_cast<size_t>(Index) >= S->PanelJoins.size()) return nullptr;
  return S->PanelJoins[Index].get();
}

// A negative record count is treated as an empty set.
int RecCountOf(const TMerRecset* R) { return R ? std::max(0, R->RecCount()) : 0; }

// The records of respondent R in a record set of N records, clipped to it.
bool RangeOf(const TMerRespInPanels* Join, int R, int N, int& First, int& Last) {
  if (!Join) return false;
  // Example: a case range of -1..9 with N = 5 is clipped to 0..4. A range that is empty after
  // clipping, or a missing join, gives false and the respondent is skipped.
  const TMerRespInPanels::TCaseRange C = Join->CaseRange(R);
  First = std::max(0, C.First);
  Last = std::min(N - 1, C.Last);
  return First <= Last;
}

// A column's values when they are loaded completely; null otherwise (every value missing).
const double* ValuesOf(const TMerRecsetCol& C) {
  // A column not fully loaded, or whose size differs from its set's record count, gives null;
  // callers then treat each of its values as missing and never selected.
  const int N = RecCountOf(C.Recset);
  if (!C.Loaded || N <= 0 || C.Values.size() != static_cast<size_t>(N)) return nullptr;
  return C.Values.data();
}

// Assign overwrites the flags, as the first column does. Otherwise a record is selected if any
// column selects it, and missing only if every column is missing. Example: Sel 0, Mis 1 combined
// with S 1, M 0 gives Sel 1, Mis 0.
void Combine(uint8_t& Sel, uint8_t& Mis, bool S, bool M, bool Assign) {
  if (Assign) {
    Sel = S;
    Mis = M;
  } else {
    Sel = Sel | S;
    Mis = Mis & M;
  }
}

}  // namespace

// ---- TGimResponse

TGimResponse::TGimResponse(const TGimResponse& Source)
    : TGimSimpleDataObject(Source),
      Attributes(Source.Attributes),
      HasSingleCode(Source.HasSingleCode),
      Selectable(Source.Selectable),
      HasBase(Source.HasBase),
      CodesAreValid(Source.CodesAreValid),
      ValidCodes(Source.ValidCodes ? std::make_unique<TRixCodeList>(*Source.ValidCodes) : nullptr),
      SingleCode(Source.SingleCode),
      Codes(Source.Codes ? std::make_unique<TRixCodeList>(*Source.Codes) : nullptr),
      NumericCodes(Source.NumericCodes ? std::make_unique<TRixCodeList>(*Source.NumericCodes)
                                       : nullptr),
      ColumnMask(Source.ColumnMask),
      ColumnText(Source.ColumnText),
      Columns(Source.Columns ? std::make_shared<TMerRecsetColList>(*Source.Columns) : nullptr) {
  // The copy owns a fresh copy of the column list. If the source's base shared the source's
  // columns, the copy's base shares the copy's new list, so both keep reading the same columns.
  const TGimResponse* SB = Source.GetBaseResponse();
  if (!SB) return;
  if (SB->Columns && SB->Columns == Source.Columns) {
    FBaseResponse = std::make_unique<TGimResponse>(*SB, TBaseOf{});
    FBaseResponse->Columns = Columns;
  } else {
    FBaseResponse = std::make_unique<TGimResponse>(*SB);
  }
}

// Lazy: the first request asks the owning list to make every base response of the list. It still
// returns null when the owner is not a response list.
TGimResponse* TGimResponse::GetBaseResponse() const {
  if (!HasBase) return nullptr;
  if (!FBaseResponse)
    if (auto* List = As<TMerResponseList>(Owner)) List->MakeBaseResponses();
  return FBaseResponse.get();
}

// Used for base responses: it shares the Columns list instead of copying it, and gives the new
// response no base response of its own.
TGimResponse::TGimResponse(const TGimResponse& Source, TBaseOf)
    : TGimSimpleDataObject(Source),
      Attributes(Source.Attributes),
      HasSingleCode(Source.HasSingleCode),
      Selectable(Source.Selectable),
      HasBase(Source.HasBase),
      CodesAreValid(Source.CodesAreValid),
      ValidCodes(Source.ValidCodes ? std::make_unique<TRixCodeList>(*Source.ValidCodes) : nullptr),
      SingleCode(Source.SingleCode),
      Codes(Source.Codes ? std::make_unique<TRixCodeList>(*Source.Codes) : nullptr),
      NumericCodes(Source.NumericCodes ? std::make_unique<TRixCodeList>(*Source.NumericCodes)
                                       : nullptr),
      ColumnMask(Source.ColumnMask),
      ColumnText(Source.ColumnText),
      Columns(Source.Columns) {}

// A new response can be selected, has no base response and has no cached numeric values.
void TGimResponse::CreateInSurvey(TMerSurvey* ASurvey, TOrvPersistent* AParent) {
  TGimSimpleDataObject::CreateInSurvey(ASurvey, AParent);
  Selectable = true;
  HasBase = false;
  FNumericValuesKnown = false;
}

void TGimResponse::AddToListView(TGimListView& View) {
  // A response with no name is shown under a translated placeholder label instead of an empty one.
  if (Name.empty())
    View.AddItem(CurrentLangManager().Translate(
                     Cp1250("<PLK>wybierz zakres wartości<ENU>select values range")),
                 this);
  else
    TGimSimpleDataObject::AddToListView(View);
}

bool TGimResponse::UsesOtherRecset(const TMerRecset* Recset) const {
  // Only the first column's record set is compared; a response without columns never counts as
  // using another set.
  return HasColumns() && Columns->GetItem(0)->Recset != Recset;
}

bool TGimResponse::SameColumnsAs(const TGimResponse& Other) const {
  // Equal column counts, and each of this response's columns found in Other; the order of the
  // columns is not compared.
  const int N = ColumnCount();
  if (N != Other.ColumnCount()) return false;
  for (int I = 0; I < N; ++I)
    if (Other.Columns->IndexOf(*Columns->GetItem(I)) < 0) return false;
  return true;
}

void TGimResponse::SetColumn(TRixScanner* Scanner, const std::string& Spec) {
  // A new list replaces the old one and keeps the old list's survey when there was one. Other
  // responses that share the old list are left unchanged.
  auto L = std::make_shared<TMerRecsetColList>(Columns ? Columns->Survey : Survey);
  L->Add(GimCreateCol(Survey, Scanner, Spec));
  Columns = std::move(L);
}

// Copy-on-write: a list still shared with another response is cloned before the caller edits it,
// so shared lists are never changed in place.
TMerRecsetColList& TGimResponse::OwnColumns() {
  if (!Columns)
    Columns = std::make_shared<TMerRecsetColList>(Survey);
  else if (Columns.use_count() > 1)
    Columns = std::make_shared<TMerRecsetColList>(*Columns);
  return *Columns;
}

// The result is computed once and then cached; Recset is not used. The values are the first
// column's distinct non-missing values that lie in the numeric codes, sorted, with duplicates
// removed. Example: values 3, 1, 3 and the missing value with numeric [1..3] give {1, 3}.
const std::vector<double>* TGimResponse::GetNumericValues(TMerRecset* Recset) {
  if (!NumericCodes) return nullptr;
  if (FNumericValuesKnown) return &FNumericValues;
  FNumericValues.clear();
  if (HasColumns()) {
    const TMerRecsetCol& Col = *Columns->GetItem(0);
    const std::vector<TInterval> Num = Flatten(NumericCodes.get());
    std::vector<double> V;
    // The column's distinct values when its record set keeps them; else the whole column.
    if (!Col.Recset || !Col.Recset->DistinctValues(Col.Name, V)) Col.LoadInto(V);
    for (double X : V)
      if (X != GimValueNoData && InAny(Num, X)) FNumericValues.push_back(X);
    std::sort(FNumericValues.begin(), FNumericValues.end());
    FNumericValues.erase(std::unique(FNumericValues.begin(), FNumericValues.end()),
                         FNumericValues.end());
  }
  (void)Recset;
  FNumericValuesKnown = true;
  return &FNumericValues;
}

int TGimResponse::GetNumericValueCount(TMerRecset* Recset) {
  // Without numeric codes the response stands for a single value, so the count is 1.
  if (!NumericCodes) return 1;
  return static_cast<int>(GetNumericValues(Recset)->size());
}

void TGimResponse::RegisterColumns(TMerRecset*, TMerRecsetColList& Cols) {
  // AddUnique keeps each column once even when several responses name it.
  for (int I = 0; I < ColumnCount(); ++I) Cols.AddUnique(*Columns->GetItem(I));
}

std::unique_ptr<TMerRecsetColList> TGimResponse::SelectColumns(std::vector<uint8_t>& Selected,
                                                               std::vector<uint8_t>& Missing,
                                                               bool First, TMerRecsetColList& Cols,
                                                               TMerRecset* Recset) {
  // A non-owning list that picks the entries of Cols this response names, so the caller keeps
  // ownership of the columns.
  auto L = std::make_unique<TMerRecsetColList>(Survey);
  L->OwnsObjects = false;
  for (int I = 0; I < Cols.Count(); ++I) {
    TMerRecsetCol* C = Cols.GetItem(I);
    if (Columns && Columns->IndexOf(*C) >= 0) L->Add(C);
  }
  if (!L->Empty()) return L;
  // When no column applies and this is the first response, the result is set to nothing selected
  // and everything missing.
  if (First) {
    const size_t N = RecCountOf(Recset);
    Selected.assign(N, 0);
    Missing.assign(N, 1);
  }
  return nullptr;
}

void TGimResponse::Evaluate(std::vector<uint8_t>& Selected, std::vector<uint8_t>& Missing,
                            bool First, TMerRecsetColList& Cols, TMerRecset* Recset) {
  // N0 below is the record count of set 0, taken as the number of respondents that every join is
  // indexed by.
  const int N = RecCountOf(Recset);
  if (Selected.size() != static_cast<size_t>(N) || Missing.size() != static_cast<size_t>(N)) {
    // Sized for the record set; an earlier result of another size cannot be combined.
    Selected.assign(N, 0);
    Missing.assign(N, 1);
    // Sized for this record set; an earlier result of another size cannot be combined, so this
    // column assigns instead.
    First = true;
  }
  std::unique_ptr<TMerRecsetColList> Sel = SelectColumns(Selected, Missing, First, Cols, Recset);
  if (!Sel) return;
  const TMatcher M(*this);
  const int Target = RecsetIndexOf(Survey, Recset);
  const int N0 = Survey && Survey->RecsetCount() > 0 ? RecCountOf(Survey->Recset(0)) : 0;
  std::vector<uint8_t> RS, RM;  // per respondent, for the columns that cross a join
  bool Assign = First;
  // Only the first column assigns; each later column combines with what is already there.
  for (int C = 0; C < Sel->Count(); ++C, Assign = false) {
    const TMerRecsetCol& Col = *Sel->GetItem(C);
    const double* V = ValuesOf(Col);
    if (Col.Recset == Recset) {
      // The columns lie on the record set itself.
      for (int I = 0; I < N; ++I) {
        const bool S = V && M.Matches(V[I]);
        const bool Mi = !V || !M.IsValid(V[I]);
        Combine(Selected[I], Missing[I], S, Mi, Assign);
      }
      continue;
    }
    // A column on another set is first reduced to one match flag and one missing flag per
    // respondent.
    const int Source = RecsetIndexOf(Survey, Col.Recset);
    // Per respondent: the match and the invalidity over its records in the column's set.
    RS.assign(N0, 0);
    RM.assign(N0, 1);
    // From set 0 the values are already per respondent. From an unknown set, or a column without
    // values, every respondent stays unmatched and missing.
    if (V && Source == 0) {
      for (int R = 0; R < N0; ++R) {
        RS[R] = M.Matches(V[R]);
        RM[R] = !M.IsValid(V[R]);
      }
    } else if (V && Source > 0) {
      const TMerRespInPanels* J = JoinOf(Survey, Source);
      const int NS = RecCountOf(Col.Recset);
      for (int R = 0; R < N0; ++R) {
        int F, L;
        // A respondent is selected when any of its records matches, and stops being missing as
        // soon as one record is valid; the scan stops at the first match.
        if (!RangeOf(J, R, NS, F, L)) continue;
        for (int K = F; K <= L; ++K) {
          if (M.IsValid(V[K])) RM[R] = 0;
          if (M.Matches(V[K])) {
            RS[R] = 1;
            break;
          }
        }
      }
    }
    if (Target == 0) {
      // Target 0 is indexed by respondent too; R < N guards against a result shorter than the
      // respondent count.
      for (int R = 0; R < N && R < N0; ++R) Combine(Selected[R], Missing[R], RS[R], RM[R], Assign);
      continue;
    }
    // The respondents' values go to each of their records in the target record set.
    if (Assign) {
      std::fill(Selected.begin(), Selected.end(), 0);
      std::fill(Missing.begin(), Missing.end(), 1);
    }
    const TMerRespInPanels* J = JoinOf(Survey, Target);
    // Example: respondent 2 owning target records 7..9 with RS 1 sets Selected[7], Selected[8] and
    // Selected[9].
    for (int R = 0; R < N0; ++R) {
      int F, L;
      if (!RangeOf(J, R, N, F, L)) continue;
      for (int K = F; K <= L; ++K) {
        Selected[K] |= RS[R];
        Missing[K] &= RM[R];
      }
    }
  }
}

void TGimResponse::FillValues(std::vector<double>& Values, TMerRecset* Recset) {
  const int N = RecCountOf(Recset);
  // Every record starts as the missing value, which is also the result for a response with no
  // column or with several.
  Values.assign(N, GimValueNoData);
  if (ColumnCount() != 1) return;
  TMerRecsetCol& Col = *Columns->GetItem(0);
  std::vector<double> V;
  Col.LoadInto(V);
  // A load that does not give one value per record of the column's set leaves every record
  // missing.
  if (V.size() != static_cast<size_t>(RecCountOf(Col.Recset))) return;
  if (Col.Recset == Recset) {
    for (int I = 0; I < N; ++I)
      if (IsValidValue(V[I])) Values[I] = V[I];
    return;
  }
  const int Target = RecsetIndexOf(Survey, Recset);
  const int N0 = Survey && Survey->RecsetCount() > 0 ? RecCountOf(Survey->Recset(0)) : 0;
  // Only a per-respondent column (set 0) can be copied to a later set, and only when the target
  // holds at least as many records as there are respondents.
  if (Target <= 0 || RecsetIndexOf(Survey, Col.Recset) != 0 || N < N0) return;
  const TMerRespInPanels* J = JoinOf(Survey, Target);
  for (int R = 0; R < N0; ++R) {
    int F, L;
    // Each respondent's valid value is copied to all of its records in the target set.
    if (!RangeOf(J, R, N, F, L) || !IsValidValue(V[R])) continue;
    for (int K = F; K <= L; ++K) Values[K] = V[R];
  }
}

void TGimResponse::GetLabel(bool ForMeans, bool ShowCodes, bool MultiColumn, int ValueIndex,
                            std::string& Text) {
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  Text = GetFullName();
  // Labels for means: a response with no mean shows "[--]" when codes are shown. Numeric responses
  // show the value at ValueIndex. For means with codes shown, other responses show their code list
  // or their single code.
  if (ForMeans && HasNoMean(MultiColumn)) {
    if (ShowCodes) Text += " [--]";
  } else if (NumericCodes) {
    const std::vector<double>* V =
        GetNumericValues(HasColumns() ? Columns->GetItem(0)->Recset : nullptr);
    if (V && ValueIndex >= 0 && static_cast<size_t>(ValueIndex) < V->size())
      Text += " " + Format("[%g]", {(*V)[ValueIndex]}, FS);
  } else if (ForMeans && ShowCodes) {
    if (Codes)
      Text += " [" + CodeListAsString(*Codes, FS) + "]";
    else if (HasSingleCode)
      Text += " " + Format("[%g]", {SingleCode}, FS);
  }
}

void TGimResponse::GetBaseLabel(int Level, bool ShowCodes, std::string& Text) const {
  Text.clear();
  // Level 1 gives only the base's codes in brackets, or "[--]" when the base has none; without a
  // base the text is empty.
  const TGimResponse* B = GetBaseResponse();
  if (B) {
    const TFormatSettings& FS = CurrentLangManager().FormatSettings;
    Text = B->Codes && !B->Codes->Empty() ? "[" + CodeListAsString(*B->Codes, FS) + "]" : "[--]";
  }
  if (Level > 1) {
    const std::string Full = B ? B->GetFullName() : GetFullName();
    if (!B && Full.empty()) return;
    // Above level 1 the full name of the base, or of this response when there is no base, is put
    // in front. The separating space is added only when codes are shown, and with no base and no
    // name the text stays empty.
    Text = ShowCodes && !Text.empty() ? Full + " " + Text : Full + Text;
  }
}

namespace {
std::unique_ptr<TRixCodeList> CopyList(const TRixCodeList* L) {
  // A null list gives null, so a response can take an absent default.
  return L ? std::make_unique<TRixCodeList>(*L) : nullptr;
}

bool EqualLists(const TRixCodeList* A, const TRixCodeList* B) {
  // Two absent lists, or one, never count as equal here; similarity then rests on the single code
  // alone.
  if (!A || !B) return false;
  // Compared as normalised copies: the responses keep their codes as written.
  TRixCodeList CA(*A), CB(*B);
  return CodeListsEqual(&CA, &CB);
}
}  // namespace

void TGimResponse::Read(TRixScanner& Scanner, TGimDataObject* Context, bool PlainQuestion,
                        bool HasCode, TMerResponseList* List) {
  (void)Context;
  // The body loop runs until the block end, handling one key per pass.
  auto Body = [&] {
    for (;;) {
      if (GimAtBlockEnd(Scanner)) return;
      if (Scanner.Token->Is<TRixTokenDefStart>()) {
        // A nested definition is not allowed in a response: it is reported and skipped whole.
        GimSkipBlock(Scanner, &TMerMsgError_UnexpectedDef);
        continue;
      }
      const TOrvTextPos KeyPos = Scanner.Token->StartPos;
      // The uniqueness check runs only when this key changed the ID, and compares it with the
      // other responses of the list.
      const std::string OldID = ID;
      if (GimReadObjectText(Scanner, *this, true)) {
        if (ID != OldID && List) {
          for (int I = 0; I < List->Count(); ++I) {
            TGimResponse* O = List->GetItem(I);
            if (O && O != this && SameText(O->ID, ID)) {
              Scanner.AddMsgAt(TMerError_IDNotUnique, KeyPos);
              break;
            }
          }
        }
        continue;
      }
      if (ReadColumns(Scanner, Survey, Columns)) continue;
      std::string S;
      // The keys "columnMask" and "columnText" are recognised only outside plain questions; there
      // they fall through to the code keys and, failing those, are reported as unknown keys.
      if (!PlainQuestion) {
        if (Scanner.ReadString("columnMask", S, /*AllowMultiLine=*/false, /*AllowEmpty=*/true,
                               nullptr)) {
          ColumnMask = S;
          continue;
        }
        if (Scanner.LastReadResult() != TRixReadResult::NoMatch) continue;
        if (Scanner.ReadString("columnText", S, /*AllowMultiLine=*/false, /*AllowEmpty=*/true,
                               nullptr)) {
          ColumnText = S;
          continue;
        }
        if (Scanner.LastReadResult() != TRixReadResult::NoMatch) continue;
      }
      TCodeKind Kind;
      if (ReadCodes(Scanner, SingleCode, Codes, NumericCodes, Kind)) {
        // A code list replaces the other list and the single code.
        if (Kind == TCodeKind::Single) HasSingleCode = true;
        if (Kind == TCodeKind::Range || Kind == TCodeKind::Numeric) HasSingleCode = false;
        if (Kind == TCodeKind::Range) NumericCodes.reset();
        if (Kind == TCodeKind::Numeric) Codes.reset();
        continue;
      }
      if (GimReadAttributes(Scanner, Attributes)) continue;
      GimUnknownKey(Scanner);
    }
  };
  auto Close = [&] {
    // Existing valid codes are extended with this response's own codes (numeric first, then range,
    // then the single code) and normalised.
    if (ValidCodes) {
      if (NumericCodes)
        CopyCodeList(*ValidCodes, *NumericCodes);
      else if (Codes)
        CopyCodeList(*ValidCodes, *Codes);
      else if (HasSingleCode)
        ValidCodes->Add(std::make_unique<TRixCodeSingle>(SingleCode));
      NormalizeCodeList(*ValidCodes);
    }
    // The checks below run only when the survey asks for thorough checks.
    if (!Survey || !Survey->ThoroughChecks) return;
    AfterRead(Scanner, HasCode, PlainQuestion);
    if (!List) return;
    for (int I = 0; I < List->Count(); ++I) {
      TGimResponse* O = List->GetItem(I);
      if (!O || O == this) continue;
      // A response is similar to another when they have the same single code, equal range lists or
      // equal numeric lists, and the same columns (both without columns counts as the same). One
      // warning is enough.
      const bool Similar = (HasSingleCode && O->HasSingleCode && SingleCode == O->SingleCode) ||
                           EqualLists(Codes.get(), O->Codes.get()) ||
                           EqualLists(NumericCodes.get(), O->NumericCodes.get());
      const bool SameCols =
          ColumnCount() == 0 ? O->ColumnCount() == 0 : Columns->SameCols(O->Columns.get());
      if (Similar && SameCols) {
        Scanner.AddMsgAt(TMerMsgWarning_SimilarCodeCol, Scanner.LastTokenEnd());
        break;
      }
    }
  };
  GimReadAndClose(Body, Close);
}

// ---- TMerResponseList

void TMerResponseList::CreateInSurvey(TMerSurvey* ASurvey, TOrvPersistent* AParent) {
  TGimDataObject::CreateInSurvey(ASurvey, AParent);
  // The child list is created only when absent, so creating the list again keeps its responses.
  if (!ChildList()) SetChildList(std::make_unique<TGimDataObjectList>(true));
}

void TMerResponseList::AddToListView(TGimListView& View) {
  for (int I = 0; I < ChildCount(); ++I) Child(I)->AddToListView(View);
}

TGimResponse* TMerResponseList::GetItem(int Index) const {
  // Out-of-range indices and children that are nested lists give null.
  if (Index < 0 || Index >= ChildCount()) return nullptr;
  return As<TGimResponse>(Child(Index));
}

// Depth first: nested lists are searched in place, so the first match in child order wins.
TGimResponse* TMerResponseList::FindByID(std::string_view AID) const {
  for (int I = 0; I < ChildCount(); ++I) {
    TGimSimpleDataObject* C = Child(I);
    if (auto* R = As<TGimResponse>(C)) {
      if (SameText(R->GetID(), AID)) return R;
    } else if (auto* L = As<TMerResponseList>(C)) {
      if (TGimResponse* R = L->FindByID(AID)) return R;
    }
  }
  return nullptr;
}

std::string TMerResponseList::GetIDText() const {
  std::string S;
  // The IDs are joined with ", ".
  for (int I = 0; I < ChildCount(); ++I) S += (I ? ", " : "") + Child(I)->GetID();
  return S;
}

std::string TMerResponseList::GetNickText() const {
  std::string S;
  for (int I = 0; I < ChildCount(); ++I) {
    std::string T = Child(I)->GetNick();
    // The nick is used, or the name when the nick is empty.
    if (T.empty()) T = Child(I)->GetName();
    S += (I ? ", " : "") + T;
  }
  return S;
}

bool TMerResponseList::SameItems(const TMerResponseList* Other) const {
  if (!Other) return false;
  if (Count() != Other->Count()) return false;
  // Children are compared by identity and in order, not by content.
  for (int I = 0; I < Count(); ++I)
    if (Child(I) != Other->Child(I)) return false;
  return true;
}

// Multi-column means a response with several columns, or two consecutive responses at one level
// whose columns differ; nested lists are checked on their own.
bool TMerResponseList::HasMultiColumn() const {
  const TGimResponse* Prev = nullptr;
  for (int I = 0; I < ChildCount(); ++I) {
    TGimSimpleDataObject* C = Child(I);
    if (auto* L = As<TMerResponseList>(C)) {
      if (L->HasMultiColumn()) return true;
      continue;
    }
    auto* R = As<TGimResponse>(C);
    if (!R) continue;
    if (R->ColumnCount() > 1) return true;
    if (Prev && !Prev->SameColumnsAs(*R)) return true;
    Prev = R;
  }
  return false;
}

int TMerResponseList::CountBaseResponses() const {
  // Counts only the direct children marked as having a base; nested lists and unmade bases count
  // too via HasBase.
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    if (TGimResponse* R = GetItem(I); R && R->HasBase) ++N;
  return N;
}

namespace {

// Some columns, the same in the same order (a response reads its first column for its values).
bool SameColumnsInOrder(const TGimResponse& A, const TGimResponse& B) {
  const int N = A.ColumnCount();
  // Responses without columns never match here, so they keep their own column lists.
  if (N == 0 || N != B.ColumnCount()) return false;
  for (int I = 0; I < N; ++I)
    if (!A.Columns->GetItem(I)->SameCol(*B.Columns->GetItem(I))) return false;
  return true;
}

}  // namespace

void TMerResponseList::BuildBaseResponses() {
  // Which responses have a base response is known at once (the pages list them); the base
  // responses themselves are made when the first of the list is asked for (most questions of
  // a survey never are, in a session).
  GroupResponses(false);
  // GetBaseResponse turns the pending flag into MakeBaseResponses on first use.
  FBasesPending = true;
}

void TMerResponseList::MakeBaseResponses() {
  // Clearing the flag first means a second call, including one reached through GetBaseResponse
  // while making, does nothing.
  if (!FBasesPending) return;
  FBasesPending = false;
  GroupResponses(true);
}

// The key is the sorted list of (column name, record set) pairs, so B{y,x} finds A{x,y} through
// the map; repeats show as equal neighbours after sorting.
void TMerResponseList::GroupResponses(bool MakeBases) {
  // A response joins the group of the first earlier response with the same columns
  // (SameColumnsAs). A first response that names no column twice is found by its set of
  // columns at once: only a response with that very set matches it. The few first responses
  // that name a column twice are tried one by one.
  using TColKey = std::vector<std::pair<std::string, uintptr_t>>;
  auto KeyOf = [](const TGimResponse& R, bool& Repeats) {
    TColKey Key;
    for (int C = 0; C < R.ColumnCount(); ++C) {
      const TMerRecsetCol& Col = *R.Columns->GetItem(C);
      Key.emplace_back(Col.Name, reinterpret_cast<uintptr_t>(Col.Recset));
    }
    std::sort(Key.begin(), Key.end());
    Repeats = std::adjacent_find(Key.begin(), Key.end()) != Key.end();
    return Key;
  };
  std::vector<TGimResponse*> Firsts;
  std::map<TColKey, size_t> FirstByColumns;
  std::vector<size_t> FirstsWithRepeats;
  for (int I = 0; I < Count(); ++I) {
    TGimResponse* R = GetItem(I);
    if (!R) continue;
    bool Repeats = false;
    TColKey Key = KeyOf(*R, Repeats);
    // Found equal to Firsts.size() means no group. Firsts with repeated columns are tried only
    // where they come before the map hit, so the earliest matching first wins.
    size_t Found = Firsts.size();
    if (!Repeats) {
      auto It = FirstByColumns.find(Key);
      if (It != FirstByColumns.end()) Found = It->second;
    }
    for (size_t F : FirstsWithRepeats) {
      if (F >= Found) break;
      if (Firsts[F]->SameColumnsAs(*R)) {
        Found = F;
        break;
      }
    }
    TGimResponse* Group = Found < Firsts.size() ? Firsts[Found] : nullptr;
    const bool NoMean = R->Attributes & GimAttrNoMean;
    // Built anew: a response that led a group before (its columns since changed) leads none
    // unless it still comes first.
    R->FBaseResponse.reset();
    R->HasBase = false;
    if (Group) {
      // A response on its group's very columns, in their order, reads the first response's
      // list: a question's responses on one column hold one list of it, not one each (nothing
      // changes a shared list in place).
      if (R->Columns != Group->Columns && SameColumnsInOrder(*R, *Group))
        R->Columns = Group->Columns;
      // Only the first pass groups and shares columns; responses marked noMean add no codes to the
      // base.
      if (!MakeBases || NoMean) continue;
      // Firsts come before their members in the loop, so the group's base already exists in this
      // pass.
      TGimResponse& B = *Group->FBaseResponse;
      if (!B.Codes) B.Codes = std::make_unique<TRixCodeList>();
      // The base's codes grow as a union: numeric codes, else the range list, else the single
      // code. Example: first code 1, member range 2..3 gives {1, 2..3}.
      if (R->NumericCodes)
        CopyCodeList(*B.Codes, *R->NumericCodes);
      else if (R->Codes)
        CopyCodeList(*B.Codes, *R->Codes);
      else if (R->HasSingleCode)
        B.Codes->Add(std::make_unique<TRixCodeSingle>(R->SingleCode));
      continue;
    }
    if (Repeats)
      FirstsWithRepeats.push_back(Firsts.size());
    else
      FirstByColumns.emplace(std::move(Key), Firsts.size());
    Firsts.push_back(R);
    if (!MakeBases) {
      R->HasBase = true;
      continue;
    }
    // The base response starts as a copy without a base response of its own.
    auto B = std::make_unique<TGimResponse>(*R, TGimResponse::TBaseOf{});
    B->Owner = R;
    // A noMean first response starts its base with an empty code list; otherwise numeric codes
    // become the base's code list, and a lone single code becomes a one-item list.
    if (NoMean) {
      B->Codes = std::make_unique<TRixCodeList>();
      B->NumericCodes.reset();
    } else if (B->NumericCodes) {
      B->Codes = std::move(B->NumericCodes);
    } else if (!B->Codes && B->HasSingleCode) {
      B->Codes = std::make_unique<TRixCodeList>();
      B->Codes->Add(std::make_unique<TRixCodeSingle>(B->SingleCode));
    }
    R->FBaseResponse = std::move(B);
    R->HasBase = true;
  }
  if (!MakeBases) return;
  // After all members are added, each union is normalised and marked as valid codes.
  for (TGimResponse* F : Firsts) {
    TGimResponse& B = *F->FBaseResponse;
    if (B.Codes) {
      NormalizeCodeList(*B.Codes);
      B.CodesAreValid = true;
    }
  }
}

void TMerResponseList::CheckOverlaps(TRixScanner* Scanner) {
  // The single code is preferred, then the range list, then the numeric list; Tmp holds the
  // one-item list and must outlive the returned pointer.
  auto CodesOf = [](const TGimResponse& R, TRixCodeList& Tmp) -> const TRixCodeList* {
    if (R.HasSingleCode) {
      Tmp.Add(std::make_unique<TRixCodeSingle>(R.SingleCode));
      return &Tmp;
    }
    return R.Codes ? R.Codes.get() : R.NumericCodes.get();
  };
  bool Warned = false;
  for (int I = 0; I < Count(); ++I) {
    TGimResponse* A = GetItem(I);
    if (!A) continue;
    for (int J = I + 1; J < Count(); ++J) {
      TGimResponse* B = GetItem(J);
      if (!B) continue;
      // Pairs are compared only when their columns match; two responses without columns count as
      // matching.
      const bool Same = A->ColumnCount() == 0 ? B->ColumnCount() == 0 : A->SameColumnsAs(*B);
      if (!Same) continue;
      TRixCodeList TA, TB;
      const TRixCodeList* CA = CodesOf(*A, TA);
      const TRixCodeList* CB = CodesOf(*B, TB);
      if (!CA || !CB || !CodeListsOverlap(*CA, *CB)) continue;
      // The overlap warning is given once per list, and not for a pair where either response
      // allows overlaps.
      const uint8_t Allow = (A->Attributes | B->Attributes) & GimAttrAllowOverlaps;
      if (!Allow && !Warned) {
        Warned = true;
        if (Scanner) Scanner->AddMsgAt(TMerMsgWarning_CodeOverlaps, Scanner->LastTokenEnd());
      }
      // A noMean mismatch in an overlapping pair is an error and ends the check at once.
      if (((A->Attributes ^ B->Attributes) & GimAttrNoMean) != 0) {
        if (Scanner) Scanner->AddMsgAt(TMerMsgError_NoMeanInconsistent, Scanner->LastTokenEnd());
        return;
      }
    }
  }
}

TGimResponse* TMerResponseList::AppendResponse() {
  // The survey's factory is used, so survey-specific response classes are appended as children of
  // this list.
  return static_cast<TGimResponse*>(AddChild(GimCreateResponse(Survey, this)));
}

TGimResponse* TMerResponseList::ReadResponse(TRixScanner& Scanner, TGimDataObject* Context,
                                             bool PlainQuestion, bool HasCode) {
  TGimResponse* P = AppendResponse();
  P->Read(Scanner, Context, PlainQuestion, HasCode, this);
  return P;
}

void TMerResponseList::Read(TRixScanner& Scanner, TGimDataObject* Context, bool PlainQuestion,
                            bool HasCode, TMerResponseList* List, int Depth) {
  (void)List;
  // Defaults read in the list body apply only to responses that come after them; a nested list
  // starts with none of its own.
  std::unique_ptr<TMerRecsetColList> DefCols;
  double DefCode = 0;
  std::unique_ptr<TRixCodeList> DefRange, DefNumeric;
  TCodeKind Kind = TCodeKind::None;
  uint8_t DefAttr = 0;
  for (;;) {
    if (GimAtBlockEnd(Scanner)) return;
    if (Scanner.ReadDefComplexStart("responseList")) {
      // The nested list's responses are appended to this same list; the depth check skips lists
      // nested too deeply.
      if (!GimSkipTooDeep(Scanner, Depth + 1))
        Read(Scanner, Context, PlainQuestion, HasCode, this, Depth + 1);
      continue;
    }
    if (Scanner.ReadDefComplexStart("response")) {
      TGimResponse* P = AppendResponse();
      // Each response gets its own copy of the default columns, not a shared list.
      if (DefCols) P->Columns = std::make_unique<TMerRecsetColList>(*DefCols);
      P->Attributes |= DefAttr;
      if (Kind == TCodeKind::Single) {
        P->SingleCode = DefCode;
        P->HasSingleCode = true;
      } else if (Kind == TCodeKind::Range) {
        P->Codes = CopyList(DefRange.get());
      } else if (Kind == TCodeKind::Numeric) {
        P->NumericCodes = CopyList(DefNumeric.get());
      }
      // A default code counts as having a code for the response's checks.
      P->Read(Scanner, Context, PlainQuestion, HasCode || Kind != TCodeKind::None, this);
      continue;
    }
    if (Scanner.Token->Is<TRixTokenDefStart>()) {
      GimSkipBlock(Scanner);
      continue;
    }
    if (ReadColumns(Scanner, Survey, DefCols)) continue;
    // The last of "code", "range" and "numeric" decides which default applies.
    TCodeKind Read;
    if (ReadCodes(Scanner, DefCode, DefRange, DefNumeric, Read)) {
      // A key whose value failed keeps the previous default kind.
      if (Read != TCodeKind::None) Kind = Read;
      continue;
    }
    if (GimReadAttributes(Scanner, DefAttr)) continue;
    GimUnknownKey(Scanner);
  }
}

}  // namespace quin
