// The overlay on which splitter lines are drawn while the user drags them. It covers the page
// with a copy of what the page shows, so that lines drawn in XOR mode invert the picture below
// and vanish when drawn again.
#pragma once

#include <QImage>

#include "analysis/shell/split_tree.h"
#include "platform/msgwindow.h"

namespace zenterm {

class TTranspWnd : public plat::MsgWindow {
 public:
  explicit TTranspWnd(QWidget* owner);

  // Shows the overlay over rect (owner's client coordinates) holding the picture below.
  void Cover(const plat::RECT& rect, const QImage& below);
  // Three XOR lines at pos - 1, pos and pos + 1 across the line's span.
  void DrawLines(const DragStep& line, int pos);

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
};

}  // namespace zenterm
