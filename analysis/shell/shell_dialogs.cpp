#include "analysis/shell/shell_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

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
void AddOkCancel(QDialog* form, QPushButton*& ok, QPushButton*& cancel, int width, int y) {
  ok = MakeButton(form, "确定", width - 168, y, 75, 25);
  cancel = MakeButton(form, "取消", width - 85, y, 75, 25);
  ok->setDefault(true);
  QObject::connect(cancel, &QPushButton::clicked, form, [form] { form->done(plat::mrCancel); });
}

std::size_t GbkLength(const QLineEdit* edit) { return plat::Utf8ToGbk(S(edit->text())).size(); }

}  // namespace

std::string FormatProgramVersion(std::uint32_t v) {
  char text[40];
  std::snprintf(text, sizeof text, "%u.%u.%u", v / 10000000u, v % 10000000u / 10000u, v % 10000u);
  return text;
}

std::string FormatExpiryDate(int d) {
  char text[40];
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
  TelecomButton->setChecked(true);
  AddressLabel = MakeLabel(this, "服务器地址:", 12, 88, 276, 18);
  AddressEdit = MakeEdit(this, 12, 108, 276, 22, 63);
  PortLabel = MakeLabel(this, "端口:", 12, 140, 60, 20);
  PortEdit = MakeEdit(this, 80, 138, 80, 22, 5);
  PortEdit->setValidator(new QIntValidator(0, 65535, PortEdit));
  PortEdit->setText(QStringLiteral("13130"));
  AddOkCancel(this, OkButton, CancelButton, 300, 180);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });

  if (DirectLoginMode()) {
    for (QWidget* w : {static_cast<QWidget*>(NetworkLabel), static_cast<QWidget*>(TelecomButton),
                       static_cast<QWidget*>(UnicomButton), static_cast<QWidget*>(PortLabel),
                       static_cast<QWidget*>(PortEdit)}) {
      w->hide();
    }
  }
}

void TForm_AddSrv::SetEntry(const ServerEntry& e) {
  NameEdit->setText(Q(e.name));
  AddressEdit->setText(Q(e.address));
  PortEdit->setText(QString::number(e.port));
  (e.network == kNetworkUnicom ? UnicomButton : TelecomButton)->setChecked(true);
}

ServerEntry TForm_AddSrv::Entry() const {
  ServerEntry e;
  e.name = CutText(S(NameEdit->text()), 31);
  e.address = CutText(S(AddressEdit->text()), 63);
  e.port = ParsePort(S(PortEdit->text()));
  e.network = UnicomButton->isChecked() ? kNetworkUnicom : kNetworkTelecom;
  return e;
}

void TForm_AddSrv::OkClick() {
  if (NameEdit->text().isEmpty()) {
    plat::MessageBox(FormHandle(this), "服务器名称不能为空。  ", "错误", kErrorBox);
    return;
  }
  if (AddressEdit->text().isEmpty()) {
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
  UserNameEdit->setReadOnly(true);
  MakeLabel(this, "当前密码:", 12, 44, 130, 20);
  CurrentEdit = MakeEdit(this, 146, 42, 140, 22, 31, true);
  MakeLabel(this, "新密码（不少于6位）:", 12, 74, 130, 20);
  NewEdit = MakeEdit(this, 146, 72, 140, 22, 11, true);
  MakeLabel(this, "新密码确认:", 12, 104, 130, 20);
  ConfirmEdit = MakeEdit(this, 146, 102, 140, 22, 11, true);
  AddOkCancel(this, OkButton, CancelButton, 300, 150);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
}

void TChangeDiag::SetAccount(std::string_view userName, std::string_view storedPassword) {
  UserNameEdit->setText(Q(userName));
  stored_.assign(storedPassword);
}

std::string TChangeDiag::CurrentPassword() const { return S(CurrentEdit->text()); }
std::string TChangeDiag::NewPassword() const { return S(NewEdit->text()); }

void TChangeDiag::Refuse(const char* text, QLineEdit* first, QLineEdit* second) {
  plat::MessageBox(FormHandle(this), text, "提示", kHintBox);
  first->clear();
  if (second) second->clear();
  first->setFocus();
}

void TChangeDiag::OkClick() {
  // With the outside account library the library itself checks the current password.
  if (!LoadedAccountLibrary().Present() && CurrentPassword() != stored_) {
    return Refuse("输入的“当前密码”不正确，请重新输入。  ", CurrentEdit, nullptr);
  }
  if (NewEdit->text() != ConfirmEdit->text()) {
    return Refuse("两次输入的“新密码”不相同，请重新输入。  ", NewEdit, ConfirmEdit);
  }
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
  AddOkCancel(this, OkButton, CancelButton, 300, 94);
  connect(OkButton, &QPushButton::clicked, this, [this] { done(plat::mrOk); });
}

void TInputTextDlg::Prepare(std::string_view caption, std::string_view prompt, std::optional<std::string_view> checkText,
                            int mode, int maxLength) {
  setWindowTitle(Q(caption));
  PromptLabel->setText(Q(prompt));
  CheckBox->setVisible(checkText.has_value());
  if (checkText) {
    CheckBox->setText(Q(*checkText));
    CheckBox->setChecked(true);
  }
  Edit->clear();
  SetPasswordEcho(Edit, mode == 1);
  Edit->setMaxLength(maxLength > 0 ? maxLength : 32767);
}

std::string TInputTextDlg::Text() const { return S(Edit->text()); }
bool TInputTextDlg::Checked() const { return CheckBox->isChecked(); }

void TInputTextDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit->setFocus();
}

}  // namespace zenterm
