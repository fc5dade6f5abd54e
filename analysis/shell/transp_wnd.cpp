/*
 * Draws splitter lines on a window laid over a copy of the page. Cover has to come first, as it
 * puts down the picture that the lines invert. DrawLines is then called in pairs with equal
 * arguments, once to show the lines and once to remove them.
 */
#include "analysis/shell/transp_wnd.h"

#include "platform/gdi_handles.h"

namespace zenterm {

TTranspWnd::TTranspWnd(QWidget* owner) : plat::MsgWindow(owner, "TranspWnd") {
  CreateHandle();
  SetClassBackground(nullptr);
  setVisible(false);
}

void TTranspWnd::Cover(const plat::RECT& rect, const QImage& below) {
  plat::SetWindowPos(Handle(), plat::HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(),
                     plat::SWP_SHOWWINDOW | plat::SWP_NOACTIVATE);
  raise();
  plat::HDC dc = plat::GetDC(Handle());
  if (!below.isNull()) {
    plat::GdiHandle picture(plat::CreateBitmapFromImage(below));
    // Declared after picture and so destroyed before it: the DC is gone by the time its selected
    // bitmap is deleted.
    plat::GdiHandle source(plat::CreateCompatibleDC(dc));
    plat::SelectObject(source.get(), picture.get());
    plat::BitBlt(dc, 0, 0, rect.Width(), rect.Height(), source.get(), 0, 0, plat::SRCCOPY);
  }
  plat::ReleaseDC(Handle(), dc);
}

void TTranspWnd::DrawLines(const DragStep& line, int pos) {
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(255, 255, 255)));
  // The DC is this call's own: what is selected goes with it.
  plat::HDC dc = plat::GetDC(Handle());
  plat::SelectObject(dc, pen.get());
  // XOR with white inverts each colour byte: 0x20 becomes 0xDF, and a second pass restores 0x20.
  plat::SetROP2(dc, plat::R2_XORPEN);
  for (int p = pos - 1; p <= pos + 1; ++p) {
    if (line.vertical) {
      plat::MoveToEx(dc, p, line.spanStart, nullptr);
      // LineTo leaves out its end point, so a start of 10 and a length of 100 cover 10 to 109.
      plat::LineTo(dc, p, line.spanStart + line.spanLength);
    } else {
      plat::MoveToEx(dc, line.spanStart, p, nullptr);
      plat::LineTo(dc, line.spanStart + line.spanLength, p);
    }
  }
  plat::ReleaseDC(Handle(), dc);
}

plat::LRESULT TTranspWnd::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  // Reports the background as erased, which keeps the picture from being wiped.
  if (msg == plat::WM_ERASEBKGND) return 1;
  return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
