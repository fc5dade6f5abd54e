/*
 * Keeps a hint as GBK text, measures it line by line and paints it in a child window of the
 * resulting size. Show runs SetText before it places the window, because Paint relies on the text
 * and line height that SetText leaves behind. Measuring and painting use the same font and split
 * at the same line breaks, so a change to one has to be made in the other.
 */
#include "analysis/shell/tooltip.h"

#include <algorithm>

#include "analysis/shell/window_helpers.h"
#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::size_t kTextBytes = 1023;
// Added once to the width and once to the height. A text of 60 by 12 gets a window of 65 by 17;
// drawn from 3, it leaves 2 free at the right and bottom.
constexpr int kMargin = 5;
constexpr int kTextOrigin = 3;
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

EToolTip::EToolTip(plat::HWND parent)
    : font(plat::CreateFont(-12, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, plat::FF_SWISS,
                            "宋体")) {
  // Created without WS_VISIBLE and with no size; Show supplies both.
  Create(0, plat::WS_CHILD, 0, 0, 0, 0, parent);
}

EToolTip::~EToolTip() { Destroy(); }

plat::SIZE EToolTip::SetText(std::string_view utf8) {
  plat::SIZE size{0, 0};
  text.clear();
  multiLine = false;
  if (utf8.empty()) return size;
  text = plat::GbkTruncate(plat::Utf8ToGbk(utf8), kTextBytes);
  multiLine = text.find(kLineBreak) != std::string::npos;
  if (!multiLine) {
    size = GetTextExtent(text, nullptr, font.get());
    lineHeight = size.cy;
  } else {
    auto measure = [&](std::string_view line) {
      // An empty line is measured as one blank, so that it still takes up height.
      const plat::SIZE s = GetTextExtent(line.empty() ? std::string_view(" ") : line, nullptr, font.get());
      size.cx = std::max(size.cx, s.cx);
      size.cy += s.cy;
      lineHeight = s.cy;
    };
    std::string_view rest = text;
    for (std::size_t at = rest.find(kLineBreak); at != std::string_view::npos; at = rest.find(kLineBreak)) {
      measure(rest.substr(0, at));
      rest.remove_prefix(at + kLineBreak.size());
    }
    // A closing line break adds no line: "A\r\nB\r\n" is measured as two lines, and Paint skips
    // the empty rest likewise.
    if (!rest.empty()) measure(rest);
  }
  size.cx += kMargin;
  size.cy += kMargin;
  return size;
}

int EToolTip::Show(plat::POINT at, std::string_view utf8, plat::HWND parent) {
  if (utf8.empty()) {
    Hide();
    return 1;
  }
  if (parent && parent != plat::GetParent(Handle())) plat::SetParent(Handle(), parent);
  const plat::SIZE size = SetText(utf8);
  // A new text may need the same size and place as the old one, in which case moving the window
  // alone would not repaint it.
  plat::InvalidateRect(Handle(), nullptr, true);
  plat::SetWindowPos(Handle(), plat::HWND_TOP, at.x, at.y, size.cx, size.cy,
                     plat::SWP_SHOWWINDOW | plat::SWP_NOACTIVATE);
  return 1;
}

void EToolTip::Hide() { plat::ShowWindow(Handle(), plat::SW_HIDE); }

plat::LRESULT EToolTip::WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_PAINT:
      return PaintWith(Handle(), [this](plat::HDC dc) { Paint(dc); });
    case plat::WM_MOUSEMOVE:
      Hide();
      break;
    // wParam is the window that has just lost the focus, so the focus goes straight back to it.
    case plat::WM_SETFOCUS:
      // The tip never keeps the keyboard.
      plat::SetFocus(static_cast<plat::HWND>(wParam));
      return 0;
    default:
      break;
  }
  return DefWndProc(msg, wParam, lParam);
}

void EToolTip::Paint(plat::HDC dc) {
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const plat::RECT r{0, 0, Width(), Height()};
  plat::GdiHandle fill(plat::CreateSolidBrush(kFillColour));
  plat::FillRect(dc, r, fill.get());
  plat::FrameRect(dc, r, static_cast<plat::HBRUSH>(plat::GetStockObject(plat::BLACK_BRUSH)));
  plat::DcSaver saved(dc, font.get());
  plat::SetTextColor(dc, plat::RGB(0, 0, 0));
  int y = kTextOrigin;
  std::string_view rest = text;
  for (std::size_t at = rest.find(kLineBreak); at != std::string_view::npos; at = rest.find(kLineBreak)) {
    plat::TextOutA(dc, kTextOrigin, y, rest.data(), static_cast<int>(at));
    y += lineHeight;
    rest.remove_prefix(at + kLineBreak.size());
  }
  if (!rest.empty()) plat::TextOutA(dc, kTextOrigin, y, rest.data(), static_cast<int>(rest.size()));
}

}  // namespace zenterm
