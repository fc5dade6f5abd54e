// Quick orders and the tickets' hot keys: with "快速&K" checked a configured key takes the contract
// and its best bid and ask from the selected quote (the bound outside quote window, the futures
// board or the combination board), derives side, price and volume, runs the spread and the
// over-price checks and sends the order or fills the ticket for the user to confirm. The same
// application-wide key handler carries the quick-cancel keys, the one-key clear key, the volume
// multiples and the arrow keys of the ticket's fields. The decision is PlanQuickOrder, a pure
// function of the key, the quote and the volumes. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orderclient/windows/board_host.h"
#include "platform/wintypes.h"

namespace corvord {

inline constexpr int kQuickKeyCount = 15;

// The options of section 下单设置 the quick orders read.
struct QuickKeyOptions {
  // Key texts and tick counts by index (0: 快速平仓键 with 快速平仓超价点数).
  std::array<std::string, kQuickKeyCount> keys{};
  std::array<int, kQuickKeyCount> ticks{};
  std::string cancelKey = "-";        // 快键撤单键
  std::string closeCancelKey = "-";   // 撤平仓单快键键
  int cancelStyle = 1;                // 快速撤单方式
  std::string clearKey;               // 快速清仓键
  int clearPriceType = 3;             // 快速清仓价格类型
  int clearTicks = 0;                 // 快速清仓超价点数
  bool autoClearOrder = false;        // AutoClearOrder
  bool confirm = false;               // 快速下单确认
  int spread = 0;                     // 快速买卖价差
  int closeSpread = 0;                // 快速平仓买卖价差
  bool protect = false;               // 超价挂单保护
  bool continuousOpen = false;        // 连续开仓
  int closeStyle = 0;                 // 平仓方式
  bool retakeCoverStyle = false;      // RetakeCoveStyle
  bool quickAdaptToday = false;       // 快速时平今平昨自适应
  bool adaptToday = false;            // 平今平昨自适应
  bool closeCancel = false;           // 平仓撤单
  bool switchCode = false;            // 切换代码
  bool upDownIsTab = true;            // UpDownIsTab
  bool leftRightIsTab = false;        // LeftRightIsTab
  std::map<char, std::string> volMultiples;   // key -> multiple
  std::vector<std::string> switchCodes;
};

// What an index fixes: side ('1' buy, '3' sell, '\0' one-key close), start price and check.
struct QuickKeyKind {
  char side = '\0';
  bool atAsk = false;
  bool spreadCheck = false;
  bool protectCheck = false;
};
QuickKeyKind QuickKeyKindOf(int index);
// price + ticks x tick for a buy, price - ticks x tick otherwise.
double OffsetByTicks(char side, int ticks, double tick, double price);

// The selected quote of a quick order.
struct QuickQuote {
  bool combination = false;
  std::string name;   // the contract, or leg 1 + "/" + leg 2
  std::string leg1, leg2;
  double bid = 0, ask = 0, tick = 0;
};

// The engine's closable and default volumes for the current account.
class QuickVolumes {
 public:
  virtual ~QuickVolumes() = default;
  // Closable position of that side (a buy closes sell positions: ask with the opposite side).
  virtual std::int32_t CanCloseVol(char side, const std::string& contract, bool todayOnly, bool closeCancel) = 0;
  virtual std::int32_t CmbCanCloseVol(char side, const std::string& leg1, const std::string& leg2) = 0;
  virtual std::int32_t DefaultOrderVol(const std::string& name, char offset) = 0;
};

struct QuickPlan {
  bool go = false;        // false: `message` (empty: nothing happens)
  std::string message;
  char side = '\0';
  double price = 0;
  char offset = '1';
  std::int32_t volume = 0;
};

// The decision of one quick order; spaceDown and ctrlDown as they were when the key went down.
QuickPlan PlanQuickOrder(int index, const QuickQuote& quote, const QuickKeyOptions& o, QuickVolumes& volumes,
                         bool spaceDown, bool ctrlDown);

// The neighbour of a code in the switch-code list; empty when switching is off.
std::string NextSwitchCode(const QuickKeyOptions& o, const std::string& code, bool forward);
// The unshifted character of a virtual key, punctuation included; '\0' for keys without one.
char QuickKeyChar(int vk);

// The fields the arrow keys act on.
enum class QuickField { Other, Contract, Direction, Offset, TriggerCondition, EnterButton, GeneralEnter, FirstInput };

// The main window, the tickets and the engine as the quick orders see them.
class QuickOrderHost : public QuickVolumes {
 public:
  virtual bool MainVisible() = 0;
  virtual bool ModalOpen() = 0;
  virtual bool MainActive() = 0;
  virtual char UserType() = 0;
  virtual BoardOrderTicket* OrderTicket() = 0;
  virtual BoardGeneralTicket* GeneralTicket() = 0;
  virtual bool GeneralClaimsKey(char c) = 0;
  virtual bool OrdersWindowExists() = 0;
  virtual bool WorkingOrdersActive() = 0;
  virtual bool BankWindowActive() = 0;
  virtual void CancelAllWithConfirm(char key) = 0;
  // The selected rows of the working-orders window (true) or the orders window.
  virtual void CancelSelected(bool workingWindow, char key) = 0;
  virtual void CancelAllOrders() = 0;
  virtual void CloseAllPositions(int priceType, int ticks) = 0;
  virtual int MarketTabIndex() = 0;
  virtual bool FuturesBoardShown() = 0;
  virtual bool LastClickedCmbBoard() = 0;
  virtual void ShowCmbDownOrder() = 0;
  virtual std::string CurrentAccount() = 0;
  virtual bool KeyDown(int vk) = 0;
  // Asks the bound outside quote window for its selected contract; false when not delivered.
  // The answer comes later through TQuickOrders::BoundAnswered.
  virtual bool RequestBoundContract() = 0;
  // The binding's selected contract and its quote (false: no quote).
  virtual std::string BoundContract() = 0;
  virtual bool QuoteOf(const std::string& code, double& bid, double& ask) = 0;
  // The futures board's selected row (false: none), its bid and ask texts.
  virtual bool BoardSelection(std::string& code, std::string& bidText, std::string& askText) = 0;
  // The combination board's selected row; false without a row; boardExists false without a board.
  virtual bool CmbBoardSelection(bool& boardExists, std::string& leg1, std::string& leg2, std::string& bidText,
                                 std::string& askText) = 0;
  virtual bool ContractExists(const std::string& code) = 0;
  virtual double PriceTick(const std::string& code) = 0;
  virtual std::string FormatPrice(const std::string& code, double price) = 0;
  // A single-shot time-out on the main thread's loop.
  virtual void StartTimeout(int ms, std::function<void()> call) = 0;
  // Into the order ticket's hint (toTicket) or a "警告" box.
  virtual void ShowQuickOrderMessage(const std::string& text, bool toTicket) = 0;
  // The arrow keys.
  virtual QuickField FocusedField() = 0;
  // The ticket's contract was switched: the futures board, when it exists, focuses its row.
  virtual void SetTicketContract(const std::string& code) = 0;
  virtual void StepField(QuickField field, bool forward) = 0;
  virtual void FocusLastInput() = 0;
};

class TQuickOrders {
 public:
  static constexpr int kBoundAnswerMs = 300;

  TQuickOrders(QuickOrderHost& host, const QuickKeyOptions& options);
  ~TQuickOrders();
  void SetOptions(const QuickKeyOptions& o) { options_ = o; }
  const QuickKeyOptions& Options() const { return options_; }
  // Installs the handler as the application's pre-dispatch hook (the previous one runs after it).
  void Install();
  // The hook: true when the message was taken.
  bool AppMessageHook(plat::MSG& msg);
  bool KeyDown(int vk);
  void QuickOrder(int index);
  // The bound window's answer arrived (or its time-out ran out): the waiting quick order goes on.
  void BoundAnswered();
  bool Waiting() const { return waiting_.index >= 0; }

 private:
  struct Pending {
    int index = -1;
    bool general = false;
    bool space = false, ctrl = false;
    int serial = 0;
  };
  void Continue(const Pending& p, const QuickQuote& q);
  void Message(const std::string& text, bool general);
  bool QuickMode();

  QuickOrderHost& host_;
  QuickKeyOptions options_;
  Pending waiting_;
  int serial_ = 0;
  bool installed_ = false;
  std::function<bool(plat::MSG&)> previousHook_;
};

}  // namespace corvord
