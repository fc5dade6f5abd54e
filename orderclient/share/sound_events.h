// The number of the order terminal's sound events and the one that stands for none, for code
// below the screen that names events without playing them.
#pragma once

namespace corvord {

// Events 0-33 have names; 34 (and anything outside 0-33) is none and plays nothing.
inline constexpr int kSoundEventCount = 35;
inline constexpr int kSoundNone = 34;

}  // namespace corvord
