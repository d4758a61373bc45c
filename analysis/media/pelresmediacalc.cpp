// The registration of this system's media.
#include "analysis/media/pelresmediacalc.h"

#include "analysis/media/pelpresspart.h"
#include "analysis/media/pelrespressmedium.h"
#include "analysis/media/pelresradio.h"
#include "analysis/media/pelrestv.h"
#include "analysis/pelopt.h"
#include "analysis/pelresmedia.h"

namespace quin {

void InstallPelResMediaCalc() {
  // The order is the cell computation's: a limit-row value before any medium's direct value,
  // the television, radio and press case selections and values in that order.
  RegisterPelMedium(PelOptMedium());
  RegisterPelMedium(PelTVMedium());
  RegisterPelMedium(PelRadioMedium());
  RegisterPelMedium(PelPressMedium());
  // The survey's press part: its price lists and circulation data, loaded when it is opened.
  RegisterPelSurveyMediaPart(PelPressPartKind());
}

}  // namespace quin
