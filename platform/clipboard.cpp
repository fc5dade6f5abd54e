/*
 * Puts text and bitmaps on Qt's clipboard and reads them back. The calls get the clipboard from
 * Board and return false, empty text or null when there is none.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace plat {
namespace {
// QGuiApplication::clipboard() needs a GUI application, so a console program gets null here.
QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

bool SetClipboardText(std::string_view utf8) {
  QClipboard* c = Board();
  if (!c) return false;
  c->setText(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
  return true;
}

std::string GetClipboardText() {
  QClipboard* c = Board();
  return c ? c->text().toStdString() : std::string();
}

bool SetClipboardBitmap(HBITMAP bitmap) {
  QClipboard* c = Board();
  QImage img = BitmapImage(bitmap);
  if (!c || img.isNull()) return false;
  c->setImage(img);
  return true;
}

HBITMAP GetClipboardBitmap() {
  QClipboard* c = Board();
  return c ? CreateBitmapFromImage(c->image()) : nullptr;
}

}  // namespace plat
