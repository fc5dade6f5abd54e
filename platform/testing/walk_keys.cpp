#include "platform/testing/walk_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <random>
#include <vector>

#include "platform/app_exceptions.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/testing/window_walk.h"

namespace plat::testing {
namespace {

struct Stroke {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* name;
};

const std::vector<Stroke>& Strokes() {
  static const std::vector<Stroke> strokes = [] {
    std::vector<Stroke> s = {
        {Qt::Key_Up, Qt::NoModifier, "Up"},          {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},      {Qt::Key_End, Qt::NoModifier, "End"},
        {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},  {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},      {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},   {Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},  {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    };
    static const char* const kF[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) s.push_back({Qt::Key(Qt::Key_F1 + i), Qt::NoModifier, kF[i]});
    return s;
  }();
  return strokes;
}

// The random run also types what a user types into the fields between the keys.
const std::vector<Stroke>& Typed() {
  static const std::vector<Stroke> typed = [] {
    std::vector<Stroke> t;
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i) t.push_back({Qt::Key(Qt::Key_0 + i), Qt::NoModifier, kDigits[i]});
    t.push_back({Qt::Key_Period, Qt::NoModifier, "."});
    t.push_back({Qt::Key_Backspace, Qt::NoModifier, "Backspace"});
    t.push_back({Qt::Key_A, Qt::NoModifier, "a"});
    return t;
  }();
  return typed;
}

bool Keyable(const QWidget& w) {
  if (w.objectName().startsWith(QLatin1String("qt_"))) return false;
  if (qobject_cast<const QAbstractItemView*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
      qobject_cast<const QTextEdit*>(&w) || qobject_cast<const QPlainTextEdit*>(&w) ||
      qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
      qobject_cast<const QAbstractButton*>(&w))
    return true;
  // The programs' own lists, grids and charts take the focus themselves.
  return w.focusPolicy() != Qt::NoFocus;
}

// The window's controls a key can reach now: shown, enabled, in this window. The parts of a
// control (a combo box's edit, a view's viewport) get their keys through it.
std::vector<QWidget*> Targets(QWidget& window) {
  std::vector<QWidget*> out;
  std::vector<QWidget*> stack{&window};
  while (!stack.empty()) {
    QWidget* w = stack.back();
    stack.pop_back();
    const QObjectList& kids = w->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      auto* c = qobject_cast<QWidget*>(*it);
      if (!c || c->isWindow() || !c->isVisible() || !c->isEnabled()) continue;
      if (Keyable(*c)) out.push_back(c);
      if (qobject_cast<QAbstractItemView*>(c) || qobject_cast<QComboBox*>(c) ||
          qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QTextEdit*>(c) || qobject_cast<QPlainTextEdit*>(c))
        continue;
      stack.push_back(c);
    }
  }
  return out;
}

// The control's place in its window: class, name and index of it and each parent.
std::string Place(const QWidget& w) {
  std::string place;
  for (const QWidget* p = &w; p && !p->isWindow(); p = p->parentWidget()) {
    int index = 0;
    if (const QWidget* up = p->parentWidget())
      index = static_cast<int>(up->children().indexOf(const_cast<QWidget*>(p)));
    place = std::string(p->metaObject()->className()) + ":" + p->objectName().toStdString() + "#" +
            std::to_string(index) + "/" + place;
  }
  return place;
}

std::string Name(const QWidget& w) {
  if (!w.objectName().isEmpty()) return w.objectName().toStdString();
  return w.metaObject()->className();
}

// Keeps one pass within its time: no window of the programs has more controls than this.
constexpr int kMostControls = 250;

class KeyPass {
 public:
  KeyPass(QWidget& window, int level, const WalkOptions& options, WalkReport& report, KeyPassHost& host)
      : window_(&window), level_(level), options_(options), report_(report), host_(host), random_(options.keySeed) {}

  void Run() {
    report_.keySeed = options_.keySeed;
    window_->activateWindow();
    QApplication::processEvents();
    // The controls in view, each keyed once; a key that brings up other controls (a tree that
    // changes the page) has them keyed in turn.
    // Controls are told by their place, not their address: a list rebuilt after a key is the same.
    std::set<std::string> done;
    while (window_ && static_cast<int>(done.size()) < kMostControls) {
      QPointer<QWidget> t;
      for (QWidget* w : Targets(Root()))
        if (done.insert(Place(*w)).second) {
          t = w;
          break;
        }
      if (!t) break;
      for (const Stroke& s : Strokes()) {
        if (!window_ || !Reachable(t)) break;
        t->setFocus(Qt::TabFocusReason);
        Press(*t, s);
      }
    }
    for (int i = 0; i < options_.randomKeys && window_; ++i) RandomStep();
    report_.keyed += static_cast<int>(keyed_.size());
  }

 private:
  // The part of the window keyed: the options' panel when it lies in this window.
  QWidget& Root() const {
    QWidget* within = options_.keysWithin;
    return within && within->window() == window_ && within->isVisible() ? *within : *window_;
  }

  bool Reachable(const QPointer<QWidget>& w) const {
    return w && w->isVisible() && w->isEnabled() && w->window() == window_;
  }

  // A control the program draws itself (its own buttons among them) is pressed by Enter, Space or
  // a click as a button is: never one whose caption the walk must not press.
  bool OwnControlAllowed(const QWidget& w) const {
    auto* own = dynamic_cast<const MsgWindow*>(&w);
    if (!own) return true;
    const std::string caption = GetWindowText(own->Handle());
    return caption.empty() || !host_.Skipped(w, QString::fromStdString(caption));
  }

  bool ButtonAllowed(const QAbstractButton& b) const {
    if (qobject_cast<const QCheckBox*>(&b) || qobject_cast<const QRadioButton*>(&b))
      return !host_.Skipped(b, b.text());
    return host_.MayPress(b);
  }

  // The button Enter presses in a dialog: the focused auto-default one, else its default one.
  QPushButton* EnterButton(QWidget& target) const {
    if (auto* p = qobject_cast<QPushButton*>(&target); p && (p->autoDefault() || p->isDefault())) return p;
    if (!qobject_cast<QDialog*>(window_.data())) return nullptr;
    for (QPushButton* p : window_->findChildren<QPushButton*>())
      if (p->isDefault() && p->isVisible() && p->isEnabled() && p->window() == window_) return p;
    return nullptr;
  }

  bool Allowed(QWidget& target, const Stroke& s) const {
    if (options_.skipKey && options_.skipKey(target, s.key, s.modifiers)) return false;
    const bool enter = s.key == Qt::Key_Return || s.key == Qt::Key_Enter;
    if (auto* b = qobject_cast<QAbstractButton*>(&target); b && (enter || s.key == Qt::Key_Space) && !ButtonAllowed(*b))
      return false;
    if (enter)
      if (QPushButton* p = EnterButton(target); p && !host_.MayPress(*p)) return false;
    if ((enter || s.key == Qt::Key_Space) && !OwnControlAllowed(target)) return false;
    // A shortcut of an item the walk never presses.
    const QKeySequence sequence(QKeyCombination(s.modifiers, s.key));
    for (QWidget* w = &target; w; w = w->parentWidget()) {
      for (QAction* a : w->actions())
        if (a->isEnabled() && a->shortcuts().contains(sequence) && host_.Skipped(*a, a->text())) return false;
      if (w->isWindow()) break;
    }
    for (QAction* a : window_->findChildren<QAction*>())
      if (a->isEnabled() && a->shortcuts().contains(sequence) && host_.Skipped(*a, a->text())) return false;
    return true;
  }

  void Press(QWidget& target, const Stroke& s) {
    if (!Allowed(target, s)) return;
    QPointer<QWidget> guard(&target);
    Act(target, s.name, [&] {
      QTest::keyPress(&target, s.key, s.modifiers);
      // The press may have taken the control away.
      if (guard) QTest::keyRelease(guard.data(), s.key, s.modifiers);
    });
  }

  void Click(QWidget& target) {
    QWidget* at = &target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&target)) at = area->viewport();
    if (auto* b = qobject_cast<QAbstractButton*>(&target); b && !ButtonAllowed(*b)) return;
    if (!OwnControlAllowed(target)) return;
    if (at->width() < 2 || at->height() < 2) return;
    const QPoint p(int(random_() % unsigned(at->width())), int(random_() % unsigned(at->height())));
    QPointer<QWidget> guard(at);
    Act(target, "click", [&] {
      QTest::mousePress(at, Qt::LeftButton, Qt::NoModifier, p);
      if (guard) QTest::mouseRelease(guard.data(), Qt::LeftButton, Qt::NoModifier, p);
    });
  }

  // One key or click, then what it left: an exception, a box, a window it opened or closed.
  void Act(QWidget& target, const char* what, const std::function<void()>& act) {
    QPointer<QWidget> guard(&target);
    const std::string targetName = Name(target);
    const std::set<QWidget*> before = host_.ShownWindows();
    const int escaped = EscapedExceptionCount();
    host_.Keying(window_, level_);
    keyed_.insert(&target);
    ++report_.keys;
    act();
    QApplication::processEvents();
    if (options_.keyed && window_) options_.keyed(*window_);
    host_.CloseStray();
    if (!window_) return;
    if (EscapedExceptionCount() != escaped)
      host_.Fault(*window_, guard ? *guard : *window_, walk_rule::kException,
                  std::string(what) + " on " + targetName + ": " + host_.LastEscaped());
    for (QWidget* w : host_.ShownWindows()) {
      if (before.count(w)) continue;
      host_.Opened(*w, *window_, level_);
      if (!window_) return;
    }
    // A key that closed the window (Esc, Enter on its default button): it comes back for the rest.
    if (!window_->isVisible()) {
      window_->show();
      QApplication::processEvents();
    }
  }

  void RandomStep() {
    std::vector<QWidget*> targets = Targets(Root());
    if (random_() % 100 < 15 && !targets.empty()) {
      Click(*targets[random_() % targets.size()]);
      return;
    }
    QWidget* target = window_->focusWidget();
    QWidget& root = Root();
    if (!target || !target->isVisible() || !target->isEnabled() || target->window() != window_ ||
        (&root != window_ && !root.isAncestorOf(target))) {
      if (targets.empty()) target = window_;
      else {
        target = targets[random_() % targets.size()];
        target->setFocus(Qt::OtherFocusReason);
      }
    }
    const bool type = random_() % 4 == 0;
    const std::vector<Stroke>& from = type ? Typed() : Strokes();
    Press(*target, from[random_() % from.size()]);
  }

  QPointer<QWidget> window_;
  int level_;
  const WalkOptions& options_;
  WalkReport& report_;
  KeyPassHost& host_;
  std::mt19937 random_;
  std::set<const QWidget*> keyed_;
};

}  // namespace

void RunKeyPass(QWidget& window, int level, const WalkOptions& options, WalkReport& report, KeyPassHost& host) {
  KeyPass(window, level, options, report, host).Run();
}

}  // namespace plat::testing
