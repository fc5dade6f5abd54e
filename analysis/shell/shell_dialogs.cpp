/*
 * Builds small fixed-size modal forms and checks what is typed before they close. An OK click
 * either shows a message and returns, leaving the form open, or ends it with mrOk; Cancel ends it
 * with mrCancel and no checks. The caller fills a form first through SetEntry, SetAccount or
 * Prepare, and reads the result from the controls after mrOk, while the form still exists. Nothing
 * here writes settings, so storing the result is up to the caller.
 */
#include "analysis/shell/shell_dialogs.h"

#include <QLabel>
#include <cstdio>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/account_relay.h"
#include "analysis/shell/form_helpers.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr unsigned kErrorBox = plat::MB_OK | plat::MB_ICONERROR;
constexpr unsigned kHintBox = plat::MB_OK | plat::MB_ICONINFORMATION;

// OK and Cancel at the bottom right of a form of the width; OK is the default button.
void AddOkCancel(QDialog* form, TXPButton*& ok, TXPButton*& cancel, int width, int y, std::function<void()> onOk) {
  // For a width of 300, OK covers 132 to 207 and Cancel 215 to 290, which leaves a gap of 8 and a
  // right margin of 10.
  ok = MakeButton(form, "确定", width - 168, y, 75, 25, std::move(onOk));
  cancel = MakeButton(form, "取消", width - 85, y, 75, 25, [form] { form->done(plat::mrCancel); });
  ok->SetDefault(true);
  cancel->SetCancel(true);
}

// Edits hold UTF-8, where a Chinese character usually takes three bytes; in GBK it counts as two.
std::size_t GbkLength(const TXPEdit* edit) { return plat::Utf8ToGbk(edit->Text()).size(); }

}  // namespace

std::string FormatProgramVersion(std::uint32_t v) {
  char text[40];
  // The parts are not padded: 40012345 gives 4, then 12345 / 10000 = 1, then 2345, so "4.1.2345".
  std::snprintf(text, sizeof text, "%u.%u.%u", v / 10000000u, v % 10000000u / 10000u, v % 10000u);
  return text;
}

std::string FormatExpiryDate(int d) {
  char text[40];
  // 250307 splits into 25, 03 and 07 and gives "2025年03月07日". The century is fixed at 20.
  std::snprintf(text, sizeof text, "20%02d年%02d月%02d日", d / 10000 % 100, d / 100 % 100, d % 100);
  return text;
}

// ---- TForm_AddSrv

TForm_AddSrv::TForm_AddSrv(QWidget* owner) : QDialog(owner) {
  setWindowTitle(Q("新增服务器"));
  setFixedSize(300, 216);
  NameLabel = MakeLabel(this, "服务器名称 ( 如: 电信主站 ):", 12, 10, 276, 18);
  NameEdit = MakeEdit(this, 12, 30, 276, 22, 31);
  NetworkLabel = MakeLabel(this, "网络类型:", 12, 60, 70, 20);
  TelecomButton = MakeRadioButton(this, "电信", 90, 60, 70, 20);
  UnicomButton = MakeRadioButton(this, "网通", 170, 60, 70, 20);
  TelecomButton->SetChecked(true);
  AddressLabel = MakeLabel(this, "服务器地址:", 12, 88, 276, 18);
  AddressEdit = MakeEdit(this, 12, 108, 276, 22, 63);
  PortLabel = MakeLabel(this, "端口:", 12, 140, 60, 20);
  PortEdit = MakeEdit(this, 80, 138, 80, 22, 5);
  AcceptPortOnly(PortEdit);
  PortEdit->SetText("13130");
  AddOkCancel(this, OkButton, CancelButton, 300, 180, [this] { OkClick(); });

  // The hidden controls keep their values, so Entry still returns the default port and network, or
  // those SetEntry put there.
  if (DirectLoginMode()) {
    for (QWidget* w : {static_cast<QWidget*>(NetworkLabel), static_cast<QWidget*>(TelecomButton),
                       static_cast<QWidget*>(UnicomButton), static_cast<QWidget*>(PortLabel),
                       static_cast<QWidget*>(PortEdit)}) {
      w->hide();
    }
  }
}

void TForm_AddSrv::SetEntry(const ServerEntry& e) {
  NameEdit->SetText(e.name);
  AddressEdit->SetText(e.address);
  PortEdit->SetText(std::to_string(e.port));
  (e.network == kNetworkUnicom ? UnicomButton : TelecomButton)->SetChecked(true);
}

// The login server and green channel stay at their defaults. ServerList::Add takes them from the
// selected entry; a caller that modifies an entry must keep its old ones itself. Text is cut to
// the same limits ServerList::Load uses, and a port ParsePort cannot read comes back as 0.
ServerEntry TForm_AddSrv::Entry() const {
  ServerEntry e;
  e.name = CutText(NameEdit->Text(), 31);
  e.address = CutText(AddressEdit->Text(), 63);
  e.port = ParsePort(PortEdit->Text());
  e.network = UnicomButton->Checked() ? kNetworkUnicom : kNetworkTelecom;
  return e;
}

void TForm_AddSrv::OkClick() {
  if (NameEdit->Text().empty()) {
    plat::MessageBox(FormHandle(this), "服务器名称不能为空。  ", "错误", kErrorBox);
    return;
  }
  if (AddressEdit->Text().empty()) {
    plat::MessageBox(FormHandle(this), "服务器地址不能为空。  ", "错误", kErrorBox);
    return;
  }
  done(plat::mrOk);
}

// ---- TChangeDiag

TChangeDiag::TChangeDiag(QWidget* owner) : QDialog(owner) {
  setWindowTitle(Q("更改登录密码"));
  setFixedSize(300, 190);
  MakeLabel(this, "用户名:", 12, 14, 130, 20);
  UserNameEdit = MakeEdit(this, 146, 12, 140, 22);
  UserNameEdit->SetReadOnly(true);
  MakeLabel(this, "当前密码:", 12, 44, 130, 20);
  // Wider than the new password's 11, as ReadAccount can return a stored password of up to 31
  // bytes.
  CurrentEdit = MakeEdit(this, 146, 42, 140, 22, 31, true);
  MakeLabel(this, "新密码（不少于6位）:", 12, 74, 130, 20);
  NewEdit = MakeEdit(this, 146, 72, 140, 22, 11, true);
  MakeLabel(this, "新密码确认:", 12, 104, 130, 20);
  ConfirmEdit = MakeEdit(this, 146, 102, 140, 22, 11, true);
  AddOkCancel(this, OkButton, CancelButton, 300, 150, [this] { OkClick(); });
}

// Call this before the form is shown: OkClick compares the typed text directly with stored_, so it
// has to be the password in clear, not its protected form.
void TChangeDiag::SetAccount(std::string_view userName, std::string_view storedPassword) {
  UserNameEdit->SetText(userName);
  stored_.assign(storedPassword);
}

std::string TChangeDiag::CurrentPassword() const { return CurrentEdit->Text(); }
std::string TChangeDiag::NewPassword() const { return NewEdit->Text(); }

void TChangeDiag::Refuse(const char* text, TXPEdit* first, TXPEdit* second) {
  plat::MessageBox(FormHandle(this), text, "提示", kHintBox);
  first->SetText("");
  // second is null when only one field is at fault, as with a wrong current password; the new
  // password fields then keep their text.
  if (second) second->SetText("");
  first->SetFocus();
}

void TChangeDiag::OkClick() {
  // With the outside account library the library itself checks the current password.
  if (!LoadedAccountLibrary().Present() && CurrentPassword() != stored_) {
    return Refuse("输入的“当前密码”不正确，请重新输入。  ", CurrentEdit, nullptr);
  }
  // Comparing the two first means the length checks below need to look at NewEdit only.
  if (NewEdit->Text() != ConfirmEdit->Text()) {
    return Refuse("两次输入的“新密码”不相同，请重新输入。  ", NewEdit, ConfirmEdit);
  }
  // Counted in GBK bytes, as the login's limit is: three Chinese characters make 6 and pass, six
  // make 12 and are refused as too long.
  const std::size_t length = GbkLength(NewEdit);
  if (length < 6) return Refuse("输入的“新密码”太短，请重新输入。  ", NewEdit, ConfirmEdit);
  if (length > 11) return Refuse("输入的“新密码”太长，请重新输入。  ", NewEdit, ConfirmEdit);
  done(plat::mrOk);
}

// ---- TInputTextDlg

TInputTextDlg::TInputTextDlg(QWidget* owner) : QDialog(owner) {
  setFixedSize(300, 130);
  PromptLabel = MakeLabel(this, "请输入:", 12, 10, 276, 18);
  Edit = MakeEdit(this, 12, 32, 276, 22);
  CheckBox = MakeCheckBox(this, "全部", 12, 62, 276, 20);
  // Any text is accepted, even an empty one, so the caller must check it.
  AddOkCancel(this, OkButton, CancelButton, 300, 94, [this] { done(plat::mrOk); });
}

void TInputTextDlg::Prepare(std::string_view caption, std::string_view prompt, std::optional<std::string_view> checkText,
                            int mode, int maxLength) {
  setWindowTitle(Q(caption));
  PromptLabel->setText(Q(prompt));
  // Without a text the box is hidden and its tick is left as it was, so Checked() means something
  // only when a text was given.
  CheckBox->setVisible(checkText.has_value());
  if (checkText) {
    CheckBox->SetCaption(*checkText);
    CheckBox->SetChecked(true);
  }
  Edit->SetText("");
  Edit->SetPasswordChar(mode == 1 ? '*' : 0);
  // Zero and negative lengths both reach the edit as 0, so a caller cannot ask for a limit of
  // zero.
  Edit->SetMaxLength(maxLength > 0 ? maxLength : 0);
}

std::string TInputTextDlg::Text() const { return Edit->Text(); }
bool TInputTextDlg::Checked() const { return CheckBox->Checked(); }

void TInputTextDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Done at every show, so typing goes straight into the edit whichever control had the focus
  // before.
  Edit->SetFocus();
}

}  // namespace zenterm
