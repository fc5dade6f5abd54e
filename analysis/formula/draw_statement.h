// What the calculation keeps per bar for each kind of draw statement.
#pragma once

#include <cstdint>

namespace zenterm {

struct IndexDrawBuffers {
  bool Mask;        // one bit per bar
  int ValueArrays;  // Values[0] .. Values[ValueArrays - 1], one f64 per bar
};

// DRAWBKBMP and DRAWGBK keep nothing: they are evaluated when painted. Unknown kinds neither.
IndexDrawBuffers DrawBuffersOf(std::int32_t kind);

}  // namespace zenterm
