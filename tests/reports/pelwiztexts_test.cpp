// The texts the template page shows of every one of the 42 templates, in both languages: each
// description (and each header text of its parameters) is spaced as a person writes it, with no
// sentence or clause glued to the one before, no letter glued to a digit and no two words of the
// language glued into one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pelpar.h"
#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "reports/pelwiz.h"
#include "tests/analysis/survey_files.h"
#include "tools/demosurvey/demosurvey.h"

namespace quin::test {
namespace {

// The letters of a Windows-1250 text: the ASCII ones and the Polish ones.
const std::string& PolishUpperLetters() {
  static const std::string S = Cp1250("ĄĆĘŁŃÓŚŹŻ");
  return S;
}
const std::string& PolishLowerLetters() {
  static const std::string S = Cp1250("ąćęłńóśźż");
  return S;
}
bool IsWizTextLetter(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
         PolishLowerLetters().find(C) != std::string::npos ||
         PolishUpperLetters().find(C) != std::string::npos;
}
char LowerWizTextLetter(char C) {
  const size_t Polish = PolishUpperLetters().find(C);
  return Polish != std::string::npos ? PolishLowerLetters()[Polish] : LowerChar(C);
}

// The words of Text: its runs of letters, in lower case.
std::vector<std::string> WizTextWords(const std::string& Text) {
  std::vector<std::string> Words;
  std::string W;
  for (size_t I = 0; I <= Text.size(); ++I) {
    if (I < Text.size() && IsWizTextLetter(Text[I])) {
      W += LowerWizTextLetter(Text[I]);
    } else if (!W.empty()) {
      Words.push_back(W);
      W.clear();
    }
  }
  return Words;
}

// What in Text (Windows-1250) no person would write, each with the place it stands in:
// - a punctuation mark that ends a sentence or clause followed by a letter ("rows.Thus",
//   "columns,and", "wejść)między"), or a letter followed by an opening bracket ("rows(thus");
//   the full stops inside an abbreviation of one-letter parts ("e.g.", "i.e.") pass, as do
//   numbers ("1.5", "2,5");
// - a letter glued to a digit ("maximization0");
// - a word made of two words of Vocabulary, the words of the same language ("placedin",
//   "grupbędzie"), one of them of three letters at least: two short words make many a word of
//   its own ("into"). Of the one-letter words only the Polish prepositions "w" and "z" count:
//   they are glued to a neighbour by a slip of the keyboard, while any other letter would make
//   two words of many a real one ("pism" and "a" of "pisma").
std::vector<std::string> GluedTextFaults(const std::string& Text,
                                         const std::set<std::string>& Vocabulary) {
  std::vector<std::string> Faults;
  auto Add = [&](const char* What, size_t At) {
    const size_t From = At < 10 ? 0 : At - 10;
    Faults.push_back(std::string(What) + ": \"" + Cp1250ToUtf8(Text.substr(From, 20)) + "\"");
  };
  for (size_t I = 0; I + 1 < Text.size(); ++I) {
    const char C = Text[I], Next = Text[I + 1];
    if (std::string_view(".,;:!?)").find(C) != std::string_view::npos && IsWizTextLetter(Next)) {
      // The letters before a full stop: one of them makes a part of an abbreviation.
      size_t Start = I;
      while (Start > 0 && IsWizTextLetter(Text[Start - 1])) --Start;
      if (!(C == '.' && I - Start == 1)) Add("a sentence glued to the one before", I);
    }
    if (IsWizTextLetter(C) && Next == '(') Add("a bracket glued to a word", I);
    if ((IsWizTextLetter(C) && IsDigitChar(Next)) || (IsDigitChar(C) && IsWizTextLetter(Next)))
      Add("a letter glued to a digit", I);
  }
  auto Known = [&](const std::string& Part) {
    return Vocabulary.count(Part) && (Part.size() >= 2 || Part == "w" || Part == "z");
  };
  for (const std::string& W : WizTextWords(Text))
    for (size_t K = 1; K < W.size(); ++K)
      if (Known(W.substr(0, K)) && Known(W.substr(K)) && std::max(K, W.size() - K) >= 3)
        Faults.push_back("two words glued: " + Cp1250ToUtf8(W) + " (" +
                         Cp1250ToUtf8(W.substr(0, K)) + " " + Cp1250ToUtf8(W.substr(K)) + ")");
  return Faults;
}

// Every template kind created for the demonstration survey, which has press, radio and
// television, with its texts in each language.
struct TWizTexts {
  TEnglishSession English;
  std::unique_ptr<TPelSurvey> S;
  std::vector<std::unique_ptr<TPelWiz>> Templates;
  TWizTexts() {
    const std::string Path = std::string(QUIN_DEMO_SURVEYS) + "/Guest/" + kDemoSurveyFileName;
    S = New<TPelSurvey>(Path, 0);
    S->LoadFromFile(Path);
    S->AfterOpen();
    for (int Kind = 0; Kind < 42; ++Kind) {
      const TPelWizClass* Class = FindWizClass(Kind);
      EXPECT_NE(Class, nullptr) << Kind;
      if (Class) Templates.push_back(Class->Create(S.get()));
    }
  }
  // Kind to its description and the header texts of its parameters, in the session's language.
  std::map<int, std::vector<std::string>> Texts() const {
    std::map<int, std::vector<std::string>> T;
    for (const auto& W : Templates) {
      std::vector<std::string>& Of = T[W->Kind()];
      Of.push_back(W->GetDescription());
      for (int I = 0; I < W->ParList->Count(); ++I)
        if (const std::string H = W->ParList->GetItem(I)->GetHeaderText(); !H.empty())
          Of.push_back(H);
    }
    return T;
  }
};

std::set<std::string> VocabularyOf(const std::map<int, std::vector<std::string>>& Texts) {
  std::set<std::string> V;
  for (const auto& [Kind, Of] : Texts)
    for (const std::string& T : Of)
      for (const std::string& W : WizTextWords(T)) V.insert(W);
  return V;
}

TEST(WizTexts, EveryDescriptionIsSpacedAsAPersonWritesIt) {
  TWizTexts F;
  ASSERT_EQ(F.Templates.size(), 42u);
  const std::map<int, std::vector<std::string>> English = F.Texts();
  const std::map<int, std::vector<std::string>> Polish = [&] {
    auto Manager = New<TOrvLangManager>("plk");
    TLangManagerBinding Binding(Manager.get());
    return F.Texts();
  }();
  const std::set<std::string> EnglishWords = VocabularyOf(English),
                              PolishWords = VocabularyOf(Polish);
  // Each language's texts are its own: a word of the other language is no word of theirs.
  ASSERT_TRUE(EnglishWords.count("columns") && !EnglishWords.count("kolumnach"));
  ASSERT_TRUE(PolishWords.count("kolumnach") && !PolishWords.count("columns"));
  for (const auto& [Texts, Words] :
       {std::pair{&English, &EnglishWords}, std::pair{&Polish, &PolishWords}})
    for (const auto& [Kind, Of] : *Texts)
      for (const std::string& T : Of) {
        EXPECT_GT(T.size(), 10u) << Kind;
        for (const std::string& Fault : GluedTextFaults(T, *Words))
          ADD_FAILURE() << "kind " << Kind << ": " << Fault << "\n" << Cp1250ToUtf8(T);
      }

  // The check finds what a slip of the keyboard leaves, with the words of the real texts, and
  // lets abbreviations and numbers pass.
  struct TCase {
    const char* Text;  // UTF-8
    bool Polish;
    size_t Faults;
  } Cases[] = {
      {"waves will be placedin columns, and in rows", false, 1},
      {"in rows - the selected stations.Thus you can", false, 1},
      {"with groups in columns,and selected stations in rows", false, 1},
      {"with stations in columnsand selected questions", false, 1},
      {"the program will not split them into their axes", false, 0},
      {"calculated to the titles in rows(thus showing", false, 1},
      {"(minimization as well as maximization0) can be run", false, 1},
      {"Do zdefiniowania wielu grupbędzie służyć okno", true, 1},
      {"z pismami umieszczonymi zarównow wierszach jak i kolumnach", true, 1},
      {"z grupami w kolumnach,a wybranymi stacjami", true, 1},
      {"zależnych od liczby wejść)między pismami", true, 1},
      {"defined by at least two axes (e.g. statements x scale). The wizard", false, 0},
      {"the price of 1.5 or 2,5 per title, i.e. a share", false, 0},
      {"np. wielkościami grup wiekowych i/lub używaniem marek.", true, 0},
      {"Przedstawia współczytelnictwo wybranych tytułów.\r\n\r\nWyniki", true, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const std::vector<std::string> Faults =
        GluedTextFaults(Cp1250(C.Text), C.Polish ? PolishWords : EnglishWords);
    EXPECT_EQ(Faults.size(), C.Faults) << (Faults.empty() ? "" : Faults[0]);
  }
}

}  // namespace
}  // namespace quin::test
