// The K-line view's own items of its right-click menu, its line menu, and how the menu is
// prepared when it opens.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <initializer_list>

#include "analysis/charts/kline_period.h"
#include "analysis/charts/line_object.h"
#include "analysis/formula/index_manager.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/shell/view_attr.h"
#include "platform/menu.h"
#include "platform/msgwindow.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

QString CaptionOf(const TTechForm& view, const char* item, const char* fallback) {
  const auto it = view.MenuCaptions.find(item);
  return Q(it != view.MenuCaptions.end() ? it->second.c_str() : fallback);
}

// New panes get these indicators, by pane index.
constexpr const char* kDefaultPaneIndexes[kMaxKLinePanes] = {"K", "VOL", "MACD", "AMOUNT", "RSI", "DMA"};

// A library item's caption: the name padded to 16 characters, then the description, at most 111.
QString LibraryItemCaption(const CZkIndex& index) {
  std::string text = plat::FieldToString(index.Name, sizeof index.Name);
  if (text.size() < 16) text.resize(16, ' ');
  text += plat::FieldToString(index.Description, sizeof index.Description);
  return QString::fromUtf8(plat::GbkToUtf8(plat::GbkTruncate(text, 111)));
}

}  // namespace

namespace {

template <typename Handler>
QAction* AddItem(QMenu* menu, const QString& caption, Handler handler) {
  QAction* a = menu->addAction(caption);
  QObject::connect(a, &QAction::triggered, menu, handler);
  return a;
}

void Exclusive(QObject* owner, std::initializer_list<QAction*> items) {
  auto* group = new QActionGroup(owner);
  for (QAction* a : items) {
    a->setCheckable(true);
    group->addAction(a);
  }
}

// Overlays, the spread, the palette and the ex-rights states come before 技术分析.
void BuildOverlayItems(TTechForm& v, QMenu* m) {
  auto* own = new QMenu(m);
  v.N29 = AddItem(own, CaptionOf(v, "N29", "商品叠加"), [&v] { v.N29Click(); });
  v.D1 = own->addMenu(Q("叠加坐标(&D)"));
  v.R1 = AddItem(v.D1, Q("相对坐标(&R)"), [&v] { v.R1Click(0); });
  v.R2 = AddItem(v.D1, Q("绝对坐标(&A)"), [&v] { v.R1Click(1); });
  v.N20 = AddItem(own, CaptionOf(v, "N20", "套利分析"), [&v] { v.N20Click(); });
  v.NLine = AddItem(own, CaptionOf(v, "NLine", "画线工具"), [&v] { v.NLineClick(); });
  v.NWeight = own->addMenu(Q("除权状态(&W)"));
  v.N25 = AddItem(v.NWeight, Q("不除权(&R)"), [&v] { v.N25Click(ExRightsItem::N25); });
  v.N27 = AddItem(v.NWeight, CaptionOf(v, "N27", "前复权"), [&v] { v.N25Click(ExRightsItem::N27); });
  v.N28 = AddItem(v.NWeight, CaptionOf(v, "N28", "后复权"), [&v] { v.N25Click(ExRightsItem::N28); });
  Exclusive(v.D1, {v.R1, v.R2});
  Exclusive(v.NWeight, {v.N25, v.N27, v.N28});
  for (QAction* a : own->actions()) m->insertAction(v.Nanaly, a);
}

// 主图坐标, 坐标反转 and the indicator commands under 技术分析.
void BuildAnalysisItems(TTechForm& v, QMenu* m) {
  auto* analysis = new QMenu(m);
  v.Nanaly->setMenu(analysis);
  v.C1 = analysis->addMenu(Q("主图坐标(&C)"));
  v.V1 = AddItem(v.C1, Q("数值坐标(&V)"), [&v] { v.V1Click(0); });
  v.P1 = AddItem(v.C1, Q("百分比坐标(&P)"), [&v] { v.V1Click(1); });
  v.L1 = AddItem(v.C1, Q("对数坐标(&L)"), [&v] { v.V1Click(2); });
  v.L1->setVisible(false);
  Exclusive(v.C1, {v.V1, v.P1, v.L1});
  v.N36 = analysis->addMenu(Q("坐标反转(&E)"));
  QObject::connect(v.N36, &QMenu::aboutToShow, v.N36, [&v] { v.N39->setChecked(KLineChartSettings().ReverseSub); });
  v.N37 = AddItem(v.N36, CaptionOf(v, "N37", "启用"), [&v] { v.N37Click(); });
  v.N39 = AddItem(v.N36, Q("反转副图(&S)"), [&v] { v.N39Click(); });
  v.N37->setCheckable(true);
  v.N39->setCheckable(true);
  analysis->addSeparator();
  v.EraseIdx = AddItem(analysis, Q("删除指标(&D)"), [&v] { v.EraseIdxClick(); });
  v.EraseIdx->setVisible(false);
  v.N3 = AddItem(analysis, Q("指标参数(&P)"), [&v] { v.N3Click(); });
  v.R3 = AddItem(analysis, Q("参考线(&R)"), [&v] { v.R3Click(); });
  v.N30 = AddItem(analysis, CaptionOf(v, "N30", "指标管理      Ctrl+F"), [&v] { v.N30Click(); });
  // The library's groups follow this separator; they are made anew each time the menu opens.
  analysis->addSeparator();
}

// 变换周期: one item per period, its Tag the period code.
void BuildPeriodItems(TTechForm& v, QMenu* m) {
  auto* periods = new QMenu(Q("变换周期(&C)"), m);
  v.N1 = periods;
  auto* cycles = new QActionGroup(periods);
  for (int code = kCycle1Min; code <= kCycle240Min; ++code) {
    const CycleControls* c = FindCycleControls(code);
    if (!c) continue;
    QAction* a = AddItem(periods, CaptionOf(v, c->chartItem, c->chartCaption), [&v, code] { v.SetCycle(code); });
    a->setCheckable(true);
    a->setData(code);
    a->setObjectName(QString::fromLatin1(c->chartItem));
    cycles->addAction(a);
  }
  m->insertMenu(v.N6->menuAction(), periods);
}

// 视图组合: the pane count, up to six on a K-line chart.
void BuildPaneCountItems(TTechForm& v, QMenu* m) {
  v.N18 = v.N6->addAction(Q("五图组合(&5)"));
  v.N19 = v.N6->addAction(Q("六图组合(&6)"));
  QAction* counts[kMaxKLinePanes] = {v.N7, v.N8, v.N9, v.N10, v.N18, v.N19};
  for (int i = 0; i < kMaxKLinePanes; ++i) {
    if (!counts[i]) continue;
    counts[i]->setCheckable(true);
    if (v.N7->actionGroup()) v.N7->actionGroup()->addAction(counts[i]);
    QObject::connect(counts[i], &QAction::triggered, m, [&v, i] { v.N7Click(i + 1); });
  }
}

// The line menu and the indicator menu, shown over a line or a selected indicator.
void BuildObjectMenus(TTechForm& v) {
  v.DelPopMenu = std::make_unique<QMenu>(&v);
  v.DelLine = AddItem(v.DelPopMenu.get(), Q("删除画线(&E)"), [&v] { v.DelLineClick(); });
  AddItem(v.DelPopMenu.get(), Q("全部删除(&A)"), [&v] { v.A1Click(); });
  AddItem(v.DelPopMenu.get(), Q("画线属性(&P)"), [&v] { v.N35Click(); });

  v.PopupMenu2 = std::make_unique<QMenu>(&v);
  v.D2 = AddItem(v.PopupMenu2.get(), Q("删除指标(&D)"), [&v] { v.DeleteSelected(); });
  v.P2 = AddItem(v.PopupMenu2.get(), Q("指标参数(&P)"), [&v] { v.N3Click(); });
  v.F1 = AddItem(v.PopupMenu2.get(), Q("修改公式(&F)"), [&v] { v.F1Click(); });
}

}  // namespace

void TTechForm::BuildChartMenus() {
  QMenu* m = PopupMenu1.get();
  if (!m) return;
  BuildOverlayItems(*this, m);
  BuildAnalysisItems(*this, m);
  BuildPeriodItems(*this, m);
  BuildPaneCountItems(*this, m);
  CheckPaneCountItem();
  QObject::connect(NProperty, &QAction::triggered, m, [this] { NPropertyClick(); });
  BuildObjectMenus(*this);
}

void TTechForm::PrepareChartMenu() {
  if (!N29) return;
  // The hot keys may have been redefined since the items were made.
  const std::pair<QAction*, const char*> captioned[] = {{N29, "N29"}, {N20, "N20"}, {NLine, "NLine"}, {N27, "N27"},
                                                        {N28, "N28"}, {N37, "N37"}, {N30, "N30"}};
  for (const auto& [action, item] : captioned) action->setText(CaptionOf(*this, item, action->text().toUtf8().constData()));
  for (QAction* a : N1->actions()) {
    a->setText(CaptionOf(*this, a->objectName().toLatin1().constData(), a->text().toUtf8().constData()));
    a->setChecked(a->data().toInt() == Cycle());
  }
  const CZkIndex* selected = nullptr;
  for (int p = 0; p < PaneCount() && p < kMaxKLinePanes && !selected; ++p)
    for (const CZkIndex* x = PanePrimary[p].get(); x && !selected; x = x->Next.get())
      if (x->Selected) selected = x;
  // The main indicator itself cannot be deleted.
  EraseIdx->setVisible(selected && selected != PanePrimary[0].get());
  RebuildLibraryItems();
  Nanaly->setVisible(!BarTableShown);
  N6->menuAction()->setVisible(!BarTableShown);
  const bool overlay = Overlays && !SpreadOn();
  D1->menuAction()->setVisible(overlay);
  (overlay && Overlays->Mode != 0 ? R1 : R2)->setChecked(true);
  P1->setVisible(!SpreadOn());
  (ScaleKind == 1 ? P1 : ScaleKind == 2 ? L1 : V1)->setChecked(true);
  N37->setChecked(ReversalOn);
  (ExRights == ExRightsState::kForward ? N27 : ExRights == ExRightsState::kBackward ? N28 : N25)->setChecked(true);
  CheckPaneCountItem();
}

void TTechForm::PopupContextMenu(int x, int y) {
  plat::POINT at{x, y};
  plat::ScreenToClient(Handle(), at);
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    if (!Lines[i] || Lines[i]->HitTest(at) < 0) continue;
    DelLineTag = static_cast<int>(i);
    if (DelPopMenu) plat::ExecPopupMenu(DelPopMenu.get(), QPoint(x, y));
    return;
  }
  if (CommandTarget()) {
    if (PopupMenu2) plat::ExecPopupMenu(PopupMenu2.get(), QPoint(x, y));
    return;
  }
  PrepareChartMenu();
  TechFormBase::PopupContextMenu(x, y);
}

void TTechForm::RebuildLibraryItems() {
  QMenu* analysis = Nanaly ? Nanaly->menu() : nullptr;
  if (!analysis) return;
  const QList<QAction*> items = analysis->actions();
  qsizetype last = -1;
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i]->isSeparator()) last = i;
  for (qsizetype i = last + 1; i < items.size(); ++i) {
    analysis->removeAction(items[i]);
    if (QMenu* sub = items[i]->menu()) sub->deleteLater();
    items[i]->deleteLater();
  }
  const CZkIndexManager* library = Library();
  if (!library) return;
  for (const CZkIndexGroup* g = library->Groups(); g; g = g->Next.get()) {
    QMenu* group = analysis->addMenu(QString::fromUtf8(plat::FieldToUtf8(g->Name, sizeof g->Name)));
    for (const CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      const std::string name = plat::FieldToString(index->Name, sizeof index->Name);
      QAction* a = group->addAction(LibraryItemCaption(*index));
      QObject::connect(a, &QAction::triggered, group, [this, name] { SelectIndex(name.c_str(), true); });
    }
  }
}

void TTechForm::EraseIdxClick() {
  plat::PostMessage(Handle(), plat::WM_KEYDOWN, plat::VK_DELETE, 0);
  plat::PostMessage(Handle(), plat::WM_KEYUP, plat::VK_DELETE, 0);
}

void TTechForm::N7Click(int count) {
  const bool fewer = count < PaneCount();
  ChangeKLinePaneCount(*this, count, kDefaultPaneIndexes);
  if (fewer) SaveLines();
  CheckPaneCountItem();
}

}  // namespace zenterm
