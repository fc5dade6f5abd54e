// The main window's settings: the client's and the program's read at creation and written at
// close, the window's place on the screen, the list layouts, and what the login changes.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

#include "onlinetrade/main/main_hosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QStyle>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/pages/page_layout.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/answers_bank.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/widgets/centered_box.h"
#include "onlinetrade/widgets/list_export.h"
#include "onlinetrade/widgets/move_label.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/date_picker.h"

namespace deltrex {
namespace {

constexpr int kReturnsRowsShown = 3;   // rows the returns panel shows at least
// Pages a fund-password login does not offer.
constexpr FramePage kTradingPasswordPages[] = {FramePage::Tickets,    FramePage::OrderQuery, FramePage::FillQuery,
                                              FramePage::PreEntered, FramePage::Passwords,  FramePage::Settings,
                                              FramePage::Statement};

// Model and login texts are held in GBK while Qt wants Unicode, so they pass through here on their
// way to a widget; UTF-8 strings from the settings use fromStdString directly.
QString Gbk(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
// The rights text is a set of single digits, not a number: "135" holds '5', and an empty text
// holds none.
bool HasDigit(const std::string& rights, char digit) { return rights.find(digit) != std::string::npos; }

}  // namespace

// Reads the client's settings first, since all the steps below take their values from settings_. A
// box or radio button gets its stored value before its toggled handler is connected here; the
// other way round, loading would run the handler and write the value straight back to the ini
// file.
void TfrmMain::LoadSettings() {
  settings_ = LoadClientSettings(clientIni_, {programDir_, op_.ServerVersion});
  // Emptied first, so that loading again replaces the input order instead of adding to it. The
  // names are UTF-8 in the settings and GBK in the model.
  model_.ticket.normal.inputOrder.Rows = {};
  for (const std::string& name : settings_.EntrustOrder)
    model_.ticket.normal.inputOrder.Rows.push_back(plat::Utf8ToGbk(name));
  CheckBoxCombinePrice->setChecked(settings_.CombinePrice);
  model_.ticket.defaultHands.rows.Enabled = op_.ShowQuotes && settings_.CombinePrice;
  timerState_.QuoteFlashOption = settings_.FlashPriceFlag;
  // The stored choice is only one of the conditions: a fund-password login (PasswordKind 3) hides
  // both panels, and the quote board needs the quote service too. SaveSettings relies on the same
  // conditions to keep the stored choice.
  ShowQuoteBoard = op_.ShowQuotes && settings_.ShowQuoteBoard && op_.PasswordKind != 3;
  ShowReturnsPanel = settings_.ShowReturnsPanel && op_.PasswordKind != 3;
  ApplyGeometry();
  // A higher stored value means a more transparent window. The clamp keeps alpha between 50 and
  // 255: a value of 50 gives 255/255, fully opaque; 100 gives 205/255, about 0.8; 255 gives
  // 50/255, about 0.2, so the window can't vanish. WindowOpacity in navigation.cpp uses the same
  // formula.
  setWindowOpacity(settings_.AlphaBlend ? (255 + 50 - std::clamp(settings_.AlphaBlendValue, 50, 255)) / 255.0 : 1.0);
  FillFixedCombos();
  f_->settingsPages_->ConnectImmediateOptionBoxes();
  rbFundJour->setChecked(settings_.sQueryMode == "1");
  rbAllJour->setChecked(settings_.sQueryMode != "1");
  // toggled fires when the button goes on and when it goes off, so this one handler stores both
  // modes. The journal rows are dropped because they were fetched under the previous mode.
  connect(rbFundJour, &QRadioButton::toggled, this, [this](bool fund) {
    settings_.sQueryMode = fund ? "1" : "0";
    WriteClientIniString(clientIni_, "configs", "sQuerymode", settings_.sQueryMode);
    model_.bank.query.journal.Rows.clear();
  });
  edtSoundTime->setText(QString::fromStdString(settings_.PlaySoundTime));
  receiver_.PrefillCloseOption = settings_.bOpenAutoFitDropParmeter;
  ShowNewCombineBtn = settings_.bShowNewCombineBtn;
  chkshownewCombinBtn->setChecked(ShowNewCombineBtn);
  // Both the option and the digit '5' in the client's kind text are needed; the handler below
  // repeats the test, so ticking the box can't show the button to a client without that digit.
  btnNewCombineEntrust->setVisible(ShowNewCombineBtn && HasDigit(op_.ClientKindText, '5'));
  // The choice goes to the client's ini file and to the program's Deltrex.ini, so both have to be
  // written when it changes.
  connect(chkshownewCombinBtn, &QCheckBox::toggled, this, [this](bool on) {
    ShowNewCombineBtn = settings_.bShowNewCombineBtn = on;
    btnNewCombineEntrust->setVisible(on && HasDigit(op_.ClientKindText, '5'));
    WriteClientIniBool(clientIni_, "configs", "bShowNewCombineBtn", on);
    plat::IniWriteString(programDir_ + "Deltrex.ini", "Param", "bShowNewCombineBtn", on ? "1" : "0");
  });
  connect(CheckBoxCombinePrice, &QCheckBox::toggled, this, [this](bool on) {
    settings_.CombinePrice = on;
    model_.ticket.defaultHands.rows.Enabled = on;
    WriteClientIniBool(clientIni_, "FormSize", "CombinePrice", on);
  });

  OpenUdpListeners();
  LoadQuoteCodeFiles();
  f_->CreateQuoteBoard(*this);
  std::string clientItem = std::to_string(op_.ClientNo) + " " + op_.ClientName;
  // normal ticket: the client combos are the model's agent combos, which the agent answers extend.
  for (ComboItems* c : {&model_.bank.query.orderClient, &model_.bank.query.fillClient,
                        &model_.bank.query.holdingClient, &model_.orderClientIds}) {
    c->Items = {clientItem};
    // The three query combos start on the client itself; orderClientIds starts with nothing
    // selected.
    c->ItemIndex = c == &model_.orderClientIds ? -1 : 0;
  }
  pnlTradeIp->setText(Gbk(op_.ServerIpText));

  chkLockScreen->setChecked(settings_.LockScreenFlag);
  edtLockTime->setEnabled(settings_.LockScreenFlag);
  timerState_.IdleLockOption = settings_.LockScreenFlag;
  if (settings_.LockScreenFlag) timerState_.IdleTicks = 0;
  timerState_.LockSeconds = settings_.LockTime;
  // The time is kept in seconds but shown in whole minutes, rounded down: 600 shows "10" and 90
  // shows "1", while LockSeconds still holds the exact 90.
  lockMinutesText_ = std::to_string(settings_.LockTime / 60);
  edtLockTime->setText(QString::fromStdString(lockMinutesText_));
  // Switching the lock on restarts the idle count, so the full lock time has to pass from that
  // moment.
  connect(chkLockScreen, &QCheckBox::toggled, this, [this](bool on) {
    settings_.LockScreenFlag = timerState_.IdleLockOption = on;
    edtLockTime->setEnabled(on);
    if (on) timerState_.IdleTicks = 0;
    WriteClientIniBool(clientIni_, "Configs", "LockScreenFlag", on);
  });

  // Last step, once the state that the timer works on is filled. With ManualTimer both flags are
  // set just the same; only the real timer stays stopped.
  session_.SetSystemTimerEnabled(true);
  timerEnabled_ = true;
  if (!options_.ManualTimer) TmrSystem.start();
}

// Places the window and its panels from settings_, ShowQuoteBoard and ShowReturnsPanel, which
// LoadSettings must have set before. A screen size from the options counts only if both sides are
// above zero; otherwise the primary screen's free area is used, or 1024 x 768 if Qt reports no
// screen.
void TfrmMain::ApplyGeometry() {
  ScreenSize screen = options_.Screen;
  if (screen.Width <= 0 || screen.Height <= 0) {
    QScreen* s = QGuiApplication::primaryScreen();
    QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    screen = {area.width(), area.height()};
  }
  WindowGeometry g = ComputeWindowGeometry(settings_, ShowQuoteBoard, op_.BillParam1 == "1", screen);
  setGeometry(g.Left, g.Top, g.Width, g.Height);
  tradePanelHeight_ = g.TradePanelHeight;
  ShowBoard(ShowQuoteBoard);
  // The trade panel keeps its height and the board gets the rest: 700 with a trade panel of 450
  // leaves 250. The max stops a negative size when the trade panel is taller than the window.
  SplitterPrice->setSizes({ShowQuoteBoard ? std::max(g.Height - g.TradePanelHeight, 0) : 0, g.TradePanelHeight});
  // The returns panel shows several returns, each whole: its one column spans the panel.
  int returnsHeight = g.BottomPanelHeight;
  if (TCustomNewList* back = List(FrameList::FillReturns)) {
    back->horizontalHeader()->setStretchLastSection(true);
    // The larger of the computed height and the height of header, rows and both frame edges wins.
    // With a header of 24, rows of 20 and a frame of 1, the list needs 24 + 3 * 20 + 2 = 86, so a
    // computed 60 is raised to 86.
    returnsHeight = std::max(returnsHeight, back->horizontalHeader()->sizeHint().height() +
                                                kReturnsRowsShown * back->verticalHeader()->defaultSectionSize() +
                                                2 * back->frameWidth());
  }
  pnlEntrustBottom->setFixedHeight(returnsHeight);
  pnlEntrustBottom->setVisible(ShowReturnsPanel);
  f_->navigation_->PlaceTicketPages(settings_.EntrustStyle);
  pnlFund->setFixedHeight(g.FundPanelHeight);
  if (ShowQuoteBoard || ShowReturnsPanel) setMinimumHeight(LimitWindowHeight(0, ShowQuoteBoard, ShowReturnsPanel));
}

// Each line is added twice, as read to the chosen codes and as a built row to the quote list, so
// the same index means the same code in both. Nothing is cleared first; a second call would double
// the rows.
void TfrmMain::LoadQuoteCodeFiles() {
  for (const std::string& line : ReadListFile(clientDir_ + "SelectPriceCode.ini")) {
    model_.system.chosenCodes.Rows.push_back(line);
    model_.system.quoteContracts.Rows.push_back(SelectedQuoteRow(line));
  }
  for (const std::string& line : ReadListFile(clientDir_ + "SelectPriceArbiCode.ini")) {
    model_.system.chosenCombinations.Rows.push_back(line);
    model_.system.combinations.Rows.push_back(CombinationQuoteRow(line));
  }
}

// Applies what the program's settings impose on all clients. It belongs after LoadSettings, which
// replaces settings_ as a whole and would undo the query mode forced here. Texts are UTF-8 in
// program_ and GBK in the model.
void TfrmMain::ApplyProgramSettings() {
  program_ = LoadProgramSettings(programDir_);
  for (const ProgramSettings::Link& link : program_.Links) {
    // Constructing the item with the list as parent inserts it, and the list then owns and deletes
    // it. The address travels in UserRole, apart from the visible caption.
    auto* item = new QListWidgetItem(QString::fromStdString(link.Caption), lvCharacterLink);
    item->setToolTip(QString::fromStdString(link.Readme));
    item->setData(Qt::UserRole, QString::fromStdString(link.Address));
  }
  setWindowTitle(QString::fromStdString(MainWindowCaption(program_.Company, options_.FileVersion, op_.ClientNo)));
  // Qt would append a display name to every caption; the task-bar title is kept for the tray tip.
  applicationTitle_ = "『" + std::to_string(op_.ClientNo) + "』--" + plat::GbkToUtf8(op_.ClientName);
  model_.bank.transfer.hint.Text = plat::Utf8ToGbk(program_.TransferHint);
  model_.bank.withdrawal.hint.Text = plat::Utf8ToGbk(program_.BespeakHint);
  model_.bank.password.hint.Text = plat::Utf8ToGbk(program_.PasswordHint);
  model_.ticket.normal.zeroForLimitPrice.Visible = program_.ShowShDlZeroOption;
  model_.agent.ticket.zeroPriceToLimit.Visible = program_.ShowAgentZeroOption;   // the agent ticket reads it too
  model_.bank.query.allJournal.Visible = program_.JournalAllowAll;
  rbAllJour->setVisible(program_.JournalAllowAll);
  if (!program_.JournalAllowAll) settings_.sQueryMode = "1";
  op_.ShowExchangeTimes = program_.ShowExchangeTime;
  SetPageVisible(FramePage::HoldingsQuery, model_.bank.query.holdingsSplit, program_.SplitFundsHolds);
  if (program_.SplitFundsHolds) {
    PageControlHalvix->setTabText(PageControlHalvix->indexOf(Page(FramePage::FundsAndHoldings)), QString::fromUtf8("查资金F7"));
    Page(FramePage::HoldingsQuery)->setLayout(new QVBoxLayout);
    // addWidget also reparents the holdings panel, which takes it out of the page it shared with
    // the funds.
    Page(FramePage::HoldingsQuery)->layout()->addWidget(pnlHold);
    // Alone on its page, the funds panel takes the whole page.
    pnlFund->setMinimumHeight(0);
    pnlFund->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

// Leaves a fund-password login with the pages outside the list above. The last two lines lift the
// fixed height that ApplyGeometry gave the funds panel, so they have no lasting effect unless they
// run after it.
void TfrmMain::ApplyFundPasswordLogin() {
  for (FramePage page : kTradingPasswordPages) SetPageVisible(page, false);
  pnlHold->setVisible(false);
  pnlFund->setMinimumHeight(0);
  pnlFund->setMaximumHeight(QWIDGETSIZE_MAX);
}

void TfrmMain::ApplyBackEndVersion() {
  bool v2006 = op_.ServerVersion == "2006";
  model_.bank.query.fundJournal.Visible = v2006;
  // The buttons are only ever hidden here, not shown: with version 2006 they keep the visibility
  // that ApplyProgramSettings gave them.
  if (!v2006) {
    rbFundJour->setVisible(false);
    rbAllJour->setVisible(false);
  }
  model_.bank.query.showCombined.Visible = !v2006;
  model_.bank.transfer.singleLimit.Visible = !v2006;
  model_.bank.transfer.totalLimit.Visible = !v2006;
}

// SaveListLayouts is not read here; a caller that respects it must test it before calling.
void TfrmMain::WriteLayouts() {
  for (const auto& [id, list] : lists_) SaveTreeListLayout(*list, ListObjectName(id), layoutStore_);
}

void TfrmMain::SaveSettings() {
  // geometry() leaves out the window frame, as does the setGeometry call in ApplyGeometry. Mixing
  // in frame coordinates would shift the window a little at each start.
  QRect g = geometry();
  settings_.Heigth = g.height();
  settings_.Width = g.width();
  settings_.Top = g.top();
  settings_.Left = g.left();
  settings_.EntrustHeight = tradePanelHeight_;
  // A login that forces the panels off (fund password, no quote service) keeps the client's choice.
  if (op_.PasswordKind != 3 && op_.ShowQuotes) settings_.ShowQuoteBoard = ShowQuoteBoard;
  // ShowQuotes plays no part here, because the returns panel doesn't depend on the quote service.
  if (op_.PasswordKind != 3) settings_.ShowReturnsPanel = ShowReturnsPanel;
  settings_.bShowNewCombineBtn = ShowNewCombineBtn;
  // Without query pages there are no boxes to read, and the options keep their loaded values.
  if (f_->queries_) {   // query pages: the order query's hide boxes
    settings_.SetListOption("委托查询隐藏已撤", f_->queries_->Pages().State().HideCancelled);
    settings_.SetListOption("委托查询隐藏已成", f_->queries_->Pages().State().HideFilled);
  }
  SaveClientSettings(clientIni_, settings_, true);
  SaveProgramSettings(programDir_, program_, plat::GbkToUtf8(model_.bank.withdrawal.hint.Text), ShowNewCombineBtn);
}

// Clearing the flag goes with the deletion: a layout write that heeds it won't put the current
// layouts back at close. The lists on the screen are not touched.
void TfrmMain::RestoreDefaultLayouts() {
  SaveListLayouts = false;
  DeleteFormLayouts(layoutStore_, "frmMain");
}

}  // namespace deltrex
