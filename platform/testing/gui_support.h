// Helpers for tests of windows and drawing: a recording window, pixels of windows and bitmaps,
// and small golden images kept beside the tests.
#pragma once

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/msgwindow.h"

namespace plat::testing {

// A widget window that records every message its procedure gets. A test may answer messages
// (handler returns a result) and paint (onPaint gets the DC of BeginPaint).
class TestWindow : public MsgWindow {
 public:
  explicit TestWindow(QWidget* parent = nullptr, int width = 80, int height = 50, DWORD classStyle = CS_DBLCLKS);
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  std::vector<MSG> seen;
  std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> handler;
  std::function<void(HDC, const RECT&)> onPaint;

  std::vector<MSG> Messages(UINT msg) const;
  std::size_t Count(UINT msg) const { return Messages(msg).size(); }
  // The numbers of all messages seen, in order, keeping only those listed.
  std::vector<UINT> Sequence(const std::vector<UINT>& only) const;
};

// A memory DC with a bitmap of the size, filled with the colour.
struct Canvas {
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  QImage Image() const { return BitmapImage(bitmap); }
  COLORREF Pixel(int x, int y) const;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

// Puts a responder (or hook) in place for a scope and the previous one back afterwards:
// Scoped<PopupMenuResponder> answer(SetPopupMenuResponder, [](const PopupMenuRequest&) { ... });
template <typename Fn>
class Scoped {
 public:
  Scoped(Fn (*set)(Fn), Fn fn) : set_(set), previous_(set(std::move(fn))) {}
  ~Scoped() { set_(std::move(previous_)); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  Fn (*set_)(Fn);
  Fn previous_;
};

// The colour of a pixel of an image as 0x00BBGGRR.
COLORREF PixelOf(const QImage& image, int x, int y);
// Pixels that differ between two images of the same size.
int DifferingPixels(const QImage& a, const QImage& b);
// Pixels inside r that differ from the colour.
int PixelsNotOf(const QImage& image, const QRect& r, COLORREF color);
// Compares with a PNG (a test's data folder, ZEN_TEST_DATA_DIR); ZEN_UPDATE_GOLDEN=1 writes it instead.
::testing::AssertionResult MatchesGolden(const QImage& image, const std::string& file);

}  // namespace plat::testing
