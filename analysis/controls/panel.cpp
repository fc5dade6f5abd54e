/*
 * Paints a panel from the outside in and repaints it whenever a look property is set. PaintWindow
 * hands one rectangle through the outer bevel, the border and the inner bevel; Frame3D shrinks it
 * each time, so the order of these calls decides the nesting, and the fill and caption get what is
 * left.
 */
#include "analysis/controls/panel.h"

namespace zenterm {

using namespace plat;

void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width) {
  // Right and bottom are exclusive, so they step in by one to draw on the last pixels and step
  // back at the end. A 10 by 10 rectangle with width 1 comes back as 1, 1, 9, 9.
  --rect.bottom;
  --rect.right;
  for (; width > 0; --width) {
    SolidLine(dc, rect.left, rect.bottom, rect.left, rect.top, topColor);
    SolidLine(dc, rect.left, rect.top, rect.right, rect.top, topColor);
    SolidLine(dc, rect.right, rect.top, rect.right, rect.bottom, bottomColor);
    SolidLine(dc, rect.right, rect.bottom, rect.left - 1, rect.bottom, bottomColor);
    InflateRect(rect, -1, -1);
  }
  ++rect.bottom;
  ++rect.right;
}

TPanel::TPanel(QWidget* parent, std::string_view className) : TWinControl(parent, className) {
  resize(185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel b) {
  bevelOuter_ = b;
  Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel b) {
  bevelInner_ = b;
  Invalidate();
}

void TPanel::SetBevelWidth(int w) {
  bevelWidth_ = w;
  Invalidate();
}

void TPanel::SetBorderWidth(int w) {
  borderWidth_ = w;
  Invalidate();
}

void TPanel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TPanel::PaintWindow(HDC dc) {
  auto bevel = [&](RECT& r, TPanelBevel b) {
    if (b == bvNone) return;
    TColor top = b == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = b == bvLowered ? clBtnHighlight : clBtnShadow;
    if (b == bvSpace) top = bottom = Color();
    Frame3D(dc, r, ColorToRGB(top), ColorToRGB(bottom), bevelWidth_);
  };
  RECT r = ClientRect();
  bevel(r, bevelOuter_);
  Frame3D(dc, r, ColorToRGB(Color()), ColorToRGB(Color()), borderWidth_);
  bevel(r, bevelInner_);
  FillSolid(dc, r, ColorToRGB(Color()));
  std::string caption = Caption();
  if (caption.empty()) return;
  DcSaver saved(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font().Color()));
  TEXTMETRIC tm;
  GetTextMetrics(dc, tm);
  // DT_VCENTER works only with DT_SINGLELINE, so the line is centred by hand: between 1 and 40 a
  // 13-pixel font gives 14 to 27.
  r.top = (r.bottom + r.top - tm.tmHeight) / 2;
  r.bottom = r.top + tm.tmHeight;
  UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  DrawText(dc, caption, r, DT_EXPANDTABS | DT_VCENTER | align);
}

}  // namespace zenterm
