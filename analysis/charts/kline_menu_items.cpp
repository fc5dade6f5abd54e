// The K-line view's own items of its right-click menu, its line menu, and how the menu is
// prepared when it opens.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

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

void TTechForm::BuildChartMenus() {
  QMenu* m = PopupMenu1.get();
  if (!m) return;
  const auto add = [](QMenu* menu, const QString& caption, auto handler) {
    QAction* a = menu->addAction(caption);
    QObject::connect(a, &QAction::triggered, menu, handler);
    return a;
  };
  // Overlays, the spread and the palette come before 技术分析.
  auto* own = new QMenu(m);
  N29 = add(own, CaptionOf(*this, "N29", "商品叠加"), [this] { N29Click(); });
  D1 = own->addMenu(Q("叠加坐标(&D)"));
  auto* axes = new QActionGroup(D1);
  R1 = add(D1, Q("相对坐标(&R)"), [this] { R1Click(0); });
  R2 = add(D1, Q("绝对坐标(&A)"), [this] { R1Click(1); });
  N20 = add(own, CaptionOf(*this, "N20", "套利分析"), [this] { N20Click(); });
  NLine = add(own, CaptionOf(*this, "NLine", "画线工具"), [this] { NLineClick(); });
  NWeight = own->addMenu(Q("除权状态(&W)"));
  auto* rights = new QActionGroup(NWeight);
  N25 = add(NWeight, Q("不除权(&R)"), [this] { N25Click(ExRightsItem::N25); });
  N27 = add(NWeight, CaptionOf(*this, "N27", "前复权"), [this] { N25Click(ExRightsItem::N27); });
  N28 = add(NWeight, CaptionOf(*this, "N28", "后复权"), [this] { N25Click(ExRightsItem::N28); });
  for (QAction* a : {R1, R2}) {
    a->setCheckable(true);
    axes->addAction(a);
  }
  for (QAction* a : {N25, N27, N28}) {
    a->setCheckable(true);
    rights->addAction(a);
  }
  for (QAction* a : own->actions()) m->insertAction(Nanaly, a);

  // 主图坐标 and 坐标反转 under 技术分析.
  auto* analysis = new QMenu(m);
  Nanaly->setMenu(analysis);
  C1 = analysis->addMenu(Q("主图坐标(&C)"));
  auto* scales = new QActionGroup(C1);
  V1 = add(C1, Q("数值坐标(&V)"), [this] { V1Click(0); });
  P1 = add(C1, Q("百分比坐标(&P)"), [this] { V1Click(1); });
  L1 = add(C1, Q("对数坐标(&L)"), [this] { V1Click(2); });
  L1->setVisible(false);
  for (QAction* a : {V1, P1, L1}) {
    a->setCheckable(true);
    scales->addAction(a);
  }
  N36 = analysis->addMenu(Q("坐标反转(&E)"));
  QObject::connect(N36, &QMenu::aboutToShow, N36, [this] { N39->setChecked(KLineChartSettings().ReverseSub); });
  N37 = add(N36, CaptionOf(*this, "N37", "启用"), [this] { N37Click(); });
  N39 = add(N36, Q("反转副图(&S)"), [this] { N39Click(); });
  N37->setCheckable(true);
  N39->setCheckable(true);
  analysis->addSeparator();
  EraseIdx = add(analysis, Q("删除指标(&D)"), [this] { EraseIdxClick(); });
  EraseIdx->setVisible(false);
  N3 = add(analysis, Q("指标参数(&P)"), [this] { N3Click(); });
  R3 = add(analysis, Q("参考线(&R)"), [this] { R3Click(); });
  N30 = add(analysis, CaptionOf(*this, "N30", "指标管理      Ctrl+F"), [this] { N30Click(); });
  // The library's groups follow this separator; they are made anew each time the menu opens.
  analysis->addSeparator();

  // 变换周期: one item per period, its Tag the period code.
  auto* periods = new QMenu(Q("变换周期(&C)"), m);
  N1 = periods;
  auto* cycles = new QActionGroup(periods);
  for (int code = kCycle1Min; code <= kCycle240Min; ++code) {
    const CycleControls* c = FindCycleControls(code);
    if (!c) continue;
    QAction* a = add(periods, CaptionOf(*this, c->chartItem, c->chartCaption), [this, code] { SetCycle(code); });
    a->setCheckable(true);
    a->setData(code);
    a->setObjectName(QString::fromLatin1(c->chartItem));
    cycles->addAction(a);
  }
  m->insertMenu(N6->menuAction(), periods);

  // 视图组合: the pane count, up to six on a K-line chart.
  N18 = N6->addAction(Q("五图组合(&5)"));
  N19 = N6->addAction(Q("六图组合(&6)"));
  QAction* counts[kMaxKLinePanes] = {N7, N8, N9, N10, N18, N19};
  for (int i = 0; i < kMaxKLinePanes; ++i) {
    if (!counts[i]) continue;
    counts[i]->setCheckable(true);
    if (N7->actionGroup()) N7->actionGroup()->addAction(counts[i]);
    QObject::connect(counts[i], &QAction::triggered, m, [this, i] { N7Click(i + 1); });
  }
  CheckPaneCountItem();

  QObject::connect(NProperty, &QAction::triggered, m, [this] { NPropertyClick(); });

  DelPopMenu = std::make_unique<QMenu>(this);
  DelLine = add(DelPopMenu.get(), Q("删除画线(&E)"), [this] { DelLineClick(); });
  add(DelPopMenu.get(), Q("全部删除(&A)"), [this] { A1Click(); });
  add(DelPopMenu.get(), Q("画线属性(&P)"), [this] { N35Click(); });

  PopupMenu2 = std::make_unique<QMenu>(this);
  D2 = add(PopupMenu2.get(), Q("删除指标(&D)"), [this] { DeleteSelected(); });
  P2 = add(PopupMenu2.get(), Q("指标参数(&P)"), [this] { N3Click(); });
  F1 = add(PopupMenu2.get(), Q("修改公式(&F)"), [this] { F1Click(); });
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
