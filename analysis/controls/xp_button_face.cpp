// The XP push-button faces: exact lines, gradients and corner pixels per state.
#include "analysis/controls/xp_button.h"

#include <algorithm>

namespace zenterm {

using namespace plat;

namespace {

// start - drop * j / n, truncated; a zero divisor leaves the start colour.
int Fade(int start, int drop, int j, int n) { return n == 0 ? start : start - drop * j / n; }

// Each channel fades on its own, and a positive drop darkens it. From 255 with a drop of 15, step
// 0 of 17 gives 255 and step 17 gives 240.
COLORREF FadeRgb(int r, int g, int b, int dr, int dg, int db, int j, int n) {
  return RGB(Fade(r, dr, j, n), Fade(g, dg, j, n), Fade(b, db, j, n));
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) { SolidLine(dc, x1, y1, x2, y2, c); }

// Marks a face that leaves the pixel alone. RGB keeps the high byte zero, so no real colour can
// equal it.
constexpr COLORREF kBlank = CLR_INVALID;

// A corner pixel: x = w - x when fromRight, y = h - y when fromBottom; colours per face.
struct CornerPixel {
  // Distances from the right start at 1 for the last column: with w = 75, a value of 2 from the
  // right means column 73. Rows from the bottom work the same way.
  int x;
  bool fromRight;
  int y;
  bool fromBottom;
  // Indexed by the numeric value of XPFace, so the order here and in that enum must stay the same.
  COLORREF colour[4];   // normal, default, hot, pressed
};

// Used for pixels that have the same colour in all four faces; the value is a plain RGB.
constexpr COLORREF All(int r, int g, int b) { return RGB(r, g, b); }

// Default and Hot leave the innermost corner pixels blank, so the coloured ring from
// DrawXPFaceBody shows through there.
const CornerPixel kCorners[] = {
    {1, false, 2, false, {All(121, 149, 167), All(121, 149, 167), All(121, 149, 167), All(121, 149, 167)}},
    {2, false, 1, false, {All(121, 149, 167), All(121, 149, 167), All(121, 149, 167), All(121, 149, 167)}},
    {2, false, 2, false, {RGB(85, 125, 162), RGB(39, 77, 133), RGB(141, 158, 161), RGB(70, 109, 142)}},
    {3, false, 2, false, {RGB(192, 207, 221), kBlank, kBlank, RGB(157, 168, 172)}},
    {2, false, 3, false, {RGB(191, 206, 220), kBlank, kBlank, RGB(160, 171, 177)}},
    {2, true, 2, false, {All(122, 149, 168), All(122, 149, 168), All(122, 149, 168), All(122, 149, 168)}},
    {3, true, 1, false, {All(102, 135, 159), All(102, 135, 159), All(102, 135, 159), All(102, 135, 159)}},
    {3, true, 2, false, {RGB(85, 125, 162), RGB(39, 77, 133), RGB(141, 158, 161), RGB(73, 112, 146)}},
    {4, true, 2, false, {RGB(213, 223, 232), kBlank, kBlank, RGB(177, 183, 183)}},
    {3, true, 3, false, {RGB(191, 206, 219), kBlank, kBlank, RGB(169, 181, 189)}},
    {2, true, 3, true, {All(106, 139, 162), All(106, 139, 162), All(106, 139, 162), All(106, 139, 162)}},
    {3, true, 3, true, {RGB(72, 110, 144), RGB(39, 77, 133), RGB(131, 132, 111), RGB(79, 119, 155)}},
    {3, true, 2, true, {All(108, 140, 163), All(108, 140, 163), All(108, 140, 163), All(108, 140, 163)}},
    {3, true, 4, true, {RGB(182, 189, 189), kBlank, kBlank, RGB(196, 206, 210)}},
    {4, true, 3, true, {RGB(177, 183, 182), kBlank, kBlank, RGB(202, 211, 218)}},
    {1, false, 3, true, {All(101, 134, 159), All(101, 134, 159), All(101, 134, 159), All(101, 134, 159)}},
    {2, false, 3, true, {RGB(74, 113, 147), RGB(39, 77, 133), RGB(132, 134, 113), RGB(77, 117, 152)}},
    {2, false, 2, true, {All(125, 152, 170), All(125, 152, 170), All(125, 152, 170), All(125, 152, 170)}},
    {2, false, 4, true, {RGB(191, 199, 202), kBlank, kBlank, RGB(188, 197, 199)}},
    {3, false, 3, true, {RGB(163, 174, 180), kBlank, kBlank, RGB(178, 193, 203)}},
};

// The disabled face's corners: A on the outer diagonal, B inside it, C next to the frame.
struct DisabledCorner {
  int x;
  bool fromRight;
  int y;
  bool fromBottom;
  char kind;
};
// These are the same twenty positions as in kCorners, so a pixel moved in one table normally has
// to move in the other.
const DisabledCorner kDisabledCorners[] = {
    {1, false, 2, false, 'A'}, {2, false, 1, false, 'A'}, {2, true, 2, false, 'A'}, {3, true, 1, false, 'A'},
    {2, true, 3, true, 'A'},   {3, true, 2, true, 'A'},   {1, false, 3, true, 'A'}, {2, false, 2, true, 'A'},
    {2, false, 2, false, 'B'}, {3, true, 2, false, 'B'},  {3, true, 3, true, 'B'},  {2, false, 3, true, 'B'},
    {3, false, 2, false, 'C'}, {2, false, 3, false, 'C'}, {4, true, 2, false, 'C'}, {3, true, 3, false, 'C'},
    {4, true, 3, true, 'C'},   {3, true, 4, true, 'C'},   {3, false, 3, true, 'C'}, {2, false, 4, true, 'C'},
};

// The frame lies one pixel inside the edge and stops short of the corners, which the pixel tables
// round off. With w = 75 the top line covers columns 3 to 71, as the end point is excluded.
void Border(HDC dc, int w, int h, COLORREF c) {
  Line(dc, 3, 1, w - 3, 1, c);
  Line(dc, 3, h - 2, w - 3, h - 2, c);
  Line(dc, 1, 3, 1, h - 3, c);
  Line(dc, w - 2, 3, w - 2, h - 3, c);
}

}  // namespace

void FillParentBackground(HDC dc, TWinControl& control) {
  // The brush may belong to this object, so it has to stay alive until FillRect is done.
  ParentBrush brush(control.Handle(), dc);
  FillRect(dc, RECT{0, 0, control.Width(), control.Height()}, brush.get());
}

XPFaceEdges DrawXPFaceBody(HDC dc, int w, int h, XPFace face) {
  // Reads the parent's background, so the area must be filled before this call. A background of
  // (236, 233, 216) gives dark (224, 219, 201) and light (250, 249, 245); the limits keep channels
  // from wrapping round.
  COLORREF p = GetPixel(dc, 0, 0);
  int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
  XPFaceEdges e;
  e.dark = RGB(r > 12 ? r - 12 : 0, g > 14 ? g - 14 : 0, b > 15 ? b - 15 : 0);
  e.light = RGB(std::min(r + 14, 254), std::min(g + 16, 254), std::min(b + 29, 254));
  // Dark lines at the top and left with light ones at the bottom and right make the button look
  // set into its parent.
  Line(dc, 1, 0, w - 2, 0, e.dark);
  Line(dc, 0, 1, 0, h - 2, e.dark);
  Line(dc, 2, h - 1, w - 1, h - 1, e.light);
  Line(dc, w - 1, 2, w - 1, h - 1, e.light);
  Border(dc, w, h, RGB(0, 60, 116));

  switch (face) {
    case XPFace::Normal:
      Line(dc, 4, h - 3, w - 4, h - 3, RGB(214, 208, 197));
      Line(dc, 3, h - 4, w - 3, h - 4, RGB(226, 223, 214));
      Line(dc, 2, h - 5, w - 4, h - 5, RGB(236, 235, 230));
      // At h = 25 the fade fills rows 2 to 19 and meets the line on row h - 5 = 20. The first two
      // rows start further right to follow the rounded corner. At h = 8 one row is left and the
      // divisor is 0, which Fade accepts; below that the loop does not run.
      for (int j = 0; j <= h - 8; ++j)
        Line(dc, j == 0 ? 4 : j == 1 ? 3 : 2, j + 2, w - 4, j + 2, FadeRgb(255, 255, 255, 15, 15, 21, j, h - 8));
      // The row fill ends before column w - 4, and these two columns add a slightly darker edge on
      // the right.
      for (int i = 0; i <= h - 8; ++i) SetPixel(dc, w - 4, i + 3, FadeRgb(254, 254, 253, 21, 23, 29, i, h - 8));
      for (int k = 0; k <= h - 9; ++k) SetPixel(dc, w - 3, k + 4, FadeRgb(246, 244, 242, 19, 18, 26, k, h - 9));
      break;
    case XPFace::Default:
    case XPFace::Hot: {
      // Both states share one geometry and differ only in the colours of the ring around the face.
      bool hot = face == XPFace::Hot;
      Line(dc, 3, 2, w - 3, 2, hot ? RGB(255, 240, 207) : RGB(206, 231, 255));
      Line(dc, 3, h - 3, w - 3, h - 3, hot ? RGB(229, 151, 0) : RGB(105, 130, 238));
      Line(dc, 3, h - 5, w - 3, h - 5, RGB(236, 235, 230));
      for (int j = 0; j <= h - 7; ++j) {
        COLORREF c = hot ? FadeRgb(253, 216, 137, 5, 38, 89, j, h - 7) : FadeRgb(188, 212, 246, 51, 39, 18, j, h - 7);
        int y = j + 3;
        // Only the first and last rows run the full width; those between paint two pixels on each
        // side. The ring comes after the line on row h - 5 because it covers both ends of that
        // line.
        if (j == 0 || j == h - 7) {
          Line(dc, 2, y, w - 2, y, c);
        } else {
          Line(dc, 2, y, 4, y, c);
          Line(dc, w - 4, y, w - 2, y, c);
        }
      }
      for (int i = 0; i <= h - 10; ++i) Line(dc, 4, i + 4, w - 4, i + 4, FadeRgb(252, 252, 251, 12, 12, 17, i, h - 10));
      break;
    }
    case XPFace::Pressed:
      Line(dc, 3, h - 3, w - 3, h - 3, RGB(242, 241, 238));
      Line(dc, 3, h - 4, w - 3, h - 4, RGB(234, 233, 227));
      // Darker rows at the top and lighter ones at the bottom reverse the Normal shading, which
      // makes the face look pushed in.
      Line(dc, 4, 2, w - 4, 2, RGB(209, 204, 193));
      Line(dc, 3, 3, w - 3, 3, RGB(220, 216, 207));
      for (int j = 0; j <= h - 9; ++j) Line(dc, 3, j + 4, w - 3, j + 4, FadeRgb(229, 228, 221, 5, 4, 6, j, h - 9));
      for (int i = 0; i <= h - 9; ++i) SetPixel(dc, 2, i + 4, FadeRgb(218, 216, 207, 4, 4, 6, i, h - 9));
      for (int k = 0; k <= h - 9; ++k) SetPixel(dc, w - 3, k + 4, FadeRgb(230, 230, 225, 4, 4, 7, k, h - 9));
      break;
  }
  return e;
}

void DrawXPFaceCorners(HDC dc, int w, int h, XPFace face, XPFaceEdges edges) {
  auto index = static_cast<std::size_t>(face);
  for (const CornerPixel& c : kCorners) {
    COLORREF colour = c.colour[index];
    if (colour != kBlank) SetPixel(dc, c.fromRight ? w - c.x : c.x, c.fromBottom ? h - c.y : c.y, colour);
  }
  // These two pixels are in no table; their colours come from the parent's background, which is
  // why DrawXPFaceBody returns them.
  SetPixel(dc, 1, 1, edges.dark);
  SetPixel(dc, w - 2, h - 2, edges.light);
}

void DrawXPDisabledBody(HDC dc, int w, int h) {
  // The fill also covers column w - 2 and row h - 2, so the frame has to be drawn after it.
  FillSolid(dc, RECT{2, 2, w - 1, h - 1}, RGB(245, 244, 234));
  Border(dc, w, h, RGB(201, 199, 186));
}

void DrawXPDisabledCorners(HDC dc, int w, int h) {
  for (const DisabledCorner& c : kDisabledCorners) {
    COLORREF colour = c.kind == 'A' ? RGB(216, 213, 199) : c.kind == 'B' ? RGB(216, 214, 202) : RGB(234, 233, 222);
    SetPixel(dc, c.fromRight ? w - c.x : c.x, c.fromBottom ? h - c.y : c.y, colour);
  }
}

void DrawXPState(HDC dc, TWinControl& control, std::optional<XPFace> face, const std::function<void(HDC)>& drawCaption) {
  int w = control.Width(), h = control.Height();
  // The order matters: the face reads its edge colours from this background, and the corners come
  // last so that they cover whatever the caption drew there.
  FillParentBackground(dc, control);
  if (!face) {
    DrawXPDisabledBody(dc, w, h);
    drawCaption(dc);
    DrawXPDisabledCorners(dc, w, h);
    return;
  }
  XPFaceEdges e = DrawXPFaceBody(dc, w, h, *face);
  drawCaption(dc);
  DrawXPFaceCorners(dc, w, h, *face, e);
}

void DrawXPButtonCaption(HDC dc, TWinControl& button, const TDrawEvent& ownerDraw) {
  RECT r{4, 4, button.Width() - 4, button.Height() - 4};
  // A 75 x 25 button gives (4, 4, 71, 21). At 8 pixels or less in either direction no room is
  // left, and the owner's closure is not called either.
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The owner's closure replaces the text completely and has to set the font, colours and
  // background mode it needs.
  if (ownerDraw) {
    ownerDraw(&button, dc, r);
    return;
  }
  const auto font = reinterpret_cast<HFONT>(button.Perform(WM_GETFONT, 0, 0));
  DcSaver saved(dc, font);   // a null font leaves the DC's
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, button.Enabled() ? ColorToRGB(button.Font().Color()) : RGB(161, 161, 146));
  // DT_VCENTER takes effect only together with DT_SINGLELINE; a caption that is too wide ends in
  // an ellipsis.
  DrawText(dc, button.Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

}  // namespace zenterm
