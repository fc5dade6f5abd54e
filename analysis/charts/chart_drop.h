// The chart views' drop target: the views' common one for instrument texts.
#pragma once

#include "analysis/shell/instrument_drop.h"

namespace zenterm {

using CDrawViewDropTarget = InstrumentDropTarget;

}  // namespace zenterm
