// The other program of the hot-key tests, run on an X server. It holds Ctrl+Alt+A (id 1) and
// Ctrl+Alt+B (id 2) on a message window and reports on its standard output, one line each:
// "ready <a> <b>" (1 for each key it got), "hotkey <id> <lParam>" for every WM_HOTKEY.
// Lines on its standard input: "unregister" drops id 1 ("unregistered <1|0>"), "register" asks
// for it again ("registered <1|0>"), "caps" tells the Caps Lock state ("caps <1|0>"), "quit" ends
// it. After 60 s it ends by itself.
#include <QApplication>
#include <QWidget>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/hot_key.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"

namespace {

constexpr plat::UINT kMods = plat::MOD_CONTROL | plat::MOD_ALT;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class Peer : public plat::MessageWindow {
 public:
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    switch (msg) {
      case plat::WM_HOTKEY:
        Say("hotkey " + std::to_string(w) + " " + std::to_string(l));
        return 1;
      case plat::WM_TIMER:
        plat::PostQuitMessage(1);
        return 0;
      default:
        return MessageWindow::WndProc(h, msg, w, l);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // A widget known to the platform, as a program's windows are: the window system then answers
  // for keys and locks no key event has shown.
  QWidget widget;
  plat::HandleOf(&widget);
  Peer peer;
  if (!peer.Create("ZenHotKeyPeer", "hot keys")) return 2;
  bool a = plat::RegisterHotKey(peer.Handle(), 1, kMods, 'A');
  bool b = plat::RegisterHotKey(peer.Handle(), 2, kMods, 'B');
  Say("ready " + std::to_string(a) + " " + std::to_string(b));
  std::string input;
  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&] {
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      plat::PostQuitMessage(0);
      return;
    }
    input.append(buf, static_cast<std::size_t>(n));
    for (auto end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
      std::string line = input.substr(0, end);
      input.erase(0, end + 1);
      if (line == "unregister")
        Say("unregistered " + std::to_string(plat::UnregisterHotKey(peer.Handle(), 1)));
      else if (line == "register")
        Say("registered " + std::to_string(plat::RegisterHotKey(peer.Handle(), 1, kMods, 'A')));
      else if (line == "caps")
        Say("caps " + std::to_string(plat::IsCapsLockOn()));
      else if (line == "quit")
        plat::PostQuitMessage(0);
    }
  });
  plat::SetTimer(peer.Handle(), 1, 60000);
  int code = plat::RunMessageLoop();
  plat::UnregisterHotKey(peer.Handle(), 1);
  plat::UnregisterHotKey(peer.Handle(), 2);
  return code;
}
