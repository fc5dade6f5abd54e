#include "analysis/charts/quote_panel.h"

namespace zenterm {

const std::uint8_t kDefaultDetailItems[24] = {31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1, 2,
                                              3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14};

std::string_view PanelItemCaption(int, int) { return {}; }
int PanelItemGroup(int) { return 0; }
int FormatPanelItem(const PanelSource&, int, std::string& text) {
  text.clear();
  return 19;
}
int CompareColorIndex(double value, double reference) {
  if (value == 0 || value == reference) return 19;
  return value > reference ? 20 : 18;
}
double ScaledAveragePrice(float, float, std::uint32_t, std::uint32_t) { return 0; }
bool FullBook(int, const RealQuote&) { return true; }
std::vector<SheetRow> LayoutQuoteSheet(const std::uint8_t*, int, int, bool, bool, int, int, int& sheetHeight) {
  sheetHeight = 0;
  return {};
}
std::string_view TradeNature(int, int, int) { return {}; }
std::string FormatIndexAmount(double) { return {}; }
std::string_view DrawGridCellText(plat::HDC, const plat::RECT&, std::string_view text, int) { return text; }
int MakeTradeIncrements(int, const void*, int, void*) { return 0; }

}  // namespace zenterm
