/*
 * Shows the engine's alarms in a grid and lets the user edit them. The list itself stays in the
 * engine, which the form borrows and which must outlive it: grid row r shows alarm r - 1, below
 * the titles in row 0. The handlers that change the list do so on the engine, then rebuild the
 * grid with RefreshGrid and notify the main frame with PostSubscribe. Without the refresh, rows
 * and alarms would no longer match.
 */
#include "analysis/shell/alarm_list_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_check.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_form_util.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/alarm_rows.h"
#include "analysis/shell/alarm_windows.h"
#include "platform/messages.h"
#include "platform/msgbox.h"

namespace zenterm {
namespace {

constexpr int kColumns = 8;
constexpr int kStatusColumn = 7;
const char* const kTitles[kColumns] = {"代码", "名称", "价格上限", "价格下限", "现手上限", "成交量上限", "持仓（金额）上限", "状态"};

// The form's two state pictures: a green disc for an armed alarm, a red one for a fired alarm.
void DrawStatePicture(plat::HDC dc, int x, int y, bool armed) {
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, armed ? plat::RGB(0, 96, 0) : plat::RGB(128, 0, 0)));
  plat::GdiHandle brush(plat::CreateSolidBrush(armed ? plat::RGB(40, 180, 40) : plat::RGB(230, 40, 40)));
  // Destruction runs in reverse order, so saved goes before the brush and pen it was given.
  plat::DcSaver saved(dc, pen.get(), brush.get());
  plat::Ellipse(dc, x, y, x + 12, y + 12);
}

constexpr unsigned kYesNoQuestion = plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST;

}  // namespace

TAlartfm::TAlartfm(TAlarm& engine, QWidget* owner, plat::HWND mainFrame)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), engine_(engine), mainFrame_(mainFrame) {
  setWindowTitle(QString::fromUtf8("预警设置"));

  StringGrid1 = new TStringGrid(this);
  StringGrid1->SetColCount(kColumns);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
  const plat::SIZE han = TextSizeIn(*StringGrid1, "商");
  const int w = han.cx;
  for (int c = 0; c < kColumns; ++c) StringGrid1->SetCells(c, 0, kTitles[c]);
  for (int c = 0; c <= 4; ++c) StringGrid1->SetColWidths(c, 4 * w + 10);
  StringGrid1->SetColWidths(5, 5 * w + 10);
  StringGrid1->SetColWidths(6, 8 * w + 10);
  StringGrid1->SetColWidths(7, 28);
  StringGrid1->SetDefaultRowHeight(han.cy + 4);
  StringGrid1->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& rect, TGridDrawState) {
    DrawStatusCell(col, row, rect);
  };
  StringGrid1->OnDblClick = [this](TObject*) { ModifyClick(); };

  CheckBox1 = new TXPCheckBox(this);
  CheckBox1->SetCaption("预警时播放声音");
  CheckBox1->SetChecked(engine_.soundOn != 0);
  CheckBox1->OnClick = [this](TObject*) { engine_.soundOn = CheckBox1->Checked() ? 1 : 0; };
  CheckBox2 = new TXPCheckBox(this);
  CheckBox2->SetCaption("预警时弹出提示窗口");
  CheckBox2->SetChecked(engine_.popupOn != 0);
  CheckBox2->OnClick = [this](TObject*) { engine_.popupOn = CheckBox2->Checked() ? 1 : 0; };
  CheckBox2->hide();

  BuildMenus();
  LayOut();
  // The columns add up to 33 * w + 98, which leaves 20 pixels over. With w = 12 they are five of
  // 58, then 70, 106 and 28, together 494 in a window of 514.
  resize(33 * w + 118, 320);
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(esc, &QShortcut::activated, this, [this] { hide(); });
  // Needs the two add actions, so it follows BuildMenus; adding stays disabled until a picker is
  // set.
  SetInstrumentPicker(nullptr);
  RefreshGrid();
}

TAlartfm::~TAlartfm() = default;

void TAlartfm::BuildMenus() {
  // Each call makes its own QAction, so the menu and the tool bar do not share one. The two for
  // adding are kept in members because SetInstrumentPicker has to switch both.
  auto action = [this](const char* text, void (TAlartfm::*handler)()) {
    auto* a = new QAction(QString::fromUtf8(text), this);
    QObject::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  MainMenu1 = new QMenuBar(this);
  QMenu* control = MainMenu1->addMenu(QString::fromUtf8("控制(&C)"));
  control->addAction(action("报警记录(&W)", &TAlartfm::RecordsClick));
  control->addSeparator();
  AddRowAction = action("添加行(&A)", &TAlartfm::AddClick);
  control->addAction(AddRowAction);
  control->addAction(action("删除行(&D)", &TAlartfm::DeleteClick));
  control->addAction(action("清空列表(&E)", &TAlartfm::ClearClick));
  control->addSeparator();
  control->addAction(action("关闭(&C)", &TAlartfm::CloseClick));
  QMenu* view = MainMenu1->addMenu(QString::fromUtf8("显示(&V)"));
  ToolBarAction = action("工具栏(&T)", &TAlartfm::ToolBarClick);
  ToolBarAction->setCheckable(true);
  ToolBarAction->setChecked(true);
  view->addAction(ToolBarAction);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddAction = action("添加", &TAlartfm::AddClick);
  ToolBar1->addAction(AddAction);
  ToolBar1->addAction(action("修改", &TAlartfm::ModifyClick));
  ToolBar1->addAction(action("删除", &TAlartfm::DeleteClick));
  ToolBar1->addAction(action("清空列表", &TAlartfm::ClearClick));
  ToolBar1->addSeparator();
  ToolBar1->addAction(action("报警记录", &TAlartfm::RecordsClick));
}

void TAlartfm::LayOut() {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 4);
  box->setSpacing(2);
  box->setMenuBar(MainMenu1);
  box->addWidget(ToolBar1);
  box->addWidget(StringGrid1, 1);
  auto* checks = new QHBoxLayout;
  checks->setContentsMargins(6, 0, 6, 0);
  CheckBox1->setFixedSize(160, 17);
  CheckBox2->setFixedSize(160, 17);
  checks->addWidget(CheckBox1);
  checks->addWidget(CheckBox2);
  checks->addStretch(1);
  box->addLayout(checks);
}

void TAlartfm::SetInstrumentPicker(InstrumentPicker* picker) {
  picker_ = picker;
  AddAction->setEnabled(picker != nullptr);
  AddRowAction->setEnabled(picker != nullptr);
}

void TAlartfm::FillRow(int row, const std::array<std::string, 8>& cells) {
  for (int c = 0; c < kColumns; ++c) StringGrid1->SetCells(c, row, cells[static_cast<std::size_t>(c)]);
}

void TAlartfm::RefreshGrid() {
  const int n = engine_.alarms.GetCount();
  // The grid keeps a body row under the titles even without alarms: 0 alarms give 2 rows, the
  // second blank, and 3 alarms give 4.
  StringGrid1->SetRowCount(1 + (n > 0 ? n : 1));
  if (n == 0) FillRow(1, {});
  for (int i = 0; i < n; ++i) FillRow(i + 1, AlarmListRow(engine_.Markets(), engine_.alarms.GetData()[i]));
  StringGrid1->Invalidate();
}

int TAlartfm::SelectedAlarm() const {
  // On an empty list the blank row 1 gives 0, which is not below a count of 0, so the result is
  // -1.
  const int i = StringGrid1->Row() - 1;
  return i >= 0 && i < engine_.alarms.GetCount() ? i : -1;
}

void TAlartfm::DrawStatusCell(int col, int row, const plat::RECT& rect) {
  if (col != kStatusColumn || row < 1) return;
  const std::string& state = StringGrid1->Cells(col, row);
  // The blank row of an empty list gets no disc. A state text other than kAlarmArmedText is drawn
  // red.
  if (state.empty()) return;
  DrawStatePicture(StringGrid1->Canvas(), rect.left + 5, rect.top + 1, state == kAlarmArmedText);
}

void TAlartfm::PostSubscribe() { plat::PostMessage(mainFrame_, WM_SUBSCRIBE, 0, 0); }

void TAlartfm::AddClick() {
  if (!picker_) return;
  // Tested before the picker opens, so that the user does not fill in an alarm that AddAlarm would
  // refuse.
  if (engine_.alarms.GetCount() >= kMaxAlarms) {
    plat::MessageBox(plat::HandleOf(this), "报警项目个数已达到上限，无法添加。  ", "错误",
                     plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
    return;
  }
  std::optional<STKPTR> stock = picker_->PickInstrument(this);
  if (!stock) return;
  AlarmData alarm = AlarmData::For(*stock);
  if (!RunModifyAlert(this, engine_.Markets(), alarm)) return;
  engine_.AddAlarm(alarm);
  RefreshGrid();
  PostSubscribe();
}

// Takes the alarm off the list while the dialog is open, so that CheckQuote cannot fire it halfway
// through an edit, and appends it afterwards. An edited alarm is armed again; a cancelled one goes
// back with its fired mark, which is why alarms.Add is used here and not AddAlarm, which clears
// the mark.
void TAlartfm::ModifyClick() {
  const int i = SelectedAlarm();
  if (i < 0) return;
  AlarmData alarm = engine_.alarms.GetAt(i);
  engine_.RemoveAlarm(i);
  RefreshGrid();
  AlarmData edited = alarm;
  if (RunModifyAlert(this, engine_.Markets(), edited)) {
    edited.fired = 0;
    edited.firedAt = {};
    engine_.alarms.Add(edited);
  } else {
    engine_.alarms.Add(alarm);   // as it was, fired or not
  }
  RefreshGrid();
  // The alarm is now last, and the last of n alarms is in row n: editing the first of 3 moves the
  // selection to row 3.
  StringGrid1->SetRow(engine_.alarms.GetCount());
  PostSubscribe();
}

void TAlartfm::DeleteClick() {
  const int i = SelectedAlarm();
  if (i < 0) return;
  const std::string text = "删除 " + StockName(engine_.Markets(), engine_.alarms.GetAt(i).stock) + " ？  ";
  if (plat::MessageBox(plat::HandleOf(this), text, "确认", kYesNoQuestion) != plat::IDYES) return;
  engine_.RemoveAlarm(i);
  RefreshGrid();
  PostSubscribe();
}

void TAlartfm::ClearClick() {
  if (engine_.alarms.GetCount() == 0) return;
  if (plat::MessageBox(plat::HandleOf(this), "删除全部项目？  ", "确认", kYesNoQuestion) != plat::IDYES) return;
  engine_.alarms.RemoveAll();
  RefreshGrid();
  PostSubscribe();
}

void TAlartfm::RecordsClick() {
  if (OnShowRecords) OnShowRecords();
}

void TAlartfm::ToolBarClick() {
  // isVisibleTo tells whether the bar itself is hidden, even while the form is not on screen. The
  // action toggles its own check mark when clicked, so the mark is set again to match the bar.
  const bool show = !ToolBar1->isVisibleTo(this);
  ToolBar1->setVisible(show);
  ToolBarAction->setChecked(show);
}

void TAlartfm::CloseClick() { hide(); }

void TAlartfm::closeEvent(QCloseEvent* e) {
  // Without ignore Qt would carry on with the close; the form is hidden instead and can be shown
  // again.
  e->ignore();
  hide();
}

}  // namespace zenterm
