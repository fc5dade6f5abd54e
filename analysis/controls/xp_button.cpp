/*
 * Picks which face the two self-painted buttons show and paints it off screen to avoid flicker.
 * OnPaint tests the states in a fixed order, and the first that holds wins. Each state method then
 * calls DrawXPState with DrawCaption as a callback, because the caption has to go between the face
 * and its corner pixels. The message handling itself is left to XPWndProc, which gets a list of
 * messages from each class.
 */
#include "analysis/controls/xp_button.h"

namespace zenterm {

using namespace plat;

namespace {

// Paints off screen and copies the picture in one go; straight into dc when no bitmap is had.
template <typename Paint>
void PaintBuffered(HDC dc, int w, int h, Paint paint) {
  // When the bitmap fails, no memory context is made either, so one test covers both failures. The
  // context is declared last and so is destroyed first, which frees the bitmap from selection
  // before it is deleted.
  GdiHandle bmp(CreateCompatibleBitmap(dc, w, h));
  GdiHandle mem(bmp ? CreateCompatibleDC(dc) : nullptr);
  if (!mem) {
    paint(dc);
    return;
  }
  SelectObject(mem.get(), bmp.get());
  paint(mem.get());
  BitBlt(dc, 0, 0, w, h, mem.get(), 0, 0, SRCCOPY);
}

}  // namespace

// ---- TXPButton ----

TXPButton::TXPButton(QWidget* parent) : TXPOwnerDraw<TButton>(parent, "TXPButton") {}

LRESULT TXPButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return XPWndProc(hwnd, msg, wParam, lParam, true, {CM_ENABLEDCHANGED, CN_DRAWITEM});
}

void TXPButton::OnPaint(HDC d) {
  int w = Width(), h = Height();
  PaintBuffered(d, w, h, [&](HDC dc) {
    if (!Enabled()) DrawDisabled(dc);
    else if (FPressed) DrawPressed(dc);
    else if (FHot) DrawHot(dc);
    else if (Default()) DrawDefault(dc);
    else DrawNormal(dc);
    // DrawFocusRect inverts pixels, so a second call over the same picture would erase the
    // rectangle; it is drawn here on a freshly painted face.
    bool focus = FPressed == 1 || (Perform(BM_GETSTATE, 0, 0) & BST_FOCUS);
    TrackFocusShown(FFocusShown, focus);
    if (focus) DrawFocusRect(dc, RECT{3, 3, w - 3, h - 3});
  });
}

void TXPButton::DrawNormal(HDC dc) { DrawXPState(dc, *this, XPFace::Normal, [this](HDC d) { DrawCaption(d); }); }

void TXPButton::DrawDefault(HDC dc) { DrawXPState(dc, *this, XPFace::Default, [this](HDC d) { DrawCaption(d); }); }

void TXPButton::DrawHot(HDC dc) { DrawXPState(dc, *this, XPFace::Hot, [this](HDC d) { DrawCaption(d); }); }

void TXPButton::DrawPressed(HDC dc) { DrawXPState(dc, *this, XPFace::Pressed, [this](HDC d) { DrawCaption(d); }); }

void TXPButton::DrawDisabled(HDC dc) { DrawXPState(dc, *this, std::nullopt, [this](HDC d) { DrawCaption(d); }); }

void TXPButton::DrawCaption(HDC dc) { DrawXPButtonCaption(dc, *this, OnDrawCaption); }

// ---- TXPPushRadioButton ----

TXPPushRadioButton::TXPPushRadioButton(QWidget* parent) : TXPOwnerDraw<TRadioButton>(parent, "TXPPushRadioButton") {
  resize(75, 25);
}

LRESULT TXPPushRadioButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return XPWndProc(hwnd, msg, wParam, lParam, false, {CM_ENABLEDCHANGED, CN_DRAWITEM, CM_TABSTOPCHANGED, CM_CHANGED});
}

void TXPPushRadioButton::OnPaint(HDC d) {
  PaintBuffered(d, Width(), Height(), [&](HDC dc) {
    // Checked is tested before FHot, so a checked button keeps its pressed face under the mouse.
    if (!Enabled()) DrawDisabled(dc);
    else if (FPressed || Checked()) DrawPressed(dc);
    else if (FHot) DrawHot(dc);
    else DrawNormal(dc);
  });
}

void TXPPushRadioButton::DrawNormal(HDC dc) { DrawXPState(dc, *this, XPFace::Normal, [this](HDC d) { DrawCaption(d); }); }

void TXPPushRadioButton::DrawHot(HDC dc) { DrawXPState(dc, *this, XPFace::Hot, [this](HDC d) { DrawCaption(d); }); }

void TXPPushRadioButton::DrawPressed(HDC dc) { DrawXPState(dc, *this, XPFace::Pressed, [this](HDC d) { DrawCaption(d); }); }

void TXPPushRadioButton::DrawDisabled(HDC dc) { DrawXPState(dc, *this, std::nullopt, [this](HDC d) { DrawCaption(d); }); }

void TXPPushRadioButton::DrawCaption(HDC dc) { DrawXPButtonCaption(dc, *this, OnDrawCaption); }

}  // namespace zenterm
