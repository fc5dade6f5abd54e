// Small helpers the charts, the indicator painter and the drawing tools share: the step and
// decimals of a value axis, the decimals a value needs, and the hit test of a point on a segment.
#pragma once

#include "platform/wintypes.h"

namespace zenterm {

// A "nice" step for labelling a value axis that spans range, and the decimals its labels need.
// A range that is not a positive finite number gives step 1 and 0 decimals, so the callers'
// label loops always advance.
void CalcAxisStep(double range, double& step, int& decimals);

// The decimals value needs: 0 for |value| < 1e-7; 1 to 5 for a value with a fraction (every
// value with two or more decimals gives 5, as the callers expect); for a whole value 0 or minus
// its number of trailing zeros, down to -8.
int CountDecimals(double value);

// True when point lies within 3 pixels of the segment a-b (within its x extent).
bool PointNearSegment(plat::POINT point, plat::POINT a, plat::POINT b);

}  // namespace zenterm
