// The list view with the flat one-pixel frame: full-row selection and header drag and drop turned
// on at its first frame painting, scroll messages and double clicks reported to the owner (a
// scroll the owner handles does not happen), and two routines that paint a list view's header
// flat, for an owner that replaces the header's window procedure with one that calls them.
#pragma once

#include "analysis/controls/list_view.h"

namespace zenterm {

class TXPListView : public TListView {
 public:
  using TLVDblClkEvent = std::function<void(int X, int Y)>;
  using TLVScrollEvent = std::function<void(plat::UINT uSBCode, plat::UINT uPos, plat::HWND hScroll, bool& handled)>;

  explicit TXPListView(QWidget* parent = nullptr);

  TLVDblClkEvent OnLButtonDblClk;
  TLVScrollEvent OnVScroll;
  TLVScrollEvent OnHScroll;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // The flat header: white with a blue-grey line along the bottom, and the titles with separators.
  static void OnHeaderEraseBkgnd(plat::HWND h, plat::HDC d);
  static void OnHeaderPaint(plat::HWND h, plat::HDC d);

 protected:
  void CreateParams();

 private:
  bool FExtendedStylesSet = false;
};

// The header procedure an owner puts in place for the flat header: WM_PAINT and WM_ERASEBKGND
// through the two routines, every other message to the procedure it replaced.
class TXPFlatHeaderProc : public plat::WindowProc {
 public:
  // Replaces the header's procedure; the destructor puts the previous one back.
  explicit TXPFlatHeaderProc(plat::HWND header);
  ~TXPFlatHeaderProc() override;
  TXPFlatHeaderProc(const TXPFlatHeaderProc&) = delete;
  TXPFlatHeaderProc& operator=(const TXPFlatHeaderProc&) = delete;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  plat::HWND header_;
  plat::WindowProc* previous_;
};

}  // namespace zenterm
