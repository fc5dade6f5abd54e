// The trend view's cross-hair: the lines XOR-drawn on the view's back buffer, the value and
// time labels put straight on the window, and the divider drag line. It keeps where the labels
// went so that the next move gives the picture back under them. GUI thread only.
#pragma once

#include <string>

#include "platform/gdi_handles.h"

namespace zenterm {

struct UtilSettings;

class TrendCrossHairHost {
 public:
  virtual ~TrendCrossHairHost() = default;
  // The chart as last painted (null before the first resize).
  virtual plat::HDC BackBuffer() const = 0;
  virtual plat::HWND ChartWindow() const = 0;
  // The plot the lines span.
  virtual plat::RECT CrossArea() const = 0;
  // The right axis the value label goes into.
  virtual int PercentAxisWidth() const = 0;
  // The whole back buffer to the window.
  virtual void CopyToWindow() = 0;
  // The theme font the labels are written in.
  virtual const UtilSettings& CrossSettings() const = 0;
};

// Where the lines are is the view's (x and y, 0 0 when none); the part moves it.
class TrendCrossHair {
 public:
  TrendCrossHair(TrendCrossHairHost& host, int& x, int& y);

  // The lines to x y and the labels beside them.
  void Move(int x, int y, const std::string& value, const std::string& time, int right, int axisTop);
  // The labels alone (the lines hidden).
  void MoveLabels(int x, int y, const std::string& value, const std::string& time, int right, int axisTop);
  // The picture back without the lines (erased only when shown), the labels forgotten.
  void Erase(bool shown);
  // The labels forgotten after a new picture covered them.
  void ForgetLabels();
  // A line x0 y0 - x1 y1 XOR-drawn, the old one (when its ys are set) taken off first.
  void DrawDragLine(int x0, int y0, int x1, int y1, int oldX0, int oldY0, int oldX1, int oldY1);

  // Where the labels were last put on the window (empty when not shown) and what they said.
  plat::RECT ValueLabelRect{};
  plat::RECT TimeLabelRect{};
  std::string ValueText;
  std::string TimeText;

 private:
  void DrawLabels(int x, int y, const std::string& value, const std::string& time, int right, int axisTop);
  void Xor(plat::HDC dc, const plat::RECT& area, int x, int y);
  void CopyBack(const plat::RECT& r);

  TrendCrossHairHost& host_;
  int& x_;
  int& y_;
  plat::GdiHandle<plat::HDC> labelDC_;
  plat::GdiHandle<plat::HBITMAP> labelBitmaps_[2];
};

}  // namespace zenterm
