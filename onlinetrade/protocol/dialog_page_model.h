// The conditional, trigger and arbitrage order dialogs and pages.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct DialogModel {
};

}  // namespace deltrex
