// The media of this system's cell computation, registered at start-up in the order the cell
// computation asks them: the limits of media plans, television, radio and press.
#pragma once

namespace quin {

// Registers the process's media (once; a later call changes nothing).
void InstallPelResMediaCalc();

}  // namespace quin
