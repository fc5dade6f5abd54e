// zenterm: the market-analysis client.
#include <QApplication>

#include "analysis/core/user_settings.h"
#include "analysis/shell/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The settings object comes first: it makes the program folder current and finds the user folder.
  zenterm::TUtilData settings;
  return zenterm::RunZenterm();
}
