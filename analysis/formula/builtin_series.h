// Where the whole-series functions (ZIG, BACKSET, FILTER) report that memory ran out: the
// program hands its notices over at start-up; without them the report goes to the error output.
#pragma once

#include "analysis/core/core_notices.h"

namespace zenterm {

// Null: no listener. The notices must outlive every later evaluation or be replaced first.
void SetSeriesFunctionNotices(ICoreNotices* notices);

}  // namespace zenterm
