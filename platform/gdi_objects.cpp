// Colours, stock objects, pens, brushes, regions, and the device context's state and clip.
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QPainterPath>
#include <QPolygon>
#include <array>
#include <cstring>
#include <unordered_set>

#include "platform/gdi_internal.h"

namespace plat {
namespace {

// The XP-era default scheme: the look the programs' controls were drawn against.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(212, 208, 200), RGB(0, 78, 152),    RGB(0, 84, 227),    RGB(122, 150, 223), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(49, 106, 197),  RGB(255, 255, 255),
    RGB(236, 233, 216), RGB(172, 168, 153), RGB(172, 168, 153), RGB(0, 0, 0),       RGB(216, 228, 248),
    RGB(255, 255, 255), RGB(113, 111, 100), RGB(241, 239, 226), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(61, 149, 255),  RGB(157, 185, 235), RGB(49, 106, 197),
    RGB(236, 233, 216),
};

// Emptiness is tested first because an empty QRegion has no rectangles, and the count alone would
// class it as complex.
int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Takes corners in either order, with right and bottom exclusive. Left 10 and right 0 are swapped,
// giving a rectangle from 0 that is 10 wide and covers columns 0 to 9.
QRect RectOf(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

// Marks a shared object so that DeleteObject reports success without touching it and Deselect
// never erases it. A null or dead handle passes through unmarked.
template <typename H>
H Stock(H handle) {
  if (GdiObj* object = gdi::Of(static_cast<HGDIOBJ>(handle))) object->stock = true;
  return handle;
}

// Qt measures dash entries in pen widths. The cosmetic patterns are for a one-pixel pen, so their
// numbers are pixels; the other set scales, so {3, 1} on a pen 4 wide draws 12 and skips 4. An
// empty result means a solid line.
QVector<qreal> DashPattern(DWORD style, bool cosmetic, DWORD count, const DWORD* lengths) {
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return cosmetic ? QVector<qreal>{18, 6} : QVector<qreal>{3, 1};
    case PS_DOT: return cosmetic ? QVector<qreal>{3, 3} : QVector<qreal>{1, 1};
    case PS_DASHDOT: return cosmetic ? QVector<qreal>{9, 6, 3, 6} : QVector<qreal>{3, 1, 1, 1};
    case PS_DASHDOTDOT: return cosmetic ? QVector<qreal>{9, 3, 3, 3, 3, 3} : QVector<qreal>{3, 1, 1, 1, 1, 1};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
      QVector<qreal> v;
      // A null array or a zero count leaves the pattern empty and so the line solid. Zero lengths
      // are raised to 1.
      for (DWORD i = 0; i < count && lengths; ++i) v.push_back(std::max<DWORD>(lengths[i], 1));
      // Qt expects dash and gap entries in pairs, so an odd list repeats its last entry: {4, 2, 1}
      // becomes {4, 2, 1, 1}.
      if (v.size() % 2) v.push_back(v.back());
      return v;
    }
    default: return {};
  }
}

// Shared by CreatePen and ExtCreatePen. The object keeps the style, width and colour as they were
// passed, while the QPen beside them holds the values worked out for drawing; extended tells
// whether the cap and join bits of the style count.
HPEN MakePen(DWORD style, int width, COLORREF color, bool extended, DWORD count, const DWORD* lengths) {
  auto pen = std::make_unique<PenObj>();
  pen->style = style;
  pen->width = width;
  pen->color = color;
  pen->null = (style & PS_STYLE_MASK) == PS_NULL;
  // A null pen still becomes a real object with a handle, so it can be selected like any other
  // pen; it just draws nothing.
  if (pen->null) {
    pen->qpen = QPen(Qt::NoPen);
    return gdi::Add(std::move(pen));
  }
  // Widths of 0, 1 and below all give the thinnest pen. Qt treats a width of 0 as one device pixel
  // whatever the transform.
  bool cosmetic = width <= 1;
  QPen q(gdi::ToQColor(color));
  // One-pixel pens leave out the end point of every line, as the programs' drawing expects.
  q.setWidth(cosmetic ? 0 : width);
  // Round caps and joins hold for plain pens, and for extended pens whose style bits name no other
  // shape.
  Qt::PenCapStyle cap = Qt::RoundCap;
  Qt::PenJoinStyle join = Qt::RoundJoin;
  if (extended) {
    switch (style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_SQUARE: cap = Qt::SquareCap; break;
      case PS_ENDCAP_FLAT: cap = Qt::FlatCap; break;
      default: break;
    }
    switch (style & PS_JOIN_MASK) {
      case PS_JOIN_BEVEL: join = Qt::BevelJoin; break;
      case PS_JOIN_MITER: join = Qt::MiterJoin; break;
      default: break;
    }
  }
  // This comes after the style switch so that it overrides any cap asked for: a square or round
  // cap would paint past the end of a one-pixel line.
  if (cosmetic) cap = Qt::FlatCap;
  q.setCapStyle(cap);
  q.setJoinStyle(join);
  // CreatePen draws styles only one pixel wide; geometric pens scale theirs with the width.
  bool geometric = extended && (style & PS_GEOMETRIC);
  // A pen from CreatePen with PS_DASH and width 5 is neither geometric nor cosmetic here, so it
  // gets no pattern and draws solid. The same style and width through ExtCreatePen with
  // PS_GEOMETRIC gets {3, 1}, which is 15 on and 5 off.
  QVector<qreal> dashes = geometric || cosmetic ? DashPattern(style, !geometric, count, lengths) : QVector<qreal>();
  if (!dashes.isEmpty()) q.setDashPattern(dashes);
  pen->qpen = q;
  return gdi::Add(std::move(pen));
}

}  // namespace

namespace gdi {

// Goes through ColorToRGB first, so a system colour reference is resolved to its table entry
// before the channels are split.
QColor ToQColor(COLORREF color) {
  COLORREF c = ColorToRGB(color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// COLORREF keeps red in the low byte and QRgb keeps it above green and blue, so the channels are
// reordered and alpha is dropped: 0xFF112233 becomes 0x00332211.
COLORREF FromQColor(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// The pen is Qt's source and the surface its destination, so R2_MASKPENNOT, pen and not surface,
// maps to SourceAndNotDestination. R2_COPYPEN has no case of its own and takes the default, plain
// painting.
QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOP: return QPainter::CompositionMode_Destination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Counts one more user of the object. Each call needs a matching Deselect, or a deleted object
// would never be freed.
void Select(GdiObj* object) {
  if (object) ++object->selections;
}

// Finishes a deletion that DeleteObject had to put off: the last user to let go erases the object.
// After this call the pointer may be dead, so read anything needed from the object beforehand.
void Deselect(GdiObj* object) {
  if (!object) return;
  if (object->selections > 0) --object->selections;
  if (object->selections == 0 && object->deletePending && !object->stock) Erase(object);
}

// The DC shares ownership of the surface, so the pixels live at least as long as the DC does.
HDC CreateSurfaceDC(DeviceContext::Kind kind, std::shared_ptr<Surface> surface, HWND hwnd) {
  auto dc = std::make_unique<DeviceContext>(kind);
  dc->surface = std::move(surface);
  dc->hwnd = hwnd;
  return Add(std::move(dc));
}

// The painter and device are held as plain pointers and are not deleted with the DC, so the caller
// must keep them alive while the DC is in use. Begin hands out this painter only while it is
// active.
HDC CreatePrinterDC(QPainter* painter, QPaintDevice* device, int dpi) {
  auto dc = std::make_unique<DeviceContext>(DeviceContext::Kind::Printer);
  dc->printerPainter = painter;
  dc->printerDevice = device;
  dc->printerDpi = dpi;
  return Add(std::move(dc));
}

}  // namespace gdi

COLORREF GetSysColor(int index) {
  // An index outside the table yields 0, which a caller can't tell from black.
  if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
  return kSysColors[static_cast<std::size_t>(index)];
}

// A top byte of 0x80 marks a system colour whose index is in the low byte: 0x8000000F gives entry
// 15, RGB(236, 233, 216). Any other value just loses its top byte.
COLORREF ColorToRGB(COLORREF color) {
  if ((color & 0xFF000000) == 0x80000000) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFF;
}

HBRUSH GetSysColorBrush(int index) {
  // One brush per colour is made on first request and then reused, so repeated calls give the same
  // handle. The size must match kSysColors.
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  auto& b = brushes[static_cast<std::size_t>(index)];
  if (!b) b = Stock(CreateSolidBrush(GetSysColor(index)));
  return b;
}

HGDIOBJ GetStockObject(int index) {
  // Objects are made on first use and kept by index. Each font index gets its own font object,
  // though they are all built from the same description.
  static std::array<HGDIOBJ, 18> objects{};
  if (index < 0 || index >= static_cast<int>(objects.size())) return nullptr;
  auto& o = objects[static_cast<std::size_t>(index)];
  if (o) return o;
  switch (index) {
    case WHITE_BRUSH: o = Stock(CreateSolidBrush(RGB(255, 255, 255))); break;
    case LTGRAY_BRUSH: o = Stock(CreateSolidBrush(RGB(192, 192, 192))); break;
    case GRAY_BRUSH: o = Stock(CreateSolidBrush(RGB(128, 128, 128))); break;
    case DKGRAY_BRUSH: o = Stock(CreateSolidBrush(RGB(64, 64, 64))); break;
    case BLACK_BRUSH: o = Stock(CreateSolidBrush(RGB(0, 0, 0))); break;
    case NULL_BRUSH: {
      LOGBRUSH lb;
      lb.lbStyle = BS_NULL;
      o = Stock(CreateBrushIndirect(lb));
      break;
    }
    case WHITE_PEN: o = Stock(CreatePen(PS_SOLID, 1, RGB(255, 255, 255))); break;
    case BLACK_PEN: o = Stock(CreatePen(PS_SOLID, 1, RGB(0, 0, 0))); break;
    case NULL_PEN: o = Stock(CreatePen(PS_NULL, 0, 0)); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
      // A Chinese system's default GUI font: 宋体 of 12 pixels.
      LOGFONT lf;
      lf.lfHeight = -12;
      lf.lfFaceName = "宋体";
      o = Stock(CreateFontIndirect(lf));
      break;
    }
    // An index inside the range but without a case leaves its slot empty, so it fails the same way
    // on the next call.
    default: return nullptr;
  }
  return o;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  return MakePen(static_cast<DWORD>(style), width, color, false, 0, nullptr);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& brush, DWORD styleCount, const DWORD* styles) {
  // A null brush leaves the pen nothing to paint with, so the line style is replaced by PS_NULL
  // and the other style bits are kept.
  if (brush.lbStyle == BS_NULL) style = (style & ~PS_STYLE_MASK) | PS_NULL;
  bool geometric = style & PS_GEOMETRIC;
  // Only geometric pens use the width given; the others are forced to 1, whatever the caller
  // passed.
  return MakePen(style, geometric ? static_cast<int>(width) : 1, brush.lbColor, geometric, styleCount, styles);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb;
  lb.lbColor = color;
  return CreateBrushIndirect(lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH lb;
  lb.lbStyle = BS_HATCHED;
  lb.lbColor = color;
  lb.lbHatch = static_cast<std::uintptr_t>(hatch);
  return CreateBrushIndirect(lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  LOGBRUSH lb;
  lb.lbStyle = BS_PATTERN;
  // The bitmap handle travels in lbHatch, and CreateBrushIndirect casts it back for BS_PATTERN.
  lb.lbHatch = reinterpret_cast<std::uintptr_t>(bitmap);
  return CreateBrushIndirect(lb);
}

// The other brush creators all end here. The object keeps the colour as passed, but the QBrush
// gets it already resolved to plain RGB.
HBRUSH CreateBrushIndirect(const LOGBRUSH& lb) {
  auto b = std::make_unique<BrushObj>();
  b->style = lb.lbStyle;
  b->color = lb.lbColor;
  QColor c = gdi::ToQColor(lb.lbColor);
  switch (lb.lbStyle) {
    case BS_NULL:
      b->null = true;
      b->qbrush = QBrush(Qt::NoBrush);
      break;
    case BS_HATCHED: {
      b->hatch = static_cast<int>(lb.lbHatch);
      static const Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                              Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      // The table follows the order of the HS_ constants from 0 to 5. A hatch outside that range
      // gives a solid fill in the same colour instead of reading past the table.
      b->qbrush = QBrush(c, b->hatch >= 0 && b->hatch < 6 ? kHatch[b->hatch] : Qt::SolidPattern);
      break;
    }
    case BS_PATTERN: {
      // The brush keeps its own copy of the pattern; without a live bitmap there is no brush.
      auto* bmp = gdi::Of(reinterpret_cast<HBITMAP>(lb.lbHatch));
      if (!bmp || !bmp->surface) return nullptr;
      // Any open painter is closed first so that its drawing is complete in the image before the
      // copy. The DC that owned it opens a new one at its next Begin.
      bmp->surface->EndPainter();
      b->qbrush = QBrush(bmp->surface->image.copy());
      break;
    }
    default:
      // A style not handled above is recorded as solid, so the stored style agrees with what the
      // brush paints.
      b->style = BS_SOLID;
      b->qbrush = QBrush(c);
      break;
  }
  return gdi::Add(std::move(b));
}

namespace {
HRGN MakeRegion(QRegion rgn) {
  auto r = std::make_unique<RegionObj>();
  r->rgn = std::move(rgn);
  return gdi::Add(std::move(r));
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return MakeRegion(QRegion(RectOf(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT& rect) { return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom); }

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return MakeRegion(QRegion(RectOf(left, top, right, bottom), QRegion::Ellipse));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  QPainterPath path;
  // The ellipse sizes are full diameters while Qt wants radii, so a width of 20 becomes a radius
  // of 10. The outline is then rounded to whole pixels to make a region.
  path.addRoundedRect(QRectF(RectOf(left, top, right, bottom)), ellipseWidth / 2.0, ellipseHeight / 2.0);
  return MakeRegion(QRegion(path.toFillPolygon().toPolygon()));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  QPolygon poly;
  // Null points or a count of zero or less give a valid handle to an empty region, not a failure.
  for (int i = 0; points && i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  return MakeRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  RegionObj* d = gdi::Of(dest);
  RegionObj* ra = gdi::Of(a);
  RegionObj* rb = gdi::Of(b);
  // The second source may be null only for RGN_COPY, which doesn't read it. The destination must
  // already exist.
  if (!d || !ra || (mode != RGN_COPY && !rb)) return RGN_ERROR;
  // Each operation builds its result before assigning it, so dest may be the same region as a or
  // b. An unknown mode leaves dest unchanged.
  switch (mode) {
    case RGN_AND: d->rgn = ra->rgn.intersected(rb->rgn); break;
    case RGN_OR: d->rgn = ra->rgn.united(rb->rgn); break;
    case RGN_XOR: d->rgn = ra->rgn.xored(rb->rgn); break;
    case RGN_DIFF: d->rgn = ra->rgn.subtracted(rb->rgn); break;
    case RGN_COPY: d->rgn = ra->rgn; break;
    default: return RGN_ERROR;
  }
  return RegionKind(d->rgn);
}

// Moves only this region: a clip set from it earlier is a separate value and stays where it was.
int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObj* r = gdi::Of(region);
  if (!r) return RGN_ERROR;
  r->rgn.translate(dx, dy);
  return RegionKind(r->rgn);
}

bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObj* r = gdi::Of(region);
  if (!r) return false;
  r->rgn = QRegion(RectOf(left, top, right, bottom));
  return true;
}

bool PtInRegion(HRGN region, int x, int y) {
  RegionObj* r = gdi::Of(region);
  // Right and bottom edges are outside: a region made from 0 to 10 contains 9 but not 10.
  return r && r->rgn.contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, RECT& box) {
  RegionObj* rgn = gdi::Of(region);
  if (!rgn) return RGN_ERROR;
  QRect r = rgn->rgn.boundingRect();
  // Edges are computed as left plus width because QRect::right() is one less than the exclusive
  // edge wanted here: left 10 and width 5 must give 15, not 14. An empty region gives an all-zero
  // box.
  box = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return RegionKind(rgn->rgn);
}

namespace {

// Puts object into the DC's slot for its kind and returns the handle it replaced: only while that
// object lives, since deselecting may be what lets a deleted one go.
template <typename T>
typename T::HandleType Swap(T*& slot, T* object) {
  T* old = slot;
  // Selecting what is already selected must leave the count alone; the handle is simply returned.
  if (old == object) return old ? reinterpret_cast<typename T::HandleType>(old->handle) : nullptr;
  gdi::Select(object);
  slot = object;
  // A count of 1 means this DC is the last user, so the Deselect below will erase the object. If a
  // saved state also holds it, the count is 2, it survives, and its handle is still returned.
  bool goes = old && old->deletePending && old->selections == 1;
  // The handle is read before Deselect, which may free the object.
  auto handle = old ? reinterpret_cast<typename T::HandleType>(old->handle) : nullptr;
  gdi::Deselect(old);
  return goes ? nullptr : handle;
}

// Besides the slot, the DC's surface has to follow the bitmap. Only memory DCs accept bitmaps, and
// callers must pass one that isn't null.
HBITMAP SelectBitmap(DeviceContext* dc, BitmapObj* bitmap) {
  if (dc->kind != DeviceContext::Kind::Memory) return nullptr;
  if (dc->bitmap == bitmap) return reinterpret_cast<HBITMAP>(bitmap->handle);
  // End must run while dc->surface is still the old surface; after the switch the painter open on
  // it would no longer be found from this DC.
  dc->End();
  dc->surface = bitmap->surface;
  dc->StateChanged();
  return Swap(dc->bitmap, bitmap);
}

}  // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = gdi::Of(hdc);
  GdiObj* o = gdi::Of(object);
  // The error value depends on the kind the handle encodes: failed region selections give
  // HGDI_ERROR and other kinds give null. The kind is read from the handle itself because there is
  // no live object to ask.
  if (!dc || !o) return gdi::KindOf(reinterpret_cast<std::uintptr_t>(object)) == GdiKind::Region ? HGDI_ERROR : nullptr;
  switch (o->gdiKind) {
    case GdiKind::Pen: return Swap(dc->pen, static_cast<PenObj*>(o));
    case GdiKind::Brush: return Swap(dc->brush, static_cast<BrushObj*>(o));
    case GdiKind::Font: return Swap(dc->font, static_cast<FontObj*>(o));
    case GdiKind::Bitmap: return SelectBitmap(dc, static_cast<BitmapObj*>(o));
    case GdiKind::Region: {
      // Selecting a region copies it into the clip instead of counting it as selected, so the
      // caller may delete it straight away. The return value is the clip's kind cast to a handle,
      // not a previous object.
      int kind = SelectClipRgn(hdc, reinterpret_cast<HRGN>(object));
      return kind == RGN_ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(kind));
    }
    case GdiKind::Dc: break;
  }
  return nullptr;
}

HPEN SelectObject(HDC hdc, HPEN pen) {
  DeviceContext* dc = gdi::Of(hdc);
  PenObj* p = gdi::Of(pen);
  return dc && p ? Swap(dc->pen, p) : nullptr;
}

HBRUSH SelectObject(HDC hdc, HBRUSH brush) {
  DeviceContext* dc = gdi::Of(hdc);
  BrushObj* b = gdi::Of(brush);
  return dc && b ? Swap(dc->brush, b) : nullptr;
}

HFONT SelectObject(HDC hdc, HFONT font) {
  DeviceContext* dc = gdi::Of(hdc);
  FontObj* f = gdi::Of(font);
  return dc && f ? Swap(dc->font, f) : nullptr;
}

// Fails on a DC that isn't a memory DC, even when both handles are live.
HBITMAP SelectObject(HDC hdc, HBITMAP bitmap) {
  DeviceContext* dc = gdi::Of(hdc);
  BitmapObj* b = gdi::Of(bitmap);
  return dc && b ? SelectBitmap(dc, b) : nullptr;
}

// Succeeds at once for stock objects, which stay. An object still selected is only marked, and
// Deselect erases it when its last user lets go. A second call on a marked object fails.
bool DeleteObject(HGDIOBJ object) {
  GdiObj* o = gdi::Of(object);
  if (!o || o->deletePending) return false;
  if (o->stock) return true;
  if (o->selections > 0) {
    o->deletePending = true;
    return true;
  }
  gdi::Erase(o);
  return true;
}

HGDIOBJ GetCurrentObject(HDC hdc, int type) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return nullptr;
  GdiObj* o = nullptr;
  switch (type) {
    case OBJ_PEN: o = dc->pen; break;
    case OBJ_BRUSH: o = dc->brush; break;
    case OBJ_FONT: o = dc->font; break;
    case OBJ_BITMAP: o = dc->bitmap; break;
    default: break;
  }
  // Null is also the answer for a bitmap query on a DC with no bitmap, and for type values not
  // listed above.
  return o ? o->Handle() : nullptr;
}

DWORD GetObjectType(HGDIOBJ object) {
  GdiObj* o = gdi::Of(object);
  if (!o) return 0;
  switch (o->gdiKind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Dc: break;
  }
  return 0;
}

DWORD GetObjectType(HDC hdc) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return 0;
  // Window, screen and printer DCs all answer OBJ_DC; only memory DCs are told apart.
  return dc->kind == DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
}

DWORD GdiObjectCount() { return static_cast<DWORD>(gdi::LiveCount()); }

// ---- Device context ----

namespace {
// Surfaces with a painter open, so that GdiFlush can end them all.
std::unordered_set<Surface*>& OpenSurfaces() {
  // Holds plain pointers. Begin adds a surface, and EndPainter, which the Surface destructor also
  // calls, removes it, so no destroyed surface stays in the set.
  static std::unordered_set<Surface*> open;
  return open;
}
}  // namespace

// One level of SaveDC. SaveDC fills it by position, so the order of the fields here must match the
// list there.
struct DeviceContext::Saved {
  PenObj* pen;
  BrushObj* brush;
  FontObj* font;
  BitmapObj* bitmap;
  COLORREF textColor, bkColor;
  int bkMode, rop2;
  UINT textAlign;
  int polyFillMode, stretchMode;
  bool antialias;
  POINT current;
  QPoint viewportOrg, windowOrg;
  std::optional<QRegion> appClip;

  // The saved objects stay selected (so not freed) while the state is kept.
  void Hold() const {
    for (GdiObj* o : Objects()) gdi::Select(o);
  }
  void Drop() const {
    for (GdiObj* o : Objects()) gdi::Deselect(o);
  }
  // Only memory DCs have a bitmap, so that entry may be null; Select and Deselect both ignore
  // null.
  std::array<GdiObj*, 4> Objects() const { return {pen, brush, font, bitmap}; }
};

// Each DC starts with a stock pen, brush and font, counted as selected so that the destructor can
// release them in the same way as any later choice.
DeviceContext::DeviceContext(Kind k) : GdiItem(kKind), kind(k) {
  pen = gdi::Of(static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  brush = gdi::Of(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  font = gdi::Of(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  gdi::Select(pen);
  gdi::Select(brush);
  gdi::Select(font);
  if (k == Kind::Memory) {
    // A memory DC has no window or device behind it, so it gets a one-pixel bitmap of its own;
    // until a real one is selected, this is its surface.
    defaultBitmap = gdi::Of(CreateCompatibleBitmap(nullptr, 1, 1));
    bitmap = defaultBitmap;
    gdi::Select(bitmap);
    surface = bitmap->surface;
  }
}

DeviceContext::~DeviceContext() {
  // The painter is closed first, while the surface is still attached. After that the saved levels
  // and the current selections give up their counts, which may erase objects already marked for
  // deletion.
  End();
  while (!saved.empty()) {
    saved.back()->Drop();
    saved.pop_back();
  }
  gdi::Deselect(pen);
  gdi::Deselect(brush);
  gdi::Deselect(font);
  gdi::Deselect(bitmap);
  // The default bitmap goes with the DC, or when whoever still has it selected lets it go.
  if (defaultBitmap && defaultBitmap->selections == 0) gdi::Erase(defaultBitmap);
  else if (defaultBitmap) defaultBitmap->deletePending = true;
}

// No value means drawing is unclipped, while an empty region means nothing shows at all. With both
// clips set, only their overlap counts, so a program's clip can never widen the system one.
std::optional<QRegion> DeviceContext::EffectiveClip() const {
  std::optional<QRegion> r = systemClip;
  if (appClip) r = r ? r->intersected(*appClip) : *appClip;
  return r;
}

QSize DeviceContext::DeviceSize() const {
  if (kind == Kind::Printer) return printerDevice ? QSize(printerDevice->width(), printerDevice->height()) : QSize();
  // While the screen's pixels are still waiting to be fetched, the size comes from the primary
  // screen, so asking for it doesn't trigger the fetch.
  if (kind == Kind::Screen && lazyPixels) {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize();
  }
  return surface ? surface->image.size() : QSize();
}

QImage* DeviceContext::Image() {
  if (lazyPixels) {
    // The callback is taken out and cleared before it runs, so it runs once, and a call back into
    // Image from inside it won't start it again.
    auto fill = std::move(lazyPixels);
    lazyPixels = nullptr;
    fill();
  }
  // The surface is read after the fill, so a surface the callback installs is the one returned.
  return surface ? &surface->image : nullptr;
}

// Returns a painter with this DC's clip and origin applied, or null when there is nothing to draw
// on. The painter stays open between calls and is reused until End, GdiFlush or another DC on the
// same surface closes it.
QPainter* DeviceContext::Begin() {
  QPainter* p = nullptr;
  if (kind == Kind::Printer) {
    // The printer's painter is opened and closed by its owner; here it is only borrowed while
    // active.
    if (!printerPainter || !printerPainter->isActive()) return nullptr;
    p = printerPainter;
  } else {
    if (!surface || surface->image.isNull()) return nullptr;
    // An image can have only one active painter, and two DCs may share a surface. The previous
    // owner's painter is closed, and a new one starts with default state, so the clip and origin
    // must be applied again.
    if (surface->owner != this) {
      surface->EndPainter();
      surface->painter = std::make_unique<QPainter>(&surface->image);
      surface->owner = this;
      OpenSurfaces().insert(surface.get());
      stateDirty = true;
    }
    p = surface->painter.get();
  }
  if (stateDirty) {
    // The clip is in device coordinates, but QPainter reads a clip region through its current
    // transform, so the transform is reset first and the translation added last. With an offset of
    // (10, 10) already in place, a clip from 0 to 50 would land at 10 to 60.
    p->resetTransform();
    if (auto clip = EffectiveClip()) {
      p->setClipRegion(*clip);
    } else {
      p->setClipping(false);
    }
    p->translate(Offset());
    stateDirty = false;
  }
  return p;
}

// Closes only a painter this DC opened; another DC's painter on the same surface, or the
// printer's, is left running. Marking the state dirty makes the next Begin apply the clip and
// origin again.
void DeviceContext::End() {
  if (surface && surface->owner == this) surface->EndPainter();
  stateDirty = true;
}

// Tells whoever set the surface's callback that the pixels have changed; surfaces without one need
// nothing.
void DeviceContext::Touched() {
  if (surface && surface->onChanged) surface->onChanged();
}

// The painter must be closed before the image it draws on is destroyed.
Surface::~Surface() { EndPainter(); }

void Surface::EndPainter() {
  if (painter) {
    painter->end();
    painter.reset();
    OpenSurfaces().erase(this);
  }
  // With no owner, the next Begin from whichever DC comes first opens a new painter.
  owner = nullptr;
}

void GdiFlush() {
  // Works on a copy because EndPainter removes each surface from the set, which would invalidate
  // the iterator of a loop over the set itself.
  std::vector<Surface*> open(OpenSurfaces().begin(), OpenSurfaces().end());
  for (Surface* s : open) s->EndPainter();
}

HDC CreateCompatibleDC(HDC hdc) {
  // A null handle is accepted, but a dead one fails. The given DC is only checked; nothing is
  // copied from it.
  if (hdc && !gdi::Of(hdc)) return nullptr;
  return gdi::Add(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory));
}

bool DeleteDC(HDC hdc) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  gdi::Erase(dc);
  return true;
}

// Returns the new depth, counted from 1, which can be passed to RestoreDC later; 0 means failure.
// The system clip isn't saved, only the one the program set.
int SaveDC(HDC hdc) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return 0;
  auto s = std::make_unique<DeviceContext::Saved>(DeviceContext::Saved{
      dc->pen, dc->brush, dc->font, dc->bitmap, dc->textColor, dc->bkColor, dc->bkMode, dc->rop2, dc->textAlign,
      dc->polyFillMode, dc->stretchMode, dc->antialias, dc->current, dc->viewportOrg, dc->windowOrg, dc->appClip});
  // The counts keep the saved objects alive even if the program selects others and deletes these
  // before restoring.
  s->Hold();
  dc->saved.push_back(std::move(s));
  return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC hdc, int which) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  int n = static_cast<int>(dc->saved.size());
  // Negative values count back from the newest level and positive ones name a level. With three
  // levels saved, -1 gives index 2 and 1 gives index 0, while 0 gives -1 and fails.
  int index = which < 0 ? n + which : which - 1;
  if (index < 0 || index >= n) return false;
  // Levels newer than the chosen one are thrown away without being applied, but their holds on
  // objects must still be released.
  while (static_cast<int>(dc->saved.size()) > index + 1) {
    dc->saved.back()->Drop();
    dc->saved.pop_back();
  }
  std::unique_ptr<DeviceContext::Saved> s = std::move(dc->saved.back());
  dc->saved.pop_back();
  // The saved objects are selected before Drop releases the saved level's holds. In the other
  // order, an object already marked for deletion could be erased just before it is put back.
  Swap(dc->pen, s->pen);
  Swap(dc->brush, s->brush);
  Swap(dc->font, s->font);
  if (s->bitmap) SelectBitmap(dc, s->bitmap);
  s->Drop();
  dc->textColor = s->textColor;
  dc->bkColor = s->bkColor;
  dc->bkMode = s->bkMode;
  dc->rop2 = s->rop2;
  dc->textAlign = s->textAlign;
  dc->polyFillMode = s->polyFillMode;
  dc->stretchMode = s->stretchMode;
  dc->antialias = s->antialias;
  dc->current = s->current;
  dc->viewportOrg = s->viewportOrg;
  dc->windowOrg = s->windowOrg;
  dc->appClip = s->appClip;
  // The clip and both origins may have changed, so a painter still open must not go on with the
  // old ones.
  dc->StateChanged();
  return true;
}

namespace {
// A setting of the DC: swaps in the new value and hands back the old one, or fails.
template <typename V, typename Valid>
V Exchange(HDC hdc, V DeviceContext::*field, V value, V failure, Valid valid) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !valid(value)) return failure;
  // After the swap the parameter holds the old setting. Begin applies only the clip and origin, so
  // changes made here don't need StateChanged.
  std::swap(dc->*field, value);
  return value;
}
template <typename V>
V Read(HDC hdc, V DeviceContext::*field, V failure) {
  DeviceContext* dc = gdi::Of(hdc);
  return dc ? dc->*field : failure;
}
constexpr auto kAny = [](auto) { return true; };
}  // namespace

// The colour is stored as given, so a system colour reference comes back from GetTextColor
// unresolved.
COLORREF SetTextColor(HDC dc, COLORREF color) { return Exchange(dc, &DeviceContext::textColor, color, CLR_INVALID, kAny); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DeviceContext::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &DeviceContext::bkColor, color, CLR_INVALID, kAny); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DeviceContext::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  // The failure value 0 isn't a valid mode, so callers can tell it from a previous setting; the
  // same goes for the other mode setters below.
  return Exchange(dc, &DeviceContext::bkMode, mode, 0, [](int m) { return m == TRANSPARENT || m == OPAQUE; });
}
int GetBkMode(HDC dc) { return Read(dc, &DeviceContext::bkMode, 0); }
int SetROP2(HDC dc, int mode) {
  return Exchange(dc, &DeviceContext::rop2, mode, 0, [](int m) { return m >= R2_BLACK && m <= R2_WHITE; });
}
int GetROP2(HDC dc) { return Read(dc, &DeviceContext::rop2, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &DeviceContext::textAlign, align, 0xFFFFFFFFu, kAny); }
UINT GetTextAlign(HDC dc) { return Read(dc, &DeviceContext::textAlign, 0xFFFFFFFFu); }
int SetPolyFillMode(HDC dc, int mode) {
  return Exchange(dc, &DeviceContext::polyFillMode, mode, 0, [](int m) { return m == ALTERNATE || m == WINDING; });
}
int SetStretchBltMode(HDC dc, int mode) {
  return Exchange(dc, &DeviceContext::stretchMode, mode, 0, [](int m) { return m >= BLACKONWHITE && m <= HALFTONE; });
}
// False means either that antialiasing was off or that the DC is invalid.
bool SetAntialias(HDC dc, bool on) { return Exchange(dc, &DeviceContext::antialias, on, false, kAny); }

bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  // The old origin is written before the change, and old may be null when the caller doesn't want
  // it.
  if (old) *old = POINT{dc->viewportOrg.x(), dc->viewportOrg.y()};
  dc->viewportOrg = QPoint(x, y);
  dc->StateChanged();
  return true;
}

bool GetViewportOrgEx(HDC hdc, POINT* origin) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !origin) return false;
  *origin = POINT{dc->viewportOrg.x(), dc->viewportOrg.y()};
  return true;
}

bool SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  if (old) *old = POINT{dc->windowOrg.x(), dc->windowOrg.y()};
  dc->windowOrg = QPoint(x, y);
  // An open painter may still carry a translation from the old origin, so it has to be set up
  // again before the next drawing.
  dc->StateChanged();
  return true;
}

int GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return 0;
  QSize size = dc->DeviceSize();
  // Anything but a printer reports 96 dots per inch, whatever the real screen density.
  int dpi = dc->kind == DeviceContext::Kind::Printer ? dc->printerDpi : 96;
  switch (index) {
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    case BITSPIXEL: return dc->bitmap ? dc->bitmap->bitsPerPixel : 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    // Without a paper size, the physical page is taken to be the printable size.
    case PHYSICALWIDTH: return dc->printerPaper.isEmpty() ? size.width() : dc->printerPaper.width();
    case PHYSICALHEIGHT: return dc->printerPaper.isEmpty() ? size.height() : dc->printerPaper.height();
    case PHYSICALOFFSETX: return dc->printerOffset.x();
    case PHYSICALOFFSETY: return dc->printerOffset.y();
    default: return 0;
  }
}

// ---- Clipping ----

namespace {
// Stands in for the clip when none is set, so combining has a starting region. It is in device
// coordinates, with its origin at (0, 0).
QRegion DeviceArea(const DeviceContext* dc) { return QRegion(QRect(QPoint(0, 0), dc->DeviceSize())); }

// Classes the combined system and program clip as it is, without cutting it to the device area;
// GetClipBox does make that cut.
int ClipKind(const DeviceContext* dc) {
  auto clip = dc->EffectiveClip();
  return RegionKind(clip ? *clip : DeviceArea(dc));
}
}  // namespace

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return RGN_ERROR;
  // A null region with RGN_COPY removes the program's clip, leaving only the system one. The other
  // modes need a region to combine with, so they fail.
  if (!region) {
    if (mode != RGN_COPY) return RGN_ERROR;
    dc->appClip.reset();
  } else {
    const RegionObj* r = gdi::Of(region);
    if (!r) return RGN_ERROR;
    // The region is taken in device coordinates, with no offset added. Where no clip was set, the
    // modes that combine start from the whole device.
    QRegion current = dc->appClip ? *dc->appClip : DeviceArea(dc);
    switch (mode) {
      case RGN_COPY: dc->appClip = r->rgn; break;
      case RGN_AND: dc->appClip = current.intersected(r->rgn); break;
      case RGN_OR: dc->appClip = current.united(r->rgn); break;
      case RGN_XOR: dc->appClip = current.xored(r->rgn); break;
      case RGN_DIFF: dc->appClip = current.subtracted(r->rgn); break;
      // Returning here skips StateChanged, which is right because the clip hasn't been altered.
      default: return RGN_ERROR;
    }
  }
  dc->StateChanged();
  return ClipKind(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return RGN_ERROR;
  QRegion current = dc->appClip ? *dc->appClip : DeviceArea(dc);
  // The rectangle is in logical coordinates and the clip in device ones. With an offset of (10,
  // 20), the rectangle (0, 0)-(30, 30) keeps device pixels (10, 20)-(40, 50).
  dc->appClip = current.intersected(RectOf(left, top, right, bottom).translated(dc->Offset()));
  dc->StateChanged();
  return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return RGN_ERROR;
  QRegion current = dc->appClip ? *dc->appClip : DeviceArea(dc);
  // With no clip set, this cuts from the whole device. On a 100 by 100 surface with no offset or
  // system clip, removing the top 50 rows leaves one rectangle, a simple region; a hole in the
  // middle makes it complex.
  dc->appClip = current.subtracted(RectOf(left, top, right, bottom).translated(dc->Offset()));
  dc->StateChanged();
  return ClipKind(dc);
}

int GetClipBox(HDC hdc, RECT& box) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return RGN_ERROR;
  auto clip = dc->EffectiveClip();
  // The clip may reach past the device, so it is cut to the area that can really be drawn on.
  QRegion r = clip ? clip->intersected(DeviceArea(dc)) : DeviceArea(dc);
  // Moves the box back to logical coordinates, undoing the shift made by IntersectClipRect: with
  // an offset of (10, 20), device (10, 20)-(40, 50) is reported as (0, 0)-(30, 30).
  QRect b = r.boundingRect().translated(-dc->Offset());
  box = r.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return RegionKind(r);
}

}  // namespace plat
