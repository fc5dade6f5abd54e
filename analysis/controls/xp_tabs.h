// Page and tab controls that paint their tab row and body in the XP blue-theme look: white tabs
// with rounded upper corners that take an orange top when the pointer is over them at paint time,
// an orange-topped selected tab standing 2 pixels wider and 1 higher, and a white body with a
// soft grey frame and shadow blending into the parent's colour.
#pragma once

#include "analysis/controls/std_tabs.h"

namespace zenterm {

// The smaller channel of each pair plus k/n of the difference, truncated.
TColor Mix(TColor a, TColor b, int k, int n);
// Paints a tab control's whole face the XP way (both controls share it).
void PaintXPTabs(plat::HDC dc, TCustomTabControl& tabs);

class TXPPageControl : public TPageControl {
 public:
  explicit TXPPageControl(QWidget* parent = nullptr);
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc) { PaintXPTabs(dc, *this); }
};

class TXPTabControl : public TTabControl {
 public:
  explicit TXPTabControl(QWidget* parent = nullptr);
  // The last tab a left-button press landed on, -1 before any.
  int TabClicking() const { return fGetTabClicking(); }
  int fGetTabClicking() const { return FTabClicking - 1; }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc) { PaintXPTabs(dc, *this); }

 private:
  int FTabClicking = 0;
};

}  // namespace zenterm
