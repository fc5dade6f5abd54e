/*
 * Checks that closing the frame saves the column tables of a QuoteListContext to SETTING.INI, and
 * that its pane services find a pane on the frame's page.
 */
#include "analysis/quotes/quote_lists.h"

#include <gtest/gtest.h>

#include "analysis/shell/tests/frame_fixture.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class QuoteListsTest : public frametest::FrameFixture {};

TEST_F(QuoteListsTest, TheFramesCloseWritesTheLoadedTablesAndAnswersFindItsPanes) {
  QuoteListContext lists(Context(), [this] { return frame->Page(); });
  frametest::FakeView& view = AddPane("list", kViewReport);
  EXPECT_EQ(Context().PaneServiceSlot()->FindPaneWindow(view.paneId), view.Handle());

  // The tables are loaded first because a set that has loaded nothing writes nothing. Table(5),
  // cut to 2 columns, is section TableDef6.
  lists.tables.LoadTableDefs(MVCDATA_12{Context().Settings()});
  lists.tables.Table(5).count = 2;
  frame->closing = true;
  Send(plat::WM_CLOSE);
  ASSERT_FALSE(plat::IsWindow(frame->Handle()));
  const std::string setting = UserFile(Context().Settings(), "SETTING.INI");
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(plat::IniGetString(setting, "TableDef" + std::to_string(i), "Count", ""), i == 6 ? "2" : "16") << i;
  }
  EXPECT_EQ(plat::IniGetString(setting, "TableDef6", "Id", ""), "0,9");
}

}  // namespace
}  // namespace zenterm
