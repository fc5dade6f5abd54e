// The other program of the copy-data tests. It shares one window, class "ZenPeer" with the title
// given as its argument, which
// - answers a copy-data block of id 1 first with a block of id 2 holding the bytes reversed,
//   sent to the sender's window, then returns 1000 + the block's length;
// - on message kAsk (posted) posts kAnswer with its process id to the window in LPARAM;
// - on kQuit ends the program with exit code 3; after 60 s it ends by itself.
#include <QCoreApplication>
#include <string>
#include <unistd.h>

#include "platform/ipc.h"
#include "platform/messages.h"

namespace {

constexpr plat::UINT kAsk = plat::WM_USER + 5;
constexpr plat::UINT kAnswer = plat::WM_USER + 6;
constexpr plat::UINT kQuit = plat::WM_USER + 9;

class Peer : public plat::MessageWindow {
 public:
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    switch (msg) {
      case plat::WM_COPYDATA: {
        auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(l);
        if (cds->dwData != 1) return 0;
        std::string bytes(static_cast<const char*>(cds->lpData), cds->cbData);
        std::string reversed(bytes.rbegin(), bytes.rend());
        plat::SendCopyData(static_cast<plat::HWND>(w), h, 2, reversed.data(), reversed.size());
        return static_cast<plat::LRESULT>(1000 + bytes.size());
      }
      case kAsk:
        plat::PostMessageGlobal(static_cast<plat::HWND>(l), kAnswer, static_cast<plat::WPARAM>(::getpid()), 0);
        return 0;
      case kQuit:
      case plat::WM_TIMER:
        plat::PostQuitMessage(msg == kQuit ? 3 : 1);
        return 0;
      default:
        return MessageWindow::WndProc(h, msg, w, l);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Peer peer;
  if (argc < 2 || !peer.Create("ZenPeer", argv[1])) return 2;
  if (!plat::ShareWindow(peer.Handle(), {kAsk, kQuit})) return 2;
  plat::SetTimer(peer.Handle(), 1, 60000);
  int code = plat::RunMessageLoop();
  plat::StopWindowSharing();
  return code;
}
