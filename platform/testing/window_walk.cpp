/*
 * Walks a live Qt window as a user would: it checks layout, text, painting and dead controls, then
 * activates menus, tool buttons, chosen push buttons and tabs and checks whatever opens.
 * WalkWindow swaps in responders for modal forms, message boxes, popups and common dialogs, starts
 * a watchdog timer, runs a Walker and puts the responders back. Inside the Walker, Run leads to
 * Press, Press to Activate, and Activate back to Check and Press for each new window, down to the
 * depth in the options. A modal form enters by another route, through the responder, while the
 * action that opened it is still on the stack. Faults gather in the caller's WalkReport, which
 * NoFaultsBut compares with a list of allowed exceptions.
 */
#include "platform/testing/window_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRubberBand>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/app_exceptions.h"
#include "platform/dialogs.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/testing/walk_menus.h"
#include "platform/testing/walk_keys.h"

namespace plat::testing {

// Skipped looks for these anywhere in a control's plain text, ignoring case, so "Quit" also covers
// "quit now". Activating such a control could end or restart the program in the middle of the
// walk.
const std::vector<QString> kNeverPressed = {
    QStringLiteral("退出"), QStringLiteral("注销"), QStringLiteral("重新登录"), QStringLiteral("重启"),
    QStringLiteral("Exit"), QStringLiteral("Quit")};

std::string WalkFault::ToString() const { return "[" + rule + "] " + window + " / " + object + ": " + detail; }

namespace {

// QObject::receivers is protected; a member pointer formed through a derived class may be
// called on any object.
struct SignalProbe : QObject {
  // The signal name must be written with SIGNAL(), because that is the form QObject::receivers
  // compares.
  static int Receivers(const QObject* o, const char* signal) {
    using Fn = int (QObject::*)(const char*) const;
    Fn fn = &SignalProbe::receivers;
    return (o->*fn)(signal);
  }
};

// Connections Qt makes itself (a menu to its actions, a tool button to its own presses), counted
// on fresh objects so that only the program's own connections count.
struct Baselines {
  // The actionIn* counts are the extra connections one container adds to an action, over those of
  // an action standing alone. ActionLive takes them off once for each container an action sits in.
  int actionInMenu = 0, actionInMenuBar = 0, actionInToolBar = 0, actionInToolButton = 0, actionAlone = 0;
  int menuTriggered = 0, menuBarTriggered = 0;
  int pushButton = 0, toolButton = 0, boxButton = 0, box = 0;

  // Clicked, pressed, released and toggled are added together, so a program that listens to any
  // one of them raises the sum above the baseline.
  static int ButtonSignals(const QObject* b) {
    return SignalProbe::Receivers(b, SIGNAL(clicked(bool))) + SignalProbe::Receivers(b, SIGNAL(pressed())) +
           SignalProbe::Receivers(b, SIGNAL(released())) + SignalProbe::Receivers(b, SIGNAL(toggled(bool)));
  }
  static int ActionSignals(const QObject* a) {
    return SignalProbe::Receivers(a, SIGNAL(triggered(bool))) + SignalProbe::Receivers(a, SIGNAL(toggled(bool)));
  }
  // A dialog button box may be handled as a whole, with nothing connected to its single buttons,
  // so the signals of the box are counted as well.
  static int BoxSignals(const QObject* box) {
    return SignalProbe::Receivers(box, SIGNAL(accepted())) + SignalProbe::Receivers(box, SIGNAL(rejected())) +
           SignalProbe::Receivers(box, SIGNAL(clicked(QAbstractButton*))) +
           SignalProbe::Receivers(box, SIGNAL(helpRequested()));
  }

  // Each count comes from a widget nobody else has touched, so it holds just what Qt connected. If
  // Qt connects differently in another release, the baselines follow without an edit here.
  Baselines() {
    QAction alone(QStringLiteral("x"));
    actionAlone = ActionSignals(&alone);
    {
      QMenu menu;
      QAction* a = menu.addAction(QStringLiteral("x"));
      // The difference is what adding to the menu brought: if an action alone has 0 receivers and
      // the one in the menu has 2, this stores 2.
      actionInMenu = ActionSignals(a) - actionAlone;
      menuTriggered = SignalProbe::Receivers(&menu, SIGNAL(triggered(QAction*)));
    }
    {
      QMenuBar bar;
      QAction* a = bar.addAction(QStringLiteral("x"));
      actionInMenuBar = ActionSignals(a) - actionAlone;
      QMenu* sub = bar.addMenu(QStringLiteral("y"));
      menuBarTriggered = SignalProbe::Receivers(&bar, SIGNAL(triggered(QAction*)));
      (void)sub;
    }
    {
      QToolBar bar;
      QAction* a = bar.addAction(QStringLiteral("x"));
      actionInToolBar = ActionSignals(a) - actionAlone;
    }
    {
      QToolButton b;
      toolButton = ButtonSignals(&b);
      QAction a(QStringLiteral("x"));
      // Measured before and after on the same action, because setDefaultAction is the step whose
      // connections are wanted.
      int before = ActionSignals(&a);
      b.setDefaultAction(&a);
      actionInToolButton = ActionSignals(&a) - before;
    }
    {
      QPushButton b;
      pushButton = ButtonSignals(&b);
      QDialogButtonBox fresh;
      box = BoxSignals(&fresh);
      // The box must own the button before it is counted, since the box connects to its buttons
      // itself. BoxSignals was read earlier, while the box was still empty.
      QPushButton* ok = fresh.addButton(QDialogButtonBox::Ok);
      boxButton = ButtonSignals(ok);
    }
  }
};

// Built on first use, because the constructor creates widgets and these need a running
// QApplication. A namespace-level object would be built before main.
const Baselines& Base() {
  static const Baselines b;
  return b;
}

// Turns a caption into the text a user reads: "Save && E&xit" becomes "Save & Exit". The doubled
// ampersands are parked as \x01 first; otherwise removing the single ones would delete them too.
QString PlainText(QString text) {
  // A mnemonic marks a letter; "&&" shows one ampersand.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

std::string Utf8(const QString& s) { return s.toStdString(); }

// The title comes first, then the object name, then the class name. The result identifies the
// window in fault keys, in keyed_ and in keyOpened_, so two windows with the same title count as
// one there.
std::string WindowName(const QWidget& w) {
  if (!w.windowTitle().isEmpty()) return Utf8(w.windowTitle());
  if (!w.objectName().isEmpty()) return Utf8(w.objectName());
  return w.metaObject()->className();
}

// Mnemonic marks are stripped from buttons and group boxes but kept in labels. Widgets of other
// kinds give an empty string, which the text checks take as nothing to measure.
QString ShownText(const QWidget& w) {
  if (auto* l = qobject_cast<const QLabel*>(&w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(&w)) return PlainText(b->text());
  if (auto* g = qobject_cast<const QGroupBox*>(&w)) return PlainText(g->title());
  if (auto* e = qobject_cast<const QLineEdit*>(&w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(&w)) return c->currentText();
  return {};
}

// This name goes into the key that removes duplicate faults, so it has to be the same on repeated
// checks. A pointer value would not do. An unnamed button "OK" becomes QPushButton"OK", and an
// unnamed, textless third child widget of a parent named "panel" becomes QWidget@panel#2.
std::string ObjectName(const QWidget& w) {
  if (!w.objectName().isEmpty()) return Utf8(w.objectName());
  std::string name = w.metaObject()->className();
  QString text = ShownText(w).left(24);
  if (!text.isEmpty()) return name + "\"" + Utf8(text) + "\"";
  // Unnamed widgets without text are told apart by their parent and their place among its children.
  const QWidget* p = w.parentWidget();
  if (!p) return name;
  if (!p->objectName().isEmpty()) name += "@" + Utf8(p->objectName());
  int index = 0;
  for (QObject* o : p->children()) {
    if (o == &w) break;
    if (qobject_cast<QWidget*>(o)) ++index;
  }
  return name + "#" + std::to_string(index);
}

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Qt's own parts of a widget; a tab widget's page stack holds the program's pages.
bool Internal(const QObject& o) {
  // Qt gives its private child widgets names that start with "qt_". The page stack of a tab widget
  // has such a name too, and without the exception everything on the tab pages would go unchecked.
  return o.objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<const QStackedWidget*>(&o);
}

// Widgets whose children are Qt's own parts, laid out by Qt.
bool ComposedByQt(const QWidget& w) {
  return qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QComboBox*>(&w) ||
         qobject_cast<const QTabBar*>(&w) || qobject_cast<const QMenuBar*>(&w) ||
         qobject_cast<const QToolBar*>(&w) || qobject_cast<const QAbstractItemView*>(&w) ||
         qobject_cast<const QTextEdit*>(&w) || qobject_cast<const QPlainTextEdit*>(&w) ||
         qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractButton*>(&w);
}

// The widgets of a window as a user can see them: visible, in this window, not inside a widget
// that Qt composes itself (a scroll area's scrolled widget counts as the window's own).
void CollectVisible(QWidget& w, std::vector<QWidget*>& out) {
  for (QObject* o : w.children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow() || !c->isVisible() || Internal(*c)) continue;
    out.push_back(c);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(c)) {
      // Item views and text editors are listed themselves, but their viewports are filled by Qt,
      // so nothing below them is collected.
      if (qobject_cast<QAbstractItemView*>(c) || qobject_cast<QTextEdit*>(c) || qobject_cast<QPlainTextEdit*>(c))
        continue;
      // Scrolled content hangs under the viewport, not directly under the area. The viewport and
      // the scroll bars are stepped over and do not appear in the list.
      for (QObject* v : area->viewport()->children())
        if (auto* inner = qobject_cast<QWidget*>(v); inner && inner->isVisible()) {
          out.push_back(inner);
          CollectVisible(*inner, out);
        }
      continue;
    }
    if (!ComposedByQt(*c)) CollectVisible(*c, out);
  }
}

QFontMetrics Metrics(const QWidget& w) { return QFontMetrics(w.font()); }

// The height the glyphs of a text need (not the line box, which fonts with CJK glyphs make tall).
int GlyphHeight(const QWidget& w, const QString& text) {
  QFontMetrics fm = Metrics(w);
  int h = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    h += line.isEmpty() ? fm.height() : fm.tightBoundingRect(line).height();
  return h;
}

// The width of the widest line, since lines are stacked and do not add up.
int TextWidth(const QWidget& w, const QString& text) {
  QFontMetrics fm = Metrics(w);
  int width = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(line));
  return width;
}

// Under AutoText the label decides by looking at its text, so the same guess is made here.
// Measuring rich text as plain text would count its tags as visible letters.
bool IsRichLabel(const QLabel& l) {
  if (l.textFormat() == Qt::RichText) return true;
  return l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text());
}

bool IsField(const QWidget& w) {
  return qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QComboBox*>(&w) ||
         qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QTextEdit*>(&w) ||
         qobject_cast<const QPlainTextEdit*>(&w) || qobject_cast<const QAbstractItemView*>(&w);
}

bool IsOverlay(const QWidget& w) {
  return qobject_cast<const QRubberBand*>(&w) || qobject_cast<const QSizeGrip*>(&w) ||
         qobject_cast<const QFocusFrame*>(&w);
}

// A container a sibling may lie on deliberately: a plain panel, a frame or a group box.
bool IsBacking(const QWidget& w) {
  const QMetaObject* m = w.metaObject();
  return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
         qobject_cast<const QGroupBox*>(&w) || (qobject_cast<const QLabel*>(&w) && ShownText(w).isEmpty());
}

// True when the class is Qt's own, not a subclass of the program's (which may handle its own
// mouse events).
bool QtButtonClass(const QObject& o) {
  // A subclass has a meta-object of its own when it declares Q_OBJECT, and it is then left out of
  // the dead-button check.
  const QMetaObject* m = o.metaObject();
  return m == &QPushButton::staticMetaObject || m == &QToolButton::staticMetaObject;
}

// Keeps the state of one walk. The options and the report are held by reference and must outlive
// the object. Calls nest, since pressing a control can bring up a form that is walked before the
// press returns, so current_, level_ and handling_ describe the innermost step.
class Walker : public KeyPassHost {
 public:
  Walker(const WalkOptions& options, WalkReport& report) : options_(options), report_(report) {}

  void Run(QWidget& top);
  void Check(QWidget& window, const QWidget* owner, const std::string& screen);
  int ModalForm(QDialog& form);
  void CloseStray() override;
  // The program's exception handler, with the walk looking on; previous is the program's own.
  void Escaped(const EscapedException& e, const ExceptionHandler& previous);
  // A message box: the exception handler's box is a fault of its own.
  void Box(const MessageBoxRequest& r);

  // What the key pass borrows.
  bool Skipped(const QObject& control, const QString& text) const override;
  bool MayPress(const QAbstractButton& button) const override;
  std::set<QWidget*> ShownWindows() const override { return VisibleWindows(); }
  void Opened(QWidget& window, QWidget& owner, int level) override;
  void Keying(QWidget* window, int level) override {
    current_ = window;
    level_ = level;
  }
  void Fault(const QWidget& window, const QWidget& w, const char* rule, std::string detail) override {
    Add(window, w, rule, std::move(detail));
  }
  std::string LastEscaped() const override { return lastEscaped_; }

 private:
  void Add(const QWidget& window, const QWidget& w, const char* rule, std::string detail);
  void Press(QWidget& window, int level);
  void PressMenu(QWidget& window, QMenu& menu, int level);
  void Activate(QWidget& window, QObject& control, const QString& text, int level, const std::function<void()>& act);
  void VisitTabs(QWidget& window, const QWidget* owner);
  void WalkOpened(QWidget& w, QWidget& owner, int level);
  void Keys(QWidget& window, int level);
  void Settle() const { PumpFor(30); }
  std::set<QWidget*> VisibleWindows() const;

  void CheckWidget(const QWidget& window, QWidget& w);
  void CheckText(const QWidget& window, QWidget& w);
  void CheckSiblings(const QWidget& window, QWidget& parent);
  void CheckLabel(const QWidget& window, QLabel& label);
  void CheckHeadings(const QWidget& window, QHeaderView& header);
  void CheckDead(const QWidget& window, QAbstractButton& b);
  void CheckActions(const QWidget& window, QMenu& menu, std::set<const QMenu*>& seen);
  bool ActionLive(const QAction& a) const;
  void CheckPainted(const QWidget& window, const QImage& image, QWidget& w);

  const WalkOptions& options_;
  WalkReport& report_;
  // Keys of the faults already reported, made of window, object and rule joined by \x1f. The same
  // window is checked many times, and this keeps a fault from being listed at each of them.
  std::set<std::string> seen_;
  std::set<std::string> names_;
  // The screen size of the current check as text, added to each fault's detail by Add. It is empty
  // once controls are being pressed.
  std::string screen_;
  QWidget* top_ = nullptr;
  // The screen the top window is being checked on; Check then uses it in place of the whole list
  // of screens.
  QSize topScreen_;
  // The depth of the window being pressed, the top window having 1. ModalForm reads it because the
  // responder call brings no level along.
  int level_ = 0;
  QWidget* current_ = nullptr;   // the window whose control is being pressed
  std::set<QWidget*> handling_;  // modal forms the responder is walking
  std::set<std::string> keyed_;  // windows the key pass went over, by name
  std::set<std::string> keyOpened_;  // windows keys opened and the walk checked, by name
  // A count and not a flag, because a window opened by a key may get a key pass of its own inside
  // the outer one.
  int keying_ = 0;               // inside the key pass: a stray modal window is a fault
  bool inHandler_ = false;       // the exception handler is running
  std::string lastEscaped_;
};

void Walker::Add(const QWidget& window, const QWidget& w, const char* rule, std::string detail) {
  WalkFault f{WindowName(window), ObjectName(w), rule, std::move(detail)};
  if (!screen_.empty()) f.detail += " (" + screen_ + ")";
  // The detail is not part of the key, so the first measurement is kept and later ones are
  // dropped: a caption cut on two screens is reported once, with the first screen's size. The
  // separator keeps "ab" + "c" apart from "a" + "bc".
  std::string key = f.window + '\x1f' + f.object + '\x1f' + f.rule;
  if (seen_.insert(key).second) report_.faults.push_back(std::move(f));
}

void Walker::Check(QWidget& window, const QWidget* owner, const std::string& screen) {
  screen_ = screen;
  // Counts checks, not windows: a form checked on three tabs adds 3 here and one entry to
  // windowNames.
  ++report_.windows;
  if (names_.insert(WindowName(window)).second) report_.windowNames.push_back(WindowName(window));
  // A window without area is counted but not examined, as there is nothing to grab and each size
  // comparison would be meaningless.
  if (window.width() <= 0 || window.height() <= 0) return;

  std::vector<QWidget*> widgets;
  CollectVisible(window, widgets);
  // One picture serves the blank-window test and all the painted-text tests below. The blank test
  // takes the centre pixel and asks whether any pixel differs from it.
  QImage image = window.grab().toImage();
  report_.widgets += static_cast<int>(widgets.size());

  // A whole window in one colour never painted.
  if (!image.isNull() && image.width() > 16 && image.height() > 16 &&
      PixelsNotOf(image, image.rect(), PixelOf(image, image.width() / 2, image.height() / 2)) == 0)
    Add(window, window, walk_rule::kBlankWindow, "the window is one colour");

  // A main window takes the screen it is checked on; other windows must fit every screen.
  std::vector<QSize> screens = options_.screens;
  if (&window == top_ && topScreen_.isValid()) screens = {topScreen_};
  for (const QSize& s : screens)
    if (window.frameGeometry().width() > s.width() || window.frameGeometry().height() > s.height()) {
      Add(window, window, walk_rule::kTooLarge,
          SizeText(window.frameGeometry().width(), window.frameGeometry().height()) + " on a " +
              SizeText(s.width(), s.height()) + " screen");
      // One fault is enough here, since Add would drop the others for the same window and rule.
      break;
    }

  if (owner && owner->isVisible() && owner != &window) {
    QRect mine = window.frameGeometry();
    QRect theirs = owner->frameGeometry();
    // The window's centre must lie within its owner's frame. With an owner of 800x600 at 0,0, a
    // window 200 wide at x = 750 has its centre at 849 and counts as away, though part of it still
    // covers the owner.
    bool away = !theirs.contains(mine.center());
    // Over the owner's menu bar (its top band when it has none of Qt's).
    QRect band(owner->mapToGlobal(QPoint(0, 0)), QSize(owner->width(), 30));
    for (QMenuBar* bar : owner->findChildren<QMenuBar*>())
      if (bar->isVisible() && bar->window() == owner) band = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // A window too tall to fit below the bar is excused. With an owner 600 high and a bar of 20, a
    // window of 580 or more may cover the bar, while one of 300 may not.
    bool overBar = mine.intersects(band) && mine.height() < owner->height() - band.height();
    if (away || overBar)
      Add(window, window, walk_rule::kPlacement,
          "at " + std::to_string(mine.x()) + "," + std::to_string(mine.y()) + " " +
              SizeText(mine.width(), mine.height()) + ", owner " + WindowName(*owner) + " at " +
              std::to_string(theirs.x()) + "," + std::to_string(theirs.y()) + " " +
              SizeText(theirs.width(), theirs.height()) + (overBar ? ", over its menu bar" : ""));
  }

  // The window is not in its own widget list, so its direct children are compared here;
  // CheckWidget does the same for each widget in the list.
  CheckSiblings(window, window);
  for (QWidget* w : widgets) {
    CheckWidget(window, *w);
    if (!image.isNull()) CheckPainted(window, image, *w);
  }
  // Called after the checks, once for each check of a window that has an area, so the callback can
  // see the same window several times.
  if (options_.visited) options_.visited(window);
}

void Walker::CheckWidget(const QWidget& window, QWidget& w) {
  if (!w.children().isEmpty() && !ComposedByQt(w)) CheckSiblings(window, w);
  // The contents of a scroll area are children of its viewport and would be missed by the
  // comparison of the area's own children.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&w)) CheckSiblings(window, *area->viewport());

  // Reaching past the parent's edge (a scrolled widget may).
  if (QWidget* p = w.parentWidget(); p && !qobject_cast<QAbstractScrollArea*>(p->parentWidget())) {
    QRect g = w.geometry();
    // One pixel past each edge is tolerated: in a parent 100 wide, a child at x = 0 may be 101
    // wide, and 102 is a fault.
    QRect inside = p->rect().adjusted(-1, -1, 1, 1);
    // A child wholly outside its parent is not reported, because this rule is about widgets that
    // are partly cut off.
    if (!inside.contains(g) && g.intersects(p->rect()))
      Add(window, w, walk_rule::kCutByParent,
          "geometry " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + SizeText(g.width(), g.height()) +
              " in a parent of " + SizeText(p->width(), p->height()));
  }

  if (auto* bar = qobject_cast<QMenuBar*>(&w)) {
    // When a menu bar is too narrow, Qt moves the items that do not fit behind a button with this
    // internal name. Its being visible is the sign that some items are out of sight.
    for (QObject* o : bar->children())
      if (auto* ext = qobject_cast<QToolButton*>(o);
          ext && ext->objectName() == QLatin1String("qt_menubar_ext_button") && ext->isVisible()) {
        Add(window, w, walk_rule::kMenuOverflow,
            "items behind the extension button in a bar of " + SizeText(bar->width(), bar->height()));
        break;
      }
    // Shared by all menus of the bar, so a menu reachable in two ways is checked once and a cycle
    // of submenus ends.
    std::set<const QMenu*> seen;
    for (QAction* a : bar->actions()) {
      if (QMenu* m = a->menu()) CheckActions(window, *m, seen);
      else if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !ActionLive(*a))
        Add(window, w, walk_rule::kDeadControl, "the item \"" + Utf8(PlainText(a->text())) + "\" reaches nothing");
    }
  }
  if (auto* label = qobject_cast<QLabel*>(&w)) CheckLabel(window, *label);
  if (auto* view = qobject_cast<QAbstractItemView*>(&w)) {
    for (QHeaderView* h : view->findChildren<QHeaderView*>())
      if (h->orientation() == Qt::Horizontal && h->isVisible()) CheckHeadings(window, *h);
  }
  if (auto* b = qobject_cast<QAbstractButton*>(&w)) CheckDead(window, *b);
  CheckText(window, w);
}

// Compares each pair of visible children once. Stacked pages and splitter panes are skipped
// because Qt places them.
void Walker::CheckSiblings(const QWidget& window, QWidget& parent) {
  if (qobject_cast<QStackedWidget*>(&parent) || qobject_cast<QSplitter*>(&parent) || ComposedByQt(parent)) return;
  std::vector<QWidget*> kids;
  for (QObject* o : parent.children())
    if (auto* c = qobject_cast<QWidget*>(o);
        c && !c->isWindow() && c->isVisible() && !Internal(*c) && !IsOverlay(*c) && c->width() > 0 && c->height() > 0)
      kids.push_back(c);
  for (std::size_t i = 0; i < kids.size(); ++i)
    for (std::size_t j = i + 1; j < kids.size(); ++j) {
      QRect a = kids[i]->geometry(), b = kids[j]->geometry();
      QRect both = a & b;
      // Overlaps up to 2 px in either direction pass: a widget covering x 0 to 99 and a neighbour
      // starting at 98 share 2 px and are left alone, while one starting at 97 is reported.
      if (both.width() <= 2 || both.height() <= 2) continue;
      // The backing has to contain the other widget completely; a panel that merely touches a
      // neighbour's corner still counts as overlapping it.
      if ((a.contains(b) && IsBacking(*kids[i])) || (b.contains(a) && IsBacking(*kids[j]))) continue;
      // Qt stacks later children above earlier ones, so the fault is filed against the later one
      // of the pair.
      Add(window, *kids[j], walk_rule::kOverlap,
          "lies on " + ObjectName(*kids[i]) + " by " + SizeText(both.width(), both.height()));
    }
}

void Walker::CheckText(const QWidget& window, QWidget& w) {
  QString text = ShownText(w);
  // Fields come before the text measurements because their content may be longer than the box and
  // scroll. Just the height of one line matters, and it does not matter for views and text
  // editors, which scroll vertically too.
  if (IsField(w)) {
    // An edit, combo or spin box must hold one line of its font.
    int need = Metrics(w).height() + 2;
    if (!qobject_cast<QAbstractItemView*>(&w) && !qobject_cast<QTextEdit*>(&w) &&
        !qobject_cast<QPlainTextEdit*>(&w) && w.height() < need)
      Add(window, w, walk_rule::kFieldCut,
          "height " + std::to_string(w.height()) + " for a font line of " + std::to_string(need));
    return;
  }
  if (text.isEmpty()) return;
  int availW = w.width(), availH = w.height();
  int needW = TextWidth(w, text), needH = GlyphHeight(w, text);
  if (auto* l = qobject_cast<QLabel*>(&w)) {
    // Font metrics say nothing about the size of markup or of a picture.
    if (IsRichLabel(*l) || !l->pixmap().isNull()) return;
    QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    availW = cr.width();
    availH = cr.height();
    if (l->wordWrap()) {
      // With word wrap the width can be met by breaking lines, so the question becomes how tall
      // the text grows at the present width. QLabel works that out itself, with a tolerance of 2
      // px.
      int h = l->heightForWidth(l->width());
      if (h > l->height() + 2)
        Add(window, w, walk_rule::kTextCut,
            "\"" + Utf8(text.left(40)) + "\" wraps to " + std::to_string(h) + " px in " + std::to_string(l->height()));
      return;
    }
  } else if (auto* b = qobject_cast<QPushButton*>(&w)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
    // The style decides how much of the button its frame takes up, so it is asked for the content
    // rectangle. The option has to be filled in first, because the answer can depend on the flat
    // flag, the icon and the state.
    QRect cr = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    availW = cr.width() + 2;
    availH = b->height();
    if (!b->icon().isNull()) needW += b->iconSize().width() + 4;
  } else if (qobject_cast<QCheckBox*>(&w) || qobject_cast<QRadioButton*>(&w)) {
    auto* b = static_cast<QAbstractButton*>(&w);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QRect cr = b->style()->subElementRect(
        qobject_cast<QCheckBox*>(&w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
    // Only the width is replaced; the height stays that of the whole widget. The content rectangle
    // leaves out the check or radio mark.
    availW = cr.width() + 1;
  } else if (auto* t = qobject_cast<QToolButton*>(&w)) {
    // A button that shows just its icon can carry a text that nobody sees, so measuring it would
    // give false faults.
    if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) return;
    availW = t->width() - 2;
    if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
      needW += t->iconSize().width() + 4;
  } else if (auto* g = qobject_cast<QGroupBox*>(&w)) {
    availW = g->width() - 12;
    availH = g->height();
    if (g->isCheckable()) needW += 20;
  } else {
    // Other kinds of button end here: their content area is not known, so no verdict is given.
    return;
  }
  // One pixel of rounding is allowed: a text that needs 81 px passes in 80, and one that needs 82
  // does not.
  if (needW > availW + 1 || needH > availH + 1)
    Add(window, w, walk_rule::kTextCut,
        "\"" + Utf8(text.left(40)) + "\" needs " + SizeText(needW, needH) + ", has " + SizeText(availW, availH));
}

// Finds the field a label belongs to, by its buddy or else by position, and reports the label when
// it remains visible without the field or looks enabled beside a disabled one.
void Walker::CheckLabel(const QWidget& window, QLabel& label) {
  QString text = label.text().trimmed();
  QWidget* field = label.buddy();
  // Guessing by position is kept to captions that end in a colon, ASCII or fullwidth. Other labels
  // may be plain notes with no field at all.
  if (!field && (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))) {
    // The nearest field beside it in the same row, else the nearest below it.
    QWidget* parent = label.parentWidget();
    QRect lg = label.geometry();
    int best = 1 << 30;
    for (QObject* o : parent->children()) {
      auto* c = qobject_cast<QWidget*>(o);
      // Hidden widgets remain candidates on purpose: a visible caption next to a hidden field is
      // one of the two faults looked for.
      if (!c || c == &label || c->isWindow() || Internal(*c)) continue;
      bool fieldLike = IsField(*c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QGroupBox*>(c);
      if (!fieldLike) continue;
      QRect g = c->geometry();
      int distance = -1;
      // The vertical centres may differ by half the label's height plus 2: for a label 20 high
      // that is 12 px, which lets a taller edit still count as the same row.
      bool sameRow = std::abs(g.center().y() - lg.center().y()) <= std::max(lg.height(), 8) / 2 + 2;
      if (sameRow && g.left() >= lg.right() - 2) distance = g.left() - lg.right();
      else if (g.top() >= lg.bottom() - 2 && g.left() < lg.right() && g.right() > lg.left() &&
               g.top() - lg.bottom() < 2 * std::max(lg.height(), 12))
        distance = 1000 + g.top() - lg.bottom();
      if (distance >= 0 && distance < best) {
        best = distance;
        field = c;
      }
    }
    if (field && best > 200 && best < 1000) field = nullptr;   // too far away in the row to be its field
  }
  if (!field) return;
  // isHidden catches a field that was hidden itself, and isVisibleTo one that is out of sight
  // because a parent between it and the window is hidden.
  if (field->isHidden() || !field->isVisibleTo(label.window()))
    Add(label.window() == &window ? window : window, label, walk_rule::kLabelAlone,
        "its field " + ObjectName(*field) + " is hidden");
  else if (!field->isEnabled() && label.isEnabled() && !qobject_cast<QAbstractButton*>(field))
    Add(window, label, walk_rule::kLabelEnabled, "its field " + ObjectName(*field) + " is disabled");
}

void Walker::CheckHeadings(const QWidget& window, QHeaderView& header) {
  QAbstractItemModel* model = header.model();
  if (!model) return;
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  static const QRegularExpression lower(QStringLiteral("[a-z]"));
  QFontMetrics fm(header.font());
  int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  for (int s = 0; s < model->columnCount(); ++s) {
    if (header.isSectionHidden(s) || header.sectionSize(s) <= 0) continue;
    QString text = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty()) continue;
    QWidget* view = header.parentWidget();
    const QWidget& where = view ? *view : static_cast<QWidget&>(header);
    // A heading shaped like a variable name with at least one lower-case letter is probably a raw
    // column name. "customer_id" is reported; "ID" has no lower-case letter and "Unit price" has a
    // space, so both pass.
    if (identifier.match(text).hasMatch() && lower.match(text).hasMatch())
      Add(window, where, walk_rule::kAsciiHeading, "heading \"" + Utf8(text) + "\" of column " + std::to_string(s));
    // The style keeps a margin on both sides of the text. With a text of 50 px and a margin of 4
    // the need is 58: a section of 57 passes and one of 56 is reported.
    int need = fm.horizontalAdvance(text) + 2 * margin;
    if (need > header.sectionSize(s) + 1) {
      // Add would key the fault by the view and keep a single cut heading for it. Putting the
      // heading's text into the object name gives each heading its own entry, which is why the
      // fault is built by hand and the screen size added here.
      WalkFault probe{WindowName(window), ObjectName(where) + "[" + Utf8(text) + "]", walk_rule::kHeadingCut, ""};
      std::string key = probe.window + '\x1f' + probe.object + '\x1f' + probe.rule;
      if (seen_.insert(key).second) {
        probe.detail = "needs " + std::to_string(need) + " px, has " + std::to_string(header.sectionSize(s)) +
                       (screen_.empty() ? "" : " (" + screen_ + ")");
        report_.faults.push_back(std::move(probe));
      }
    }
  }
}

// Decides whether choosing an action can reach the program's code. It looks for a connection on
// the action itself, then on its action group, then on a menu or menu bar that passes the choice
// on.
bool Walker::ActionLive(const QAction& a) const {
  const Baselines& base = Base();
  // For example, with 3 receivers in all, a baseline of 0 and 2 that come from its menu, 1 is left
  // over and the action is live. Without the subtraction every menu item would look connected.
  int own = Baselines::ActionSignals(&a) - base.actionAlone;
  for (QObject* o : a.associatedObjects()) {
    if (qobject_cast<QMenu*>(o)) own -= base.actionInMenu;
    else if (qobject_cast<QMenuBar*>(o)) own -= base.actionInMenuBar;
    else if (qobject_cast<QToolBar*>(o)) own -= base.actionInToolBar;
    else if (qobject_cast<QToolButton*>(o)) own -= base.actionInToolButton;
  }
  if (own > 0) return true;
  if (QActionGroup* g = a.actionGroup(); g && SignalProbe::Receivers(g, SIGNAL(triggered(QAction*))) > 0) return true;
  // A menu hands its items' choices to whoever listens to it or to the menus above it.
  for (QObject* o : a.associatedObjects()) {
    // Climbs from the menu that holds the action through its parents, since a triggered signal is
    // passed up the chain of menus. The climb ends at the first parent that is neither a menu nor
    // a menu bar.
    for (QObject* m = o; m; m = m->parent()) {
      if (qobject_cast<QMenu*>(m) &&
          SignalProbe::Receivers(m, SIGNAL(triggered(QAction*))) > Base().menuTriggered)
        return true;
      if (qobject_cast<QMenuBar*>(m) &&
          SignalProbe::Receivers(m, SIGNAL(triggered(QAction*))) > Base().menuBarTriggered)
        return true;
      if (!qobject_cast<QMenu*>(m) && !qobject_cast<QMenuBar*>(m)) break;
    }
  }
  return false;
}

void Walker::CheckActions(const QWidget& window, QMenu& menu, std::set<const QMenu*>& seen) {
  if (!seen.insert(&menu).second) return;
  for (QAction* a : menu.actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      CheckActions(window, *sub, seen);
      continue;
    }
    // Disabled items are not judged, because the user cannot choose them in this state.
    if (a->isEnabled() && !ActionLive(*a)) {
      WalkFault f{WindowName(window), Utf8(menu.objectName().isEmpty() ? PlainText(menu.title()) : menu.objectName()),
                  walk_rule::kDeadControl, "the item \"" + Utf8(PlainText(a->text())) + "\" reaches nothing"};
      // The detail names the item and is part of this key, so two dead items in one menu are both
      // reported.
      std::string key = f.window + '\x1f' + f.object + '\x1f' + f.rule + '\x1f' + f.detail;
      if (seen_.insert(key).second) report_.faults.push_back(std::move(f));
    }
  }
}

// Follows each route by which a click may arrive somewhere: a menu, a default action, the button's
// own signals, its dialog button box and its button group. A fault is added when none of them
// leads anywhere.
void Walker::CheckDead(const QWidget& window, QAbstractButton& b) {
  if (!b.isEnabled() || !QtButtonClass(b) || Internal(b)) return;
  if (auto* t = qobject_cast<QToolButton*>(&b)) {
    // Clicking such a button opens a menu, so its own signals may rightly have no listener. The
    // items of a menu are judged one by one elsewhere.
    if (t->menu() || t->popupMode() == QToolButton::InstantPopup) return;
    // A default action takes the clicks, so it is judged in place of the button, and the remaining
    // tests do not apply.
    if (QAction* a = t->defaultAction()) {
      if (!ActionLive(*a)) Add(window, b, walk_rule::kDeadControl, "its action reaches nothing");
      return;
    }
  }
  if (auto* p = qobject_cast<QPushButton*>(&b); p && p->menu()) return;
  const Baselines& base = Base();
  int own = Baselines::ButtonSignals(&b);
  if (auto* box = qobject_cast<QDialogButtonBox*>(b.parentWidget())) {
    // A button in a box starts with the connections the box made, so it needs a baseline other
    // than that of a free-standing button. A listener on the box itself also counts, as it hears
    // about each of its buttons.
    own -= base.boxButton;
    if (own > 0 || Baselines::BoxSignals(box) > base.box) return;
  } else {
    own -= qobject_cast<QToolButton*>(&b) ? base.toolButton : base.pushButton;
    if (own > 0) return;
  }
  if (QButtonGroup* g = b.group(); g && (SignalProbe::Receivers(g, SIGNAL(idClicked(int))) > 0 ||
                                         SignalProbe::Receivers(g, SIGNAL(buttonClicked(QAbstractButton*))) > 0 ||
                                         SignalProbe::Receivers(g, SIGNAL(idToggled(int,bool))) > 0))
    return;
  Add(window, b, walk_rule::kDeadControl, "\"" + Utf8(PlainText(b.text())) + "\" reaches nothing");
}

// Looks for text that should be on screen but left no trace, such as letters in the colour of
// their background. It works on the picture Check took of the whole window.
void Walker::CheckPainted(const QWidget& window, const QImage& image, QWidget& w) {
  bool field = qobject_cast<QLineEdit*>(&w) || qobject_cast<QComboBox*>(&w) || qobject_cast<QAbstractSpinBox*>(&w);
  bool texted = qobject_cast<QLabel*>(&w) || qobject_cast<QAbstractButton*>(&w);
  if (!field && !texted) return;
  QString text = ShownText(w);
  if (auto* l = qobject_cast<QLabel*>(&w); l && !l->pixmap().isNull()) return;
  if (texted && text.trimmed().isEmpty()) return;
  QRect r = w.rect();
  // The inset keeps the frame of the field, and the right end of a combo box, out of the count.
  // Their pixels alone would make a blank field seem painted.
  if (field) r.adjust(3, 3, qobject_cast<QComboBox*>(&w) ? -22 : -3, -3);
  else if (auto* l = qobject_cast<QLabel*>(&w)) r = l->contentsRect();
  // Only a text area shown whole says something (a scroll area may hide part of it).
  if (!w.visibleRegion().boundingRect().contains(r)) return;
  // The picture is in window coordinates, so the rectangle is moved there and cut to the picture
  // before any pixel is read.
  r = QRect(w.mapTo(&window, r.topLeft()), r.size()) & image.rect();
  if (r.width() < 3 || r.height() < 3) return;
  COLORREF first = PixelOf(image, r.left(), r.top());
  // One pixel that differs from the corner pixel is enough to show that something was drawn.
  if (PixelsNotOf(image, r, first) > 0) return;
  // A COLORREF of 0 is black, so an empty field that is black all over is still reported.
  if (field && text.trimmed().isEmpty() && first != 0) return;   // an empty field in its own colour is fine
  Add(window, w, walk_rule::kBlankText,
      (text.isEmpty() ? std::string("an empty field") : "\"" + Utf8(text.left(30)) + "\"") +
          " painted all in one colour " + std::to_string(first));
}

// The text is stripped of its mnemonic first, since "E&xit" does not contain "Exit". The caller's
// own filter gets the stripped text too, and is asked only when the built-in list did not match.
bool Walker::Skipped(const QObject& control, const QString& text) const {
  QString plain = PlainText(text);
  for (const QString& never : kNeverPressed)
    if (plain.contains(never, Qt::CaseInsensitive)) return true;
  return options_.skip && options_.skip(control, plain);
}

// Menus, popups and tooltips come and go by themselves and are left out. Activate compares two of
// these sets to find out what an action opened.
std::set<QWidget*> Walker::VisibleWindows() const {
  std::set<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::Popup &&
        w->windowType() != Qt::ToolTip)
      out.insert(w);
  return out;
}

// Called from the watchdog timer and after each action. Without it, a modal window with an event
// loop of its own would keep the action from returning.
void Walker::CloseStray() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  QWidget* modal = QApplication::activeModalWidget();
  // A form in handling_ is being walked further down the stack; closing it here would pull it away
  // from under that walk.
  if (!modal || handling_.count(modal)) return;
  // A modal window shown past the platform's modal forms: check it and close it.
  handling_.insert(modal);
  if (keying_ && current_)
    Add(*current_, *modal, walk_rule::kStuckBox, "\"" + WindowName(*modal) + "\" stayed open past the walk's answers");
  Check(*modal, current_, screen_);
  // Rejecting ends a dialog's loop with the cancel result, so the code that opened it goes on as
  // if the user had backed out.
  if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
  else modal->close();
  // From here on the pointer is used just as a key. It has to go, because a later window may get
  // the same address and would then be ignored.
  handling_.erase(modal);
}

// Runs when the program asks for a modal form, and answers with cancel after the walk so that the
// caller carries on.
int Walker::ModalForm(QDialog& form) {
  // Keys open the same form again and again: it is walked the first time.
  if (keying_ && !keyOpened_.insert(WindowName(form)).second) return mrCancel;
  handling_.insert(&form);
  QWidget* owner = current_;
  // A form a key brings up may belong to another window than the one keyed (the main window's
  // keyboard wizard comes up from any of its dialogs): its place is judged against its owner.
  if (QWidget* parent = form.parentWidget() ? form.parentWidget()->window() : nullptr;
      keying_ && parent && parent->isVisible())
    owner = parent;
  Settle();
  Check(form, owner, screen_);
  VisitTabs(form, owner);
  // With a depth of 2, a form opened from the top window at level 1 has its controls pressed at
  // level 2. A form opened from that one is checked and its tabs visited, but nothing in it is
  // pressed.
  if (level_ < options_.depth) {
    QWidget* saved = current_;
    ++level_;
    Press(form, level_);
    Keys(form, level_);
    --level_;
    // Pressing inside the form made the form current. The action that opened it is still running
    // and belongs to the window saved here.
    current_ = saved;
  }
  handling_.erase(&form);
  return mrCancel;
}

// Shows each other tab in turn and checks the whole window again with it. The current tab is
// passed over because the window has been checked with it already: of three tabs with the second
// current, the first and third are visited.
void Walker::VisitTabs(QWidget& window, const QWidget* owner) {
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    // findChildren also reaches into child windows, whose tabs belong to their own walk.
    if (!tabs->isVisible() || tabs->window() != &window) continue;
    int was = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i == was || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || Skipped(*tabs, tabs->tabText(i))) continue;
      tabs->setCurrentIndex(i);
      ++report_.pressed;
      Settle();
      Check(window, owner, screen_);
    }
    // Brings back the page shown at the start, so that later presses find the controls they would
    // have found before.
    if (was >= 0 && tabs->currentIndex() != was) tabs->setCurrentIndex(was);
  }
  for (QTabBar* bar : window.findChildren<QTabBar*>()) {
    // The tab bar inside a QTabWidget was covered by the loop above; this one is for bars standing
    // alone.
    if (!bar->isVisible() || bar->window() != &window || qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
    int was = bar->currentIndex();
    for (int i = 0; i < bar->count(); ++i) {
      if (i == was || !bar->isTabEnabled(i) || !bar->isTabVisible(i) || Skipped(*bar, bar->tabText(i))) continue;
      bar->setCurrentIndex(i);
      ++report_.pressed;
      Settle();
      Check(window, owner, screen_);
    }
    if (was >= 0 && bar->currentIndex() != was) bar->setCurrentIndex(was);
  }
}

// Performs one action and deals with its results in order: stray windows are closed, an escaped
// exception is reported, new windows are walked, and the window acted on is checked again.
void Walker::Activate(QWidget& window, QObject& control, const QString& text, int level,
                      const std::function<void()>& act) {
  if (Skipped(control, text)) return;
  // Taken before the action, so that windows already open are not mistaken for ones it opened.
  std::set<QWidget*> before = VisibleWindows();
  QPointer<QWidget> guard(&window);
  QWidget* saved = current_;
  current_ = &window;
  level_ = level;
  ++report_.pressed;
  const int escaped = EscapedExceptionCount();
  act();
  Settle();
  CloseStray();
  // The action may have deleted its own window, and what follows refers to it.
  if (!guard) return;
  if (EscapedExceptionCount() != escaped)
    Add(window, window, walk_rule::kException, "pressing \"" + Utf8(PlainText(text)) + "\": " + lastEscaped_);
  // A modal form has normally been walked and answered by now, inside act(). What turns up here is
  // mainly modeless windows that stayed open.
  for (QWidget* w : VisibleWindows()) {
    if (before.count(w) || handling_.count(w)) continue;
    WalkOpened(*w, window, level);
  }
  current_ = saved;
  // The action may have changed the window's contents, so it is checked again. No owner is passed,
  // because its placement is not in question here.
  if (guard && window.isVisible()) Check(window, nullptr, screen_);
}

// A window an item or key of owner opened: checked, walked one level deeper and closed.
void Walker::WalkOpened(QWidget& w, QWidget& owner, int level) {
  QPointer<QWidget> opened(&w);
  handling_.insert(&w);   // a modal one is walked here, not closed by the watchdog
  Check(w, &owner, screen_);
  VisitTabs(w, &owner);
  // Each step can end with the window deleted, so the guarded pointer is tested again before each
  // use.
  if (opened && level < options_.depth) Press(w, level + 1);
  if (opened && level < options_.depth) Keys(w, level + 1);
  handling_.erase(&w);
  if (opened) {
    if (auto* d = qobject_cast<QDialog*>(opened.data())) d->reject();
    // Rejecting may already have deleted the dialog, and a dialog may also ignore the rejection,
    // hence the second test and the close.
    if (opened) opened->close();
  }
  Settle();
}

void Walker::Opened(QWidget& window, QWidget& owner, int level) {
  // A window a key opens again (a typed letter opens the keyboard wizard each time) is walked the
  // first time and closed after.
  if (!keyOpened_.insert(WindowName(window)).second) {
    QPointer<QWidget> opened(&window);
    if (auto* d = qobject_cast<QDialog*>(&window)) d->reject();
    if (opened) opened->close();
    return;
  }
  // Its place is judged against the window that owns it, which need not be the one keyed.
  QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  WalkOpened(window, parent && parent->isVisible() ? *parent : owner, level);
}

void Walker::Keys(QWidget& window, int level) {
  // The key pass runs once for each window name, however often the walk comes back to such a
  // window.
  if (!options_.keys || !window.isVisible() || !keyed_.insert(WindowName(window)).second) return;
  QWidget* savedWindow = current_;
  const int savedLevel = level_;
  ++keying_;
  // The pass calls back into this object through KeyPassHost and moves current_ and level_ as it
  // goes, so both are put back afterwards.
  RunKeyPass(window, level, options_, report_, *this);
  --keying_;
  current_ = savedWindow;
  level_ = savedLevel;
}

bool Walker::MayPress(const QAbstractButton& button) const {
  // An icon button often has no text, and its tooltip is then the only thing to compare with the
  // names not to be pressed.
  const QString text = button.text().isEmpty() ? button.toolTip() : button.text();
  if (Skipped(button, text)) return false;
  if (qobject_cast<const QToolButton*>(&button)) return true;   // the walk presses tool buttons
  // Without a callback in the options, no button other than a tool button is pressed, as its
  // effect is unknown to the walk.
  return options_.pressButton && options_.pressButton(button, PlainText(text));
}

void Walker::Escaped(const EscapedException& e, const ExceptionHandler& previous) {
  // Stored before the handler runs; Activate reads it after the action has returned and the
  // exception count has changed.
  lastEscaped_ = e.text + " (" + e.receiverClass + (e.window.empty() ? "" : " in " + e.window) + ")";
  // Marks the time in which a message box comes from the exception handler and not from the
  // program's normal course.
  inHandler_ = true;
  if (previous) previous(e);
  else ShowException(e);
  inHandler_ = false;
}

void Walker::Box(const MessageBoxRequest& r) {
  // A box the program shows by itself is ordinary behaviour and no fault; WalkWindow still counts
  // and answers it.
  if (!inHandler_ || !current_) return;
  // In the key pass the box belongs to the control that got the key.
  const QWidget* control = keying_ && current_->focusWidget() ? current_->focusWidget() : current_;
  Add(*current_, *control, walk_rule::kExceptionBox, "\"" + r.caption + "\": " + r.text);
}

void Walker::PressMenu(QWidget& window, QMenu& menu, int level) {
  // The menu is not really popped up, so the signal is sent by hand; otherwise such menus would be
  // walked empty or with stale items.
  emit menu.aboutToShow();   // menus that fill or enable their items as they open
  // The helper gets three callbacks: which items may run, how to run one, and where to report.
  // Running goes through Activate, so windows opened by a menu key are walked like any other.
  const std::set<QString> ranByKeys = CheckMenuKeys(
      menu, {[this](const QAction& a) { return !Skipped(a, a.text()); },
             [&](const QString& text, const std::function<void()>& act) { Activate(window, menu, text, level, act); },
             [&](const std::string& detail) { Add(window, menu, walk_rule::kMenuKeys, detail); }});
  for (QAction* a : menu.actions()) {
    // Items in ranByKeys have been activated once already and are not run a second time.
    if (!a->isVisible() || a->isSeparator() || !a->isEnabled() || ranByKeys.count(a->text())) continue;
    if (QMenu* sub = a->menu()) {
      if (!Skipped(*a, a->text())) PressMenu(window, *sub, level);
      continue;
    }
    // The lambda holds a guarded pointer because a menu may rebuild its items, which deletes the
    // old actions.
    QPointer<QAction> action(a);
    Activate(window, *a, a->text(), level, [action] {
      if (action) action->trigger();
    });
  }
}

// Activates the contents of a window in a fixed order: menus, tool buttons, push buttons, tabs.
// The controls of each group are collected before the first is pressed, as a press may delete or
// rebuild some of them.
void Walker::Press(QWidget& window, int level) {
  QPointer<QWidget> guard(&window);
  std::vector<QPointer<QMenu>> menus;
  for (QMenuBar* bar : window.findChildren<QMenuBar*>())
    if (bar->window() == &window && bar->isVisible())
      for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible() && a->isEnabled() && !Skipped(*a, a->text())) menus.emplace_back(a->menu());
  for (QPointer<QMenu>& m : menus)
    if (m && guard) PressMenu(window, *m, level);
  if (!guard) return;

  std::vector<QPointer<QToolButton>> tools;
  for (QToolButton* t : window.findChildren<QToolButton*>())
    if (t->window() == &window && t->isVisible() && t->isEnabled() && !Internal(*t) &&
        !qobject_cast<QTabBar*>(t->parentWidget()))
      tools.emplace_back(t);
  for (QPointer<QToolButton>& t : tools) {
    // An earlier press may have hidden or disabled a button that was usable when the list was
    // made.
    if (!t || !guard || !t->isVisible() || !t->isEnabled()) continue;
    if (QMenu* m = t->menu()) {
      // Clicking a button that has a menu would open a popup and wait, so its items are pressed
      // directly.
      PressMenu(window, *m, level);
      continue;
    }
    QPointer<QToolButton> button = t;
    Activate(window, *t, t->text().isEmpty() ? t->toolTip() : t->text(), level, [button] {
      if (button) button->click();
    });
  }
  if (!guard) return;
  // Push buttons are pressed only when the caller supplied a rule for choosing them.
  if (options_.pressButton) {
    std::vector<QPointer<QPushButton>> buttons;
    for (QPushButton* b : window.findChildren<QPushButton*>())
      if (b->window() == &window && b->isVisible() && b->isEnabled() && options_.pressButton(*b, PlainText(b->text())))
        buttons.emplace_back(b);
    for (QPointer<QPushButton>& b : buttons) {
      if (!b || !guard || !b->isVisible() || !b->isEnabled()) continue;
      QPointer<QPushButton> button = b;
      Activate(window, *b, b->text(), level, [button] {
        if (button) button->click();
      });
    }
  }
  if (guard) VisitTabs(window, nullptr);
}

void Walker::Run(QWidget& top) {
  if (!top.isVisible()) top.show();
  // A main window takes each screen whole; a dialog keeps its own size.
  bool main = !top.parentWidget() && !qobject_cast<QDialog*>(&top);
  top_ = &top;
  handling_.insert(&top);   // the window walked is never a stray one, modal or not
  // The window's frame takes the whole screen, as when maximised.
  QSize frame = top.frameGeometry().size() - top.size();
  for (const QSize& s : options_.screens) {
    if (main) {
      top.move(0, 0);
      top.resize(s - frame);
    }
    // Set for dialogs as well; they keep their size and are compared with one screen after the
    // other.
    topScreen_ = s;
    Settle();
    Check(top, nullptr, SizeText(s.width(), s.height()));
  }
  if (main && !options_.screens.empty()) {
    // Pressing is done at the size of the first screen, not at that of whichever came last.
    top.resize(options_.screens.front() - frame);
    topScreen_ = options_.screens.front();
    Settle();
  }
  // Faults found from here on do not depend on the screen loop, so they carry no size.
  screen_.clear();
  if (options_.depth >= 1) Press(top, 1);
  if (top.isVisible()) Keys(top, 1);
}

}  // namespace

// The responders capture the local walker and report by reference, so they must be taken out again
// before this function returns.
WalkReport WalkWindow(QWidget& top, const WalkOptions& options) {
  WalkReport report;
  Walker walker(options, report);
  ModalFormResponder previousForm =
      SetModalFormResponder([&walker](QDialog& form) { return walker.ModalForm(form); });
  MessageBoxResponder previousBox = SetMessageBoxResponder([&report, &walker](const MessageBoxRequest& r) {
    // Passed on first, so that a box raised by the exception handler is recorded as a fault before
    // it is answered like any other.
    walker.Box(r);
    std::string name = "message box: " + r.caption;
    if (std::find(report.windowNames.begin(), report.windowNames.end(), name) == report.windowNames.end())
      report.windowNames.push_back(name);
    ++report.windows;
    // The low four bits hold the set of buttons. MB_YESNO with a question icon is 0x24, which
    // leaves 4 and is answered with No. Each set gets its most refusing answer; the ones with a
    // Cancel button fall to the default.
    switch (r.flags & 0xF) {
      case MB_OK: return IDOK;
      case MB_YESNO: return IDNO;
      case MB_ABORTRETRYIGNORE: return IDABORT;
      default: return IDCANCEL;
    }
  });
  PopupMenuResponder previousPopup = SetPopupMenuResponder([](const PopupMenuRequest&) { return 0u; });
  CommonDialogResponder previousDialog = SetCommonDialogResponder([](CommonDialogRequest&) { return false; });
  // While these are in place, a request to open a file or start a process has no effect outside
  // the test. They are cleared at the end, not put back to an earlier value as the responders are.
  testhooks::SetDesktopOpener([](const std::string&) { return false; });
  testhooks::SetProcessStarter([](const std::string&, const std::vector<std::string>&) { return 0; });
  // The program's exception handler still runs; the walk notes what reached it.
  auto programHandler = std::make_shared<ExceptionHandler>();
  *programHandler = SetExceptionHandler(
      [&walker, programHandler](const EscapedException& e) { walker.Escaped(e, *programHandler); });
  // Modal windows shown past the platform's modal forms and stray popups would wait for a click.
  QTimer watchdog;
  // The timer also fires inside the event loop of a modal window, which is how a window that
  // blocks the walk gets closed.
  QObject::connect(&watchdog, &QTimer::timeout, [&walker] { walker.CloseStray(); });
  watchdog.start(100);

  walker.Run(top);

  // Stopped first, so that no tick reaches the walker while the handlers are being put back.
  watchdog.stop();
  SetExceptionHandler(std::move(*programHandler));
  testhooks::SetProcessStarter({});
  testhooks::SetDesktopOpener({});
  SetCommonDialogResponder(std::move(previousDialog));
  SetPopupMenuResponder(std::move(previousPopup));
  SetMessageBoxResponder(std::move(previousBox));
  SetModalFormResponder(std::move(previousForm));
  return report;
}

// Checks a window once without pressing anything. The empty list of screens switches off the size
// rule. Each call has its own record of known faults, so calling it twice with one report can list
// a fault twice.
void CheckWindow(QWidget& window, const QWidget* owner, WalkReport& report) {
  WalkOptions options;
  options.screens.clear();
  Walker walker(options, report);
  walker.Check(window, owner, "");
}

namespace {
// The rule must be equal, while window and object need only contain the given text: a row for
// "Edit" also covers an object named "nameEdit".
bool Allows(const WalkException& e, const WalkFault& f) {
  return e.rule == f.rule && f.window.find(e.window) != std::string::npos &&
         f.object.find(e.object) != std::string::npos;
}
}  // namespace

::testing::AssertionResult NoFaultsBut(const WalkReport& report, const std::vector<WalkException>& allowed) {
  std::vector<bool> used(allowed.size(), false);
  std::ostringstream out;
  int bad = 0;
  for (const WalkFault& f : report.faults) {
    bool ok = false;
    // The search does not stop at the first match, so that each row covering the fault is marked
    // as used.
    for (std::size_t i = 0; i < allowed.size(); ++i)
      if (Allows(allowed[i], f)) {
        used[i] = true;
        ok = true;
      }
    if (!ok) {
      ++bad;
      out << "  " << f.ToString() << "\n";
    }
  }
  // The allowed rows are tested as well: one without a reason, or one that matched no fault, fails
  // the assertion even when the walk itself found nothing. A row that lacks a reason is reported
  // for that alone.
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (allowed[i].reason.empty()) {
      ++bad;
      out << "  allowed row without a reason: " << allowed[i].window << " / " << allowed[i].object << " ["
          << allowed[i].rule << "]\n";
    } else if (!used[i]) {
      ++bad;
      out << "  allowed row that allows nothing: " << allowed[i].window << " / " << allowed[i].object << " ["
          << allowed[i].rule << "]\n";
    }
  }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " walk fault(s):\n" << out.str();
}

std::string Describe(const WalkReport& report) {
  std::ostringstream out;
  out << "walk: " << report.windows << " window checks over " << report.windowNames.size() << " windows, "
      << report.widgets << " widget checks, " << report.pressed << " items pressed, " << report.faults.size()
      << " faults\n";
  // The line is left out when no key was sent, so a walk without a key pass does not print zeros.
  if (report.keys > 0)
    out << "keys: " << report.keys << " keys and clicks on " << report.keyed << " widgets, seed " << report.keySeed
        << "\n";
  for (const WalkFault& f : report.faults) out << "  " << f.ToString() << "\n";
  return out.str();
}

}  // namespace plat::testing
