/*
 * Draws a strip of small buttons over a pane and turns clicks into messages for the pane's page.
 * The picture is kept in a memory bitmap that is drawn again when the highlight or the codes
 * change, and painting only copies it to the window. Hit tests divide the x position by the cell
 * width, so drawing and mouse handling must use the same cell size. A click is posted to the page
 * with the pane as its parameter.
 */
#include "analysis/shell/cmd_box.h"

#include <algorithm>
#include <initializer_list>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/window_helpers.h"

namespace zenterm {

namespace {

// 16 pixels of button and a gap of 1. Width in the header has the same 17 written out and must
// follow a change here.
constexpr int kCell = 17;
constexpr int kHeight = 14;

using Line = std::initializer_list<plat::POINT>;

void Polyline(plat::HDC dc, int a, Line points) {
  bool first = true;
  for (const plat::POINT& p : points) {
    if (first) {
      plat::MoveToEx(dc, a + p.x, p.y, nullptr);
      first = false;
    } else {
      // GDI leaves out the end point of a line, so the stroke from 4,3 to 11,10 stops at 10,9.
      plat::LineTo(dc, a + p.x, p.y);
    }
  }
}

void DrawGlyph(plat::HDC dc, std::uint32_t code, int a) {
  switch (code) {
    case kCmdClose:
      // Each diagonal is drawn twice, one pixel apart, to make it thicker.
      for (Line l : {Line{{4, 3}, {11, 10}}, Line{{5, 3}, {12, 10}}, Line{{4, 9}, {11, 2}}, Line{{5, 9}, {12, 2}}}) Polyline(dc, a, l);
      break;
    case kCmdZoom:
      for (Line l : {Line{{3, 2}, {13, 2}}, Line{{3, 3}, {13, 3}}, Line{{3, 4}, {3, 10}, {12, 10}, {12, 3}}}) Polyline(dc, a, l);
      break;
    case kCmdRestore:
      for (Line l : {Line{{6, 2}, {13, 2}}, Line{{6, 3}, {13, 3}}, Line{{6, 4}, {6, 6}}, Line{{12, 4}, {12, 8}},
                     Line{{12, 7}, {8, 7}}, Line{{3, 6}, {10, 6}}, Line{{3, 7}, {10, 7}},
                     Line{{3, 8}, {3, 11}, {9, 11}, {9, 7}}}) {
        Polyline(dc, a, l);
      }
      break;
    case kCmdSplitTopBottom:
      for (Line l : {Line{{4, 6}, {14, 6}}, Line{{4, 7}, {14, 7}}}) Polyline(dc, a, l);
      break;
    case kCmdSplitLeftRight:
      for (Line l : {Line{{8, 2}, {8, 12}}, Line{{9, 2}, {9, 12}}}) Polyline(dc, a, l);
      break;
    case kCmdStepLeft:
      Polyline(dc, a, {{2, 6}, {6, 2}, {6, 4}, {13, 4}, {13, 8}, {6, 8}, {6, 10}, {2, 6}});
      break;
    case kCmdStepRight:
      Polyline(dc, a, {{13, 6}, {9, 2}, {9, 4}, {2, 4}, {2, 8}, {9, 8}, {9, 10}, {13, 6}});
      break;
    default:
      break;
  }
}

}  // namespace

TMVCmdBox::TMVCmdBox(TMultiViewChild* owner, const std::uint32_t* buttonCodes, int buttonCount)
    : plat::MsgWindow(owner, "TMVCmdBox"),
      pane(owner),
      count(std::clamp(buttonCount, 1, 4)),
      lineColour(plat::RGB(127, 191, 255)),
      hotColour(plat::RGB(255, 150, 63)) {
  // The clamp to 1-4 keeps the copy within codes; the caller has to supply at least one code.
  std::copy(buttonCodes, buttonCodes + count, codes);
  plat::HDC screen = plat::GetDC(pane->Handle());
  // Made from a window's DC, since a bitmap compatible with a fresh memory DC would be monochrome.
  bitmap.reset(plat::CreateCompatibleBitmap(screen, Width(), kHeight));
  plat::ReleaseDC(pane->Handle(), screen);
  DrawBitmap();
  CreateHandle();
  plat::RECT client;
  plat::GetClientRect(pane->Handle(), client);
  // With three buttons the strip is 50 wide and starts 54 from the right edge, which leaves 4
  // pixels free.
  MoveTo(client.right - kCell * count - 3, client.top + 3);
}

void TMVCmdBox::MoveTo(int x, int y) {
  // SWP_NOZORDER makes the system ignore HWND_TOP, so the stacking order stays.
  plat::SetWindowPos(Handle(), plat::HWND_TOP, x, y, Width(), kHeight,
                     plat::SWP_SHOWWINDOW | plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
}

void TMVCmdBox::Refresh() {
  DrawBitmap();
  plat::InvalidateRect(Handle(), nullptr, false);
}

plat::UINT TMVCmdBox::MessageOf(std::uint32_t code) {
  switch (code) {
    case kCmdClose: return WM_PANE_CLOSE;
    case kCmdZoom: return WM_PANE_ZOOM;
    case kCmdRestore: return WM_PANE_ZOOM + 1;
    case kCmdSplitTopBottom: return WM_PANE_SPLIT_H;
    case kCmdSplitLeftRight: return WM_PANE_SPLIT_H + 1;
    case kCmdStepLeft: return WM_PANE_PREV;
    case kCmdStepRight: return WM_PANE_PREV + 1;
    default: return plat::WM_NULL;
  }
}

void TMVCmdBox::SwapCode(std::uint32_t from, std::uint32_t to) {
  for (int i = 0; i < count; ++i) {
    if (codes[i] == from) codes[i] = to;
  }
  Refresh();
}

void TMVCmdBox::DrawBitmap() {
  if (!bitmap) return;
  plat::GdiHandle fill(plat::CreateSolidBrush(background));
  plat::GdiHandle linePen(plat::CreatePen(plat::PS_SOLID, 1, lineColour));
  plat::GdiHandle hotPen(plat::CreatePen(plat::PS_SOLID, 1, hotColour));
  plat::GdiHandle lineBrush(plat::CreateSolidBrush(lineColour));
  plat::GdiHandle hotBrush(plat::CreateSolidBrush(hotColour));
  // Declared last so that it is destroyed first, which releases the pens, brushes and bitmap from
  // selection. A bitmap can be selected into only one DC at a time, and WM_PAINT selects it again.
  plat::GdiHandle mem(plat::CreateCompatibleDC(nullptr));
  const plat::HDC dc = mem.get();
  plat::SelectObject(dc, bitmap.get());
  plat::FillRect(dc, plat::RECT{0, 0, Width(), kHeight}, fill.get());
  for (int i = 0; i < count; ++i) {
    const bool isHot = i == hot;
    plat::SelectObject(dc, isHot ? hotPen.get() : linePen.get());
    DrawGlyph(dc, codes[i], kCell * i);
    plat::FrameRect(dc, plat::RECT{kCell * i, 0, kCell * i + 16, kHeight}, isHot ? hotBrush.get() : lineBrush.get());
  }
}

plat::LRESULT TMVCmdBox::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_PAINT:
      return PaintWith(hwnd, [&](plat::HDC dc) {
        plat::GdiHandle source(plat::CreateCompatibleDC(dc));
        plat::SelectObject(source.get(), bitmap.get());
        plat::BitBlt(dc, 0, 0, Width(), kHeight, source.get(), 0, 0, plat::SRCCOPY);
      });
    case plat::WM_MOUSEMOVE: {
      RequestLeaveNotice(hwnd, mouseInside);
      const int now = plat::GET_X_LPARAM(lParam) / kCell;
      if (now != hot) {
        hot = now;
        Refresh();
      }
      break;
    }
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK: {
      const int i = plat::GET_X_LPARAM(lParam) / kCell;
      TMultiViewChild* owner = pane;
      owner->Activate();
      if (i >= 0 && i < count && owner->ownerPage) {
        // Posted, not sent, so the page acts after this handler is done with the strip, even when
        // the command closes the pane.
        plat::PostMessage(owner->ownerPage->Handle(), MessageOf(codes[i]), 0, reinterpret_cast<plat::LPARAM>(owner));
      }
      break;
    }
    case plat::WM_MOUSELEAVE:
      mouseInside = 0;
      // -1 matches no button, so the redraw shows none highlighted.
      hot = -1;
      Refresh();
      break;
    default:
      break;
  }
  return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
