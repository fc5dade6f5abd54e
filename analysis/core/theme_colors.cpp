#include "analysis/core/theme_colors.h"

namespace zenterm {

// Black panes; red rise, white level, green fall; light text on the dark row bands.
const std::uint32_t kDefaultThemeColors[kThemeColorCount] = {
    0x000000,  // 01 pane and chart background
    0xFFFF00,  // 02 falling candles
    0x0000FF,  // 03 rising candles
    0xFFFFFF,  // 04 indicator line 1
    0x00FFFF,  // 05 indicator line 2, first overlay
    0xFF00FF,  // 06 indicator line 3
    0x00FF00,  // 07 indicator line 4
    0xFFFF00,  // 08 indicator line 5
    0x0080FF,  // 09 indicator line 6
    0xC0C0C0,  // 10 indicator line 7
    0x8080FF,  // 11 indicator line 8
    0x000080,  // 12 chart grid and frames
    0xC0C0C0,  // 13 chart texts
    0x0000A0,  // 14 chart frame lines
    0x00FFFF,  // 15 selected sub pane's scale frame
    0xFFFFFF,  // 16 cross-hair and its labels' text
    0x000000,  // 17 quote list odd rows, quote row
    0xC0C0C0,  // 18 row numbers, times
    0x0000FF,  // 19 rise
    0xFFFFFF,  // 20 level
    0x00FF00,  // 21 fall
    0xC0C0C0,  // 22 list header text
    0x00FFFF,  // 23 the sort column's header text
    0x00FFFF,  // 24 names and titles
    0x804000,  // 25 changed-cell highlight, cross-hair label background
    0x404040,  // 26 list grid lines, selection frame
    0x000000,  // 27 text views' background (F10, news, notes)
    0xC0C0C0,  // 28 text views' list text
    0x808080,  // 29 zero and reference lines
    0xC0C0C0,  // 30 chart title and time labels
    0xC0C0C0,  // 31 captions of the quote panel
    0xE7E7E7,  // 32 quote row cell frame
    0x00FFFF,  // 33 volume texts and bars
    0x602000,  // 34 list header background
    0xFFFFFF,  // 35 self-drawn lines (taken against COLOR01)
    0xC0C0FF,  // 36 rise, just changed
    0xFFFFC0,  // 37 level, just changed
    0xFF00FF,  // 38 fall just changed; the trend list's most active price
    0x00FFFF,  // 39 volume, just changed
    0x000080,  // 40 pane frame
    0x00FFFF,  // 41 active pane frame
    0xFFFFFF,  // 42 changed-cell highlight text
    0xFFFFFF,  // 43 high and low labels
    0xFFFFFF,  // 44 trend price line
    0x00FFFF,  // 45 trend average line
    0xC0C0C0,  // 46 text views' text and rule
    0xC0C0C0,  // 47 grid text: list names and codes
    0xFFFFFF,  // 48 volumes
    0xFFFF00,  // 49 amount and open interest
    0x00FFFF,  // 50 last trade volume (现手)
    0xFF00FF,  // 51 trend open-interest line
    0xFFFFFF,  // 52 status bar page name
    0x00FFFF,  // 53 status bar ticker
    0x602000,  // 54 status bar page band
    0xC0C0C0,  // 55 trade-detail header
    0x804000,  // 56 quote row name band
    0xC0C0C0,  // 57 news tabs: text, active button
    0x602000,  // 58 news tabs: button, active text
    0xC0C0C0,  // 59 F10 tabs and frames
    0x00FFFF,  // 60 the current F10 tab
    0x202020,  // 61 a past day's background
    0xC08000,  // 62 quote row time band
    0x101010,  // 63 quote list even rows
    0x402000,  // 64 quote list selected row
};

std::uint32_t DefaultThemeColor(int number) {
  return number >= 1 && number <= kThemeColorCount ? kDefaultThemeColors[number - 1] : 0;
}

}  // namespace zenterm
