/*
 * Builds the main window of an order terminal and routes its commands. Menu items, short-cut keys
 * and tab changes end in Execute, which asks ActionEnabled, flips a checkable action, runs the
 * matching branch and lets SyncActions copy the action state to the menus. Lists, tickets and
 * quote boards come from factories in parts_ and are made on first use. FormCreate sets up rights,
 * user files and layout before the first show; FormShow then gives the engine the handle that link
 * states and quote blocks arrive on. Closing runs through RunClose, which stops the engine's
 * activity, saves and reports an exit code.
 */
#include "orderclient/shell/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>

#include "orderclient/engine/engine_messages.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/skin_popup.h"
#include "orderclient/shell/grid_style.h"
#include "orderclient/shell/grid_style_form.h"
#include "orderclient/shell/terminal_lock.h"
#include "orderclient/shell/user_choice_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/shell_open.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The lowest byte is red and the third is blue, the reverse of Qt's usual order: 0xFF0000 gives
// QColor(0, 0, 255), which is blue.
QColor ColorOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A key press as the program's short-cut value; 0 for keys no short-cut uses.
ShortCut ShortCutOf(const QKeyEvent* e) {
  const int k = e->key();
  int vk = 0;
  // Qt numbers its function keys in a row, so F5 becomes 0x70 + 4 = 0x74. Letters and digits have
  // the same numbers in Qt as in the virtual-key set and pass through unchanged.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) vk = 0x70 + (k - Qt::Key_F1);
  else if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) vk = k;
  else if (k == Qt::Key_Escape) vk = 0x1B;
  else if (k == Qt::Key_Space) vk = 0x20;
  else if (k == Qt::Key_Left) vk = 0x25;
  else if (k == Qt::Key_Up) vk = 0x26;
  else if (k == Qt::Key_Right) vk = 0x27;
  else if (k == Qt::Key_Down) vk = 0x28;
  else if (k == Qt::Key_Return || k == Qt::Key_Enter) vk = 0x0D;
  // Without a key of its own the press is no short-cut, whatever modifiers are held; Ctrl pressed
  // alone ends here.
  if (vk == 0) return 0;
  ShortCut sc = static_cast<ShortCut>(vk);
  const auto m = e->modifiers();
  // Modifiers are added as flag bits beside the key, so Ctrl+F5 is 0x74 combined with kScCtrl, the
  // same form that actions store.
  if (m & Qt::ShiftModifier) sc |= kScShift;
  if (m & Qt::ControlModifier) sc |= kScCtrl;
  if (m & Qt::AltModifier) sc |= kScAlt;
  return sc;
}

// The menus, each item an action (empty: separator); the text is the item's caption.
struct MenuItem {
  const char* action;
  const char* text;
};
struct MenuDef {
  // The title is also the key in menus_, so SyncActions has to look a menu up by exactly this
  // text, ampersand included.
  const char* title;
  std::vector<MenuItem> items;
};
// Built once, on the first call. An action named here must exist in the action list, because
// BuildMenus looks it up with at(), which throws for an unknown name.
const std::vector<MenuDef>& Menus() {
  static const std::vector<MenuDef> menus = {
      {"委托下单(&O)",
       {{"actFreightPrice", "期货报价"}, {"actGroupPrice", "组合报价"}, {"actGroupDown", "通用下单(&V)"}, {"", ""},
        {"actReRun", "注销系统"}, {"actQuit", "退出系统(&Q)"}}},
      {"交易查询(&T)",
       {{"actConsignIfor", "委托信息(&S)"}, {"actOkQuery", "成交查询(&X)"}, {"actLocalOrder", "本地挂单(&U)"},
        {"actArbitrage", "本地套利(&T)"}, {"actDelQuery", "所有挂单(&V)"}, {"actAllHold", "持仓查询(&W)"},
        {"actPlaneQuery", "平仓查询(&Y)"}, {"actMoneyQuery", "资金查询(&Z)"}, {"", ""}, {"actCurrentQuery", "通用查询(&R)"}}},
      {"其它查询(&X)",
       {{"actRefData", "刷新数据(&X)"}, {"", ""}, {"actDeepMarket", "显示深度行情(&U)"},
        {"actCodePriceQry", "上交所深度行情(&V)"}, {"actExcelRef", "显示Excel行情(&E)"}, {"actFootQuery", "结算单查询(&Y)"},
        {"actMsgQuery", "消息查询(&Z)"}, {"actShowInfor", "系统提示(&W)"}, {"actParOrder", "本地埋单"}}},
      {"银期转帐(&B)", {{"actBankTrans", "转帐操作(&Z)"}}},
      {"系统设置(&S)",
       {{"actSysLock", "系统锁定(&N)"}, {"actChangPassWord", "更改密码(&O)"}, {"", ""},
        {"actKindHotkey", "合约快捷键(&P)"}, {"actKindDefNum", "品种默认量(&Q)"}, {"actDownSet", "下单参数设置(&R)"},
        {"actBrtchDown", "批量下单设置"}, {"actCodeList", "合约切换设置(&V)"}, {"", ""},
        {"actStopLossPayfit", "止损止盈设置(&U)"}, {"actTwinLockSet", "自动锁单设置(&S)"}, {"actSpreadSet", "本地套利设置"},
        {"", ""}, {"actShowState", "显示标签栏(&W)"}, {"actShowMoney", "显示状态栏(&X)"}, {"actHideMarket", "显示行情(&Y)"},
        {"actShowDownPan", "显示下单栏(&M)"}, {"actShowTop", "前端显示(&T)"}, {"", ""}, {"actListStyle", "列表风格设置(&Z)"},
        {"actExcelSet", "Execl行情设置(&E)"}}},
      {"系统帮助(&H)",
       {{"actHandUp", "检查升级(&V)"}, {"", ""}, {"actHelp", "系统帮助(&W)"}, {"actVerInfor", "版本信息(&X)"}, {"", ""},
        {"actQustion", "联系我们(&Y)"}, {"actNetHome", "公司主页(&Z)"}, {"actCfmmc", "保证金监控中心(&U)"}}},
  };
  return menus;
}

// The actions that work without any hosted window.
bool BuiltIn(const std::string& name) {
  // Each of these has its own branch in Execute. A name added here without a branch would look
  // enabled in the menu and do nothing.
  static const char* names[] = {"actQuit",      "actReRun",      "actRefData",    "actSysLock",     "actShowState",
                                "actShowMoney", "actHideMarket", "actShowDownPan", "actShowTop",    "actListStyle",
                                "actHandUp",    "actHelp",       "actQustion",    "actNetHome",     "actCfmmc",
                                "actNextWindow", "actPrvcWindow", "actUP",        "actDown",        "actBackDownList",
                                "actReAllView"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

// The window's handle for the engine's link states and the quote binder's copy-data blocks.
class TfrmMain::Relay : public plat::MessageWindow {
 public:
  // Creating the window in the constructor means Handle() is valid as soon as the relay exists.
  explicit Relay(TfrmMain& owner) : owner_(owner) { Create("CorvordMainRelay"); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg == WM_LINKSTATE) {
      owner_.OnLinkState(wParam, lParam);
      return 0;
    }
    if (msg == plat::WM_COPYDATA) {
      // The block belongs to the sender and is valid only while this message is handled, so it is
      // used here at once and not kept.
      const auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
      const bool taken = owner_.engine_.OnCopyData(cds);
      // Only a block the binder took answers a waiting quick order; any other program's is dropped.
      if (taken && owner_.parts_.copyDataDone) owner_.parts_.copyDataDone(static_cast<unsigned long>(cds->dwData));
      // The sender gets this value back: 1 when the binder took the block, 0 when it was dropped.
      return taken ? 1 : 0;
    }
    return plat::MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TfrmMain& owner_;
};

// The status object gets callbacks rather than values, so it reads the link, session and closing
// state at the moment it needs them. Of the calls in the body, BuildMenus needs the menu bar made
// by BuildWidgets, and FormCreate needs both the widgets and the QActions.
TfrmMain::TfrmMain(MainEngine& engine, MainWindowParts parts, std::function<void(int)> exitCode, QWidget* parent)
    : QMainWindow(parent),
      engine_(engine),
      parts_(std::move(parts)),
      exitCode_(std::move(exitCode)),
      configFile_(engine.Shell().ConfigFile()),
      dataFolder_(engine.Shell().DataFolder()),
      status_({[this] { return engine_.TradeUp(); }, [this] { return engine_.QuoteUp(); },
               [this] {
                 const ShellSession& s = engine_.Shell().Session();
                 return s.receiveQuotes && !s.udpQuotes;
               },
               [this] { return engine_.Shell().Initialised(); }, [this] { return engine_.Closing(); },
               [this](const std::string& t) { engine_.AddReturnMsg(t); }, [](int tune) { PlayBeepTune(tune); },
               [this](const std::string& title, const std::string& text, std::uint32_t tint, std::uint32_t font, int ms) {
                 ShowSkinMessage(title, text, tint, font, this, ms);
               },
               [this] { return IniInt("下单设置", "主机状态报警", 2); }}) {
  setWindowTitle(QString::fromUtf8("Corvane下单 7.0"));
  // The handle exists from here on, but the engine learns it only in FormShow, so no notification
  // reaches a half-built window.
  relay_ = std::make_unique<Relay>(*this);
  BuildWidgets();
  BuildMenus();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  // The application-wide filter and the engine's use of the relay's handle both end here, before
  // the members they depend on are destroyed.
  qApp->removeEventFilter(this);
  engine_.SetMainWindow(0);
}

plat::HWND TfrmMain::Handle() const { return relay_->Handle(); }

std::string TfrmMain::Ini(const char* section, const char* key, const std::string& def) const {
  return plat::IniGetString(configFile_, section, key, def);
}
int TfrmMain::IniInt(const char* section, const char* key, int def) const {
  return plat::IniGetInt(configFile_, section, key, def);
}
// Any number other than 0 counts as true; a missing key gives the default, passed on as 1 or 0.
bool TfrmMain::IniBool(const char* section, const char* key, bool def) const { return IniInt(section, key, def) != 0; }
void TfrmMain::SetIni(const char* section, const char* key, const std::string& value) const {
  plat::IniWriteString(configFile_, section, key, value);
}

// Lays out, from top to bottom, the menu strip with the market tabs, the splitter with quotes
// above and ticket plus lists below, and the two bars. Signals are connected at the end, once the
// tabs are in place.
void TfrmMain::BuildWidgets() {
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  // The strip is as high as the menu bar's font needs, so that no item goes behind a chevron.
  panMenu = new QWidget(central);
  panMenu->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* menuRow = new QHBoxLayout(panMenu);
  menuRow->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QMenuBar(panMenu);
  bar->setMinimumWidth(425);
  QFont f(QString::fromUtf8("微软雅黑"));
  f.setPixelSize(12);
  bar->setFont(f);
  // The menu bar stays an ordinary widget in the strip, so the market tabs can share its row;
  // QMainWindow gets no menu bar of its own.
  setMenuBar(nullptr);
  menuRow->addWidget(bar);
  menuRow->addStretch();
  // An unselected market tab's text sits 1 pixel lower, an unselected list tab's 2 higher.
  TabMarket = new TMainTabBar(1, panMenu);
  for (const char* t : {"期货行情", "组合行情", "期货组合"}) TabMarket->addTab(QString::fromUtf8(t));
  menuRow->addWidget(TabMarket);
  v->addWidget(panMenu);
  // BuildMenus finds the bar by this name.
  bar->setObjectName("ActMenuBar");

  Splitter = new QSplitter(Qt::Vertical, central);
  Splitter->setHandleWidth(3);
  // Execute and TabMarketChange cast panMarket back to QSplitter, so it must remain one.
  panMarket = new QSplitter(Qt::Vertical, Splitter);   // its own splitter serves market tab 2
  panList = new QWidget(Splitter);
  auto* lv = new QVBoxLayout(panList);
  lv->setContentsMargins(0, 0, 0, 0);
  lv->setSpacing(0);
  // Open, the ticket panel is as high as its ticket needs.
  panDown = new QWidget(panList);
  panDown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  new QVBoxLayout(panDown);
  panDown->layout()->setContentsMargins(0, 0, 0, 0);
  lv->addWidget(panDown);
  auto* listArea = new QWidget(panList);
  // A stacked layout shows one list at a time. ShowInPanel finds this area by its object name and
  // casts its layout to QStackedLayout, so both must stay in step with it.
  new QStackedLayout(listArea);
  listArea->setObjectName("listArea");
  lv->addWidget(listArea, 1);
  // The quote panel keeps its height as the window grows or shrinks; the list area takes the rest.
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  v->addWidget(Splitter, 1);

  TradeStateBar = new QWidget(central);
  TradeStateBar->setFixedHeight(20);
  auto* sb = new QHBoxLayout(TradeStateBar);
  sb->setContentsMargins(0, 0, 0, 0);
  sb->setSpacing(0);
  Img = new QLabel(TradeStateBar);
  Img->setFixedSize(20, 20);
  // A double click on the link dot is handled in eventFilter, where it starts a reconnect.
  Img->installEventFilter(this);
  // The bars' texts only show: nothing happens on a click.
  stInfor = new QLabel(TradeStateBar);
  stInfor->setFixedWidth(277);
  stHoldVol = new QLabel(QString::fromUtf8("持买      持卖"), TradeStateBar);
  stHoldVol->setFixedWidth(MainStatus::kHoldVolWidth);
  stHoldVol->setStyleSheet("color: blue;");
  TabList = new TMainTabBar(-2, TradeStateBar);
  TabList->setShape(QTabBar::RoundedSouth);
  TabList->installEventFilter(this);
  sb->addWidget(Img);
  sb->addWidget(stInfor);
  sb->addWidget(stHoldVol);
  sb->addWidget(TabList, 1);
  v->addWidget(TradeStateBar);

  MoneyBar = new QWidget(central);
  MoneyBar->setFixedHeight(20);
  auto* mb = new QHBoxLayout(MoneyBar);
  mb->setContentsMargins(0, 0, 0, 0);
  sbTradeState = new QLabel(MoneyBar);
  sbTradeState->setFixedWidth(500);
  stMoney = new QLabel(MoneyBar);
  mb->addWidget(sbTradeState);
  mb->addWidget(stMoney, 1);
  v->addWidget(MoneyBar);
  setCentralWidget(central);

  // The interval is one second, but the timer stands still until FormCreate has everything loaded
  // that TimerTimer reads.
  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  // Adding the first tab already makes it current and emits this signal. Connecting only now keeps
  // TabMarketChange from running before the actions exist; later changes made by code are muted
  // with syncing_.
  connect(TabMarket, &QTabBar::currentChanged, this, [this](int i) {
    if (!syncing_) TabMarketChange(i);
  });
  connect(TabList, &QTabBar::currentChanged, this, [this](int i) {
    if (syncing_) return;
    // The tab model has to know the new selection first, because TabListChange asks it which
    // action belongs to the tab.
    tabs_.Select(i);
    TabListChange();
  });
  connect(TabList, &QTabBar::tabBarDoubleClicked, this, [this](int i) { TabListDoubleClick(i); });
}

// Makes one QAction for each entry of the action list, then places those named in Menus(). Actions
// outside the menus still get a QAction, which SyncActions relies on when it looks each one up.
void TfrmMain::BuildMenus() {
  auto* bar = panMenu->findChild<QMenuBar*>("ActMenuBar");
  for (const auto& a : actions_.All()) {
    auto* qa = new QAction(Q(a.caption), this);
    // The lambda needs its own copy of the name, since it runs long after this loop has ended.
    const std::string name = a.name;
    connect(qa, &QAction::triggered, this, [this, name] { Execute(name); });
    qactions_[name] = qa;
  }
  for (const auto& m : Menus()) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(m.title));
    menus_[m.title] = menu;
    for (const auto& item : m.items) {
      if (!*item.action) {
        menu->addSeparator();
        continue;
      }
      QAction* qa = qactions_.at(item.action);
      // Inside a menu the item's text with its access key replaces the action's caption; the
      // caption in the action list stays and is what names the list tabs.
      qa->setText(QString::fromUtf8(item.text));
      menu->addAction(qa);
    }
  }
  // The filter sits on the application, because short-cuts must also work while the focus is in a
  // child widget or in the general ticket.
  qApp->installEventFilter(this);
}

// An action is usable when its own flag allows it and something is there to run it: a built-in
// branch, a hosted list or dialog, or the matching factory. With no showDepth callback, for
// example, actDeepMarket is greyed out. Execute asks the same question, so keys and menus agree.
bool TfrmMain::ActionEnabled(const std::string& name) const {
  const MainAction* a = actions_.Find(name);
  if (!a || !a->enabled) return false;
  if (BuiltIn(name)) return true;
  if (parts_.lists.count(name) || parts_.dialogs.count(name)) return true;
  if (name == "actGroupDown" || name == "actChangDown") return static_cast<bool>(parts_.generalTicket);
  if (name == "actFreightPrice") return static_cast<bool>(parts_.futuresBoard);
  if (name == "actGroupPrice") return static_cast<bool>(parts_.cmbBoard);
  if (name == "actDeepMarket") return static_cast<bool>(parts_.showDepth);
  return false;
}

// Copies the action list's state to the QActions, in that direction only. Setting the check mark
// emits toggled but not triggered, so it does not call Execute again.
void TfrmMain::SyncActions() {
  for (const auto& a : actions_.All()) {
    QAction* qa = qactions_.at(a.name);
    qa->setVisible(a.visible);
    qa->setEnabled(ActionEnabled(a.name));
    qa->setCheckable(a.checkable);
    qa->setChecked(a.checked);
    // The menu shows the key; the window itself handles it (hidden actions' keys work too).
    QString text = qa->text().section('\t', 0, 0);
    const std::string key = ShortCutToText(a.shortCut);
    // The old key after the tab character was cut off above, so repeated calls replace the shown
    // key and do not pile keys up.
    if (!key.empty()) text += "\t" + Q(key);
    qa->setText(text);
  }
  // This menu has a single item, so it disappears with that item and leaves no empty menu behind.
  if (QMenu* bank = menus_["银期转帐(&B)"]) bank->menuAction()->setVisible(actions_.Find("actBankTrans")->visible);
}

// Rebuilds the visible list tabs from the tab model. Removing and adding tabs emits currentChanged
// along the way; syncing_ keeps those signals from opening lists or altering the model's
// selection.
void TfrmMain::SyncTabs() {
  syncing_ = true;
  while (TabList->count() > 0) TabList->removeTab(0);
  for (const auto& t : tabs_.Tabs()) TabList->addTab(Q(t));
  TabList->setCurrentIndex(tabs_.Selected());
  syncing_ = false;
}

void TfrmMain::FormCreate() {
  // The program runs the initialisation window before it makes the main window.
  helpHooked_ = true;
  const char type = engine_.UserType();
  // Rights come first, because LoadLayout later opens lists and boards through Execute, which
  // refuses disabled actions.
  actions_.ApplyUserRights(TOrderWork::IsTraderUser(type), TOrderWork::IsPersonalUser(type), engine_.HasAutoSpreads());
  if (TOrderWork::IsPersonalUser(type)) sbTradeState->setFixedWidth(550);
  LoadUserFiles();
  UpdateCaption();
  // The window itself stands for "no list open"; other methods compare the current list with this
  // before they use it.
  currentListForm_ = this;
  if (parts_.orderTicket) {
    orderTicket_ = parts_.orderTicket(panDown);
    panDown->layout()->addWidget(orderTicket_);
    orderTicket_->show();
  }
  // The order ticket is already in its panel here, so the stored open or closed state applies to a
  // filled panel.
  LoadLayout();
  actions_.SetSwitchDownShortCut(static_cast<ShortCut>(IniInt("OtherHotKey", "SwitchDownForm", kAltSpace)));
  SyncActions();
  Timer->start();
}

bool TfrmMain::ShowHelp() {
  const std::string help = Ini("Exterior", "HelpPath", "");
  const std::string file = plat::MapPath(plat::ProgramDir() + help);
  // An empty setting would leave just the program folder as the path, so it is ruled out before
  // the file is looked for. The result is true only when the document was opened.
  return !help.empty() && plat::FileExists(file) && plat::OpenDocument(file);
}

// The two quote lists are loaded with checks against the engine's contracts, so the contracts must
// be known by now.
void TfrmMain::LoadUserFiles() {
  engine_.BoardSingleList() =
      LoadShowCommodity(dataFolder_ + "ShowCommodity.dat", [this](const std::string& c) { return engine_.ContractExists(c); });
  engine_.BoardCmbList() = LoadShowCmbCommodity(
      dataFolder_ + "ShowCmbCommodity.dat",
      [this](std::string_view a, std::string_view b) { return engine_.ContractOrCmbExists(a, b); });
  // The lines are kept as well as handed to the engine, because SaveUserFiles writes them back
  // from cutValues_.
  cutValues_ = ReadListLines(dataFolder_ + "CutValue.dat");
  engine_.SetShortCodes(cutValues_);
  engine_.SetDefaultVolumes(LoadDownParam(dataFolder_));
  codeList_ = ReadListLines(dataFolder_ + "CodeList.dat");
  engine_.SetVolMultiples(ReadListLines(dataFolder_ + "VolMultiples.dat"));
}

void TfrmMain::SaveUserFiles() {
  bool ok = WriteListLines(dataFolder_ + "ShowCommodity.dat", engine_.BoardSingleList());
  // The write stands before "&& ok", so each file is still written after an earlier one has
  // failed; the other order would skip the rest.
  ok = WriteListLines(dataFolder_ + "ShowCmbCommodity.dat", engine_.BoardCmbList()) && ok;
  ok = WriteListLines(dataFolder_ + "CutValue.dat", cutValues_) && ok;
  // One exception covers the three files, thrown after all of them have been tried.
  if (!ok) throw std::runtime_error("the quote lists or hot keys could not be saved in " + dataFolder_);
}

void TfrmMain::UpdateCaption() {
  const ShellSession& s = engine_.Shell().Session();
  const std::string title = QApplication::applicationName().toStdString();
  setWindowTitle(Q(MainCaption(IniBool("下单设置", "GreenVersion", false), title, s.currentAccount,
                               engine_.CustomerName(), s.tradeServerName, s.quoteServerName)));
}

void TfrmMain::LoadLayout() {
  // Without a primary screen, 1024 by 768 stands in for the work area.
  const QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                     : QRect(0, 0, 1024, 768);
  WindowPlace p{IniInt("Position", "Left", 0), IniInt("Position", "Top", 0),
                IniInt("Position", "Width", work.width()), IniInt("Position", "Height", work.height())};
  // The stored place may come from a larger or since removed screen, so it is fitted to the
  // present work area before use.
  p = ClampStoredPlace(p, work.width(), work.height());
  setGeometry(p.left, p.top, p.width, p.height);
  // 255 is opaque and leaves the window untouched; 128 gives an opacity of about 0.5, and a
  // negative value is raised to 0.
  const int alpha = IniInt("Position", "Alpha", 255);
  if (alpha < 255) setWindowOpacity(std::max(0, alpha) / 255.0);
  marketHeight_ = std::max(0, IniInt("Position", "MarketHeight", 300));
  actions_.Find("actShowState")->checked = IniBool("系统设置", "交易状态显示", true);
  actions_.Find("actShowMoney")->checked = IniBool("系统设置", "资金状态显示", true);
  ApplyBars();
  tabs_.SetShowShortCut(IniBool("Tab", "ShowShortCut", true));
  // The first quote tab is opened by the direct call at the end of this method, so a signal from
  // here is muted.
  syncing_ = true;
  TabMarket->setCurrentIndex(0);
  syncing_ = false;
  actions_.Find("actHideMarket")->checked = IniBool("系统设置", "行情显示", true);
  // The stored geometry already fits the stored visibility, so the window edge must not move here.
  ApplyMarketVisible(false);
  actions_.Find("actShowDownPan")->checked = IniBool("系统设置", "下单显示", true);
  ApplyOrderPanel();
  // The list tabs, then the orders list (and the working orders beside it when asked).
  const std::string tabFile = plat::MapPath(dataFolder_ + "TabList.dat");
  // An absent file leaves this empty, which LoadListTabs can tell apart from a file that exists
  // but holds no tabs.
  std::optional<std::vector<std::string>> saved;
  if (plat::FileExists(tabFile)) saved = ReadListLines(tabFile);
  tabs_.LoadListTabs(saved);
  SyncTabs();
  // Runs the selected tab's action, which creates its list and puts it in view.
  TabListChange();
  if (IniBool("下单设置", "双列显示", false)) Execute("actDelQuery");
  // Called directly, as tab 0 is already current and would send no signal. This creates the
  // futures board when a factory for it is present.
  TabMarketChange(0);
}

void TfrmMain::SaveLayout() {
  // The tabs are written first; a failure throws before the settings below, which then keep their
  // earlier values.
  if (!WriteListLines(dataFolder_ + "TabList.dat", tabs_.Tabs()))
    throw std::runtime_error("TabList.dat could not be saved");
  // The quote panel's height as the user left it.
  if (!panMarket->isHidden() && panMarket->height() > 0 && shownOnce_) marketHeight_ = panMarket->height();
  // The geometry leaves out the window frame, matching the setGeometry call in LoadLayout, so the
  // window does not creep with each start.
  const QRect g = geometry();
  plat::IniWriteInt(configFile_, "Position", "Left", g.left());
  plat::IniWriteInt(configFile_, "Position", "Top", g.top());
  plat::IniWriteInt(configFile_, "Position", "Width", g.width());
  plat::IniWriteInt(configFile_, "Position", "Height", g.height());
  plat::IniWriteInt(configFile_, "Position", "MarketHeight", marketHeight_);
  plat::IniWriteInt(configFile_, "Tab", "ShowShortCut", tabs_.ShowShortCut());
  plat::IniWriteInt(configFile_, "系统设置", "交易状态显示", actions_.Find("actShowState")->checked);
  plat::IniWriteInt(configFile_, "系统设置", "资金状态显示", actions_.Find("actShowMoney")->checked);
  plat::IniWriteInt(configFile_, "系统设置", "行情显示", actions_.Find("actHideMarket")->checked);
  plat::IniWriteInt(configFile_, "系统设置", "下单显示", actions_.Find("actShowDownPan")->checked);
}

void TfrmMain::ApplyBars() {
  TradeStateBar->setVisible(actions_.Find("actShowState")->checked);
  MoneyBar->setVisible(actions_.Find("actShowMoney")->checked);
}

void TfrmMain::ApplyOrderPanel() { SetDownPanelVisible(actions_.Find("actShowDownPan")->checked); }

void TfrmMain::ApplyMarketVisible(bool moveWindow) {
  // Checked means that the quotes are shown, whatever the action's name suggests.
  const bool show = actions_.Find("actHideMarket")->checked;
  const bool was = !panMarket->isHidden();
  panMarket->setVisible(show);
  TabMarket->setVisible(show);
  // With a stored height of 300 in a splitter 800 high, the quotes get 300 and the lists 500. The
  // lower part never gets less than 1.
  if (show) Splitter->setSizes({marketHeight_, std::max(1, Splitter->height() - marketHeight_)});
  if (moveWindow && was != show) {
    // Only the top edge moves, so the lists stay where they are on the screen. With a height of
    // 300, a top edge at 400 goes to 100 when the quotes appear and back to 400 when they go.
    QRect g = geometry();
    if (show) g.adjust(0, -marketHeight_, 0, 0);
    else g.adjust(0, marketHeight_, 0, 0);
    setGeometry(g);
  }
}

void TfrmMain::FormShow() {
  ApplyHotkeyStyle(IniInt("系统设置", "HotkeyStype", 0));
  // From here on the engine can send link states to the relay. The messages and the link state are
  // then fetched once by hand, to cover what happened earlier.
  engine_.SetMainWindow(Handle());
  CheckNewMessages();
  UpdateLinkState();
  MainAction* deep = actions_.Find("actDeepMarket");
  // Execute flips the check mark before it acts, so the opposite of the stored value is set first:
  // stored 1 becomes unchecked here, then checked, and the depth is shown.
  deep->checked = !IniBool("Market", "ShowDeepMarket", true);
  Execute("actDeepMarket");
}

void TfrmMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Qt sends a show event on later shows too, such as the one after actShowTop, but the start-up
  // work must run once.
  if (!shownOnce_) {
    shownOnce_ = true;
    // Before the first layout the splitter had no height to give the stored quote panel height.
    ApplyMarketVisible(false);
    FormShow();
  }
}

void TfrmMain::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  const int x = ClampResizedEdge(pos().x()), y = ClampResizedEdge(pos().y());
  // A move brings another move event, so it is made only when clamping has changed the position.
  if (x != pos().x() || y != pos().y()) move(x, y);
}

int TfrmMain::GetMarketTabIndex() const { return TabMarket->currentIndex(); }

void TfrmMain::SetDownPanelVisible(bool open) {
  panDown->setMinimumHeight(0);
  // Open lifts the height limit; closed sets it to 0, so the lists get the whole space. The check
  // mark of actShowDownPan is not touched, as ShowInPanel also opens and closes the panel.
  panDown->setMaximumHeight(open ? QWIDGETSIZE_MAX : 0);
  // Closed, the ticket is hidden too rather than squeezed to nothing.
  if (!open) panDown->resize(panDown->width(), 0);
  panDown->setVisible(open);
}

// The general ticket is made on first use and kept afterwards; without a factory, or if it returns
// nothing, the call has no effect.
void TfrmMain::ShowCmbDownOrder() {
  if (!parts_.generalTicket) return;
  if (!generalTicket_) {
    generalTicket_ = parts_.generalTicket(this);
    if (!generalTicket_) return;
    // The ticket has this window as its parent but must be a window of its own. Changing the flag
    // hides a widget, so it comes before show().
    generalTicket_->setWindowFlag(Qt::Window, true);
  }
  generalTicket_->show();
  generalTicket_->raise();
  generalTicket_->activateWindow();
}

// The new keys must be in the action list before the tab captions are refreshed, and the captions
// before the tabs are rebuilt from them.
void TfrmMain::ApplyHotkeyStyle(int style) {
  actions_.ApplyHotkeyStyle(style);
  tabs_.RefreshTabCaptions();
  SyncTabs();
  SyncActions();
}

void TfrmMain::SetSwitchDownShortCut(ShortCut sc) {
  actions_.SetSwitchDownShortCut(sc);
  SyncActions();
}

void TfrmMain::SetShowShortCut(bool on) {
  tabs_.SetShowShortCut(on);
  SyncTabs();
}

// Brings a hosted list into the stack, making it on first use. A slot is a QPointer, so a list
// that was deleted reads as null and is made again on the next call.
void TfrmMain::ShowInPanel(const std::string& name, bool withTab) {
  auto maker = parts_.lists.find(name);
  if (maker == parts_.lists.end()) return;
  auto* area = panList->findChild<QWidget*>("listArea");
  auto* stack = static_cast<QStackedLayout*>(area->layout());
  QPointer<QWidget>& slot = slots_[name];
  if (!slot) {
    slot = maker->second(area);
    if (!slot) return;
    // Clears window flags the form may have set for itself, so that it sits inside the stack and
    // does not float as a window.
    slot->setWindowFlags(Qt::Widget);
    stack->addWidget(slot);
  }
  if (withTab) {
    tabs_.SelectListTab(actions_.Find(name)->caption);
    SyncTabs();
    // The bank transfer page is shown with the ticket closed; any other list opened with a tab
    // opens the ticket again.
    SetDownPanelVisible(name != "actBankTrans");
  }
  stack->setCurrentWidget(slot);
  slot->show();
  if (withTab) currentListForm_ = slot;
  if (parts_.refreshList) parts_.refreshList(slot);
}

void TfrmMain::RefreshCurrentList() {
  if (CurrentListForm() != this && parts_.refreshList) parts_.refreshList(CurrentListForm());
}

bool TfrmMain::CurrentIsWorkingOrders() {
  // A list that was not opened yet has a null slot.
  return CurrentListForm() != this && CurrentListForm() == slots_["actDelQuery"].data();
}

void TfrmMain::TabListChange() {
  if (const MainAction* a = tabs_.TabListChange()) Execute(a->name);
}

void TfrmMain::TabListDoubleClick(int index) {
  // Qt reports -1 for a double click beside the tabs.
  if (index < 0) return;
  tabs_.DeleteTab(index);
  // Removing a tab may change the selection, so the tabs are redrawn first and the list of the
  // newly selected tab is opened after that.
  SyncTabs();
  TabListChange();
}

void TfrmMain::TabMarketChange(int index) {
  // A panel that has no height yet falls back on the stored one, so the split can be worked out
  // before the first layout.
  const MarketLayout l = MarketTabLayout(index, panMarket->height() > 0 ? panMarket->height() : marketHeight_);
  // These calls create a missing board; the lines after them set which boards are visible, so this
  // order matters.
  if (l.futures) Execute("actFreightPrice");
  if (l.combination) Execute("actGroupPrice");
  if (futuresBoard_) futuresBoard_->setVisible(l.futures);
  if (cmbBoard_) cmbBoard_->setVisible(l.combination);
  auto* split = static_cast<QSplitter*>(panMarket);
  if (l.splitter) {
    // What is left for the lower board after the upper one and the handle: height 400, upper board
    // 240 and handle 5 leave 155.
    const int rest = split->height() - l.futuresHeight - split->handleWidth();
    split->setSizes({l.futuresHeight, std::max(1, rest)});
  }
  // The third tab shows both boards and leaves the active one as it was.
  if (index == 0) activeQuoteBoard_ = futuresBoard_;
  else if (index == 1) activeQuoteBoard_ = cmbBoard_;
}

// The single entry point for commands. Returns false only when the action is not enabled; true
// means it was accepted, not that its work succeeded. Hosted lists and dialogs are tried before
// the named branches.
bool TfrmMain::Execute(const std::string& name) {
  if (!ActionEnabled(name)) return false;
  MainAction* a = actions_.Find(name);
  // The flip comes before the branches, since they read the new state from a->checked.
  if (a->checkable) a->checked = !a->checked;
  if (parts_.lists.count(name)) {
    ShowInPanel(name, true);
  } else if (auto d = parts_.dialogs.find(name); d != parts_.dialogs.end()) {
    d->second(this);
  } else if (name == "actGroupDown") {
    ShowCmbDownOrder();
  } else if (name == "actQuit") {
    // close() leads to closeEvent, which asks the user before anything is shut down.
    close();
  } else if (name == "actReRun") {
    if (Relogin(true, "")) EndForRestart();
  } else if (name == "actFreightPrice" || name == "actGroupPrice") {
    const bool futures = name == "actFreightPrice";
    QPointer<QWidget>& board = futures ? futuresBoard_ : cmbBoard_;
    if (!board) {
      board = (futures ? parts_.futuresBoard : parts_.cmbBoard)(panMarket);
      // The futures board is the upper one when both are in view, whichever came first.
      if (board) static_cast<QSplitter*>(panMarket)->insertWidget(futures ? 0 : -1, board);
    }
    if (board) board->show();
  } else if (name == "actRefData") {
    engine_.RefreshData(true);
  } else if (name == "actDeepMarket") {
    parts_.showDepth(a->checked);
  } else if (name == "actSysLock") {
    actSysLockExecute();
  } else if (name == "actShowState" || name == "actShowMoney") {
    ApplyBars();
  } else if (name == "actHideMarket") {
    ApplyMarketVisible(true);
  } else if (name == "actShowDownPan") {
    ApplyOrderPanel();
  } else if (name == "actShowTop") {
    // Changing a window flag hides the window, so it has to be shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, a->checked);
    show();
  } else if (name == "actListStyle") {
    TGridStyleSetup_Form form(engine_.StyleFolder(), configFile_, parts_.gridStyle, this);
    if (runModal) runModal(form);
    else ShowModalForm(form);
  } else if (name == "actHandUp") {
    engine_.CheckUpgradeByHand(Ini("Update", "UpdateUrl1", ""));
  } else if (name == "actHelp") {
    ShowHelp();
  } else if (name == "actQustion") {
    const std::string exe = GetExePath();
    const std::string version = GetFileVersionText(exe);
    const QDateTime changed = QFileInfo(QString::fromStdString(exe)).lastModified();
    const std::string mail = Ini("公司设置", "客服邮箱", "service@corvane.com.cn");
    // Subject and body contain spaces and Chinese text, so they are encoded before they go into
    // the mail address.
    engine_.Shell().OpenUrl("mailto:" + mail + "?subject=" + UrlEncode("文件版本 " + version) +
                            "&body=" + UrlEncode("文件修改时间:" + changed.toString("yyyy-MM-dd HH:mm:ss").toStdString()));
  } else if (name == "actNetHome") {
    const std::string home = Ini("公司设置", "公司网址", "");
    if (!home.empty()) engine_.Shell().OpenUrl(home);
  } else if (name == "actCfmmc") {
    const std::string address = engine_.Shell().MarginCentreAddress();
    if (!address.empty()) engine_.Shell().OpenUrl(address);
  } else if (name == "actNextWindow" || name == "actPrvcWindow") {
    tabs_.Step(name == "actNextWindow" ? 1 : -1);
    SyncTabs();
    TabListChange();
  } else if (name == "actReAllView") {
    if (CurrentListForm() != this && parts_.clearFilter) parts_.clearFilter(CurrentListForm());
  } else if (name == "actBackDownList") {
    // The key still counts as used while the window is hidden, so it goes no further.
    if (!isVisible()) return true;
    const bool dual = IniBool("下单设置", "双列显示", false);
    QWidget* current = CurrentListForm();
    const bool onOrders = current != this && (current == slots_["actConsignIfor"].data() ||
                                              (dual && current == slots_["actDelQuery"].data()));
    // On the orders list the key clears the tickets and the list filter; from any other list it
    // first leads back to the orders. With the two-list setting on, the working orders count as an
    // orders list too and are the one returned to.
    if (onOrders) {
      if (parts_.clearTickets) parts_.clearTickets();
      Execute("actReAllView");
    } else {
      Execute(dual ? "actDelQuery" : "actConsignIfor");
    }
  } else if (name == "actChangDown") {
    if (!isVisible()) return true;
    // The first press only opens the general ticket; later presses switch between it and the order
    // ticket.
    if (!generalTicket_) {
      ShowCmbDownOrder();
      return true;
    }
    const bool hide = IniBool("OtherHotKey", "HideCmdDown", false);
    // With the hiding option on, a visible general ticket is left even when it is not active, and
    // is hidden. With the option off, just an active one is left, and it stays in view.
    if (generalTicket_->isActiveWindow() || (generalTicket_->isVisible() && hide)) {
      if (orderTicket_ && parts_.focusTicket) parts_.focusTicket(orderTicket_);
      generalTicket_->setVisible(!hide);
      currentTicket_ = orderTicket_;
    } else {
      ShowCmbDownOrder();
      if (parts_.focusTicket) parts_.focusTicket(generalTicket_);
      currentTicket_ = generalTicket_;
    }
  } else if (name == "actUP") {
    MoveFocusUp();
  } else if (name == "actDown") {
    MoveFocusDown();
  }
  // Runs after the branches, as they may have changed check marks, tabs or the actions' state.
  SyncActions();
  return true;
}

// Sees the events of the whole application. Returning true stops an event; false or the base class
// lets it go on to its receiver.
bool TfrmMain::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Img && e->type() == QEvent::MouseButtonDblClick) {
    if (!engine_.Closing()) engine_.ReconnectNow();
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    // The help hook: the Help key anywhere in the program opens the help file when there is
    // one, and goes no further either way.
    if (helpHooked_ && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Help) {
      ShowHelp();
      return true;
    }
    // The main window's short-cuts also work from the general ticket, which the switch key
    // leaves again.
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* top = w ? w->window() : nullptr;
    // Key presses for other windows, such as dialogs, pass through untouched. So do those Qt sends
    // to the native window object first, which is no QWidget; the widget's own event then runs the
    // short-cut.
    if (!top || (top != this && top != generalTicket_) || !top->isActiveWindow()) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (HandleShortCut(ShortCutOf(key))) return true;
    // Keys with Alt held go no further than the window.
    if (key->modifiers() & Qt::AltModifier) return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

// At most one of the two pointers is set. Tab 0 asks the futures board, any other tab the
// combination board; both stay null when the board or its callback is absent.
void TfrmMain::GetSelectedQuote(RecSingleQuote*& single, RecCmbQuote*& cmb) const {
  single = nullptr;
  cmb = nullptr;
  if (GetMarketTabIndex() != 0) {
    if (cmbBoard_ && parts_.focusedCmbQuote) cmb = parts_.focusedCmbQuote(cmbBoard_);
  } else if (futuresBoard_ && parts_.focusedSingleQuote) {
    single = parts_.focusedSingleQuote(futuresBoard_);
  }
}

QWidget* TfrmMain::FilterBarOf(QWidget* list) const {
  return list && list != this ? list->findChild<QWidget*>("FilterBar") : nullptr;
}

// The caller must rule out null first: a ticket, board or list that does not exist is null too and
// would match.
bool TfrmMain::IsHostedForm(QWidget* w) const {
  if (w == this || w == orderTicket_ || w == generalTicket_ || w == futuresBoard_ || w == cmbBoard_) return true;
  for (const auto& [name, slot] : slots_)
    if (slot == w) return true;
  return false;
}

void TfrmMain::MoveFocusUp() {
  QWidget* at = focusWidget();
  while (at && !IsHostedForm(at) && at->objectName() != "FilterBar") at = at->parentWidget();
  QWidget* list = CurrentListForm();
  QWidget* bar = FilterBarOf(list);
  // The focus goes to the order ticket from a visible filter bar, or straight from the list when
  // its bar is hidden. Elsewhere the focus steps back in the tab order.
  const bool inVisibleBar = bar && at == bar && bar->isVisible();
  const bool onListWithHiddenBar = at == list && list != this && bar && !bar->isVisible();
  if ((inVisibleBar || onListWithHiddenBar) && orderTicket_) {
    if (parts_.focusTicket) parts_.focusTicket(orderTicket_);
    return;
  }
  focusNextPrevChild(false);
  focusNextPrevChild(false);
}

void TfrmMain::MoveFocusDown() {
  QWidget* at = focusWidget();
  // Climbs from the focused widget until it meets a hosted form or a direct child of a filter bar,
  // or runs out of parents.
  while (at && !IsHostedForm(at) && !(at->parentWidget() && at->parentWidget()->objectName() == "FilterBar"))
    at = at->parentWidget();
  if (at && at == orderTicket_) {
    QWidget* bar = FilterBarOf(CurrentListForm());
    if (!bar) return;
    if (bar->isVisible()) {
      // Takes the first enabled field that the Tab key can reach. If the visible bar has none, the
      // search below goes on behind the bar.
      for (QWidget* field : bar->findChildren<QWidget*>()) {
        if ((field->focusPolicy() & Qt::TabFocus) && field->isEnabled()) {
          field->setFocus(Qt::TabFocusReason);
          return;
        }
      }
    }
    // The focus chain is a ring, so the walk ends when it is back at the bar. Fields inside the
    // bar are skipped, which leads to the first usable widget after it; if none is found the focus
    // stays put.
    for (QWidget* next = bar->nextInFocusChain(); next && next != bar; next = next->nextInFocusChain()) {
      if (!bar->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
        next->setFocus(Qt::TabFocusReason);
        return;
      }
    }
    return;
  }
  focusNextPrevChild(true);
}

bool TfrmMain::HandleShortCut(ShortCut sc) {
  const MainAction* a = actions_.ByShortCut(sc);
  if (!a) return false;
  // The result is not passed on: the key of a disabled action is used up as well and does not
  // reach the focused field.
  Execute(a->name);
  return true;
}

void TfrmMain::actSysLockExecute() {
  LockedWindows windows;
  // The windows go out of sight before the lock dialog is made, so nothing stays readable behind
  // it.
  windows.Hide(ProgramTopWindows(this));
  TSysLock_Form::Session s;
  s.configFile = configFile_;
  s.certificate = engine_.Shell().LoginInput().mode == 1;
  s.account = engine_.Shell().Session().currentAccount;
  s.certId = engine_.Shell().Session().certId;
  s.passwordMatches = [this](const std::string& t) { return engine_.PasswordMatches(t); };
  s.warn = [](const std::string& text) { MsgBox(text, 0, kMsgWarning); };
  bool restart = false;
  // A new login only sets the flag. The shutdown waits until the dialog is gone and the windows
  // are restored, because it closes windows itself.
  s.relogin = [&restart] { return restart = Relogin(true, ""); };
  {
    TSysLock_Form lock(std::move(s));
    if (runModal) runModal(lock);
    else ShowModalForm(lock);
  }
  windows.Restore();
  if (restart) EndForRestart();
}

// --- bars and notifications ---

void TfrmMain::ShowStateInfo(const std::string& text) {
  status_.ShowStateInfo(text);
  QPalette pal = stInfor->palette();
  pal.setColor(QPalette::WindowText, ColorOf(status_.InfoColor()));
  stInfor->setPalette(pal);
  stInfor->setText(Q(status_.InfoText()));
}

void TfrmMain::SetHoldVolText(const std::string& text) {
  status_.SetHoldVolText(text);
  stHoldVol->setText(Q(status_.HoldVolText()));
  // The two texts share the bar, so the info label's width is taken again from the status object
  // after each change.
  stInfor->setFixedWidth(status_.InfoWidth());
}

void TfrmMain::SetHoldVolVisible(bool visible) {
  status_.SetHoldVolVisible(visible);
  stHoldVol->setVisible(visible);
  stInfor->setFixedWidth(status_.InfoWidth());
}

void TfrmMain::UpdateLinkState() {
  status_.UpdateLinkState();
  // Passing the current text through ShowStateInfo again sets the label's colour and text after
  // the link state has changed.
  ShowStateInfo(status_.InfoText());
  stInfor->setToolTip(Q(status_.KeptLinkText()));
  QPixmap dot(16, 16);
  dot.fill(ColorOf(LinkStateOf(status_.LinkImage()).color));
  Img->setPixmap(dot);
}

void TfrmMain::OnLinkState(plat::WPARAM up, plat::LPARAM link) {
  UpdateLinkState();
  // The question comes only when both message values are 0 and the setting is on; any other change
  // just updates the display.
  if (up != 0 || link != 0 || !IniBool("系统设置", "ShowConMsg", false)) return;
  const int answer = MsgBox(
      "交易服务器连接已断开，是否更换其它服务器重新登录？\r\n按【确定】则重新选择服务器，否则续连本服务器。", 1,
      kMsgWarning);
  // Declining leaves the session as it is; after a successful new login this instance shuts down
  // without the exit question.
  if (answer == plat::IDOK && Relogin(false, " /LExp")) EndForRestart();
}

void TfrmMain::UpdateFundsBar() {
  const std::string account = engine_.Shell().Session().currentAccount;
  const std::string text = FundsText(TOrderWork::IsUserType2(engine_.UserType()), account, engine_.Funds(account),
                                     [this](char e) { return engine_.SeatAvailable(e); });
  stMoney->setText(Q(text));
}

void TfrmMain::TimerTimer() {
  const plat::DateTime now = plat::LocalNow();
  // Seconds since midnight: 09:30:15 gives 32400 + 1800 + 15 = 34215.
  const double seconds = now.hour * 3600.0 + now.minute * 60.0 + now.second;
  sbTradeState->setText(Q(ExchangeClockText(engine_.Trades(), seconds, TOrderWork::IsPersonalUser(engine_.UserType()))));
  // Ticks come about once a second, so the exchange states are asked for every kClockTicksPerQuery
  // seconds or so. The count starts again only when a query is sent.
  if (++clockTicks_ >= kClockTicksPerQuery && !engine_.Closing()) {
    clockTicks_ = 0;
    engine_.QueryExchangeStates();
  }
  UpdateFundsBar();
  engine_.CheckSoundReminders();
}

void TfrmMain::CheckNewMessages() {
  std::string key = Ini("Msg", "Key", " ");
  const auto records = engine_.Messages();
  const int queued = queue_.CheckNewMessages(records, key, engine_.Shell().Initialised());
  // With no records the stored key is left alone, so an empty fetch does not rewrite it.
  if (!records.empty()) SetIni("Msg", "Key", key);
  if (parts_.newMessages) parts_.newMessages();   // the messages list shows them too
  if (queued > 0) {
    SetTrayAlert(true);
    engine_.Shell().PlayEventSound(22);
  }
}

void TfrmMain::ShowOrderEcho(const std::string& echoCode) {
  if (!echoCode.empty()) ShowStateInfo(GetDictText("dxOrderEcho", echoCode));
}

void TfrmMain::StopParkCycleOnOpen() {
  // One trade in either of these states is enough; several matches just repeat the call.
  for (const TTrade& t : engine_.Trades())
    if (t.MarketStatusId == '2' || t.MarketStatusId == '4') engine_.StopParkCycle();
}

// The tray icon is made on the first call. While the alert is on it switches between its two icons
// every 400 ms, and a double click shows the next queued message.
void TfrmMain::SetTrayAlert(bool on) {
  if (!tray_) {
    tray_ = std::make_unique<TTrayIconEx>(QApplication::doubleClickInterval());
    tray_->SetAnimateInterval(400);
    tray_->SetIcon(plat::LoadIcon(plat::IDI_APPLICATION));
    tray_->SetIcons({plat::LoadIcon(plat::IDI_INFORMATION), plat::LoadIcon(plat::IDI_APPLICATION)});
    tray_->SetHint(QApplication::applicationName().toStdString());
    tray_->Clicks().OnDblClick = [this](void*, unsigned) { PopNextMessage(); };
  }
  tray_->SetAnimate(on);
  tray_->SetVisible(on);
}

void TfrmMain::PopNextMessage() {
  if (auto msg = queue_.PopNext()) ShowSkinMessage(msg->MsgTitle, msg->MsgContent, 0, kNavy, nullptr, 5000);
  // Each double click takes one message, so the alert stays on until the queue is empty.
  if (queue_.Empty()) SetTrayAlert(false);
}

// The trade views forward each event to the main window first and then to the lists.
void MainTradeViews::ShowOrderEcho(TOrderRec& order) {
  main_.ShowOrderEcho(order.OrderEcho.Utf8());
  lists_->ShowOrderEcho(order);
}

void MainTradeViews::RefreshFundsBar() {
  main_.UpdateFundsBar();
  lists_->RefreshFundsBar();
}

void MainTradeViews::RefreshExchangeStates() {
  main_.StopParkCycleOnOpen();
  lists_->RefreshExchangeStates();
}

// --- closing ---

bool TfrmMain::FormCloseQuery() {
  const std::string account = engine_.Shell().Session().currentAccount;
  const std::string title = QApplication::applicationName().toStdString();
  if (MsgBox(account + "您好，您确定要退出【" + title + "】吗？", 1, kMsgQuestion) != plat::IDOK) {
    // Staying in the program clears the closing mark, so that reconnects and state queries, which
    // check it, work again.
    engine_.SetClosing(false);
    return false;
  }
  RunClose();
  return true;
}

void TfrmMain::EndSession() {
  // Ends without asking, and does nothing when the close has already run.
  if (!closeConfirmed_) EndForRestart();
}

void TfrmMain::EndForRestart() {
  // The flag has to be set before close(): otherwise closeEvent would ask the user and run the
  // close steps a second time.
  RunClose();
  closeConfirmed_ = true;
  close();
}

void TfrmMain::RunClose() {
  hide();
  // Set before the reconnect and the timer are stopped, so that code checking Closing() in the
  // meantime starts nothing new.
  engine_.SetClosing(true);
  engine_.StopReconnect();
  Timer->stop();
  const bool initialised = engine_.Shell().Initialised();
  CloseSteps steps;
  // The step stays unset if initialisation never finished, and the user's files then remain as
  // they are on disk.
  if (initialised) steps.saveUserFiles = [this] { SaveUserFiles(); };
  steps.closeOwnedForms = [this] {
    if (generalTicket_) generalTicket_->close();
    // Only direct children that are windows of their own are closed; the embedded widgets stay
    // until the main window goes.
    for (QObject* child : children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow()) w->close();
  };
  steps.saveLayout = [this] { SaveLayout(); };
  steps.logError = [this](const std::string& text) { engine_.LogError(text); };
  const int code = RunCloseSteps(steps);
  if (exitCode_) exitCode_(code);
}

void TfrmMain::closeEvent(QCloseEvent* e) {
  // A confirmed close passes straight through. Otherwise FormCloseQuery asks and, on a yes, has
  // already run the close steps when it returns.
  if (closeConfirmed_ || FormCloseQuery()) {
    closeConfirmed_ = true;
    // Takes the handle back, so the engine posts nothing more to a window that is going away.
    engine_.SetMainWindow(0);
    e->accept();
    return;
  }
  e->ignore();
}

}  // namespace corvord
