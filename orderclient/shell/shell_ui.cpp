/*
 * Shows the engine's texts in the shared message box, varying the icon and, for a question, the
 * buttons, and turns a window into PNG bytes.
 */
#include "orderclient/shell/shell_ui.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "orderclient/share/shared_ui.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/sound.h"

namespace corvord {

void ShellUi::SetTitle(const std::string& title) { SetMsgBoxCaption(title); }

void ShellUi::Inform(const std::string& text) { MsgBox(text, 0, kMsgInfo); }

void ShellUi::Warn(const std::string& text) { MsgBox(text, 0, kMsgWarning); }

void ShellUi::ShowError(const std::string& text) { MsgBox(text, 0, kMsgError); }

// Any answer but OK counts as no.
bool ShellUi::AskOk(const std::string& text) { return MsgBox(text, 1, kMsgQuestion) == plat::IDOK; }

void ShellUi::Beep() { plat::MessageBeep(); }

// The PNG is built in memory and returned as raw bytes; an empty string means the grab or the
// encoding failed.
std::string ShellUi::WindowPicture(plat::HWND window) {
  const QImage shot = plat::GrabWindow(window);
  if (shot.isNull()) return {};
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  if (!shot.save(&out, "PNG", 0)) return {};   // 0: smallest
  return png.toStdString();
}

}  // namespace corvord
