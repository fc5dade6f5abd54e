// Stands in for the application object's exception handler (OnException and its default
// handling): an exception that escapes an event handler is caught where Qt delivers the event,
// handed to the program's handler, and the event loop goes on. Qt cannot carry an exception
// through its event loop, so without this one keystroke could end a program.
#pragma once

#include <QApplication>

#include <functional>
#include <string>

class QEvent;
class QObject;

namespace plat {

struct EscapedException {
  std::string receiverClass;   // the class of the object the event was for ("QTreeWidget")
  std::string window;          // the title of its top-level window, else that window's object name
  std::string text;            // the exception's message ("未知异常" for one that is no std::exception)
};

using ExceptionHandler = std::function<void(const EscapedException&)>;

// The application every program and GUI test program runs.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The program's handler; an empty one brings back the default (ShowException). Returns the
// previous handler.
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

// The default handling: one line in the system log (the window and the class it came from) and
// a stop box with the exception's text, captioned with the application's name.
void ShowException(const EscapedException& e);

// Runs one delivery as Application::notify does: what deliver returns, or false once the
// handler took what it threw.
bool DeliverCatching(QObject* receiver, const std::function<bool()>& deliver);

// Exceptions that reached the handler since the program started (the window walk fails on any).
int EscapedExceptionCount();

}  // namespace plat
