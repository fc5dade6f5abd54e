// The trading panel object: its widgets and their handlers, the resets before and after a login,
// the account's options, showing, hiding, floating and closing, and the frame's factory.
#include "analysis/trading/trade_panel.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The least height of the docked panel. It also stands in for a missing WndHeight and is the base
// of the default floating height, 214 + 51 = 265.
constexpr int kSplitterMinimum = 214;
constexpr char kProgramConsign[] = "..\\cfg\\Consign.ini";

// Handed to the trading library together with HostBox, so that its messages and boxes go through
// the platform layer.
bool HostPost(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return plat::PostMessage(window, message, wParam, lParam);
}

// The library's texts are GBK and the platform layer takes UTF-8. A null text or caption becomes
// an empty one.
int HostBox(std::uintptr_t owner, const char* text, const char* caption, unsigned flags) {
  return plat::MessageBox(owner, plat::GbkToUtf8(text ? text : ""), plat::GbkToUtf8(caption ? caption : ""), flags);
}

}  // namespace

// The bounds add up to 1000000, so they lie evenly around the default of 500000. A text without a
// leading number reads as 0 and gives the lower bound, 293023.
int ClampPositionShare(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return int(std::clamp<long>(value, 293023, 706977));
}

// Reads the account's options in one pass and returns them by value; nothing is written back, so a
// missing key stays missing in the file.
TradeSessionSettings LoadTradeSessionSettings(const std::string& accountIni, const std::string& programIni,
                                              int tradeSystem) {
  TradeSessionSettings s;
  // Keys with a program-wide default take it when the account has none.
  auto wide = [&](const char* key, int fallback) {
    // The account's value wins, then the program's, then the fallback: with KeyboardOp absent from
    // the account file and 1 in the program file, the result is 1.
    return plat::IniGetInt(accountIni, "Script", key, plat::IniGetInt(programIni, "Script", key, fallback));
  };
  auto own = [&](const char* key, int fallback) { return plat::IniGetInt(accountIni, "Script", key, fallback); };
  s.FloatUI = wide("FloatUI", 0);
  s.FloatUIAutoHide = wide("FloatUIAutoHide", 1);
  s.QuickDeal = wide("QuickDeal", 1);
  // First limited to 0..90, then rounded down to a multiple of 5 by integer division: 47 gives 9 *
  // 5 = 45, and 120 gives 90.
  s.Alpha = std::clamp(own("Alpha", 0), 0, 90) / 5 * 5;
  s.SimpleUI = wide("SimpleUI", 1);
  s.KeyboardOp = wide("KeyboardOp", 0);
  s.DirectCancelOrder = own("DirectCancelOrder", 1);
  s.ClickOrderToClose = own("ClickOrderToClose", 1);
  s.FastClosePosition = own("FastClosePosition", 0);
  s.ResetUI = own("ResetUI", 1);
  s.ResetToNow = own("ResetToNow", 0);
  s.ResetToOpen = own("ResetToOpen", 1);
  s.StopLossPrice = own("StopLossPrice", 0);
  s.StopProfitPrice = own("StopProfitPrice", 0);
  s.StopExpiredDefault = wide("StopExpiredDefault", 0);
  s.StopTriggerMethodL = own("StopTriggerMethodL", 0);
  s.StopTriggerMethodP = own("StopTriggerMethodP", 1);
  s.ReInputOrder = own("ReInputOrder", 1);
  s.ReInputOrderS = own("ReInputOrderS", 1);
  s.ActionOnLimit = own("ActionOnLimit", 0);
  s.ActionOnLimitS = own("ActionOnLimitS", 0);
  s.SyncContract = own("SyncContract", 1);
  s.PlayDealSound = own("PlayDealSound", 0);
  // The path is cut to 259 bytes.
  s.DealSound = plat::IniGetString(accountIni, "Script", "DealSound", ".\\成交.wav").substr(0, 259);
  s.Autopending1 = own("Autopending1", 0);
  s.Autopending3 = own("Autopending3", 1);
  s.ManualOffset = own("ManualOffset", 0);
  s.TimeOut = own("TimeOut", 5);
  // TimeOut must be read before this line because it is the default here: an account with just
  // TimeOut=8 gets 8 for both. PriceOffset and PriceOffsetS depend on each other in the same way.
  s.TimeOutS = own("TimeOutS", s.TimeOut);
  s.PriceOffset = own("PriceOffset", 0);
  s.PriceOffsetS = own("PriceOffsetS", s.PriceOffset);
  s.StopTrigger = std::clamp(own("StopTrigger", 2), 1, 6);
  s.StopTriggerP = std::clamp(own("StopTriggerP", 1), 1, 6);
  // -1 marks a missing key, so an account value of 0 still counts as a choice. Any negative value
  // falls through to the program file.
  const int co = own("COExpiredDefault", -1);
  s.COExpiredDefault = co >= 0 ? co : plat::IniGetInt(programIni, "Script", "COExpiredDefault", 0);
  s.ExpressOrder = plat::IniGetInt(accountIni, "Config", "ExpressOrder", 0);
  // A missing key gives 1, and InitTradePanel starts new orders with the hedge mark just when this
  // is 0.
  s.Venture = plat::IniGetInt(accountIni, "Config", "Venture", 1);
  // For the other trading systems these two are fixed and replace whatever the account file says,
  // so this must follow the reads above.
  if (tradeSystem != 1) {
    s.Autopending1 = 2;
    s.Autopending3 = 0;
  }
  return s;
}

// The widgets are created in the initialiser list from the host's frame, so the host must be fully
// constructed by then. The callbacks set below capture the panel and ask for the session's state
// when they run, not now.
TTradePanel::TTradePanel(TradePanelHost& host, TradeLibrary& library)
    : host_(host), library_(library), w_(std::make_unique<TradePanelWidgets>(host.FrameWidget())) {
  BuildLoginPage();
  w_->BuildTradingPages();
  TradePanelWidgets& w = *w_;
  w.Panel7->docked = [this] { return docked_; };
  w.Panel7->connectionState = [this] { return Session().LinkState(); };
  w.Panel7->title = [] { return QApplication::applicationDisplayName().toStdString(); };
  w.Panel7->onResize = [this] { LayOutForState(false); };
  // The host may report a smaller height than the panel can use, so the minimum is applied here as
  // it is wherever the panel is docked.
  w.Panel7->resize(800, std::max(host.DockedHeight(), kSplitterMinimum));
  w.Panel7->hide();
  w.Splitter2->connectionState = [this] { return Session().LinkState(); };
  w.Splitter2->onDrag = [this](int delta) {
    QWidget* panel = w_->Panel7;
    const QWidget* frame = host_.FrameWidget();
    // 120 of the frame's height are kept free of the panel: a frame of 900 allows 780. For a frame
    // of 300 that would be 180, below the minimum, so the upper bound is raised to 214; std::clamp
    // needs its bounds in order. Without a frame 4096 is the limit.
    const int most = frame ? std::max(kSplitterMinimum, frame->height() - 120) : 4096;
    panel->resize(panel->width(), std::clamp(panel->height() + delta, kSplitterMinimum, most));
    // The frame has to be laid out again, since resizing the panel alone does not move its
    // neighbours.
    host_.RelayoutFrame();
  };
  login_->SetNoticeLink("免责条款");
  QObject::connect(w.SpeedButton1, &QPushButton::clicked, [this] { OnTradeCloseClick(true); });
  QObject::connect(w.SpeedButton2, &QPushButton::clicked, [this] { host_.ReleaseTradeButton(); });
  QObject::connect(w.SpeedButton3, &QPushButton::clicked, [this] { OnTradeFloatClick(true); });
  OrderEntry();         // the order panels' controls; the lists' are made before their pages first show
  w.XPButton48->OnClick = [this](TObject*) { ToggleOrderPanel(); };
  // The tree and the tabs hand their index to the same NodeChosen, so row and tab numbers must
  // name the same pages.
  QObject::connect(w.XPTreeView1, &QListWidget::currentRowChanged, [this](int row) { Navigation().NodeChosen(row); });
  QObject::connect(w.XPTabControl1, &QTabBar::currentChanged, [this](int tab) { Navigation().NodeChosen(tab); });
  BuildConditionPages();
  if (host.FrameWidget()) {
    host.DockPanel(w.Panel7, true);
    host.DockPanel(w.Splitter2, true);   // above the panel
  }
}

TTradePanel::~TTradePanel() {
  // The positions' stop stores are the panel's to free.
  FreeStopStores(tables.positions);
  // The bars are taken off the frame while w_ still holds them; the widgets' holder is destroyed
  // after this body has run.
  if (host_.FrameWidget()) {
    host_.DockPanel(w_->Splitter2, false);
    host_.DockPanel(w_->Panel7, false);
  }
}

int TTradePanel::SplitterHeight() const { return w_->Splitter2->height(); }

// Height and visibility are worked out from the current link state, docking and panel visibility,
// so this has to be called after a change to any of them.
void TTradePanel::ShowSplitter() {
  TradePanelSplitter* splitter = w_->Splitter2;
  // A negative link state gets the taller splitter, 22 instead of 10.
  splitter->setFixedHeight(Session().LinkState() < 0 ? 22 : 10);
  splitter->setVisible(docked_ && w_->Panel7->isVisible());
  splitter->update();
  host_.RelayoutFrame();
}

QWidget* TTradePanel::Widget() const { return w_->Panel7; }

// Mode 0 puts the panel back to the state before a login. Mode 1 loads the options of the account
// that has logged in and empties the lists of the previous session. Other modes do nothing.
void TTradePanel::InitTradePanel(int mode) {
  TradePanelWidgets& w = *w_;
  if (mode == 0) {
    // A library bound before (the same loaded copy) is kept as it is.
    const bool usable = library_.Bound() || library_.Bind(host_.FrameWindow());
    // The callbacks are handed over once; hostSet_ keeps later resets from doing it again.
    if (usable && library_.HostSetter() && !hostSet_) {
      library_.HostSetter()(HostPost, HostBox);
      hostSet_ = true;
    }
    Session().PrepareLogin();
    ShowSplitter();
    // The file holds seconds: the default 10 becomes 10000 ms, and a negative entry counts as 0.
    queryIntervalMs_ = unsigned(std::max(0, plat::IniGetInt(ProgramFile(kProgramConsign), "UI", "QueryInterval", 10))) * 1000u;
    w.Panel20->hide();
    Stops().ClearReviewList();
    const TradeAdapterTable& t = library_.Table();
    if (library_.Bound()) {
      char name[256] = {};
      t.GetNameOfTradeSystem(name);
      // The last byte is set to zero so that the conversion below stops inside the buffer even if
      // the library filled all of it.
      name[sizeof name - 1] = 0;
      BankPage().notice = "请使用" + plat::GbkToUtf8(name) + "网上交易软件的银期转帐功能。";
    }
    // The state is set before the call below because the question asked there depends on it.
    // Passing false keeps that call from starting this reset again.
    state_ = kStateLoggedOut;
    OnTradeCloseClick(false);
    return;
  }
  if (mode != 1) return;
  ListsPart().ApplyColumnWidths(LoadTradeColumnWidths(library_.AccountFile("Tradecol.ini")));
  const std::string account = library_.AccountFile("Consign.ini");
  const std::string program = ProgramFile(kProgramConsign);
  const TradeAdapterTable& t = library_.Table();
  // Without the library function the system counts as 0, which the settings loader treats like any
  // system other than 1.
  const int tradeSystem = t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
  // The account's entry comes first, then the program's, then 0, as for the program-wide script
  // keys.
  collapseTag_ = plat::IniGetInt(account, "UI", "HideTradePanel", plat::IniGetInt(program, "UI", "HideTradePanel", 0));
  positionListShare_ = ClampPositionShare(plat::IniGetString(account, "UI", "PPercent", "500000"));
  ListsPart().orderTag = plat::IniGetInt(account, "UI", "OrderTag", 10);
  settings = LoadTradeSessionSettings(account, program, tradeSystem);
  scriptSettings_ = LoadOrderScriptSettings(account, tradeSystem == 1);
  Stops().LoadStopWiring(account);
  library_.Contracts().Release();
  login_->ClearMessage();
  login_->SetCaptions("确认", "退出");
  refreshChain_ = false;
  // The lists and the record of fills taken belong to the previous session; they are emptied
  // together so that neither refers to the other's old rows.
  tables.EmptySessionLists();
  takenFills_.Clear();
  ForgetFundsFigures(true);
  BankEvents().Reset();
  // New orders of both panels start with the account's 保值 choice.
  OrderEntry().StartWithHedge(settings.Venture == 0);
}

STKPTR TTradePanel::PositionStock(int i) const {
  // An index outside the list gives the empty instrument, so a caller may pass the -1 of a list
  // without a selection. ConditionOrderStock does the same.
  if (i < 0 || i >= tables.positions.GetCount()) return STKPTR(255, 255, STKPTR::kNone);
  return tables.positions.GetAt(i).stock;
}

std::string TTradePanel::InvestorId() const { return Session().Investor(); }

// The panel is shown or hidden before ShowSplitter runs, because the splitter takes its visibility
// from the panel's.
void TTradePanel::ShowPanel(bool shown) {
  QWidget* panel = w_->Panel7;
  if (!shown) {
    panel->hide();
    ShowSplitter();
    return;
  }
  if (docked_) {
    // Each showing while docked goes back to the host's height, at least 214; a floating panel
    // keeps the size it has.
    panel->resize(panel->width(), std::max(host_.DockedHeight(), kSplitterMinimum));
  }
  panel->show();
  panel->raise();
  ShowSplitter();
  LayOutForState(true);
}

// Switches between docked and floating according to docked_. The docking branch stores the
// floating position and brings back the docked height; the floating branch does the reverse.
// Without an account file nothing is stored, but the switch itself still takes place.
void TTradePanel::OnTradeFloatClick(bool byUser) {
  QWidget* panel = w_->Panel7;
  const std::string account = library_.AccountFile("Consign.ini");
  if (!docked_) {
    if (byUser) {
      // Docking by the program, as on closing, leaves the stored choice at floating, so it is
      // still there for the next login.
      settings.FloatUI = 0;
      if (!account.empty()) plat::IniWriteString(account, "Script", "FloatUI", "0");
    }
    // The floating geometry has to be read before the resize below replaces it.
    const QRect g = panel->geometry();
    floatLeft_ = g.x();
    floatTop_ = g.y();
    floatWidth_ = g.width();
    floatHeight_ = g.height();
    if (!account.empty()) {
      // Four ints need at most 11 characters each, so with three commas and the zero 48 bytes are
      // enough.
      char text[64];
      std::snprintf(text, sizeof text, "%i,%i,%i,%i", floatLeft_, floatTop_, floatWidth_, floatHeight_);
      plat::IniWriteString(account, "UI", "FloatPos", text);
    }
    const int height = account.empty() ? host_.DockedHeight()
                                       : plat::IniGetInt(account, "UI", "WndHeight", kSplitterMinimum);
    docked_ = true;
    panel->resize(panel->width(), std::max(height, kSplitterMinimum));
    if (host_.FrameWidget()) {
      // The bar docked last lies above the others at the bottom, so the splitter is taken off and
      // docked again after the panel.
      host_.DockPanel(w_->Splitter2, false);
      host_.DockPanel(panel, true);
      host_.DockPanel(w_->Splitter2, true);
    }
    ShowSplitter();
    LayOutForState(true);
    return;
  }
  settings.FloatUI = 1;
  if (!account.empty()) {
    plat::IniWriteString(account, "Script", "FloatUI", "1");
    const int height = std::max(panel->height(), kSplitterMinimum);
    // The docked height is stored before the panel takes its floating size. It goes into the
    // user's own file as well as the account's.
    plat::IniWriteInt(account, "UI", "WndHeight", height);
    plat::IniWriteInt(UserFile(library_.UserSettings(), "Consign.ini"), "UI", "WndHeight", height);
  }
  // This must be set before ShowSplitter, which hides the splitter of a panel that is not docked.
  docked_ = false;
  if (host_.FrameWidget()) host_.DockPanel(panel, false);
  ShowSplitter();
  int l = 0, t = 0, wd = 0, ht = 0;
  if (!account.empty())
    std::sscanf(plat::IniGetString(account, "UI", "FloatPos", "0,0,0,0").c_str(), "%d,%d,%d,%d", &l, &t, &wd, &ht);
  const QWidget* frame = host_.FrameWidget();
  const int fw = frame ? frame->width() : 1024, fh = frame ? frame->height() : 768;
  // A stored position is dropped when the panel would be too small or almost outside the frame. In
  // a frame of 1024 x 768, "1000,100,800,265" fails because 1000 + 30 >= 1024; the default is then
  // 800 x 265 at (1024 - 800) / 2 = 112 and (768 - 265) / 2 = 251.
  if (wd <= 160 || ht <= 160 || l + wd < 30 || t + ht < 100 || l + 30 >= fw || t + 30 >= fh - 20) {
    wd = 800;
    ht = kSplitterMinimum + 51;
    l = (fw - 800) / 2;
    t = (fh - ht) / 2;
  }
  panel->setGeometry(l, t, wd, ht);
  panel->show();
  panel->raise();
  LayOutForState(true);
}

// Ends the session, docks the panel and shows the logged-out state. With fromExitButton it also
// raises the trade button and resets for the next login.
void TTradePanel::OnTradeCloseClick(bool fromExitButton) {
  // The question is asked from state 11 up and not during a relogin. Any answer but yes leaves the
  // session running and gives the focus back.
  if (!Session().Relogin() && state_ >= 11) {
    if (plat::MessageBox(host_.FrameWindow(), "关闭交易系统？  ", "确认",
                         plat::MB_ICONQUESTION | plat::MB_YESNO | plat::MB_TOPMOST) != plat::IDYES) {
      ReturnFocusToPanel();
      return;
    }
  }
  host_.SetApplicationTitle("Vexlo大师");
  Session().FinishSession();
  // False marks this as the program's docking, so the account's FloatUI entry is not overwritten.
  if (!docked_) OnTradeFloatClick(false);
  state_ = kStateLoggedOut;
  LayOutForState(true);
  if (fromExitButton) {
    host_.ReleaseTradeButton();
    // The reset calls this method once more with false, which ends the chain there.
    InitTradePanel(0);
  }
}

std::string TTradePanel::EndTrading() {
  Session().FinishSession();
  // The id is cut to 16 bytes; a shorter one comes back whole.
  return Session().Investor().substr(0, 16);
}

// Position and size are the widget's present ones, docked or floating; docked tells the caller how
// to read them.
TradePanelLayout TTradePanel::PanelLayout() const {
  TradePanelLayout l;
  const QWidget* panel = w_->Panel7;
  l.visible = panel->isVisible();
  l.docked = docked_;
  l.left = panel->x();
  l.top = panel->y();
  l.width = panel->width();
  l.height = panel->height();
  l.collapseTag = collapseTag_;
  l.positionPercent = positionListShare_;
  l.orderTag = ListsPart().orderTag;
  return l;
}

void TTradePanel::TradeTimerTick() {
  // The scripts move on first, so the position rows refreshed below come after whatever this tick
  // has done.
  OrderScriptTick(tables, Scripts());
  // The single-position refresh of every third call joins with the position handlers.
  ++timerCalls_;
  ListsPart().RefreshFlaggedPositions();
}

// The order scripts show their progress on the message page in its own state; its button stops them.
class TTradePanel::ScriptGlue : public OrderScriptHost {
 public:
  // Holds a plain reference: the panel owns this object through scriptGlue_, so the reference
  // lasts as long as it is used.
  explicit ScriptGlue(TTradePanel& panel) : p_(panel) {}
  plat::HWND BoxOwner() const override { return p_.BoxOwner(); }
  TradeLibrary& Library() override { return p_.library_; }
  void RefreshOrderList() override { p_.RefreshOrderList(); }
  void LogPendingSettings() override { p_.LogPendingSettings(); }
  void ClearScriptPage() override { p_.login_->ClearMessage(); }
  void AddScriptLine(std::string_view utf8) override { p_.login_->AppendMessage(utf8); }
  void SetScriptButtonCaption(std::string_view caption) override { p_.login_->SetNextStepCaption(caption); }
  int ScriptFailures() const override { return p_.scriptFailures_; }
  void SetScriptFailures(int failures) override { p_.scriptFailures_ = failures; }
  void ShowScriptPage() override {
    // The current state is saved before it is overwritten, otherwise the page would have nowhere
    // to return to.
    p_.Session().SetReturnState(p_.state_);
    p_.state_ = kStateScripts;
    p_.LayOutForState(true);
  }
  // Goes through the session's NextStep, so a script that ends itself takes the same path as a
  // press of the page's button.
  void PressScriptButton() override { p_.Session().NextStep(); }
  const OrderScriptSettings& ScriptSettings() const override { return p_.scriptSettings_; }
  ContractQuote QuoteOf(const CContractInfo& contract) override { return LiveContractQuote(p_.library_.Markets(), contract); }

 private:
  TTradePanel& p_;
};

OrderScriptHost& TTradePanel::Scripts() const {
  // Created on first use and then kept, so the returned reference stays good for the panel's life.
  // The method is const while the scripts change the panel, hence the cast; it requires that the
  // panel object itself is not const.
  if (!scriptGlue_) scriptGlue_ = std::make_shared<ScriptGlue>(const_cast<TTradePanel&>(*this));
  return *scriptGlue_;
}

STKPTR TTradePanel::ConditionOrderStock(int i) const {
  if (i < 0 || i >= tables.conditionOrders.GetCount()) return STKPTR(255, 255, STKPTR::kNone);
  return tables.conditionOrders.GetAt(i).stock;
}

int TTradePanel::ShowBox(std::string_view text, std::string_view caption, unsigned flags) {
  // The topmost flag is added to the caller's flags, so callers pass just icon and buttons.
  return plat::MessageBox(host_.FrameWindow(), text, caption, flags | plat::MB_TOPMOST);
}

// ---- The program's panel on the main frame.
namespace {

// Carries the panel's requests to the main frame. The frame's menus, commands, dialogs and page
// may be absent; each is tested at the call, and the request is dropped when it is null.
class FrameTradeHost : public TradePanelHost {
 public:
  explicit FrameTradeHost(TMFrame& frame) : frame_(frame) {}
  plat::HWND FrameWindow() const override { return frame_.Handle(); }
  QWidget* FrameWidget() const override { return frame_.Widget(); }
  void DockPanel(QWidget* panel, bool docked) override {
    if (TFrameMenus* menus = frame_.Menus()) {
      if (docked) menus->AddDockedBar(panel, TFrameMenus::Dock::Bottom);
      else menus->RemoveDockedBar(panel);
    }
  }
  void RelayoutFrame() override {
    if (TFrameMenus* menus = frame_.Menus()) menus->LayoutClient();
  }
  bool TradeButtonDown() const override { return frame_.menu.tradeButtonDown; }
  void PressTradeButton() override {
    if (IShellCommands* commands = frame_.Commands()) commands->TradingItem();
  }
  // The button is raised and the flag cleared before TradingButton is called, so that call runs
  // with the button already up.
  void ReleaseTradeButton() override {
    TFrameMenus* menus = frame_.Menus();
    if (!menus) return;
    if (TToolBar* bar = menus->ToolBar1()) bar->SetButtonDown(bar->Find("ToolButton17"), false);
    frame_.menu.tradeButtonDown = false;
    menus->TradingButton();
  }
  void SetApplicationTitle(std::string_view utf8) override {
    // The panel's own title is read from the application's display name, so this changes it too.
    // The length is passed along because a string_view need not end in a zero.
    QApplication::setApplicationDisplayName(QString::fromUtf8(utf8.data(), int(utf8.size())));
    if (QWidget* w = frame_.Widget()) w->setWindowTitle(QString::fromUtf8(utf8.data(), int(utf8.size())));
  }
  int DockedHeight() const override { return frame_.tradePanelHeight; }
  void SetTradeInstrument(const STKPTR& stock) override { frame_.tradeInstrument = stock; }
  void ShowMessageOfKind(char kind, std::string_view captionUtf8) override {
    if (IInfoDialogs* dialogs = frame_.InfoDialogs()) dialogs->ShowMessageOfKind(kind, captionUtf8);
  }
  InputState& Input() override { return frame_.Context().input; }
  // Acts on the active pane alone: a chart switches to the instrument, a report moves to its row,
  // and other kinds of pane stay as they are. The chart's block is set before the command so that
  // the command finds the right market.
  void ShowInstrument(const STKPTR& stock) override {
    TMultiViewMain* page = frame_.Page();
    TMultiViewChild* pane = page ? page->ActivePane() : nullptr;
    if (!pane) return;
    if (IsChartPane(*pane)) {
      pane->attributes.currentBlock = stock.market;
      pane->ViewCommand(kCmdShowStock, stock, 0, 0);
    } else if (pane->ViewKind() == kViewReport) {
      if (ReportViewOps* report = OpsOf<ReportViewOps>(*pane)) report->LocateStock(stock);
    }
  }

 private:
  TMFrame& frame_;
};

// A base class of its own for the host, because bases are constructed in order and before members.
struct HostHolder {
  explicit HostHolder(TMFrame& frame) : host(frame) {}
  FrameTradeHost host;
};

// HostHolder must stay the first base. TTradePanel's constructor already asks the host for the
// frame's widget, and its destructor undocks through it, so the host has to be built before and
// destroyed after it.
class ProgramTradePanel : private HostHolder, public TTradePanel {
 public:
  ProgramTradePanel(TMFrame& frame, TradeLibrary& library) : HostHolder(frame), TTradePanel(host, library) {}
};

}  // namespace

// The panel keeps references to the frame and the library, so both must outlive the object
// returned.
std::unique_ptr<ITradingPanel> MakeTradePanel(TMFrame& frame, TradeLibrary& library) {
  return std::make_unique<ProgramTradePanel>(frame, library);
}

}  // namespace zenterm
