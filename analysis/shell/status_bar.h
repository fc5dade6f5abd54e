// The main frame's status bar (StatusBar): five owner-drawn panels, from left to right the two
// market indices (Panel2), the news ticker (Panel1), the page name (Panel3), the connection lamp
// (Panel5) and the clock (Panel6), with their mouse handlers, the ticker's scroll step, and the
// application's hint tooltip. The painters read the frame's state and the market store and never
// write into either. GUI thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "analysis/shell/frame_services.h"
#include "platform/gdi.h"

class QWidget;

namespace zenterm {

class EToolTip;
class TMFrame;
class TOwnerDrawPanel;
class TPanel;
struct NewsTickerItem;

inline constexpr int kStatusBarHeight = 15;
inline constexpr int kTickerGap = 30;          // pixels between two headlines
inline constexpr int kTickerIntervalMs = 30;   // Timer2
inline constexpr plat::UINT_PTR kTickerTimerId = 2;

// The ticker's scroll step over the frame's headlines: the head moves one pixel further in;
// once it has left the panel it goes when another follows (which then starts gap pixels from the
// left edge), or starts again at the right edge when it is the last.
void StepTicker(std::deque<NewsTickerItem>& items, int& position, int panelWidth);
// The headline under x of the ticker panel (its place in the list), or -1 for none: a hit reaches
// 15 pixels beyond each text on either side.
int TickerItemAt(const std::deque<NewsTickerItem>& items, int position, int panelWidth, int x);

// One text of the index summary's line: where it wants to stand (its left edge, or its right edge
// when right-aligned) and its measured width.
struct SummaryText {
  int place;
  int width;
  bool rightAligned;
  bool joined = false;   // follows the text before it (a unit after its figure): one pixel apart
};
// The left edges of the texts, left to right: a text keeps its place unless that would bring it
// within gap pixels of the text before it (one for a joined text); then it moves right just far
// enough.
std::vector<int> LayOutSummaryTexts(const std::vector<SummaryText>& texts, int gap);

// The clock's text: China's time (UTC+8) of minutes since midnight UTC, "hh:mm".
std::string ClockText(std::int32_t minutesUtc);

// Where the hint tooltip goes, in screen coordinates: 21 pixels below the cursor, moved above it
// or left so that it stays inside the frame's rectangle.
plat::POINT HintPosition(plat::POINT cursor, plat::SIZE tip, const plat::RECT& frame);

class TStatusBar : public IStatusBar {
 public:
  // The bar as a child of the frame's window (parent), or a window of its own when parent is null.
  TStatusBar(TMFrame& frame, QWidget* parent);
  ~TStatusBar() override;
  TStatusBar(const TStatusBar&) = delete;
  TStatusBar& operator=(const TStatusBar&) = delete;

  // IStatusBar
  void InvalidateLamp() override;
  void InvalidateClock() override;
  void InvalidateIndex() override;
  void InvalidatePageName() override;
  void SetVisible(bool visible) override;
  void FrameClosing() override;

  // Drawing handlers: the panel's device context and rectangle.
  void Panel2Draw(plat::HDC dc, const plat::RECT& r);   // index summary
  void Panel1Draw(plat::HDC dc, const plat::RECT& r);   // news ticker
  void Panel3Draw(plat::HDC dc, const plat::RECT& r);   // page name
  void Panel5Draw(plat::HDC dc, const plat::RECT& r);   // connection lamp
  void Panel6Draw(plat::HDC dc, const plat::RECT& r);   // clock

  // Mouse handlers; x in the panel's coordinates.
  void Panel2DblClick(int x);
  void Panel1DblClick(int x);
  void Panel3Click();
  void Timer2Timer();
  // The application's hint hook: shows the hint in the frame's tooltip.
  void AppHint(const std::string& hintUtf8);

  QWidget* Widget() const;
  TOwnerDrawPanel* Panel1() const { return panels_[1]; }
  TOwnerDrawPanel* Panel2() const { return panels_[2]; }
  TOwnerDrawPanel* Panel3() const { return panels_[3]; }
  TOwnerDrawPanel* Panel5() const { return panels_[5]; }
  TOwnerDrawPanel* Panel6() const { return panels_[6]; }
  EToolTip* HintTip() const { return tip_.get(); }

  // How far the head headline has moved in from the right edge, in pixels.
  int tickerPosition = 0;

 private:
  class Bar;
  void LayoutPanels();
  void Repaint(int panel, bool now);
  void ContextMenu(plat::HWND clicked, int x, int y);
  void LampHover(bool inside);

  TMFrame& frame_;
  // A child of the frame's window, which may go first.
  QPointer<Bar> bar_;
  TOwnerDrawPanel* panels_[7] = {};   // by their numbers; 0 and 4 unused
  std::unique_ptr<EToolTip> tip_;
  bool lampHint_ = false;
  bool closed_ = false;
};

}  // namespace zenterm
