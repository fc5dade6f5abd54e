// The trading panel's login page (server list, account, password with its soft keypad, save
// account, the status line and the notice link) and the message page the login sequence shows its
// texts on (customer text, broker note, notice, statement, order-script progress). The page owns
// its widgets; what the buttons start belongs to the panel, reached through TradeLoginHost.
// GUI thread only.
#pragma once

#include <QMetaObject>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace zenterm {

// What the login and message pages need of the panel.
class TradeLoginHost {
 public:
  // The window that receives WM_FOCUS_CHECK when the password box loses the focus.
  virtual plat::HWND FocusCheckWindow() const = 0;
  // 登录 (or Enter in the password box while the button is enabled).
  virtual void LoginPressed() = 0;
  // 确认 of the message page: the next step of the sequence.
  virtual void NextStepPressed() = 0;
  // 退出 of either page.
  virtual void ExitPressed() = 0;
  // The notice link under the login button.
  virtual void NoticeLinkPressed() = 0;

 protected:
  ~TradeLoginHost() = default;
};

// Wipes a secret's bytes before its memory goes back.
void WipeSecret(std::string& secret);

class TradeLoginPage {
 public:
  // Both pages go into the panel, hidden until the panel's layout places them.
  TradeLoginPage(QWidget* panel, TradeLoginHost& host);
  // The widgets stay with the panel, which may still move the focus while it goes.
  ~TradeLoginPage();
  TradeLoginPage(const TradeLoginPage&) = delete;
  TradeLoginPage& operator=(const TradeLoginPage&) = delete;

  QWidget* LoginWidget() const { return loginPage_; }
  QWidget* MessageWidget() const { return messagePage_; }
  plat::HWND AccountBox() const;
  plat::HWND PasswordBox() const;

  // ---- The user's side of the login page
  void PressLogin();
  void PressKeypadButton(int button);   // 0..9 the digits by position, 10 backspace
  void PressNextStep();
  void PressNoticeLink();
  // The password box got or lost the focus: the keypad shows, or is checked once the focus settled.
  void PasswordEntered();
  void PasswordLeft();
  // The posted focus check: the keypad hides unless the focus is in the box or on the pad.
  void CheckPasswordFocus();

  // ---- Login page state
  std::string StatusText() const;
  // Colours as 0x00BBGGRR: 0x0000FF red, 0xFF0000 blue.
  void SetStatus(std::string_view utf8, std::uint32_t color = 0xFF0000);
  bool FieldsEnabled() const;
  void EnableFields(bool enabled);
  std::string KeypadDigits() const;   // the digits on the ten buttons in button order
  bool KeypadShown() const;
  // New places for the digits, drawn from a strong random source.
  void ShuffleKeypad();
  int ServerCount() const;
  int SelectedServer() const;
  void SelectServer(int index);
  void SetServers(const std::vector<std::string>& utf8Names);
  bool SaveAccountChecked() const;
  void SetSaveAccount(bool checked);
  std::string Account() const;   // UTF-8
  void SetAccount(std::string_view utf8);
  // The password as typed, in GBK; the caller wipes it.
  std::string PasswordGbk() const;
  void ClearFields();
  void ClearPassword();
  void FocusPassword();
  // The notice link's text (from a settings file: taken as plain text).
  void SetNoticeLink(std::string_view utf8);

  // ---- Message page
  std::string MessageText() const;                 // as plain text
  std::vector<std::string> MessageLinks() const;   // the addresses of its links
  std::string NextStepCaption() const;
  std::string ExitCaption() const;
  void SetCaptions(std::string_view nextStep, std::string_view exit);
  void SetNextStepCaption(std::string_view caption);
  void ClearMessage();
  void AppendMessage(std::string_view utf8);
  // A text of GBK bytes, its web addresses made links that open in the desktop's browser.
  void ShowText(const std::string& gbk);
  // The same, wrapped at the page's width and centred (the broker's notice).
  void ShowCentredText(const std::string& gbk);
  // A file's text in the point size (fixedPitch: a statement's columns line up); the file goes
  // after it was read when asked.
  void ShowMessageFile(const std::string& path, bool deleteAfter, int pointSize, bool fixedPitch = false);
  // The statement's unwrapped left-aligned text, and the page's own font again after it.
  void PrepareStatement();
  void EndStatement();
  int MessagePointSize() const;
  void FocusMessage();

  // ---- Layout
  // The block from the server list to the keypad's right edge centred in the page.
  void LayOutLogin();
  // The message page's buttons and text for the panel state.
  void LayOutMessage(int state);
  void FocusNextStep();

 private:
  void BuildLoginPage(QWidget* panel);
  void BuildMessagePage(QWidget* panel);
  void Connect();
  bool InPad(const QWidget* widget) const;

  TradeLoginHost& host_;
  QWidget* loginPage_ = nullptr;       // Panel11
  QLabel* serverCaption_ = nullptr;
  QListWidget* servers_ = nullptr;
  QLabel* accountCaption_ = nullptr;
  QLineEdit* account_ = nullptr;
  QLabel* passwordCaption_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* saveAccount_ = nullptr;
  QPushButton* login_ = nullptr;
  QPushButton* exit_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* notice_ = nullptr;
  std::array<QPushButton*, 11> keypad_{};   // ten digits, then "←退格"
  QWidget* messagePage_ = nullptr;     // Panel13
  QTextBrowser* message_ = nullptr;
  QPushButton* nextStep_ = nullptr;
  QPushButton* messageExit_ = nullptr;
  QMetaObject::Connection focusWatch_;
};

}  // namespace zenterm
