/*
 * Moves trade-link packages from the link's threads to a message window's thread and sorts them
 * there. Receive queues a package under the mutex and posts a message; WndProc empties the queue
 * and gives each package to Dispatch, which routes it by login state, protocol and refusal. Attach
 * must come first, because packages drained without a data module are dropped.
 */
#include "orderclient/shell/reply_relay.h"

namespace corvord {

namespace {
constexpr plat::UINT kWmPackages = plat::WM_USER + 1;
}  // namespace

ShellReplyRelay::ShellReplyRelay() { Create("CorvordShellReplies"); }

ShellReplyRelay::~ShellReplyRelay() {
  std::lock_guard<std::mutex> hold(mu_);
  for (TISO8583Package* p : queue_) p->Recycle();
  queue_.clear();
}

void ShellReplyRelay::Attach(TDM& dm, TdmShellEngine& engine) {
  dm_ = &dm;
  engine_ = &engine;
}

void ShellReplyRelay::Wire(TCommClientE& link) { link.AddNotify(&ShellReplyRelay::Take, this); }

bool ShellReplyRelay::Take(void* self, TISO8583Package* pkg, TCommCorvane*) {
  static_cast<ShellReplyRelay*>(self)->Receive(pkg);
  return true;
}

void ShellReplyRelay::Receive(TISO8583Package* pkg) {
  {
    std::lock_guard<std::mutex> hold(mu_);
    queue_.push_back(pkg);
  }
  plat::PostMessage(Handle(), kWmPackages, 0, 0);
}

plat::LRESULT ShellReplyRelay::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg != kWmPackages) return MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  std::vector<TISO8583Package*> batch;
  {
    std::lock_guard<std::mutex> hold(mu_);
    // One message takes the whole queue, so a later one may find it empty. The swap frees the
    // mutex before Dispatch runs.
    batch.swap(queue_);
  }
  for (TISO8583Package* p : batch) {
    PackagePtr held(p);
    if (dm_) Dispatch(*p);
  }
  return 0;
}

void ShellReplyRelay::Dispatch(const TISO8583Package& pkg) {
  dm_->NoteTradeReply();
  const bool refused = pkg.FInt64(2) >= 1;
  if (dm_->TakeLoginReply(pkg)) {
    if (refused && OnLoginText) OnLoginText(pkg.FStr(3));
    return;
  }
  if (pkg.protocol >= 0x9000) return;   // pushes
  const std::uint32_t id = pkg.ProtocolID();
  // Stands before the Initialised check so that a password change is also answered after the
  // start.
  if (id == 0x13002) {
    if (PasswordChangeWindow* w = engine_->PasswordWindow()) {
      if (refused) w->SetErrorText(pkg.FStr(3));
      else w->PasswordChanged();
    }
    return;
  }
  if (dm_->Initialised()) return;
  if (refused) {
    if (OnStepFailed) OnStepFailed(pkg.FStr(3));
    return;
  }
  if (id == 0x31017) {
    if (!statementStarted_) {
      statementStarted_ = true;
      statement_ = {};
      statement_.agreed = pkg.FChar(82);
    }
    statement_.text += pkg.FStr(37);
  }
  const char chain = pkg.FChar(4);
  // Only '0' or '2' closes a reply; until then statement pieces are appended and no step is
  // posted.
  if (chain != '0' && chain != '2') return;
  if (id == 0x31017) statementStarted_ = false;
  if (const plat::HWND init = dm_->Windows().Init) plat::PostMessage(init, WM_INITSTEP, pkg.group, pkg.protocol);
}

}  // namespace corvord
