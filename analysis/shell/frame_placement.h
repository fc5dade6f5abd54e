// The frame window's size and place on the screen: maximised at start and when the saved
// placement asks for it, the saved placement, the smallest size the user may give it, and the
// WndPos text the close writes back. It reaches the frame only through FramePlacementHost.
// GUI thread only.
#pragma once

#include <string>

#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

struct WindowPlacement;

// What the placement asks of the frame.
class FramePlacementHost {
 public:
  virtual ~FramePlacementHost() = default;
  // The frame's top-level widget; null for a message-only frame.
  virtual QWidget* FrameWidget() const = 0;
  virtual plat::HWND FrameWindow() const = 0;
  virtual bool FullScreen() const = 0;
};

class FramePlacement {
 public:
  explicit FramePlacement(FramePlacementHost& host) : host_(host) {}
  FramePlacement(const FramePlacement&) = delete;
  FramePlacement& operator=(const FramePlacement&) = delete;

  // The smallest size the user may give the window.
  plat::SIZE MinTrackSize() const;
  void ApplyMinTrackSize();
  void Maximise();
  void Apply(const WindowPlacement& placement);
  // "state,left,top,width,height" of the frame for [Parameter] WndPos.
  std::string WndPosValue() const;

  // The window was restored once: from then on it may be made smaller.
  bool restoredOnce = false;

 private:
  FramePlacementHost& host_;
};

}  // namespace zenterm
