// The agent pages, the agent ticket and the general order form.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct AgentModel {
};

}  // namespace deltrex
