/*
 * Draws into small canvases and compares single pixels, counts of pixels or a golden picture with
 * what Windows GDI would give. The tests go from raster operations and shapes through colours,
 * clipping, blits and bitmaps to fonts and text, and end with the handles themselves. Objects are
 * shared with a device context by selection: a deleted object lives on while it is selected, so
 * most tests select something else before they delete, or rely on that delay on purpose. The
 * handle tests also compare the process-wide object count before and after.
 */
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <cstring>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/fixed_font.h"
#include "platform/gdi_handles.h"

#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace {

using namespace plat;
using plat::testing::Canvas;
using plat::testing::DifferingPixels;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;

// A canvas made without a colour starts out white, and its default pen draws black, so these two
// tell untouched pixels from drawn ones.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A background with every pixel different, so that a stray write anywhere shows.
void Noise(Canvas& c, int w, int h) {
  // 7 and 11 are odd, so x * 7 and y * 11 do not repeat modulo 256 on a canvas this small: x = 37
  // gives 259, which is 3 in a byte and the red of no other column.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(c.dc, x, y, RGB(x * 7, y * 11, (x * y) & 0xFF));
}

// draw uses whatever pen, brush and raster operation the caller has selected, unless the figure
// selects its own. The name is there for the failure messages.
struct Figure {
  const char* name;
  std::function<void(HDC)> draw;
};

TEST(GdiRasterOps, FiguresDrawnTwiceInXorOrNotXorVanish) {
  const std::vector<Figure> figures = {
      {"steep line", [](HDC dc) { MoveToEx(dc, 3, 2, nullptr); LineTo(dc, 11, 37); }},
      {"flat line", [](HDC dc) { MoveToEx(dc, 39, 5, nullptr); LineTo(dc, 1, 13); }},
      {"polyline", [](HDC dc) {
         POINT p[] = {{2, 2}, {30, 8}, {10, 30}, {35, 35}};
         Polyline(dc, p, 4);
       }},
      {"rubber band", [](HDC dc) {
         // Without a brush only the outline is drawn, as when a selection is dragged over a
         // picture.
         SelectObject(dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
         Rectangle(dc, 4, 4, 30, 25);
       }},
      {"filled ellipse", [](HDC dc) { Ellipse(dc, 5, 5, 33, 21); }},
      {"dashed line", [](HDC dc) {
         // This pen replaces the inverting one. XOR with any colour undoes itself when repeated,
         // so the figure must vanish all the same, provided the dashes fall on the same pixels
         // both times.
         HPEN p = CreatePen(PS_DASH, 1, RGB(200, 30, 90));
         HPEN old = SelectObject(dc, p);
         MoveToEx(dc, 0, 20, nullptr);
         LineTo(dc, 40, 22);
         // The old pen goes back first, so that DeleteObject frees a pen that is no longer in use.
         SelectObject(dc, old);
         DeleteObject(p);
       }},
  };
  for (int rop : {R2_XORPEN, R2_NOTXORPEN}) {
    for (const Figure& f : figures) {
      // A fresh canvas for each pair of figure and operation keeps one figure's leftovers, and its
      // selected brush, away from the next.
      Canvas c(40, 40);
      Noise(c, 40, 40);
      QImage before = c.Image();
      // Both operations are their own inverse: (d ^ p) ^ p is d, and so is the complemented form
      // applied twice. A pixel that the second pass misses or colours differently therefore stays
      // visible in the comparison.
      SetROP2(c.dc, rop);
      // The pens that invert: white for XOR, black for NOT-XOR.
      HPEN pen = CreatePen(PS_SOLID, 1, rop == R2_XORPEN ? RGB(255, 255, 255) : RGB(0, 0, 0));
      HPEN old = SelectObject(c.dc, pen);
      f.draw(c.dc);
      // Without this check a figure that draws nothing at all would pass the test for vanishing.
      EXPECT_GT(DifferingPixels(before, c.Image()), 5) << f.name << " did not draw";
      f.draw(c.dc);
      EXPECT_EQ(DifferingPixels(before, c.Image()), 0) << f.name << " left pixels behind, rop " << rop;
      SelectObject(c.dc, old);
      DeleteObject(pen);
    }
  }
}

TEST(GdiRasterOps, XorInvertsAndFocusRectTogglesEveryOtherPixel) {
  Canvas c(20, 20, RGB(10, 20, 30));
  SetROP2(c.dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(c.dc, pen);
  MoveToEx(c.dc, 0, 5, nullptr);
  LineTo(c.dc, 10, 5);
  // White XORed onto (10, 20, 30) gives 255 - 10, 255 - 20 and 255 - 30.
  EXPECT_EQ(c.Pixel(3, 5), RGB(245, 235, 225));

  QImage before = c.Image();
  // The rectangle is 10 by 7 pixels: 2 * 10 + 2 * 5 = 30 on the border, and an 8 by 5 interior
  // that starts at (3, 3).
  RECT r{2, 2, 12, 9};
  DrawFocusRect(c.dc, r);
  QImage after = c.Image();
  int changed = DifferingPixels(before, after);
  // A dotted frame: about half of the 30 border pixels, nothing inside.
  EXPECT_GE(changed, 12);
  EXPECT_LE(changed, 18);
  EXPECT_EQ(DifferingPixels(before.copy(3, 3, 8, 5), after.copy(3, 3, 8, 5)), 0);
  // The focus rectangle is drawn by inversion, so the same call a second time removes it. Callers
  // must therefore repeat it with the same rectangle.
  DrawFocusRect(c.dc, r);
  EXPECT_EQ(DifferingPixels(before, c.Image()), 0);
  InvertRect(c.dc, r);
  EXPECT_EQ(c.Pixel(2, 2), RGB(245, 235, 225));
  DeleteObject(pen);
}

// Each case gives a line with some pixels it must set and some it must leave white. The second
// runs from right to left: from 10 to 2 it sets 10 down to 3, so it is the end that is left out
// and not the right side.
TEST(GdiLines, LineToLeavesOutItsEndPoint) {
  struct Case {
    POINT from, to;
    std::vector<POINT> drawn, notDrawn;
  };
  const std::vector<Case> cases = {
      {{2, 1}, {10, 1}, {{2, 1}, {9, 1}}, {{10, 1}, {1, 1}}},
      {{10, 1}, {2, 1}, {{10, 1}, {3, 1}}, {{2, 1}}},
      {{4, 2}, {4, 12}, {{4, 2}, {4, 11}}, {{4, 12}}},
      {{1, 1}, {8, 8}, {{1, 1}, {7, 7}}, {{8, 8}}},
  };
  for (const Case& k : cases) {
    Canvas c(16, 16);
    MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
    LineTo(c.dc, k.to.x, k.to.y);
    for (POINT p : k.drawn) EXPECT_EQ(c.Pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    for (POINT p : k.notDrawn) EXPECT_EQ(c.Pixel(p.x, p.y), kWhite) << p.x << "," << p.y;
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    // The position moves to the end point although that pixel was not drawn. The next LineTo
    // starts there and fills it, which is how joined lines close without gaps.
    EXPECT_EQ(cur, k.to);
  }
  // Horizontal: exactly the pixels from the start up to the one before the end.
  Canvas c(16, 4);
  MoveToEx(c.dc, 2, 1, nullptr);
  LineTo(c.dc, 10, 1);
  EXPECT_EQ(PixelsNotOf(c.Image(), QRect(2, 1, 8, 1), kBlack), 0);
  // The 8 pixels from x = 2 to x = 9 are the only ones on the canvas that are not white, so
  // nothing was drawn outside the line.
  EXPECT_EQ(PixelsNotOf(c.Image(), QRect(0, 0, 16, 4), kWhite), 8);
}

TEST(GdiShapes, RectangleCoversItsLeftTopButNotItsRightBottom) {
  Canvas c(14, 14);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(c.dc, red);
  Rectangle(c.dc, 0, 0, 10, 10);
  QImage img = c.Image();
  // Frame on 0 and 9, fill from 1 to 8, nothing from 10 on.
  EXPECT_EQ(PixelsNotOf(img, QRect(0, 0, 10, 1), kBlack), 0);
  EXPECT_EQ(PixelsNotOf(img, QRect(0, 9, 10, 1), kBlack), 0);
  EXPECT_EQ(PixelsNotOf(img, QRect(0, 0, 1, 10), kBlack), 0);
  EXPECT_EQ(PixelsNotOf(img, QRect(9, 0, 1, 10), kBlack), 0);
  EXPECT_EQ(PixelsNotOf(img, QRect(1, 1, 8, 8), RGB(255, 0, 0)), 0);
  EXPECT_EQ(PixelsNotOf(img, QRect(10, 0, 4, 14), kWhite), 0);
  EXPECT_EQ(PixelsNotOf(img, QRect(0, 10, 14, 4), kWhite), 0);

  // Without a pen the fill stops one pixel earlier; FillRect covers the rectangle exactly.
  Canvas d(14, 14);
  // With NULL_PEN the rectangle from 0 to 10 has no frame and its fill covers 0 to 8 in both
  // directions, so (9, 9) stays white.
  SelectObject(d.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  SelectObject(d.dc, red);
  Rectangle(d.dc, 0, 0, 10, 10);
  EXPECT_EQ(PixelsNotOf(d.Image(), QRect(0, 0, 9, 9), RGB(255, 0, 0)), 0);
  EXPECT_EQ(d.Pixel(9, 9), kWhite);
  // Right and bottom are left out: x runs from 2 to 4 and y from 2 to 3. The probes at (5, 2) and
  // (2, 4) lie just outside and keep the red beneath.
  RECT r{2, 2, 5, 4};
  FillRect(d.dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(PixelsNotOf(d.Image(), QRect(2, 2, 3, 2), kBlack), 0);
  EXPECT_EQ(d.Pixel(5, 2), RGB(255, 0, 0));
  EXPECT_EQ(d.Pixel(2, 4), RGB(255, 0, 0));
  DeleteObject(red);
}

TEST(GdiShapes, RoundShapesFillTheirBoxToTheLastPixelBeforeRightAndBottom) {
  const std::vector<std::pair<const char*, std::function<void(HDC)>>> shapes = {
      {"ellipse", [](HDC dc) { Ellipse(dc, 2, 4, 20, 14); }},
      {"round rectangle", [](HDC dc) { RoundRect(dc, 2, 4, 20, 14, 6, 6); }},
  };
  for (const auto& [name, draw] : shapes) {
    Canvas c(24, 24);
    SelectObject(c.dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    draw(c.dc);
    QImage img = c.Image();
    // Starts as a null rectangle, and uniting it with one pixel after another grows it to the
    // bounding box of what was drawn.
    QRect ink;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        if (PixelOf(img, x, y) != kWhite) ink |= QRect(x, y, 1, 1);
    // QRect built from two points includes both of them, so a box with right 20 and bottom 14 has
    // its last ink at 19 and 13.
    EXPECT_EQ(ink, QRect(QPoint(2, 4), QPoint(19, 13))) << name;
  }
}

TEST(GdiShapes, MatchGoldenPicture) {
  Canvas c(120, 60);
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
  LOGBRUSH lb;
  lb.lbColor = RGB(128, 0, 0);
  DWORD dotStyle = PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT;
  HPEN dotted = ExtCreatePen(dotStyle, 1, lb);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 255));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  SelectObject(c.dc, blue);
  SelectObject(c.dc, yellow);
  RoundRect(c.dc, 2, 2, 40, 28, 10, 10);
  // The angles run counterclockwise around the centre (59, 17): from (74, 17) on the right to (59,
  // 2) at the top, which is the upper right quarter. The arc after it goes from the left point to
  // the right one and so forms the lower half.
  Pie(c.dc, 44, 2, 74, 32, 74, 17, 59, 2);
  Arc(c.dc, 78, 2, 108, 32, 78, 17, 108, 17);
  SelectObject(c.dc, hatch);
  // Transparent mode leaves the gaps between the hatch lines and between the dots unpainted; in
  // opaque mode they would be filled with the background colour.
  SetBkMode(c.dc, TRANSPARENT);
  POINT tri[] = {{4, 56}, {30, 34}, {56, 56}};
  Polygon(c.dc, tri, 3);
  SelectObject(c.dc, dotted);
  MoveToEx(c.dc, 60, 40, nullptr);
  LineTo(c.dc, 118, 40);
  SelectObject(c.dc, wide);
  MoveToEx(c.dc, 60, 50, nullptr);
  LineTo(c.dc, 110, 56);
  // Selecting stock objects lets go of the last created pen and brush, so the loop at the end
  // deletes objects that no canvas is using.
  SelectObject(c.dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  SelectObject(c.dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(plat::testing::MatchesGolden(c.Image(), std::string(ZEN_TEST_DATA_DIR) + "/gdi_shapes.png"));
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{blue, wide, dotted, hatch, yellow}) DeleteObject(o);
}

TEST(GdiColours, SystemColoursResolveAndPixelsKeepTheirChannels) {
  // The top bit marks the low byte as a system colour index, here 15 for COLOR_BTNFACE. In the
  // next line the high byte 0x02 is only a flag and is dropped, leaving 0x123456.
  EXPECT_EQ(ColorToRGB(0x8000000F), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(0x02123456), 0x123456u);
  Canvas c(4, 4);
  SetPixel(c.dc, 1, 1, RGB(1, 2, 3));
  // COLORREF keeps red in its lowest byte and QRgb keeps blue there. Three different channel
  // values make a swap show up.
  QRgb raw = c.Image().pixel(1, 1);
  EXPECT_EQ(qRed(raw), 1);
  EXPECT_EQ(qGreen(raw), 2);
  EXPECT_EQ(qBlue(raw), 3);
  HBRUSH sys = CreateSolidBrush(0x80000000 | COLOR_HIGHLIGHT);
  RECT r{0, 0, 4, 4};
  FillRect(c.dc, r, sys);
  EXPECT_EQ(c.Pixel(3, 3), GetSysColor(COLOR_HIGHLIGHT));
  // Valid columns are 0 to 3, so x = 4 is the first one outside the bitmap.
  EXPECT_EQ(c.Pixel(4, 0), CLR_INVALID);
  DeleteObject(sys);
}

TEST(GdiClip, ClipRegionsLimitDrawingAndSaveDcRestoresThem) {
  Canvas c(20, 20);
  HRGN left = CreateRectRgn(0, 0, 10, 20);
  EXPECT_EQ(SelectClipRgn(c.dc, left), SIMPLEREGION);
  // Saved with the left half as the clip and before the corner is excluded, so restoring brings
  // back the plain half.
  int saved = SaveDC(c.dc);
  ExcludeClipRect(c.dc, 0, 0, 5, 5);
  RECT box;
  // Taking the 5 by 5 corner out leaves an L shape, which is no longer a simple rectangle, but its
  // bounding box is still the whole left half.
  EXPECT_EQ(GetClipBox(c.dc, box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 10, 20}));
  RECT all{0, 0, 20, 20};
  FillRect(c.dc, all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Pixel(2, 2), CLR_INVALID);   // outside the clip
  RestoreDC(c.dc, saved);
  // A null region removes the clip altogether. GetPixel gives CLR_INVALID outside a clip, as the
  // check above shows.
  SelectClipRgn(c.dc, nullptr);
  QImage img = c.Image();
  EXPECT_EQ(PixelOf(img, 2, 2), kWhite);
  EXPECT_EQ(PixelOf(img, 7, 2), kBlack);
  EXPECT_EQ(PixelOf(img, 2, 7), kBlack);
  EXPECT_EQ(PixelsNotOf(img, QRect(10, 0, 10, 20), kWhite), 0);
  // The viewport origin moves drawing; clip rectangles follow the logical coordinates.
  SetViewportOrgEx(c.dc, 10, 0, nullptr);
  // With the origin at (10, 0) the logical square from 0 to 2 covers device columns 10 and 11 and
  // rows 0 and 1. The 20 by 20 fill is cut down to those four pixels.
  IntersectClipRect(c.dc, 0, 0, 2, 2);
  FillRect(c.dc, all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(PixelsNotOf(c.Image(), QRect(10, 0, 2, 2), RGB(128, 128, 128)), 0);
  EXPECT_EQ(PixelsNotOf(c.Image(), QRect(12, 0, 8, 20), kWhite), 0);
  DeleteObject(left);
}

TEST(GdiObjects, DeletingASelectedObjectWaitsForItsRelease) {
  Canvas c(8, 8);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN old = SelectObject(c.dc, red);
  // Succeeds at once although the pen is selected; the pen is only marked, and it is freed when
  // the device context lets go of it.
  EXPECT_TRUE(DeleteObject(red));
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 4, 0);   // still usable while selected
  EXPECT_EQ(c.Pixel(1, 0), RGB(255, 0, 0));
  SelectObject(c.dc, old);
  EXPECT_EQ(GetObjectType(red), 0u);   // gone once deselected
  // Reports success but has no effect, so code that deletes whatever it selected may do so with
  // stock objects too. The black line that follows shows the pen still works.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));   // stock objects stay
  MoveToEx(c.dc, 0, 2, nullptr);
  LineTo(c.dc, 4, 2);
  EXPECT_EQ(c.Pixel(1, 2), kBlack);
}

TEST(GdiBlits, CopyXorStretchKeyAndBlend) {
  Canvas src(8, 8, RGB(0, 0, 255));
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 255, 0));

  Canvas d(20, 20);
  EXPECT_TRUE(BitBlt(d.dc, 2, 3, 8, 8, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(d.Pixel(2, 3), RGB(255, 0, 0));
  // The 8 by 8 copy placed at (2, 3) ends at (2 + 7, 3 + 7) = (9, 10), so x = 10 is still white.
  EXPECT_EQ(d.Pixel(9, 10), RGB(0, 0, 255));
  EXPECT_EQ(d.Pixel(10, 10), kWhite);

  QImage before = d.Image();
  // SRCINVERT XORs the source onto the target, so the second identical blit cancels the first.
  BitBlt(d.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCINVERT);
  BitBlt(d.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(DifferingPixels(before, d.Image()), 0);

  // A blit onto its own surface reads the source as it was.
  BitBlt(d.dc, 3, 3, 8, 8, d.dc, 2, 3, SRCCOPY);
  EXPECT_EQ(d.Pixel(3, 3), RGB(255, 0, 0));

  Canvas s(20, 20);
  // Each source pixel grows to 2 by 2: columns 0 and 1 are red, 2 and 3 green.
  StretchBlt(s.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(s.Pixel(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(s.Pixel(2, 0), RGB(0, 255, 0));
  // A negative width extends to the left of x = 10, over columns 9 and 8. The first source pixel
  // lands on 9 and the second on 8, which reverses their order.
  StretchBlt(s.dc, 10, 10, -2, 1, src.dc, 0, 0, 2, 1, SRCCOPY);   // mirrored
  EXPECT_EQ(s.Pixel(8, 10), RGB(0, 255, 0));
  EXPECT_EQ(s.Pixel(9, 10), RGB(255, 0, 0));

  Canvas t(20, 20);
  // Blue is the key colour and is left out, so only the red and the green pixel of the first row
  // arrive.
  TransparentBlt(t.dc, 0, 0, 8, 8, src.dc, 0, 0, 8, 8, RGB(0, 0, 255));
  EXPECT_EQ(t.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(t.Pixel(5, 5), kWhite);

  Canvas a(4, 4, RGB(0, 0, 0));
  Canvas white(4, 4, RGB(255, 255, 255));
  BLENDFUNCTION bf;
  bf.SourceConstantAlpha = 72;
  AlphaBlend(a.dc, 0, 0, 4, 4, white.dc, 0, 0, 4, 4, bf);
  // White at a constant alpha of 72 over black gives 255 * 72 / 255 = 72 in each channel; the
  // tolerance allows for rounding.
  EXPECT_NEAR(GetRValue(a.Pixel(1, 1)), 72, 2);
}

TEST(GdiBitmaps, DibSectionPixelsAreTopDownAndSharedWithDrawing) {
  BITMAPINFOHEADER bih;
  bih.biWidth = 5;
  bih.biHeight = 3;
  bih.biBitCount = 24;
  // Starts out as a pointer that is not null, so that the check shows the refused call clearing
  // it.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, bih, DIB_RGB_COLORS, &bits), nullptr);   // bottom-up refused
  EXPECT_EQ(bits, nullptr);

  // A negative height means that row 0 comes first in memory, the one layout CreateDIBSection
  // accepts in this test.
  bih.biHeight = -3;
  HBITMAP dib = CreateDIBSection(nullptr, bih, DIB_RGB_COLORS, &bits);
  ASSERT_NE(dib, nullptr);
  BITMAP bm;
  ASSERT_TRUE(GetObject(dib, bm));
  EXPECT_EQ(bm.bmWidthBytes, 16);   // 15 bytes padded to 4
  EXPECT_EQ(bm.bmBits, bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  // The pixel (x, y) starts at byte y * 16 + x * 3, in the order blue, green, red: (2, 1) is at 22
  // and (4, 2) at 44.
  auto* p = static_cast<unsigned char*>(bits);
  // Row 1, column 2 written directly as blue, green, red.
  p[16 + 6] = 30;
  p[16 + 7] = 20;
  p[16 + 8] = 10;
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(10, 20, 30));
  SetPixel(dc, 4, 2, RGB(1, 2, 3));
  RECT r{0, 0, 1, 1};
  FillRect(dc, r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Drawing may be batched, so it has to be flushed before the memory is read directly. The other
  // direction, bytes written and then read by GetPixel, is checked above without a flush.
  GdiFlush();
  // Byte 44 is the blue of pixel (4, 2) and byte 46 its red.
  EXPECT_EQ(p[32 + 12], 3);
  EXPECT_EQ(p[32 + 14], 1);
  EXPECT_EQ(p[0], 255);

  // GetDIBits hands out rows bottom-up for a positive height, as bitmap files hold them.
  BITMAPINFOHEADER out;
  out.biWidth = 5;
  out.biHeight = 3;
  out.biBitCount = 24;
  // Three rows of 16 bytes, the same padding to 4 bytes as in the section itself.
  std::vector<unsigned char> rows(48);
  EXPECT_EQ(GetDIBits(dc, dib, 0, 3, rows.data(), out, DIB_RGB_COLORS), 3);
  EXPECT_EQ(out.biSizeImage, 48u);
  EXPECT_EQ(rows[12], 3);        // picture row 2 is the first row
  EXPECT_EQ(rows[32 + 0], 255);  // picture row 0 is the last
  // Takes the bitmap out of the context before both are deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(GdiBitmaps, LoadsBitmapFiles) {
  plat::testing::TempDir dir;
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(qRgb(9, 8, 7));
  ASSERT_TRUE(img.save(QString::fromStdString(dir / "a.bmp"), "BMP"));
  HBITMAP b = LoadBitmapFromFile(dir / "a.bmp");
  ASSERT_NE(b, nullptr);
  BITMAP bm;
  GetObject(b, bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  // (2, 1) is the last pixel of the 3 by 2 picture.
  EXPECT_EQ(PixelOf(BitmapImage(b), 2, 1), RGB(9, 8, 7));
  DeleteObject(b);
  EXPECT_EQ(LoadBitmapFromFile(dir / "missing.bmp"), nullptr);
}

// Whatever the name says, the content decides: a bitmap or PNG under the other's name or none.
TEST(GdiBitmaps, LoadsEachKindOfFileByItsContent) {
  plat::testing::TempDir dir;
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(qRgb(30, 60, 90));
  // With a format the picture is saved through Qt under the given name; without one the raw bytes
  // are written, and those must be refused.
  const struct {
    const char* name;
    const char* format;   // null: the bytes below
    const char* bytes;
    bool loads;
  } cases[] = {
      {"b.bmp", "BMP", nullptr, true},      {"p.png", "PNG", nullptr, true},
      {"p-as.bmp", "PNG", nullptr, true},   {"b-as.png", "BMP", nullptr, true},
      {"b.dat", "BMP", nullptr, true},      {"cut.bmp", nullptr, "BM\x10\0\0", false},
      {"empty.bmp", nullptr, "", false},    {"text.bmp", nullptr, "not a picture", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    if (c.format) {
      ASSERT_TRUE(img.save(QString::fromStdString(path), c.format)) << c.name;
    } else {
      // bytes is a plain C string, so it ends at the first zero: cut.bmp holds 'B', 'M' and 0x10
      // and nothing after them.
      ASSERT_TRUE(plat::WriteFileAtomic(path, c.bytes)) << c.name;
    }
    HBITMAP b = LoadBitmapFromFile(path);
    EXPECT_EQ(b != nullptr, c.loads) << c.name;
    if (!b) continue;
    EXPECT_EQ(PixelOf(BitmapImage(b), 3, 2), RGB(30, 60, 90)) << c.name;
    DeleteObject(b);
  }
}

// Owns the fonts that a test makes. They are deleted in the fixture's destructor, after the
// canvases local to the test body are gone, so a font must not be deleted by the test as well.
class GdiText : public ::testing::Test {
 protected:
  HFONT Make(const char* face, int height, int weight = FW_NORMAL) {
    HFONT f = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    fonts_.push_back(f);
    return f;
  }
  ~GdiText() override {
    for (HFONT f : fonts_) DeleteObject(f);
  }
  std::vector<HFONT> fonts_;
};

// Views make the same few fonts again for every paint: a description met before is not mapped
// and measured again, and a font made alike measures as the first, after that one is gone too.
TEST_F(GdiText, AFontMadeAgainIsNotMeasuredAgain) {
  Canvas c(400, 60);
  HFONT first = CreateFont(-29, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  SelectObject(c.dc, first);
  SIZE before;
  ASSERT_TRUE(GetTextExtentPoint32(c.dc, "IF2703 3852.6", before));
  TEXTMETRIC tmBefore;
  ASSERT_TRUE(GetTextMetrics(c.dc, tmBefore));
  // Takes the font out of the canvas first. Otherwise the deletion would wait, and the font made
  // next would not follow a font that is truly gone.
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(first);

  // Counts the measurements of the whole process, so only the difference from this point on means
  // anything.
  const std::uint64_t measured = testhooks::FontsMeasured();
  HFONT again = Make("Tahoma", -29, FW_BOLD);
  EXPECT_EQ(testhooks::FontsMeasured(), measured);
  SelectObject(c.dc, again);
  SIZE after;
  ASSERT_TRUE(GetTextExtentPoint32(c.dc, "IF2703 3852.6", after));
  TEXTMETRIC tmAfter;
  ASSERT_TRUE(GetTextMetrics(c.dc, tmAfter));
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(tmAfter.tmHeight, tmBefore.tmHeight);
  EXPECT_EQ(tmAfter.tmAveCharWidth, tmBefore.tmAveCharWidth);
  // Any other description is a font of its own.
  HFONT other = Make("Tahoma", -29);
  EXPECT_EQ(testhooks::FontsMeasured(), measured + 1);
  SelectObject(c.dc, other);
  SIZE regular;
  ASSERT_TRUE(GetTextExtentPoint32(c.dc, "IF2703 3852.6", regular));
  // Bold text runs wider than regular text of the same size, so the second font cannot have been
  // given the first one's measurements.
  EXPECT_LT(regular.cx, after.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

// Whatever families the machine has: columns of text line up in the fixed-pitch font and in the
// fixed faces the programs name.
TEST_F(GdiText, FixedPitchFontsResolveFixedPitchWhateverIsInstalled) {
  QFont fixed = FixedPitchFont(9);
  EXPECT_TRUE(QFontInfo(fixed).fixedPitch()) << fixed.family().toStdString();
  EXPECT_EQ(fixed.pointSize(), 9);
  QFontMetrics m(fixed);
  // Equal widths for the narrowest and the widest letters are what keeps columns aligned;
  // reporting a fixed pitch is not enough.
  EXPECT_EQ(m.horizontalAdvance("iiii1111"), m.horizontalAdvance("MMMMWWWW"));
  for (const char* face : {"Courier New", "Fixedsys"}) {
    SCOPED_TRACE(face);
    Canvas c(120, 40);
    SelectObject(c.dc, Make(face, -13));
    SIZE narrow, wide;
    GetTextExtentPoint32(c.dc, "iiii1111", narrow);
    GetTextExtentPoint32(c.dc, "MMMMWWWW", wide);
    EXPECT_EQ(narrow.cx, wide.cx);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  }
}

TEST_F(GdiText, ChineseFacesUseACjkFamilyWithTheOriginalMetrics) {
  Canvas c(120, 40);
  HFONT song = Make("宋体", -12);
  // Asks for the family really used in place of the requested face, which need not be installed.
  EXPECT_NE(FontFamilyOf(song).find("CJK"), std::string::npos) << FontFamilyOf(song);
  SelectObject(c.dc, song);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.dc, tm));
  EXPECT_EQ(tm.tmHeight, 12);
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  SIZE ascii, chinese;
  GetTextExtentPoint32(c.dc, "ab", ascii);
  GetTextExtentPoint32(c.dc, "中文", chinese);
  // A Latin letter takes half a cell and a Chinese one a full cell: 2 * 6 = 12 and 2 * 12 = 24
  // pixels.
  EXPECT_EQ(ascii.cx, 12);
  EXPECT_EQ(chinese.cx, 24);
  EXPECT_EQ(chinese.cy, 12);

  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 2, 2, "中文");
  // Counts the ink on the whole canvas. The cell alone must give the same number below, which
  // proves that nothing spills outside it.
  int ink = PixelsNotOf(c.Image(), QRect(0, 0, 120, 40), kWhite);
  EXPECT_GT(ink, 20);
  // All of it inside the character cell.
  EXPECT_EQ(PixelsNotOf(c.Image(), QRect(2, 2, 24, 12), kWhite), ink);

  // The GBK entry point draws the same.
  Canvas g(120, 40);
  SelectObject(g.dc, song);
  SetBkMode(g.dc, TRANSPARENT);
  std::string gbk = Utf8ToGbk("中文");
  // The length -1 means the text runs to its terminating NUL.
  TextOutA(g.dc, 2, 2, gbk.c_str(), -1);
  EXPECT_EQ(DifferingPixels(c.Image(), g.Image()), 0);
  // Puts stock fonts back so that the fixture deletes a font neither canvas still holds.
  SelectObject(c.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  SelectObject(g.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

TEST_F(GdiText, OpaqueTextFillsItsCellAndAlignmentMovesIt) {
  Canvas c(100, 30);
  SelectObject(c.dc, Make("Arial", -13));
  SetBkColor(c.dc, RGB(0, 0, 255));
  SIZE ext;
  GetTextExtentPoint32(c.dc, "88:88", ext);
  // TA_RIGHT makes x the right edge of the text. Drawn at 90, the cell covers the columns from 90
  // - cx to 89, and the probes test the pixel on each side of both edges.
  SetTextAlign(c.dc, TA_RIGHT | TA_TOP);
  TextOut(c.dc, 90, 5, "88:88");
  // The background covers exactly the cell left of x = 90.
  EXPECT_EQ(c.Pixel(90 - ext.cx, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.Pixel(89, 5 + ext.cy - 1), RGB(0, 0, 255));
  EXPECT_EQ(c.Pixel(90, 5), kWhite);
  EXPECT_EQ(c.Pixel(90 - ext.cx - 1, 5), kWhite);
  SelectObject(c.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

TEST_F(GdiText, DrawTextFitsEllipsisWrapsCentresAndMeasures) {
  Canvas c(200, 80);
  SelectObject(c.dc, Make("宋体", -12));
  SetBkMode(c.dc, TRANSPARENT);
  // End ellipsis keeps even unclipped text inside the rectangle.
  RECT r{10, 10, 70, 30};
  DrawText(c.dc, "这是一段很长很长的说明文字 long text", r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  QImage img = c.Image();
  int ink = PixelsNotOf(img, QRect(0, 0, 200, 80), kWhite);
  EXPECT_GT(ink, 0);
  // The same count inside the 60 by 20 rectangle as on the whole canvas means no ink lies outside,
  // although DT_NOCLIP would allow it.
  EXPECT_EQ(PixelsNotOf(img, QRect(10, 10, 60, 20), kWhite), ink);
  EXPECT_GT(PixelsNotOf(img, QRect(52, 10, 18, 20), kWhite), 0);   // the dots reach the right

  // Calculation mode measures without drawing; '&' marks a mnemonic and takes no room.
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT writes the needed size back into the rectangle, which may start out empty, and the
  // return value is the text height.
  int h = DrawText(c.dc, "&File", calc, DT_CALCRECT | DT_SINGLELINE);
  SIZE ext;
  GetTextExtentPoint32(c.dc, "File", ext);
  EXPECT_EQ(calc.right, ext.cx);
  EXPECT_EQ(calc.bottom, 12);
  EXPECT_EQ(h, 12);

  // Word break: three lines of 12 pixels in a narrow box.
  RECT wrap{0, 0, 40, 0};
  // With 6 pixels to a letter, "aaa bbb" needs 7 * 6 = 42 and does not fit into 40, so each word
  // takes its own line: 3 * 12 = 36.
  EXPECT_EQ(DrawText(c.dc, "aaa bbb ccc", wrap, DT_CALCRECT | DT_WORDBREAK), 36);
  EXPECT_LE(wrap.right, 40);

  // Centred on one line: the ink is symmetric around the middle of the box.
  Canvas m(60, 20);
  SelectObject(m.dc, Make("宋体", -12));
  RECT box{0, 0, 60, 20};
  // The canvas is in opaque mode here, so a black background makes the otherwise invisible text
  // cell measurable.
  SetBkColor(m.dc, RGB(0, 0, 0));
  // The 12 by 12 cell in a 60 by 20 box starts at ((60 - 12) / 2, (20 - 12) / 2) = (24, 4). The
  // return value runs from the top of the box to the bottom of the text, hence 4 + 12.
  int top = DrawText(m.dc, "ab", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(top, 4 + 12);
  EXPECT_EQ(m.Pixel(24, 4), kBlack);   // background cell of "ab": x 24..35, y 4..15
  EXPECT_EQ(m.Pixel(35, 15), kBlack);
  EXPECT_EQ(m.Pixel(23, 4), kWhite);
  EXPECT_EQ(m.Pixel(36, 15), kWhite);
  SelectObject(c.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  SelectObject(m.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// ---- Handles ----

// One handle of each kind, all of them refused by the canvas.
struct BadHandles {
  // Names the flavour in the failure messages.
  const char* what;
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HBITMAP bitmap;
  HRGN region;
  HDC dc;
  HGDIOBJ regionRefused;   // SelectObject's answer: a handle made up says nothing of its kind
};

// Deletes the object and hands its stale value back, so that a table entry can be made and killed
// in one expression.
template <typename H>
H Deleted(H object) {
  EXPECT_TRUE(DeleteObject(object));
  return object;
}

// A live handle's slot with a generation it has not reached.
template <typename H>
H NextGeneration(H live) {
  // The generation sits above the low 32 bits, so adding 1 << 32 keeps the slot and changes only
  // the generation.
  return reinterpret_cast<H>(reinterpret_cast<std::uintptr_t>(live) + (std::uintptr_t{1} << 32));
}

TEST(GdiHandles, EveryEntryPointRefusesDeletedAndUnknownHandles) {
  Canvas c(20, 20);
  // These owners stay alive through the test. They supply the slots for the "never made" handles
  // and the valid partner arguments in calls where just one handle is bad.
  GdiHandle pen(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  GdiHandle brush(CreateSolidBrush(RGB(255, 0, 0)));
  GdiHandle font(CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
  GdiHandle bitmap(CreateCompatibleBitmap(c.dc, 4, 4));
  GdiHandle region(CreateRectRgn(0, 0, 5, 5));
  GdiHandle memory(CreateCompatibleDC(nullptr));
  // A bitmap deleted while selected goes with the DC it was selected into.
  HDC bitmapsDc = CreateCompatibleDC(nullptr);
  HBITMAP selected = CreateCompatibleBitmap(c.dc, 4, 4);
  SelectObject(bitmapsDc, selected);
  // The deletion waits because the bitmap is still selected. DeleteDC lets go of it, so both
  // handles are dead from then on.
  DeleteObject(selected);
  DeleteDC(bitmapsDc);

  const std::vector<BadHandles> flavours = {
      {"deleted", Deleted(CreatePen(PS_SOLID, 1, 0)), Deleted(CreateSolidBrush(0)),
       Deleted(CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial")), selected,
       Deleted(CreateRectRgn(0, 0, 5, 5)), bitmapsDc, HGDI_ERROR},
      {"never made", NextGeneration(pen.get()), NextGeneration(brush.get()), NextGeneration(font.get()),
       NextGeneration(bitmap.get()), NextGeneration(region.get()), NextGeneration(memory.get()), HGDI_ERROR},
      {"made up", reinterpret_cast<HPEN>(std::uintptr_t{0x1230}), reinterpret_cast<HBRUSH>(std::uintptr_t{8}),
       reinterpret_cast<HFONT>(std::uintptr_t{0x7FFF}), reinterpret_cast<HBITMAP>(std::uintptr_t{1}),
       reinterpret_cast<HRGN>(~std::uintptr_t{1}), reinterpret_cast<HDC>(std::uintptr_t{0x40}), nullptr},
  };
  // What is selected now and the object count are noted after all handles exist, so that any
  // change found at the end comes from the refused calls.
  HGDIOBJ oldPen = GetCurrentObject(c.dc, OBJ_PEN);
  HGDIOBJ oldBrush = GetCurrentObject(c.dc, OBJ_BRUSH);
  HGDIOBJ oldFont = GetCurrentObject(c.dc, OBJ_FONT);
  HGDIOBJ oldBitmap = GetCurrentObject(c.dc, OBJ_BITMAP);
  const DWORD live = GdiObjectCount();
  RECT all{0, 0, 20, 20};
  for (const BadHandles& b : flavours) {
    struct Call {
      const char* name;
      bool refused;
    };
    SIZE size;
    LOGFONT lf;
    BITMAP bm;
    BITMAPINFOHEADER bih;
    RECT box;
    // The calls run while this list is built, in the order written, and each entry holds whether
    // the call was refused. The checks come only afterwards, so a call that wrongly succeeds can
    // affect the entries after it.
    const std::vector<Call> calls = {
        {"SelectObject pen", SelectObject(c.dc, b.pen) == nullptr},
        {"SelectObject brush", SelectObject(c.dc, b.brush) == nullptr},
        {"SelectObject font", SelectObject(c.dc, b.font) == nullptr},
        {"SelectObject bitmap", SelectObject(c.dc, b.bitmap) == nullptr},
        {"SelectObject object", SelectObject(c.dc, static_cast<HGDIOBJ>(b.pen)) == nullptr},
        {"SelectObject region", SelectObject(c.dc, static_cast<HGDIOBJ>(b.region)) == b.regionRefused},
        {"SelectObject into a dead DC", SelectObject(b.dc, pen.get()) == nullptr},
        {"DeleteObject pen", !DeleteObject(b.pen)},
        {"DeleteObject brush", !DeleteObject(b.brush)},
        {"DeleteObject font", !DeleteObject(b.font)},
        {"DeleteObject bitmap", !DeleteObject(b.bitmap)},
        {"DeleteObject region", !DeleteObject(b.region)},
        {"DeleteDC", !DeleteDC(b.dc)},
        {"GetObjectType", GetObjectType(b.pen) == 0 && GetObjectType(b.region) == 0 && GetObjectType(b.dc) == 0},
        {"FillRect", FillRect(c.dc, all, b.brush) == 0},
        {"FrameRect", FrameRect(c.dc, all, b.brush) == 0},
        {"FillRgn brush", !FillRgn(c.dc, region.get(), b.brush)},
        {"FillRgn region", !FillRgn(c.dc, b.region, brush.get())},
        {"CreatePatternBrush", CreatePatternBrush(b.bitmap) == nullptr},
        {"GetObject font", !GetObject(b.font, lf)},
        {"FontFamilyOf", FontFamilyOf(b.font).empty()},
        {"GetObject bitmap", !GetObject(b.bitmap, bm)},
        {"BitmapImage", BitmapImage(b.bitmap).isNull()},
        {"GetDIBits", GetDIBits(c.dc, b.bitmap, 0, 1, nullptr, bih, DIB_RGB_COLORS) == 0},
        {"BitBlt from", !BitBlt(c.dc, 0, 0, 4, 4, b.dc, 0, 0, SRCCOPY)},
        {"StretchBlt from", !StretchBlt(c.dc, 0, 0, 4, 4, b.dc, 0, 0, 2, 2, SRCCOPY)},
        {"BitBlt onto", !BitBlt(b.dc, 0, 0, 4, 4, c.dc, 0, 0, SRCCOPY)},
        {"CreateCompatibleDC", CreateCompatibleDC(b.dc) == nullptr},
        {"CreateCompatibleBitmap", CreateCompatibleBitmap(b.dc, 4, 4) == nullptr},
        {"TextOut", !TextOut(b.dc, 0, 0, "x")},
        {"DrawText", DrawText(b.dc, "x", all, DT_SINGLELINE) == 0},
        {"GetTextExtentPoint32", !GetTextExtentPoint32(b.dc, "x", size)},
        {"LineTo", !LineTo(b.dc, 5, 5)},
        {"Rectangle", !Rectangle(b.dc, 0, 0, 5, 5)},
        {"SetPixel", SetPixel(b.dc, 1, 1, 0) == CLR_INVALID},
        {"GetPixel", GetPixel(b.dc, 1, 1) == CLR_INVALID},
        {"SetTextColor", SetTextColor(b.dc, 0) == CLR_INVALID},
        {"SaveDC", SaveDC(b.dc) == 0},
        {"RestoreDC", !RestoreDC(b.dc, -1)},
        {"GetCurrentObject", GetCurrentObject(b.dc, OBJ_PEN) == nullptr},
        {"CombineRgn", CombineRgn(region.get(), b.region, region.get(), RGN_OR) == RGN_ERROR &&
                           CombineRgn(b.region, region.get(), region.get(), RGN_OR) == RGN_ERROR},
        {"OffsetRgn", OffsetRgn(b.region, 1, 1) == RGN_ERROR},
        {"SetRectRgn", !SetRectRgn(b.region, 0, 0, 1, 1)},
        {"PtInRegion", !PtInRegion(b.region, 1, 1)},
        {"GetRgnBox", GetRgnBox(b.region, box) == RGN_ERROR},
        {"SelectClipRgn", SelectClipRgn(c.dc, b.region) == RGN_ERROR},
        {"GetClipBox", GetClipBox(b.dc, box) == RGN_ERROR},
    };
    for (const Call& call : calls) EXPECT_TRUE(call.refused) << b.what << ": " << call.name;
  }
  // Nothing was drawn, selected, made or freed by any of it.
  EXPECT_EQ(PixelsNotOf(c.Image(), QRect(0, 0, 20, 20), kWhite), 0);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), oldPen);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), oldBrush);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), oldFont);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), oldBitmap);
  EXPECT_EQ(GdiObjectCount(), live);
  // region was passed as the target of a refused CombineRgn, yet it must still hold its original 5
  // by 5 square.
  EXPECT_TRUE(PtInRegion(region.get(), 1, 1));
  // A typed entry point takes only its own kind.
  EXPECT_EQ(SelectObject(c.dc, static_cast<HPEN>(static_cast<HGDIOBJ>(brush.get()))), nullptr);
  EXPECT_EQ(FillRect(c.dc, all, static_cast<HBRUSH>(static_cast<HGDIOBJ>(pen.get()))), 0);
  EXPECT_EQ(SelectClipRgn(c.dc, static_cast<HRGN>(static_cast<HGDIOBJ>(font.get()))), RGN_ERROR);
}

// Makes and deletes five objects in each of 300 rounds and expects 1500 different handle values. A
// stale handle can therefore not come to mean a newer object.
TEST(GdiHandles, ANewObjectNeverGetsTheHandleOfADeletedOne) {
  std::set<std::uintptr_t> seen;
  std::vector<HGDIOBJ> gone;
  for (int i = 0; i < 300; ++i) {
    const std::vector<HGDIOBJ> made = {CreatePen(PS_SOLID, 1, 0), CreateSolidBrush(0), CreateRectRgn(0, 0, 1, 1),
                                       CreateCompatibleBitmap(nullptr, 1, 1)};
    for (HGDIOBJ o : made) {
      // insert reports false in second when the value was seen before.
      EXPECT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(o)).second) << "round " << i;
      EXPECT_NE(GetObjectType(o), 0u);
      DeleteObject(o);
      gone.push_back(o);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(dc)).second) << "round " << i;
    DeleteDC(dc);
  }
  // Checked again after all rounds, when later objects have had the chance to take over the old
  // slots.
  for (HGDIOBJ o : gone) EXPECT_EQ(GetObjectType(o), 0u);
}

TEST(GdiHandles, TheOwnerDeletesExactlyOnceWhereverItMoves) {
  // The count covers the whole process, stock objects and leftovers included, so the test compares
  // against this start value.
  const DWORD base = GdiObjectCount();
  HPEN pen = nullptr;
  {
    // Declared outside the inner block so that it outlives first and second. The pen has to
    // survive their destructors and go only with this one.
    GdiHandle<HPEN> last;
    {
      GdiHandle first(CreatePen(PS_SOLID, 1, 0));
      pen = first.get();
      GdiHandle second(std::move(first));
      // Moving empties the source each time, so at the end of the block only last still owns the
      // pen.
      last = std::move(second);
      EXPECT_FALSE(first);
      EXPECT_FALSE(second);
    }
    // The moved-from owners went without touching the pen.
    EXPECT_EQ(last.get(), pen);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GdiObjectCount(), base + 1);
  }
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(GdiObjectCount(), base);

  // reset deletes the old object; release hands the handle over undeleted.
  GdiHandle brush(CreateSolidBrush(RGB(1, 2, 3)));
  HBRUSH first = brush.get();
  // The new brush exists before the old one is deleted, so the two handles cannot be the same.
  brush.reset(CreateSolidBrush(RGB(4, 5, 6)));
  EXPECT_EQ(GetObjectType(first), 0u);
  // Deleting the old handle without comparing first would destroy the very object that is being
  // kept.
  brush.reset(brush.get());   // the same handle again stays
  EXPECT_EQ(GetObjectType(brush.get()), static_cast<DWORD>(OBJ_BRUSH));
  // After release the owner is empty and the caller has to delete the brush; the count at the end
  // would show a leak.
  HBRUSH kept = brush.release();
  EXPECT_FALSE(brush);
  EXPECT_TRUE(DeleteObject(kept));
  EXPECT_EQ(GdiObjectCount(), base);

  // A memory DC goes with its default bitmap.
  {
    GdiHandle dc(CreateCompatibleDC(nullptr));
    EXPECT_EQ(GetObjectType(dc.get()), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_GT(GdiObjectCount(), base);
  }
  EXPECT_EQ(GdiObjectCount(), base);
}

// What a saver puts back, as the getters see it.
struct DcState {
  HGDIOBJ pen, brush, font, bitmap;
  COLORREF text, back;
  int mode, rop;
  POINT origin;
  RECT clip;
  // Compares member by member, so a single check covers all that now() reads.
  friend bool operator==(const DcState&, const DcState&) = default;
};

TEST(GdiHandles, TheSaverPutsSelectionAndStateBack) {
  Canvas c(20, 20);
  // Reads the state through the public getters, so a comparison covers the selected objects,
  // colours, modes, origin and clip together.
  auto now = [&] {
    DcState s{GetCurrentObject(c.dc, OBJ_PEN), GetCurrentObject(c.dc, OBJ_BRUSH), GetCurrentObject(c.dc, OBJ_FONT),
            GetCurrentObject(c.dc, OBJ_BITMAP), GetTextColor(c.dc), GetBkColor(c.dc), GetBkMode(c.dc),
            GetROP2(c.dc), {}, {}};
    GetViewportOrgEx(c.dc, &s.origin);
    GetClipBox(c.dc, s.clip);
    return s;
  };
  const DcState before = now();
  const DWORD base = GdiObjectCount();
  // Gives the context new values for all the fields now() reads. The check at its end only asks
  // that something differs, so that a later match with before cannot come from changes that did
  // nothing.
  auto change = [&](HPEN pen, HBRUSH brush, HFONT font, HBITMAP bitmap) {
    SelectObject(c.dc, pen);
    SelectObject(c.dc, brush);
    SelectObject(c.dc, font);
    SelectObject(c.dc, bitmap);
    SetTextColor(c.dc, RGB(1, 2, 3));
    SetBkColor(c.dc, RGB(4, 5, 6));
    SetBkMode(c.dc, TRANSPARENT);
    SetROP2(c.dc, R2_XORPEN);
    SetViewportOrgEx(c.dc, 3, 4, nullptr);
    IntersectClipRect(c.dc, 0, 0, 5, 5);
    EXPECT_NE(now(), before);
  };
  {
    // Owners made before the saver: their objects are free to go once it has put the DC back.
    GdiHandle pen(CreatePen(PS_DOT, 1, 0));
    GdiHandle brush(CreateHatchBrush(HS_CROSS, 0));
    GdiHandle font(CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
    GdiHandle bitmap(CreateCompatibleBitmap(c.dc, 8, 8));
    // Declared last and therefore destroyed first: it puts the old objects back, and the four
    // owners then delete objects that are no longer selected. The constructor also selects the
    // objects it is given.
    DcSaver saved(c.dc, pen.get(), brush.get(), font.get(), bitmap.get());
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen.get());
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), bitmap.get());
    change(pen.get(), brush.get(), font.get(), bitmap.get());
    {
      // Saves the state as already changed. Its end must bring back the outer block's pen and text
      // colour and not the canvas's original ones.
      DcSaver inner(c.dc);
      SelectObject(c.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
      SetTextColor(c.dc, RGB(9, 9, 9));
    }
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen.get());
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
  }
  EXPECT_EQ(now(), before);
  EXPECT_EQ(GdiObjectCount(), base);
  {
    // Owners made after it delete while their objects are selected: those wait for the saver.
    DcSaver saved(c.dc);
    // These owners are destroyed before saved, while their objects are still selected. Each
    // deletion waits until the saver selects the old objects again, and the count is back at base
    // only then.
    GdiHandle pen(CreatePen(PS_DOT, 1, 0));
    GdiHandle bitmap(CreateCompatibleBitmap(c.dc, 8, 8));
    GdiHandle brush(CreateSolidBrush(0));
    GdiHandle font(CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
    change(pen.get(), brush.get(), font.get(), bitmap.get());
  }
  EXPECT_EQ(now(), before);
  EXPECT_EQ(GdiObjectCount(), base);
  // Drawing still works through what came back.
  RECT r{0, 0, 2, 2};
  // FillRect answers 1 on success, so this shows that the restored context still accepts drawing
  // and the pixel check shows that its clip is open again.
  EXPECT_EQ(FillRect(c.dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(c.Pixel(1, 1), kBlack);
}

}  // namespace
