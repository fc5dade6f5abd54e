// The K-line chart's own menu items, made once with the view; their checks follow the view when
// the menu opens.
#include "analysis/charts/kline_menu_items.h"

#include <initializer_list>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "analysis/charts/kline_period.h"
#include "analysis/charts/tech_form.h"
#include "analysis/formula/index_manager.h"
#include "platform/text.h"

namespace zenterm {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A library item's caption: the name padded to 16 characters, then the description, at most 111.
QString LibraryItemCaption(const CZkIndex& index) {
  // The name is still GBK here, so the padding counts bytes: "MACD" gets 12 spaces, and a name of
  // four Chinese characters gets 8.
  std::string text = plat::FieldToString(index.Name, sizeof index.Name);
  if (text.size() < 16) text.resize(16, ' ');
  text += plat::FieldToString(index.Description, sizeof index.Description);
  // Cut while still in GBK, because the limit of 111 counts GBK bytes and not UTF-8 ones.
  return QString::fromUtf8(plat::GbkToUtf8(plat::GbkTruncate(text, 111)));
}

// A QActionGroup is exclusive by default, so Prepare checks one item and the others clear
// themselves. The group belongs to owner and goes with it.
void Exclusive(QObject* owner, std::initializer_list<QAction*> items) {
  auto* group = new QActionGroup(owner);
  for (QAction* a : items) {
    a->setCheckable(true);
    group->addAction(a);
  }
}

}  // namespace

KLineChartMenus::KLineChartMenus(KLineMenuHost& host, const CZkIndexManager* library) : host_(host), library_(library) {}

// Defined here, where QMenu is a complete type; the header just declares it, and the unique_ptr
// members need the full type to delete their menus.
KLineChartMenus::~KLineChartMenus() = default;

// A caption given through SetCaption wins; fallback is UTF-8 and is used for an item that has
// none.
QString KLineChartMenus::CaptionOf(const char* item, const char* fallback) const {
  const auto it = captions_.find(item);
  return Q(it != captions_.end() ? it->second.c_str() : fallback);
}

QAction* KLineChartMenus::Command(QMenu* menu, const QString& caption, KLineMenuCommand command, int arg) {
  QAction* a = menu->addAction(caption);
  // The menu is the connection's context, so the connection ends with it. The handler holds this
  // object by pointer, which therefore has to live as long as the items can be triggered.
  QObject::connect(a, &QAction::triggered, menu, [this, command, arg] { host_.RunMenuCommand(command, arg); });
  return a;
}

void KLineChartMenus::Build(const KLineBaseMenu& base, QWidget* owner) {
  // BuildOverlayItems sets the item that Built() tests, so a second call stops here and adds
  // nothing twice. Besides popup, the base menu must bring analysis and layouts, which the steps
  // below use directly.
  if (!base.popup || Built()) return;
  base_ = base;
  BuildOverlayItems();
  BuildAnalysisItems();
  BuildPeriodItems();
  BuildPaneCountItems();
  if (base_.properties) {
    QObject::connect(base_.properties, &QAction::triggered, base_.popup,
                     [this] { host_.RunMenuCommand(KLineMenuCommand::kProperties, 0); });
  }
  BuildObjectMenus(owner);
}

// Overlays, the spread, the palette and the ex-rights states come before 技术分析.
void KLineChartMenus::BuildOverlayItems() {
  using C = KLineMenuCommand;
  KLineMenuItems& i = items_;
  // A menu that is not shown itself: it owns the new items and is the context of their
  // connections. It has to stay alive as a child of the popup, because inserting an action
  // elsewhere does not hand over its ownership.
  auto* own = new QMenu(base_.popup);
  i.overlay = Command(own, CaptionOf("N29", "商品叠加"), C::kOverlay);
  i.overlayAxes = own->addMenu(Q("叠加坐标(&D)"));
  i.relativeAxis = Command(i.overlayAxes, Q("相对坐标(&R)"), C::kOverlayAxis, 0);
  i.absoluteAxis = Command(i.overlayAxes, Q("绝对坐标(&A)"), C::kOverlayAxis, 1);
  i.spread = Command(own, CaptionOf("N20", "套利分析"), C::kSpread);
  i.lineTools = Command(own, CaptionOf("NLine", "画线工具"), C::kLineTools);
  i.exRights = own->addMenu(Q("除权状态(&W)"));
  i.noExRights = Command(i.exRights, Q("不除权(&R)"), C::kExRights, static_cast<int>(ExRightsItem::kNone));
  i.forwardRights = Command(i.exRights, CaptionOf("N27", "前复权"), C::kExRights, static_cast<int>(ExRightsItem::kForward));
  i.backwardRights = Command(i.exRights, CaptionOf("N28", "后复权"), C::kExRights, static_cast<int>(ExRightsItem::kBackward));
  Exclusive(i.overlayAxes, {i.relativeAxis, i.absoluteAxis});
  Exclusive(i.exRights, {i.noExRights, i.forwardRights, i.backwardRights});
  // Each item goes directly before 技术分析, so one after another they keep the order in which they
  // were made.
  for (QAction* a : own->actions()) base_.popup->insertAction(base_.analysis, a);
}

// 主图坐标, 坐标反转 and the indicator commands under 技术分析.
void KLineChartMenus::BuildAnalysisItems() {
  using C = KLineMenuCommand;
  KLineMenuItems& i = items_;
  auto* analysis = new QMenu(base_.popup);
  // RebuildLibraryItems later reaches this submenu through base_.analysis->menu().
  base_.analysis->setMenu(analysis);
  i.mainScale = analysis->addMenu(Q("主图坐标(&C)"));
  i.valueScale = Command(i.mainScale, Q("数值坐标(&V)"), C::kMainScale, 0);
  i.percentScale = Command(i.mainScale, Q("百分比坐标(&P)"), C::kMainScale, 1);
  i.logScale = Command(i.mainScale, Q("对数坐标(&L)"), C::kMainScale, 2);
  // Prepare does not show this item either, but it stays in the exclusive group: with scale kind 2
  // it takes the check, and neither visible scale is marked.
  i.logScale->setVisible(false);
  Exclusive(i.mainScale, {i.valueScale, i.percentScale, i.logScale});
  i.reversalMenu = analysis->addMenu(Q("坐标反转(&E)"));
  // The state passed to Prepare does not include this switch, so it is asked of the host each time
  // the submenu opens. By then reverseSub, made just below, exists.
  QObject::connect(i.reversalMenu, &QMenu::aboutToShow, i.reversalMenu,
                   [this] { items_.reverseSub->setChecked(host_.SubChartsReversed()); });
  i.reversal = Command(i.reversalMenu, CaptionOf("N37", "启用"), C::kReversal);
  i.reverseSub = Command(i.reversalMenu, Q("反转副图(&S)"), C::kReverseSub);
  i.reversal->setCheckable(true);
  i.reverseSub->setCheckable(true);
  analysis->addSeparator();
  i.eraseIndex = Command(analysis, Q("删除指标(&D)"), C::kEraseIndex);
  // Hidden until Prepare finds a selected indicator that may be deleted.
  i.eraseIndex->setVisible(false);
  i.indexParams = Command(analysis, Q("指标参数(&P)"), C::kIndexParams);
  i.referenceLines = Command(analysis, Q("参考线(&R)"), C::kReferenceLines);
  i.indexManager = Command(analysis, CaptionOf("N30", "指标管理      Ctrl+F"), C::kIndexManager);
  // The library's groups follow this separator; they are made anew each time the menu opens.
  analysis->addSeparator();
}

// 变换周期: one item per period, its Tag the period code.
void KLineChartMenus::BuildPeriodItems() {
  auto* periods = new QMenu(Q("变换周期(&C)"), base_.popup);
  items_.periods = periods;
  auto* cycles = new QActionGroup(periods);
  for (int code = kCycle1Min; code <= kCycle240Min; ++code) {
    const CycleControls* c = FindCycleControls(code);
    // Period codes in the range that have no controls get no item.
    if (!c) continue;
    QAction* a = Command(periods, CaptionOf(c->chartItem, c->chartCaption), KLineMenuCommand::kPeriod, code);
    a->setCheckable(true);
    // Prepare works from these two values alone: the data is compared with the current cycle for
    // the check, and the object name is the key under which the caption is looked up again.
    a->setData(code);
    a->setObjectName(QString::fromLatin1(c->chartItem));
    cycles->addAction(a);
  }
  base_.popup->insertMenu(base_.layouts->menuAction(), periods);
}

// 视图组合: the pane count, up to six on a K-line chart.
void KLineChartMenus::BuildPaneCountItems() {
  items_.fivePanes = base_.layouts->addAction(Q("五图组合(&5)"));
  items_.sixPanes = base_.layouts->addAction(Q("六图组合(&6)"));
  QAction* counts[6] = {base_.paneCounts[0], base_.paneCounts[1], base_.paneCounts[2], base_.paneCounts[3],
                        items_.fivePanes,    items_.sixPanes};
  // The five- and six-pane items join the group the view's own items are already in, so one check
  // clears the others across all six. Without a group each item is still set singly by
  // CheckPaneCount.
  QActionGroup* group = base_.paneCounts[0] ? base_.paneCounts[0]->actionGroup() : nullptr;
  for (int i = 0; i < 6; ++i) {
    if (!counts[i]) continue;
    counts[i]->setCheckable(true);
    if (group) group->addAction(counts[i]);
    // The index starts at 0 and the command's argument at 1, so the fifth item, i = 4, asks for 5
    // panes.
    QObject::connect(counts[i], &QAction::triggered, base_.popup,
                     [this, i] { host_.RunMenuCommand(KLineMenuCommand::kPaneCount, i + 1); });
  }
}

// The line menu and the indicator menu, shown over a line or a selected indicator.
void KLineChartMenus::BuildObjectMenus(QWidget* owner) {
  using C = KLineMenuCommand;
  // Both menus are children of owner and also held by unique_ptr. This object must be destroyed
  // before owner, or the menus would be deleted twice.
  lineMenu_ = std::make_unique<QMenu>(owner);
  items_.deleteLine = Command(lineMenu_.get(), Q("删除画线(&E)"), C::kDeleteLine);
  Command(lineMenu_.get(), Q("全部删除(&A)"), C::kDeleteAllLines);
  Command(lineMenu_.get(), Q("画线属性(&P)"), C::kLineProperties);

  indexMenu_ = std::make_unique<QMenu>(owner);
  items_.deleteIndex = Command(indexMenu_.get(), Q("删除指标(&D)"), C::kDeleteIndex);
  items_.indexParamsOfIndex = Command(indexMenu_.get(), Q("指标参数(&P)"), C::kIndexParams);
  items_.editFormula = Command(indexMenu_.get(), Q("修改公式(&F)"), C::kEditFormula);
}

// Setting a check in code does not emit triggered, so this never sends a kPaneCount command back
// to the host.
void KLineChartMenus::CheckPaneCount(int count) {
  QAction* counts[6] = {base_.paneCounts[0], base_.paneCounts[1], base_.paneCounts[2], base_.paneCounts[3],
                        items_.fivePanes,    items_.sixPanes};
  for (int i = 0; i < 6; ++i)
    if (counts[i]) counts[i]->setChecked(i + 1 == count);
}

void KLineChartMenus::Prepare(const KLineMenuState& s) {
  if (!Built()) return;
  KLineMenuItems& i = items_;
  // The hot keys may have been redefined since the items were made.
  const std::pair<QAction*, const char*> captioned[] = {{i.overlay, "N29"},       {i.spread, "N20"},
                                                        {i.lineTools, "NLine"},   {i.forwardRights, "N27"},
                                                        {i.backwardRights, "N28"}, {i.reversal, "N37"},
                                                        {i.indexManager, "N30"}};
  // The present text serves as the fallback, so an item without an entry in captions_ keeps the
  // caption it has.
  for (const auto& [action, item] : captioned) action->setText(CaptionOf(item, action->text().toUtf8().constData()));
  for (QAction* a : i.periods->actions()) {
    a->setText(CaptionOf(a->objectName().toLatin1().constData(), a->text().toUtf8().constData()));
    a->setChecked(a->data().toInt() == s.cycle);
  }
  i.eraseIndex->setVisible(s.erasable);
  RebuildLibraryItems();
  // While the data table is shown, the chart's analysis and layout submenus are taken out of the
  // menu.
  base_.analysis->setVisible(!s.tableShown);
  base_.layouts->menuAction()->setVisible(!s.tableShown);
  // The axis choice is offered for overlays and not for the spread; its check is still set below,
  // so it is right when the submenu appears again.
  i.overlayAxes->menuAction()->setVisible(s.overlaid);
  (s.overlaid && s.relativeAxis ? i.relativeAxis : i.absoluteAxis)->setChecked(true);
  // A spread has no percent scale to choose, though the item can still hold the check.
  i.percentScale->setVisible(!s.spread);
  (s.scaleKind == 1 ? i.percentScale : s.scaleKind == 2 ? i.logScale : i.valueScale)->setChecked(true);
  i.reversal->setChecked(s.reversal);
  (s.exRights == 1 ? i.forwardRights : s.exRights == 2 ? i.backwardRights : i.noExRights)->setChecked(true);
  CheckPaneCount(s.paneCount);
}

// Everything after the last separator is thrown away and built from the library again.
// BuildAnalysisItems leaves its second separator at index 7, so the groups start at index 8. The
// groups themselves add no separators to this menu, which keeps that boundary in place from one
// call to the next.
void KLineChartMenus::RebuildLibraryItems() {
  QMenu* analysis = base_.analysis ? base_.analysis->menu() : nullptr;
  if (!analysis) return;
  // A copy of the list, so its indexes hold while actions are removed from the menu.
  const QList<QAction*> items = analysis->actions();
  qsizetype last = -1;
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i]->isSeparator()) last = i;
  for (qsizetype i = last + 1; i < items.size(); ++i) {
    analysis->removeAction(items[i]);
    // Deletion waits for the event loop, so an item or submenu whose signal is still being handled
    // is not destroyed under it.
    if (QMenu* sub = items[i]->menu()) sub->deleteLater();
    items[i]->deleteLater();
  }
  // Tested after the clearing, so without a library the old groups are gone and no new ones come.
  if (!library_) return;
  for (const CZkIndexGroup* g = library_->Groups(); g; g = g->Next.get()) {
    QMenu* group = analysis->addMenu(QString::fromUtf8(plat::FieldToUtf8(g->Name, sizeof g->Name)));
    for (const CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      // The handler keeps its own copy of the name and not a pointer to the indicator. It stays in
      // GBK, as SelectLibraryIndex expects, while the caption is converted for display.
      const std::string name = plat::FieldToString(index->Name, sizeof index->Name);
      QAction* a = group->addAction(LibraryItemCaption(*index));
      QObject::connect(a, &QAction::triggered, group, [this, name] { host_.SelectLibraryIndex(name); });
    }
  }
}

}  // namespace zenterm
