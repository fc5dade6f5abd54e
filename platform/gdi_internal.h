// The objects behind the GDI handles, shared by the canvas sources (not for callers).
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi.h"

class QPaintDevice;

namespace plat {

class PenObj final : public Pen {
 public:
  DWORD style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool null = false;
  QPen qpen;
};

class BrushObj final : public Brush {
 public:
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool null = false;
  QBrush qbrush;
};

class FontObj final : public Font {
 public:
  LOGFONT lf;
  QFont qfont;        // aliased; the text routines turn anti-aliasing on when asked
  std::string family;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  bool antialiased = false;
};

// An image a DC draws on. At most one painter is open on it at a time, held
// by the DC that drew last; whoever reads the pixels or draws through another
// DC ends it first.
struct Surface {
  QImage image;
  DeviceContext* owner = nullptr;
  std::unique_ptr<QPainter> painter;
  // Window surfaces: the window shows the change at its next Qt paint.
  std::function<void()> onChanged;

  Surface() = default;
  explicit Surface(QImage img) : image(std::move(img)) {}
  ~Surface();
  void EndPainter();
};

class BitmapObj final : public Bitmap {
 public:
  std::shared_ptr<Surface> surface;
  std::unique_ptr<unsigned char[]> dibBits;   // pixel memory of a DIB section
  int stride = 0;
  int bitsPerPixel = 32;
};

class RegionObj final : public Region {
 public:
  QRegion rgn;
};

class DeviceContext {
 public:
  enum class Kind { Window, Memory, Screen, Printer };
  explicit DeviceContext(Kind k);
  ~DeviceContext();

  Kind kind;
  HWND hwnd = 0;
  std::shared_ptr<Surface> surface;   // none for printers
  QPainter* printerPainter = nullptr; // the printer's own painter
  QPaintDevice* printerDevice = nullptr;
  int printerDpi = 0;
  QSize printerPaper;     // the whole sheet
  QPoint printerOffset;   // of the printable area on it

  // The screen's DC grabs its pixels when they are first read.
  std::function<void()> lazyPixels;

  PenObj* pen = nullptr;
  BrushObj* brush = nullptr;
  FontObj* font = nullptr;
  BitmapObj* bitmap = nullptr;   // memory DCs
  BitmapObj* defaultBitmap = nullptr;

  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  bool antialias = false;
  POINT current{};
  QPoint viewportOrg;
  QPoint windowOrg;
  // What the DC may draw at all (the invalid region of a paint), and the application's clip.
  std::optional<QRegion> systemClip;
  std::optional<QRegion> appClip;

  struct Saved;
  std::vector<std::unique_ptr<Saved>> saved;

  // Logical to device offset.
  QPoint Offset() const { return viewportOrg - windowOrg; }
  // The clip in device coordinates, none when the DC may draw everywhere.
  std::optional<QRegion> EffectiveClip() const;
  // The painter, ready with the clip and the origin; null when there is nothing to draw on.
  QPainter* Begin();
  // Ends the painter if this DC holds one.
  void End();
  // Marks the state the painter must take again at the next Begin.
  void StateChanged() { stateDirty = true; }
  // After drawing: a window shows it.
  void Touched();
  // The size of what the DC draws on, in device pixels.
  QSize DeviceSize() const;
  // The pixels, grabbed first for the screen.
  QImage* Image();

 private:
  bool stateDirty = true;
};

namespace gdi {
// The layer's object behind a handle.
inline PenObj* Of(HPEN h) { return static_cast<PenObj*>(h); }
inline BrushObj* Of(HBRUSH h) { return static_cast<BrushObj*>(h); }
inline FontObj* Of(HFONT h) { return static_cast<FontObj*>(h); }
inline BitmapObj* Of(HBITMAP h) { return static_cast<BitmapObj*>(h); }
inline RegionObj* Of(HRGN h) { return static_cast<RegionObj*>(h); }
QColor ToQColor(COLORREF color);   // resolves system colours
COLORREF FromQColor(QRgb rgb);
QPainter::CompositionMode Rop2Mode(int rop2);
// Lets the object go when it is no longer selected anywhere and was deleted.
void Deselect(GdiObject* object);
void Select(GdiObject* object);
// A DC on a surface (window, screen), with the default objects selected.
HDC CreateSurfaceDC(DeviceContext::Kind kind, std::shared_ptr<Surface> surface, HWND hwnd);
HDC CreatePrinterDC(QPainter* painter, QPaintDevice* device, int dpi);
// Text in the DC's font: the UTF-8 text drawn or measured by the text routines.
int TextWidth(HDC dc, const QString& text);
}  // namespace gdi

}  // namespace plat
