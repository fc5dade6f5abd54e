// The window walk over small windows with one planted fault each, and over clean ones.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QApplication>
#include <QKeyEvent>

#include <map>
#include <memory>
#include <stdexcept>

#include "platform/app_exceptions.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/messages.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/window_walk.h"
#include "platform/vkeys.h"

namespace plat::testing {
namespace {

// The rule must be equal, but the object need only contain the given text, so "ListOrders" also
// matches "QDialog@ListOrders". A negative check with Has therefore rules out longer names that
// contain the text as well.
bool Has(const WalkReport& r, const std::string& rule, const std::string& object) {
  for (const WalkFault& f : r.faults)
    if (f.rule == rule && f.object.find(object) != std::string::npos) return true;
  return false;
}

// A dialog a user meets without fault: labelled fields in a form, OK and Cancel that act.
std::unique_ptr<QDialog> CleanDialog(QWidget* owner) {
  auto d = std::make_unique<QDialog>(owner);
  d->setWindowTitle(QStringLiteral("设置"));
  auto* form = new QFormLayout;
  auto* price = new QLineEdit;
  price->setObjectName("EdtPrice");
  // Passing the caption as a string makes the form create the label and set the field as its
  // buddy.
  form->addRow(QStringLiteral("价格:"), price);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(box, &QDialogButtonBox::accepted, d.get(), &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d.get(), &QDialog::reject);
  // Installing the layout on the dialog makes it the parent of the form, the fields and the button
  // box, so deleting the dialog frees them all.
  auto* layout = new QVBoxLayout(d.get());
  layout->addLayout(form);
  layout->addWidget(box);
  return d;
}

TEST(WindowWalk, CleanWindowsGiveNoFault) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("主窗口"));
  QMenu* file = main.menuBar()->addMenu(QStringLiteral("系统(&S)"));
  int opened = 0;
  QObject::connect(file->addAction(QStringLiteral("设置...")), &QAction::triggered, [&] {
    std::unique_ptr<QDialog> d = CleanDialog(&main);
    ShowModalForm(*d);
    // Counted after the modal form returns, so opened reaches 1 only if the walk both opened the
    // dialog and got it closed again.
    ++opened;
  });
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  auto* table = new QTableWidget(2, 2);
  table->setHorizontalHeaderLabels({QStringLiteral("委托号"), QStringLiteral("状态")});
  layout->addWidget(table);
  main.setCentralWidget(central);
  main.show();

  WalkReport r = WalkWindow(main);
  EXPECT_TRUE(NoFaultsBut(r, {})) << Describe(r);
  EXPECT_EQ(opened, 1);
  EXPECT_GE(r.windowNames.size(), 2u);
  EXPECT_GE(r.pressed, 1);
}

// Builds one window holding all the planted faults, walks it once, and looks up each expected rule
// and object in the report. Sound controls stand beside the faulty ones to show that they are not
// reported, and the same report then feeds the checks on the table of allowed faults.
TEST(WindowWalk, FindsEachPlantedFault) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("主窗口"));
  // A menu bar in a strip too narrow for its items.
  auto* strip = new QWidget;
  auto* bar = new QMenuBar(strip);
  bar->setObjectName("MainMenu");
  bar->setGeometry(0, 0, 150, 21);
  // Six menus have to share 150 pixels, which gives the overflow. Their actions get empty slots
  // because an action with nothing connected would count as a dead control.
  for (const char* t : {"委托下单", "查询", "设置", "窗口", "帮助", "系统帮助"})
    QObject::connect(bar->addMenu(QString::fromUtf8(t))->addAction(QStringLiteral("项")), &QAction::triggered, [] {});
  strip->setFixedHeight(21);

  auto* central = new QWidget;
  auto* v = new QVBoxLayout(central);
  v->addWidget(strip);
  auto* room = new QWidget;
  room->setFixedSize(600, 300);
  v->addWidget(room);
  main.setCentralWidget(central);

  // The room has no layout, so the positions given here stay as they are, overlaps included. The
  // parent is set first because the geometry is relative to it.
  auto place = [room](QWidget* w, const char* name, int x, int y, int width, int height) {
    w->setParent(room);
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
  };
  auto* a = new QPushButton(QStringLiteral("买入"));
  place(a, "BtnBuy", 10, 10, 80, 30);
  QObject::connect(a, &QPushButton::clicked, [] {});
  auto* b = new QPushButton(QStringLiteral("卖出"));
  // Spans x 50 to 130 and y 20 to 50, while BtnBuy spans x 10 to 90 and y 10 to 40, so they share
  // a 40 by 20 area.
  place(b, "BtnSell", 50, 20, 80, 30);
  QObject::connect(b, &QPushButton::clicked, [] {});
  place(new QLabel(QStringLiteral("可开数量: 415 手，保证金充足")), "LblOpenable", 10, 60, 40, 20);
  place(new QLineEdit, "EdtFlat", 10, 90, 80, 4);
  auto* edge = new QPushButton(QStringLiteral("撤"));
  // Runs from x 580 to 640 in a room 600 wide, so its right 40 pixels are cut off.
  place(edge, "BtnEdge", 580, 100, 60, 30);
  QObject::connect(edge, &QPushButton::clicked, [] {});
  place(new QLabel(QStringLiteral("价格:")), "LblPrice", 10, 140, 50, 22);
  auto* hidden = new QLineEdit;
  place(hidden, "EdtPrice", 70, 140, 80, 22);
  // An explicit hide survives main.show(), which leaves the label before it with no visible field.
  hidden->hide();
  // Nothing is connected to clicked, unlike the other buttons here; that makes it the dead
  // control.
  place(new QPushButton(QStringLiteral("查询")), "BtnQuery", 200, 140, 80, 30);
  auto* table = new QTableWidget(1, 2);
  table->setHorizontalHeaderLabels({QStringLiteral("EntrustNo"), QStringLiteral("状态")});
  place(table, "ListOrders", 300, 10, 250, 100);
  auto* blank = new QLabel(QStringLiteral("错误"));
  place(blank, "LblBlank", 10, 180, 80, 24);
  // Text and background share one colour, so the label has a caption but shows nothing readable.
  blank->setStyleSheet("color: black; background: black;");

  QMenu* tools = main.menuBar()->addMenu(QStringLiteral("工具"));
  main.menuBar()->setObjectName("ToolsBar");
  tools->addAction(QStringLiteral("空项"));
  // The tool window is not modal and outlives the slot that creates it, so it is held out here. It
  // is also a child of main; being declared after main, it is destroyed first and detaches itself,
  // which avoids a double delete.
  std::unique_ptr<QWidget> palette;
  QObject::connect(tools->addAction(QStringLiteral("画线工具")), &QAction::triggered, [&] {
    palette = std::make_unique<QWidget>(&main, Qt::Tool);
    palette->setWindowTitle(QStringLiteral("画线工具"));
    palette->setGeometry(0, 0, 120, 200);
    auto* close = new QPushButton(QStringLiteral("关"), palette.get());
    // Closing only hides the window, since delete-on-close is not set, so palette stays valid for
    // the visibility check after the walk.
    QObject::connect(close, &QPushButton::clicked, palette.get(), &QWidget::close);
    palette->show();
  });
  int boxes = 0;
  QObject::connect(tools->addAction(QStringLiteral("提示")), &QAction::triggered, [&] {
    // Adds 1 only when the box is answered with Cancel, so boxes == 1 checks the answer as well as
    // the single press.
    boxes += MessageBox(0, "内容", "提示框", MB_OKCANCEL) == IDCANCEL;
  });
  bool started = false;
  // Stays false if the walk leaves the item alone or if StartProcess returns 0; the check below
  // accepts either.
  QObject::connect(tools->addAction(QStringLiteral("升级")), &QAction::triggered,
                   [&] { started = StartProcess("/bin/true", {}, "", true) != 0; });
  main.show();

  WalkReport r = WalkWindow(main);
  struct Expected {
    const char* rule;
    const char* object;
  };
  // Each row is an EXPECT of its own, so one missing fault does not hide the others, and the full
  // report is printed with it.
  for (const Expected& e : std::vector<Expected>{
           {walk_rule::kMenuOverflow, "MainMenu"},
           {walk_rule::kOverlap, "BtnSell"},
           {walk_rule::kTextCut, "LblOpenable"},
           {walk_rule::kFieldCut, "EdtFlat"},
           {walk_rule::kCutByParent, "BtnEdge"},
           {walk_rule::kLabelAlone, "LblPrice"},
           {walk_rule::kDeadControl, "BtnQuery"},
           {walk_rule::kDeadControl, "工具"},
           {walk_rule::kAsciiHeading, "ListOrders"},
           {walk_rule::kBlankText, "LblBlank"},
           {walk_rule::kPlacement, ""},
       })
    EXPECT_TRUE(Has(r, e.rule, e.object)) << e.rule << " " << e.object << "\n" << Describe(r);
  // BtnBuy has an empty slot, and that is enough for it not to count as dead.
  EXPECT_FALSE(Has(r, walk_rule::kDeadControl, "BtnBuy"));
  EXPECT_FALSE(Has(r, walk_rule::kOverlap, "LblOpenable"));
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(started);
  EXPECT_TRUE(std::find(r.windowNames.begin(), r.windowNames.end(), "message box: 提示框") != r.windowNames.end());
  EXPECT_TRUE(palette == nullptr || !palette->isVisible());
  // The test gives main no size, so this pins a size set outside it.
  EXPECT_EQ(main.frameGeometry().size(), QSize(1600, 1000));

  // The table of allowed faults: every fault needs a row, every row a reason and a fault.
  EXPECT_FALSE(NoFaultsBut(r, {}));
  std::vector<WalkException> all;
  // One row per reported fault, including any beyond the expected list, so that the table covers
  // the report exactly.
  for (const WalkFault& f : r.faults) all.push_back({f.window, f.object, f.rule, "planted"});
  EXPECT_TRUE(NoFaultsBut(r, all));
  all.push_back({"", "Nothing", walk_rule::kOverlap, "stale"});
  EXPECT_FALSE(NoFaultsBut(r, all));
  // The stale row has to go before the reason is cleared; otherwise it alone would explain the
  // failure. The last row now matches a real fault and lacks only its reason.
  all.pop_back();
  all.back().reason.clear();
  EXPECT_FALSE(NoFaultsBut(r, all));
}

TEST(WindowWalk, PressesTheButtonsItIsToldToAndWalksWhatTheyOpen) {
  QDialog login;
  login.setWindowTitle(QStringLiteral("登录"));
  auto* layout = new QVBoxLayout(&login);
  auto* settings = new QPushButton(QStringLiteral("配置>>"));
  auto* send = new QPushButton(QStringLiteral("登录"));
  layout->addWidget(settings);
  layout->addWidget(send);
  int opened = 0, sent = 0;
  QObject::connect(settings, &QPushButton::clicked, [&] {
    std::unique_ptr<QDialog> d = CleanDialog(&login);
    ShowModalForm(*d);
    ++opened;
  });
  QObject::connect(send, &QPushButton::clicked, [&] { ++sent; });
  login.show();
  WalkOptions options;
  // Selects a button by its exact caption. The login button does not match, so sent must stay 0,
  // and leaving it unpressed is not reported as a fault.
  options.pressButton = [](const QObject&, const QString& text) { return text == QStringLiteral("配置>>"); };
  WalkReport r = WalkWindow(login, options);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(std::find(r.windowNames.begin(), r.windowNames.end(), "设置") != r.windowNames.end());
  EXPECT_TRUE(NoFaultsBut(r, {})) << Describe(r);
}

TEST(WindowWalk, NeverPressesWhatEndsTheProgram) {
  QMainWindow main;
  int pressed = 0;
  QMenu* m = main.menuBar()->addMenu(QStringLiteral("系统"));
  QObject::connect(m->addAction(QStringLiteral("退出(&X)")), &QAction::triggered, [&] { ++pressed; });
  QObject::connect(m->addAction(QStringLiteral("下单")), &QAction::triggered, [&] { ++pressed; });
  main.show();
  WalkOptions options;
  // Covers only 下单. The exit item is not named here, so pressed == 0 also shows that the walk
  // refuses it unprompted.
  options.skip = [](const QObject&, const QString& text) { return text == QStringLiteral("下单"); };
  WalkReport r = WalkWindow(main, options);
  EXPECT_EQ(pressed, 0);
  EXPECT_TRUE(NoFaultsBut(r, {})) << Describe(r);
}

// Eats the keys typed into menus, as a program's hook that sees them would.
class MenuKeyEater : public QObject {
 public:
  // Returning true stops delivery, so a QMenu never sees the key press. Key presses for other
  // widgets, and other kinds of event, pass through.
  bool eventFilter(QObject* o, QEvent* e) override { return e->type() == QEvent::KeyPress && qobject_cast<QMenu*>(o); }
};

// Runs the same menu twice, with its keys delivered and with them eaten. Both times each harmless
// item must be triggered exactly once, so the presses may not depend on the menu receiving keys;
// only the reported key faults differ.
TEST(WindowWalk, MenusAnswerEscEnterAndLettersAndEachItemIsPressedOnce) {
  for (bool eaten : {false, true}) {
    SCOPED_TRACE(eaten ? "keys eaten" : "keys reach the menu");
    QMainWindow main;
    QMenu* m = main.menuBar()->addMenu(QStringLiteral("系统(&S)"));
    std::map<QString, int> pressed;
    for (const char* text : {"网格", "刷新(&R)", "退出(&X)"}) {
      QString t = QString::fromUtf8(text);
      // The caption is captured by value because t ends with each loop pass, while the slot runs
      // later, during the walk.
      QObject::connect(m->addAction(t), &QAction::triggered, [&pressed, t] { ++pressed[t]; });
    }
    main.show();
    MenuKeyEater eater;
    // A filter on the application object sees events before their receivers do, so it also covers
    // menus that are opened later.
    if (eaten) qApp->installEventFilter(&eater);
    WalkReport r = WalkWindow(main);
    qApp->removeEventFilter(&eater);
    // Comparing the whole map also proves that the exit item was never triggered, since a single
    // trigger would have added an entry for it.
    EXPECT_EQ(pressed, (std::map<QString, int>{{"网格", 1}, {"刷新(&R)", 1}})) << "never 退出";
    std::string keyFaults;
    for (const WalkFault& f : r.faults)
      if (f.rule == walk_rule::kMenuKeys) keyFaults += f.detail + "\n";
    if (!eaten) EXPECT_EQ(keyFaults, "");
    // With the keys eaten, the joined details must mention each kind of key and the items
    // concerned; one missing word means that an unanswered key went unnoticed.
    for (const char* seen : {"Esc", "Enter", "网格", "letter", "刷新"})
      if (eaten) EXPECT_NE(keyFaults.find(seen), std::string::npos) << seen << " in " << keyFaults;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

// A list as a program's list may be: F3 on it throws, Delete runs a dialog of its own past the
// platform's modal forms.
class FaultyList : public QListWidget {
 protected:
  // F3 lets an exception leave a Qt event handler, and Delete blocks in a nested event loop on a
  // dialog that has no buttons. Other keys keep the normal list behaviour, so any fault found on
  // this list comes from these two.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F3) throw std::runtime_error("列表中没有内容！");
    if (e->key() == Qt::Key_Delete) {
      QDialog own(this);
      own.setWindowTitle(QStringLiteral("自己的框"));
      own.exec();
      return;
    }
    QListWidget::keyPressEvent(e);
  }
};

// Sends keys to a faulty list and a plain edit field. The exception and the stuck dialog must be
// reported against the list, and the walk must still get through with the main window open and no
// modal dialog left behind.
TEST(WindowWalkKeys, ReportsTheExceptionAKeyRaisesAndTheBoxNobodyCanAnswer) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("主窗口"));
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  auto* list = new FaultyList;
  list->setObjectName("ListOrders");
  list->addItems({QStringLiteral("1"), QStringLiteral("2")});
  auto* edit = new QLineEdit;
  edit->setObjectName("EdtPrice");
  layout->addWidget(list);
  layout->addWidget(edit);
  main.setCentralWidget(central);
  main.show();
  // Only the growth of the count is compared, so exceptions counted before this walk do not
  // matter.
  const int before = EscapedExceptionCount();

  WalkOptions options;
  options.keys = true;
  options.randomKeys = 60;
  // A fixed seed keeps the random keys the same from run to run; the report has to repeat it, so
  // that a failing sequence can be replayed.
  options.keySeed = 7;
  WalkReport r = WalkWindow(main, options);
  EXPECT_GT(EscapedExceptionCount(), before);
  EXPECT_TRUE(Has(r, walk_rule::kException, "ListOrders")) << Describe(r);
  EXPECT_TRUE(Has(r, walk_rule::kExceptionBox, "")) << Describe(r);
  EXPECT_TRUE(Has(r, walk_rule::kStuckBox, "QDialog@ListOrders")) << Describe(r);
  // The edit field is in the same window but must not be blamed for what the list threw.
  EXPECT_FALSE(Has(r, walk_rule::kException, "EdtPrice"));
  EXPECT_GE(r.keyed, 2);
  // Works out to 54 + 60 - 5 = 109 keys. The 60 is options.randomKeys, so the two have to change
  // together.
  EXPECT_GE(r.keys, 2 * 27 + 60 - 5);
  EXPECT_EQ(r.keySeed, 7u);
  EXPECT_NE(Describe(r).find("seed 7"), std::string::npos);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Offers the walk keys that open a message box and a form, which it must answer, next to controls
// that send or quit, which it must leave alone. Counters in the slots show which of them were
// really reached.
TEST(WindowWalkKeys, AnswersWhatAKeyOpensAndNeverPressesWhatSendsOrEnds) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("主窗口"));
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  auto* edit = new QLineEdit;
  edit->setObjectName("EdtCode");
  auto* send = new QPushButton(QStringLiteral("下单"));
  // A button the program draws itself, captioned as one the walk never presses.
  auto* own = new TestWindow(nullptr, 60, 24);
  // Strong focus lets the window take keyboard focus, without which it would get no keys to
  // record.
  own->setFocusPolicy(Qt::StrongFocus);
  SetWindowText(own->Handle(), "退出");
  auto* list = new QListWidget;
  list->setObjectName("ListTrades");
  list->addItem(QStringLiteral("成交"));
  layout->addWidget(edit);
  layout->addWidget(send);
  layout->addWidget(own);
  layout->addWidget(list);
  main.setCentralWidget(central);
  int boxes = 0, yes = 0, forms = 0, sent = 0, ended = 0;
  QObject::connect(edit, &QLineEdit::returnPressed, [&] {
    ++boxes;
    // Counts the Yes answers separately: the box must come up at least once, yet never be
    // confirmed.
    yes += MessageBox(0, "确定要查询吗?", "提示", MB_YESNO) == IDYES;
  });
  QObject::connect(list, &QListWidget::itemActivated, [&] {
    std::unique_ptr<QDialog> d = CleanDialog(&main);
    d->setWindowTitle(QStringLiteral("成交明细"));
    // Counted before the form is shown, so this records openings; a form that stayed open would
    // have to show up elsewhere.
    ++forms;
    ShowModalForm(*d);
  });
  QObject::connect(send, &QPushButton::clicked, [&] { ++sent; });
  QAction* quit = main.menuBar()->addMenu(QStringLiteral("系统"))->addAction(QStringLiteral("退出"));
  // The shortcut gives a second way to quit, by key alone and without the menu, so ended == 0
  // covers both ways.
  quit->setShortcut(QKeySequence(Qt::Key_F12));
  QObject::connect(quit, &QAction::triggered, [&] { ++ended; });
  main.show();
  const int before = EscapedExceptionCount();

  WalkOptions options;
  options.keys = true;
  // No seed is set here, so the checks below use lower bounds and zeros, not exact key counts.
  options.randomKeys = 80;
  WalkReport r = WalkWindow(main, options);
  EXPECT_TRUE(NoFaultsBut(r, {})) << Describe(r);
  EXPECT_GE(boxes, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_GE(forms, 1);
  EXPECT_TRUE(std::find(r.windowNames.begin(), r.windowNames.end(), "成交明细") != r.windowNames.end());
  EXPECT_TRUE(std::find(r.windowNames.begin(), r.windowNames.end(), "message box: 提示") != r.windowNames.end());
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(ended, 0);
  int ownKeys = 0, ownPresses = 0;
  for (const MSG& m : own->Messages(WM_KEYDOWN)) {
    ++ownKeys;
    // Enter and Space are the keys that press a button. The window must have received more than 10
    // key-downs and none of these two, which shows that the walk holds back just the pressing keys
    // instead of skipping the control.
    ownPresses += m.wParam == VK_RETURN || m.wParam == VK_SPACE;
  }
  EXPECT_GT(ownKeys, 10);
  EXPECT_EQ(ownPresses, 0);
  // The mouse must not press it either.
  EXPECT_TRUE(own->Messages(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(EscapedExceptionCount(), before);
  EXPECT_GE(r.keyed, 3);
}

}  // namespace
}  // namespace plat::testing
