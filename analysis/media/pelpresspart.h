// The press medium's part of an analysis survey (TPelPressPart): the survey's price lists and
// its outside circulation data, the files they are loaded from and their loading. A survey
// with a press definition gets the part among its after-open steps, which load the price lists
// and then the circulation data; a survey without one has none.
#pragma once

#include <memory>
#include <string>

#include "analysis/media/pelprices.h"
#include "analysis/media/pelzkdp.h"
#include "analysis/pelsurvey.h"

namespace quin {

class TPelRWObjectFile;

class TPelPressPart : public TPelSurveyMediaPart {
 public:
  explicit TPelPressPart(TPelSurvey& ASurvey) : Survey(ASurvey) {}
  ~TPelPressPart() override;

  TPelSurvey& Survey;
  std::string GlobalPricesFile;
  // The survey's price lists; null until prepared, then empty unless GlobalPricesFile fills
  // them.
  std::unique_ptr<TPelPrices> Prices;
  std::string GlobalZKDPFile;
  // The outside circulation data: only when the press definition allows distribution data;
  // empty unless loaded from GlobalZKDPFile (never set in the server) or supplied by the open
  // report's parameter file (UseReportZKDP).
  std::unique_ptr<TPelZKDP> ZKDP;

  // The price lists, then the circulation data.
  void AfterOpen() override;
  // A new, empty Prices, filled from the first price lists of GlobalPricesFile when that names
  // a readable parameter-definition file.
  void PreparePrices();
  // A new, empty ZKDP when the press definition allows distribution data (none otherwise),
  // filled from the first "zkdp" object of GlobalZKDPFile when that file exists.
  void LoadGlobalZKDP();
  // The circulation data of a report being opened, whose parameter file is ParFile (null for a
  // report without one): the first "zkdp" object of the file, otherwise the survey's own, so
  // that no report keeps another's. Nothing when the survey has no ZKDP object.
  void UseReportZKDP(const TPelRWObjectFile* ParFile);
};

// The press part of Survey; null for a null survey and a survey without one (no press
// definition, or not opened yet).
TPelPressPart* PelPressPart(const TPelSurvey* Survey);
// The press part of Survey, made on first use; null when the survey has no press definition.
TPelPressPart* MakePelPressPart(TPelSurvey& Survey);
// The kind of the press part (registered by InstallPelResMediaCalc).
TPelSurveyMediaPartKind& PelPressPartKind();

}  // namespace quin
