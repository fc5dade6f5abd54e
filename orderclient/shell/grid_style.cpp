/*
 * Stores list looks and quote colours in ini files and does the grid style dialog's work without
 * touching a widget. A GridLook leaves through ToFields as decimal text and returns through Colour
 * and Number, which use a default for a value they cannot read. GridStyleSetup holds one sample
 * look, that of the current tab: Prepare fills it from the tab's file or from a live list, and
 * ChangeTab and Ok write it back. Ok then reads both files again and passes the looks to the
 * hooks. Callers edit the sample and the colours in place, so edits reach a file only through
 * those two calls.
 */
#include "orderclient/shell/grid_style.h"

#include <cstdlib>
#include <map>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

// gridLines is the one field left untouched, so the target keeps its own value; Prepare sets it by
// tab afterwards.
void AssignGridStyle(const GridLook* source, GridLook* target) {
  if (!source || !target || source == target) return;
  target->fontName = source->fontName;
  target->fontSize = source->fontSize;
  target->fontBold = source->fontBold;
  target->headerFontColor = source->headerFontColor;
  target->fontColor = source->fontColor;
  target->color = source->color;
  target->headerColor = source->headerColor;
  target->highlightColor = source->highlightColor;
  target->highlightTextColor = source->highlightTextColor;
  target->hideSelectionColor = source->hideSelectionColor;
  target->hideSelectionTextColor = source->hideSelectionTextColor;
  target->rowHeight = source->rowHeight;
  target->lineColor = source->color;
  target->focusRect = source->focusRect;
  target->hideSelection = source->hideSelection;
}

namespace {

using Fields = std::map<std::string, std::string>;

// Colours are written in decimal and flags as 0 or 1: a headerColor of 0xC0C0C0 becomes
// "12632256". The keys must match those LoadGridLook asks for, or a saved value is replaced by its
// default on the next load.
Fields ToFields(const GridLook& l) {
  auto n = [](std::int64_t v) { return std::to_string(v); };
  return {{"FontName", l.fontName},
          {"FontSize", n(l.fontSize)},
          {"FontBold", n(l.fontBold)},
          {"Color", n(l.color)},
          {"FontColor", n(l.fontColor)},
          {"HeaderColor", n(l.headerColor)},
          {"HeaderFontColor", n(l.headerFontColor)},
          {"HighlightColor", n(l.highlightColor)},
          {"HighlightTextColor", n(l.highlightTextColor)},
          {"HideSelectionColor", n(l.hideSelectionColor)},
          {"HideSelectionTextColor", n(l.hideSelectionTextColor)},
          {"GridLineColor", n(l.lineColor)},
          {"ShowFocusRect", n(l.focusRect)},
          {"HideSelection", n(l.hideSelection)},
          {"GridLines", n(l.gridLines)},
          {"DefaultRowHeight", n(l.rowHeight)}};
}

// The whole text must be a decimal number: "0xFF" stops at the x and gives def, and so does an
// empty value. The mask keeps the low 24 bits, so 16777217 comes back as 1.
std::uint32_t Colour(const Fields& f, const char* key, std::uint32_t def) {
  auto it = f.find(key);
  if (it == f.end()) return def;
  char* end = nullptr;
  const unsigned long v = std::strtoul(it->second.c_str(), &end, 10);
  return end && *end == '\0' && !it->second.empty() ? static_cast<std::uint32_t>(v & 0xFFFFFF) : def;
}

// A number outside lo..hi is replaced by def, not clamped: a FontSize of 500 gives the default 9,
// not 200.
int Number(const Fields& f, const char* key, int def, int lo, int hi) {
  auto it = f.find(key);
  if (it == f.end()) return def;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  return end && *end == '\0' && !it->second.empty() && v >= lo && v <= hi ? static_cast<int>(v) : def;
}

}  // namespace

bool SaveGridLook(const std::string& path, const GridLook& look) {
  std::string text = std::string("[") + kStyleSection + "]\r\n";
  // The map yields its keys sorted, so the lines do not follow the order written in ToFields.
  for (const auto& [k, v] : ToFields(look)) text += k + "=" + v + "\r\n";
  return plat::WriteFileAtomic(plat::MapPath(path), plat::Utf8ToGbk(text));
}

std::optional<GridLook> LoadGridLook(const std::string& path) {
  // nullopt means there is no file, which sends Prepare to a live list. A file that lacks some
  // keys still gives a look, completed with defaults.
  if (!plat::FileExists(plat::MapPath(path))) return std::nullopt;
  Fields f;
  for (const auto& [k, v] : plat::IniReadSection(path, kStyleSection)) f[k] = v;
  GridLook l;
  if (auto it = f.find("FontName"); it != f.end() && !it->second.empty()) l.fontName = it->second;
  l.fontSize = Number(f, "FontSize", l.fontSize, 1, 200);
  l.fontBold = Number(f, "FontBold", 0, 0, 1) != 0;
  l.color = Colour(f, "Color", l.color);
  l.fontColor = Colour(f, "FontColor", l.fontColor);
  l.headerColor = Colour(f, "HeaderColor", l.headerColor);
  l.headerFontColor = Colour(f, "HeaderFontColor", l.headerFontColor);
  l.highlightColor = Colour(f, "HighlightColor", l.highlightColor);
  l.highlightTextColor = Colour(f, "HighlightTextColor", l.highlightTextColor);
  l.hideSelectionColor = Colour(f, "HideSelectionColor", l.hideSelectionColor);
  l.hideSelectionTextColor = Colour(f, "HideSelectionTextColor", l.hideSelectionTextColor);
  l.lineColor = Colour(f, "GridLineColor", l.lineColor);
  l.focusRect = Number(f, "ShowFocusRect", 1, 0, 1) != 0;
  l.hideSelection = Number(f, "HideSelection", 0, 0, 1) != 0;
  l.gridLines = Number(f, "GridLines", 1, 0, 1) != 0;
  l.rowHeight = Number(f, "DefaultRowHeight", l.rowHeight, 1, 100);
  return l;
}

std::uint32_t PartColor(const GridLook& look, GridPart part, bool background) {
  switch (part) {
    case GridPart::Header: return background ? look.headerColor : look.headerFontColor;
    case GridPart::Selection: return background ? look.highlightColor : look.highlightTextColor;
    // All has no single colour to report, so it answers with the body's.
    case GridPart::All:
    case GridPart::Body: break;
  }
  return background ? look.color : look.fontColor;
}

void SetPartColor(GridLook& look, GridPart part, bool background, std::uint32_t color) {
  const bool all = part == GridPart::All;
  if (all || part == GridPart::Body) (background ? look.color : look.fontColor) = color;
  if (all || part == GridPart::Header) (background ? look.headerColor : look.headerFontColor) = color;
  // The hideSelection pair is set along with the highlight pair, though PartColor reports only the
  // latter.
  if (all || part == GridPart::Selection) {
    (background ? look.highlightColor : look.highlightTextColor) = color;
    (background ? look.hideSelectionColor : look.hideSelectionTextColor) = color;
  }
}

QuoteColors ReadQuoteColors(const std::string& configFile) {
  QuoteColors c;
  auto b = [&](const char* section, const char* key, bool def) {
    return plat::IniGetInt(configFile, section, key, def ? 1 : 0) != 0;
  };
  auto colour = [&](const char* key, std::uint32_t def) {
    return static_cast<std::uint32_t>(plat::IniGetInt(configFile, "系统设置", key, static_cast<int>(def)));
  };
  c.refPrice = b("下单设置", "价格高亮", true);
  c.refBk = b("下单设置", "背景高亮", true);
  c.bsVol = b("下单设置", "买卖量高亮", true);
  // In 0x00BBGGRR order the defaults are red 255, green 65280, black 0 and yellow 65535.
  c.up = colour("行情上涨色", 255);
  c.down = colour("行情下跌色", 65280);
  c.background = colour("行情背景色", 0);
  c.change = colour("行情变动色", 65535);
  c.colorStyle = plat::IniGetInt(configFile, "系统设置", "涨跌参照", 0);
  return c;
}

// Sections and keys must stay equal to those in ReadQuoteColors, or a saved choice is not found
// again.
void WriteQuoteColors(const std::string& configFile, const QuoteColors& c) {
  plat::IniWriteInt(configFile, "下单设置", "价格高亮", c.refPrice);
  plat::IniWriteInt(configFile, "下单设置", "背景高亮", c.refBk);
  plat::IniWriteInt(configFile, "下单设置", "买卖量高亮", c.bsVol);
  plat::IniWriteInt(configFile, "系统设置", "行情上涨色", static_cast<int>(c.up));
  plat::IniWriteInt(configFile, "系统设置", "行情下跌色", static_cast<int>(c.down));
  plat::IniWriteInt(configFile, "系统设置", "行情背景色", static_cast<int>(c.background));
  plat::IniWriteInt(configFile, "系统设置", "行情变动色", static_cast<int>(c.change));
  plat::IniWriteInt(configFile, "系统设置", "涨跌参照", c.colorStyle);
}

SampleCellLook SampleCell(int n, const QuoteColors& c) {
  SampleCellLook look;
  // Adding 15 before the second remainder keeps k in 0..14 for a negative n too: -1 gives 14.
  const int k = ((n % 15) + 15) % 15;
  const bool rise = k == 1 || k == 4 || k == 5;
  const bool fall = k == 7 || k == 10 || k == 13;
  if (!rise && !fall) return look;
  look.special = true;
  const std::uint32_t side = rise ? c.up : c.down;
  look.text = side;
  // These two remainders also show the background highlight. Cell 2000 (column 2, row 0) has k =
  // 5: with both options on and the default up colour 0x0000FF, the background is 0x0000FF and the
  // text its inverse, 0xFFFF00. With refBk off the text takes the change colour, and with refPrice
  // off the cell keeps its plain rise colour.
  if (k == 5 || k == 13) {
    if (c.refPrice && c.refBk) {
      look.back = side;
      look.text = side ^ 0xFFFFFF;
    } else if (c.refPrice) {
      look.text = c.change;
    }
  }
  return look;
}

GridStyleSetup::GridStyleSetup(std::string styleFolder, QuoteColors colors, Hooks hooks)
    : folder_(std::move(styleFolder)), colors_(colors), hooks_(std::move(hooks)) {
  // Prepare reads the hooks and tab_, which are both initialised by the time the body runs.
  Prepare();
}

std::string GridStyleSetup::FileOf(int tab) const { return folder_ + (tab == 0 ? "MarketStyle.ini" : "OtherStyle.ini"); }

void GridStyleSetup::Prepare() {
  if (auto loaded = LoadGridLook(FileOf(tab_))) {
    sample_ = *loaded;
  } else {
    // Without a hook or a list the source is null, AssignGridStyle does nothing and the sample
    // keeps what it held.
    const GridLook* source = tab_ == 0 ? (hooks_.quoteBoardLook ? hooks_.quoteBoardLook() : nullptr)
                                       : (hooks_.ordersLook ? hooks_.ordersLook() : nullptr);
    AssignGridStyle(source, &sample_);
  }
  // The tab decides this, whatever the file or the list said: no grid lines for quote boards, grid
  // lines for the rest.
  sample_.gridLines = tab_ != 0;
}

void GridStyleSetup::ChangeTab(int tab) {
  if (tab == tab_) return;
  // Must come before tab_ changes, since FileOf(tab_) would otherwise name the new tab's file.
  SaveGridLook(FileOf(tab_), sample_);
  tab_ = tab;
  Prepare();
}

QuoteColors GridStyleSetup::Ok(const std::string& configFile) {
  SaveGridLook(FileOf(tab_), sample_);
  colors_.background = sample_.color;
  if (!configFile.empty()) WriteQuoteColors(configFile, colors_);
  // The hook gets no arguments; the new colours are already in the config file, when one is given,
  // before it runs.
  if (hooks_.reapplyQuotes) hooks_.reapplyQuotes();
  // A tab whose file does not exist is passed over, so its hook is not called.
  if (auto market = LoadGridLook(FileOf(0))) {
    sample_ = *market;
    if (hooks_.applyMarketLook) hooks_.applyMarketLook(*market);
  }
  if (auto other = LoadGridLook(FileOf(1))) {
    sample_ = *other;
    if (hooks_.applyOtherLook) hooks_.applyOtherLook(*other);
  }
  return colors_;
}

}  // namespace corvord
