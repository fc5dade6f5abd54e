#include "analysis/shell/transp_wnd.h"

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
    plat::HBITMAP picture = plat::CreateBitmapFromImage(below);
    plat::HDC source = plat::CreateCompatibleDC(dc);
    plat::HGDIOBJ old = plat::SelectObject(source, static_cast<plat::HGDIOBJ>(picture));
    plat::BitBlt(dc, 0, 0, rect.Width(), rect.Height(), source, 0, 0, plat::SRCCOPY);
    plat::SelectObject(source, old);
    plat::DeleteDC(source);
    plat::DeleteObject(picture);
  }
  plat::ReleaseDC(Handle(), dc);
}

void TTranspWnd::DrawLines(const DragStep& line, int pos) {
  plat::HDC dc = plat::GetDC(Handle());
  plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(255, 255, 255));
  plat::HGDIOBJ old = plat::SelectObject(dc, static_cast<plat::HGDIOBJ>(pen));
  const int mode = plat::SetROP2(dc, plat::R2_XORPEN);
  for (int p = pos - 1; p <= pos + 1; ++p) {
    if (line.vertical) {
      plat::MoveToEx(dc, p, line.spanStart, nullptr);
      plat::LineTo(dc, p, line.spanStart + line.spanLength);
    } else {
      plat::MoveToEx(dc, line.spanStart, p, nullptr);
      plat::LineTo(dc, line.spanStart + line.spanLength, p);
    }
  }
  plat::SetROP2(dc, mode);
  plat::SelectObject(dc, old);
  plat::DeleteObject(pen);
  plat::ReleaseDC(Handle(), dc);
}

plat::LRESULT TTranspWnd::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg == plat::WM_ERASEBKGND) return 1;
  return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
