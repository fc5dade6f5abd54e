// The colour theme: what each COLORnn key is for, and the default table, so that a theme section that
// lacks a key (an older or hand-made SETTING.INI) still draws readable text.
#pragma once

#include <cstdint>

namespace zenterm {

inline constexpr int kThemeColorCount = 64;

// Views name theme colours by role; the value is the COLORnn key number (COLOR01 is 1), and the
// entry of the colour table is ColorIndex(role). Keys 04..11 are the indicator line cycle.
namespace colour {
enum Role : int {
  kBackground = 1,          // panes and pages
  kFallingBar = 2,          // falling bars and sticks, down arrows
  kRisingBar = 3,           // rising bars and sticks, up arrows
  kIndicatorLine2 = 5,      // also the first overlay and the volume-by-price histogram
  kGrid = 12,               // chart grid lines and pens
  kChartText = 13,
  kChartFrame = 14,         // chart separators; the detail list's plain price, the panel's current row
  kSelectedSubPane = 15,    // frame of the selected sub pane's scale
  kCrossHair = 16,          // exclusive-or cross-hair and divider lines, its labels' text
  kRowBackground = 17,      // quote row and lists' odd rows
  kRowNumber = 18,          // row numbers, quote row times and low/high
  kRise = 19,
  kUnchanged = 20,
  kFall = 21,
  kHeaderText = 22,
  kSortedHeaderText = 23,
  kNameText = 24,           // names and titles
  kHighlight = 25,          // changed-cell highlight, cross-hair label background
  kListGridLine = 26,       // list grid lines and selection marks
  kTextViewBackground = 27,
  kTextViewListText = 28,
  kReferenceLine = 29,      // zero, base and reference lines
  kChartTitle = 30,         // chart titles, captions and time labels
  kCaptionText = 31,        // quote panel captions, list times and ratios
  kQuoteRowFrame = 32,
  kVolume = 33,             // chart volume texts and bars, load progress
  kHeaderBackground = 34,
  kDrawnLine = 35,          // self-drawn lines, taken against the background
  kRiseChanged = 36,
  kUnchangedChanged = 37,
  kFallChanged = 38,        // also the distribution list's most active price
  kVolumeChanged = 39,
  kPaneFrame = 40,
  kActivePaneFrame = 41,
  kHighlightText = 42,
  kExtremeLabel = 43,       // high and low labels
  kPriceLine = 44,
  kAverageLine = 45,
  kTextViewText = 46,
  kGridText = 47,
  kVolumeText = 48,         // volumes in lists
  kAmount = 49,             // amount and open interest
  kLastVolume = 50,
  kOpenInterestLine = 51,
  kStatusPageName = 52,
  kStatusTicker = 53,
  kStatusPageBand = 54,
  kTradeDetailHeader = 55,
  kQuoteRowNameBand = 56,
  kTabText = 57,            // news tabs' text and arrow, the active tab's button
  kTabButton = 58,          // news tabs' buttons, the active tab's text
  kSectionTab = 59,         // text-view section tabs and their frames
  kCurrentSectionTab = 60,
  kPastDayBackground = 61,
  kQuoteRowTimeBand = 62,
  kEvenRow = 63,
  kSelectedRow = 64,
};
}  // namespace colour

// The colour table's entry of a role.
constexpr int ColorIndex(colour::Role role) { return role - 1; }

// The shipped dark theme, 0x00BBGGRR; entry 0 is COLOR01.
extern const std::uint32_t kDefaultThemeColors[kThemeColorCount];

// COLOR01..COLOR64 of the default table; 0 outside.
std::uint32_t DefaultThemeColor(int number);

}  // namespace zenterm
