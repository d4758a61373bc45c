// The data-info keys of the media elements.
#include "analysis/pelresmediakeys.h"

#include <memory>

#include "analysis/pelrwobject.h"
#include "base/orvdays.h"
#include "base/orvstrings.h"
#include "deflang/rixscanner.h"
#include "deflang/rixwriter.h"
#include "surveykit/gimmedia.h"

namespace quin {

// Items is emptied whatever the outcome, so a failed or non-matching read hands back an empty list
// and never the caller's old contents; the loop also stops at once when no list was read.
bool ReadMediaListKey(TRixScanner& Scanner, std::string_view Key, std::vector<std::string>& Items,
                      bool& Taken) {
  std::unique_ptr<TRixTextList> List;
  const bool Read = Scanner.ReadIdentifierList(Key, List);
  Taken = RixKeyTaken(Scanner, Read);
  Items.clear();
  for (int I = 0; Read && List && I < List->Count(); ++I) Items.push_back(List->GetItem(I)->Text());
  return Read;
}

void WriteMediaListKey(TStream& Stream, int& Indent, std::string_view Key,
                       const std::vector<std::string>& Items) {
  WriteKeyValue(Stream, Indent, Key, "", JoinList(Items));
}

bool ReadMediaObjectsKey(TRixScanner& Scanner, std::string_view Key, const TGimMedia* Media,
                         const ClassInfo& ObjClass, std::vector<TGimSimpleDataObject*>& Objects) {
  std::vector<std::string> IDs;
  bool Taken = false;
  // On a non-matching instruction Objects keeps its previous contents and the answer is Taken, so
  // a key that matched but failed still counts as consumed.
  if (!ReadMediaListKey(Scanner, Key, IDs, Taken)) return Taken;
  Objects.clear();
  // Lookup goes through the media's root module; without Media or its module every identifier is
  // dropped, leaving Objects empty while the answer stays true.
  for (const std::string& ID : IDs)
    if (TGimSimpleDataObject* O =
            Media && Media->RootModule ? Media->RootModule->FindObject(ObjClass, ID) : nullptr)
      Objects.push_back(O);
  return true;
}

bool ReadMediaIndicatorKey(TRixScanner& Scanner, const TGimMedia* Media, TGimMediaInd*& Indicator) {
  std::string ID;
  // A failed read leaves Indicator untouched, while a successful read with an unknown identifier
  // sets it to null.
  if (!Scanner.ReadIdentifier("indicator", ID)) return RixKeyTaken(Scanner, false);
  Indicator = Media && Media->Indicators ? Media->Indicators->FindByText(ID) : nullptr;
  return true;
}

void WriteIndicatorKey(TStream& Stream, int& Indent, const TGimMediaInd* Indicator) {
  // Without an indicator the key is omitted entirely.
  if (Indicator) WriteKeyIdentifier(Stream, Indent, "indicator", "", Indicator->GetID());
}

bool ReadDaysKey(TRixScanner& Scanner, std::string_view Key, uint8_t& Days) {
  std::vector<std::string> Keys;
  bool Taken = false;
  if (!ReadMediaListKey(Scanner, Key, Keys, Taken)) return Taken;
  TOrvDaySet Set;
  for (const std::string& K : Keys) {
    TOrvDay D = dMon;
    // An unrecognised key counts as Monday, so the list "xyz, tue" yields the mask with the Monday
    // and Tuesday bits.
    if (!DayFromKey(K, D)) D = dMon;
    Set.Include(D);
  }
  Days = Set.Bits();
  return true;
}

void WriteDaysKey(TStream& Stream, int& Indent, std::string_view Key, uint8_t Days) {
  std::vector<std::string> Keys;
  const TOrvDaySet Set = TOrvDaySet::FromBits(Days);
  // Days are written in order from dMon to dSun, whatever order they were read in.
  for (int D = dMon; D <= dSun; ++D)
    if (Set.Contains(static_cast<TOrvDay>(D))) Keys.emplace_back(DayKey(static_cast<TOrvDay>(D)));
  WriteMediaListKey(Stream, Indent, Key, Keys);
}

}  // namespace quin
