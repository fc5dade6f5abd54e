/*
 * Binds window handles to EWnd objects for as long as each window lives. Create hands its object
 * to the one shared router, which ties it to the handle when WM_CREATE arrives; later messages are
 * looked up in the map and passed to the object's virtual WndProc. WM_NCDESTROY ends the binding
 * and may delete the object.
 */
#include "analysis/core/ewnd.h"

#include "analysis/core/emap.h"
#include "platform/messages.h"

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

constexpr int kMapBuckets = 131;

EWndRouter& Router() {
  static EWndRouter router;
  return router;
}

}  // namespace

plat::LRESULT EWndRouter::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg == plat::WM_CREATE && creating) {
    // The handle is bound before dispatch, so the object's own WM_CREATE handler can already use
    // Handle() and DefWndProc.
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
    // Unbinding follows the object's handler, which still needs the handle. With hwnd_ cleared
    // first, the destructor's Destroy does nothing.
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
  // Destroying the window brings WM_NCDESTROY back to the router, which would delete this object a
  // second time if the flag stayed set.
  autoDelete_ = 0;   // already being deleted
  Destroy();
}

int EWnd::Create(plat::DWORD exStyle, plat::DWORD style, int x, int y, int width, int height, plat::HWND parent) {
  EWndRouter& router = Router();
  router.creating = this;
  plat::HWND hwnd = CreateHandle(router, exStyle, style, x, y, width, height, parent);
  router.creating = nullptr;
  // A handle alone is not enough: without a WM_CREATE that reached the router, hwnd_ differs and
  // the call fails.
  if (hwnd == 0 || hwnd_ != hwnd) return 0;
  return 1;
}

plat::HWND EWnd::CreateHandle(plat::WindowProc& proc, plat::DWORD, plat::DWORD, int, int, int, int, plat::HWND) {
  return plat::CreateMessageWindow(&proc, kClassName);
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

EWnd* EWnd::FromHandle(plat::HWND hwnd) {
  EWnd* object = nullptr;
  return Router().map.Lookup(hwnd, object) ? object : nullptr;
}

}  // namespace zenterm
