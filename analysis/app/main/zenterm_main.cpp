// zenterm: the market-analysis client. An exception that escapes a window's handler is logged and
// shown, and the program goes on.
#include <QApplication>
#include <cstdlib>

#include "analysis/app/program.h"
#include "analysis/app/program_exceptions.h"
#include "analysis/core/app_context.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/start_log.h"
#include "platform/app_exceptions.h"
#include "platform/files.h"
#include "platform/protect.h"

int main(int argc, char** argv) {
  zenterm::MarkStartLogMain();
  // No write waits for the disk on the screen's thread: the main timer's tick (every second)
  // and the close flush what was written, and the end of the program what came after.
  plat::SetFlushWritesLater(true);
  struct FlushAtEnd {
    ~FlushAtEnd() { plat::FlushDeferredWrites(); }
  } flushAtEnd;
  plat::Application app(argc, argv);
  zenterm::ProgramExceptions exceptions;
  // The start's timing log's baseline: the program up on its display and gone again at once.
  if (zenterm::StartLogEnabled() && std::getenv("ZENTERM_START_QUIT")) return 0;
  // The login dialog reads the stored password: the cipher is set up meanwhile.
  plat::ProtectionWarmup protectionWarmup;
  // The frame ends the program through its quit message, not when a dialog or the last window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  // What the parts share; the settings object comes first after it: it makes the program folder
  // current and finds the user folder.
  zenterm::ScopedContext<zenterm::AppContext> context;
  zenterm::TUtilData settings(context.Get().Settings(), context.Get().Feed().clock);
  return zenterm::RunZenterm(context.Get());
}
