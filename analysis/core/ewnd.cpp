#include "analysis/core/ewnd.h"

#include "analysis/core/emap.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"

namespace zenterm {

// The window procedure shared by every window of the class.
class EWndRouter : public plat::WindowProc {
 public:
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  EMap<plat::HWND, EWnd*> map{10};
  EWnd* creating = nullptr;
  bool registered = false;
};

namespace {

constexpr char kClassName[] = "EWnd";
constexpr int kMapBuckets = 131;

EWndRouter& Router() {
  static EWndRouter router;
  return router;
}

}  // namespace

plat::LRESULT EWndRouter::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg == plat::WM_CREATE && creating) {
    creating->hwnd_ = hwnd;
    map[hwnd] = creating;
    creating = nullptr;
  }
  EWnd* object = nullptr;
  if (!map.Lookup(hwnd, object) || !object) return plat::DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == plat::WM_SIZE) {
    object->width_ = plat::LOWORD(static_cast<std::uintptr_t>(lParam));
    object->height_ = plat::HIWORD(static_cast<std::uintptr_t>(lParam));
  }
  plat::LRESULT result = object->WndProc(msg, wParam, lParam);
  if (msg == plat::WM_NCDESTROY) {
    map.RemoveKey(hwnd);
    object->hwnd_ = 0;
    if (object->autoDelete_) delete object;
  }
  return result;
}

EWnd::EWnd() {
  EWndRouter& router = Router();
  if (!router.registered) {
    router.map.InitHashTable(kMapBuckets, true);
    router.registered = true;
  }
}

EWnd::~EWnd() {
  autoDelete_ = 0;   // already being deleted
  Destroy();
}

int EWnd::Create(plat::DWORD exStyle, plat::DWORD style, int x, int y, int width, int height, plat::HWND parent) {
  EWndRouter& router = Router();
  router.creating = this;
  const bool hidden = exStyle == 0 && style == 0 && x == 0 && y == 0 && width == 0 && height == 0 && parent == 0;
  plat::HWND hwnd = hidden ? plat::CreateMessageWindow(&router, kClassName)
                           : plat::CreateWindowEx(exStyle, kClassName, "", style, x, y, width, height, parent, &router,
                                                  plat::CS_DBLCLKS);
  router.creating = nullptr;
  if (hwnd == 0 || hwnd_ != hwnd) return 0;
  return 1;
}

plat::LRESULT EWnd::WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return DefWndProc(msg, wParam, lParam);
}

plat::LRESULT EWnd::DefWndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return plat::DefWindowProc(hwnd_, msg, wParam, lParam);
}

void EWnd::Destroy() {
  if (hwnd_ != 0) plat::DestroyWindow(hwnd_);
}

plat::HDC EWnd::GetDC() { return plat::GetDC(hwnd_); }

void EWnd::ReleaseDC(plat::HDC dc) { plat::ReleaseDC(hwnd_, dc); }

plat::SIZE EWnd::GetTextExtent(std::string_view gbk, plat::HDC dc, plat::HFONT font) {
  plat::SIZE size{};
  plat::HDC use = dc ? dc : GetDC();
  if (!use) return size;
  plat::HGDIOBJ previous = font ? plat::SelectObject(use, font) : nullptr;
  plat::GetTextExtentPoint32A(use, gbk.data(), static_cast<int>(gbk.size()), size);
  if (font) plat::SelectObject(use, previous);
  if (!dc) ReleaseDC(use);
  return size;
}

void EWnd::Redraw() {
  if (hwnd_ != 0) plat::RedrawWindow(hwnd_, nullptr, nullptr, plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_UPDATENOW);
}

EWnd* EWnd::FromHandle(plat::HWND hwnd) {
  EWnd* object = nullptr;
  return Router().map.Lookup(hwnd, object) ? object : nullptr;
}

}  // namespace zenterm
