/*
 * Paints a tab strip with its page frame and routes the messages of two tab controls so that they
 * draw themselves. PaintXPTabs takes what it needs from the control at the moment of painting,
 * including the pointer position for the hot look, and keeps no state between calls. It draws from
 * back to front: strip, page with shadow, unselected tabs, then the selected one over them. Both
 * WndProc methods answer WM_PAINT and WM_ERASEBKGND themselves and pass on the rest.
 */
#include "analysis/controls/xp_tabs.h"

#include <QPalette>

namespace zenterm {

using namespace plat;

namespace {

constexpr COLORREF kT1 = RGB(145, 155, 156);          // grey
constexpr COLORREF kT2 = RGB(145, 167, 180);          // blue-grey
constexpr COLORREF kT3 = RGB(230, 139, 44);           // dark orange
constexpr COLORREF kLightOrange = RGB(255, 199, 60);
constexpr COLORREF kCornerGrey = RGB(227, 233, 236);
constexpr COLORREF kCornerOrange = RGB(249, 185, 56);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The parent's colour, resolved.
COLORREF ParentColour(const QWidget& w) {
  // The cast gives null both for a missing parent and for one that is not a TWinControl; the next
  // line tells the two apart and falls back to a fixed colour when there is no parent.
  if (auto* p = dynamic_cast<const TWinControl*>(w.parentWidget())) return ColorToRGB(p->Color());
  QColor c = w.parentWidget() ? w.parentWidget()->palette().color(QPalette::Window) : QColor(236, 233, 216);
  return RGB(c.red(), c.green(), c.blue());
}

// Needs at least one point. LineTo leaves out the final point, so a chain ends one pixel short of
// it, which is why callers pass ends such as h or R - 2.
void Line(HDC dc, std::initializer_list<POINT> points, COLORREF c) {
  GdiHandle pen(CreatePen(PS_SOLID, 1, c));
  DcSaver saved(dc, pen.get());
  auto it = points.begin();
  MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != points.end(); ++it) LineTo(dc, it->x, it->y);
}

void Pixels(HDC dc, std::initializer_list<POINT> points, COLORREF c) {
  for (POINT p : points) SetPixel(dc, p.x, p.y, c);
}

}  // namespace

TColor Mix(TColor a, TColor b, int k, int n) {
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    // Each channel goes from its lower value to its higher one, so swapping a and b changes
    // nothing and a larger k gives a lighter result. For 145 and 236 at 17 of 20 that is 145 + 17
    // * 91 / 20 = 222.
    int lo = std::min(x, y), hi = std::max(x, y);
    out |= static_cast<TColor>(lo + k * (hi - lo) / n) << shift;
  }
  return out;
}

void PaintXPTabs(HDC dc, TCustomTabControl& tabs) {
  RECT c = tabs.ClientRect();
  int w = c.right, h = c.bottom;
  COLORREF bg = ParentColour(tabs);
  // With no tabs there is no TabRect(0) to take the strip's height from, so the whole area becomes
  // background.
  if (tabs.TabCount() == 0) {
    FillSolid(dc, c, bg);
    return;
  }
  int y0 = tabs.TabRect(0).bottom;
  FillSolid(dc, RECT{0, 0, w, y0}, bg);
  FrameSolid(dc, RECT{0, y0, w - 2, h - 2}, kT1);
  // The frame leaves two pixels free at the right and bottom for a shadow that fades outward. On a
  // parent with red 236 the outer line gets 222 and the inner one 205, against 145 in the frame.
  Line(dc, {{w - 1, y0}, {w - 1, h}}, Mix(bg, kT1, 17, 20));
  Line(dc, {{0, h - 1}, {w, h - 1}}, Mix(bg, kT1, 17, 20));
  Line(dc, {{w - 2, y0}, {w - 2, h - 1}}, Mix(bg, kT1, 2, 3));
  Line(dc, {{0, h - 2}, {w - 1, h - 2}}, Mix(bg, kT1, 2, 3));
  FillSolid(dc, RECT{1, y0 + 1, w - 3, h - 3}, kWhite);

  const auto font = reinterpret_cast<HFONT>(tabs.Perform(WM_GETFONT, 0, 0));
  DcSaver saved(dc, font);   // a null font leaves the DC's
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, tabs.Enabled() ? ColorToRGB(tabs.Font().Color()) : RGB(161, 161, 146));
  // The hot look is decided now, from where the pointer is.
  POINT mouse;
  GetCursorPos(mouse);
  ScreenToClient(tabs.Handle(), mouse);
  mouse.x -= tabs.NcInset();
  mouse.y -= tabs.NcInset();

  for (int i = 0; i < tabs.TabCount(); ++i) {
    // The selected tab is left for last because it reaches two pixels further left and one higher,
    // and has to cover its neighbours there.
    if (i == tabs.TabIndex()) continue;
    RECT r = tabs.TabRect(i);
    int L = r.left, T = r.top, R = r.right, B = r.bottom;
    bool hot = PtInRect(r, mouse);
    FillSolid(dc, RECT{L + 1, T + 2, R - 2, B}, kWhite);
    Line(dc, {{L, B - 1}, {L, T + 1}}, kT2);
    Line(dc, {{L, T + 1}, {R - 2, T + 1}}, hot ? kT3 : kT2);
    Line(dc, {{R - 2, T + 1}, {R - 2, B}}, kT2);
    if (hot) {
      Line(dc, {{L + 2, T + 3}, {R - 3, T + 3}}, kLightOrange);
      Line(dc, {{L + 3, T + 2}, {R - 4, T + 2}}, kLightOrange);
    }
    COLORREF edge = hot ? kT3 : kT2;
    COLORREF c1 = Mix(bg, edge, 2, 3), c2 = Mix(bg, edge, 1, 3), c3 = hot ? kCornerOrange : kCornerGrey;
    // Rounds the two top corners by overwriting the ends of the lines just drawn, so it must come
    // after them. Each set lies one diagonal further from the corner; on a light parent c1 stays
    // nearer the background and c2 nearer the edge colour.
    Pixels(dc, {{L, T + 1}, {R - 2, T + 1}}, bg);
    Pixels(dc, {{L + 1, T + 1}, {L, T + 2}, {R - 3, T + 1}, {R - 2, T + 2}}, c1);
    Pixels(dc, {{L + 2, T + 1}, {L + 1, T + 2}, {L, T + 3}, {R - 4, T + 1}, {R - 3, T + 2}, {R - 2, T + 3}}, c2);
    Pixels(dc, {{L + 2, T + 2}, {L + 1, T + 3}, {R - 4, T + 2}, {R - 3, T + 3}}, c3);
    TextOut(dc, L + 5, T + 4, tabs.TabText(i));
  }

  if (tabs.TabIndex() >= 0) {
    RECT r = tabs.TabRect(tabs.TabIndex());
    int aL = r.left - 2, aT = r.top - 1, aR = r.right, aB = r.bottom;
    // The extra row at aB is where the page frame's top line runs, so the selected tab opens into
    // the page. The other tabs stop short of that row and keep the line.
    FillSolid(dc, RECT{aL + 1, aT + 3, aR, aB + 1}, kWhite);
    Line(dc, {{aL, aB - 1}, {aL, aT + 2}}, kT1);
    Line(dc, {{aR, aT + 3}, {aR, aB}}, kT1);
    Line(dc, {{aL + 2, aT + 2}, {aR - 1, aT + 2}}, kLightOrange);
    Line(dc, {{aL + 3, aT + 1}, {aR - 2, aT + 1}}, kLightOrange);
    Line(dc, {{aL + 3, aT}, {aR - 2, aT}}, kT3);
    Pixels(dc, {{aL, aT}, {aR, aT}}, bg);
    Pixels(dc, {{aL + 1, aT}, {aL, aT + 1}, {aR - 1, aT}, {aR, aT + 1}}, Mix(bg, kT3, 2, 3));
    Pixels(dc, {{aL + 2, aT}, {aL + 1, aT + 1}, {aL, aT + 2}, {aR - 2, aT}, {aR - 1, aT + 1}, {aR, aT + 2}}, Mix(bg, kT3, 1, 3));
    Pixels(dc, {{aL + 2, aT + 1}, {aL + 1, aT + 2}, {aR - 2, aT + 1}, {aR - 1, aT + 2}}, kCornerOrange);
    // Relative to the tab's own rectangle this is 3 across and 2 down, against 5 and 4 for an
    // unselected tab, so the label shifts up and left when its tab is selected.
    TextOut(dc, aL + 5, aT + 3, tabs.TabText(tabs.TabIndex()));
  }
}

// ---- TXPPageControl ----

TXPPageControl::TXPPageControl(QWidget* parent) : TPageControl(parent, "TXPPageControl") { SetColor(clWhite); }

LRESULT TXPPageControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) return PaintMessage(hwnd, [this](HDC dc) {
      PrepareClientDC(dc);
      OnPaint(dc);
    });
  if (msg == WM_ERASEBKGND) return 1;
  return TPageControl::WndProc(hwnd, msg, wParam, lParam);
}

// ---- TXPTabControl ----

TXPTabControl::TXPTabControl(QWidget* parent) : TTabControl(parent, "TXPTabControl") { SetColor(clWhite); }

LRESULT TXPTabControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN && TabCount() > 0) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (int i = 0; i < TabCount(); ++i)
      if (PtInRect(TabRect(i), p)) {
        // Holds the index plus one, so the first tab gives 1. It is set before the inherited
        // procedure handles the press, and a press beside the tabs leaves it as it was.
        FTabClicking = i + 1;
        break;
      }
  }
  if (msg == WM_PAINT) return PaintMessage(hwnd, [this](HDC dc) {
      PrepareClientDC(dc);
      OnPaint(dc);
    });
  if (msg == WM_ERASEBKGND) return 1;
  return TTabControl::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
