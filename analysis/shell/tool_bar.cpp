/*
 * Keeps a row of buttons, lays them out, and turns mouse messages into hints and clicks. WndProc
 * finds the button under the mouse through ButtonAt, tracks it in hot_ and pressed_, and calls
 * Click when press and release meet on one button. State changes only invalidate; drawing happens
 * in WM_PAINT from the same state. Hit testing and painting both use the rectangles of the last
 * Relayout, so a change of visibility must be followed by one.
 */
#include "analysis/shell/tool_bar.h"

#include "analysis/shell/skin_draw.h"
#include "analysis/shell/window_helpers.h"
#include "platform/input.h"

namespace zenterm {
namespace {

constexpr int kFirstButtonLeft = 2;
// A 24-pixel button below this margin leaves 2 pixels free at the bottom of the 28-pixel bar.
constexpr int kButtonTop = 2;

}  // namespace

TToolBar::TToolBar(QWidget* parent, const std::array<std::uint32_t, 4>& skin)
    : plat::MsgWindow(parent, "TToolBar"), skin_(skin) {
  CreateHandle();
  resize(parent ? parent->width() : 400, kBarHeight);
}

void TToolBar::SetImages(ToolImages images) {
  images_ = std::move(images);
  plat::InvalidateRect(Handle(), nullptr, true);
}

// The returned pointer stays valid as more buttons are added, because the vector moves only the
// owning pointers.
TToolButton* TToolBar::AddButton(std::string_view name, std::string_view hint, int image, TToolButtonStyle style,
                                 std::function<void(TToolButton&)> click, int tag) {
  auto button = std::make_unique<TToolButton>();
  button->Name = name;
  button->Hint = hint;
  button->ImageIndex = image;
  button->Style = style;
  button->Tag = tag;
  // A button without an action starts disabled. This has to be read before the next line moves
  // click away.
  button->Enabled = static_cast<bool>(click);
  button->OnClick = std::move(click);
  buttons_.push_back(std::move(button));
  Relayout();
  return buttons_.back().get();
}

TToolButton* TToolBar::AddSeparator() {
  TToolButton* separator = AddButton("", "", -1, TToolButtonStyle::tbsSeparator);
  separator->Enabled = false;
  return separator;
}

// The first match wins; separators carry an empty name.
TToolButton* TToolBar::Find(std::string_view name) {
  for (auto& b : buttons_) {
    if (b->Name == name) return b.get();
  }
  return nullptr;
}

// A button, a separator and a button take x 2 to 29, 29 to 37 and 37 to 64. A hidden button gets
// an empty rectangle and leaves no gap.
void TToolBar::Relayout() {
  int x = kFirstButtonLeft;
  for (auto& b : buttons_) {
    if (!b->Visible) {
      b->rect = {};
      continue;
    }
    const int w = b->Style == TToolButtonStyle::tbsSeparator ? kSeparatorWidth : kButtonWidth;
    b->rect = {x, kButtonTop, x + w, kButtonTop + kButtonHeight};
    x += w;
  }
  if (Handle()) plat::InvalidateRect(Handle(), nullptr, true);
}

void TToolBar::SetButtonVisible(TToolButton* button, bool visible) {
  if (!button || button->Visible == visible) return;
  button->Visible = visible;
  // A hidden button must not stay hot or pressed, or a later release would still refer to it.
  if (hot_ == button) hot_ = nullptr;
  if (pressed_ == button) pressed_ = nullptr;
  Relayout();
}

void TToolBar::SetButtonDown(TToolButton* button, bool down) {
  if (!button || button->Down == down) return;
  button->Down = down;
  if (Handle()) plat::InvalidateRect(Handle(), &button->rect, true);
}

// Right and bottom edges are exclusive, so x = 29 belongs to the next button. Disabled buttons are
// returned too; callers check Enabled.
TToolButton* TToolBar::ButtonAt(int x, int y) {
  for (auto& b : buttons_) {
    if (!b->Visible || b->Style == TToolButtonStyle::tbsSeparator) continue;
    const plat::RECT& r = b->rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return b.get();
  }
  return nullptr;
}

void TToolBar::Click(TToolButton* button) {
  if (!button || !button->Enabled) return;
  // Flipped before the handler runs, so OnClick sees the new state in Down.
  if (button->Style == TToolButtonStyle::tbsCheck) SetButtonDown(button, !button->Down);
  if (button->OnClick) button->OnClick(*button);
}

void TToolBar::SetHot(TToolButton* button) {
  if (button && !button->Enabled) button = nullptr;
  // Mouse moves within one button end here, without a repaint or a repeated hint.
  if (button == hot_) return;
  if (hot_) plat::InvalidateRect(Handle(), &hot_->rect, true);
  hot_ = button;
  if (hot_) plat::InvalidateRect(Handle(), &hot_->rect, true);
  if (OnHint) OnHint(hot_ ? hot_->Hint : std::string());
}

plat::LRESULT TToolBar::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  const int x = plat::GET_X_LPARAM(lParam), y = plat::GET_Y_LPARAM(lParam);
  switch (msg) {
    case plat::WM_PAINT:
      return PaintWith(hwnd, [this](plat::HDC dc) { Paint(dc); });
    case plat::WM_ERASEBKGND:
      // Reports the background as erased, since Paint fills the whole bar; erasing first would
      // flicker.
      return 1;
    case plat::WM_MOUSEMOVE:
      RequestLeaveNotice(hwnd, mouseInside_);
      SetHot(ButtonAt(x, y));
      return 0;
    case plat::WM_MOUSELEAVE:
      // Reset so that the next move into the bar passes a cleared flag to RequestLeaveNotice.
      mouseInside_ = 0;
      SetHot(nullptr);
      return 0;
    case plat::WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; handled alike, both presses
    // count.
    case plat::WM_LBUTTONDBLCLK:
      if (TToolButton* b = ButtonAt(x, y); b && b->Enabled) {
        pressed_ = b;
        // With the capture the release arrives here even when the mouse has left the bar.
        plat::SetCapture(hwnd);
        plat::InvalidateRect(hwnd, &b->rect, true);
      }
      return 0;
    case plat::WM_LBUTTONUP: {
      TToolButton* pressed = pressed_;
      // Cleared before the repaint and the click, so the button is drawn released and a handler
      // finds no press pending.
      pressed_ = nullptr;
      if (plat::GetCapture() == hwnd) plat::ReleaseCapture();
      if (!pressed) return 0;
      plat::InvalidateRect(hwnd, &pressed->rect, true);
      // Releasing anywhere else cancels the click.
      if (ButtonAt(x, y) == pressed) Click(pressed);
      return 0;
    }
    case plat::WM_SIZE:
      plat::InvalidateRect(hwnd, nullptr, true);
      break;
    default:
      break;
  }
  return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

void TToolBar::Paint(plat::HDC dc) {
  const plat::RECT bar{0, -1, width(), height()};
  plat::GdiHandle background(plat::CreateSolidBrush(skin_[0]));
  plat::FillRect(dc, bar, background.get());
  {
    plat::GdiHandle border(plat::CreatePen(plat::PS_SOLID, 1, skin_[2]));
    // Declared after the pen and so destroyed before it: the DC is restored before the pen goes.
    plat::DcSaver saved(dc, border.get());
    plat::MoveToEx(dc, width() - 1, 0, nullptr);
    plat::LineTo(dc, width() - 1, height());
  }
  for (auto& b : buttons_) {
    // A button that doesn't fit whole is not drawn: one ending at 64 is missing from a bar 60
    // wide.
    if (b->Visible && b->Style != TToolButtonStyle::tbsSeparator && b->rect.right <= width()) PaintButton(dc, *b);
  }
}

void TToolBar::PaintButton(plat::HDC dc, const TToolButton& button) {
  const plat::RECT& r = button.rect;
  const bool pressed = pressed_ == &button;
  if (pressed || button.Down || hot_ == &button) DrawHotFrame(dc, r, skin_[1], skin_[3]);
  const auto& list = button.Enabled ? images_.normal : images_.disabled;
  // Index -1 or one past the list leaves just the frame, if there is one.
  if (button.ImageIndex < 0 || button.ImageIndex >= static_cast<int>(list.size())) return;
  plat::HBITMAP image = list[static_cast<std::size_t>(button.ImageIndex)].get();
  const plat::SIZE size = BitmapSize(image);
  const int shift = pressed ? 1 : 0;
  // For a 20 by 16 image in the first button: x = 2 + (27 - 20) / 2 = 5 and y = 2 + (24 - 16) / 2
  // = 6, or 6 and 7 while pressed.
  const int x = r.left + (r.right - r.left - size.cx) / 2 + shift;
  const int y = r.top + (r.bottom - r.top - size.cy) / 2 + shift;
  DrawBitmapAt(dc, image, x, y, kToolImageKey);
}

}  // namespace zenterm
