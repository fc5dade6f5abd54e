// A panel painted entirely by its owner (or in one flat colour) that hands cursor, hit-test,
// size-limit and left-button messages to event handlers first: the status-bar panes and the
// trading area's panels.
#pragma once

#include "analysis/controls/panel.h"

namespace zenterm {

class TOwnerDrawPanel : public TPanel {
 public:
  using TPanelMouseEvent = std::function<void(TObject* Sender, int x, int y)>;
  using TSetCursorEvent = std::function<void(TObject* Sender, int iHitTest, bool& handled)>;
  using TNcHittestEvent = std::function<void(TObject* Sender, int x, int y, int& piResult)>;
  using TGetMinMaxInfoEvent = std::function<void(TObject* Sender, plat::MINMAXINFO& pmmi)>;

  explicit TOwnerDrawPanel(QWidget* parent = nullptr);

  TDrawEvent OnDraw;
  TPanelMouseEvent OnLButtonDown;
  TPanelMouseEvent OnLButtonUp;
  TSetCursorEvent OnSetCursor;
  TNcHittestEvent OnNcHittest;
  TGetMinMaxInfoEvent OnGetMinMaxInfo;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // Paints the client area into dc: the owner's drawing, or the panel's colour.
  void OnPaint(plat::HDC dc);
};

}  // namespace zenterm
