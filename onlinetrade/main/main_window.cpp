#include "onlinetrade/main/main_window.h"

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
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/answers_bank.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/widgets/centered_box.h"
#include "onlinetrade/widgets/list_export.h"
#include "onlinetrade/widgets/move_label.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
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

struct PageDef {
  const char* Name;
  const char* Caption;
};
constexpr int kReturnsRowsShown = 3;   // rows the returns panel shows at least
constexpr int kReturnsCellPadding = 12;   // the cell's margins around a return's text

constexpr PageDef kMainPages[] = {
    {"TabsEntrust", "委托F3"},         {"TabsQueryEntrust", "查委托F4"}, {"TabsQueryReal", "查成交F6"},
    {"TabsHold", "资金/持仓F7"},       {"tsQueryHold", "查持仓"},        {"TabsCurrent", "查流水F8"},
    {"TabsPreEntrust", "预埋单F9"},    {"TabsBankZz", "转帐F10"},        {"TabSModiPass", "密码F12"},
    {"TabSConfig", "系统"},            {"TabSClientReport", "帐单"},     {"TabsServers", "特色服务"},
    {"tsBankLink", "个性化链接"},      {"tsSeeOperator", "委托日志"},
};
constexpr PageDef kTicketPages[] = {
    {"TabsNormalEntrust", "普通委托"},     {"TabsCombineEntrust", "代理委托"},
    {"TabsStopEntrust", "止损止赢单"},     {"TabsPriceSpringEntrust", "行情触发单"},
    {"TabsBusinSpringEntrust", "成交触发单"}, {"TabsArbitrageEntrust", "套利单"},
    {"TabsBatchEntrust", "批量委托"},
};
constexpr PageDef kConfigPages[] = {
    {"TabSheet3", "一般设置"},         {"TabsEntrustOrder", "委托设置"},  {"TabsBail", "合约信息"},
    {"TabSCombineEntrustConfig", "代理委托"}, {"TabSStopEntrustConfig", "止损止赢"}, {"TabSPriceConfig", "自选行情"},
    {"TabSSoundConfig", "声音提醒"},   {"TabSAutoUpgrade", "在线升级"},  {"TabSLogin", "登录信息"},
    {"TabSNewCombine", "组合行情设置"},
};
constexpr PageDef kGeneralPages[] = {
    {"TabSheet4", "快捷合约 "}, {"TabSheet5", "快捷品种"}, {"tsCommonOptions", "常用设置"}, {"tsExtraOptions", "附加设置"},
};
constexpr PageDef kQuotePages[] = {
    {"TabSSelectedPrice", "自选行情"}, {"TabSShPrice", "上海"}, {"TabSDlPrice", "大连"},
    {"TabSZzPrice", "郑州"},           {"TabSSjPrice", "中金"}, {"tsArbitrade", "组合行情"},
};
// Pages a fund-password login does not offer.
constexpr const char* kTradingPasswordPages[] = {"TabsEntrust",    "TabsQueryEntrust", "TabsQueryReal",
                                                 "TabsPreEntrust", "TabSModiPass",     "TabSConfig",
                                                 "TabSClientReport"};

QString Gbk(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
bool HasDigit(const std::string& rights, char digit) { return rights.find(digit) != std::string::npos; }

void SetItems(SessionModel::Control& c, std::vector<const char*> items, int index) {
  c.Items.clear();
  for (const char* item : items) c.Items.push_back(plat::Utf8ToGbk(item));
  c.ItemIndex = index;
  c.Text = index >= 0 ? c.Items[index] : std::string();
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
  auto* panel = new QWidget;
  panel->setObjectName(name);
  scroll->setWidget(panel);
  return panel;
}

TfrmMain::TfrmMain(TROperator& op, TradeLink& link, MainWindowOptions options)
    : op_(op),
      link_(link),
      options_(std::move(options)),
      session_(op, model_, *this, link),
      reception_(op, model_, *this),
      context_{op, model_, *this, timerState_, session_},
      receiver_(op, returns_, *this),
      udp_(op, &WSocketRealBack, &WSocketPrice) {
  // Working state: link breaks wait until the window is complete.
  session_.SetSystemTimerEnabled(false);
  timerState_.AgentInfoPending = true;
  mainTimer_ = std::make_unique<MainTimer>(op_, model_, *this, session_, link_, timerState_, *this, udp_, returns_);
  RegisterClientCheckAnswers(reception_, context_);
  RegisterCodeCheckAnswers(reception_, context_);
  RegisterOrderAnswers(reception_, context_);
  RegisterAccountAnswers(reception_, context_);
  RegisterBankAnswers(reception_, context_);
  {
    std::string dir = options_.ProgramDir.empty() ? plat::ProgramDir() : options_.ProgramDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    systemAnswers_ = std::make_unique<SystemAnswers>(context_, systemPages_,
                                                     LoadUpgradePublicKey(dir + "Deltrex.ini").value_or(""));
  }
  systemAnswers_->Register(reception_);
  billAnswers_ = std::make_unique<BillAnswers>(context_, billPages_);
  billAnswers_->Register(reception_);
  model_.OnStatus = [this](const TRDisplay&) { SyncFromModel(); };

  BuildWidgets();
  // The agent pages wait for the agent information answer.
  model_.TabsCombineEntrustVisible = false;   // normal ticket
  SetPageVisible("TabsCombineEntrust", model_.agent.TabsCombineEntrust, false);
  SetPageVisible("TabSCombineEntrustConfig", model_.agent.TabSCombineEntrustConfig, false);
  op_.AgentInfoNo = 0;

  programDir_ = options_.ProgramDir.empty() ? plat::ProgramDir() : options_.ProgramDir;
  if (!programDir_.empty() && programDir_.back() != '/') programDir_ += '/';
  layoutStore_ = options_.LayoutStore.empty() ? LayoutStoreFile() : options_.LayoutStore;
  timerState_.ProgramDir = programDir_;
  WriteForcedColumns(layoutStore_, {op_.BillParam2 == "1", op_.BillParam6 != "0"});
  CreateLists();
  BindBankPageModels();

  clientDir_ = PrepareClientFolder(programDir_, op_.ClientNo);
  clientIni_ = clientDir_ + "HalvixNormal.ini";
  // Saves killed half-way leave their temporary copies here and in the client folders.
  plat::RemoveStaleTempFiles(programDir_, 1);
  ClearStalePreEntrust(clientDir_, Today());
  for (auto& [name, list] : lists_) {
    LoadTreeListLayout(*list, name, layoutStore_);
    if (const ListRowLayout* layout = FindListRowLayout(name)) HideUnheadedColumns(*list, *layout);
  }
  if (op_.BillParam2 != "1") {
    TCustomNewList* busin = List("dxTreeListQueryBusin");
    int fee = busin ? busin->ColumnByName("dxTreeListQueryBusinColumn12") : -1;
    if (fee >= 0) busin->SetColumnCaption(fee, "");
  }

  ApplyRights();
  LoadSettings();
  ApplyProgramSettings();
  for (const std::string& line : ReadListFile(clientDir_ + "DefaultAmount.ini"))
    model_.ticket.NewListDefaultAmount.Rows.push_back(line);
  if (op_.PasswordKind == 3) ApplyFundPasswordLogin();
  model_.AgentClients.push_back(std::to_string(op_.ClientNo) + "|" + op_.ClientName + "|" + op_.TradePassword + "|");
  moveLabel_ = new TMoveLabel(Panel41);
  moveLabel_->setObjectName("MoveLabel");
  (new QHBoxLayout(Panel41))->setContentsMargins(1, 0, 1, 0);
  Panel41->layout()->addWidget(moveLabel_);   // the text runs through the whole panel
  moveLabel_->Interval = 500;
  moveLabel_->StartScroll();
  SetPageVisible("TabsServers", op_.ServerVersion == "2006" && op_.LoginField23 == "1");
  model_.bank.txtexchrisk.Visible = op_.BillParam1 == "1";
  ApplyBackEndVersion();
  chkshownewCombinBtn->setVisible(HasDigit(op_.ClientKindText, '5'));
  ConnectQueryPages();   // query pages
  BuildStatementPages();   // statements and online upgrade
  BuildUpgradePage();      // statements and online upgrade

  ConnectBankPages();    // bank transfer, scheduled withdrawal and password pages

  ConnectNormalTicket();   // normal ticket
  ConnectOrderList();      // order list under the normal ticket
  BuildTicketSubPages();   // normal ticket sub-pages
  ConnectGeneralFormAndCombinations();  // general order form and combination quote board (lists first)
  ConnectDepthAndPicks();  // depth window, quote picks and default hands
  BuildConditionalPages();   // conditional orders
  BuildTriggerPages();       // trigger orders and orders from holdings
  ConnectAgentPages();     // agent pages and the order detail window
  ConnectBatchPages();     // batch and pre-entered orders
  settingsPages_->ConnectTicketOptionBoxes();
  SetBoardBounds();        // panel layout
  classWindow_.Create(kMainWindowClassName, windowTitle().toStdString());
  BuildWindowServices();   // window procedure, tray, hot keys, copy-data orders and idle lock
  // --- navigation, ticket arrangement, settings pages and quick codes ---
  navigation_->Build();
  settingsPages_->Build();
  navigation_->ArrangeTicketPanels();
  SyncFromModel();
}

TfrmMain::~TfrmMain() {
  delete std::exchange(ticketView_, nullptr);   // normal ticket: the view goes before the ticket it presses
  // The relay sockets hand their last datagrams over while they stop: that must happen while the
  // quote board and the returns they feed still exist.
  PriceRelaySocket.reset();
  ReturnsRelaySocket.reset();
  WSocketPrice.Close();
  WSocketRealBack.Close();
  tmrRecvMessage.stop();
  TmrSystem.stop();
  TimrReconnect.stop();
}

QWidget* TfrmMain::AddPage(QTabWidget* control, const char* name, const char* caption) {
  auto* page = new QWidget(control);
  page->setObjectName(name);
  control->addTab(page, QString::fromUtf8(caption));
  pages_[name] = page;
  return page;
}

void TfrmMain::BuildWidgets() {
  setObjectName("frmMain");
  setWindowTitle(QString::fromUtf8("Quorix网上交易系统"));
  resize(725, 543);
  SplitterPrice = new QSplitter(Qt::Vertical, this);
  SplitterPrice->setObjectName("SplitterPrice");
  SplitterPrice->setHandleWidth(2);
  setCentralWidget(SplitterPrice);

  pnlPriceList = new QWidget(SplitterPrice);
  pnlPriceList->setObjectName("pnlPriceList");
  auto* priceLayout = new QVBoxLayout(pnlPriceList);
  priceLayout->setContentsMargins(0, 0, 0, 0);
  PageControlPrice = new QTabWidget(pnlPriceList);
  priceLayout->addWidget(PageControlPrice);
  for (const PageDef& p : kQuotePages) AddPage(PageControlPrice, p.Name, p.Caption);

  pnlTrade = new QWidget(SplitterPrice);
  pnlTrade->setObjectName("pnlTrade");
  pnlTrade->setMinimumHeight(280);
  auto* tradeLayout = new QVBoxLayout(pnlTrade);
  tradeLayout->setContentsMargins(0, 0, 0, 0);
  tradeLayout->setSpacing(2);
  PageControlHalvix = new QTabWidget(pnlTrade);
  tradeLayout->addWidget(PageControlHalvix, 1);
  for (const PageDef& p : kMainPages) AddPage(PageControlHalvix, p.Name, p.Caption);
  connect(SplitterPrice, &QSplitter::splitterMoved, this, [this] {
    tradePanelHeight_ = LimitTradePanelHeight(SplitterPrice->sizes().value(1), ShowReturnsPanel);
  });

  // Tickets over the returns panel.
  QWidget* entrust = Page("TabsEntrust");
  auto* entrustLayout = new QVBoxLayout(entrust);
  entrustLayout->setContentsMargins(0, 0, 0, 0);
  PageControlEntrust = new QTabWidget(entrust);
  entrustLayout->addWidget(PageControlEntrust, 1);
  for (const PageDef& p : kTicketPages) AddPage(PageControlEntrust, p.Name, p.Caption);
  pnlEntrustBottom = new QWidget(entrust);
  pnlEntrustBottom->setObjectName("pnlEntrustBottom");
  pnlEntrustBottom->setFixedHeight(50);
  new QHBoxLayout(pnlEntrustBottom);
  pnlEntrustBottom->layout()->setContentsMargins(0, 0, 0, 0);
  entrustLayout->addWidget(pnlEntrustBottom);
  btnNewCombineEntrust = new QPushButton(QString::fromUtf8("通用委托"), Page("TabsNormalEntrust"));
  btnNewCombineEntrust->setObjectName("btnNewCombineEntrust");

  QWidget* config = Page("TabSConfig");
  auto* configLayout = new QVBoxLayout(config);
  configLayout->setContentsMargins(0, 0, 0, 0);
  PageControlConfig = new QTabWidget(config);
  configLayout->addWidget(PageControlConfig);
  for (const PageDef& p : kConfigPages) AddPage(PageControlConfig, p.Name, p.Caption);
  PageControlGeneral = new QTabWidget(Page("TabSheet3"));
  PageControlGeneral->setObjectName("PageControlGeneral");
  (new QVBoxLayout(Page("TabSheet3")))->addWidget(PageControlGeneral);
  for (const PageDef& p : kGeneralPages) AddPage(PageControlGeneral, p.Name, p.Caption);
  pnlGeneralOptions = ScrolledPanel(Page("tsCommonOptions"), "pnlGeneralOptions");
  pnlExtraOptions = ScrolledPanel(Page("tsExtraOptions"), "pnlExtraOptions");
  const FrameOptionWidgets boxes = settingsPages_->BuildOptionBoxes();
  chkshownewCombinBtn = boxes.ShowNewCombineBtn;
  CheckBoxCombinePrice = boxes.CombinePrice;
  chkLockScreen = boxes.LockScreen;
  edtLockTime = boxes.LockTime;
  edtSoundTime = boxes.SoundTime;
  rbFundJour = boxes.FundJour;
  rbAllJour = boxes.AllJour;

  QWidget* hold = Page("TabsHold");
  auto* holdLayout = new QVBoxLayout(hold);
  holdLayout->setContentsMargins(0, 0, 0, 0);
  pnlFund = new QWidget(hold);
  pnlFund->setObjectName("pnlFund");
  pnlHold = new QWidget(hold);
  pnlHold->setObjectName("pnlHold");
  new QVBoxLayout(pnlHold);
  holdLayout->addWidget(pnlFund);
  holdLayout->addWidget(pnlHold, 1);

  lvCharacterLink = new QListWidget(Page("tsBankLink"));
  lvCharacterLink->setObjectName("lvCharacterLink");
  (new QVBoxLayout(Page("tsBankLink")))->addWidget(lvCharacterLink);

  // Status bar, left to right.
  PnlStatus = new QWidget(pnlTrade);
  PnlStatus->setObjectName("PnlStatus");
  PnlStatus->setFixedHeight(21);
  auto* status = new QHBoxLayout(PnlStatus);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(1);
  auto panel = [&](QLabel*& label, const char* name, int width, const char* text) {
    label = new QLabel(QString::fromUtf8(text), PnlStatus);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (width > 0) label->setFixedWidth(width);
    status->addWidget(label, width > 0 ? 0 : 1);
  };
  panel(pnlTradeIp, "pnlTradeIp", 76, "");
  panel(Panel41, "Panel41", 81, "");
  panel(pnlSocketStatus, "pnlSocketStatus", 60, "通讯正常");
  panel(pnlHint, "pnlHint", 0, "");
  panel(pnlShowMode, "pnlShowMode", 60, "显示模式");
  panel(pnlTime, "pnlTime", 130, "");
  tradeLayout->addWidget(PnlStatus);

  TmrSystem.setInterval(200);
  connect(&TmrSystem, &QTimer::timeout, this, [this] { TmrSystemTimer(); });
  TimrReconnect.setInterval(1000);
  connect(&TimrReconnect, &QTimer::timeout, this, [this] {
    session_.TimrReconnectTimer();
    SyncFromModel();
  });
}

void TfrmMain::CreateLists() {
  // The agent pages and the upgrade page show these rows in tables of their own; a grid of ours
  // beside them would only lie over their fields.
  static const std::set<std::string_view> kShownByTheirPage = {
      "dxTreeListCombineEntrust", "dxTreeListCombineEntrustCheckedClients", "dxTreeListGroup",
      "dxTreeListClients",        "dxTreeListGroupClients",                 "dxTreeListDownLoadFile"};
  for (const ListRowLayout& layout : MainWindowLists()) {
    if (kShownByTheirPage.count(layout.List)) continue;
    QWidget* page = Page(layout.Page);
    // The holdings panel moves to the split holdings page with both its lists.
    const std::string_view name = layout.List;
    QWidget* parent = name == "dxTreeListRealBack"                                ? pnlEntrustBottom
                      : name == "dxTreeListHoldsInfo" || name == "lstCombinehold" ? pnlHold
                                                                                  : page;
    auto* list = new TNewList(parent);
    list->setObjectName(layout.List);
    // A list fills its page; a builder that lays out the page itself starts with ClearPageLayout.
    if (!parent->layout()) (new QVBoxLayout(parent))->setContentsMargins(0, 0, 0, 0);
    parent->layout()->addWidget(list);
    SetUpListColumns(*list, "frmMain", layout);
    lists_[layout.List] = list;
  }
  TicketModel& t = model_.ticket;
  for (auto [name, state] : {std::pair{"dxTreeListEntrust", &t.dxTreeListEntrust},
                             {"dxTreeListEntrustOrder", &t.dxTreeListEntrustOrder},
                             {"NewListHoldInfo", &t.NewListHoldInfo},
                             {"dxTreeListPreEntrust", &t.dxTreeListPreEntrust},
                             {"dxTreeListBatchEntrusts", &t.dxTreeListBatchEntrusts},
                             {"NewListDefaultAmount", &t.NewListDefaultAmount}})
    if (TCustomNewList* list = List(name)) listStates_[list] = state;
}

ListState* TfrmMain::ListModel(TCustomNewList* list) {
  auto bound = listStates_.find(list);
  return bound == listStates_.end() ? nullptr : bound->second;
}

void TfrmMain::BindBankPageModels() {
  BankModel& b = model_.bank;
  if (QWidget* page = Page("tsQueryHold")) pageStates_[page] = &b.tsQueryHold;
  for (auto [name, state] : {std::pair{"NewListBankAccounts", &b.NewListBankAccounts},
                             std::pair{"dxTreeListBankCurrents", &b.dxTreeListBankCurrents},
                             std::pair{"dxTreeListBaspeakFund", &b.dxTreeListBaspeakFund},
                             std::pair{"dxTreeListQueryEntrust", &b.dxTreeListQueryEntrust},
                             std::pair{"dxTreeListQueryBusin", &b.dxTreeListQueryBusin},
                             std::pair{"dxTreeListHoldsInfo", &b.dxTreeListHoldsInfo},
                             std::pair{"lstCombinehold", &b.lstCombinehold},
                             std::pair{"lstCombineNewListHoldInfo", &b.lstCombineNewListHoldInfo},
                             std::pair{"dxTreeListQueryCurrent", &b.dxTreeListQueryCurrent}})
    if (TCustomNewList* list = List(name)) listStates_[list] = state;
}

// A page no page model holds keeps its state here, under its name.
void TfrmMain::SetPageVisible(const char* page, bool visible) {
  ControlState& state = pageVisibility_[page];
  if (QWidget* w = Page(page)) pageStates_.emplace(w, &state);
  SetPageVisible(page, state, visible);
}

void TfrmMain::SetPageVisible(const char* page, ControlState& state, bool visible) {
  state.Visible = visible;
  QWidget* w = Page(page);
  if (!w) return;
  auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
  if (tabs) tabs->setTabVisible(tabs->indexOf(w), visible);
}

void TfrmMain::ApplyRights() {
  const std::string& rights = op_.ClientKindText;
  CheckBoxCombinePrice->setEnabled(op_.ShowQuotes);
  model_.ticket.NewListDefaultAmount.Enabled = op_.ShowQuotes;
  SetPageVisible("TabSPriceConfig", op_.ShowQuotes);
  SetPageVisible("TabsBankZz", op_.LoginFlag5);
  SetPageVisible("TabsStopEntrust", HasDigit(rights, '2'));
  SetPageVisible("TabSStopEntrustConfig", HasDigit(rights, '2'));
  SetPageVisible("TabsPriceSpringEntrust", HasDigit(rights, '3'));
  model_.dialogs.btnPriceSpring.Visible = HasDigit(rights, '3');
  SetPageVisible("TabsBusinSpringEntrust", HasDigit(rights, '4'));
  SetPageVisible("TabSNewCombine", HasDigit(rights, '5'));
  SetPageVisible("tsArbitrade", HasDigit(rights, '5'));
  SetPageVisible("TabsBatchEntrust", HasDigit(rights, '6'));
  SetPageVisible("TabsArbitrageEntrust", false);
}

void TfrmMain::LoadSettings() {
  settings_ = LoadClientSettings(clientIni_, {programDir_, op_.ServerVersion});
  model_.ticket.dxTreeListEntrustOrder.Rows = {};
  for (const std::string& name : settings_.EntrustOrder)
    model_.ticket.dxTreeListEntrustOrder.Rows.push_back(plat::Utf8ToGbk(name));
  CheckBoxCombinePrice->setChecked(settings_.CombinePrice);
  model_.ticket.NewListDefaultAmount.Enabled = op_.ShowQuotes && settings_.CombinePrice;
  timerState_.QuoteFlashOption = settings_.FlashPriceFlag;
  ShowQuoteBoard = op_.ShowQuotes && settings_.ShowQuoteBoard && op_.PasswordKind != 3;
  ShowReturnsPanel = settings_.ShowReturnsPanel && op_.PasswordKind != 3;
  ApplyGeometry();
  setWindowOpacity(settings_.AlphaBlend ? (255 + 50 - std::clamp(settings_.AlphaBlendValue, 50, 255)) / 255.0 : 1.0);
  FillFixedCombos();
  settingsPages_->ConnectImmediateOptionBoxes();
  rbFundJour->setChecked(settings_.sQueryMode == "1");
  rbAllJour->setChecked(settings_.sQueryMode != "1");
  connect(rbFundJour, &QRadioButton::toggled, this, [this](bool fund) {
    settings_.sQueryMode = fund ? "1" : "0";
    WriteClientIniString(clientIni_, "configs", "sQuerymode", settings_.sQueryMode);
    model_.bank.dxTreeListQueryCurrent.Rows.clear();
  });
  edtSoundTime->setText(QString::fromStdString(settings_.PlaySoundTime));
  receiver_.PrefillCloseOption = settings_.bOpenAutoFitDropParmeter;
  ShowNewCombineBtn = settings_.bShowNewCombineBtn;
  chkshownewCombinBtn->setChecked(ShowNewCombineBtn);
  btnNewCombineEntrust->setVisible(ShowNewCombineBtn && HasDigit(op_.ClientKindText, '5'));
  connect(chkshownewCombinBtn, &QCheckBox::toggled, this, [this](bool on) {
    ShowNewCombineBtn = settings_.bShowNewCombineBtn = on;
    btnNewCombineEntrust->setVisible(on && HasDigit(op_.ClientKindText, '5'));
    WriteClientIniBool(clientIni_, "configs", "bShowNewCombineBtn", on);
    plat::IniWriteString(programDir_ + "Deltrex.ini", "Param", "bShowNewCombineBtn", on ? "1" : "0");
  });
  connect(CheckBoxCombinePrice, &QCheckBox::toggled, this, [this](bool on) {
    settings_.CombinePrice = on;
    model_.ticket.NewListDefaultAmount.Enabled = on;
    WriteClientIniBool(clientIni_, "FormSize", "CombinePrice", on);
  });

  OpenUdpListeners();
  LoadQuoteCodeFiles();
  CreateQuoteBoard();
  std::string clientItem = std::to_string(op_.ClientNo) + " " + op_.ClientName;
  // normal ticket: the client combos are the model's agent combos, which the agent answers extend.
  for (ComboItems* c : {&model_.bank.CboQueryEntrustClientId, &model_.bank.CboQueryBusinClientId,
                        &model_.bank.CboQueryHoldClientId, &model_.CboCombineEntrustClientId}) {
    c->Items = {clientItem};
    c->ItemIndex = c == &model_.CboCombineEntrustClientId ? -1 : 0;
  }
  pnlTradeIp->setText(Gbk(op_.ServerIpText));

  chkLockScreen->setChecked(settings_.LockScreenFlag);
  edtLockTime->setEnabled(settings_.LockScreenFlag);
  timerState_.IdleLockOption = settings_.LockScreenFlag;
  if (settings_.LockScreenFlag) timerState_.IdleTicks = 0;
  timerState_.LockSeconds = settings_.LockTime;
  lockMinutesText_ = std::to_string(settings_.LockTime / 60);
  edtLockTime->setText(QString::fromStdString(lockMinutesText_));
  connect(chkLockScreen, &QCheckBox::toggled, this, [this](bool on) {
    settings_.LockScreenFlag = timerState_.IdleLockOption = on;
    edtLockTime->setEnabled(on);
    if (on) timerState_.IdleTicks = 0;
    WriteClientIniBool(clientIni_, "Configs", "LockScreenFlag", on);
  });

  session_.SetSystemTimerEnabled(true);
  timerEnabled_ = true;
  if (!options_.ManualTimer) TmrSystem.start();
}

void TfrmMain::ApplyGeometry() {
  ScreenSize screen = options_.Screen;
  if (screen.Width <= 0 || screen.Height <= 0) {
    QScreen* s = QGuiApplication::primaryScreen();
    QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    screen = {area.width(), area.height()};
  }
  WindowGeometry g = ComputeWindowGeometry(settings_, ShowQuoteBoard, op_.BillParam1 == "1", screen);
  setGeometry(g.Left, g.Top, g.Width, g.Height);
  tradePanelHeight_ = g.TradePanelHeight;
  ShowBoard(ShowQuoteBoard);
  SplitterPrice->setSizes({ShowQuoteBoard ? std::max(g.Height - g.TradePanelHeight, 0) : 0, g.TradePanelHeight});
  // The returns panel shows several returns, each whole: its one column spans the panel.
  int returnsHeight = g.BottomPanelHeight;
  if (TCustomNewList* back = List("dxTreeListRealBack")) {
    back->horizontalHeader()->setStretchLastSection(true);
    returnsHeight = std::max(returnsHeight, back->horizontalHeader()->sizeHint().height() +
                                                kReturnsRowsShown * back->verticalHeader()->defaultSectionSize() +
                                                2 * back->frameWidth());
  }
  pnlEntrustBottom->setFixedHeight(returnsHeight);
  pnlEntrustBottom->setVisible(ShowReturnsPanel);
  navigation_->PlaceTicketPages(settings_.EntrustStyle);
  pnlFund->setFixedHeight(g.FundPanelHeight);
  if (ShowQuoteBoard || ShowReturnsPanel) setMinimumHeight(LimitWindowHeight(0, ShowQuoteBoard, ShowReturnsPanel));
}

void TfrmMain::FillFixedCombos() {
  SetItems(model_.ticket.ComboBoxNormalEntrustBs, {"1 买入", "2 卖出"}, settings_.showDefaultBS ? 0 : -1);
  std::vector<const char*> openClose = {"1 开仓", "2 平仓"};
  if (settings_.ShowDropOpen) openClose.push_back("5 反向开仓");
  if (settings_.ShowDropTodayDrop) openClose.push_back("6 平仓+平今");
  SetItems(model_.ticket.ComboBoxNormalEntrustHd, openClose, 0);
  for (auto [bs, hd] : {std::pair{&model_.ticket.ComboBoxPreEntrustBs, &model_.ticket.ComboBoxPreEntrustHd},
                        std::pair{&model_.agent.ComboBoxCombineEntrustBs, &model_.agent.ComboBoxCombineEntrustHd},
                        std::pair{&model_.ticket.ComboBoxBatchEntrustBs, &model_.ticket.ComboBoxBatchEntrustHd}}) {
    SetItems(*bs, {"1 买入", "2 卖出"}, 0);
    SetItems(*hd, {"1 开仓", "2 平仓", "4 平今仓"}, 0);
  }
  SetItems(model_.bank.ComboBoxBusinFlag, {"01 银转期", "02 期转银", "04 查银行余额"}, 0);
}

void TfrmMain::OpenUdpListeners() {
  auto relay = [this](std::unique_ptr<TqxUDPSocket>& socket, std::function<void(TqxUDPSocket&)> onData) {
    socket = std::make_unique<TqxUDPSocket>();
    socket->Broadcast = false;
    socket->Proxy = {true, op_.ProxyHost, std::atoi(op_.ProxyPort.c_str()), op_.ProxyAuth ? op_.ProxyUser : "",
                     op_.ProxyAuth ? op_.ProxyPassword : ""};
    socket->OnDataAvailable = std::move(onData);
    socket->OnMessage = [this](const std::string& text) { Log(text); };
    socket->OnError = [this](TqxUDPSocket&, int kind, int& code) {
      Log("UDP relay error " + std::to_string(kind) + ": " + WinsockErrorText(code));
      code = 0;   // reported in the returns list; a receive thread must not die of it
    };
    try {
      socket->SetActive(true);
      return true;
    } catch (const TUDPException& e) {
      Log(e.what());
      return false;
    }
  };
  if (op_.UseProxy) {
    receiver_.ReturnsProxyReady = relay(ReturnsRelaySocket, [this](TqxUDPSocket& s) {
      receiver_.ProxyRealBackDataAvailable(s);
      SyncFromModel();
    });
    if (!receiver_.ReturnsProxyReady) receiver_.ProxyRealBackError();
  } else {
    int port = op_.LocalReturnPort;
    if (OpenPushSocket(WSocketRealBack, op_.ServerAddress, port)) {
      op_.LocalReturnPort = port;
      WSocketRealBack.SetReadHandler([this] {
        receiver_.WSocketRealBackDataAvailable(WSocketRealBack, 0);
        SyncFromModel();
      });
    } else {
      receiver_.WSocketRealBackError();
    }
  }
  udp_.ReturnsProxy = ReturnsRelaySocket.get();
  udp_.ReturnsProxyReady = &receiver_.ReturnsProxyReady;
  if (!op_.ShowQuotes) return;
  if (op_.UseProxy) {
    PriceRelayReady = relay(PriceRelaySocket, [this](TqxUDPSocket& s) { ProxyPriceDataAvailable(s); });
    PriceRelaySocket->OnError = [this](TqxUDPSocket&, int, int& code) {
      receiver_.WSocketPriceError();
      code = 0;
    };
  } else {
    int port = op_.LocalPricePort;
    if (OpenPushSocket(WSocketPrice, op_.PriceServerAddress, port)) {
      op_.LocalPricePort = port;
      WSocketPrice.SetReadHandler([this] {
        std::string buffer(8192, '\0');
        plat::Datagram d;
        if (WSocketPrice.ReceiveFrom(buffer.data(), static_cast<int>(buffer.size()), &d))
          PriceDatagram(std::string_view(buffer.data(), static_cast<std::size_t>(d.length)), d.address, d.port);
      });
    } else {
      receiver_.WSocketPriceError();
    }
  }
  udp_.PriceProxy = PriceRelaySocket.get();
  udp_.PriceProxyReady = &PriceRelayReady;
}

void TfrmMain::LoadQuoteCodeFiles() {
  for (const std::string& line : ReadListFile(clientDir_ + "SelectPriceCode.ini")) {
    model_.system.dxTreeListSelectPriceCode.Rows.push_back(line);
    model_.system.dxTreeListPriceSelected.Rows.push_back(SelectedQuoteRow(line));
  }
  for (const std::string& line : ReadListFile(clientDir_ + "SelectPriceArbiCode.ini")) {
    model_.system.dxTreeListSelectPriceCodeCombine.Rows.push_back(line);
    model_.system.lst_Arbit.Rows.push_back(CombinationQuoteRow(line));
  }
}

void TfrmMain::ApplyProgramSettings() {
  program_ = LoadProgramSettings(programDir_);
  for (const ProgramSettings::Link& link : program_.Links) {
    auto* item = new QListWidgetItem(QString::fromStdString(link.Caption), lvCharacterLink);
    item->setToolTip(QString::fromStdString(link.Readme));
    item->setData(Qt::UserRole, QString::fromStdString(link.Address));
  }
  setWindowTitle(QString::fromStdString(MainWindowCaption(program_.Company, options_.FileVersion, op_.ClientNo)));
  // Qt would append a display name to every caption; the task-bar title is kept for the tray tip.
  applicationTitle_ = "『" + std::to_string(op_.ClientNo) + "』--" + plat::GbkToUtf8(op_.ClientName);
  model_.bank.MemoBankHint.Text = plat::Utf8ToGbk(program_.TransferHint);
  model_.bank.MemoBespeakHint.Text = plat::Utf8ToGbk(program_.BespeakHint);
  model_.bank.MemoPasswordHint.Text = plat::Utf8ToGbk(program_.PasswordHint);
  model_.ticket.chkShdlshijia.Visible = program_.ShowShDlZeroOption;
  model_.agent.chkTransSHDLPrice.Visible = program_.ShowAgentZeroOption;   // the agent ticket reads it too
  model_.bank.rbAllJour.Visible = program_.JournalAllowAll;
  rbAllJour->setVisible(program_.JournalAllowAll);
  if (!program_.JournalAllowAll) settings_.sQueryMode = "1";
  op_.ShowExchangeTimes = program_.ShowExchangeTime;
  SetPageVisible("tsQueryHold", model_.bank.tsQueryHold, program_.SplitFundsHolds);
  if (program_.SplitFundsHolds) {
    PageControlHalvix->setTabText(PageControlHalvix->indexOf(Page("TabsHold")), QString::fromUtf8("查资金F7"));
    Page("tsQueryHold")->setLayout(new QVBoxLayout);
    Page("tsQueryHold")->layout()->addWidget(pnlHold);
  }
}

void TfrmMain::ApplyFundPasswordLogin() {
  for (const char* page : kTradingPasswordPages) SetPageVisible(page, false);
  pnlHold->setVisible(false);
  pnlFund->setMinimumHeight(0);
  pnlFund->setMaximumHeight(QWIDGETSIZE_MAX);
}

void TfrmMain::ApplyBackEndVersion() {
  bool v2006 = op_.ServerVersion == "2006";
  model_.bank.rbFundJour.Visible = v2006;
  if (!v2006) {
    rbFundJour->setVisible(false);
    rbAllJour->setVisible(false);
  }
  model_.bank.chkCombinehold.Visible = !v2006;
  model_.bank.StxtSingleDrawLimit.Visible = !v2006;
  model_.bank.StxtTotalDrawLimit.Visible = !v2006;
}

QWidget* TfrmMain::Page(std::string_view page) const {
  auto it = pages_.find(page);
  return it == pages_.end() ? nullptr : it->second;
}

void TfrmMain::ShowPage(std::string_view page) {
  QWidget* w = Page(page);
  // From the outer pages in: each tab control brings its page forward.
  std::vector<std::pair<QTabWidget*, QWidget*>> steps;
  for (QWidget* inner = w; inner && inner != this; inner = inner->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(inner->parentWidget() ? inner->parentWidget()->parentWidget() : nullptr))
      if (tabs->indexOf(inner) >= 0) steps.emplace_back(tabs, inner);
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) it->first->setCurrentWidget(it->second);
}

bool TfrmMain::PageShown(std::string_view page) const {
  QWidget* w = Page(page);
  if (!w) return false;
  auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
  if (!tabs || !tabs->isTabVisible(tabs->indexOf(w))) return false;
  // A page inside a hidden page is not offered either.
  for (const auto& [name, outer] : pages_)
    if (outer != w && outer->isAncestorOf(w) && !PageShown(name)) return false;
  return true;
}

TCustomNewList* TfrmMain::List(std::string_view name) const {
  auto it = lists_.find(name);
  return it == lists_.end() ? nullptr : it->second;
}

std::string TfrmMain::StatusText() const { return pnlHint->text().toStdString(); }

bool TfrmMain::GeneralOrderButtonShown() const { return !btnNewCombineEntrust->isHidden(); }
bool TfrmMain::OptionBoxShown(std::string_view name) const {
  QCheckBox* b = OptionBox(name);
  return b && !b->isHidden();
}

void TfrmMain::SyncFromModel() {
  ShowQuoteLists();
  SyncInfoPages();   // login information page
  pnlHint->setText(QString::fromStdString(model_.pnlHint.Text));
  pnlHint->setStyleSheet(StatusColor(model_.pnlHint.Color));
  pnlSocketStatus->setText(QString::fromStdString(model_.pnlSocketStatus.Text.empty() ? "通讯正常"
                                                                                        : model_.pnlSocketStatus.Text));
  pnlSocketStatus->setStyleSheet(StatusColor(model_.pnlSocketStatus.Color));
  PageControlHalvix->setEnabled(model_.PageControlHalvixEnabled);
  model_.agent.TabsCombineEntrust.Visible = model_.TabsCombineEntrustVisible;   // normal ticket: the agent answer decides
  for (const auto& [name, page] : pages_) {
    auto bound = pageStates_.find(page);
    const ControlState* state = bound != pageStates_.end() ? bound->second : nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
    if (state && tabs) tabs->setTabVisible(tabs->indexOf(page), state->Visible);
  }
  // The agent pages keep their visibility in the agent model.
  for (auto [name, state] : {std::pair{"TabsCombineEntrust", &model_.agent.TabsCombineEntrust},
                             std::pair{"TabSCombineEntrustConfig", &model_.agent.TabSCombineEntrustConfig}})
    SetPageVisible(name, *state, state->Visible);
  SyncBatchPages();   // batch and pre-entered orders: before the lists copy their rows
  for (auto& [name, list] : lists_) {
    const ListState* l = ListModel(list);
    if (!l || l->Rows == list->Lines()) continue;
    list->ClearLines();
    list->AddLines(l->Rows);
  }
  // The quote and combination lists, each from its own field.
  const std::pair<const char*, const ListState*> systemLists[] = {
      {"dxTreeListPriceSelected", &model_.system.dxTreeListPriceSelected},
      {"dxTreeListSelectPriceCode", &model_.system.dxTreeListSelectPriceCode},
      {"dxTreeListUnSelectPriceCode", &model_.system.dxTreeListUnSelectPriceCode},
      {"dxTreeListSelectPriceCodeCombine", &model_.system.dxTreeListSelectPriceCodeCombine},
      {"lst_Arbit", &model_.system.lst_Arbit}};
  for (const auto& [name, state] : systemLists)
    if (TCustomNewList* list = List(name); list && list->Lines() != state->Rows) {
      list->ClearLines();
      list->AddLines(state->Rows);
    }
  // The contract page's rows live beside the other lists in the model.
  if (TCustomNewList* contracts = List("NewListCodeBail"); contracts && contracts->Lines() != model_.NewListCodeBail.Lines) {
    contracts->ClearLines();
    contracts->AddLines(model_.NewListCodeBail.Lines);
  }
  SyncQueryPages();   // query pages: footers and the lists' enabled state
  SyncStatementPages();   // statements and online upgrade

  SyncBankPages();    // bank transfer, scheduled withdrawal and password pages

  RefreshNormalTicket();   // normal ticket
  SyncTicketSubPages();    // normal ticket sub-pages
  SyncConditionalPages();  // conditional orders
  SyncTriggerPages();      // trigger orders and orders from holdings
  SyncAgentPages();        // agent pages and the order detail window
  if (TCustomNewList* back = List("dxTreeListRealBack"); back && returnsShown_ != returns_.Added()) {
    returnsShown_ = returns_.Added();
    back->ClearLines();
    for (const std::string& line : returns_.Lines()) back->AddLine(plat::Utf8ToGbk(line));
    // A return wider than the panel widens the column, and the panel scrolls to show it whole.
    const QFontMetrics metrics(back->font());
    int widest = 0;
    for (const std::string& line : returns_.Lines())
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    back->horizontalHeader()->setMinimumSectionSize(widest + kReturnsCellPadding);
  }
}

void TfrmMain::FormActivate() {
  if (tag_ == 10) return;
  tag_ = 10;
  for (QTabWidget* tabs : {PageControlHalvix, PageControlPrice, PageControlEntrust, PageControlConfig})
    tabs->setCurrentIndex(0);
  model_.ActivePage = "TabsEntrust";
  model_.ActiveEntrustPage = "TabsNormalEntrust";
  model_.FocusIfEnabled(ticket::Code);
  udp_.SendToBackEnd(RegistrationDatagram(op_.ClientNo, "LoginIn"));
  // The ticket arrangement follows once the tickets exist.
}

void TfrmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  QMainWindow::changeEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose() {
  if (closed_) return;
  closed_ = true;
  ReleaseWindowServices();   // window procedure, tray, hot keys, copy-data orders and idle lock
  // Any failure ends the sequence; the window closes all the same.
  try {
    TmrSystem.stop();
    TimrReconnect.stop();
    timerEnabled_ = false;
    session_.SetSystemTimerEnabled(false);
    udp_.SendToBackEnd(RegistrationDatagram(op_.ClientNo, "LogOut"));
    udp_.ReturnsProxy = nullptr;
    ReturnsRelaySocket.reset();
    if (op_.ShowQuotes) {
      udp_.SendToPriceServer(PriceServerDatagram(op_.ClientNo, "LogOut|", timerState_.SubscribedCodes));
      udp_.PriceProxy = nullptr;
      PriceRelaySocket.reset();
    }
    link_.Close();
    WSocketRealBack.Close();
    WSocketPrice.Close();
    if (SaveListLayouts) WriteLayouts();
    SaveSettings();
    RemoveTempFolder(programDir_);
    if (moveLabel_) moveLabel_->StopScroll();
    DeletePrintFiles(clientDir_);
    model_.AgentClients.clear();
  } catch (const std::exception& e) {
    Log(std::string("close: ") + e.what());
  }
}

void TfrmMain::WriteLayouts() {
  for (const auto& [name, list] : lists_) SaveTreeListLayout(*list, name, layoutStore_);
}

void TfrmMain::SaveSettings() {
  QRect g = geometry();
  settings_.Heigth = g.height();
  settings_.Width = g.width();
  settings_.Top = g.top();
  settings_.Left = g.left();
  settings_.EntrustHeight = tradePanelHeight_;
  // A login that forces the panels off (fund password, no quote service) keeps the client's choice.
  if (op_.PasswordKind != 3 && op_.ShowQuotes) settings_.ShowQuoteBoard = ShowQuoteBoard;
  if (op_.PasswordKind != 3) settings_.ShowReturnsPanel = ShowReturnsPanel;
  settings_.bShowNewCombineBtn = ShowNewCombineBtn;
  if (queryPages_) {   // query pages: the order query's hide boxes
    settings_.SetListOption("委托查询隐藏已撤", queryPages_->State().HideCancelled);
    settings_.SetListOption("委托查询隐藏已成", queryPages_->State().HideFilled);
  }
  SaveClientSettings(clientIni_, settings_, true);
  SaveProgramSettings(programDir_, program_, plat::GbkToUtf8(model_.bank.MemoBespeakHint.Text), ShowNewCombineBtn);
}

void TfrmMain::RestoreDefaultLayouts() {
  SaveListLayouts = false;
  DeleteFormLayouts(layoutStore_, "frmMain");
}

void TfrmMain::TmrSystemTimer() {
  if (!timerEnabled_) return;
  FeedQuoteTimer();
  mainTimer_->TmrSystemTimer();
  SyncFromModel();
  IdleLockTick();   // idle lock: after the tick, so that ticks go on while it is shown
}

void TfrmMain::HandleAnswerData(std::string_view bytes, int errorCode) {
  reception_.HandleAnswerData(bytes, errorCode);
  SyncFromModel();
}

int TfrmMain::CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) {
  return deltrex::CenteredMessageBox(plat::HandleOf(this), text, type, buttons);
}

void TfrmMain::Beep(int hz, int ms) { plat::Beep(hz, ms); }

void TfrmMain::Log(std::string_view line) {
  if (logs_.size() >= 200) logs_.erase(logs_.begin());
  logs_.emplace_back(line);
}

double TfrmMain::TimeOfDay() {
  plat::DateTime t = plat::LocalNow();
  return (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
}

void TfrmMain::SetReconnectTimer(bool enabled) {
  if (enabled)
    TimrReconnect.start();
  else
    TimrReconnect.stop();
}

void TfrmMain::RestartProgram() {
  close();
  plat::RestartSelf({});
}

int TfrmMain::Today() { return options_.Today ? options_.Today : TodayAsInt(); }

// normal ticket: the caller goes on only afterwards, so the message loop runs until a
// single-shot timer ends it; the thread never sleeps.
void TfrmMain::Wait(int ms) {
  plat::ModalLoop loop;
  QTimer done;
  done.setSingleShot(true);
  QObject::connect(&done, &QTimer::timeout, [&loop] { loop.End(0); });
  done.start(std::max(ms, 0));
  loop.Run();
}

std::vector<std::string> TfrmMain::QueryClients() {
  std::vector<std::string> clients;
  for (const std::string& item : model_.bank.CboQueryEntrustClientId.Items) clients.push_back(FirstWord(item));   // normal ticket
  return clients;
}

bool TfrmMain::OrderPageActive() { return PageControlHalvix->currentWidget() == Page("TabsEntrust"); }

bool TfrmMain::NormalTicketShown() {
  return OrderPageActive() && PageControlEntrust->currentWidget() == Page("TabsNormalEntrust");
}

void TfrmMain::ShowSystemNotice(const std::string& text) { model_.system.MemoSystemInfo.Text += plat::Utf8ToGbk(text); }

int RunMainWindow(TROperator& op, TradeSocket& socket, const MainWindowOptions& options) {
  std::unique_ptr<TfrmMain> window;
  try {
    window = std::make_unique<TfrmMain>(op, socket, options);
    window->StatementRecheck = options.StatementRecheck;
    window->LoginCertificateText = options.LoginCertificateText;
  } catch (const std::runtime_error& e) {
    CenteredMessageBox(0, e.what(), BoxType::Error, kButtonsOk);
    socket.Close();
    return 1;
  }
  TfrmMain& w = *window;
  socket.OnDataAvailable = [&w](std::string_view bytes, int error) { w.HandleAnswerData(bytes, error); };
  socket.OnSessionClosed = [&w](int error) { w.Session().TradeSocketSessionClosed(error); };
  w.setAttribute(Qt::WA_QuitOnClose, false);
  w.show();
  w.activateWindow();
  // Registers with the returns even where the window manager never activates the window.
  QTimer::singleShot(0, &w, [&w] { w.FormActivate(); });
  // Closing the window ends the program's loop.
  struct Quit : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) plat::PostQuitMessage(0);
      return false;
    }
  } quit;
  w.installEventFilter(&quit);
  plat::RunMessageLoop();
  socket.OnDataAvailable = nullptr;
  socket.OnSessionClosed = nullptr;
  return 0;
}

// --- query pages ---
void TfrmMain::ConnectQueryPages() {
  // Seconds of the tick count: the throttle must not follow changes of the wall clock.
  queryPages_ = std::make_unique<QueryPages>(context_, [] { return plat::TickCount() / 1000.0; });
  QueryPageState& s = queryPages_->State();
  s.ShowTotal = settings_.ShowTotal;
  s.HideCancelled = settings_.ListOption("委托查询隐藏已撤");
  s.HideFilled = settings_.ListOption("委托查询隐藏已成");
  s.SplitMode = program_.SplitFundsHolds;
  s.QueryMode = op_.ServerVersion == "2006" ? settings_.sQueryMode : "0";
  if (!program_.JournalAllowAll) s.QueryMode = "1";
  if (op_.ServerVersion != "2006") model_.CombinedHoldingsOption = settings_.bshowCombinehold;
  connect(rbFundJour, &QRadioButton::toggled, this, [this](bool fund) {
    queryPages_->State().QueryMode = fund ? "1" : "0";
  });
  // The funds summary: six untitled columns of label/value pairs.
  if (!List("dxTreeListQueryFund")) {
    auto* fund = new TNewList(pnlFund);
    fund->setObjectName("dxTreeListQueryFund");
    if (!pnlFund->layout()) new QVBoxLayout(pnlFund);
    pnlFund->layout()->addWidget(fund);
    fund->Loaded("frmMain");
    fund->SetHeaderShown(false);   // label and value pairs: nothing to head
    for (int tag = 1; tag <= 6; ++tag) {
      fund->Fields.push_back("Col" + std::to_string(tag) + "|ftString");
      fund->AddColumn("dxTreeListQueryFundColumn" + std::to_string(tag), "", tag, tag % 2 ? 110 : 130);
    }
    lists_["dxTreeListQueryFund"] = fund;
    listStates_[fund] = &model_.bank.dxTreeListQueryFund;
  }
  for (auto [name, member] : {std::pair{"dxTreeListQueryEntrust", &BankModel::dxTreeListQueryEntrust},
                             std::pair{"dxTreeListQueryBusin", &BankModel::dxTreeListQueryBusin},
                             std::pair{"dxTreeListQueryCurrent", &BankModel::dxTreeListQueryCurrent},
                             std::pair{"dxTreeListHoldsInfo", &BankModel::dxTreeListHoldsInfo},
                             std::pair{"lstCombinehold", &BankModel::lstCombinehold},
                             std::pair{"dxTreeListQueryFund", &BankModel::dxTreeListQueryFund}}) {
    TCustomNewList* list = List(name);
    if (!list) continue;
    // The list's own handlers (sideways scrolling, row tint) run first.
    auto keys = list->onKeyDown;
    list->onKeyDown = [this, list, keys, member](int vk, bool shift, bool ctrl, bool alt) {
      if (keys && keys(vk, shift, ctrl, alt)) return true;
      (model_.bank.*member).Selected = list->GetSelectedIndex();
      queryPages_->ListKeyDown(member, vk);
      SyncFromModel();
      return false;   // the key still moves the selection
    };
    auto draw = list->onCustomDrawCell;
    list->onCustomDrawCell = [list, draw, member](plat::TreeListCellDraw& d) {
      if (draw) draw(d);
      if (d.row < 0 || d.row >= static_cast<int>(list->Lines().size()) || d.column >= list->ColumnCount()) return;
      int field = list->Column(d.column).tag - 1;
      static constexpr plat::COLORREF kColors[] = {0, plat::RGB(0, 0, 0), plat::RGB(255, 0, 0), plat::RGB(0, 128, 0),
                                                   plat::RGB(0, 0, 255), plat::RGB(128, 128, 0), plat::RGB(0, 0, 128),
                                                   plat::RGB(128, 0, 0)};
      CellColor c = QueryCellColor(member, field, GetField(list->Lines()[d.row], field, list->MaskChar));
      if (c != CellColor::None && !d.selected) d.text = kColors[static_cast<int>(c)];
    };
  }
  connect(PageControlHalvix, &QTabWidget::currentChanged, this, [this](int) {
    QWidget* page = PageControlHalvix->currentWidget();
    if (!page) return;
    model_.ActivePage = page->objectName().toStdString();
    queryPages_->PageChange();
    SyncFromModel();
  });
  tmrRecvMessage.setInterval(1000);
  connect(&tmrRecvMessage, &QTimer::timeout, this, [this] { tmrRecvMessageTimer(); });
  tmrRecvMessage.start();
  BuildQueryBars();
}

// The filter bars over the query lists and the footers under them.
void TfrmMain::BuildQueryBars() {
  QueryPages& q = *queryPages_;
  auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
  auto toDate = [](int d) { return QDate(d / 10000, d / 100 % 100, d % 100); };
  auto fromDate = [](const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); };
  auto dateEdit = [&](QWidget* parent, const char* name, int* value) {
    auto* e = plat::NewDatePicker(toDate(*value), parent);
    e->setObjectName(name);
    connect(e, &QDateEdit::dateChanged, this, [value, fromDate](const QDate& d) { *value = fromDate(d); });
    return e;
  };
  auto button = [&](QWidget* parent, const char* name, const char* caption, auto onClick) {
    auto* b = new QPushButton(text(caption), parent);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, [this, onClick] {
      onClick();
      SyncFromModel();
    });
    return b;
  };
  auto exportLabel = [&](QWidget* parent, const char* name, const char* caption) {
    auto* b = button(parent, name, caption, [this] { ExportQueryList(); });
    b->setFlat(true);
    return b;
  };
  // Page layout: bar, list, footer.
  auto frame = [&](const char* page, const char* listName) -> std::pair<QHBoxLayout*, QLabel*> {
    QWidget* w = Page(page);
    TCustomNewList* list = List(listName);
    if (!w || !list) return {nullptr, nullptr};
    ClearPageLayout(w);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    v->addWidget(list, 1);
    auto* footer = new QLabel(w);
    footer->setObjectName(std::string(listName).append("Footer").c_str());
    v->addWidget(footer);
    return {bar, footer};
  };
  auto history = [&](QWidget* parent, QHBoxLayout* bar, const char* box, const char* start, const char* end,
                     const char* query, int* from, int* to, auto onToggle, auto onQuery) {
    auto* his = new QCheckBox(text("查历史"), parent);
    his->setObjectName(box);
    QDateEdit* a = dateEdit(parent, start, from);
    QDateEdit* b = dateEdit(parent, end, to);
    QPushButton* go = button(parent, query, "查询", onQuery);
    for (QWidget* x : std::initializer_list<QWidget*>{his, a, b, go}) bar->addWidget(x);
    for (QWidget* x : std::initializer_list<QWidget*>{a, b, go}) x->setVisible(false);
    connect(his, &QCheckBox::toggled, this, [this, a, b, go, from, to, toDate, onToggle](bool on) {
      onToggle(on);
      for (QWidget* x : std::initializer_list<QWidget*>{a, b, go}) x->setVisible(on);
      a->setDate(toDate(*from));
      b->setDate(toDate(*to));
      SyncFromModel();
    });
    return his;
  };
  auto codeEdit = [&](QWidget* parent, QHBoxLayout* bar, const char* name, std::string* code, bool orders) {
    bar->addWidget(new QLabel(text("合约"), parent));
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    bar->addWidget(e);
    connect(e, &QLineEdit::textChanged, this, [code](const QString& t) { *code = plat::Utf8ToGbk(t.toStdString()); });
    connect(e, &QLineEdit::textEdited, this, [this, e, name] { ExpandQuickCode(e, name); });
    connect(e, &QLineEdit::returnPressed, this, [this, orders] {
      queryPages_->CodeEditEnter(orders);
      SyncFromModel();
    });
  };

  QueryPageState& s = q.State();
  if (auto [bar, footer] = frame("TabsQueryEntrust", "dxTreeListQueryEntrust"); bar) {
    QWidget* page = Page("TabsQueryEntrust");
    codeEdit(page, bar, "EdtQueryEntrustCode", &s.EntrustCode, true);
    history(page, bar, "chkboxEntrustHis", "DateTimeQueryEntrustStart", "DateTimeQueryEntrustEnd", "btnQueryEntrust",
            &s.EntrustStart, &s.EntrustEnd, [this](bool on) { queryPages_->chkboxEntrustHisClick(on); },
            [this] { queryPages_->btnQueryEntrustClick(); });
    auto* hideCancelled = new QCheckBox(text("隐藏撤消"), page);
    hideCancelled->setObjectName("CheckBoxHideWitdrw");
    auto* hideFilled = new QCheckBox(text("隐藏已成"), page);
    hideFilled->setObjectName("CheckBoxHideBusin");
    hideCancelled->setChecked(s.HideCancelled);
    hideFilled->setChecked(s.HideFilled);
    for (QCheckBox* box : {hideCancelled, hideFilled}) {
      bar->addWidget(box);
      connect(box, &QCheckBox::clicked, this, [this, hideCancelled, hideFilled] {
        queryPages_->HideBoxClick(hideCancelled->isChecked(), hideFilled->isChecked());
        SyncFromModel();
      });
    }
    bar->addWidget(button(page, "btnWidthdrwAll", "全部撤单", [this] { orderList_->List.btnWidthdrwAllClick(); }));
    bar->addStretch(1);
    bar->addWidget(exportLabel(page, "lblExportQryEntrust", "导出委托查询数据"));
    queryFooters_.emplace_back(footer, true);
  }
  if (auto [bar, footer] = frame("TabsQueryReal", "dxTreeListQueryBusin"); bar) {
    QWidget* page = Page("TabsQueryReal");
    codeEdit(page, bar, "EdtQueryBusinCode", &s.BusinCode, false);
    QCheckBox* his = history(
        page, bar, "chkboxRealHis", "DateTimeQueryBusinStart", "DateTimeQueryBusinEnd", "BtnQueryBusin", &s.BusinStart,
        &s.BusinEnd,
        [this](bool on) {
          queryPages_->chkboxRealHisClick(on);
          for (std::size_t i = 1; i < queryBusinModes_.size(); ++i) queryBusinModes_[i]->setEnabled(!on);
          if (on && !queryBusinModes_.empty()) queryBusinModes_[0]->setChecked(true);
        },
        [this] { queryPages_->BtnQueryBusinClick(); });
    const std::pair<const char*, const char*> kModes[] = {{"rbtnBusinDetail", "分笔成交明细"},
                                                          {"rbtnBusinEntrust", "按委托汇总"},
                                                          {"rbtnBusinPrice", "按成交价位汇总"},
                                                          {"rbtncode", "按合约汇总"}};
    for (int i = 0; i < 4; ++i) {
      auto* r = new QRadioButton(text(kModes[i].second), page);
      r->setObjectName(kModes[i].first);
      r->setChecked(i == 0);
      bar->addWidget(r);
      queryBusinModes_.push_back(r);
      connect(r, &QRadioButton::clicked, this, [this, i, his] {
        if (i != 0 && his->isChecked()) {
          QSignalBlocker quiet(his);
          his->setChecked(false);
        }
        queryPages_->FillModeClick(static_cast<FillMode>(i));
        his->setEnabled(i == 0);
        SyncFromModel();
      });
    }
    bar->addStretch(1);
    bar->addWidget(exportLabel(page, "lblExportQryBusin", "导出成交查询数据"));
    queryFooters_.emplace_back(footer, false);
  }
  if (auto [bar, footer] = frame("TabsCurrent", "dxTreeListQueryCurrent"); bar) {
    QWidget* page = Page("TabsCurrent");
    bar->addWidget(dateEdit(page, "DateTimeQueryCurrentStart", &s.CurrentStart));
    bar->addWidget(dateEdit(page, "DateTimeQueryCurrentEnd", &s.CurrentEnd));
    bar->addWidget(button(page, "BtnQueryCurrent", "查询", [this] { queryPages_->BtnQueryCurrentClick(); }));
    bar->addStretch(1);
    footer->setVisible(false);
  }
  if (auto* hold = qobject_cast<QVBoxLayout*>(pnlHold->layout())) {
    auto* bar = new QHBoxLayout;
    hold->insertLayout(0, bar);
    bar->addWidget(button(pnlHold, "btnRefreshFundHold", s.SplitMode ? "刷新资金" : "刷新资金/持仓", [this] {
      if (queryPages_->State().SplitMode && model_.ActivePage == "tsQueryHold") queryPages_->btnQueryHoldClick();
      else queryPages_->btnRefreshFundHoldClick();
    }));
    auto* combine = new QCheckBox(text("持仓合并"), pnlHold);
    combine->setObjectName("chkCombinehold");
    combine->setChecked(model_.CombinedHoldingsOption);
    combine->setVisible(op_.ServerVersion != "2006");
    connect(combine, &QCheckBox::clicked, this, [this](bool on) {
      queryPages_->chkCombineholdClick(on);
      settings_.bshowCombinehold = on;
      WriteClientIniBool(clientIni_, "configs", "bshowCombinehold", on);
      SyncFromModel();
    });
    bar->addWidget(combine);
    bar->addStretch(1);
    bar->addWidget(exportLabel(pnlHold, "lblExportQryHold", "导出持仓查询数据"));
  }
}

void TfrmMain::SyncQueryPages() {
  if (!queryPages_) return;
  // The holdings panel shows the merged holdings in place of the holdings while 持仓合并 is on.
  const bool merged = model_.CombinedHoldingsOption;
  if (TCustomNewList* l = List("lstCombinehold")) l->setVisible(merged);
  if (TCustomNewList* l = List("dxTreeListHoldsInfo")) l->setVisible(!merged);
  for (auto& [label, orders] : queryFooters_) {
    std::string t;
    if (orders)
      t = queryPages_->OrderFooter(0) + "  " + plat::Utf8ToGbk("委手 ") + queryPages_->OrderFooter(7) + "  " +
          plat::Utf8ToGbk("成手 ") + queryPages_->OrderFooter(8);
    else
      t = queryPages_->FillFooter(0) + "  " + plat::Utf8ToGbk("手数 ") + queryPages_->FillFooter(8);
    label->setVisible(queryPages_->State().ShowTotal);
    label->setText(QString::fromStdString(plat::GbkToUtf8(t)));
  }
  for (auto [name, state] : {std::pair{"dxTreeListQueryBusin", &model_.bank.dxTreeListQueryBusin},
                             std::pair{"dxTreeListQueryEntrust", &model_.bank.dxTreeListQueryEntrust}})
    if (TCustomNewList* list = List(name)) list->setEnabled(state->Enabled);
}

void TfrmMain::tmrRecvMessageTimer() {
  if (!queryPages_->State().RecvTimerEnabled) return;
  queryPages_->TmrRecvMessageTimer();
  SyncFromModel();
}

std::string TfrmMain::ExportListName() const {
  const std::string& page = model_.ActivePage;
  if (page == "TabsQueryEntrust") return "dxTreeListQueryEntrust";
  if (page == "TabsQueryReal") return "dxTreeListQueryBusin";
  if (page == "TabsHold" || page == "tsQueryHold")
    return model_.CombinedHoldingsOption ? "lstCombinehold" : "dxTreeListHoldsInfo";
  return {};
}

std::string TfrmMain::ExportQueryList() {
  std::string name = ExportListName();
  TCustomNewList* list = name.empty() ? nullptr : List(name);
  if (!list) return {};
  auto box = [this](std::string_view text, bool error) {
    CenteredMessageBox(text, error ? BoxType::Error : BoxType::Information, kButtonsOk);
  };
  if (list->Lines().empty()) {
    box("没有数据可以导出！", false);
    return {};
  }
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(this);
  ofn.filters = {{"CSV文件(*.csv)", "*.csv"}};
  ofn.initialDir = DocumentsFolder();
  ofn.file = ofn.initialDir + ExportFileName(name, Today());
  ofn.defExt = "csv";
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_PATHMUSTEXIST;
  if (!plat::GetSaveFileName(ofn)) return {};
  return ExportListToCsvPath(*list, ofn.file, box);
}

// --- quote board ---
namespace {
constexpr const char* kQuoteListNames[] = {"dxTreeListPriceSelected", "dxTreeListPriceSh", "dxTreeListPriceDl",
                                           "dxTreeListPriceZz", "dxTreeListPriceSj"};
constexpr int kQuoteListFontSize = 11;   // "宋体" of height -14
constexpr int kRecordsPerTick = 51;
}  // namespace

void TfrmMain::CreateQuoteBoard() {
  StringList* rows[] = {&model_.system.dxTreeListPriceSelected.Rows, &model_.dxTreeListPriceSh.rows.Lines,
                        &model_.dxTreeListPriceDl.rows.Lines, &model_.dxTreeListPriceZz.rows.Lines,
                        &model_.dxTreeListPriceSj.rows.Lines};
  for (int i = 0; i < 5; ++i) {
    auto state = std::make_unique<QuoteListState>(*rows[i], i == 4);
    state->FontSize = kQuoteListFontSize;
    state->MakeFlashCells();
    if (TCustomNewList* list = List(kQuoteListNames[i])) {
      // Prices and amounts, from the last price on, read right-aligned.
      for (int c = 2; c < list->ColumnCount(); ++c) list->SetColumnAlign(c, plat::CellAlign::Right);
      QuoteListState* st = state.get();
      list->onCustomDrawCell = [st](plat::TreeListCellDraw& d) {
        const CellStyle style = st->StyleOf(d.row, d.column);
        d.text = style.Color;
        plat::LOGFONT font;
        font.lfHeight = -(style.FontSize * 96 + 36) / 72;
        font.lfWeight = style.Bold ? plat::FW_BOLD : plat::FW_NORMAL;
        d.font = font;
      };
    }
    quoteLists_.push_back(std::move(state));
    // Scrolling shows other rows: the next tick registers them while the timer runs.
    if (TCustomNewList* list = List(kQuoteListNames[i]))
      connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (timerEnabled_) timerState_.QuoteCodesChanged = true;
      });
  }
  quoteCodes_.Selected = model_.dxTreeListSelectPriceCode.Lines = model_.system.dxTreeListSelectPriceCode.Rows;
  CreateQuoteCodePage();
  connect(PageControlPrice, &QTabWidget::currentChanged, this, [this] { timerState_.QuoteCodesChanged = true; });
}

// The "自选行情" settings page: the two code lists with the move buttons between them.
void TfrmMain::CreateQuoteCodePage() {
  QWidget* page = Page("TabSPriceConfig");
  TCustomNewList* from = List("dxTreeListUnSelectPriceCode");
  TCustomNewList* to = List("dxTreeListSelectPriceCode");
  if (!page || !from || !to) return;
  ClearPageLayout(page);
  from->SetMultiSelect(true);
  to->SetMultiSelect(true);
  auto* row = new QHBoxLayout(page);
  auto group = [&](const char* title, QWidget* list) {
    auto* box = new QGroupBox(QString::fromUtf8(title), page);
    (new QVBoxLayout(box))->addWidget(list);
    row->addWidget(box, 1);
  };
  group("可选行情代码", from);
  auto* moves = new QVBoxLayout;
  row->addLayout(moves);
  QuoteCodeButton("btnPriceRight", "右移     >", moves, &QuoteCodeLists::MoveRight);
  QuoteCodeButton("btnPriceRightAll", "全部右移 >>", moves, &QuoteCodeLists::MoveRightAll);
  QuoteCodeButton("btnPriceLeft", "左移     <", moves, &QuoteCodeLists::MoveLeft);
  QuoteCodeButton("btnPriceLeftAll", "全部左移 <<", moves, &QuoteCodeLists::MoveLeftAll);
  group("已选行情代码", to);
  auto* order = new QVBoxLayout;
  row->addLayout(order);
  QuoteCodeButton("btnPriceUp", "", order, nullptr);
  QuoteCodeButton("btnPriceDown", "", order, nullptr);
  btnPriceSave = new QPushButton(QString::fromUtf8("保存[&O]"), page);
  btnPriceSave->setObjectName("btnPriceSave");
  btnPriceSave->setEnabled(false);
  order->addWidget(btnPriceSave);
  connect(btnPriceSave, &QPushButton::clicked, this, [this] { btnPriceSaveClick(); });
  // A double click moves the selected rows across, as the single move buttons do.
  connect(from, &QAbstractItemView::doubleClicked, this, [this] {
    if (!List("dxTreeListUnSelectPriceCode")->Lines().empty()) findChild<QPushButton*>("btnPriceRight")->click();
  });
  connect(to, &QAbstractItemView::doubleClicked, this, [this] {
    if (!List("dxTreeListSelectPriceCode")->Lines().empty()) findChild<QPushButton*>("btnPriceLeft")->click();
  });
}

void TfrmMain::QuoteCodeButton(const char* name, const char* caption, QBoxLayout* column,
                               std::string (QuoteCodeLists::*move)()) {
  auto* button = new QPushButton(QString::fromUtf8(caption), Page("TabSPriceConfig"));
  button->setObjectName(name);
  if (!move)
    button->setIcon(style()->standardIcon(std::string_view(name) == "btnPriceUp" ? QStyle::SP_ArrowUp
                                                                                  : QStyle::SP_ArrowDown));
  column->addWidget(button);
  const bool up = std::string_view(name) == "btnPriceUp";
  connect(button, &QPushButton::clicked, this, [this, move, up] {
    TCustomNewList* from = List("dxTreeListUnSelectPriceCode");
    TCustomNewList* to = List("dxTreeListSelectPriceCode");
    quoteCodes_.Selectable = from->Lines();
    quoteCodes_.Selected = to->Lines();
    const std::vector<int> a = from->SelectedRows(), b = to->SelectedRows();
    quoteCodes_.SelectableMarks = std::set<int>(a.begin(), a.end());
    quoteCodes_.SelectedMarks = std::set<int>(b.begin(), b.end());
    if (move) {
      const std::string message = (quoteCodes_.*move)();
      if (!message.empty()) {
        CenteredMessageBox(message, BoxType::Information, kButtonsOk);
        return;
      }
    } else if (up) {
      quoteCodes_.MoveUp();
    } else {
      quoteCodes_.MoveDown();
    }
    PutQuoteCodes();
  });
}

void TfrmMain::PutQuoteCodes() {
  model_.system.dxTreeListUnSelectPriceCode.Rows = model_.dxTreeListUnSelectPriceCode.Lines = quoteCodes_.Selectable;
  model_.system.dxTreeListSelectPriceCode.Rows = quoteCodes_.Selected;
  if (btnPriceSave) btnPriceSave->setEnabled(quoteCodes_.SaveEnabled);
  SyncFromModel();
  TCustomNewList* to = List("dxTreeListSelectPriceCode");
  for (int r : quoteCodes_.SelectedMarks) to->SelectRow(r);
}

int TfrmMain::ActiveQuotePage() const { return PageControlPrice->currentIndex(); }
void TfrmMain::SetActiveQuotePage(int page) { PageControlPrice->setCurrentIndex(page); }

void TfrmMain::PriceDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port) {
  // Only the configured price server feeds the board.
  if (!IsFromPriceServer(op_, address, port)) return;
  quoteIntake_.Feed(bytes);
}

void TfrmMain::ProxyPriceDataAvailable(TqxUDPSocket& socket) {
  char buffer[kRelayDatagramSize] = {};
  int length = 0;
  std::uint32_t host = 0;
  std::uint16_t port = 0;
  bool read = false;
  try {
    read = socket.ReceiveBuf(buffer, kRelayDatagramSize, length, host, port);
  } catch (const TUDPException&) {
    PriceRelayReady = false;
    receiver_.AddLine("错误：接收行情侦听失败，请检查代理网络是否正常！！");
    SyncFromModel();
    return;
  }
  if (!read || !IsFromPriceServer(op_, host, port)) return;
  quoteIntake_.FeedRelayed(std::string_view(buffer, static_cast<std::size_t>(std::clamp(length, 0, kRelayDatagramSize))));
}

void TfrmMain::FeedQuoteTimer() {
  if (!op_.ShowQuotes) return;
  quoteIntake_.CombinationPageShown = ActiveQuotePage() == 5;
  if (quoteIntake_.QuotesReceived) timerState_.QuotesArrived = true;
  timerState_.SubscribeVisibleRows = ShowQuoteBoard;
  const int room = kRecordsPerTick - static_cast<int>(timerState_.PriceRecordQueue.size());
  if (room > 0) QuoteIntake::Take(quoteIntake_.QuoteQueue, timerState_.PriceRecordQueue, room);
  const int arbiRoom = kRecordsPerTick - static_cast<int>(timerState_.ArbiPriceRecordQueue.size());
  if (arbiRoom > 0) QuoteIntake::Take(quoteIntake_.ArbiQuoteQueue, timerState_.ArbiPriceRecordQueue, arbiRoom);
}

void TfrmMain::ApplyPriceRecord(const std::string& record) {
  const std::vector<std::string> f = QuoteFields(record);
  if (NormalTicketQuotes)
    ApplyTicketQuote(*NormalTicketQuotes, f, settings_.EntrustPriceChangFlag, CheckBoxCombinePrice->isChecked());
  if (AgentTicketQuotes)
    ApplyTicketQuote(*AgentTicketQuotes, f, settings_.AgentPriceChangFlag, CheckBoxCombinePrice->isChecked(), false);
  FillDepthFromRecord(f);
  const int page = ActiveQuotePage();
  if (page >= 0 && page < static_cast<int>(quoteLists_.size()))
    quoteLists_[static_cast<std::size_t>(page)]->ApplyRecord(f, timerState_.QuoteFlashOption, TimeOfDay() * 86400);
}

void TfrmMain::AgeQuoteFlashes(double timeOfDay) {
  if (CombinationListShown()) return AgeCombinationFlashes(timeOfDay);   // combination quote board
  const int page = ActiveQuotePage();
  if (page < 0 || page >= static_cast<int>(quoteLists_.size())) return;
  quoteLists_[static_cast<std::size_t>(page)]->AgeFlashes(timeOfDay * 86400);
  if (TCustomNewList* list = List(kQuoteListNames[page])) list->viewport()->update();
}

std::vector<std::string> TfrmMain::VisibleQuoteCodes() {
  if (CombinationListShown()) return VisibleCombinationCodes();   // combination quote board
  const int page = ActiveQuotePage();
  if (page < 0 || page >= static_cast<int>(quoteLists_.size())) return {};
  ShowQuoteLists();
  TCustomNewList* list = List(kQuoteListNames[page]);
  const StringList& rows = quoteLists_[static_cast<std::size_t>(page)]->Rows();
  // A list not on screen (minimised window, no layout yet) has no visible band: all its rows count.
  if (!list || !list->isVisible()) return VisibleRowCodes(rows, 0, static_cast<int>(rows.size()) - 1);
  const int top = std::max(list->rowAt(0), 0);
  int bottom = list->rowAt(std::max(list->viewport()->height() - 1, 0));
  if (bottom < 0) bottom = static_cast<int>(rows.size()) - 1;
  return VisibleRowCodes(rows, top, bottom);
}

std::vector<std::string> TfrmMain::TicketCodes() {
  if (!NormalTicketQuotes) return {};
  std::string code = NormalTicketQuotes->TicketCode();
  if (code.empty()) return {};
  return {code};
}

void TfrmMain::ShowQuoteLists() {
  if (model_.system.dxTreeListUnSelectPriceCode.Rows != model_.dxTreeListUnSelectPriceCode.Lines)
    model_.system.dxTreeListUnSelectPriceCode.Rows = model_.dxTreeListUnSelectPriceCode.Lines;
  for (std::size_t i = 0; i < quoteLists_.size(); ++i) {
    TCustomNewList* list = List(kQuoteListNames[i]);
    if (!list) continue;
    const StringList& rows = quoteLists_[i]->Rows();
    const StringList& shown = list->Lines();
    if (rows.size() != shown.size()) {
      list->ClearLines();
      list->AddLines(rows);
      continue;
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r] != shown[r]) list->SetLine(static_cast<int>(r), rows[r]);
  }
}

void TfrmMain::chkEntrustPriceChangeClick(bool on) {
  settings_.EntrustPriceChangFlag = on;
  WriteClientIniBool(clientIni_, "EntrustFlag", "EntrustPriceChangFlag", on);
}

void TfrmMain::chkFlashPriceClick(bool on) {
  settings_.FlashPriceFlag = timerState_.QuoteFlashOption = on;
  WriteClientIniBool(clientIni_, "Configs", "FlashPriceFlag", on);
  // The timer ages flashes only while the option is on: cells caught flashing settle now.
  if (!on)
    for (auto& list : quoteLists_) list->AgeFlashes(std::numeric_limits<double>::max());
}

bool TfrmMain::btnPriceSaveClick() {
  StringList quoteRows;
  if (!quoteCodes_.Save(clientDir_ + "SelectPriceCode.ini", quoteRows)) {
    CenteredMessageBox("不能写入文件 " + clientDir_ + "SelectPriceCode.ini", BoxType::Error, kButtonsOk);
    return false;
  }
  model_.system.dxTreeListSelectPriceCode.Rows = model_.dxTreeListSelectPriceCode.Lines = quoteCodes_.Selected;
  model_.system.dxTreeListPriceSelected.Rows = std::move(quoteRows);
  if (btnPriceSave) btnPriceSave->setEnabled(false);
  quoteLists_.at(0)->MakeFlashCells();
  timerState_.QuoteCodesChanged = true;
  SyncFromModel();
  return true;
}

// --- normal ticket ---

// The normal ticket as the quote board sees it: the model's ticket controls, the code only while
// the ticket's page is in front.
class TfrmMain::NormalQuoteTicket : public QuoteTicket {
 public:
  explicit NormalQuoteTicket(TfrmMain& w) : w_(w) {}
  std::string TicketCode() override {
    return w_.NormalTicketShown() ? TrimText(w_.model_.ticket.ComboBoxNormalEntrustCode.Text) : std::string();
  }
  void ShowQuoteHints(const std::string& buyPrice, const std::string& buyAmount, const std::string& salePrice,
                      const std::string& saleAmount, const std::string& lastPrice) override {
    w_.model_.ticket.lblNormalBuyPrice.Text = buyPrice;
    w_.model_.ticket.lblNormalBuyAmounmt.Text = buyAmount;
    w_.model_.ticket.lblNormalSalePrice.Text = salePrice;
    w_.model_.ticket.lblNormalSaleAmount.Text = saleAmount;
    w_.model_.ticket.lblLastPrice.Text = lastPrice;
  }
  bool PriceWhollySelected() override {
    const SessionModel::Control& price = w_.model_.ticket.EdtNormalEntrustPrice;
    if (price.Text.empty() || price.TextSelected) return true;
    // The user's own selection lives in the edit.
    QLineEdit* edit = w_.ticketView_ ? w_.ticketView_->EdtNormalEntrustPrice : nullptr;
    return edit && edit->hasSelectedText() && edit->selectedText() == edit->text();
  }
  std::string PriceText() override { return w_.model_.ticket.EdtNormalEntrustPrice.Text; }
  std::string SideText() override { return SelectedWord(w_.model_.ticket.ComboBoxNormalEntrustBs); }
  void SetPrice(const std::string& text) override {
    SessionModel::Control& price = w_.model_.ticket.EdtNormalEntrustPrice;
    price.Text = text;
    price.TextSelected = true;
  }
  std::optional<std::string> OverPrice(const std::string& code) override {
    for (const std::string& row : w_.model_.ticket.NewListDefaultAmount.Rows) {
      if (TrimText(GetField(row, 0)) != TrimText(code)) continue;
      std::string over = TrimText(GetField(row, 3));
      if (over.empty() || over == "0") return std::nullopt;
      return over;
    }
    return std::nullopt;
  }
  void ShowLimits(const std::string& down, const std::string& up, const std::string& range) override {
    if (!down.empty()) w_.model_.ticket.lblDownLimited.Text = down;
    if (!up.empty()) w_.model_.ticket.lblUpLimited.Text = up;
    if (!range.empty()) w_.model_.ticket.StatUpDownLimited.Text = range;
  }

 private:
  TfrmMain& w_;
};

namespace {

// The order detail fields below the order query list: control, caption, the ticket's field.
struct OrderDetailLabel {
  const char *name, *caption;
  ControlState TicketModel::*field;
};
constexpr OrderDetailLabel kOrderDetailLabels[] = {
    {"StxtEntrustFrozen", "强平原因：", &TicketModel::StxtEntrustFrozen},
    {"StxtEntrustConfirmSerial", "主场单号：", &TicketModel::StxtEntrustConfirmSerial},
    {"StxtEntrustHedge", "套期保值：", &TicketModel::StxtEntrustHedge},
    {"StxtEntrustType", "委托类型：", &TicketModel::StxtEntrustType},
    {"StxtEntrustAccount", "交易编码：", &TicketModel::StxtEntrustAccount},
    {"StaticText1", "", &TicketModel::StaticText1}};

}  // namespace

void TfrmMain::ConnectNormalTicket() {
  normalTicket_ = std::make_unique<NormalTicket>(context_);
  NormalTicketOptions& o = normalTicket_->Options;
  o.EntrustHintOn = settings_.bEntrustHint;
  o.ShowDefaultBSOn = settings_.showDefaultBS;
  o.ShdlShijiaOn = settings_.bShdlshijia;
  o.AutoOrderToHoldOn = settings_.bAutoOrderToHold;
  o.NotClearLastOrderDataOn = settings_.bNotClearLastOrderData;
  // The order answer reads both from the model: the stored options hold from the start, not
  // only after a click on their boxes.
  model_.DefaultSideOption = settings_.showDefaultBS;
  model_.KeepLastOrderData = settings_.bNotClearLastOrderData;
  o.ShowDropOpen = settings_.ShowDropOpen;
  o.ShowDropTodayDrop = settings_.ShowDropTodayDrop;
  // The order answers are registered already; the ticket follows them.
  RegisterNormalTicketAnswers(reception_, context_, *normalTicket_);
  if (QCheckBox* hint = OptionBox("chkEntrustHint"))
    connect(hint, &QCheckBox::toggled, this, [this](bool on) { normalTicket_->Options.EntrustHintOn = on; });
  // The composite open/close kinds; the first also shows the holdings page's reverse-open button.
  for (auto [name, flag, click] : {std::tuple{"CheckBoxShowDropOpen", &ClientSettings::ShowDropOpen,
                                              &NormalTicket::CheckBoxShowDropOpenClick},
                                   std::tuple{"CheckBoxShowDropTodayDrop", &ClientSettings::ShowDropTodayDrop,
                                              &NormalTicket::CheckBoxShowDropTodayDropClick}})
    if (QCheckBox* b = OptionBox(name)) {
      b->setChecked(settings_.*flag);
      connect(b, &QCheckBox::toggled, this, [this, flag = flag, click = click](bool on) {
        settings_.*flag = on;
        ((*normalTicket_).*click)(on);
        SyncFromModel();
      });
    }

  auto place = [](QWidget* page, QWidget* content) {
    QLayout* layout = page->layout();
    if (!layout) layout = new QVBoxLayout(page);
    layout->addWidget(content);
  };
  ClearPageLayout(Page("TabsNormalEntrust"));   // the page is the ticket's; its lists go with it
  ticketView_ = new NormalTicketView(*normalTicket_, context_, &inputFields_, Page("TabsNormalEntrust"));
  place(Page("TabsNormalEntrust"), ticketView_);
  orderLogPage_ = new OrderLogPage(context_, Page("tsSeeOperator"));
  place(Page("tsSeeOperator"), orderLogPage_);
  // A quick-code digit typed into the code box expands to its contract or product.
  if (QLineEdit* code = ticketView_->ComboBoxNormalEntrustCode->lineEdit())
    connect(code, &QLineEdit::textEdited, this, [this, code] { ExpandQuickCode(code, code->objectName().toStdString()); });

  normalTicketQuotes_ = std::make_unique<NormalQuoteTicket>(*this);
  NormalTicketQuotes = normalTicketQuotes_.get();

  // The order detail: captions and texts below the order query list; a click or a new current
  // row (keys) shows the selected order.
  if (TCustomNewList* orders = List("dxTreeListQueryEntrust"); orders && orders->parentWidget()) {
    auto* panel = new QWidget(orders->parentWidget());
    panel->setObjectName("pnlEntrustDetail");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (auto [name, caption, field] : kOrderDetailLabels) {
      if (*caption) row->addWidget(new QLabel(QString::fromUtf8(caption), panel));
      auto* label = new QLabel(panel);
      label->setObjectName(name);
      row->addWidget(label, *caption ? 0 : 1);   // the message takes the rest
      orderDetailLabels_.emplace_back(label, &(model_.ticket.*field));
    }
    place(orders->parentWidget(), panel);
    auto selected = [this, orders] {
      // Rows replaced by an answer leave no selection; the last detail stays.
      const std::vector<int> rows = orders->SelectedRows();
      if (rows.empty()) return;
      model_.bank.dxTreeListQueryEntrust.Selected = rows.front();
      QueryEntrustListClick();
    };
    connect(orders, &QAbstractItemView::clicked, this, selected);
    connect(orders->selectionModel(), &QItemSelectionModel::selectionChanged, this, selected);
  }
  RefreshNormalTicket();
}

void TfrmMain::RefreshNormalTicket() {
  if (ticketView_) ticketView_->Refresh();
  TCustomNewList* orders = List("dxTreeListQueryEntrust");
  QWidget* panel =
      orders && orders->parentWidget() ? orders->parentWidget()->findChild<QWidget*>("pnlEntrustDetail") : nullptr;
  if (!panel) return;
  for (auto [label, state] : orderDetailLabels_) {
    if (label->text() != Gbk(state->Text)) label->setText(Gbk(state->Text));
    label->setToolTip(Gbk(state->Hint));
  }
  orders->setToolTip(Gbk(model_.ticket.StaticText1.Hint));
}

void TfrmMain::CheckNormalEntrustCode() {
  if (normalTicket_) normalTicket_->CheckNormalEntrustCode();
}

void TfrmMain::CheckNormalEntrustPrice() {
  if (!normalTicket_) return;
  bool ok = true;
  normalTicket_->CheckNormalEntrustPrice(NormalTicket::PriceSender::OtherField, ok);
}

void TfrmMain::QueryEntrustListClick() {
  const SessionModel::List& orders = model_.bank.dxTreeListQueryEntrust;
  if (orders.Rows.empty() || orders.Selected < 0 || orders.Selected >= static_cast<int>(orders.Rows.size())) return;
  const OrderDetail d = queryPages_->SelectedOrderDetail();
  model_.ticket.StxtEntrustFrozen.Text = d.ForceCloseReason;
  model_.ticket.StxtEntrustConfirmSerial.Text = d.ConfirmSerial;
  model_.ticket.StxtEntrustHedge.Text = d.Hedge;
  model_.ticket.StxtEntrustType.Text = d.Kind;
  model_.ticket.StxtEntrustAccount.Text = d.Account;
  ControlState& error = model_.ticket.StaticText1;
  error.Text = error.Hint = d.ErrorMessage;
  RefreshNormalTicket();
}

// --- order list under the normal ticket ---


void TfrmMain::ConnectOrderList() {
  orderList_ = std::make_unique<OrderListPage>(context_, reception_, *normalTicket_, *mainTimer_, orderListSteps_);
  orderList_->List.DoubleClickConfirm = settings_.DoubleClickWithdrw;
  orderList_->List.FillTicketAfterCancel = settings_.WithdrwEntrust;
  orderList_->Returns.PrefillCloseOption = settings_.bOpenAutoFitDropParmeter;
  OnClearNormalTicket = [this] {
    normalTicket_->BrnNormalEntrustCancelClick();
    RefreshNormalTicket();
  };
  OnRefreshActivePage = [this] { queryPages_->mnuFlashClick(); };
  // Each order list cancels its own rows: the order query page's, or the ticket's.
  OnOrderListItem = [this](std::string_view item) {
    OrderList& list = orderList_->List;
    const bool query = model_.ActivePage == "TabsQueryEntrust";
    const std::vector<int> rows =
        query ? TakeOrderListSelection("dxTreeListQueryEntrust", model_.bank.dxTreeListQueryEntrust)
              : TakeOrderListSelection("dxTreeListEntrust", model_.ticket.dxTreeListEntrust);
    if (item == "mnuEntrustDelAll") {
      if (query) list.btnWidthdrwAllClick();
      else list.mnuEntrustDelAllClick();
    } else if (item == "mnuEntrustModiPrice") {
      if (query) list.QueryEntrustModiPriceClick();
      else list.mnuEntrustModiPriceClick();
    } else if (item == "mnuEntrustDel") {
      if (query) queryPages_->DeleteOnOrderList();
      else list.dxTreeListEntrustKeyDown(OrderList::Key::Delete, false, rows);
    }
    SyncFromModel();
  };
  for (auto [name, state] : {std::pair{std::string_view("dxTreeListEntrust"), &model_.ticket.dxTreeListEntrust},
                             {std::string_view("dxTreeListQueryEntrust"), &model_.bank.dxTreeListQueryEntrust}})
    if (TCustomNewList* orders = List(name))
      connect(orders, &QAbstractItemView::doubleClicked, this, [this, name, state] {
        TakeOrderListSelection(name, *state);
        if (state == &model_.ticket.dxTreeListEntrust) orderList_->List.dxTreeListEntrustDblClick();
        else orderList_->List.QueryEntrustDblClick(queryPages_->State().EntrustHistory);
        SyncFromModel();
      });
}

std::vector<int> TfrmMain::TakeOrderListSelection(std::string_view name, ListState& state) {
  TCustomNewList* orders = List(name);
  if (!orders) return {};
  std::vector<int> rows = orders->SelectedRows();
  const int focused = orders->FocusedRow();
  state.Selected = orders->IsRowSelected(focused) ? focused : rows.empty() ? -1 : rows.front();
  return rows;
}

std::string TfrmMain::ProcessRealBackRecord(std::string_view recordGbk) {
  if (!orderList_) return std::string(recordGbk);
  return orderList_->Returns.ProcessRealBackRecord(recordGbk, NormalTicketShown());
}

void TfrmMain::UpdateEntrustRow(std::string_view page) {
  if (orderList_) orderList_->Returns.UpdateEntrustRow(page);
}

void TfrmMain::QueryTodayEntrust() {
  if (orderList_) orderList_->List.QueryTodayEntrust();
}

void TfrmMain::ClearRequestPage() {
  model_.RequestPage.clear();
  model_.RequestSubPage.clear();
}

}  // namespace deltrex
