// What the chart hands the indicator painter besides the pane: its switches (the K-line mode and
// anti-aliasing of the chart settings), the theme's colours and fonts and the installation's cfg
// folder, whose Bmp and Icon folders hold the pictures of the draw statements. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zenterm {

struct UtilSettings;

struct IndexPaintSettings {
  std::int32_t KLineMode = 0;   // 0 rising bodies filled, otherwise framed
  std::int32_t AntiAlias = 1;   // non-zero: one-pixel lines anti-aliased (when the chart allows it)
  std::string ConfigFolder;     // empty: "..\cfg" of the program folder
  const UtilSettings* Theme = nullptr;   // the painting's colours and fonts; outlives the paint
};

// The theme the settings carry; without one, a theme of all black and default fonts.
const UtilSettings& PaintTheme(const IndexPaintSettings& settings);

// The picture file of a DRAWBMP or DRAWBKBMP statement: the formula's name (GBK) in the Bmp
// folder, ".bmp" added unless it ends so. Empty when the name is empty or could leave the folder
// (a separator, "..", a drive colon or a control character).
std::string IndexPicturePath(const IndexPaintSettings& settings, std::string_view gbkName);

// The bitmap of a DRAWICON statement: Icon<n>.bmp in the Icon folder, n held to 1..14.
std::string IndexIconPath(const IndexPaintSettings& settings, std::int64_t number);

}  // namespace zenterm
