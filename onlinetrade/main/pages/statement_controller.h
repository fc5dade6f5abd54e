// The statement page ("帐单": daily and monthly statements, their confirmation one by one or in
// a batch, printing and saving), the must-confirm statement window shown after login and the
// online upgrade page: the widgets over StatementPages and UpgradePage.
#pragma once

#include <QTimer>

#include <memory>
#include <string>

#include "onlinetrade/main/pages/focus_targets.h"
#include "onlinetrade/main/statement_pages.h"
#include "onlinetrade/main/upgrade_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace deltrex {

class PageFrame;

// What the pages need of the rest of the window.
class StatementHost {
 public:
  // The query pages' guard against queries too close together; false: not now.
  virtual bool QueryThrottle() = 0;
  // The program's file version the upgrade page compares with the back end's.
  virtual std::string FileVersion() = 0;

 protected:
  ~StatementHost() = default;
};

class StatementController {
 public:
  StatementController(PageFrame& frame, StatementHost& host);
  ~StatementController();

  // Makes the statement page and the upgrade page, when the window has them.
  void Build();
  // The statement and upgrade widgets again from the model.
  void Sync();

  // Null until built; stays null when the window has no such page.
  StatementPages& Pages() { return *statementPages_; }
  UpgradePage& Upgrade() { return *upgradePage_; }
  // The USB-key re-check before a statement confirmation on a certificate session; connected by
  // the program (unset: a certificate session confirms nothing).
  CertRechecker StatementRecheck;
  // The print buttons: the printer choice, then the statement file printed; false when nothing was.
  bool PrintStatementFile(const std::string& prnFile);
  // "另存为" of the day or month page through the save dialog; the path written or empty.
  std::string SaveStatementAs(bool daily);
  // The must-confirm window over the main window; one at a time.
  bool BillWindowOpen() const { return billWindow_ != nullptr; }
  void ShowBillWindow(const StringList& memo);
  // The settings page's upgrade tab to the front, the wait box, then the download.
  void StartAutoUpgrade();

 private:
  // The day or the month sheet of the statement page.
  struct Sheet {
    QLabel* clientLabel = nullptr;
    QComboBox* clients = nullptr;
    QLineEdit* date = nullptr;
    QPushButton *query = nullptr, *print = nullptr, *save = nullptr;
    QPlainTextEdit* memo = nullptr;
  };
  struct UpgradeWidgets {
    QLineEdit *offeredVersion = nullptr, *fileName = nullptr, *fileSize = nullptr;
    QTreeWidget* files = nullptr;
    QProgressBar *fileBar = nullptr, *totalBar = nullptr;
    QLabel* speed = nullptr;
  };
  void BuildStatementPages();
  void BuildStatementSheet(QTabWidget* tabs, bool month, Sheet& sheet);
  void ConnectConfirmButtons();
  void BuildUpgradePage();
  void BuildUpgradeProgress(QWidget* page, QVBoxLayout* column);
  void SyncStatementWidgets();
  void SyncUpgradeWidgets();

  PageFrame& frame_;
  StatementHost& host_;
  std::unique_ptr<StatementPages> statementPages_;
  std::unique_ptr<UpgradePage> upgradePage_;
  QWidget* billWindow_ = nullptr;
  QTimer batchConfirmTimer_;
  Sheet day_, month_;
  FocusTargets focus_;   // the two dates a refused query sends the focus to
  QPushButton *confirm_ = nullptr, *batchConfirm_ = nullptr;
  UpgradeWidgets upgrade_;
  // The context of the pages' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
