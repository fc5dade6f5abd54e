// zenterm: the market-analysis client.
#include <QApplication>

#include "analysis/app/program.h"
#include "analysis/charts/register_charts.h"
#include "analysis/core/user_settings.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The frame ends the program through its quit message, not when a dialog or the last window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  // The settings object comes first: it makes the program folder current and finds the user folder.
  zenterm::TUtilData settings;
  zenterm::RegisterChartViews();
  return zenterm::RunZenterm();
}
