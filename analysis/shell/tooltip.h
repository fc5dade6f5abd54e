// EToolTip: the light tooltip window of the frame's hint hook and the chart views. A hidden child
// window that shows a text of one or more lines (CR LF separated) at a point of its parent,
// sized to the text, on light yellow with a black frame. GUI thread.
#pragma once

#include <string>
#include <string_view>

#include "analysis/shell/ewidget_wnd.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

class EToolTip : public EWidgetWnd {
 public:
  // Creates the font and the hidden child window of the parent.
  explicit EToolTip(plat::HWND parent);
  ~EToolTip() override;

  // Stores the text (at most 1023 GBK bytes) and returns the window size it needs; an empty text
  // needs (0, 0).
  plat::SIZE SetText(std::string_view utf8);
  // Shows the text at the point of the parent's client area (a given parent other than the
  // current one becomes the parent), without activating it. An empty text hides the tip. 1.
  int Show(plat::POINT at, std::string_view utf8, plat::HWND parent = 0);
  void Hide();
  plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  bool MultiLine() const { return multiLine; }
  int LineHeight() const { return lineHeight; }
  // The text kept, GBK.
  const std::string& TextGbk() const { return text; }

  static constexpr plat::COLORREF kFillColour = 15204351;

 private:
  void Paint(plat::HDC dc);

  plat::GdiHandle<plat::HFONT> font;
  bool multiLine = false;
  int lineHeight = 0;
  std::string text;
};

}  // namespace zenterm
