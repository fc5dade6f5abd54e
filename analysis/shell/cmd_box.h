// The caption button strip of a pane: up to four small owner-drawn buttons in the pane's top
// right corner (zoom, restore, close, split, step left/right), each posting its page message.
#pragma once

#include <cstdint>

#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"

namespace zenterm {

class TMultiViewChild;

// Button codes.
enum : std::uint32_t {
  kCmdClose = 0,
  kCmdZoom = 1,
  kCmdRestore = 2,
  kCmdSplitTopBottom = 3,
  kCmdSplitLeftRight = 4,
  kCmdStepLeft = 5,
  kCmdStepRight = 6,
};

class TMVCmdBox : public plat::MsgWindow {
 public:
  // A strip of count (1-4) buttons on the pane, placed at its top right corner.
  TMVCmdBox(TMultiViewChild* pane, const std::uint32_t* codes, int count);

  void MoveTo(int x, int y);
  // Draws the buttons again and repaints.
  void Refresh();
  // The page message of a button code (WM_NULL for none).
  static plat::UINT MessageOf(std::uint32_t code);
  // Replaces every button of one code with another (zoom and restore swap).
  void SwapCode(std::uint32_t from, std::uint32_t to);
  int Width() const { return 17 * count - 1; }

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  TMultiViewChild* pane;
  int hot = -1;
  std::uint32_t codes[4] = {};
  int count = 1;
  std::uint8_t mouseInside = 0;
  plat::GdiHandle<plat::HBITMAP> bitmap;
  plat::COLORREF background = 0;
  plat::COLORREF lineColour;
  plat::COLORREF hotColour;

 private:
  void DrawBitmap();
};

}  // namespace zenterm
