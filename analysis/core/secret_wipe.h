// Wiping buffers that held a password: the platform's.
#pragma once

#include "platform/secret_wipe.h"

namespace zenterm {

using plat::WipeSecret;

}  // namespace zenterm
