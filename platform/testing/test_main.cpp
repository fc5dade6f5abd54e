// Entry point of every test program: a Qt application (offscreen unless a
// display is asked for with ZEN_TEST_DISPLAY=1) and a default answer for any
// message box, popup menu, common dialog or drag a test did not expect, so that no test ever waits
// for a click.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/app_exceptions.h"
#include "platform/dialogs.h"
#include "platform/dragdrop.h"
#include "platform/menu.h"
#include "platform/msgbox.h"

int main(int argc, char** argv) {
  const char* display = std::getenv("ZEN_TEST_DISPLAY");
  if (!(display && display[0] == '1')) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  // The programs' own application: an exception escaping a handler is counted and shown, not fatal.
  plat::Application app(argc, argv);
  // Programs end through PostQuitMessage, never because a window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) {
    std::fprintf(stderr, "unexpected message box [%s] %s\n", r.caption.c_str(), r.text.c_str());
    return plat::DefaultButtonOf(r.flags);
  });
  // Popups and common dialogs nobody answers are cancelled.
  plat::SetPopupMenuResponder([](const plat::PopupMenuRequest&) {
    std::fprintf(stderr, "unexpected popup menu\n");
    return 0u;
  });
  plat::SetCommonDialogResponder([](plat::CommonDialogRequest&) {
    std::fprintf(stderr, "unexpected common dialog\n");
    return false;
  });
  plat::SetDragDropResponder([](const plat::DragRequest&) {
    std::fprintf(stderr, "unexpected drag\n");
    return plat::DragDropAnswer{};
  });
  return RUN_ALL_TESTS();
}
