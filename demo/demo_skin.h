// The skin of the demo's program folder, made rather than shipped: the menu bar's end pieces
// (the bar fades from the left piece's colour to the right piece's) and its minimise, maximise,
// restore and close buttons, as .bmp files, and the colours of skin.ini.
#pragma once

#include <string>

namespace zenterm {

// The menu bar's height the pieces are made for.
inline constexpr int kDemoSkinHeight = 25;
// Left end, right end (where the buttons sit) and button sizes.
inline constexpr int kDemoSkinLeftWidth = 20;
inline constexpr int kDemoSkinRightWidth = 72;
inline constexpr int kDemoSkinButton = 19;

// Writes lefttop.bmp, righttop.bmp, minnormal.bmp, maxnormal.bmp, restorenormal.bmp,
// closenormal.bmp and skin.ini into folder (which exists); false with the reason in *error.
bool WriteDemoSkin(const std::string& folder, std::string* error);

}  // namespace zenterm
