// The Deltrex benchmarks' main window: the protocol's quiet test hosts.
#pragma once

#include "onlinetrade/protocol/testing/quiet_hosts.h"

namespace deltrex::bench {

using QuietHost = testing::QuietSessionHost;
using QuietTimerHost = testing::QuietTimerHost;

}  // namespace deltrex::bench
