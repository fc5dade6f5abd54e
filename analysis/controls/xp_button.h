// Push buttons that paint themselves pixel by pixel in the rounded, gradient-filled look of the
// XP blue theme whatever the system's theme: TXPButton, the button of almost every dialog, and
// TXPPushRadioButton, a radio button with the same face that shows its checked state pressed.
#pragma once

#include <functional>
#include <optional>

#include "analysis/controls/button_control.h"
#include "analysis/controls/xp_owner_draw.h"

namespace zenterm {

class TXPButton : public TXPOwnerDraw<TButton> {
 public:
  explicit TXPButton(QWidget* parent = nullptr);

  int FFocusShown = 0;
  TDrawEvent OnDrawCaption;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc) override;
  void DrawNormal(plat::HDC dc);
  void DrawDefault(plat::HDC dc);
  void DrawHot(plat::HDC dc);
  void DrawPressed(plat::HDC dc);
  void DrawDisabled(plat::HDC dc);
  virtual void DrawCaption(plat::HDC dc);
};

class TXPPushRadioButton : public TXPOwnerDraw<TRadioButton> {
 public:
  explicit TXPPushRadioButton(QWidget* parent = nullptr);

  TDrawEvent OnDrawCaption;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc) override;
  void DrawNormal(plat::HDC dc);
  void DrawHot(plat::HDC dc);
  void DrawPressed(plat::HDC dc);
  void DrawDisabled(plat::HDC dc);
  void DrawCaption(plat::HDC dc);
};

// The faces both buttons share, painted on a client area of w x h already filled with the
// parent's background; DrawXPState paints a whole state (no face: the disabled one).
enum class XPFace { Normal, Default, Hot, Pressed };
struct XPFaceEdges {
  plat::COLORREF dark = 0;
  plat::COLORREF light = 0;
};
// Frame, state lines, inner frame, face gradient and shading: everything before the caption.
XPFaceEdges DrawXPFaceBody(plat::HDC dc, int w, int h, XPFace face);
// The corner pixels after the caption, ending with (1, 1) dark and (w - 2, h - 2) light.
void DrawXPFaceCorners(plat::HDC dc, int w, int h, XPFace face, XPFaceEdges edges);
void DrawXPDisabledBody(plat::HDC dc, int w, int h);
void DrawXPDisabledCorners(plat::HDC dc, int w, int h);
// The caption in (4, 4, w - 4, h - 4): the owner's drawing, or the centred text.
void DrawXPButtonCaption(plat::HDC dc, TWinControl& button, const TDrawEvent& ownerDraw);
// Fills the whole client area with the brush the parent answers for WM_CTLCOLORBTN.
void FillParentBackground(plat::HDC dc, TWinControl& control);
void DrawXPState(plat::HDC dc, TWinControl& control, std::optional<XPFace> face,
                 const std::function<void(plat::HDC)>& drawCaption);

}  // namespace zenterm
