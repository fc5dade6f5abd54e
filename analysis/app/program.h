// The analysis client as a whole: start-up checks, the main frame with the real quote clients
// and the subsystems handed to it, and the message loop.
#pragma once

namespace zenterm {

// The whole program after the settings object, over the context in use (main's): checks, main
// frame, message loop. Returns 0.
int RunZenterm();

}  // namespace zenterm
