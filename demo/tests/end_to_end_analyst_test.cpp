// zenterm as an analyst uses it on the demo market, offscreen: the K-line chart follows a new
// instrument, the theme has a readable colour for every view, the F10 text shows, a futures list
// sorts by the server's values of its own block, rise and fall keep their colours in the list, the
// quote panels list the latest trades and the futures names fit their column.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "analysis/charts/tech_form.h"
#include "analysis/charts/trend_form.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/text_form.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_item.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using EndToEndAnalyst = EndToEndLoggedIn;

// A COLORREF has red in its lowest byte, a QRgb has blue there, so the channels are taken apart
// and reordered: 0x00D7FF gives red 255, green 215, blue 0.
QRgb Rgb(plat::COLORREF c) { return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

// Counts the pixels of area that match a theme colour exactly; blended edge pixels do not count.
// Colours go by their COLOR number, which starts at 1, so COLOR19 is colors[18]. The area is
// clipped to the image, and one that lies outside it gives 0. The alpha byte is masked out of the
// comparison.
int ThemeRgbCount(const UtilSettings& settings, const QImage& image, const QRect& area, int colour) {
  const QRgb wanted = Rgb(settings.colors[colour - 1]);
  int n = 0;
  for (int y = std::max(0, area.top()); y <= area.bottom() && y < image.height(); ++y)
    for (int x = std::max(0, area.left()); x <= area.right() && x < image.width(); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
  return n;
}

// A grid cell of a grid window, in its backing image.
QRect CellArea(TDrawGrid& grid, int col, int row) {
  // Cell rectangles do not include the window's border but the backing image does, hence the shift
  // by the inset.
  const plat::RECT r = grid.CellRect(col, row);
  const int inset = grid.NcInset();
  return QRect(r.left + inset, r.top + inset, r.right - r.left, r.bottom - r.top);
}

// Finds where the list shows the column with this id, or -1 when it does not. The callers use the
// result directly as a grid column, so the ids they ask for must be among the list's columns.
int ColumnOf(const TReport& list, int id) {
  for (int c = 0; c < static_cast<int>(list.attributes.columnCount); ++c)
    if (list.attributes.columns[c] == id) return c;
  return -1;
}

// The chart's bars are those of its instrument: their series is the instrument's and the last
// bar closes at its live price.
bool BarsFollow(const TTechForm& chart) {
  const STKPTR own = chart.attributes.stock.Get();
  // A negative series number means that the chart has no series yet.
  const CDataAgent* series = chart.Data().series >= 0 ? chart.Shell().App().Agents().At(chart.Data().series) : nullptr;
  // Comparing the instruments catches the time just after a switch, when the chart may still hold
  // the former series. The test for zero bars also protects the index barCount - 1 below.
  if (!series || !(series->stock == own) || chart.Data().barCount == 0) return false;
  const std::uint32_t last = chart.Shell().App().Markets().GetMarket(own.market)->quotes[own.index].last;
  // A live price of 0 means there is nothing to compare with yet, so the answer is no and the
  // caller tries again later.
  return last != 0 && chart.Data().bars[chart.Data().barCount - 1].close == last;
}

TEST_F(EndToEndAnalyst, TheKLineChartLoadsTheBarsOfEachNewInstrument) {
  // The lambda runs again and again until it returns true. Each step starts one action and returns
  // false, so that the program can process messages and server answers before the next look.
  enum class Step { Ready, PagedDown, Shown } step = Step::Ready;
  STKPTR first, paged, shown;
  bool pagedFollows = false, shownFollows = false;
  const std::string failure = RunLoggedIn([&](TMFrame&, TMultiViewMain& page) {
    TTechForm* chart = FindView<TTechForm>(page);
    // This guard comes before every step, so a step is reached only once the bars of the current
    // instrument have loaded. If they never do, the run ends with a failure text instead.
    if (!chart || chart->Data().barCount < 40 || !BarsFollow(*chart)) return false;
    const STKPTR now = chart->attributes.stock.Get();
    if (step == Step::Ready) {
      first = now;
      chart->Activate();
      plat::SendMessage(chart->Handle(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
      plat::SendMessage(chart->Handle(), plat::WM_KEYUP, plat::VK_NEXT, 0);
      step = Step::PagedDown;
      return false;
    }
    if (step == Step::PagedDown) {
      paged = now;
      pagedFollows = !(now == first);
      // A click in a list shows its row's instrument in the linked chart (view command 1).
      STKPTR next = now;
      // Takes the neighbour below, or 1 when there is none, and moves above if that was the first
      // instrument. With first 4 and paged 5, the neighbour 4 has been seen already, so 6 is
      // shown.
      next.index = static_cast<std::uint16_t>(now.index == 0 ? 1 : now.index - 1);
      if (next == first) next.index = static_cast<std::uint16_t>(now.index + 1);
      chart->ViewCommand(kCmdShowStock, next, static_cast<int>(chart->attributes.currentBlock), 0);
      step = Step::Shown;
      return false;
    }
    shown = now;
    // Getting past the guard above is the proof; nothing else needs checking.
    shownFollows = true;
    return true;
  });
  ASSERT_EQ(failure, "") << "the bars never followed the instrument";
  EXPECT_TRUE(pagedFollows) << "PageDown moved to another instrument";
  EXPECT_FALSE(shown == paged);
  EXPECT_TRUE(shownFollows);
}

TEST_F(EndToEndAnalyst, TheF10TextShowsInTheTextArea) {
  bool opened = false, asked = false;
  int textPixels = 0, backgroundPixels = 0;
  const std::string failure = RunLoggedIn([&](TMFrame&, TMultiViewMain& page) {
    if (!opened) {
      // Posted, not sent: the pane changes after the lambda has returned, so the text view is
      // looked for in a later call. The flag keeps the message from being posted twice.
      plat::PostMessage(page.Handle(), WM_PANE_SHOW + 4, 0, reinterpret_cast<plat::LPARAM>(page.panes.GetAt(0)));
      opened = true;
      return false;
    }
    TTextForm* f10 = FindView<TTextForm>(page);
    if (!f10 || !f10->initialised) return false;
    if (!asked) {
      // A fixed size gives the text area enough room for the pixel counts below, whatever size the
      // page gave the pane.
      f10->resize(900, 400);
      f10->ViewCommand(kCmdShowStock, DemoCopperContract(Context().Markets()), 0, 0);
      asked = true;
      return false;
    }
    // The text arrives some time after the request, and a picture taken before that would show
    // only background.
    if (f10->Text()->Text().empty()) return false;
    const QImage shot = f10->grab().toImage();
    const QRect text = f10->Text()->geometry();
    backgroundPixels = ThemeRgbCount(Context().Settings(), shot, text, 27);
    textPixels = ThemeRgbCount(Context().Settings(), shot, text, 46);
    return true;
  });
  ASSERT_EQ(failure, "");
  EXPECT_GT(backgroundPixels, 0) << "the text area in the theme's background";
  EXPECT_GT(textPixels, 20) << "the section's text drawn in the theme's text colour";
  // These are COLOR46 and COLOR27. If they were equal, an empty text area would satisfy both pixel
  // counts.
  EXPECT_NE(Context().Settings().colors[45], Context().Settings().colors[26]);
}

// 板块 > 上海期货 > 所有品种, then a double click on 涨跌's title.
TEST_F(EndToEndAnalyst, AFuturesListSortsByItsOwnBlockAndDrawsItsRowsReadably) {
  enum class Step { Open, Sort, Sorted } step = Step::Open;
  int rows = 0, members = 0;
  int wrongColour = 0, rightColour = 0, cutNames = 0, namesChecked = 0;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    TReport* list = FindView<TReport>(page);
    if (!list || !list->initialised) return false;
    if (step == Step::Open) {
      TMenuItem* blocks = frame.Menus()->Item("N8");
      // The block is found by its caption, so its position in the menu may change; its first entry
      // lists the whole block.
      for (int i = 0; i < blocks->Count(); ++i)
        if (blocks->Items(i)->Caption == "上海期货") blocks->Items(i)->Items(0)->Click();
      list->resize(900, 400);
      step = Step::Sort;
      return false;
    }
    // The click takes effect later; until the list has the new block and some rows, a click on a
    // title would sort the former list.
    if (!list->currentBlock || list->currentBlock->NameUtf8() != "上海期货" || list->RowCount() == 0) return false;
    if (step == Step::Sort) {
      // Grid row 0 holds the titles. The point is the middle of the title cell, away from its
      // edges.
      const plat::RECT title = list->Grid->CellRect(ColumnOf(*list, 10), 0);
      const plat::LPARAM at = plat::MAKELPARAM((title.left + title.right) / 2, (title.top + title.bottom) / 2);
      // A Windows double click is four messages: down, up, double click in place of the second
      // down, and up.
      plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
      plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONUP, 0, at);
      plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, at);
      plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONUP, 0, at);
      step = Step::Sorted;
      return false;
    }
    members = list->currentBlock->itemCount;
    rows = list->RowCount();
    // The server logs how many instruments it ranked, so the count tells whether the request named
    // this block or another one.
    const std::string ranked = std::to_string(members) + " ranked by column 14";
    bool answered = false;
    for (const std::string& line : server_->Log().Lines()) answered |= line.find("request 101: ") != std::string::npos;
    // Colours and ranking are examined only after the server has logged the sort request.
    if (!answered) return false;
    if (!server_->Log().WaitFor(ranked, 0)) return true;   // the wrong block went out: stop and report
    // Brings the backing image up to date with the sorted rows before its pixels are read.
    list->Grid->Repaint();
    const QImage& image = list->Grid->BackingImage();
    const int rise = 19, fall = 21;
    for (int r = 1; r <= rows; ++r) {
      // The title row shifts the grid by one: grid row 1 shows the list's row 0.
      const STKPTR stock = list->RowStock(r - 1);
      const RealQuote& q = Context().Markets().GetMarket(stock.market)->quotes[stock.index];
      // 开盘 and 涨跌 against the previous close: red above, green below.
      for (const auto& [id, price] : {std::pair{3, q.open}, std::pair{10, q.last}}) {
        // A price of 0 is no price, and an unchanged one is neither rise nor fall, so neither says
        // anything about the two colours.
        if (price == 0 || price == q.previousClose) continue;
        const QRect cell = CellArea(*list->Grid, ColumnOf(*list, id), r);
        const bool up = price > q.previousClose;
        // The comparison turns the pixel count into 0 or 1, so these totals count cells. A cell
        // with pixels of both colours adds to both totals.
        rightColour += ThemeRgbCount(Context().Settings(), image, cell, up ? rise : fall) > 0;
        wrongColour += ThemeRgbCount(Context().Settings(), image, cell, up ? fall : rise) > 0;
      }
      // The name ends at the cell's right edge; "***" would stay at its left.
      const QRect name = CellArea(*list->Grid, ColumnOf(*list, kColName), r);
      ++namesChecked;
      // Only the last quarter of the cell is examined: in a cell 80 wide the left edge moves by
      // 60. No pixel in the text colour there means that the name was cut.
      cutNames += ThemeRgbCount(Context().Settings(), image, name.adjusted(name.width() * 3 / 4, 0, 0, 0), 47) == 0;
    }
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_GT(members, 4) << "more futures than the first market's indices";
  EXPECT_TRUE(server_->Log().WaitFor(std::to_string(members) + " ranked by column 14", 0))
      << "the ranking request names the futures block";
  EXPECT_EQ(rows, members);
  // Needed beside the next check, which would also hold if no price had been drawn at all.
  EXPECT_GT(rightColour, 0);
  EXPECT_EQ(wrongColour, 0) << "rise in COLOR19, fall in COLOR21, as every other view";
  // Fails when the run stopped early at the wrong block, where no name was looked at and a count
  // of 0 cut names would mean nothing.
  EXPECT_EQ(namesChecked, rows);
  EXPECT_EQ(cutNames, 0) << "the default 名称 width holds the futures names";
}

// The start page's K-line chart, then a trend and a tick chart in the first pane: each shows the
// copper contract with its quote panel, whose lower list shows the trades in the price colours.
TEST_F(EndToEndAnalyst, TheQuotePanelsListTheLatestTrades) {
  const int opened[] = {-1, 2, 1};   // the K-line chart already there; 分时图, 分笔图 into pane 0
  std::size_t view = 0;
  // Holds the phase as well as a count: 0 is nothing done, 1 is pane message posted, 2 is chart
  // set up, and higher values count the calls since. The K-line chart is already open and goes
  // from 0 straight to 2.
  int waited = 0;
  const TDrawView* previous = nullptr;
  std::vector<int> coloured;
  const std::string failure = RunLoggedIn([&](TMFrame&, TMultiViewMain& page) {
    if (view == std::size(opened)) return true;
    TDrawView* chart = nullptr;
    if (opened[view] < 0) {
      chart = FindView<TTechForm>(page);
    } else if (waited == 0) {
      plat::PostMessage(page.Handle(), WM_PANE_SHOW + opened[view], 0, reinterpret_cast<plat::LPARAM>(page.panes.GetAt(0)));
      waited = 1;
      return false;
    } else {
      for (int i = 0; i < page.panes.GetCount() && !chart; ++i) {
        auto* trend = dynamic_cast<TRendForm*>(page.panes.GetAt(i));
        // The trend and the tick chart have the same class, so the one examined before is passed
        // over until the new one has taken its place. The old pointer is only compared, never
        // followed, as its view may be gone.
        if (trend != previous) chart = trend;
      }
    }
    if (!chart || !chart->initialised) return false;
    if (waited < 2) {
      chart->ViewCommand(kCmdShowStock, DemoCopperContract(Context().Markets()), 0, 0);
      chart->resize(800, 500);
      // The call toggles, so it is made only when the panel is hidden; otherwise it would close
      // it.
      if (!chart->QuotePart().Visible()) chart->ToggleInfoWindow();
      waited = 2;
      return false;
    }
    // The count goes up first, so it advances even while trades are missing. Starting from 2 it
    // lets 57 calls pass and goes on at the 58th at the earliest, and then only with three rows or
    // more.
    if (++waited < 60 || chart->QuotePart().DetailList()->RowCount() < 3) return false;
    chart->QuotePart().DetailList()->Repaint();
    const QImage& image = chart->QuotePart().DetailList()->BackingImage();
    int n = 0;
    // Starts at row 1 and reads only column 1. A pixel in one of the three price colours is
    // enough, whichever way the trades went.
    for (int r = 1; r < chart->QuotePart().DetailList()->RowCount(); ++r)
      for (int colour : {19, 20, 21}) n += ThemeRgbCount(Context().Settings(), image, CellArea(*chart->QuotePart().DetailList(), 1, r), colour);
    coloured.push_back(n);
    previous = chart;
    // Moves on to the next view and starts its phases afresh; the call after the last view ends
    // the run.
    ++view;
    waited = 0;
    return false;
  });
  ASSERT_EQ(failure, "");
  // Without this, a run that skipped a view would pass, because the loop below looks only at the
  // results it has.
  ASSERT_EQ(coloured.size(), std::size(opened));
  for (std::size_t i = 0; i < coloured.size(); ++i) EXPECT_GT(coloured[i], 0) << "view " << i << " lists no trade prices";
}

// Every colour a view reads, with the colours it is drawn on.
struct Surface {
  const char* where;
  std::vector<int> backgrounds;
  std::vector<int> texts;
};

// Each text is paired with each background of its row: the quote list's 3 backgrounds and 12 texts
// make 36 pairs. A number may be text in one row and background in another, as 57 and 58 are for
// the tabs. A view that starts to use another colour needs it added here to be covered.
const Surface kSurfaces[] = {
    {"quote list rows", {17, 63, 64}, {18, 19, 20, 21, 36, 37, 38, 39, 47, 48, 49, 50}},
    {"changed cells", {25}, {42}},
    {"list header", {34}, {22, 23}},
    {"F10, news and notes", {27}, {28, 46, 59, 60}},
    {"news tabs", {58}, {57}},
    {"news tabs, active", {57}, {58}},
    {"charts and quote panels", {1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 24, 29, 30, 31, 33, 35, 43, 44, 45, 51, 55}},
    {"cross-hair labels", {25}, {16}},
    {"status bar", {54}, {52}},
    {"quote row", {56, 62}, {24, 18}},
};

// Takes the largest difference in a single channel and asks for at least 96. White on 0x808080
// differs by 127 and passes; 0x404040 on black differs by 64 and fails. Channel order does not
// matter, since like is compared with like.
bool Readable(std::uint32_t text, std::uint32_t background) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((text >> shift) & 0xFF) - static_cast<int>((background >> shift) & 0xFF)));
  return most >= 96;
}

// The colours come through a function of the COLOR number, so one table serves both an ini file
// and settings in memory. Failures do not stop the loops, so one run reports all the bad pairs.
void ExpectReadable(const std::function<std::uint32_t(int)>& colour, const char* source) {
  for (const Surface& s : kSurfaces)
    for (int b : s.backgrounds)
      for (int t : s.texts)
        EXPECT_TRUE(Readable(colour(t), colour(b))) << source << ", " << s.where << ": COLOR" << t << " on COLOR" << b;
}

TEST(ThemeColours, EveryColourTheViewsReadIsReadableShippedAndWhenAThemeLacksIt) {
  plat::testing::TempDir tmp;
  std::string error;
  ASSERT_TRUE(WriteProgramFolderDefaults(tmp.path() + "shipped", &error)) << error;
  const std::string shipped = tmp.path() + "shipped/cfg/SETTING.INI";
  ExpectReadable([&](int n) {
    // Keys have two digits: 7 is COLOR07 and 46 is COLOR46.
    const std::string key = (n < 10 ? "COLOR0" : "COLOR") + std::to_string(n);
    // A key missing from the file reads as 0, black, so a pair that lacks both colours has no
    // difference and fails.
    return static_cast<std::uint32_t>(std::strtoul(plat::IniGetString(shipped, "Color0", key, "").c_str(), nullptr, 10));
  }, "the shipped SETTING.INI");

  // A user's theme that names no colour at all.
  UtilSettings settings;
  // The folder is set and the theme file written before ReadColorTheme runs, so what is checked
  // afterwards is the colours it leaves when the file names none.
  settings.userFolder = tmp.path();
  ASSERT_TRUE(plat::WriteFileAtomic(tmp.path() + "SETTING.INI", "[Parameter]\r\nThemeVer=1\r\n[Color0]\r\nName=x\r\n"));
  ReadColorTheme(settings, 0);
  ExpectReadable([&settings](int n) { return settings.colors[n - 1]; }, "a theme without colours");
}

}  // namespace
}  // namespace zenterm
