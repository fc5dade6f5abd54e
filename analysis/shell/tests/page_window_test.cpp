/*
 * Drives a page of panes as its own windows would, with split, zoom, show and close messages and
 * with mouse input, and checks the pane list, the layout and what the frame and the views are
 * told. Send acts at once, while menu items and strip buttons need Drain before their effect can
 * be seen. A leaf of the split tree owns a rectangle, and the pane's window lies inside it with 2
 * pixels left free at the left and top and 3 at the right and bottom. The panes are listed in the
 * order they were made, not by position.
 */
#include "analysis/shell/multi_view_main.h"

#include <gtest/gtest.h>

#include <QRect>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/transp_wnd.h"
#include "platform/screen.h"
#include "platform/testing/gui_support.h"
#include "shell_fixture.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

using plat::testing::PixelOf;
using testing::Drain;

class PageWindowTest : public testing::PageFixture {
 protected:
  static QRect Geometry(TMultiViewChild* pane) { return pane->geometry(); }
  // Counts over everything the frame has seen so far, so a test that wants the effect of some
  // steps compares with an earlier count.
  int Subscribes() {
    int n = 0;
    for (const auto& seen : frame.window.seen) n += seen.msg == WM_SUBSCRIBE;
    return n;
  }
};

TEST_F(PageWindowTest, PaneIdsGrowBySixteenAndInitialiseOnce) {
  testing::RegisterFakeViews(shell.Get(), {kViewReport});
  NewPage(600, 400, kPageDefault);
  ASSERT_EQ(page->panes.GetCount(), 1);
  TMultiViewChild* list = Pane(0);
  EXPECT_EQ(list->ViewKind(), kViewReport);
  EXPECT_EQ(page->pagePath, "Default");
  EXPECT_EQ(page->ActivePane(), list);
  Drain();
  EXPECT_EQ(testing::CountCalls("8193 init"), 1);
  // The pane has had its first WM_PANE_INIT by now. Further ones must not initialise its view
  // again, hence the count of 1 after both.
  plat::PostMessage(list->Handle(), WM_PANE_INIT, 0, 0);
  plat::PostMessage(list->Handle(), WM_PANE_INIT, 0, 0);
  Drain();
  EXPECT_EQ(testing::CountCalls("8193 init"), 1);
  EXPECT_EQ(list->initialised, 1);
  EXPECT_GE(Subscribes(), 1);

  Send(WM_PANE_SPLIT_H + 1, list);
  ASSERT_EQ(page->panes.GetCount(), 2);
  EXPECT_EQ(Pane(1)->paneId, list->paneId + 16);
  Send(WM_PANE_SPLIT_H, Pane(1));
  EXPECT_EQ(Pane(2)->paneId, list->paneId + 32);
}

TEST_F(PageWindowTest, SplittingNeedsRoomAndActivatesThePaneThatAsked) {
  plat::testing::MessageBoxRecorder boxes;
  // One pixel short in each direction, so both kinds of split are refused. At 200 x 100 below, the
  // limits are just met.
  NewPage(199, 99);
  TMultiViewChild* a = Pane(0);
  EXPECT_EQ(a->ViewKind(), kViewEmpty);
  Send(WM_PANE_SPLIT_H, a);       // top/bottom needs 100 pixels of height
  Send(WM_PANE_SPLIT_H + 1, a);   // left/right needs 200 of width
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "已有窗口太小，无法切分。  ");
  EXPECT_EQ(boxes.last().caption, "提示");
  EXPECT_EQ(boxes.last().flags, plat::MB_ICONERROR | plat::MB_TOPMOST);
  EXPECT_EQ(boxes.last().owner, frame.FrameHandle());
  EXPECT_EQ(page->panes.GetCount(), 1);

  Resize(200, 100);
  Send(WM_PANE_SPLIT_H, a);
  ASSERT_EQ(page->panes.GetCount(), 2);
  TMultiViewChild* b = Pane(1);
  EXPECT_EQ(b->splitNode->side, 4);
  EXPECT_EQ(b->splitNode->height, 50);
  // The split gives each pane half of the 100 pixels. b's leaf is 200 x 50 at y = 50, which leaves
  // a window of 195 x 45 at (2, 52).
  EXPECT_EQ(Geometry(b), QRect(2, 52, 195, 45));
  EXPECT_EQ(Geometry(a), QRect(2, 2, 195, 45));
  EXPECT_EQ(page->ActivePane(), a);
  // a is only 50 high now, but a left/right split looks at the width alone, so it goes through
  // without another box.
  Send(WM_PANE_SPLIT_H + 1, a);   // a is 200 wide
  EXPECT_EQ(page->panes.GetCount(), 3);
  EXPECT_EQ(boxes.count(), 2u);

  Send(WM_PANE_ZOOM, b);
  Send(WM_PANE_SPLIT_H + 1, b);   // nothing while a pane is zoomed
  EXPECT_EQ(page->panes.GetCount(), 3);
}

TEST_F(PageWindowTest, ZoomingSwapsTheStripButtonAndHidesTheOtherPanes) {
  NewPage(400, 300);
  TMultiViewChild* a = Pane(0);
  Send(WM_PANE_SPLIT_H + 1, a);
  TMultiViewChild* b = Pane(1);
  Send(WM_PANE_SPLIT_H, b);
  TMultiViewChild* c = Pane(2);
  Drain();
  // Taken after Drain, so that messages still waiting from the two splits fall into this count and
  // not into the 4 expected at the end.
  const int subscribes = Subscribes();

  Send(WM_PANE_ZOOM, b);
  EXPECT_EQ(page->ZoomedPane(), b);
  EXPECT_EQ(b->cmdBox->codes[0], kCmdRestore);
  EXPECT_EQ(page->ActivePane(), b);
  // The zoomed pane gets the page's whole 400 x 300, less the 5 pixels each way for its frame.
  EXPECT_EQ(Geometry(b), QRect(2, 2, 395, 295));
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(c->isVisible());
  // The menu item's caption is brought up to date when the menu opens, so this has to come before
  // ZoomCaption is read.
  b->MVCPM1Popup();
  EXPECT_EQ(b->ZoomCaption(), "还原");

  // Zooming another pane restores the first.
  Send(WM_PANE_ZOOM, a);
  EXPECT_EQ(page->ZoomedPane(), a);
  EXPECT_EQ(b->zoomed, 0);
  EXPECT_EQ(b->cmdBox->codes[0], kCmdZoom);
  EXPECT_EQ(a->cmdBox->codes[0], kCmdRestore);
  EXPECT_FALSE(b->isVisible());

  Send(WM_PANE_ZOOM + 1, b);   // not the zoomed pane
  EXPECT_EQ(page->ZoomedPane(), a);
  Send(WM_PANE_ZOOM + 1, a);
  EXPECT_EQ(page->ZoomedPane(), nullptr);
  EXPECT_EQ(a->cmdBox->codes[0], kCmdZoom);
  EXPECT_TRUE(b->isVisible() && c->isVisible());
  EXPECT_EQ(Geometry(a), QRect(2, 2, 195, 295));
  Drain();
  EXPECT_EQ(Subscribes(), subscribes + 4);
}

TEST_F(PageWindowTest, ClosingRules) {
  NewPage(400, 300);
  TMultiViewChild* a = Pane(0);
  Send(WM_PANE_CLOSE, a);   // the page's only pane stays
  EXPECT_EQ(page->panes.GetCount(), 1);

  Send(WM_PANE_SPLIT_H + 1, a);
  TMultiViewChild* b = Pane(1);
  Send(WM_PANE_SPLIT_H, b);
  TMultiViewChild* c = Pane(2);
  a->Activate();
  Send(WM_PANE_ZOOM, c);
  Send(WM_PANE_CLOSE, c);   // a zoomed pane stays
  EXPECT_EQ(page->panes.GetCount(), 3);
  Send(WM_PANE_ZOOM + 1, c);

  // Zooming c made it the active pane, so a has to be activated again for this case.
  a->Activate();
  Send(WM_PANE_CLOSE, a);   // the active first pane hands the activation to the second
  ASSERT_EQ(page->panes.GetCount(), 2);
  EXPECT_EQ(page->ActivePane(), b);
  // b and c had the right half, one above the other. Closing a gives them its 200 pixels of width,
  // while their heights of 150 stay.
  EXPECT_EQ(Geometry(b), QRect(2, 2, 395, 145));
  EXPECT_EQ(Geometry(c), QRect(2, 152, 395, 145));
  // A message naming a pane that has gone is dropped.
  Send(WM_PANE_CLOSE, a);
  Send(WM_PANE_ZOOM, a);
  EXPECT_EQ(page->ZoomedPane(), nullptr);
  // The two messages above came before the pending deletions run. From here on a must not be used.
  testing::FlushDeletes();

  Send(WM_PANE_CLOSE, c);
  ASSERT_EQ(page->panes.GetCount(), 1);
  // The node that held b and c goes away with c, and b hangs directly under the root again.
  EXPECT_EQ(page->Tree().Root()->first->pane, b);
  EXPECT_EQ(Geometry(b), QRect(2, 2, 395, 295));
}

TEST_F(PageWindowTest, DraggingTheLeftBorderOpensAPaneOfTheMinimumWidth) {
  NewPage(1000, 300);
  TMultiViewChild* a = Pane(0);
  const plat::HWND h = page->Handle();
  // A press on the page's edge starts a drag for a new pane. Released at x = 30, it would be 30
  // pixels wide, but the minimum of 100 holds: 95 for the window after the frame, and the old pane
  // keeps 900.
  plat::SendMessage(h, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(0, 150));
  EXPECT_TRUE(page->dragging);
  EXPECT_TRUE(page->Overlay()->isVisible());
  plat::SendMessage(h, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MAKELPARAM(30, 150));
  plat::SendMessage(h, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(30, 150));
  EXPECT_FALSE(page->dragging);
  EXPECT_FALSE(page->Overlay()->isVisible());
  ASSERT_EQ(page->panes.GetCount(), 2);
  EXPECT_EQ(Geometry(Pane(1)), QRect(2, 2, 95, 295));
  EXPECT_EQ(Geometry(a), QRect(102, 2, 895, 295));

  // The splitter between them is dragged on the page between the panes' frames.
  plat::SendMessage(h, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(99, 150));
  // The windows leave columns 97 to 101 free, so a press at 99 reaches the page itself. The
  // splitter moves by the distance dragged, 200 pixels, not to the mouse position: the left leaf
  // grows from 100 to 300.
  plat::SendMessage(h, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MAKELPARAM(299, 150));
  plat::SendMessage(h, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(299, 150));
  EXPECT_EQ(Geometry(Pane(1)), QRect(2, 2, 295, 295));
}

TEST_F(PageWindowTest, AFourPanePageIsPaintedWithItsFrames) {
  NewPage(400, 300);
  Send(WM_PANE_SPLIT_H + 1, Pane(0));
  Send(WM_PANE_SPLIT_H, Pane(0));
  Send(WM_PANE_SPLIT_H, Pane(1));
  ASSERT_EQ(page->panes.GetCount(), 4);
  Pane(3)->Activate();
  const plat::COLORREF frameColour = Context().Settings().colors[39], activeColour = Context().Settings().colors[40];
  const plat::COLORREF background = Context().Settings().colors[0];
  // Ring 0 on every side; ring 1 only around the active pane; then the gap. Inside, the empty
  // pane's hint is framed in the inverted background.
  auto wrongPixels = [&](const QImage& shown) {
    // Counts misses instead of stopping at the first, so that it can be asked again while painting
    // goes on. For a leaf 200 wide at x = 0 it looks at column 0 (ring 0), column 1 (ring 1, or
    // background when not active) and column 197, the gap just past the window, which ends at 196.
    int wrong = 0;
    for (int i = 0; i < 4; ++i) {
      const SplitNode& leaf = *Pane(i)->splitNode;
      const bool isActive = Pane(i) == page->ActivePane();
      const plat::COLORREF ring = isActive ? activeColour : frameColour;
      const int midX = leaf.x + leaf.width / 2;
      const int midY = leaf.y + leaf.height / 2;
      wrong += PixelOf(shown, leaf.x, midY) != ring;
      wrong += PixelOf(shown, midX, leaf.y + leaf.height - 1) != ring;
      wrong += PixelOf(shown, leaf.x + 1, midY) != (isActive ? activeColour : background);
      wrong += PixelOf(shown, leaf.x + leaf.width - 3, midY) != background;
      wrong += plat::testing::PixelsNotOf(shown, QRect(leaf.x + 5, leaf.y + 5, 50, 30), background) == 0;
    }
    return wrong;
  };
  QImage shown;
  // Painting comes later than the messages, so the page is grabbed again until it fits. If it
  // never does, the check below reports how many pixels are wrong.
  plat::testing::PumpUntil([&] {
    shown = plat::GrabWindow(page->Handle());
    return wrongPixels(shown) == 0;
  });
  EXPECT_EQ(wrongPixels(shown), 0);
}

TEST_F(PageWindowTest, ActivationTellsTheFrameAndClearsModalInput) {
  testing::RegisterFakeViews(shell.Get(), {kViewKLine, kViewReport});
  NewPage(400, 300, kPageDefault);
  Send(WM_PANE_SPLIT_H + 1, Pane(0));
  Send(WM_PANE_SHOW + 3, Pane(1));   // a K-line on the right
  TMultiViewChild* list = Pane(0);
  TMultiViewChild* kline = Pane(1);
  kline->attributes.stock.Set(1, 0, 2);
  // Cleared after the set-up, which activates and shows panes too, so the list compared below
  // holds only what the two calls do.
  testing::Calls().clear();
  shell.Get().input.modal = 1;
  kline->Activate();
  EXPECT_EQ(shell.Get().input.modal, 0);
  kline->Activate();   // again: the contract once more, no new activation
  EXPECT_EQ(testing::Calls(), (std::vector<std::string>{"8193 deactivated", "4098 activated", "tools 4098", "contract 1:2",
                                                        "contract 1:2"}));
  EXPECT_EQ(list->active, 0);
  EXPECT_EQ(kline->active, 1);

  testing::Calls().clear();
  list->Activate();
  list->Activate();   // an active quote list: nothing more
  // The list was given no instrument, so it reports contract 0:0.
  EXPECT_EQ(testing::Calls(), (std::vector<std::string>{"4098 deactivated", "8193 activated", "tools 8193", "contract 0:0"}));
}

TEST_F(PageWindowTest, EmptyPaneMenuAndCaptionButtonsPostTheirPageMessages) {
  NewPage(400, 300);
  TMultiViewChild* a = Pane(0);
  a->NVMVCSplitClick();
  Drain();
  ASSERT_EQ(page->panes.GetCount(), 2);
  TMultiViewChild* b = Pane(1);
  b->NMVCZoomClick();
  Drain();
  EXPECT_EQ(page->ZoomedPane(), b);
  b->NMVCZoomClick();   // zoomed: the item restores
  Drain();
  EXPECT_EQ(page->ZoomedPane(), nullptr);
  b->MVCPM1Popup();
  EXPECT_EQ(b->ZoomCaption(), "放大");

  // A strip of two buttons is 33 x 14; x / 17 picks the button.
  const std::uint32_t codes[2] = {kCmdZoom, kCmdClose};
  // Gives b a strip whose two codes are known, in place of the one it came with.
  b->cmdBox = std::make_unique<TMVCmdBox>(b, codes, 2);
  EXPECT_EQ(b->cmdBox->geometry().size(), QSize(33, 14));
  // 16 / 17 is 0, the zoom button, and 17 / 17 below is 1, the close button. The click swaps the
  // first code to kCmdRestore, so the same click again restores the pane.
  plat::SendMessage(b->cmdBox->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(16, 5));
  Drain();
  EXPECT_EQ(page->ZoomedPane(), b);
  EXPECT_EQ(b->cmdBox->codes[0], kCmdRestore);
  plat::SendMessage(b->cmdBox->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(16, 5));
  Drain();
  EXPECT_EQ(page->ZoomedPane(), nullptr);
  plat::SendMessage(b->cmdBox->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(17, 5));
  // Once the message has run, b is no longer one of the page's panes, so only the page is looked
  // at from here.
  Drain();
  EXPECT_EQ(page->panes.GetCount(), 1);   // closed
}

}  // namespace
}  // namespace zenterm
