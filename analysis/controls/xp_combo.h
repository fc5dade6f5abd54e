// The combo box and up-down buttons with a flat light-blue button face and a dark chevron that
// react to the mouse, in the XP blue-theme look; items, text, drop-down, positions, repeating and
// the buddy are the native behaviour.
#pragma once

#include "analysis/controls/std_combo.h"

namespace zenterm {

inline constexpr TColor kXPFaceRest = plat::RGB(183, 207, 251);
inline constexpr TColor kXPFaceHover = plat::RGB(221, 239, 253);
inline constexpr TColor kXPFaceHeld = plat::RGB(138, 165, 244);
inline constexpr TColor kXPChevron = plat::RGB(77, 97, 133);

class TXPComboBox : public TComboBox {
 public:
  explicit TXPComboBox(QWidget* parent = nullptr);

  int FHot = 0;
  int FButtonState = 0;   // 0 at rest, 1 held, 2 hovered
  // The system's version as major x 10000 + minor, 0 until first asked: always XP's here.
  static int m_iOsVersion;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnCreate(plat::CREATESTRUCT* cs);
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnMouseMove(plat::WPARAM keys, int x, int y);
  void OnMouseLeave();
  void OnPaint(plat::HDC dc);

 protected:
  void CreateParams();

 private:
  void Redraw();
};

class TXPUpDown : public TUpDown {
 public:
  explicit TXPUpDown(QWidget* parent = nullptr);

  int FHot = 0;
  plat::BYTE FButtonState = 0;   // 0 none, 1/2 first/second held, 3/4 first/second hovered

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnCreate(plat::CREATESTRUCT* cs);
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnMouseMove(plat::WPARAM keys, int x, int y);
  void OnMouseLeave();
  void OnPaint(plat::HDC dc);
  // 0 neither, 1 the first (upper or left) button, 2 the second; the middle line of an odd
  // extent is neither.
  int HitButton(int x, int y) const;

 private:
  void Redraw();
  void ArmLeaveTracking();
};

}  // namespace zenterm
