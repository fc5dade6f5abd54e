// Key mapping shared by the input sources (not for callers).
#pragma once

#include <QString>
#include <cstdint>

namespace plat::detail {

// A Set 1 scan code for a virtual key, 0 when it has none of interest.
std::uint32_t ScanCodeOf(int vk);

// The Qt key, text and keypad flag that a virtual key types with the modifiers given.
struct KeyInfo {
  int key = 0;
  QString text;
  bool keypad = false;
};
KeyInfo QtKeyOf(int vk, bool shift, bool ctrl);

// Whether Caps Lock is on, asked of the X server (its lock modifier); false elsewhere.
bool XServerCapsLockOn();

}  // namespace plat::detail
