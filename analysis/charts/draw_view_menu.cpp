/*
 * Builds a chart view's context menu once, in the constructor, and refreshes it each time Popup
 * opens it, since Popup runs Prepare first. An item either calls straight back into the host or
 * runs one of the commands handled here: the Esc key, the choice of another instrument, the price
 * alarm. The user-block submenu is refilled from the shell's block table in Prepare, while the key
 * texts in the captions wait for UpdateHotkeyCaptions. Both dialogs hold the shell's input.modal
 * flag at 1 while they are open.
 */
#include "analysis/charts/draw_view_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <cstdio>

#include "analysis/charts/quote_panel.h"
#include "analysis/core/blocks.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/core/zen_messages.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// Hot-key commands whose key text the menu shows.
enum : int {
  kKeyTick = 1, kKeyDetail = 28, kKeyBar = 30, kKeyKLine = 36, kKeyNews = 44, kKeyAddBlock = 65, kKeyInfo = 66,
  kKeyAlarm = 81,
};

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The format must hold exactly one %s, which takes the key text. A result longer than 127 bytes is
// cut by snprintf, not written past the buffer.
QString Format(const char* format, const std::string& key) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, key.c_str());
  return QString::fromStdString(buffer);
}

}  // namespace

DrawViewMenu::DrawViewMenu(DrawViewMenuHost& host) : host_(host) { Build(); }

DrawViewMenu::~DrawViewMenu() = default;

void DrawViewMenu::Build() {
  menu_ = std::make_unique<QMenu>(host_.MenuParent());
  QMenu* m = menu_.get();
  // The menu is the context object of each connection, so the handlers are disconnected when the
  // menu is destroyed. They capture this, which owns the menu.
  auto add = [](QMenu* menu, const char* caption, auto handler) {
    QAction* a = menu->addAction(Q(caption));
    QObject::connect(a, &QAction::triggered, menu, handler);
    return a;
  };
  DrawViewMenuItems& it = items_;
  it.back = add(m, "后退          ESC", [this] { GoBack(); });
  QMenu* forms = m->addMenu(Q("变换画面(&G)"));
  it.reportForm = add(forms, "报价画面(&P)", [this] { host_.ShowPaneForm(0); });
  it.tickForm = add(forms, "闪电图        0", [this] { host_.ShowPaneForm(1); });
  it.minuteForm = add(forms, "分时图(&M)", [this] { host_.ShowPaneForm(2); });
  it.klineForm = add(forms, "K线图         F5", [this] { host_.ShowPaneForm(3); });
  it.newsForm = add(forms, "新闻资讯      F9", [this] { host_.ShowPaneForm(5); });
  it.detailForm = add(forms, "成交报表      F1", [this] { host_.RunViewKey(kKeyDetail); });
  it.barForm = add(forms, "价量分布      F2", [this] { host_.RunViewKey(kKeyBar); });
  it.changeInstrument = add(m, "变更商品(&T)", [this] { ChangeInstrument(); });
  it.addToBlock = m->addMenu(Q("加入自选      Ctrl+Z"));
  it.addAlarm = add(m, "加入预警(&A)", [this] { AddAlarm(); });
  m->addSeparator();
  // Gets no handler here, and neither do the four pane items nor 属性; the view reaches them through
  // Items().
  it.analysis = m->addAction(Q("技术分析(&R)"));
  it.combinations = m->addMenu(Q("视图组合(&N)"));
  // A QActionGroup is exclusive by default, so checking one pane count unchecks the other three.
  // The submenu is its parent and deletes it.
  auto* group = new QActionGroup(it.combinations);
  const char* captions[4] = {"一图组合(&1)", "二图组合(&2)", "三图组合(&3)", "四图组合(&4)"};
  for (int i = 0; i < 4; ++i) {
    it.panes[i] = it.combinations->addAction(Q(captions[i]));
    it.panes[i]->setCheckable(true);
    group->addAction(it.panes[i]);
  }
  it.panes[2]->setChecked(true);
  m->addSeparator();
  it.infoWindow = add(m, "信息窗口      Ctrl+L", [this] { host_.ToggleInfoWindow(); });
  it.infoWindow->setCheckable(true);
  it.bigOrders = add(m, "大单提取(&F)", [this] { host_.ExtractBigOrders(); });
  it.brokerQueue = add(m, "显示经纪队列(&B)", [this] { host_.ToggleBrokerQueue(); });
  it.link = add(m, "联动(&S)", [this] { host_.ToggleLinked(); });
  it.link->setCheckable(true);
  it.print = add(m, "打印(&P)", [this] { host_.PrintChart(); });
  it.print->setVisible(false);
  it.properties = m->addAction(Q("属性(&O)"));
}

// Reads the state from the host at every opening, because the instrument, the link and the panel
// can change between two openings.
void DrawViewMenu::Prepare() {
  const PanelInstrument instrument = LookUpInstrument(host_.MenuShell().App().Markets(), host_.MenuStock());
  ShowLinked(host_.IsLinked());
  ShowInfoWindow(host_.InfoWindowChecked());
  items_.minuteForm->setVisible(true);
  // An instrument of an index group gets no tick chart item; the minute chart stays on offer for
  // every instrument.
  items_.tickForm->setVisible(!instrument.IndexGroup());
  RebuildBlockMenu();
  items_.brokerQueue->setVisible(instrument.MarketType() == kMarketStockHk);
  items_.changeInstrument->setEnabled(host_.MenuPicker() != nullptr);
}

void DrawViewMenu::Popup(int x, int y) {
  Prepare();
  plat::ExecPopupMenu(menu_.get(), QPoint(x, y));
}

void DrawViewMenu::ShowLinked(bool linked) { items_.link->setChecked(linked); }
void DrawViewMenu::ShowInfoWindow(bool checked) { items_.infoWindow->setChecked(checked); }

// The caption names what a click will switch to, not what is on screen: with the queue shown it
// offers the trade details. Prepare sets only the item's visibility, so the view has to call this
// when the state flips.
void DrawViewMenu::ShowBrokerQueue(bool shown) {
  items_.brokerQueue->setText(shown ? Q("显示成交明细(&B)") : Q("显示经纪队列(&B)"));
}

// Replaces the default keys written in Build with the configured ones. With F5 set for command 36
// the item reads "K线图", the padding, then "F5". The minute chart item is left out because its
// caption carries a mnemonic and no key.
void DrawViewMenu::UpdateHotkeyCaptions() {
  const UtilSettings& settings = host_.MenuShell().App().Settings();
  auto caption = [&settings](QAction* item, const char* format, int command) {
    item->setText(Format(format, HotkeyCaptionOf(settings, command)));
  };
  caption(items_.tickForm, "闪电图        %s", kKeyTick);
  caption(items_.klineForm, "K线图         %s", kKeyKLine);
  caption(items_.newsForm, "新闻资讯      %s", kKeyNews);
  caption(items_.detailForm, "成交报表      %s", kKeyDetail);
  caption(items_.barForm, "价量分布      %s", kKeyBar);
  // A submenu's caption belongs to its menuAction, so that action is the one to change.
  caption(items_.addToBlock->menuAction(), "加入自选      %s", kKeyAddBlock);
  const std::string alarmKey = HotkeyCaptionOf(settings, kKeyAlarm);
  // Without a key the caption falls back to the one with the &A mnemonic, so the item keeps a
  // keyboard access.
  items_.addAlarm->setText(alarmKey.empty() ? Q("加入预警(&A)") : Format("加入预警      %s", alarmKey));
  caption(items_.infoWindow, "信息窗口      %s", kKeyInfo);
}

void DrawViewMenu::RebuildBlockMenu() {
  QMenu* blockMenu = items_.addToBlock;
  // clear() also deletes the actions the submenu owns, and their connections with them, so
  // repeated openings do not pile up handlers. Without a block table the submenu stays empty.
  blockMenu->clear();
  TBlockGroup* blocks = host_.MenuShell().blockTable;
  if (!blocks) return;
  for (int id = 0; id < blocks->SlotCount(); ++id) {
    const BlockGroupEntry* entry = blocks->Slot(id);
    // Slots can be empty or out of use, and kinds up to kBlockPreset are not offered as targets.
    // The id is therefore the slot number, not the position in the submenu.
    if (!entry || !entry->inUse || entry->kind <= kBlockPreset) continue;
    QAction* item = blockMenu->addAction(QString::fromStdString(entry->NameUtf8()));
    item->setData(id);
    QObject::connect(item, &QAction::triggered, blockMenu, [this, id] { host_.AddToBlock(id); });
  }
}

void DrawViewMenu::GoBack() {
  const plat::HWND view = host_.ViewHandle();
  const plat::HWND focus = plat::GetFocus();
  // IsChild is false for the view itself, so focus on the view, outside it or nowhere all end with
  // the view as target. Posting queues the key, so it is handled after this handler has returned.
  const plat::HWND target = focus && plat::IsChild(view, focus) ? focus : view;
  plat::PostMessage(target, plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
}

void DrawViewMenu::ChangeInstrument() {
  InstrumentPicker* picker = host_.MenuPicker();
  if (!picker) return;
  InputState& input = host_.MenuShell().input;
  input.modal = 1;
  const std::optional<STKPTR> chosen = picker->PickInstrument(host_.MenuParent());
  // Cleared before ShowInstrument, so the switch to the new instrument runs with the modal flag
  // already off. A cancelled picker returns no value and the view keeps its instrument.
  input.modal = 0;
  if (chosen) host_.ShowInstrument(*chosen);
}

void DrawViewMenu::AddAlarm() {
  ShellContext& shell = host_.MenuShell();
  TAlarm* engine = shell.alarms;
  if (!engine) return;
  // The dialog edits this local record, so cancelling leaves the engine untouched.
  AlarmData alarm = AlarmData::For(host_.MenuStock());
  InputState& input = shell.input;
  input.modal = 1;
  const bool ok = RunModifyAlert(host_.MenuParent(), shell.App().Markets(), alarm);
  input.modal = 0;
  if (!ok) return;
  // A negative result means no alarm was added, and then no subscription is requested. The request
  // is posted to the frame's window, if there is a frame.
  if (engine->AddAlarm(alarm) >= 0) {
    if (PageFrame* frame = host_.MenuShell().pageFrame) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
  }
}

}  // namespace zenterm
