// The session's end as the desktop tells it: the system shutting down, the user logging off, the
// terminal closing or a polite kill reach a program as SIGTERM or SIGHUP. They are handed to the
// event loop, so a program saves and ends as on a close, without asking anything first.
#pragma once

#include <functional>

namespace plat {

// `onEnd` runs on the GUI thread, from the event loop, once per signal received (with its number).
// A later call replaces the handler; an empty one gives both signals their default again, which
// ends the process at once. Needs the application object.
void SetEndSessionHandler(std::function<void(int signal)> onEnd);

}  // namespace plat
