/*
 * Joins the quote boards, the contract price window and the quick orders to the data module and
 * the main window. AddTo only stores factories and callbacks, so a board comes into being when the
 * window calls its factory. Attach supplies the live window, directs the quote feed to the boards
 * and creates the quick orders; Attach(nullptr) takes these links away again. State is the host
 * that boards and quick orders call back, and it passes their requests on to the data module, the
 * ticket kit or the window. Those objects are held by reference and must outlive MainBoards.
 */
#include "orderclient/shell/main_boards.h"

#include "orderclient/engine/config.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <mutex>
#include <optional>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/global.h"
#include "orderclient/share/list_head_setup.h"
#include "orderclient/share/onscreen_keyboard.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/user_choice_files.h"
#include "orderclient/windows/bank_transfer_window.h"
#include "orderclient/windows/board_feed_bridge.h"
#include "orderclient/windows/combination_board.h"
#include "orderclient/windows/contract_price_window.h"
#include "orderclient/windows/depth_login_dialog.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/quick_orders.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/windows/ticket_board_port.h"
#include "platform/clock.h"
#include "platform/keystate.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/sound.h"

namespace corvord {

namespace {

// These strings are looked up in the ini file, as are the Chinese key names below. Changing one
// makes its settings fall back to their defaults without an error.
constexpr char kOrderSection[] = "下单设置";
constexpr char kSystemSection[] = "系统设置";

// Merges three sources into one options object: the ini file, the lines of the volume multiples
// and the switch codes. A missing ini key takes the default given beside it.
QuickKeyOptions ReadQuickKeyOptions(const std::string& ini, const std::vector<std::string>& volMultiples,
                                    const std::vector<std::string>& switchCodes) {
  plat::IniFile f(ini);
  auto text = [&](const char* key, const char* def) { return f.GetString(kOrderSection, key, def); };
  auto num = [&](const char* key, int def) { return f.GetInt(kOrderSection, key, def); };
  QuickKeyOptions o;
  // The fourteen order keys as the engine reads them (its defaults, the older key names, keys 9 to
  // 14 from protocol 2.2 on); the one-key close has its own pair.
  TQuickOrderKeys k;
  ReadQuickOrderKeys(ini, k);
  ReadMoreQuickOrderKeys(ini, k, ProtocolAtLeast22());
  // Index 0 is the one-key close, which has no price level. That is why its slot below is null and
  // the copying loop starts at 1.
  o.keys[0] = text("快速平仓键", "");
  o.ticks[0] = num("快速平仓超价点数", 0);
  // Each index's level and side: buy at the counter price, buy at the queue price, then the two sells.
  struct Slot {
    // Points into the local `k`, so the table is good only inside this function and after `k` has
    // been filled.
    const TQuickLevel* level;
    bool buy;
  };
  // The position in this table is the key's index in QuickKeyOptions, so reordering rows would
  // give keys another meaning. Index 5 takes the buy key of Counter[1] and index 7 its sell key,
  // both with that level's ticks. The last two rows have a queue level only.
  const Slot place[kQuickKeyCount] = {
      {nullptr, false},      {&k.Counter[0], true}, {&k.Queue[0], true},   {&k.Counter[0], false},
      {&k.Queue[0], false},  {&k.Counter[1], true}, {&k.Queue[1], true},   {&k.Counter[1], false},
      {&k.Queue[1], false},  {&k.Counter[2], true}, {&k.Queue[2], true},   {&k.Counter[2], false},
      {&k.Queue[2], false},  {&k.Queue[3], true},   {&k.Queue[3], false}};
  for (int i = 1; i < kQuickKeyCount; ++i) {
    o.keys[i] = place[i].buy ? place[i].level->BuyKey : place[i].level->SellKey;
    o.ticks[i] = place[i].level->Ticks;
  }
  o.cancelKey = text("快键撤单键", "-");
  // The cancel key just read is the default here, so it must be read first. The close spread
  // depends on the spread in the same way.
  o.closeCancelKey = text("撤平仓单快键键", o.cancelKey.c_str());
  o.cancelStyle = num("快速撤单方式", 1);
  o.clearKey = text("快速清仓键", "");
  o.clearPriceType = num("快速清仓价格类型", 3);
  o.clearTicks = num("快速清仓超价点数", 0);
  o.autoClearOrder = num("AutoClearOrder", 0) != 0;
  o.confirm = num("快速下单确认", 0) != 0;
  o.spread = num("快速买卖价差", 0);
  o.closeSpread = num("快速平仓买卖价差", o.spread);
  o.protect = num("超价挂单保护", 0) != 0;
  o.continuousOpen = num("连续开仓", 0) != 0;
  o.closeStyle = num("平仓方式", 0);
  o.retakeCoverStyle = num("RetakeCoveStyle", 0) != 0;
  o.quickAdaptToday = num("快速时平今平昨自适应", 0) != 0;
  o.adaptToday = num("平今平昨自适应", 0) != 0;
  o.closeCancel = num("平仓撤单", 0) != 0;
  o.switchCode = num("切换代码", 0) != 0;
  o.upDownIsTab = num("UpDownIsTab", 1) != 0;
  o.leftRightIsTab = num("LeftRightIsTab", 0) != 0;
  for (const std::string& line : volMultiples) {
    const auto eq = line.find('=');
    // Only lines with exactly one byte before the '=' count: "A=5" stores "5" under 'A', while
    // "AB=5" and lines without '=' are skipped.
    if (eq == 1) o.volMultiples[line[0]] = line.substr(2);
  }
  // CodeList.dat's lines are "code=exchange": the arrows step through the codes.
  for (const std::string& line : switchCodes) o.switchCodes.push_back(line.substr(0, line.find('=')));
  return o;
}

}  // namespace

// Switches are stored as numbers, and anything but 0 is on. The whole set is read afresh at each
// call, which lets ReloadOptions and the board factories share it.
BoardOptions ReadBoardOptions(const std::string& configIni) {
  plat::IniFile f(configIni);
  auto flag = [&](const char* section, const char* key, bool def) { return f.GetInt(section, key, def ? 1 : 0) != 0; };
  BoardOptions o;
  o.ClickFills = flag(kOrderSection, "单击行情即填单", false);
  o.FillPriceType = f.GetInt(kOrderSection, "填入价格类型", 1);
  o.TakeQuoteVolume = flag(kOrderSection, "取行情买卖量", false);
  o.DefaultOpen = flag(kOrderSection, "默认开仓", true);
  o.ActiveDownIndex = f.GetInt(kOrderSection, "ActiveDownIndex", 1);
  o.PriceRealtime = flag(kOrderSection, "价格实时刷新", false);
  o.PriceHighlight = flag(kSystemSection, "价格高亮", true);
  o.BackgroundHighlight = flag(kSystemSection, "背景高亮", true);
  o.VolumeHighlight = flag(kSystemSection, "买卖量高亮", true);
  o.RiseColor = static_cast<plat::COLORREF>(f.GetInt(kSystemSection, "行情上涨色", 255));
  o.FallColor = static_cast<plat::COLORREF>(f.GetInt(kSystemSection, "行情下跌色", 65280));
  o.ChangeColor = static_cast<plat::COLORREF>(f.GetInt(kSystemSection, "行情变动色", 0xFFFF));
  return o;
}

// ---- the data module as the boards see it

class DataModuleBoardEngine : public FeedBoardEngine {
 public:
  DataModuleBoardEngine(TDM& dm, ShellWiring& wiring) : FeedBoardEngine(dm.QuoteFeed()), dm_(dm), wiring_(wiring) {}
  bool ContractExists(std::string_view code) override { return dm_.OrderWork().ContractExists(code); }
  std::string ContractName(std::string_view code) override {
    // The methods here that read dm_.Tables() themselves hold this lock for the whole read. The
    // name is copied into the returned string before the lock is released, so no table pointer
    // leaves the method.
    std::lock_guard guard(dm_.Receive().DataLock());
    const TCommodity* c = dm_.Tables().Contracts.Get(code);
    return c ? c->CName : std::string();
  }
  std::string GetContractAttrText(std::string_view code) override { return dm_.OrderWork().GetContractAttrText(code); }
  std::string FormatPrice(std::string_view code, double value) override {
    return dm_.OrderWork().FormatPrice(code, {}, "UnUses", value);
  }
  double GetPriceTick(std::string_view code) override { return dm_.OrderWork().GetPriceTick(code); }
  char GetExchangeOf(std::string_view code) override { return dm_.OrderWork().GetExchangeOf(code); }
  std::int32_t GetDefaultOrderVol(std::string_view code, char offset) override {
    return dm_.OrderWork().GetDefaultOrderVol(code, offset);
  }
  // Returns copies made under the lock, so the caller can walk the list without holding it. The
  // result does not follow later changes of the table.
  std::vector<BoardContract> Contracts() override {
    std::lock_guard guard(dm_.Receive().DataLock());
    std::vector<BoardContract> out;
    for (const TCommodity* c : dm_.Tables().Contracts.Values()) out.push_back({c->Commodity, c->Trade, c->CType});
    return out;
  }
  std::vector<BoardCmbContract> CmbContracts() override {
    std::lock_guard guard(dm_.Receive().DataLock());
    std::vector<BoardCmbContract> out;
    for (const TCmbCommodity* c : dm_.Tables().CmbContracts.Values())
      out.push_back({c->Commodity, c->Commodity2, c->Trade, c->CmbType});
    return out;
  }
  // Looks up the two codes joined without a separator, so the order of the legs matters. `cmbType`
  // may be null, and it is left untouched when the pair is unknown.
  bool FindCmbContract(std::string_view leg1, std::string_view leg2, int* cmbType) override {
    std::lock_guard guard(dm_.Receive().DataLock());
    const TCmbCommodity* c = dm_.Tables().CmbContracts.Get(std::string(leg1) + std::string(leg2));
    if (c && cmbType) *cmbType = c->CmbType;
    return c != nullptr;
  }
  // The corvord:: qualifier is needed: without it the method would call itself endlessly.
  bool ProtocolAtLeast22() override { return corvord::ProtocolAtLeast22(); }
  // Asked anew on each call, so an engine made or removed later is noticed.
  bool HasSpreadEngine() override { return wiring_.AutoEngines() != nullptr; }
  char GetContractType(std::string_view code) override { return dm_.OrderWork().GetContractType(code); }
  bool IsUserAccount(std::string_view account) override {
    std::lock_guard guard(dm_.Receive().DataLock());
    return dm_.Tables().Customers.Get(account) != nullptr;
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override { dm_.SetTradeHeader(pkg, protocol); }
  bool SendTrade(const TISO8583Package& pkg) override { return dm_.SendTrade(pkg); }

 private:
  TDM& dm_;
  ShellWiring& wiring_;
};

// The depth-quote login connects the data module's depth link with the account typed.
class DataModuleDepthLogin : public DepthLoginEngine {
 public:
  explicit DataModuleDepthLogin(TDM& dm) : dm_(dm) {}
  void ConnectDepth(const std::string& address, int port, const std::string& account,
                    const std::string& password) override {
    // The account and password travel through LoginInput, since CreateLink gets only the address
    // and port. They are set before the connection starts so that they are in place when it comes
    // up.
    dm_.LoginInput().depthAccount = account;
    dm_.LoginInput().depthPassword = password;
    dm_.CreateLink(address, port, kLinkDepth, "", 0, 0, "", "");
    dm_.StartConnect(kConnectDepth);
  }
  void Beep() override { plat::MessageBeep(); }

 private:
  TDM& dm_;
};

// ---- the main window as the boards and the quick orders see it

struct MainBoards::State : BoardHost, QuickOrderHost {
  // The bridge's function reads `main` at the time of the call, so it gives tab 0 before Attach
  // and after detaching.
  State(TDM& d, ShellWiring& w, MainWindowKit& k)
      : dm(d), wiring(w), kit(k), engine(d, w), depthLogin(d),
        bridge([this] { return main ? main->GetMarketTabIndex() : 0; }) {}

  TDM& dm;
  ShellWiring& wiring;
  MainWindowKit& kit;
  DataModuleBoardEngine engine;
  DataModuleDepthLogin depthLogin;
  BoardsOnFeed bridge;
  // Null until Attach and after detaching, so the host methods test it before use.
  TfrmMain* main = nullptr;
  // The boards belong to their Qt parents. A QPointer turns null when its widget is deleted, so
  // the tests below also cover a board that went away with its window.
  QPointer<TMarketPrice_Form> futures;
  QPointer<TCmbMarketPrice_Form> cmb;
  bool cmbClickedLast = false;
  std::vector<std::string> previous;
  std::unique_ptr<TQuickOrders> quick;
  // The contract price window over the engine's price-level queries, made when first opened.
  std::unique_ptr<DeepsPriceLevels> levels;
  QPointer<TCodePrice_Form> priceWindow;
  // Ports over the tickets that exist now, remade when a ticket was made again.
  std::unique_ptr<OrderTicketOnBoard> ticketPort;
  // Only compared with the current ticket to see whether the port is out of date; it is not
  // dereferenced.
  const void* ticketOf = nullptr;
  std::unique_ptr<GeneralTicketOnBoard> generalPort;
  const void* generalOf = nullptr;

  // Without the price-level right of the trade login the levels come over the depth link: a 2.2
  // server's user logs in to it first, and the window opens only after that login went through.
  // A refused login leaves the link connected, so only an accepted one spares the question.
  bool DepthLoginFirst() {
    // No question is asked when the trade login already carries the levels or when the server's
    // protocol is below 2.2.
    if (dm.LoginReply().depthThroughTrade || !corvord::ProtocolAtLeast22()) return true;
    if (dm.DepthUp() && dm.DepthLoginsAccepted() > 0) return true;
    const bool savePassword = plat::IniFile(dm.ConfigFile()).GetInt(kSystemSection, "isSave", 0) != 0;
    DepthLoginDialog dialog(depthLogin, *this, dm.ConfigFile(), savePassword, main);
    // The login's result arrives while the modal dialog runs and is handed to it as text. The
    // handler refers to a dialog on the stack, so it has to be cleared right after the modal call,
    // before the dialog is destroyed.
    wiring.Targets().SetDepthLoginDone([&dialog](int result) {
      dialog.LoginDone(std::to_string(result));
      return true;
    });
    const int result = plat::ShowModalForm(dialog);
    wiring.Targets().SetDepthLoginDone({});
    return result == plat::mrOk;
  }
  // The action toggles: a shown window is closed, otherwise it is made (or shown again).
  void ShowPriceWindow() {
    if (!DepthLoginFirst()) return;
    if (priceWindow && priceWindow->isVisible()) {
      ClosePriceWindow();
      return;
    }
    if (!priceWindow) {
      // The level source is kept when the window closes and serves the next one. Its functions
      // read the login reply and the contracts when called, so they do not freeze the state of the
      // first opening.
      if (!levels) {
        levels = std::make_unique<DeepsPriceLevels>(
            dm.Receive().Depth(), [this] { return dm.LoginReply().depthThroughTrade; }, [] { return plat::TickCount(); },
            [this] {
              std::vector<std::string> codes;
              for (const BoardContract& c : engine.Contracts())
                if (c.exchange == '3' && c.type == '1') codes.push_back(c.code);
              return codes;
            });
      }
      // The new window starts on the contract focused in the futures board, or on an empty code
      // when there is no board or no focused quote.
      std::string focused;
      if (futures)
        if (const RecSingleQuote* q = futures->GetFocusedQuote()) focused = q->Commodity;
      priceWindow = new TCodePrice_Form(*levels, *this, focused, main);
      // A widget with a parent would otherwise be drawn inside it. This flag makes it a window of
      // its own, while the main window still owns it.
      priceWindow->setWindowFlag(Qt::Window, true);
      priceWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    priceWindow->show();
    priceWindow->raise();
  }
  // Deletes the form at once instead of waiting for a close event. The QPointer is null
  // afterwards, so the next ShowPriceWindow makes a new form.
  void ClosePriceWindow() {
    if (!priceWindow) return;
    priceWindow->FormClose();
    delete priceWindow.data();
  }
  // The forms are closed first and only then taken off the bridge. The board widgets are not
  // deleted here; that is left to their owner.
  void CloseBoards() {
    ClosePriceWindow();
    if (futures) futures->FormClose();
    if (cmb) cmb->FormClose();
    bridge.SetFuturesBoard(nullptr);
    bridge.SetCmbBoard(nullptr);
  }

  // BoardHost
  // One keyboard per dialog, dropping down from the password box (and so freed with the dialog)
  // and typing into it.
  void AttachKeyboard(TEditBox& box) override {
    QWidget* dialog = box.window();
    // Searches the whole dialog for an existing keyboard, so a second password box shares the
    // first one's. The keyboard is pointed at the new box either way.
    TLayout* kb = nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>())
      if (!kb) kb = dynamic_cast<TLayout*>(child);
    if (!kb) kb = new TLayout(dialog, KeyLayoutFileName(dm.ConfigFile()));
    kb->SetEditBox(&box);
    if (box.DownBox() != kb) box.SetDownBox(kb);
  }
  std::vector<std::string>& DisplayedContracts() override { return dm.QuoteFeed().SingleList(); }
  std::vector<std::string>& PreviousContracts() override { return previous; }
  std::vector<std::string>& DisplayedCmbs() override { return dm.QuoteFeed().CmbList(); }
  BoardOrderTicket* OrderTicket() override {
    TDownOrder_Form* t = kit.Ticket();
    if (!t) return nullptr;
    // The port wraps one particular ticket, so it is remade when the kit returns another. Callers
    // should ask again each time, because remaking it destroys the port handed out before.
    if (ticketOf != t) {
      ticketPort = std::make_unique<OrderTicketOnBoard>(*t);
      ticketOf = t;
    }
    return ticketPort.get();
  }
  BoardGeneralTicket* GeneralTicket() override {
    TCmbDownOrder_Form* g = kit.GeneralTicket();
    if (!g) return nullptr;
    if (generalOf != g) {
      generalPort = std::make_unique<GeneralTicketOnBoard>(*g);
      generalOf = g;
    }
    return generalPort.get();
  }
  BoardGeneralTicket* ShowGeneralTicket() override {
    // The window is asked first because the ticket may not have been made yet; GeneralTicket then
    // reads whatever the kit has. The result can still be null.
    if (main) main->ShowCmbDownOrder();
    return GeneralTicket();
  }
  CurrentTicketKind CurrentTicket() override {
    if (!main || !main->CurrentTicket()) return CurrentTicketKind::None;
    // The current ticket is known to be non-null here, so a general ticket that does not exist
    // cannot match by accident. Anything else counts as the order ticket.
    if (main->CurrentTicket() == static_cast<QWidget*>(kit.GeneralTicket())) return CurrentTicketKind::General;
    return CurrentTicketKind::Order;
  }
  void SetActiveQuoteBoard(TMarketPrice_Form* board, TCmbMarketPrice_Form* cmbBoard) override {
    // True only when the combination board is given alone. The quick orders read it back through
    // LastClickedCmbBoard.
    cmbClickedLast = cmbBoard != nullptr && board == nullptr;
    if (main) main->SetActiveQuoteBoard(board ? static_cast<QWidget*>(board) : cmbBoard);
  }
  void SelectPriceContract(const std::string& code) override {
    if (priceWindow && priceWindow->isVisible()) priceWindow->SelectContract(code);
  }
  void BoardClosed(const void* board) override {
    // Takes the closed board off the feed bridge but leaves the QPointer alone; that clears itself
    // when the widget is deleted.
    if (board == futures.data()) bridge.SetFuturesBoard(nullptr);
    if (board == cmb.data()) bridge.SetCmbBoard(nullptr);
  }
  void RunAction(const std::string& name) override {
    if (main) main->Execute(name);
  }
  // Qualified to reach the free function; the bare name would be this method again.
  void SetDictColumns(plat::TreeList& grid) override { corvord::SetDictColumns(grid); }
  std::string CurrentAccount() override { return kit.TicketAccount(); }
  std::string StyleFolder() override { return dm.StyleFolder(); }
  std::string ConfigFile() override { return dm.ConfigFile(); }
  void Inform(const std::string& text) override { MsgBox(text, 0, kMsgInfo); }
  void Warn(const std::string& text) override { MsgBox(text, 0, kMsgWarning); }

  // QuickOrderHost
  std::int32_t CanCloseVol(char side, const std::string& contract, bool todayOnly, bool closeCancel) override {
    // The account is the ticket's at the moment of the call, so the closable volume follows a
    // change of account without any notice.
    return dm.OrderWork().GetCanCloseVol(side, CurrentAccount(), contract, todayOnly, false, closeCancel);
  }
  std::int32_t CmbCanCloseVol(char side, const std::string& leg1, const std::string& leg2) override {
    return dm.OrderWork().GetCmbCanCloseVol(side, CurrentAccount(), true, leg1, leg2);
  }
  std::int32_t DefaultOrderVol(const std::string& name, char offset) override {
    return dm.OrderWork().GetDefaultOrderVol(name, offset);
  }
  bool MainVisible() override { return main && main->isVisible(); }
  bool ModalOpen() override { return QApplication::activeModalWidget() != nullptr; }
  bool MainActive() override { return main && main->isActiveWindow(); }
  char UserType() override { return dm.UserType(); }
  bool OrdersWindowExists() override { return kit.ListWindow(ListKind::Orders) != nullptr; }
  bool WorkingOrdersActive() override { return main && main->CurrentIsWorkingOrders(); }
  // True only when the current list form is the bank window itself. The cast to the common base
  // makes the two pointers comparable, and a missing window gives false.
  bool BankWindowActive() override {
    TfrmBank* bank = kit.BankWindow();
    return bank && kit.CurrentListForm() == static_cast<TFatherForm*>(bank);
  }
  void CancelAllWithConfirm(char key) override { dm.OrderWork().CancelAllWithConfirm(key); }
  // Both arguments are ignored: the orders window runs its own cancel action on its own selection.
  // Nothing happens when that window does not exist.
  void CancelSelected(bool, char) override {
    if (auto* w = static_cast<TDownList_Form*>(kit.ListWindow(ListKind::Orders))) w->Action(OrderAction::Cancel);
  }
  void CancelAllOrders() override { dm.OrderWork().CancelAllOrders('\0'); }
  void CloseAllPositions(int priceType, int ticks) override { dm.OrderWork().CloseAllPositions(priceType, ticks); }
  int MarketTabIndex() override { return main ? main->GetMarketTabIndex() : 0; }
  bool FuturesBoardShown() override { return futures && futures->isVisible(); }
  bool LastClickedCmbBoard() override { return cmbClickedLast; }
  void ShowCmbDownOrder() override {
    if (main) main->ShowCmbDownOrder();
  }
  bool KeyDown(int vk) override { return plat::IsKeyDown(vk); }
  // With binding switched off nothing is sent and the result is false. Otherwise the answer comes
  // back later through copyDataDone, and BoundContract then gives the code.
  bool RequestBoundContract() override {
    return dm.BindMarket().Enabled() && dm.BindMarket().SendContract(3, "", "");
  }
  std::string BoundContract() override { return dm.BindMarket().LastContract(); }
  // `bid` and `ask` are written only when a quote exists, so the caller must check the result
  // before using them.
  bool QuoteOf(const std::string& code, double& bid, double& ask) override {
    const RecSingleQuote* q = dm.GetSingleQuote(code);
    if (!q) return false;
    bid = q->Levels[0].BidPrice;
    ask = q->Levels[0].AskPrice;
    return true;
  }
  bool BoardSelection(std::string& code, std::string& bidText, std::string& askText) override {
    return futures && futures->SelectedQuote(code, bidText, askText);
  }
  bool CmbBoardSelection(bool& boardExists, std::string& leg1, std::string& leg2, std::string& bidText,
                         std::string& askText) override {
    // Set before the early returns, so the caller can tell a missing board from one without a
    // focused quote.
    boardExists = cmb != nullptr;
    if (!cmb) return false;
    const RecCmbQuote* q = cmb->GetFocusedCmbQuote();
    if (!q) return false;
    leg1 = q->Commodity;
    leg2 = q->Commodity2;
    // Both prices of the pair are formatted by the rules of the first leg.
    bidText = engine.FormatPrice(leg1, q->BidPrice);
    askText = engine.FormatPrice(leg1, q->AskPrice);
    return true;
  }
  bool ContractExists(const std::string& code) override { return engine.ContractExists(code); }
  double PriceTick(const std::string& code) override { return engine.GetPriceTick(code); }
  std::string FormatPrice(const std::string& code, double price) override { return engine.FormatPrice(code, price); }
  // The timer is not kept, so it cannot be stopped: `call` also runs when the bound window has
  // answered in the meantime.
  void StartTimeout(int ms, std::function<void()> call) override { QTimer::singleShot(ms, std::move(call)); }
  void ShowQuickOrderMessage(const std::string& text, bool toTicket) override {
    // The else covers two cases: the message was not meant for the ticket, or there is no ticket
    // to show it. Either way the user gets a message box.
    if (BoardOrderTicket* t = toTicket ? OrderTicket() : nullptr) t->ShowHint(text);
    else Warn(text);
  }
  // Tests run from the named fields to the general ones, because the first input may itself be one
  // of the named fields. Without an order ticket the answer is Other, even if the focus is on the
  // general ticket's button.
  QuickField FocusedField() override {
    TDownOrder_Form* t = kit.Ticket();
    QWidget* f = QApplication::focusWidget();
    if (!t || !f) return QuickField::Other;
    // The focus may sit on a widget inside the edit, so descendants count as the field itself. The
    // same holds for direction and offset.
    if (t->ECode->isAncestorOf(f) || f == t->ECode) return QuickField::Contract;
    if (t->EBs->isAncestorOf(f) || f == t->EBs) return QuickField::Direction;
    if (t->EOl->isAncestorOf(f) || f == t->EOl) return QuickField::Offset;
    if (f == t->ledTriggerCondition) return QuickField::TriggerCondition;
    if (f == t->btnEnter) return QuickField::EnterButton;
    if (f == t->GetFirstInput()) return QuickField::FirstInput;
    if (TCmbDownOrder_Form* g = kit.GeneralTicket(); g && f == g->btnEnter) return QuickField::GeneralEnter;
    return QuickField::Other;
  }
  // An empty code changes nothing. Otherwise the ticket and the futures board each follow if they
  // exist, independently of one another.
  void SetTicketContract(const std::string& code) override {
    if (BoardOrderTicket* t = OrderTicket(); t && !code.empty()) t->SetCode(code);
    if (futures && !code.empty()) futures->FocusContract(code);
  }
  // The general ticket takes '-' typed at the start of its price field (a negative spread price).
  bool GeneralClaimsKey(char c) override {
    TCmbDownOrder_Form* g = kit.GeneralTicket();
    // A character the general ticket does not treat as a hot key is text for its field, so the
    // quick orders should leave it alone. Without that ticket nothing is claimed.
    return g && !g->IsHotKeyChar(QChar(c));
  }
  // Up and Down step the ticket's direction, offset and trigger condition in place.
  void StepField(QuickField field, bool forward) override {
    TDownOrder_Form* t = kit.Ticket();
    if (!t) return;
    // A zero character stands for "no value" and becomes an empty optional rather than a string
    // holding a zero byte.
    auto text = [](char c) { return c ? std::optional(std::string(1, c)) : std::nullopt; };
    // `forward` matters for the offset only; direction and trigger condition move to the same next
    // value for both keys.
    if (field == QuickField::Direction) t->SetDirect(text(TOrderWork::NextDirect(t->GetDirect())));
    if (field == QuickField::Offset) t->SetOffset(text(TOrderWork::NextOffset(t->GetOffset(), forward)));
    if (field == QuickField::TriggerCondition)
      t->SetTriggerCondition(dm.OrderWork().NextTriggerCondition(t->GetTriggerCondition()));
  }
  void FocusLastInput() override {
    TDownOrder_Form* t = kit.Ticket();
    QWidget* last = t ? t->GetLastInput() : nullptr;
    // GetLastInput may return the ticket itself, which is not a field to enter. The Tab reason
    // makes a Qt line edit select its text, as if the user had tabbed into it.
    if (last && last != t && last->isVisible()) last->setFocus(Qt::TabFocusReason);
  }
  // "设置列头显示" of either board.
  void ShowColumnHeads(plat::TreeList& grid) override { ShowListHeadSetup(grid); }
  // The ticket's contract was left with ChgSelMarket on: the futures board focuses its row (a
  // known contract not shown yet is added), and the bound quote window is told.
  void ShowTicketContract(const std::string& code) {
    // An empty code is not passed on, so clearing the ticket's field leaves the board's focus and
    // the bound window as they are.
    if (code.empty()) return;
    if (futures) futures->LocateContract(code);
    if (dm.BindMarket().Enabled()) dm.BindMarket().SendContract(kBindContract, code, "");
  }
};

MainBoards::MainBoards(TDM& dm, ShellWiring& wiring, MainWindowKit& kit)
    : s_(std::make_unique<State>(dm, wiring, kit)) {}

// Detaching must happen while State still exists, since the handlers being removed refer to it.
// After an earlier Attach(nullptr) this does no harm: the boards are closed only if a window is
// still attached.
MainBoards::~MainBoards() { Attach(nullptr); }

// The board and price window accessors give null until the widget is made and again once it is
// deleted, so callers should not keep the result.
TMarketPrice_Form* MainBoards::FuturesBoard() const { return s_->futures; }
TCmbMarketPrice_Form* MainBoards::CmbBoard() const { return s_->cmb; }
BoardEngine& MainBoards::Engine() { return s_->engine; }
TQuickOrders* MainBoards::QuickOrders() const { return s_->quick.get(); }
TCodePrice_Form* MainBoards::PriceWindow() const { return s_->priceWindow; }

void MainBoards::ReloadOptions(const std::string& configIni) {
  State& s = *s_;
  // Quick orders need the attached window for its code list; without it they are skipped, while
  // the boards below are still updated.
  if (s.quick && s.main)
    s.quick->SetOptions(
        ReadQuickKeyOptions(configIni, ReadListLines(s.dm.DataFolder() + "VolMultiples.dat"), s.main->CodeList()));
  const BoardOptions board = ReadBoardOptions(configIni);
  if (s.futures) s.futures->SetOptions(board);
  if (s.cmb) s.cmb->SetOptions(board);
}

void MainBoards::AddTo(MainWindowParts& parts) {
  // The callbacks hold this plain pointer, so they must not be called once MainBoards is
  // destroyed.
  State* s = s_.get();
  parts.futuresBoard = [s](QWidget* parent) -> QWidget* {
    // The parent given by the window owns the board. Options are read when the board is made, so
    // one created late still starts with the current settings.
    s->futures = new TMarketPrice_Form(s->engine, *s, ReadBoardOptions(s->dm.ConfigFile()), parent);
    s->bridge.SetFuturesBoard(s->futures);
    return s->futures;
  };
  parts.cmbBoard = [s](QWidget* parent) -> QWidget* {
    s->cmb = new TCmbMarketPrice_Form(s->engine, *s, ReadBoardOptions(s->dm.ConfigFile()), parent);
    s->bridge.SetCmbBoard(s->cmb);
    return s->cmb;
  };
  parts.showDepth = [s](bool show) {
    if (s->futures) s->futures->ShowDeepMarket(show);
  };
  // The bound quote window's answer lets a waiting quick order go on before its time-out.
  parts.copyDataDone = [s](unsigned long kind) {
    if (kind == kBindQuote && s->quick && s->quick->Waiting()) s->quick->BoundAnswered();
  };
  parts.dialogs["actCodePriceQry"] = [s](QWidget*) { s->ShowPriceWindow(); };
  // The window passes a plain widget. The cast gives null for another kind of board or for none,
  // and the answer is then null too.
  parts.focusedSingleQuote = [](QWidget* board) -> RecSingleQuote* {
    auto* b = dynamic_cast<TMarketPrice_Form*>(board);
    return b ? b->GetFocusedQuote() : nullptr;
  };
  parts.focusedCmbQuote = [](QWidget* board) -> RecCmbQuote* {
    auto* b = dynamic_cast<TCmbMarketPrice_Form*>(board);
    return b ? b->GetFocusedCmbQuote() : nullptr;
  };
}

// Serves both directions: a window attaches, null detaches. Detaching first removes what could
// call in from outside, then closes the forms.
void MainBoards::Attach(TfrmMain* main) {
  State& s = *s_;
  if (!main) {
    s.wiring.Targets().SetCodePriceResponse({});
    s.quick.reset();
    s.kit.SetContractShower({});
    if (s.main) {
      s.CloseBoards();
      // The feed outlives the bridge: it goes back to writing nowhere.
      s.dm.SetQuoteBoards(NoQuoteBoards());
    }
    // Cleared last, so the forms can still reach the window through the host while they close.
    s.main = nullptr;
    return;
  }
  // Set before the feed and the quick orders are connected, because the bridge and the host
  // methods read it as soon as they are called.
  s.main = main;
  s.dm.SetQuoteBoards(s.bridge);
  s.wiring.Targets().SetCodePriceResponse([&s](const std::string& text) {
    // The window may be closed before its answer arrives; the result false reports that no one
    // took the text.
    if (!s.priceWindow) return false;
    s.priceWindow->ShowResponse(text);
    return true;
  });
  // Made at each attach, since its options include the window's code list. It is installed only
  // after construction has finished.
  s.quick = std::make_unique<TQuickOrders>(
      s, ReadQuickKeyOptions(s.dm.ConfigFile(), ReadListLines(s.dm.DataFolder() + "VolMultiples.dat"), main->CodeList()));
  s.quick->Install();
  s.kit.SetContractShower([&s](const std::string& code) { s.ShowTicketContract(code); });
}

}  // namespace corvord
