// A small press survey for the media-plan tests, written with the survey-file writer: titles A
// (Monday to Friday), B (Saturday) and C (no weekdays), the regions "north" and "south",
// distribution data allowed, and the indicators the optimisation rules tell apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/pelparpress.h"
#include "press_fixture.h"
#include "surveykit/gimpress.h"
#include "tools/surveywriter/mediawriter.h"

namespace quin::test {

inline TParSurveyOptions MediaPlanOptions(bool DistributionData) {
  TSwPressSection P;
  P.DistributionData = DistributionData;
  P.Regions = {{"north", "North"}, {"south", "South"}};
  P.Root.Objects = {SwCodedObject("a", "Alpha", 1, "mon:fri"), SwCodedObject("b", "Beta", 2, "sat"),
                    SwCodedObject("c", "Gamma", 3)};
  P.HasIndicators = true;
  for (const char* ID : {"reach", "noi", "cpi", "coi", "grp", "cppg"})
    P.Indicators.push_back(Ind(ID, ""));
  TParSurveyOptions O;
  O.Waves = 2;
  O.Sections = PressSectionText(P);
  return O;
}

struct TMediaPlanSurvey {
  TEnglishSession English;
  TOpened<> Opened;
  TPelSurvey& S;
  explicit TMediaPlanSurvey(bool DistributionData = true)
      : Opened(ParSurveyBytes(MediaPlanOptions(DistributionData))), S(*Opened.Survey) {}

  TGimPressTitle* Title(const std::string& ID) const {
    return As<TGimPressTitle>(
        S.PressDef()->RootModule->FindObject(TGimPressTitle::StaticClass(), ID));
  }
  TGimPressInd* Ind(const std::string& ID) const {
    for (int I = 0; I < S.PressDef()->Indicators->Count(); ++I) {
      TGimPressInd* P = S.PressDef()->PressIndicators().GetPressItem(I);
      if (P->GetID() == ID) return P;
    }
    return nullptr;
  }
};

}  // namespace quin::test
