// The drawing palette as the frame and the K-line charts see it. The palette itself lives with
// the charts; the program hands the frame a factory for it (FrameEnv::makeLinePalette), so the
// shell never includes the charts. GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QRect>

class QWidget;

namespace zenterm {

class TMultiViewChild;

class LinePalette {
 public:
  virtual ~LinePalette() = default;
  // The armed tool (a drawing tool code 1..29), -1 for none.
  virtual int ArmedTool() const = 0;
  // Presses a tool's button as a click would.
  virtual void PressTool(int code) = 0;
  // Pulls the armed tool's button up; the armed code stays.
  virtual void ReleaseToolButton() = 0;
  // No tool armed, its button up.
  virtual void Disarm() = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

// What the palette asks of the frame.
struct LinePaletteLinks {
  std::function<TMultiViewChild*()> ActivePane;   // the page's active pane, or null
  std::function<void()> Closed;                   // the palette closed itself: LineBtn comes up
  std::function<void()> ActivateMain;             // activation goes back to the main window
  std::function<QRect()> ClientArea;              // where it floats, in its owner's coordinates
};
using LinePaletteFactory = std::function<std::unique_ptr<LinePalette>(QWidget* owner, LinePaletteLinks links)>;

}  // namespace zenterm
