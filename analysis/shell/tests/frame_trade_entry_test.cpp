// The views' order entry through the frame: the trading panel decides, the frame keeps the
// panel's contract as its trade instrument (whose quotes it hands back to the panel).
#include <gtest/gtest.h>

#include "analysis/shell/tests/frame_fixture.h"

namespace zenterm {
namespace {

using FrameTradeEntryTest = frametest::FrameFixture;

TEST_F(FrameTradeEntryTest, PanelsContractBecomesTheTradeInstrument) {
  EXPECT_TRUE(frame->PageGlue().SetTradeContract(STKPTR(3, 0, 2)));
  EXPECT_EQ(frame->tradeInstrument, STKPTR(3, 0, 2));
  EXPECT_TRUE(frame->PageGlue().SetOrderPriceFromChart(STKPTR(3, 0, 4), 3501, true));
  EXPECT_EQ(frame->tradeInstrument, STKPTR(3, 0, 4));
  EXPECT_FALSE(frame->PageGlue().SetTradeContract(STKPTR(3, 0, 40)));
  EXPECT_TRUE(frame->tradeInstrument.IsEmpty());
  EXPECT_EQ(Logged("chart price"), std::vector<std::string>{"chart price 4 3501.000000 buy"});
}

}  // namespace
}  // namespace zenterm
