/*
 * Turns a flags word into a button list and a default button, then gets the answer from a
 * responder if one is set, from the default (with a line on stderr) when there is no widget
 * application, or else from a Qt box. A call from another thread blocks while the GUI thread takes
 * the same path. The button list both fills the box and decodes the click, so ids and Qt buttons
 * must map one to one.
 */
#include "platform/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <vector>

#include "platform/messages.h"
#include "platform/responder.h"

namespace plat {
namespace {

detail::ResponderSlot<MessageBoxResponder>& Responder() {
  static detail::ResponderSlot<MessageBoxResponder> slot;
  return slot;
}

// The order of each list matters: DefaultButtonOf uses the flags' default-button number as an
// index into it.
std::vector<int> ButtonsOf(unsigned flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

QMessageBox::StandardButton QtButton(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// The captions the programs' users know from the system's boxes, with the same access keys.
const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "确定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "重试(&R)";
    case IDIGNORE: return "忽略(&I)";
    case IDYES: return "是(&Y)";
    case IDNO: return "否(&N)";
    default: return "";
  }
}

int ShowOnGuiThread(const MessageBoxRequest& req) {
  // A box answered by a test counts as up as well, so tests see what users would.
  ModalScope modal;
  // The local copy keeps the callable alive during the call, even if the responder installs
  // another one.
  if (MessageBoxResponder responder = Responder().Get()) return responder(req);

  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // No display: say it on stderr and take the default answer.
    std::fprintf(stderr, "[%s] %s\n", req.caption.c_str(), req.text.c_str());
    return DefaultButtonOf(req.flags);
  }
  // A message-only owner has no widget behind it, so the box then opens without a parent.
  QWidget* parent = req.owner ? qobject_cast<QWidget*>(detail::WindowObject(req.owner)) : nullptr;
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromUtf8(req.caption.data(), static_cast<int>(req.caption.size())));
  box.setText(QString::fromUtf8(req.text.data(), static_cast<int>(req.text.size())));
  // The icon is one number in these four bits, not a set of bits: 0x30 is the exclamation mark,
  // not 0x10 and 0x20 together. Hence the comparison of the whole masked value.
  switch (req.flags & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  std::vector<int> ids = ButtonsOf(req.flags);
  for (int id : ids) box.addButton(QtButton(id))->setText(QString::fromUtf8(ButtonText(id)));
  box.setDefaultButton(QtButton(DefaultButtonOf(req.flags)));
  if (req.flags & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (int id : ids)
    if (clicked && clicked == box.button(QtButton(id))) return id;
  // Closed with Escape or the title bar: Cancel where there is one, else the only button.
  for (int id : ids)
    if (id == IDCANCEL) return IDCANCEL;
  return ids.size() == 1 ? ids[0] : IDNO;
}

}  // namespace

int DefaultButtonOf(unsigned flags) {
  std::vector<int> ids = ButtonsOf(flags);
  // MB_YESNO with MB_DEFBUTTON2 is 0x104: index 1 of {IDYES, IDNO}, so IDNO. With MB_DEFBUTTON3
  // the index 2 is past the end and falls back to IDYES.
  std::size_t index = (flags & 0xF00) >> 8;
  if (index >= ids.size()) index = 0;
  return ids[index];
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags) {
  MessageBoxRequest req;
  req.owner = owner;
  req.text = std::string(text);
  req.caption = std::string(caption);
  req.flags = flags;
  if (IsGuiThread()) return ShowOnGuiThread(req);
  req.fromWorkerThread = true;
  int result = DefaultButtonOf(flags);
  // Capturing by reference relies on wait being true: req and result live on this stack frame
  // until the lambda has run.
  RunOnGuiThread([&] { result = ShowOnGuiThread(req); }, true);
  return result;
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder) {
  return Responder().Set(std::move(responder));
}

}  // namespace plat
