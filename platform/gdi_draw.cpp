// Lines, shapes, fills and pixels.
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/gdi_internal.h"

namespace plat {
namespace {

// One drawing call: the painter ready, and the window told afterwards.
class Op {
 public:
  // Clears the opacity and antialiasing left by earlier calls. A null DC, or one that yields no
  // painter, leaves p null, so callers must test p before they draw.
  explicit Op(DeviceContext* dc) : dc_(dc), p(dc ? dc->Begin() : nullptr) {
    if (p) {
      p->setRenderHint(QPainter::Antialiasing, dc->antialias);
      p->setOpacity(1.0);
    }
  }
  // Runs on every return path once a painter was obtained, so callers need no notification of
  // their own.
  ~Op() {
    if (p) dc_->Touched();
  }
  // A copy would report the same drawing twice.
  Op(const Op&) = delete;
  Op& operator=(const Op&) = delete;

 private:
  DeviceContext* dc_;

 public:
  QPainter* p;
};

// ---- One-pixel lines ----
// Drawn here rather than by QPainter: GDI leaves out the end point of every line whichever way it
// runs, and a styled pen fills its gaps with the background colour when the mode is opaque.

QRgb ApplyRop2(int rop, QRgb pen, QRgb dst) {
  // Combines pen and destination bit by bit. The inversions also disturb the top byte, so the
  // result is masked to 24 bits and made opaque. Example: pen FF00FF XOR white gives 00FF00, and a
  // second XOR brings white back. R2_COPYPEN falls to the default case.
  QRgb r;
  switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(pen | dst); break;
    case R2_MASKNOTPEN: r = ~pen & dst; break;
    case R2_NOTCOPYPEN: r = ~pen; break;
    case R2_MASKPENNOT: r = pen & ~dst; break;
    case R2_NOT: r = ~dst; break;
    case R2_XORPEN: r = pen ^ dst; break;
    case R2_NOTMASKPEN: r = ~(pen & dst); break;
    case R2_MASKPEN: r = pen & dst; break;
    case R2_NOTXORPEN: r = ~(pen ^ dst); break;
    case R2_NOP: r = dst; break;
    case R2_MERGENOTPEN: r = ~pen | dst; break;
    case R2_MERGEPENNOT: r = pen | ~dst; break;
    case R2_MERGEPEN: r = pen | dst; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: r = pen; break;
  }
  return 0xFF000000 | (r & 0xFFFFFF);
}

// Writes single pixels straight into the DC's image: the painter is ended first, and the image's
// bits, format and bounds are taken once, since a line plots hundreds of pixels.
class PixelWriter {
 public:
  // The DC must have an image, as it is dereferenced without a test; ExactLines checks this for
  // the callers here.
  explicit PixelWriter(DeviceContext* dc) : img_(*dc->Image()), offset_(dc->Offset()), clip_(dc->EffectiveClip()) {
    // Must come before bits() is taken below, so that no painter is active on the image while its
    // memory is written directly.
    dc->surface->EndPainter();
    rop_ = dc->rop2;
    QRect bounds = img_.rect();
    if (clip_) {
      // The edges kept below are inclusive. An empty clip leaves right_ below left_, so that
      // nothing passes the tests in Plot.
      bounds = bounds.intersected(clip_->boundingRect());
      // Dropping a one-rectangle clip spares a region lookup for each pixel and lets Run take its
      // fast path.
      if (clip_->rectCount() == 1) clip_.reset();   // the bounds say it all
    }
    left_ = bounds.left();
    top_ = bounds.top();
    right_ = bounds.right();
    bottom_ = bounds.bottom();
    format_ = img_.format();
    bits_ = img_.bits();
    stride_ = img_.bytesPerLine();
  }
  // Takes logical coordinates and silently drops pixels outside the bounds or the clip.
  void Plot(int x, int y, QRgb color) {
    const int dx = x + offset_.x(), dy = y + offset_.y();
    if (dx < left_ || dx > right_ || dy < top_ || dy > bottom_ || (clip_ && !clip_->contains(QPoint(dx, dy)))) return;
    Write(dx, dy, color);
  }
  // Plot(x + i * sx, y + i * sy) for i in [0, n), one of sx and sy 0: the volume and MACD sticks
  // of a wide chart are thousands of such runs a frame.
  void Run(int x, int y, int sx, int sy, int n, QRgb color) {
    // A clip of several rectangles has to be asked pixel by pixel, and other formats have no
    // direct access here, so both go through Plot.
    if (clip_ || (format_ != QImage::Format_BGR888 && format_ != QImage::Format_RGB32 &&
                  format_ != QImage::Format_ARGB32 && format_ != QImage::Format_ARGB32_Premultiplied)) {
      for (int i = 0; i < n; ++i) Plot(x + i * sx, y + i * sy, color);
      return;
    }
    x += offset_.x();
    y += offset_.y();
    // The steps whose pixel lies within the bounds.
    int lo = 0, hi = n - 1;
    // Narrows lo..hi to the steps i for which start + i * step lies within min..max; it holds only
    // for steps of -1, 0 and 1. From -3 going up with bounds 0..99, lo becomes 3. From 105 going
    // down, lo becomes 6.
    auto keep = [&](int start, int step, int min, int max) {
      if (step == 0) {
        // The fixed coordinate is out of range, so no step can be visible. lo is at least 0 and hi
        // can only shrink from here, so the range stays empty.
        if (start < min || start > max) hi = -1;
      } else if (step > 0) {
        lo = std::max(lo, min - start);
        hi = std::min(hi, max - start);
      } else {
        lo = std::max(lo, start - max);
        hi = std::min(hi, start - min);
      }
    };
    keep(x, sx, left_, right_);
    keep(y, sy, top_, bottom_);
    if (lo > hi) return;
    // A plain copy does not depend on the old pixel, so three bytes are stored without reading the
    // destination or choosing a format each time.
    if (rop_ == R2_COPYPEN && format_ == QImage::Format_BGR888) {
      uchar* p = bits_ + static_cast<std::ptrdiff_t>(y + lo * sy) * stride_ + 3 * static_cast<std::ptrdiff_t>(x + lo * sx);
      // Distance in bytes between neighbouring pixels of the run: 3 for a step to the right, -3 to
      // the left, and one stride up or down for vertical runs.
      const std::ptrdiff_t step = sy * stride_ + 3 * sx;
      const auto b = static_cast<uchar>(qBlue(color)), g = static_cast<uchar>(qGreen(color)),
                 r = static_cast<uchar>(qRed(color));
      for (int i = lo; i <= hi; ++i, p += step) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
      return;
    }
    // Write does no bounds check, but lo..hi already holds only visible steps.
    for (int i = lo; i <= hi; ++i) Write(x + i * sx, y + i * sy, color);
  }

 private:
  // Expects image coordinates that the caller has checked; a wrong one would write outside the
  // buffer.
  void Write(int dx, int dy, QRgb color) {
    uchar* row = bits_ + static_cast<std::ptrdiff_t>(dy) * stride_;
    switch (format_) {
      case QImage::Format_RGB32:
      case QImage::Format_ARGB32:
      case QImage::Format_ARGB32_Premultiplied: {
        // Straight and premultiplied alpha can share this branch because ApplyRop2 returns opaque
        // pixels, for which the two forms are equal.
        auto* p = reinterpret_cast<QRgb*>(row) + dx;
        *p = ApplyRop2(rop_, color, *p);
        break;
      }
      case QImage::Format_BGR888: {
        uchar* p = row + 3 * static_cast<std::ptrdiff_t>(dx);
        // The bytes lie in the order blue, green, red, so they are swapped into a QRgb for the
        // raster operation and back afterwards.
        const QRgb r = rop_ == R2_COPYPEN ? color : ApplyRop2(rop_, color, qRgb(p[2], p[1], p[0]));
        p[0] = static_cast<uchar>(qBlue(r));
        p[1] = static_cast<uchar>(qGreen(r));
        p[2] = static_cast<uchar>(qRed(r));
        break;
      }
      default:
        // Other layouts go through QImage's own accessors, which are slower but know the format.
        img_.setPixel(dx, dy, ApplyRop2(rop_, color, img_.pixel(dx, dy)));
        break;
    }
  }

  QImage& img_;
  QPoint offset_;
  // After the constructor this holds a value only when the bounds alone cannot describe the clip.
  std::optional<QRegion> clip_;
  int rop_ = R2_COPYPEN;
  // Inclusive limits in image coordinates; the starting values describe an empty area.
  int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
  QImage::Format format_ = QImage::Format_Invalid;
  // Stays valid only while the image keeps the same buffer, so a writer should live no longer than
  // one drawing call.
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
};

// The dash pattern of a one-pixel pen, in pixels, walked along a run of lines.
class Dashes {
 public:
  // A solid pen leaves the pattern empty, which Solid and Next take as unbroken ink. Lengths are
  // cut to whole pixels but kept at 1 or more, so that no entry vanishes.
  explicit Dashes(const QPen& pen) {
    if (pen.style() != Qt::SolidLine)
      for (qreal d : pen.dashPattern()) pattern_.push_back(std::max(1, static_cast<int>(d)));
  }
  bool Solid() const { return pattern_.empty(); }
  // True when the next pixel is ink, false for a gap.
  bool Next() {
    if (pattern_.empty()) return true;
    // Even entries are ink and odd ones gaps. With a pattern of 4, 2 the first four calls return
    // true, the next two false, and then it starts again. The answer is taken before the index
    // moves on.
    bool ink = (index_ % 2) == 0;
    if (++count_ >= pattern_[index_]) {
      count_ = 0;
      index_ = (index_ + 1) % pattern_.size();
    }
    return ink;
  }

 private:
  std::vector<int> pattern_;
  std::size_t index_ = 0;
  int count_ = 0;
};

// Integer line stepping with one error term. From (0,0) to (4,2), err starts at 2 and the pixels
// are (0,0), (1,0), (2,1) and (3,1); (4,2) is left out. Equal end points draw nothing. The dash
// position lives in the caller's object and carries over to the next line.
void RasterLine(PixelWriter& out, Dashes& dashes, QRgb ink, std::optional<QRgb> gap, int x0, int y0, int x1, int y1) {
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int steps = std::max(dx, dy);
  int err = (dx > dy ? dx : -dy) / 2;
  // Solid horizontal and vertical lines need no error term. steps is the length without the end
  // point, so Run leaves out the same pixel as the loop below.
  if (dashes.Solid() && (dx == 0 || dy == 0)) {
    out.Run(x0, y0, dx == 0 ? 0 : sx, dy == 0 ? 0 : sy, steps, ink);
    return;
  }
  int x = x0, y = y0;
  for (int i = 0; i < steps; ++i) {   // the end point is not drawn
    // Next is called for each pixel even when gaps are not painted, as the pattern would otherwise
    // lose its place.
    if (dashes.Next()) {
      out.Plot(x, y, ink);
    } else if (gap) {
      out.Plot(x, y, *gap);
    }
    // Both tests must see the error as it was before this step; the first one may already have
    // changed err.
    int e = err;
    if (e > -dx) {
      err -= dy;
      x += sx;
    }
    if (e < dy) {
      err += dx;
      y += sy;
    }
  }
}

// Repacks the channels, since COLORREF keeps red in the lowest byte and QRgb keeps blue there.
QRgb ToQRgb(COLORREF c) {
  COLORREF rgb = ColorToRGB(c);
  return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// One-pixel pens on an image without anti-aliasing take the exact path.
bool ExactLines(DeviceContext* dc) { return dc->Image() && !dc->antialias && dc->pen->qpen.widthF() == 0 && !dc->pen->null; }

// Callers must have checked ExactLines. Each segment omits its end, which the next one draws as
// its start, so a shared corner is plotted once and XOR does not cancel there. The very last point
// stays undrawn. The writer ends any open painter, so one obtained earlier must not be used
// afterwards.
void DrawExactPolyline(DeviceContext* dc, const POINT* points, int count) {
  PixelWriter out(dc);
  Dashes dashes(dc->pen->qpen);
  QRgb ink = ToQRgb(dc->pen->color);
  std::optional<QRgb> gap;
  // Without a value here the gaps of a styled pen keep what was there before.
  if (dc->bkMode == OPAQUE && dc->pen->qpen.style() != Qt::SolidLine) gap = ToQRgb(dc->bkColor);
  for (int i = 0; i + 1 < count; ++i)
    RasterLine(out, dashes, ink, gap, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  dc->Touched();
}

// Pen and brush for a figure; the raster mode applies to both.
void UseFigure(QPainter* p, DeviceContext* dc, bool withBrush) {
  p->setCompositionMode(gdi::Rop2Mode(dc->rop2));
  p->setPen(dc->pen->qpen);
  // Setting no brush explicitly clears one left by an earlier figure, which would otherwise fill
  // this one.
  p->setBrush(withBrush ? dc->brush->qbrush : QBrush(Qt::NoBrush));
  // Only hatches and dashes have gaps for the background colour (and Qt strokes
  // differently in opaque mode, so it is set only then).
  bool gaps = (withBrush && dc->brush->style == BS_HATCHED) || dc->pen->qpen.style() != Qt::SolidLine;
  p->setBackgroundMode(dc->bkMode == OPAQUE && gaps ? Qt::OpaqueMode : Qt::TransparentMode);
  p->setBackground(gdi::ToQColor(dc->bkColor));
}

// Setup for brush-only calls. They pass their own composition mode, so the DC's rop2 does not
// affect them; in opaque mode the gaps of a patterned brush get the background colour.
void UseFill(QPainter* p, DeviceContext* dc, QPainter::CompositionMode mode) {
  p->setCompositionMode(mode);
  p->setBackgroundMode(dc->bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  p->setBackground(gdi::ToQColor(dc->bkColor));
}

// Accepts corners in any order and treats right and bottom as exclusive: (10, 5, 2, 1) gives x =
// 2, y = 1, width 8 and height 4. Equal edges give an empty rectangle.
QRect Normalized(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

// A one-pixel solid pen is drawn as exact strips: no pixel twice, so XOR frames vanish cleanly.
bool ThinSolid(const PenObj* pen) {
  return !pen->null && pen->qpen.widthF() == 0 && pen->qpen.style() == Qt::SolidLine;
}

// The top and bottom strips take the corners, and the side strips only the rows between. A 4 x 3
// frame is 4 + 4 + 1 + 1 = 10 pixels. The size tests keep a frame one pixel high or wide from
// being painted twice.
void FrameStrips(QPainter* p, const QRect& r, const QBrush& brush) {
  if (r.isEmpty()) return;
  p->fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
  if (r.height() > 1) p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
  if (r.height() > 2) {
    p->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), brush);
    if (r.width() > 1) p->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), brush);
  }
}

// The bounding box of a shape as QPainter draws its outline: GDI's right and bottom are exclusive.
QRect ShapeBox(int left, int top, int right, int bottom) {
  QRect r = Normalized(left, top, right, bottom);
  // Qt's outline reaches one pixel beyond the width it is given, so edges 0 and 10 become a width
  // of 9, covering columns 0 to 9.
  return QRect(r.left(), r.top(), std::max(r.width() - 1, 0), std::max(r.height() - 1, 0));
}

// Qt's angles: 1/16 degree, counter-clockwise from three o'clock, like GDI's arcs.
int AngleOf(const QRect& box, int x, int y) {
  double cx = box.left() + box.width() / 2.0;
  double cy = box.top() + box.height() / 2.0;
  // y is negated because it grows downwards on screen while the angles run counter-clockwise. A
  // point straight above the centre gives 90 degrees, or 1440.
  double a = std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
  return static_cast<int>(std::lround(a * 16));
}

void ArcAngles(const QRect& box, int xs, int ys, int xe, int ye, int& start, int& span) {
  start = AngleOf(box, xs, ys);
  int end = AngleOf(box, xe, ye);
  // The sweep must be positive to run counter-clockwise from start to end. From 1440 to 0 the
  // difference is -1440, and one full turn makes it 4320, or 270 degrees. Equal angles give the
  // whole ellipse.
  span = end - start;
  while (span <= 0) span += 360 * 16;
}

enum class ArcKind { Arc, Pie, Chord };

// Common path of Arc, Pie and Chord; only the last two use the brush. The two points matter for
// their direction from the centre and need not lie on the curve.
bool DrawArcShape(DeviceContext* dc, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!dc) return false;
  // Nothing would change, so it succeeds before an Op exists and the window is not told of any
  // drawing.
  if (dc->rop2 == R2_NOP) return true;
  Op op(dc);
  if (!op.p) return false;
  QRect box = ShapeBox(l, t, r, b);
  int start = 0, span = 0;
  ArcAngles(box, xs, ys, xe, ye, start, span);
  UseFigure(op.p, dc, kind != ArcKind::Arc);
  switch (kind) {
    case ArcKind::Arc: op.p->drawArc(box, start, span); break;
    case ArcKind::Pie: op.p->drawPie(box, start, span); break;
    case ArcKind::Chord: op.p->drawChord(box, start, span); break;
  }
  return true;
}

}  // namespace

bool MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  // Handed out before the position is overwritten, so the caller can restore it later.
  if (old) *old = dc->current;
  dc->current = POINT{x, y};
  return true;
}

bool GetCurrentPositionEx(HDC hdc, POINT* point) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !point) return false;
  *point = dc->current;
  return true;
}

bool LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  POINT from = dc->current;
  // The position moves before any test, so it advances even when the pen is null, the mode draws
  // nothing, or painting fails. A chain of LineTo calls depends on this.
  dc->current = POINT{x, y};
  if (dc->pen->null || dc->rop2 == R2_NOP || (from.x == x && from.y == y)) return true;
  if (ExactLines(dc)) {
    POINT run[] = {from, POINT{x, y}};
    DrawExactPolyline(dc, run, 2);
    return true;
  }
  Op op(dc);
  if (!op.p) return false;
  UseFigure(op.p, dc, false);
  op.p->drawLine(from.x, from.y, x, y);
  return true;
}

// Unlike LineTo, this neither reads nor moves the current position. Fewer than two points is a
// failure, while a null pen counts as success.
bool Polyline(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !points || count < 2) return false;
  if (dc->pen->null || dc->rop2 == R2_NOP) return true;
  if (ExactLines(dc)) {
    DrawExactPolyline(dc, points, count);
    return true;
  }
  Op op(dc);
  if (!op.p) return false;
  UseFigure(op.p, dc, false);
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  op.p->drawPolyline(poly);
  return true;
}

bool Polygon(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !points || count < 2) return false;
  if (dc->rop2 == R2_NOP) return true;
  Op op(dc);
  if (!op.p) return false;
  UseFigure(op.p, dc, true);
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  // drawPolygon closes the figure itself, so the first point need not be repeated. The fill mode
  // matters only where the outline crosses itself.
  op.p->drawPolygon(poly, dc->polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return true;
}

// Fill and outline are painted separately, with the method depending on the pen. In the thin-pen
// branches the fill stays inside the frame, so a raster mode such as XOR meets each pixel once.
bool Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  if (dc->rop2 == R2_NOP) return true;
  Op op(dc);
  if (!op.p) return false;
  QRect r = Normalized(left, top, right, bottom);
  const PenObj* pen = dc->pen;
  UseFigure(op.p, dc, false);
  if (pen->null) {
    // Without a pen the fill is one pixel smaller on the right and at the bottom.
    if (!dc->brush->null) op.p->fillRect(r.adjusted(0, 0, -1, -1), dc->brush->qbrush);
    return true;
  }
  if (ThinSolid(pen)) {
    // With a side of 2 or less the frame covers everything and there is no interior to fill.
    if (!dc->brush->null && r.width() > 2 && r.height() > 2)
      op.p->fillRect(r.adjusted(1, 1, -1, -1), dc->brush->qbrush);
    FrameStrips(op.p, r, QBrush(pen->qpen.color()));
    return true;
  }
  // Styled one-pixel pens. The fill has to come first, because DrawExactPolyline ends the painter
  // that op.p points to.
  if (ExactLines(dc)) {
    if (!dc->brush->null && r.width() > 2 && r.height() > 2)
      op.p->fillRect(r.adjusted(1, 1, -1, -1), dc->brush->qbrush);
    // The last column and row inside the rectangle: left 0 and right 10 give 9.
    int rt = r.left() + r.width() - 1, bt = r.top() + r.height() - 1;
    // The ring returns to its start because each segment leaves out its end; the fourth side needs
    // that fifth point to be complete.
    POINT ring[] = {{r.left(), r.top()}, {rt, r.top()}, {rt, bt}, {r.left(), bt}, {r.left(), r.top()}};
    DrawExactPolyline(dc, ring, 5);
    return true;
  }
  QRect box = ShapeBox(left, top, right, bottom);
  if ((pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME && pen->width > 1) {
    // Pulls the outline in so that a wide pen stays within the rectangle. Width 5 moves every edge
    // in by 2; width 4 moves left and top by 2 but right and bottom by 1.
    int in = pen->width / 2;
    box.adjust(in, in, -(pen->width - 1 - in), -(pen->width - 1 - in));
  }
  // Painted before the outline, which then covers the edge of the fill.
  if (!dc->brush->null) op.p->fillRect(r.adjusted(1, 1, -1, -1), dc->brush->qbrush);
  op.p->drawRect(box);
  return true;
}

bool RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  if (dc->rop2 == R2_NOP) return true;
  Op op(dc);
  if (!op.p) return false;
  UseFigure(op.p, dc, true);
  // The caller gives the full width and height of the corner ellipse, while Qt wants radii, hence
  // the halves.
  op.p->drawRoundedRect(ShapeBox(left, top, right, bottom), ellipseWidth / 2.0, ellipseHeight / 2.0);
  return true;
}

bool Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  if (dc->rop2 == R2_NOP) return true;
  Op op(dc);
  if (!op.p) return false;
  UseFigure(op.p, dc, true);
  op.p->drawEllipse(ShapeBox(left, top, right, bottom));
  return true;
}

bool Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArcShape(gdi::Of(hdc), ArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}
bool Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArcShape(gdi::Of(hdc), ArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}
bool Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return DrawArcShape(gdi::Of(hdc), ArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}

// Returns 1 also when there is nothing to paint, as with a null brush or an empty rectangle; 0
// means a refused handle or no painter. The colour replaces the destination without regard to
// rop2.
int FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
  DeviceContext* dc = gdi::Of(hdc);
  const BrushObj* b = gdi::Of(brush);
  if (!dc || !b) return 0;
  if (b->null) return 1;
  QRect r = Normalized(rect.left, rect.top, rect.right, rect.bottom);
  if (r.isEmpty()) return 1;
  Op op(dc);
  if (!op.p) return 0;
  UseFill(op.p, dc, QPainter::CompositionMode_SourceOver);
  op.p->fillRect(r, b->qbrush);
  return 1;
}

int FrameRect(HDC hdc, const RECT& rect, HBRUSH brush) {
  DeviceContext* dc = gdi::Of(hdc);
  const BrushObj* b = gdi::Of(brush);
  if (!dc || !b) return 0;
  if (b->null) return 1;
  Op op(dc);
  if (!op.p) return 0;
  UseFill(op.p, dc, QPainter::CompositionMode_SourceOver);
  // The frame is one pixel wide and lies inside the rectangle, drawn with the brush; the DC's pen
  // plays no part.
  FrameStrips(op.p, Normalized(rect.left, rect.top, rect.right, rect.bottom), b->qbrush);
  return 1;
}

bool InvertRect(HDC hdc, const RECT& rect) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  Op op(dc);
  if (!op.p) return false;
  // This mode looks only at the destination, so the black below is just a placeholder. Inverting
  // the same rectangle twice restores it.
  op.p->setCompositionMode(QPainter::RasterOp_NotDestination);
  op.p->fillRect(Normalized(rect.left, rect.top, rect.right, rect.bottom), Qt::black);
  return true;
}

bool DrawFocusRect(HDC hdc, const RECT& rect) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  Op op(dc);
  if (!op.p) return false;
  // XOR with white inverts the pixels the pattern covers, so a second call with the same rectangle
  // erases the frame.
  op.p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  op.p->setBackgroundMode(Qt::TransparentMode);
  // A fixed origin keeps the dots in the same places from call to call; a shifted pattern would
  // leave remains instead of erasing.
  op.p->setBrushOrigin(0, 0);
  FrameStrips(op.p, Normalized(rect.left, rect.top, rect.right, rect.bottom), QBrush(Qt::white, Qt::Dense4Pattern));
  return true;
}

bool FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  DeviceContext* dc = gdi::Of(hdc);
  const RegionObj* rgn = gdi::Of(region);
  const BrushObj* b = gdi::Of(brush);
  if (!dc || !rgn || !b) return false;
  if (b->null) return true;
  Op op(dc);
  if (!op.p) return false;
  UseFill(op.p, dc, QPainter::CompositionMode_SourceOver);
  // The region is in device coordinates.
  QPoint off = dc->Offset();
  // The painter adds the DC's offset itself, so it is taken off here to avoid applying it twice.
  for (const QRect& r : rgn->rgn) op.p->fillRect(r.translated(-off), b->qbrush);
  return true;
}

// Returns the colour actually asked for after ColorToRGB, or CLR_INVALID when the pixel is
// clipped, outside the image or cannot be painted.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return CLR_INVALID;
  QPoint d = QPoint(x, y) + dc->Offset();
  // Both the clip and the image bounds are tested in device coordinates, so the offset has to be
  // added first.
  if (auto clip = dc->EffectiveClip(); clip && !clip->contains(d)) return CLR_INVALID;
  COLORREF rgb = ColorToRGB(color);
  if (QImage* img = dc->Image()) {
    if (!img->rect().contains(d)) return CLR_INVALID;
    dc->surface->EndPainter();
    img->setPixel(d, qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    dc->Touched();
    return rgb;
  }
  // A DC without an image is painted through the painter, which takes the logical x and y and not
  // the shifted point d.
  Op op(dc);
  if (!op.p) return CLR_INVALID;
  op.p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  op.p->fillRect(QRect(x, y, 1, 1), gdi::ToQColor(rgb));
  return rgb;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return CLR_INVALID;
  QImage* img = dc->Image();
  QPoint d = QPoint(x, y) + dc->Offset();
  // Pixels can be read back only from a DC with an image; other DCs give CLR_INVALID.
  if (!img || !img->rect().contains(d)) return CLR_INVALID;
  if (auto clip = dc->EffectiveClip(); clip && !clip->contains(d)) return CLR_INVALID;
  dc->surface->EndPainter();
  return gdi::FromQColor(img->pixel(d));
}

// Fills with the DC's own brush, or changes the destination without one. BitBlt and StretchBlt
// send their source-free codes here.
bool PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = gdi::Of(hdc);
  if (!dc) return false;
  // Negative sizes extend to the left or upwards: x = 10 with width = -4 covers columns 6 to 9.
  QRect r = Normalized(x, y, x + width, y + height);
  Op op(dc);
  if (!op.p) return false;
  UseFill(op.p, dc, QPainter::CompositionMode_SourceOver);
  switch (rop) {
    case PATCOPY:
      if (!dc->brush->null) op.p->fillRect(r, dc->brush->qbrush);
      break;
    case PATINVERT:
      // Replaces the mode set by UseFill and must come before the fill. With a null brush the call
      // still succeeds but paints nothing.
      op.p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      if (!dc->brush->null) op.p->fillRect(r, dc->brush->qbrush);
      break;
    case DSTINVERT:
      op.p->setCompositionMode(QPainter::RasterOp_NotDestination);
      op.p->fillRect(r, Qt::black);
      break;
    case BLACKNESS: op.p->fillRect(r, Qt::black); break;
    case WHITENESS: op.p->fillRect(r, Qt::white); break;
    default: return false;
  }
  return true;
}

}  // namespace plat
