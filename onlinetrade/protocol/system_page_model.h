// The system, statement, upgrade, settings, login-information and quote-list pages.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct SystemModel {
};

}  // namespace deltrex
