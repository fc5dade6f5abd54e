// Popup items that follow the focus from list to list.
#include <gtest/gtest.h>

#include "onlinetrade/main/focus_menu.h"

namespace deltrex {
namespace {

using K = FocusedListKind;

TEST(FocusMenu, ListsByName) {
  using enum FrameList;
  EXPECT_EQ(FocusedListKindOf(PickedQuotes), K::Quote);
  EXPECT_EQ(FocusedListKindOf(FinancialQuotes), K::Quote);
  EXPECT_EQ(FocusedListKindOf(Orders), K::Order);
  EXPECT_EQ(FocusedListKindOf(OrderQuery), K::Order);
  // Holdings falls in no kind, so focus arriving there counts as leaving the lists that have popup
  // items.
  EXPECT_EQ(FocusedListKindOf(Holdings), K::None);
  for (FrameList list : {StopOrders, PriceTriggers, FillTriggers, ArbitrageOrders})
    EXPECT_EQ(FocusedListKindOf(list), K::Conditional) << ListObjectName(list);
  EXPECT_EQ(FocusedListKindOf(AgentOrders), K::Agent);
}

TEST(FocusMenu, ItemsShowWhileTheirListHasTheFocusAndCancelAllStays) {
  // Each step moves the focus from the previous kind to the next.
  struct Step {
    K to;
    // The fifth flag depends on the path taken: K::None clears it before any order list had the
    // focus, but after K::Order it stays set through K::None and K::Quote.
    FocusMenuItems shown;
  } steps[] = {
      {K::Quote, {true, true, false, false, false, false}},
      {K::None, {false, false, false, false, false, false}},
      {K::Order, {false, true, true, true, true, true}},
      {K::None, {false, false, false, false, true, false}},
      {K::Quote, {true, true, false, false, true, false}},
      {K::Order, {false, true, true, true, true, true}},
      {K::Quote, {true, true, false, false, true, false}},
  };
  FocusMenuItems items;
  K at = K::None;
  for (const Step& s : steps) {
    // The result goes back in as the next input, so the rows can't be reordered or run alone: the
    // fourth expects the fifth flag set only because the third set it.
    items = FocusMenuAfter(items, at, s.to);
    at = s.to;
    EXPECT_EQ(items, s.shown) << static_cast<int>(&s - steps);
  }
}

}  // namespace
}  // namespace deltrex
