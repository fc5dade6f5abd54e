// zenterm's handling of an exception that escapes a window's handler: one entry in the program's
// event log (the window and the class it came from, for whoever supports the user) and a stop box
// with the exception's text as it stands under the program's title; the program goes on.
#pragma once

#include <functional>
#include <string_view>

#include "platform/app_exceptions.h"

namespace zenterm {

// The program's handler while this object lives (the previous one comes back after it).
class ProgramExceptions {
 public:
  using EventWriter = std::function<void(std::string_view entry)>;
  // Entries go to the system's event log under "zenterm" unless `write` takes them.
  explicit ProgramExceptions(EventWriter write = {});
  ~ProgramExceptions();
  ProgramExceptions(const ProgramExceptions&) = delete;
  ProgramExceptions& operator=(const ProgramExceptions&) = delete;

 private:
  EventWriter write_;
  plat::ExceptionHandler previous_;
};

}  // namespace zenterm
