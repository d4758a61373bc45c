/*
 * Implements the press part of an analysis survey and the loading of its data. One static kind
 * object makes the part only for surveys with a press definition, and PelPressPart and
 * MakePelPressPart reach it through the survey's media-part slot for that kind. After opening,
 * PreparePrices replaces Prices before LoadGlobalZKDP rebuilds the circulation data. UseReportZKDP
 * later takes a report's own data or falls back to the global file.
 */
#include "analysis/media/pelpresspart.h"

#include <sys/stat.h>

#include <filesystem>

#include "analysis/pelrwobjectfiles.h"
#include "base/log.h"
#include "surveykit/gimpress.h"

namespace quin {

namespace {

class TPelPressPartKind final : public TPelSurveyMediaPartKind {
 public:
  std::unique_ptr<TPelSurveyMediaPart> Make(TPelSurvey& Survey) const override {
    // A survey without press gets no part, so PelPressPart returns null for it.
    if (!Survey.Press) return nullptr;
    return std::make_unique<TPelPressPart>(Survey);
  }
};

}  // namespace

TPelSurveyMediaPartKind& PelPressPartKind() {
  static TPelPressPartKind Kind;
  return Kind;
}

// The slot of the press part's kind holds nothing but press parts.
TPelPressPart* PelPressPart(const TPelSurvey* Survey) {
  // The static_cast relies on this slot holding only objects made by TPelPressPartKind.
  return Survey ? static_cast<TPelPressPart*>(Survey->MediaPart(PelPressPartKind().Number()))
                : nullptr;
}

TPelPressPart* MakePelPressPart(TPelSurvey& Survey) {
  return static_cast<TPelPressPart*>(Survey.MakeMediaPart(PelPressPartKind()));
}

TPelPressPart::~TPelPressPart() = default;

void TPelPressPart::AfterOpen() {
  PreparePrices();
  LoadGlobalZKDP();
}

void TPelPressPart::PreparePrices() {
  // The fresh, empty lists are created before the file check, so Prices is non-null afterwards
  // even when no file is read.
  Prices = New<TPelPrices>(&Survey);
  std::error_code Ignored;
  // The error_code overload makes a missing or inaccessible path return false rather than throw.
  if (GlobalPricesFile.empty() || !std::filesystem::is_regular_file(GlobalPricesFile, Ignored))
    return;
  try {
    TPelRWObjectFile F(&Survey, 0);
    F.LoadFromFile(GlobalPricesFile, &RWClassOf<TPelPrices>());
    // Only the first price-list object of the file is used; any later ones are ignored.
    for (int I = 0; I < F.Elems.Count(); ++I)
      if (const auto* P = As<TPelPrices>(F.Elems[I]->Obj.get())) {
        Prices->Assign(*P);
        break;
      }
  } catch (const std::exception&) {
    // A damaged file leaves the lists empty: every default price is then 0.
    LogCaught(TLogLevel::Warning, "the survey's price lists cannot be read");
  }
}

void TPelPressPart::LoadGlobalZKDP() {
  // Resetting first means that a survey whose press definition has no distribution data ends with
  // no ZKDP at all.
  ZKDP.reset();
  const TGimPress* P = Survey.PressDef();
  if (!P || !P->DistributionData) return;
  ZKDP = New<TPelZKDP>(&Survey);
  struct stat St {};
  // Same condition as for prices: an empty name, a failing stat or a path that is not a regular
  // file leaves the data empty.
  if (GlobalZKDPFile.empty() || ::stat(GlobalZKDPFile.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
    return;
  TPelRWObjectFile F(&Survey);
  F.LoadFromFile(GlobalZKDPFile, &RWClassOf<TPelZKDP>());
  for (int I = 0; I < F.Elems.Count(); ++I)
    if (const auto* Z = As<TPelZKDP>(F.Elems[I]->Obj.get())) {
      ZKDP->Assign(*Z);
      return;
    }
}

void TPelPressPart::UseReportZKDP(const TPelRWObjectFile* ParFile) {
  if (!ZKDP) return;
  // A null ParFile skips the search and goes straight to the global data.
  if (ParFile)
    for (int I = 0; I < ParFile->Elems.Count(); ++I)
      if (const auto* Z = As<TPelZKDP>(ParFile->Elems[I]->Obj.get())) {
        ZKDP->Assign(*Z);
        return;
      }
  // Reloading the global file drops any data an earlier report supplied, because LoadGlobalZKDP
  // resets ZKDP first.
  LoadGlobalZKDP();
}

}  // namespace quin
