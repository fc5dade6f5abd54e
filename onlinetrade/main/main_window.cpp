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
  f_->settingsPages_ = f_->MakeSettingsPages(*this);
  // Working state: link breaks wait until the window is complete.
  session_.SetSystemTimerEnabled(false);
  timerState_.AgentInfoPending = true;
  mainTimer_ = std::make_unique<MainTimer>(op_, model_, *hosts_, session_, link_, timerState_, *hosts_, udp_, returns_);
  RegisterClientCheckAnswers(reception_, context_);
  RegisterCodeCheckAnswers(reception_, context_);
  RegisterOrderAnswers(reception_, context_);
  RegisterAccountAnswers(reception_, context_);
  RegisterBankAnswers(reception_, context_);
  {
    std::string dir = options_.ProgramDir.empty() ? plat::ProgramDir() : options_.ProgramDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    systemAnswers_ = std::make_unique<SystemAnswers>(context_, *systemPages_,
                                                     LoadUpgradePublicKey(dir + "Deltrex.ini").value_or(""));
  }
  systemAnswers_->Register(reception_);
  billAnswers_ = std::make_unique<BillAnswers>(context_, *billPages_);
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
  f_->ConnectQueryPages(*this);   // query pages
  f_->BuildStatements(*this);       // statements and online upgrade

  f_->ConnectBankPages(*this);    // bank transfer, scheduled withdrawal and password pages

  f_->ConnectNormalTicket(*this);   // normal ticket
  f_->ConnectOrderList(*this);      // order list under the normal ticket
  f_->BuildTicketSubPages(*this);   // normal ticket sub-pages
  f_->ConnectGeneralFormAndCombinations(*this);  // general order form and combination quote board (lists first)
  f_->ConnectDepthAndPicks(*this);  // depth window, quote picks and default hands
  f_->BuildConditionalPages(*this);   // conditional orders
  f_->BuildTriggerPages(*this);       // trigger orders and orders from holdings
  f_->ConnectAgentPages(*this);     // agent pages and the order detail window
  f_->ConnectBatchPages(*this);     // batch and pre-entered orders
  f_->settingsPages_->ConnectTicketOptionBoxes();
  SetBoardBounds();        // panel layout
  classWindow_.Create(kMainWindowClassName, windowTitle().toStdString());
  f_->BuildWindowServices(*this);   // window procedure, tray, hot keys, copy-data orders and idle lock
  // --- navigation, ticket arrangement, settings pages and quick codes ---
  f_->navigation_->Build();
  f_->settingsPages_->Build();
  f_->navigation_->ArrangeTicketPanels();
  SyncFromModel();
}

TfrmMain::~TfrmMain() {
  // The relay sockets hand their last datagrams over while they stop: that must happen while the
  // quote board and the returns they feed still exist.
  PriceRelaySocket.reset();
  ReturnsRelaySocket.reset();
  WSocketPrice.Close();
  WSocketRealBack.Close();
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
  const FrameOptionWidgets boxes = f_->settingsPages_->BuildOptionBoxes();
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
  for (auto [name, state] : {std::pair{"dxTreeListQueryEntrust", &b.dxTreeListQueryEntrust},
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
  f_->settingsPages_->ConnectImmediateOptionBoxes();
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
  f_->CreateQuoteBoard(*this);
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
  f_->navigation_->PlaceTicketPages(settings_.EntrustStyle);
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
    socket->OnMessage = [this](const std::string& text) { hosts_->Log(text); };
    socket->OnError = [this](TqxUDPSocket&, int kind, int& code) {
      hosts_->Log("UDP relay error " + std::to_string(kind) + ": " + WinsockErrorText(code));
      code = 0;   // reported in the returns list; a receive thread must not die of it
    };
    try {
      socket->SetActive(true);
      return true;
    } catch (const TUDPException& e) {
      hosts_->Log(e.what());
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
          QuoteBoard().PriceDatagram(std::string_view(buffer.data(), static_cast<std::size_t>(d.length)), d.address,
                                     d.port);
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
  if (f_->quoteBoard_) f_->quoteBoard_->ShowQuoteLists();
  if (f_->loginInfo_) f_->loginInfo_->Sync();   // login information page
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
  if (f_->batches_) f_->batches_->Sync();   // batch and pre-entered orders: before the lists copy their rows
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
  if (f_->queries_) f_->queries_->Sync();   // query pages: footers, the lists' enabled state, the order detail
  if (f_->statements_) f_->statements_->Sync();   // statements and online upgrade

  if (f_->bank_) f_->bank_->Sync();    // bank transfer, scheduled withdrawal and password pages

  if (f_->ticket_) f_->ticket_->Sync();   // normal ticket and its sub-pages
  if (f_->conditional_) f_->conditional_->Sync();   // conditional orders
  if (f_->triggers_) f_->triggers_->Sync();   // trigger orders and orders from holdings
  if (f_->agents_) f_->agents_->Sync();   // agent pages and the order detail window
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
    hosts_->Log(std::string("close: ") + e.what());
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
  if (f_->queries_) {   // query pages: the order query's hide boxes
    settings_.SetListOption("委托查询隐藏已撤", f_->queries_->Pages().State().HideCancelled);
    settings_.SetListOption("委托查询隐藏已成", f_->queries_->Pages().State().HideFilled);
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
  f_->quoteBoard_->FeedQuoteTimer();
  mainTimer_->TmrSystemTimer();
  SyncFromModel();
  f_->services_->IdleLockTick();   // idle lock: after the tick, so that ticks go on while it is shown
}

void TfrmMain::HandleAnswerData(std::string_view bytes, int errorCode) {
  reception_.HandleAnswerData(bytes, errorCode);
  SyncFromModel();
}

int TfrmMain::CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) {
  return deltrex::CenteredMessageBox(plat::HandleOf(this), text, type, buttons);
}

QueryController& TfrmMain::Queries() { return *f_->queries_; }
QuoteBoardController& TfrmMain::QuoteBoard() { return *f_->quoteBoard_; }
NavigationController& TfrmMain::NavigationPages() { return *f_->navigation_; }
SettingsController& TfrmMain::SettingsPages() { return *f_->settingsPages_; }
StatementController& TfrmMain::Statements() { return *f_->statements_; }
BankController& TfrmMain::Bank() { return *f_->bank_; }
TicketController& TfrmMain::NormalTicketPage() { return *f_->ticket_; }
OrderListController& TfrmMain::OrderLists() { return *f_->orderLists_; }
DepthController& TfrmMain::Depth() { return *f_->depth_; }
ConditionalController& TfrmMain::Conditionals() { return *f_->conditional_; }
TriggerController& TfrmMain::Triggers() { return *f_->triggers_; }
AgentController& TfrmMain::Agents() { return *f_->agents_; }
BatchController& TfrmMain::Batches() { return *f_->batches_; }
CombinationController& TfrmMain::CombinationPages() { return *f_->combinations_; }
LoginInfoController& TfrmMain::LoginInfo() { return *f_->loginInfo_; }
FocusMenuController& TfrmMain::FocusMenus() { return *f_->focusMenus_; }
WindowServices& TfrmMain::Services() { return *f_->services_; }
void TfrmMain::ReleaseWindowServices() {
  if (f_->services_) f_->services_->Release();
}
QCheckBox* TfrmMain::OptionBox(std::string_view name) const { return f_->settingsPages_->OptionBox(name); }
bool TfrmMain::StayOnTop() const { return f_->settingsPages_->StayOnTop(); }

SessionHost& TfrmMain::AsSessionHost() { return *hosts_; }
MainTimerHost& TfrmMain::AsTimerHost() { return *hosts_; }
ReturnsHost& TfrmMain::AsReturnsHost() { return *hosts_; }

int TfrmMain::Today() { return options_.Today ? options_.Today : TodayAsInt(); }

bool TfrmMain::OrderPageActive() { return PageControlHalvix->currentWidget() == Page("TabsEntrust"); }

int RunMainWindow(TROperator& op, TradeSocket& socket, const MainWindowOptions& options) {
  std::unique_ptr<TfrmMain> window;
  try {
    window = std::make_unique<TfrmMain>(op, socket, options);
    window->Statements().StatementRecheck = options.StatementRecheck;
    window->Bank().LoginCertificateText = options.LoginCertificateText;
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

// --- quote board ---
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
  if (!read) return;
  QuoteBoard().RelayedPriceDatagram(
      std::string_view(buffer, static_cast<std::size_t>(std::clamp(length, 0, kRelayDatagramSize))), host, port);
}

}  // namespace deltrex
