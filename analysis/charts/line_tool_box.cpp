/*
 * Builds the palette's grid of buttons and turns clicks on them into one armed tool code or into
 * calls on the host's callbacks. A button captures the mouse on a press; a release inside it runs
 * Click, which settles the pressed states of the group before the base class takes over, so BClick
 * and B28Click read a state that is already toggled. Where an armed tool is dropped, its button
 * comes up before the code is cleared, because the code is how that button is found.
 */
#include "analysis/charts/line_tool_box.h"

#include <QPointer>

#include "analysis/charts/draw_tool.h"
#include "platform/input.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

// Button placement: tool code by row (y = 26 x row) and column (x = 26 x column); 0 none.
constexpr int kLayout[10][3] = {
    {1, 2, 3}, {24, 25, 8}, {26, 27, 4}, {7, 12, 9}, {5, 6, 29},
    {11, 10, 13}, {14, 15, 28}, {16, 22, 23}, {17, 20, 21}, {18, 19, 0},
};
constexpr int kButtonSize = 25;
constexpr int kButtonPitch = 26;
constexpr int kClientWidth = 115;
constexpr int kClientHeight = 259;

}  // namespace

TLineToolButton::TLineToolButton(QWidget* parent) : TXPButton(parent) {}

void TLineToolButton::SetDown(bool down) {
  if (down_ == down) return;
  down_ = down;
  // Only a button going down looks for siblings, so the nested SetDown(false) calls go no deeper.
  // Raising one leaves the whole group up.
  if (down && GroupIndex != 0 && parentWidget()) {
    for (auto* other : parentWidget()->findChildren<TLineToolButton*>(Qt::FindDirectChildrenOnly)) {
      if (other != this && other->GroupIndex == GroupIndex) other->SetDown(false);
    }
  }
  Invalidate();
}

void TLineToolButton::Click() {
  // With AllowAllUp this toggles; without it a pressed button stays down. It has to come before
  // the base Click, since BClick decides by Down().
  if (GroupIndex != 0) SetDown(!(down_ && AllowAllUp));
  TXPButton::Click();
}

void TLineToolButton::OnPaint(plat::HDC dc) {
  if (!Enabled()) DrawDisabled(dc);
  else if (down_ || FPressed) DrawPressed(dc);
  else if (FHot) DrawHot(dc);
  else DrawNormal(dc);
}

plat::LRESULT TLineToolButton::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  using namespace plat;
  switch (msg) {
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double-click message and must count as a press
    // too.
    case WM_LBUTTONDBLCLK:
      SetCapture(hwnd);
      tracking_ = true;
      FPressed = 1;
      Invalidate();
      return 0;
    case WM_LBUTTONUP: {
      if (!tracking_) return 0;
      // Tracking and capture end before Click, which for the delete-all button can open a modal
      // message box.
      tracking_ = false;
      ReleaseCapture();
      FPressed = 0;
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
      Invalidate();
      if (inside) Click();
      return 0;
    }
    default:
      return TXPButton::WndProc(hwnd, msg, wParam, lParam);
  }
}

TLineToolBox::TLineToolBox(QWidget* owner, LineToolHost host) : TWinControl(owner, "TLineToolBox"), host_(std::move(host)) {
  SetCaption("画线");
  Font().SetName("Tahoma");
  Font().SetHeight(-11);
  SetBounds(0, 0, kClientWidth, kClientHeight);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 3; ++column) {
      int code = kLayout[row][column];
      if (code == 0) continue;
      auto* button = new TLineToolButton(this);
      button->Tag = code;
      button->Hint = DrawToolHint(code);
      button->setToolTip(QString::fromStdString(button->Hint));
      button->OnDrawCaption = [code, button](TObject*, plat::HDC dc, plat::RECT& r) {
        DrawToolGlyph(dc, code, r, button->Enabled() ? plat::RGB(0, 0, 0) : plat::RGB(161, 161, 146));
      };
      // The wide button is 51 pixels: two buttons and the gap between them, covering the empty
      // last cell of the layout.
      int width = code == kToolDeleteAll ? 2 * kButtonSize + 1 : kButtonSize;
      button->SetBounds(column * kButtonPitch, row * kButtonPitch, width, kButtonSize);
      if (code == kToolSpiralCalendar) {
        // A group of its own lets the calendar button stay down while a drawing tool is armed.
        button->GroupIndex = 1;
        button->AllowAllUp = true;
        button->OnClick = [this](TObject*) { B28Click(); };
      } else {
        // 19 belongs to no group: it never stays down.
        button->GroupIndex = code == kToolDeleteAll ? 0 : 7;
        button->AllowAllUp = true;
        button->OnClick = [this, button](TObject*) { BClick(*button); };
      }
      buttons_[code] = button;
    }
  }
}

TLineToolBox::~TLineToolBox() = default;

TLineToolButton* TLineToolBox::Button(int code) const {
  return code >= 1 && code <= kDrawToolCount ? buttons_[code] : nullptr;
}

void TLineToolBox::BClick(TLineToolButton& button) {
  if (button.Tag == kToolDeleteAll) {
    // Whatever was armed comes up with it: the palette shows no armed tool afterwards.
    ReleaseToolButton();
    armedTool_ = -1;
    // Without a K-line chart nothing is asked; the armed tool is gone all the same, as it is after
    // a No.
    if (host_.ActiveIsKLine && host_.ActiveIsKLine()) {
      bool yes = host_.ConfirmDeleteAll
                     ? host_.ConfirmDeleteAll()
                     : plat::MessageBox(Handle(), "删除所有的自画线吗？  ", "确认",
                                        plat::MB_ICONQUESTION | plat::MB_YESNO | plat::MB_TOPMOST) == plat::IDYES;
      if (yes && host_.DeleteAllLines) host_.DeleteAllLines();
    }
    return;
  }
  armedTool_ = button.Down() ? button.Tag : -1;
}

void TLineToolBox::B28Click() {
  TLineToolButton* b28 = Button(kToolSpiralCalendar);
  if (host_.ActiveIsKLine && host_.ActiveIsKLine() && host_.ShowSpiralCalendar) host_.ShowSpiralCalendar(b28->Down());
}

void TLineToolBox::PressTool(int code) {
  if (TLineToolButton* button = Button(code)) button->Press();
}

void TLineToolBox::ReleaseToolButton() {
  if (armedTool_ == -1) return;
  if (TLineToolButton* button = Button(armedTool_)) button->SetDown(false);
}

void TLineToolBox::Disarm() {
  ReleaseToolButton();
  armedTool_ = -1;
}

void TLineToolBox::FormClose() {
  // Disarming comes first, so PaletteClosed already finds ArmedTool() at -1.
  Disarm();
  hide();
  if (host_.PaletteClosed) host_.PaletteClosed();
}

plat::LRESULT TLineToolBox::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  using namespace plat;
  switch (msg) {
    case WM_ACTIVATE:
      // A non-zero low word means the window is being activated; deactivation goes to the base
      // class.
      if (LOWORD(wParam) != 0) {
        if (host_.ActivateMain) host_.ActivateMain();
        return 0;
      }
      break;
    case WM_MOUSEACTIVATE:
      return 3;   // MA_NOACTIVATE: the chart keeps the focus
    case WM_CLOSE:
      FormClose();
      return 0;
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
