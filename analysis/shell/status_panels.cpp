// The painters of the status bar's five panels. They read the frame's slots, ticker, lamp and
// clock, the skin and theme colours and the first name-table entry of markets 0 and 1; they store
// nothing anywhere.
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/controls/win_control.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/status_bar.h"

namespace zenterm {
namespace {

// Chinese market colours: red for a rise, green for a fall.
constexpr plat::COLORREF kBlue = plat::RGB(0, 0, 255);
constexpr plat::COLORREF kRed = plat::RGB(255, 0, 0);
constexpr plat::COLORREF kGreen = plat::RGB(0, 127, 0);
constexpr std::uint32_t kFallbackDivisor = 1000;

// Places in the array that SkinColors returns.
enum Skin { kBackground = 0, kBorder = 2, kCtrlBorder = 3 };

// The price divisor of a market's index figures: that of its first instrument; a missing or zero
// divisor reads as 1000 (the table itself is left as it is).
std::uint32_t IndexDivisor(const MarketRegistry& markets, int market) {
  const TMarketData* store = markets.GetMarket(market);
  // Each test guards the read of the first table entry below: there may be no store, no table yet,
  // or an empty one.
  if (!store || !store->nameTable || store->instrumentCount <= 0) return kFallbackDivisor;
  const std::uint32_t divisor = store->nameTable[0].priceDivisor;
  return divisor ? divisor : kFallbackDivisor;
}

void TextAt(plat::HDC dc, int x, int y, const std::string& utf8, plat::COLORREF color) {
  // Set on each call, so x is the left edge whatever alignment was in force; right alignment is
  // already worked into x by LayOutSummaryTexts.
  plat::SetTextAlign(dc, plat::TA_LEFT);
  plat::SetTextColor(dc, color);
  plat::TextOut(dc, x, y, utf8);
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// One market's figures of the index summary at the x positions of its label, last, change and amount.
struct IndexColumns {
  // The label's x is a left edge, while the other three are right edges, so figures of different
  // length line up at the end.
  int label, last, change, amount;
};
// The second market's figures stand 188 pixels right of the first's. kIndexSplitX in
// status_bar.cpp lies between the two groups and has to follow if these move.
constexpr IndexColumns kIndexColumns[2] = {{2, 70, 122, 162}, {189, 258, 310, 350}};
constexpr const char* kIndexLabels[2] = {"沪", "深"};
constexpr char kAmountUnit[] = "亿";

// Measures in the font selected into dc, so the font must be selected first.
int TextWidth(plat::HDC dc, const std::string& utf8) {
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, utf8, size);
  return size.cx;
}

}  // namespace

// Works in two passes: the first collects the ten texts with their measured widths, the second
// draws them where LayOutSummaryTexts puts them. Both markets share one list, so a long amount of
// the first can push the second's texts to the right.
void TStatusBar::Panel2Draw(plat::HDC dc, const plat::RECT& r) {
  const auto skin = frame_.SkinColors();
  FillSolid(dc, r, skin[kBackground]);
  FrameSolid(dc, r, skin[kBorder]);
  plat::GdiHandle font = CreateSwissFont(15, true, "Arial");
  // Declared after the font and so destroyed before it: a GDI font should be out of the device
  // context before it is deleted.
  plat::DcSaver saved(dc, font.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  // Both markets' texts on one line, each at its column unless a long figure before it (an amount
  // of 1000亿 and more) needs the room.
  struct Text {
    std::string utf8;
    plat::COLORREF color;
  };
  std::vector<Text> texts;
  std::vector<SummaryText> places;
  for (int m = 0; m < 2; ++m) {
    const IndexSlot& slot = frame_.indexSlots[m];
    const IndexColumns& at = kIndexColumns[m];
    // Held as a double, so the divisions below keep their decimals: 3050120 with divisor 1000
    // shows as 3050.12.
    const double divisor = IndexDivisor(frame_.Context().App().Markets(), m);
    const plat::COLORREF color = slot.last == slot.previousClose ? skin[kCtrlBorder]
                                 : slot.last > slot.previousClose ? kRed
                                                                   : kGreen;
    // Both values become doubles before the subtraction, so a fall comes out negative whatever
    // integer type the slot uses: (3050120 - 3101880) / 1000 = -51.76. Without a previous close
    // the change shows as 0.00 instead of the whole index value.
    const double change =
        slot.previousClose == 0 ? 0.0 : (static_cast<double>(slot.last) - static_cast<double>(slot.previousClose)) / divisor;
    // The order matches place and right below. The amount is shown in units of 1e8, so
    // 198590000000 becomes 1985.9.
    const Text line[] = {{kIndexLabels[m], kBlue},
                         {Format("%4.2f", slot.last / divisor), color},
                         {Format("%3.2f", change), color},
                         {Format("%.1f", slot.amount / 1e8), skin[kCtrlBorder]},
                         {kAmountUnit, skin[kCtrlBorder]}};
    const int place[] = {at.label, at.last, at.change, at.amount, at.amount + 1};
    const bool right[] = {false, true, true, true, false};
    for (int k = 0; k < 5; ++k) {
      // places and texts grow together, so one index k serves both when drawing. Only the unit, k
      // = 4, is joined to the text before it.
      places.push_back(SummaryText{r.left + place[k], TextWidth(dc, line[k].utf8), right[k], k == 4});
      texts.push_back(line[k]);
    }
  }
  // Figures pushed together keep a blank between them, or "-51.76" and "1985.9" read as one.
  const std::vector<int> lefts = LayOutSummaryTexts(places, TextWidth(dc, " "));
  const int y = r.top - 1;
  for (std::size_t k = 0; k < texts.size(); ++k) TextAt(dc, lefts[k], y, texts[k].utf8, texts[k].color);
}

std::vector<int> LayOutSummaryTexts(const std::vector<SummaryText>& texts, int gap) {
  std::vector<int> lefts;
  lefts.reserve(texts.size());
  int end = 0;   // right edge of the text before
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const SummaryText& t = texts[k];
    // Example with gap 4: a change ending at 122 is followed by an amount 45 wide with its right
    // edge at 162. Its left edge would be 117, less than 126, so it moves to 126 and ends at 171.
    // The joined unit wanted 163 and goes to 172.
    int left = t.rightAligned ? t.place - t.width : t.place;
    const int apart = t.joined ? 1 : gap;
    // The first text always keeps its place, as there is nothing before it to clear.
    if (k > 0 && left < end + apart) left = end + apart;
    lefts.push_back(left);
    end = left + t.width;
  }
  return lefts;
}

void TStatusBar::Panel1Draw(plat::HDC dc, const plat::RECT& r) {
  const auto skin = frame_.SkinColors();
  if (frame_.newsTicker.empty()) {
    FillSolid(dc, r, skin[kBackground]);
    FrameSolid(dc, r, skin[kBorder]);
    return;
  }
  // Drawn aside and copied in one go, so the moving text does not flicker.
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  plat::GdiHandle bitmap(plat::CreateCompatibleBitmap(dc, width, height));
  // Declared after the bitmap, so the memory context goes first; GDI does not delete a bitmap
  // still selected into a context.
  plat::GdiHandle owned(plat::CreateCompatibleDC(dc));
  const plat::HDC mem = owned.get();
  plat::SelectObject(mem, bitmap.get());
  // The memory bitmap starts at 0,0 wherever r lies; only the final copy adds r's origin.
  const plat::RECT local{0, 0, width, height};
  FillSolid(mem, local, skin[kBackground]);
  FrameSolid(mem, local, skin[kBorder]);
  {
    plat::GdiHandle font = CreateSwissFont(15, false, "Arial");
    plat::DcSaver saved(mem, font.get());
    plat::SetTextColor(mem, frame_.Context().App().Settings().colors[ColorIndex(colour::kStatusTicker)]);
    plat::SetBkMode(mem, plat::TRANSPARENT);
    // The same geometry as in TickerItemAt, which must change along with it or double clicks hit
    // the wrong headline. x turns negative as the head leaves on the left, and the text is clipped
    // there.
    int x = width - tickerPosition;
    for (const NewsTickerItem& item : frame_.newsTicker) {
      if (x >= width) break;
      plat::TextOut(mem, x, 0, item.headline);
      // Uses the stored width instead of measuring again, so it has to be the text's width in this
      // font for the gaps and hits to be right.
      x += static_cast<int>(item.width) + kTickerGap;
    }
  }
  plat::BitBlt(dc, r.left, r.top, width, height, mem, 0, 0, plat::SRCCOPY);
}

void TStatusBar::Panel3Draw(plat::HDC dc, const plat::RECT& r) {
  FillSolid(dc, r, frame_.Context().App().Settings().colors[ColorIndex(colour::kStatusPageBand)]);
  plat::GdiHandle font = CreateSwissFont(14, true, "Tahoma");
  plat::DcSaver saved(dc, font.get());
  plat::SetTextColor(dc, frame_.Context().App().Settings().colors[ColorIndex(colour::kStatusPageName)]);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  // Before the menus exist only the coloured band is painted.
  if (TFrameMenus* menus = frame_.Menus()) {
    const std::string& title = menus->Pages().PageTitle();
    // The length is in bytes, as TextOutA expects, not in characters.
    plat::TextOutA(dc, r.left + 2, r.top - 1, title.c_str(), static_cast<int>(title.size()));
  }
}

void TStatusBar::Panel5Draw(plat::HDC dc, const plat::RECT& r) {
  const auto skin = frame_.SkinColors();
  const int t = r.top;
  FillSolid(dc, r, skin[kBackground]);
  // Left, bottom and right edges only; the top edge gets no line.
  SolidLine(dc, r.left, r.top, r.left, r.bottom, skin[kBorder]);
  SolidLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, skin[kBorder]);
  SolidLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, skin[kBorder]);

  // One number carries two things: its sign selects the signal picture (0 offline, negative
  // congested, positive normal) and its size the letter shown in red.
  const int tag = frame_.lamp.tag;
  int x = r.left + 4;
  {
    plat::GdiHandle font = CreateSwissFont(16, true, "Tahoma");
    plat::DcSaver saved(dc, font.get());
    plat::SetBkMode(dc, plat::OPAQUE);
    plat::SetBkColor(dc, skin[kBackground]);
    plat::SetTextAlign(dc, plat::TA_LEFT);
    // A tag of 2 or -2 gives 1, the second letter. A tag of 0 gives -1, which matches no letter,
    // so all four stay blue.
    const int red = (tag < 0 ? -tag : tag) - 1;
    for (int i = 0; i < 4; ++i) {
      // Takes characters 0, 2, 4 and 6 of the label, so it must hold at least seven.
      const char letter = frame_.lampLabel[static_cast<std::size_t>(i) * 2];
      plat::SetTextColor(dc, i == red ? kRed : kBlue);
      plat::TextOutA(dc, x, t - 3, &letter, 1);
      plat::SIZE size{};
      plat::GetTextExtentPoint32A(dc, &letter, 1, size);
      // Moves on by the measured width. The separator and the whole signal picture are placed from
      // the final x, so they shift with the letters.
      x += size.cx;
    }
  }
  SolidLine(dc, x + 4, t, x + 4, r.bottom, skin[kBorder]);

  // Red only for congestion; the offline cross is blue like the normal bars.
  const plat::COLORREF c = tag < 0 ? kRed : kBlue;
  auto line = [&](int x1, int y1, int x2, int y2) { SolidLine(dc, x + x1, t + y1, x + x2, t + y2, c); };
  // The mast.
  line(10, 1, 20, 1);
  line(10, 2, 20, 2);
  line(11, 3, 13, 3);
  line(17, 3, 19, 3);
  line(12, 4, 14, 4);
  line(16, 4, 18, 4);
  line(13, 5, 17, 5);
  line(14, 5, 14, 12);
  line(15, 5, 15, 12);
  if (tag == 0) {
    // Offline: a cross.
    line(22, 6, 28, 12);
    line(21, 6, 28, 13);
    line(21, 7, 27, 13);
    line(21, 11, 27, 5);
    line(21, 12, 28, 5);
    line(22, 12, 28, 6);
  } else if (tag < 0) {
    // Congested: two short bars.
    for (int column : {20, 21}) line(column, 11, column, 13);
    // The two bars match the first two of the normal picture, in place and height.
    for (int column : {23, 24}) line(column, 8, column, 13);
  } else {
    // Normal: four rising bars.
    for (int i = 0; i < 4; ++i) {
      // Each bar is two columns wide, starts 3 pixels right of the one before and 3 higher: the
      // tops are at 11, 8, 5 and 2.
      line(20 + 3 * i, 11 - 3 * i, 20 + 3 * i, 13);
      line(21 + 3 * i, 11 - 3 * i, 21 + 3 * i, 13);
    }
  }
}

void TStatusBar::Panel6Draw(plat::HDC dc, const plat::RECT& r) {
  const auto skin = frame_.SkinColors();
  FillSolid(dc, r, skin[kBackground]);
  FrameSolid(dc, r, skin[kBorder]);
  plat::GdiHandle font = CreateSwissFont(16, false, "Arial");
  plat::DcSaver saved(dc, font.get());
  plat::SetTextColor(dc, kBlue);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextAlign(dc, plat::TA_LEFT);
  plat::TextOut(dc, r.left + 1, r.top - 1, ClockText(frame_.clockMinutes));
}

std::string ClockText(std::int32_t minutes) {
  char text[16];
  // The hour wraps at midnight in China: 959 gives 15 + 8 = 23 and "23:59", 960 gives 24 % 24 = 0
  // and "00:00". minutes must not be negative, as % would keep the minus sign.
  std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60 + 8) % 24, minutes % 60);
  return text;
}

}  // namespace zenterm
