// The classic three-dimensional edges.
#include "platform/winctl.h"

namespace plat {
namespace {

void Strip(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  if (right <= left || bottom <= top) return;
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, RECT{left, top, right, bottom}, b);
  DeleteObject(b);
}

// One ring: the light colour on the top and left, the dark one on the bottom and right, which
// also take the two far corners.
void Ring(HDC dc, RECT& r, UINT flags, COLORREF lightTopLeft, COLORREF darkBottomRight) {
  if (flags & BF_TOP) Strip(dc, r.left, r.top, r.right - 1, r.top + 1, lightTopLeft);
  if (flags & BF_LEFT) Strip(dc, r.left, r.top, r.left + 1, r.bottom - 1, lightTopLeft);
  if (flags & BF_BOTTOM) Strip(dc, r.left, r.bottom - 1, r.right, r.bottom, darkBottomRight);
  if (flags & BF_RIGHT) Strip(dc, r.right - 1, r.top, r.right, r.bottom, darkBottomRight);
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace

bool DrawEdge(HDC dc, RECT& rect, UINT edge, UINT flags) {
  RECT r = rect;
  if (edge & BDR_RAISEDOUTER) Ring(dc, r, flags, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  else if (edge & BDR_SUNKENOUTER) Ring(dc, r, flags, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  if (edge & BDR_RAISEDINNER) Ring(dc, r, flags, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  else if (edge & BDR_SUNKENINNER) Ring(dc, r, flags, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  if (flags & BF_MIDDLE) Strip(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
  if (flags & BF_ADJUST) rect = r;
  return true;
}

}  // namespace plat
