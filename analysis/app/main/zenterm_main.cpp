// zenterm: the market-analysis client.
#include <QApplication>
#include <cstdlib>

#include "analysis/app/program.h"
#include "analysis/charts/register_charts.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/start_log.h"

int main(int argc, char** argv) {
  zenterm::MarkStartLogMain();
  QApplication app(argc, argv);
  // The start's timing log's baseline: the program up on its display and gone again at once.
  if (zenterm::StartLogEnabled() && std::getenv("ZENTERM_START_QUIT")) return 0;
  // The frame ends the program through its quit message, not when a dialog or the last window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  // The settings object comes first: it makes the program folder current and finds the user folder.
  zenterm::TUtilData settings;
  zenterm::RegisterChartViews();
  return zenterm::RunZenterm();
}
