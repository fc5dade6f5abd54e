// Stands in for the platform's GetKeyState/GetAsyncKeyState for the modifier and lock keys.
#pragma once

#include <functional>

namespace plat {

// True while the key (VK_CONTROL, VK_SHIFT, VK_MENU, or a mouse button) is down.
bool IsKeyDown(int vk);
// True while Num Lock is on.
bool IsNumLockOn();
// True while Caps Lock is on, as the window system holds it (off without a GUI).
bool IsCapsLockOn();

// The GUI layer reports the lock state it learns from key events.
void SetNumLockState(bool on);
// The GUI layer reports every key it sees go down or up (real or synthesised); what
// it saw answers first, for any key. ForgetKeysDown when the application loses the
// keyboard (then the window system is asked again); LetGoKeysSeenDown when a modal window
// opens or closes: a key let go over a window it blocked was never seen going up.
void SetKeySeenDown(int vk, bool down);
void ForgetKeysDown();
void LetGoKeysSeenDown();
// The GUI layer answers for keys it has not seen (the window system's own state; VK_CAPITAL
// answers the Caps Lock state); without a GUI, such keys are up.
using KeyQuery = bool (*)(int vk);
void SetLiveKeyQuery(KeyQuery query);

// Tests decide the key state: the function answers for every key asked
// (VK_NUMLOCK and VK_CAPITAL answer the lock states). nullptr goes back to the real state.
void SetKeyStateOverride(std::function<bool(int vk)> isDown);

}  // namespace plat
