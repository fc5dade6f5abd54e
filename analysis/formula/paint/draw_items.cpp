/*
 * Loads, aligns and paints the items of draw statements on a device context. A picture goes from
 * StatementPicture, through PlaceItem where it has an anchor, to BlitPicture, while
 * DrawStatementText measures, places and clips its text itself. The statement owns its loaded
 * picture, so callers only borrow the pointer they get.
 */
#include "analysis/formula/paint/draw_items.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {

const IndexPicture* StatementPicture(CZkIndexDraw& draw, const std::string& path) {
  if (path.empty()) return nullptr;
  // The cast gives null for an empty holder or one of another type, and both lead to a fresh load.
  if (auto* kept = dynamic_cast<IndexPicture*>(draw.Gdi.get()); kept && kept->path == path) return kept;
  plat::GdiHandle<plat::HBITMAP> bitmap(plat::LoadBitmapFromFile(path));
  plat::BITMAP info;
  // Leaving before draw.Gdi is touched means a failed load keeps the previous picture held, though
  // null is returned.
  if (!bitmap || !plat::GetObject(bitmap.get(), info)) return nullptr;
  auto picture = std::make_unique<IndexPicture>();
  picture->path = path;
  picture->bitmap = std::move(bitmap);
  picture->width = info.bmWidth;
  picture->height = info.bmHeight;
  // This replaces the picture held so far, so a pointer returned earlier for another path must not
  // be used after this call.
  draw.Gdi = std::move(picture);
  return static_cast<const IndexPicture*>(draw.Gdi.get());
}

void BlitPicture(plat::HDC dc, const IndexPicture& picture, int x, int y, int width, int height, const plat::RECT& clip,
                 bool transparent) {
  if (width <= 0 || height <= 0) return;
  plat::GdiHandle<plat::HDC> source(plat::CreateCompatibleDC(dc));
  if (!source) return;
  // Declared after source, so the selection ends before the memory DC is destroyed.
  Selected<plat::HBITMAP> selected(source.get(), picture.bitmap.get());
  plat::DcSaver saved(dc);
  plat::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  if (transparent) {
    plat::TransparentBlt(dc, x, y, width, height, source.get(), 0, 0, width, height, plat::RGB(255, 0, 255));
  } else {
    plat::BitBlt(dc, x, y, width, height, source.get(), 0, 0, plat::SRCCOPY);
  }
}

plat::POINT PlaceItem(const CZkIndexDraw& draw, int x, int y, int cx, int cy, bool text, const plat::RECT& pane) {
  // The margins apply to texts only. With x 100 and cx 40 a text starts at 103, 58 or 80 for ALIGN
  // 0, 2 or other; a picture at 100, 60 or 80.
  const int near = text ? 3 : 0;
  const int far = text ? 2 : 0;
  plat::POINT at{};
  switch (draw.AlignOf()) {
    case 0:
      at.x = x + near;
      break;
    case 2:
      at.x = x - cx - far;
      break;
    default:
      at.x = x - cx / 2;
      break;
  }
  switch (draw.VAlignOf()) {
    case 0:
      at.y = y + near;
      break;
    case 2:
      at.y = y - cy - far;
      break;
    // With the plot top at 20, the pane bottom at 220 and y 60, the bottom is farther, so an item
    // 20 high starts at (60 + 220) / 2 - 10 = 130. A tie goes to the bottom.
    case 3: {
      // Midway toward whichever of the plot top and the pane bottom lies farther.
      const int plotTop = pane.top + kPaneHeaderHeight;
      const int edge = y - plotTop > pane.bottom - y ? plotTop : pane.bottom;
      at.y = (y + edge) / 2 - cy / 2;
      break;
    }
    default:
      at.y = y - cy / 2;
      break;
  }
  return at;
}

void DrawStatementText(const CZkIndexDraw& draw, plat::HDC dc, const plat::RECT& pane, int x, int y,
                       plat::COLORREF color) {
  const int length = static_cast<int>(strnlen(draw.Text, sizeof draw.Text));
  if (length == 0) return;
  plat::GdiHandle<plat::HFONT> sized;
  if (draw.FontSize) {
    plat::LOGFONT font;
    plat::GetObject(static_cast<plat::HFONT>(plat::GetCurrentObject(dc, plat::OBJ_FONT)), font);
    // A negative height asks GDI for character height rather than cell height. At 96 dpi, size 9
    // gives -(96 * 9 / 72) = -12.
    font.lfHeight = -(plat::GetDeviceCaps(dc, plat::LOGPIXELSY) * draw.FontSize / 72);
    sized.reset(plat::CreateFontIndirect(font));
  }
  plat::DcSaver saved(dc);
  if (sized) plat::SelectObject(dc, sized.get());
  plat::SIZE size{};
  // Measured only after the font is selected, or the alignment would use another font's size.
  plat::GetTextExtentPoint32A(dc, draw.Text, length, size);
  const plat::POINT at = PlaceItem(draw, x, y, size.cx, size.cy, true, pane);
  // Only the clip box is cut to the pane. The text keeps its own origin, so it is cropped at the
  // edge rather than shifted.
  const plat::RECT item{std::max(at.x, pane.left), std::max(at.y, pane.top), std::min(at.x + size.cx, pane.right),
                        std::min(at.y + size.cy, pane.bottom)};
  if (plat::IsRectEmpty(item)) return;
  plat::IntersectClipRect(dc, item.left, item.top, item.right, item.bottom);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, color);
  plat::TextOutA(dc, at.x, at.y, draw.Text, length);
}

void PointMarker(plat::HDC dc, int x, int y, plat::COLORREF color) {
  plat::GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(color));
  // The right and bottom of a RECT are exclusive, so x 10 covers columns 9 to 11.
  plat::FillRect(dc, plat::RECT{x - 1, y - 1, x + 2, y + 2}, brush.get());
}

plat::COLORREF StatementColor(const CZkIndexDraw& draw, const UtilSettings& theme) {
  return draw.Color == 0xFFFFFFFF ? InverseBackground(theme) : draw.Color;
}

}  // namespace zenterm
