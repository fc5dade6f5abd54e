/*
 * Hands an escaped exception's text to dm.OnAppException as a runtime_error; dm is captured by
 * reference, so it must outlive this object.
 */
#include "orderclient/shell/app_exceptions.h"

#include <stdexcept>
#include <utility>

#include "orderclient/engine/data_module.h"

namespace corvord {

DataModuleExceptions::DataModuleExceptions(TDM& dm) {
  previous_ = plat::SetExceptionHandler([&dm](const plat::EscapedException& e) {
    dm.OnAppException(e.receiverClass, std::runtime_error(e.text));
  });
}

DataModuleExceptions::~DataModuleExceptions() { plat::SetExceptionHandler(std::move(previous_)); }

}  // namespace corvord
