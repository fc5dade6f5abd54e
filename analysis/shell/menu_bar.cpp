/*
 * Draws a skinned menu bar that also does the work of a title bar: menu items on the left, a
 * caption in the gap, and the minimise, maximise and close buttons on the right. LayoutItems
 * measures the visible items into itemRects and CountShown limits them to those that fit;
 * painting, hit testing and opening then share these positions, counted among visible items only.
 * The layout must therefore be made again when the menu's items or their visibility change.
 * WndProc passes mouse input to the handlers, which open a popup, drag the frame or post it a
 * system command. The background is kept in an off-screen bitmap between paints.
 */
#include "analysis/shell/menu_bar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "analysis/core/user_settings.h"
#include "analysis/shell/default_skin.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/skin_draw.h"
#include "analysis/shell/window_helpers.h"
#include "platform/antialias.h"
#include "platform/files.h"
#include "platform/gdi_handles.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kItemsLeft = 20;
constexpr int kItemPadding = 16;
constexpr int kItemInset = 2;
constexpr int kButtonMargin = 2;
// Ends where kItemsLeft begins, so this double-click zone never overlaps an item.
constexpr int kCloseZone = 20;
// Counted in GBK bytes, so a caption of two-byte characters keeps at most 31 of them.
constexpr std::size_t kCaptionBytes = 63;
constexpr int kLargestFontSize = 72;   // pixels, for the item and caption fonts of skin.ini

std::string SkinFile(const char* name) { return ProgramFile(std::string(".\\skin\\default\\") + name); }

// The skin's bitmap, or the default skin's when the program folder has none.
plat::GdiHandle<plat::HBITMAP> LoadSkinBitmap(const char* name) {
  plat::GdiHandle<plat::HBITMAP> bitmap(plat::LoadBitmapFromFile(plat::MapPath(SkinFile(name))));
  if (!bitmap) bitmap.reset(plat::CreateBitmapFromImage(DefaultSkinPiece(name)));
  return bitmap;
}

}  // namespace

// The bar's off-screen background: a 32-bit top-down bitmap whose pixels the gradient writes
// directly, painted again only for a new size.
struct MenuBarBackground {
  plat::GdiHandle<plat::HBITMAP> bitmap;
  plat::GdiHandle<plat::HDC> dc;   // goes before the bitmap selected into it
  // Points into the memory of the bitmap above and is valid only as long as that bitmap lives.
  std::uint8_t* bits = nullptr;
  int allocWidth = 0, allocHeight = 0;
  // -1 equals no real size, so the next PaintBackground has to paint.
  int paintedWidth = -1, paintedHeight = -1;
};

namespace {

// The bitmap only grows: after 800x30, a request for 600x40 allocates 800x40. On failure the old
// bitmap and its sizes stay as they were.
bool EnsureCacheSize(MenuBarBackground& c, int width, int height) {
  if (c.bitmap && width <= c.allocWidth && height <= c.allocHeight) return true;
  const int w = std::max(width, c.allocWidth);
  const int h = std::max(height, c.allocHeight);
  plat::BITMAPINFOHEADER header;
  header.biWidth = w;
  // A negative height makes the rows run from the top down, which lets PaintBackground find row y
  // at y * stride.
  header.biHeight = -h;
  header.biBitCount = 32;
  void* bits = nullptr;
  plat::GdiHandle bitmap(plat::CreateDIBSection(nullptr, header, plat::DIB_RGB_COLORS, &bits));
  if (!bitmap) return false;
  if (!c.dc) c.dc.reset(plat::CreateCompatibleDC(nullptr));
  // The new bitmap is selected before the assignment below frees the old one, because GDI does not
  // delete a bitmap that is still selected into a DC.
  plat::SelectObject(c.dc.get(), bitmap.get());
  c.bitmap = std::move(bitmap);
  c.bits = static_cast<std::uint8_t*>(bits);
  c.allocWidth = w;
  c.allocHeight = h;
  // The new bitmap holds none of the earlier painting, so the recorded size must not match.
  c.paintedWidth = c.paintedHeight = -1;
  return true;
}

// Each channel falls from its larger end value on the left to its smaller one on the right.
std::uint8_t Fade(std::uint8_t a, std::uint8_t b, double t) {
  const int hi = std::max(a, b), lo = std::min(a, b);
  // With end values 200 and 100, t = 0.25 gives 200 - 25 = 175, whichever side holds the 200.
  return static_cast<std::uint8_t>(hi - static_cast<int>(std::trunc(t * (hi - lo))));
}

// Draws the text anti-aliased through the graphics library when it is there, else plainly.
void TextOutSmooth(plat::HDC dc, int x, int y, const std::string& gbk) {
  if (const plat::AntialiasLibrary* aa = plat::LoadAntialiasLibrary(); aa && aa->TextOutAntialiasing) {
    // A false result falls through to the plain call, so the text is still drawn.
    if (aa->TextOutAntialiasing(dc, x, y, gbk.data(), static_cast<int>(gbk.size()))) return;
  }
  plat::TextOutA(dc, x, y, gbk.data(), static_cast<int>(gbk.size()));
}

}  // namespace

EMenuBar::EMenuBar(TMenuItem* menu) : mainMenu(menu), background(std::make_unique<MenuBarBackground>()) { LoadSkin(); }

EMenuBar::~EMenuBar() { Destroy(); }

void EMenuBar::LoadSkin() {
  leftTop = LoadSkinBitmap("lefttop.bmp");
  rightTop = LoadSkinBitmap("righttop.bmp");
  minNormal = LoadSkinBitmap("minnormal.bmp");
  maxNormal = LoadSkinBitmap("maxnormal.bmp");
  restoreNormal = LoadSkinBitmap("restorenormal.bmp");
  closeNormal = LoadSkinBitmap("closenormal.bmp");
  const std::string ini = SkinFile("skin.ini");
  // Without a skin.ini the default skin's values, which go with its pieces.
  const bool own = plat::FileExists(plat::MapPath(ini));
  auto number = [&](const char* section, const char* key, int fallback) {
    return own ? plat::IniGetInt(ini, section, key, fallback) : DefaultSkinInt(section, key, fallback);
  };
  auto text = [&](const char* section, const char* key, const char* fallback) {
    return own ? plat::IniGetString(ini, section, key, fallback) : DefaultSkinString(section, key, fallback);
  };
  auto colour = [&](const char* key, int fallback) { return static_cast<plat::COLORREF>(number("Color", key, fallback)); };
  menuText = colour("MenuText", 0);
  ctrlBorder = colour("CtrlBorder", 0);
  hotBackground = colour("HotBackground", 13041111);
  captionText = colour("CaptionText", 255);
  itemFontName = text("Font", "Name", "宋体");
  // A font size sizes the glyphs drawn: one no bar could show falls back as a missing one does.
  auto fontSize = [&](const char* section, int fallback) {
    const int size = number(section, "Size", fallback);
    return size > 0 && size <= kLargestFontSize ? size : fallback;
  };
  itemFontSize = fontSize("Font", 12);
  captionFontName = text("CaptionFont", "Name", "隶书");
  captionFontSize = fontSize("CaptionFont", 14);
  captionFontStyle = number("CaptionFont", "Style", 0);
  // The negative height asks for the size of the characters themselves, without the internal
  // leading.
  itemFont.reset(plat::CreateFont(-itemFontSize, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, 0,
                                  itemFontName));
}

// The width of the minimise bitmap stands for all three buttons in the click tests, while Paint
// places each bitmap by its own width. The skin's button bitmaps need equal widths for the two to
// agree.
int EMenuBar::ButtonWidth() const { return BitmapSize(minNormal.get()).cx; }

int EMenuBar::RightWidth() const { return BitmapSize(rightTop.get()).cx; }

void EMenuBar::SetCaption(std::string_view utf8) {
  caption = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(utf8), kCaptionBytes));
  if (Handle()) plat::InvalidateRect(Handle(), nullptr, false);
}

// The position counts visible items only: with the second of three items hidden, position 1 is the
// third. The decrement runs only for a visible item, since && stops at a hidden one.
TMenuItem* EMenuBar::VisibleItem(int position) const {
  if (!mainMenu || position < 0) return nullptr;
  for (int i = 0; i < mainMenu->Count(); ++i) {
    TMenuItem* item = mainMenu->Items(i);
    if (item->Visible && position-- == 0) return item;
  }
  return nullptr;
}

void EMenuBar::LayoutItems() {
  hotItem = -1;
  // Makes room for the largest possible number; the size is cut to the visible items after the
  // loop.
  itemRects.SetSize(mainMenu ? mainMenu->Count() : 0);
  int visible = 0;
  // The DC is this call's own: the font it selects goes back with it.
  plat::HDC screen = plat::GetDC(0);
  plat::SelectObject(screen, itemFont.get());
  int x = kItemsLeft;
  for (int i = 0; mainMenu && i < mainMenu->Count(); ++i) {
    const TMenuItem* item = mainMenu->Items(i);
    if (!item->Visible) continue;
    plat::RECT text{0, 0, 0, 0};
    plat::DrawText(screen, item->Caption, text, plat::DT_CALCRECT | plat::DT_SINGLELINE);
    plat::RECT& r = itemRects.GetData()[visible++];
    // Each item starts where the one before ends. A first text 40 pixels wide gives 20 to 76, and
    // the next item starts at 76.
    r = {x, kItemInset, x + (text.right - text.left) + kItemPadding, Height() - kItemInset};
    x = r.right;
  }
  plat::ReleaseDC(0, screen);
  itemRects.SetSize(visible);
  CountShown(Width());
}

// The right edges rise from item to item, so the count is also the length of the leading run that
// fits. With a width of 800 and a right piece of 200, an item ending at 599 is shown and one
// ending at 600 is not.
void EMenuBar::CountShown(int width) {
  const int limit = width - RightWidth();
  shownCount = 0;
  for (int i = 0; i < itemRects.GetCount(); ++i) {
    if (itemRects.GetData()[i].right < limit) ++shownCount;
  }
}

// A new size changes only the height of the items and how many fit; their widths depend on the
// text and font, so nothing is measured again.
void EMenuBar::Resize(int width, int height) {
  for (int i = 0; i < itemRects.GetCount(); ++i) {
    itemRects.GetData()[i].top = kItemInset;
    itemRects.GetData()[i].bottom = height - kItemInset;
  }
  CountShown(width);
}

int EMenuBar::ItemAt(int x, int y) const {
  for (int i = 0; i < shownCount; ++i) {
    const plat::RECT& r = itemRects.GetData()[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

// The frame is the parent of the bar's parent window.
plat::HWND EMenuBar::Frame() const { return plat::GetParent(plat::GetParent(Handle())); }

// Posted rather than sent, so the mouse handler returns before the frame starts to close or change
// its size.
void EMenuBar::PostFrameCommand(plat::WPARAM command) {
  if (plat::HWND frame = Frame()) plat::PostMessage(frame, plat::WM_SYSCOMMAND, command, 0);
}

// Ignores positions outside the list, so callers can pass a hotItem of -1 without a test.
void EMenuBar::InvalidateItem(int position) {
  if (position >= 0 && position < itemRects.GetCount()) plat::InvalidateRect(Handle(), &itemRects.GetData()[position], false);
}

plat::LRESULT EMenuBar::WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  const int x = plat::GET_X_LPARAM(lParam), y = plat::GET_Y_LPARAM(lParam);
  switch (msg) {
    case plat::WM_SIZE:
      // Width() and Height() are current already: the router keeps them before calling here.
      Resize(plat::LOWORD(static_cast<std::uintptr_t>(lParam)), plat::HIWORD(static_cast<std::uintptr_t>(lParam)));
      break;
    case plat::WM_PAINT:
      return PaintWith(Handle(), [this](plat::HDC dc) { Paint(dc); });
    case plat::WM_ERASEBKGND:
      // Reports the background as erased; Paint copies over the whole bar, and erasing first would
      // only flicker.
      return 1;
    case plat::WM_MOUSEMOVE:
      OnMouseMove(x, y, wParam);
      return 0;
    case plat::WM_MOUSELEAVE:
      // Windows ends the tracking when it sends this message, so the next mouse move has to ask
      // for it again.
      mouseTracking = false;
      if (hotItem >= 0) {
        const int old = hotItem;
        hotItem = -1;
        InvalidateItem(old);
      }
      return 0;
    case plat::WM_LBUTTONDOWN:
      OnLeftDown(x, y);
      return 0;
    case plat::WM_LBUTTONUP:
      // Releasing the capture is what ends a drag of the frame.
      if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
      return 0;
    case plat::WM_LBUTTONDBLCLK:
      OnDoubleClick(x, y);
      return 0;
    case plat::WM_RBUTTONDOWN:
    case plat::WM_RBUTTONUP:
      // Kept from the default handling, which would turn the button's release into a context menu
      // request.
      return 0;
    default:
      break;
  }
  return DefWndProc(msg, wParam, lParam);
}

void EMenuBar::OnMouseMove(int x, int y, plat::WPARAM keys) {
  if (!mouseTracking) {
    plat::TRACKMOUSEEVENT track;
    track.dwFlags = plat::TME_LEAVE;
    track.hwndTrack = Handle();
    plat::TrackMouseEvent(track);
    mouseTracking = true;
  }
  const int hit = ItemAt(x, y);
  if (hit != hotItem) {
    const int old = hotItem;
    hotItem = hit;
    InvalidateItem(old);
    InvalidateItem(hit);
    plat::UpdateWindow(Handle());
  }
  const plat::HWND frame = Frame();
  // The capture taken by OnLeftDown marks a drag in progress; a maximised frame is not moved.
  if ((keys & plat::MK_LBUTTON) && plat::GetCapture() == Handle() && frame && !plat::IsZoomed(frame)) {
    plat::RECT r;
    plat::GetWindowRect(frame, r);
    // The coordinates are relative to the bar, which moves with the frame, so the difference is
    // the step still to make. Pressed at (100, 10) and now at (130, 12), the frame moves by 30 and
    // 2, and the pointer is over the pressed point again.
    plat::SetWindowPos(frame, plat::HWND_TOP, r.left + x - pressPoint.x, r.top + y - pressPoint.y, 0, 0,
                       plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
  }
}

// Splits the bar from the right. With a width of 1000 and buttons of 30, minimise takes 908 to
// 937, maximise 938 to 967, and close everything from 968, margin included. Left of 908 a press
// opens an item or, on empty space, starts a drag.
void EMenuBar::OnLeftDown(int x, int y) {
  const int w = ButtonWidth();
  const int width = Width();
  if (x < width - 3 * w - kButtonMargin) {
    const int hit = ItemAt(x, y);
    if (hit < 0) {
      plat::SetCapture(Handle());
      pressPoint = {x, y};
    } else {
      OpenItem(hit);
    }
    return;
  }
  const plat::HWND frame = Frame();
  if (x < width - w - kButtonMargin && x >= width - 2 * w - kButtonMargin) {
    PostFrameCommand(frame && plat::IsZoomed(frame) ? plat::SC_RESTORE : plat::SC_MAXIMIZE);
  } else if (x < width - 2 * w - kButtonMargin) {
    PostFrameCommand(plat::SC_MINIMIZE);
  } else {
    PostFrameCommand(plat::SC_CLOSE);
  }
}

void EMenuBar::OpenItem(int position) {
  TMenuItem* item = VisibleItem(position);
  if (!item) return;
  hotItem = position;
  InvalidateItem(position);
  // Paints the highlight now, because TrackPopupMenu does not return until the menu closes.
  plat::UpdateWindow(Handle());
  // Menus that fill themselves when they open do it in their click handler.
  item->Click();
  plat::HMENU popup = plat::CreatePopupMenu();
  int id = 0;
  FillPopupFromItems(popup, *item, id);
  plat::POINT at{itemRects.GetData()[position].left, itemRects.GetData()[position].bottom};
  plat::ClientToScreen(Handle(), at);
  // With TPM_RETURNCMD the chosen id comes back as the result instead of a command message, and 0
  // means that nothing was chosen.
  const int chosen = static_cast<int>(plat::TrackPopupMenu(
      popup, plat::TPM_LEFTALIGN | plat::TPM_TOPALIGN | plat::TPM_RETURNCMD, at.x, at.y, 0, Handle()));
  plat::DestroyMenu(popup);
  hotItem = -1;
  InvalidateItem(position);
  plat::UpdateWindow(Handle());
  if (chosen > 0) {
    // Runs last, when the popup is gone and the highlight cleared, so a command that takes long or
    // opens a window leaves no open menu behind.
    if (TMenuItem* target = ItemOfPopupId(*item, chosen)) target->Click();
  }
}

void EMenuBar::OnDoubleClick(int x, int y) {
  const int width = Width();
  if (x > 0 && x < kCloseZone && y > 0 && y < Height()) {
    PostFrameCommand(plat::SC_CLOSE);
    return;
  }
  // The buttons are left out because the first press of the double click has already acted on
  // them.
  if (x >= width - 3 * ButtonWidth() - kButtonMargin || ItemAt(x, y) >= 0) return;
  const plat::HWND frame = Frame();
  PostFrameCommand(frame && plat::IsZoomed(frame) ? plat::SC_RESTORE : plat::SC_MAXIMIZE);
}

// Draws the two end pieces, then fills the gap row by row with a gradient between the pixels on
// either side of it.
void EMenuBar::PaintBackground(int width, int height) {
  MenuBarBackground& c = *background;
  if (c.paintedWidth == width && c.paintedHeight == height) return;
  if (!EnsureCacheSize(c, width, height)) return;
  const plat::SIZE left = BitmapSize(leftTop.get()), right = BitmapSize(rightTop.get());
  DrawBitmapAt(c.dc.get(), leftTop.get(), 0, 0);
  DrawBitmapAt(c.dc.get(), rightTop.get(), width - right.cx, 0);
  // GDI may hold drawing calls back in a batch; they must be finished before the loop reads the
  // pixels directly.
  plat::GdiFlush();
  const int from = left.cx - 1, to = width - right.cx;
  // Rows are as long as the allocated bitmap, which can be wider than the bar.
  const int stride = c.allocWidth * 4;
  // With a left piece of 100 and the right piece at 600, from is 99 and span is 500, so t runs
  // from 0 at pixel 100 to 499/500 at pixel 599. The loop's span > 0 test also guards the
  // division.
  const int span = to - from - 1;
  for (int y = 0; y < left.cy && y < c.allocHeight && from >= 0 && to < c.allocWidth && span > 0; ++y) {
    std::uint8_t* row = c.bits + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint8_t* l = row + from * 4;
    const std::uint8_t* r = row + to * 4;
    for (int px = from + 1; px < to; ++px) {
      const double t = static_cast<double>(px - from - 1) / span;
      std::uint8_t* p = row + px * 4;
      for (int ch = 0; ch < 3; ++ch) p[ch] = Fade(l[ch], r[ch], t);
    }
  }
  c.paintedWidth = width;
  c.paintedHeight = height;
}

void EMenuBar::Paint(plat::HDC dc) {
  const int width = Width(), height = Height();
  PaintBackground(width, height);
  if (background->dc) plat::BitBlt(dc, 0, 0, width, height, background->dc.get(), 0, 0, plat::SRCCOPY);

  const plat::HWND frame = Frame();
  auto place = [&](plat::HBITMAP bitmap, int places) {
    const plat::SIZE own = BitmapSize(bitmap);
    // Places count from the right edge: place 3 of a 30-pixel bitmap on a width of 1000 starts at
    // 908, where OnLeftDown begins the minimise zone.
    DrawBitmapAt(dc, bitmap, width - places * own.cx - kButtonMargin, (height - own.cy) / 2);
  };
  place(minNormal.get(), 3);
  place(frame && plat::IsZoomed(frame) ? restoreNormal.get() : maxNormal.get(), 2);
  place(closeNormal.get(), 1);

  PaintItems(dc);
  PaintCaption(dc);
}

void EMenuBar::PaintItems(plat::HDC dc) {
  plat::DcSaver saved(dc, itemFont.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  for (int i = 0; i < shownCount; ++i) {
    const TMenuItem* item = VisibleItem(i);
    // Stops when the menu has fewer visible items than at the last layout.
    if (!item) break;
    plat::RECT r = itemRects.GetData()[i];
    if (i == hotItem) {
      DrawHotFrame(dc, r, hotBackground, ctrlBorder);
      plat::SetTextColor(dc, ctrlBorder);
    } else {
      plat::SetTextColor(dc, menuText);
    }
    plat::DrawText(dc, item->Caption, r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  }
}

void EMenuBar::PaintCaption(plat::HDC dc) {
  if (caption.empty()) return;
  plat::GdiHandle font(plat::CreateFont(-captionFontSize, 0, 0, 0,
                                       (captionFontStyle & 1) ? plat::FW_BOLD : plat::FW_NORMAL,
                                       (captionFontStyle & 2) ? 1 : 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, 0,
                                       captionFontName));
  // Declared after the font and so destroyed before it, which lets the DC give up the font before
  // it is deleted.
  plat::DcSaver saved(dc, font.get());
  const std::string gbk = plat::Utf8ToGbk(caption);
  plat::SIZE text{};
  plat::GetTextExtentPoint32A(dc, gbk.data(), static_cast<int>(gbk.size()), text);
  const int rightEdge = shownCount > 0 ? itemRects.GetData()[shownCount - 1].right : kItemsLeft;
  const int room = Width() - RightWidth() - rightEdge;
  // A caption that does not fit is left out rather than cut. With items ending at 300, a width of
  // 1000 and a right piece of 200, the room is 500, and a text of 120 starts at 300 + 190 = 490.
  if (room >= text.cx) {
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, captionText);
    TextOutSmooth(dc, rightEdge + (room - text.cx) / 2, (Height() - text.cy) / 2, gbk);
  }
}

}  // namespace zenterm
