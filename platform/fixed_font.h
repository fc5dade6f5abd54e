// Stands in for the platform's fixed-pitch fonts (the fixed system font, "Courier New"): one
// family whose every character takes the same width, for text laid out in columns.
#pragma once

#include <QFont>

namespace plat {

// A font Qt resolves as fixed pitch, at pointSize (0 or less: the family's default size). The
// family is the first of Liberation Mono, DejaVu Sans Mono, any other installed family Qt reports
// fixed, the system's fixed font; chosen once for the program's life.
QFont FixedPitchFont(int pointSize);

}  // namespace plat
