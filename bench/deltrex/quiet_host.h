// The Deltrex benchmarks' main window and trade link: the protocol's quiet test hosts.
#pragma once

#include "onlinetrade/protocol/testing/quiet_hosts.h"

namespace deltrex::bench {

using QuietHost = testing::QuietSessionHost;
using QuietTimerHost = testing::QuietTimerHost;
using QuietLink = testing::QuietLink;

}  // namespace deltrex::bench
