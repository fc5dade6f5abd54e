// The server list window ("服务器设置") with a page each for trade servers, quote servers and
// proxies, and its add/modify window. The list window works on the login window's list and
// rebuilds it on OK; the login window writes the file.
#pragma once

#include <QDialog>

#include "orderclient/shell/server_list.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace corvord {

class TServerSetup_Form : public QDialog {
 public:
  explicit TServerSetup_Form(QWidget* parent = nullptr);
  void SetServerList(ServerList& list);
  // The view of the active page.
  QTreeWidget* CurrentView() const;

  void btnAddClick();
  void btnModifyClick();
  void btnDelClick();
  void btnEnterClick();

  QTabWidget* ServerCtrl;
  QTreeWidget *lvTrade, *lvMarket, *lvProxy;
  QPushButton *btnAdd, *btnDel, *btnModify, *btnEnter, *btnCanel;

 private:
  ServerList* list_ = nullptr;
};

// Add mode appends a row to the view, modify mode rewrites its selected row.
class TServerAdd_Form : public QDialog {
 public:
  TServerAdd_Form(QTreeWidget& view, bool modify, QWidget* parent = nullptr);
  bool IsProxyPage() const { return proxy_; }
  void ckValidateClick();
  // Checks the boxes, then writes the row and closes; false when it stays open.
  bool brnEnterClick();

  QLineEdit *edName, *edIp, *edPort, *edUser, *edPsw;
  QCheckBox* ckValidate;
  QLabel *lbUser, *lbPsw;
  QPushButton *btnEnter, *btnCancel;
  // "测试(&T)": hidden and inactive.
  QPushButton* btnTest;

 private:
  void FillFromRow();
  QTreeWidget& view_;
  bool modify_;
  bool proxy_;
};

}  // namespace corvord
