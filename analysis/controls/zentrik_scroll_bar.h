// A scroll bar whose face its owner may paint: with OnDraw assigned the owner paints the whole
// control; without it the bar paints itself as usual. Scrolling and its events are unchanged.
#pragma once

#include "analysis/controls/scroll_bar.h"

namespace zenterm {

class TZentrikScrollBar : public TScrollBar {
 public:
  explicit TZentrikScrollBar(QWidget* parent = nullptr);

  TDrawEvent OnDraw;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnCreate(plat::CREATESTRUCT* cs);
  void OnPaint(plat::HDC dc);
};

}  // namespace zenterm
