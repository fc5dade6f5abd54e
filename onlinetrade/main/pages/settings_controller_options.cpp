// The option boxes of the settings page: the normal ticket's own boxes and the order lists' on the
// common page, which take effect at once; the others, the lock time and the sound gap on the
// further page, most of them storing their [configs] key the moment they are clicked.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

#include "onlinetrade/entrust/batch_orders.h"
#include "onlinetrade/entrust/order_list_page.h"
#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/settings_controller.h"
#include "onlinetrade/protocol/session_model.h"

namespace deltrex {

namespace {

// Option boxes that store their value the moment they are clicked.
struct ImmediateOption {
  FrameOption Box;
  const char* Caption;
  const char* Key;
  // A pointer to member, so one row serves both directions: ConnectImmediateOptionBoxes reads the
  // stored value through it for the first check mark and writes the new one through it on every
  // toggle.
  bool ClientSettings::*Flag;
};
// Row order is screen order: BuildOptionBoxes places the boxes on the further page in this
// sequence, two to a grid row. A new row needs nothing else here, because building and connecting
// both walk this table.
const ImmediateOption kImmediateOptions[] = {
    {FrameOption::AgentKeepsLastOrder, "代理委托不清空上次委托数据", "bCombineOrderNotClearLastOrderData",
     &ClientSettings::bCombineOrderNotClearLastOrderData},
    {FrameOption::BatchKeepsLastOrder, "批量委托不清空上次委托数据", "bbatchOrderNotClearLastOrderData",
     &ClientSettings::bbatchOrderNotClearLastOrderData},
    {FrameOption::DoubleClickPicksPrice, "双击拾取价格", "bCheckDoubleClickPickPrice", &ClientSettings::bCheckDoubleClickPickPrice},
    {FrameOption::ExchangeInHint, "隐藏委托提示栏", "bchkpnlHintexchange", &ClientSettings::bchkpnlHintexchange},
    {FrameOption::MinimizeToTray, "最小化为托盘图标", "bshowTray", &ClientSettings::bshowTray},
    {FrameOption::OrderHint, "委托确认再次提示", "bEntrustHint", &ClientSettings::bEntrustHint},
    {FrameOption::PreEnteredToTickets, "预埋单发送完不切换到委托界面", "bPreEntrustPageTransEntrstPage",
     &ClientSettings::bPreEntrustPageTransEntrstPage},
    {FrameOption::PickToGeneralOrder, "通用委托打开后委托拾取到通用委托中", "bPickOrderToNewEntrust",
     &ClientSettings::bPickOrderToNewEntrust},
    {FrameOption::GeneralKeepsLastOrder, "通用委托不清空上次委托数据", "bNotClearCommEntrustData",
     &ClientSettings::bNotClearCommEntrustData},
};

// Holds no flag or key, because these options do more than store a value. A row added to the table
// gets a box on the common page but has no effect until ConnectTicketOptionBoxes or
// ConnectStoredTicketBoxes connects it.
struct TicketOptionBox {
  FrameOption Box;
  const char* Caption;
};
constexpr TicketOptionBox kTicketOptionBoxes[] = {
    {FrameOption::DefaultSideShown, "下单默认显示买卖方向"},
    {FrameOption::ShanghaiDalianMarketPrice, "上海大连输入0转换涨跌停价格"},
    {FrameOption::OrderToHoldings, "下单时切换到持仓页面"},
    {FrameOption::TicketKeepsLastOrder, "下单不清空上次委托数据"},
    {FrameOption::PrefillCloseAmount, "开仓成交后自动填平仓单"},
    {FrameOption::ShowHedge, "显示套期保值委托"},
    {FrameOption::DoubleClickCancelHint, "双击委托撤单提示"},
    {FrameOption::FillAfterCancel, "撤单后自动填单"},
    {FrameOption::BatchAllowsPageChange, "批量委托完成前允许换页面"},
};

// A line that reads as a sentence with a short number edit inside it, left-aligned.
QWidget* EditLine(QWidget* page, const char* name, QLineEdit*& edit, const char* editName, const char* before,
                  const char* after, QHBoxLayout*& layout) {
  // `edit` and `layout` are handed back through the reference parameters, so the caller can read
  // the number later and put more widgets on the same line. Everything is a child of `line`, which
  // the page owns.
  auto* line = new QWidget(page);
  line->setObjectName(name);
  layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  edit = new QLineEdit(line);
  edit->setObjectName(editName);
  edit->setFixedWidth(48);
  layout->addWidget(new QLabel(QString::fromUtf8(before), line));
  layout->addWidget(edit);
  layout->addWidget(new QLabel(QString::fromUtf8(after), line));
  // The stretch has to stay the last item. It pushes the sentence to the left, and AddExtraLines
  // counts on it when it inserts the save button in front of it.
  layout->addStretch(1);
  return line;
}

}  // namespace

// The enumerator itself is the index, and the Connect methods use the result without a null test.
// An option must therefore have gone through AddPairedBox before anything asks for its box.
QCheckBox* SettingsController::OptionBox(FrameOption option) const {
  return optionBoxes_[static_cast<std::size_t>(option)];
}

void SettingsController::AddOptionBox(FrameOption option, QCheckBox* box) {
  optionBoxes_[static_cast<std::size_t>(option)] = box;
}

// Only creates and places the widgets. The check marks and the handlers of the table boxes come
// later from the Connect methods, so nothing built here writes a box's setting. The returned
// struct hands the remaining boxes and edits to the caller.
FrameOptionWidgets SettingsController::BuildOptionBoxes() {
  QWidget* commonPanel = host_.CommonOptionsPanel();
  QWidget* extraPanel = host_.ExtraOptionsPanel();
  // The ticket's own options on the common page, everything else on the further page.
  auto* common = new QGridLayout(commonPanel);
  auto* extra = new QGridLayout(extraPanel);
  common->setAlignment(Qt::AlignTop);
  extra->setAlignment(Qt::AlignTop);
  // Counts boxes, not grid rows; AddPairedBox turns it into a row and a column. The lambda below
  // captures it by reference, so each box takes the next place.
  int row = 0;
  auto box = [&](FrameOption option, const char* caption) {
    return AddPairedBox(extraPanel, extra, row, option, caption);
  };
  // The common page has its own count. The nine ticket boxes take places 0 to 8, so the two
  // closing boxes land on place 9 (row 4, right) and place 10 (row 5, left).
  int place = 0;
  AddTicketOptionBoxes(commonPanel, common, place);
  for (auto [option, caption] : {std::pair{FrameOption::ShowCloseOpen, "使用反向开仓功能"},
                                 std::pair{FrameOption::ShowCloseToday, "使用平仓+平今功能"}})
    AddPairedBox(commonPanel, common, place, option, caption);
  for (const ImmediateOption& o : kImmediateOptions) box(o.Box, o.Caption);
  FrameOptionWidgets out;
  out.ShowNewCombineBtn = box(FrameOption::GeneralOrderButton, "显示通用委托按钮");
  out.CombinePrice = box(FrameOption::CombinationPrice, "行情关联(点击买价、买量、卖价、卖量是否传递到委托界面)");
  out.LockScreen = box(FrameOption::LockScreen, "启用自动锁屏");
  AddExtraLines(extra, row, out);
  return out;
}

// The lock time, the statement kind and the sound gap, below the further page's boxes.
void SettingsController::AddExtraLines(QGridLayout* extra, int row, FrameOptionWidgets& out) {
  // `row` is still the number of boxes placed. With the 12 boxes built above, the last sits in
  // grid row 5 and the lines below go to rows 7, 8 and 9. The + 1 matters for an odd count: 13
  // boxes would reach row 6, and 13 / 2 alone would put the lock line on top of the last one.
  QWidget* page = host_.ExtraOptionsPanel();
  // "系统等待" [minutes] "分钟后自动锁屏": the up-down and the buttons join the line later.
  QHBoxLayout* lock = nullptr;
  extra->addWidget(EditLine(page, "pnlLockTime", out.LockTime, "edtLockTime", "系统等待", "分钟后自动锁屏", lock),
                   row / 2 + 1, 0, 1, 2);
  // Both radio buttons have the page itself as parent, which is what makes Qt treat them as an
  // exclusive pair without a button group. Another radio button placed directly on this page would
  // join that pair.
  out.FundJour = new QRadioButton(QString::fromUtf8("资金流水"), page);
  out.AllJour = new QRadioButton(QString::fromUtf8("全部流水"), page);
  extra->addWidget(out.FundJour, row / 2 + 2, 0);
  extra->addWidget(out.AllJour, row / 2 + 2, 1);
  QHBoxLayout* sound = nullptr;
  QWidget* soundLine = EditLine(page, "pnlSoundTime", edtSoundTime, "edtSoundTime",
                                "连续两次声音之间的播放时间间隔需大于", "秒", sound);
  out.SoundTime = edtSoundTime;
  auto* save = new QPushButton(QString::fromUtf8("保存"), soundLine);
  save->setObjectName("btnSaveSoundTime");
  // The line holds label, edit, label and stretch, so count() - 1 is index 3 and the button goes
  // just before the stretch, next to the text.
  sound->insertWidget(sound->count() - 1, save);
  extra->addWidget(soundLine, row / 2 + 3, 0, 1, 2);
  // A text that is no number, or a number below 1, is first replaced in the edit by "1", and only
  // then is the edit read back. Thus "abc" and "0" both end as "1" in the edit, the settings and
  // the file alike, while "5" stays as it is.
  QObject::connect(save, &QPushButton::clicked, signals_.get(), [this] {
    bool ok = false;
    int seconds = edtSoundTime->text().toInt(&ok);
    if (!ok || seconds < 1) edtSoundTime->setText("1");
    ClientSettings& settings = frame_.Settings();
    settings.PlaySoundTime = edtSoundTime->text().toStdString();
    WriteClientIniString(frame_.ClientIni(), "configs", "PlaySoundTime", settings.PlaySoundTime);
  });
}

// Needs the boxes of BuildOptionBoxes. Each box gets its stored value before its handler is
// connected; the other way round, loading would write the keys straight back to the file.
void SettingsController::ConnectImmediateOptionBoxes() {
  for (const ImmediateOption& o : kImmediateOptions) {
    QCheckBox* b = OptionBox(o.Box);
    b->setChecked(frame_.Settings().*o.Flag);
    // `toggled` also fires when code calls setChecked, so a change made by the program is stored
    // like a click. The signals_ object is the connection's context: once it is gone, the handler
    // can no longer run on a dead controller.
    QObject::connect(b, &QCheckBox::toggled, signals_.get(), [this, o](bool on) {
      frame_.Settings().*o.Flag = on;
      WriteClientIniBool(frame_.ClientIni(), "configs", o.Key, on);
    });
  }
}

// `place` runs left to right, then down: 0 is row 0 left, 1 is row 0 right, 3 is row 1 right. It
// is advanced for the caller, who must keep one counter per grid or boxes would share a cell.
QCheckBox* SettingsController::AddPairedBox(QWidget* page, QGridLayout* grid, int& place, FrameOption option,
                                            const char* caption) {
  auto* b = new QCheckBox(QString::fromUtf8(caption), page);
  b->setObjectName(OptionObjectName(option));
  grid->addWidget(b, place / 2, place % 2);
  ++place;
  AddOptionBox(option, b);
  // The sequence in this list is the one ReflowOptionBoxes uses, so boxes keep their relative
  // order when gaps are closed. A box that is placed by other means is not moved by it.
  pairedOptionBoxes_.push_back(b);
  return b;
}

void SettingsController::AddTicketOptionBoxes(QWidget* page, QGridLayout* grid, int& place) {
  for (const TicketOptionBox& o : kTicketOptionBoxes) AddPairedBox(page, grid, place, o.Box, o.Caption);
}

// A box the login or the program does not offer leaves no hole in its page.
void SettingsController::ReflowOptionBoxes() {
  // One counter per grid, created at 0 on first use, since the list mixes the boxes of both pages.
  std::map<QGridLayout*, int> places;
  for (QCheckBox* b : pairedOptionBoxes_) {
    auto* grid = qobject_cast<QGridLayout*>(b->parentWidget()->layout());
    if (!grid) continue;
    // This takes the box out of the grid only; the page still owns it. A hidden box therefore
    // remains in the list and gets a place again if it is shown and this method runs once more.
    grid->removeWidget(b);
    // isHidden and not isVisible: a box on a page that is not on screen is not visible either, and
    // would wrongly lose its place.
    if (b->isHidden()) continue;
    int& place = places[grid];
    grid->addWidget(b, place / 2, place % 2);
    ++place;
  }
}

void SettingsController::ConnectTicketOptionBoxes() {
  // Runs after BuildOptionBoxes, and needs the host's ticket, order list and batch page, as stored
  // values are passed on to them at once.
  ClientSettings& settings = frame_.Settings();
  // The ticket's handlers keep the flag and write the key; the settings follow for the close.
  using enum FrameOption;
  for (auto [option, flag, click] :
       {std::tuple{DefaultSideShown, &ClientSettings::showDefaultBS, &NormalTicket::chkShowDefauBuySalClick},
        std::tuple{ShanghaiDalianMarketPrice, &ClientSettings::bShdlshijia, &NormalTicket::chkShdlshijiaClick},
        std::tuple{OrderToHoldings, &ClientSettings::bAutoOrderToHold, &NormalTicket::chkAutoorderToHoldClick},
        std::tuple{TicketKeepsLastOrder, &ClientSettings::bNotClearLastOrderData,
                   &NormalTicket::chkNotClearlastOrderDataClick}}) {
    QCheckBox* b = OptionBox(option);
    b->setChecked(settings.*flag);
    // The flag and the ticket method are copied into the handler because the loop's names end with
    // each pass. The setting is changed first, then the ticket is told, and the sync comes last so
    // that the widgets show the model as the ticket left it.
    QObject::connect(b, &QCheckBox::toggled, signals_.get(), [this, flag = flag, click = click](bool on) {
      frame_.Settings().*flag = on;
      (host_.Ticket().*click)(on);
      frame_.SyncFromModel();
    });
  }
  // Offered only where the program's settings file asks for it; hidden, the option does nothing.
  OptionBox(ShanghaiDalianMarketPrice)->setVisible(frame_.Model().ticket.normal.zeroForLimitPrice.Visible);

  // Loading only sets the box; SetPrefillCloseOption is called from here on a later toggle.
  QCheckBox* prefill = OptionBox(PrefillCloseAmount);
  prefill->setChecked(settings.bOpenAutoFitDropParmeter);
  QObject::connect(prefill, &QCheckBox::toggled, signals_.get(), [this](bool on) {
    frame_.Settings().bOpenAutoFitDropParmeter = on;
    host_.SetPrefillCloseOption(on);
    WriteClientIniBool(frame_.ClientIni(), "configs", "bOpenAutoFitDropParmeter", on);
  });

  QCheckBox* hedge = OptionBox(ShowHedge);
  hedge->setChecked(settings.ShowHedge);
  // The box was set before its handler is connected, so the ticket has to be told the stored value
  // directly.
  host_.Ticket().CheckBoxSHowHedgeClick(settings.ShowHedge);
  // The order counts: the ticket takes the new value first, then the widgets are synced and
  // refreshed, and the panels are arranged last, around what is now shown.
  QObject::connect(hedge, &QCheckBox::toggled, signals_.get(), [this](bool on) {
    frame_.Settings().ShowHedge = on;
    host_.Ticket().CheckBoxSHowHedgeClick(on);
    frame_.SyncFromModel();
    host_.RefreshNormalTicket();
    host_.ArrangeTicketPanels();   // the buttons take the hedge box's place, or give it back
  });
  ConnectStoredTicketBoxes();
  host_.RefreshNormalTicket();
  // Comes last because it must see which boxes were hidden above. If the Shanghai and Dalian box
  // at place 1 is hidden, the holdings box moves from row 1 left to row 0 right, and each later
  // one moves up a place.
  ReflowOptionBoxes();
}

// The order lists' and the batch page's boxes: the flag kept, the page told at once.
void SettingsController::ConnectStoredTicketBoxes() {
  // Applies the stored value once by hand, since setChecked runs before the connection exists, and
  // then again on each toggle. `apply` is copied into the handler and asks the host for its page
  // at every call, so no reference to a page is held.
  auto stored = [this](FrameOption option, bool ClientSettings::*flag, std::function<void(bool)> apply) {
    QCheckBox* b = OptionBox(option);
    b->setChecked(frame_.Settings().*flag);
    apply(frame_.Settings().*flag);
    QObject::connect(b, &QCheckBox::toggled, signals_.get(), [this, flag, apply](bool on) {
      frame_.Settings().*flag = on;
      apply(on);
    });
  };
  stored(FrameOption::DoubleClickCancelHint, &ClientSettings::DoubleClickWithdrw,
         [this](bool on) { host_.OrderList().List.DoubleClickConfirm = on; });
  stored(FrameOption::FillAfterCancel, &ClientSettings::WithdrwEntrust,
         [this](bool on) { host_.OrderList().List.FillTicketAfterCancel = on; });
  stored(FrameOption::BatchAllowsPageChange, &ClientSettings::AllBatchChangePage,
         [this](bool on) { host_.Batches().AllowPageChange = on; });
}

}  // namespace deltrex
