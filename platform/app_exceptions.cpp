/*
 * Keeps an exception thrown during event delivery from passing through Qt's event loop.
 * Application::notify delivers through DeliverCatching, which gives what it catches to Hand; Hand
 * counts it, describes the receiver and calls the installed handler or ShowException. The handler
 * is shared under g_lock, and the count is atomic.
 */
#include "platform/app_exceptions.h"

#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <exception>
#include <mutex>

#include "platform/eventlog.h"
#include "platform/msgbox.h"

namespace plat {
namespace {

std::mutex g_lock;
ExceptionHandler g_handler;   // empty: ShowException
std::atomic<int> g_count{0};

std::string WindowOf(QObject* receiver) {
  auto* w = qobject_cast<QWidget*>(receiver);
  // A receiver that is no widget has no window name; ShowException logs the empty name as "-".
  if (!w) return {};
  QWidget* top = w->window();
  if (!top->windowTitle().isEmpty()) return top->windowTitle().toStdString();
  return top->objectName().toStdString();
}

void Hand(QObject* receiver, std::string text) {
  // Counted before the handler runs, so a handler that throws still adds one and not two.
  ++g_count;
  EscapedException e;
  e.receiverClass = receiver ? receiver->metaObject()->className() : "QObject";
  e.window = WindowOf(receiver);
  e.text = std::move(text);
  ExceptionHandler handler;
  {
    // Copied under the lock but called outside it, so a handler may itself call
    // SetExceptionHandler without a deadlock.
    std::lock_guard lock(g_lock);
    handler = g_handler;
  }
  // A handler that throws in turn must not end the program either: its own fault is shown plainly.
  try {
    if (handler) handler(e);
    else ShowException(e);
  } catch (const std::exception& again) {
    EscapedException second = e;
    second.text = again.what();
    ShowException(second);
  } catch (...) {
    ShowException(e);
  }
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  return DeliverCatching(receiver, [&] { return QApplication::notify(receiver, event); });
}

bool DeliverCatching(QObject* receiver, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& e) {
    Hand(receiver, e.what());
  } catch (...) {
    Hand(receiver, "未知异常");
  }
  // To Qt, false means the event was not handled.
  return false;
}

ExceptionHandler SetExceptionHandler(ExceptionHandler handler) {
  std::lock_guard lock(g_lock);
  ExceptionHandler previous = std::move(g_handler);
  g_handler = std::move(handler);
  return previous;
}

void ShowException(const EscapedException& e) {
  const std::string app = QApplication::applicationName().toStdString();
  // Logged first, so the entry does not wait for the box to be answered.
  ReportEvent(app.empty() ? "application" : app, EventType::Error, 0,
              "exception in " + (e.window.empty() ? std::string("-") : e.window) + " (" + e.receiverClass + "): " + e.text);
  MessageBox(0, e.text, app, MB_OK | MB_ICONSTOP);
}

int EscapedExceptionCount() { return g_count.load(); }

}  // namespace plat
