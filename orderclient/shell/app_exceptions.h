// An exception that escapes a window's handler reaches the data module's exception log (a line
// in AppExcept.log, the window's picture, the error box) instead of ending the program inside
// Qt's event loop, which cannot carry exceptions.
#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <string>

class QObject;

namespace corvord {

using ExceptionSink = std::function<void(const std::string& senderClass, const std::exception& e)>;

// One delivery: what `deliver` returns, or false once `sink` took what it threw. An empty sink
// lets the exception go on.
bool DeliverReportingExceptions(QObject* receiver, const std::function<bool()>& deliver, const ExceptionSink& sink);

class CatchingApplication : public QApplication {
 public:
  CatchingApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  // Set once the data module exists.
  ExceptionSink OnException;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace corvord
