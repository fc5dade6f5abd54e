/*
 * Builds the appearance dialog for one list and writes each choice straight to that list. The
 * constructor creates the widgets, fills them from the list and only then connects the signals, so
 * filling does not count as user input. After that the check boxes push their whole state to the
 * list, while the colour and font buttons go through a common dialog and then redraw the panels
 * from the list. The list is the only holder of the settings, so there is nothing to apply or undo
 * on closing. ShowTreeListSetup is the way in and keeps a second dialog from opening.
 */
#include "onlinetrade/widgets/tree_list_style.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

#include "onlinetrade/widgets/new_list.h"
#include "platform/dialogs.h"
#include "platform/modal_form.h"

namespace deltrex {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The colour is resolved to plain RGB before it is split into its parts. RGB(200, 0, 0) gives
// "background-color: rgb(200,0,0);".
QString ColorStyle(plat::COLORREF c) {
  c = plat::ColorToRGB(c);
  return QString("background-color: rgb(%1,%2,%3);").arg(plat::GetRValue(c)).arg(plat::GetGValue(c)).arg(plat::GetBValue(c));
}

// A LOGFONT height may be negative, which means character height rather than cell height. The sign
// is dropped for display, so -12 and 12 both show as 12.
QString FontText(const plat::LOGFONT& f) {
  return Q(f.lfFaceName) + QString(" %1").arg(f.lfHeight < 0 ? -f.lfHeight : f.lfHeight);
}

// True while a setup dialog is open, for whichever list. It is a plain bool, so it relies on calls
// coming from the GUI thread, as Qt widgets require anyway.
bool g_open = false;

// The colour dialog preset with the colour; nothing when cancelled.
std::optional<plat::COLORREF> PickColor(plat::COLORREF current) {
  plat::CHOOSECOLOR cc;
  cc.rgbResult = plat::ColorToRGB(current);
  cc.flags = plat::CC_RGBINIT | plat::CC_FULLOPEN;
  if (!plat::ChooseColor(cc)) return std::nullopt;
  return cc.rgbResult;
}

// The font dialog preset with the font and its colour; nothing when cancelled.
std::optional<plat::LOGFONT> PickFont(const plat::LOGFONT& current, plat::COLORREF& color) {
  // The colour is both input and output, and is written only after confirmation, so a cancelled
  // dialog leaves the caller's value as it was.
  plat::CHOOSEFONT cf;
  cf.lf = current;
  cf.rgbColors = color;
  cf.flags = plat::CF_SCREENFONTS | plat::CF_INITTOLOGFONTSTRUCT | plat::CF_EFFECTS;
  if (!plat::ChooseFont(cf)) return std::nullopt;
  color = cf.rgbColors;
  return cf.lf;
}

// A titled box holding a colour panel, "字体" and a font panel.
QGroupBox* PanelPair(const char* title, QPushButton*& color, QPushButton*& font) {
  // The buttons and the label are made without a parent; adding them to the box's layout makes the
  // box their owner. The box itself goes to the dialog the same way.
  auto* box = new QGroupBox(title);
  auto* layout = new QHBoxLayout(box);
  color = new QPushButton;
  font = new QPushButton;
  layout->addWidget(color);
  layout->addWidget(new QLabel("字体"));
  layout->addWidget(font);
  return box;
}

}  // namespace

TfrmTreeListSetUp::TfrmTreeListSetUp(TCustomNewList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setWindowTitle("外观自定义");
  auto* top = new QVBoxLayout(this);
  auto* note = new QLabel(
      "界面显示风格由用户自己定义，定义后格式自动保存形成自己的显示风格。列宽、列显示排列顺序等用户可以在界面上直接拖动，并且也会自动保存。");
  note->setWordWrap(true);
  top->addWidget(note);

  auto* row = new QHBoxLayout;
  auto* columns = new QGroupBox("显示列表选择");
  CheckListBoxColumn = new QListWidget;
  (new QVBoxLayout(columns))->addWidget(CheckListBoxColumn);
  row->addWidget(columns);

  auto* right = new QVBoxLayout;
  CheckListBoxOther = new QListWidget;
  for (const char* item : {"1显示表格", "2显示抬头", "3显示指示"}) CheckListBoxOther->addItem(item);
  right->addWidget(CheckListBoxOther);
  auto* look = new QGroupBox("显示风格");
  auto* lookLayout = new QVBoxLayout(look);
  RadioGroupLookAndFeel = new QButtonGroup(this);
  int id = 0;
  for (const char* text : {"标准", "扁平", "特殊扁平"}) {
    auto* b = new QRadioButton(text);
    // Ids run 0, 1, 2 in the order of the texts and are cast directly to plat::GridLook, so
    // reordering the texts would select the wrong look.
    RadioGroupLookAndFeel->addButton(b, id++);
    lookLayout->addWidget(b);
  }
  right->addWidget(look);
  right->addWidget(PanelPair("表格正文", pnlColor, pnlFont));
  right->addWidget(PanelPair("抬头", PnlHeaderColor, PnlHeaderFont));
  row->addLayout(right);
  top->addLayout(row);

  btnExit = new QPushButton("离开(&E)");
  top->addWidget(btnExit, 0, Qt::AlignRight);

  // This has to come before the connects below, or filling the widgets could write back to the
  // list.
  FillFromList();
  connect(CheckListBoxColumn, &QListWidget::itemChanged, this, [this] { ColumnsClicked(); });
  connect(CheckListBoxOther, &QListWidget::itemChanged, this, [this] { OtherClicked(); });
  connect(RadioGroupLookAndFeel, &QButtonGroup::idClicked, this,
          [this](int look) { list_.SetLook(static_cast<plat::GridLook>(look)); });
  connect(pnlColor, &QPushButton::clicked, this, [this] { pnlColorClick(); });
  connect(pnlFont, &QPushButton::clicked, this, [this] { pnlFontClick(); });
  connect(PnlHeaderColor, &QPushButton::clicked, this, [this] { PnlHeaderColorClick(); });
  connect(PnlHeaderFont, &QPushButton::clicked, this, [this] { PnlHeaderFontClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
}

// Appends one row per column without clearing the widget first, so it is meant to run once per
// dialog.
void TfrmTreeListSetUp::FillFromList() {
  const QSignalBlocker b1(CheckListBoxColumn), b2(CheckListBoxOther);
  for (int c = 0; c < list_.ColumnCount(); ++c) {
    // Giving the item its list widget appends it there. Row number and column index are therefore
    // equal, which ColumnsClicked relies on; the shown number is one higher.
    auto* item = new QListWidgetItem(QString::number(c + 1) + " " + Q(list_.Column(c).caption), CheckListBoxColumn);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(list_.Column(c).visible ? Qt::Checked : Qt::Unchecked);
  }
  // The order must match the three rows added in the constructor and the row numbers read in
  // OtherClicked.
  bool other[] = {list_.GridLines(), list_.HeaderShown(), list_.IndicatorShown()};
  for (int i = 0; i < 3; ++i) {
    QListWidgetItem* item = CheckListBoxOther->item(i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(other[i] ? Qt::Checked : Qt::Unchecked);
  }
  // The look must be one of the ids 0 to 2, since button() gives null for an unknown id.
  RadioGroupLookAndFeel->button(static_cast<int>(list_.Look()))->setChecked(true);
  ShowPanels();
}

void TfrmTreeListSetUp::ShowPanels() {
  pnlColor->setStyleSheet(ColorStyle(list_.Color()));
  pnlFont->setText(FontText(list_.ListFont()));
  PnlHeaderColor->setStyleSheet(ColorStyle(list_.HeaderColor()));
  PnlHeaderFont->setText(FontText(list_.HeaderFont()));
}

// itemChanged is connected without its item, so all columns are written again on each change. The
// second bound keeps the loop within the rows that exist should the list have gained columns since
// filling.
void TfrmTreeListSetUp::ColumnsClicked() {
  for (int c = 0; c < list_.ColumnCount() && c < CheckListBoxColumn->count(); ++c)
    list_.SetColumnVisible(c, CheckListBoxColumn->item(c)->checkState() == Qt::Checked);
}

void TfrmTreeListSetUp::OtherClicked() {
  list_.SetGridLines(CheckListBoxOther->item(0)->checkState() == Qt::Checked);
  list_.SetHeaderShown(CheckListBoxOther->item(1)->checkState() == Qt::Checked);
  list_.SetIndicatorShown(CheckListBoxOther->item(2)->checkState() == Qt::Checked);
}

void TfrmTreeListSetUp::pnlColorClick() {
  if (auto c = PickColor(list_.Color())) list_.SetColor(*c);
  ShowPanels();
}

void TfrmTreeListSetUp::PnlHeaderColorClick() {
  if (auto c = PickColor(list_.HeaderColor())) list_.SetHeaderColor(*c);
  ShowPanels();
}

void TfrmTreeListSetUp::pnlFontClick() {
  plat::COLORREF color = 0;
  if (auto f = PickFont(list_.ListFont(), color)) list_.SetListFont(*f);
  ShowPanels();
}

void TfrmTreeListSetUp::PnlHeaderFontClick() {
  plat::COLORREF color = list_.HeaderFontColor();
  // PickFont runs in the condition and has already replaced the colour when SetHeaderFont is
  // called, so font and colour reach the list together.
  if (auto f = PickFont(list_.HeaderFont(), color)) list_.SetHeaderFont(*f, color);
  ShowPanels();
}

void ShowTreeListSetup(TCustomNewList& list, QWidget* mainWindow, bool stayOnTop) {
  if (g_open) return;
  g_open = true;
  // Clears the flag on every way out, an exception included. Being declared before the dialog, it
  // is destroyed after it, so the flag stays set until the dialog is gone.
  struct Closed {
    ~Closed() { g_open = false; }
  } closed;
  TfrmTreeListSetUp dlg(list);
  dlg.setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
  // The size must be settled before centring, because the position is computed from the dialog's
  // width and height.
  dlg.adjustSize();
  if (mainWindow) {
    QRect m = mainWindow->geometry();
    // A main window at x 100 and 800 wide with a dialog 400 wide gives 100 + 200 - 4 = 296.
    // Without a main window the placement is left to the window system.
    dlg.move(m.x() + (m.width() - dlg.width()) / 2 - 4, m.y() + (m.height() - dlg.height()) / 2 - 4);
  }
  plat::ShowModalForm(dlg);
}

}  // namespace deltrex
