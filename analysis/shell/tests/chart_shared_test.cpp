#include "analysis/shell/chart_shared.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/messages.h"
#include "platform/testing/gui_support.h"

namespace zenterm {
namespace {

using plat::testing::TestWindow;

// The charts' tooltip follows the main frame: one per frame window, the one before freed with
// its window, and none over a frame that is gone, whichever way the frame went.
TEST(FrameToolTip, EachFrameGetsItsOwnTipAndTheOneBeforeGoes) {
  FrameToolTip slot;
  EXPECT_EQ(slot.Over(0), nullptr);

  auto first = std::make_unique<TestWindow>(nullptr, 400, 300);
  EToolTip* tip = slot.Over(first->Handle());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(slot.Over(first->Handle()), tip) << "one tip per frame";
  const plat::HWND firstTip = tip->Handle();
  EXPECT_TRUE(plat::IsWindow(firstTip));

  TestWindow second(nullptr, 400, 300);
  EToolTip* next = slot.Over(second.Handle());
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(plat::IsWindow(firstTip)) << "the first frame's tip went with the switch";
  EXPECT_TRUE(plat::IsWindow(next->Handle()));

  // A frame window destroyed, then a frame widget deleted, each with its tip still held.
  const plat::HWND secondWindow = second.Handle();
  plat::DestroyWindow(secondWindow);
  EXPECT_EQ(slot.Over(secondWindow), nullptr);
  ASSERT_NE(slot.Over(first->Handle()), nullptr);
  const plat::HWND firstWindow = first->Handle();
  first.reset();
  EXPECT_EQ(slot.Over(firstWindow), nullptr);
  TestWindow third(nullptr, 400, 300);
  EXPECT_NE(slot.Over(third.Handle()), nullptr);
}

}  // namespace
}  // namespace zenterm
