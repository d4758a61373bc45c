// Savable objects and parameter-definition files: the class registry, the file layout, blocks
// kept as text (another survey's, another class's, damaged ones), and the load's failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/pelrwobjectfiles.h"
#include "base/orvexceptions.h"
#include "base/orvfiles.h"
#include "par_fixture.h"
#include "test_pars.h"
#include "tests/support/tempfolder.h"

namespace quin {
namespace {

using namespace quin::test;

// A second savable class whose keyword, TESTMULTI, differs from the testMulti written for
// TTestMulti only in case, so registering it shows which of the two classes the registry keeps for
// that keyword.
class TOtherCaseMulti : public TTestMulti {
  QUIN_CLASS(TOtherCaseMulti, TTestMulti)
  QUIN_RW_CLASS(TOtherCaseMulti)
 public:
  using TTestMulti::TTestMulti;
  static std::string StaticKeyword() { return "TESTMULTI"; }
};
QUIN_IMPLEMENT_CLASS(TOtherCaseMulti, TTestMulti)

class RWObjectFile : public testing::Test {
 protected:
  // Each test starts with the test classes registered, so keyword lookups and ReadParFile can turn
  // blocks such as testMulti into objects.
  void SetUp() override { RegisterTestParClasses(); }
  // P.S is the survey that every object and file here is tied to; written blocks name it as s1@ns.
  TParSurvey P;
};

TEST_F(RWObjectFile, RegistryKeepsTheFirstClassOfAKeywordIgnoringCase) {
  // TOtherCaseMulti is registered after TTestMulti, yet lookups in any casing still return
  // TTestMulti: the first class registered for a keyword stays.
  RegisterRWObjectClass(RWClassOf<TOtherCaseMulti>());
  EXPECT_EQ(FindRWObjectClass("TESTmulti"), &RWClassOf<TTestMulti>());
  EXPECT_EQ(FindRWObjectClass("testmultichild"), &RWClassOf<TTestMultiChild>());
  EXPECT_EQ(FindRWObjectClass("noSuchKeyword"), nullptr);
  // Create on a found class builds an object bound to the given survey; it stays auto-named until
  // a name is set.
  const std::unique_ptr<TPelRWObject> O = FindRWObjectClass("testOption")->Create(&P.S);
  EXPECT_TRUE(O->IsExactly<TTestOption>());
  EXPECT_TRUE(O->AutoNamed);
  EXPECT_EQ(O->Survey, &P.S);
  // Availability in a mode depends on the class: TTestOption is available in mode 1, TTestMulti is
  // not.
  EXPECT_TRUE(O->IsAvailableInMode(1));
  EXPECT_FALSE(New<TTestMulti>(&P.S)->IsAvailableInMode(1));
}

TEST_F(RWObjectFile, WritesTheHeaderAndEachObjectWithoutGUIDsAndReadsItBack) {
  TPelRWObjectFile F(&P.S, 0);
  auto M = New<TTestMulti>(&P.S);
  M->SetName("Mine");
  M->Total = true;
  TTestSubPar* Sub = M->Add({1, 2, 3});
  Sub->Grouped = true;
  // Kept so the test can show that writing leaves the object's GUID in place even though the text
  // holds none.
  const TGUID Before = Sub->GUID;
  F.AddObject(std::move(M));
  const std::string Text = FileText(F);
  // Expected text: the header, then one block per object with CRLF line ends and two spaces of
  // indent per level; the survey key is written, GUIDs are not, and the elements 1, 2, 3 appear as
  // c1, c2, c3.
  EXPECT_EQ(Text, ParFileHead() +
                      "def testMulti\r\n"
                      "  survey = s1@ns;\r\n"
                      "  name = \"Mine\";\r\n"
                      "  total = 1;\r\n"
                      "  def subpar\r\n"
                      "    list = c1, c2, c3;\r\n"
                      "    grouped = 1;\r\n"
                      "  end;\r\n"
                      "end;\r\n");
  // The object itself keeps its identity; the written copy had none.
  EXPECT_EQ(static_cast<TTestMulti*>(F.Elems[0]->Obj.get())->SubPar(0)->GUID, Before);

  // Without a class argument, ReadParFile reads blocks of every registered class into a new file
  // object for the survey.
  const auto Back = ReadParFile(P.S, Text);
  ASSERT_EQ(Back->Elems.Count(), 1);
  auto* R = As<TTestMulti>(Back->Elems[0]->Obj.get());
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->GetName(), "Mine");
  EXPECT_TRUE(R->Total);
  ASSERT_EQ(R->SubParCount(), 1);
  EXPECT_EQ(R->SubPar(0)->GetListText(false), "E1, E2, E3");
  EXPECT_TRUE(R->SubPar(0)->Grouped);
  // Loading renews the identities.
  EXPECT_FALSE(IsNullGUID(R->SubPar(0)->GUID));
  EXPECT_NE(R->SubPar(0)->GUID, Before);
  // Writing the loaded file again gives the same bytes, because the renewed GUIDs are never
  // written.
  EXPECT_EQ(FileText(*Back), Text);
}

TEST_F(RWObjectFile, BlocksItDoesNotReadAreWrittenBackByteForByte) {
  // The block names survey s2, so it belongs to another survey; its comment and the unknown nested
  // block must come back unchanged.
  const std::string Foreign =
      "def testMulti survey = s2@ns;  // another survey\r\n"
      "  def subpar list = c1; def odd x = 1; end; end;\r\n"
      "end;";
  const std::string Child = "def testMultiChild\r\n  name = \"kid\";\r\nend;";
  // The block is malformed (total = 7 7), but the class-limited read never parses it because it is
  // a testOption.
  const std::string Damaged = "def testOption survey = s1@ns; total = 7 7; end;";
  // The survey key is compared ignoring case: S1@NS is read as this survey, and a block without a
  // survey key is read too.
  const std::string Text = "signature = \"{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}\";\r\n" + Foreign +
                           "\r\n" + Child + "\r\n" + Damaged + "\r\n" +
                           "def testMulti survey = S1@NS; name = \"same survey\"; end;\r\n" +
                           "def testMulti name = \"no survey key\"; end;\r\n";
  // Only TTestMulti is asked for. Blocks of other surveys and other classes, subclasses included,
  // stay RawText with no Obj, and a subclass block still records its ObjClass.
  const auto F = ReadParFile(P.S, Text, &RWClassOf<TTestMulti>());
  ASSERT_EQ(F->Elems.Count(), 5);
  EXPECT_EQ(F->Elems[0]->Obj, nullptr);
  EXPECT_EQ(F->Elems[0]->RawText, Foreign);
  EXPECT_EQ(F->Elems[1]->RawText, Child);  // a subclass of the class asked for
  EXPECT_EQ(F->Elems[1]->ObjClass, &RWClassOf<TTestMultiChild>());
  EXPECT_EQ(F->Elems[2]->RawText, Damaged);  // not asked for
  EXPECT_EQ(F->Elems[3]->Obj->GetName(), "same survey");
  EXPECT_EQ(F->Elems[4]->Obj->GetName(), "no survey key");
  const std::string Out = FileText(*F);
  EXPECT_EQ(Out.substr(0, ParFileHead().size()), ParFileHead());
  // On writing, a fresh header comes first, then the raw blocks verbatim and in their order, each
  // followed by CRLF, then the read objects in the normal layout.
  EXPECT_NE(Out.find(Foreign + "\r\n" + Child + "\r\n" + Damaged + "\r\ndef testMulti\r\n"),
            std::string::npos);

  // Read for every class, the damaged block stays text, its error kept with it, and the load
  // goes on.
  const auto All = ReadParFile(P.S, Text);
  ASSERT_EQ(All->Elems.Count(), 5);
  EXPECT_NE(All->Elems[1]->Obj, nullptr);
  EXPECT_EQ(All->Elems[2]->Obj, nullptr);
  EXPECT_EQ(All->Elems[2]->RawText, Damaged);
  ASSERT_GE(All->Elems[2]->Msgs.Count(), 1);
  // A damaged block does not stop the load: it is kept as text, and its first message is an error.
  EXPECT_TRUE(All->Elems[2]->Msgs[0]->IsError());
}

// An error inside a nested block leaves the reader deep inside the object: the whole object is
// still skipped to its own end, and the objects after it read.
TEST_F(RWObjectFile, AnErrorInsideANestedBlockKeepsTheWholeObjectAsText) {
  // The missing comma in c1 c2 fails inside the first subpar. To reach the object's own end, the
  // reader must skip the odd block, both nested ends and the second subpar.
  const std::string Damaged =
      "def testMulti survey = s1@ns;\r\n"
      "  def subpar list = c1 c2; def odd x = 1; end; end;\r\n"
      "  def subpar list = c3; end;\r\n"
      "end;";
  const std::string Text = Damaged + "\r\ndef testMulti name = \"after\"; end;\r\n";
  const auto F = ReadParFile(P.S, Text);
  ASSERT_EQ(F->Elems.Count(), 2);
  EXPECT_EQ(F->Elems[0]->Obj, nullptr);
  EXPECT_EQ(F->Elems[0]->RawText, Damaged);
  ASSERT_NE(F->Elems[1]->Obj, nullptr);
  EXPECT_EQ(F->Elems[1]->Obj->GetName(), "after");
}

TEST_F(RWObjectFile, HeaderlessAndEmptyFilesRead) {
  EXPECT_EQ(ReadParFile(P.S, "")->Elems.Count(), 0);
  EXPECT_EQ(ReadParFile(P.S, "// nothing but a comment\r\n")->Elems.Count(), 0);
  EXPECT_EQ(ReadParFile(P.S, "def testOption end;")->Elems.Count(), 1);
  // 257 is 256 + 1, so its low byte is 1 and the version is accepted, while version = 2 below
  // throws EVERErr.
  EXPECT_EQ(ReadParFile(P.S, "version = 257;")->Elems.Count(), 0);  // only the low byte counts
}

TEST_F(RWObjectFile, FailuresStopTheLoadKeepingWhatWasRead) {
  // A signature other than the expected one throws ESIGErr before any block is read.
  EXPECT_THROW(ReadParFile(P.S, "signature = \"{8DDB255D-5D1E-4680-B2C8-3B449CDE62F1}\";"),
               ESIGErr);
  EXPECT_THROW(ReadParFile(P.S, "version = 2;"), EVERErr);
  const struct {
    const char* Text;
  } Cases[] = {
      {"def testOption end; def unknownKeyword end;"},
      {"def testOption end; def 12 end;"},
      {"def testOption end; stray = 1;"},
      {"def testOption end; def testOption total = 1;"},  // the text ends inside a block
      {"def testOption end; def testOption end"},         // no ";" after "end"
  };
  // Each case has one valid block followed by a fatal fault. The load throws EMsgList_FatalError,
  // but the object already read stays in Elems.
  for (const auto& C : Cases) {
    TPelRWObjectFile F(&P.S, 0);
    // ReadFromStream is called on a named file object so F still exists after the throw and can be
    // inspected.
    TMemoryStream M{std::string_view(C.Text)};
    EXPECT_THROW(F.ReadFromStream(M), EMsgList_FatalError) << C.Text;
    ASSERT_EQ(F.Elems.Count(), 1) << C.Text;
    EXPECT_NE(F.Elems[0]->Obj, nullptr) << C.Text;
  }
}

// A stream that claims Size bytes and holds none: any read is a fault of the reader.
class THugeStream : public TStream {
 public:
  // Size reports the claimed size. Read only records that it was called, which proves the size
  // check comes before any reading.
  explicit THugeStream(int64_t ASize) : Size_(ASize) {}
  bool Read_ = false;
  int64_t Read(std::span<uint8_t>) override {
    Read_ = true;
    return 0;
  }
  int64_t Write(std::span<const uint8_t>) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() override { return Size_; }

 private:
  int64_t Size_;
};

TEST_F(RWObjectFile, FilesAboveTheSizeCapAreRefusedBeforeReading) {
  // A terabyte claimed: refused with both sizes, nothing read or allocated.
  THugeStream Huge(int64_t{1} << 40);
  TPelRWObjectFile F(&P.S, 0);
  try {
    F.ReadFromStream(Huge);
    ADD_FAILURE() << "read";
  } catch (const EPelParFileTooLarge& E) {
    EXPECT_EQ(E.MessageText(),
              "The parameter definitions file is too large: 1099511627776 bytes (at most "
              "16777216).");
  }
  EXPECT_FALSE(Huge.Read_);
  EXPECT_EQ(F.Elems.Count(), 0);
  // The cap counts the bytes from the stream's position on: a file of exactly the cap reads.
  const std::string Text = "def testOption end;";
  // The text is 19 bytes, so a cap of 19 reads it and a cap of 18 refuses it without adding any
  // element.
  for (const auto& [Cap, Reads] :
       std::vector<std::pair<int64_t, bool>>{{static_cast<int64_t>(Text.size()), true},
                                             {static_cast<int64_t>(Text.size()) - 1, false}}) {
    TPelRWObjectFile G(&P.S, 0);
    G.MaxFileSize = Cap;
    TMemoryStream M{std::string_view(Text)};
    if (Reads) {
      G.ReadFromStream(M);
      EXPECT_EQ(G.Elems.Count(), 1);
    } else {
      EXPECT_THROW(G.ReadFromStream(M), EPelParFileTooLarge);
      EXPECT_EQ(G.Elems.Count(), 0);
    }
  }
  // A file on disk, as the price and circulation files are read.
  const test::TTempFolder Dir;
  const std::string Name = Dir.File("prices.zop");
  // Written in binary so the file holds exactly those 19 bytes; LoadFromFile with a cap of 4
  // refuses it just as the stream read does.
  std::ofstream(Name, std::ios::binary) << Text;
  TPelRWObjectFile H(&P.S, 0);
  H.MaxFileSize = 4;
  EXPECT_THROW(H.LoadFromFile(Name), EPelParFileTooLarge);
  EXPECT_EQ(H.Elems.Count(), 0);
}

TEST_F(RWObjectFile, SavingKeepsTheOldVersionAsBackup) {
  const test::TTempFolder Dir;
  const std::string Name = Dir.File("pars.zop");
  std::ofstream(Name) << "old";
  TPelRWObjectFile F(&P.S, 0);
  F.AddObject(New<TTestOption>(&P.S));
  // SaveToFile keeps the previous content, "old", under BackupFileName(Name) before writing the
  // new file.
  F.SaveToFile(Name);
  std::ifstream Backup(BackupFileName(Name));
  std::string Old;
  Backup >> Old;
  EXPECT_EQ(Old, "old");
  TPelRWObjectFile G(&P.S, 0);
  G.LoadFromFile(Name);
  ASSERT_EQ(G.Elems.Count(), 1);
  EXPECT_TRUE(G.Elems[0]->Obj->IsExactly<TTestOption>());
  // Loading does not set FileName, so the file keeps the default name [Noname].
  EXPECT_EQ(G.FileName, "");
  EXPECT_EQ(G.GetName(), "[Noname]");
}

TEST_F(RWObjectFile, AssigningKeepsTheTargetsOwnerAndIgnoresItself) {
  TPelParList List(&P.S);
  // AddPar places the target in List, which makes List its owner.
  TTestMulti* Target = static_cast<TTestMulti*>(List.AddPar(New<TTestMulti>(&P.S)));
  Target->Add({1});
  auto Source = New<TTestMulti>(&P.S);
  Source->SetName("Source");
  Source->Add({4, 5});
  // Assign copies the subpars as new objects owned by Target, while Target keeps its own Owner and
  // stays auto-named.
  Target->Assign(*Source);
  EXPECT_EQ(Target->Owner, &List);
  EXPECT_TRUE(Target->AutoNamed);
  ASSERT_EQ(Target->SubParCount(), 1);
  EXPECT_EQ(Target->SubPar(0)->Owner, Target);
  EXPECT_EQ(Target->SubPar(0)->GetListText(false), "E4, E5");
  EXPECT_NE(Target->SubPar(0), Source->SubPar(0));
  // Assigning an object to itself leaves its subpars as they were.
  Target->Assign(*Target);
  EXPECT_EQ(Target->SubPar(0)->GetListText(false), "E4, E5");
  // Assigning from an object of another class throws an Exception.
  EXPECT_THROW(Target->Assign(*New<TTestOption>(&P.S)), Exception);
}

}  // namespace
}  // namespace quin
