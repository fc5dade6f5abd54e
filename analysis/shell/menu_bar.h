// EMenuBar: the main frame's skinned menu bar. The frame has no title bar of its own; this strip
// paints the skin background, the visible top-level items of the main menu, an optional caption
// and the minimise, maximise/restore and close buttons. A click on an item opens its submenu as a
// platform pop-up built from the menu items; a drag on an empty part moves the frame and a double
// click there maximises or restores it. The frame is the bar's parent's parent window.
//
// The skin lies in ".\skin\default\" of the program folder: six bitmaps and skin.ini. GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/shell/ewidget_wnd.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

struct MenuBarBackground;
class TMenuItem;

class EMenuBar : public EWidgetWnd {
 public:
  // Binds the main menu (its children are the top-level items) and loads the skin. The window is
  // created later by the frame.
  explicit EMenuBar(TMenuItem* mainMenu);
  ~EMenuBar() override;

  // Copies at most 63 characters; repaints when the window exists.
  void SetCaption(std::string_view utf8);
  // Rebuilds the item rectangles from the visible top-level items.
  void LayoutItems();
  // New rectangle heights and shown item count for the bar's size.
  void Resize(int width, int height);
  plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  int HotItem() const { return hotItem; }
  int ShownCount() const { return shownCount; }
  const EArray<plat::RECT>& ItemRects() const { return itemRects; }
  // The visible top-level item at a position of the rectangles, or null.
  TMenuItem* VisibleItem(int position) const;
  // The shown item at a point of the bar, -1 for none.
  int ItemAt(int x, int y) const;
  std::string Caption() const { return caption; }
  // What the skin gave: a button's width, the right end's width and the fonts' pixel sizes.
  int ButtonWidth() const;
  int RightWidth() const;
  int ItemFontSize() const { return itemFontSize; }
  int CaptionFontSize() const { return captionFontSize; }

 private:
  void LoadSkin();
  void CountShown(int width);
  void Paint(plat::HDC dc);
  void PaintBackground(int width, int height);
  void PaintItems(plat::HDC dc);
  void PaintCaption(plat::HDC dc);
  void OnMouseMove(int x, int y, plat::WPARAM keys);
  void OnLeftDown(int x, int y);
  void OnDoubleClick(int x, int y);
  void OpenItem(int position);
  void InvalidateItem(int position);
  plat::HWND Frame() const;
  void PostFrameCommand(plat::WPARAM command);

  bool mouseTracking = false;
  int hotItem = -1;
  int shownCount = 0;
  TMenuItem* mainMenu;
  EArray<plat::RECT> itemRects{32};
  plat::POINT pressPoint{-1, -1};
  plat::GdiHandle<plat::HBITMAP> leftTop;
  plat::GdiHandle<plat::HBITMAP> rightTop;
  plat::GdiHandle<plat::HBITMAP> minNormal;
  plat::GdiHandle<plat::HBITMAP> maxNormal;
  plat::GdiHandle<plat::HBITMAP> restoreNormal;
  plat::GdiHandle<plat::HBITMAP> closeNormal;
  plat::COLORREF menuText = 0;
  plat::COLORREF ctrlBorder = 0;
  plat::COLORREF hotBackground = 13041111;
  plat::COLORREF captionText = 255;
  std::string caption;
  std::string itemFontName;
  int itemFontSize = 12;
  std::string captionFontName;
  int captionFontSize = 14;
  int captionFontStyle = 0;
  plat::GdiHandle<plat::HFONT> itemFont;
  std::unique_ptr<MenuBarBackground> background;   // this bar's own picture of the skin
};

}  // namespace zenterm
