/*
 * Installs an exception handler on construction and puts the one it replaced back on destruction,
 * so nested objects must go in the reverse order of their making. The handler writes its entry
 * before it opens the box, so the entry does not wait for the user's answer.
 */
#include "analysis/app/program_exceptions.h"

#include <string>
#include <utility>

#include "analysis/shell/startup.h"
#include "platform/eventlog.h"
#include "platform/msgbox.h"

namespace zenterm {

ProgramExceptions::ProgramExceptions(EventWriter write) : write_(std::move(write)) {
  if (!write_)
    write_ = [](std::string_view entry) { plat::ReportEvent("zenterm", plat::EventType::Error, 0, entry); };
  previous_ = plat::SetExceptionHandler([this](const plat::EscapedException& e) {
    write_("exception in " + (e.window.empty() ? std::string("-") : e.window) + " (" + e.receiverClass + "): " + e.text);
    plat::MessageBox(0, e.text, kProgramTitle, plat::MB_OK | plat::MB_ICONSTOP);
  });
}

ProgramExceptions::~ProgramExceptions() { plat::SetExceptionHandler(std::move(previous_)); }

}  // namespace zenterm
