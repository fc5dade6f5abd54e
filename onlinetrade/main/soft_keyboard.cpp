/*
 * Shows a shuffled on-screen keyboard that edits a line edit supplied by its host. At most one
 * keyboard is current, tracked by a guarded pointer that OpenSoftKeyboard fills and closing or
 * FreeSoftKeyboard empties. Each press asks the host for the target again, so the host can
 * redirect typing while the window stays open.
 */
#include "onlinetrade/main/soft_keyboard.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace deltrex {
namespace {

// QPointer turns null by itself when the window is destroyed, so a keyboard deleted elsewhere
// leaves no dangling pointer.
QPointer<Tfrmmousekey>& Current() {
  static QPointer<Tfrmmousekey> current;
  return current;
}

// Keys 0 to 9 are digits and the rest letters: key 12 gives 'c', or 'C' with upper set.
QString KeyText(int k, bool upper) {
  if (k < 10) return QString(QChar('0' + k));
  const char c = static_cast<char>((upper ? 'A' : 'a') + (k - 10));
  return QString(QChar(c));
}

}  // namespace

// Nine places to a row: place 20 is column 2 of row 2, at x = 8 + 47 * 2 = 102 and y = 80.
QPoint KeyPlacePosition(int place) {
  static constexpr int kTops[4] = {13, 46, 80, 113};
  return QPoint(8 + 47 * (place % 9), kTops[place / 9]);
}

Tfrmmousekey::Tfrmmousekey(SoftKeyboardHost& host, QWidget* parent) : QDialog(parent), host_(&host) {
  setObjectName("frmmousekey");
  setWindowTitle("软键盘");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setFixedSize(432, 179);
  // The system's random source: each creation gets its own arrangement.
  std::random_device random;
  places_ = ArrangeKeys(random);
  for (int k = 0; k < kSoftKeyCount; ++k) {
    auto* b = new QPushButton(KeyText(k, false), this);
    b->setObjectName(QString("btn") + KeyText(k, false));
    // Without focus of its own, a clicked key leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(QRect(KeyPlacePosition(places_[k]), QSize(41, 25)));
    connect(b, &QPushButton::clicked, this, [this, k] { KeyClick(k); });
    keys_[k] = b;
  }
  auto bottom = [this](const char* name, const char* text, int left) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(left, 146, 88, 25);
    return b;
  };
  Button11 = bottom("Button11", "退格", 8);
  btnQuit = bottom("btnQuit", "确定", 110);
  Button12 = bottom("Button12", "清除", 212);
  btnShift = bottom("btnShift", "Shift", 314);
  connect(Button11, &QPushButton::clicked, this, &Tfrmmousekey::Button11Click);
  connect(btnQuit, &QPushButton::clicked, this, &QWidget::close);
  connect(Button12, &QPushButton::clicked, this, &Tfrmmousekey::Button12Click);
  connect(btnShift, &QPushButton::clicked, this, &Tfrmmousekey::btnShiftClick);
}

// Appends the key's current caption at the end of the text, wherever the cursor stands. A negative
// limit means none.
void Tfrmmousekey::KeyClick(int k) {
  QLineEdit* target = host_->KeyboardTarget();
  if (!target) return;
  const int limit = host_->KeyboardLimit(target);
  if (limit >= 0 && target->text().size() >= limit) return;
  target->setText(target->text() + keys_[k]->text());
}

void Tfrmmousekey::Button11Click() {
  // chopped must not be asked for more characters than exist, hence 0 for an empty field.
  if (QLineEdit* target = host_->KeyboardTarget()) target->setText(target->text().chopped(target->text().isEmpty() ? 0 : 1));
}

void Tfrmmousekey::Button12Click() {
  if (QLineEdit* target = host_->KeyboardTarget()) target->clear();
}

// Only captions change; KeyClick reads them, so typing follows.
void Tfrmmousekey::btnShiftClick() {
  upper_ = !upper_;
  for (int k = 10; k < kSoftKeyCount; ++k) keys_[k]->setText(KeyText(k, upper_));
}

void Tfrmmousekey::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // The host is told first, while it can still name its target. Current is then emptied so that a
  // reopening creates a new window, and deletion waits because this handler is still running.
  host_->KeyboardClosed(host_->KeyboardTarget());
  if (Current() == this) Current() = nullptr;
  deleteLater();
}

Tfrmmousekey* SoftKeyboard() { return Current().data(); }

Tfrmmousekey* OpenSoftKeyboard(SoftKeyboardHost& host, QPoint topLeft) {
  if (!Current()) Current() = new Tfrmmousekey(host);
  Tfrmmousekey* k = Current().data();
  k->SetHost(host);
  // Beside its window where the screen has room; a window reaching the screen's edge gets it
  // inside the screen rather than out of sight.
  QPoint at = topLeft;
  if (const QScreen* screen = QGuiApplication::screenAt(topLeft) ? QGuiApplication::screenAt(topLeft)
                                                                  : QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    const QSize size = k->frameGeometry().size();
    // right() is the last pixel inside, hence the + 1. The max keeps the upper bound from falling
    // below the lower one, which clamp requires, when the keyboard is wider than the screen.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  }
  k->move(at);
  k->show();
  return k;
}

// Deleting sends no close event, so the host's KeyboardClosed is not called.
void FreeSoftKeyboard() {
  delete Current().data();
  Current() = nullptr;
}

QLineEdit* BankKeyboardTargets::KeyboardTarget() {
  if (KeyboardTargetCode == "1") return &fund_;
  if (KeyboardTargetCode == "2") return &bank_;
  return nullptr;
}

void BankKeyboardTargets::Open(const char* code) {
  KeyboardTargetCode = code;
  const QRect r = main_.frameGeometry();
  // Just right of the main window, a third of the way down: top 100 and height 600 give y = 300.
  Tfrmmousekey* k = OpenSoftKeyboard(*this, QPoint(r.right() + 1, r.top() + r.height() / 3));
  k->setWindowTitle("软键盘");
}

}  // namespace deltrex
