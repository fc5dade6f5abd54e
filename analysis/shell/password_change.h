// The 工具 menu's "修改密码(&P)": changes the password of the logged-in quote account, through
// the outside account library when it is loaded (directly, or relayed through the program's
// own proxy-capable connection), through a short exchange with the information server on a
// worker thread when the information client logs in through a dispatcher, or as a request
// queued on the connected information client. Nothing is written to the settings: the user
// enters the new password at the next login.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string_view>

#include "analysis/shell/input_state.h"

namespace zenterm {

class AppContext;

// What the frame knows of its quote clients.
struct QuotePasswordLinks {
  bool linked = false;          // a quote client exists
  bool infoClient = false;      // the information client exists
  bool useDispatcher = false;   // it logs in through a dispatcher
  // Queues the change on the connected information client (at most 15 characters); the
  // server's answer is shown when it arrives.
  std::function<void(std::string_view newPassword)> queueChange;
};

// Runs the change; input.modal is set while the dialog is open. The exchange on a worker
// thread runs in context.
void ChangeQuotePassword(QWidget* owner, AppContext& context, InputState& input, const QuotePasswordLinks& links);

}  // namespace zenterm
