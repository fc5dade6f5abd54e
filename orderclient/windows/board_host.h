// What the quote boards, the depth window, the price-level window and the quick orders need
// around them: the engine's quotes, contract tables and quote watch list (BoardEngine); the main
// window with its lists, tickets and dialogs (BoardHost); and the two tickets' fields they fill
// (BoardOrderTicket, BoardGeneralTicket). The data module and the main window implement these;
// tests give their own. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/quote_records.h"
#include "platform/gdi.h"

namespace plat {
class TreeList;
}

namespace corvord {

class TMarketPrice_Form;
class TCmbMarketPrice_Form;
class TEditBox;

// One contract of the engine's contract map, as the choice windows list it.
struct BoardContract {
  std::string code;
  char exchange = '1';
  char type = '1';   // '1' futures
};

// One combination contract of the engine's combination map.
struct BoardCmbContract {
  std::string leg1, leg2;
  char exchange = '1';
  int cmbType = 0;
};

// The options the boards read ([下单设置] and [系统设置] of Config.ini).
struct BoardOptions {
  bool ClickFills = false;          // 单击行情即填单
  int FillPriceType = 1;            // 填入价格类型: 1 最新价, 2 对盘价, 3 不默认, 4 挂单价
  bool TakeQuoteVolume = false;     // 取行情买卖量
  bool DefaultOpen = true;          // 默认开仓
  int ActiveDownIndex = 1;
  bool PriceRealtime = false;       // 价格实时刷新
  bool PriceHighlight = true;       // 价格高亮
  bool BackgroundHighlight = true;  // 背景高亮
  bool VolumeHighlight = true;      // 买卖量高亮
  plat::COLORREF RiseColor = 255;        // 行情上涨色
  plat::COLORREF FallColor = 65280;      // 行情下跌色
  plat::COLORREF ChangeColor = 0xFFFF;   // 行情变动色
};

class BoardEngine {
 public:
  virtual ~BoardEngine() = default;
  // The engine's own quote records (they live for the whole run); nullptr when none.
  virtual RecSingleQuote* GetSingleQuote(std::string_view code) = 0;
  virtual RecCmbQuote* GetCmbQuote(std::string_view leg1, std::string_view leg2) = 0;
  virtual bool ContractExists(std::string_view code) = 0;
  // The contract's name (UTF-8); empty when unknown.
  virtual std::string ContractName(std::string_view code) = 0;
  // The contract's price format text; "0" when unknown.
  virtual std::string GetContractAttrText(std::string_view code) = 0;
  // The price as the contract's decimals write it (0 written as a number).
  virtual std::string FormatPrice(std::string_view code, double value) = 0;
  virtual double GetPriceTick(std::string_view code) = 0;
  virtual char GetExchangeOf(std::string_view code) = 0;
  virtual std::int32_t GetDefaultOrderVol(std::string_view code, char offset) = 0;
  virtual std::vector<BoardContract> Contracts() = 0;
  virtual std::vector<BoardCmbContract> CmbContracts() = 0;
  // The pair is a known combination contract; its type through cmbType.
  virtual bool FindCmbContract(std::string_view leg1, std::string_view leg2, int* cmbType) = 0;
  virtual bool ProtocolAtLeast22() = 0;
  // The automatic-spread engine exists.
  virtual bool HasSpreadEngine() = 0;
  // The watch list and the quote feed's copies kept for a hidden board.
  virtual bool AddWatchedContract(std::string_view code) = 0;
  virtual void RebuildWatchedList() = 0;
  virtual void RefreshWatchedQuotes(int kind) = 0;
  virtual std::vector<RecSingleQuote> TakePendingSingleQuotes() = 0;
  virtual std::vector<RecCmbQuote> TakePendingCmbQuotes() = 0;
  virtual void DropQuotes(int kind) = 0;
  // The request for quote: the contract's type, the account check and the trade send.
  virtual char GetContractType(std::string_view code) = 0;
  // The logged-in user may place orders for the account.
  virtual bool IsUserAccount(std::string_view account) = 0;
  virtual void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
};

// The order ticket's fields the boards and the quick orders fill.
class BoardOrderTicket {
 public:
  virtual ~BoardOrderTicket() = default;
  virtual void SetDirect(char side) = 0;
  virtual char Direct() = 0;
  virtual std::string DirectText() = 0;
  virtual void SetOffset(char offset) = 0;
  virtual char Offset() = 0;
  virtual void SetCode(const std::string& code) = 0;
  virtual std::string Code() = 0;
  virtual void SetPrice(const std::string& text) = 0;
  virtual std::string PriceText() = 0;
  virtual void SetVolume(const std::string& text) = 0;
  virtual std::string VolumeText() = 0;
  virtual void SetTriggerMode(char mode) = 0;
  virtual void SetTriggerPrice(const std::string& text) = 0;
  virtual void FocusItem(int index) = 0;
  virtual void FocusFirstInput() = 0;
  virtual void FocusEnterButton() = 0;
  virtual bool QuickChecked() = 0;
  virtual void SetVolMultiple(double value) = 0;
  virtual double VolMultiple() = 0;
  // The price refresh of 价格实时刷新.
  virtual void FillPrice(const RecSingleQuote& quote) = 0;
  // The contract the price was last filled for (a board that fills the price itself sets it).
  virtual void SetLastFilledCode(const std::string& code) = 0;
  // What entering the price field does: the limit-price hint and the price filled from the quote.
  virtual void EnterPrice() = 0;
  // The ticket's pipeline: a limit order of the account with submit mode '1'; adaptToday forces
  // 平今平昨自适应 for this order.
  virtual void SubmitOrder(const std::string& account, const std::string& volText, bool adaptToday) = 0;
  virtual void ShowHint(const std::string& text) = 0;
};

// The general ticket's fields the combination board and the quick orders fill.
class BoardGeneralTicket {
 public:
  virtual ~BoardGeneralTicket() = default;
  virtual void SetDirect(char side) = 0;   // '\0' clears it
  virtual void SetOffset(char offset) = 0;
  virtual char Offset() = 0;
  // Index of the order-type list (0 limit, 7 combination "4", 251 "A"); the change event runs.
  virtual void SetOrderType(int index) = 0;
  virtual bool IsPlainOrderType() = 0;
  virtual void SetLeg1(const std::string& code) = 0;
  virtual void SetLeg2(const std::string& code) = 0;
  virtual bool Leg2Enabled() = 0;
  virtual void SetPrice(const std::string& text) = 0;
  virtual std::string PriceText() = 0;
  virtual void SetVolume(const std::string& text) = 0;
  virtual std::string DirectText() = 0;
  // The open/close field (true) or the buy/sell field takes the focus.
  virtual void FocusInput(bool offsetField) = 0;
  virtual void FocusEnterButton() = 0;
  virtual bool QuickChecked() = 0;
  virtual bool IsActive() = 0;
  virtual void PlaceOrder(const std::string& account, const std::string& volText) = 0;
};

// Input checks collected as the program's warning box shows them: each message a line ending in
// "；"; the first failed check names the field that takes the focus.
struct CheckCollector {
  std::string text;
  std::string field;
  void Check(bool bad, std::string_view message, const char* control) {
    if (!bad) return;
    if (text.empty()) field = control;
    else text += "\r";
    text.append(message).append("；");
  }
};

// Which ticket was entered last (the main window's CurrentTicket).
enum class CurrentTicketKind { None, Order, General };

class BoardHost {
 public:
  virtual ~BoardHost() = default;
  // The displayed contracts (ShowCommodity.dat) and the previous choice; the displayed
  // combinations (ShowCmbCommodity.dat, "leg1/leg2", a trailing blank for a local one).
  virtual std::vector<std::string>& DisplayedContracts() = 0;
  virtual std::vector<std::string>& PreviousContracts() = 0;
  virtual std::vector<std::string>& DisplayedCmbs() = 0;
  // nullptr while the ticket does not exist.
  virtual BoardOrderTicket* OrderTicket() = 0;
  virtual BoardGeneralTicket* GeneralTicket() = 0;
  // Creates (when needed) and shows the general ticket.
  virtual BoardGeneralTicket* ShowGeneralTicket() = 0;
  virtual CurrentTicketKind CurrentTicket() = 0;
  // The board was clicked: it is the main window's ActiveQuoteBoard (one of the two is null).
  virtual void SetActiveQuoteBoard(TMarketPrice_Form* board, TCmbMarketPrice_Form* cmb) = 0;
  // The contract price window, when open, queries the code.
  virtual void SelectPriceContract(const std::string& code) = 0;
  // The board's reference in the main window is cleared (the board closes).
  virtual void BoardClosed(const void* board) = 0;
  // "设置列头显示": the column header dialog for the grid, modal.
  virtual void ShowColumnHeads(plat::TreeList& grid) = 0;
  // A main-window action by name ("actListStyle" the grid style dialog, "actCodePriceQry" the
  // contract price window).
  virtual void RunAction(const std::string& name) = 0;
  // The on-screen keyboard into a password box's drop-down ([Exterior] KeyRgnFile).
  virtual void AttachKeyboard(TEditBox& box) = 0;
  // Lets the dictionary columns of the grid draw their dictionary texts.
  virtual void SetDictColumns(plat::TreeList& grid) = 0;
  // The account orders are placed for now (the order ticket's).
  virtual std::string CurrentAccount() = 0;
  // Where the grid layout files live (ending in '/') and the Config.ini file.
  virtual std::string StyleFolder() = 0;
  virtual std::string ConfigFile() = 0;
  virtual void Inform(const std::string& text) = 0;
  // The program's "警告" box of collected input checks.
  virtual void Warn(const std::string& text) = 0;
};

}  // namespace corvord
