// The codes the order terminal shows: order-status sets and the order in which statuses may
// follow each other, the code-to-text dictionaries of the lists and the colours of their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvord {

// Order statuses (decimal text; not a number counts as 0). 248-255 are the terminal's own states
// of its local automatic orders.
bool IsExchangeWorkingStatus(std::string_view status);   // at the exchange and live
bool IsWorkingStatus(std::string_view status);           // live here or at the exchange
bool IsCancelableStatus(std::string_view status);
bool IsFinalStatus(std::string_view status);
bool IsParkedStatus(std::string_view status);            // 6, 17, 22
bool IsParkedOrStopStatus(std::string_view status);      // and the stop orders 24, 25

// Whether an update may take an order from one status to the other: one that would move an order
// back in rank (3 完全成交 to 2 已排队) may not; statuses without rank always may follow.
bool StatusMayFollow(std::string_view current, std::string_view next);

// The display text of a code in a dictionary named by a list column ("dxOrderStatus": the
// two-letter prefix is dropped). An unknown dictionary or code keeps the code text; the result is
// trimmed, so an empty code gives "".
std::string GetDictText(std::string_view dictName, std::string_view code);

// The colour (0x00BBGGRR) a list gives a display text: statuses, directions and offsets by what
// they mean; another positive number red; anything else the default.
std::uint32_t GetStatusColor(std::string_view text, std::uint32_t defaultColor);

// "强平" for numbers above 90000 (forced closes), else empty.
std::string ForceCloseText(std::int64_t number);

// A list updates a changed row in place up to MaxRefCount rows, rebuilds beyond.
bool WithinMaxRefCount(int rowCount);
// A list keeps at most ListMaxCount rows (a limit of 50 or less means none).
bool ReachedListMaxCount(int rowCount);

}  // namespace corvord
