// The objects behind the GDI handles, shared by the canvas sources (not for callers).
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gdi.h"

class QPaintDevice;

namespace plat {

class DeviceContext;

// What the handle table holds: every object and device context, with the handle that names it.
enum class GdiKind : std::uint8_t { Pen = 1, Brush, Font, Bitmap, Region, Dc };

class GdiItem {
 public:
  virtual ~GdiItem() = default;
  GdiItem(const GdiItem&) = delete;
  GdiItem& operator=(const GdiItem&) = delete;
  const GdiKind gdiKind;
  std::uintptr_t handle = 0;   // given by the table

 protected:
  explicit GdiItem(GdiKind k) : gdiKind(k) {}
};

// Pens, brushes, fonts, bitmaps and regions.
class GdiObj : public GdiItem {
 public:
  HGDIOBJ Handle() const { return reinterpret_cast<HGDIOBJ>(handle); }
  // Stock objects are never freed, and a deleted object that is still selected somewhere goes
  // when it is deselected.
  bool stock = false;
  int selections = 0;
  bool deletePending = false;

 protected:
  using GdiItem::GdiItem;
};

class PenObj final : public GdiObj {
 public:
  static constexpr GdiKind kKind = GdiKind::Pen;
  using HandleType = HPEN;
  PenObj() : GdiObj(kKind) {}
  DWORD style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool null = false;
  QPen qpen;
};

class BrushObj final : public GdiObj {
 public:
  static constexpr GdiKind kKind = GdiKind::Brush;
  using HandleType = HBRUSH;
  BrushObj() : GdiObj(kKind) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool null = false;
  QBrush qbrush;
};

class FontObj final : public GdiObj {
 public:
  static constexpr GdiKind kKind = GdiKind::Font;
  using HandleType = HFONT;
  FontObj() : GdiObj(kKind) {}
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
  // Widths of texts measured in this font, shared by every font made from the same description:
  // a chart measures the same labels on every frame, and views make their fonts again and again.
  struct Widths {
    std::mutex mutex;
    QHash<QString, int> byText;
  };
  std::shared_ptr<Widths> widths = std::make_shared<Widths>();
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

class BitmapObj final : public GdiObj {
 public:
  static constexpr GdiKind kKind = GdiKind::Bitmap;
  using HandleType = HBITMAP;
  BitmapObj() : GdiObj(kKind) {}
  std::shared_ptr<Surface> surface;
  std::unique_ptr<unsigned char[]> dibBits;   // pixel memory of a DIB section
  int stride = 0;
  int bitsPerPixel = 32;
};

class RegionObj final : public GdiObj {
 public:
  static constexpr GdiKind kKind = GdiKind::Region;
  using HandleType = HRGN;
  RegionObj() : GdiObj(kKind) {}
  QRegion rgn;
};

class DeviceContext final : public GdiItem {
 public:
  static constexpr GdiKind kKind = GdiKind::Dc;
  using HandleType = HDC;
  enum class Kind { Window, Memory, Screen, Printer };
  explicit DeviceContext(Kind k);
  ~DeviceContext() override;
  HDC Handle() const { return reinterpret_cast<HDC>(handle); }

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
// ---- The handle table (gdi_table.cpp) ----
// A handle is (generation << 32) | (kind << 24) | slot. A slot's generation grows each time it is
// freed, so an old handle never names the slot's next object.
std::uintptr_t Insert(std::unique_ptr<GdiItem> item);
// The live item a handle names, of that kind; null for anything else.
GdiItem* Find(std::uintptr_t handle, GdiKind kind);
// The live item a handle names, whatever its kind.
GdiItem* Find(std::uintptr_t handle);
// The kind a handle was made for, live or not (0 for none).
GdiKind KindOf(std::uintptr_t handle);
// Frees the item and its slot.
void Erase(GdiItem* item);
// Live items other than stock objects.
std::size_t LiveCount();

template <typename T>
typename T::HandleType Add(std::unique_ptr<T> item) {
  return reinterpret_cast<typename T::HandleType>(Insert(std::move(item)));
}
template <typename T, typename H>
T* Resolve(H handle) {
  return static_cast<T*>(Find(reinterpret_cast<std::uintptr_t>(handle), T::kKind));
}
// The layer's object behind a handle; null when the handle is refused.
inline PenObj* Of(HPEN h) { return Resolve<PenObj>(h); }
inline BrushObj* Of(HBRUSH h) { return Resolve<BrushObj>(h); }
inline FontObj* Of(HFONT h) { return Resolve<FontObj>(h); }
inline BitmapObj* Of(HBITMAP h) { return Resolve<BitmapObj>(h); }
inline RegionObj* Of(HRGN h) { return Resolve<RegionObj>(h); }
inline DeviceContext* Of(HDC h) { return Resolve<DeviceContext>(h); }
inline GdiObj* Of(HGDIOBJ h) {
  GdiItem* item = Find(reinterpret_cast<std::uintptr_t>(h));
  return item && item->gdiKind != GdiKind::Dc ? static_cast<GdiObj*>(item) : nullptr;
}

QColor ToQColor(COLORREF color);   // resolves system colours
COLORREF FromQColor(QRgb rgb);
QPainter::CompositionMode Rop2Mode(int rop2);
// Lets the object go when it is no longer selected anywhere and was deleted.
void Deselect(GdiObj* object);
void Select(GdiObj* object);
// A DC on a surface (window, screen), with the default objects selected.
HDC CreateSurfaceDC(DeviceContext::Kind kind, std::shared_ptr<Surface> surface, HWND hwnd);
HDC CreatePrinterDC(QPainter* painter, QPaintDevice* device, int dpi);
// Text in the DC's font: the UTF-8 text drawn or measured by the text routines.
int TextWidth(const DeviceContext* dc, const QString& text);
}  // namespace gdi

}  // namespace plat
