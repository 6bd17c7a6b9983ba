// zidivozo --attach PATH: this terminal becomes the console of the node that serves its screen
// on the socket PATH. It shows the node's screen and follows it, and its keys go to the node's
// keyboard; Ctrl-] detaches and leaves the node running. Nothing is shown or sent before the
// node is known to be one of the right user's.
#pragma once

namespace host {

constexpr unsigned char kDetachKey = 0x1D;  // Ctrl-]

// Runs the console with the arguments after --attach; the program's exit code.
int attach_main(int argc, char** argv);

}  // namespace host
