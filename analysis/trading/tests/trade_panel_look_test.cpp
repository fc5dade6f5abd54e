/*
 * Draws the quick-deal strip and the order panels into images and checks them by exact pixel
 * colours. The strip test compares each button with the caption and colours listed for its tag.
 * The order panel tests change the model, call Show to bring the view up to date, and then take a
 * picture; a picture to compare with has to be taken before the change. Since colours must match
 * exactly, blended pixels at the edges of letters do not count.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QStyledItemDelegate>
#include <climits>

#include "analysis/controls/tests/control_fixture.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/tests/order_panel_host_fake.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel_view.h"
#include "analysis/trading/trade_panel_captions.h"
#include "analysis/trading/trade_quick_deal.h"

namespace zenterm {
namespace {

using plat::testing::PixelOf;
using testing::Host;
using testing::Picture;

// The columns an image has pixels of exactly this colour in: first and last, or -1 when none.
std::pair<int, int> ColumnsOf(const QImage& img, TColor colour) {
  // Goes through the columns from left to right and leaves a column at its first match. Matches in
  // columns 3 and 7 give {3, 7}; the gap between them does not show in the result.
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (PixelOf(img, x, y) == colour) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(QuickDealStripLook, FirstCharacterAndTheOtherTwoInTheColoursOfTheTag) {
  Host host(600, 40);
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  TradeLibrary library{settings, markets};
  QuickDealStrip strip(&host, library.Contracts());
  strip.PanelQuickDeal->setGeometry(0, 0, 600, 24);
  host.ShowNow();
  const TColor colours[] = {kOrderRed, kOrderGreen, kOrderBlue};
  // Left to right: 买开仓, 卖平今, 卖平仓, 卖开仓, 买平今, 买平仓.
  const int tags[6] = {0, 3, 5, 1, 2, 4};
  for (std::size_t i = 0; i < 6; ++i) {
    const StripCaption& s = StripCaptionOf(tags[i]);
    EXPECT_EQ(strip.buttons[i]->Caption(), s.caption);
    const QImage img = Picture(*strip.buttons[i]);
    const auto first = ColumnsOf(img, s.first), rest = ColumnsOf(img, s.rest);
    ASSERT_GE(first.first, 0) << s.caption;
    ASSERT_GE(rest.first, 0) << s.caption;
    // With one colour for the whole caption both ranges are the same, so there is no order to
    // check.
    if (s.first != s.rest) {
      EXPECT_LT(first.second, rest.first) << s.caption << ": the first character leads";
    }
    // An order colour that the tag does not use must not appear at all, which catches a button
    // painted with another tag's colours.
    for (TColor c : colours) {
      if (c != s.first && c != s.rest) {
        EXPECT_EQ(ColumnsOf(img, c).first, -1) << s.caption;
      }
    }
  }
}

class OrderPanelLook : public ::testing::Test {
 protected:
  OrderPanelLook() {
    // The two panels lie side by side in the 600 pixel wide host, so neither covers the other.
    main.SetBounds(0, 0, 300, 200);
    simple.SetBounds(300, 0, 300, 240);
  }
  Host host{600, 240};
  // The panels are made on the host and the view on the panels, so the order of these members
  // matters for both construction and destruction.
  TOwnerDrawPanel main{&host}, simple{&host};
  OrderPanelView view{&main, &simple};
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  TradeLibrary library{settings, markets};
  ::zenterm::testing::FakeOrderPanelHost panelHost{library};
  OrderPanel panel{panelHost};
};

TEST_F(OrderPanelLook, OpenCloseChoiceColoursThePanelAndItsItems) {
  host.ShowNow();
  struct Case {
    int choice;
    TColor panel, item;
  };
  // Choice 0 comes last on purpose of the check: the panel must go back to white after it has been
  // coloured.
  for (const Case& c : {Case{1, plat::RGB(223, 236, 252), plat::RGB(0, 0, 255)},
                        Case{2, plat::RGB(236, 233, 216), plat::RGB(210, 0, 210)}, Case{0, clWhite, clBlack}}) {
    panel.simple.offsetChoice = c.choice;
    view.Show(panel);
    EXPECT_EQ(view.ComboBox1002->currentIndex(), c.choice);
    EXPECT_EQ(PixelOf(Picture(simple), 250, 60), c.panel) << c.choice;
    EXPECT_EQ(PixelOf(Picture(*view.CheckBox1004), 55, 0), c.panel) << "the check boxes blend with the panel";

    // The delegate is called directly with a made-up option, so the item can be checked without
    // opening the drop-down list.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 90, 20);
    option.palette = view.ComboBox1002->palette();
    const QModelIndex index = view.ComboBox1002->model()->index(c.choice, 0);
    for (bool selected : {false, true}) {
      QImage item(90, 20, QImage::Format_RGB32);
      // Filled with grey first, so that the background check depends on what the delegate paints.
      item.fill(Qt::gray);
      option.state = selected ? QStyle::State_Selected : QStyle::State_None;
      {
        // The inner block ends the painter before the image is read.
        QPainter painter(&item);
        view.ComboBox1002->itemDelegate()->paint(&painter, option, index);
      }
      const QColor back = selected ? option.palette.highlight().color() : option.palette.base().color();
      // A point near the top right corner, clear of the text that starts at the left.
      EXPECT_EQ(item.pixelColor(88, 1), back) << c.choice << selected;
      // A selected item takes the palette's highlighted text colour instead of its own. Otherwise
      // the colour is unpacked with red in the lowest byte: 0xD200D2 gives 210, 0, 210.
      const QColor text = selected ? option.palette.highlightedText().color()
                                   : QColor(c.item & 0xFF, (c.item >> 8) & 0xFF, (c.item >> 16) & 0xFF);
      int inked = 0;
      // The comparison adds 0 or 1 for each pixel; a single pixel of the pure text colour is
      // enough.
      for (int x = 0; x < item.width(); ++x)
        for (int y = 0; y < item.height(); ++y) inked += item.pixelColor(x, y) == text;
      EXPECT_GT(inked, 0) << c.choice << selected;
    }
  }
}

TEST_F(OrderPanelLook, KeyNumbersOnlyWithKeyboardOrdering) {
  host.ShowNow();
  const QImage plain = Picture(*view.XPButton32);
  panel.keyboardOp = true;
  view.Show(panel);
  const QImage keyed = Picture(*view.XPButton32);
  // 买开仓 moves right to make room for its key "1".
  EXPECT_LT(ColumnsOf(keyed, kOrderRed).first, ColumnsOf(plain, kOrderRed).first);
  // The right edge must move as well, which tells a shifted caption from one that merely lost its
  // left part.
  EXPECT_GT(ColumnsOf(keyed, kOrderRed).second, ColumnsOf(plain, kOrderRed).second);
}

TEST_F(OrderPanelLook, BuyAndSellShowThePriceOfTheirHint) {
  host.ShowNow();
  const QImage bare = Picture(*view.XPButton1032);
  panel.simple.buyHint = "^3505";
  view.Show(panel);
  const QImage priced = Picture(*view.XPButton1032);
  // Whole-number division: a height of 28 gives 10, so rows 0 to 9 are compared.
  const int upper = view.XPButton1032->Height() * 5 / 14;
  int differing = 0;
  for (int x = 0; x < priced.width(); ++x)
    for (int y = 0; y < upper; ++y) differing += priced.pixel(x, y) != bare.pixel(x, y);
  EXPECT_GT(differing, 0) << "the price above the rule";
  // Looks for the rule in the five rows just below the price area; it must begin in column 6.
  EXPECT_EQ(ColumnsOf(priced.copy(0, upper, priced.width(), 5), kPriceRule).first, 4 + 2);
}

}  // namespace
}  // namespace zenterm
