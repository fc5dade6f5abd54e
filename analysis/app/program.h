// The analysis client as a whole: start-up checks, the main frame with the real quote clients
// and the subsystems handed to it, and the message loop.
#pragma once

#include <functional>

namespace zenterm {

class AppContext;
class ShellContext;

// Told of the program's shell once it is made and with null before it goes: the tests that
// watch the running program.
using ShellWatch = std::function<void(ShellContext*)>;

// The whole program after the settings object, over main's context: checks, main frame,
// message loop. Returns 0.
int RunZenterm(AppContext& app, const ShellWatch& watch = {});

}  // namespace zenterm
