// Where a page comes from when the page window starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zenterm {

struct UtilSettings;

// The program's own default page.
inline constexpr char kDefaultPagePath[] = "..\\CFG\\Default.ppg";

// The default page for source kind 2; else the page path, else the page shown last; the default
// page when that is empty or cannot be read.
std::string StartPagePath(const UtilSettings& settings, std::uint32_t sourceKind, std::string_view pagePath);

}  // namespace zenterm
