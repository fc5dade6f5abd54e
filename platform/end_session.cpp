#include "platform/end_session.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace plat {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int wakeFds[2] = {-1, -1};

// All a signal handler may safely do: one byte down the pipe, which the event loop reads.
void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
  errno = saved;
}

struct EndSession {
  std::function<void(int)> onEnd;
  QSocketNotifier* notifier = nullptr;   // lives as long as the process; the pipe too
};

EndSession& State() {
  static EndSession* s = new EndSession;
  return *s;
}

void Install(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

}  // namespace

void SetEndSessionHandler(std::function<void(int signal)> onEnd) {
  EndSession& s = State();
  s.onEnd = std::move(onEnd);
  if (!s.onEnd) {
    Install(SIG_DFL);
    return;
  }
  if (!s.notifier) {
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    s.notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read);
    QObject::connect(s.notifier, &QSocketNotifier::activated, [] {
      unsigned char byte = 0;
      while (::read(wakeFds[0], &byte, 1) == 1) {
        // The handler may replace itself; the copy keeps the one running alive.
        if (std::function<void(int)> run = State().onEnd) run(byte);
      }
    });
  }
  Install(OnSignal);
}

}  // namespace plat
