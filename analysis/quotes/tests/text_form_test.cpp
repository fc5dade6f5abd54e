/*
 * Exercises the form that shows an instrument's information text in sections. A typical test
 * writes an index file and a text file, builds the form with Make and calls InitView; the form
 * then loads the index, or asks the information client for it and waits until ViewCommand brings
 * the answer. Clicks, page keys and commands go straight to the form, and the results are read
 * from its text box, its current section and the log of requests. Links and printing are checked
 * through replaced system hooks.
 */
#include "analysis/quotes/text_form.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/quotes/tests/text_view_fixture.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/row_list.h"
#include "analysis/core/user_settings.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/shell_open.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using testing::IndexEntry;

class TextFormTest : public testing::InfoViewFixture {
 protected:
  // The forms go first, while the shell and the data root they use still exist. The hooks are
  // reset because the functions a test installs refer to its local variables, which are gone by
  // now.
  void TearDown() override {
    forms.clear();
    plat::SetMessageBoxResponder(nullptr);
    plat::testhooks::SetDesktopOpener(nullptr);
    InfoViewFixture::TearDown();
  }
  // The forms of a test share one attr record, which is initialised again on every call, so a
  // second Make overwrites what the first was given. Returned references stay valid, since the
  // vector holds pointers and its growth does not move the forms.
  TTextForm& Make(const STKPTR& stock, RowList* list = nullptr, int pos = 0) {
    InitViewAttr(shell, kViewF10, &attr);
    attr.stock.Set(stock);
    if (list) {
      attr.rowList = list->handle;
      attr.rowListPos = pos;
    }
    forms.push_back(std::make_unique<TTextForm>(shell, &attr, &data, &history, nullptr));
    forms.back()->resize(900, 400);
    forms.back()->show();
    return *forms.back();
  }
  // cu's index: five sections, the third one empty, the fourth the whole file.
  void WriteCuFiles(const std::string& text = "概况正文动态正文") {
    // Offsets and lengths count GBK bytes, two per Chinese character: the default text has 16
    // bytes, of which section 0 takes 0 to 7 and section 1 takes 8 to 15. The offset 0xFFFFFFFF
    // selects the whole file.
    WriteInfoFile("SHFE", "cu0601", 1, ".idx",
                  IndexEntry("公司概况", "gsgk", 0, 8) + IndexEntry("最新动态", "zxdt", 8, 8) + std::string(256, '\0') +
                      IndexEntry("全文", "qw", 0xFFFFFFFF, 0) + IndexEntry("空", "k", 0, 0));
    WriteInfoFile("SHFE", "cu0601", 1, ".txt", plat::Utf8ToGbk(text));
  }
  void Click(TTextForm& f, int x, int y) {
    plat::SendMessage(f.Handle(), plat::WM_LBUTTONDOWN, 1, plat::MAKELPARAM(x, y));
  }

  VIEW_ATTR_12 attr;
  MVCDATA_12 data{shell.App().Settings()};
  EArray<VIEW_ATTR_12> history{20};
  std::vector<std::unique_ptr<TTextForm>> forms;
};

TEST_F(TextFormTest, TheTextBoxLeavesRoomForTheHintBelow810) {
  TTextForm& f = Make(cu);
  // Each case is width, height and expected top. At 509 wide the box would start at 88, but in a
  // window 50 high the top is held at 50, which makes the height 0 instead of -38.
  const std::tuple<int, int, int> cases[] = {{900, 400, 64}, {810, 400, 64}, {509, 400, 88}, {509, 50, 50}};
  for (const auto& [w, h, top] : cases) {
    f.resize(w, h);
    const QRect box = f.Text()->geometry();
    EXPECT_EQ(box.top(), top) << w << "x" << h;
    EXPECT_EQ(box.left(), 12);
    EXPECT_EQ(box.width(), w - 12);
    EXPECT_EQ(box.height(), h - top) << w << "x" << h;
  }
}

TEST_F(TextFormTest, TheHeaderDrawsTheTabColumnsAndTheRuleForItsWidth) {
  Context().Settings().colors[26] = plat::RGB(0, 0, 0);        // COLOR27 background
  Context().Settings().colors[45] = plat::RGB(0, 255, 0);      // COLOR46 rule
  Context().Settings().colors[58] = plat::RGB(0, 0, 255);      // COLOR59 frames
  TTextForm& f = Make(cu);
  // UpdateWindow forces the pending paint, so that the image read next is current; the mask
  // removes the alpha byte before the comparison.
  auto pixel = [&](int x, int y) {
    plat::UpdateWindow(f.Handle());
    return plat::MsgWindowOf(f.Handle())->BackingImage().pixelColor(x, y).rgb() & 0xFFFFFF;
  };
  const std::uint32_t green = 0x00FF00, blue = 0x0000FF;
  struct Case {
    int width, ruleY, otherY;
    bool fourthColumn;
  } cases[] = {{509, 80, 56, false}, {900, 56, 80, true}};
  // Tabs start at x = 95 and are 75 wide, so the third begins at 245 and the fourth at 320. The
  // rule lies 8 pixels above the text box: at 56 for the wide window, at 80 for the narrow one.
  for (const Case& c : cases) {
    f.resize(c.width, 300);
    plat::InvalidateRect(f.Handle(), nullptr, true);
    EXPECT_EQ(pixel(5, c.ruleY), green) << c.width;
    EXPECT_NE(pixel(5, c.otherY), green) << c.width;
    EXPECT_EQ(pixel(95 + 2 * 75, 14), blue) << "the third column's frame at " << c.width;
    EXPECT_EQ(pixel(95 + 3 * 75 + 1, 2) == blue, c.fourthColumn) << c.width;
  }
}

TEST_F(TextFormTest, AStaleIndexIsAskedForAndTheAnswerShowsTheFirstSection) {
  WriteCuFiles();
  // The client returns this flag from RequestF10Index, and true makes the form wait although both
  // files are already on disk.
  indexStale = true;
  TTextForm& f = Make(cu);
  f.InitView();
  EXPECT_EQ(Calls("index"), (std::vector<std::string>{"index 1 0 1"}));
  EXPECT_TRUE(f.Entry(0).Empty()) << "the view waits for the answer";
  EXPECT_EQ(f.Text()->Text(), "");

  indexStale = false;
  f.ViewCommand(kCmdInfoMine, al, 0, 0);   // another instrument's answer
  EXPECT_TRUE(f.Entry(0).Empty());
  f.ViewCommand(kCmdInfoMine, cu, 0, 0);
  EXPECT_EQ(plat::GbkToUtf8(f.Entry(0).TitleGbk()), "公司概况");
  EXPECT_EQ(f.Text()->Text(), "概况正文");
  EXPECT_TRUE(Calls("text").empty());
}

TEST_F(TextFormTest, TabsSelectSectionsAndMissingTextIsRequestedOnce) {
  WriteCuFiles();
  TTextForm& f = Make(cu);
  f.resize(509, 400);   // three columns: sections 0-5
  f.InitView();
  // Tabs count row by row: section = row * columns + column. With three columns, row 1 and column
  // 0 is section 3; at width 900 the same section is column 3 of row 0.
  Click(f, 95 + 75 + 5, 10);
  EXPECT_EQ(f.CurrentSection(), 1);
  EXPECT_EQ(f.Text()->Text(), "动态正文");
  Click(f, 95 + 2 * 75 + 5, 10);   // the empty entry
  EXPECT_EQ(f.CurrentSection(), 1);
  Click(f, 95 + 5, 30);             // row 1, column 0: the whole file
  EXPECT_EQ(f.CurrentSection(), 3);
  EXPECT_EQ(f.Text()->Text(), "概况正文动态正文");
  EXPECT_TRUE(Calls("text").empty());

  Click(f, 95 + 75 + 5, 30);        // length 0: asked for
  EXPECT_EQ(f.CurrentSection(), 4);
  EXPECT_EQ(Calls("text"), (std::vector<std::string>{"text 1 0 1 k 0 0 " + std::to_string(f.paneId)}));
  Click(f, 95 + 75 + 5, 30);        // the current tab changes nothing
  f.ViewCommand(kCmdInfoMine, cu, 1, 0);   // an answer without text asks no more
  EXPECT_EQ(Calls("text").size(), 1u);
  f.resize(900, 400);
  Click(f, 95 + 3 * 75 + 5, 10);    // column 3 exists now; its entry is the whole file
  EXPECT_EQ(f.CurrentSection(), 3);
}

TEST_F(TextFormTest, ASectionStartingWithNulIsRequestedAgain) {
  WriteCuFiles(std::string(8, '\0') + "动态正文");
  TTextForm& f = Make(cu);
  f.InitView();
  EXPECT_EQ(f.Text()->Text(), "");
  // The file is long enough for the section, so it is the NUL at its start that marks the text as
  // missing. The request repeats the entry's key, offset and length.
  EXPECT_EQ(Calls("text"), (std::vector<std::string>{"text 1 0 1 gsgk 0 8 " + std::to_string(f.paneId)}));
}

TEST_F(TextFormTest, OnlyTheFirstFourMarketsAskForAnIndex) {
  indexStale = true;
  TTextForm& f = Make(m0601);
  f.InitView();
  Make(ru).InitView();
  // DCE is market 4, the fifth, so m0601 sends nothing; the one call is for ru, with market 1 and
  // index 2.
  EXPECT_EQ(Calls("index"), (std::vector<std::string>{"index 1 2 1"}));
  std::memset(Context().Account().user.marketRights, 0, sizeof Context().Account().user.marketRights);
  Make(cu).InitView();
  EXPECT_EQ(Calls("index").size(), 1u) << "no right, no request";
  EXPECT_EQ(f.Text()->Text(), "");
}

TEST_F(TextFormTest, PageKeysWalkTheBrowseListAndWrap) {
  RowList* list = shell.rowLists.New(3);
  list->items[0] = cu;
  list->items[1] = al;
  list->items[2] = ru;
  AddRowListRef(list);   // the page's reference for the view it builds
  TTextForm& f = Make(al, list, 1);
  EXPECT_EQ(list->refCount, 1u) << "the view takes the handed reference over";
  EXPECT_EQ(static_cast<std::uint32_t>(attr.rowList), 0u) << "the record forgets the list the view took";
  // The list is cu, al, ru and the form starts at position 1: next goes to 2, then round to 0, and
  // previous from 0 goes back to 2.
  plat::SendMessage(f.Handle(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
  EXPECT_EQ(f.attributes.stock.Get(), ru);
  plat::SendMessage(f.Handle(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
  EXPECT_EQ(f.attributes.stock.Get(), cu) << "wraps to the first";
  plat::SendMessage(f.Handle(), plat::WM_KEYDOWN, plat::VK_PRIOR, 0);
  EXPECT_EQ(f.attributes.stock.Get(), ru);
  EXPECT_EQ(f.RowListPosition(), 2);

  // A new instrument without a list drops the held one; the market order is used then.
  const int live = shell.rowLists.Live();
  f.ViewCommand(kCmdShowStock, cu, 0, 0);
  EXPECT_EQ(shell.rowLists.Live(), live - 1);
  EXPECT_EQ(f.HeldRowList(), nullptr);
  plat::SendMessage(f.Handle(), plat::WM_KEYDOWN, plat::VK_NEXT, 0);
  EXPECT_EQ(f.attributes.stock.Get(), al);
}

TEST_F(TextFormTest, LinksOpenOnlyWebAddressesOfAtMost511Characters) {
  std::vector<std::string> opened, boxes;
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return 1;
  });
  // The part before the filler has 17 characters, so 495 more make 512, one over the limit. The
  // link is still listed; opening it brings a message instead.
  const std::string longLink = "http://a.example/" + std::string(495, 'x');   // 512 characters
  WriteInfoFile("SHFE", "cu0601", 1, ".idx", IndexEntry("链接", "lj", 0xFFFFFFFF, 0));
  WriteInfoFile("SHFE", "cu0601", 1, ".txt", "see https://ok.example/a and " + longLink + " and file:///etc/passwd");
  TTextForm& f = Make(cu);
  f.InitView();
  ASSERT_EQ(f.Text()->LinksShown().size(), 2u);
  f.Text()->OpenLink(0);
  f.Text()->OpenLink(1);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://ok.example/a"}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"链接地址太长。  "}));
}

TEST_F(TextFormTest, SavedTextHasCrLfLinesInGbk) {
  WriteCuFiles("一行\r\n二行");
  // Replaces the five-section index, whose first section ends after 8 bytes and would cut this
  // text inside the second line.
  WriteInfoFile("SHFE", "cu0601", 1, ".idx", IndexEntry("全文", "qw", 0xFFFFFFFF, 0));
  TTextForm& f = Make(cu);
  f.InitView();
  const std::string path = Root() + "saved.txt";
  ASSERT_TRUE(f.SaveText(path));
  EXPECT_EQ(plat::ReadFileBytes(path), plat::Utf8ToGbk("一行\r\n二行\r\n"));
}

// Pages of a PDF: its page objects, not the page tree.
int PdfPages(const std::string& pdf) {
  int pages = 0;
  // The search text has 11 characters and also matches the start of "/Type /Pages", so the
  // 12-character comparison adds 0 for those.
  for (std::size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; at += 11) {
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  }
  return pages;
}

TEST_F(TextFormTest, PrintingRunsOnToFurtherPagesOnlyAfterTheDialog) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "第" + std::to_string(i) + "行\r\n";
  WriteInfoFile("SHFE", "cu0601", 1, ".idx", IndexEntry("全文", "qw", 0xFFFFFFFF, 0));
  WriteInfoFile("SHFE", "cu0601", 1, ".txt", plat::Utf8ToGbk(text));
  TTextForm& f = Make(cu);
  f.InitView();
  const std::string pdf = Root() + "f10.pdf";
  bool answer = false;
  auto previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    // The output file is set even when the dialog is cancelled, so its absence shows that nothing
    // was printed, not that the output went elsewhere.
    if (r.kind == plat::CommonDialogRequest::Kind::Print && r.printer) r.printer->SetOutputFile(pdf);
    return answer;
  });
  f.PrintView();
  EXPECT_FALSE(plat::FileExists(pdf)) << "cancelled: nothing printed";
  answer = true;
  f.PrintView();
  // The printer and the responder outlive the test, so both are put back before ASSERT_TRUE, which
  // leaves the function at once on failure.
  plat::GlobalPrinter().SetOutputFile("");
  plat::SetCommonDialogResponder(previous);
  const std::optional<std::string> bytes = plat::ReadFileBytes(pdf);
  ASSERT_TRUE(bytes);
  EXPECT_GT(PdfPages(*bytes), 1) << "302 lines do not fit one page";
  EXPECT_LT(PdfPages(*bytes), 30);
}

TEST_F(TextFormTest, FontStepsStayWithinZeroToTen) {
  TTextForm& f = Make(cu);
  f.fontStep = 9;
  // Unlimited steps would give 9 + 3 = 12 here and 10 - 12 = -2 below.
  for (int i = 0; i < 3; ++i) f.ViewCommand(kCmdFontStep, cu, 1, 0);
  EXPECT_EQ(f.fontStep, 10);
  for (int i = 0; i < 12; ++i) f.ViewCommand(kCmdFontStep, cu, -1, 0);
  EXPECT_EQ(f.fontStep, 0);
}

}  // namespace
}  // namespace zenterm
