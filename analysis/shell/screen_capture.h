// TCaptureDlg: "屏幕截图(&B)". Freezes the screen as it was when the dialog opened, covers the
// screen with that picture, lets the user draw a selection with the mouse and drag its edges,
// and on a double click saves the area inside the frame as a bitmap, or as PNG or JPEG through
// the picture converter when it is there. Esc or the right button gives up. GUI thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/shell/input_state.h"
#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"

class QFrame;
class QLabel;

namespace zenterm {

class TCaptureDlg : public QDialog {
 public:
  // screen: the picture to cut from; null grabs the whole primary screen.
  explicit TCaptureDlg(QWidget* owner, QImage screen = {});
  ~TCaptureDlg() override;

  // The canvas that shows the picture and takes the mouse.
  plat::HWND CanvasHandle() const;
  QImage CanvasImage() const;

  // Edges: 0 top, 1 bottom, 2 left, 3 right. Panel corner: 0 top-left, 1 bottom-right.
  struct Selection {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  const Selection& Rect() const { return rect_; }
  bool Selected() const { return selected_; }
  int ActiveEdge() const { return activeEdge_; }
  int PanelCorner() const { return panelCorner_; }
  plat::HCURSOR CanvasCursor() const;

  QFrame* statPanel;
  QLabel* pX;
  QLabel* pY;

  plat::LRESULT CanvasProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);

 protected:
  void reject() override;

 private:
  void MouseDown(int x, int y);
  void MouseMove(bool leftHeld, int x, int y);
  void MouseUp(int x, int y);
  void Save();
  void PutInOrder();
  void Paint(plat::HDC dc);
  void Redraw();
  void PlacePanel(int corner);

  class Canvas;
  std::unique_ptr<Canvas> canvas_;
  QImage screen_;
  plat::GdiHandle<plat::HBITMAP> screenBitmap_;
  Selection rect_;
  int endX_ = 0, endY_ = 0;      // the rubber band's end point
  bool selected_ = false;
  bool banding_ = false;          // the left button is down and the band is shown
  bool editing_ = false;          // an edge is being dragged
  int activeEdge_ = 0;
  int panelCorner_ = 0;
};

// The frame's menu command: waits for the menu to go, repaints the frame, runs the capture
// modally with input.modal set, and frees it.
void RunScreenCapture(QWidget* frame, InputState& input);

}  // namespace zenterm
