#include "orderclient/share/msg_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "orderclient/share/shared_ui.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace corvord {
namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 21;
constexpr int kCheckHeight = 17;
constexpr char kResultProperty[] = "msgResult";

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// Whether the byte at index starts a double-byte character, counting characters from the start.
bool LeadByteAt(std::string_view gbk, std::size_t index) {
  std::size_t i = 0;
  while (i < index) i += plat::IsGbkLeadByte(static_cast<std::uint8_t>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
  return i == index && index + 1 < gbk.size() && plat::IsGbkLeadByte(static_cast<std::uint8_t>(gbk[index]));
}

QSize ScreenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(1024, 768);
}

}  // namespace

std::string MsgBoxTitle(std::string_view caption, int kind, std::string_view appTitle) {
  std::string trimmed(caption);
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
  if (!trimmed.empty()) return std::string(caption);
  static const char* const kTitles[] = {"提示", "警告", "错误", "提示"};
  std::string first = kind >= 0 && kind <= 3 ? kTitles[kind] : std::string(caption);
  return first + " - " + std::string(appTitle);
}

int MsgWrapWidth(int screenWidth, int firstCharWidth) {
  const double room = std::nearbyint(screenWidth * 0.618 - 6 - 11 - 63);   // halves to even
  const int width = firstCharWidth == 0 ? 1 : firstCharWidth;
  return std::max(0, static_cast<int>(room) / width);
}

std::vector<std::string> WrapMsgLines(std::string_view text, int wrap) {
  std::vector<std::string> lines;
  std::string all = text.empty() ? std::string(" ") : std::string(text);
  std::size_t at = 0;
  const std::size_t limit = static_cast<std::size_t>(std::max(0, wrap)) + 1;
  while (at <= all.size()) {
    std::size_t end = all.find_first_of("\r\n", at);
    std::string gbk = plat::Utf8ToGbk(std::string_view(all).substr(at, end == std::string::npos ? end : end - at));
    while (gbk.size() > limit) {
      std::size_t cut = LeadByteAt(gbk, limit - 1) ? limit + 1 : limit;
      lines.push_back(plat::GbkToUtf8(gbk.substr(0, cut)));
      gbk.erase(0, cut);
    }
    lines.push_back(plat::GbkToUtf8(gbk));
    if (end == std::string::npos) break;
    at = end + (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1);
    if (at == all.size()) break;   // a final line break starts no empty line
  }
  return lines;
}

TMsgBox::TMsgBox(std::string_view text, int buttons, int kind, std::string_view caption, bool checkBox,
                 std::string_view checkCaption, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      text_(text),
      kind_(kind) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  buttons = std::clamp(buttons, 0, 2);
  setWindowTitle(Q(MsgBoxTitle(caption, kind, MsgBoxCaption())));
  const QSize screen = ScreenSize();
  SetupText(text, screen.width());

  int buttonTop = textHeight_;
  if (checkBox) {
    check_ = new QCheckBox(this);
    std::string c(checkCaption);
    if (c.find_first_not_of(" \t") == std::string::npos) c = kMsgBoxCheckText;
    check_->setText(Q(c));
    const int units = std::max<int>(0, static_cast<int>(plat::Utf8ToGbk(c).size()) - 1);
    check_->setGeometry(63, textHeight_, fontMetrics().horizontalAdvance(QChar(210)) * units, kCheckHeight);
    connect(check_, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    buttonTop = check_->y() + check_->height() + 13;
  }
  const int clientWidth = SetupWidth(buttons);
  SetupButtons(buttons, clientWidth, buttonTop);
  setFixedSize(clientWidth, buttonTop + 32);
  move((screen.width() - width()) / 2, static_cast<int>(std::nearbyint(screen.height() * 0.382 - height() / 2.0)));
}

void TMsgBox::SetupText(std::string_view text, int screenWidth) {
  const QFontMetrics fm = fontMetrics();
  lineHeight_ = fm.height();
  const QString all = text.empty() ? QStringLiteral(" ") : Q(text);
  const int first = fm.horizontalAdvance(all.left(all.at(0).isHighSurrogate() ? 2 : 1));
  lines_ = WrapMsgLines(text, MsgWrapWidth(screenWidth, first));
  textHeight_ = static_cast<int>(lines_.size()) * lineHeight_ + 34;
}

int TMsgBox::SetupWidth(int n) const {
  int widest = 0;
  for (const std::string& line : lines_) widest = std::max(widest, fontMetrics().horizontalAdvance(Q(line)));
  return std::max(widest + 74, (n + 1) * kButtonWidth + n * 4 + 22);
}

void TMsgBox::SetupButtons(int n, int clientWidth, int top) {
  static const char* const kCaptions[3][3] = {{"确定"}, {"确定", "取消"}, {"是(&Y)", "否(&N)", "取消"}};
  static const int kResults[3][3] = {{plat::mrOk}, {plat::mrOk, plat::mrCancel}, {plat::mrYes, plat::mrNo, plat::mrCancel}};
  for (int k = 0; k <= n; ++k) {
    auto* b = new QPushButton(QString::fromUtf8(kCaptions[n][k]), this);
    const int left = check_ ? clientWidth - (n - k) * 4 - ((n - k) * kButtonWidth + kButtonWidth) - 11
                            : (clientWidth - n * 4 - (n + 1) * kButtonWidth) / 2 + k * 79;
    b->setGeometry(left, top, kButtonWidth, kButtonHeight);
    b->setProperty(kResultProperty, kResults[n][k]);
    if (k == 0) b->setDefault(true);
    if (kResults[n][k] == plat::mrCancel) cancel_ = b;
    connect(b, &QPushButton::clicked, this, [this, b] { done(ResultOf(b)); });
    if (!buttons_.empty()) setTabOrder(buttons_.back(), b);
    buttons_.push_back(b);
  }
}

int TMsgBox::ResultOf(const QPushButton* button) { return button ? button->property(kResultProperty).toInt() : 0; }

void TMsgBox::CheckBoxClick() {
  const bool ticked = check_ && check_->isChecked();
  for (QPushButton* b : buttons_) {
    int r = ResultOf(b);
    if (ticked && r < 100) b->setProperty(kResultProperty, r + 100);
    if (!ticked && r >= 100) b->setProperty(kResultProperty, r - 100);
  }
}

void TMsgBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  static const QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                  QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
  if (kind_ >= 0 && kind_ <= 3) p.drawPixmap(11, 11, style()->standardIcon(kIcons[kind_]).pixmap(32, 32));
  const int ascent = fontMetrics().ascent();
  for (std::size_t i = 0; i < lines_.size(); ++i)
    p.drawText(63, 15 + static_cast<int>(i) * lineHeight_ + ascent, Q(lines_[i]));
}

void TMsgBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (cancel_) cancel_->click();   // a box without Cancel stays up on Esc
    return;
  }
  QDialog::keyPressEvent(event);
}

void TMsgBox::reject() { done(plat::mrCancel); }

int ShowMsgBox(std::string_view text, int buttons, int kind, std::string_view caption, bool checkBox,
               std::string_view checkCaption) {
  if (!plat::IsGuiThread()) {   // a worker's box is shown by the GUI thread while the worker waits
    int result = plat::mrCancel;
    const std::string t(text), c(caption), cc(checkCaption);
    plat::RunOnGuiThread([&] { result = ShowMsgBox(t, buttons, kind, c, checkBox, cc); }, true);
    return result;
  }
  // Over the active window, which takes the focus back when the box closes.
  TMsgBox box(text, buttons, kind, caption, checkBox, checkCaption, QApplication::activeWindow());
  return plat::ShowModalForm(box);
}

}  // namespace corvord
