/*
 * Checks the services that a QuoteListContext installs in the PaneServiceSlot: finding the window
 * of a pane id and repainting a quote list's speed column. They look the id up on the page that
 * the context's callback returns at that moment. SpeedView stands in for the real views and counts
 * its repaints.
 */
#include "analysis/quotes/quote_panes.h"

#include <gtest/gtest.h>

#include "analysis/core/zen_messages.h"
#include "analysis/quotes/quote_lists.h"
#include "analysis/shell/tests/shell_fixture.h"

namespace zenterm {
namespace {

// A quote list that counts its speed-column repaints.
class SpeedView : public testing::FakeView, public SpeedColumnOps {
 public:
  using FakeView::FakeView;
  void RepaintSpeedColumn() override { ++repaints; }
  int repaints = 0;
};

class QuotePanesTest : public testing::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Both kinds build a SpeedView, so a K-line pane could repaint as well, and the kind check
    // alone decides.
    for (int kind : {kViewReport, kViewKLine}) {
      shell.Get().views.Register(kind, [kind](TMultiViewMain* p, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                              EArray<VIEW_ATTR_12>* history, SplitNode* node) -> TMultiViewChild* {
        return new SpeedView(p, attr, data, history, node, kind);
      });
    }
  }
  SpeedView* Speed(int i) { return dynamic_cast<SpeedView*>(Pane(i)); }
};

TEST_F(QuotePanesTest, AnswersReachThePaneOfTheCurrentPageThatAsked) {
  // The callback captures the variable by reference, so assigning the page later is enough for the
  // services to see it.
  TMultiViewMain* shown = nullptr;
  QuoteListContext lists(Context(), [&shown] { return shown; });
  EXPECT_EQ(Context().PaneServiceSlot(), &lists.panes);
  EXPECT_EQ(lists.panes.FindPaneWindow(1), 0u);   // no page yet

  NewPage(600, 400, kPageDefault);
  shown = page.get();
  Send(WM_PANE_SPLIT_H + 1, Pane(0));
  ASSERT_EQ(page->panes.GetCount(), 2);
  SpeedView* list = Speed(0);
  TMultiViewChild* other = Pane(1);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->ViewKind(), kViewReport);

  EXPECT_EQ(Context().PaneServiceSlot()->FindPaneWindow(list->paneId), list->Handle());
  EXPECT_EQ(Context().PaneServiceSlot()->FindPaneWindow(other->paneId), other->Handle());
  EXPECT_EQ(Context().PaneServiceSlot()->FindPaneWindow(list->paneId + 1), 0u);

  Context().PaneServiceSlot()->RepaintSpeedColumn(list->paneId);
  Context().PaneServiceSlot()->RepaintSpeedColumn(other->paneId);
  // An id that belongs to no pane is passed over without effect.
  Context().PaneServiceSlot()->RepaintSpeedColumn(4242);
  EXPECT_EQ(list->repaints, 1);
  list->attributes.kind = kViewKLine;   // only quote lists repaint
  Context().PaneServiceSlot()->RepaintSpeedColumn(list->paneId);
  EXPECT_EQ(list->repaints, 1);
  list->attributes.kind = kViewReport;
  Context().PaneServiceSlot()->ShowNoteAgain("0123456789abcdef");
}

TEST_F(QuotePanesTest, TheContextInstallsItsServicesOnlyWhileItLives) {
  {
    QuoteListContext lists(Context(), [] { return nullptr; });
    EXPECT_EQ(Context().PaneServiceSlot(), &lists.panes);
  }
  // Destroying the context has to clear the slot, or later answers would go through a dangling
  // pointer.
  EXPECT_EQ(Context().PaneServiceSlot(), nullptr);
}

}  // namespace
}  // namespace zenterm
