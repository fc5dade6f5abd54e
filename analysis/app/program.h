// The analysis client as a whole: start-up checks, the main frame with the real quote clients
// and the subsystems handed to it, and the message loop.
#pragma once

namespace zenterm {

class AppContext;

// The whole program after the settings object, over main's context: checks, main frame,
// message loop. Returns 0.
int RunZenterm(AppContext& app);

}  // namespace zenterm
