/*
 * Compares the views announced for the start page with those that have reported a paint, and
 * appends one timing line when none is missing. Both lists sit in one static record and may fill
 * in either order, because each of the two calls ends in the same check.
 */
#include "analysis/shell/start_log.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace zenterm {
namespace {

struct StartLog {
  std::string path;
  // The view pointers serve as identities only; they are compared and never followed.
  std::vector<const void*> expected;
  std::vector<const void*> painted;
  bool expecting = false;
  bool done = false;
  long long mainNs = 0;
};

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

StartLog& Log() {
  static StartLog log = [] {
    StartLog l;
    if (const char* path = std::getenv("ZENTERM_START_LOG")) l.path = path;
    // Without a path the log counts as done from the start, so paints are not collected.
    l.done = l.path.empty();
    return l;
  }();
  return log;
}

void WriteLine() {
  StartLog& log = Log();
  const long long now = MonotonicNs();
  if (std::FILE* f = std::fopen(log.path.c_str(), "a")) {
    // With no recorded start the second figure is -1.0; a difference of 1,500,000,000 ns prints as
    // 1500.0.
    std::fprintf(f, "start-page-painted monotonic_ns=%lld since_main_ms=%.1f\n", now,
                 log.mainNs ? static_cast<double>(now - log.mainNs) / 1e6 : -1.0);
    std::fclose(f);
  }
}

void CheckComplete() {
  StartLog& log = Log();
  if (log.done || !log.expecting) return;
  for (const void* view : log.expected) {
    if (std::find(log.painted.begin(), log.painted.end(), view) == log.painted.end()) return;
  }
  // Set before the timer fires, so a further paint in between cannot queue a second line.
  log.done = true;
  // After the paint that completed the page has gone to the screen.
  QTimer::singleShot(0, [] { WriteLine(); });
}

}  // namespace

bool StartLogEnabled() { return !Log().path.empty(); }

void MarkStartLogMain() {
  if (StartLogEnabled()) Log().mainNs = MonotonicNs();
}

void ExpectStartPaints(std::vector<const void*> views) {
  StartLog& log = Log();
  if (log.done || log.expecting) return;
  log.expected = std::move(views);
  log.expecting = true;
  CheckComplete();
}

void NoteStartPaint(const void* view) {
  StartLog& log = Log();
  if (log.done) return;
  if (std::find(log.painted.begin(), log.painted.end(), view) == log.painted.end()) log.painted.push_back(view);
  CheckComplete();
}

}  // namespace zenterm
