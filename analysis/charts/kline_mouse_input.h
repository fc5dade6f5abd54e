// The K-line view's mouse: pane borders, the time-axis drag, the zoom rectangle, drawing and
// editing self-drawn lines, selecting panes and indicators, the cross-hair that follows the
// pointer and the double click that turns it on and off. The view through KLineMouseHost. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/charts/kline_geometry.h"
#include "analysis/shell/input_state.h"
#include "platform/wintypes.h"

namespace zenterm {

class CZkIndex;
struct KLineBarData;
struct KLineLines;
struct KLinePanes;
struct KLinePointer;
class LinePalette;
struct UtilSettings;

class KLineMouseHost {
 public:
  virtual ~KLineMouseHost() = default;
  virtual bool BarTableShown() const = 0;
  virtual void Activate() = 0;
  virtual KLineGeometry Geometry() const = 0;
  virtual int PaneCount() const = 0;
  virtual bool SpreadOn() const = 0;
  virtual bool PaneReversed(int pane) const = 0;
  // The palette of the drawing tools, or null.
  virtual LinePalette* Palette() const = 0;
  // The leave and hover notices of the window asked for.
  virtual void TrackPointer() = 0;
  virtual void Repaint() = 0;
  virtual void Present() = 0;
  // The exclusive-or marks of the bits (KLineMark) drawn or taken away.
  virtual void DrawMarks(unsigned marks) = 0;
  virtual void DrawCrossHairLabels(bool erase) = 0;
  virtual void PaintPaneTitles() = 0;
  virtual void UpdateValuePanel() = 0;
  virtual void ShowBarInfoPanel(bool shown) = 0;
  virtual void CrossHairOff() = 0;
  // The hover tooltip shown over the chart hidden.
  virtual void HideHoverTip() = 0;
  // The information-mine record around the bar opened; false when there is none.
  virtual bool OpenInfoMineAt(int bar) = 0;
  virtual void LayoutLines() = 0;
  virtual void SaveLines() = 0;
  // Older history of every series, the indicators recomputed.
  virtual void LoadOlderBars() = 0;
  // A refusal told to the user.
  virtual void Inform(const char* text) = 0;
  virtual void FocusView() = 0;
  // The view's keyboard flags; a new line's dialogs raise them.
  virtual InputState& Input() = 0;
};

// What the part reads and changes of its view directly.
struct KLineMouseState {
  const KLineBarData& data;
  KLinePanes& panes;
  KLineLines& lines;
  KLinePointer& pointer;
  std::int32_t& selectedSlot;
  std::int32_t& firstVisibleOverride;
  std::uint32_t& zoomLevel;
};

class KLineMouseInput {
 public:
  // New lines take their colours from theme.
  KLineMouseInput(KLineMouseHost& host, KLineMouseState state, const UtilSettings& theme)
      : host_(host), s_(state), theme_(theme) {}

  void Down(bool left, int x, int y);
  void Move(int x, int y);
  void Up(int x, int y);
  void DoubleClick(int x, int y) { (void)ToggleCrossHair(x, y); }
  // The pointer left the window: the cursor, a shown tooltip and the cross-hair's marks go.
  void Leave();
  // The double click and Enter: the cross-hair on or off (an information-mine mark opens its
  // record instead). Returns 0.
  int ToggleCrossHair(int x, int y);
  // The armed tool when it draws a line, else -1.
  int ArmedDrawingTool() const;

 private:
  void StartBorderDrag(int pane, int x, int y);
  void SelectAt(const KLineGeometry& g, int pane, int x, int y);
  // The indicator whose title or line lies under pt in pane p, or null.
  CZkIndex* IndicatorAt(int p, plat::POINT pt) const;
  bool DownOnLines(int tool, int x, int y);
  void StartOrContinueLine(int tool, int pane, int x, int y);
  void DragTimeAxis(int x);
  void UpdateHoverMode(int x, int y);
  void DisarmPalette();

  KLineMouseHost& host_;
  KLineMouseState s_;
  const UtilSettings& theme_;
};

}  // namespace zenterm
