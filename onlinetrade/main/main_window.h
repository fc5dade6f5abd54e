// Deltrex's main window: the quote panel over the trading panel with its pages, shown by the
// login's rights; the session, answer reception, UDP listeners and 200 ms main timer it runs;
// the per-client settings and list layouts it reads at creation and writes at close. Widgets
// follow the `SessionModel` the answers fill. Pages whose owners are not built yet are empty.
// GUI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/entrust/default_hands.h"
#include "onlinetrade/entrust/depth_form.h"
#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/entrust/general_form_view.h"   // general order form
#include "onlinetrade/entrust/batch_orders.h"   // batch and pre-entered orders
#include "onlinetrade/entrust/pre_entered.h"    // batch and pre-entered orders
#include "onlinetrade/entrust/order_list_page.h"
#include "onlinetrade/entrust/stop_defaults.h"   // conditional orders
#include "onlinetrade/entrust/stop_orders.h"     // conditional orders
#include "onlinetrade/entrust/arbitrage.h"            // trigger orders and orders from holdings
#include "onlinetrade/entrust/close_from_holdings.h"  // trigger orders and orders from holdings
#include "onlinetrade/entrust/fill_trigger.h"         // trigger orders and orders from holdings
#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/main/bank_transfer.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/combination_board.h"   // combination quote board
#include "onlinetrade/main/copy_data_orders.h"
#include "onlinetrade/main/focus_menu.h"
#include "onlinetrade/main/idle_lock.h"
#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/main/pages/navigation_controller.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/pages/settings_controller.h"
#include "onlinetrade/main/panel_layout.h"   // panel layout
#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/main/quote_picks.h"
#include "onlinetrade/main/quote_codes.h"
#include "onlinetrade/main/password_pages.h"
#include "onlinetrade/main/show_mode.h"
#include "onlinetrade/main/soft_keyboard.h"
#include "onlinetrade/main/statement_pages.h"
#include "onlinetrade/main/upgrade_page.h"
#include "onlinetrade/main/withdrawal.h"
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_agent.h"
#include "onlinetrade/protocol/answers_bill.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/answers_conditional.h"
#include "onlinetrade/protocol/answers_system.h"
#include "onlinetrade/widgets/input_fields.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/udp_returns.h"
#include "platform/hot_key.h"
#include "platform/messages.h"
#include "platform/udp.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QModelIndex;   // trigger orders and orders from holdings
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace deltrex {

class TCustomNewList;
class TMoveLabel;

// The registered class name other programs find the window by.
inline constexpr const char* kMainWindowClassName = "Deltrex";

// For a builder that lays out a page itself: drops the plain column the page's lists were put in
// when they were made; the lists stay on the page for the builder to place.
void ClearPageLayout(QWidget* page);
// A panel filling the page inside a scroll area: the page lays out its fields on the panel, and
// a page shorter than they need scrolls instead of squeezing them.
QWidget* ScrolledPanel(QWidget* page, const char* name);
// The stylesheet of a text colour of the model.
const char* StatusColor(TextColor c);

struct MainWindowOptions {
  std::string ProgramDir;    // with a trailing '/'; empty: the executable's folder
  std::string LayoutStore;   // empty: LayoutStoreFile()
  std::string FileVersion = "1.0.0.1";
  ScreenSize Screen{0, 0};   // zero: the primary screen's work area
  bool ManualTimer = false;  // the main timer is not started; the caller ticks TmrSystemTimer
  int Today = 0;             // YYYYMMDD; 0: the local date
  // The certificate check again before a statement is confirmed; unset: no certificate session.
  CertRechecker StatementRecheck;
  // The certificate of the login, which a transfer's check must find again.
  std::string LoginCertificateText;
};

class TfrmMain : public QMainWindow,
                 public PageFrame,
                 public SessionHost,
                 public MainTimerHost,
                 public ReturnsHost {
 public:
  // Creation: throws std::runtime_error (message: the folder's path) when the client folder
  // cannot be made.
  TfrmMain(TROperator& op, TradeLink& link, MainWindowOptions options = {});
  ~TfrmMain() override;

  // The first activation registers with the back end's returns; later ones do nothing.
  void FormActivate();
  // Closing: log-outs, layouts and settings written, scratch files removed. Runs once.
  void FormClose();
  void TmrSystemTimer();
  bool TimerRunning() const { return timerEnabled_; }
  // The trade socket's data event.
  void HandleAnswerData(std::string_view bytes, int errorCode);
  bool SendRequest() { return session_.SendRequest(); }
  // The widgets again from the model (status panels, page visibility, list rows).
  void SyncFromModel() override;

  // The restore-defaults action's part here: the layouts are forgotten and not written back.
  void RestoreDefaultLayouts();

  // PageFrame
  QWidget* Window() override { return this; }
  SessionModel& Model() override { return model_; }
  TradeSession& Session() override { return session_; }
  AnswerContext& Context() override { return context_; }
  TROperator& Operator() override { return op_; }
  ClientSettings& Settings() override { return settings_; }
  const ProgramSettings& Program() const override { return program_; }
  const std::string& ProgramDir() const override { return programDir_; }
  const std::string& ClientDir() const override { return clientDir_; }
  const std::string& ClientIni() const override { return clientIni_; }
  QWidget* Page(std::string_view page) const override;
  TCustomNewList* List(std::string_view name) const override;
  QCheckBox* OptionBox(std::string_view name) const override { return settingsPages_->OptionBox(name); }
  ListState* ListModel(TCustomNewList* list) override;
  void ShowPage(std::string_view name) override;
  InputFieldRegistry& InputFields() override { return inputFields_; }
  bool StayOnTop() const override { return settingsPages_->StayOnTop(); }

  MainTimerState& TimerState() { return timerState_; }
  AnswerReception& Reception() { return reception_; }
  bool SaveListLayouts = true;
  bool ShowQuoteBoard = true, ShowReturnsPanel = true;
  bool PriceRelayReady = false;
  bool ReturnsRelayReady() const { return receiver_.ReturnsProxyReady; }
  bool ShowNewCombineBtn = false;

  // What tests and the binding look at.
  bool PageShown(std::string_view page) const;
  bool GeneralOrderButtonShown() const;
  bool OptionBoxShown(std::string_view name) const;
  int TradePanelHeight() const { return tradePanelHeight_; }
  std::string StatusText() const;
  // "『client』--name" (UTF-8), the title the task bar and the tray show.
  const std::string& ApplicationTitle() const { return applicationTitle_; }
  const std::string& LockMinutesText() const { return lockMinutesText_; }
  plat::UdpSocket& ReturnsSocket() { return WSocketRealBack; }
  plat::UdpSocket& PriceSocket() { return WSocketPrice; }
  TqxUDPSocket* ReturnsRelay() { return ReturnsRelaySocket.get(); }
  ReturnsReceiver& ReturnsOfBackEnd() { return receiver_; }
  const std::vector<std::string>& LogLines() const { return logs_; }
  plat::HWND ClassWindow() const { return classWindow_.Handle(); }

  // SessionHost
  int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) override;
  void PlaySoundEvent(int event) override { settingsPages_->PlaySoundEvent(event); }
  void Beep(int hz, int ms) override;
  void Log(std::string_view line) override;
  double TimeOfDay() override;
  std::string FileVersion() override { return options_.FileVersion; }
  void SetReconnectTimer(bool enabled) override;
  void RestartProgram() override;
  int Today() override;
  void Wait(int ms) override;
  void CheckNormalEntrustCode() override;   // normal ticket
  // MainTimerHost
  std::vector<std::string> QueryClients() override;
  bool OrderPageActive() override;
  void CloseMainWindow() override { close(); }
  int MessageDlg(std::string_view text, BoxType type) override;
  void BtnCombineClientCheckClick() override;
  void BrnCombineEntrustCancelClick() override;
  void QueryEntrust() override;
  std::string CalcAmountByMoney(std::string_view code, std::string_view amount, std::string_view profit) override;
  // MainTimerHost (host_callbacks_window.cpp)
  void EnableCombineEntrustButton() override;
  void SetNormalEntrustCode(const std::string& codeGbk) override;
  void RefreshOrderListOnScreen() override;
  bool BankPageActive() override;
  void ShowFirstPage(bool systemPage) override;
  void OpenMarginCentre(const std::string& url) override;
  // ReturnsHost
  void RefreshOrderList() override { RefreshOrderListOnScreen(); }
  bool NormalTicketShown() override;
  void ClosePrefillCandidate(const ClosePrefill&) override {}
  void ShowSystemNotice(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildWidgets();
  QWidget* AddPage(QTabWidget* control, const char* name, const char* caption);
  void CreateLists();
  // The bank and query pages' lists and the holdings page take their state from their fields.
  void BindBankPageModels();
  void ApplyRights();
  void LoadSettings();
  void ApplyGeometry();
  void FillFixedCombos();
  void OpenUdpListeners();
  void LoadQuoteCodeFiles();
  void ApplyProgramSettings();
  void ApplyFundPasswordLogin();
  void ApplyBackEndVersion();
  void SetPageVisible(const char* page, bool visible);
  void SetPageVisible(const char* page, ControlState& state, bool visible);
  void WriteLayouts();
  void SaveSettings();

  TROperator& op_;
  TradeLink& link_;
  MainWindowOptions options_;
  SessionModel model_;
  MainTimerState timerState_;
  TradeSession session_;
  AnswerReception reception_;
  AnswerContext context_;
  ReturnsList returns_;
  std::uint64_t returnsShown_ = 0;   // the lines of returns_ the list on screen holds
  ReturnsReceiver receiver_;
  plat::UdpSocket WSocketRealBack, WSocketPrice;
  std::unique_ptr<TqxUDPSocket> ReturnsRelaySocket, PriceRelaySocket;
  UdpPushSender udp_;
  std::unique_ptr<MainTimer> mainTimer_;
  // The conditional, system and bill answers (the conditional and agent ones are registered with
  // their pages); the system and bill pages reach the window's own routines and day.
  class MainSystemPages : public SystemPages {
   public:
    explicit MainSystemPages(TfrmMain& w) : w_(w) {}
    int Today() override { return w_.Today(); }
    CombineEntrustDialogState* CombineEntrustDialog() override;
    void CombineEntrustPriceCheck() override;
    void QueryEntrust() override { w_.QueryEntrust(); }
    void QueryTodayEntrust() override { w_.QueryTodayEntrust(); }
    void QueryHold() override { w_.QueryHold(); }
    bool HoldTabShown() override;
    void ScrollEntrustListToTop() override;
    void PageControlConfigChange() override;
    bool StartUpgradeProgram(const std::string& programDir, std::string& error) override;
    void CloseMainWindow() override { w_.close(); }

   private:
    TfrmMain& w_;
  };
  MainSystemPages systemPages_{*this};
  class MainBillPages : public BillPages {
   public:
    explicit MainBillPages(TfrmMain& w) : w_(w) {}
    int Today() override { return w_.Today(); }

   private:
    TfrmMain& w_;
  };
  MainBillPages billPages_{*this};
  std::unique_ptr<ConditionalAnswers> conditionalAnswers_;
  std::unique_ptr<SystemAnswers> systemAnswers_;
  std::unique_ptr<BillAnswers> billAnswers_;
  QTimer TmrSystem, TimrReconnect;
  plat::MessageWindow classWindow_;

  std::string programDir_, clientDir_, clientIni_, layoutStore_;
  ClientSettings settings_;
  ProgramSettings program_;
  int tag_ = 0;   // 10 once the first activation has run
  bool timerEnabled_ = false;
  bool closed_ = false;
  int tradePanelHeight_ = 280;
  std::string lockMinutesText_;
  std::string applicationTitle_;
  std::vector<std::string> logs_;

  // Widgets (names as other pages address them).
  QWidget* pnlPriceList = nullptr;
  QSplitter* SplitterPrice = nullptr;
  QWidget* pnlTrade = nullptr;
  QTabWidget* PageControlHalvix = nullptr;
  QTabWidget* PageControlEntrust = nullptr;
  QTabWidget* PageControlConfig = nullptr;
  QTabWidget* PageControlPrice = nullptr;
  QWidget* pnlEntrustBottom = nullptr;
  QWidget* pnlFund = nullptr;
  // The general settings page's sub-pages; the common and the further options are scrolled when
  // the page is shorter than they need.
  QTabWidget* PageControlGeneral = nullptr;
  QWidget* pnlGeneralOptions = nullptr;
  QWidget* pnlExtraOptions = nullptr;
  QWidget* pnlHold = nullptr;
  QWidget* PnlStatus = nullptr;
  QLabel *pnlTradeIp = nullptr, *Panel41 = nullptr, *pnlSocketStatus = nullptr, *pnlHint = nullptr,
         *pnlShowMode = nullptr, *pnlTime = nullptr;
  TMoveLabel* moveLabel_ = nullptr;
  QListWidget* lvCharacterLink = nullptr;
  QPushButton* btnNewCombineEntrust = nullptr;
  QCheckBox* chkshownewCombinBtn = nullptr;
  QCheckBox* CheckBoxCombinePrice = nullptr;
  QCheckBox* chkLockScreen = nullptr;
  QLineEdit* edtLockTime = nullptr;
  QLineEdit* edtSoundTime = nullptr;
  QRadioButton *rbFundJour = nullptr, *rbAllJour = nullptr;
  std::map<std::string, QWidget*, std::less<>> pages_;
  std::map<std::string, TCustomNewList*, std::less<>> lists_;
  // Pages and lists bound to their own field of the model; the others go by name.
  std::map<const QWidget*, SessionModel::Control*> pageStates_;
  std::map<const TCustomNewList*, SessionModel::List*> listStates_;
  std::map<std::string, ControlState, std::less<>> pageVisibility_;
  // The order detail's labels below the order query list and the controls they show.
  std::vector<std::pair<QLabel*, const ControlState*>> orderDetailLabels_;

  // --- query pages ---
 public:
  QueryPages& Queries() { return *queryPages_; }
  // The list an export label of the current page writes: the order, fill or holdings list.
  std::string ExportListName() const;
  // "导出…查询数据": the list of the current page into a file the user picks (the documents folder
  // offered); the path written, empty when nothing was.
  std::string ExportQueryList();
  // The 1 s re-query timer's tick (the QTimer calls it; tests call it directly).
  void tmrRecvMessageTimer();

 private:
  void ConnectQueryPages();
  void BuildQueryBars();
  void SyncQueryPages();
  std::vector<std::pair<QLabel*, bool>> queryFooters_;   // footer, true for the order list
  std::vector<QRadioButton*> queryBusinModes_;
  std::unique_ptr<QueryPages> queryPages_;
  QTimer tmrRecvMessage;

  // --- quote board ---
 public:
  // The normal ticket's quote hints and follow price; connected by the ticket's owner.
  QuoteTicket* NormalTicketQuotes = nullptr;
  QuoteTicket* AgentTicketQuotes = nullptr;
  QuoteIntake& PriceIntake() { return quoteIntake_; }
  // The single-contract quote lists: 0 自选行情, 1 上海, 2 大连, 3 郑州, 4 中金.
  QuoteListState& QuoteBoardList(int page) { return *quoteLists_.at(static_cast<std::size_t>(page)); }
  int ActiveQuotePage() const;
  void SetActiveQuotePage(int page);
  QuoteCodeLists& QuoteCodes() { return quoteCodes_; }
  // btnPriceSaveClick: false (message shown, save left enabled) when the file cannot be written.
  bool btnPriceSaveClick();
  // The follow-price and flash options (stored in the client's file at once).
  void chkEntrustPriceChangeClick(bool on);
  void chkFlashPriceClick(bool on);
  // A datagram read from the price socket, with its sender (host order).
  void PriceDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port);
  void ProxyPriceDataAvailable(TqxUDPSocket& socket);
  // MainTimerHost
  void ApplyPriceRecord(const std::string& record) override;
  void AgeQuoteFlashes(double timeOfDay) override;
  std::vector<std::string> VisibleQuoteCodes() override;
  std::vector<std::string> TicketCodes() override;

 private:
  void CreateQuoteBoard();
  void CreateQuoteCodePage();
  void QuoteCodeButton(const char* name, const char* caption, QBoxLayout* column, std::string (QuoteCodeLists::*move)());
  void PutQuoteCodes();
  void FeedQuoteTimer();
  void ShowQuoteLists();
  QuoteIntake quoteIntake_;
  std::vector<std::unique_ptr<QuoteListState>> quoteLists_;
  QuoteCodeLists quoteCodes_;
  QPushButton* btnPriceSave = nullptr;

  // --- navigation, ticket arrangement, settings pages and quick codes ---
 public:
  NavigationController& NavigationPages() { return *navigation_; }
  SettingsController& SettingsPages() { return *settingsPages_; }
  void ArrangeTicketPanels() { navigation_->ArrangeTicketPanels(); }
  PageNavigator& Navigator() { return navigation_->Navigator(); }
  void ExpandQuickCode(QLineEdit* edit, std::string_view name) { settingsPages_->ExpandQuickCode(edit, name); }
  ShowModeBoxes ShowModeOptions() const { return settingsPages_->ShowModeOptions(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class NavigationLinks;
  class SettingsLinks;
  std::unique_ptr<NavigationController> MakeNavigation();
  std::unique_ptr<SettingsController> MakeSettingsPages();
  std::shared_ptr<NavigationLinks> navigationLinks_;   // shared: complete only in its own file
  std::shared_ptr<SettingsLinks> settingsLinks_;       // shared: complete only in its own file
  // Made with the window (their widgets come where they always did), so the hooks below exist
  // before any page connects them.
  std::unique_ptr<NavigationController> navigation_ = MakeNavigation();
  std::unique_ptr<SettingsController> settingsPages_ = MakeSettingsPages();

 public:
  // The navigation's hooks under the names the tickets and pages connect.
  std::function<void()>& OnClearNormalTicket = navigation_->OnClearNormalTicket;
  std::function<void()>& OnRefreshActivePage = navigation_->OnRefreshActivePage;
  std::function<void(const std::vector<FieldPlace>&, bool)>& OnArrangeNormalTicket = navigation_->OnArrangeNormalTicket;
  std::function<void(int)>& OnNormalSubPage = navigation_->OnNormalSubPage;
  std::function<void(std::string_view)>& OnOrderListItem = navigation_->OnOrderListItem;
  std::function<void()>& OnDepthWindow = navigation_->OnDepthWindow;

  // --- statements and online upgrade ---
 public:
  StatementPages& Statements() { return *statementPages_; }
  UpgradePage& Upgrade() { return *upgradePage_; }
  // The USB-key re-check before a statement confirmation on a certificate session; connected by
  // the program (unset: a certificate session confirms nothing).
  CertRechecker StatementRecheck;
  // The statement and upgrade widgets again from the model.
  void SyncStatementPages();
  // The print buttons: the printer choice, then the statement file printed; false when nothing was.
  bool PrintStatementFile(const std::string& prnFile);
  // "另存为" of the day or month page through the save dialog; the path written or empty.
  std::string SaveStatementAs(bool daily);
  // MainTimerHost
  bool BillWindowOpen() override { return billWindow_ != nullptr; }
  void ShowBillWindow(const StringList& memo) override;
  void StartAutoUpgrade() override;

 private:
  void BuildStatementPages();
  void BuildUpgradePage();
  std::unique_ptr<StatementPages> statementPages_;
  std::unique_ptr<UpgradePage> upgradePage_;
  QWidget* billWindow_ = nullptr;
  QTimer batchConfirmTimer_;
  std::map<std::string, QWidget*, std::less<>> statementWidgets_;

  // --- bank transfer, scheduled withdrawal and password pages ---
 public:
  BankTransfer& Transfer() { return *bankTransfer_; }
  ScheduledWithdrawal& Withdrawal() { return *withdrawal_; }
  PasswordPages& Passwords() { return *passwordPages_; }
  // The certificate text the login's check left; each transfer on a certificate session
  // compares the key's certificate with it.
  std::string LoginCertificateText;
  // The key check before a transfer (the PIN asked again); tests put a fake here.
  std::function<CertificateRecheck()> CertificateCheck;
  // The withdrawal's fund-password dialog; tests put a fake here.
  FundPassDialog EnterFundPass;
  QWidget* BankWidget(std::string_view name) const;
  // 修改 on the transfer page: the fund-password change dialog.
  void btnModiDrawPassClick();
  // SessionHost
  void QueryFund() override;
  void QueryBankCurrents() override;
  void QueryGuaranteeFund() override;
  void BtnQueryBaspeakFundClick() override;
  void BankComboChanged() override;

 private:
  void ConnectBankPages();
  void BuildBankPage();
  void BuildWithdrawalPage();
  void BuildPasswordPage();
  void SyncBankPages();
  CertificateRecheck RecheckCertificate();
  std::unique_ptr<BankTransfer> bankTransfer_;
  std::unique_ptr<ScheduledWithdrawal> withdrawal_;
  std::unique_ptr<PasswordPages> passwordPages_;
  std::unique_ptr<BankKeyboardTargets> bankKeyboard_;
  std::map<std::string, QWidget*, std::less<>> bankWidgets_;
  // Each widget of the pages with the field it shows.
  std::vector<std::pair<QWidget*, const SessionModel::Control*>> bankBindings_;

  // --- normal ticket ---
 public:
  NormalTicket& Ticket() { return *normalTicket_; }
  NormalTicketView& TicketView() { return *ticketView_; }
  OrderLogPage& OrderLog() { return *orderLogPage_; }
  // SessionHost
  void CheckNormalEntrustPrice() override;
  // The order query list's click or key-up: the selected order's detail below the list.
  void QueryEntrustListClick() override;

 private:
  class NormalQuoteTicket;
  // Ticket, its view on the order page, the order log page; after the widgets and settings exist.
  void ConnectNormalTicket();
  void RefreshNormalTicket();
  std::unique_ptr<NormalTicket> normalTicket_;
  std::unique_ptr<QuoteTicket> normalTicketQuotes_;
  NormalTicketView* ticketView_ = nullptr;
  OrderLogPage* orderLogPage_ = nullptr;
  InputFieldRegistry inputFields_;

  // --- order list under the normal ticket ---
 public:
  OrderListPage& OrderListOfTicket() { return *orderList_; }
  // The re-pricing dialog and contract steps the order list asks for.
  OrderListHost& OrderListDialogs() { return orderListSteps_; }
  std::string ProcessRealBackRecord(std::string_view recordGbk) override;
  void UpdateEntrustRow(std::string_view page) override;
  void QueryTodayEntrust() override;
  void ClearRequestPage() override;

 private:
  // The re-pricing dialog "撤单改价" over the list's dialog state, and the contract steps.
  class OrderListSteps : public OrderListHost {
   public:
    explicit OrderListSteps(TfrmMain& w) : w_(w) {}
    bool ContractSteps(std::string_view codeGbk, double& minOpenAmount, double& priceStep) override;
    bool ShowModiPrice(ModiPriceDialog& dialog) override;

   private:
    TfrmMain& w_;
  };
  // After the ticket: the list, the returns applied to it and the navigation's order-list keys.
  void ConnectOrderList();
  // The order list's selection as the user left it, into the model; the selected rows in order.
  std::vector<int> TakeOrderListSelection(std::string_view name, ListState& state);
  OrderListSteps orderListSteps_{*this};
  std::unique_ptr<OrderListPage> orderList_;

  // --- depth window, quote picks and default hands ---
 public:
  // "行情盘口" (F2): opens the depth window right of the main window, or closes it.
  void mnuPriceListClick();
  TfrmPriceList* PriceListWindow() const { return frmPriceList_; }
  // The code of the ticket on the active page.
  std::string GetCurrentEntrustCode();
  // Switches the depth window to a contract found in the quote lists; the code shown, or empty.
  std::string ShowPriceDepth(const std::string& code);
  // MainTimerHost
  std::string ShowPriceDepth() override;
  std::string DepthWindowCode() override;
  // Clicks on quote list `list` (0-4 single contracts, 5 combinations) at the last mouse position.
  QuotePicks& Picks() { return picks_; }
  void dxTreeListPriceSelectedClick(int list);
  void dxTreeListPriceSelectedDblClick(int list);
  // The default-hands table and its buttons; the dialog runs modally unless a test answers it.
  DefaultHandsTable& DefaultHands() { return *defaultHands_; }
  std::function<bool(TfrmDefaultAmount&)> OnDefaultAmountDialog;
  void btnDefaultAmountAddClick();
  void btnDefaultAmountModiClick();
  void btnDefaultAmountDelClick();
  // The quote board's option boxes.
  void chkPriceListCountClick(bool on);
  void chkTransSHDLPriceClick(bool on);
  void CheckBoxCombinePriceClick(bool on);
  bool ShowPriceLimit = true;   // the main timer bounds the board's height
  // Double clicks on the tickets' "跟随价"/"固定价" labels switch the follow price.
  void StaticTextPriceDblClick();
  void txtLinkEntrustPriceDblClick();
  // The general order form: open or not, and filling it from a pick (connected when it exists).
  std::function<bool()> GeneralFormOpen;
  std::function<void(const GeneralFormPick&)> FillGeneralForm;

 private:
  class QuotePickWindowHost;
  void ConnectDepthAndPicks();
  void BuildQuoteOptionBoxes();
  void BuildDefaultHandsPage();
  bool RunDefaultAmountDialog(TfrmDefaultAmount& dialog);
  int SelectedDefaultRow();
  PickOptions CurrentPickOptions();
  std::optional<std::string> ClickedQuoteRow(int list);
  void FillDepthFromRecord(const std::vector<std::string>& fields);
  QPointer<TfrmPriceList> frmPriceList_;
  QuotePicks picks_;
  std::shared_ptr<QuotePickWindowHost> pickHost_;   // shared: complete only in its own file
  std::unique_ptr<DefaultHandsTable> defaultHands_;
  QWidget* GroupBoxEntrustAmountLimited = nullptr;
  // --- end of depth window, quote picks and default hands ---

  // --- conditional orders ---
 public:
  ConditionalLists& Conditionals() { return *conditionalLists_; }
  StopDefaults& StopEntrustDefaults() { return *stopDefaults_; }
  StopOrders& StopEntrustOrders() { return *stopOrders_; }
  // The conditional lists, the defaults editors, the parameter panel and an open stop-loss
  // dialog again from the model.
  void SyncConditionalPages();

 private:
  class ConditionalHost;
  // After the lists exist: the answers' pages, the stop-loss page, the defaults page.
  void BuildConditionalPages();
  void BuildStopEntrustPage();
  void BuildStopDefaultsPage();
  bool ShowStopEntrustDialog(StopEntrustDialog& dialog);
  std::shared_ptr<ConditionalHost> conditionalHost_;   // shared: its type is complete only in its own file
  std::unique_ptr<ConditionalLists> conditionalLists_;
  std::unique_ptr<StopDefaults> stopDefaults_;
  std::unique_ptr<StopOrders> stopOrders_;
  std::vector<std::pair<QLabel*, const ControlState*>> conditionalLabels_;   // the stop page's parameters
  QLineEdit* EdtStopEntrustCodeConfig = nullptr;
  QComboBox* CboStopEntrustDefaultConfig = nullptr;
  QSpinBox *SpinEdtStopEntrustAmountConfig = nullptr, *SpinEdtStopLossCountConfig = nullptr,
           *SpinEdtStopProfitCountConfig = nullptr;
  QPushButton *btnStopEntrustConfigAdd = nullptr, *btnStopEntrustConfigModi = nullptr;
  std::function<void()> stopDialogRefresh_;   // set while the stop-loss dialog is shown
  bool syncingConditional_ = false;
  // The context of this block's connections: gone before the members they use.
  std::unique_ptr<QObject> conditionalSignals_;
  // --- end of conditional orders ---

  // --- window procedure, tray, hot keys, copy-data orders and idle lock ---
 public:
  static constexpr plat::UINT WM_RESTORE_APP = 5120, WM_TRAY_NOTIFY = 2025;
  static constexpr plat::UINT kTrayIconId = 1;
  // The class window's handle as other programs use it (0 when sharing failed).
  plat::HWND SharedHandle() const { return sharedHandle_; }
  CopyDataOrders& ExternalOrders() { return *externalOrders_; }
  // The user's choice: orders from other programs go out without asking.
  bool ExternalOrdersDirect() const { return externalOrdersDirect_; }
  void SetExternalOrdersDirect(bool on);
  // The general order form, when one exists; the tray hides and shows it with the window.
  std::function<QWidget*()> GeneralOrderForm;
  // "PopupMenuMain" or "TrayPopMenu": the window's popup menu in the tray mode's state.
  const std::string& PopupMenuName() const { return popupMenuName_; }
  // The tray menu's items: "显示主窗口" and "退出程序".
  void TrayShowMainWindow();
  void TrayExitProgram();
  // A click on the minimise button; true when the tray mode hid the window instead.
  bool MinimiseToTray();
  int HotKeyId = 0;
  bool HotKeyRegistered() const { return hotKeyRegistered_; }
  // Restores the window when minimised and brings it to the front.
  void BringToFront();
  // Idle lock.
  void btnLockScreenClick();
  void ud1Click(bool up);
  void btnSaveLockScreenClick();
  bool Locked() const { return locked_; }
  // MainTimerHost: the lock opens after the tick, so a full tick runs while it is shown.
  bool ShowLockWindow(const std::string& prompt, const std::string& storedPassword) override;

 private:
  class ClassWindowProc;
  class ExternalOrderHost;
  friend class ExternalOrderHost;
  void BuildWindowServices();
  void ReleaseWindowServices();
  plat::LRESULT ClassWndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  void TraySetUp();
  void TrayNotify(plat::LPARAM mouse);
  void BuildLockSettings();
  void IdleLockTick();
  void ShowLock();
  std::shared_ptr<ExternalOrderHost> externalHost_;   // shared: complete only in its own file
  std::unique_ptr<CopyDataOrders> externalOrders_;
  std::unique_ptr<ActivityHook> activityHook_;
  QMenu* TrayPopMenu = nullptr;
  QObject* windowEvents_ = nullptr;
  QTimer copyDataTimer_;
  plat::HWND sharedHandle_ = 0;
  plat::ATOM hotKeyAtom_ = 0;
  bool hotKeyRegistered_ = false, trayShown_ = false, servicesReleased_ = false;
  bool externalOrdersDirect_ = false;
  bool locked_ = false, lockRequested_ = false;
  std::string popupMenuName_ = "PopupMenuMain";
  QWidget* ud1 = nullptr;
  QPushButton *btnSaveLockScreen = nullptr, *btnLockScreen = nullptr;
  QCheckBox* chkExternalOrders = nullptr;
  // Show mode and the login information page.
 public:
  // The status bar's show-mode panel: the one "显示选项" window, created on first use.
  void pnlShowModeClick();
  TfrmShowMode* ShowModeWindow() const { return showMode_; }
  void SyncInfoPages();

 private:
  void BuildInfoPages();
  QPointer<TfrmShowMode> showMode_;
  QPlainTextEdit* MemoSystemInfo = nullptr;
  std::map<std::string, QLabel*, std::less<>> loginInfo_;
  QCheckBox* ChbLoginButton = nullptr;
  // Popup items that follow the focus; pmDel is the order lists' popup menu.
 public:
  const FocusMenuItems& FocusMenu() const { return focusMenu_; }
  QAction* FocusMenuAction(std::string_view name) const;
  // The application's focus change (tests call it directly).
  void FocusMoved(QWidget* old, QWidget* now);
  // The order lists' popup menu at a point of `list`.
  void PopUpOrderListMenu(QWidget* list, const QPoint& at);

 private:
  void BuildFocusMenus();
  FocusedListKind ListKindOf(QWidget* w) const;
  FocusMenuItems focusMenu_;
  QMenu* pmDel = nullptr;
  std::map<std::string, QAction*, std::less<>> focusActions_;
  QMetaObject::Connection focusConnection_;   // cut when the services are released
  // Last, so that it goes first: its end releases the services above while they still exist.
  std::shared_ptr<ClassWindowProc> classProc_;
  // --- end of window procedure, tray, hot keys, copy-data orders and idle lock ---
  // --- agent pages and the order detail window ---
 public:
  AgentGroups& AgentGroupsPage() { return *agentGroups_; }
  AgentTicket& AgentTicketPage() { return *agentTicket_; }
  // The detail window "委托明细" over a 5430 answer, shown modally by the main timer.
  void ShowEntrustDetail(const StringList& rows) override;

 private:
  // The group and member dialogs of the agent settings page.
  class AgentGroupDialogs : public AgentGroupsHost {
   public:
    explicit AgentGroupDialogs(TfrmMain& w) : w_(w) {}
    bool ShowGroupDialog(GroupDialog& dialog) override;
    bool ShowMemberDialog(MemberDialog& dialog) override;

   private:
    TfrmMain& w_;
  };
  // After the order list: the agent pages take the agent answers over.
  void ConnectAgentPages();
  // Copies the agent pages' model to their widgets.
  void SyncAgentPages();
  QObject* agentView_ = nullptr;   // the pages' widgets, owned by the agent ticket page
  AgentGroupDialogs agentGroupDialogs_{*this};
  std::unique_ptr<AgentGroups> agentGroups_;
  std::unique_ptr<AgentTicket> agentTicket_;
  std::unique_ptr<AgentAnswersOnPage> agentPageAnswers_;
  // --- end of agent pages and the order detail window ---

  // --- general order form and combination quote board ---
 public:
  // "通用委托": opens the general order form unless one is open.
  void btnNewCombineEntrustClick();
  TfrmnewCombineEntrust* GeneralFormWindow() const { return frmNewCombineEntrust_; }
  CombinationBoard& Combinations() { return *combinationBoard_; }
  // The exchange choice of "组合行情设置": false when refused as too fast.
  bool CboCombineFutuExchTypeChange();
  // The move buttons of the combination codes (selected rows of the two lists).
  void MoveCombinationCodes(std::string (QuoteCodeLists::*move)());
  void MoveCombinationCodesUpDown(bool up);
  // "保存[&O]": false (message shown) when the file cannot be written.
  bool btnPriceSaveCombineClick();
  // A click on a row of lst_Arbit; the price and amount follow after a 100 ms wait.
  void PickCombination(const std::string& row);
  bool CombinationPickWaiting() const { return pickRest_.has_value(); }
  void tmrCombinationPickTimer();
  // MainTimerHost
  void ApplyArbiPriceRecord(const std::string& record) override;

 private:
  void ConnectGeneralFormAndCombinations();
  void BuildCombinationPages();
  TfrmnewCombineEntrust* OpenGeneralForm(bool clearAfterOrder);
  bool CombinationListShown() const;
  std::vector<std::string> VisibleCombinationCodes();
  void AgeCombinationFlashes(double timeOfDay);
  void ShowCombinationRows();
  void ShowAvailableCombinationCodes();
  QPointer<TfrmnewCombineEntrust> frmNewCombineEntrust_;
  std::unique_ptr<CombinationBoard> combinationBoard_;
  QuoteCodeLists combinationCodes_;
  QComboBox* CboCombineFutuExchType = nullptr;
  QPushButton* btnPriceSaveCombine = nullptr;
  QTimer pickTimer_;
  std::optional<CombinationPickRest> pickRest_;
  // --- end of general order form and combination quote board ---

  // --- trigger orders and orders from holdings ---
 public:
  PriceSpringOrders& PriceSpringEntrustOrders() { return *priceSpringOrders_; }
  BusinSpringOrders& BusinSpringEntrustOrders() { return *businSpringOrders_; }
  ArbitrageOrders& ArbitrageEntrustOrders() { return *arbitrageOrders_; }
  CloseFromHoldings& HoldingsOrders() { return *closeFromHoldings_; }
  // The holdings buttons' visibility by the rights.
  void SyncTriggerPages();

 private:
  class TriggerHost;
  struct TriggerField;
  void BuildTriggerPages();
  void BuildTriggerPage(ConditionalKind kind, const char* addName, const char* modiName, const char* detailName,
                        const char* cancelName, std::function<void()> add, std::function<void()> modify);
  bool ShowPriceSpringDialog(PriceSpringEntrustDialog& dialog);
  bool ShowBusinSpringDialog(BusinSpringEntrustDialog& dialog);
  bool ShowArbitrageDialog(ArbitrageEntrustDialog& dialog);
  // Runs the dialog `key` whose widgets follow the model controls of its fields.
  bool RunTriggerDialog(const std::string& key, const char* title, const std::vector<TriggerField>& fields,
                        std::function<bool()> confirm);
  void HoldingsDoubleClick(TCustomNewList* list, const QModelIndex& index);
  std::shared_ptr<TriggerHost> triggerHost_;   // shared: its type is complete only in its own file
  std::unique_ptr<PriceSpringOrders> priceSpringOrders_;
  std::unique_ptr<BusinSpringOrders> businSpringOrders_;
  std::unique_ptr<ArbitrageOrders> arbitrageOrders_;
  std::unique_ptr<CloseFromHoldings> closeFromHoldings_;
  std::function<void()> triggerDialogRefresh_;   // set while a trigger dialog is shown
  QPushButton* btnPriceSpring = nullptr;
  QPushButton* btnDropOpen = nullptr;
  std::unique_ptr<QObject> triggerSignals_;
  // --- end of trigger orders and orders from holdings ---
  // --- batch and pre-entered orders ---
 public:
  BatchTicket& BatchPage() { return *batchTicket_; }
  PreEnteredOrders& PreEnteredPage() { return *preEntered_; }
  void QueryBatchEntrust() override;
  // An order answer names a pre-entered order; the page knows its own by sequence number.
  void SetPreEntrustStatus(int number, char status) override;
  void LoadPreEntrustList() override;

 private:
  class BatchPagesView;
  // After the agent pages: the order and agent answers are handed on to these pages.
  void ConnectBatchPages();
  void BuildBatchTicket();
  void BuildPreEnteredPage();
  void BatchCancelSelected();
  void BatchDetail();
  void TakePreSelection();
  bool ShowPreEntrustModify(PreEntrustModifyDialog& dialog);
  void SyncBatchPages();
  std::unique_ptr<BatchTicket> batchTicket_;
  std::unique_ptr<PreEnteredOrders> preEntered_;
  BatchPagesView* batchView_ = nullptr;
  BatchPagesView* preView_ = nullptr;
  bool vetoing_ = false;   // a refused page change is being undone
  QTimer TmrBatch;
  // --- end of batch and pre-entered orders ---

  // --- panel layout ---
 public:
  // MainTimerHost: the order pages keep their minimum height beside the board; with
  // "限制行情代码显示个数" on the board stays between its bounds, and which panel keeps its height
  // follows the board's height and the order pages' minimum.
  void KeepPanelLayout() override;

 private:
  // The board's height bounds follow "限制行情代码显示个数".
  void SetBoardBounds();
  // Shows or hides the board; the order pages keep their minimum height only beside it.
  void ShowBoard(bool on);
  PanelDock panelDock_;
  // --- end of panel layout ---

  // --- normal ticket sub-pages ---
 public:
  // The ticket's holdings (and the holdings page's): 5303 for the chosen client.
  void QueryHold() override;
  // The user changed the tab under the normal ticket: highlights it, keeps it in the model and
  // queries its list.
  void PageControlEntrustHoldChange();
  // Shows the tab the model names without querying (an order sent, a code entered, a pick).
  void ShowEntrustHoldPage();
  QTabWidget* PageControlEntrustHold = nullptr;
  QWidget* pnlEntrustMiddle = nullptr;   // holds "显示可撤" in the horizontal style
  QCheckBox* CheckBoxEntrustEnter = nullptr;

 private:
  class TicketResizeFilter;
  void BuildTicketSubPages();
  void PlaceNormalTicket(const std::vector<FieldPlace>& places, bool horizontal);
  void SyncTicketSubPages();
  // --- end of normal ticket sub-pages ---
};

// Runs the main window after a successful login until it closes: the window takes over the
// trade socket's events. Returns 0, or 1 when the window could not be created (the folder's path
// is then shown in a box).
int RunMainWindow(TROperator& op, TradeSocket& socket, const MainWindowOptions& options = {});

}  // namespace deltrex
