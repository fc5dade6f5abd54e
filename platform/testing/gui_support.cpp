/*
 * Supports window and drawing tests in two ways: by recording window messages and by examining
 * pixels. A test window logs each message before passing it to the test's handler, then to its
 * paint function, and finally to the base class. A canvas pairs a memory DC with a bitmap for
 * drawing without a window. The image functions build on each other, with the golden comparison
 * resting on the pixel difference count.
 */
#include "platform/testing/gui_support.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace plat::testing {

TestWindow::TestWindow(QWidget* parent, int width, int height, DWORD classStyle)
    : MsgWindow(parent, "TestWindow", classStyle) {
  resize(width, height);
}

LRESULT TestWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  // Logged before the handler is asked, so messages the test answers itself also appear in seen,
  // including WM_PAINT that never reaches onPaint.
  seen.push_back(m);
  if (handler)
    if (auto r = handler(msg, wParam, lParam)) return *r;
  if (msg == WM_PAINT && onPaint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, ps);
    onPaint(dc, ps.rcPaint);
    EndPaint(hwnd, ps);
    return 0;
  }
  return MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

std::vector<MSG> TestWindow::Messages(UINT msg) const {
  std::vector<MSG> out;
  for (const MSG& m : seen)
    if (m.message == msg) out.push_back(m);
  return out;
}

std::vector<UINT> TestWindow::Sequence(const std::vector<UINT>& only) const {
  std::vector<UINT> out;
  for (const MSG& m : seen)
    for (UINT u : only)
      if (m.message == u) out.push_back(u);
  return out;
}

Canvas::Canvas(int width, int height, COLORREF fill) {
  dc = CreateCompatibleDC(nullptr);
  bitmap = CreateCompatibleBitmap(dc, width, height);
  old = SelectObject(dc, bitmap);
  HBRUSH b = CreateSolidBrush(fill);
  RECT r{0, 0, width, height};
  FillRect(dc, r, b);
  DeleteObject(b);
}

Canvas::~Canvas() {
  // The bitmap has to leave the DC before it can be deleted, which is why the constructor kept the
  // old one.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

COLORREF Canvas::Pixel(int x, int y) const { return GetPixel(dc, x, y); }

COLORREF PixelOf(const QImage& image, int x, int y) {
  // Qt packs red high and COLORREF packs it low: 0xFFFF8000 becomes 0x000080FF.
  QRgb p = image.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

int DifferingPixels(const QImage& a, const QImage& b) {
  // A size mismatch counts both images in full: 80x50 against 80x40 gives 4000 + 3200 = 7200.
  if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
  int n = 0;
  // The mask drops the alpha byte, so only colour counts.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++n;
  return n;
}

int PixelsNotOf(const QImage& image, const QRect& r, COLORREF color) {
  int n = 0;
  // Clipping keeps pixel reads inside the image; with no overlap the loops don't run and the
  // result is 0.
  QRect area = r.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (PixelOf(image, x, y) != color) ++n;
  return n;
}

::testing::AssertionResult MatchesGolden(const QImage& image, const std::string& file) {
  QString path = QString::fromStdString(file);
  const char* update = std::getenv("ZEN_UPDATE_GOLDEN");
  if (update && update[0] == '1') {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.convertToFormat(QImage::Format_RGB32).save(path, "PNG"))
      return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
  }
  QImage golden(path);
  if (golden.isNull()) return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
  int diff = DifferingPixels(image.convertToFormat(QImage::Format_RGB32), golden.convertToFormat(QImage::Format_RGB32));
  if (diff == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff << " pixels differ from " << path.toStdString();
}

}  // namespace plat::testing
