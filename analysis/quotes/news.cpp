/*
 * Lists the entries of the news index by type, branch or keyword and shows the text of a chosen
 * entry in the same area. Choosing a type tab rebuilds the branch tabs and ends in the branch
 * handler, which fills the list through BuildNewsRows. Each row carries a news id or a marker as
 * its user data, and OpenSelectedNews decides by that value what a double click does. The state
 * passed in by reference holds the type table, the chosen branch, the search type and the last
 * press in the text, so views built on the same state share them.
 */
#include "analysis/quotes/news.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/controls/panel.h"
#include "analysis/controls/zk_page_tab.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/text_view.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_main.h"
#include "platform/checked_number.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kBusyRow[] = "◇ 正在补全新闻，请稍候...";
constexpr char kMoreRow[] = "◇ 查看更多新闻...";
constexpr char kRead[] = "★";

// Colour numbers count from 1 while the array counts from 0, so n must be at least 1.
plat::COLORREF ThemeColor(const ShellContext& shell, int n) { return shell.App().Settings().colors[n - 1]; }

QColor QtColor(plat::COLORREF c) {
  c = plat::ColorToRGB(c);
  return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

// One matching keyword is enough. The first empty keyword ends the list, so a branch whose first
// keyword is empty matches no title.
bool TitleHasAnyKeyword(const std::string& title, const cls_msg_search::Branch& branch) {
  for (const auto& keyword : branch.keywords) {
    const std::string k = plat::FieldToString(keyword, sizeof keyword);
    if (k.empty()) break;
    if (title.find(k) != std::string::npos) return true;
  }
  return false;
}

std::string SettingFile(const UtilSettings& settings) { return UserFile(settings, "SETTING.INI"); }

// The news categories the quote account may read.
std::function<bool(int)> InfoRights(const ShellContext& shell) {
  // The returned function keeps a reference to the account and must not be used after the account
  // is gone.
  const QuoteAccount& account = shell.App().Account();
  return [&account](int n) { return account.HasInfoRight(static_cast<std::uint32_t>(n)); };
}

}  // namespace

std::string NewsItemText(const TimeZoneTable& zones, const NewsEntry& entry) {
  std::string text = StampLinePrefix(zones, entry.time) + plat::FieldToUtf8(entry.headline, sizeof entry.headline);
  // The star replaces the first two bytes of the stamp prefix instead of being put before it.
  // OpenSelectedNews makes the same change on a row already in the list.
  if (entry.IsRead()) text.replace(0, 2, kRead);
  return text;
}

// Builds the rows from the last entry GetLatest returns to the first, applying the rights, then
// the keyword or the branch. While the index is refreshing, the busy row is the only one, and
// OpenSelectedNews ignores clicks for that time.
std::vector<NewsRow> BuildNewsRows(const TimeZoneTable& zones, const TNewsIndex& index, const NewsListQuery& query) {
  std::vector<NewsRow> rows;
  if (index.refreshing) {
    rows.push_back({kBusyRow, kNewsRowMore});
    return rows;
  }
  std::vector<NewsEntry> entries(kMaxNewsFileEntries);
  const std::uint32_t n = index.GetLatest(query.type, entries.data(), kMaxNewsFileEntries);
  const std::string keyword = plat::GbkTruncate(query.keywordGbk, 127);
  int lastMonth = -1, lastDay = -1;
  // The test comes before the decrement, so the unsigned index can't wrap: n = 3 visits 2, 1, 0
  // and n = 0 visits nothing.
  for (std::uint32_t i = n; i-- > 0;) {
    const NewsEntry& e = entries[i];
    // An empty hasRight means no rights filter at all, not that everything is refused.
    if (query.hasRight && !query.hasRight(e.Type())) continue;
    const std::string title = plat::FieldToString(e.headline, sizeof e.headline);
    // A keyword takes precedence: when one is given, the branch in the query is not looked at.
    if (!keyword.empty()) {
      if (title.find(keyword) == std::string::npos) continue;
    } else if (query.branch && !TitleHasAnyKeyword(title, *query.branch)) {
      continue;
    }
    // The day as the row shows it ("  m/dd").
    const std::string prefix = StampLinePrefix(zones, e.time);
    // Month and day are read back from the formatted prefix, not from the raw time, so the
    // separators follow the same time zone as the rows. A prefix with "3/07" gives month 3 and day
    // 7.
    const int month = plat::LeadingInteger<int>(prefix);
    const int day = plat::LeadingInteger<int>(std::string_view(prefix).substr(prefix.find('/') + 1));
    // Rows of 3/8, 3/8 and 3/7 become two rows, the line "--- 3/7 ---" and one row. The first row
    // gets no separator above it.
    if (!rows.empty() && (month != lastMonth || day != lastDay)) {
      char separator[48];
      std::snprintf(separator, sizeof separator, "               --- %d/%d ---", month, day);
      rows.push_back({separator, kNewsRowDay});
    }
    // Entries filtered out above never get here, so a day with no visible entry produces no
    // separator.
    lastMonth = month;
    lastDay = day;
    rows.push_back({NewsItemText(zones, e), static_cast<std::int64_t>(e.id)});
  }
  // A keyword search ends without the row for more news; the other lists get it even when no entry
  // passed the filters.
  if (keyword.empty()) rows.push_back({kMoreRow, kNewsRowMore});
  return rows;
}

// Moves the keyword to the front and keeps the others in order. With A B C D E, searching C gives
// C A B D E, and searching F gives F A B C D, dropping the last. The keyword must not be a
// reference into the history, because the shift overwrites slots before it is stored.
void PushSearch(NewsSearchHistory& history, const std::string& keyword) {
  auto at = std::find(history.begin(), history.end(), keyword);
  if (at == history.end()) at = history.end() - 1;
  std::move_backward(history.begin(), at, at + 1);
  history[0] = keyword;
}

NewsSearchHistory LoadSearchHistoryFile(const std::string& settingFile) {
  NewsSearchHistory history;
  for (int i = 0; i < 5; ++i) {
    const std::string value = plat::IniGetString(settingFile, "MRU", "NewsSearch" + std::to_string(i + 1), "");
    // The detour through GBK makes the limit 63 GBK bytes rather than UTF-8 bytes. The keys count
    // from NewsSearch1 while the slots count from 0.
    history[static_cast<std::size_t>(i)] = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(value), 63));
  }
  return history;
}

void SaveSearchHistoryFile(const std::string& settingFile, const NewsSearchHistory& history) {
  for (int i = 0; i < 5; ++i) {
    plat::IniWriteString(settingFile, "MRU", "NewsSearch" + std::to_string(i + 1), history[static_cast<std::size_t>(i)]);
  }
}

TMsgForm::TMsgForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                   SplitNode* node, NewsViewsState& shared)
    : TChildView(page, attr, data, history, node), shared_(shared) {
  RemovePopupMenu();
  AdoptAttributes(attr, kViewNews);
  // The header: the type tabs over the branch tabs and the search strip, all in the header colour.
  Panel1 = new TPanel(this);
  Panel1->SetBevelOuter(bvNone);
  Panel2 = new TPanel(Panel1);
  Panel2->SetBevelOuter(bvNone);
  SearchPageTab = new TZKPageTab(Panel1);
  SearchPageTab->OnTitleChange = [this](TObject*, int tab) { SearchPageTabChange(tab); };
  BranchPageTab = new TZKPageTab(Panel1);
  BranchPageTab->SetSlope(0);
  BranchPageTab->OnTitleChange = [this](TObject*, int tab) { BranchPageTabTitleChange(tab); };
  ComboBox1 = new QComboBox(Panel2);
  ComboBox1->setEditable(true);
  ComboBox1->setMaxVisibleItems(5);
  XPButton1 = new QPushButton(QString::fromUtf8("查找"), Panel2);
  QObject::connect(XPButton1, &QPushButton::clicked, this, [this] { SearchNews(); });
  QObject::connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { SearchNews(); });
  for (QWidget* w : std::initializer_list<QWidget*>{Panel1, Panel2, SearchPageTab, BranchPageTab, ComboBox1, XPButton1}) w->show();

  NewsList = new QListWidget(this);
  NewsList->installEventFilter(this);
  QObject::connect(NewsList, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedNews(); });
  RichEdit1 = new InfoTextBox(this, [this] { return Handle(); });
  // Keeps the view's flag and the one in its data record equal. The explicit this-> is needed
  // because the constructor's parameter of the same name hides the member, which may be null.
  auto toggleLink = [this] {
    linked = linked ? 0 : 1;
    if (this->data) this->data->linked = linked;
  };
  ReaderActions actions{[this] { N8Click(); }, [this] { Activate(); }, [this] { PrintView(); }, toggleLink,
                        [this] { return linked != 0; }, true};
  PopupMenu2 = AttachReader(RichEdit1, actions, &shared_.lastTextPress);
  // Filled in only after the reader was attached, so that the list's menu and event filter get the
  // action that sends the whole pane back.
  actions.back = [this] { PostBack(); };
  listActions = actions;
  PopupMenu1 = AttachListMenu(NewsList, actions, "后退        ESC");
  PopupMenu3 = std::make_unique<QMenu>();
  QObject::connect(PopupMenu3->addAction(QString::fromUtf8("新闻类型(&T)")), &QAction::triggered, [this] { NSelTypesClick(); });
  SearchPageTab->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(SearchPageTab, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu3->popup(SearchPageTab->mapToGlobal(at)); });

  // The type table must be loaded before InitView selects the first tab, since the branch tabs are
  // looked up in it.
  LoadNewsTypes(shared_.types, NewsTypeFile(), InfoRights(Shell()));
  BuildTypeTabs();
  ApplyColors();
  LoadSearchHistory();
}

TMsgForm::~TMsgForm() = default;

void TMsgForm::InitView() {
  NewsList->setFocus();
  SearchPageTabChange(0);
}

// Tabs and tabTypes are filled in step, and entry 0 is type 0 for all types. If the filter holds 3
// and 7 and both have names, tabTypes is 0, 3, 7 and tab 2 means type 7.
void TMsgForm::BuildTypeTabs() {
  SearchPageTab->ClearTitle();
  tabTypes.assign(1, 0);
  SearchPageTab->AddTitle("所有类型");
  const std::string file = NewsTypeFile();
  const NewsTypeFilter filter = ReadNewsFilter(file);
  for (int n = 1; n <= 128; ++n) {
    if (!FilterHas(filter, n)) continue;
    std::string name = plat::IniGetString(file, "NEWSTYPE", "ID" + std::to_string(n), "");
    name = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(name), 255));
    // A type without a name is skipped before either list grows, which keeps tab numbers and
    // tabTypes aligned.
    if (name.empty()) continue;
    SearchPageTab->AddTitle(name.c_str());
    tabTypes.push_back(static_cast<std::uint32_t>(n));
  }
}

void TMsgForm::SearchPageTabChange(int tab) {
  // A tab number out of range falls back to the tab for all types.
  if (tab < 0 || tab >= TypeTabCount()) tab = 0;
  Activate();
  ShowList();
  NewsList->clear();
  NewsList->setFocus();
  currentType = TabType(tab);
  shared_.searchType = currentType;
  // The branch chosen under the previous type must not filter the new one.
  shared_.selectedBranch.reset();
  BranchPageTab->ClearTitle();
  branchOf.clear();
  BranchPageTab->AddTitle(" 全部 ");
  if (const cls_msg_search* type = shared_.types.Find(static_cast<int>(currentType))) {
    for (const cls_msg_search::Branch& branch : type->branches) {
      const std::string label = plat::FieldToUtf8(branch.label, sizeof branch.label);
      // The first empty label ends the branch list.
      if (label.empty()) break;
      BranchPageTab->AddTitle(label.c_str());
      branchOf.push_back(branch);
    }
  }
  BranchPageTab->SetActiveTabItem(0);
  // Calling the handler for tab 0 is what fills the list, so every type change ends with the
  // unfiltered rows of that type.
  BranchPageTabTitleChange(0);
}

// Tab 0 stands for all branches, so tab n maps to branchOf[n - 1]; any number outside the list
// also clears the choice.
void TMsgForm::BranchPageTabTitleChange(int tab) {
  if (tab >= 1 && tab <= static_cast<int>(branchOf.size())) {
    shared_.selectedBranch = branchOf[static_cast<std::size_t>(tab - 1)];
  } else {
    shared_.selectedBranch.reset();
  }
  FillNewsList();
}

NewsListQuery TMsgForm::Query() const {
  NewsListQuery query;
  query.type = currentType;
  // The rights are the server's word; without a client every entry shows.
  const QuoteAccount& account = Shell().App().Account();
  if (Shell().App().InfoClient()) query.hasRight = [&account](std::uint32_t category) { return account.HasInfoRight(category); };
  return query;
}

void TMsgForm::ShowRows(const std::vector<NewsRow>& rows) {
  NewsList->clear();
  for (const NewsRow& row : rows) {
    // Constructing the item with the list as parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(QString::fromStdString(row.text), NewsList);
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.object));
  }
}

void TMsgForm::ShowList() {
  RichEdit1->hide();
  NewsList->show();
}

void TMsgForm::FillNewsList() {
  Activate();
  ShowList();
  NewsListQuery query = Query();
  // The query only points at the shared branch, which is enough because the rows are built before
  // this method returns.
  if (shared_.selectedBranch) query.branch = &*shared_.selectedBranch;
  ShowRows(BuildNewsRows(Shell().App().Settings().timeZones, Shell().App().News(), query));
  NewsList->setFocus();
}

// Keeps the row number, not the news item: after new rows arrive the same position may hold
// another entry. If row 5 was selected and only 3 rows remain, the top row is selected.
void TMsgForm::RefreshNewsList() {
  const int selected = NewsList->currentRow();
  FillNewsList();
  const int row = selected >= 0 && selected < NewsList->count() ? selected : 0;
  if (NewsList->count() > 0) NewsList->setCurrentRow(row);
}

// Puts a ready-made line on top without rebuilding the list, so neither the filters nor the day
// separators are applied to it.
void TMsgForm::InsertNewsLine(std::string_view lineUtf8, std::uint32_t newsId) {
  auto* item = new QListWidgetItem(QString::fromUtf8(lineUtf8.data(), static_cast<int>(lineUtf8.size())));
  item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(newsId));
  NewsList->insertItem(0, item);
}

// Tests the box's own hidden state, so the answer doesn't depend on whether the view itself is on
// the screen.
bool TMsgForm::TextVisible() const { return !RichEdit1->isHidden(); }

// Day separators do nothing, the row for more news sends a request, and any other row is opened by
// its id.
void TMsgForm::OpenSelectedNews() {
  TNewsIndex& index = Shell().App().News();
  QListWidgetItem* item = NewsList->currentItem();
  if (index.refreshing || !item) return;
  const qlonglong object = item->data(Qt::UserRole).toLongLong();
  if (object == kNewsRowDay) return;
  IInfoFileRequests* client = Shell().App().InfoFiles();
  if (object == kNewsRowMore) {
    // More news is requested only while the index has room below the entry limit and a client
    // exists.
    if (index.count < kMaxNewsFileEntries && client) client->RequestNews(true, static_cast<int>(currentType));
    return;
  }
  const QString text = item->text();
  // The star is one QString character and takes the place of the first two; a row that already has
  // it is left alone, so no further text is cut off.
  if (!text.startsWith(QString::fromUtf8(kRead))) item->setText(QString::fromUtf8(kRead) + text.mid(2));
  const auto id = static_cast<std::uint32_t>(object);
  NewsEntry entry{};
  // MarkRead also fills the entry, whose flags the request below needs. If the id is unknown, a
  // notice takes the place of the text.
  if (!index.MarkRead(id, entry)) {
    RichEdit1->SetText("无此项资料");
    NewsList->hide();
    RichEdit1->show();
    RichEdit1->setFocus();
    return;
  }
  // The text is requested only when it isn't on disk yet. ShowNewsText follows directly and shows
  // whatever the file holds at that moment.
  if (!plat::FileExists(plat::MapPath(TNewsIndex::TextPath(id))) && client) client->RequestNewsItem(entry.flags, id);
  char file[32];
  // Id 1234 gives "00001234.txt"; the largest 32-bit id has ten digits and still fits the buffer.
  std::snprintf(file, sizeof file, "%08u.txt", id);
  currentFile = file;
  ShowNewsText();
}

void TMsgForm::ShowNewsText() {
  // Cleared first, so a file that can't be read leaves an empty box instead of the previous news.
  RichEdit1->ClearText();
  currentPath = DataRoot() + "data\\info\\" + currentFile;
  NewsList->hide();
  RichEdit1->show();
  if (std::optional<std::string> bytes = plat::ReadFileBytes(plat::MapPath(currentPath))) {
    RichEdit1->SetText(EntryTextUtf8(*bytes));
  }
  RichEdit1->setFocus();
}

void TMsgForm::N8Click() {
  ShowList();
  NewsList->setFocus();
}

void TMsgForm::RichEdit1MouseDown(std::uint32_t tick) {
  if (SecondPressWithin300(shared_.lastTextPress, tick)) N8Click();
}

void TMsgForm::PostBack() {
  // Posted rather than sent, so the menu or key handler that asked for it returns before the page
  // acts on this view.
  if (ownerPage) plat::PostMessage(ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(this));
}

void TMsgForm::SearchNews() {
  Activate();
  ShowList();
  const std::string keyword = ComboBox1->currentText().toStdString();
  // An empty keyword brings the list back but leaves its rows and the history untouched.
  if (keyword.empty()) return;
  PushSearch(searchHistory, keyword);
  SaveSearchHistory();
  // The box is refilled from the history, so the keyword just searched becomes its first entry.
  // Clearing it is harmless to the search because the keyword was copied out above.
  ComboBox1->clear();
  for (const std::string& text : searchHistory) {
    if (!text.empty()) ComboBox1->addItem(QString::fromStdString(text));
  }
  ComboBox1->setCurrentIndex(0);
  shared_.selectedBranch.reset();
  NewsListQuery query = Query();
  // Replaces the view's own type with the shared one, which is the type last chosen in any view
  // using this state.
  query.type = shared_.searchType;
  query.keywordGbk = plat::Utf8ToGbk(keyword);
  ShowRows(BuildNewsRows(Shell().App().Settings().timeZones, Shell().App().News(), query));
  NewsList->setFocus();
}

void TMsgForm::LoadSearchHistory() {
  searchHistory = LoadSearchHistoryFile(SettingFile(Shell().App().Settings()));
  ComboBox1->clear();
  for (const std::string& text : searchHistory) {
    if (!text.empty()) ComboBox1->addItem(QString::fromStdString(text));
  }
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
}

void TMsgForm::SaveSearchHistory() { SaveSearchHistoryFile(SettingFile(Shell().App().Settings()), searchHistory); }

// Selects the tab of the type, or the one for all types when it has no tab, then looks for the row
// with the id. If no row has it, the filled list stays and nothing is opened.
void TMsgForm::OpenTickerItem(std::uint32_t type, std::uint32_t id) {
  if (Shell().App().News().refreshing) return;
  const auto at = std::find(tabTypes.begin(), tabTypes.end(), type);
  const int tab = at == tabTypes.end() ? 0 : static_cast<int>(at - tabTypes.begin());
  SearchPageTabChange(tab);
  SearchPageTab->SetActiveTabItem(tab);
  for (int row = 0; row < NewsList->count(); ++row) {
    if (NewsList->item(row)->data(Qt::UserRole).toLongLong() == static_cast<qlonglong>(id)) {
      NewsList->setCurrentRow(row);
      OpenSelectedNews();
      return;
    }
  }
}

void TMsgForm::NSelTypesClick() {
  TSelNewsTypes chooser(this, NewsTypeFile());
  // The tabs and the type table are read again only after the choice was confirmed and stored,
  // since both come from the file.
  if (plat::ShowModalForm(chooser) == plat::mrOk && chooser.SaveChoice()) {
    BuildTypeTabs();
    LoadNewsTypes(shared_.types, NewsTypeFile(), InfoRights(Shell()));
  }
}

plat::LRESULT TMsgForm::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  // The message carries the news type in wParam and the news id in lParam.
  if (msg == WM_NEWS_OPEN) {
    OpenTickerItem(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
    return 0;
  }
  return TChildView::WndProc(hwnd, msg, wParam, lParam);
}

bool TMsgForm::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the event from the list; events not handled here go on to the base view.
  if (watched == NewsList && ListEvent(event, [this] { OpenSelectedNews(); }, listActions)) return true;
  return TChildView::eventFilter(watched, event);
}

// The timer command pages the text only while it is showing. Font steps stay within 0 to 10: at 10
// a step up is ignored and the fonts are not set again.
int TMsgForm::ViewCommand(int code, STKPTR, int p1, std::intptr_t) {
  if (code == kCmdTimer && p1 == 0 && TextVisible()) {
    PageDownLater(RichEdit1);
  } else if (code == kCmdFontStep && ((p1 > 0 && fontStep < 10) || (p1 < 0 && fontStep > 0))) {
    fontStep += p1 > 0 ? 1 : -1;
    SetFonts();
  }
  return 0;
}

void TMsgForm::SetFonts() { SetReaderFont(Shell().App().Settings(), RichEdit1, NewsList, fontStep, 0, 1.8); }

void TMsgForm::ApplyColors() {
  QPalette text = RichEdit1->palette();
  text.setColor(QPalette::Base, QtColor(ThemeColor(Shell(), colour::kTextViewBackground)));
  text.setColor(QPalette::Text, QtColor(ThemeColor(Shell(), colour::kTextViewText)));
  RichEdit1->setPalette(text);
  QPalette list = NewsList->palette();
  list.setColor(QPalette::Base, QtColor(ThemeColor(Shell(), colour::kTextViewBackground)));
  list.setColor(QPalette::Text, QtColor(ThemeColor(Shell(), colour::kTextViewListText)));
  NewsList->setPalette(list);
  SetFonts();
  Panel1->SetColor(ThemeColor(Shell(), colour::kTextViewBackground));
  Panel2->SetColor(ThemeColor(Shell(), colour::kTextViewBackground));
  SearchPageTab->SetColor(ThemeColor(Shell(), colour::kTextViewBackground));
  // The active type tab swaps the text and button colours of the others, while the active branch
  // tab differs only in its font colour.
  SearchPageTab->SetActiveButtonColor(ThemeColor(Shell(), colour::kTabText));
  SearchPageTab->SetActiveFontColor(ThemeColor(Shell(), colour::kTabButton));
  SearchPageTab->SetArrowColor(ThemeColor(Shell(), colour::kTabText));
  SearchPageTab->SetButtonColor(ThemeColor(Shell(), colour::kTabButton));
  SearchPageTab->SetFontColor(ThemeColor(Shell(), colour::kTabText));
  BranchPageTab->SetColor(ThemeColor(Shell(), colour::kTextViewBackground));
  BranchPageTab->SetActiveButtonColor(ThemeColor(Shell(), colour::kTextViewBackground));
  BranchPageTab->SetActiveFontColor(ThemeColor(Shell(), colour::kSectionTab));
  BranchPageTab->SetArrowColor(ThemeColor(Shell(), colour::kCurrentSectionTab));
  BranchPageTab->SetBorderColor(ThemeColor(Shell(), colour::kTextViewBackground));
  BranchPageTab->SetButtonColor(ThemeColor(Shell(), colour::kTextViewBackground));
  BranchPageTab->SetFontColor(ThemeColor(Shell(), colour::kCurrentSectionTab));
  TChildView::ApplyColors();
  // The command box may be absent, and it keeps its own background, which has to follow the theme.
  if (cmdBox) {
    cmdBox->background = ThemeColor(Shell(), colour::kTextViewBackground);
    cmdBox->Refresh();
  }
}

// At width 800 the combo box is 220 wide and the strip starts at 520. Inside Panel2, which is 280
// wide, the combo box then sits at 524 - 520 = 4 and the button at 746 - 520 = 226. The strip's
// left edge is subtracted because both are children of Panel2. In narrow windows the edges are
// clamped to 0.
void TMsgForm::FormResize() {
  const int width = this->width(), height = this->height();
  Panel1->SetBounds(0, 0, width, 49);
  SearchPageTab->SetBounds(0, 0, width, 24);
  const int comboWidth = std::min(220, width / 2);
  const int stripLeft = std::max(width - comboWidth - 60, 0);
  BranchPageTab->SetBounds(0, 25, stripLeft, 24);
  Panel2->SetBounds(stripLeft, 24, width - stripLeft, 25);
  ComboBox1->setGeometry(std::max(width - comboWidth - 56, 0) - stripLeft, 1, comboWidth, 23);
  XPButton1->setGeometry(std::max(width - 54, 0) - stripLeft, 1, 52, 23);
  const int h = std::max(height - 49, 0);
  // List and text share one rectangle, because only one of them is shown at a time.
  NewsList->setGeometry(0, 49, width, h);
  RichEdit1->setGeometry(0, 49, width, h);
}

void TMsgForm::PrintView() {
  plat::Printer& printer = plat::GlobalPrinter();
  if (!plat::PrintDialog(Handle(), printer)) return;
  if (TextVisible()) {
    PrintTextLines(printer, RichEdit1->Lines());
    return;
  }
  PrintTextLines(printer, RowsFromTop(NewsList), false);
}

void TMsgForm::FormClose(CloseAction& action) {
  TChildView::FormClose(action);
  // Set after the base call so that freeing the view wins over whatever the base chose.
  action = CloseAction::caFree;
}

ViewFactory MsgFormFactory(NewsViewsState& shared) {
  // The factory holds the shared state by reference, as does each view it creates, so the state
  // must outlive them all.
  return [&shared](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                   SplitNode* node) -> TMultiViewChild* { return new TMsgForm(page, attr, data, history, node, shared); };
}

}  // namespace zenterm
