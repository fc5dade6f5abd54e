// Shows every control of the pack in one window. With --grab <file.png> it saves a picture of the
// window and quits.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/controls/msg_draw_grid.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/controls/xp_string_grid.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/controls/zentrik_scroll_bar.h"
#include "analysis/controls/zk_page_tab.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/screen.h"

using namespace zenterm;
using namespace plat;

namespace {

// The first page is the one handed back, because the Gallery members declared after the page
// control take it as their parent; the other two pages stay empty.
TTabSheet* AddPages(TXPPageControl& pages) {
  TTabSheet* entry = pages.AddPage("下单");
  pages.AddPage("查询");
  pages.AddPage("设置");
  return entry;
}

// The window and its controls, made in the order they stack.
struct Gallery {
  Gallery();
  void SetUpGridAndBars();
  void SetUpButtons();
  void SetUpEntryPage();
  void SetUpGridAndList();
  // The hot and pressed looks as the mouse would leave them.
  void ShowLooks();

  // Declared first, so it exists before the members that take its address as parent and is
  // destroyed after them. Keep it above them: a child destroyed first leaves its parent's child
  // list, so the window does not delete a member a second time.
  TPanel window;
  TMsgDrawGrid grid{&window};
  TOwnerDrawPanel status{&window};
  TZKPageTab tabs{&window};
  TScrollBar hbar{&window};
  TZentrikScrollBar vbar{&window};
  std::vector<std::unique_ptr<TXPButton>> buttons;
  TPanel periods{&window};   // radio buttons turn off their siblings: a group of their own
  TXPPushRadioButton day{&periods}, week{&periods};
  TXPCheckBox grid1{&window}, grid2{&window}, grid3{&window};
  TXPRadioButton r1{&window}, r2{&window}, r3{&window};
  // The framed edits and lists, the combo box and up-down, the page control, string grid and list view.
  TXPPageControl pages{&window};
  // The initializer adds the pages while the members are still being built, so pages has to stand
  // above this line and the controls parented to entry below it.
  TTabSheet* entry = AddPages(pages);
  TXPEdit code{entry};
  TXPPriceEdit price{entry};
  TXPUpDown step{entry};
  TXPComboBox kind{entry};
  TXPDateTimePicker date{entry};
  TXPListBox blocks{entry};
  TXPCheckListBox cols{entry};
  TXPTreeView tree{entry};
  TXPMemo memo{entry};
  TXPTabControl tabs2{&window};
  TXPStringGrid sgrid{&window};
  TXPListView orders{&window};
  // Declared after orders, whose header it works on, so it is destroyed before that list.
  std::unique_ptr<TXPFlatHeaderProc> flat;
};

Gallery::Gallery() {
  window.setWindowTitle("ZK Controls");
  window.resize(760, 560);
  window.SetBevelOuter(bvNone);
  SetUpGridAndBars();
  SetUpButtons();
  SetUpEntryPage();
  SetUpGridAndList();
}

void Gallery::SetUpGridAndBars() {
  grid.SetBounds(10, 10, 340, 160);
  grid.SetRowCount(12);
  // Row 0 shows letters, 'A' plus the column, and the others row times ten plus column: row 3,
  // column 2 reads 32. The handler draws on grid.Canvas(), which holds the context being painted.
  grid.OnDrawCell = [this](TObject*, int c, int r, const RECT& rect, TGridDrawState) {
    std::string text = r == 0 ? std::string(1, static_cast<char>('A' + c)) : std::to_string(r * 10 + c);
    RECT t = rect;
    DrawText(grid.Canvas(), text, t, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  };

  status.SetBounds(10, 180, 340, 24);
  status.OnDraw = [](TObject*, HDC dc, RECT& r) {
    FillSolid(dc, r, RGB(0, 0, 0));
    // With an opaque background the text would paint its own box over the black fill.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 0));
    // A copy, so the 6 pixel inset does not change the caller's rectangle.
    RECT t = r;
    t.left += 6;
    DrawText(dc, "上证 3050.12  +12.30  成交 1234亿", t, DT_SINGLELINE | DT_VCENTER);
  };

  tabs.SetBounds(10, 212, 340, 24);
  tabs.SetTitles({"上证A股", "深证A股", "中金所", "上期所", "大商所", "郑商所", "自选股"});

  hbar.SetBounds(10, 246, 340, 17);
  hbar.SetPageSize(20);
  hbar.SetPosition(30);
  vbar.SetKind(sbVertical);
  vbar.SetBounds(360, 10, 17, 160);
  vbar.OnDraw = [this](TObject*, HDC dc, RECT& r) {
    FillSolid(dc, r, RGB(24, 24, 24));
    // The thumb is asked for at each paint, so it follows the position. An empty one is not drawn;
    // otherwise it stays 3 pixels clear of both sides, 11 wide where r spans the full 17.
    RECT thumb = vbar.ThumbRect();
    if (thumb.bottom > thumb.top) FillSolid(dc, RECT{3, thumb.top, r.right - 3, thumb.bottom}, RGB(200, 60, 60));
  };
  vbar.SetPosition(40);
}

void Gallery::SetUpButtons() {
  // The push buttons in each state: normal, default, hot, pressed, disabled.
  const char* names[] = {"确定", "默认", "热点", "按下", "禁用"};
  // A step of 82 leaves 7 pixels between buttons 75 wide, so the lefts run 10, 92, 174, 256, 338.
  // The place in the vector matches the place in names, which the indexed calls here and in
  // ShowLooks count on.
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_unique<TXPButton>(&window);
    b->SetBounds(10 + i * 82, 280, 75, 23);
    b->SetCaption(names[i]);
    buttons.push_back(std::move(b));
  }
  buttons[1]->SetDefault(true);
  buttons[4]->SetEnabled(false);
  periods.SetBounds(10, 312, 140, 23);
  periods.SetBevelOuter(bvNone);
  day.SetBounds(0, 0, 60, 23);
  day.SetCaption("日线");
  week.SetBounds(64, 0, 60, 23);
  week.SetCaption("周线");
  // This choice and r1 below can both stay checked, since the two pairs of siblings have different
  // parents.
  day.SetChecked(true);

  TXPCheckBox* checks[] = {&grid1, &grid2, &grid3};
  TXPRadioButton* radios[] = {&r1, &r2, &r3};
  const char* checkNames[] = {"显示网格", "显示坐标", "禁用选项"};
  const char* radioNames[] = {"日线", "周线", "禁用选项"};
  // One pass fills two rows in the same three places, at 10, 120 and 230: check boxes at height
  // 346, radio buttons at 370.
  for (int i = 0; i < 3; ++i) {
    checks[i]->SetBounds(10 + i * 110, 346, 105, 17);
    checks[i]->SetCaption(checkNames[i]);
    radios[i]->SetBounds(10 + i * 110, 370, 105, 17);
    radios[i]->SetCaption(radioNames[i]);
  }
  grid1.SetChecked(true);
  // Checked and then disabled, while r3 is disabled unchecked, so both disabled looks are on show.
  grid3.SetChecked(true);
  grid3.SetEnabled(false);
  r1.SetChecked(true);
  r3.SetEnabled(false);
}

void Gallery::SetUpEntryPage() {
  pages.SetBounds(420, 10, 330, 230);
  code.SetBounds(8, 8, 100, 21);
  code.SetText("IF2406");
  price.SetBounds(8, 36, 80, 21);
  price.SetText("3512.4");
  // Placed flush against the price edit, whose right edge is 8 + 80 = 88, with the same top and
  // height.
  step.SetBounds(88, 36, 17, 21);
  step.SetMax(9999);
  kind.SetStyle(csDropDownList);
  kind.SetBounds(8, 64, 100, 21);
  kind.SetItems({"1.限价", "2.对价", "3.市价"});
  kind.SetItemIndex(0);
  date.SetBounds(8, 92, 100, 21);
  blocks.SetBounds(120, 8, 90, 105);
  for (const char* b : {"上证A股", "深证A股", "中金所", "上期所", "大商所", "郑商所", "自选股", "期权"}) blocks.AddItem(b);
  blocks.SetItemIndex(2);
  cols.SetBounds(218, 8, 96, 105);
  for (const char* c : {"代码", "名称", "最新", "涨跌"}) cols.AddItem(c);
  cols.SetChecked(0, true);
  cols.SetChecked(2, true);
  tree.SetBounds(8, 120, 100, 75);
  TTreeNode* query = tree.AddChild(nullptr, "查询");
  tree.AddChild(query, "委托");
  tree.AddChild(query, "成交");
  query->SetExpanded(true);
  memo.SetBounds(120, 120, 194, 75);
  memo.SetText("条件单:\n价格 >= 3520 时买入开仓 1 手");
  tabs2.SetBounds(420, 250, 330, 60);
  tabs2.SetTabs({"常规", "交易", "声音"});
}

void Gallery::SetUpGridAndList() {
  sgrid.SetBounds(10, 400, 300, 140);
  sgrid.SetColCount(4);
  sgrid.SetRowCount(6);
  sgrid.SetDefaultColWidth(70);
  sgrid.SetDefaultRowHeight(18);
  const char* heads[] = {"价位", "买量", "卖量", "成交"};
  for (int c = 0; c < 4; ++c) sgrid.SetCells(c, 0, heads[c]);
  // Row 0 holds the headings, so data starts at 1: row 1 gets 3511, 7, 37 and 120, row 5 gets
  // 3515, 35, 25 and 600.
  for (int r = 1; r < 6; ++r) {
    sgrid.SetCells(0, r, std::to_string(3510 + r));
    sgrid.SetCells(1, r, std::to_string(r * 7));
    sgrid.SetCells(2, r, std::to_string(40 - r * 3));
    sgrid.SetCells(3, r, std::to_string(r * 120));
  }
  sgrid.SetRow(2);

  orders.SetBounds(320, 320, 430, 220);
  orders.AddColumn("合约", 70);
  orders.AddColumn("买卖", 50, taCenter);
  orders.AddColumn("价格", 80, taRightJustify);
  orders.AddColumn("数量", 60, taRightJustify);
  orders.AddColumn("状态", 80);
  const char* sides[] = {"买", "卖"};
  const char* states[] = {"全部成交", "未成交", "已撤单"};
  // The remainders cycle at different lengths to mix the rows: i = 4 gives IF2407, 买, 3508.0, 1
  // and 未成交. Sub-item 0 belongs to the second column, as the caption fills the first.
  for (int i = 0; i < 14; ++i) {
    TListItem* it = orders.AddItem("IF240" + std::to_string(6 + i % 3));
    it->SetSubItem(0, sides[i % 2]);
    it->SetSubItem(1, std::to_string(3500 + i * 2) + ".0");
    it->SetSubItem(2, std::to_string(1 + i % 4));
    it->SetSubItem(3, states[i % 3]);
  }
  orders.SetItemIndex(1);
  // The trading lists paint their header flat through the list view's two routines.
  flat = std::make_unique<TXPFlatHeaderProc>(orders.HeaderHandle());
}

void Gallery::ShowLooks() {
  // The strip lays its row out when it first paints; scrolling to a tab needs that layout.
  UpdateWindow(tabs.Handle());
  tabs.SetActiveTabItem(4);
  // The fields are set directly, with no mouse message behind them, so the loop below has to
  // repaint the four controls.
  buttons[2]->FHot = 1;
  buttons[3]->FHot = buttons[3]->FPressed = 1;
  grid2.FHot = 1;
  r2.FHot = r2.FPressed = 1;
  // The list type is spelled out because the pointers are of different classes and would not
  // deduce to one.
  for (TWinControl* c : std::initializer_list<TWinControl*>{buttons[2].get(), buttons[3].get(), &grid2, &r2}) c->Repaint();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grabFile = nullptr;
  // Stops one short of the end so that argv[i + 1] exists; a trailing --grab without a name is
  // ignored, and of several the last counts.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grabFile = argv[i + 1];

  // Widgets need the application object, so it is made first and, being a local too, outlives
  // them.
  Gallery gallery;
  gallery.window.show();
  gallery.ShowLooks();
  if (grabFile) {
    // The delay gives the event loop time to paint. Capturing locals by reference holds because
    // the timer fires inside exec(), before main returns.
    QTimer::singleShot(300, [&] {
      GrabWindow(gallery.window.Handle()).save(QString::fromLocal8Bit(grabFile));
      app.quit();
    });
  }
  return app.exec();
}
