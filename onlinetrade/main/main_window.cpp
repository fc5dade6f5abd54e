/*
 * Builds the trading window and runs it until it is closed. The constructor sets up the session
 * objects, then the widgets, the lists and the stored settings, and the page families last, since
 * they work on all of these. Answers from the trade socket and ticks of the main timer change one
 * shared model, and SyncFromModel copies that model to the widgets. Pages and lists are looked up
 * by id, and a list is redrawn when the stamp of its rows has changed. FormActivate registers with
 * the back end once, and FormClose signs off and saves once.
 */
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

#include "onlinetrade/main/main_hosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QStyle>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/pages/page_layout.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/answers_bank.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/widgets/centered_box.h"
#include "onlinetrade/widgets/list_export.h"
#include "onlinetrade/widgets/move_label.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/widgets/quiet_updates.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/end_session.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/date_picker.h"

namespace deltrex {

namespace {

// One tab: the page's id and its UTF-8 caption. AddPage appends, so the order in a table is the
// order of the tabs.
struct PageDef {
  FramePage Page;
  const char* Caption;
};
constexpr int kReturnsCellPadding = 12;   // the cell's margins around a return's text

// FormActivate brings index 0 to the front, so the first entry here, and in the ticket, settings
// and quote tables, is the page shown at the start.
constexpr PageDef kMainPages[] = {
    {FramePage::Tickets, "委托F3"},         {FramePage::OrderQuery, "查委托F4"}, {FramePage::FillQuery, "查成交F6"},
    {FramePage::FundsAndHoldings, "资金/持仓F7"},       {FramePage::HoldingsQuery, "查持仓"},        {FramePage::CashFlow, "查流水F8"},
    {FramePage::PreEntered, "预埋单F9"},    {FramePage::BankTransfer, "转帐F10"},        {FramePage::Passwords, "密码F12"},
    {FramePage::Settings, "系统"},            {FramePage::Statement, "帐单"},     {FramePage::Services, "特色服务"},
    {FramePage::Links, "个性化链接"},      {FramePage::OrderLog, "委托日志"},
};
constexpr PageDef kTicketPages[] = {
    {FramePage::NormalTicket, "普通委托"},     {FramePage::AgentTicket, "代理委托"},
    {FramePage::StopOrders, "止损止赢单"},     {FramePage::PriceTrigger, "行情触发单"},
    {FramePage::FillTrigger, "成交触发单"}, {FramePage::Arbitrage, "套利单"},
    {FramePage::BatchOrders, "批量委托"},
};
constexpr PageDef kConfigPages[] = {
    {FramePage::GeneralSettings, "一般设置"},         {FramePage::TicketSettings, "委托设置"},  {FramePage::ContractInfo, "合约信息"},
    {FramePage::AgentSettings, "代理委托"}, {FramePage::StopSettings, "止损止赢"}, {FramePage::QuoteSettings, "自选行情"},
    {FramePage::SoundSettings, "声音提醒"},   {FramePage::Upgrade, "在线升级"},  {FramePage::LoginInfo, "登录信息"},
    {FramePage::CombinationSettings, "组合行情设置"},
};
constexpr PageDef kGeneralPages[] = {
    {FramePage::QuickCodes, "快捷合约 "}, {FramePage::QuickFamilies, "快捷品种"}, {FramePage::CommonOptions, "常用设置"}, {FramePage::ExtraOptions, "附加设置"},
};
constexpr PageDef kQuotePages[] = {
    {FramePage::PickedQuotes, "自选行情"}, {FramePage::ShanghaiQuotes, "上海"}, {FramePage::DalianQuotes, "大连"},
    {FramePage::ZhengzhouQuotes, "郑州"},           {FramePage::FinancialQuotes, "中金"}, {FramePage::CombinationQuotes, "组合行情"},
};

// The rights are a text in which each digit stands for itself wherever it is found: "25" has '2'
// and '5' but not '3'.
bool HasDigit(const std::string& rights, char digit) { return rights.find(digit) != std::string::npos; }

// Fills a combo box's model, turning the UTF-8 captions of the source into the GBK the model
// keeps. An index of -1 means nothing is chosen and leaves the text empty; any other index must
// lie within the items, as it is used without a check.
void SetItems(SessionModel::Control& c, std::vector<const char*> items, int index) {
  c.Items.clear();
  for (const char* item : items) c.Items.push_back(plat::Utf8ToGbk(item));
  c.ItemIndex = index;
  c.Text = index >= 0 ? c.Items[index] : std::string();
}

// The status bar, left to right: the trade address, the ticker, the link, the hint (the rest of
// the bar), the show mode and the clock.
QWidget* BuildStatusBar(QWidget* parent, std::array<QLabel**, 6> panels) {
  auto* bar = new QWidget(parent);
  bar->setObjectName("PnlStatus");
  bar->setFixedHeight(21);
  auto* status = new QHBoxLayout(bar);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(1);
  // In the same order as the panels passed in by BuildWidgets: entry i fills pointer i. A width of
  // 0 marks the panel that stretches; the fixed ones take 76 + 81 + 60 + 60 + 130 = 407 pixels and
  // the hint gets the rest.
  static constexpr std::tuple<const char*, int, const char*> kPanels[] = {
      {"pnlTradeIp", 76, ""}, {"Panel41", 81, ""},      {"pnlSocketStatus", 60, "通讯正常"},
      {"pnlHint", 0, ""},     {"pnlShowMode", 60, "显示模式"}, {"pnlTime", 130, ""}};
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const auto& [name, width, text] = kPanels[i];
    // The new label is stored through the caller's pointer, which is how the window's own members
    // come to be set.
    QLabel* label = *panels[i] = new QLabel(QString::fromUtf8(text), bar);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (width > 0) label->setFixedWidth(width);
    status->addWidget(label, width > 0 ? 0 : 1);
  }
  return bar;
}

// The funds and holdings page: the funds summary over the holdings panel.
std::pair<QWidget*, QWidget*> BuildFundsAndHoldings(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* fund = new QWidget(page);
  fund->setObjectName("pnlFund");
  auto* hold = new QWidget(page);
  hold->setObjectName("pnlHold");
  // CreateLists finds this layout and puts both holdings lists into it; it would otherwise lay the
  // panel out itself without margins.
  new QVBoxLayout(hold);
  layout->addWidget(fund);
  layout->addWidget(hold, 1);
  return {fund, hold};
}

// A tab control filling the page, without margins.
QTabWidget* PageTabs(QWidget* page, int stretch = 0) {
  // The stretch matters only where something else shares the page, as the returns panel does under
  // the tickets.
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tabs = new QTabWidget(page);
  layout->addWidget(tabs, stretch);
  return tabs;
}

// The answers the window's own pages and tickets follow; the families register theirs.
void RegisterWindowAnswers(AnswerReception& reception, AnswerContext& context) {
  RegisterClientCheckAnswers(reception, context);
  RegisterCodeCheckAnswers(reception, context);
  RegisterOrderAnswers(reception, context);
  RegisterAccountAnswers(reception, context);
  RegisterBankAnswers(reception, context);
}

}  // namespace

const char* StatusColor(TextColor c) {
  switch (c) {
    case TextColor::Red: return "color: red";
    case TextColor::Green: return "color: green";
    case TextColor::Blue: return "color: blue";
    default: return "color: black";
  }
}

// A widget accepts no new layout while it still has one. Deleting the layout leaves the widgets it
// arranged as children of the page, so the builder can place them again.
void ClearPageLayout(QWidget* page) {
  if (page) delete page->layout();
}

QWidget* ScrolledPanel(QWidget* page, const char* name) {
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  // Made without a parent because setWidget hands it to the scroll area, which then owns it. The
  // panel is returned without a layout, for the caller to fill.
  auto* panel = new QWidget;
  panel->setObjectName(name);
  scroll->setWidget(panel);
  return panel;
}

// Members are initialised in the order the class declares them, not in the order written here. The
// session, the reception, the context and the receiver are given *hosts_, so hosts_ must be
// declared ahead of them. The families start out empty and are filled at the end of the body.
TfrmMain::TfrmMain(TROperator& op, TradeLink& link, MainWindowOptions options)
    : op_(op),
      link_(link),
      options_(std::move(options)),
      hosts_(std::make_unique<Hosts>(*this)),
      session_(op, model_, *hosts_, link),
      reception_(op, model_, *hosts_),
      context_{op, model_, *hosts_, timerState_, session_},
      receiver_(op, returns_, *hosts_),
      udp_(op, &WSocketRealBack, &WSocketPrice),
      systemPages_(std::make_unique<MainSystemPages>(*this)),
      billPages_(std::make_unique<MainBillPages>(*this)),
      f_(std::make_unique<Families>()) {
  // The navigation's hooks and the settings' option boxes exist before any page connects them.
  f_->navigation_ = f_->MakeNavigation(*this);
  // BuildWidgets asks this controller for the option boxes, so it must exist before that call.
  f_->settingsPages_ = f_->MakeSettingsPages(*this);
  // Working state: link breaks wait until the window is complete.
  session_.SetSystemTimerEnabled(false);
  timerState_.AgentInfoPending = true;
  mainTimer_ = std::make_unique<MainTimer>(op_, model_, *hosts_, session_, link_, timerState_, *hosts_, udp_, returns_);
  RegisterWindowAnswers(reception_, context_);
  hosts_->MakeSystemAndBillAnswers();
  // A status the model reports is shown at once instead of at the next tick. This can happen
  // before the families exist, which is why SyncFromModel tests each of them.
  model_.OnStatus = [this](const TRDisplay&) { SyncFromModel(); };

  BuildWidgets();
  // The agent pages wait for the agent information answer.
  model_.agentOrderPageVisible = false;   // normal ticket
  // Both agent pages are hidden through their own state in the model, the same state SyncFromModel
  // reads again later.
  SetPageVisible(FramePage::AgentTicket, model_.agent.page, false);
  SetPageVisible(FramePage::AgentSettings, model_.agent.settings.page, false);
  op_.AgentInfoNo = 0;

  programDir_ = options_.ProgramDir.empty() ? plat::ProgramDir() : options_.ProgramDir;
  // File and folder names are appended directly to programDir_, so it must end in a slash unless
  // it is empty.
  if (!programDir_.empty() && programDir_.back() != '/') programDir_ += '/';
  layoutStore_ = options_.LayoutStore.empty() ? LayoutStoreFile() : options_.LayoutStore;
  timerState_.ProgramDir = programDir_;
  // Must come before the loop below, which loads each list's layout from this same store.
  WriteForcedColumns(layoutStore_, {op_.BillParam2 == "1", op_.BillParam6 != "0"});
  CreateLists();
  // Needs the lists CreateLists has just made: a list that does not exist yet is skipped and would
  // stay unbound.
  BindBankPageModels();

  clientDir_ = PrepareClientFolder(programDir_, op_.ClientNo);
  clientIni_ = clientDir_ + "HalvixNormal.ini";
  // Saves killed half-way leave their temporary copies here and in the client folders.
  plat::RemoveStaleTempFiles(programDir_, 1);
  ClearStalePreEntrust(clientDir_, Today());
  for (auto& [id, list] : lists_) {
    LoadTreeListLayout(*list, ListObjectName(id), layoutStore_);
    // Done after the stored layout is loaded, so that a column without a heading ends up hidden
    // whatever the layout held.
    if (const ListRowLayout* layout = FindListRowLayout(id)) HideUnheadedColumns(*list, *layout);
  }
  if (op_.BillParam2 != "1") {
    // Only the heading of the fee column is blanked; the column stays, so the positions of the
    // others do not move. The index is -1 when the list or the column is missing.
    TCustomNewList* busin = List(FrameList::FillQuery);
    int fee = busin ? ColumnOf(*busin, FillColumn::Fee) : -1;
    if (fee >= 0) busin->SetColumnCaption(fee, "");
  }

  ApplyRights();
  LoadSettings();
  ApplyProgramSettings();
  // One row per line of the client's file, in the file's order.
  for (const std::string& line : ReadListFile(clientDir_ + "DefaultAmount.ini"))
    model_.ticket.defaultHands.rows.Rows.push_back(line);
  if (op_.PasswordKind == 3) ApplyFundPasswordLogin();
  // The logged-in client is entered as "number|name|password|", so the list holds a password;
  // FormClose clears it.
  model_.AgentClients.push_back(std::to_string(op_.ClientNo) + "|" + op_.ClientName + "|" + op_.TradePassword + "|");
  moveLabel_ = new TMoveLabel(Panel41);
  moveLabel_->setObjectName("MoveLabel");
  (new QHBoxLayout(Panel41))->setContentsMargins(1, 0, 1, 0);
  Panel41->layout()->addWidget(moveLabel_);   // the text runs through the whole panel
  moveLabel_->Interval = 500;
  moveLabel_->StartScroll();
  SetPageVisible(FramePage::Services, op_.ServerVersion == "2006" && op_.LoginField23 == "1");
  model_.bank.funds.exchangeRisk.Visible = op_.BillParam1 == "1";
  ApplyBackEndVersion();
  chkshownewCombinBtn->setVisible(HasDigit(op_.ClientKindText, '5'));
  // The families connect to pages, lists and settings made above, so they come after all of these.
  // The ticket panels are arranged only once the tickets exist, and the closing sync shows the
  // finished state.
  f_->MakeAll(*this);
  f_->navigation_->ArrangeTicketPanels();
  SyncFromModel();
}

TfrmMain::~TfrmMain() {
  // The relay sockets hand their last datagrams over while they stop: that must happen while the
  // quote board and the returns they feed still exist.
  PriceRelaySocket.reset();
  ReturnsRelaySocket.reset();
  // FormClose takes these steps at a close; here they also cover a window destroyed without one.
  WSocketPrice.Close();
  WSocketRealBack.Close();
  TmrSystem.stop();
  TimrReconnect.stop();
}

// The tab control puts the page into a stack of its own, so the page's parent is that stack and
// the tab control is two levels up. SetPageVisible, ShowPage, PageShown and SyncFromModel all
// climb those two levels to find it.
QWidget* TfrmMain::AddPage(QTabWidget* control, FramePage id, const char* caption) {
  auto* page = new QWidget(control);
  page->setObjectName(PageObjectName(id));
  control->addTab(page, QString::fromUtf8(caption));
  pages_[static_cast<std::size_t>(id)] = page;
  return page;
}

void TfrmMain::BuildWidgets() {
  setObjectName("frmMain");
  setWindowTitle(QString::fromUtf8("Quorix网上交易系统"));
  resize(725, 543);
  // Children join the splitter in the order they are made: the quotes above at index 0, the trade
  // panel below at index 1.
  SplitterPrice = new QSplitter(Qt::Vertical, this);
  SplitterPrice->setObjectName("SplitterPrice");
  SplitterPrice->setHandleWidth(2);
  setCentralWidget(SplitterPrice);

  pnlPriceList = new QWidget(SplitterPrice);
  pnlPriceList->setObjectName("pnlPriceList");
  PageControlPrice = PageTabs(pnlPriceList);
  // The board's tabs sit under its lists, out of the way of the column headers.
  PageControlPrice->setTabPosition(QTabWidget::South);
  for (const PageDef& p : kQuotePages) AddPage(PageControlPrice, p.Page, p.Caption);

  pnlTrade = new QWidget(SplitterPrice);
  pnlTrade->setObjectName("pnlTrade");
  pnlTrade->setMinimumHeight(280);
  auto* tradeLayout = new QVBoxLayout(pnlTrade);
  tradeLayout->setContentsMargins(0, 0, 0, 0);
  tradeLayout->setSpacing(2);
  PageControlHalvix = new QTabWidget(pnlTrade);
  tradeLayout->addWidget(PageControlHalvix, 1);
  for (const PageDef& p : kMainPages) AddPage(PageControlHalvix, p.Page, p.Caption);
  connect(SplitterPrice, &QSplitter::splitterMoved, this, [this] {
    // Index 1 is the trade panel. Dragging the divider stores its height after limiting it, and
    // the limit depends on whether the returns panel is shown.
    tradePanelHeight_ = LimitTradePanelHeight(SplitterPrice->sizes().value(1), ShowReturnsPanel);
  });

  // Tickets over the returns panel.
  QWidget* entrust = Page(FramePage::Tickets);
  // The ticket pages can be added only now, because the page that holds them comes from the main
  // table above. Stretch 1 gives the tabs all the height the fixed 50 pixels of the returns panel
  // leave.
  PageControlEntrust = PageTabs(entrust, 1);
  for (const PageDef& p : kTicketPages) AddPage(PageControlEntrust, p.Page, p.Caption);
  pnlEntrustBottom = new QWidget(entrust);
  pnlEntrustBottom->setObjectName("pnlEntrustBottom");
  pnlEntrustBottom->setFixedHeight(50);
  new QHBoxLayout(pnlEntrustBottom);
  pnlEntrustBottom->layout()->setContentsMargins(0, 0, 0, 0);
  entrust->layout()->addWidget(pnlEntrustBottom);
  btnNewCombineEntrust = new QPushButton(QString::fromUtf8("通用委托"), Page(FramePage::NormalTicket));
  btnNewCombineEntrust->setObjectName("btnNewCombineEntrust");

  PageControlConfig = PageTabs(Page(FramePage::Settings));
  for (const PageDef& p : kConfigPages) AddPage(PageControlConfig, p.Page, p.Caption);
  PageControlGeneral = new QTabWidget(Page(FramePage::GeneralSettings));
  PageControlGeneral->setObjectName("PageControlGeneral");
  (new QVBoxLayout(Page(FramePage::GeneralSettings)))->addWidget(PageControlGeneral);
  for (const PageDef& p : kGeneralPages) AddPage(PageControlGeneral, p.Page, p.Caption);
  pnlGeneralOptions = ScrolledPanel(Page(FramePage::CommonOptions), "pnlGeneralOptions");
  pnlExtraOptions = ScrolledPanel(Page(FramePage::ExtraOptions), "pnlExtraOptions");
  // The settings controller makes the boxes; the window copies the pointers to those it uses
  // itself.
  const FrameOptionWidgets boxes = f_->settingsPages_->BuildOptionBoxes();
  chkshownewCombinBtn = boxes.ShowNewCombineBtn;
  CheckBoxCombinePrice = boxes.CombinePrice;
  chkLockScreen = boxes.LockScreen;
  edtLockTime = boxes.LockTime;
  edtSoundTime = boxes.SoundTime;
  rbFundJour = boxes.FundJour;
  rbAllJour = boxes.AllJour;

  std::tie(pnlFund, pnlHold) = BuildFundsAndHoldings(Page(FramePage::FundsAndHoldings));
  lvCharacterLink = new QListWidget(Page(FramePage::Links));
  lvCharacterLink->setObjectName("lvCharacterLink");
  (new QVBoxLayout(Page(FramePage::Links)))->addWidget(lvCharacterLink);

  PnlStatus = BuildStatusBar(pnlTrade, {&pnlTradeIp, &Panel41, &pnlSocketStatus, &pnlHint, &pnlShowMode, &pnlTime});
  tradeLayout->addWidget(PnlStatus);

  // Five ticks a second once it runs. Only the interval is set here, and TmrSystemTimer also
  // ignores ticks until timerEnabled_ is set.
  TmrSystem.setInterval(200);
  connect(&TmrSystem, &QTimer::timeout, this, [this] { TmrSystemTimer(); });
  // Stays stopped until SetReconnectTimer starts it, then gives the session one tick a second,
  // with the link's state shown after each.
  TimrReconnect.setInterval(1000);
  connect(&TimrReconnect, &QTimer::timeout, this, [this] {
    session_.ReconnectTick();
    SyncFromModel();
  });
}

void TfrmMain::CreateLists() {
  // The agent pages and the upgrade page show these rows in tables of their own; a grid of ours
  // beside them would only lie over their fields.
  using enum FrameList;
  // For these ids no list is made, so List returns null and whoever asks for one must test it.
  static const std::set<FrameList> kShownByTheirPage = {AgentOrders, AgentCheckedClients, AgentGroups,
                                                         AgentClients, AgentGroupMembers, UpgradeFiles};
  for (const ListRowLayout& layout : MainWindowLists()) {
    const FrameList id = layout.List;
    if (kShownByTheirPage.count(id)) continue;
    QWidget* page = Page(layout.Page);
    // The holdings panel moves to the split holdings page with both its lists.
    QWidget* parent = id == FillReturns                               ? pnlEntrustBottom
                      : id == Holdings || id == CombinationHoldings ? pnlHold
                                                                    : page;
    auto* list = new TNewList(parent);
    list->setObjectName(ListObjectName(id));
    // A list fills its page; a builder that lays out the page itself starts with ClearPageLayout.
    if (!parent->layout()) (new QVBoxLayout(parent))->setContentsMargins(0, 0, 0, 0);
    parent->layout()->addWidget(list);
    // The columns are set up before the constructor loads the stored layout onto them.
    SetUpListColumns(*list, "frmMain", layout);
    lists_[id] = list;
  }
  TicketModel& t = model_.ticket;
  for (auto [id, state] : {std::pair{Orders, &t.orders.rows},
                           {TicketFieldOrder, &t.normal.inputOrder},
                           {TicketHoldings, &t.orders.holdings},
                           {PreEntered, &t.pre.rows},
                           {BatchOrders, &t.batch.rows},
                           {DefaultAmounts, &t.defaultHands.rows}})
    if (TCustomNewList* list = List(id)) BindListState(list, state);
}

// A list shows the model's rows; the order a header click sorts them into becomes the model's, so
// the next refresh keeps it.
void TfrmMain::BindListState(TCustomNewList* list, ListState* state) {
  // The list keeps a pointer into the model, not a copy, so the state must stay where it is for as
  // long as the list can be clicked or synced.
  listStates_[list] = state;
  list->OnHeaderClick = [list, state](int) { state->Rows = list->Lines(); };
}

// Null for a list without a bound state; SyncFromModel skips those in its first loop and fills
// some of them from its second table.
ListState* TfrmMain::ListModel(TCustomNewList* list) {
  auto bound = listStates_.find(list);
  return bound == listStates_.end() ? nullptr : bound->second;
}

void TfrmMain::BindBankPageModels() {
  BankModel& b = model_.bank;
  // Ties the page's tab to the model, so SyncFromModel shows or hides it as holdingsSplit says.
  if (QWidget* page = Page(FramePage::HoldingsQuery)) pageStates_[page] = &b.query.holdingsSplit;
  using enum FrameList;
  for (auto [id, state] : {std::pair{OrderQuery, &b.query.orders},
                           std::pair{FillQuery, &b.query.fills},
                           std::pair{Holdings, &b.query.holdings},
                           std::pair{CombinationHoldings, &b.query.combinedHoldings},
                           std::pair{TicketCombinationHoldings, &b.query.ticketHoldings},
                           std::pair{CashFlow, &b.query.journal}})
    if (TCustomNewList* list = List(id)) BindListState(list, state);
}

// A page no page model holds keeps its state here, under its name.
void TfrmMain::SetPageVisible(FramePage page, bool visible) {
  // The page's slot in pageVisibility_ becomes the state SyncFromModel reads. The emplace keeps an
  // earlier binding, so a page already tied to a model state stays tied to it.
  ControlState& state = pageVisibility_[static_cast<std::size_t>(page)];
  if (QWidget* w = Page(page)) pageStates_.emplace(w, &state);
  SetPageVisible(page, state, visible);
}

void TfrmMain::SetPageVisible(FramePage page, ControlState& state, bool visible) {
  // Stored even when the page has no widget, so the model is right either way.
  state.Visible = visible;
  QWidget* w = Page(page);
  if (!w) return;
  auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
  if (tabs) SetTabVisibleQuietly(*tabs, tabs->indexOf(w), visible);
}

// Shows or hides pages by the digits in the client's rights. With "25", the stop order and stop
// settings pages and both combination pages are shown, while the price trigger (3), fill trigger
// (4) and batch (6) pages are hidden. The arbitrage page is hidden whatever the rights say.
void TfrmMain::ApplyRights() {
  const std::string& rights = op_.ClientKindText;
  CheckBoxCombinePrice->setEnabled(op_.ShowQuotes);
  model_.ticket.defaultHands.rows.Enabled = op_.ShowQuotes;
  SetPageVisible(FramePage::QuoteSettings, op_.ShowQuotes);
  SetPageVisible(FramePage::BankTransfer, op_.LoginFlag5);
  SetPageVisible(FramePage::StopOrders, HasDigit(rights, '2'));
  SetPageVisible(FramePage::StopSettings, HasDigit(rights, '2'));
  SetPageVisible(FramePage::PriceTrigger, HasDigit(rights, '3'));
  model_.dialogs.priceTriggerButton.Visible = HasDigit(rights, '3');
  SetPageVisible(FramePage::FillTrigger, HasDigit(rights, '4'));
  SetPageVisible(FramePage::CombinationSettings, HasDigit(rights, '5'));
  SetPageVisible(FramePage::CombinationQuotes, HasDigit(rights, '5'));
  SetPageVisible(FramePage::BatchOrders, HasDigit(rights, '6'));
  SetPageVisible(FramePage::Arbitrage, false);
}



void TfrmMain::FillFixedCombos() {
  // Without a default side nothing is chosen, so the user has to pick buy or sell.
  SetItems(model_.ticket.normal.side, {"1 买入", "2 卖出"}, settings_.showDefaultBS ? 0 : -1);
  std::vector<const char*> openClose = {"1 开仓", "2 平仓"};
  // The two extra entries are independent of each other: with only the second switched on, "6"
  // stands at index 2. The position is therefore not the code; the digit at the start of the text
  // is.
  if (settings_.ShowDropOpen) openClose.push_back("5 反向开仓");
  if (settings_.ShowDropTodayDrop) openClose.push_back("6 平仓+平今");
  SetItems(model_.ticket.normal.openClose, openClose, 0);
  for (auto [bs, hd] : {std::pair{&model_.ticket.pre.side, &model_.ticket.pre.openClose},
                        std::pair{&model_.agent.ticket.side, &model_.agent.ticket.openClose},
                        std::pair{&model_.ticket.batch.side, &model_.ticket.batch.openClose}}) {
    // These three tickets start on the first entry whatever the settings say, and offer "4" in
    // place of the normal ticket's extra entries.
    SetItems(*bs, {"1 买入", "2 卖出"}, 0);
    SetItems(*hd, {"1 开仓", "2 平仓", "4 平今仓"}, 0);
  }
  SetItems(model_.bank.transfer.direction, {"01 银转期", "02 期转银", "04 查银行余额"}, 0);
}






// Null for a page AddPage has not made yet.
QWidget* TfrmMain::Page(FramePage page) const { return pages_[static_cast<std::size_t>(page)]; }

void TfrmMain::ShowPage(FramePage page) {
  QWidget* w = Page(page);
  // From the outer pages in: each tab control brings its page forward.
  std::vector<std::pair<QTabWidget*, QWidget*>> steps;
  // Climbs from the page to the window and notes each tab control on the way. For the normal
  // ticket this gives the ticket tabs first and the main tabs second.
  for (QWidget* inner = w; inner && inner != this; inner = inner->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(inner->parentWidget() ? inner->parentWidget()->parentWidget() : nullptr))
      if (tabs->indexOf(inner) >= 0) steps.emplace_back(tabs, inner);
  // Walked backwards, so the outermost page comes forward first: the tickets page, then the normal
  // ticket inside it.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->first->setCurrentWidget(it->second);
}

// Tells whether the user could reach the page, not whether it is in front: its own tab and the tab
// of every page around it must be visible.
bool TfrmMain::PageShown(FramePage page) const {
  QWidget* w = Page(page);
  if (!w) return false;
  auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
  if (!tabs || !tabs->isTabVisible(tabs->indexOf(w))) return false;
  // A page inside a hidden page is not offered either.
  for (std::size_t i = 0; i < kFramePageCount; ++i) {
    // Each call moves to a page strictly further out, so the recursion ends. A quick codes page,
    // for instance, is not offered when the general settings or the settings page around it is
    // hidden.
    const QWidget* outer = pages_[i];
    if (outer && outer != w && outer->isAncestorOf(w) && !PageShown(static_cast<FramePage>(i))) return false;
  }
  return true;
}

// Null for an id without a list, such as those shown by a page's own table.
TCustomNewList* TfrmMain::List(FrameList id) const {
  auto it = lists_.find(id);
  return it == lists_.end() ? nullptr : it->second;
}

std::string TfrmMain::StatusText() const { return pnlHint->text().toStdString(); }

// Asks for the button's own hidden state, so the answer does not depend on whether its page is in
// front or the window is on screen.
bool TfrmMain::GeneralOrderButtonShown() const { return !btnNewCombineEntrust->isHidden(); }
bool TfrmMain::OptionBoxShown(FrameOption option) const {
  QCheckBox* b = OptionBox(option);
  return b && !b->isHidden();
}

// Brings the widgets into line with the model. It runs after each tick and each answer, so it
// avoids work where nothing changed, and it can be called during construction, so each family is
// tested before use.
void TfrmMain::SyncFromModel() {
  if (f_->quoteBoard_) f_->quoteBoard_->ShowQuoteLists();
  if (f_->loginInfo_) f_->loginInfo_->Sync();   // login information page
  pnlHint->setText(QString::fromStdString(model_.statusHint.Text));
  SetStyleSheetQuietly(*pnlHint, StatusColor(model_.statusHint.Color));
  pnlSocketStatus->setText(QString::fromStdString(model_.linkStatus.Text.empty() ? "通讯正常"
                                                                                        : model_.linkStatus.Text));
  SetStyleSheetQuietly(*pnlSocketStatus, StatusColor(model_.linkStatus.Color));
  PageControlHalvix->setEnabled(model_.pagesEnabled);
  // Overwrites the page's own flag each time, so the agent ticket can be shown or hidden for good
  // only through agentOrderPageVisible.
  model_.agent.page.Visible = model_.agentOrderPageVisible;   // normal ticket: the agent answer decides
  for (QWidget* page : pages_) {
    if (!page) continue;
    auto bound = pageStates_.find(page);
    const ControlState* state = bound != pageStates_.end() ? bound->second : nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
    // A page with no state bound to it keeps its tab as it is.
    if (state && tabs) SetTabVisibleQuietly(*tabs, tabs->indexOf(page), state->Visible);
  }
  // The agent pages keep their visibility in the agent model.
  for (auto [name, state] : {std::pair{FramePage::AgentTicket, &model_.agent.page},
                             std::pair{FramePage::AgentSettings, &model_.agent.settings.page}})
    SetPageVisible(name, *state, state->Visible);
  if (f_->batches_) f_->batches_->Sync();   // batch and pre-entered orders: before the lists copy their rows
  for (auto& [id, list] : lists_) {
    const ListState* l = ListModel(list);
    // Skips lists without a bound state and lists that already show the rows of this stamp.
    if (!l || list->ShowsRowsOf(l->Rows.Stamp())) continue;
    // A few rows changed (a return, a fill) are rewritten in place; a list of other rows is refilled.
    if (!list->UpdateLines(l->Rows)) {
      list->ClearLines();
      list->AddLines(l->Rows);
    }
    // Noted only after the rows are in place, so the next sync can skip this list until the
    // model's rows change again.
    list->NoteRowsShown(l->Rows.Stamp());
  }
  // The quote and combination lists, each from its own field; the contract page's rows live
  // beside the other lists in the model.
  const std::pair<TCustomNewList*, const RowList*> copied[] = {
      {List(FrameList::PickedQuotes), &model_.system.quoteContracts.Rows},
      {List(FrameList::PickedQuoteCodes), &model_.system.chosenCodes.Rows},
      {List(FrameList::UnpickedQuoteCodes), &model_.system.otherCodes.Rows},
      {List(FrameList::PickedCombinationCodes), &model_.system.chosenCombinations.Rows},
      {List(FrameList::CombinationQuotes), &model_.system.combinations.Rows},
      {List(FrameList::ContractMargins), &model_.marginRows.Lines}};
  for (const auto& [list, rows] : copied) {
    if (!list || list->ShowsRowsOf(rows->Stamp())) continue;
    // A new stamp does not have to mean new rows: if the lines are equal the list is left as it is
    // and only the stamp is noted.
    if (list->Lines() != *rows) {
      list->ClearLines();
      list->AddLines(*rows);
    }
    list->NoteRowsShown(rows->Stamp());
  }
  if (f_->queries_) f_->queries_->Sync();   // query pages: footers, the lists' enabled state, the order detail
  if (f_->statements_) f_->statements_->Sync();   // statements and online upgrade

  if (f_->bank_) f_->bank_->Sync();    // bank transfer, scheduled withdrawal and password pages

  if (f_->ticket_) f_->ticket_->Sync();   // normal ticket and its sub-pages
  if (f_->conditional_) f_->conditional_->Sync();   // conditional orders
  if (f_->triggers_) f_->triggers_->Sync();   // trigger orders and orders from holdings
  if (f_->agents_) f_->agents_->Sync();   // agent pages and the order detail window
  // Refilled only when the count of added returns differs from the one last shown, since the whole
  // list is rewritten and measured below.
  if (TCustomNewList* back = List(FrameList::FillReturns); back && returnsShown_ != returns_.Added()) {
    returnsShown_ = returns_.Added();
    back->ClearLines();
    // The returns are kept as UTF-8, while the list takes its lines in GBK.
    for (const std::string& line : returns_.Lines()) back->AddLine(plat::Utf8ToGbk(line));
    // A return wider than the panel widens the column, and the panel scrolls to show it whole.
    const QFontMetrics metrics(back->font());
    int widest = 0;
    for (const std::string& line : returns_.Lines())
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    // With the widest text at 300 pixels the column gets at least 312.
    back->horizontalHeader()->setMinimumSectionSize(widest + kReturnsCellPadding);
  }
}

void TfrmMain::FormActivate() {
  // There are two callers, the activation event and the single shot in RunMainWindow. The first
  // one does the work and the mark 10 turns later calls away; otherwise each activation would
  // register again and throw the user back to the first pages.
  if (tag_ == 10) return;
  tag_ = 10;
  for (QTabWidget* tabs : {PageControlHalvix, PageControlPrice, PageControlEntrust, PageControlConfig})
    tabs->setCurrentIndex(0);
  model_.ActivePage = TradeView::Tickets;
  model_.ActiveEntrustPage = TradeView::NormalTicket;
  model_.FocusIfEnabled(ticket::Code);
  udp_.SendToBackEnd(RegistrationDatagram(op_.ClientNo, "LoginIn"));
  // The ticket arrangement follows once the tickets exist.
}

void TfrmMain::changeEvent(QEvent* event) {
  // The event comes both when the window gains and when it loses activation, so the second test is
  // needed.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  QMainWindow::changeEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // The sign-off and the saving come first, while the window and all its parts still exist.
  FormClose();
  QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose() {
  // A second close event must not sign off and save again.
  if (closed_) return;
  closed_ = true;
  ReleaseWindowServices();   // window procedure, tray, hot keys, copy-data orders and idle lock
  // Any failure ends the sequence; the window closes all the same.
  try {
    // The timers go first so that no tick or reconnect works on sockets closed further down.
    TmrSystem.stop();
    TimrReconnect.stop();
    timerEnabled_ = false;
    session_.SetSystemTimerEnabled(false);
    // Sent while the sockets and the relay are still open. The proxy pointer is cleared before its
    // relay is destroyed, so udp_ is never left pointing at a dead object.
    udp_.SendToBackEnd(RegistrationDatagram(op_.ClientNo, "LogOut"));
    udp_.ReturnsProxy = nullptr;
    ReturnsRelaySocket.reset();
    if (op_.ShowQuotes) {
      // The price server is told only if this client shows quotes, and the message names the codes
      // still subscribed.
      udp_.SendToPriceServer(PriceServerDatagram(op_.ClientNo, "LogOut|", timerState_.SubscribedCodes));
      udp_.PriceProxy = nullptr;
      PriceRelaySocket.reset();
    }
    link_.Close();
    WSocketRealBack.Close();
    WSocketPrice.Close();
    // The list layouts are saved only if the option asks for it; the settings are saved either
    // way. Both are skipped if a step above has thrown.
    if (SaveListLayouts) WriteLayouts();
    SaveSettings();
    RemoveTempFolder(programDir_);
    if (moveLabel_) moveLabel_->StopScroll();
    DeletePrintFiles(clientDir_);
    // Drops the client entries, which hold passwords.
    model_.AgentClients.clear();
  } catch (const std::exception& e) {
    hosts_->Log(std::string("close: ") + e.what());
  }
}




void TfrmMain::TmrSystemTimer() {
  if (!timerEnabled_) return;
  // The quotes are fed before the tick and the sync follows both, so one sync shows the results of
  // the two.
  f_->quoteBoard_->FeedQuoteTimer();
  mainTimer_->Tick();
  SyncFromModel();
  f_->services_->IdleLockTick();   // idle lock: after the tick, so that ticks go on while it is shown
}

// Every answer ends in a sync, so handlers need only change the model.
void TfrmMain::HandleAnswerData(std::string_view bytes, int errorCode) {
  reception_.HandleAnswerData(bytes, errorCode);
  SyncFromModel();
}

int TfrmMain::CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) {
  // The qualifier picks the free function; the plain name would find this member instead.
  return deltrex::CenteredMessageBox(plat::HandleOf(this), text, type, buttons);
}


SessionHost& TfrmMain::AsSessionHost() { return *hosts_; }
MainTimerHost& TfrmMain::AsTimerHost() { return *hosts_; }
ReturnsHost& TfrmMain::AsReturnsHost() { return *hosts_; }

// A day set in the options wins; 0 means none was set, and the clock is asked.
int TfrmMain::Today() { return options_.Today ? options_.Today : TodayAsInt(); }

bool TfrmMain::OrderPageActive() { return PageControlHalvix->currentWidget() == Page(FramePage::Tickets); }

// Returns 1 when the window cannot be built and 0 after a normal run. The socket must outlive the
// call, and the handlers set on it here are taken off again before the window is destroyed.
int RunMainWindow(TROperator& op, TradeSocket& socket, const MainWindowOptions& options) {
  std::unique_ptr<TfrmMain> window;
  try {
    window = std::make_unique<TfrmMain>(op, socket, options);
    // Set after construction because the statement and bank pages exist only once the constructor
    // has made the families.
    window->Statements().StatementRecheck = options.StatementRecheck;
    window->Bank().LoginCertificateText = options.LoginCertificateText;
  } catch (const std::runtime_error& e) {
    // There is no window to centre on, hence the handle 0. Only runtime errors are handled here;
    // other exceptions go on to the caller.
    CenteredMessageBox(0, e.what(), BoxType::Error, kButtonsOk);
    socket.Close();
    return 1;
  }
  TfrmMain& w = *window;
  socket.OnDataAvailable = [&w](std::string_view bytes, int error) { w.HandleAnswerData(bytes, error); };
  socket.OnSessionClosed = [&w](int error) { w.Session().TradeSocketSessionClosed(error); };
  // Qt is kept from ending the program by itself; the event filter below posts the quit.
  w.setAttribute(Qt::WA_QuitOnClose, false);
  w.show();
  w.activateWindow();
  // Registers with the returns even where the window manager never activates the window.
  QTimer::singleShot(0, &w, [&w] { w.FormActivate(); });
  // Closing the window ends the program's loop.
  struct Quit : QObject {
    // Returning false passes the event on, so closeEvent still runs FormClose after the quit has
    // been posted.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) plat::PostQuitMessage(0);
      return false;
    }
  } quit;
  w.installEventFilter(&quit);
  // The desktop ending the session closes the window as a close does, which saves what it keeps.
  plat::SetEndSessionHandler([&w](int) { w.close(); });
  plat::RunMessageLoop();
  // The handler held a reference to the window, which is destroyed when this function returns, so
  // an empty one takes its place. The two socket handlers are cleared for the same reason.
  plat::SetEndSessionHandler([](int) {});
  socket.OnDataAvailable = nullptr;
  socket.OnSessionClosed = nullptr;
  return 0;
}


}  // namespace deltrex
