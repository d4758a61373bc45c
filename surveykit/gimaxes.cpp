/*
 * Reads a grid question's response axes from the definition language, checks them and expands them
 * into the question's own responses. Each TGimResponseAxis holds a response list read from one
 * responseAxis block. TGimResponseAxisList reads those axes together with the grid's columnMask
 * and its single code or code range, and checks each axis as soon as it is read. Closing the block
 * checks the grid as a whole. Expand runs only when the mask is non-empty, the mask has one '*'
 * per column axis, there is at least one column axis and a question is given; it then adds one
 * response per combination of the axes' responses. Problems are reported to the scanner as
 * messages, and reading goes on after them.
 */
#include "surveykit/gimaxes.h"

#include "deflang/rixcodereader.h"
#include "deflang/rixscanner.h"
#include "surveykit/gimquestions.h"
#include "surveykit/mermessages.h"
#include "surveykit/mersurvey.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TGimResponseAxis, TGimDataObject)
QUIN_IMPLEMENT_CLASS(TGimResponseAxisList, TOrvObjectList)

#define QUIN_MSG(Name, Kind, Text) const TOrvMsgClass Name{#Name, &Kind, Text};
QUIN_MSG(TGimError_ResponsesNotDefined, TOrvMsgKind_Error,
         "<PLK>Nie zdefiniowano żadnych odpowiedzi.<ENU>No responses defined.")
QUIN_MSG(TGimError_CodeAndRangeInvalid, TOrvMsgKind_Error,
         "<PLK>W pytaniu tabelarycznym dozwolona tylko jedna z instrukcji code i range.<ENU>Only "
         "one of code and range valid in grid question.")
QUIN_MSG(TGimError_ColDefsInvalid, TOrvMsgKind_Error,
         "<PLK>Odpowiedzi nie mogą definiować column, columnList czy columnMask.<ENU>Responses "
         "may not define column, columnList, nor columnMask.")
QUIN_MSG(TGimError_ColCodeDefsInvalid, TOrvMsgKind_Error,
         "<PLK>Każda odpowiedź musi definiować code/range/numeric lub columnText.<ENU>Each "
         "response must defined code/range/numeric or columnText.")
QUIN_MSG(TGimError_ColCodeDefsInconsistent, TOrvMsgKind_Error,
         "<PLK>Definicje odpowiedzi nie są spójne (niektóre definiują code/range/numeric, "
         "niektóre - columnText).<ENU>Response definition are inconsistent (some "
         "code/range/numeric, some columnText).")
QUIN_MSG(TGimError_AxisNotDefined, TOrvMsgKind_Error,
         "<PLK>Brak definicji osi (kolumnowych) w pytaniu tabelarycznym.<ENU>No (column) axes "
         "defined in grid question.")
QUIN_MSG(TGimError_NonColAxisLegalIffCodeRangeNotDefined, TOrvMsgKind_Error,
         "<PLK>Osie typu code/range/numeric dozwolone tylko wtedy, gdy nie została wprowadzona "
         "definicja code/range w pytaniu.<ENU>Code/range/numeric axis allowed if no code/range "
         "specified in question.")
QUIN_MSG(TGimError_AtMostOneNonColAxisAllowed, TOrvMsgKind_Error,
         "<PLK>Co najwyżej jedna oś dozwolona typu code/range/numeric.<ENU>At most one "
         "code/range/numeric axis allowed.")
QUIN_MSG(TGimError_OnlyLastAxisMayBeNonCol, TOrvMsgKind_Error,
         "<PLK>Tylko ostatnia oś może być typu code/range/numeric.<ENU>Only last axis may be of "
         "the code/range/numeric type.")
QUIN_MSG(TGimError_ColMaskNotDefined, TOrvMsgKind_Error,
         "<PLK>Maska kolumn (columnMask) nie została zdefiniowana (lub pusta) w pytaniu "
         "tabelarycznym.<ENU>columnMask not defined or empty in grid question.")
QUIN_MSG(TGimError_ColMaskInvalidInGrid, TOrvMsgKind_Error,
         "<PLK>Nieprawidłowa maska kolumn (columnMask) w pytaniu tabelarycznym (liczba gwiazdek "
         "<> liczby osi kolumn).<ENU>Invalid columnMask in grid question (number of asterisks "
         "<> number of column axes).")
QUIN_MSG(TGimError_GridTooLarge, TOrvMsgKind_Error,
         "<PLK>Pytanie tabelaryczne daje zbyt wiele odpowiedzi.<ENU>The grid question gives too "
         "many responses.")
#undef QUIN_MSG

// ---- TGimResponseAxis

TGimResponseAxis::TGimResponseAxis(const TGimResponseAxis& Source)
    : TGimDataObject(Source), Responses(Source.Responses ? CopyOf(*Source.Responses) : nullptr) {
  // Points the copied list's owner at the new axis rather than at the source.
  if (Responses) Responses->Owner = this;
}

void TGimResponseAxis::CreateInSurvey(TMerSurvey* ASurvey, TOrvPersistent* AParent) {
  TGimDataObject::CreateInSurvey(ASurvey, AParent);
  // Read uses Responses without a null check, so an axis must be created in a survey before it is
  // read.
  Responses = GimCreateResponseList(ASurvey, this);
}

// The first response alone decides whether this is a code axis; an empty or missing list gives
// false. ConsistentKinds checks that the other responses agree.
bool TGimResponseAxis::IsCodeAxis() const {
  const TGimResponse* F = Responses ? Responses->GetItem(0) : nullptr;
  return F && F->HasCodes();
}

// Null items are skipped, so an empty or missing list also gives true.
bool TGimResponseAxis::NoColumnsDefined() const {
  for (int I = 0; Responses && I < Responses->Count(); ++I)
    if (const TGimResponse* R = Responses->GetItem(I))
      if (R->HasColumns() || !R->ColumnMask.empty()) return false;
  return true;
}

// Each response needs codes or a column text; null items are skipped, so an empty list passes.
bool TGimResponseAxis::AllHaveCodesOrText() const {
  for (int I = 0; Responses && I < Responses->Count(); ++I)
    if (const TGimResponse* R = Responses->GetItem(I))
      if (!R->HasCodes() && R->ColumnText.empty()) return false;
  return true;
}

// Every response must match the first one's HasCodes; for example, code, code, text fails on the
// third response.
bool TGimResponseAxis::ConsistentKinds() const {
  const bool Code = IsCodeAxis();
  for (int I = 0; Responses && I < Responses->Count(); ++I)
    if (const TGimResponse* R = Responses->GetItem(I))
      if (R->HasCodes() != Code) return false;
  return true;
}

// Responses come from nested responseList or response blocks, and other nested blocks are skipped
// whole. Plain keys go to the object's text fields; anything else is reported as unknown.
void TGimResponseAxis::Read(TRixScanner& Scanner) {
  auto Body = [&] {
    for (;;) {
      if (GimAtBlockEnd(Scanner)) return;
      if (Scanner.ReadDefComplexStart("responseList")) {
        Responses->Read(Scanner, this, /*PlainQuestion=*/false, /*HasCode=*/false, Responses.get());
        continue;
      }
      if (Scanner.ReadDefComplexStart("response")) {
        Responses->ReadResponse(Scanner, this, /*PlainQuestion=*/false, /*HasCode=*/false);
        continue;
      }
      if (Scanner.Token->Is<TRixTokenDefStart>()) {
        GimSkipBlock(Scanner);
        continue;
      }
      if (GimReadObjectText(Scanner, *this, true)) continue;
      GimUnknownKey(Scanner);
    }
  };
  auto Close = [&] {
    const TOrvTextPos At = Scanner.LastTokenEnd();
    // An axis without responses is reported but stays in the list; Expand later returns without
    // generating anything when any axis is empty.
    if (Responses->Count() == 0) Scanner.AddMsgAt(TGimError_ResponsesNotDefined, At);
    GimCheckIDAndName(Scanner, *this);
  };
  GimReadAndClose(Body, Close);
}

// ---- TGimResponseAxisList

TGimResponseAxisList::TGimResponseAxisList(const TGimResponseAxisList& Source)
    : TGimDataObjectList(Source),
      Survey(Source.Survey),
      ColumnMask(Source.ColumnMask),
      GridCodeKind(Source.GridCodeKind),
      GridCode(Source.GridCode),
      GridCodes(Source.GridCodes ? std::make_unique<TRixCodeList>(*Source.GridCodes) : nullptr) {}

// Linear search that returns the first axis with the ID, or null.
TGimResponseAxis* TGimResponseAxisList::FindByID(std::string_view AID) const {
  for (int I = 0; I < Count(); ++I)
    if (TGimResponseAxis* A = GetItem(I); A && A->GetID() == AID) return A;
  return nullptr;
}

// Null items are skipped here and in CountColumnAxes.
int TGimResponseAxisList::CountCodeAxes() const {
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    if (TGimResponseAxis* A = GetItem(I); A && A->IsCodeAxis()) ++N;
  return N;
}

int TGimResponseAxisList::CountColumnAxes() const {
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    if (TGimResponseAxis* A = GetItem(I); A && A->IsColumnAxis()) ++N;
  return N;
}

// Reports at most one message per axis: the first failing check, in this order: column
// definitions, then a missing code or text, then mixed kinds.
void TGimResponseAxisList::CheckAxis(TRixScanner& Scanner, const TGimResponseAxis& Axis) {
  const TOrvTextPos At = Scanner.LastTokenEnd();
  if (!Axis.NoColumnsDefined())
    Scanner.AddMsgAt(TGimError_ColDefsInvalid, At);
  else if (!Axis.AllHaveCodesOrText())
    Scanner.AddMsgAt(TGimError_ColCodeDefsInvalid, At);
  else if (!Axis.ConsistentKinds())
    Scanner.AddMsgAt(TGimError_ColCodeDefsInconsistent, At);
}

void TGimResponseAxisList::Read(TRixScanner& Scanner, TGimQuestion* Question) {
  auto Body = [&] {
    for (;;) {
      if (GimAtBlockEnd(Scanner)) return;
      if (Scanner.ReadDefComplexStart("responseAxis")) {
        // The axis is added to the list before it is read, so it is kept even when reading reports
        // errors, and it is checked right after.
        std::unique_ptr<TGimResponseAxis> A = NewInSurvey<TGimResponseAxis>(Survey, Question);
        TGimResponseAxis* P = Add(std::move(A));
        P->Read(Scanner);
        CheckAxis(Scanner, *P);
        continue;
      }
      if (Scanner.Token->Is<TRixTokenDefStart>()) {
        GimSkipBlock(Scanner);
        continue;
      }
      std::string S;
      if (Scanner.ReadString("columnMask", S, /*AllowMultiLine=*/false, /*AllowEmpty=*/true,
                             nullptr)) {
        ColumnMask = S;
        continue;
      }
      // When the key was recognised but the read did not succeed, the loop moves on without trying
      // code, range or the unknown-key report.
      if (Scanner.LastReadResult() != TRixReadResult::NoMatch) continue;
      const TOrvTextPos KeyPos = Scanner.Token->StartPos;
      // Given is taken before either key is read. Once a code or a range is set, any later code or
      // range is rejected and the first value stays.
      const bool Given = GridCodeKind != TGridCode::None;
      double D;
      if (Scanner.ReadNumber("code", D)) {
        if (Given) {
          Scanner.AddMsgAt(TGimError_CodeAndRangeInvalid, KeyPos);
        } else {
          GridCode = D;
          GridCodeKind = TGridCode::Code;
        }
        continue;
      }
      if (Scanner.LastReadResult() != TRixReadResult::NoMatch) continue;
      if (Scanner.ReadDefSimpleStart("range")) {
        if (Given) {
          Scanner.AddMsgAt(TGimError_CodeAndRangeInvalid, KeyPos);
          // The rejected range's codes are skipped to the end of the statement, so they are not
          // read as keys.
          Scanner.SkipStatement(false);
        } else {
          GridCodes = std::make_unique<TRixCodeList>();
          // Codes are read up to the instruction separator.
          ParseCodeList(*GridCodes, Scanner, &TRixTokenInstrSep::StaticClass());
          GridCodeKind = TGridCode::Range;
        }
        continue;
      }
      if (Scanner.LastReadResult() != TRixReadResult::NoMatch) continue;
      GimUnknownKey(Scanner);
    }
  };
  // The grid is closed however its block is left.
  GimReadAndClose(Body, [&] { Close(Scanner, Question); });
}

void TGimResponseAxisList::Close(TRixScanner& Scanner, TGimQuestion* Question) {
  const TOrvTextPos At = Scanner.LastTokenEnd();
  const int CodeAxes = CountCodeAxes();
  const int ColAxes = CountColumnAxes();
  if (ColAxes == 0) Scanner.AddMsgAt(TGimError_AxisNotDefined, At);
  // Exactly one source of codes is required: a code axis or a grid code/range, not both and not
  // neither. For example, one code axis plus a code gives an error, and no code axis with no code
  // also gives one.
  if ((CodeAxes > 0) == (GridCodeKind != TGridCode::None))
    Scanner.AddMsgAt(TGimError_NonColAxisLegalIffCodeRangeNotDefined, At);
  if (CodeAxes > 1) Scanner.AddMsgAt(TGimError_AtMostOneNonColAxisAllowed, At);
  // Each code axis other than the last is reported separately, so this can produce several
  // messages.
  for (int I = 0; I + 1 < Count(); ++I)
    if (GetItem(I)->IsCodeAxis()) Scanner.AddMsgAt(TGimError_OnlyLastAxisMayBeNonCol, At);
  // With exactly one code axis, the last axis's responses are checked for overlapping codes.
  if (CodeAxes == 1 && Count() > 0) GetItem(Count() - 1)->Responses->CheckOverlaps(&Scanner);
  // A missing mask or a wrong star count stops here, before any responses are generated. For
  // example, "Q*_*" passes with two column axes.
  if (ColumnMask.empty()) {
    Scanner.AddMsgAt(TGimError_ColMaskNotDefined, At);
    return;
  }
  int Stars = 0;
  for (char C : ColumnMask) Stars += C == '*';
  if (Stars != ColAxes) {
    Scanner.AddMsgAt(TGimError_ColMaskInvalidInGrid, At);
    return;
  }
  if (ColAxes > 0 && Question) Expand(Scanner, Question);
}

void TGimResponseAxisList::Expand(TRixScanner& Scanner, TGimQuestion* Question) {
  // The responses of each axis (nested lists hold none of their own here).
  std::vector<std::vector<TGimResponse*>> Axes;
  std::vector<bool> ColumnAxis;
  size_t Total = 1;
  for (int I = 0; I < Count(); ++I) {
    std::vector<TGimResponse*> L;
    const TMerResponseList& RL = *GetItem(I)->Responses;
    for (int J = 0; J < RL.Count(); ++J)
      if (TGimResponse* R = RL.GetItem(J)) L.push_back(R);
    // An axis without responses generates nothing.
    if (L.empty()) return;
    // Comparing against the limit divided by the axis size before multiplying keeps Total from
    // overflowing: for integers, Total*size exceeds the limit exactly when Total exceeds the
    // floored quotient.
    if (Total > MaxGridResponses / L.size()) {
      Scanner.AddMsgAt(TGimError_GridTooLarge, Scanner.LastTokenEnd());
      return;
    }
    Total *= L.size();
    ColumnAxis.push_back(GetItem(I)->IsColumnAxis());
    Axes.push_back(std::move(L));
  }
  if (Total > MaxGridResponses) {
    Scanner.AddMsgAt(TGimError_GridTooLarge, Scanner.LastTokenEnd());
    return;
  }
  const size_t K = Axes.size();
  // Whether the last axis is a code axis decides, below, who receives the grid code and whether
  // base names are trimmed.
  const bool LastIsCodeAxis = !ColumnAxis[K - 1];
  TMerResponseList& Out = *Question->Responses;
  std::vector<TGimResponse*> Generated;
  Generated.reserve(Total);
  std::vector<size_t> Index(K, 0);
  for (;;) {
    std::string ID = "r", Name, Col = ColumnMask;
    uint8_t Attr = 0;
    // The ID joins the axes' response IDs from the last axis to the first. For example, responses
    // a1 (axis 0) and b2 (axis 1) give "rb2.a1".
    for (size_t A = K; A-- > 0;) ID += Axes[A][Index[A]]->ID + (A ? "." : "");
    size_t From = 0;
    // Name becomes "<*>A<*> - <*>B" for names A and B. Attributes are ORed together. Each column
    // text replaces the next '*' after the previous replacement, so mask "Q*_*" with texts "3" and
    // "7" gives "Q3_7".
    for (size_t A = 0; A < K; ++A) {
      const TGimResponse& R = *Axes[A][Index[A]];
      if (A) Name += "<*> - ";
      Name += "<*>" + R.Name;
      Attr |= R.Attributes;
      if (!R.ColumnText.empty()) {
        const size_t Star = Col.find('*', From);
        if (Star != std::string::npos) {
          Col.replace(Star, 1, R.ColumnText);
          From = Star + R.ColumnText.size();
        }
      }
    }
    // The last axis's response decides the kind of the generated response. With a column text, the
    // response is new. Otherwise it is a copy of that code-axis response, and the new column is
    // also added to the code-axis response's own columns.
    TGimResponse& Last = *Axes[K - 1][Index[K - 1]];
    std::unique_ptr<TMerRecsetCol> C = GimCreateCol(Survey, &Scanner, Col);
    std::unique_ptr<TGimResponse> G;
    if (!Last.ColumnText.empty()) {
      G = GimCreateResponse(Survey, &Out);
    } else {
      G = std::make_unique<TGimResponse>(Last);
      G->Owner = &Out;
      Last.OwnColumns().AddUnique(*C);
    }
    G->ID = ID;
    G->Name = Name;
    G->Attributes = Attr;
    G->Columns = std::make_unique<TMerRecsetColList>(Survey);
    G->Columns->Add(std::move(C));
    Generated.push_back(static_cast<TGimResponse*>(Out.AddChild(std::move(G))));
    // The last axis varies fastest.
    size_t A = K;
    // Works like an odometer with the last axis varying fastest. For axes of sizes 2 and 3, the
    // order is (0,0),(0,1),(0,2),(1,0),(1,1),(1,2). When axis 0 wraps, A is set to K+1 to end the
    // loop.
    while (A > 0) {
      --A;
      if (++Index[A] < Axes[A].size()) break;
      Index[A] = 0;
      if (A == 0) {
        A = K + 1;
        break;
      }
    }
    if (A == K + 1) break;
  }
  // The grid's code or codes.
  auto GiveGridCode = [&](TGimResponse& R) {
    if (GridCodeKind == TGridCode::Code) {
      R.SingleCode = GridCode;
      R.HasSingleCode = true;
    } else if (GridCodeKind == TGridCode::Range && GridCodes) {
      R.Codes = std::make_unique<TRixCodeList>(*GridCodes);
    }
  };
  for (TGimResponse* R : Generated) GiveGridCode(*R);
  if (!LastIsCodeAxis)
    for (TGimResponse* R : Axes[K - 1]) GiveGridCode(*R);
  // Base responses are built after all generated responses and grid codes are in place, for every
  // axis list and for the question.
  for (int I = 0; I < Count(); ++I) GetItem(I)->Responses->BuildBaseResponses();
  Out.BuildBaseResponses();
  // With a code axis last, each base response's name is cut at its last "<*> - " separator, so the
  // final part is dropped; for example, "<*>A<*> - <*>B" would become "<*>A".
  if (LastIsCodeAxis) {
    for (int I = 0; I < Out.Count(); ++I) {
      TGimResponse* R = Out.GetItem(I);
      TGimResponse* B = R ? R->GetBaseResponse() : nullptr;
      if (!B) continue;
      std::string& N = B->Name;
      const size_t P = N.rfind("<*> - ");
      if (P != std::string::npos) N.erase(P);
    }
  }
}

}  // namespace quin
