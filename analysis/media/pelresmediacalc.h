// The media of this system's cell computation, registered at start-up in the order the cell
// computation asks them: the limits of media plans, television, radio and press.
#pragma once

namespace quin {

// Registers the process's media and the kinds of the media's parts of a survey (the press
// part), once; a later call changes nothing. A press indicator of a plug-in (a file of its own
// in this folder: its class, its value, RegisterPelPressInd) is registered here too, before any
// survey makes its press catalogue.
void InstallPelResMediaCalc();

}  // namespace quin
