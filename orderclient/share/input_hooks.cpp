#include "orderclient/share/input_hooks.h"

#include "platform/input.h"

namespace corvord {

namespace {

TKeyHook* g_keyHook = nullptr;
TMouseHook* g_mouseHook = nullptr;
plat::PreDispatchHook g_previous;
bool g_filterOn = false;

bool IsKeyMessage(plat::UINT m) { return m >= 256 && m <= 265; }
bool IsMouseMessage(plat::UINT m) { return m >= 512 && m <= 522; }

bool RunPrevious(plat::MSG& m) { return g_previous ? g_previous(m) : false; }

bool Filter(plat::MSG& m) {
  if (!IsKeyMessage(m.message) && !IsMouseMessage(m.message)) return RunPrevious(m);
  HookRecord rec;
  rec.hwnd = m.hwnd;
  rec.lParam = m.lParam;
  rec.pt = m.pt;
  if (IsKeyMessage(m.message)) rec.vk = static_cast<int>(m.wParam);
  bool previousTook = false;
  plat::LRESULT r = HookProc(0, m.message, rec, [&] {
    previousTook = RunPrevious(m);
    return static_cast<plat::LRESULT>(previousTook);
  });
  // What an earlier hook kept from its window stays kept.
  return previousTook || r != 0;
}

void EnsureFilter() {
  if (g_filterOn) return;
  plat::detail::EnsureInputFilter();
  g_previous = plat::SetPreDispatchHook(Filter);
  g_filterOn = true;
}

void ReleaseFilter() {
  if (!g_filterOn || g_keyHook || g_mouseHook) return;
  plat::SetPreDispatchHook(std::move(g_previous));
  g_previous = nullptr;
  g_filterOn = false;
}

// Takes the program's slot for the hook when it is free.
template <class Hook>
bool Claim(Hook*& slot, Hook* self) {
  if (slot) return false;
  slot = self;
  EnsureFilter();
  return true;
}

template <class Hook>
void Release(Hook*& slot, Hook* self) {
  if (slot == self) slot = nullptr;
  ReleaseFilter();
}

}  // namespace

TKeyHook::TKeyHook() { installed_ = Install(); }
TKeyHook::~TKeyHook() { Release(g_keyHook, this); }
bool TKeyHook::Install() { return Claim(g_keyHook, this); }

TMouseHook::TMouseHook() { installed_ = Install(); }
TMouseHook::~TMouseHook() { Release(g_mouseHook, this); }
bool TMouseHook::Install() { return Claim(g_mouseHook, this); }

plat::LRESULT HookProc(int code, plat::UINT message, const HookRecord& record,
                       const std::function<plat::LRESULT()>& next) {
  THook* hook = nullptr;
  if (IsKeyMessage(message)) {
    hook = g_keyHook;
  } else if (IsMouseMessage(message)) {
    hook = g_mouseHook;
  } else {
    return 0;
  }
  const plat::LRESULT nextResult = next ? next() : 0;
  if (code == 0 && hook && hook->OnHook) return hook->OnHook(message, record);
  return nextResult;
}

}  // namespace corvord
