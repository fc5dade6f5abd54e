// Reading Config.ini: the keys the data module reads when it is made, the quick-order keys in
// their current and older forms, and the further levels read after a login.
#pragma once

#include <string>
#include <string_view>

#include "orderclient/share/global.h"

namespace corvord {

// Config.ini's sections.
inline constexpr char kSecExterior[] = "Exterior";
inline constexpr char kSecUpdate[] = "Update";
inline constexpr char kSecSystem[] = "系统设置";
inline constexpr char kSecOrder[] = "下单设置";
inline constexpr char kSecDelLog[] = "DelLog";

// Every key of the start-up table, in the table's order, into config and the list settings;
// a missing file or key gives the default.
void ReadConfig(std::string_view ini, TConfig& config, TSystemSettings& settings);

// Quick-order levels 1 and 2: the numbered keys when 超卖价买进2 is present, else the older names
// into the same levels. The key-sequence state is cleared either way.
void ReadQuickOrderKeys(std::string_view ini, TQuickOrderKeys& keys);
// Levels 3 (counter) and 3, 4 (queue), read only for a server of protocol 2.2 or later.
void ReadMoreQuickOrderKeys(std::string_view ini, TQuickOrderKeys& keys, bool protocolAtLeast22);

}  // namespace corvord
