/*
 * Dresses a list view in a flat frame and paints a header control by hand. The list's WndProc
 * offers scrolling to the owner's callbacks first, then runs the inherited procedure, and only
 * afterwards paints the frame or reports a double click. The header is a window of its own, so its
 * painting goes through TXPFlatHeaderProc, which hands WM_PAINT and WM_ERASEBKGND to two static
 * routines and so needs no list view object.
 */
#include "analysis/controls/xp_list_view.h"

#include "analysis/controls/xp_edits.h"

namespace zenterm {

using namespace plat;

namespace {
constexpr int kWindowsMajorVersion = 5;   // the pack takes the look of XP (5.1)
}

TXPListView::TXPListView(QWidget* parent) : TListView(parent, "TXPListView") { CreateParams(); }

void TXPListView::CreateParams() {
  ApplyXPFrameStyle(Handle());
  LayoutNative();
}

LRESULT TXPListView::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_VSCROLL && OnVScroll) || (msg == WM_HSCROLL && OnHScroll)) {
    bool handled = false;
    (msg == WM_VSCROLL ? OnVScroll : OnHScroll)(LOWORD(wParam), HIWORD(wParam), static_cast<HWND>(lParam), handled);
    if (handled) return 0;
  }
  // The inherited procedure may run code that deletes this control. Once alive is null no member
  // may be touched, so the result is returned at once.
  QPointer<QWidget> alive(this);
  LRESULT r = TListView::WndProc(hwnd, msg, wParam, lParam);
  if (!alive) return r;
  if (msg == WM_NCPAINT) {
    if (!FExtendedStylesSet) {
      // Set before the Perform calls, so a WM_NCPAINT arriving while they run does not enter this
      // block again.
      FExtendedStylesSet = true;
      auto ex = static_cast<DWORD>(Perform(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
      ex |= LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
      if (kWindowsMajorVersion < 6) ex |= LVS_EX_FLATSB;
      Perform(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex));
    }
    DrawXPFrame(hwnd);
  }
  if (msg == WM_LBUTTONDBLCLK && OnLButtonDblClk) {
    OnLButtonDblClk(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    return 0;
  }
  return r;
}

void TXPListView::OnHeaderEraseBkgnd(HWND h, HDC d) {
  RECT r;
  GetClientRect(h, r);
  FillSolid(d, r, RGB(255, 255, 255));
  SolidLine(d, 0, r.bottom - 1, r.right, r.bottom - 1, kXPFrameColor);
}

void TXPListView::OnHeaderPaint(HWND h, HDC d) {
  auto n = static_cast<int>(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
  // HDM_GETITEMCOUNT answers -1 on failure, so this covers an error as well as an empty header.
  if (n <= 0) return;
  GdiHandle pen(CreatePen(PS_SOLID, 1, kXPFrameColor));
  const auto font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  DcSaver saved(d, pen.get(), font);   // a null font leaves the DC's
  SetBkMode(d, TRANSPARENT);
  SetTextColor(d, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < n; ++i) {
    char text[260] = {};
    HDITEM item;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessage(h, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    RECT r{};
    SendMessage(h, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    r.left += 6;
    r.right -= 6;
    int justify = item.fmt & HDF_JUSTIFYMASK;
    UINT align = justify == HDF_CENTER ? DT_CENTER : justify == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
    DrawText(d, text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
    // Adding 6 undoes the text inset: an item from x = 0 to 100 has its title in 6 to 94 and its
    // separator at x = 100.
    MoveToEx(d, r.right + 6, r.top - 1, nullptr);
    LineTo(d, r.right + 6, r.bottom);
  }
}

TXPFlatHeaderProc::TXPFlatHeaderProc(HWND header) : header_(header), previous_(SetWindowProc(header, this)) {}

TXPFlatHeaderProc::~TXPFlatHeaderProc() {
  // The header may have been destroyed first, and then there is no window left to give the
  // procedure back to.
  if (previous_ && IsWindow(header_)) SetWindowProc(header_, previous_);
}

LRESULT TXPFlatHeaderProc::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      return PaintMessage(hwnd, [hwnd](HDC dc) { TXPListView::OnHeaderPaint(hwnd, dc); });
    case WM_ERASEBKGND:
      if (wParam) TXPListView::OnHeaderEraseBkgnd(hwnd, reinterpret_cast<HDC>(wParam));
      return 1;
    default:
      return previous_ ? previous_->WndProc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace zenterm
