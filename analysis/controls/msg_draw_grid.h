// A draw grid whose mouse-button and key messages go first to event handlers that may swallow
// them before the grid's own selection, focus, sizing and navigation see them (the report view's
// grid).
#pragma once

#include "analysis/controls/draw_grid.h"

namespace zenterm {

class TMsgDrawGrid : public TDrawGrid {
 public:
  using TGridMouseEvent = std::function<void(TObject* Sender, int x, int y, bool& pHandled)>;
  using TGridKeyEvent = std::function<void(TObject* Sender, plat::WPARAM dwKey, bool& pHandled)>;

  explicit TMsgDrawGrid(QWidget* parent = nullptr);

  TGridMouseEvent OnLButtonDown;
  TGridMouseEvent OnLButtonUp;
  TGridMouseEvent OnRButtonDown;
  TGridMouseEvent OnRButtonUp;
  TGridKeyEvent OnKeyDown2;
  TGridKeyEvent OnKeyUp2;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
};

}  // namespace zenterm
