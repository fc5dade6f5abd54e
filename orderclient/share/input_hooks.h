// Input hooks of the program: objects that, while they live, see every key or mouse message the
// program's windows receive, before the windows do, and hand each to an event. They watch the
// program's own input only (an application filter over the platform's pre-dispatch hook), never
// the rest of the desktop. The program holds one key hook and one mouse hook at a time. GUI thread.
#pragma once

#include <functional>

#include "platform/messages.h"

namespace corvord {

// What a hook's event learns of a message besides its number.
struct HookRecord {
  plat::HWND hwnd = 0;       // the window the message is for
  int vk = 0;                // key messages: the virtual-key code
  plat::POINT pt{};          // mouse messages: the cursor in screen coordinates
  plat::LPARAM lParam = 0;
};

// Returns non-zero to keep the message from its window.
using HookEvent = std::function<plat::LRESULT(plat::UINT message, const HookRecord& record)>;

class THook {
 public:
  THook(const THook&) = delete;
  THook& operator=(const THook&) = delete;
  virtual ~THook() = default;

  bool Installed() const { return installed_; }
  HookEvent OnHook;

 protected:
  THook() = default;
  virtual bool Install() = 0;
  bool installed_ = false;
};

class TKeyHook final : public THook {
 public:
  TKeyHook();
  ~TKeyHook() override;

 private:
  bool Install() override;
};

class TMouseHook final : public THook {
 public:
  TMouseHook();
  ~TMouseHook() override;

 private:
  bool Install() override;
};

// Routes a hooked message: 256-265 (keys) to the program's key hook, 512-522 (mouse) to its mouse
// hook; any other number gives 0 without asking `next`. `next` runs the hooks installed before;
// with code 0 and an event set the event's answer counts, else next's.
plat::LRESULT HookProc(int code, plat::UINT message, const HookRecord& record,
                       const std::function<plat::LRESULT()>& next);

}  // namespace corvord
