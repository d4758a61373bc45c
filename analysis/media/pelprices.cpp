/*
 * Implements the price types: named prices grouped per press title into lists, the survey's
 * collection of those lists, and a report's price elements per title and weekday. Reading goes
 * through block readers whose Key and Block callbacks claim instructions one at a time. A price or
 * list whose reading raises an EOrvException is dropped, while its siblings are still read. Every
 * stored price passes through ValidPrice. Files use a fixed point-decimal form, while displayed
 * prices follow the current language. A report element takes its starting price from
 * FindDefaultPrice when it is given none.
 */
#include "analysis/media/pelprices.h"

#include <cmath>

#include "analysis/pelparpress.h"
#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/orvexceptions.h"
#include "base/text.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimdataobj.h"
#include "surveykit/gimpress.h"
#include "surveykit/gimreading.h"
#include "surveykit/mermessages.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelPrice, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelPriceList, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TPelPriceLists, TOrvObjectList)
QUIN_IMPLEMENT_CLASS(TPelPrices, TPelRWObject)
QUIN_IMPLEMENT_CLASS(TPelSubElemPrice, TPelSubElem)

namespace {

// Prices are never negative; what is no finite number counts as none.
double ValidPrice(double Value) { return std::isfinite(Value) && Value > 0 ? Value : 0; }

// Example: 2.5 is written as "2.50" whatever the user's language.
std::string PriceFileText(double Price) { return FormatPointDecimal("%1.2f", {Price}); }

// "objectID" = identifier: the press title, or the information that the survey has none of
// that identifier (Title then null). True when the instruction was the key.
bool ReadObjectTitle(TRixScanner& Scanner, TPelSurvey* Survey, TGimPressTitle*& Title) {
  // The position is taken before reading, so the not-found message points at the start of the key.
  const TOrvTextPos At = Scanner.Token->StartPos;
  std::string ID;
  if (!Scanner.ReadIdentifier("objectID", ID)) return RixKeyTaken(Scanner, false);
  Title = FindPressTitle(Survey, ID);
  // An unknown identifier still counts as a taken key, but it overwrites Title with null.
  if (!Title) Scanner.AddMsgArgsAt(TMerRepInfo_PressNotFound, At, {ID});
  return true;
}

}  // namespace

std::string PelPriceDisplayText(double Price) {
  return Format("%1.2n", {Price}, CurrentLangManager().FormatSettings);
}

// ---- TPelPrice

void TPelPrice::SetPrice(double Value) { FPrice = ValidPrice(Value); }

std::string TPelPrice::DisplayText() const { return PelPriceDisplayText(FPrice); }

std::string TPelPrice::FileText() const { return PriceFileText(FPrice); }

std::string TPelPrice::TreeCaption() const {
  const TFormatSettings& FS = CurrentLangManager().FormatSettings;
  if (Days.Empty()) return Format("%s [%s]", {Name, DisplayText()}, FS);
  return Format("%s - %s [%s]", {Name, DaySetToText(Days, ":"), DisplayText()}, FS);
}

void TPelPrice::ReadBlock(TRixScanner& Scanner) {
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    if (RixKeyTaken(
            S, S.ReadString("name", Name, /*AllowMultiLine=*/false, /*AllowEmpty=*/true, nullptr)))
      return true;
    double V = 0;
    // The price goes through SetPrice, so a file value of -3 is stored as 0.
    if (S.ReadNumber("price", V)) {
      SetPrice(V);
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    if (RixKeyTaken(S, S.ReadDaySet("days", Days))) return true;
    return RixKeyTaken(S, S.ReadBoolean("default", Default));
  };
  R.Read(Scanner);
}

void TPelPrice::WriteBlock(TStream& Stream, int& Indent) const {
  WriteDefStart(Stream, Indent, "price");
  WriteKeyString(Stream, Indent, "name", "", Name);
  WriteKeyValue(Stream, Indent, "price", "", FileText());
  if (!Days.Empty()) WriteKeyValue(Stream, Indent, "days", "", DaySetToKeys(Days, ", ", ":"));
  if (Default) WriteKeyBoolean(Stream, Indent, "default", "", true);
  WriteDefEnd(Stream, Indent);
}

// ---- TPelPriceList

void TPelPriceList::ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey) {
  // -1 means no "default" index was given. A price's own "default" key can still mark it.
  int32_t DefaultAt = -1;
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    if (ReadObjectTitle(S, Survey, Title)) return true;
    return RixKeyTaken(S, S.ReadInteger("default", DefaultAt));
  };
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) {
    if (!S.ReadDefComplexStart("price")) return false;
    auto P = std::make_unique<TPelPrice>();
    try {
      P->ReadBlock(S);
    } catch (const EOrvException&) {
      // Returning true tells the reader the block was consumed, so reading continues with the next
      // one.
      return true;  // the price is discarded; the messages tell why
    }
    Add(std::move(P));
    return true;
  };
  R.Read(Scanner);
  // The index is 0-based: "default = 1" marks the second price. An index beyond the list, such as
  // 2 with two prices, is ignored.
  if (DefaultAt >= 0 && DefaultAt < Count()) GetItem(DefaultAt)->Default = true;
}

void TPelPriceList::WriteBlock(TStream& Stream, int& Indent) const {
  WriteDefStart(Stream, Indent, "priceList");
  // A list without a title is written without "objectID"; TPelPrices::WriteBody skips such lists
  // anyway.
  if (Title) WriteKeyIdentifier(Stream, Indent, "objectID", "", Title->GetID());
  for (int I = 0; I < Count(); ++I) GetItem(I)->WriteBlock(Stream, Indent);
  WriteDefEnd(Stream, Indent);
}

TGimViewNode* TPelPriceList::AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode) const {
  // Skipping lists without a title keeps the tree consistent with what WriteBody writes.
  if (!Title) return nullptr;
  TGimViewNode* Node = Tree.AddChild(ParentNode, Title->GetFullName(), Title, GetImageIndex());
  for (int I = 0; I < Count(); ++I) {
    const TPelPrice* P = GetItem(I);
    Tree.AddChild(Node, P->TreeCaption(), nullptr, P->GetImageIndex());
  }
  return Node;
}

// ---- TPelPrices

TPelPrices::TPelPrices(TPelSurvey* ASurvey)
    : TPelRWObject(ASurvey), Lists(std::make_unique<TPelPriceLists>()) {}

TPelPrices::TPelPrices(const TPelPrices& Source)
    : TPelRWObject(Source), Lists(std::make_unique<TPelPriceLists>(*Source.Lists)) {}

TPelPrices& TPelPrices::operator=(const TPelPrices& Source) {
  if (&Source == this) return *this;
  TPelRWObject::operator=(Source);
  Lists = std::make_unique<TPelPriceLists>(*Source.Lists);
  return *this;
}

std::string TPelPrices::GetDefaultName() const {
  return TranslateLiteral("<PLK>Cenniki<ENU>Price list");
}

TPelPriceList* TPelPrices::FindList(const TGimPressTitle* Title) const {
  for (int I = 0; I < Lists->Count(); ++I)
    if (TPelPriceList* L = Lists->GetItem(I); L && L->Title == Title) return L;
  return nullptr;
}

TPelPrice* TPelPrices::FindDefaultPrice(const TGimPressTitle* Title, TOrvDay Day) const {
  // Example: a list holding A (default, days Mon) and B (default, no days) returns A for Mon and B
  // for Tue.
  const TPelPriceList* L = Title ? FindList(Title) : nullptr;
  for (int I = 0; L && I < L->Count(); ++I)
    if (TPelPrice* P = L->GetItem(I); P->Default && (P->Days.Empty() || P->Days.Contains(Day)))
      return P;
  return nullptr;
}

void TPelPrices::ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) {
  // Without an explicit survey, titles are resolved against the object's own Survey.
  TPelSurvey* S = ASurvey ? ASurvey : Survey;
  ReadKeysToEnd(Scanner, {}, [&](TRixScanner& Sc) {
    if (!Sc.ReadDefComplexStart("priceList")) return false;
    auto L = std::make_unique<TPelPriceList>();
    try {
      L->ReadBlock(Sc, S);
    } catch (const EOrvException&) {
      return true;  // the list is discarded; the messages tell why
    }
    Lists->Add(std::move(L));
    return true;
  });
}

void TPelPrices::WriteBody(TStream& Stream, int& Indent) const {
  // The base body is written first, then the price lists.
  TPelRWObject::WriteBody(Stream, Indent);
  // A list without title could not be found again.
  for (int I = 0; I < Lists->Count(); ++I)
    if (const TPelPriceList* L = Lists->GetItem(I); L->Title && L->Count() > 0)
      L->WriteBlock(Stream, Indent);
}

void TPelPrices::AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode) {
  for (int I = 0; I < Lists->Count(); ++I) Lists->GetItem(I)->AddToTreeView(Tree, ParentNode);
}

// ---- TPelSubElemPrice

TPelSubElemPrice::TPelSubElemPrice(const TPelPrices* Prices, TOrvDay ADay, TGimPressTitle* ATitle,
                                   const double* Price)
    : Day(ADay), Title(ATitle) {
  // An explicit price wins, even 0. Otherwise the default is used, and with no default FPrice
  // stays 0.
  if (Price) {
    SetPrice(*Price);
  } else if (const TPelPrice* P = Prices ? Prices->FindDefaultPrice(ATitle, ADay) : nullptr) {
    SetPrice(P->GetPrice());
  }
}

void TPelSubElemPrice::SetPrice(double Value) { FPrice = ValidPrice(Value); }

std::string TPelSubElemPrice::GetCode() const { return Title ? Title->GetID() : std::string(); }

void TPelSubElemPrice::WriteBlock(TStream& Stream, int& Indent) const {
  if (!Title) return;  // nothing a reader could find again
  WriteDefStart(Stream, Indent, "parPrice");
  WriteKeyIdentifier(Stream, Indent, "objectID", "", Title->GetID());
  WriteKeyValue(Stream, Indent, "price", "", PriceFileText(FPrice));
  // "day" is written only for titles with days, so a day-less title reads back with the Monday
  // default.
  if (!Title->Days.Empty()) WriteKeyIdentifier(Stream, Indent, "day", "", DayKey(Day));
  WriteDefEnd(Stream, Indent);
}

void TPelSubElemPrice::ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey) {
  TGimBlockReader R;
  R.Key = [&](TRixScanner& S) {
    // The title key is tried first. The "day" and "price" keys can come in any order.
    if (ReadObjectTitle(S, Survey, Title)) return true;
    std::string Key;
    if (S.ReadIdentifier("day", Key)) {
      DayFromKey(Key, Day);  // another text leaves the day as it was
      return true;
    }
    if (RixKeyTaken(S, false)) return true;
    double V = 0;
    if (S.ReadNumber("price", V)) {
      SetPrice(V);
      return true;
    }
    return RixKeyTaken(S, false);
  };
  // A nested "price" block contributes only its price; its name, days and default flag are
  // dropped. Whichever price key or block comes last sets the price.
  R.Block = [&](TRixScanner& S, const TOrvTextPos&) {
    if (!S.ReadDefComplexStart("price")) return false;
    TPelPrice P;
    P.ReadBlock(S);
    SetPrice(P.GetPrice());
    return true;
  };
  R.Read(Scanner);
}

}  // namespace quin
