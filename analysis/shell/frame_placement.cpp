/*
 * Carries the frame's placement both ways: Apply puts a saved one on the window, and WndPosValue
 * turns the current one into text. Apply either maximises or restores and positions the window.
 * Where the frame has no widget, the window is left alone and the text is all zeros.
 */
#include "analysis/shell/frame_placement.h"

#include <QScreen>
#include <QWidget>

#include <cstdio>

#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "platform/msgwindow.h"

namespace zenterm {
namespace {

// Reads the frame at each call and holds only a reference, so the frame must outlive it.
class FramePlacementLinks : public FramePlacementHost {
 public:
  explicit FramePlacementLinks(const TMFrame& frame) : frame_(frame) {}
  QWidget* FrameWidget() const override { return frame_.Widget(); }
  plat::HWND FrameWindow() const override { return frame_.Handle(); }
  bool FullScreen() const override { return frame_.Menus() && frame_.Menus()->FullScreen(); }

 private:
  const TMFrame& frame_;
};

}  // namespace

std::unique_ptr<FramePlacementHost> MakeFramePlacementHost(const TMFrame& frame) {
  return std::make_unique<FramePlacementLinks>(frame);
}

// 640 by 480 until restoredOnce is set, 250 by 275 after. Setting the flag does not touch the
// widget; ApplyMinTrackSize has to run again for that.
plat::SIZE FramePlacement::MinTrackSize() const { return restoredOnce ? plat::SIZE{250, 275} : plat::SIZE{640, 480}; }

void FramePlacement::ApplyMinTrackSize() {
  const plat::SIZE size = MinTrackSize();
  if (QWidget* window = host_.FrameWidget()) window->setMinimumSize(size.cx, size.cy);
}

void FramePlacement::Maximise() {
  QWidget* window = host_.FrameWidget();
  if (!window) return;
  // Without a window manager nobody acts on the maximised state: take the work area too.
  if (QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
  window->setWindowState(Qt::WindowMaximized);
}

void FramePlacement::Apply(const WindowPlacement& placement) {
  if (!host_.FrameWidget()) return;
  // The saved left, top, width and height are ignored in this case.
  if (placement.maximised) {
    Maximise();
    return;
  }
  const plat::HWND hwnd = host_.FrameWindow();
  // Restoring comes first, so that the position below is given to a normal window and not to a
  // maximised or minimised one.
  plat::SendMessage(hwnd, plat::WM_SYSCOMMAND, plat::SC_RESTORE, 0);
  plat::SetWindowLong(hwnd, plat::GWL_STYLE, plat::GetWindowLong(hwnd, plat::GWL_STYLE) | plat::WS_THICKFRAME);
  // SWP_NOZORDER makes HWND_TOP without effect: the window is shown and moved but keeps its place
  // in the stack.
  plat::SetWindowPos(hwnd, plat::HWND_TOP, placement.left, placement.top, placement.width, placement.height,
                     plat::SWP_NOZORDER | plat::SWP_NOACTIVATE | plat::SWP_SHOWWINDOW);
}

std::string FramePlacement::WndPosValue() const {
  int state = 0;
  plat::RECT r{};
  if (host_.FrameWidget()) {
    const plat::HWND hwnd = host_.FrameWindow();
    // Full screen is tested first, so it wins over maximised: 1 full screen, 2 maximised, 0
    // otherwise.
    state = host_.FullScreen() ? 1 : plat::IsZoomed(hwnd) ? 2 : 0;
    plat::GetWindowRect(hwnd, r);
  }
  char text[80];
  // The right and bottom edges become a size: a normal window with the edges 100, 50, 1100, 850
  // gives "0,100,50,1000,800".
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", state, r.left, r.top, r.right - r.left, r.bottom - r.top);
  return text;
}

}  // namespace zenterm
