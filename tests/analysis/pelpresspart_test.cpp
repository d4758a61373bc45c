// The press medium's part of the survey: held in the survey's generic slot of its kind, made
// only for a survey with a press definition, loaded from its files when the survey is opened,
// and the circulation data of each report opened.
#include "analysis/media/pelpresspart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "mediaplan_fixture.h"
#include "par_fixture.h"

namespace quin {
namespace {

using namespace quin::test;

// A file written for the test and removed with it.
struct TTempFile {
  std::filesystem::path Path;
  TTempFile(const std::string& Name, const std::string& Text)
      : Path(std::filesystem::temp_directory_path() /
             ("quin_presspart_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + Name)) {
    std::ofstream(Path, std::ios::binary) << Text;
  }
  ~TTempFile() { std::filesystem::remove(Path); }
};

std::string ZKDPText(const char* Title, int Circulation) {
  return "def zkdp\r\n  def element\r\n    title = " + std::string(Title) +
         ";\r\n    wave = w1;\r\n    circulation = " + std::to_string(Circulation) +
         ";\r\n  end;\r\nend;\r\n";
}

int FirstCirculation(const TPelPressPart& Part) {
  return Part.ZKDP && Part.ZKDP->Entries->Count() > 0 ? Part.ZKDP->Entries->GetItem(0)->Circulation
                                                      : -1;
}

TEST(PressPart, HeldInTheSlotOfItsKindOnlyWhenTheSurveyHasAPressDefinition) {
  const auto Kinds = PelSurveyMediaParts();
  ASSERT_NE(std::find(Kinds.begin(), Kinds.end(), &PelPressPartKind()), Kinds.end());

  TParSurvey Plain;  // no media sections
  ASSERT_TRUE(Plain.S.AfterOpen());
  EXPECT_EQ(PelPressPart(&Plain.S), nullptr);
  EXPECT_EQ(MakePelPressPart(Plain.S), nullptr);
  for (const TPelSurveyMediaPartKind* Kind : Kinds)
    EXPECT_EQ(Plain.S.MediaPart(Kind->Number()), nullptr);

  TMediaPlanSurvey Press;
  EXPECT_EQ(PelPressPart(&Press.S), nullptr);  // made when the survey is opened
  ASSERT_TRUE(Press.S.AfterOpen());
  TPelPressPart* Part = PelPressPart(&Press.S);
  ASSERT_TRUE(Part);
  EXPECT_EQ(Press.S.MediaPart(PelPressPartKind().Number()), Part);
  EXPECT_EQ(&Part->Survey, &Press.S);
  EXPECT_EQ(MakePelPressPart(Press.S), Part);
  // Without files: empty price lists and circulation data.
  ASSERT_TRUE(Part->Prices && Part->ZKDP);
  EXPECT_EQ(Part->Prices->Lists->Count(), 0);
  EXPECT_EQ(Part->ZKDP->Entries->Count(), 0);
  EXPECT_EQ(PelPressPart(nullptr), nullptr);
}

// The file names set before the survey is opened name what the opening loads; each report
// opened takes the circulation data of its parameter file, or else the survey's own again.
TEST(PressPart, OpeningLoadsItsFilesAndEachReportItsOwnCirculationData) {
  TMediaPlanSurvey P;
  const TTempFile Prices(".zop",
                         ParFileHead() +
                             "def priceLists\r\n  def priceList objectID = a;\r\n"
                             "    def price name = \"A\"; price = 7.5; default = 1; end;\r\n"
                             "  end;\r\nend;\r\n");
  const TTempFile Global(".zkdp", ParFileHead() + ZKDPText("a", 100));
  TPelPressPart* Part = MakePelPressPart(P.S);
  ASSERT_TRUE(Part);
  Part->GlobalPricesFile = Prices.Path.string();
  Part->GlobalZKDPFile = Global.Path.string();
  EXPECT_FALSE(Part->Prices);
  EXPECT_FALSE(Part->ZKDP);
  ASSERT_TRUE(P.S.AfterOpen());
  ASSERT_EQ(PelPressPart(&P.S), Part);
  ASSERT_TRUE(Part->Prices);
  const TPelPrice* Price = Part->Prices->FindDefaultPrice(P.Title("a"), dWed);
  ASSERT_TRUE(Price);
  EXPECT_EQ(Price->GetPrice(), 7.5);
  EXPECT_EQ(FirstCirculation(*Part), 100);

  auto Report = ReadParFile(P.S, ParFileHead() + ZKDPText("c", 250));
  auto Other = ReadParFile(P.S, ParFileHead());
  Part->UseReportZKDP(Report.get());
  EXPECT_EQ(FirstCirculation(*Part), 250);
  EXPECT_EQ(Part->ZKDP->Entries->GetItem(0)->Title, P.Title("c"));
  Part->UseReportZKDP(Other.get());
  EXPECT_EQ(FirstCirculation(*Part), 100);
  Part->UseReportZKDP(Report.get());
  Part->UseReportZKDP(nullptr);
  EXPECT_EQ(FirstCirculation(*Part), 100);

  // Without distribution data the survey keeps no circulation data, whatever a report holds.
  TMediaPlanSurvey Without(false);
  ASSERT_TRUE(Without.S.AfterOpen());
  TPelPressPart* NoData = PelPressPart(&Without.S);
  ASSERT_TRUE(NoData);
  NoData->UseReportZKDP(ReadParFile(Without.S, ParFileHead() + ZKDPText("a", 5)).get());
  EXPECT_FALSE(NoData->ZKDP);
}

}  // namespace
}  // namespace quin
