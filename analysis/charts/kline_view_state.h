// The K-line view's own state beside its parts: the instrument it shows, the selected bar, the
// chart rectangle and scale column, the zoom and scroll, the menu switches that are its state
// (ex-rights, scale, overlay coordinates, reversal, the bar table, the spiral calendar), the load
// progress, and what was handed to it (a drawing palette, an opener of information mines).
// Reached through the view (TTechForm::State()). GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/charts/kline_bars.h"
#include "analysis/charts/kline_mines.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class LinePalette;

// Ex-rights state of the view's menu (N25 不除权, N27 前复权, N28 后复权).
enum class ExRightsState : std::uint8_t { kNone = 0, kForward = 1, kBackward = 2 };

struct KLineViewState {
  char code[8] = {};                          // upper-case short code, zero-padded
  const NameTableEntry* nameEntry = nullptr;
  std::string codeLabel;                      // title code, UTF-8
  std::int32_t selectedSlot = -1;
  plat::RECT chartRect{};
  std::int32_t axisWidth = 61;
  std::uint32_t zoomLevel = kDefaultZoomLevel;
  std::int32_t firstVisibleOverride = -1;
  std::uint32_t loadProgress = 100;

  // The menu check marks that are the view's state for these switches.
  ExRightsState exRights = ExRightsState::kNone;   // 不除权 / 前复权 / 后复权
  std::uint8_t scaleKind = 0;                      // 0 value, 1 percent, 2 logarithmic
  bool overlayRelative = true;                     // 相对坐标, else 绝对坐标
  bool reversalOn = false;                         // 坐标反转 启用
  bool barTableShown = false;                      // the bar table instead of the chart
  std::uint8_t spiralCalendarShown = 0;
  // Which handlers InitView has attached: nothing paints or reacts before it.
  bool inputAttached = false;

  LinePalette* palette = nullptr;                  // set: used instead of the frame's
  // Opens the information-mine record of the instrument; empty: the marks open nothing.
  std::function<void(const STKPTR&, const InfoMine&)> infoMineOpener;
};

}  // namespace zenterm
