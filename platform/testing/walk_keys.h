// The window walk's key pass: in a window the walk visits, each control a user can reach with
// the keyboard is focused and given the keys a user presses (arrows, Home/End, pages, Enter, Esc,
// Delete, Space, Tab both ways, Ctrl+A, F1-F12), then the window gets a seeded random run of keys
// and clicks. Keys that would press a button, item or shortcut the walk must not press are
// left out. The walk answers what a key opens as it answers what an item opens.
#pragma once

#include <QString>

#include <set>
#include <string>

class QObject;
class QWidget;
class QAbstractButton;

namespace plat::testing {

struct WalkOptions;
struct WalkReport;

// What the walk lends its key pass; the walk fills all of it.
class KeyPassHost {
 public:
  virtual ~KeyPassHost() = default;
  // The walk's skip rules for a control with this text (kNeverPressed and the options' skip).
  virtual bool Skipped(const QObject& control, const QString& text) const = 0;
  // Whether the walk may press this button (a key on it presses it).
  virtual bool MayPress(const QAbstractButton& button) const = 0;
  // The top-level windows shown now, as the walk counts them.
  virtual std::set<QWidget*> ShownWindows() const = 0;
  // A window a key opened: walked and closed as the walk treats what an item opens.
  virtual void Opened(QWidget& window, QWidget& owner, int level) = 0;
  // Closes a stray popup or a modal window the walk cannot answer (reported as stuck).
  virtual void CloseStray() = 0;
  // Before each key: the window whose control gets it, and how deep it lies.
  virtual void Keying(QWidget* window, int level) = 0;
  // Adds a fault of the window's widget.
  virtual void Fault(const QWidget& window, const QWidget& w, const char* rule, std::string detail) = 0;
  // The exception that last reached the event loop's handler, as text.
  virtual std::string LastEscaped() const = 0;
};

// Runs the key pass over the window (shown, at level level of the walk), counting into report.
void RunKeyPass(QWidget& window, int level, const WalkOptions& options, WalkReport& report, KeyPassHost& host);

}  // namespace plat::testing
