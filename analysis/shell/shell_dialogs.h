// The shell's small modal forms: the add/modify server form of the connect dialog, the
// quote-password change form, the one-line text prompt, the user information box and the
// version box. Each is created by its caller, shown with plat::ShowModalForm and freed; none
// keeps state between uses. GUI thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/shell/server_list.h"

class QLabel;

namespace zenterm {

class TXPButton;
class TXPCheckBox;
class TXPEdit;
class TXPRadioButton;

// "新增服务器"; retitled "修改服务器" by the caller to modify an entry.
class TForm_AddSrv : public QDialog {
 public:
  explicit TForm_AddSrv(QWidget* owner);

  // Fills name, address, port and network type.
  void SetEntry(const ServerEntry& entry);
  // Name, address, port and network type as typed (the other fields empty).
  ServerEntry Entry() const;

  QLabel* NameLabel;
  TXPEdit* NameEdit;
  QLabel* NetworkLabel;
  TXPRadioButton* TelecomButton;   // "电信"
  TXPRadioButton* UnicomButton;    // "网通"
  QLabel* AddressLabel;
  TXPEdit* AddressEdit;
  QLabel* PortLabel;
  TXPEdit* PortEdit;
  TXPButton* OkButton;
  TXPButton* CancelButton;

 private:
  void OkClick();
};

// "更改登录密码". The caller gives it the quote user name and the stored password.
class TChangeDiag : public QDialog {
 public:
  explicit TChangeDiag(QWidget* owner);

  void SetAccount(std::string_view userName, std::string_view storedPassword);
  std::string CurrentPassword() const;
  std::string NewPassword() const;

  TXPEdit* UserNameEdit;     // read-only
  TXPEdit* CurrentEdit;      // "当前密码:"
  TXPEdit* NewEdit;          // "新密码（不少于6位）:"
  TXPEdit* ConfirmEdit;      // "新密码确认:"
  TXPButton* OkButton;
  TXPButton* CancelButton;

 private:
  void OkClick();
  // Shows the message, clears the edits and focuses the first; the form stays open.
  void Refuse(const char* text, TXPEdit* first, TXPEdit* second);
  std::string stored_;
};

// The one-line text prompt.
class TInputTextDlg : public QDialog {
 public:
  explicit TInputTextDlg(QWidget* owner);

  // mode 1: a password edit showing '*'. A negative maxLength is no limit. The check box shows
  // only with a text, ticked.
  void Prepare(std::string_view caption, std::string_view prompt, std::optional<std::string_view> checkText, int mode,
               int maxLength);
  std::string Text() const;
  bool Checked() const;

  QLabel* PromptLabel;
  TXPEdit* Edit;
  TXPCheckBox* CheckBox;
  TXPButton* OkButton;
  TXPButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
};

// "用户信息". The caller sets the three fields, then calls Prepare.
class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* owner);

  bool LoggedIn = false;
  char UserName[32] = {};   // GBK
  int ExpiryDate = 0;       // yymmdd
  void Prepare();

  QLabel* TitleLabel;       // hidden: the title is painted in its place and font
  QLabel* CompanyLabel;
  QLabel* ContactLabel;
  QLabel* UserCaption;
  QLabel* UserValue;
  QLabel* ServerCaption;
  QLabel* ServerValue;
  QLabel* ExpiryCaption;
  QLabel* ExpiryValue;
  TXPButton* OkButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// "关于": banner, identity lines and the version, with links to the update log and the web site.
class Trighrbox : public QDialog {
 public:
  Trighrbox(QWidget* owner, std::uint32_t version);

  // Opens the update log of this version, or the web site, in the browser.
  void VersionClick();
  void WebClick();

  QLabel* Banner;
  QLabel* VersionLabel;   // a click opens the update log
  QLabel* WebLabel;       // a click opens the web site
  TXPButton* OkButton;

 private:
  void OpenInBrowser(const std::string& address);
  std::uint32_t version_;
};

// The maker's web site when the installation names none ("..\CFG\SETTING.INI" [Help] WebServer).
// A reserved name: a real address is the installation's to give.
inline constexpr char kMakerSite[] = "http://www.vexlo.example";

// A version number V as "%u.%u.%u" of V / 10,000,000, (V mod 10,000,000) / 10,000, V mod 10,000.
std::string FormatProgramVersion(std::uint32_t version);
// A yymmdd date as "20%02d年%02d月%02d日".
std::string FormatExpiryDate(int yymmdd);

}  // namespace zenterm
