// A shown top-level window for controls under test, and a painted picture of a control.
#pragma once

#include <QImage>
#include <QWidget>

#include "analysis/controls/win_control.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {

class Host : public QWidget {
 public:
  explicit Host(int width = 320, int height = 240) {
    resize(width, height);
    setAutoFillBackground(true);
  }
  // Shows the window with its controls and waits until it is on screen.
  void ShowNow() {
    show();
    activateWindow();
    plat::testing::PumpUntil([this] { return isVisible(); });
    plat::testing::PumpFor(10);
  }
};

// Paints what is pending and returns the control's picture.
inline QImage Picture(TWinControl& c) {
  plat::InvalidateRect(c.Handle(), nullptr, true);
  plat::UpdateWindow(c.Handle());
  return c.BackingImage().copy();
}

inline std::string Golden(const char* name) { return std::string(ZEN_TEST_DATA_DIR) + "/" + name; }

}  // namespace zenterm::testing
