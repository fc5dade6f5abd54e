// What a list box shows of its rows: the colour inside a row, away from its text, as the list
// paints it, and a colour value as the pictures hold it.
#pragma once

#include <QImage>

#include "analysis/controls/std_lists.h"
#include "platform/gdi.h"

namespace zenterm::testing {

inline QRgb PictureRgb(plat::COLORREF c) {
  c = plat::ColorToRGB(c);
  return qRgb(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)) & 0xFFFFFF;
}

inline QRgb ListRowColour(TListBox& list, int row) {
  const QImage image = list.grab().toImage();
  const plat::RECT r = list.ItemRect(row);
  return image.pixel(r.right - 3, (r.top + r.bottom) / 2) & 0xFFFFFF;
}

}  // namespace zenterm::testing
