/*
 * Paints the captions of order, price and strip buttons straight onto a GDI device context, and
 * maps the open/close choice to its colours. The text routines take a DcSaver before they change
 * background mode, colour or font, so those changes last only for their scope. Key numbers and
 * prices share one font maker, while the other text uses the font already selected, except on the
 * strip, which makes its own. The chevron is set pixel by pixel and selects nothing.
 */
#include "analysis/trading/trade_panel_captions.h"

#include <algorithm>

#include "analysis/controls/win_control.h"
#include "platform/gdi_handles.h"

namespace zenterm {

using namespace plat;

namespace {

// The "system" face the key numbers and prices are drawn in.
GdiHandle<HFONT> SystemFont(bool underline) {
  return GdiHandle<HFONT>(CreateFont(16, 0, 0, 0, FW_NORMAL, 0, underline ? 1 : 0, 0, DEFAULT_CHARSET, 0, 0,
                                     DEFAULT_QUALITY, 0, "System"));
}

// Measures whatever font is selected at the moment of the call, so the caption's own font must be
// current.
int TextHeight(HDC dc) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, tm);
  return tm.tmHeight;
}

// The key drawn underlined at 3 pixels from the left, vertically centred.
void DrawKey(HDC dc, const RECT& r, std::string_view key) {
  // Declared before the saver on purpose: destructors run in reverse, so the old font is selected
  // again before this one is released.
  GdiHandle font = SystemFont(true);
  DcSaver saved(dc, font.get());
  RECT k{r.left + 3, r.top, r.right, r.bottom};
  DrawText(dc, key, k, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

void DrawOrderKeyCaption(HDC dc, const RECT& r, int key, std::string_view caption, TColor colour, bool keyboardOp) {
  DcSaver saved(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  if (keyboardOp) DrawKey(dc, r, std::to_string(key));
  // DrawKey has already put the button's font back, so this is the caption's height. A 24 pixel
  // button with 12 pixel text starts 6 pixels down.
  const int top = r.top + (r.bottom - r.top - TextHeight(dc)) / 2;
  TextOut(dc, r.left + (keyboardOp ? 12 : 6), top, caption);
}

void DrawHintKeyCaption(HDC dc, const RECT& r, std::string_view hint, std::string_view caption, TColor colour,
                        bool keyboardOp) {
  DcSaver saved(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  if (keyboardOp && hint.size() > 1) DrawKey(dc, r, hint.substr(1));
  // One pixel below the centre.
  RECT c{r.left + (keyboardOp ? 12 : 0), r.top + 1, r.right, r.bottom + 1};
  // With keyboard ordering the 12 pixels at the left stay reserved even when the hint was too
  // short to yield a key.
  DrawText(dc, caption, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawPriceCaption(HDC dc, const RECT& r, std::string_view hint, std::string_view caption, TColor colour) {
  DcSaver saved(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // Multiplying before dividing keeps the integer result exact. For a height of 42 the price gets
  // 15 pixels, the rule lies at 17 and the caption starts at 22.
  RECT upper{r.left, r.top, r.right, r.top + (r.bottom - r.top) * 5 / 14};
  if (!hint.empty() && hint.front() == '^') hint.remove_prefix(1);
  {
    // The inner scope ends the "System" font before the caption below is drawn in the button's
    // own.
    GdiHandle font = SystemFont(false);
    DcSaver inner(dc, font.get());
    RECT price = upper;
    DrawText(dc, hint, price, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
  SolidLine(dc, r.left + 2, upper.bottom + 2, r.right - 2, upper.bottom + 2, kPriceRule);
  RECT below{r.left, upper.bottom + 7, r.right, r.bottom};
  DrawText(dc, caption, below, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

const StripCaption& StripCaptionOf(int tag) {
  static const StripCaption kCaptions[6] = {
      {"买开仓", kOrderRed, kOrderRed},   {"卖开仓", kOrderGreen, kOrderRed},   {"买平今", kOrderRed, kOrderBlue},
      {"卖平今", kOrderGreen, kOrderBlue}, {"买平仓", kOrderRed, kOrderGreen}, {"卖平仓", kOrderGreen, kOrderGreen},
  };
  // Tags below 0 take the first entry and tags above 5 the last, so the index stays inside the
  // table.
  return kCaptions[std::clamp(tag, 0, 5)];
}

void DrawStripCaption(HDC dc, const RECT& r, int tag) {
  const StripCaption& s = StripCaptionOf(tag);
  const std::string_view caption = s.caption;
  // Three characters of three bytes each.
  const std::string_view first = caption.substr(0, 3), rest = caption.substr(3);
  GdiHandle font(CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "宋体"));
  DcSaver saved(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  SIZE one{};
  GetTextExtentPoint32(dc, first, one);
  // One character's width stands for all three, as full-width characters in this font are equally
  // wide. At 14 pixels each in a 60 pixel button, the text starts 9 pixels in.
  const int x = r.left + (r.right - r.left - 3 * one.cx) / 2;
  const int y = r.top + (r.bottom - r.top - one.cy) / 2;
  SetTextColor(dc, s.first);
  TextOut(dc, x, y, first);
  SetTextColor(dc, s.rest);
  TextOut(dc, x + one.cx, y, rest);
}

void DrawCollapseChevron(HDC dc, const RECT& r, bool collapsed) {
  // From the tip outwards; each column one pixel longer up and down, eight at most.
  static const TColor kColumns[5] = {RGB(192, 192, 192), RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192),
                                     RGB(216, 216, 216)};
  const int cx = r.left + (r.right - r.left - 5) / 2;
  const int cy = r.top + (r.bottom - r.top) / 2;
  for (int column = 0; column < 5; ++column) {
    const int half = std::min(column + 1, 4);
    // The columns run left to right from the tip, or mirrored when collapsed, which puts the tip
    // at cx + 4. Their heights are 2, 4, 6, 8 and 8 pixels.
    const int x = collapsed ? cx + 4 - column : cx + column;
    for (int y = cy - half; y < cy + half; ++y) SetPixel(dc, x, y, kColumns[column]);
  }
}

TColor SimplePanelColour(int offsetChoice) {
  switch (offsetChoice) {
    case 1: return RGB(223, 236, 252);
    case 2: return RGB(236, 233, 216);
    default: return clWhite;
  }
}

TColor OffsetChoiceColour(int offsetChoice) {
  switch (offsetChoice) {
    case 1: return RGB(0, 0, 255);
    case 2: return RGB(210, 0, 210);
    default: return clBlack;
  }
}

}  // namespace zenterm
