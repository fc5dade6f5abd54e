/*
 * Makes the tickets and list windows that the main window hosts and links them to the order
 * engines. Parts() returns makers that run when a window is first wanted; what they make is
 * remembered by kind, so later calls can find a window or skip it while it does not exist.
 * Received records go through Lists to the windows, while user actions leave through menu items,
 * the ticket ports and the main window's Execute. Attach() must have given the kit its main window
 * before calls that need one have an effect. A list window owns its grids even while a pane or the
 * dock area displays them, so they are handed back before either side goes.
 */
#include "orderclient/shell/main_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QGuiApplication>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/list_head_setup.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/skin_popup.h"
#include "orderclient/shell/bank_pane.h"
#include "orderclient/shell/change_pass_form.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/main_status.h"
#include "orderclient/windows/bank_transfer_window.h"
#include "orderclient/windows/cancel_by_number.h"
#include "orderclient/windows/closes_window.h"
#include "orderclient/windows/combination_orders_window.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/funds_window.h"
#include "orderclient/windows/general_query_window.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/list_filters.h"
#include "orderclient/windows/list_query_dialog.h"
#include "orderclient/windows/local_orders_window.h"
#include "orderclient/windows/message_window.h"
#include "orderclient/windows/modify_price.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/spread_setup.h"
#include "orderclient/windows/working_orders_window.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/fixed_font.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// A NUL character becomes an empty string, not a string of length one holding a NUL. So '0' gives
// "0", a real code, while an unset field gives "".
std::string Char1(char c) { return c ? std::string(1, c) : std::string(); }

QColor ToColor(plat::COLORREF c) {
  c = plat::ColorToRGB(c);
  return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

// A dictionary column stores the code; the cell shows its text in the colour the text means.
class DictCellDelegate final : public QStyledItemDelegate {
 public:
  // The grid is the delegate's Qt parent, so the delegate is deleted with it and the plain grid_
  // pointer does not outlive its target.
  DictCellDelegate(plat::TreeList* grid, std::string dict)
      : QStyledItemDelegate(grid), grid_(grid), dict_(std::move(dict)) {}
  // The base initStyleOption calls this to fill the option's text, so the colour lookup that
  // follows sees the dictionary text and not the stored code.
  QString displayText(const QVariant& value, const QLocale&) const override {
    return Q(GetDictText(dict_, S(value.toString())));
  }

 protected:
  // The base call has to come first: it puts the translated text into the option, and
  // GetStatusColor chooses the colour by that text. A selected cell skips the status colour and
  // keeps the text colour the grid gives for a selection.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state & QStyle::State_Selected;
    plat::TreeListCellDraw d = grid_->DrawInfo(index.row(), index.column(), selected);
    if (!selected) {
      option->backgroundBrush = ToColor(d.background);
      d.text = GetStatusColor(S(option->text), d.text);
    }
    // Both roles are set because the style paints selected cells with HighlightedText and the
    // others with Text.
    option->palette.setColor(QPalette::Text, ToColor(d.text));
    option->palette.setColor(QPalette::HighlightedText, ToColor(d.text));
  }

 private:
  plat::TreeList* grid_;
  std::string dict_;
};

constexpr ShortCut kVkReturn = 0x0D, kVkDelete = 0x2E;
// A letter's virtual key code equals its upper-case ASCII code, so the argument must be upper
// case: Ctrl('M') is kScCtrl | 0x4D. A lower-case 'm' would be 0x6D, which is the minus key of the
// number pad.
constexpr ShortCut Ctrl(char c) { return static_cast<ShortCut>(kScCtrl | c); }

// The orders window's actions, which the general query window offers too.
template <class W>
std::vector<TListPane::MenuItem> OrderActionItems(W* w, int sysNoKey) {
  using Item = TListPane::MenuItem;
  // Builds the handler for one action. The grid that a menu handler receives is ignored, since the
  // action is carried out by the window as a whole.
  auto act = [w](OrderAction a) { return [w, a](plat::TreeList&) { w->Action(a); }; };
  // An item without a caption turns into a separator in SetMenu, and a key of 0 means the item has
  // no short-cut, because RunKey refuses key 0.
  std::vector<Item> own = {
      {},
      {"批量撤单", static_cast<ShortCut>(kScShift | kScCtrl | kVkDelete), act(OrderAction::BatchCancel)},
      {"批量改单", static_cast<ShortCut>(kScShift | Ctrl('M')), act(OrderAction::BatchModify)},
      {},
      {"撤单（选中）", static_cast<ShortCut>(kScCtrl | kVkDelete), act(OrderAction::Cancel)},
      {"撤单（全部）", 0, act(OrderAction::AllCancel)},
      {"改单", 0, act(OrderAction::ChangePrice)},
      {"按系统号撤单", static_cast<ShortCut>(sysNoKey), act(OrderAction::SysNo)},
      {},
      {"埋单提交（选中）", static_cast<ShortCut>(kScCtrl | kVkReturn), act(OrderAction::Commit)},
      {"埋单提交（全部）", 0, act(OrderAction::AllCommit)},
  };
  // Read once, while the menu is being built. The two lock items are therefore present or absent
  // for the whole life of the pane.
  if (w->LockActionsVisible) {
    own.push_back({});
    own.push_back({"锁定排队单", Ctrl('O'), act(OrderAction::Lock)});
    own.push_back({"解锁排队单", Ctrl('J'), act(OrderAction::Unlock)});
  }
  return own;
}

// The popup of a list window: the common items around the window's own.
std::vector<TListPane::MenuItem> ListMenu(ListKind kind, TFatherForm& form) {
  using Item = TListPane::MenuItem;
  // The handlers keep this bare pointer. They are stored in the pane's menu_, and the pane also
  // owns the form, so both last equally long.
  TFatherForm* f = &form;
  std::vector<Item> items = {
      {"设置列头显示", 0, [f](plat::TreeList& g) { f->ColumnHeadsClick(g); }},
      {"自适应列宽", 0, [f](plat::TreeList& g) { f->FitColumnsClick(g); }},
  };
  if (kind == ListKind::Orders) {
    // The casts in this function are unchecked: kind alone says which class the form has, so the
    // caller must pass the form that was made for that same kind.
    auto* w = static_cast<TDownList_Form*>(f);
    auto own = OrderActionItems(w, w->SysNoShortCut);
    items.insert(items.end(), own.begin(), own.end());
  } else if (kind == ListKind::GeneralQuery) {
    auto* w = static_cast<TfrmCurrentQuery*>(f);
    items.push_back({"刷新", Ctrl('R'), [w](plat::TreeList&) { w->btnRefClick(); }});
    // The order actions are offered on the orders tab only.
    auto own = OrderActionItems(w, Global().Config.CancelOfSysNo);
    // The test is put on the separators too, so the whole group disappears on the other tabs
    // without leaving empty lines. It is evaluated when the popup opens or a key arrives, so a
    // change of tab needs no new menu.
    for (Item& item : own) item.shown = [w] { return w->ActionsEnabled(); };
    items.insert(items.end(), own.begin(), own.end());
  } else if (kind == ListKind::LocalOrders) {
    auto* w = static_cast<TLocalFind_Form*>(f);
    items.insert(items.end(),
                 {{},
                  {"撤单（选中）", static_cast<ShortCut>(kScCtrl | kVkDelete), [w](plat::TreeList&) { w->aCancel(); }},
                  {"撤单（全部）", 0, [w](plat::TreeList&) { w->actAllCancle(); }},
                  {"埋单提交（选中）", static_cast<ShortCut>(kScCtrl | kVkReturn),
                   [w](plat::TreeList&) { w->actOrderCommitEnter(); }},
                  {"埋单提交（全部）", 0, [w](plat::TreeList&) { w->actAllOrderCommitEnter(); }},
                  {"全选", Ctrl('A'), [w](plat::TreeList&) { w->aSelectAll(); }}});
  } else if (kind == ListKind::Positions) {
    auto* w = static_cast<TAllHoldFind_Form*>(f);
    // Shown on the sum tab; they do nothing yet.
    auto onSum = [w] { return w->StopItemsVisible; };
    items.insert(items.end(), {{},
                               {"启用止损止盈", 0, [](plat::TreeList&) {}, onSum},
                               {"禁用止损止盈", 0, [](plat::TreeList&) {}, onSum}});
  }
  if (kind == ListKind::WorkingOrders) {
    auto* w = static_cast<TCancelFind_Form*>(f);
    auto act = [w](WorkingAction a) { return [w, a](plat::TreeList&) { w->Action(a); }; };
    // Kept as a variable because the command is listed twice: an item carries one key, and this
    // one must answer both Ctrl+Delete and Return.
    const Item cancel{"撤单（选中） ", static_cast<ShortCut>(kScCtrl | kVkDelete), act(WorkingAction::Cancel)};
    std::vector<Item> own = {
        {},
        {"批量撤单", static_cast<ShortCut>(kScShift | kScCtrl | kVkDelete), act(WorkingAction::BatchCancel)},
        {"批量改单", static_cast<ShortCut>(kScShift | Ctrl('M')), act(WorkingAction::BatchModify)},
    };
    if (w->BatchSeparatorVisible) own.push_back({});
    own.insert(own.end(), {cancel,
                           {"撤单（全部）", 0, act(WorkingAction::AllCancel)},
                           {"改单", Ctrl('R'), act(WorkingAction::ChangePrice)},
                           {"按系统号撤单", static_cast<ShortCut>(w->SysNoShortCut), act(WorkingAction::SysNoCancel)},
                           {cancel.caption, kVkReturn, cancel.run},
                           {},
                           {"埋单提交（选中）", static_cast<ShortCut>(kScCtrl | kVkReturn), act(WorkingAction::Commit)},
                           {"埋单提交（全部）", 0, act(WorkingAction::AllCommit)},
                           {"全选", Ctrl('A'), act(WorkingAction::SelectAll)}});
    if (w->LockActionsVisible) {
      own.push_back({});
      own.push_back({"锁定排队单", Ctrl('O'), act(WorkingAction::Lock)});
      own.push_back({"解锁排队单", Ctrl('J'), act(WorkingAction::Unlock)});
    }
    items.insert(items.end(), own.begin(), own.end());
  } else if (kind == ListKind::CombinationOrders) {
    auto* w = static_cast<TGroupDownList_Form*>(f);
    items.push_back({"不显示已撤单的记录", 0, [w](plat::TreeList&) { w->actHideCancelExecute(); }});
    items.push_back({"不显示已触发的记录", 0, [w](plat::TreeList&) { w->actHideSendedExecute(); }});
    items.push_back({});
    items.push_back({"撤单（选中）", static_cast<ShortCut>(kScCtrl | kVkDelete), [w](plat::TreeList&) { w->actCancleExecute(); }});
    items.push_back({"撤单（全部）", static_cast<ShortCut>(kScShift | kScCtrl | kVkDelete),
                     [w](plat::TreeList&) { w->actAllCancleExecute(); }});
  }
  // The defaults call the base form. Fills and positions replace them further down, which has to
  // happen before the items are built, because an item copies its handler.
  std::function<void(plat::TreeList&)> query = [f](plat::TreeList&) { f->QueryClick(); };
  std::function<void(plat::TreeList&)> exportGrid = [f](plat::TreeList& g) { f->ExportClick(g); };
  // The fills window queries on its 小计 tab only and exports the grid of the tab in view.
  if (kind == ListKind::Fills) {
    auto* w = static_cast<TContractFind_Form*>(f);
    query = [w](plat::TreeList&) { w->nQueryClick(); };
    exportGrid = [w](plat::TreeList&) { w->ExportClick(); };
  }
  // Takes its copy of query here, so a replacement made after this line would be lost. exportGrid
  // is copied later and can still be changed by the positions branch.
  Item queryItem{"查询", Ctrl('F'), query};
  if (kind == ListKind::Positions) {
    auto* w = static_cast<TAllHoldFind_Form*>(f);
    queryItem.shown = [w] { return w->QueryItemVisible; };
    // Ignores the grid the menu was opened on and exports the one belonging to the current tab:
    // the sum grid for tab 0, the detail grid otherwise.
    exportGrid = [w](plat::TreeList&) {
      w->ExportClick(w->TabIndex() == 0 ? w->dxTreeListSum() : w->dxTreeList());
    };
  }
  items.push_back({});
  items.push_back(queryItem);
  items.push_back({"统计", Ctrl('T'), [f](plat::TreeList&) { f->StatisticsClick(); }});
  items.push_back({"数据导出", 0, exportGrid});
  if (kind == ListKind::Positions) {
    auto* w = static_cast<TAllHoldFind_Form*>(f);
    // The separator carries the same condition as the footer item, so the two come and go
    // together. Its missing handler does no harm: SetMenu stops at the empty caption and RunKey
    // tests the handler.
    items.push_back({"", 0, nullptr, [w] { return w->FootItemVisible; }});
    // The last function supplies the check mark. It is asked when the popup is built, so the mark
    // follows FootChecked without being stored in the item.
    items.push_back({"页脚", 0, [w](plat::TreeList&) { w->nFootClick(); }, [w] { return w->FootItemVisible; },
                     [w] { return w->FootChecked; }});
  }
  return items;
}

// The pane's window as its own class, its first grid's double click (when it has one) and its
// closing steps.
template <class W>
W* Hooked(TListPane& pane, bool doubleClick) {
  // W must be the real class of the pane's form, because the cast is not checked. The requires
  // test lets the same template compile for windows that have no dxTreeListDblClick; for those the
  // flag has no effect.
  auto* w = static_cast<W*>(&pane.Form());
  if constexpr (requires { w->dxTreeListDblClick(); })
    if (doubleClick)
      QObject::connect(w->Grids()[0], &QAbstractItemView::doubleClicked, &pane, [w] { w->dxTreeListDblClick(); });
  // The pane's destructor calls this before it drops the form, so w is still valid when the
  // closing steps run.
  pane.OnClose = [w] { w->FormClose(); };
  return w;
}

// A tab set along the pane's grids (above them or below), the widgets beside its tabs; a change
// of tab runs `changed`.
QTabBar* AddTabSet(TListPane& pane, std::initializer_list<const char*> captions, int current, bool above,
                   std::initializer_list<QWidget*> beside, std::function<void(int)> changed) {
  auto* strip = new QWidget(&pane);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  auto* tabs = new QTabBar(strip);
  tabs->setObjectName("TabSet");
  for (const char* t : captions) tabs->addTab(Q(t));
  // Set before the signal is connected, so the starting tab does not run `changed`. Callers whose
  // grids depend on the tab must bring them into the right state themselves, as fills and
  // positions do with front().
  tabs->setCurrentIndex(current);
  row->addWidget(tabs);
  for (QWidget* w : beside) row->addWidget(w);
  row->addStretch(1);
  auto* box = static_cast<QVBoxLayout*>(pane.layout());
  // Inserting at the footer's own index pushes the footer down and leaves the strip directly over
  // it. With a bar at 0, one grid at 1 and the footer at 2, the strip takes place 2 and the footer
  // moves to 3. With `above` the strip goes over the filter bar too.
  box->insertWidget(above ? 0 : box->indexOf(pane.Panels().footer), strip);
  QObject::connect(tabs, &QTabBar::currentChanged, &pane, std::move(changed));
  return tabs;
}

// Text in the system's blue (clBlue), as the lists' tab-set captions are drawn.
void BlueText(QWidget& w) {
  // Two roles are set so that one helper serves both users: a label draws its text with
  // WindowText, a tool button with ButtonText.
  QPalette p = w.palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  p.setColor(QPalette::ButtonText, QColor(0, 0, 255));
  w.setPalette(p);
}

QToolButton* RefButton(QWidget& parent, const char* caption, std::function<void()> click) {
  auto* b = new QToolButton(&parent);
  b->setObjectName("btnRef");
  b->setText(Q(caption));
  b->setAutoRaise(true);
  QObject::connect(b, &QToolButton::clicked, &parent, std::move(click));
  return b;
}

}  // namespace

// The table is static, so the returned span stays valid after the call. The names are the keys
// under which Parts() registers the list makers. The bank and statement windows have no row here,
// because Parts() adds them separately.
std::span<const ListKindAction> ListKindActions() {
  static constexpr ListKindAction kTable[] = {
      {"actConsignIfor", ListKind::Orders},
      {"actOkQuery", ListKind::Fills},
      {"actLocalOrder", ListKind::LocalOrders},
      {"actArbitrage", ListKind::CombinationOrders},
      {"actDelQuery", ListKind::WorkingOrders},
      {"actAllHold", ListKind::Positions},
      {"actPlaneQuery", ListKind::Closes},
      {"actMoneyQuery", ListKind::Funds},
      {"actCurrentQuery", ListKind::GeneralQuery},
      {"actMsgQuery", ListKind::Messages},
      {"actShowInfor", ListKind::ReturnMessages},
  };
  return kTable;
}

// The column's name is also the dictionary's name: IsDictColumn tests it and the delegate looks
// codes up under it. Columns that fail the test keep the grid's normal drawing.
void SetDictColumns(plat::TreeList& grid) {
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    const std::string& name = grid.Column(c).name;
    if (IsDictColumn(name)) grid.setItemDelegateForColumn(c, new DictCellDelegate(&grid, name));
  }
}

// Gives the grid as tab-separated text, captions first, in the column order the user sees. Columns
// are gathered by their stored index and then sorted by their place on screen: if columns 0, 1, 2
// stand at places 2, 0, 1, the output order is 1, 2, 0. Without visibleOnly the hidden columns are
// written as well.
std::string GridText(const plat::TreeList& grid, bool visibleOnly) {
  std::vector<int> columns;
  for (int c = 0; c < grid.ColumnCount(); ++c)
    if (!visibleOnly || grid.Column(c).visible) columns.push_back(c);
  std::sort(columns.begin(), columns.end(), [&](int a, int b) { return grid.VisualIndex(a) < grid.VisualIndex(b); });
  std::string out;
  // Writes one line from a function that maps a column to its text, so the caption line and the
  // data lines share the same columns and order.
  auto line = [&](auto cell) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // The tab goes before a cell and not after it, so a line has no trailing tab. With no
      // columns the line is just its line end.
      if (i) out += '\t';
      out += cell(columns[i]);
    }
    out += "\r\n";
  };
  line([&](int c) { return grid.Column(c).caption; });
  for (int r = 0; r < grid.RowCount(); ++r) {
    // Dictionary columns are exported as the user reads them.
    line([&](int c) {
      const std::string& name = grid.Column(c).name;
      return IsDictColumn(name) ? GetDictText(name, grid.Cell(r, c)) : grid.Cell(r, c);
    });
  }
  // Converted once for the whole text, since captions, cells and dictionary texts are joined as
  // UTF-8 while the exported file is GBK.
  return plat::Utf8ToGbk(out);
}

// ---- list pane

TListPane::TListPane(std::unique_ptr<TFatherForm> form, QWidget* parent) : QWidget(parent), form_(std::move(form)) {
  setObjectName(Q(form_->Name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The window's panels over its state: the filter bar on top, the grids, then the footer, the
  // filter text and the gauge along the bottom.
  panels_ = MakeListPanels(*form_, this);
  layout->addWidget(panels_.bar);
  // Equal stretch lets the grids share the height, and a hidden grid takes none, so windows with
  // tabs show the front grid at full size. Adding a grid also makes the pane its Qt parent while
  // form_ remains the owner.
  for (plat::TreeList* grid : form_->Grids()) layout->addWidget(grid, 1);
  layout->addWidget(panels_.footer);
  layout->addWidget(panels_.filterText);
  layout->addWidget(panels_.gauge);
}

// The window's grids are its own: they go with it before the widget deletes its children.
TListPane::~TListPane() {
  // The closing steps come first because they need the form and its grids intact.
  if (OnClose) OnClose();
  // The panels were built over the form's state, so they are removed while that state still
  // exists.
  DeleteListPanels(*form_, panels_);
  form_.reset();
}

// Gives the popup and the short-cuts to the form's grids. A call adds a connection and another
// layer of key handling to a grid, so it belongs once in a pane's set-up; later key changes go
// through SetMenuKey.
void TListPane::SetMenu(std::vector<MenuItem> items) {
  menu_ = std::move(items);
  for (plat::TreeList* grid : form_->Grids()) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
      // Made afresh for each request, so that conditions, check marks and changed keys are those
      // of the moment.
      QMenu menu(grid);
      for (const MenuItem& item : menu_) {
        if (!item.Offered()) continue;
        if (item.caption.empty()) {
          menu.addSeparator();
          continue;
        }
        QString text = Q(item.caption);
        if (const std::string key = ShortCutToText(item.key); !key.empty()) text += "\t" + Q(key);
        // The handler is copied so that the menu action does not depend on the entry in menu_.
        auto run = item.run;
        QAction* a = menu.addAction(text, grid, [run, grid] { run(*grid); });
        if (item.checked) {
          a->setCheckable(true);
          a->setChecked(item.checked());
        }
      }
      // A scroll area reports this position relative to its viewport. Mapping it through the grid
      // itself would place the menu too high by the height of the column heads.
      plat::ExecPopupMenu(&menu, grid->viewport()->mapToGlobal(at));
    });
    // A handler that was already installed is kept and asked first; only if it declines the key is
    // the menu searched.
    auto previous = grid->onKeyDown;
    grid->onKeyDown = [this, grid, previous](int vk, bool shift, bool ctrl, bool alt) {
      if (previous && previous(vk, shift, ctrl, alt)) return true;
      // Packs the key as the menu items store theirs: the virtual key in the low byte and a flag
      // for each modifier. Ctrl+F arrives as 0x46 with ctrl set and becomes kScCtrl | 0x46, the
      // same value as Ctrl('F') on the query item.
      const ShortCut key = static_cast<ShortCut>((vk & 0xFF) | (shift ? kScShift : 0) | (ctrl ? kScCtrl : 0) |
                                                 (alt ? kScAlt : 0));
      return RunKey(key, *grid);
    };
  }
}

// Finds items by their exact caption, so the text must match the one in the menu tables; an
// unknown caption changes nothing. The new key counts at once, because both the popup and RunKey
// read menu_ directly.
void TListPane::SetMenuKey(const std::string& caption, ShortCut key) {
  for (MenuItem& item : menu_)
    if (item.caption == caption) item.key = key;
}

// The first item that has the key, a handler and is offered at the moment wins. An item that is
// not offered is passed over, so its key can still reach a later item; false means that nothing
// ran.
bool TListPane::RunKey(ShortCut key, plat::TreeList& grid) {
  if (key == 0) return false;
  for (const MenuItem& item : menu_)
    if (item.key == key && item.run && item.Offered()) {
      item.run(grid);
      return true;
    }
  return false;
}

// The deletion of a pane with CloseOnHide is left to the event loop, because the pane is still
// inside its own event handler here.
void TListPane::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  form_->Hide();
  // Only when put out of view itself, not when the main window is minimised or hidden.
  if (CloseOnHide && isHidden()) deleteLater();
}

// A pane shown in its own right claims its grids back from the dock area. Without this it would
// come into view without its grids and bottom panels.
void TListPane::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  TakeBackGrids();
}

namespace {

// Moves the widgets into the layout from place `at` on (-1: after all), each as visible as it was
// (a hidden tab's grid stays hidden, a panel the window has not shown stays hidden); grids stretch.
void MoveWidgets(const std::vector<QWidget*>& widgets, QBoxLayout& layout, int at = -1) {
  for (QWidget* w : widgets) {
    // Must be read before the insertion, because changing a widget's parent hides it. isHidden is
    // used and not isVisible, since the latter is false for all children of a window that is out
    // of view.
    const bool hidden = w->isHidden();
    // The place advances with each widget, which keeps their order: two grids from place 1 on go
    // to 1 and 2. A negative place stays -1, and the layout then appends.
    layout.insertWidget(at < 0 ? -1 : at++, w, dynamic_cast<plat::TreeList*>(w) ? 1 : 0);
    w->setVisible(!hidden);
  }
}

std::vector<QWidget*> Grids(TFatherForm& form) {
  const std::vector<plat::TreeList*>& grids = form.Grids();
  return {grids.begin(), grids.end()};
}

}  // namespace

// The docked window shows its footer, filter text and gauge under its grids, as in its own pane.
std::vector<QWidget*> TListPane::BottomPanels() const {
  return {panels_.footer, panels_.filterText, panels_.gauge};
}

// Moves the grids and bottom panels into the area's layout; the filter bar stays in the pane.
// Lending to the same area again does nothing, and lending to another one first restores the pane,
// so the widgets have one borrower at a time.
void TListPane::LendGrids(QWidget& area) {
  if (lentTo_ == &area) return;
  TakeBackGrids();
  auto* box = qobject_cast<QBoxLayout*>(area.layout());
  // An area without a box layout cannot take the widgets. By now they are back in the pane and
  // nothing counts as lent.
  if (!box) return;
  MoveWidgets(Grids(*form_), *box);
  MoveWidgets(BottomPanels(), *box);
  lentTo_ = &area;
}

void TListPane::TakeBackGrids() {
  if (!lentTo_) return;
  // Back between the filter bar and the bottom panels, which go back under them.
  auto* box = static_cast<QBoxLayout*>(layout());
  // The place is counted from the filter bar, since something may stand above the bar. A tab strip
  // that stayed behind under the bar is pushed below the grids again, and the bottom panels
  // appended next restore the first order.
  MoveWidgets(Grids(*form_), *box, box->indexOf(panels_.bar) + 1);
  MoveWidgets(BottomPanels(), *box);
  lentTo_ = nullptr;
}

// ---- statement pane

TStatementPane::TStatementPane(ListEngine& engine, StatementPort& port, QWidget* parent)
    : QWidget(parent), form_(engine, port) {
  setObjectName("BalanceFind_Form");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("日期:", this));
  eDate = new QDateEdit(this);
  eDate->setDisplayFormat("yyyy-MM-dd");
  eDate->setCalendarPopup(true);
  // The limit is applied only when the form's text is a real date, and before the date itself is
  // set, because the editor keeps its value inside the range.
  if (const QDate max = QDate::fromString(Q(form_.MaxDate), "yyyy-MM-dd"); max.isValid()) eDate->setMaximumDate(max);
  // Set before dateChanged is connected, so filling the editor does not write back into the form.
  eDate->setDate(QDate::fromString(Q(form_.eDate), "yyyy-MM-dd"));
  row->addWidget(eDate);
  auto* query = new QPushButton("查询(&F)", this);
  auto* save = new QPushButton("保存(&S)", this);
  query->setFlat(true);
  save->setFlat(true);
  row->addWidget(query);
  row->addWidget(save);
  row->addStretch();
  v->addLayout(row);
  moBalanceView = new QPlainTextEdit(this);
  moBalanceView->setReadOnly(true);
  // With wrapping off and a fixed-pitch font, characters stay aligned from one line of the
  // statement to the next.
  moBalanceView->setLineWrapMode(QPlainTextEdit::NoWrap);
  moBalanceView->setFrameShape(QFrame::NoFrame);
  QFont font = plat::FixedPitchFont(0);
  font.setPixelSize(13);
  moBalanceView->setFont(font);
  v->addWidget(moBalanceView, 1);
  QObject::connect(eDate, &QDateEdit::dateChanged, this,
                   [this](const QDate& d) { form_.eDate = S(d.toString("yyyy-MM-dd")); });
  QObject::connect(query, &QPushButton::clicked, this, [this] {
    form_.btnQueryClick();
    SyncView();
  });
  QObject::connect(save, &QPushButton::clicked, this, [this] { form_.btnSaveClick(); });
}

TStatementPane::~TStatementPane() { form_.FormClose(); }

void TStatementPane::ShowStatement(const TBalance& statement) {
  form_.ShowStatement(statement);
  SyncView();
}

// The form keeps its text in a string of the same name and does not touch the widget. This copy
// must therefore follow any call that may have changed the text, as the query, the show step and
// an arriving statement do.
void TStatementPane::SyncView() { moBalanceView->setPlainText(Q(form_.moBalanceView)); }

void TStatementPane::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  form_.FormActivate();
  SyncView();
}

// ---- the tickets as the lists fill them

class MainWindowKit::TicketPort : public OrderTicketPort {
 public:
  explicit TicketPort(MainWindowKit& kit) : kit_(kit) {}
  // Valid only while the ticket exists. OrderTicket() gives the port out only then, so callers
  // should fetch it when they need it and not keep it.
  TDownOrder_Form& T() { return *kit_.ticket_; }
  // A NUL direction is passed on as "no value", which is different from passing an empty code.
  void SetDirect(char direct) override { T().SetDirect(direct ? std::optional(Char1(direct)) : std::nullopt); }
  void SetCustomer(const std::string& account) override { T().SetCustomer(account); }
  void SetContract(const std::string& code) override { T().ECode->setText(Q(code)); }
  void SetVolume(const std::string& text) override { T().EVol->setText(Q(text)); }
  void SetPrice(const std::string& text) override { T().EPrice->setText(Q(text)); }
  void SetOffset(char offset) override { T().SetOffset(offset ? std::optional(Char1(offset)) : std::nullopt); }
  void SetCondition(bool on, char condition, char mode, const std::string& priceText) override {
    T().cbxIf->setChecked(on);
    // Called by hand because setChecked does not emit clicked. It runs before the trigger fields
    // are filled; when the condition is turned off, those fields are left as they are.
    T().cbxIfClick();
    if (!on) return;
    T().SetTriggerCondition(condition);
    T().SetTriggerMode(mode);
    T().ledTriggerPrice->setText(Q(priceText));
  }
  // A separate call, so that a caller can fill several fields first and have the contract's exit
  // step run once at the end.
  void ContractChanged() override { T().CodeExit(); }
  void FocusItem(int index) override { T().FocusItem(index); }
  std::string PriceText() override { return S(T().EPrice->text()); }
  void FocusFirstInput() override {
    if (QWidget* w = T().GetFirstInput()) w->setFocus();
  }
  // Qt's toInt returns 0 for empty text, for text that is not a number and for a number too large
  // for an int, so 0 also means that there is no usable volume.
  std::int32_t Volume() override { return T().EVol->text().trimmed().toInt(); }

 private:
  MainWindowKit& kit_;
};

class MainWindowKit::GeneralPort : public GeneralTicketPort {
 public:
  explicit GeneralPort(MainWindowKit& kit) : kit_(kit) {}
  // As with the order ticket, this needs an existing window: ShowGeneralTicket() returns the port
  // only after it has checked that there is one.
  TCmbDownOrder_Form& T() { return *kit_.general_; }
  void SetVolume(const std::string& text) override { T().EVol->setText(Q(text)); }
  void SetCustomer(const std::string& account) override { T().SetCustomer(account); }
  void SetOrderType(int orderType, double stopLossPrice) override { T().SetOrderType(orderType, stopLossPrice); }
  void SetDirect(char direct) override { T().SetDirect(Char1(direct).c_str()); }
  // A NUL offset reaches the ticket as nullptr and '1' as "1". The direction is handled
  // differently: a NUL there is passed as empty text.
  void SetOffset(char offset) override {
    const std::string text = Char1(offset);
    T().SetOffset(offset ? text.c_str() : nullptr);
  }
  void SetStopPrice(const std::string& text) override { T().EStopLosePrice->setText(Q(text)); }
  void SetPrice(const std::string& text) override { T().EPrice->setText(Q(text)); }
  void SetLeg1(const std::string& code) override { T().ECode1->setText(Q(code)); }
  void SetLeg2(const std::string& code) override { T().ECode2->setText(Q(code)); }
  void SetMatchCondition(char condition) override {
    T().EMatchCondition->setEditText(Q(Char1(condition)));
    T().EMatchConditionChange();
  }
  void OrderTypeChanged() override { T().EOrderTypeChange(); }
  void FocusPrice() override { T().FocusInput(T().EPrice); }
  std::int32_t Volume() override { return T().EVol->text().trimmed().toInt(); }

 private:
  MainWindowKit& kit_;
};

// The order work's calls that reach the windows.
class MainWindowKit::WorkWindows : public OrderWorkViews {
 public:
  explicit WorkWindows(MainWindowKit& kit) : kit_(kit) {}
  // --- trading warnings ---
  void ShowSkinMessage(const std::string& title, const std::string& text) override {
    ::corvord::ShowSkinMessage(title, text, 255, kNavy, kit_.main_, 5000);
  }
  // --- end of trading warnings ---
  void SetHintText(const std::string& text, bool combination) override { kit_.SetHint(text, combination); }
  void ShowChangeOrders(std::vector<TOrderRec*>& orders) override {
    ::corvord::ShowChangeOrders(kit_.generalEngine_, kit_.dm_.ConfigFile(), orders, kit_.main_);
  }
  void ShowSelfMatch(TSelfMatch& match) override {
    ListNotifier n;
    n.fills = static_cast<TContractFind_Form*>(kit_.ListWindow(ListKind::Fills));
    n.ShowSelfMatch(&match);
  }
  // A total that arrives before the positions window has been made is dropped here; nothing is
  // queued for it.
  void ShowPositionTotal(TSumHold& total) override {
    if (auto* w = static_cast<TAllHoldFind_Form*>(kit_.ListWindow(ListKind::Positions))) w->OnSumHoldChanged(&total);
  }
  // A locked or unlocked order is redrawn where the lists show it, its lock mark with it.
  void ShowOrderLock(TOrderRec& order) override { kit_.ListViews().ShowOrder(order); }
  // "修改": the cancelled order goes back into a ticket for the user to change and send again.
  void LoadOrderIntoTicket(TOrderRec& order, double price, bool combination) override {
    const std::string contract = TrimText(order.Commodity.view());
    // A price of zero becomes empty text, so the ticket's field is left blank and does not show a
    // zero the user would have to delete.
    auto priceText = [&](double v) {
      return v == 0 ? std::string() : kit_.dm_.OrderWork().FormatPrice(contract, {}, "UnUses", v);
    };
    if (combination) {
      // Opens the general ticket if necessary, while the plain order below goes only into an order
      // ticket that already exists. Both can yield nullptr, and the order is then not loaded.
      GeneralTicketPort* t = kit_.ShowGeneralTicket();
      if (!t) return;
      t->SetCustomer(order.UserNO.str());
      t->SetVolume(std::to_string(order.Vol));
      t->SetDirect(order.Direct);
      t->SetOffset(order.Offset);
      // Only a stop price above 0.01 counts as set: 0.02 is filled in, while 0.01 or 0 leaves the
      // field untouched.
      if (order.StopLosePrice > 0.01) t->SetStopPrice(priceText(order.StopLosePrice));
      t->SetPrice(priceText(price));
      t->SetLeg1(contract);
      t->SetLeg2(TrimText(order.Commodity2.view()));
      t->FocusPrice();
      return;
    }
    OrderTicketPort* t = kit_.OrderTicket();
    if (!t) return;
    t->SetCustomer(order.UserNO.str());
    t->SetContract(contract);
    t->SetDirect(order.Direct);
    t->SetOffset(order.Offset);
    t->SetVolume(std::to_string(order.Vol));
    t->SetPrice(priceText(price));
    // Any other trigger code, a NUL included, takes the second branch. That turns the condition
    // off, so one left over from earlier input does not stay on the reloaded order.
    if (order.TriggerCondition == '1' || order.TriggerCondition == '2')
      t->SetCondition(true, order.TriggerCondition, order.TriggerMode, PlainNumber(order.TriggerPrice));
    else
      t->SetCondition(false, '\0', '\0', {});
    // Comes after all fields are filled, because the step works on the contract now in the ticket.
    // The focus is set last, so that the cursor ends up on the configured field whatever the
    // contract step does.
    t->ContractChanged();
    t->FocusItem(Global().Config.ActiveDownIndex);
  }

 private:
  MainWindowKit& kit_;
};

// The receive path's records for the list windows that exist.
class MainWindowKit::Lists : public TradeViews {
 public:
  explicit Lists(MainWindowKit& kit) : kit_(kit) {}
  void ShowOrder(TOrderRec& order) override { Notifier().ShowOrder(&order); }
  void ShowPosition(TOrderRec& rec) override { Notifier().ShowPosition(&rec); }
  // The held volume is shown by the order ticket and not by a list, so this call goes past the
  // notifier.
  void RefreshHoldVol() override {
    if (kit_.ticket_) kit_.ticket_->RefreshHoldVol();
  }
  FillTab FillsTab() override { return Notifier().FillsTab(); }
  void ShowFill(TOrderRec& rec) override { Notifier().ShowFill(&rec); }
  void ShowClose(TOrderRec& rec) override { Notifier().ShowClose(&rec); }
  void ShowFunds(TMoney& rec) override { Notifier().ShowFunds(&rec); }
  void ShowStatement(TBalance& statement) override {
    if (kit_.statement_) kit_.statement_->ShowStatement(statement);
  }
  void ReloadReturnMsgs() override { Notifier().ReloadReturnMsgs(); }
  bool ReceiveBankPackage(TISO8583Package& pkg) override { return Notifier().ReceiveBankPackage(pkg); }
  // --- the main window's own: MainTradeViews shows the echo, the funds bar and the states ---
  void ShowOrderEcho(TOrderRec&) override {}
  void RefreshFundsBar() override {}
  void RefreshExchangeStates() override {}
  // --- end of the main window's own ---

 private:
  // Built anew for each record, because list windows appear and close while the program runs and a
  // stored pointer could go stale. A kind without a window gives nullptr. The casts hold because
  // panes_ files a window under the kind it was made for.
  ListNotifier Notifier() const {
    ListNotifier n;
    n.orders = static_cast<TDownList_Form*>(kit_.ListWindow(ListKind::Orders));
    n.localOrders = static_cast<TLocalFind_Form*>(kit_.ListWindow(ListKind::LocalOrders));
    n.positions = static_cast<TAllHoldFind_Form*>(kit_.ListWindow(ListKind::Positions));
    n.workingOrders = static_cast<TCancelFind_Form*>(kit_.ListWindow(ListKind::WorkingOrders));
    n.fills = static_cast<TContractFind_Form*>(kit_.ListWindow(ListKind::Fills));
    n.closes = static_cast<TCoverFind_Form*>(kit_.ListWindow(ListKind::Closes));
    n.funds = static_cast<TMoneyFind_Form*>(kit_.ListWindow(ListKind::Funds));
    n.returnMsgs = static_cast<TReturnMsgHint_Form*>(kit_.ListWindow(ListKind::ReturnMessages));
    n.bank = kit_.BankWindow();
    return n;
  }
  MainWindowKit& kit_;
};

// ---- the kit

MainWindowKit::MainWindowKit(TDM& dm, ShellWiring& wiring)
    : dm_(dm),
      wiring_(wiring),
      kit_(dm),
      generalEngine_(dm),
      listEngine_(dm),
      ticketPort_(std::make_unique<TicketPort>(*this)),
      generalPort_(std::make_unique<GeneralPort>(*this)),
      workWindows_(std::make_unique<WorkWindows>(*this)),
      listViews_(std::make_unique<Lists>(*this)),
      bankLink_(std::make_unique<DataModuleBankLink>(dm, wiring.MsgDeal())),
      statementPort_(dm) {
  // Both tickets share the batch groups of the order ticket's file and one current account.
  generalEngine_.BatchGroupOf = [this](const std::string& number) -> std::optional<GeneralBatchGroup> {
    // The group is copied into the general ticket's own type, so that engine keeps no pointer into
    // the stored records. An unknown number gives no value, which differs from a group without
    // members.
    BrtchGroupRecord* g = FindBrtchGroup(kit_.Groups(), number);
    if (!g) return std::nullopt;
    GeneralBatchGroup out{g->GroupNo, {}, {}};
    // The reference account stays empty when the group has no reference member.
    if (const BrtchMemberRecord* ref = FindReferenceMember(*g)) out.Reference = ref->UserNo;
    for (const BrtchMemberRecord& m : g->Members) out.Members.push_back({m.UserNo, m.General, m.GeneralRatio});
    return out;
  };
  generalEngine_.BatchGroupNumbers = [this] {
    std::vector<std::string> numbers;
    for (const auto& g : kit_.Groups().groups) numbers.push_back(g->GroupNo);
    return numbers;
  };
  generalEngine_.CurrentAccountOf = [this] { return kit_.Engine().CurrentAccount(); };
  generalEngine_.CurrentAccountSet = [this](const std::string& a) { kit_.Engine().SetCurrentAccount(a); };
}

// The data module and the wiring hold pointers to this kit and its adapters; detaching takes them
// back before those objects are destroyed.
MainWindowKit::~MainWindowKit() { Attach(nullptr); }

TradeViews& MainWindowKit::ListViews() { return *listViews_; }

TCmbDownOrder_Form* MainWindowKit::GeneralTicket() const { return general_; }

// With a window, registers the kit for the order work, the bind tickets and the ticket hint; with
// nullptr, withdraws the same three. A hook added to one branch needs its counterpart in the
// other, or it would outlive the kit.
void MainWindowKit::Attach(TfrmMain* main) {
  main_ = main;
  if (!main) {
    dm_.SetOrderWorkWindows(nullptr);
    dm_.SetBindTickets(nullptr);
    wiring_.Targets().SetTicketHint({});
    return;
  }
  dm_.SetOrderWorkWindows(workWindows_.get());
  dm_.SetBindTickets(this);
  wiring_.Targets().SetTicketHint([this](const std::string& text) { SetHint(text, false); });
}

// The makers and handlers capture the kit itself, and the main window stores them, so the kit must
// live as long as they can be called.
MainWindowParts MainWindowKit::Parts() {
  MainWindowParts p;
  p.orderTicket = [this](QWidget* parent) -> QWidget* {
    // Remembering the ticket here is what makes OrderTicket(), the hints and the held volume work;
    // until the maker has run, they find no ticket.
    ticket_ = kit_.CreateTicket(*this, parent);
    return ticket_;
  };
  p.generalTicket = [this](QWidget* parent) -> QWidget* {
    general_ = new TCmbDownOrder_Form(generalEngine_, dm_.ConfigFile(), MakeGeneralHost(), parent);
    return general_;
  };
  for (const ListKindAction& row : ListKindActions()) {
    const ListKind kind = row.kind;
    p.lists[row.action] = [this, kind](QWidget* parent) -> QWidget* {
      // A window made earlier to stand docked beside the working orders joins the panel as it is.
      if (auto it = panes_.find(kind); it != panes_.end() && it->second) return it->second;
      return MakeList(kind, parent);
    };
  }
  p.lists["actBankTrans"] = [this](QWidget* parent) { return MakeBank(parent); };
  p.lists["actFootQuery"] = [this](QWidget* parent) -> QWidget* {
    statement_ = new TStatementPane(listEngine_, statementPort_, parent);
    return statement_;
  };
  p.newMessages = [this] {
    if (auto* w = static_cast<TMsgBrow_Form*>(ListWindow(ListKind::Messages))) w->FillRows();
  };
  p.dialogs["actBrtchDown"] = [this](QWidget* parent) { kit_.ShowBatchWindow(parent); };
  p.dialogs["actChangPassWord"] = [this](QWidget* parent) {
    TChangePass_Form form(wiring_.Engine(), !wiring_.Engine().Session().certId.empty(), parent);
    plat::ShowModalForm(form);
  };
  // Without the automatic engines the dialog is not registered at all, which leaves its action
  // disabled. The handler asks for the engines again when it runs, because they may have gone
  // since.
  if (wiring_.AutoEngines()) {
    p.dialogs["actSpreadSet"] = [this](QWidget* parent) {
      TAutoEngines* engines = wiring_.AutoEngines();
      if (!engines) return;
      TdmAutoHost host(dm_);
      TfrmAutoSpreadSet form(engines->Spread(), host, [this](plat::TreeList& grid) { CopyGridStyle(grid); }, parent);
      plat::ShowModalForm(form);
    };
  }
  p.clearTickets = [this] {
    if (ticket_) ticket_->ClearInput();
    if (general_) general_->ClearInput();
  };
  // The window passed in may be the statement pane, or the main window itself when no list is
  // current. The cast gives nullptr for those, and there is no filter to clear.
  p.clearFilter = [](QWidget* list) {
    auto* pane = dynamic_cast<TListPane*>(list);
    if (!pane) return;
    pane->Form().ClearFilter();
    // The account choice is reset only for windows that show their filter bar.
    if (pane->Form().FilterBar().Visible) pane->Form().FilterBar().ResetAccounts();
  };
  // A window coming into view runs its show steps; one already in view reloads its rows.
  p.refreshList = [](QWidget* list) {
    auto* pane = dynamic_cast<TListPane*>(list);
    if (!pane) return;
    // The form's own visible flag decides, not the widget's. The return afterwards keeps the show
    // steps and the reload from both running for one call.
    if (!pane->Form().Visible()) {
      pane->Form().DoShow();
      return;
    }
    pane->Form().RefreshData();
    // The window docked beside the working orders is in view with them.
    if (auto* working = dynamic_cast<TCancelFind_Form*>(&pane->Form()))
      if (TFatherForm* docked = working->DockedForm()) docked->RefreshData();
  };
  p.focusTicket = [this](QWidget* ticket) {
    // The null tests matter: with neither ticket made, nullptr would equal nullptr, and the focus
    // call would go to a ticket that does not exist.
    if (ticket && ticket == ticket_) ticketPort_->FocusFirstInput();
    else if (ticket && ticket == general_) general_->FocusFirstInput();
  };
  return p;
}

QWidget* MainWindowKit::MakeList(ListKind kind, QWidget* parent) {
  auto* pane = new TListPane(MakeListWindow(kind, listEngine_, *this), parent);
  // Registered before the menu and the signals are set up, so that a search by kind during those
  // steps already finds the new window.
  panes_[kind] = pane;
  TFatherForm* form = &pane->Form();
  pane->SetMenu(ListMenu(kind, *form));
  // The grids' double clicks as the windows handle them, and their layouts kept at the end.
  switch (kind) {
    case ListKind::Orders: Hooked<TDownList_Form>(*pane, true); break;
    case ListKind::LocalOrders: Hooked<TLocalFind_Form>(*pane, true); break;
    case ListKind::GeneralQuery: {
      auto* w = Hooked<TfrmCurrentQuery>(*pane, true);
      QToolButton* ref = RefButton(*pane, "刷 新", [w] { w->btnRefClick(); });
      BlueText(*ref);
      // A tab index below zero is raised to 0 so that the strip has a current tab. The order of
      // the captions is the numbering that TabSetChange receives.
      AddTabSet(*pane, {" 委托 ", " 成交 ", " 平仓  "}, std::max(w->TabIndex(), 0), false, {ref},
                [w](int i) { w->TabSetChange(i); });
      break;
    }
    case ListKind::CombinationOrders: Hooked<TGroupDownList_Form>(*pane, true); break;
    case ListKind::Messages: Hooked<TMsgBrow_Form>(*pane, true); break;
    case ListKind::Closes: Hooked<TCoverFind_Form>(*pane, false); break;
    case ListKind::Funds: Hooked<TMoneyFind_Form>(*pane, false); break;
    case ListKind::ReturnMessages: Hooked<TReturnMsgHint_Form>(*pane, false); break;
    case ListKind::WorkingOrders:
      Hooked<TCancelFind_Form>(*pane, true);
      AddDockSplitter(*pane);
      break;
    case ListKind::Fills: {
      auto* w = Hooked<TContractFind_Form>(*pane, false);
      // The tabs bring one of the grids to the front; the hint beside them says what it shows.
      auto* hint = new QLabel(Q(w->stHint()), pane);
      hint->setObjectName("stHint");
      BlueText(*hint);
      w->OnHintChanged = [w, hint] { hint->setText(Q(w->stHint())); };
      // Replaces the closing step that Hooked installed and therefore has to call FormClose
      // itself. The hint callback is removed first, so closing cannot call back into the label.
      pane->OnClose = [w] {
        w->OnHintChanged = nullptr;
        w->FormClose();
      };
      auto front = [w] {
        for (plat::TreeList* g : w->Grids()) g->setVisible(g == &w->FrontGrid());
      };
      // TabSetClick has to run before front(), because FrontGrid() answers for the tab the window
      // believes is current.
      AddTabSet(*pane, {" 合计 ", " 小计", " 明细 ", "自成交"}, w->TabIndex(), false, {hint}, [w, front](int i) {
        w->TabSetClick(i);
        front();
      });
      // Needed once by hand, since AddTabSet does not report the starting tab and the grids would
      // otherwise all be showing.
      front();
      break;
    }
    case ListKind::Positions: {
      // Hooked is told not to connect a double click, because that covers only the first grid, and
      // here the two grids have different handlers.
      auto* w = Hooked<TAllHoldFind_Form>(*pane, false);
      plat::TreeList* detail = &w->dxTreeList();
      plat::TreeList* sum = &w->dxTreeListSum();
      QObject::connect(detail, &QAbstractItemView::doubleClicked, pane, [w] { w->dxTreeListDblClick(); });
      QObject::connect(detail, &QAbstractItemView::clicked, pane, [w] { w->dxTreeListClick(); });
      // The sum grid's handlers act by column. The name is passed and not the number, so they keep
      // working when the columns are rearranged.
      QObject::connect(sum, &QAbstractItemView::doubleClicked, pane, [w, sum](const QModelIndex& i) {
        w->dxTreeListSumDblClick(sum->Column(i.column()).name);
      });
      QObject::connect(sum, &QAbstractItemView::clicked, pane, [w, sum](const QModelIndex& i) {
        w->dxTreeListSumClick(sum->Column(i.column()).name);
      });
      auto front = [w, detail, sum] {
        detail->setVisible(w->TabIndex() == 1);
        sum->setVisible(w->TabIndex() == 0);
      };
      AddTabSet(*pane, {" 合计 ", " 明细 "}, w->TabIndex(), false,
                {RefButton(*pane, "刷新盈亏", [w] { w->btnRefClick(); })}, [w, front](int i) {
                  w->TabSetChange(i);
                  front();
                });
      front();
      break;
    }
  }
  return pane;
}

// The transfer window is made anew for every opening and goes when put out of view.
QWidget* MainWindowKit::MakeBank(QWidget* parent) {
  auto* pane = new TListPane(std::make_unique<TfrmBank>(listEngine_, *this, *bankLink_), parent);
  auto* w = static_cast<TfrmBank*>(&pane->Form());
  pane->SetMenu({{"设置列头显示", 0, [w](plat::TreeList&) { w->N1Click(); }},
                 {"自适应列宽", 0, [w](plat::TreeList&) { w->nAutoItemWidthClick(); }},
                 {"数据导出", 0, [w](plat::TreeList&) { w->nExportClick(); }}});
  auto* inputs = new TBankInputPanel(*w, pane);
  // Placed at 0, over the filter bar. This is one reason why TakeBackGrids looks the bar up and
  // does not assume that it comes first.
  static_cast<QBoxLayout*>(pane->layout())->insertWidget(0, inputs);
  // The callback points into a child widget of the pane, so the closing step below clears it
  // before the form runs FormClose.
  w->OnStateChanged = [inputs] { inputs->ShowFields(); };
  pane->OnClose = [w] {
    w->OnStateChanged = nullptr;
    w->FormClose();
  };
  pane->CloseOnHide = true;
  bank_ = pane;
  return pane;
}

TfrmBank* MainWindowKit::BankWindow() const { return bank_ ? static_cast<TfrmBank*>(&bank_->Form()) : nullptr; }

// The working-orders grid at the left of a splitter whose right part takes a docked window.
void MainWindowKit::AddDockSplitter(TListPane& pane) {
  auto* w = static_cast<TCancelFind_Form*>(&pane.Form());
  auto* split = new QSplitter(Qt::Horizontal, &pane);
  split->setObjectName("SplitterReight");
  split->setChildrenCollapsible(false);
  // Adding the grid to the splitter takes it out of the pane's own layout; the working-orders
  // window still owns it.
  split->addWidget(&w->dxTreeList());
  auto* area = new QWidget(split);
  auto* v = new QVBoxLayout(area);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  split->addWidget(area);
  // Hidden until something is docked, so the working orders have the full width at first.
  area->hide();
  pane.layout()->addWidget(split);
  // The signal reports the user dragging the handle; the setSizes call made when docking does not
  // raise it. The window receives the left part's width and the width of the handle.
  QObject::connect(split, &QSplitter::splitterMoved, &pane, [w, split] {
    w->SplitterMoved(split->sizes().value(0), split->handleWidth());
  });
  dockSplitter_ = split;
  dockArea_ = area;
}

// Compares addresses over the registered panes. The bank and statement windows are not in panes_,
// so they cannot be found here and cannot be docked.
TListPane* MainWindowKit::PaneOf(const TFatherForm* form) const {
  for (const auto& [kind, pane] : panes_)
    if (pane && &pane->Form() == form) return pane;
  return nullptr;
}

// An entry can exist with an empty pointer after its pane has closed, so both cases are tested.
// nullptr means that there is no such window now; this function never makes one.
TFatherForm* MainWindowKit::ListWindow(ListKind kind) const {
  auto it = panes_.find(kind);
  return it != panes_.end() && it->second ? &it->second->Form() : nullptr;
}

// The orders and working-orders windows keep the key themselves, and the popup items hold copies,
// so both are updated. The general query window has only the menu copy. A window made later reads
// the key while its menu is built.
void MainWindowKit::SetSysNoShortCut(int code) {
  if (auto* w = static_cast<TDownList_Form*>(ListWindow(ListKind::Orders))) w->SetSysNoShortCut(code);
  if (auto* w = static_cast<TCancelFind_Form*>(ListWindow(ListKind::WorkingOrders))) w->SetSysNoCancelShortCut(code);
  // The popup items were made with the key of their time.
  for (ListKind kind : {ListKind::Orders, ListKind::WorkingOrders, ListKind::GeneralQuery}) {
    auto it = panes_.find(kind);
    if (it != panes_.end() && it->second) it->second->SetMenuKey("按系统号撤单", static_cast<ShortCut>(code));
  }
}

GeneralTicketHost MainWindowKit::MakeGeneralHost() {
  GeneralTicketHost h;
  h.ListPanelRect = [this] {
    if (!main_) return QRect();
    return QRect(main_->panList->mapToGlobal(QPoint(0, 0)), main_->panList->size());
  };
  // Chooses the list by its action name, so the list tabs and menus follow just as if the user had
  // picked it.
  h.ShowOrderList = [this](bool twoColumns) {
    if (main_) main_->Execute(twoColumns ? "actDelQuery" : "actConsignIfor");
  };
  h.SetActiveTicket = [this](bool active) {
    if (!main_) return;
    if (active) main_->SetCurrentTicket(general_);
    else if (main_->CurrentTicket() == general_.data()) main_->SetCurrentTicket(ticket_);
  };
  h.SelectedQuote = [this]() -> std::optional<std::pair<std::string, std::string>> {
    if (!main_) return std::nullopt;
    RecSingleQuote* single = nullptr;
    RecCmbQuote* cmb = nullptr;
    main_->GetSelectedQuote(single, cmb);
    // A combination quote comes first and gives both contracts; a single quote gives its contract
    // and an empty second one. With neither there is no value.
    if (cmb) return std::pair(cmb->Commodity, cmb->Commodity2);
    if (single) return std::pair(single->Commodity, std::string());
    return std::nullopt;
  };
  return h;
}

void MainWindowKit::SetHint(const std::string& text, bool combination) {
  if (!combination) {
    if (ticket_) ticket_->SetHintText(text, true);
  } else if (general_) {
    general_->SetHintText(text);
  }
}

// ---- ListHost

TFatherForm* MainWindowKit::CurrentListForm() {
  if (!main_) return nullptr;
  auto* pane = dynamic_cast<TListPane*>(main_->CurrentListForm());
  return pane ? &pane->Form() : nullptr;
}

// The orders grid is the pattern for the others. Nothing is copied before that window exists, nor
// when the grid passed in is the orders grid itself.
void MainWindowKit::CopyGridStyle(plat::TreeList& grid) {
  if (auto* orders = static_cast<TDownList_Form*>(ListWindow(ListKind::Orders)))
    if (&orders->dxTreeList() != &grid) ::corvord::CopyGridStyle(orders->dxTreeList(), grid);
}

bool MainWindowKit::MainVisible() { return main_ && main_->isVisible(); }

void MainWindowKit::ShowOrdersWindow() {
  if (main_) main_->Execute("actConsignIfor");
}

void MainWindowKit::ShowWorkingOrdersWindow() {
  if (main_) main_->Execute("actDelQuery");
}

void MainWindowKit::ShowStateInfo(const std::string& text) {
  if (main_) main_->ShowStateInfo(text);
}

OrderTicketPort* MainWindowKit::OrderTicket() { return ticket_ ? ticketPort_.get() : nullptr; }

// The main window is asked first because showing the ticket may be what creates it; only then is
// it worth testing general_.
GeneralTicketPort* MainWindowKit::ShowGeneralTicket() {
  if (main_) main_->ShowCmbDownOrder();
  return general_ ? generalPort_.get() : nullptr;
}

void MainWindowKit::ShowCancelBySysNo() { ShowSysNoCancel(generalEngine_, main_); }

std::optional<QueryChoice> MainWindowKit::AskQuery(bool operatorRow) { return TOrderQuery_Form::Ask(operatorRow, main_); }

void MainWindowKit::Inform(const std::string& text) { MsgBox(text, 0, kMsgInfo); }

// False covers two outcomes: the user left the file dialog, which passes silently, or the file
// could not be written, which is reported before returning.
bool MainWindowKit::ExportGrid(const plat::TreeList& grid, bool visibleOnly, const std::string& proposedName) {
  plat::OPENFILENAME ofn;
  ofn.filters = {{"文本文件", "*.txt"}, {"所有文件", "*"}};
  ofn.file = proposedName;
  ofn.defExt = "txt";
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_PATHMUSTEXIST;
  if (!plat::GetSaveFileName(ofn) || ofn.file.empty()) return false;
  if (plat::WriteFileAtomic(ofn.file, GridText(grid, visibleOnly))) return true;
  Inform("文件" + ofn.file + "保存失败！");
  return false;
}

// Asks for the state of the keyboard now. The modifiers of the last event could be out of date
// when no key event has reached the program.
bool MainWindowKit::CtrlDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

void MainWindowKit::SetDownPanelVisible(bool visible) {
  if (main_) main_->SetDownPanelVisible(visible);
}

// The numbers 0, 1 and 2 stand for orders, fills and positions, and any other gives nullptr. With
// `make` false this only looks up an existing window; with it true, a missing one is created if
// the main window is attached.
TFatherForm* MainWindowKit::DoubleListWindow(int kind, bool make) {
  static constexpr ListKind kKinds[] = {ListKind::Orders, ListKind::Fills, ListKind::Positions};
  if (kind < 0 || kind > 2) return nullptr;
  const ListKind k = kKinds[kind];
  if (TFatherForm* w = ListWindow(k)) return w;
  if (!make || !main_) return nullptr;
  // Made in the list panel but out of view until its tab or the dock shows it.
  MakeList(k, main_->panList->findChild<QWidget*>("listArea"));
  return ListWindow(k);
}

// Puts a list window's grids beside the working orders at the given width. A nullptr, or a form
// without a registered pane, undocks what is there and hides the area.
void MainWindowKit::DockBesideWorkingOrders(TFatherForm* form, int width) {
  TListPane* pane = form ? PaneOf(form) : nullptr;
  // The area holds one window, so another one gives its grids back before the new one moves in.
  // When the same window is docked again, LendGrids does nothing and just the widths change.
  if (docked_ && docked_ != pane) {
    docked_->TakeBackGrids();
    docked_ = nullptr;
  }
  if (!dockArea_ || !dockSplitter_) return;
  if (!pane) {
    dockArea_->hide();
    return;
  }
  pane->LendGrids(*dockArea_);
  docked_ = pane;
  dockArea_->show();
  const int total = dockSplitter_->width();
  // Both sides keep at least one pixel. With a total of 800, a width of 300 gives 500 and 300, and
  // a width of 900 is cut to 799 beside 1. The inner max keeps the upper bound at 1 or more when
  // the splitter has no width yet, because std::clamp needs its bounds in order.
  width = std::clamp(width, 1, std::max(1, total - 1));
  dockSplitter_->setSizes({std::max(1, total - width), width});
}

int MainWindowKit::MainClientWidth() {
  if (!main_) return 0;
  return main_->centralWidget() ? main_->centralWidget()->width() : main_->width();
}

// The working-orders window going gives its docked window's grids back before they would go with it.
void MainWindowKit::ListWindowClosed(TFatherForm* form) {
  if (dynamic_cast<TCancelFind_Form*>(form) && docked_) {
    docked_->TakeBackGrids();
    docked_ = nullptr;
  }
}

// ---- TicketHost

bool MainWindowKit::OrderBarShown() {
  const MainAction* a = nullptr;
  if (main_) a = main_->Actions().Find("actShowDownPan");
  return !a || a->checked;
}

// The ticket knows actions by caption and the main window by name; captions_ translates between
// them. An unknown caption is ignored.
void MainWindowKit::RunAction(const std::string& caption) {
  if (const MainAction* a = captions_.ByCaption(caption); a && main_) main_->Execute(a->name);
}

void MainWindowKit::SetHoldVolText(const std::string& text) {
  if (main_) main_->SetHoldVolText(text);
}

void MainWindowKit::SetHoldVolVisible(bool visible) {
  if (main_) main_->SetHoldVolVisible(visible);
}

void MainWindowKit::TicketEntered() {
  if (main_) main_->SetCurrentTicket(ticket_);
}

void MainWindowKit::ShowContract(const std::string& code) {
  if (showContract_) showContract_(code);
}

void MainWindowKit::ShowColumnHeads(plat::TreeList& grid) { ShowListHeadSetup(grid); }

// ---- BindTickets

std::string MainWindowKit::TicketAccount() { return ticket_ ? TrimText(S(ticket_->ledCustomer->text())) : std::string(); }

// An order package fills the order ticket only if that already exists. A combination first brings
// up the general ticket, and general_ is tested afterwards because that call may have just made
// it.
void MainWindowKit::FillOrderTicket(const TISO8583Package& pkg, bool combination) {
  if (!combination) {
    if (ticket_) ticket_->FillFromPackage(&pkg);
    return;
  }
  if (main_) main_->ShowCmbDownOrder();
  if (general_) general_->FillFromPackage(pkg);
}

}  // namespace corvord
