/*
 * Runs a drawn line from its first click to its later edits and keeps its XOR image on the chart
 * in step. MouseDown places anchors in state 0, grabs a part in state 1 and drops it in state 2,
 * while MouseMove shows the steps between. Each anchor carries a time and price as well as pixels:
 * Layout goes from the first to the second, PlaceAnchor from pixels and back. An image must be
 * drawn again from unchanged points, in the same state and with the same handles, to vanish, so
 * erasing comes before moving anchors or deriving points.
 */
#include "analysis/charts/line_object.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/draw_tool_geometry.h"
#include "analysis/charts/line_dialogs.h"
#include "analysis/formula/chart_util.h"
#include "analysis/formula/paint/paint_support.h"
#include "platform/gdi_handles.h"
#include "platform/modal_form.h"

namespace zenterm {

namespace {

int Luma(plat::COLORREF c) { return plat::GetRValue(c) * 299 + plat::GetGValue(c) * 587 + plat::GetBValue(c) * 114; }

// Tools whose derived points follow the anchors at FinishEdit.
bool DerivesAtFinish(int type) {
  // For the other tools FinishEdit paints with whatever Points already hold, and Layout derives
  // them at the next full drawing.
  switch (type) {
    case 1: case 2: case 3: case 5: case 6: case 8: case 9: case 12: case 13: case 14: case 29:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsNear(int a, int b) { return std::abs(a - b) <= 3; }
// The test is a square, not a circle: 3 pixels off on both axes still hits, just as the handle
// drawn by DrawAnchor reaches 3 pixels to each side.
bool IsNearPoint(int ax, int ay, int bx, int by) { return IsNear(ax, bx) && IsNear(ay, by); }

TLine::TLine(const UtilSettings& theme, std::uint16_t type, std::uint16_t anchorCount, std::uint16_t pointCount)
    : Type(type),
      AnchorCount(std::min<std::uint16_t>(anchorCount, 2)),
      PointCount(std::min<std::uint16_t>(pointCount, kLineMaxPoints)),
      theme_(theme) {
  // Color is what the user sees, not the pen. LineColor(true) XORs the background in again, which
  // gives the theme's drawn-line colour as the pen unless the contrast rule there steps in.
  Color = (ThemeColor(theme, colour::kDrawnLine) ^ ThemeColor(theme, colour::kBackground)) & 0xFFFFFF;
  // Both pointers aim at arrays inside this object, so a plain member-wise copy would point into
  // the original; copying is deleted in the class.
  Anchors = anchorStore_;
  Points = PointCount ? pointStore_ : nullptr;
}

TLine::~TLine() = default;

plat::COLORREF TLine::LineColor(bool xorPen) const {
  plat::COLORREF c = Color & 0xFFFFFF;
  plat::COLORREF b = ThemeColor(theme_, colour::kBackground) & 0xFFFFFF;
  // The limit of 24000 equals 24 grey levels. Grey 100 on a grey 110 background differs by 10000,
  // so the line turns white, the background's 110000 being below the middle.
  if (std::abs(Luma(c) - Luma(b)) < 24000) c = Luma(b) > 127999 ? 0 : 0xFFFFFF;
  return xorPen ? c ^ b : c;
}

void TLine::DrawAnchor(const LinePoint& point, plat::HDC dc, const plat::RECT& clip) {
  int l = point.x - 3, t = point.y - 3, r = point.x + 3, b = point.y + 3;
  if (r < clip.left || b < clip.top || l >= clip.right || t >= clip.bottom) return;
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, LineColor(true)));
  plat::HPEN old = plat::SelectObject(dc, pen.get());
  int mode = plat::SetROP2(dc, plat::R2_XORPEN);
  auto clampX = [&](int x) { return std::clamp(x, static_cast<int>(clip.left), static_cast<int>(clip.right)); };
  auto clampY = [&](int y) { return std::clamp(y, static_cast<int>(clip.top), static_cast<int>(clip.bottom)); };
  // Each side leaves out its far corner, which the next side draws: every pixel is XOR-ed once.
  auto side = [&](int x0, int y0, int x1, int y1) {
    plat::MoveToEx(dc, clampX(x0), clampY(y0), nullptr);
    plat::LineTo(dc, clampX(x1), clampY(y1));
  };
  // LineTo leaves out its end pixel. Around (100, 50) the left side covers y 47 to 52, the bottom
  // x 97 to 102, the right y 53 to 48 and the top x 103 to 98: 24 pixels, the whole outline. A
  // side beyond the clip rectangle is skipped, not drawn along its edge.
  if (l >= clip.left) side(l, t, l, b);
  if (b < clip.bottom) side(l, b, r, b);
  if (r < clip.right) side(r, b, r, t);
  if (t >= clip.top) side(r, t, l, t);
  plat::SetROP2(dc, mode);
  plat::SelectObject(dc, old);
}

void TLine::DrawAnchorAt(LinePoint point, plat::HDC dc, plat::RECT clip) { DrawAnchor(point, dc, clip); }

namespace {

// The raster mode is the caller's: the XOR colours passed in come out right only after Paint or
// another caller has set R2_XORPEN. The old pen goes back before the handle deletes the new one,
// as GDI does not delete a selected pen.
void PenSegment(plat::HDC dc, plat::COLORREF colour, int style, const LinePoint& a, const LinePoint& b) {
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(style, 1, colour));
  plat::HPEN old = plat::SelectObject(dc, pen.get());
  plat::MoveToEx(dc, a.x, a.y, nullptr);
  plat::LineTo(dc, b.x, b.y);
  plat::SelectObject(dc, old);
}

}  // namespace

void TLine::DrawSegment(const LinePoint& a, const LinePoint& b, plat::HDC dc, std::uint8_t withHandles) {
  PenSegment(dc, LineColor(true), plat::PS_SOLID, a, b);
  if (withHandles) {
    DrawAnchor(a, dc, Context.PaneRect);
    DrawAnchor(b, dc, Context.PaneRect);
  }
}

void TLine::DrawSegmentAt(LinePoint a, LinePoint b, plat::HDC dc, std::uint8_t withHandles) {
  DrawSegment(a, b, dc, withHandles);
}

void TLine::DrawDottedSegment(const LinePoint& a, const LinePoint& b, plat::HDC dc, std::uint8_t withHandles) {
  PenSegment(dc, LineColor(true), plat::PS_DOT, a, b);
  if (withHandles) {
    DrawAnchor(a, dc, Context.PaneRect);
    DrawAnchor(b, dc, Context.PaneRect);
  }
}

void TLine::DrawDottedSegmentAt(LinePoint a, LinePoint b, plat::HDC dc, std::uint8_t withHandles) {
  DrawDottedSegment(a, b, dc, withHandles);
}

void TLine::PaintFigure(plat::HDC dc) {
  if (IsCurveTool(Type)) {
    PaintCurveTool(*this, dc);
  } else {
    PaintStraightTool(*this, dc);
  }
}

void TLine::Paint(plat::HDC dc, std::uint8_t withHandles) {
  int mode = plat::SetROP2(dc, plat::R2_XORPEN);
  if (State == 0) {
    // The rubber band of a line being created, whatever the tool.
    DrawSegmentAt(Anchors[0], Anchors[AnchorCount > 1 ? 1 : 0], dc, withHandles);
  } else {
    PaintFigure(dc);
    if (withHandles && !IsGlyphTool()) {
      for (int i = 0; i < AnchorCount; ++i) DrawAnchorAt(Anchors[i], dc, Context.PaneRect);
    }
  }
  plat::SetROP2(dc, mode);
}

// Deriving, painting and hit testing split the tools by the same IsCurveTool test, so a tool's
// points are read by the family that made them. Only straight tools look at clipSegment.
bool TLine::DerivePoints(bool clipSegment) {
  return IsCurveTool(Type) ? DeriveCurveTool(*this) : DeriveStraightTool(*this, clipSegment);
}

void TLine::Layout(plat::HDC dc, std::uint8_t withHandles) {
  if (Context.BarTimeCount <= 0) return;
  // Scrolling or zooming makes the old pixels stale, so they are computed anew from time and price
  // before anything is derived. Nothing is erased here: this is for a chart whose old XOR image is
  // already gone.
  for (int i = 0; i < AnchorCount; ++i) MapToPixel(Anchors[i], Context);
  if (!DerivePoints(true)) return;
  Paint(dc, withHandles);
}

void TLine::Draw(plat::HDC dc, std::uint8_t withHandles) { Paint(dc, withHandles); }

int TLine::HitFigure(const plat::POINT& point) {
  return IsCurveTool(Type) ? HitCurveTool(*this, point) : HitStraightTool(*this, point);
}

int TLine::HitTest(const plat::POINT& point) {
  if (State == 0) return -1;
  if (IsGlyphTool()) return HitCurveTool(*this, point);
  // Anchors come before the body, since they lie on it and could otherwise not be grabbed; when
  // both are near, the lower index wins.
  for (int i = 0; i < AnchorCount; ++i) {
    if (IsNearPoint(point.x, point.y, Anchors[i].x, Anchors[i].y)) return i;
  }
  return HitFigure(point);
}

bool TLine::ResetPoints() {
  if (State == 0 && ActivePart < AnchorCount) {
    // With the flag cleared, the next MouseMove does not try to erase a rubber band. In state 2
    // the grabbed anchor returns to its stored time and price instead; a body drag has ActivePart
    // 256 and changes nothing.
    Anchors[ActivePart].flag = 0;
  } else if (State == 2 && ActivePart < AnchorCount) {
    MapToPixel(Anchors[ActivePart], Context);
  }
  return true;
}

bool TLine::ClampToPane(LinePoint& point, bool modify) const {
  const plat::RECT& r = Context.PaneRect;
  // With a pitch of 10, 5 visible bars, a bar width of 8 and a gap of 2, the limit lies 40 + 4 + 2
  // = 46 pixels right of the pane's left edge. Points exactly on a limit count as inside.
  int rightLimit = r.left + TruncPixel(Context.Pitch() * (Context.VisibleBars - 1) + Context.BarWidth * 0.5 + Context.BarGap);
  bool outside = false;
  if (point.y > r.bottom) {
    outside = true;
    if (modify) point.y = r.bottom;
  } else if (point.y < r.top) {
    outside = true;
    if (modify) point.y = r.top;
  }
  if (point.x > rightLimit) {
    outside = true;
    if (modify) point.x = rightLimit;
  } else if (point.x < r.left) {
    outside = true;
    if (modify) point.x = r.left;
  }
  return outside;
}

// Turns the clicked pixels into time and price, then maps those back, so the anchor sits where the
// next Layout will put it. A reference anchor makes the mapping follow the line from that point.
// Flag 1 means placed, 2 a moving anchor whose image is drawn.
void TLine::PlaceAnchor(int index, const LinePoint* reference) {
  LinePoint& a = Anchors[index];
  if (reference) {
    MapFromPixelOnLine(a, Context, *reference);
  } else {
    MapFromPixel(a, Context, true);
  }
  MapToPixel(a, Context);
  a.flag = 1;
}

bool TLine::RunTextDialog() {
  TTextLineDlg dialog(nullptr, *this);
  if (input) input->modal = 1;
  int result = plat::ShowModalForm(dialog);
  if (input) input->modal = 0;
  return result == plat::mrOk;
}

bool TLine::MouseDown(int x, int y, plat::HDC dc) {
  if (State == 0) {
    if (ActivePart >= AnchorCount) ActivePart = 0;
    int index = static_cast<int>(ActivePart);
    // Only a rubber band that was drawn is removed: two clicks without a move between them
    // would otherwise leave a stray band to the unplaced anchor.
    if (index > 0 && Anchors[index].flag == 2) Draw(dc, 0);
    Anchors[index].x = x;
    Anchors[index].y = y;
    const LinePoint* reference = nullptr;
    // Only the last anchor of a ray tool is bound to the one before it; the first has nothing to
    // follow.
    if (index == AnchorCount - 1 && index > 0 && IsStraightRayTool(Type)) reference = &Anchors[index - 1];
    PlaceAnchor(index, reference);
    ++ActivePart;
    if (ActivePart == AnchorCount) {
      // The swap must precede FinishEdit, which derives the levels from the anchors' order.
      if (Type == kToolGolden && AnchorCount == 2) std::swap(Anchors[0], Anchors[1]);
      // On a cancel the line stays in state 0 and is never painted as complete.
      if (Type == kToolText && !RunTextDialog()) return false;
      FinishEdit(dc);
      ActivePart = 0;
    }
    return true;
  }
  if (State == 1) {
    if (ActivePart < kLineBodyHit) {
      if (ActivePart >= AnchorCount) ActivePart = 0;
      if (IsGlyphTool()) {
        DragRefX = x;
        DragRefY = y;
      }
      Anchors[ActivePart].flag = 2;
      DragMode = 1;
    } else {
      DragRefX = x;
      DragRefY = y;
      DragMode = 2;
    }
    State = 2;
    // The first call removes the image with its handles, the second puts it back without them.
    // From here on each erase in the drag passes 0 for the handles and so matches what is on the
    // screen.
    Draw(dc, ShowHandles);
    Paint(dc, 0);
    return true;
  }
  // State 2: this click drops what was grabbed.
  Draw(dc, 0);
  if (DragMode == 2 || IsGlyphTool()) {
    MoveBy(x, y);
    // MoveBy shifted pixels only; this gives each anchor its new time and price.
    for (int i = 0; i < AnchorCount; ++i) PlaceAnchor(i, nullptr);
  } else if (DragMode == 1 && ActivePart < AnchorCount) {
    int index = static_cast<int>(ActivePart);
    Anchors[index].x = x;
    Anchors[index].y = y;
    const LinePoint* reference = nullptr;
    if (IsStraightRayTool(Type) && AnchorCount == 2) reference = &Anchors[index == 0 ? 1 : 0];
    PlaceAnchor(index, reference);
  }
  FinishEdit(dc);
  ActivePart = 0;
  DragMode = 0;
  return true;
}

void TLine::MouseMove(int x, int y, plat::HDC dc) {
  if (State == 2 && DragMode == 2) {
    Draw(dc, 0);
    MoveBy(x, y);
  } else if (State == 0 || (State == 2 && DragMode == 1)) {
    if (ActivePart >= AnchorCount) return;
    LinePoint& a = Anchors[ActivePart];
    // Before the first move no band exists for this anchor, and drawing one to erase it would
    // leave it on the chart.
    if (a.flag == 2) Draw(dc, 0);
    a.flag = 2;
    a.x = x;
    a.y = y;
  } else {
    return;
  }
  // Derived points may change only now, after the old image is gone. Types 3, 13 and 14 wait until
  // an edit, because during creation Paint shows just the band.
  switch (Type) {
    case 1: case 2: case 8: case 9: case 12:
      DerivePoints(false);
      break;
    case 3: case 13: case 14:
      if (DragMode != 0) DerivePoints(false);
      break;
    default:
      break;
  }
  Paint(dc, 0);
}

void TLine::MoveBy(int x, int y) {
  int dx = x - DragRefX, dy = y - DragRefY;
  for (int i = 0; i < AnchorCount; ++i) {
    Anchors[i].x += dx;
    Anchors[i].y += dy;
  }
  // Moving the reference along makes each call add only the latest step: grabbed at 100 and
  // dragged to 104, then 110, the anchors move by 4, then 6.
  DragRefX = x;
  DragRefY = y;
}

void TLine::FinishEdit(plat::HDC dc) {
  if (DerivesAtFinish(Type)) DerivePoints(false);
  // The state must change before Paint, which in state 0 would draw the rubber band instead of the
  // figure.
  State = 1;
  Paint(dc, ShowHandles);
}

}  // namespace zenterm
