/*
 * Builds the quote list's popup menu once and adapts it each time it opens. The constructor makes
 * the fixed items and wires them to the view or the host, and keeps pointers to those that change
 * later. UpdateCaptions rewrites texts from the hot key settings, while Opening, run by the menu's
 * aboutToShow signal, refills the block submenu and sets what is shown, enabled and checked.
 */
#include "analysis/quotes/report_menu.h"

#include <QMenu>
#include <string>

#include "analysis/core/blocks.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/hotkey_captions.h"

namespace zenterm {

namespace {

std::string HotkeyItem(const UtilSettings& settings, const char* caption, int command) {
  return std::string(caption) + "      " + HotkeyCaptionOf(settings, command);
}

template <typename Handler>
QAction* AddItem(QMenu* menu, const char* caption, Handler handler) {
  QAction* a = menu->addAction(Q(caption));
  // The menu is the connection's context object, so the handler, which holds a ReportMenu pointer,
  // is disconnected when that menu is destroyed.
  QObject::connect(a, &QAction::triggered, menu, handler);
  return a;
}

}  // namespace

ReportMenu::ReportMenu(ReportViewOps& view, ReportMenuHost& host, QWidget* parent)
    : view_(view), host_(host), menu_(std::make_unique<QMenu>(parent)) {
  QMenu* m = menu_.get();
  QMenu* views = m->addMenu(Q("变换画面(&P)"));
  AddItem(views, "闪电图(&T)", [this] { host_.PostShow(1); });
  AddItem(views, "分时图(&M)", [this] { host_.PostShow(2); });
  AddItem(views, "K线图(&K)", [this] { host_.PostShow(3); });
  views->addSeparator();
  news_ = AddItem(views, "新闻资讯", [this] { host_.PostShow(5); });
  m->addSeparator();
  addTab_ = AddItem(m, "添加板块", [this] { view_.AddBlockTab(); });
  closeTab_ = AddItem(m, "关闭板块", [this] { view_.CloseBlockTab(); });
  AddItem(m, "板块设置(&B)", [this] { host_.ManageBlocks(); });
  m->addSeparator();
  addToBlock_ = m->addMenu(Q("加入自选"));
  alarm_ = AddItem(m, "加入预警(&A)", [this] { host_.AddAlarm(); });
  remove_ = AddItem(m, "删除(&D)", [this] { host_.RemoveFromBlock(); });
  hide_ = AddItem(m, "隐藏(&H)", [this] { host_.HideRow(); });
  unhide_ = AddItem(m, "取消隐藏(&W)", [this] { host_.UnhideRows(); });
  m->addSeparator();
  AddItem(m, "编辑栏目(&E)", [this] { view_.EditColumns(); });
  link_ = AddItem(m, "联动(&S)", [this] { host_.ToggleLinked(); });
  link_->setCheckable(true);
  link_->setVisible(false);
  AddItem(m, "打印(&P)", [this] { host_.PrintView(); });
  m->addSeparator();
  AddItem(m, "属性(&O)", [this] { host_.EditScrolling(); });
  QObject::connect(m, &QMenu::aboutToShow, m, [this] { Opening(); });
}

// Defined here, where QMenu is a complete type, because the unique_ptr must be able to delete it;
// the header only declares the class.
ReportMenu::~ReportMenu() = default;

void ReportMenu::UpdateCaptions(const UtilSettings& settings) {
  news_->setText(Q(HotkeyItem(settings, "新闻资讯", 44)));
  addTab_->setText(Q(HotkeyItem(settings, "添加板块", 63)));
  closeTab_->setText(Q(HotkeyItem(settings, "关闭板块", 64)));
  addToBlock_->setTitle(Q(HotkeyItem(settings, "加入自选", 65)));
  const std::string key = HotkeyCaptionOf(settings, 81);
  // Without a hot key the caption keeps its &A mnemonic; with one, the key text takes its place.
  alarm_->setText(Q(key.empty() ? std::string("加入预警(&A)") : HotkeyItem(settings, "加入预警", 81)));
}

void ReportMenu::Opening() {
  // The submenu is rebuilt at each opening, so the old entries must go first or the blocks would
  // be listed again.
  addToBlock_->clear();
  if (TBlockGroup* blocks = host_.MenuBlocks()) {
    for (int id = 0; id < blocks->SlotCount(); ++id) {
      BlockGroupEntry* b = blocks->Slot(id);
      // Slots may be empty or out of use, so ids of the listed blocks can have gaps.
      if (!b || !b->inUse || b->kind != kBlockUser) continue;
      QAction* item = addToBlock_->addAction(Q(b->NameUtf8()));
      // id is captured by value, since the loop variable is gone by the time the item is clicked.
      QObject::connect(item, &QAction::triggered, addToBlock_, [this, id] { view_.AddCurrentToBlock(id); });
    }
  }
  const ReportMenuState s = host_.MenuState();
  closeTab_->setEnabled(s.tabCount > 1);
  // Removing and hiding exclude each other: a block above the preset kind offers removal, another
  // block offers hiding and unhiding, and no block offers none of them.
  const bool user = s.block && s.block->kind > kBlockPreset;
  remove_->setVisible(s.block && user);
  hide_->setVisible(s.block && !user);
  unhide_->setVisible(s.block && !user);
  link_->setChecked(s.linked);
}

}  // namespace zenterm
