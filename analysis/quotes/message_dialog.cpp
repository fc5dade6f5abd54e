/*
 * Shows one message text file in a fixed-size, modeless dialog. The constructor builds the
 * controls and calls Load, which turns the kind into a file name, reads the file, splits off the
 * link line if asked and converts both parts from GBK to UTF-8. Closing arrives through closeEvent
 * or reject, and both first ask BecomeSystemMessages whether the window is to be reloaded instead.
 */
#include "analysis/quotes/message_dialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include "analysis/core/user_settings.h"
#include "analysis/quotes/text_view.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/link_opener.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

MessageText TakeLinkLine(std::string gbk) {
  MessageText out;
  const std::size_t end = gbk.find_first_of("\r\n");
  const std::size_t lineLength = end == std::string::npos ? gbk.size() : end;
  // For "URL:abc\r\nText" the line length is 7, the link is the 3 bytes from offset 4, and the
  // erase takes 9 bytes, leaving "Text". A bare "URL:" line gives an empty link but is still
  // removed.
  if (lineLength > 3 && gbk.compare(0, 4, "URL:") == 0) {
    out.link = plat::GbkTruncate(gbk.substr(4, lineLength - 4), 511);
    std::size_t next = lineLength;
    // At most one line end is dropped, so a blank line after the link line stays in the text.
    if (next < gbk.size() && gbk[next] == '\r') ++next;
    if (next < gbk.size() && gbk[next] == '\n') ++next;
    gbk.erase(0, next);
  }
  out.gbk = std::move(gbk);
  return out;
}

std::optional<MessageText> ReadMessageFile(const std::string& windowsPath, bool takeLink) {
  std::optional<std::string> bytes = plat::ReadFileBytes(plat::MapPath(ProgramFile(windowsPath)));
  if (!bytes) return std::nullopt;
  if (takeLink) return TakeLinkLine(std::move(*bytes));
  return MessageText{std::move(*bytes), {}};
}

std::string MessageFileOf(char kind) {
  switch (kind) {
    case 'a': return ".\\sysmsg.txt";
    case 'b': return ".\\rtmsg.txt";
    case 'u': return ".\\update.txt";
    case 'd': return ".\\tradead.txt";
    default: return ".\\notice.txt";
  }
}

TSysMsgDlg::TSysMsgDlg(QWidget* owner, char kind) : QDialog(owner), kind_(kind) {
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(512, 356);
  QFont font(QString::fromUtf8("宋体"));
  font.setPixelSize(12);
  setFont(font);
  XPRichEdit1 = new InfoTextBox(this, [this] { return static_cast<plat::HWND>(0); });
  XPRichEdit1->setGeometry(8, 9, 496, 312);
  XPRichEdit1->setFrameShape(QFrame::StyledPanel);
  Button1 = new QPushButton(QString::fromUtf8("关闭"), this);
  Button1->setGeometry(432, 328, 72, 22);
  Button1->setDefault(true);
  XPButton2 = new QPushButton(QString::fromUtf8("查看"), this);
  XPButton2->setGeometry(356, 328, 72, 22);
  XPButton2->hide();
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(XPButton2, &QPushButton::clicked, this, [this] { XPButton2Click(); });
  const bool known = kind == 'a' || kind == 'b' || kind == 'u' || kind == 'd';
  // setWindowFlags replaces the whole set, so stay-on-top has to be named again here.
  if (!known) {
    // The disclaimer: no close box, and 确定 instead of 关闭.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Button1->setText(QString::fromUtf8("确定"));
  }
  // known doubles as takeLink: in the disclaimer a first line starting with "URL:" stays in the
  // text and the link button stays hidden.
  Load(kind, known);
}

TSysMsgDlg::~TSysMsgDlg() = default;

// Text, link and button are reset before the read, so a file that can't be read leaves an empty
// box and nothing of the previous message.
void TSysMsgDlg::Load(char kind, bool takeLink) {
  kind_ = kind;
  link_.clear();
  XPButton2->hide();
  XPRichEdit1->ClearText();
  if (std::optional<MessageText> text = ReadMessageFile(MessageFileOf(kind), takeLink)) {
    XPRichEdit1->SetText(EntryTextUtf8(text->gbk));
    link_ = plat::GbkToUtf8(text->link);
  }
  XPButton2->setVisible(!link_.empty());
}

void TSysMsgDlg::XPButton2Click() {
  if (!link_.empty()) OpenMessageLink(0, link_);
}

bool TSysMsgDlg::BecomeSystemMessages() {
  // The update notice turns into the system messages on its first close.
  if (kind_ != 'u') return false;
  setWindowTitle(QString::fromUtf8("系统消息"));
  // Load sets kind_ to 'a', so the next close finds no 'u' and really closes.
  Load('a', true);
  return true;
}

void TSysMsgDlg::reject() {
  // Escape reaches a QDialog through reject without a close event first, so the switch must be
  // tried here as well.
  if (!BecomeSystemMessages()) QDialog::reject();
}

void TSysMsgDlg::closeEvent(QCloseEvent* event) {
  if (BecomeSystemMessages()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace zenterm
