// Writes the program's default skin into a folder: the menu bar's six bitmaps and skin.ini.
// Run by the build; the folder is placed beside the zenterm program as skin/default.
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "analysis/shell/default_skin.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  std::string error;
  if (!zenterm::WriteDefaultSkin(argv[1], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
