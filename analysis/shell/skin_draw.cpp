#include "analysis/shell/skin_draw.h"

namespace zenterm {

plat::SIZE BitmapSize(plat::HBITMAP bitmap) {
  plat::BITMAP info;
  if (!bitmap || !plat::GetObject(bitmap, info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void DrawBitmapAt(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, std::optional<plat::COLORREF> key) {
  if (!bitmap) return;
  const plat::SIZE size = BitmapSize(bitmap);
  plat::HDC mem = plat::CreateCompatibleDC(dc);
  plat::HBITMAP old = plat::SelectObject(mem, bitmap);
  if (key) {
    plat::TransparentBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, size.cx, size.cy, *key);
  } else {
    plat::BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, plat::SRCCOPY);
  }
  plat::SelectObject(mem, old);
  plat::DeleteDC(mem);
}

void DrawHotFrame(plat::HDC dc, const plat::RECT& r, plat::COLORREF fill, plat::COLORREF outline) {
  plat::HBRUSH brush = plat::CreateSolidBrush(fill);
  plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, outline);
  plat::HGDIOBJ oldBrush = plat::SelectObject(dc, brush);
  plat::HGDIOBJ oldPen = plat::SelectObject(dc, pen);
  plat::RoundRect(dc, r.left, r.top, r.right, r.bottom, 5, 5);
  plat::SelectObject(dc, oldPen);
  plat::SelectObject(dc, oldBrush);
  plat::DeleteObject(pen);
  plat::DeleteObject(brush);
}

}  // namespace zenterm
