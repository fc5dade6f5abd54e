#include "orderclient/shell/app_exceptions.h"

#include <QMetaObject>
#include <QObject>

#include <stdexcept>

namespace corvord {

bool DeliverReportingExceptions(QObject* receiver, const std::function<bool()>& deliver, const ExceptionSink& sink) {
  if (!sink) return deliver();
  const std::string sender = receiver ? receiver->metaObject()->className() : "QObject";
  try {
    return deliver();
  } catch (const std::exception& e) {
    sink(sender, e);
  } catch (...) {
    sink(sender, std::runtime_error("未知异常"));
  }
  return false;
}

bool CatchingApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverReportingExceptions(receiver, [&] { return QApplication::notify(receiver, event); }, OnException);
}

}  // namespace corvord
