// The news view (view kind 8195): the headlines of the local news index by type and branch,
// newest first with a separator row per day, a search over the titles with the last five
// searches, and one item's text. Missing texts and older headlines are asked of the
// information server; the frame refreshes the list and the text when they arrive.
// GUI thread only.
#pragma once

#include <QMenu>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/news_index.h"
#include "analysis/quotes/news_types.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/view_factory.h"

class QAction;
class QComboBox;
class QListWidget;
class QPushButton;

namespace zenterm {

struct TimeZoneTable;

class TPanel;
class TZKPageTab;

// Objects of the rows that are no news item.
inline constexpr std::int64_t kNewsRowMore = -2;       // more news, or the index busy
inline constexpr std::int64_t kNewsRowDay = -3;        // day separator

struct NewsRow {
  std::string text;     // UTF-8
  std::int64_t object;  // the item id, or one of the values above
};

// What the list shows: the type (0 all), a branch's keywords or a search keyword (GBK), and
// the right check that applies while the information client exists (empty: every category).
struct NewsListQuery {
  std::uint32_t type = 0;
  const cls_msg_search::Branch* branch = nullptr;
  std::string keywordGbk;   // a search when not empty
  std::function<bool(std::uint32_t)> hasRight;
};

// The rows for the index: the busy row alone while it is being completed; otherwise its newest
// 5000 entries of the type, newest first, a separator before each new day, and the more-news row
// unless it is a search.
std::vector<NewsRow> BuildNewsRows(const TimeZoneTable& zones, const TNewsIndex& index, const NewsListQuery& query);
// "  m/dd hh:mm title", with "★" for the first two blanks once read.
std::string NewsItemText(const TimeZoneTable& zones, const NewsEntry& entry);

// The last five searches, newest first: the keyword moves (or comes) to the front.
using NewsSearchHistory = std::array<std::string, 5>;
void PushSearch(NewsSearchHistory& history, const std::string& keyword);
NewsSearchHistory LoadSearchHistoryFile(const std::string& settingFile);
void SaveSearchHistoryFile(const std::string& settingFile, const NewsSearchHistory& history);

// What the news views of the program share: the type of the last tab change (searched by the
// keyword search), the branch chosen last, the last left press in a text and the news types
// with the user's right. The program's
// InfoViewRegistration holds it; a test holds its own.
struct NewsViewsState {
  std::uint32_t searchType = 0;
  std::optional<cls_msg_search::Branch> selectedBranch;
  std::uint32_t lastTextPress = 0;
  NewsTypes types;
};

class TMsgForm : public TChildView, public NewsFrameOps, public NewsViewOps {
 public:
  TMsgForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
           SplitNode* node, NewsViewsState& shared);
  ~TMsgForm() override;

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void PrintView() override;
  void InitView() override;
  void ApplyColors() override;
  void UpdateHotkeyCaptions() override {}
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // NewsFrameOps.
  std::uint32_t CategoryFilter() const override { return currentType; }
  void InsertNewsLine(std::string_view lineUtf8, std::uint32_t newsId) override;
  void RefreshNewsList() override;
  bool TextVisible() const override;
  std::string ShownFile() const override { return currentFile; }
  void ShowNewsText() override;
  // NewsViewOps: back from the text to the list.
  void N8Click() override;

  void BuildTypeTabs();
  void SearchPageTabChange(int tab);
  void BranchPageTabTitleChange(int tab);
  void FillNewsList();
  void OpenSelectedNews();
  void SearchNews();
  void LoadSearchHistory();
  void SaveSearchHistory();
  // The ticker's item: its type's tab (or 所有类型) and the item opened.
  void OpenTickerItem(std::uint32_t type, std::uint32_t id);
  void NSelTypesClick();

  int TypeTabCount() const { return static_cast<int>(tabTypes.size()); }
  std::uint32_t TabType(int tab) const { return tabTypes[static_cast<std::size_t>(tab)]; }
  const NewsSearchHistory& SearchHistory() const { return searchHistory; }
  // The text box's left presses: two within 300 ms return to the list.
  void RichEdit1MouseDown(std::uint32_t tick);

  TPanel* Panel1 = nullptr;   // the header
  TPanel* Panel2 = nullptr;   // the search strip: ComboBox1 and 查找
  TZKPageTab* SearchPageTab = nullptr;
  TZKPageTab* BranchPageTab = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* XPButton1 = nullptr;
  QListWidget* NewsList = nullptr;
  InfoTextBox* RichEdit1 = nullptr;

 protected:
  void FormResize() override;
  void FormClose(CloseAction& action) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  NewsViewsState& shared_;
  NewsListQuery Query() const;
  void ShowRows(const std::vector<NewsRow>& rows);
  void ShowList();
  void SetFonts();
  void PostBack();

  std::uint32_t currentType = 0;
  std::string currentFile;
  std::string currentPath;
  std::vector<std::uint32_t> tabTypes;
  NewsSearchHistory searchHistory;
  std::vector<cls_msg_search::Branch> branchOf;   // branch tab t >= 1 at t - 1 (copies: the type list is reloaded)
  ReaderActions listActions;   // the list's back (the page's 后退), activation and print
  std::unique_ptr<QMenu> PopupMenu1, PopupMenu2, PopupMenu3;
};

// The factory of view kind 8195: its views share shared (borrowed; it outlives them).
ViewFactory MsgFormFactory(NewsViewsState& shared);

}  // namespace zenterm
