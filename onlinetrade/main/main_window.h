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

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/agent_controller.h"
#include "onlinetrade/main/pages/bank_controller.h"
#include "onlinetrade/main/pages/batch_controller.h"
#include "onlinetrade/main/pages/combination_controller.h"
#include "onlinetrade/main/pages/conditional_controller.h"
#include "onlinetrade/main/pages/depth_controller.h"
#include "onlinetrade/main/pages/focus_menu_controller.h"
#include "onlinetrade/main/pages/login_info_controller.h"
#include "onlinetrade/main/pages/navigation_controller.h"
#include "onlinetrade/main/pages/order_list_controller.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/pages/query_controller.h"
#include "onlinetrade/main/pages/quote_board_controller.h"
#include "onlinetrade/main/pages/settings_controller.h"
#include "onlinetrade/main/pages/statement_controller.h"
#include "onlinetrade/main/pages/ticket_controller.h"
#include "onlinetrade/main/pages/trigger_controller.h"
#include "onlinetrade/main/pages/window_services.h"
#include "onlinetrade/main/panel_layout.h"   // panel layout
#include "onlinetrade/main/quote_codes.h"
#include "onlinetrade/main/statement_pages.h"
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_agent.h"
#include "onlinetrade/protocol/answers_bill.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/answers_system.h"
#include "onlinetrade/widgets/input_fields.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/udp_returns.h"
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
  void ClosePrefillCandidate(const ClosePrefill&) override {}
  void ShowSystemNotice(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildWidgets();
  QWidget* AddPage(QTabWidget* control, const char* name, const char* caption);
  void CreateLists();
  // The query pages' lists and the holdings page take their state from their fields.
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
  // The system and bill answers (the conditional and agent ones are registered with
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

  // --- query pages ---
 public:
  QueryController& Queries() { return *queries_; }
  void QueryEntrustListClick() override { queries_->QueryEntrustListClick(); }

 private:
  class QueryLinks;
  void ConnectQueryPages();
  std::shared_ptr<QueryLinks> queryLinks_;   // shared: complete only in its own file
  std::unique_ptr<QueryController> queries_;

  // --- quote board ---
 public:
  // The normal ticket's quote hints and follow price; connected by the ticket's owner.
  QuoteTicket* NormalTicketQuotes = nullptr;
  QuoteBoardController& QuoteBoard() { return *quoteBoard_; }
  int ActiveQuotePage() const { return quoteBoard_->ActiveQuotePage(); }
  void chkEntrustPriceChangeClick(bool on) { quoteBoard_->chkEntrustPriceChangeClick(on); }
  void chkFlashPriceClick(bool on) { quoteBoard_->chkFlashPriceClick(on); }
  void ApplyPriceRecord(const std::string& record) override { quoteBoard_->ApplyPriceRecord(record); }
  void AgeQuoteFlashes(double timeOfDay) override { quoteBoard_->AgeQuoteFlashes(timeOfDay); }
  std::vector<std::string> VisibleQuoteCodes() override { return quoteBoard_->VisibleQuoteCodes(); }
  std::vector<std::string> TicketCodes() override { return quoteBoard_->TicketCodes(); }

 private:
  class QuoteBoardLinks;
  void CreateQuoteBoard();
  // The price relay's datagram, read off its socket for the board.
  void ProxyPriceDataAvailable(TqxUDPSocket& socket);
  std::shared_ptr<QuoteBoardLinks> quoteBoardLinks_;   // shared: complete only in its own file
  std::unique_ptr<QuoteBoardController> quoteBoard_;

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
  StatementController& Statements() { return *statements_; }
  bool BillWindowOpen() override { return statements_ && statements_->BillWindowOpen(); }   // MainTimerHost
  void ShowBillWindow(const StringList& memo) override { if (statements_) statements_->ShowBillWindow(memo); }
  void StartAutoUpgrade() override { if (statements_) statements_->StartAutoUpgrade(); }

 private:
  class StatementLinks;
  void BuildStatements();
  std::shared_ptr<StatementLinks> statementLinks_;   // shared: complete only in its own file
  std::unique_ptr<StatementController> statements_;

  // --- bank transfer, scheduled withdrawal and password pages ---
 public:
  BankController& Bank() { return *bank_; }
  void QueryFund() override;   // SessionHost: the query pages' fund list
  void QueryBankCurrents() override { if (bank_) bank_->QueryBankCurrents(); }
  void QueryGuaranteeFund() override { if (bank_) bank_->QueryGuaranteeFund(); }
  void BtnQueryBaspeakFundClick() override { if (bank_) bank_->BtnQueryBaspeakFundClick(); }
  void BankComboChanged() override { if (bank_) bank_->BankComboChanged(); }

 private:
  class BankLinks;
  void ConnectBankPages();
  std::shared_ptr<BankLinks> bankLinks_;   // shared: complete only in its own file
  std::unique_ptr<BankController> bank_;

  // --- normal ticket ---
 public:
  TicketController& NormalTicketPage() { return *ticket_; }
  void CheckNormalEntrustCode() override { if (ticket_) ticket_->CheckNormalEntrustCode(); }
  void CheckNormalEntrustPrice() override { if (ticket_) ticket_->CheckNormalEntrustPrice(); }
  bool NormalTicketShown() override { return ticket_ && ticket_->NormalTicketShown(); }
  void QueryHold() override { if (ticket_) ticket_->QueryHold(); }
  void ShowEntrustHoldPage() { if (ticket_) ticket_->ShowEntrustHoldPage(); }

 private:
  class TicketLinks;
  // Ticket, its view on the order page, the order log page; after the widgets and settings exist.
  void ConnectNormalTicket();
  // The order and holdings tabs under the ticket; after the order list.
  void BuildTicketSubPages();
  // The ticket pages' height in the style: fixed when upright (over the returns panel or alone).
  void PlaceTicketPages(bool horizontal);
  static constexpr int kUprightTicketHeight = TicketController::kUprightTicketHeight,
                       kUprightTicketHeightAlone = TicketController::kUprightTicketHeightAlone;
  InputFieldRegistry inputFields_;
  std::shared_ptr<TicketLinks> ticketLinks_;   // shared: complete only in its own file
  std::unique_ptr<TicketController> ticket_;

  // --- order list under the normal ticket ---
 public:
  OrderListController& OrderLists() { return *orderLists_; }
  std::string ProcessRealBackRecord(std::string_view r) override {
    return orderLists_ ? orderLists_->ProcessRealBackRecord(r) : std::string(r);
  }
  void UpdateEntrustRow(std::string_view page) override { if (orderLists_) orderLists_->UpdateEntrustRow(page); }
  void QueryTodayEntrust() override { if (orderLists_) orderLists_->QueryTodayEntrust(); }
  void ClearRequestPage() override { orderLists_->ClearRequestPage(); }

 private:
  class OrderListLinks;
  // After the ticket: the list, the returns applied to it and the navigation's order-list keys.
  void ConnectOrderList();
  std::shared_ptr<OrderListLinks> orderListLinks_;   // shared: complete only in its own file
  std::unique_ptr<OrderListController> orderLists_;

  // --- depth window, quote picks and default hands ---
 public:
  DepthController& Depth() { return *depth_; }
  std::string ShowPriceDepth() override { return depth_->ShowPriceDepth(); }   // MainTimerHost
  std::string DepthWindowCode() override { return depth_->DepthWindowCode(); }

 private:
  class DepthLinks;
  void ConnectDepthAndPicks();
  std::shared_ptr<DepthLinks> depthLinks_;   // shared: complete only in its own file
  std::unique_ptr<DepthController> depth_;

  // --- conditional orders ---
 public:
  ConditionalController& Conditionals() { return *conditional_; }

 private:
  class ConditionalLinks;
  void BuildConditionalPages();   // after the lists exist
  std::shared_ptr<ConditionalLinks> conditionalLinks_;   // shared: complete only in its own file
  std::unique_ptr<ConditionalController> conditional_;

  // --- window procedure, tray, hot keys, copy-data orders and idle lock ---
 public:
  WindowServices& Services() { return *services_; }
  bool ShowLockWindow(const std::string& prompt, const std::string& storedPassword) override {
    return services_ && services_->ShowLockWindow(prompt, storedPassword);
  }

 private:
  class ServicesLinks;
  void BuildWindowServices();
  void ReleaseWindowServices() { if (services_) services_->Release(); }
  std::shared_ptr<ServicesLinks> servicesLinks_;   // shared: complete only in its own file
  // Show mode and the login information page.
 public:
  LoginInfoController& LoginInfo() { return *loginInfo_; }

 private:
  class LoginInfoLinks;
  void BuildInfoPages();
  std::shared_ptr<LoginInfoLinks> loginInfoLinks_;   // shared: complete only in its own file
  std::unique_ptr<LoginInfoController> loginInfo_;
  // Popup items that follow the focus; they stop following it when the services are released.
 public:
  FocusMenuController& FocusMenus() { return *focusMenus_; }
  QAction* FocusMenuAction(std::string_view name) const {
    return focusMenus_ ? focusMenus_->FocusMenuAction(name) : nullptr;
  }
  void PopUpOrderListMenu(QWidget* list, const QPoint& at) { focusMenus_->PopUpOrderListMenu(list, at); }

 private:
  class FocusMenuLinks;
  void BuildFocusMenus();
  std::shared_ptr<FocusMenuLinks> focusMenuLinks_;   // shared: complete only in its own file
  std::unique_ptr<FocusMenuController> focusMenus_;
  // Last, so that it goes first: its end releases the services while the above still exist.
  std::unique_ptr<WindowServices> services_;

  // --- agent pages and the order detail window ---
 public:
  AgentController& Agents() { return *agents_; }
  void ShowEntrustDetail(const StringList& rows) override { agents_->ShowEntrustDetail(rows); }
 private:
  class AgentLinks;
  void ConnectAgentPages();   // after the order list
  std::shared_ptr<AgentLinks> agentLinks_;   // shared: complete only in its own file
  std::unique_ptr<AgentController> agents_;

  // --- general order form and combination quote board ---
 public:
  CombinationController& CombinationPages() { return *combinations_; }
  void ApplyArbiPriceRecord(const std::string& r) override { combinations_->ApplyArbiPriceRecord(r); }   // MainTimerHost

 private:
  class CombinationLinks;
  void ConnectGeneralFormAndCombinations();
  std::shared_ptr<CombinationLinks> combinationLinks_;   // shared: complete only in its own file
  std::unique_ptr<CombinationController> combinations_;

  // --- trigger orders and orders from holdings ---
 public:
  TriggerController& Triggers() { return *triggers_; }

 private:
  class TriggerLinks;
  void BuildTriggerPages();   // after the conditional pages and the ticket
  std::shared_ptr<TriggerLinks> triggerLinks_;   // shared: complete only in its own file
  std::unique_ptr<TriggerController> triggers_;
  // --- batch and pre-entered orders ---
 public:
  BatchController& Batches() { return *batches_; }
  void QueryBatchEntrust() override { if (batches_) batches_->QueryBatchEntrust(); }
  void SetPreEntrustStatus(int number, char status) override { if (batches_) batches_->SetPreEntrustStatus(number, status); }
  void LoadPreEntrustList() override { if (batches_) batches_->LoadPreEntrustList(); }
 private:
  class BatchLinks;
  void ConnectBatchPages();   // after the agent pages
  std::shared_ptr<BatchLinks> batchLinks_;   // shared: complete only in its own file
  std::unique_ptr<BatchController> batches_;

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
};

// Runs the main window after a successful login until it closes: the window takes over the
// trade socket's events. Returns 0, or 1 when the window could not be created (the folder's path
// is then shown in a box).
int RunMainWindow(TROperator& op, TradeSocket& socket, const MainWindowOptions& options = {});

}  // namespace deltrex
