/*
 * Edits the trade sites, price sites and proxy settings held in an ini file, with a smaller dialog
 * for the fields of one site. FormCreate loads the file into the two row vectors and the widgets;
 * adding, modifying and deleting then change only those copies. ztbtnOkClick writes everything
 * back, while cancel closes without writing. Each combo box mirrors its vector, so row k and item
 * k must be added, changed and removed together. The file counts the selected site from 1, the
 * combo boxes from 0.
 */
#include "onlinetrade/main/site_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

#include "onlinetrade/main/focus_keys.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/centered_box.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace deltrex {
namespace {

// Places an 80 pixel label and a 120 pixel field side by side, so one pair takes 200 pixels from
// x. A maxLength of 0 keeps Qt's default limit.
QLineEdit* Edit(QWidget* parent, const char* name, const char* label, int x, int y, int maxLength = 0) {
  auto* l = new QLabel(QString::fromUtf8(label), parent);
  l->setGeometry(x, y, 80, 22);
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x + 80, y, 120, 22);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, 72, 24);
  return b;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfrmAddress::TfrmAddress(bool priceSite, QWidget* parent) : QDialog(parent) {
  setWindowTitle("站点地址维护");
  setFixedSize(300, 190);
  auto* group = new QGroupBox("站点地址", this);
  group->setGeometry(8, 4, 284, 140);
  EdtName = Edit(group, "EdtName", "站点名称：", 10, 20, 12);
  EdtAddress = Edit(group, "EdtAddress", "站点地址：", 10, 48, 15);
  // The address is shown masked, though text() still returns what was typed.
  EdtAddress->setEchoMode(QLineEdit::Password);
  EdtServerPort = Edit(group, "EdtServerPort", "服务端口：", 10, 76, 5);
  EdtUdpPort = Edit(group, "EdtUdpPort", "回报端口：", 10, 104, 5);
  // Price sites have no editable second port; Row() later relies on this enabled state.
  EdtUdpPort->setEnabled(!priceSite);
  BtnOk = Button(this, "BtnOk", "确认", 60, 154);
  BtnCancel = Button(this, "BtnCancel", "取消", 160, 154);
  MoveFocusOnKeys(this, {EdtName, EdtAddress, EdtServerPort, EdtUdpPort});
  // done() ends the modal run with the code that AddSite and ModifySite compare with mrOk.
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(plat::mrOk); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
}

SiteRow TfrmAddress::Row() const {
  // A disabled port field yields an empty string, so a price site gets no udpPort even if SetRow
  // put a text there.
  return SiteRow{EdtName->text().toStdString(), EdtAddress->text().toStdString(), EdtServerPort->text().toStdString(),
                 EdtUdpPort->isEnabled() ? EdtUdpPort->text().toStdString() : std::string()};
}

void TfrmAddress::SetRow(const SiteRow& r) {
  EdtName->setText(Q(r.name));
  EdtAddress->setText(Q(r.address));
  EdtServerPort->setText(Q(r.serverPort));
  EdtUdpPort->setText(Q(r.udpPort));
}

// Creates the widgets, connects them, and loads the file last, since FormCreate uses nearly all of
// them.
TfrmConfigueNew::TfrmConfigueNew(std::string settingsFile, QWidget* parent)
    : QDialog(parent), file_(std::move(settingsFile)) {
  setWindowTitle("通讯设置");
  setFixedSize(459, 282);
  // The trade and the price group: a site list and its three buttons each.
  auto siteGroup = [this](const char* title, int top, QComboBox*& list, QPushButton*& add, QPushButton*& modify,
                          QPushButton*& remove, const char* addName, const char* modifyName, const char* removeName) {
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    group->setGeometry(8, top, 443, 56);
    (new QLabel("服务器选择：", group))->setGeometry(8, 22, 80, 22);
    // The list and button parameters are references to the member pointers, so these assignments
    // set the members that later code uses.
    list = new QComboBox(group);
    list->setGeometry(88, 22, 110, 22);
    add = Button(group, addName, "增加站点", 204, 21);
    modify = Button(group, modifyName, "修改站点", 282, 21);
    remove = Button(group, removeName, "删除站点", 360, 21);
  };
  siteGroup("交易服务器选择", 4, CboServerIp, BtnAdd, BtnModi, btnDele, "BtnAdd", "BtnModi", "btnDele");
  siteGroup("行情服务器设置", 62, CboPriceServerIp, btnPriceAdd, btnPriceModi, btnPriceDele, "btnPriceAdd",
            "btnPriceModi", "btnPriceDele");
  auto* proxy = new QGroupBox("代理服务器设置", this);
  proxy->setGeometry(8, 120, 443, 100);
  (new QLabel("代理服务器", proxy))->setGeometry(8, 18, 70, 22);
  CheckBoxUseProxy = new QCheckBox("使用", proxy);
  CheckBoxUseProxy->setGeometry(80, 18, 60, 22);
  CboSocksType = new QComboBox(proxy);
  CboSocksType->setGeometry(150, 18, 90, 22);
  CheckBoxUserCheck = new QCheckBox("使用用户验证", proxy);
  CheckBoxUserCheck->setGeometry(260, 18, 120, 22);
  EditSocksServer = Edit(proxy, "EditSocksServer", "服务器地址：", 8, 44);
  EditSocksPort = Edit(proxy, "EditSocksPort", "端口：", 220, 44);
  EditSocksUserName = Edit(proxy, "EditSocksUserName", "用户名：", 8, 70);
  EditSocksPassword = Edit(proxy, "EditSocksPassword", "密码：", 220, 70);
  EditSocksPassword->setEchoMode(QLineEdit::Password);
  ChbExchangePrice = new QCheckBox("交易和行情站点选择联动", this);
  ChbExchangePrice->setGeometry(8, 224, 200, 22);
  chkChooseBestTradeServer = new QCheckBox("登录时自动选择最快的交易站点", this);
  chkChooseBestTradeServer->setGeometry(210, 224, 240, 22);
  BtnOk = Button(this, "BtnOk", "确认", 290, 252);
  btnCancel = Button(this, "btnCancel", "取消", 370, 252);

  MoveFocusOnKeys(this, {EditSocksServer, EditSocksPort, EditSocksUserName, EditSocksPassword});
  connect(BtnAdd, &QPushButton::clicked, this, &TfrmConfigueNew::BtnAddClick);
  connect(BtnModi, &QPushButton::clicked, this, &TfrmConfigueNew::BtnModiClick);
  connect(btnDele, &QPushButton::clicked, this, &TfrmConfigueNew::btnDeleClick);
  connect(btnPriceAdd, &QPushButton::clicked, this, &TfrmConfigueNew::btnPriceAddClick);
  connect(btnPriceModi, &QPushButton::clicked, this, &TfrmConfigueNew::btnPriceModiClick);
  connect(btnPriceDele, &QPushButton::clicked, this, &TfrmConfigueNew::btnPriceDeleClick);
  // activated fires only for a choice by the user. The setCurrentIndex with which one handler
  // moves the other list therefore does not call back.
  connect(CboServerIp, &QComboBox::activated, this, &TfrmConfigueNew::CboServerIpChange);
  connect(CboPriceServerIp, &QComboBox::activated, this, &TfrmConfigueNew::CboPriceServerIpChange);
  connect(CheckBoxUseProxy, &QCheckBox::clicked, this, &TfrmConfigueNew::CheckBoxUseProxyClick);
  connect(CheckBoxUserCheck, &QCheckBox::clicked, this, &TfrmConfigueNew::CheckBoxUserCheckClick);
  connect(chkChooseBestTradeServer, &QCheckBox::clicked, this, [this](bool on) {
    // Told on each click, ahead of OK; the callback is optional.
    if (OnChooseBestChanged) OnChooseBestChanged(on);
  });
  connect(BtnOk, &QPushButton::clicked, this, &TfrmConfigueNew::ztbtnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
  // Loading sets ticks and indexes from code, which emits neither clicked nor activated, so none
  // of the handlers connected above run.
  FormCreate();
}

void TfrmConfigueNew::FormCreate() {
  // An exception while reading ends the loading with a warning; the dialog still opens with what
  // was set up to then.
  try {
    TradeSites = ReadSites(file_, "Address");
    for (const SiteRow& r : TradeSites) CboServerIp->addItem(Q(r.name));
    const int index = plat::IniGetInt(file_, "Address", "Index", 1);
    // The stored index counts from 1: 1 selects item 0, and 0 gives -1, which means no selection.
    CboServerIp->setCurrentIndex(index - 1);
    PriceSites = ReadSites(file_, "PriceAddress");
    for (const SiteRow& r : PriceSites) CboPriceServerIp->addItem(Q(r.name));
    ChbExchangePrice->setChecked(IniBool(file_, "Address", "ExchangeAndPrice", false));
    chkChooseBestTradeServer->setChecked(IniBool(file_, "Address", "ChooseBestTradeServer", false));
    // With linked lists the price list takes the trade index and its own stored one is not read.
    const int price = ChbExchangePrice->isChecked() ? index : plat::IniGetInt(file_, "PriceAddress", "Index", 1);
    // An index past the end selects nothing: with two price sites, 2 gives item 1 and 3 gives -1.
    CboPriceServerIp->setCurrentIndex(price > static_cast<int>(PriceSites.size()) ? -1 : price - 1);
    CboSocksType->addItems({"Socks 5", "Socks 4"});
    CboSocksType->setCurrentIndex(0);
    const ProxySettings p = ReadProxySettings(file_);
    EditSocksServer->setText(Q(p.host));
    EditSocksPort->setText(Q(p.port));
    EditSocksUserName->setText(Q(p.user));
    EditSocksPassword->setText(Q(p.password));
    CheckBoxUseProxy->setChecked(p.use);
    // The stored type is applied only for a proxy in use; otherwise the list stays on Socks 5.
    if (p.use) CboSocksType->setCurrentIndex(p.socks4 ? 1 : 0);
    // User check counts only together with the proxy, so a stored tick is not shown while the
    // proxy is off.
    CheckBoxUserCheck->setChecked(p.use && p.userCheck);
    // Must follow the setText calls, because it also empties the fields that end up disabled.
    EnableProxyFields(p.use, p.use && p.userCheck);
  } catch (const std::exception&) {
    CenteredMessageBox(0, "配置文件有错误，请重新设置或者重新下载！", BoxType::Warning, kButtonsOk);
  }
}

// Enables the proxy fields in two levels: the server fields need use, the login fields need use
// and user. Fields that get disabled are cleared as well, so switching the proxy off drops their
// texts and a following OK stores them empty.
void TfrmConfigueNew::EnableProxyFields(bool use, bool user) {
  CboSocksType->setEnabled(use);
  EditSocksServer->setEnabled(use);
  EditSocksPort->setEnabled(use);
  CheckBoxUserCheck->setEnabled(use);
  EditSocksUserName->setEnabled(use && user);
  EditSocksPassword->setEnabled(use && user);
  if (!use) {
    EditSocksServer->clear();
    EditSocksPort->clear();
  }
  // Login fields are emptied if either level is off; host and port above depend on use alone.
  if (!use || !user) {
    EditSocksUserName->clear();
    EditSocksPassword->clear();
  }
}

void TfrmConfigueNew::CheckBoxUseProxyClick() {
  // The user check keeps its tick while disabled, so switching the proxy on again reopens the
  // login fields, now empty.
  EnableProxyFields(CheckBoxUseProxy->isChecked(), CheckBoxUserCheck->isChecked());
}

void TfrmConfigueNew::CheckBoxUserCheckClick() {
  // Unlike EnableProxyFields this leaves the texts alone, so unticking and ticking again brings
  // the same login back.
  EditSocksUserName->setEnabled(CheckBoxUserCheck->isChecked());
  EditSocksPassword->setEnabled(CheckBoxUserCheck->isChecked());
}

void TfrmConfigueNew::CboServerIpChange() {
  const int k = CboServerIp->currentIndex();
  // Linked lists are matched by position, not by name. When the price list has no item k, its
  // selection stays: trade item 3 with two price sites moves nothing.
  if (ChbExchangePrice->isChecked() && k >= 0 && k < CboPriceServerIp->count()) CboPriceServerIp->setCurrentIndex(k);
}

void TfrmConfigueNew::CboPriceServerIpChange() {
  const int k = CboPriceServerIp->currentIndex();
  // The same link in the other direction, bounded by the length of the trade list.
  if (ChbExchangePrice->isChecked() && k >= 0 && k < CboServerIp->count()) CboServerIp->setCurrentIndex(k);
}

void TfrmConfigueNew::AddSite(bool price) {
  TfrmAddress dialog(price, this);
  // Cancelling leaves list and vector untouched.
  if (plat::ShowModalForm(dialog) != plat::mrOk) return;
  auto& rows = price ? PriceSites : TradeSites;
  QComboBox* box = price ? CboPriceServerIp : CboServerIp;
  // Vector and combo box both grow at the end, which keeps their positions equal, and the new site
  // becomes the selected one.
  rows.push_back(dialog.Row());
  box->addItem(Q(rows.back().name));
  box->setCurrentIndex(box->count() - 1);
}

void TfrmConfigueNew::ModifySite(bool price) {
  auto& rows = price ? PriceSites : TradeSites;
  QComboBox* box = price ? CboPriceServerIp : CboServerIp;
  const int k = box->currentIndex();
  // currentIndex is -1 when nothing is selected, so it is checked before it indexes the vector.
  const bool has = k >= 0 && k < static_cast<int>(rows.size());
  TfrmAddress dialog(price, this);
  if (has) dialog.SetRow(rows[k]);
  // With no site chosen there is no row to change: OK changes nothing.
  if (plat::ShowModalForm(dialog) != plat::mrOk || !has) return;
  // Row() replaces the whole entry; the item text follows because the name may have changed.
  rows[k] = dialog.Row();
  box->setItemText(k, Q(rows[k].name));
}

void TfrmConfigueNew::DeleteSite(bool price) {
  // The question comes before the selection check, so it also appears when no site is chosen; Yes
  // then deletes nothing.
  if (CenteredMessageBox(0, "是否真的要删除该站点？", BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  auto& rows = price ? PriceSites : TradeSites;
  QComboBox* box = price ? CboPriceServerIp : CboServerIp;
  const int k = box->currentIndex();
  if (k < 0 || k >= static_cast<int>(rows.size())) return;
  // Both removals use the same k, taken before either, so the remaining rows and items still
  // match.
  rows.erase(rows.begin() + k);
  box->removeItem(k);
  // Selects the site before the deleted one: removing item 2 selects 1, removing item 0 selects
  // the new first, and an emptied list gets -1.
  box->setCurrentIndex(box->count() == 0 ? -1 : k == 0 ? 0 : k - 1);
}

void TfrmConfigueNew::ztbtnOkClick() {
  try {
    WriteSites(file_, "Address", TradeSites);
    // Back to counting from 1; no selection (-1) is stored as 0, which FormCreate turns into -1
    // again.
    plat::IniWriteInt(file_, "Address", "Index", CboServerIp->currentIndex() + 1);
    WriteSites(file_, "PriceAddress", PriceSites);
    plat::IniWriteInt(file_, "PriceAddress", "Index", CboPriceServerIp->currentIndex() + 1);
    ProxySettings p;
    // EnableProxyFields sets the type list's enabled state from the use box, so it stands for that
    // box here.
    p.use = CboSocksType->isEnabled();
    // Compares with the item text added in FormCreate; the two must stay the same.
    p.socks4 = CboSocksType->currentText() == "Socks 4";
    p.host = EditSocksServer->text().toStdString();
    p.port = EditSocksPort->text().toStdString();
    // Can be stored as true with the proxy off, which is why FormCreate combines it with p.use.
    p.userCheck = CheckBoxUserCheck->isChecked();
    p.user = EditSocksUserName->text().toStdString();
    p.password = EditSocksPassword->text().toStdString();
    WriteProxySettings(file_, p);
    IniWriteBool(file_, "Address", "ExchangeAndPrice", ChbExchangePrice->isChecked());
    IniWriteBool(file_, "Address", "ChooseBestTradeServer", chkChooseBestTradeServer->isChecked());
  } catch (const std::exception&) {
    CenteredMessageBox(0, "配置文件有错误！", BoxType::Warning, kButtonsOk);
  }
  done(plat::mrOk);
}

}  // namespace deltrex
