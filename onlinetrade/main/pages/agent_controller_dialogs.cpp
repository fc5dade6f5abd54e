// The agent settings page's group and member dialogs, and the order detail window "委托明细"
// over the detail answer, with its refresh, paging, cancels and re-pricing.
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "onlinetrade/entrust/order_detail.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/pages/agent_controller.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Runs the modal windows of the agent pages: two small settings dialogs and the order detail
// window. The settings dialogs fill their fields from the object passed in and write back on
// confirmation alone. In the detail window `OrderDetailWindow` holds the rows and the widgets are
// a view of it: the list's selection is copied into it before an action, and `refill` draws the
// list again from its rows. Detail answers reach the open window through the agent ticket's
// `OnDetailRows`, which is set only while the window is up. The models' texts are GBK, hence the
// conversions at the widgets.
QString Q(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
// Also drops spaces at both ends, so " 12 " typed by the user is checked and stored as "12"; `Q`
// does not trim.
std::string Gbk(const QString& text) { return plat::Utf8ToGbk(text.trimmed().toStdString()); }

// Keys of the detail list handed to the window's model.
class DetailKeys : public QObject {
 public:
  // Keeps references to the model and the list, so both must outlive the filter.
  DetailKeys(OrderDetailWindow& w, TCustomNewList& list, std::function<void()> refill)
      : w_(w), list_(list), refill_(std::move(refill)) {}
  // Delete ends here. Down and Page Down return false and go on to the list, which moves its own
  // focus after the model has seen the key.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    OrderDetailWindow::Key k = key == Qt::Key_Down       ? OrderDetailWindow::Key::Down
                               : key == Qt::Key_PageDown ? OrderDetailWindow::Key::PageDown
                               : key == Qt::Key_Delete   ? OrderDetailWindow::Key::Delete
                                                         : OrderDetailWindow::Key::Other;
    if (k == OrderDetailWindow::Key::Other) return false;
    // The model acts on `Selected`, so it must hold the current rows before the key is handed
    // over.
    Select();
    // Taken before the list reacts to the key: with 5 rows and row 4 focused this is true, with
    // row 3 it is false even though Down is about to reach the last row. An empty list gives
    // false.
    const bool last = list_.RowCount() > 0 && list_.FocusedRow() == list_.RowCount() - 1;
    w_.dxTreeListQueryEntrustKeyDown(k, last);
    refill_();
    return k == OrderDetailWindow::Key::Delete;
  }
  // Replaces the earlier selection; without the clear, rows chosen for a previous action would be
  // acted on again.
  void Select() {
    w_.Selected.clear();
    for (int r : list_.SelectedRows()) w_.Selected.push_back(r);
  }

 private:
  OrderDetailWindow& w_;
  TCustomNewList& list_;
  std::function<void()> refill_;
};


// The detail window's list, with the layout the user gave it.
TNewList* DetailList(QDialog& form, const std::string& layoutStore) {
  static const char* const kColumns[] = {"委托类型", "资产帐号", "委托号", "合约", "买卖", "开平",
                                         "价格",     "委托手数", "撤单手数", "成交手数", "状态"};
  // The form is the Qt parent, so the list is deleted with the dialog and must not be used after
  // it.
  auto* list = new TNewList(&form);
  list->setObjectName("dxTreeListQueryEntrust");
  list->Loaded(std::string(OrderDetailWindow::kName));
  // Names and numbers count from 1: the first heading gets "dxTreeListQueryEntrustColumn1" and 1,
  // the eleventh "dxTreeListQueryEntrustColumn11" and 11.
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
    list->AddColumn("dxTreeListQueryEntrustColumn" + std::to_string(c + 1), kColumns[c], c + 1);
  list->SetMultiSelect(true);
  // The window keeps the layout the user gave its list, as the main window's lists do.
  LoadTreeListLayout(*list, "dxTreeListQueryEntrust", layoutStore);
  return list;
}

}  // namespace

// `dialog` carries the values in and out. After a cancel it is unchanged and the result is false.
bool AgentController::ShowGroupDialog(GroupDialog& dialog) {
  QDialog form(frame_.Window());
  form.setObjectName("frmCombineGroup");
  form.setWindowTitle(QString::fromUtf8("增加代理交易小组"));
  auto* grid = new QGridLayout(&form);
  auto* id = new QLineEdit(Q(dialog.Id));
  id->setObjectName("EdtGroupId");
  id->setEnabled(dialog.IdEnabled);
  auto* name = new QLineEdit(Q(dialog.Name));
  name->setObjectName("EdtGroupName");
  auto* type = new QComboBox;
  type->setObjectName("CboType");
  // `TypeIndex` is the position in this list, 0 or 1, so the order of the two entries carries
  // meaning.
  type->addItems({QString::fromUtf8("1 按基数下单"), QString::fromUtf8("2 按总数下单")});
  type->setCurrentIndex(dialog.TypeIndex);
  grid->addWidget(new QLabel(QString::fromUtf8("小组编号：")), 0, 0);
  grid->addWidget(id, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("小组简称：")), 1, 0);
  grid->addWidget(name, 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("下单方式：")), 2, 0);
  grid->addWidget(type, 2, 1);
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnOk");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 3, 0);
  grid->addWidget(cancel, 3, 1);
  QObject::connect(ok, &QPushButton::clicked, &form, [&] {
    // An id typed by the user is checked before the dialog closes.
    if (dialog.IdEnabled) {
      // Any complaint keeps the form open and puts the cursor back into the id, so the user can
      // correct it without losing the other fields.
      std::string complaint = GroupIdComplaint(Gbk(id->text()), frame_.Model().groupRows.Lines);
      if (!complaint.empty()) {
        frame_.CenteredMessageBox(complaint, BoxType::Information, kButtonsOk);
        id->setFocus();
        return;
      }
    }
    form.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  if (plat::ShowModalForm(form) != plat::mrOk) return false;
  dialog.Id = Gbk(id->text());
  dialog.Name = Gbk(name->text());
  dialog.TypeIndex = type->currentIndex();
  return true;
}

// The chosen client goes back as an index into `dialog.Clients`, so that list must keep its order
// while the dialog is open. The number goes back as trimmed text and is not checked here.
bool AgentController::ShowMemberDialog(MemberDialog& dialog) {
  QDialog form(frame_.Window());
  form.setObjectName("frmCombineClients");
  form.setWindowTitle(QString::fromUtf8("代理小组客户"));
  auto* grid = new QGridLayout(&form);
  auto* client = new QComboBox;
  client->setObjectName("CboClient");
  for (const std::string& c : dialog.Clients) client->addItem(Q(c));
  client->setCurrentIndex(dialog.ClientIndex);
  client->setEnabled(dialog.ClientEnabled);
  auto* number = new QLineEdit(QString::fromStdString(dialog.Number));
  number->setObjectName("EdtDoubles");
  grid->addWidget(new QLabel(QString::fromUtf8("客户编码：")), 0, 0);
  grid->addWidget(client, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("基数倍数：")), 1, 0);
  grid->addWidget(number, 1, 1);
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnOk");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 2, 0);
  grid->addWidget(cancel, 2, 1);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  if (plat::ShowModalForm(form) != plat::mrOk) return false;
  dialog.ClientIndex = client->currentIndex();
  dialog.Number = number->text().trimmed().toStdString();
  return true;
}

void AgentController::ShowEntrustDetail(const StringList& rows) {
  SessionModel& m = frame_.Model();
  OrderDetailWindow w(frame_.Context(), host_.OrderListDialogs(), rows, m.ActiveEntrustPage == TradeView::AgentTicket);
  // The same time the agent ticket uses, so key-driven queries from either list count against one
  // another.
  w.LastKeyQuery = host_.OrderListLastKeyQuery();
  w.AskDetailAgain = [this] {
    if (agentTicket_) agentTicket_->mnuCombineEntrustDetailClick();
  };

  QDialog form(frame_.Window());
  form.setObjectName(QString::fromUtf8(OrderDetailWindow::kName.data(), static_cast<int>(OrderDetailWindow::kName.size())));
  form.setWindowTitle(QString::fromUtf8("委托明细"));
  auto* box = new QVBoxLayout(&form);
  TNewList* list = DetailList(form, host_.LayoutStore());
  box->addWidget(list, 1);
  const bool oldBackEnd = frame_.Operator().ServerVersion == "2006";
  // Works on copies: the rows in `w` keep their raw status, which each refill translates anew.
  // Writing the text back would make the next refill translate a text instead of a status.
  auto refill = [&] {
    StringList shown;
    for (const std::string& row : w.Rows) {
      std::string text = row;
      const std::string status = DetailStatusText(GetField(row, detail_row::Status), oldBackEnd);
      SetFieldInPlace(text, status, detail_row::Status);
      shown.push_back(std::move(text));
    }
    // Clearing the lines loses the focus, so it is put back by row number. If row 4 was focused
    // and only 3 rows remain, the focus is not restored.
    const int focused = list->FocusedRow();
    list->ClearLines();
    list->AddLines(shown);
    if (focused >= 0 && focused < list->RowCount()) list->SetFocusedRow(focused);
  };
  refill();
  auto* note = new QLabel(QString::fromUtf8("注：点击[刷新]前请先选择一条记录"));
  note->setObjectName("lbl1");
  box->addWidget(note);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), &form);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* withdraw = button("btnWitdrw", "撤单");
  QPushButton* refresh = button("btnRefresh", "刷新");
  QPushButton* modi = button("btnModiPrice", "改价");
  QPushButton* quit = button("btnCancel", "退出");
  withdraw->setEnabled(w.WithdrawEnabled);
  modi->setEnabled(w.ModiPriceEnabled);
  box->addLayout(buttons);

  // Lives on the stack and is declared after the form, so it is destroyed before the list it
  // filters.
  DetailKeys keys(w, *list, refill);
  list->installEventFilter(&keys);
  QObject::connect(withdraw, &QPushButton::clicked, &form, [&] {
    keys.Select();
    w.btnWitdrwClick();
    refill();
  });
  // Unlike the cancel, this draws nothing itself; the list changes when a detail answer arrives.
  QObject::connect(refresh, &QPushButton::clicked, &form, [&] {
    keys.Select();
    w.btnRefreshClick();
  });
  QObject::connect(modi, &QPushButton::clicked, &form, [&] {
    keys.Select();
    w.btnModiPriceClick();
  });
  QObject::connect(quit, &QPushButton::clicked, &form, &QDialog::reject);
  // Detail answers that arrive while the window is open fill it.
  agentTicket_->OnDetailRows = [&](const StringList& more, bool) {
    w.AddRows(more);
    refill();
    return true;
  };
  plat::ShowModalForm(form);
  // The handler refers to locals of this function by reference, so it must be gone before they
  // are.
  agentTicket_->OnDetailRows = nullptr;
  // The list still exists here because the form does. The name must match the one used for
  // loading, or the user's layout would not be found again.
  SaveTreeListLayout(*list, "dxTreeListQueryEntrust", host_.LayoutStore());
}

}  // namespace deltrex
