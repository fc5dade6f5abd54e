// The look of the order terminal's lists and the grid style dialog's work: one look for the
// quote boards (MarketStyle.ini) and one for every other list (OtherStyle.ini) in the style
// folder, the quote colours and highlight options of Config.ini, and the sample list's colouring.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace corvord {

// The look a list takes; colours are 0x00BBGGRR.
struct GridLook {
  std::string fontName = "宋体";
  int fontSize = 9;
  bool fontBold = false;
  std::uint32_t color = 0xFFFFFF;          // body background
  std::uint32_t fontColor = 0x000000;      // body text
  std::uint32_t headerColor = 0xC0C0C0;
  std::uint32_t headerFontColor = 0x000000;
  std::uint32_t highlightColor = 0x6A240A;
  std::uint32_t highlightTextColor = 0xFFFFFF;
  std::uint32_t hideSelectionColor = 0xC0C0C0;
  std::uint32_t hideSelectionTextColor = 0x000000;
  std::uint32_t lineColor = 0xFFFFFF;      // the fixed bands' lines
  bool focusRect = true;
  bool hideSelection = false;
  bool gridLines = true;
  int rowHeight = 17;
  friend bool operator==(const GridLook&, const GridLook&) = default;
};

// The target takes the source's fonts, colours, row height, its background as line colour and
// its focus and selection flags; nothing when either is missing or both are the same.
void AssignGridStyle(const GridLook* source, GridLook* target);

// The style file holds the one section of the sample list; the file is replaced whole.
inline constexpr const char* kStyleSection = "SampleList";
bool SaveGridLook(const std::string& path, const GridLook& look);
std::optional<GridLook> LoadGridLook(const std::string& path);

// The parts "背景色" and "文字色" act on ("全部", "列头", "正文", "选中").
enum class GridPart { All, Header, Body, Selection };
std::uint32_t PartColor(const GridLook& look, GridPart part, bool background);
void SetPartColor(GridLook& look, GridPart part, bool background, std::uint32_t color);

// The quote colours and highlight options (Config.ini).
struct QuoteColors {
  bool refPrice = true;    // 价格高亮
  bool refBk = true;       // 背景高亮
  bool bsVol = true;       // 买卖量高亮
  std::uint32_t up = 255, down = 65280, background = 0, change = 65535;
  int colorStyle = 0;      // 涨跌参照
};
QuoteColors ReadQuoteColors(const std::string& configFile);
void WriteQuoteColors(const std::string& configFile, const QuoteColors& c);

// How the quote tab's sample draws the cell holding n.
struct SampleCellLook {
  bool special = false;   // false: the list's own colours
  std::uint32_t text = 0;
  std::optional<std::uint32_t> back;
};
SampleCellLook SampleCell(int n, const QuoteColors& c);
// The cell of column c (1..5) and row r (0..7).
inline int SampleValue(int column, int row) { return column * 1000 + row; }

// The dialog's state over the two tabs (0 quote boards, 1 other lists).
class GridStyleSetup {
 public:
  struct Hooks {
    std::function<const GridLook*()> quoteBoardLook;   // the main quote board's list, or null
    std::function<const GridLook*()> ordersLook;       // the orders window's list, or null
    std::function<void(const GridLook&)> applyMarketLook, applyOtherLook;
    std::function<void()> reapplyQuotes;
  };
  GridStyleSetup(std::string styleFolder, QuoteColors colors, Hooks hooks);

  std::string FileOf(int tab) const;
  int Tab() const { return tab_; }
  // Saves the sample into the file of the tab left, then loads the new tab's file or look.
  void ChangeTab(int tab);
  GridLook& Sample() { return sample_; }
  QuoteColors& Colors() { return colors_; }
  // OK: the current tab's file, the colours in memory and (with a file) in Config.ini, then the
  // looks handed to the lists. The colours as they are now.
  QuoteColors Ok(const std::string& configFile);

 private:
  void Prepare();
  std::string folder_;
  QuoteColors colors_;
  Hooks hooks_;
  GridLook sample_;
  int tab_ = 0;
};

}  // namespace corvord
