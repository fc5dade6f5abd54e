// The statement page, its statement window and printer choice, and the online upgrade page.
#include "onlinetrade/main/pages/statement_controller.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>

#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/wait_box.h"
#include "onlinetrade/protocol/session_model.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Converts line by line from the model's GBK and ends every line with a break, the last one
// included, so the shown text closes with an empty line.
QString MemoText(const StringList& gbkLines) {
  std::string text;
  for (const std::string& l : gbkLines) (text += plat::GbkToUtf8(l)) += '\n';
  return Q(text);
}

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
  auto* b = new QPushButton(Q(caption), parent);
  b->setObjectName(name);
  layout->addWidget(b);
  return b;
}

// The must-confirm statement window: closing asks while the statement is unconfirmed.
class BillDialog : public QDialog {
 public:
  // The rules of confirming live in unit_; the dialog only shows its texts and passes clicks,
  // timer ticks and close requests to it.
  BillDialog(QWidget* owner, AnswerContext context, const StringList& memo, CertRechecker recheck)
      : QDialog(owner), unit_(context, memo), recheck_(std::move(recheck)) {
    setObjectName("frmClientReport");
    setWindowTitle(Q("最近帐单"));
    setModal(true);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Q(unit_.Title()), this);
    layout->addWidget(title);
    auto* note = new QLabel(Q(BillConfirmWindow::kExplanation), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName("Memo1");
    text->setReadOnly(true);
    text->setPlainText(MemoText(unit_.Memo()));
    layout->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    QPushButton* ok = Button(this, row, "btnOK", "确认");
    ok->setEnabled(unit_.OkEnabled());
    connect(ok, &QPushButton::clicked, this, [this] { unit_.OkClick(recheck_); });
    QPushButton* close = Button(this, row, "btnClose", "关闭");
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // The window looks five times a second whether unit_ is finished, so confirming can complete
    // after the click has returned. The timer is stopped before closing, or a further tick could
    // ask to close again.
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (unit_.TimerTick()) {
        timer_.stop();
        this->close();
      }
    });
    timer_.start();
  }
  // Called only when a close is really accepted. The owner uses it to drop its pointer to the
  // dialog.
  std::function<void()> OnClosed;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Every way out ends here: the close button, the title bar, the Escape key and the timer. When
    // unit_ refuses, the event is ignored and the window stays open.
    if (!unit_.CanClose()) return e->ignore();
    e->accept();
    if (OnClosed) OnClosed();
  }
  // Qt calls this for the Escape key, and the inherited version would hide the dialog without
  // asking. Sending it through close() keeps the check in closeEvent. There is no loop, since
  // closeEvent here does not call the base class, which would call reject() again.
  void reject() override { close(); }

 private:
  BillConfirmWindow unit_;
  CertRechecker recheck_;
  QTimer timer_;
};

}  // namespace

// signals_ is the context object of the page connections. The widgets belong to the frame's pages
// and may outlive this controller; destroying signals_ cuts the handlers that hold `this`.
StatementController::StatementController(PageFrame& frame, StatementHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

StatementController::~StatementController() = default;

void StatementController::Build() {
  BuildStatementPages();
  BuildUpgradePage();
}


void StatementController::BuildStatementPages() {
  QWidget* page = frame_.Page(FramePage::Statement);
  // Without the page, statementPages_ stays null. Sync, PrintStatementFile and SaveStatementAs
  // test for that, so a program without this page can still call them.
  if (!page) return;
  statementPages_ = std::make_unique<StatementPages>(frame_.Context());
  auto* layout = new QVBoxLayout(page);
  auto* tabs = new QTabWidget(page);
  tabs->setObjectName("PageControl2");
  layout->addWidget(tabs, 1);
  BuildStatementSheet(tabs, false, day_);
  BuildStatementSheet(tabs, true, month_);
  // Must follow the day sheet, which creates the two confirm buttons that are connected here.
  ConnectConfirmButtons();
  auto* link = new QPushButton(Q("查询监控中心结算单"), page);
  link->setObjectName("txtCFMMC");
  link->setFlat(true);
  layout->addWidget(link);
  QObject::connect(link, &QPushButton::clicked, signals_.get(), [this] { statementPages_->OpenMonitorCentre(); });
  statementPages_->ShowClientReport();
}

// The day or the month sheet: client, date, the buttons and the statement.
void StatementController::BuildStatementSheet(QTabWidget* tabs, bool month, Sheet& widgets) {
  QObject* context = signals_.get();
  auto* sheet = new QWidget(tabs);
  tabs->addTab(sheet, Q(month ? "月帐单" : "日帐单 "));
  auto* v = new QVBoxLayout(sheet);
  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  auto* clientLabel = new QLabel(Q("资产帐号："), sheet);
  clientLabel->setObjectName(month ? "lblClientNoForDailiMonth" : "lblClientNoForDaili");
  bar->addWidget(clientLabel);
  auto* clients = new QComboBox(sheet);
  clients->setObjectName(month ? "cbbClientNoForDailiMonth" : "cbbClientNoForDaili");
  bar->addWidget(clients);
  auto* date = new QLineEdit(sheet);
  date->setObjectName(month ? "edtClientReportMomthDate" : "edtClientReportDate");
  date->setToolTip(Q(month ? "日期输入格式[YYYYMM] 如：200703" : "日期输入格式[YYYYMMDD] 如：20070308"));
  const std::string& lastTradeDate = frame_.Operator().LastTradeDate;
  // The month is the first six characters of the day: 20070308 gives 200703. An empty last trade
  // date leaves both edits empty.
  date->setText(Q(month ? lastTradeDate.substr(0, 6) : lastTradeDate));
  bar->addWidget(date);
  QPushButton* query = Button(sheet, bar, month ? "BitBtn2" : "btnQueryClientReport", "查询");
  // Confirming exists for the daily statement alone, so this button and the batch one are made
  // only once and kept as members, not in Sheet.
  if (!month) confirm_ = Button(sheet, bar, "btnClientReportConfirm", "帐单确认");
  QPushButton* print = Button(sheet, bar, month ? "btnClientReportMonthPrint" : "btnClientReportPrint", "打印");
  QPushButton* save = Button(sheet, bar, month ? "btnClientReportMonthSaveAs" : "btnClientReportSaveAs", "另存为");
  if (!month) batchConfirm_ = Button(sheet, bar, "btnbatchconfirm", "批量账单确认");
  auto* memo = new QPlainTextEdit(sheet);
  memo->setObjectName(month ? "MemoClientReportMonth" : "MemoClientReport");
  memo->setReadOnly(true);
  v->addWidget(memo, 1);
  // Filled by position, so this list has to follow the field order of Sheet; two fields of the
  // same type swapped would still compile.
  widgets = {clientLabel, clients, date, query, print, save, memo};
  focus_.Add(month ? frame_.Model().system.statementMonth : frame_.Model().system.statementDay, date);
  QObject::connect(query, &QPushButton::clicked, context, [this, date, month] {
    // When the host's throttle says no, the click is dropped here before the date is even read.
    if (!host_.QueryThrottle()) return;
    const std::string text = date->text().trimmed().toStdString();
    if (month)
      statementPages_->QueryMonth(text);
    else
      statementPages_->QueryDay(text);
    frame_.SyncFromModel();
  });
  // Prints the statement file in the client directory, not the text in the memo. Which file it is
  // depends on the sheet only, not on the date typed.
  QObject::connect(print, &QPushButton::clicked, context, [this, month] {
    PrintStatementFile(frame_.ClientDir() + '/' + (month ? kMonthlyStatementFile : kDailyStatementFile));
  });
  QObject::connect(save, &QPushButton::clicked, context, [this, month] { SaveStatementAs(!month); });
  // This signal also fires when code changes the combo, which is why SyncStatementWidgets blocks
  // it while refilling. The model takes the name in GBK; only the day sheet has more to do when
  // the client changes.
  QObject::connect(clients, &QComboBox::currentTextChanged, context, [this, month](const QString& text) {
    SessionModel& m = frame_.Model();
    (month ? m.reports.monthlyClient : m.reports.dailyClient) = plat::Utf8ToGbk(text.toStdString());
    if (!month) statementPages_->ClientComboChanged();
    frame_.SyncFromModel();
  });
}

// "帐单确认" for the chosen client; "批量账单确认" for one client of the combo per timer step.
void StatementController::ConnectConfirmButtons() {
  QObject* context = signals_.get();
  QObject::connect(confirm_, &QPushButton::clicked, context, [this] {
    statementPages_->ConfirmFromPage(StatementRecheck);
    frame_.SyncFromModel();
  });
  batchConfirmTimer_.setInterval(StatementPages::kBatchStepMs);
  QObject::connect(&batchConfirmTimer_, &QTimer::timeout, context, [this] {
    // A step that returns false means no client is left, and the timer stops. The sync after every
    // step lets the page follow the batch as it goes.
    if (!statementPages_->BatchConfirmStep()) batchConfirmTimer_.stop();
    frame_.SyncFromModel();
  });
  QObject::connect(batchConfirm_, &QPushButton::clicked, context, [this] {
    statementPages_->StartBatchConfirm(StatementRecheck);
    // The first client is handled at once, without waiting for the timer. The timer starts only if
    // that step reports more to do, so a batch that ends with it never starts one.
    if (statementPages_->BatchConfirmStep()) batchConfirmTimer_.start();
    frame_.SyncFromModel();
  });
}

void StatementController::BuildUpgradePage() {
  QWidget* page = frame_.Page(FramePage::Upgrade);
  if (!page) return;
  upgradePage_ = std::make_unique<UpgradePage>(frame_.Context(), host_.FileVersion());
  // Qt does not let a widget take a second layout while it has one, so the old one has to go
  // before the new column is made.
  delete page->layout();   // the page lays out its own column
  auto* v = new QVBoxLayout(page);
  std::string help;
  for (const char* line : kUpgradeHelpLines) (help += line) += '\n';
  auto* helpText = new QLabel(Q(help), page);
  helpText->setObjectName("RichEdit3");
  v->addWidget(helpText);
  // Adds a read-only line to the end of the column and returns its edit. Lines appear in the order
  // of the calls, which is why the file name and size are asked for only after the file list has
  // been added.
  auto field = [&](const char* name, const char* caption) {
    auto* row = new QHBoxLayout;
    v->addLayout(row);
    row->addWidget(new QLabel(Q(caption), page));
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    row->addWidget(edit, 1);
    return edit;
  };
  // The program's own version is set once here and its edit is not kept, as it cannot change while
  // running. The other fields are kept and refilled by SyncUpgradeWidgets.
  field("EdtLoacalVer", "本程序版本：")->setText(Q(upgradePage_->LocalVersion()));
  upgrade_.offeredVersion = field("EdtNewVer", "服务端版本：");
  auto* buttons = new QHBoxLayout;
  v->addLayout(buttons);
  QPushButton* queryVer = Button(page, buttons, "btnQueryVer", "查询服务端版本");
  QPushButton* download = Button(page, buttons, "btnDownload", "下载服务端版本");
  QObject::connect(queryVer, &QPushButton::clicked, signals_.get(), [this] {
    upgradePage_->btnQueryVerClick();
    frame_.SyncFromModel();
  });
  QObject::connect(download, &QPushButton::clicked, signals_.get(), [this] {
    upgradePage_->btnDownloadClick();
    frame_.SyncFromModel();
  });
  auto* files = new QTreeWidget(page);
  files->setObjectName("dxTreeListDownLoadFile");
  files->setHeaderLabels({Q("文件名称"), Q("文件大小"), Q("更新日期")});
  files->setRootIsDecorated(false);
  v->addWidget(files, 1);
  upgrade_.files = files;
  upgrade_.fileName = field("EdtFileName", "正在下载文件：");
  upgrade_.fileSize = field("EdtFileSize", "文件大小：");
  BuildUpgradeProgress(page, v);
}

// The two download bars and the speed below the file list.
void StatementController::BuildUpgradeProgress(QWidget* page, QVBoxLayout* column) {
  // `kept` is the address of the member that is to hold the bar, so one loop can build both and
  // SyncUpgradeWidgets can find them later.
  for (const auto& [name, caption, kept] : {std::tuple{"ProgressBarDownLoad", "下载进度：", &upgrade_.fileBar},
                                             std::tuple{"ProgressBarFileCount", "总体下载进度：", &upgrade_.totalBar}}) {
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->addWidget(new QLabel(Q(caption), page));
    auto* bar = new QProgressBar(page);
    bar->setObjectName(name);
    row->addWidget(bar, 1);
    *kept = bar;
  }
  // The starting text goes into the model and not into the label, because the next sync copies it
  // from there and would overwrite a text set directly.
  frame_.Model().download.speedText = "0 kb/s";
  auto* speed = new QLabel(page);
  speed->setObjectName("lblDownLoadFileSpeed");
  column->addWidget(speed);
  upgrade_.speed = speed;
}

// Copies the model to the widgets, for whichever of the two pages was built. It runs after almost
// every click, so the longer lists below are refilled only when their size differs.
void StatementController::Sync() {
  if (statementPages_) {
    SyncStatementWidgets();
    focus_.Apply(frame_.Model().Focused);
  }
  if (upgradePage_) SyncUpgradeWidgets();
}

void StatementController::SyncStatementWidgets() {
  const SessionModel& m = frame_.Model();
  auto memo = [](QPlainTextEdit* edit, const StringList& lines) {
    // The property keeps the number of lines plus one. A memo never filled reads as 0, while an
    // empty statement counts as 1, so the first sync always fills it. With an unchanged count the
    // text is left alone, which also keeps the reader's scroll position.
    if (edit->property("lines").toInt() != static_cast<int>(lines.size() + 1)) {
      edit->setPlainText(MemoText(lines));
      edit->setProperty("lines", static_cast<int>(lines.size() + 1));
    }
  };
  memo(day_.memo, m.reports.daily);
  memo(month_.memo, m.reports.monthly);
  day_.query->setEnabled(m.reports.canQuery);
  month_.query->setEnabled(m.reports.canQueryMonthly);
  confirm_->setEnabled(m.reports.canConfirm);
  day_.print->setEnabled(m.reports.canPrint);
  day_.save->setEnabled(m.reports.canSave);
  month_.print->setEnabled(m.reports.canPrintMonthly);
  month_.save->setEnabled(m.reports.canSaveMonthly);
  batchConfirm_->setEnabled(m.reports.canBatchConfirm);
  batchConfirm_->setVisible(m.reports.batchConfirmShown);
  // The client choice of the day sheet is shown only if the model lists clients to choose from.
  const bool agents = !m.orderClientIds.Items.empty();
  day_.clientLabel->setVisible(agents);
  day_.clients->setVisible(agents);
  for (QComboBox* combo : {day_.clients, month_.clients}) {
    if (combo->count() == static_cast<int>(m.orderClientIds.Items.size())) continue;
    // Clearing and adding change the current text. Unblocked, that would run the combo's handler,
    // which overwrites the client in the model and calls for another sync from inside this one.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& item : m.orderClientIds.Items) combo->addItem(Q(plat::GbkToUtf8(item)));
  }
}

void StatementController::SyncUpgradeWidgets() {
  const SessionModel& m = frame_.Model();
  auto text = [](QLineEdit* e, const std::string& gbk) { e->setText(Q(plat::GbkToUtf8(gbk))); };
  text(upgrade_.offeredVersion, m.system.offeredVersion.Text);
  text(upgrade_.fileName, m.download.fileName);
  text(upgrade_.fileSize, m.download.fileSize);
  upgrade_.speed->setText(Q(m.download.speedText));
  // At least 1, because Qt shows a bar with the range 0 to 0 as a moving busy sign, and before a
  // download the file count may still be 0.
  upgrade_.totalBar->setRange(0, std::max(1, m.download.fileCount));
  upgrade_.totalBar->setValue(m.download.filesDone);
  {
    // A bar counts in int: large files are shown in kilobytes.
    const long long max = m.download.fileBytes, scale = max > (1LL << 30) ? 1024 : 1;
    // Both values are divided by the same scale, so the proportion holds. A file of 3221225472
    // bytes is above 1073741824, gets scale 1024 and the range 0 to 3145728; undivided, it would
    // not fit an int. A small or unknown size still gives a range of at least 1.
    upgrade_.fileBar->setRange(0, static_cast<int>(std::max<long long>(1, max / scale)));
    upgrade_.fileBar->setValue(static_cast<int>(m.download.bytesDone / scale));
  }
  if (QTreeWidget* files = upgrade_.files;
      files->topLevelItemCount() != static_cast<int>(m.download.files.Lines.size())) {
    files->clear();
    for (const std::string& row : m.download.files.Lines) {
      QStringList cells;
      // The three fields of a row stand in the order of the header labels: name, size, date.
      for (int f = 0; f < 3; ++f) cells << Q(plat::GbkToUtf8(GetField(row, f)));
      files->addTopLevelItem(new QTreeWidgetItem(cells));
    }
  }
}

bool StatementController::PrintStatementFile(const std::string& prnFile) {
  if (!statementPages_ || !statementPages_->CheckPrinterInstalled(plat::Printer::PrinterNames())) return false;
  plat::Printer& printer = plat::GlobalPrinter();
  // While the statement window is open it is modal, so the chooser must belong to it; as a child
  // of the main window it could end up behind it.
  QDialog chooser(billWindow_ ? billWindow_ : frame_.Window());
  chooser.setObjectName("frmSelectPrinters");
  chooser.setWindowTitle(Q("打印帐单"));
  auto* v = new QVBoxLayout(&chooser);
  v->addWidget(new QLabel(Q("当前打印机：" + printer.PrinterName()), &chooser));
  auto* row = new QHBoxLayout;
  v->addLayout(row);
  bool print = false;
  QPushButton* direct = Button(&chooser, row, "btn1", "直接打印");
  QPushButton* choose = Button(&chooser, row, "btn3", "选择打印机");
  QPushButton* cancel = Button(&chooser, row, "btn2", "取消");
  // `print` carries the decision, not the dialog's result: the printer choice closes the chooser
  // with reject() even when the user agreed to print. Capturing locals by reference works because
  // exec() returns before they go out of scope.
  QObject::connect(direct, &QPushButton::clicked, &chooser, [&] {
    print = true;
    chooser.accept();
  });
  QObject::connect(choose, &QPushButton::clicked, &chooser, [&] {
    print = plat::PrintDialog(plat::HandleOf(&chooser), printer);
    chooser.reject();
  });
  QObject::connect(cancel, &QPushButton::clicked, &chooser, &QDialog::reject);
  chooser.exec();
  if (!print) return false;
  // The file is looked for only after the user has decided; if there is none, the method returns
  // false without a message.
  if (!plat::FileExists(prnFile)) return false;
  return PrintStatement(printer, ReadStatementLines(prnFile), "帐单");
}

// Returns the path written, or an empty text for a cancel as well as for a failure. Only the
// failure shows a message.
std::string StatementController::SaveStatementAs(bool daily) {
  if (!statementPages_) return {};
  QLineEdit* date = (daily ? day_ : month_).date;
  const std::string& programDir = frame_.ProgramDir();
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(frame_.Window());
  ofn.filters = {{"文本文件(*.txt)", "*.txt"}};
  ofn.initialDir = programDir;
  // The proposed name comes from the date now in the sheet's edit, so it follows what the user
  // typed, even if no query was made for it. After the dialog the same field holds the chosen
  // path.
  ofn.file = programDir + StatementPages::ProposedSaveName(date ? date->text().toStdString() : std::string());
  ofn.defExt = "txt";
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_PATHMUSTEXIST;
  if (!plat::GetSaveFileName(ofn)) return {};
  std::string written = statementPages_->SaveAs(ofn.file, daily);
  if (written.empty()) frame_.CenteredMessageBox("帐单保存失败：" + ofn.file, BoxType::Error, kButtonsOk);
  return written;
}

void StatementController::ShowBillWindow(const StringList& memo) {
  // One statement window at a time: while it is open, a further call is ignored together with its
  // memo.
  if (billWindow_) return;
  QWidget* window = frame_.Window();
  auto* dialog = new BillDialog(window, frame_.Context(), memo, StatementRecheck);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog deletes itself on closing, so the pointer must be cleared then. Otherwise
  // PrintStatementFile would use a dead window as parent and no later statement could be shown.
  dialog->OnClosed = [this] { billWindow_ = nullptr; };
  billWindow_ = dialog;
  // It follows the main window's stay-on-top setting and sits over it, inside the screen.
  dialog->setWindowFlag(Qt::WindowStaysOnTopHint, frame_.StayOnTop());
  // Its own size, grown where the contents need more; shrunk to the hint the statement wraps.
  dialog->resize(dialog->size().expandedTo(dialog->sizeHint()));
  QRect place(QPoint(0, 0), dialog->size());
  place.moveCenter(window->frameGeometry().center());
  if (const QScreen* screen = window->screen()) {
    const QRect area = screen->availableGeometry();
    // QRect's right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a
    // window 640 wide can start at 1280 at most: a wish of 1500 becomes 1280, and -50 becomes 0.
    // max is applied last, so a window larger than the screen keeps its left and top edges in
    // view.
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() - place.width() + 1)));
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() - place.height() + 1)));
  }
  dialog->move(place.topLeft());
  // Shown last, with flags, size and position already set, since changing a window flag hides a
  // window that is open. show() returns at once, so the caller goes on while the modal window
  // waits for its answer.
  dialog->show();
}

void StatementController::StartAutoUpgrade() {
  if (!upgradePage_) return;
  SessionModel& m = frame_.Model();
  // The model is told the page before the frame shows it, so that the two agree on where the user
  // is.
  m.ActivePage = TradeView::Settings;
  m.ActiveConfigPage = TradeView::Upgrade;
  // The settings page and its upgrade tab come to the front, the wait box shows for its second,
  // then the download starts.
  frame_.ShowPage(FramePage::Upgrade);
  {
    // The inner block destroys the wait box before the download starts. ShowModalForm returns only
    // when the box has closed.
    TfrmWaiting wait(frame_.Window());
    plat::ShowModalForm(wait);
  }
  // Lets the waiting paint messages through, so the upgrade page is drawn before the download call
  // takes over the thread.
  plat::ProcessMessages();
  upgradePage_->btnDownloadClick();
  frame_.SyncFromModel();
}

}  // namespace deltrex
