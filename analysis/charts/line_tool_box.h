// TLineToolBox ("画线"), the drawing palette: one button per drawing tool, in a window floating
// over the main frame's client area. Pressing a button arms its tool; the K-line chart draws with
// the armed tool on its next clicks. The palette keeps the armed tool (-1 none) for the frame and
// works without a chart: what it does to the active chart goes through LineToolHost, whose empty
// members mean "no K-line chart". Clicking it never takes the focus from the chart. GUI thread.
#pragma once

#include <array>
#include <functional>

#include "analysis/controls/xp_button.h"

namespace zenterm {

// What the palette asks of the main frame and its active chart; any member may be empty.
struct LineToolHost {
  std::function<bool()> ActiveIsKLine;           // the active pane is a K-line chart
  std::function<void()> DeleteAllLines;          // that chart's lines deleted, stored, repainted
  std::function<void(bool)> ShowSpiralCalendar;  // that chart's calendar switched and repainted
  std::function<void()> PaletteClosed;           // LineBtn up, NLine items unchecked
  std::function<void()> ActivateMain;            // activation handed to the main window
  // "删除所有的自画线吗？  " answered Yes; empty: asked with a message box.
  std::function<bool()> ConfirmDeleteAll;
};

// A flat speed button on the XP face: Down shows pressed. Buttons of one group (not 0) are
// exclusive; with AllowAllUp a pressed one comes up when pressed again.
class TLineToolButton : public TXPButton {
 public:
  explicit TLineToolButton(QWidget* parent);

  int Tag = 0;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return down_; }
  // Pressing one button of a group pulls the group's other buttons up.
  void SetDown(bool down);
  std::string Hint;
  // A click as the mouse gives it.
  void Press() { Click(); }

  void OnPaint(plat::HDC dc) override;
  // The mouse presses the button without taking the focus: the chart keeps it.
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  void Click() override;

 private:
  bool down_ = false;
  bool tracking_ = false;
};

class TLineToolBox : public TWinControl {
 public:
  explicit TLineToolBox(QWidget* owner, LineToolHost host = {});
  ~TLineToolBox() override;

  // The armed tool: a DrawToolType, or -1.
  int ArmedTool() const { return armedTool_; }
  // The button of a tool code 1..29, null for others.
  TLineToolButton* Button(int code) const;

  // A tool button was clicked (its Down already toggled by the group rules).
  void BClick(TLineToolButton& button);
  // The spiral-calendar button was clicked.
  void B28Click();
  // Presses a button as a click would (the menu items Line1..Line29).
  void PressTool(int code);
  // Pulls the armed tool's button up; the armed code stays.
  void ReleaseToolButton();
  // Releases the button and leaves no tool armed (a line completed or cancelled).
  void Disarm();
  // Closing only hides: the button up, no tool armed, the frame told.
  void FormClose();

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  LineToolHost host_;
  int armedTool_ = -1;
  std::array<TLineToolButton*, 30> buttons_{};   // by tool code; [0] unused
};

}  // namespace zenterm
