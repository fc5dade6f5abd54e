// The system message window (TSysMsgDlg): a small always-on-top window showing one text file
// of the program folder: the server's system messages, the instant message, the update notice,
// the disclaimer or the trading disclaimer. A first line "URL:<address>" becomes the 查看
// button's link. GUI thread only.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QPushButton;

namespace zenterm {

class InfoTextBox;

// A loaded message text (GBK) with its link line taken: a first line longer than three
// characters that starts with "URL:" (upper case) gives the link (at most 511 characters) and is
// removed from the text.
struct MessageText {
  std::string gbk;
  std::string link;
};
MessageText TakeLinkLine(std::string gbk);
// The text file of the program's message file, read when it can be; nullopt otherwise.
std::optional<MessageText> ReadMessageFile(const std::string& windowsPath, bool takeLink);
// The file of a message kind: 'a' sysmsg.txt, 'b' rtmsg.txt, 'u' update.txt, 'd' tradead.txt,
// any other notice.txt.
std::string MessageFileOf(char kind);

class TSysMsgDlg : public QDialog {
 public:
  // owner: the parent widget, or null for a top-level window freed by its holder.
  TSysMsgDlg(QWidget* owner, char kind);
  ~TSysMsgDlg() override;

  char Kind() const { return kind_; }
  const std::string& Link() const { return link_; }
  void XPButton2Click();   // 查看

  InfoTextBox* XPRichEdit1 = nullptr;
  QPushButton* Button1 = nullptr;     // 关闭
  QPushButton* XPButton2 = nullptr;   // 查看

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Load(char kind, bool takeLink);
  bool BecomeSystemMessages();

  char kind_;
  std::string link_;
};

}  // namespace zenterm
