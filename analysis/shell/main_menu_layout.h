// The layout of the frame's main menu and the status bar's first pop-up menu: every item with its
// form name, caption and the command group it runs. GUI thread only.
#pragma once

namespace zenterm {

class TFrameMenus;
class TMFrame;
struct FrameEnv;

struct PeriodItem {
  const char* name;
  const char* caption;
  int code;
};
// The 变换周期 items; the codes are the chart period codes.
inline constexpr PeriodItem kPeriodItems[] = {
    {"MenuItem119", "日线      6+ENTER", 8},   {"MenuItem120", "周线      7+ENTER", 9},
    {"MenuItem121", "月线      8+ENTER", 10},  {"N23", "季线      9+ENTER", 11},
    {"N27", "任意天    D+ENTER", 12},          {"N28", "1分钟     1+ENTER", 1},
    {"N31", "3分钟     ", 2},                  {"MenuItem122", "5分钟     2+ENTER", 4},
    {"MenuItem123", "15分钟    3+ENTER", 5},   {"MenuItem124", "30分钟    4+ENTER", 6},
    {"MenuItem125", "60分钟    5+ENTER", 7},   {"N1201", "120分钟   ", 13},
    {"N241", "240分钟   ", 14},                {"N29", "任意分    M+ENTER", 3},
};

// Fills MainMenu1 and PopupMenu1 of the menus; tradingPresent enables the trading item.
void BuildFrameMenus(TFrameMenus& menus, TMFrame& frame, const FrameEnv& env, bool tradingPresent);

}  // namespace zenterm
