// The demo's start page, cfg/Default.ppg: a quote list beside a K-line chart of the copper
// futures contract, daily bars with K and MA in the main chart and VOL and MACD below. The
// program opens it when no last page is recorded.
#pragma once

#include <string>

#include "platform/clock.h"

namespace zenterm {

// The demo's copper contract on a market day: "cu" and the year and month two months after
// the day's month in the markets (UTC + 8), as the simulated servers list it.
std::string DemoCopperCode(const plat::DateTime& utcNow);

// The page file's bytes for that contract.
std::string BuildDemoStartPage(const std::string& copperCode);

// Writes cfgFolder + "Default.ppg"; false with the reason in *error.
bool WriteDemoStartPage(const std::string& cfgFolder, std::string* error);

}  // namespace zenterm
