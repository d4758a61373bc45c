// The keys that the radio and TV elements' data-info blocks share: stations and an indicator of
// the survey's media definition by identifier, weekday keys and quarter-hour codes (written so
// in a radio plan's insertions too). A list key is one identifier list, written with its items
// joined by ", ".
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pelreselem.h"
#include "surveykit/quarterhours.h"

namespace quin {

class TGimMedia;
class TGimMediaInd;
class TGimSimpleDataObject;

// Other, a reference resolved, when it is of exactly class T; else null.
template <class T>
const T* SameKindElem(const TPelResElem* Other) {
  const TPelResElem* O = TPelResElem::ResolveRef(Other);
  return O && O->IsExactly(T::StaticClass()) ? static_cast<const T*>(O) : nullptr;
}
// Other is of the class of Self with the same Field (an element's TableDataInfo_ComparePrivate).
template <class T, class TField>
bool SameElemField(const T& Self, const TPelResElem* Other, TField T::*Field) {
  const T* O = SameKindElem<T>(Other);
  return O && O->*Field == Self.*Field;
}

// Reads the identifier list Key into Items. False when the instruction is another; Taken then
// tells whether it was taken all the same (reported and skipped, as RixKeyTaken).
bool ReadMediaListKey(TRixScanner& Scanner, std::string_view Key, std::vector<std::string>& Items,
                      bool& Taken);
void WriteMediaListKey(TStream& Stream, int& Indent, std::string_view Key,
                       const std::vector<std::string>& Items);

// The list Key as objects of ObjClass in Media's tree (identifiers compared without regard to
// case), in their order; unknown identifiers are left out, every one without Media or its
// tree. The answer of an element's TableDataInfo_ReadDef.
bool ReadMediaObjectsKey(TRixScanner& Scanner, std::string_view Key, const TGimMedia* Media,
                         const ClassInfo& ObjClass, std::vector<TGimSimpleDataObject*>& Objects);
template <class T>
bool ReadStationsKey(TRixScanner& Scanner, std::string_view Key, const TGimMedia* Media,
                     std::vector<T*>& Stations) {
  std::vector<TGimSimpleDataObject*> Found;
  if (!ReadMediaObjectsKey(Scanner, Key, Media, T::StaticClass(), Found)) return false;
  Stations.clear();
  for (TGimSimpleDataObject* O : Found) Stations.push_back(static_cast<T*>(O));
  return true;
}
// The identifiers of Stations (null entries left out).
template <class T>
void WriteStationsKey(TStream& Stream, int& Indent, std::string_view Key,
                      const std::vector<T*>& Stations) {
  std::vector<std::string> IDs;
  for (const T* S : Stations)
    if (S) IDs.push_back(S->GetID());
  WriteMediaListKey(Stream, Indent, Key, IDs);
}

// "indicator": the indicator of Media's catalogue with that identifier (case ignored), else
// none. The answer of an element's TableDataInfo_ReadDef.
bool ReadMediaIndicatorKey(TRixScanner& Scanner, const TGimMedia* Media, TGimMediaInd*& Indicator);
template <class T>
bool ReadIndicatorKey(TRixScanner& Scanner, const TGimMedia* Media, T*& Indicator) {
  TGimMediaInd* Found = nullptr;
  if (!ReadMediaIndicatorKey(Scanner, Media, Found)) return false;
  Indicator = As<T>(Found);
  return true;
}
// Nothing without an indicator.
void WriteIndicatorKey(TStream& Stream, int& Indent, const TGimMediaInd* Indicator);

// Weekday keys "mon" ... "sun" (case ignored; an unknown key counts as "mon") as a day mask, bit
// d for TOrvDay d.
bool ReadDaysKey(TRixScanner& Scanner, std::string_view Key, uint8_t& Days);
void WriteDaysKey(TStream& Stream, int& Indent, std::string_view Key, uint8_t Days);

// Quarter-hour codes "Q1" ... "Q96" (case ignored; other items are passed over) as the slots of
// a set; the set is cleared first.
template <size_t N>
bool ReadQuartersKey(TRixScanner& Scanner, std::string_view Key, std::bitset<N>& Slots) {
  static_assert(N > QuarterSlotCount);
  std::vector<std::string> Codes;
  bool Taken = false;
  if (!ReadMediaListKey(Scanner, Key, Codes, Taken)) return Taken;
  Slots.reset();
  for (const std::string& Code : Codes)
    if (const int Slot = QuarterFromCode(Code); Slot > 0) Slots.set(static_cast<size_t>(Slot));
  return true;
}
template <size_t N>
void WriteQuartersKey(TStream& Stream, int& Indent, std::string_view Key,
                      const std::bitset<N>& Slots) {
  static_assert(N > QuarterSlotCount);
  std::vector<std::string> Codes;
  for (int S = 1; S <= QuarterSlotCount; ++S)
    if (Slots.test(static_cast<size_t>(S))) Codes.push_back(QuarterCode(S));
  WriteMediaListKey(Stream, Indent, Key, Codes);
}

}  // namespace quin
