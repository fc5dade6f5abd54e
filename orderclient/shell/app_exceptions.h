// Corvord's handler of an exception that escapes a window's handler: the data module's exception
// log (a line in AppExcept.log, the window's picture, the error box) takes it, and the program
// goes on. Before the data module exists the application's own box shows it.
#pragma once

#include "platform/app_exceptions.h"

namespace corvord {

class TDM;

// The data module's handler is the program's while this object lives; the previous one comes
// back after it.
class DataModuleExceptions {
 public:
  explicit DataModuleExceptions(TDM& dm);
  ~DataModuleExceptions();
  DataModuleExceptions(const DataModuleExceptions&) = delete;
  DataModuleExceptions& operator=(const DataModuleExceptions&) = delete;

 private:
  plat::ExceptionHandler previous_;
};

}  // namespace corvord
