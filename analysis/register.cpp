/*
 * Registers the analysis side's classes with the program's class lookups in one call. It first
 * registers the surveykit classes, then the two record-set classes with ClassRegistry, then each
 * savable parameter, price and insert class through RegisterRWObjectClass. After those come the
 * result-element groups, and last the media cell computation. The function keeps no state of its
 * own, and its steps run in the fixed order written here.
 */
#include "analysis/register.h"

#include "analysis/media/pelparprices.h"
#include "analysis/media/pelprices.h"
#include "analysis/media/pelresmediacalc.h"
#include "analysis/media/pelrespress.h"
#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "analysis/media/pelzkdp.h"
#include "analysis/pelinserts.h"
#include "analysis/pelopt.h"
#include "analysis/pelparaxes.h"
#include "analysis/pelparbase.h"
#include "analysis/pelpargroups.h"
#include "analysis/pelparpress.h"
#include "analysis/pelparquestions.h"
#include "analysis/pelparradio.h"
#include "analysis/pelparstats.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelsurvey.h"
#include "analysis/peluserdef.h"
#include "base/metaclass.h"
#include "surveykit/register.h"

namespace quin {

// Because surveykit's registration is called from here, a caller needs this one call to get both
// the surveykit and the analysis classes.
void RegisterAnalysisClasses() {
  RegisterSurveykitClasses();
  // The "recordset" blocks of the analysis side create their record sets by name.
  ClassRegistry::Register(TPelSurvey::StaticClass());
  ClassRegistry::Register(TPelRecset::StaticClass());
  // The savable classes, created by keyword from report and parameter-definition files.
  RegisterRWObjectClass(RWClassOf<TPelParDefQuestions>());
  // Each savable class takes one line of this form, and a new one is added the same way; the order
  // of these lines is the only order they are registered in.
  RegisterRWObjectClass(RWClassOf<TPelParDefResponseAxis>());
  RegisterRWObjectClass(RWClassOf<TPelParDefBase>());
  RegisterRWObjectClass(RWClassOf<TPelParWaves>());
  RegisterRWObjectClass(RWClassOf<TPelParStats>());
  RegisterRWObjectClass(RWClassOf<TPelParGroups>());
  RegisterRWObjectClass(RWClassOf<TPelUserDef>());
  RegisterRWObjectClass(RWClassOf<TPelParPressTitles>());
  RegisterRWObjectClass(RWClassOf<TPelParPressInds>());
  RegisterRWObjectClass(RWClassOf<TPelParRadioStations>());
  RegisterRWObjectClass(RWClassOf<TPelParTVStations>());
  RegisterRWObjectClass(RWClassOf<TPelParRadioQs>());
  RegisterRWObjectClass(RWClassOf<TPelParTVQs>());
  RegisterRWObjectClass(RWClassOf<TPelParRadioDays>());
  RegisterRWObjectClass(RWClassOf<TPelParTVDays>());
  RegisterRWObjectClass(RWClassOf<TPelParRadioPlaces>());
  RegisterRWObjectClass(RWClassOf<TPelParRadioSources>());
  RegisterRWObjectClass(RWClassOf<TPelParRadioInds>());
  RegisterRWObjectClass(RWClassOf<TPelParTVInds>());
  RegisterRWObjectClass(RWClassOf<TPelPrices>());
  RegisterRWObjectClass(RWClassOf<TPelParPrices>());
  RegisterRWObjectClass(RWClassOf<TPelParInsertsPress>());
  RegisterRWObjectClass(RWClassOf<TPelParInsertsRadio>());
  RegisterRWObjectClass(RWClassOf<TPelParDefOpt>());
  RegisterRWObjectClass(RWClassOf<TPelZKDP>());
  // The result elements, found by the names of their data-info blocks.
  RegisterGeneralResClasses();
  // Each media kind has its own result-registration function, called one after another; only the
  // optimisation results use a single-class function.
  RegisterPressResClasses();
  RegisterOptResClass();
  RegisterRadioResClasses();
  RegisterTVResClasses();
  // The cell computation hands media cells to the media computations.
  InstallPelResMediaCalc();
}

}  // namespace quin
