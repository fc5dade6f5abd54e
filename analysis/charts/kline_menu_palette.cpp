/*
 * Lets its owner drive a floating line tool box through the LinePalette interface while the tool
 * box acts on whichever K-line chart is active. Requests pass through the overrides to box_. The
 * tool box answers through the LineToolHost callbacks, which look up the active pane at the time
 * of the call, so switching charts needs no rewiring. Closing and activation are handed on through
 * links_.
 */
#include <QPointer>
#include <algorithm>

#include "analysis/charts/kline_menu.h"
#include "analysis/charts/line_tool_box.h"
#include "analysis/charts/tech_form.h"

namespace zenterm {
namespace {

class ChartLinePalette : public LinePalette {
 public:
  // The callbacks capture this, so the tool box must not outlive this object; the destructor
  // deletes it while links_ still exists.
  ChartLinePalette(QWidget* owner, LinePaletteLinks links) : links_(std::move(links)) {
    LineToolHost host;
    host.ActiveIsKLine = [this] { return Active() != nullptr; };
    host.DeleteAllLines = [this] {
      if (TTechForm* chart = Active()) chart->Commands().DeleteAllLines();
    };
    host.ShowSpiralCalendar = [this](bool on) {
      if (TTechForm* chart = Active()) {
        chart->State().spiralCalendarShown = on ? 1 : 0;
        chart->ChartPaint().Repaint();
      }
    };
    host.PaletteClosed = [this] {
      if (links_.Closed) links_.Closed();
    };
    host.ActivateMain = [this] {
      if (links_.ActivateMain) links_.ActivateMain();
    };
    box_ = new TLineToolBox(owner, std::move(host));
  }
  // The owner may have taken the palette with it already.
  ~ChartLinePalette() override { delete box_.data(); }

  int ArmedTool() const override { return box_ ? box_->ArmedTool() : -1; }
  void PressTool(int code) override {
    if (box_) box_->PressTool(code);
  }
  void ReleaseToolButton() override {
    if (box_) box_->ReleaseToolButton();
  }
  void Disarm() override {
    if (box_) box_->Disarm();
  }
  bool Visible() const override { return box_ && box_->isVisible(); }
  void SetVisible(bool visible) override {
    if (!box_) return;
    if (visible && !placed_) Place();
    box_->setVisible(visible);
    if (visible) box_->raise();
  }

 private:
  // At first the palette floats at the top right of the frame's client area, clear of the menu
  // and tool bars; afterwards it stays where the user left it.
  void Place() {
    placed_ = true;
    if (!links_.ClientArea) return;
    const QRect area = links_.ClientArea();
    // QRect::right() is the last column inside, hence the + 1. With left 0, right 999 and a
    // palette 60 wide, x is 1000 - 8 - 60 = 932; a palette too wide for the area starts at its
    // left edge.
    const int x = std::max(area.left(), area.right() + 1 - kMargin - box_->width());
    box_->move(x, area.top() + kMargin);
  }
  static constexpr int kMargin = 8;

  TTechForm* Active() const { return links_.ActivePane ? dynamic_cast<TTechForm*>(links_.ActivePane()) : nullptr; }

  LinePaletteLinks links_;
  QPointer<TLineToolBox> box_;
  bool placed_ = false;
};

}  // namespace

std::unique_ptr<LinePalette> MakeChartLinePalette(QWidget* owner, LinePaletteLinks links) {
  return std::make_unique<ChartLinePalette>(owner, std::move(links));
}

}  // namespace zenterm
