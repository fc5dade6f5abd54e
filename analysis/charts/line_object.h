// TLine: a self-drawn line on a pane of the K-line chart (trend line, level lines, fan, cycle
// lines, text note, arrow). It keeps the user's points as bar times and prices, maps them to
// pixels through its CLineContext before each paint, derives the points its tool needs, draws
// itself in XOR (drawing it twice restores the chart), answers hit tests and runs the mouse steps
// of creating and editing it. The chart owns the lines and feeds them mouse events. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/charts/line_context.h"
#include "analysis/shell/input_state.h"
#include "platform/gdi.h"

namespace zenterm {

struct UtilSettings;

// HitTest's answer for the line's body (an anchor answers its index).
inline constexpr int kLineBodyHit = 256;
inline constexpr int kLineMaxPoints = 22;

class TLine {
 public:
  virtual ~TLine();
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  char Text[256] = {};           // text note, UTF-8, zero-terminated
  std::int32_t TextWidth = 0;
  std::int32_t TextHeight = 0;
  LinePoint* Anchors = nullptr;  // AnchorCount points the user places
  LinePoint* Points = nullptr;   // PointCount derived points; null when the tool has none
  std::int32_t DragRefX = 0;
  std::int32_t DragRefY = 0;
  std::uint16_t Type = 0;        // DrawToolType
  std::uint16_t AnchorCount = 0;
  std::uint16_t PointCount = 0;
  std::int16_t State = 0;        // 0 being created, 1 complete, 2 being edited
  std::int16_t DragMode = 0;     // 0 none, 1 one anchor, 2 the whole line
  std::uint8_t ShowHandles = 0;
  std::uint32_t ActivePart = 0;  // creating: anchors placed; editing: anchor index or kLineBodyHit
  CLineContext Context;
  std::int32_t FontHeight = 15;
  std::uint32_t FontStyle = 0;   // 1 bold, 2 italic, 4 underline, 8 strikeout
  plat::COLORREF Color = 0;
  char FontName[32] = "Tahoma";
  // The drawing view's keyboard flags, raised while the text dialog runs; none for a line not
  // drawn in a view.
  InputState* input = nullptr;

  virtual void DrawAnchor(const LinePoint& point, plat::HDC dc, const plat::RECT& clip);
  virtual void DrawAnchorAt(LinePoint point, plat::HDC dc, plat::RECT clip);
  virtual void DrawSegment(const LinePoint& a, const LinePoint& b, plat::HDC dc, std::uint8_t withHandles);
  virtual void DrawSegmentAt(LinePoint a, LinePoint b, plat::HDC dc, std::uint8_t withHandles);
  virtual void DrawDottedSegment(const LinePoint& a, const LinePoint& b, plat::HDC dc, std::uint8_t withHandles);
  virtual void DrawDottedSegmentAt(LinePoint a, LinePoint b, plat::HDC dc, std::uint8_t withHandles);
  // Draws the line from its current pixel points.
  virtual void Paint(plat::HDC dc, std::uint8_t withHandles);
  // Maps the anchors to pixels, derives the points, then paints; nothing with an empty chart.
  virtual void Layout(plat::HDC dc, std::uint8_t withHandles);
  // Paint again: a second Draw removes the XOR image.
  virtual void Draw(plat::HDC dc, std::uint8_t withHandles);
  // -1 nothing, an anchor's (or glyph's) index, or kLineBodyHit.
  virtual int HitTest(const plat::POINT& point);
  virtual bool ResetPoints();

  // True when the point lies outside the pane (right limit: the last visible slot's centre);
  // with modify the point is moved onto the nearest edge.
  bool ClampToPane(LinePoint& point, bool modify) const;
  // Color, made black or white when too close to the background; XOR-ed with the background
  // when the pen draws in XOR mode.
  plat::COLORREF LineColor(bool xorPen) const;
  // One click while creating or editing; false only when a new text note was cancelled (the
  // caller then deletes the line).
  bool MouseDown(int x, int y, plat::HDC dc);
  // The rubber-band step between clicks.
  void MouseMove(int x, int y, plat::HDC dc);
  // Moves every anchor by the mouse's way since DragRef in pixels; times and prices stay.
  void MoveBy(int x, int y);
  // Derives the points from the pixel anchors, completes the line and paints it.
  void FinishEdit(plat::HDC dc);
  // Recomputes the derived points from the pixel anchors; false when the tool decides that
  // nothing is visible (a clipped-away segment).
  bool DerivePoints(bool clipSegment = true);

  bool IsGlyphTool() const { return Type >= 15 && Type <= 23; }
  // The theme the line takes its colours from.
  const UtilSettings& Theme() const { return theme_; }

  // The names the K-line chart's mouse handling uses for the steps above.
  bool OnClick(int x, int y, plat::HDC dc) { return MouseDown(x, y, dc); }
  void OnDrag(int x, int y, plat::HDC dc) { MouseMove(x, y, dc); }
  // The derived points from the pixel anchors as placed (a segment keeps its ends unclipped).
  void FitToPane() { DerivePoints(false); }
  void RecalcGolden() { DerivePoints(false); }
  void RecalcPercent() { DerivePoints(false); }
  void RecalcComplexPercent() { DerivePoints(false); }
  // Anchor index's pixels from its time and price.
  bool AnchorToPixel(int index) { return index >= 0 && index < AnchorCount && MapToPixel(Anchors[index], Context); }

 protected:
  TLine(const UtilSettings& theme, std::uint16_t type, std::uint16_t anchorCount, std::uint16_t pointCount);

 private:
  void PaintFigure(plat::HDC dc);
  int HitFigure(const plat::POINT& point);
  void PlaceAnchor(int index, const LinePoint* reference);
  bool RunTextDialog();

  const UtilSettings& theme_;
  LinePoint anchorStore_[2] = {};
  LinePoint pointStore_[kLineMaxPoints] = {};
};

bool IsNear(int a, int b);
bool IsNearPoint(int ax, int ay, int bx, int by);

}  // namespace zenterm
