// zenterm on the demo market, offscreen: 即时新闻 (command 44) opens the news view, which lists
// the demo server's headlines by day and opens one, asking the information server for its text;
// 上证信息 lists the demo's notes of list 0 and 系统消息 shows the server's system message.
#include <gtest/gtest.h>

#include <QListWidget>
#include <string>
#include <vector>

#include "analysis/quotes/info_dialogs.h"
#include "analysis/quotes/message_dialog.h"
#include "analysis/quotes/news.h"
#include "analysis/quotes/notes.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_item.h"
#include "analysis/quotes/text_view_box.h"
#include "demo/tests/end_to_end_fixture.h"

namespace zenterm {
namespace {

using EndToEndNews = EndToEndLoggedIn;

TEST_F(EndToEndNews, TheNewsViewListsTheDemoHeadlinesAndOpensOne) {
  enum class Step { Connected, Listing, Reading } step = Step::Connected;
  std::vector<std::string> rows;
  std::string text;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    if (step == Step::Connected) {
      page.panes.GetAt(0)->Activate();
      frame.ExecCommand(44);
      step = Step::Listing;
      return false;
    }
    TMsgForm* news = FindView<TMsgForm>(page);
    if (!news || !news->initialised) return false;
    if (step == Step::Listing) {
      // The headlines arrive after the login; the frame refreshes the list then.
      if (news->NewsList->findItems(QString::fromUtf8("午间收评"), Qt::MatchContains).isEmpty()) return false;
      rows.clear();
      for (int i = 0; i < news->NewsList->count(); ++i) rows.push_back(news->NewsList->item(i)->text().toStdString());
      news->NewsList->setCurrentItem(news->NewsList->findItems(QString::fromUtf8("午间收评"), Qt::MatchContains).front());
      news->OpenSelectedNews();
      step = Step::Reading;
      return false;
    }
    if (news->RichEdit1->Text().empty()) {
      // Headlines arriving meanwhile show the list again; the text, once stored, opens then.
      if (!news->TextVisible()) {
        news->NewsList->setCurrentItem(news->NewsList->findItems(QString::fromUtf8("午间收评"), Qt::MatchContains).value(0));
        news->OpenSelectedNews();
      }
      return false;
    }
    text = news->RichEdit1->Text();
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_GE(rows.size(), 4u);
  EXPECT_NE(rows.front().find("午间收评"), std::string::npos) << "the newest headline leads";
  EXPECT_EQ(rows.back(), "◇ 查看更多新闻...");
  EXPECT_NE(std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.find(" --- ") != std::string::npos; }),
            rows.end())
      << "the demo's news span several days";
  EXPECT_EQ(text, "午间收盘，主力合约涨跌互现。");
}

TEST_F(EndToEndNews, NotesAndSystemMessagesComeFromTheServer) {
  bool asked = false;
  std::vector<std::string> notes;
  std::string message;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    if (!asked) {
      page.panes.GetAt(0)->Activate();
      frame.Menus()->Item("N44")->Click();
      asked = true;
      return false;
    }
    TZQNote* view = FindView<TZQNote>(page);
    if (!view || view->NoteList->count() < 2) return false;
    auto* dialogs = dynamic_cast<QuoteInfoDialogs*>(frame.InfoDialogs());
    if (!dialogs) return true;
    // The system message file arrives after the login; ask again until it has.
    frame.Menus()->Item("N52")->Click();
    if (!dialogs->MessageWindow() || dialogs->MessageWindow()->XPRichEdit1->Text().empty()) return false;
    message = dialogs->MessageWindow()->XPRichEdit1->Text();
    for (int i = 0; i < view->NoteList->count(); ++i) notes.push_back(view->NoteList->item(i)->text().toStdString());
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_EQ(notes.size(), 2u) << "list 0 only";
  EXPECT_NE(notes[0].find("上证信息：新品种上市"), std::string::npos) << "newest first";
  EXPECT_NE(notes[1].find("上证信息：交易时间调整"), std::string::npos);
  EXPECT_EQ(message, "欢迎使用模拟行情服务器。");
}

}  // namespace
}  // namespace zenterm
