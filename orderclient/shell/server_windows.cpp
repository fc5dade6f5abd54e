/*
 * Edits the server list in two dialogs, with the rows of three tree views as the working copy.
 * SetServerList spreads the caller's list over the views; adding, modifying and deleting touch
 * rows only, and 确定 rebuilds the list from them, so cancelling leaves it as it was.
 * TServerAdd_Form checks one entry and writes it straight into the view it was given. A proxy's
 * extra values travel in hidden columns, the password in its protected form. The caller's list is
 * held by pointer and has to outlive the setup dialog.
 */
#include "orderclient/shell/server_windows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Columns of the views: name, address, port; the proxy page's hidden ones follow.
enum { kColName, kColAddress, kColPort, kColValidate, kColUser, kColPassword, kColDomain, kColType, kColCount };

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }
std::string Trimmed(const QLineEdit* e) { return TrimText(S(e->text())); }

// The column count tells the pages apart later: 3 for trade and quote servers, 8 for proxies.
// TServerAdd_Form takes 4 or more as the proxy page.
QTreeWidget* MakeView(bool proxy) {
  auto* v = new QTreeWidget;
  QStringList heads = {"服务器名称", "主机地址", "主机端口"};
  if (proxy) heads << "需要验证" << "用户名" << "密码" << "域(可选)" << "代理类型";
  v->setHeaderLabels(heads);
  v->setRootIsDecorated(false);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setColumnWidth(kColName, 150);
  v->setColumnWidth(kColAddress, 150);
  v->setColumnWidth(kColPort, 70);
  // These columns are hidden, not left out, because 确定 reads their values back. With three
  // headings the loop does not run.
  for (int c = kColValidate; c < heads.size(); ++c) v->setColumnHidden(c, true);
  return v;
}

QTreeWidgetItem* AddRow(QTreeWidget* view, const ServerRecord& r) {
  auto* item = new QTreeWidgetItem(view);
  // The check mark chooses rows for btnDelClick, while the selection chooses the row to modify.
  item->setCheckState(kColName, Qt::Unchecked);
  item->setText(kColName, Q(r.name));
  item->setText(kColAddress, Q(r.address));
  item->setText(kColPort, QString::number(r.port));
  if (r.kind == kServerProxy) {
    // btnEnterClick and FillFromRow compare with this same text, so a new wording must go into all
    // of them together.
    item->setText(kColValidate, r.validate ? "是" : "否");
    item->setText(kColUser, Q(r.user));
    item->setText(kColPassword, Q(r.password));
    item->setText(kColDomain, Q(r.domain));
    item->setText(kColType, Q(ProxyTypeText(r.proxyType)));
  }
  return item;
}

// Limits a text to what its record field can hold, counted in GBK bytes. Twenty Chinese characters
// pass the name field's limit of 20 characters but take 40 bytes, so ten of them remain.
std::string Cut(const QString& text, std::size_t bytes) {
  return plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(S(text)), bytes));
}

}  // namespace

TServerSetup_Form::TServerSetup_Form(QWidget* parent) : QDialog(parent) {
  setWindowTitle("服务器设置");
  resize(467, 297);
  ServerCtrl = new QTabWidget;
  lvTrade = MakeView(false);
  lvMarket = MakeView(false);
  lvProxy = MakeView(true);
  ServerCtrl->addTab(lvTrade, "交易服务器");
  ServerCtrl->addTab(lvMarket, "行情服务器");
  ServerCtrl->addTab(lvProxy, "代理服务器");
  btnAdd = new QPushButton("增加(&A)");
  btnDel = new QPushButton("删除(&D)");
  btnModify = new QPushButton("修改(&M)");
  btnEnter = new QPushButton("确定");
  btnEnter->setDefault(true);
  btnCanel = new QPushButton("取消");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAdd, btnDel, btnModify}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnEnter);
  buttons->addWidget(btnCanel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ServerCtrl);
  layout->addLayout(buttons);
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
  connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(); });
  connect(btnCanel, &QPushButton::clicked, this, &QDialog::reject);
  for (QTreeWidget* v : {lvTrade, lvMarket, lvProxy})
    connect(v, &QTreeWidget::itemDoubleClicked, this, [this] { btnModifyClick(); });
  ServerCtrl->setCurrentIndex(0);
}

// Keeps the address of the list, not a copy. The views are cleared first, so a second call does
// not double the rows.
void TServerSetup_Form::SetServerList(ServerList& list) {
  list_ = &list;
  for (QTreeWidget* v : {lvTrade, lvMarket, lvProxy}) v->clear();
  for (const ServerRecord& r : list) {
    if (r.kind == kServerTrade) AddRow(lvTrade, r);
    else if (r.kind == kServerQuote) AddRow(lvMarket, r);
    else if (r.kind == kServerProxy) AddRow(lvProxy, r);
  }
}

QTreeWidget* TServerSetup_Form::CurrentView() const {
  // The cast holds because each tab page added in the constructor is a QTreeWidget; a page of
  // another type would break it.
  return static_cast<QTreeWidget*>(ServerCtrl->currentWidget());
}

// The form's result is not looked at: when the entry passes, the form has already added the row
// itself.
void TServerSetup_Form::btnAddClick() {
  TServerAdd_Form form(*CurrentView(), false, this);
  ShowModalForm(form, "增加主机");
}

void TServerSetup_Form::btnModifyClick() {
  // A current item need not be selected, so both are asked; otherwise a row that is not marked
  // could be opened for editing.
  if (!CurrentView()->currentItem() || !CurrentView()->currentItem()->isSelected()) return;
  TServerAdd_Form form(*CurrentView(), true, this);
  ShowModalForm(form, "修改主机");
}

void TServerSetup_Form::btnDelClick() {
  QTreeWidget* view = CurrentView();
  // Runs from the end because taking a row moves the later ones up: going forward with rows 1 and
  // 2 checked, removing 1 would put 2 in its place and skip it. takeTopLevelItem gives up
  // ownership, so the item is deleted here.
  for (int i = view->topLevelItemCount() - 1; i >= 0; --i)
    if (view->topLevelItem(i)->checkState(kColName) == Qt::Checked) delete view->takeTopLevelItem(i);
}

void TServerSetup_Form::btnEnterClick() {
  if (list_) {
    list_->clear();
    // The pages' order becomes the list's order: trade, quote, proxy, however the records were
    // mixed before. SaveServerList then numbers the passwords by these new positions.
    const std::pair<QTreeWidget*, std::uint8_t> pages[] = {
        {lvTrade, kServerTrade}, {lvMarket, kServerQuote}, {lvProxy, kServerProxy}};
    for (auto [view, kind] : pages)
      for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        ServerRecord r;
        r.kind = kind;
        r.name = Cut(item->text(kColName), 20);
        r.address = Cut(item->text(kColAddress), 15);
        r.port = item->text(kColPort).toInt();
        if (kind == kServerProxy) {
          r.validate = item->text(kColValidate) == "是";
          r.user = Cut(item->text(kColUser), 16);
          r.password = S(item->text(kColPassword));   // the protected form, kept whole beside the record
          r.domain = Cut(item->text(kColDomain), 20);
          // A text other than the three known type names gives 0.
          r.proxyType = ProxyTypeOf(S(item->text(kColType)));
        }
        list_->push_back(std::move(r));
      }
  }
  done(QDialog::Accepted);
}

// One form serves all three pages. Every field is built in any case, and the proxy ones are hidden
// when the view has only the three server columns.
TServerAdd_Form::TServerAdd_Form(QTreeWidget& view, bool modify, QWidget* parent)
    : QDialog(parent), view_(view), modify_(modify), proxy_(view.columnCount() >= 4) {
  setWindowTitle(modify ? "修改主机" : "增加主机");
  edName = new QLineEdit;
  edName->setMaxLength(20);
  edIp = new QLineEdit;
  edIp->setMaxLength(15);
  // This limits the characters, not the form of the address: "1.2" can be typed and is left to
  // IsValidIPv4 on 确定. Likewise the port's five digits allow 99999, which the range check then
  // refuses.
  edIp->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edIp));
  edPort = new QLineEdit;
  edPort->setMaxLength(5);
  edPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edPort));
  ckValidate = new QCheckBox("登录验证");
  edUser = new QLineEdit;
  edUser->setMaxLength(16);
  edPsw = new QLineEdit;
  edPsw->setMaxLength(16);
  edPsw->setEchoMode(QLineEdit::Password);
  lbUser = new QLabel("用户:");
  lbPsw = new QLabel("密码:");
  btnEnter = new QPushButton("确定");
  btnEnter->setDefault(true);
  btnCancel = new QPushButton("取消");
  // Kept hidden and inactive: there is no connection test to run from here, and a hidden
  // button's Alt+T does nothing.
  btnTest = new QPushButton("测试(&T)");
  btnTest->setObjectName("btnTest");
  btnTest->setEnabled(false);
  btnTest->hide();
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("名称:"), 0, 0);
  grid->addWidget(edName, 0, 1);
  grid->addWidget(new QLabel("地址:"), 1, 0);
  grid->addWidget(edIp, 1, 1);
  grid->addWidget(new QLabel("端口:"), 2, 0);
  grid->addWidget(edPort, 2, 1);
  grid->addWidget(ckValidate, 3, 1);
  grid->addWidget(lbUser, 4, 0);
  grid->addWidget(edUser, 4, 1);
  grid->addWidget(lbPsw, 5, 0);
  grid->addWidget(edPsw, 5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnTest);
  buttons->addStretch();
  buttons->addWidget(btnEnter);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 6, 0, 1, 2);
  connect(btnEnter, &QPushButton::clicked, this, [this] { brnEnterClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ckValidate, &QCheckBox::clicked, this, [this] { ckValidateClick(); });
  for (QLineEdit* e : {edName, edIp, edPort, edUser})
    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  if (!proxy_) {
    for (QWidget* w : {static_cast<QWidget*>(ckValidate), static_cast<QWidget*>(edUser),
                       static_cast<QWidget*>(edPsw), static_cast<QWidget*>(lbUser), static_cast<QWidget*>(lbPsw)})
      w->hide();
    resize(321, 201 - 60);
  } else {
    resize(321, 201);
  }
  // Filling comes before the ckValidateClick call, because setChecked does not emit clicked. The
  // direct call then brings the user and password fields in line with the loaded check mark.
  if (modify_) FillFromRow();
  if (proxy_) ckValidateClick();
}

void TServerAdd_Form::FillFromRow() {
  const QTreeWidgetItem* item = view_.currentItem();
  if (!item) return;
  edName->setText(item->text(kColName));
  edIp->setText(item->text(kColAddress));
  edPort->setText(item->text(kColPort));
  if (proxy_) {
    ckValidate->setChecked(item->text(kColValidate) == "是");
    edUser->setText(item->text(kColUser));
    const std::string stored = S(item->text(kColPassword));
    // CryptSavedPassword is used in both directions: here it turns the stored form into the clear
    // one for the field, and in brnEnterClick the clear one into the stored form. An empty
    // password skips the call and stays empty.
    edPsw->setText(stored.empty() ? QString() : Q(CryptSavedPassword(stored)));
  }
}

// Disabling a field leaves its text in place, and brnEnterClick stores user and password even when
// the box is off.
void TServerAdd_Form::ckValidateClick() {
  const bool on = ckValidate->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edUser), static_cast<QWidget*>(edPsw), static_cast<QWidget*>(lbUser),
                     static_cast<QWidget*>(lbPsw)})
    w->setEnabled(on);
}

// Returns true only when the row has been written and the form closed as accepted; each false
// leaves the form open and the view unchanged.
bool TServerAdd_Form::brnEnterClick() {
  const std::string name = Trimmed(edName);
  const std::string address = Trimmed(edIp);
  bool portIsNumber = false;
  const int port = edPort->text().trimmed().toInt(&portIsNumber);
  // Failed checks are collected, so several wrong fields are handled in one go. The closing call
  // with true tells whether there were any.
  if (name.empty()) CollectCheckMessage("主机名称不能为空", edName, false);
  if (!IsValidIPv4(address)) CollectCheckMessage("主机地址格式错误", edIp, false);
  if (!portIsNumber || port <= 0 || port > 65535) CollectCheckMessage("端口错误，应该在1到65535之间", edPort, false);
  if (proxy_ && ckValidate->isChecked() && Trimmed(edUser).empty())
    CollectCheckMessage("代理服务器的用户名称不能为空", edUser, false);
  if (CollectCheckMessage("", nullptr, true)) return false;

  QTreeWidgetItem* item = nullptr;
  if (!modify_) {
    // Names are compared within this view, so a trade server and a quote server can share one. The
    // new row is made only after this loop, and a refused name leaves no empty row behind.
    for (int i = 0; i < view_.topLevelItemCount(); ++i)
      if (S(view_.topLevelItem(i)->text(kColName)) == name) {
        MsgBox("主机名称己存在！", 0, kMsgWarning);
        edName->setFocus();
        return false;
      }
    item = new QTreeWidgetItem(&view_);
    item->setCheckState(kColName, Qt::Unchecked);
  } else {
    item = view_.currentItem();
    if (!item) return false;
    // Starts behind the name column, whose text is replaced below in any case, and empties the
    // rest so that no old value lingers.
    for (int c = 1; c < kColCount; ++c) item->setText(c, QString());
  }
  item->setText(kColName, Q(name));
  item->setText(kColAddress, Q(address));
  item->setText(kColPort, Q(TrimText(S(edPort->text()))));
  if (proxy_) {
    item->setText(kColValidate, ckValidate->isChecked() ? "是" : "否");
    item->setText(kColUser, Q(Trimmed(edUser)));
    // Unlike the user name, the password is not trimmed: blanks at its ends belong to it.
    const std::string password = S(edPsw->text());
    item->setText(kColPassword, password.empty() ? QString() : Q(CryptSavedPassword(password)));
    // The form has no field for domain and type, so a confirmed proxy row gets an empty domain and
    // "Socket5", which ProxyTypeOf turns into 1.
    item->setText(kColDomain, QString());
    item->setText(kColType, "Socket5");
  }
  done(QDialog::Accepted);
  return true;
}

}  // namespace corvord
