// zenterm on the demo market, offscreen: 即时新闻 (command 44) opens the news view, which lists
// the demo server's headlines by day and opens one, asking the information server for its text;
// 上证信息 lists the demo's notes of list 0 and 系统消息 shows the server's system message; a news
// flash scrolls in the status bar's ticker, and a double click on it opens the item in the news view.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/quotes/info_dialogs.h"
#include "analysis/quotes/message_dialog.h"
#include "analysis/quotes/news.h"
#include "analysis/quotes/notes.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_item.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/std_lists.h"
#include "analysis/controls/zk_page_tab.h"
#include "analysis/shell/status_bar.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/core/news_index.h"
#include "analysis/core/user_settings.h"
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
    if (!view || view->NoteList->Count() < 2) return false;
    auto* dialogs = dynamic_cast<QuoteInfoDialogs*>(frame.InfoDialogs());
    if (!dialogs) return true;
    // The system message file arrives after the login; ask again until it has.
    frame.Menus()->Item("N52")->Click();
    if (!dialogs->MessageWindow() || dialogs->MessageWindow()->XPRichEdit1->Text().empty()) return false;
    message = dialogs->MessageWindow()->XPRichEdit1->Text();
    for (int i = 0; i < view->NoteList->Count(); ++i) notes.push_back(view->NoteList->Item(i));
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_EQ(notes.size(), 2u) << "list 0 only";
  EXPECT_NE(notes[0].find("上证信息：新品种上市"), std::string::npos) << "newest first";
  EXPECT_NE(notes[1].find("上证信息：交易时间调整"), std::string::npos);
  EXPECT_EQ(message, "欢迎使用模拟行情服务器。");
}

TEST_F(EndToEndNews, ADoubleClickOnTheTickersHeadlineOpensItInTheNewsView) {
  sim::NewsItem flash;
  flash.category = 1;
  flash.time = kWednesday10;
  flash.title = "沪铜午后快速拉升";
  flash.text = "沪铜主力合约午后快速拉升，成交放大。";
  server_->Model().Write([&](sim::ModelData& d) {
    flash.id = d.news.empty() ? 1 : d.news.back().id + 1;
    d.news.push_back(flash);
    return 0;
  });
  enum class Step { Connected, Scrolling, Opening } step = Step::Connected;
  std::string selected, text;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    auto* bar = dynamic_cast<TStatusBar*>(frame.Env().statusBar);
    if (!bar) return true;
    TOwnerDrawPanel* ticker = bar->Panel1();
    if (step == Step::Connected) {
      // The news index is in; the flash comes over the real-time link.
      if (frame.Context().App().News().refreshing || frame.Context().App().News().count == 0) return false;
      server_->Realtime().PushNewsFlash(flash);
      step = Step::Scrolling;
      return false;
    }
    if (step == Step::Scrolling) {
      if (frame.newsTicker.empty() || frame.newsTicker.front().headline != flash.title) return false;
      // Its left part has come in from the right edge.
      const int left = ticker->Width() - bar->tickerPosition;
      if (left > ticker->Width() - 8 || left < 0) return false;
      const plat::LPARAM at = plat::MAKELPARAM(left + 4, ticker->Height() / 2);
      plat::SendMessage(ticker->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
      plat::SendMessage(ticker->Handle(), plat::WM_LBUTTONUP, 0, at);
      plat::SendMessage(ticker->Handle(), plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, at);
      plat::SendMessage(ticker->Handle(), plat::WM_LBUTTONUP, 0, at);
      step = Step::Opening;
      return false;
    }
    TMsgForm* news = FindView<TMsgForm>(page);
    if (!news || !news->initialised || !news->TextVisible() || news->RichEdit1->Text().empty()) return false;
    if (QListWidgetItem* item = news->NewsList->currentItem()) selected = item->text().toStdString();
    text = news->RichEdit1->Text();
    return true;
  });
  ASSERT_EQ(failure, "") << "at step " << static_cast<int>(step);
  EXPECT_NE(selected.find(flash.title), std::string::npos) << selected;
  EXPECT_EQ(text, flash.text);
}

// The search strip beside the branch tabs is painted in the header's theme colour around the
// search box and its 查找 button, as the tabs are, not in the window system's face colour.
TEST_F(EndToEndNews, TheSearchStripTakesTheHeadersThemeColour) {
  const plat::COLORREF c = Context().Settings().colors[26];
  const QRgb header = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
  struct Spot {
    QPoint at;
    const char* where;
    QRgb seen;
  };
  std::vector<Spot> spots;
  bool asked = false, shown = false;
  int looks = 0;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    if (!asked) {
      page.panes.GetAt(0)->Activate();
      frame.ExecCommand(44);
      asked = true;
      return false;
    }
    TMsgForm* news = FindView<TMsgForm>(page);
    if (!news || !news->initialised) return false;
    // The start page's pane is narrow; the strip shows at a reader's width.
    if (news->width() < 600) {
      news->resize(640, 300);
      return false;
    }
    const QRect combo(news->ComboBox1->mapTo(news, QPoint(0, 0)), news->ComboBox1->size());
    const QRect button(news->XPButton1->mapTo(news, QPoint(0, 0)), news->XPButton1->size());
    const QImage image = news->grab().toImage();
    shown = news->SearchPageTab->isVisible() && news->BranchPageTab->isVisible() && news->ComboBox1->isVisible() &&
            news->XPButton1->isVisible();
    spots = {{{combo.left() - 2, combo.center().y()}, "left of the search box", 0},
             {{(combo.right() + button.left()) / 2, combo.center().y()}, "between the box and 查找", 0},
             {{button.right() + 1, button.center().y()}, "right of 查找", 0},
             {{combo.center().x(), std::max(combo.bottom(), button.bottom()) + 1}, "under the search box", 0}};
    bool all = true;
    for (Spot& s : spots) {
      s.seen = image.rect().contains(s.at) ? image.pixel(s.at) & 0xFFFFFF : 0xFFFFFFFF;
      all = all && s.seen == (header & 0xFFFFFF);
    }
    // Looked at over a few turns: the strip is repainted at its new size after the resize.
    return all || ++looks >= 50;
  });
  ASSERT_EQ(failure, "");
  EXPECT_TRUE(shown) << "the tabs, the search box and 查找 are on screen";
  ASSERT_EQ(spots.size(), 4u);
  for (const Spot& s : spots) EXPECT_EQ(s.seen, header & 0xFFFFFF) << s.where;
}

}  // namespace
}  // namespace zenterm
