// The order work of the data module that belongs to no single window: order requests built from
// records, the one-key close, cancels (single, all, by key, of a list's rows), order locks,
// parked orders and their resend cycle; the checks the tickets run before they send (closable
// and affordable volumes, self-trade), the position totals and the trading warnings; and the
// small lookups, formatting and list helpers the trading windows ask for.
//
// Main thread only. The order table is read under the receive path's data lock wherever the
// automatic engines may change orders from their timer threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/trade_tables.h"

namespace corvord {

class TReceivePath;
class TRefThread;

// Order-request protocols (group 2).
enum : std::uint16_t {
  kReqLimit = 0x2001,
  kReqMarket = 0x2002,
  kReqStop = 0x2003,
  kReqCombination = 0x2004,
  kReqArbitrage = 0x2005,
  kReqHedge = 0x2006,
  kReqCancel = 0x2010,
  kReqSubmitParked = 0x2019,
  kReqCancelHeld = 0x2029,
};

// The windows the order work reaches: the lock mark of a row, the all-positions window, the
// self-trade tab, the tickets' hint ("总持仓:%d 挂单:%d 可平:%d"), the modify window, the tickets
// an order is reloaded into and the popup of a trading warning. The main window fills it while
// it exists.
class OrderWorkViews {
 public:
  virtual ~OrderWorkViews() = default;
  // The warning popup (title, text): tinted red, navy text, five seconds.
  virtual void ShowSkinMessage(const std::string& title, const std::string& text) = 0;
  virtual void ShowOrderLock(TOrderRec& order) = 0;
  virtual void ShowPositionTotal(TSumHold& total) = 0;
  virtual void ShowSelfMatch(TSelfMatch& match) = 0;
  virtual void SetHintText(const std::string& text, bool combination) = 0;
  virtual void ShowChangeOrders(std::vector<TOrderRec*>& orders) = 0;
  virtual void LoadOrderIntoTicket(TOrderRec& order, double price, bool combination) = 0;
};

// What the order work needs from the links, the windows and the logs; the questions and notices
// are the host's to show.
class OrderWorkHost : public OrderWorkViews {
 public:
  virtual void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
  virtual std::uint32_t LinkID() = 0;
  // Where the parked-order cycle keeps its exception log (ending in '/'); empty: the current folder.
  virtual std::string LogFolder() = 0;
  // The login reply's deposit mode (1: the seat margin is added).
  virtual int DepositMode() = 0;
  // OK and Cancel; true on OK.
  virtual bool AskOk(const std::string& text) = 0;
  virtual void Inform(const std::string& text) = 0;
  // A row of the returned messages (系统提示), from a trading warning among others.
  virtual void AddReturnMsg(const std::string& text) = 0;
  virtual double QuickPrice(std::string_view code, char side, int ticks, int kind) = 0;
  virtual RecSingleQuote* SingleQuote(std::string_view code) = 0;
  virtual RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) = 0;
  virtual bool QueryDepositRent(const std::string& accountOrGroup) = 0;
  // The cancel counts in the quote record of the order's contract.
  virtual CancelCounts CancelCountsOf(const TOrderRec& order) = 0;
  // Lines of the Hold log and the message log, when those logs are open.
  virtual void LogHold(const std::string& line) = 0;
  virtual void LogMessage(const std::string& line) = 0;
};

// The cells of a list window's grid as the order work reads them; the windows wrap their grid.
class GridCells {
 public:
  virtual ~GridCells() = default;
  virtual int RowCount() const = 0;
  // Empty for a cell out of range.
  virtual const std::string& Cell(int row, int column) const = 0;
};

// The rows of a list window's grid an action works on: the grid's cells, the focused row and the
// selected rows (model rows).
struct GridRows {
  std::shared_ptr<const GridCells> model;
  int focused = -1;
  std::vector<int> selected;
};

class TOrderWork {
 public:
  TOrderWork(TReceivePath& path, OrderWorkHost& host);
  ~TOrderWork();
  TOrderWork(const TOrderWork&) = delete;
  TOrderWork& operator=(const TOrderWork&) = delete;

  // ---- order requests
  void StampNewOrder(std::string_view userTag, TOrderRec& rec);
  std::uint32_t OrderCounter() const { return counter_; }
  bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol);
  static std::uint16_t OrderKindToProtocol(int orderType);
  static int OrderTypeToProtocol(char c, std::uint16_t& protocol);
  static char OppositeDirect(char d) { return static_cast<char>(100 - d); }
  // Closes today's volumes of every position total (yesterday's stay open).
  void CloseAllPositions(int priceKind, int ticks);
  bool SendCloseOrder(const TSumHold& total, char side, std::string_view text, std::int32_t vol, double price);

  // ---- cancels, locks and parked orders
  bool CancelOrder(TOrderRec* order);
  bool CancelHeldOrder(TOrderRec* order);
  bool CancelOrderWithConfirm(TOrderRec* order, bool ask);
  bool CancelAllOrders(char key);
  void CancelAllWithConfirm(char key);
  bool CancelKeyMatches(char key, char offset) const;
  TOrderRec* CancelByKey(std::string_view orderKey, const std::optional<std::string>& groupId, char key);
  TOrderRec* CancelSelectedOrders(const GridRows& rows, int keyColumn, std::vector<TOrderRec*>* collected,
                                  bool sameGroup, char key, bool selectedOnly);
  void ModifySelectedOrders(const GridRows& rows, int keyColumn, bool batch, int secondLegColumn);
  void LockSelectedOrders(const GridRows& rows, int keyColumn);
  void UnlockSelectedOrders(const GridRows& rows, int keyColumn);
  bool SubmitParkedOrder(TOrderRec* order);
  void CommitParkOrders(const GridRows& rows, int keyColumn, bool selectedOnly);
  // False when nothing runs afterwards: stopped, refused (a cycle already runs, an exchange in
  // auction or open), or no parked order.
  bool ToggleParkCycleSend(bool start, int intervalMs);
  bool ParkCycleRunning() const { return parkThread_ != nullptr; }
  // One round of the cycle: each registered order again while it is still parked.
  void RunParkCycle();
  bool SendParkedOrder(TOrderRec& order);
  static std::uint16_t ParkedOrderProtocol(int orderType);

  // ---- pre-send checks and position totals
  std::int32_t GetHoldVol(char side, const std::string& account, bool today, const std::string& contract);
  std::int32_t GetPendingCloseVol(char side, const std::string& account, bool today, const std::string& contract);
  std::int32_t GetCanCloseVol(char side, const std::string& account, const std::string& contract, bool today,
                              bool count, bool closeCancel);
  std::int32_t GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                      bool closeCancel, char exchange, char offset);
  std::int32_t GetCmbHoldVol(char side, const std::string& account, const std::string& leg1, const std::string& leg2);
  std::int32_t GetCmbPendingCloseVol(char side, const std::string& account, const std::string& leg1,
                                     const std::string& leg2);
  std::int32_t GetCmbCanCloseVol(char side, const std::string& account, bool count, const std::string& leg1,
                                 const std::string& leg2);
  std::int32_t GetCmbPendingVol(char side, const std::string& account, const std::string& leg1,
                                const std::string& leg2);
  void UpdatePositionTotals(TOrderRec& position, std::int32_t oldVol, double oldPrice);
  TOrderRec* FindSelfMatchOrder(const std::string& account, const std::string& contract, const std::string& leg2,
                                double price, char direct, int orderType);
  void CheckSelfTradeFill(TOrderRec* fill);
  void CountOrderStatistics(TOrderRec& order);
  bool GetCalcParam(const std::string& account, const std::string& contract, TCalcParam& param);
  int CalcOrderMargin(const std::string& account, const std::string& contract, double price, double ratio,
                      const std::string& leg2);
  // The fill the self-trade check compares the next one with.
  void ResetSelfTradeCheck() { lastFillKey_.reset(); }

  // ---- lookups
  // The contract's code as the exchange registered it, found whatever the case; empty when unknown.
  std::string RegisteredCode(std::string_view code) const;
  // The same for a commodity code.
  std::string RegisteredCommodity(std::string_view code) const;
  const TCommodity* FindContract(std::string_view code) const;
  bool ContractExists(std::string_view code) const;
  bool ContractOrCmbExists(std::string_view leg1, std::string_view leg2) const;
  char GetExchangeOf(std::string_view code) const;
  char GetContractType(std::string_view code) const;
  std::int32_t GetContractUnit(std::string_view code) const;
  static std::string CommodityCodeOf(std::string_view code);
  TGoodsInfor* GetCommodityOf(std::string_view code) const;
  double GetPriceTick(std::string_view code) const;
  std::string GetContractAttrText(std::string_view code) const;
  static bool HasCloseToday(char exchange) { return exchange == '3' || exchange == '4'; }
  bool CommodityHasCloseToday(std::string_view code) const;
  // The short-code list ("short=contract" lines) and the volume-multiples list ("name=value").
  void SetShortCodes(std::map<std::string, std::string> list) { shortCodes_ = std::move(list); }
  void SetVolMultiples(std::map<std::string, std::string> list) { volMultiples_ = std::move(list); }
  // Short code to contract, and the contract's registered spelling; true when the code changed.
  bool TranslateShortCode(std::string& code) const;
  // The default order volumes of contracts and commodities (the option dialogs load them).
  struct DefaultVolume {
    std::int32_t buy = 0;
    std::int32_t sell = 0;
  };
  void SetDefaultVolumes(std::map<std::string, DefaultVolume> table) { defaultVolumes_ = std::move(table); }
  const std::map<std::string, DefaultVolume>& DefaultVolumes() const { return defaultVolumes_; }  // main window's dialog
  // Side '1' the buy volume; another side the sell volume from protocol 2.2 on, the buy volume before.
  std::int32_t GetDefaultOrderVol(std::string_view code, char side) const;
  std::string GetVolMultiple(const std::string& name) const;
  void GetBuySellHold(std::int32_t& buy, std::int32_t& sell, const std::string& code);

  static bool IsOwnAccountUser(char t) { return t == '4' || t == '8' || t == '9'; }
  static bool IsPersonalUser(char t) { return t == '8' || t == '9'; }
  static bool IsTraderUser(char t) { return t == '2' || t == '3' || t == '4'; }
  static bool IsUserType4(char t) { return t == '4'; }
  static bool IsUserType2(char t) { return t == '2'; }

  // Field cycling on a double click; '\0' stands for none.
  static char NextOffset(char offset, bool forward);
  static char NextDirect(char direct);
  char NextTriggerCondition(char condition) const;
  void SetDefaultTriggerCondition(char c) { defaultTrigger_ = c; }
  static char DirectFromText(std::string_view text);
  static char OffsetFromText(std::string_view text);

  // Price formatting; zeroText "UnUses" formats a zero value like any other.
  std::string FormatPrice(std::string_view code, std::string_view format, std::string_view zeroText, double value) const;
  int GetPriceTextLength(std::string_view code, double value) const;
  int GetTickDecimals(std::string_view code) const;
  std::string StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) const;
  // What a ticket's price edit takes: its maximum length and its integer digits, from the limit-up
  // price of the quote (the contract's own when none is given).
  struct PriceEditFormat {
    int maxLength = 8;
    int intDigits = 0;
  };
  PriceEditFormat GetPriceEditFormat(std::string_view code, const RecSingleQuote* quote = nullptr);

 private:
  TOrderRec* OrderOf(const GridRows& rows, int row, int keyColumn) const;
  TOrderRec* FocusedOrder(const GridRows& rows, int keyColumn) const;
  void Warn(const std::string& title, const std::string& text, bool traderSilent);
  char UserType() const;
  static void ParkCycleCall(void* data, std::intptr_t);

  TReceivePath& path_;
  OrderWorkHost& host_;
  std::uint32_t counter_ = 0;
  std::unique_ptr<TRefThread> parkThread_;
  std::vector<std::string> parkKeys_;
  std::optional<std::string> lastFillKey_;   // in the fills table; a cleared table forgets it
  std::map<std::string, std::string> shortCodes_;
  std::map<std::string, std::string> volMultiples_;
  std::map<std::string, DefaultVolume> defaultVolumes_;
  char defaultTrigger_ = '1';
};

}  // namespace corvord
