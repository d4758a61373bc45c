/*
 * Reads and writes parameter-definition files as a header followed by "def" blocks. ReadFromStream
 * scans the remaining text with a message list that holds one message, so the first error ends the
 * load, and hands each block to ReadBlock. ReadBlock looks up the class by keyword and reads the
 * object only for the file's own survey and the requested class; any other block is kept as its
 * source text. WriteToStream writes the header, then each element either as its kept text or as a
 * body written from a copy of its object.
 */
#include "analysis/pelrwobjectfiles.h"

#include "analysis/pelsurvey.h"
#include "base/format.h"
#include "base/langmanager.h"
#include "base/log.h"
#include "base/orvbinary.h"
#include "base/orvexceptions.h"
#include "base/orvfiles.h"
#include "base/orvstreams.h"
#include "base/text.h"
#include "deflang/rixwriter.h"

namespace quin {

QUIN_IMPLEMENT_CLASS(TPelParFileScanner, TRixScanner)
QUIN_IMPLEMENT_CLASS(TPelRWObjectFileElem, TOrvObject)
QUIN_IMPLEMENT_CLASS(TPelRWObjectFileElemList, TOrvObjectList)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelRWObjectFile, TOrvObject)

EPelParFileTooLarge::EPelParFileTooLarge(int64_t Size, int64_t Max)
    : EOrvException(Cp1250("<PLK>Plik definicji parametrów jest zbyt duży: %s bajtów (najwięcej "
                           "%s).<ENU>The parameter definitions file is too large: %s bytes (at "
                           "most %s)."),
                    {IntToStr(Size), IntToStr(Max)}) {}

const char* const kPelParFileTitle = "// Tabulon parameter definitions file.";

// Kind 1 gives the second GUID; every other value, 0 included, gives the first.
const TGUID& PelParFileSignature(uint8_t Kind) {
  static const TGUID Kind0 = StringToGUID("{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}");
  static const TGUID Kind1 = StringToGUID("{8DDB255D-5D1E-4680-B2C8-3B449CDE62F1}");
  return Kind == 1 ? Kind1 : Kind0;
}

// True only for a TPelParFileScanner with its flag set; a scanner of any other class gives false.
bool RaisesForOtherSurvey(const TRixScanner& Scanner) {
  const auto* S = As<TPelParFileScanner>(&Scanner);
  return S && S->RaiseIfOtherSurvey;
}

void TPelRWObjectFile::LoadFromFile(const std::string& AFileName, const TPelRWClass* OnlyClass) {
  TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
  ReadFromStream(Stream, OnlyClass);
}

void TPelRWObjectFile::ReadFromStream(TStream& Stream, const TPelRWClass* OnlyClass) {
  // Refused before anything is read: the whole text is held in memory.
  if (const int64_t Size = Stream.Remaining(); Size > MaxFileSize)
    throw EPelParFileTooLarge(Size, MaxFileSize);
  // The first error stops the load.
  TOrvMsgList MsgList(0, 1);
  // The scanner holds everything from the stream's position on as its text; NextToken loads the
  // first token before the loop tests for end of file.
  auto Scanner = New<TPelParFileScanner>(ReadRestOfStream(Stream), &MsgList);
  Scanner->NextToken();
  while (!Scanner->Token->Is<TOrvTokenEOF>()) {
    // The signature checked is the one for this file's Kind; when a key is taken, the loop starts
    // again at the next key.
    if (RixKeyTaken(*Scanner, Scanner->ReadSignature("signature", PelParFileSignature(Kind))))
      continue;
    // Only versions 0 and 1 are accepted.
    if (RixKeyTaken(*Scanner, Scanner->ReadVersion("version", 0, 1))) continue;
    if (Scanner->Token->Is<TRixTokenDefStart>()) {
      ReadBlock(*Scanner, MsgList, OnlyClass);
      continue;
    }
    // Any token that is neither a known key nor a block start is reported as an unknown key.
    Scanner->AddMsgAt(TRixMsgError_UnknownKey, Scanner->Token->StartPos);
    return;  // not reached: the error ends the load
  }
}

void TPelRWObjectFile::ReadBlock(TPelParFileScanner& Scanner, TOrvMsgList& MsgList,
                                 const TPelRWClass* OnlyClass) {
  // DefPos marks the "def" token and AfterKey the position just after it; both are used again if
  // the block has to be kept as text.
  const TOrvTextPos DefPos = Scanner.Token->StartPos;
  Scanner.NextToken();
  const TOrvTextPos AfterKey = Scanner.Pos;
  const auto* Id = As<TOrvTokenIdentifier>(Scanner.Token.get());
  if (!Id) {
    Scanner.AddMsgAt(TRixMsgError_IdentifierExpected, Scanner.Token->StartPos);
    throw EMsgList_FatalError(Cp1250("Identifier expected."));
  }
  const TPelRWClass* Class = FindRWObjectClass(Id->Text);
  if (!Class) {
    Scanner.AddMsgAt(TRixMsgError_UnknownKey, Id->StartPos);
    throw EMsgList_FatalError(Cp1250("Unknown key."));
  }
  Scanner.NextToken();
  auto Elem = std::make_unique<TPelRWObjectFileElem>();
  Elem->ObjClass = Class;
  // Messages from this index on were raised while this block was read, and they are copied into
  // the element below.
  const int FirstMsg = MsgList.Count();
  if (!OnlyClass || OnlyClass == Class) {
    try {
      std::string Owner;
      // A block without a "survey" key belongs to the file. With the key, the name must match the
      // survey's qualified identity, ignoring case, so a file without a survey reads no such
      // block.
      const bool OwnSurvey = !RixKeyTaken(Scanner, Scanner.ReadIdentifier("survey", Owner)) ||
                             (Survey && SameText(Owner, Survey->GetQualifiedID()));
      if (OwnSurvey) {
        std::unique_ptr<TPelRWObject> Obj = Class->Create(Survey);
        std::string Ignored;
        // Objects that do not read their own identifier have it read here, and its value is thrown
        // away.
        if (!Obj->ReadsOwnID()) Scanner.ReadIdentifier("id", Ignored);
        Obj->ReadBody(Scanner, Survey);
        Obj->AfterLoadFromFile();
        Elem->Obj = std::move(Obj);
      }
    } catch (const std::exception&) {
      // Kept as its text below; the reader's messages say why.
      LogCaught(TLogLevel::Warning,
                "an object of a definition file cannot be read (" + Class->Keyword() + ")");
      Elem->Obj.reset();
    }
  }
  // Appended directly: no limit of the element's list applies, nor a fatal message's raise.
  for (int I = FirstMsg; I < MsgList.Count(); ++I)
    static_cast<TOrvObjectList&>(Elem->Msgs).Add(CopyOf(*MsgList.GetItem(I)).release());
  if (!Elem->Obj) {
    // Kept as its source text: the block is skipped from its start, nested blocks counted (a
    // failed reading may have stopped at any depth inside it).
    Scanner.SkipDefFrom(AfterKey, DefPos);
    const TOrvTextPos End = Scanner.LastTokenEnd();
    // Offsets are 1-based. If "def" starts at offset 1 and End is 41, the 40 characters from index
    // 0 are kept.
    Elem->RawText = Scanner.Text.substr(DefPos.Offset - 1, End.Offset - DefPos.Offset);
  }
  Elems.Add(std::move(Elem));
}

void TPelRWObjectFile::WriteToStream(TStream& Stream) const {
  WriteStreamLine(Stream, kPelParFileTitle);
  WriteDoNotChangeNote(Stream);
  int Indent = 0;
  // The header always states version 1, whatever version was read.
  WriteFileHeader(Stream, Indent, TOrvStreamGUIDHeader{PelParFileSignature(Kind), 1});
  for (int I = 0; I < Elems.Count(); ++I) {
    const TPelRWObjectFileElem* E = Elems.GetItem(I);
    if (!E->Obj) {
      WriteStreamLine(Stream, E->RawText);
      continue;
    }
    // Each block starts at indent zero, whatever the previous body left.
    Indent = 0;
    WriteDefStart(Stream, Indent, E->Obj->GetKeyword());
    // The survey key is written only for survey-specific objects in a file that has a survey, so
    // that a reader of that survey takes the block as its own.
    if (Survey && E->Obj->IsSurveySpecific())
      WriteKeyIdentifier(Stream, Indent, "survey", "", Survey->GetQualifiedID());
    // The body is written from a copy with its identity cleared, which leaves the held object
    // unchanged.
    std::unique_ptr<TPelRWObject> Copy = CopyOf(*E->Obj);
    Copy->ClearIdentity();
    Copy->WriteBody(Stream, Indent);
    WriteDefEnd(Stream, Indent);
  }
}

void TPelRWObjectFile::SaveToFile(const std::string& AFileName) {
  // The previous file is backed up before fmCreate replaces it; FileName is not updated here.
  BackupFile(AFileName, false);
  TFileStream Stream(AFileName, fmCreate);
  WriteToStream(Stream);
}

std::string TPelRWObjectFile::GetName() const {
  return FileName.empty() ? CurrentLangManager().Translate("<PLK>[Bez nazwy]<ENU>[Noname]")
                          : FileName;
}

TPelRWObjectFileElem* TPelRWObjectFile::AddObject(std::unique_ptr<TPelRWObject> Obj) {
  auto Elem = std::make_unique<TPelRWObjectFileElem>();
  // The class is read from the object before ownership moves into the element.
  Elem->ObjClass = &Obj->RWClass();
  Elem->Obj = std::move(Obj);
  return Elems.Add(std::move(Elem));
}

std::string ParameterFileFilter() {
  // The trailing true puts the all-files entry after the ".zop" mask.
  return MakeDialogFilter(
      {CurrentLangManager().Translate(Cp1250("<PLK>Pliki parametrów<ENU>Parameter files"))},
      {ExtToMask(".zop")}, true);
}

}  // namespace quin
