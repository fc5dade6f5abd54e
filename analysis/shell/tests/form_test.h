// Working the controls of a form the way a user does.
#pragma once

#include "analysis/controls/win_control.h"
#include "platform/winctl.h"

namespace zenterm::testing {

// A click on a button, check box or radio button.
inline void Click(TWinControl* control) { control->Perform(plat::BM_CLICK, 0, 0); }

}  // namespace zenterm::testing
