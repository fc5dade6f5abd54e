// The window walk: opens a program's windows as a user would (every menu and submenu item, tool
// button and tab page, and the dialogs and windows they open, modal boxes answered) and reports
// what a user would see wrong in each: menus behind a chevron, overlapping or cut controls, text
// that does not fit, labels left without their field, identifier headings, windows placed away
// from their owner, buttons and items that reach nothing, text areas that never paint.
//
// A test walks the program's real main window and compares the report with its own table of
// allowed exceptions, each with the reason:
//   WalkReport r = WalkWindow(mainWindow, options);
//   EXPECT_TRUE(NoFaultsBut(r, kAllowed));
#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace plat::testing {

// The rules a fault can break.
namespace walk_rule {
inline constexpr char kMenuOverflow[] = "menu-overflow";     // a menu bar's items behind the extension button
inline constexpr char kOverlap[] = "overlap";                // two visible siblings partly on top of each other
inline constexpr char kTextCut[] = "text-cut";               // text wider or taller than its label, button or box
inline constexpr char kHeadingCut[] = "heading-cut";         // a column heading wider than its column
inline constexpr char kFieldCut[] = "field-cut";             // an edit, combo or spin box lower than its font
inline constexpr char kCutByParent[] = "cut-by-parent";      // a control reaching past its parent's edge
inline constexpr char kLabelAlone[] = "label-alone";         // a label whose field is hidden
inline constexpr char kLabelEnabled[] = "label-enabled";     // an enabled label whose only field is disabled
inline constexpr char kAsciiHeading[] = "ascii-heading";     // a column heading that is a field identifier
inline constexpr char kPlacement[] = "placement";            // a window placed away from its owner
inline constexpr char kTooLarge[] = "too-large";             // a window larger than the screen
inline constexpr char kDeadControl[] = "dead-control";       // an enabled button or item that reaches nothing
inline constexpr char kBlankText[] = "blank-text";           // a text area painted in one colour
inline constexpr char kBlankWindow[] = "blank-window";       // a whole window painted in one colour
inline constexpr char kMenuKeys[] = "menu-keys";             // an open menu that ignores Esc, Enter or an item's letter
inline constexpr char kException[] = "exception";            // an exception reached the event loop
inline constexpr char kExceptionBox[] = "exception-box";     // the exception handler's box was shown
inline constexpr char kStuckBox[] = "stuck-box";             // a modal window the walk cannot answer stayed open
}  // namespace walk_rule

struct WalkFault {
  std::string window;   // the window's title, else its object name, else its class
  std::string object;   // the widget's object name, else its class and text
  std::string rule;     // one of walk_rule
  std::string detail;   // sizes, texts and the screen the fault was seen on
  std::string ToString() const;
};

// One row of a test's table of allowed faults. window and object match a fault's fields when
// they are contained in them ("" matches anything); rule must be equal. reason is required.
struct WalkException {
  std::string window;
  std::string object;
  std::string rule;
  std::string reason;
};

struct WalkOptions {
  // The screens a main window is checked on (it takes each screen's whole size, as maximised);
  // dialogs keep their own size and must fit each screen.
  std::vector<QSize> screens{{1600, 1000}, {1024, 768}};
  // Items, tool buttons and tab pages the walk must not press (log out, exit, send an order ...).
  // Items whose text holds one of kNeverPressed are never pressed whatever this says.
  std::function<bool(const QObject& control, const QString& text)> skip;
  // Push buttons are pressed only when this says so (they often send or save); the buttons that
  // open windows (配置>>, 设置...) are the ones worth naming.
  std::function<bool(const QObject& button, const QString& text)> pressButton;
  // How many windows deep the walk presses: 1 presses the main window's items only and checks
  // what they open; 2 also presses the items and tab pages of the windows opened from it.
  int depth = 2;
  // Called after each window is checked (a test may drive it further or collect screenshots).
  std::function<void(QWidget& window)> visited;

  // The key pass: each window the walk visits gets the keys a user presses on each of its
  // controls, then randomKeys random keys and clicks drawn from keySeed (printed in the report,
  // so that a failure replays). Off unless asked for: it takes its time.
  bool keys = false;
  unsigned keySeed = 1;
  int randomKeys = 500;
  // Keys the pass must not press on a control (key is a Qt::Key, with its modifiers): those that
  // send an order, log out or end the program where the walk's skip rules cannot see it.
  std::function<bool(const QWidget& control, int key, Qt::KeyboardModifiers modifiers)> skipKey;
  // Keys only the controls inside this panel of the top window (the windows keys open are keyed
  // whole); null keys the whole window.
  QWidget* keysWithin = nullptr;
  // Called after each key and click of the pass (a test may answer what it asked of a server).
  std::function<void(QWidget& window)> keyed;
};

// Texts of items the walk never presses: they end the program, the session or the login.
extern const std::vector<QString> kNeverPressed;

struct WalkReport {
  int windows = 0;        // windows checked (each screen counts once for a main window)
  int widgets = 0;        // widgets checked, counted per window check
  int pressed = 0;        // items, tool buttons and tab pages pressed
  int keys = 0;           // keys and clicks of the key pass
  int keyed = 0;          // widgets that got keys, counted per window
  unsigned keySeed = 0;   // the seed of the random keys, when the pass ran
  std::vector<std::string> windowNames;   // each window seen, once
  std::vector<WalkFault> faults;          // each fault once
};

// Walks a top-level window (shown if it was not): checks it on each screen (a main window takes
// each screen whole, a dialog keeps its size and must fit), presses its items, tool buttons, tab
// pages and the push buttons options name, with options.keys presses keys on each window's controls,
// checks every window and modal box they open (modal forms and
// boxes are answered with Cancel or No, common dialogs and popups cancelled, started programs
// and desktop openers refused) and closes the windows it opened. Leaves a main window shown at the
// first screen's size.
WalkReport WalkWindow(QWidget& top, const WalkOptions& options = {});

// Checks one window as it stands, without pressing anything; owner is the window it belongs to.
void CheckWindow(QWidget& window, const QWidget* owner, WalkReport& report);

// Success when every fault is allowed by a row of the table; the failure lists the faults not
// allowed and the rows that allowed nothing (a stale row is an error too).
::testing::AssertionResult NoFaultsBut(const WalkReport& report, const std::vector<WalkException>& allowed);

// The report as lines, for a test's log: counts, then each fault.
std::string Describe(const WalkReport& report);

}  // namespace plat::testing
