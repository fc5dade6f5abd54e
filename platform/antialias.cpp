/*
 * Draws anti-aliased lines and text on a device context and converts picture files, all through
 * Qt. Callers reach the functions through the table that LoadAntialiasLibrary returns, or get null
 * while the presence flag is 0. The flag is atomic, so threads may read and flip it without a
 * lock.
 */
#include "platform/antialias.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/gdi_internal.h"

namespace plat {
namespace {

bool DrawLine(HDC hdc, int x0, int y0, int x1, int y1, COLORREF color) {
  DeviceContext* dc = gdi::Of(hdc);
  QPainter* p = dc ? dc->Begin() : nullptr;
  if (!p) return false;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setOpacity(1.0);
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(QPen(gdi::ToQColor(color), 1.0));
  // Through the pixel centres, as the program's own anti-aliased lines run.
  p->drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
  // Switched off again so that smoothing does not carry over to later drawing with this painter.
  p->setRenderHint(QPainter::Antialiasing, false);
  dc->Touched();
  return true;
}

int TextOutAa(HDC dc, int x, int y, const char* gbk, int length) {
  if (!dc) return 0;
  // The DC's earlier setting is kept and put back whether or not the text was drawn.
  bool was = SetAntialias(dc, true);
  bool ok = TextOutA(dc, x, y, gbk, length);
  SetAntialias(dc, was);
  return ok ? 1 : 0;
}

int Convert(const char* source, const char* target) {
  if (!source || !target) return 0;
  QString suffix = QFileInfo(QString::fromUtf8(target)).suffix().toLower();
  const char* format = suffix == "png" ? "PNG" : (suffix == "jpg" || suffix == "jpeg") ? "JPEG" : suffix == "bmp" ? "BMP" : nullptr;
  if (!format) return 0;   // GIF and the rest: Qt writes none of them
  QImage img(QString::fromUtf8(source));
  if (img.isNull()) return 0;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoded in memory first, so a failed encoding leaves the target untouched. JPEG gets quality
  // 90, the others Qt's default (-1).
  if (!img.save(&buffer, format, format[0] == 'J' ? 90 : -1)) return 0;
  return WriteFileAtomic(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ? 1 : 0;
}

const AntialiasLibrary kLibrary{&DrawLine, &TextOutAa, &Convert};

std::atomic<int>& Presence() {
  // Read once, at the first call: a value starting with 0 means absent, unset or empty means
  // present.
  static std::atomic<int> present = [] {
    const char* v = std::getenv("ZEN_ANTIALIAS_LIBRARY");
    return v && v[0] == '0' ? 0 : 1;
  }();
  return present;
}

}  // namespace

const AntialiasLibrary* LoadAntialiasLibrary() { return Presence().load() ? &kLibrary : nullptr; }

void SetAntialiasLibraryPresent(bool present) { Presence() = present ? 1 : 0; }

}  // namespace plat
