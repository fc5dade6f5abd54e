/*
 * Answers questions about the primary screen and takes pictures of it and of the program's windows
 * through Qt. Without a primary screen the sizes fall back to 1024 by 768. GrabScreen tries the
 * real screen first and otherwise paints the program's own windows; the screen's device context
 * calls it only once its pixels are wanted. Widgets are rendered here, which Qt allows on the GUI
 * thread only.
 */
#include "platform/screen.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/gdi_internal.h"
#include "platform/msgwindow.h"

namespace plat {
namespace {

QScreen* Primary() { return QGuiApplication::primaryScreen(); }

QImage ComposeOwnWindows(const QSize& size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(gdi::ToQColor(GetSysColor(COLOR_BACKGROUND)));
  QPainter p(&img);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isMinimized()) continue;
    p.drawPixmap(w->geometry().topLeft(), w->grab());
  }
  return img;
}

}  // namespace

int GetSystemMetrics(int index) {
  QScreen* s = Primary();
  QSize size = s ? s->geometry().size() : QSize(1024, 768);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return size.width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return size.height();
    case SM_CXFULLSCREEN: return s ? s->availableGeometry().width() : size.width();
    case SM_CYFULLSCREEN: return s ? s->availableGeometry().height() : size.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

RECT GetWorkArea() {
  QScreen* s = Primary();
  QRect r = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  // RECT's right and bottom lie one past the last pixel, whereas QRect::right() is left + width -
  // 1, hence the sums: a width of 1024 at 0 gives 1024, not 1023.
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QImage GrabScreen() {
  QScreen* s = Primary();
  if (!s) return {};
  QSize size = s->geometry().size();
  QImage img;
  if (QGuiApplication::platformName() != "offscreen") img = s->grabWindow(0).toImage();
  // The size check keeps the picture as large as the screen size that GetSystemMetrics reports.
  if (img.isNull() || img.size() != size) return ComposeOwnWindows(size);
  return img.convertToFormat(QImage::Format_RGB32);
}

QImage GrabWindow(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return {};
  if (MsgWindow* mw = MsgWindowOf(hwnd)) mw->BackingImage();   // pending drawing first
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

namespace detail {

HDC CreateScreenDC() {
  auto surface = std::make_shared<Surface>();
  HDC dc = gdi::CreateSurfaceDC(DeviceContext::Kind::Screen, surface, 0);
  // The callback shares ownership of the surface, so the surface lives at least as long as the
  // callback does.
  gdi::Of(dc)->lazyPixels = [surface] { surface->image = GrabScreen(); };
  return dc;
}

}  // namespace detail

}  // namespace plat
