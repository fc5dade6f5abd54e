/*
 * Measures and paints bitmaps and frames on a device context the caller supplies. The GDI objects
 * created here are held by scoped handles.
 */
#include "analysis/shell/skin_draw.h"

#include "platform/gdi_handles.h"

namespace zenterm {

plat::SIZE BitmapSize(plat::HBITMAP bitmap) {
  plat::BITMAP info;
  if (!bitmap || !plat::GetObject(bitmap, info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void DrawBitmapAt(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, std::optional<plat::COLORREF> key) {
  if (!bitmap) return;
  const plat::SIZE size = BitmapSize(bitmap);
  plat::GdiHandle mem(plat::CreateCompatibleDC(dc));
  // The memory context only serves as the source of the copy; the bitmap remains the caller's.
  plat::SelectObject(mem.get(), bitmap);
  if (key) {
    plat::TransparentBlt(dc, x, y, size.cx, size.cy, mem.get(), 0, 0, size.cx, size.cy, *key);
  } else {
    plat::BitBlt(dc, x, y, size.cx, size.cy, mem.get(), 0, 0, plat::SRCCOPY);
  }
}

void DrawHotFrame(plat::HDC dc, const plat::RECT& r, plat::COLORREF fill, plat::COLORREF outline) {
  plat::GdiHandle brush(plat::CreateSolidBrush(fill));
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, outline));
  // Declared last and so destroyed first, while the brush and pen it was given still exist.
  plat::DcSaver saved(dc, brush.get(), pen.get());
  plat::RoundRect(dc, r.left, r.top, r.right, r.bottom, 5, 5);
}

}  // namespace zenterm
