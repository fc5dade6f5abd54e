// The main frame's construction, its window and its creation handler: what it owns, which
// settings it reads at start-up and in which order.
#include "analysis/shell/main_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/news_index.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/link_opener.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/start_log.h"
#include "analysis/shell/trading_keys.h"
#include "platform/ipc.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kTradePanelMinimum = 214;   // Splitter2's minimum size
constexpr char kLampLetters[] = "VXLO";

// The frame's widget window: its procedure is the frame's.
class FrameWindow : public plat::MsgWindow {
 public:
  explicit FrameWindow(TMFrame& frame) : MsgWindow(nullptr, "TMFrame"), frame_(frame) {}
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    return frame_.WndProc(hwnd, msg, wParam, lParam);
  }
  // Names the base procedure explicitly. Going through the virtual WndProc would lead back into
  // the frame that is asking for the default handling.
  plat::LRESULT Inherited(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
    return MsgWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TMFrame& frame_;
};

std::uint32_t ReadColor(const std::string& ini, const char* key, int fallback) {
  return static_cast<std::uint32_t>(plat::IniGetInt(ini, "Color", key, fallback));
}

bool IniFlag(const std::string& ini, const char* key, int fallback) {
  return plat::IniGetInt(ini, "Parameter", key, fallback) != 0;
}

// Every maker of a frame hands it the context it lives in.
ShellContext& ContextOf(const FrameEnv& env) {
  // Runs while context_ is initialised, before the members whose initialisers read the context, so
  // a missing one throws instead of being dereferenced.
  if (!env.context) throw std::invalid_argument("TMFrame: FrameEnv::context is required");
  return *env.context;
}

}  // namespace

// Reads state, left, top, width and height. "0,100,50,1280,800" gives a placed window; an empty
// text, a first character 1 or 2, fewer than five numbers or a side outside 1 to 16384 leaves it
// maximised, as with "0,0,0,20000,800". A short text may still have filled some fields, so look at
// maximised before using them.
WindowPlacement ParseWndPos(const std::string& value) {
  WindowPlacement p;
  if (value.empty() || value[0] == '1' || value[0] == '2') return p;
  int state = 0;
  if (std::sscanf(value.c_str(), "%d,%d,%d,%d,%d", &state, &p.left, &p.top, &p.width, &p.height) != 5) return p;
  auto fits = [](int side) { return side > 0 && side <= kLargestWindowSide; };
  p.maximised = !fits(p.width) || !fits(p.height);
  return p;
}

// Enters the frame in the shared context and offers its own menus as the command target when env
// names none. Members are initialised in the order the class declares them, not the order written
// here, so env_ and context_ must stay declared ahead of the members built from them.
TMFrame::TMFrame(const FrameEnv& env)
    : tradeInstrument(255, 255, STKPTR::kNone), env_(env),
      context_(ContextOf(env)),
      pageGlue_(*this, env_),
      companion_(connection_, context_.App().Account()),
      connectionHost_(MakeFrameConnectionHost(*this)),
      connection_(*connectionHost_, env_, context_.App().Account(), context_.App().Settings(), context_.App().UnsavedAccount()),
      placementHost_(MakeFramePlacementHost(*this)),
      placement_(*placementHost_) {
  context_.frame = this;
  context_.pageFrame = &pageGlue_;
  QuoteUserInfo& user = context_.App().Account().user;
  std::memset(user.marketRights, 0, sizeof user.marketRights);
  const std::string skin = ProgramFile(".\\skin\\default\\skin.ini");
  skin_ = {ReadColor(skin, "Background", 16777215), ReadColor(skin, "HotBackground", 13041111),
           ReadColor(skin, "Border", 12566463), ReadColor(skin, "CtrlBorder", 0)};
  menus_ = std::make_unique<TFrameMenus>(*this, env_);
  if (!env_.commands) env_.commands = menus_.get();
  UpdateHotkeyCaptions();
}

// Stops the hook and the timer that call into the frame, then ends the page, menus, links, panel,
// alarms and stores, and only then the window they used. The shared context's pointers are cleared
// only where they still name this frame's own objects, so what another frame has entered there
// stays.
TMFrame::~TMFrame() {
  if (hookInstalled_) plat::SetPreDispatchHook(std::move(previousHook_));
  if (hwnd_) plat::KillTimer(hwnd_, kFrameTimerId);
  if (page_ == ownPage_.get()) page_ = nullptr;
  ownPage_.reset();
  if (env_.commands == menus_.get()) env_.commands = nullptr;
  menus_.reset();
  // The clients write into the stores: they go first.
  connection_.EndLinks();
  // The trading panel's widgets are children of the frame's window.
  if (trading_) {
    if (env_.trading == trading_.get()) env_.trading = nullptr;
    // Keys() has to be asked while the panel still exists, hence before the reset.
    if (env_.tradingKeys == trading_->Keys()) env_.tradingKeys = nullptr;
    trading_.reset();
  }
  // The alarms save by market and code, which the registry still knows.
  if (alarms_) env_.alarms = nullptr;
  alarms_.reset();
  if (context_.blockTable == blocks_.get()) context_.blockTable = nullptr;
  blocks_.reset();
  dataIO_.reset();
  if (context_.App().Account().mainFrame == hwnd_) context_.App().Account().mainFrame = 0;
  if (hwnd_ && plat::IsWindow(hwnd_)) plat::DestroyWindow(hwnd_);
  window_.reset();
  if (context_.frame == this) context_.frame = nullptr;
  if (context_.pageFrame == &pageGlue_) context_.pageFrame = nullptr;
}

// Makes either the top-level widget window or a bare message-only window and publishes its handle
// in the account. If the widget's handle cannot be made it returns early, with window_ and the
// published handle unchanged.
bool TMFrame::CreateFrameWindow(bool widget) {
  widget_ = widget;
  if (widget) {
    auto window = std::make_unique<FrameWindow>(*this);
    if (!window->CreateHandle()) return false;
    hwnd_ = window->Handle();
    window->setWindowTitle(QString::fromUtf8("Vexlo大师"));
    // No title bar of its own: the skinned menu bar moves, sizes and closes the frame.
    window->setWindowFlag(Qt::FramelessWindowHint);
    window_ = std::move(window);
    placement_.ApplyMinTrackSize();
    menus_->CreateChrome(window_.get());
  } else {
    hwnd_ = plat::CreateMessageWindow(this, "TMFrame");
  }
  context_.App().Account().mainFrame = hwnd_;
  return hwnd_ != 0;
}

QWidget* TMFrame::Widget() const { return window_.get(); }

// A message-only frame has no window_, so the cast yields null and the platform's default
// procedure answers. The same holds for messages that arrive while the widget window is still
// being created, before window_ is set.
plat::LRESULT TMFrame::DefaultProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (auto* window = dynamic_cast<FrameWindow*>(window_.get())) return window->Inherited(hwnd, msg, wParam, lParam);
  return plat::DefWindowProc(hwnd, msg, wParam, lParam);
}

void TMFrame::ReadRefreshIntervals() {
  const std::string ini = ProgramFile("..\\CFG\\SETTING.INI");
  sortTime = static_cast<std::uint32_t>(plat::IniGetInt(ini, "Parameter", "SortTime", 30));
  pageTime = static_cast<std::uint32_t>(plat::IniGetInt(ini, "Parameter", "PageTime", 15));
  refreshTime = static_cast<std::uint32_t>(plat::IniGetInt(ini, "Parameter", "RefreshTime", 30));
}

// Start-up in dependent steps: page index and news, trading panel, login, then block table, hook
// and timer, real-time login, settings, menus, alarms and index slots, and near the end the saved
// placement. False comes only from the login dialog, before the block table, the message hook and
// the timer exist.
bool TMFrame::FormCreate() {
  if (env_.indexLibrary) env_.indexLibrary->Load(hwnd_);
  context_.pages.Load(context_.App().Settings());
  context_.App().News().Load();
  const int height = plat::IniGetInt(UserFile(context_.App().Settings(), "Consign.ini"), "UI", "WndHeight", kTradePanelMinimum);
  // A height below 214 is raised to 214, but one above 16384 counts as unusable and also becomes
  // 214, not 16384: 100 gives 214, 500 stays 500, 20000 gives 214.
  tradePanelHeight = height <= kLargestWindowSide ? std::max(height, kTradePanelMinimum) : kTradePanelMinimum;
  if (!env_.trading && env_.makeTrading) {
    trading_ = env_.makeTrading(*this);
    env_.trading = trading_.get();
    if (!env_.tradingKeys) env_.tradingKeys = trading_->Keys();
  }
  if (env_.trading) env_.trading->InitTradePanel(0);

  lampLabel.fill(0);
  // Places 0, 2, 4 and 6 take V, X, L and O; the zeros between them end each letter as a string of
  // its own.
  for (int i = 0; i < 4; ++i) lampLabel[i * 2] = kLampLetters[i];
  quoteCycling = false;
  menu.trendFirst = true;
  placement_.Maximise();
  ReadRefreshIntervals();

  page_ = nullptr;
  if (!connection_.ShowLoginDialog(false)) {
    startEndedAtLogin_ = true;
    return false;
  }

  blocks_ = std::make_unique<TBlockGroup>(context_.App().Settings(), context_.App().Markets());
  context_.blockTable = blocks_.get();
  InstallAppMessageHook();
  if (hwnd_) plat::SetTimer(hwnd_, kFrameTimerId, 1000);

  // A failed real-time login is told to the user but does not stop the start; settings, menus and
  // alarms still follow.
  switch (connection_.FinishRealtimeLogin()) {
    case FrameConnection::RealtimeLogin::LoggedIn:
      reconnectBudget = 12;
      // No quote of a former day stays on screen; the files follow at the main timer's tick.
      ClearQuotesAndStatics(context_.App().Markets(), context_.App().Markets().MarketCount(), false);
      quoteFilesDue_ = true;
      break;
    case FrameConnection::RealtimeLogin::Failed:
      plat::MessageBox(hwnd_, "连接服务器失败，无法取得即时数据。  ", "网络错误",
                       plat::MB_TOPMOST | plat::MB_ICONERROR);
      break;
    case FrameConnection::RealtimeLogin::None:
      break;
  }

  FormCreateSettings();
  menus_->FormCreateMenus();
  if (!env_.alarms && env_.makeAlarms) {
    alarms_ = env_.makeAlarms(*this);
    env_.alarms = alarms_.get();
  }
  ReadIndexSlots();
  companion_.Start(hwnd_);
  if (IInfoLink* info = connection_.InfoClient()) {
    context_.App().News().refreshing = true;
    info->RequestNews(0, 0);
  }
  const std::string userWeb = plat::IniGetString(ProgramFile("..\\cfg\\usersetting.ini"), "UserInfo", "UserWeb", "");
  if (!userWeb.empty()) OpenWebAddress(userWeb);
  // Replaces the provisional Maximise() made before the login; without a WndPos entry the empty
  // text parses as maximised.
  placement_.Apply(ParseWndPos(plat::IniGetString(UserFile(context_.App().Settings(), "SETTING.INI"), "Parameter", "WndPos", "")));
  return true;
}

// Shows the window and makes the start page once: a later call, or one during closing, stops after
// the show. A page given beforehand through SetPage also keeps the start page from being made.
void TMFrame::FormShow() {
  if (window_ && !window_->isVisible()) window_->show();
  if (closing || page_) return;
  // The trading panel the settings ask for takes its place before the page is laid out (its
  // posted toggle follows and finds it so): the page is then laid out at its size only once more.
  if (hwnd_ && env_.commands) env_.commands->TradingButton();
  // Made at its place, the page and its panes are laid out once.
  ownPage_ = std::make_unique<TMultiViewMain>(context_, window_.get(), kPageFromFile, "", menus_->PageRect());
  page_ = ownPage_.get();
  menus_->PageCreated();
  // Made after the frame is on screen, the page window shows only when told.
  plat::ShowWindow(ownPage_->Handle(), plat::SW_SHOW);
  if (StartLogEnabled()) {
    std::vector<const void*> views;
    for (int i = 0; i < page_->panes.GetCount(); ++i) views.push_back(page_->panes.GetAt(i));
    if (env_.quoteRow && env_.quoteRow->Visible()) views.push_back(env_.quoteRow);
    ExpectStartPaints(std::move(views));
  }
  plat::PostMessage(hwnd_, WM_STARTUP_REQUEST, 0, 0);
}

// Swaps ownership without destroying the old page: it lives until the caller lets the returned
// pointer go, and page_ already names the new one by then. Passing null leaves the frame without a
// page.
std::unique_ptr<TMultiViewMain> TMFrame::AdoptPage(std::unique_ptr<TMultiViewMain> page) {
  std::unique_ptr<TMultiViewMain> old = std::move(ownPage_);
  ownPage_ = std::move(page);
  page_ = ownPage_.get();
  return old;
}

// Reads the user's SETTING.INI first, then the shared one for the menu caption and web entries.
// FormCreate makes the block table before this call, since LoadQuoteRowBlock can find the saved
// block only there.
void TMFrame::FormCreateSettings() {
  const std::string user = UserFile(context_.App().Settings(), "SETTING.INI");
  menu.themeNames.clear();
  // The list ends at the first section without a name: with Color0, Color1 and Color3 present,
  // only the first two are taken.
  for (int n = 0;; ++n) {
    std::string name = plat::IniGetString(user, "Color" + std::to_string(n), "Name", "");
    if (name.empty()) break;
    menu.themeNames.push_back(std::move(name));
  }
  menu.tickFirst = IniFlag(user, "TickFirst", 1);
  menu.trendFirst = IniFlag(user, "TrendFirst", 1);
  menu.reportGridding = IniFlag(user, "ReportGridding", 0);
  menu.toolBar = IniFlag(user, "ToolBar", 1);
  menu.statusBar = IniFlag(user, "StatusBar", 1);
  menu.autoSavePage = IniFlag(user, "AutoSavePage", 1);

  // The 交易 button's handler shows or hides the trading panel once the loop runs.
  menu.tradeButtonDown = IniFlag(user, "Directbysell", 1);
  if (hwnd_) plat::PostMessage(hwnd_, WM_TOGGLE_TRADE_PANEL, 0, 0);

  menu.quoteBoard = IniFlag(user, "QuoteBoard", 0);
  const int columns = plat::IniGetInt(user, "Parameter", "QuoteCol", 2);
  // Too many falls back to 2, not to the limit, and too few is raised to 1: 0 gives 1, 64 stays
  // 64, 65 gives 2 and the box below.
  menu.quoteColumns = columns > kLargestQuoteColumns ? 2 : std::max(1, columns);
  if (columns > kLargestQuoteColumns) {
    // A hand-edited count the row cannot hold: the default is taken, and the user is told why.
    char text[160];
    std::snprintf(text, sizeof text, "报价排的列数 QuoteCol=%d 超出 1 - %d，改用 2 列。  ", columns,
                  kLargestQuoteColumns);
    plat::MessageBox(hwnd_, text, "提示", plat::MB_TOPMOST | plat::MB_ICONWARNING);
  }
  if (env_.quoteRow) env_.quoteRow->SetBackground(context_.App().Settings().colors[ColorIndex(colour::kRowBackground)]);
  LoadQuoteRowBlock(plat::IniGetString(user, "Parameter", "QuoteBlock", ""));
  if (env_.quoteRow) {
    env_.quoteRow->Measure();
    env_.quoteRow->Layout(true);
  }

  const std::string shared = ProgramFile("..\\CFG\\SETTING.INI");
  menu.menuCaption = plat::IniGetString(shared, "PARAMETER", "Caption", "");
  menu.mobileMenu = !plat::IniGetString(shared, "Web", "Wap", "").empty();
  menu.webMenuName = plat::IniGetString(shared, "WEB", "MenuName", "网站");
  menu.webItems.clear();
  // Takes Web1, Web2 and so on up to the first empty value. The caption is the text before the
  // first colon and the tag is the number less one. An entry without a colon gets no menu item but
  // keeps its number, so such a Web2 leaves tags 0 and 2.
  for (int n = 1;; ++n) {
    const std::string value = plat::IniGetString(shared, "WEB", "Web" + std::to_string(n), "");
    if (value.empty()) break;
    const std::size_t colon = value.find(':');
    if (colon != std::string::npos) menu.webItems.emplace_back(value.substr(0, colon), n - 1);
  }
}

void TMFrame::ReadIndexSlots() {
  static const char* const kCodes[2] = {"000001", "399001"};
  for (int m = 0; m < 2; ++m) {
    IndexSlot& slot = indexSlots[m];
    // Reset first, so that a missing market or code leaves zero prices instead of earlier values.
    // A known code in a market without quotes keeps its index with zero prices.
    slot = IndexSlot{};
    const TMarketData* store = context_.App().Markets().GetMarket(m);
    if (!store) continue;
    slot.index = store->FindCodeIndex(kCodes[m]);
    if (slot.index < 0 || !store->quotes) continue;
    const RealQuote& quote = store->quotes[slot.index];
    slot.previousClose = quote.previousClose;
    slot.last = quote.last;
    slot.amount = quote.amount;
  }
}

// An empty name, a name not found or a missing table gives null and the id -1, so the two fields
// agree.
void TMFrame::LoadQuoteRowBlock(const std::string& name) {
  quoteRowBlock = blocks_ && !name.empty() ? blocks_->FindGroupByName(name) : nullptr;
  quoteRowBlockId = quoteRowBlock ? quoteRowBlock->id : -1;
}

}  // namespace zenterm
