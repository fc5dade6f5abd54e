// The painters of the indicator's output styles, one per family, and what they share for one
// indicator in one paint. GUI thread.
#pragma once

#include <cstdint>
#include <optional>

#include "analysis/formula/indicator.h"
#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/formula/paint/paint_settings.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

// The lowest low and highest high of the first K-line output over the window, in bar units.
struct PriceExtremes {
  std::uint32_t low;
  std::uint32_t high;
};

struct OutputPaint {
  CZkIndex& index;
  const EDibBitmap& bitmap;
  plat::HDC dc;
  const PaneGeometry& pane;
  const IndexPaintSettings& settings;
  const UtilSettings& theme;   // colours and fonts
  bool antiAlias;     // smooth one-pixel lines: set by the settings and allowed by the chart
  double divisor;     // of the bar copies' prices
  std::optional<PriceExtremes> extremes;
};

// One colour with a one-pixel pen and a solid brush of it, made once per output.
struct PenBrush {
  explicit PenBrush(plat::COLORREF c);
  plat::COLORREF color;
  plat::COLORREF rgb;   // the colour the pen's pixels take
  plat::GdiHandle<plat::HPEN> pen;
  plat::GdiHandle<plat::HBRUSH> brush;
};

// The output's own colour when it has one (that colour replaces rise, fall and doji), else the
// theme's COLOR<themeKey>.
plat::COLORREF OutputColor(const OutputPaint& p, const CZkIndexVariable& v, int themeKey);

// The XOR squares of a selected indicator along one output: at most one per 70 pixels. Each
// square leaves the pen, the raster mode and the current position as it found them.
class SelectionSquares {
 public:
  explicit SelectionSquares(const OutputPaint& paint);
  // True when it drew a square (with GDI, so pixels taken before are stale). Inline: an
  // unselected indicator asks at every point.
  bool At(int x, int y) { return on_ && (!any_ || x >= lastX_ + 70) && Square(x, y); }

 private:
  bool Square(int x, int y);

  plat::HDC dc_;
  bool on_;
  bool any_ = false;
  int lastX_ = 0;
  plat::GdiHandle<plat::HPEN> white_;
};

// Upright one-pixel lines of a PenBrush's pen and single pixels (the sticks and wicks, thousands a
// frame in a wide chart), written straight into the picture when the DC would draw them just so:
// copy mode, no smoothing, the origin at the picture's corner and no clip inside it. Otherwise the
// DC draws them with the pen. The last run is held back until the next one: where that one lies
// in the same column, the rows it covers are written once, by it (not for a selected indicator,
// whose squares draw between the runs). Call Flush() before any other drawing on the bitmap, and
// Taken() after a selection square, so that the pixels are taken again; the destructor writes
// what is held.
class UprightLines {
 public:
  explicit UprightLines(const OutputPaint& paint);
  ~UprightLines() { Flush(); }
  UprightLines(const UprightLines&) = delete;
  UprightLines& operator=(const UprightLines&) = delete;

  // As Line(dc, x, from, x, to) with c's pen selected: the rows from `from` toward `to`, `to`
  // left out. The DC's pen is then c's only when the DC drew the line.
  void Draw(int x, int from, int to, const PenBrush& c);
  // As PutPixel(bitmap, x, y, color).
  void Pixel(int x, int y, plat::COLORREF color);
  void Flush();
  void Taken() { stale_ = true; }

 private:
  struct Run {
    int x, top, bottom;   // rows top .. bottom, inside the picture
    std::uint8_t b, g, r;
  };
  void Hold(const Run& run);
  void Write(int x, int top, int bottom, const Run& colour);

  plat::HDC dc_;
  const EDibBitmap& bitmap_;
  bool direct_ = false;
  bool hold_ = false;
  bool held_ = false;
  bool stale_ = true;
  Run run_{};
  DibPixels pixels_;
};

void PaintKLineOutput(OutputPaint& paint, const CZkIndexVariable& v);
void PaintTowerOutput(OutputPaint& paint, const CZkIndexVariable& v);
void PaintVolumeSticks(OutputPaint& paint, const CZkIndexVariable& v);
void PaintSticks(OutputPaint& paint, const CZkIndexVariable& v);
void PaintDots(OutputPaint& paint, const CZkIndexVariable& v);
void PaintLineOutput(OutputPaint& paint, const CZkIndexVariable& v);
void PaintVolumeHistogram(OutputPaint& paint, const CZkIndexVariable& v);

}  // namespace zenterm
