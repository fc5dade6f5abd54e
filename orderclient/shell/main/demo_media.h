// What the demo folder tool adds besides the settings: the event sounds (short tones made here as
// WAVE files, named by Data/SoundParam.dat and offered by Data/SelectSound.dat) and the on-screen
// keyboard (Data/KeyLayout.xml with its key pictures, named by Config.ini [Exterior] KeyRgnFile).
#pragma once

#include <string>

namespace corvord::demo {

// `folder` is the program folder, absolute and ending in '/'. False with the reason in `error`.
bool WriteSounds(const std::string& folder, std::string& error);
bool WriteKeyboard(const std::string& folder, std::string& error);

}  // namespace corvord::demo
