/*
 * Shows the fired alarms in a grid and lets the user act on the selected one. Refresh fills the
 * grid and stocks in the same loop, so grid row y belongs to stocks entry y - 1, and
 * ShowTrendClick depends on that. Stopping sounds goes to the engine, while the trend and the
 * settings go through the frame links. Both are held by reference and have to outlive the window.
 */
#include "analysis/shell/alarm_win.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "analysis/controls/xp_string_grid.h"
#include "analysis/controls/xp_button.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/alarm_form_util.h"
#include "analysis/shell/alarm_rows.h"
#include "analysis/shell/alarm_windows.h"

namespace zenterm {
namespace {

const char* const kTitles[4] = {"商品名称", "报警时间", "当前价格", "报警原因"};

}  // namespace

TAlarmWin::TAlarmWin(TAlarm& engine, AlarmFrameLinks& links, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), engine_(engine), links_(links) {
  setWindowTitle(QString::fromUtf8("预警系统"));

  StringGrid1 = new TXPStringGrid(this);
  StringGrid1->SetColCount(4);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
  // Widths are measured from sample texts plus a margin; the date sample has the 16 characters
  // that FiredTimeText produces.
  const int widths[4] = {TextSizeIn(*StringGrid1, "商品代码").cx + 10,
                         TextSizeIn(*StringGrid1, "0000-00-00 00:00").cx + 30,
                         TextSizeIn(*StringGrid1, "00000.00").cx + 20, TextSizeIn(*StringGrid1, "超过价格上限").cx + 10};
  int total = 0;
  for (int c = 0; c < 4; ++c) {
    StringGrid1->SetCells(c, 0, kTitles[c]);
    StringGrid1->SetColWidths(c, widths[c]);
    total += widths[c];
  }
  StringGrid1->SetDefaultRowHeight(TextSizeIn(*StringGrid1, "商").cy + 4);

  Label1 = new QLabel(QString::fromUtf8("提示: 已经报警过的项目，不会继续报警。          除非再次对其进行设置。"), this);
  Label1->setWordWrap(true);
  // Three parallel tables: entry i gives the member to fill, its caption and its handler, so a new
  // button needs an entry in each.
  TXPButton** buttons[4] = {&Button1, &Button2, &Button3, &Button4};
  const char* captions[4] = {"中止声音", "查看走势", "设置", "关闭"};
  void (TAlarmWin::*handlers[4])() = {&TAlarmWin::StopSoundClick, &TAlarmWin::ShowTrendClick,
                                      &TAlarmWin::SettingsClick, &TAlarmWin::CloseClick};
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int i = 0; i < 4; ++i) {
    auto* b = new TXPButton(this);
    b->SetCaption(captions[i]);
    b->setFixedSize(75, 25);
    // The handler is copied into the lambda because the local table is gone by the time of a
    // click.
    b->OnClick = [this, h = handlers[i]](TObject*) { (this->*h)(); };
    row->addWidget(b);
    *buttons[i] = b;
  }

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(6, 6, 6, 6);
  box->addWidget(StringGrid1, 1);
  box->addWidget(Label1);
  box->addLayout(row);
  resize(total + 100, 300);
  // Fills a new window at once, so its creator need not call Refresh.
  Refresh();
}

TAlarmWin::~TAlarmWin() = default;

void TAlarmWin::Refresh() {
  const std::vector<TriggeredRow> rows = TriggeredRows(engine_.Settings().timeZones, engine_.Markets(), engine_.alarms);
  stocks.RemoveAll();
  // One header row plus the alarms, but at least one body row: 3 alarms give 4 rows, none gives 2.
  StringGrid1->SetRowCount(1 + (rows.empty() ? 1 : static_cast<int>(rows.size())));
  // Blanks the first body row, which would otherwise keep its old texts when no fired alarm is
  // left.
  for (int c = 0; c < 4; ++c) StringGrid1->SetCells(c, 1, "");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = static_cast<int>(r) + 1;
    StringGrid1->SetCells(0, y, rows[r].name);
    StringGrid1->SetCells(1, y, rows[r].time);
    StringGrid1->SetCells(2, y, rows[r].price);
    StringGrid1->SetCells(3, y, rows[r].reason);
    stocks.Add(rows[r].stock);
  }
  StringGrid1->Invalidate();
}

void TAlarmWin::StopSoundClick() { engine_.StopSounds(); }

void TAlarmWin::ShowTrendClick() {
  const int i = StringGrid1->Row() - 1;
  // Rejects the header (i = -1) and the empty placeholder row, where i is 0 but stocks is empty.
  // The window then stays open.
  if (i < 0 || i >= stocks.GetCount()) return;
  if (TMultiViewMain* page = links_.PageWindow()) ShowAlarmTrend(*page, stocks.GetAt(i), links_.TickChartFirst());
  hide();
}

void TAlarmWin::SettingsClick() {
  // Hidden first because this window stays on top and could cover what the settings command opens.
  hide();
  links_.RunAlarmSettings();
}

void TAlarmWin::CloseClick() { hide(); }

void TAlarmWin::closeEvent(QCloseEvent* e) {
  // Ignoring the event makes Qt keep the widget, so the next showing reuses it with its size and
  // position.
  e->ignore();
  hide();
}

}  // namespace zenterm
