// The main window's statement page, its statement window and printer choice, and the online
// upgrade page: widgets over StatementPages and UpgradePage.
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/wait_box.h"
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
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (unit_.TimerTick()) {
        timer_.stop();
        this->close();
      }
    });
    timer_.start();
  }
  std::function<void()> OnClosed;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (!unit_.CanClose()) return e->ignore();
    e->accept();
    if (OnClosed) OnClosed();
  }
  void reject() override { close(); }

 private:
  BillConfirmWindow unit_;
  CertRechecker recheck_;
  QTimer timer_;
};

}  // namespace

void TfrmMain::BuildStatementPages() {
  QWidget* page = Page("TabSClientReport");
  if (!page) return;
  statementPages_ = std::make_unique<StatementPages>(context_);
  auto* layout = new QVBoxLayout(page);
  auto* tabs = new QTabWidget(page);
  tabs->setObjectName("PageControl2");
  layout->addWidget(tabs, 1);
  auto keep = [this](QWidget* w) { statementWidgets_[w->objectName().toStdString()] = w; };
  for (int month = 0; month < 2; ++month) {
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
    date->setText(Q(month ? op_.LastTradeDate.substr(0, 6) : op_.LastTradeDate));
    bar->addWidget(date);
    QPushButton* query = Button(sheet, bar, month ? "BitBtn2" : "btnQueryClientReport", "查询");
    if (!month) keep(Button(sheet, bar, "btnClientReportConfirm", "帐单确认"));
    QPushButton* print = Button(sheet, bar, month ? "btnClientReportMonthPrint" : "btnClientReportPrint", "打印");
    QPushButton* save = Button(sheet, bar, month ? "btnClientReportMonthSaveAs" : "btnClientReportSaveAs", "另存为");
    if (!month) keep(Button(sheet, bar, "btnbatchconfirm", "批量账单确认"));
    auto* memo = new QPlainTextEdit(sheet);
    memo->setObjectName(month ? "MemoClientReportMonth" : "MemoClientReport");
    memo->setReadOnly(true);
    v->addWidget(memo, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{clientLabel, clients, date, query, print, save, memo}) keep(w);
    connect(query, &QPushButton::clicked, this, [this, date, month] {
      if (!queryPages_->QueryThrottle()) return;
      const std::string text = date->text().trimmed().toStdString();
      if (month)
        statementPages_->QueryMonth(text);
      else
        statementPages_->QueryDay(text);
      SyncFromModel();
    });
    connect(print, &QPushButton::clicked, this, [this, month] {
      PrintStatementFile(clientDir_ + '/' + (month ? kMonthlyStatementFile : kDailyStatementFile));
    });
    connect(save, &QPushButton::clicked, this, [this, month] { SaveStatementAs(!month); });
    connect(clients, &QComboBox::currentTextChanged, this, [this, month](const QString& text) {
      (month ? model_.cbbClientNoForDailiMonth : model_.cbbClientNoForDaili) = plat::Utf8ToGbk(text.toStdString());
      if (!month) statementPages_->ClientComboChanged();
      SyncFromModel();
    });
  }
  connect(static_cast<QPushButton*>(statementWidgets_["btnClientReportConfirm"]), &QPushButton::clicked, this, [this] {
    statementPages_->ConfirmFromPage(StatementRecheck);
    SyncFromModel();
  });
  batchConfirmTimer_.setInterval(StatementPages::kBatchStepMs);
  connect(&batchConfirmTimer_, &QTimer::timeout, this, [this] {
    if (!statementPages_->BatchConfirmStep()) batchConfirmTimer_.stop();
    SyncFromModel();
  });
  connect(static_cast<QPushButton*>(statementWidgets_["btnbatchconfirm"]), &QPushButton::clicked, this, [this] {
    statementPages_->StartBatchConfirm(StatementRecheck);
    if (statementPages_->BatchConfirmStep()) batchConfirmTimer_.start();
    SyncFromModel();
  });
  auto* link = new QPushButton(Q("查询监控中心结算单"), page);
  link->setObjectName("txtCFMMC");
  link->setFlat(true);
  layout->addWidget(link);
  connect(link, &QPushButton::clicked, this, [this] { statementPages_->OpenMonitorCentre(); });
  statementPages_->ShowClientReport();
}

void TfrmMain::BuildUpgradePage() {
  QWidget* page = Page("TabSAutoUpgrade");
  if (!page) return;
  upgradePage_ = std::make_unique<UpgradePage>(context_, options_.FileVersion);
  auto keep = [this](QWidget* w) { statementWidgets_[w->objectName().toStdString()] = w; };
  ClearPageLayout(page);
  auto* v = new QVBoxLayout(page);
  std::string help;
  for (const char* line : kUpgradeHelpLines) (help += line) += '\n';
  auto* helpText = new QLabel(Q(help), page);
  helpText->setObjectName("RichEdit3");
  v->addWidget(helpText);
  auto field = [&](const char* name, const char* caption) {
    auto* row = new QHBoxLayout;
    v->addLayout(row);
    row->addWidget(new QLabel(Q(caption), page));
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    row->addWidget(edit, 1);
    keep(edit);
    return edit;
  };
  field("EdtLoacalVer", "本程序版本：")->setText(Q(upgradePage_->LocalVersion()));
  field("EdtNewVer", "服务端版本：");
  auto* buttons = new QHBoxLayout;
  v->addLayout(buttons);
  QPushButton* queryVer = Button(page, buttons, "btnQueryVer", "查询服务端版本");
  QPushButton* download = Button(page, buttons, "btnDownload", "下载服务端版本");
  connect(queryVer, &QPushButton::clicked, this, [this] {
    upgradePage_->btnQueryVerClick();
    SyncFromModel();
  });
  connect(download, &QPushButton::clicked, this, [this] {
    upgradePage_->btnDownloadClick();
    SyncFromModel();
  });
  auto* files = new QTreeWidget(page);
  files->setObjectName("dxTreeListDownLoadFile");
  files->setHeaderLabels({Q("文件名称"), Q("文件大小"), Q("更新日期")});
  files->setRootIsDecorated(false);
  v->addWidget(files, 1);
  keep(files);
  field("EdtFileName", "正在下载文件：");
  field("EdtFileSize", "文件大小：");
  for (const auto& [name, caption] : {std::pair{"ProgressBarDownLoad", "下载进度："},
                                      std::pair{"ProgressBarFileCount", "总体下载进度："}}) {
    auto* row = new QHBoxLayout;
    v->addLayout(row);
    row->addWidget(new QLabel(Q(caption), page));
    auto* bar = new QProgressBar(page);
    bar->setObjectName(name);
    row->addWidget(bar, 1);
    keep(bar);
  }
  model_.lblDownLoadFileSpeed = "0 kb/s";
  auto* speed = new QLabel(page);
  speed->setObjectName("lblDownLoadFileSpeed");
  v->addWidget(speed);
  keep(speed);
}

void TfrmMain::SyncStatementPages() {
  auto w = [this](const char* name) {
    auto it = statementWidgets_.find(name);
    return it == statementWidgets_.end() ? nullptr : it->second;
  };
  auto enable = [&](const char* name, bool on) {
    if (QWidget* x = w(name)) x->setEnabled(on);
  };
  auto memo = [&](const char* name, const StringList& lines) {
    auto* m = static_cast<QPlainTextEdit*>(w(name));
    if (m && m->property("lines").toInt() != static_cast<int>(lines.size() + 1)) {
      m->setPlainText(MemoText(lines));
      m->setProperty("lines", static_cast<int>(lines.size() + 1));
    }
  };
  if (statementPages_) {
    memo("MemoClientReport", model_.MemoClientReport);
    memo("MemoClientReportMonth", model_.MemoClientReportMonth);
    enable("btnQueryClientReport", model_.btnQueryClientReportEnabled);
    enable("BitBtn2", model_.BitBtn2Enabled);
    enable("btnClientReportConfirm", model_.btnClientReportConfirmEnabled);
    enable("btnClientReportPrint", model_.btnClientReportPrintEnabled);
    enable("btnClientReportSaveAs", model_.btnClientReportSaveAsEnabled);
    enable("btnClientReportMonthPrint", model_.btnClientReportMonthPrintEnabled);
    enable("btnClientReportMonthSaveAs", model_.btnClientReportMonthSaveAsEnabled);
    enable("btnbatchconfirm", model_.btnbatchconfirmEnabled);
    if (QWidget* b = w("btnbatchconfirm")) b->setVisible(model_.btnbatchconfirmVisible);
    const bool agents = !model_.CboCombineEntrustClientId.Items.empty();
    for (const char* name : {"lblClientNoForDaili", "cbbClientNoForDaili"})
      if (QWidget* x = w(name)) x->setVisible(agents);
    for (const char* name : {"cbbClientNoForDaili", "cbbClientNoForDailiMonth"}) {
      auto* combo = static_cast<QComboBox*>(w(name));
      if (!combo || combo->count() == static_cast<int>(model_.CboCombineEntrustClientId.Items.size())) continue;
      const QSignalBlocker block(combo);
      combo->clear();
      for (const std::string& item : model_.CboCombineEntrustClientId.Items) combo->addItem(Q(plat::GbkToUtf8(item)));
    }
  }
  if (upgradePage_) {
    auto text = [&](const char* name, const std::string& gbk) {
      if (auto* e = static_cast<QLineEdit*>(w(name))) e->setText(Q(plat::GbkToUtf8(gbk)));
    };
    text("EdtNewVer", model_.system.EdtNewVer.Text);
    text("EdtFileName", model_.EdtFileName);
    text("EdtFileSize", model_.EdtFileSize);
    if (auto* speed = static_cast<QLabel*>(w("lblDownLoadFileSpeed"))) speed->setText(Q(model_.lblDownLoadFileSpeed));
    if (auto* bar = static_cast<QProgressBar*>(w("ProgressBarFileCount"))) {
      bar->setRange(0, std::max(1, model_.ProgressBarFileCountMax));
      bar->setValue(model_.ProgressBarFileCountPos);
    }
    if (auto* bar = static_cast<QProgressBar*>(w("ProgressBarDownLoad"))) {
      // A bar counts in int: large files are shown in kilobytes.
      const long long max = model_.ProgressBarDownLoadMax, scale = max > (1LL << 30) ? 1024 : 1;
      bar->setRange(0, static_cast<int>(std::max<long long>(1, max / scale)));
      bar->setValue(static_cast<int>(model_.ProgressBarDownLoad / scale));
    }
    if (auto* files = static_cast<QTreeWidget*>(w("dxTreeListDownLoadFile"));
        files && files->topLevelItemCount() != static_cast<int>(model_.dxTreeListDownLoadFile.Lines.size())) {
      files->clear();
      for (const std::string& row : model_.dxTreeListDownLoadFile.Lines) {
        QStringList cells;
        for (int f = 0; f < 3; ++f) cells << Q(plat::GbkToUtf8(GetField(row, f)));
        files->addTopLevelItem(new QTreeWidgetItem(cells));
      }
    }
  }
}

bool TfrmMain::PrintStatementFile(const std::string& prnFile) {
  if (!statementPages_ || !statementPages_->CheckPrinterInstalled(plat::Printer::PrinterNames())) return false;
  plat::Printer& printer = plat::GlobalPrinter();
  QDialog chooser(billWindow_ ? billWindow_ : static_cast<QWidget*>(this));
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
  connect(direct, &QPushButton::clicked, &chooser, [&] {
    print = true;
    chooser.accept();
  });
  connect(choose, &QPushButton::clicked, &chooser, [&] {
    print = plat::PrintDialog(plat::HandleOf(&chooser), printer);
    chooser.reject();
  });
  connect(cancel, &QPushButton::clicked, &chooser, &QDialog::reject);
  chooser.exec();
  if (!print) return false;
  if (!plat::FileExists(prnFile)) return false;
  return PrintStatement(printer, ReadStatementLines(prnFile), "帐单");
}

std::string TfrmMain::SaveStatementAs(bool daily) {
  if (!statementPages_) return {};
  auto* date = static_cast<QLineEdit*>(statementWidgets_[daily ? "edtClientReportDate" : "edtClientReportMomthDate"]);
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(this);
  ofn.filters = {{"文本文件(*.txt)", "*.txt"}};
  ofn.initialDir = programDir_;
  ofn.file = programDir_ + StatementPages::ProposedSaveName(date ? date->text().toStdString() : std::string());
  ofn.defExt = "txt";
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_PATHMUSTEXIST;
  if (!plat::GetSaveFileName(ofn)) return {};
  std::string written = statementPages_->SaveAs(ofn.file, daily);
  if (written.empty()) CenteredMessageBox("帐单保存失败：" + ofn.file, BoxType::Error, kButtonsOk);
  return written;
}

void TfrmMain::ShowBillWindow(const StringList& memo) {
  if (billWindow_) return;
  auto* dialog = new BillDialog(this, context_, memo, StatementRecheck);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->OnClosed = [this] { billWindow_ = nullptr; };
  billWindow_ = dialog;
  // It follows the main window's stay-on-top setting and sits over it, inside the screen.
  dialog->setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTop());
  // Its own size, grown where the contents need more; shrunk to the hint the statement wraps.
  dialog->resize(dialog->size().expandedTo(dialog->sizeHint()));
  QRect place(QPoint(0, 0), dialog->size());
  place.moveCenter(frameGeometry().center());
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() - place.width() + 1)));
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() - place.height() + 1)));
  }
  dialog->move(place.topLeft());
  dialog->show();
}

void TfrmMain::StartAutoUpgrade() {
  if (!upgradePage_) return;
  model_.ActivePage = "TabSConfig";
  model_.ActiveConfigPage = "TabSAutoUpgrade";
  // The settings page and its upgrade tab come to the front, the wait box shows for its second,
  // then the download starts.
  if (QWidget* config = Page("TabSConfig")) PageControlHalvix->setCurrentWidget(config);
  if (QWidget* upgrade = Page("TabSAutoUpgrade")) PageControlConfig->setCurrentWidget(upgrade);
  {
    TfrmWaiting wait(this);
    plat::ShowModalForm(wait);
  }
  plat::ProcessMessages();
  upgradePage_->btnDownloadClick();
  SyncFromModel();
}

}  // namespace deltrex
