// Deltrex's main window: the quote panel over the trading panel with its pages, shown by the
// login's rights; the session, answer reception, UDP listeners and 200 ms main timer it runs;
// the per-client settings and list layouts it reads at creation and writes at close. Widgets
// follow the `SessionModel` the answers fill. Pages whose owners are not built yet are empty.
// GUI thread only.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/main/main_window_options.h"
#include "onlinetrade/main/pages/controllers.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/panel_layout.h"   // panel layout
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_bill.h"
#include "onlinetrade/protocol/answers_system.h"
#include "onlinetrade/widgets/input_fields.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/udp_returns.h"
#include "platform/messages.h"
#include "platform/udp.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace deltrex {

class TCustomNewList;
class TMoveLabel;

// The registered class name other programs find the window by.
inline constexpr const char* kMainWindowClassName = "Deltrex";

class TfrmMain : public QMainWindow, public PageFrame {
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
  QWidget* Page(FramePage page) const override;
  TCustomNewList* List(FrameList list) const override;
  QCheckBox* OptionBox(FrameOption option) const override;
  ListState* ListModel(TCustomNewList* list) override;
  void ShowPage(FramePage page) override;
  InputFieldRegistry& InputFields() override { return inputFields_; }
  bool StayOnTop() const override;

  MainTimerState& TimerState() { return timerState_; }
  AnswerReception& Reception() { return reception_; }
  bool SaveListLayouts = true, ShowQuoteBoard = true, ShowReturnsPanel = true;
  bool PriceRelayReady = false, ShowNewCombineBtn = false;
  bool ReturnsRelayReady() const { return receiver_.ReturnsProxyReady; }

  // What tests and the binding look at.
  bool PageShown(FramePage page) const;
  bool GeneralOrderButtonShown() const;
  bool OptionBoxShown(FrameOption option) const;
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

  int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) override;
  int Today() override;
  // What the session, the main timer and the back end's returns call.
  SessionHost& AsSessionHost();
  MainTimerHost& AsTimerHost();
  ReturnsHost& AsReturnsHost();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildWidgets();
  QWidget* AddPage(QTabWidget* control, FramePage page, const char* caption);
  void CreateLists();
  // The query pages' lists and the holdings page take their state from their fields.
  void BindBankPageModels();
  void BindListState(TCustomNewList* list, ListState* state);
  void ApplyRights();
  void LoadSettings();
  void ApplyGeometry();
  void FillFixedCombos();
  void OpenUdpListeners();
  void LoadQuoteCodeFiles();
  void ApplyProgramSettings();
  void ApplyFundPasswordLogin();
  void ApplyBackEndVersion();
  void SetPageVisible(FramePage page, bool visible);
  void SetPageVisible(FramePage page, ControlState& state, bool visible);
  void WriteLayouts();
  void SaveSettings();

  class Hosts;
  TROperator& op_;
  TradeLink& link_;
  MainWindowOptions options_;
  std::unique_ptr<Hosts> hosts_;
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
  class MainSystemPages;   // the system and bill answers' routines of the window (main_hosts.h)
  class MainBillPages;
  std::unique_ptr<MainSystemPages> systemPages_;
  std::unique_ptr<MainBillPages> billPages_;
  std::unique_ptr<SystemAnswers> systemAnswers_;
  std::unique_ptr<BillAnswers> billAnswers_;
  QTimer TmrSystem, TimrReconnect;
  plat::MessageWindow classWindow_;

  std::string programDir_, clientDir_, clientIni_, layoutStore_;
  ClientSettings settings_;
  ProgramSettings program_;
  int tag_ = 0;   // 10 once the first activation has run
  bool timerEnabled_ = false, closed_ = false;
  int tradePanelHeight_ = 280;
  std::string lockMinutesText_, applicationTitle_;
  std::vector<std::string> logs_;

  // Widgets (names as other pages address them). The general settings page's sub-pages: the
  // common and the further options are scrolled when the page is shorter than they need.
  QWidget *pnlPriceList = nullptr, *pnlTrade = nullptr, *pnlEntrustBottom = nullptr, *pnlFund = nullptr,
          *pnlGeneralOptions = nullptr, *pnlExtraOptions = nullptr, *pnlHold = nullptr, *PnlStatus = nullptr;
  QSplitter* SplitterPrice = nullptr;
  QTabWidget *PageControlHalvix = nullptr, *PageControlEntrust = nullptr, *PageControlConfig = nullptr,
             *PageControlPrice = nullptr, *PageControlGeneral = nullptr;
  QLabel *pnlTradeIp = nullptr, *Panel41 = nullptr, *pnlSocketStatus = nullptr, *pnlHint = nullptr,
         *pnlShowMode = nullptr, *pnlTime = nullptr;
  TMoveLabel* moveLabel_ = nullptr;
  QListWidget* lvCharacterLink = nullptr;
  QPushButton* btnNewCombineEntrust = nullptr;
  QCheckBox *chkshownewCombinBtn = nullptr, *CheckBoxCombinePrice = nullptr, *chkLockScreen = nullptr;
  QLineEdit *edtLockTime = nullptr, *edtSoundTime = nullptr;
  QRadioButton *rbFundJour = nullptr, *rbAllJour = nullptr;
  std::array<QWidget*, kFramePageCount> pages_{};
  FrameLists lists_;
  // Pages and lists bound to their own field of the model; the others go by name.
  std::map<const QWidget*, SessionModel::Control*> pageStates_;
  std::map<const TCustomNewList*, SessionModel::List*> listStates_;
  std::array<ControlState, kFramePageCount> pageVisibility_{};

  // The page families: each a controller with its links to the window (its own `*_window.cpp`).
 public:
  QueryController& Queries();
  QuoteBoardController& QuoteBoard();
  NavigationController& NavigationPages();
  SettingsController& SettingsPages();
  StatementController& Statements();
  BankController& Bank();
  TicketController& NormalTicketPage();
  OrderListController& OrderLists();
  DepthController& Depth();
  ConditionalController& Conditionals();
  TriggerController& Triggers();
  AgentController& Agents();
  BatchController& Batches();
  CombinationController& CombinationPages();
  LoginInfoController& LoginInfo();
  FocusMenuController& FocusMenus();
  WindowServices& Services();
  // The normal ticket's quote hints and follow price, for the board; set by the ticket's family.
  QuoteHintTicket* NormalTicketQuotes = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The price relay's datagram, read off its socket for the board.
  void ProxyPriceDataAvailable(TqxUDPSocket& socket);
  // The ticket pages' height in the style: fixed when upright (over the returns panel or alone).
  void PlaceTicketPages(bool horizontal);
  void ReleaseWindowServices();
  // The board between its bounds ("限制行情代码显示个数") and the order pages' minimum height
  // beside it; which panel keeps its height follows both (panel_layout_window.cpp).
  void KeepPanelLayout();
  void SetBoardBounds();
  void ShowBoard(bool on);
  bool OrderPageActive();

  PanelDock panelDock_;
  InputFieldRegistry inputFields_;
  // The families' controllers and links (main_families.h); last, so that they go first.
  struct Families;
  std::unique_ptr<Families> f_;
};

// Runs the main window after a successful login until it closes: the window takes over the
// trade socket's events. Returns 0, or 1 when the window could not be created (the folder's path
// is then shown in a box).
int RunMainWindow(TROperator& op, TradeSocket& socket, const MainWindowOptions& options = {});

}  // namespace deltrex
