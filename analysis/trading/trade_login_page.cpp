/*
 * Connect turns widget signals into the Press methods; these either edit the password box (the
 * soft keypad) or pass the press to the host, which runs the session. Focus changes drive the
 * keypad: entering the box shows it at once, while leaving posts WM_FOCUS_CHECK to the host's
 * window, and the panel's handler comes back through CheckPasswordFocus. Message texts arrive as
 * GBK bytes, become escaped HTML with links in ShowText and land in the one text view, whose font,
 * wrapping and alignment the statement and notice methods switch around it. Both pages have to be
 * built before Connect runs.
 */
#include "analysis/trading/trade_login_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextBrowser>

#include <algorithm>

#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/files.h"
#include "platform/fixed_font.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/shell_open.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The length is passed along because a string_view need not end in a NUL.
QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), int(utf8.size())); }

// Red sits in the lowest byte, the reverse of the usual RRGGBB: 0xFF0000 gives red 0, green 0,
// blue 255, which SetStatus writes as "#0000ff".
QColor FromColorRef(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

void WipeSecret(std::string& secret) {
  // Writing through a volatile pointer keeps the optimizer from dropping stores to memory that is
  // not read again. The loop runs before clear(), which sets size() to 0 and would leave it
  // nothing to overwrite.
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

TradeLoginPage::TradeLoginPage(QWidget* panel, TradeLoginHost& host) : host_(host) {
  BuildLoginPage(panel);
  BuildMessagePage(panel);
  // Comes last because it connects widgets of both pages, and the pointers are null until the two
  // builders have run.
  Connect();
}

// The focus watch hangs on qApp with loginPage_ as its context, and that widget outlives this
// object. Left connected, the next focus change would call the lambda with a dangling this.
TradeLoginPage::~TradeLoginPage() { QObject::disconnect(focusWatch_); }

void TradeLoginPage::BuildLoginPage(QWidget* panel) {
  loginPage_ = MakePanelPage(panel, "Panel11");
  serverCaption_ = MakePanelLabel(loginPage_, "Label26", "交易站点:");
  servers_ = new QListWidget(loginPage_);
  servers_->setObjectName("XPListBox1");
  accountCaption_ = MakePanelLabel(loginPage_, "Label7", "客 户 号:");
  account_ = new QLineEdit(loginPage_);
  account_->setObjectName("XPEdit4");
  // No length cut: a pasted text longer than an account is refused at login, not cut.
  passwordCaption_ = MakePanelLabel(loginPage_, "Label8", "交易密码:");
  password_ = new QLineEdit(loginPage_);
  password_->setObjectName("XPEdit5");
  password_->setEchoMode(QLineEdit::Password);
  // Typing stops at 31 characters; the keypad may go on to 63.
  password_->setMaxLength(63);
  // A validator restrains what the user types or pastes but not setText, which PressKeypadButton
  // uses; the maximum length above holds for both.
  password_->setValidator(new QRegularExpressionValidator(QRegularExpression(".{0,31}"), password_));
  saveAccount_ = new QCheckBox(Q("保存客户号"), loginPage_);
  saveAccount_->setObjectName("XPCheckBox1");
  login_ = MakePanelButton(loginPage_, "XPButton5", "登录");
  login_->setDefault(true);
  exit_ = MakePanelButton(loginPage_, "XPButton6", "退出");
  status_ = MakePanelLabel(loginPage_, "Label10", "");
  notice_ = MakePanelLabel(loginPage_, "Label27", "免责条款");
  notice_->setStyleSheet("color:#0000ff; text-decoration:underline");
  notice_->setCursor(Qt::PointingHandCursor);
  for (int i = 0; i < 11; ++i) {
    // Names run from XPButton7 to XPButton17. The ten digit buttons start without a caption and
    // get one from ShuffleKeypad; only the backspace caption is fixed.
    const std::string name = "XPButton" + std::to_string(7 + i);
    keypad_[i] = MakePanelButton(loginPage_, name.c_str(), i == 10 ? "←退格" : "");
    // A click moves the focus onto the button, which InPad counts as still inside, so the keypad
    // stays up between digits. Tab passes the buttons by.
    keypad_[i]->setFocusPolicy(Qt::ClickFocus);
    keypad_[i]->hide();
  }
}

void TradeLoginPage::BuildMessagePage(QWidget* panel) {
  messagePage_ = MakePanelPage(panel, "Panel13");
  message_ = new QTextBrowser(messagePage_);
  message_->setObjectName("XPRichEdit1");
  // Otherwise the text browser would load a clicked link into itself and replace the text being
  // read. anchorClicked is still emitted, and Connect handles it.
  message_->setOpenLinks(false);
  nextStep_ = MakePanelButton(messagePage_, "XPButton19", "确认");
  nextStep_->setDefault(true);
  messageExit_ = MakePanelButton(messagePage_, "XPButton18", "退出");
}

void TradeLoginPage::Connect() {
  QObject::connect(login_, &QPushButton::clicked, [this] { PressLogin(); });
  // A label emits linkActivated only for an anchor in its text, and SetNoticeLink is what puts one
  // there.
  QObject::connect(notice_, &QLabel::linkActivated, [this] { PressNoticeLink(); });
  // 登录 is the login page's default button: Enter in the password box presses it.
  QObject::connect(password_, &QLineEdit::returnPressed, [this] {
    if (login_->isEnabled()) PressLogin();
  });
  QObject::connect(exit_, &QPushButton::clicked, [this] { host_.ExitPressed(); });
  QObject::connect(messageExit_, &QPushButton::clicked, [this] { host_.ExitPressed(); });
  QObject::connect(nextStep_, &QPushButton::clicked, [this] { PressNextStep(); });
  // The button's position is captured, not its digit: captions change with each shuffle, so the
  // digit is looked up at the time of the press.
  for (int i = 0; i < 11; ++i) QObject::connect(keypad_[i], &QPushButton::clicked, [this, i] { PressKeypadButton(i); });
  QObject::connect(message_, &QTextBrowser::anchorClicked, [](const QUrl& url) {
    // Links of the customer text and the notice open in the desktop's browser, never as a program.
    plat::OpenUrl(url.toString().toStdString());
  });
  // The keypad shows while the password box or one of its buttons has the focus.
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, loginPage_, [this](QWidget* old, QWidget* now) {
    // Moving from the box to a keypad button takes the first branch again and posts no check. A
    // null now, as when the application loses the focus, counts as leaving.
    if (InPad(now) && password_->isEnabled()) PasswordEntered();
    else if (InPad(old)) PasswordLeft();
  });
}

bool TradeLoginPage::InPad(const QWidget* widget) const {
  return widget && (widget == password_ || std::find(keypad_.begin(), keypad_.end(), widget) != keypad_.end());
}

plat::HWND TradeLoginPage::AccountBox() const { return plat::HandleOf(account_); }
plat::HWND TradeLoginPage::PasswordBox() const { return plat::HandleOf(password_); }

// The three presses below go straight to the host without looking at whether the button is
// enabled, so code calling them directly must decide that itself.
void TradeLoginPage::PressLogin() { host_.LoginPressed(); }
void TradeLoginPage::PressNextStep() { host_.NextStepPressed(); }
void TradeLoginPage::PressNoticeLink() { host_.NoticeLinkPressed(); }

// Decides by the caption's first character: '0' to '9' appends that digit, anything else, "←退格" or
// a still empty caption included, removes the last character. With "12" in the box, a button
// showing 7 gives "127" and backspace gives "1". At 63 characters a further digit is ignored, and
// backspace on an empty box changes nothing.
void TradeLoginPage::PressKeypadButton(int button) {
  if (!password_->isEnabled() || button < 0 || button > 10) return;
  std::string text = password_->text().toStdString().substr(0, 63);
  const QString caption = keypad_[button]->text();
  const QChar first = caption.isEmpty() ? QChar() : caption.at(0);
  if (first >= QChar('0') && first <= QChar('9')) {
    if (text.size() < 63) text.push_back(char(first.unicode()));
  } else if (!text.empty()) {
    text.pop_back();
  }
  password_->setText(QString::fromStdString(text));
  // The working copy holds the password in the clear, so it is overwritten before the string is
  // released.
  WipeSecret(text);
}

void TradeLoginPage::PasswordEntered() {
  if (!password_->isEnabled()) return;
  for (QPushButton* b : keypad_) b->show();
}

// Hiding the keypad here would be too early, since the focus may still be on its way to one of its
// buttons. The posted message is handled later, and its LPARAM tells the panel which control to
// check. Without a frame window nothing is posted and the keypad stays as it is.
void TradeLoginPage::PasswordLeft() {
  if (plat::HWND frame = host_.FocusCheckWindow())
    plat::PostMessage(frame, WM_FOCUS_CHECK, 0, plat::LPARAM(PasswordBox()));
}

// Looks at where the focus is now rather than where it was when the message was posted, so a focus
// that has already come back keeps the keypad open.
void TradeLoginPage::CheckPasswordFocus() {
  if (InPad(QApplication::focusWidget())) return;
  for (QPushButton* b : keypad_) b->hide();
}

std::string TradeLoginPage::StatusText() const { return status_->text().toStdString(); }

void TradeLoginPage::SetStatus(std::string_view utf8, std::uint32_t color) {
  status_->setText(Q(utf8));
  status_->setStyleSheet(QString("color:%1").arg(FromColorRef(color).name()));
}

bool TradeLoginPage::FieldsEnabled() const { return login_->isEnabled() && password_->isEnabled(); }

void TradeLoginPage::EnableFields(bool enabled) {
  // The casts give the list one element type, which the loop needs to deduce it. 退出 and the notice
  // link are left out and stay usable while the fields are locked.
  for (QWidget* x : {static_cast<QWidget*>(servers_), static_cast<QWidget*>(account_),
                     static_cast<QWidget*>(password_), static_cast<QWidget*>(saveAccount_),
                     static_cast<QWidget*>(login_)})
    x->setEnabled(enabled);
}

std::string TradeLoginPage::KeypadDigits() const {
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += keypad_[i]->text().toStdString();
  return digits;
}

// isHidden reports the button's own hide flag, so the answer does not depend on whether the page
// around it is visible. One button is enough, as all eleven are shown and hidden together.
bool TradeLoginPage::KeypadShown() const { return !keypad_[0]->isHidden(); }

void TradeLoginPage::ShuffleKeypad() {
  // The qualifier is needed because the plain name would find this member instead of the free
  // function. The result maps digit to position: order[3] == 7 puts "3" on keypad_[7].
  const std::array<int, 10> order = zenterm::ShuffleKeypad();
  for (int digit = 0; digit < 10; ++digit) keypad_[order[digit]]->setText(QString::number(digit));
}

int TradeLoginPage::ServerCount() const { return servers_->count(); }
int TradeLoginPage::SelectedServer() const { return servers_->currentRow(); }
void TradeLoginPage::SelectServer(int index) { servers_->setCurrentRow(index); }

void TradeLoginPage::SetServers(const std::vector<std::string>& utf8Names) {
  // Clearing also drops the selection, so SelectedServer gives -1 until a row is chosen again.
  servers_->clear();
  for (const std::string& name : utf8Names) servers_->addItem(Q(name));
}

bool TradeLoginPage::SaveAccountChecked() const { return saveAccount_->isChecked(); }
void TradeLoginPage::SetSaveAccount(bool checked) { saveAccount_->setChecked(checked); }
std::string TradeLoginPage::Account() const { return account_->text().toStdString(); }
void TradeLoginPage::SetAccount(std::string_view utf8) { account_->setText(Q(utf8)); }
std::string TradeLoginPage::PasswordGbk() const { return plat::Utf8ToGbk(password_->text().toStdString()); }

void TradeLoginPage::ClearFields() {
  account_->clear();
  password_->clear();
}

void TradeLoginPage::ClearPassword() { password_->clear(); }
void TradeLoginPage::FocusPassword() { password_->setFocus(); }

void TradeLoginPage::SetNoticeLink(std::string_view utf8) {
  // Rich text is forced so that the anchor is parsed as one. The "#" target is never opened; it
  // only makes the label clickable, and the escaping keeps markup in the setting from taking
  // effect.
  notice_->setTextFormat(Qt::RichText);
  notice_->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(Q(utf8).toHtmlEscaped()));
}

std::string TradeLoginPage::MessageText() const { return message_->toPlainText().toStdString(); }

std::vector<std::string> TradeLoginPage::MessageLinks() const {
  std::vector<std::string> links;
  const QString html = message_->toHtml();
  static const QRegularExpression kHref(R"re(href="([^"]*)")re");
  for (auto it = kHref.globalMatch(html); it.hasNext();) {
    QString link = it.next().captured(1);
    // toHtml writes an ampersand inside an address as "&amp;"; this turns it back so that the
    // caller gets the address as it would be opened.
    link.replace("&amp;", "&");
    links.push_back(link.toStdString());
  }
  return links;
}

std::string TradeLoginPage::NextStepCaption() const { return nextStep_->text().toStdString(); }
std::string TradeLoginPage::ExitCaption() const { return messageExit_->text().toStdString(); }

void TradeLoginPage::SetCaptions(std::string_view nextStep, std::string_view exit) {
  nextStep_->setText(Q(nextStep));
  messageExit_->setText(Q(exit));
}

void TradeLoginPage::SetNextStepCaption(std::string_view caption) { nextStep_->setText(Q(caption)); }
void TradeLoginPage::ClearMessage() { message_->clear(); }
void TradeLoginPage::AppendMessage(std::string_view utf8) { message_->append(Q(utf8)); }

// Replaces whatever the view held. Addresses are searched in the raw text and each piece is
// escaped afterwards, so markup in the text shows as plain characters and an "&" does not disturb
// the match.
void TradeLoginPage::ShowText(const std::string& gbk) {
  QString text = QString::fromUtf8(plat::GbkToUtf8(gbk));
  // The files come with CR LF (or a lone CR): one line break each.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  static const QRegularExpression kAddress(R"((https?://|www\.)[^\s<>"]+)");
  QString html;
  qsizetype from = 0;
  for (auto it = kAddress.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    html += text.mid(from, m.capturedStart() - from).toHtmlEscaped();
    const QString address = m.captured();
    // Without a scheme the target would be taken as a relative link; the visible text stays as
    // written.
    const QString target = address.startsWith("www.") ? "http://" + address : address;
    html += "<a href=\"" + target.toHtmlEscaped() + "\">" + address.toHtmlEscaped() + "</a>";
    from = m.capturedEnd();
  }
  html += text.mid(from).toHtmlEscaped();
  // HTML folds runs of spaces and line breaks into one space; pre-wrap keeps them, and with them
  // the text's lines and columns.
  message_->setHtml("<div style=\"white-space:pre-wrap\">" + html + "</div>");
}

void TradeLoginPage::ShowCentredText(const std::string& gbk) {
  message_->clear();
  // Undoes the NoWrap that PrepareStatement may have left on the view.
  message_->setLineWrapMode(QTextEdit::WidgetWidth);
  ShowText(gbk);
  // Has to follow ShowText, because alignment belongs to the paragraphs and setHtml replaces
  // those.
  message_->setAlignment(Qt::AlignCenter);
}

void TradeLoginPage::ShowMessageFile(const std::string& path, bool deleteAfter, int pointSize, bool fixedPitch) {
  message_->clear();
  // A statement's columns line up only in a fixed-pitch font; the other texts keep the panel's.
  QFont font = fixedPitch ? plat::FixedPitchFont(pointSize) : messagePage_->font();
  font.setPointSize(pointSize);
  message_->setFont(font);
  // An empty path just leaves the view blank in the new font. A file that gives no bytes also
  // leaves it blank, and is still removed when deleteAfter is set.
  if (!path.empty()) {
    if (const auto bytes = plat::ReadFileBytes(path, 16u << 20)) ShowText(*bytes);
    if (deleteAfter) plat::RemoveFile(path);
  }
  message_->setFocus();
}

void TradeLoginPage::PrepareStatement() {
  message_->clear();
  message_->setLineWrapMode(QTextEdit::NoWrap);
  message_->setAlignment(Qt::AlignLeft);
}

void TradeLoginPage::EndStatement() {
  message_->clear();
  QFont font = messagePage_->font();   // the statement's fixed pitch ends with it
  font.setPointSize(11);
  message_->setFont(font);
}

int TradeLoginPage::MessagePointSize() const { return message_->font().pointSize(); }
void TradeLoginPage::FocusMessage() { message_->setFocus(); }
void TradeLoginPage::FocusNextStep() { nextStep_->setFocus(); }

void TradeLoginPage::LayOutLogin() {
  // Design positions: the server list on the left, the fields and buttons beside it, the keypad's
  // three columns after them; the whole block is then moved so that it is centred.
  constexpr int kListLeft = 8, kListWidth = 150, kLabelLeft = 170, kFieldLeft = 232, kFieldWidth = 130;
  constexpr int kPadLeft = 372, kPadStep = 34, kPadWidth = 32, kRow = 26;
  const int padRight = kPadLeft + 2 * kPadStep + kPadWidth;
  // The block runs from 8 to padRight = 372 + 68 + 32 = 472. On a page 800 wide shift is (800 + 8
  // - 472) / 2 - 8 = 160, so it spans 168 to 632 with 168 free on either side. On a page narrower
  // than the block, shift goes negative and both ends are cut equally.
  const int shift = (loginPage_->width() + kListLeft - padRight) / 2 - kListLeft;
  const int top = 8;
  serverCaption_->setGeometry(shift + kListLeft, top, kListWidth, 18);
  servers_->setGeometry(shift + kListLeft, top + 20, kListWidth, 4 * kRow);
  accountCaption_->setGeometry(shift + kLabelLeft, top + 4, 60, 20);
  account_->setGeometry(shift + kFieldLeft, top + 2, kFieldWidth, 22);
  passwordCaption_->setGeometry(shift + kLabelLeft, top + 4 + kRow, 60, 20);
  password_->setGeometry(shift + kFieldLeft, top + 2 + kRow, kFieldWidth, 22);
  saveAccount_->setGeometry(shift + kLabelLeft - 1, top + 2 * kRow + 2, 120, 20);
  login_->setGeometry(shift + kFieldLeft, top + 3 * kRow, 60, 24);
  exit_->setGeometry(shift + kFieldLeft + 70, top + 3 * kRow, 60, 24);
  status_->setGeometry(shift + kLabelLeft, top + 4 * kRow + 4, std::max(0, loginPage_->width() - kLabelLeft - shift), 20);
  notice_->setGeometry(shift + kLabelLeft, top + 5 * kRow + 4, 80, 20);
  // Columns: 7 10 13 16 / 8 11 14 17 / 9 12 15.
  for (int i = 0; i < 11; ++i) {
    const int column = i % 3, row = i / 3;
    // Backspace, i = 10, falls in row 3, column 1 and is made wider to take the place of the third
    // column too.
    keypad_[i]->setGeometry(shift + kPadLeft + column * kPadStep, top + row * kRow, i == 10 ? 2 * kPadStep : kPadWidth, 24);
  }
}

void TradeLoginPage::LayOutMessage(int state) {
  const MessagePageLayout l = MessagePageResize(state, messagePage_->width(), messagePage_->height(),
                                                nextStep_->width(), messageExit_->width());
  // On a very low page the computed text height can drop below zero, hence the floor.
  message_->setGeometry(l.text.x, l.text.y, l.text.w, std::max(0, l.text.h));
  nextStep_->setGeometry(l.confirm.x, l.confirm.y, nextStep_->width(), 24);
  nextStep_->setVisible(l.confirm.shown);
  messageExit_->setGeometry(l.exit.x, l.exit.y, messageExit_->width(), 24);
  messageExit_->setVisible(l.exit.shown);
}

}  // namespace zenterm
