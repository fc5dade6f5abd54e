// A plain model of the main window's state that the session and the answer reception write:
// status panels, enabled flags, download fields and the agent lists the reconnect reads. The
// pages bind to it; tests read it without widgets. Texts are UTF-8 unless said otherwise.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/page_models.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "onlinetrade/protocol/trade_views.h"
#include "platform/wintypes.h"

namespace deltrex {

struct StatusPanel {
  std::string Text;
  TextColor Color = TextColor::Black;
};

struct SessionModel {
  StatusPanel statusHint;
  StatusPanel linkStatus;
  std::string LastStatusText;
  bool KeepFailureOnce = false;
  // An order or cancel sent and not answered yet (its function, 0 none): the status line names
  // it while other requests go out meanwhile. OrderOutcomeAt is the time of day its outcome (or a
  // transfer's) was shown; the automatic queries after it do not overwrite it for
  // kOrderOutcomeSeconds.
  int AwaitedOrder = 0;
  double OrderOutcomeAt = -1;
  std::string LastDisconnectText;
  bool pagesEnabled = true;   // the main page control takes input
  // The upgrade's download: the file under way, its progress and speed ("N kb/s"), the list of
  // files and the count done.
  struct Download {
    std::string fileName, fileSize;
    long long bytesDone = 0, fileBytes = 0;
    std::string speedText;
    double startTime = 0;   // time of day, fraction of a day
    ListRows files;
    int index = -1;
    int fileCount = 0, filesDone = 0;
  } download;
  // Client numbers of the agent ticket's checked clients in row order.
  std::vector<std::string> CheckedAgentClients;
  // Rows "client|name|password|" (GBK) of the clients the user may trade for.
  std::vector<std::string> AgentClients;
  // Asked for again by the main timer once the link is up and the session ready: after every
  // reconnect, and after an order whose answer never came.
  bool RequeryOrders = false, RequeryHoldings = false, RequeryFunds = false;
  // Lines for the returns list about orders whose outcome is unknown (UTF-8).
  std::vector<std::string> LostOrderNotices;
  // Told of every status ShowStatus takes (the page repaints the panel from it).
  std::function<void(const TRDisplay&)> OnStatus;

  // --- check, order, account and bank answers ---
  using Control = ControlState;
  using List = ListState;
  struct BankRow {
    std::string Id, Name, Account;
  };
  // The pages' controls and lists, each a named field of its page family.
  TicketModel ticket;
  BankModel bank;
  AgentModel agent;
  DialogModel dialogs;
  SystemModel system;
  // Active pages: the main page control's, the order pages', the servers', the holdings' and the
  // settings page's inner page; the page and sub-page the last request was sent from.
  TradeView ActivePage = TradeView::None, ActiveEntrustPage = TradeView::None, ActiveServersPage = TradeView::None,
            ActiveEntrustHoldPage = TradeView::None, ActiveConfigPage = TradeView::None;
  TradeView RequestPage = TradeView::None, RequestSubPage = TradeView::None;
  std::vector<TradeDialog> OpenDialogs;
  ModelField Focused;                      // the field whose widget is to take the focus
  // Fields marked for a new check, (form, field) in order; the window hands their widgets to
  // InputFieldChanged and clears them.
  std::vector<std::pair<TradeForm, ModelField>> ChangedMarks;
  int AgentCheckCountdown = -1;
  std::string PendingFundPassword;   // kept in memory only
  std::string CheckedCode;
  std::string NormalQuoteCode;   // the normal ticket's code the back end accepted last
  bool KeepLastOrderData = false, DefaultSideOption = false, KeepPreEntrustPage = false;
  int PreEntrustSentCount = 0, PreEntrustSendTotal = 0;
  int BatchNo = 0;
  TRDisplay BatchStatus;   // the second status record
  double GuaranteeFund = 0;
  bool CombinedHoldingsOption = false;
  double QueryEntrustAmountTotal = 0, QueryEntrustFilledTotal = 0, QueryBusinAmountTotal = 0;
  std::string EntrustPosition, BusinPosition, CurrentPosition, HoldPosition;
  bool OrderJustSent = false, ReturnArrived = false, PendingRowUpdate = false;
  struct {
    int Kind = 0;
    std::string Text;
  } CopyDataReply;
  std::string BankResultText;   // UTF-8
  bool RecvRequeryFlag = false;
  std::vector<BankRow> TransferBanks, BespeakBanks;

  bool IsDialogOpen(TradeDialog dialog) const {
    for (TradeDialog d : OpenDialogs)
      if (d == dialog) return true;
    return false;
  }
  // Focus goes only to an enabled control.
  void FocusIfEnabled(const ControlState& c) {
    if (c.Enabled) Focused = c;
  }
  void FocusIfEnabled(const TicketField& f) { FocusIfEnabled(ticket[f]); }
  void MarkChanged(TradeForm form, ModelField field) { ChangedMarks.emplace_back(form, field); }
  void MarkChanged(TradeForm form, const TicketField& f) { MarkChanged(form, ticket[f]); }

  // --- agent, conditional, system and bill answers ---
  // (The pages the answers compare, RequestPage and ActivePage among them, are declared above.)
  // The result of an add, modify or order answer kept for the list answer that follows.
  TRDisplay SecondStatus;
  // Agent tables (GBK rows): groups "group|name|mode|", members "group|client|ratio|",
  // largest amounts "client|name|amount|".
  StringList AgentGroups, GroupMembers, GroupMaxAmounts;
  // The agent page's client lists: "client|name" of every client, "client|name|ratio" of the group's.
  StringList agentClientRows, groupClientRows;
  ListRows groupRows, agentOrderRows;
  ComboItems checkClientIds, orderClientIds, groupIds;
  bool agentOrderPageVisible = false;
  bool KeepAgentOrderData = false, MemberOrderSaving = false;
  bool maxAmountDetailVisible = false;
  // 1: the agent order's outcome waits for its list to refresh; 1: a member save keeps the group's
  // client list as it is.
  int agentOrderStatusHeld = 0, groupRefreshHeld = 0;
  std::string AgentEntrustPosition;
  // Conditional and batch order lists; their add buttons' Tag 1 marks a waiting result.
  ListRows stopCodeRows, stopOrderRows, priceTriggerRows,
      fillTriggerRows, arbitrageRows, batchOrderRows;
  int stopAddAwaited = 0, priceTriggerAddAwaited = 0, fillTriggerAddAwaited = 0,
      arbitrageAddAwaited = 0, batchSendAwaited = 0;
  bool batchCancellableOnly = false;
  // The stop-loss defaults of the settings page: per code the lots and the loss and profit ticks.
  struct StopDefaults {
    ComboItems codes;
    int amount = 1, lossTicks = 1, profitTicks = 1;
    bool editable = true;
    std::string addCaption = "增加", modifyCaption = "修改";
  } stopDefaults;
  // System page: the combination codes.
  std::array<StringList, 4> CombineCodeCache;   // F1, F2, F3, any other exchange
  ListRows combineCodeChoices;
  // Bills, contract codes and margins.
  std::string BillBuffer;   // GBK pieces until the last page
  // The daily and monthly statements: their text, the client each is for, what may be done with them.
  struct Reports {
    bool canQuery = true, canQueryMonthly = true;
    StringList daily, monthly;
    bool dailyShown = true;   // the daily page is the one shown
    std::string dailyClient, monthlyClient;
    bool canPrint = false, canSave = false, canConfirm = false, canPrintMonthly = false, canSaveMonthly = false;
    bool batchConfirmShown = false, canBatchConfirm = false;
  } reports;
  ListRows pickedQuoteCodes, unpickedQuoteCodes, marginRows;
  // The quote lists of 郑州, 大连, 上海 and 中金 with their cell-flash queues.
  struct CellFlash {
    int row = 0, column = 0;
    unsigned fontColor = 0;
    int fontSize = 0;
    char mark = '1';
  };
  struct QuoteList {
    ListRows rows;
    std::vector<CellFlash> flashes;
    unsigned fontColor = 0;
    int fontSize = 9;
  };
  QuoteList quotesZhengzhou, quotesDalian, quotesShanghai, quotesCffex;
  std::string MarginPagePosition;   // position of the last 5309 page asked for

  // --- normal ticket ---
  // Header sequence number of the normal ticket's last code or price check; the check answers
  // fill the ticket only when they carry it (empty: nothing sent yet through the ticket).
  std::string NormalTicketSequence;
  // The code check's sequence number while its answer is awaited: a price check sent then would
  // take the ticket's answer from under the code check, whose limits and prices it needs.
  std::string NormalCodeCheckSequence;
  // --- pre-entered ticket ---
  // Sequence number of its last code check: an earlier check's answer is for a code since replaced.
  std::string PreCodeCheckSequence;

  // --- default hands ---
  // Sequence number of the default-hands dialog's contract check; only that answer fills its tick.
  std::string DefaultAmountSequence;
};

// Shows a status in the hint panel (kinds '0', '1', '2'); a failure kept once stays for one status.
void ShowStatus(SessionModel& m, const TRDisplay& d);

// What the session and the reception need of the main window besides its model.
enum class BoxType { Warning, Information, Error };
inline constexpr unsigned kButtonsOk = 0, kButtonsYesNo = 1;
inline constexpr int kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7;

class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // A modal box centred over the main window; returns the button pressed. The message loop
  // runs meanwhile, so trade-socket events may arrive.
  virtual int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) = 0;
  virtual void PlaySoundEvent(int event) = 0;
  virtual void Beep(int hz, int ms) = 0;
  // A line for the program's log (never a secret).
  virtual void Log(std::string_view line) = 0;
  // Local time of day as a fraction of a day.
  virtual double TimeOfDay() = 0;
  // The program's file version text, sent with the client check.
  virtual std::string FileVersion() = 0;
  // Starts or stops the one-second reconnect timer that calls TradeSession::ReconnectTick.
  virtual void SetReconnectTimer(bool /*enabled*/) = 0;
  // Closes the main window and starts the program anew at its login window.
  virtual void RestartProgram() = 0;

  // --- check, order, account and bank answers: the main window's own routines ---
  // Today as YYYYMMDD (local).
  virtual int Today() = 0;
  // The standard message dialog (not centred over the main window); defaults to the centred box.
  virtual int MessageDlg(std::string_view text, BoxType type) = 0;
  // The agent page's check button: sends 5100 for the client selected in the check combo.
  virtual void CheckAgentClient() = 0;
  // The agent ticket's cancel button: clears the ticket.
  virtual void ResetAgentTicket() = 0;
  virtual void CheckNormalEntrustCode() = 0;    // 5200 of the normal ticket
  virtual void CheckNormalEntrustPrice() = 0;   // 5201 of the normal ticket
  virtual void QueryTodayEntrust() = 0;         // 5301 of the normal ticket
  virtual void QueryEntrust() = 0;              // 5301 of the order query page
  virtual void QueryHold() = 0;
  virtual void QueryFund() = 0;
  virtual void QueryBankCurrents() = 0;
  virtual void QueryGuaranteeFund() = 0;
  virtual void QueryReservations() = 0;
  virtual void QueryBatchEntrust() = 0;
  virtual void SetPreEntrustStatus(int /*number*/, char /*status*/) = 0;
  virtual void LoadPreEntrustList() = 0;
  // Lets the message loop run for the given time.
  virtual void Wait(int /*ms*/) = 0;
  // Runs the saved row update again for the ticket given.
  virtual void UpdateEntrustRow(TradeView /*ticket*/) = 0;
  // The transfer page's change handler for the bank combo.
  virtual void BankChosen() = 0;
  // The transfer page's fund password proof came back (true: it passed).
  virtual void FundPasswordChecked(bool ok) = 0;
  // The order query list's click handler (shows the selected order).
  virtual void ShowQueriedOrder() = 0;
  // Profit points of a holding (GBK): contract, grouped total holding, formatted floating profit.
  virtual std::string CalcAmountByMoney(std::string_view /*code*/, std::string_view /*amount*/,
                                        std::string_view /*profit*/) = 0;
};

}  // namespace deltrex
