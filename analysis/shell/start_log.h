// The start's timing log, for measuring how long the program takes to show its start page. With
// the environment variable ZENTERM_START_LOG naming a file, the program appends one line to it
// once every view of the start page (each pane of the page and the quote row when it shows) has
// painted with its data:
//   start-page-painted monotonic_ns=<CLOCK_MONOTONIC at that moment> since_main_ms=<...>
// Without the variable nothing is noted or written. GUI thread only.
#pragma once

#include <vector>

namespace zenterm {

// The log is asked for (read once).
bool StartLogEnabled();
// The moment main began, for the line's since_main_ms.
void MarkStartLogMain();
// The views of the start page to wait for; set once, when the page is made.
void ExpectStartPaints(std::vector<const void*> views);
// A view painted what it shows with its data.
void NoteStartPaint(const void* view);

}  // namespace zenterm
