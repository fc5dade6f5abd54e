/*
 * Builds the grid style dialog and keeps its controls, its sample table and a GridStyleSetup in
 * step. The look and the quote colours live in the setup; button and spin box handlers change them
 * there and then call RedrawSample. RedrawSample works both ways: it first copies the check boxes
 * and the reference combo into the colours, then paints the table from the setup. A tab change
 * goes through the setup first, because the controls and the sample are refilled from its new
 * state. Files are written by the setup, on a tab change and on OK.
 */
#include "orderclient/shell/grid_style_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>

#include "platform/dialogs.h"

namespace corvord {

namespace {
// Looks store red in the lowest byte while QColor takes red first: 0x6A240A becomes red 0x0A,
// green 0x24, blue 0x6A.
QColor ColorOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
QString U(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TGridStyleSetup_Form::TGridStyleSetup_Form(const std::string& styleFolder, const std::string& configFile,
                                           GridStyleSetup::Hooks hooks, QWidget* parent)
    : QDialog(parent), configFile_(configFile), setup_(styleFolder, ReadQuoteColors(configFile), std::move(hooks)) {
  setWindowTitle(U("列表风格设置"));
  auto* grid = new QGridLayout(this);
  Tabs = new QTabBar(this);
  Tabs->addTab(U("行情列表"));
  Tabs->addTab(U("其他列表"));
  Sample = new QTableWidget(8, 5, this);
  for (int c = 0; c < 5; ++c) Sample->setHorizontalHeaderItem(c, new QTableWidgetItem(U("列") + QString::number(c + 1)));
  // SampleValue counts columns from 1, so the cells run from 1000 to 5007. RedrawSample computes
  // the same numbers again to pick each cell's colours.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 5; ++c) Sample->setItem(r, c, new QTableWidgetItem(QString::number(SampleValue(c + 1, r))));
  btnFont = new QPushButton(U("列表字体"), this);
  cbItemStyle = new QComboBox(this);
  // The order must be that of GridPart, because btnColorClick casts the index: the fourth entry,
  // index 3, is Selection.
  for (const char* t : {"全部", "列头", "正文", "选中"}) cbItemStyle->addItem(U(t));
  btnColor = new QPushButton(U("背景色"), this);
  btnFontColor = new QPushButton(U("文字色"), this);
  sedLineHeight = new QSpinBox(this);
  sedLineHeight->setRange(1, 100);
  sbUpColor = new QPushButton(U("上涨色"), this);
  sbDownColor = new QPushButton(U("下跌色"), this);
  sbChangColor = new QPushButton(U("变动色"), this);
  ckRefPrice = new QCheckBox(U("变动文字高亮"), this);
  ckRefBk = new QCheckBox(U("变动底色高亮"), this);
  cbBSVol = new QCheckBox(U("买量卖量高亮"), this);
  cbColorStyle = new QComboBox(this);
  // The index is what gets stored as colorStyle: 0 for the first entry, 1 for the second.
  cbColorStyle->addItem(U("上一笔"));
  cbColorStyle->addItem(U("昨结算"));
  btnOk = new QPushButton(U("确定"), this);
  btnCancel = new QPushButton(U("取消"), this);
  grid->addWidget(Tabs, 0, 0, 1, 4);
  grid->addWidget(Sample, 1, 0, 1, 4);
  grid->addWidget(btnFont, 2, 0);
  grid->addWidget(new QLabel(U("分项设置:"), this), 2, 1);
  grid->addWidget(cbItemStyle, 2, 2);
  grid->addWidget(btnColor, 3, 0);
  grid->addWidget(btnFontColor, 3, 1);
  grid->addWidget(new QLabel(U("列表行高:"), this), 3, 2);
  grid->addWidget(sedLineHeight, 3, 3);
  grid->addWidget(sbUpColor, 4, 0);
  grid->addWidget(sbDownColor, 4, 1);
  grid->addWidget(sbChangColor, 4, 2);
  grid->addWidget(ckRefPrice, 5, 0);
  grid->addWidget(ckRefBk, 5, 1);
  grid->addWidget(cbBSVol, 5, 2);
  lbColorStyle = new QLabel(U("涨跌参照:"), this);
  grid->addWidget(lbColorStyle, 6, 0);
  grid->addWidget(cbColorStyle, 6, 1);
  grid->addWidget(btnOk, 7, 2);
  grid->addWidget(btnCancel, 7, 3);

  // The controls are filled before any signal is connected. c refers to the setup's own colours,
  // and a toggle runs RedrawSample, which copies all the boxes back: ticking the first box would
  // then overwrite refBk and bsVol with boxes not yet filled.
  const QuoteColors& c = setup_.Colors();
  ckRefPrice->setChecked(c.refPrice);
  ckRefBk->setChecked(c.refBk);
  cbBSVol->setChecked(c.bsVol);
  // A stored value other than 1 shows as the first entry, and the RedrawSample at the end of the
  // constructor puts that 0 into the colours.
  cbColorStyle->setCurrentIndex(c.colorStyle == 1 ? 1 : 0);

  connect(Tabs, &QTabBar::currentChanged, this, [this](int t) { TabChanged(t); });
  connect(btnColor, &QPushButton::clicked, this, [this] { btnColorClick(true); });
  connect(btnFontColor, &QPushButton::clicked, this, [this] { btnColorClick(false); });
  connect(btnFont, &QPushButton::clicked, this, [this] {
    plat::CHOOSEFONT cf;
    cf.flags = plat::CF_SCREENFONTS | plat::CF_EFFECTS;
    cf.rgbColors = setup_.Sample().fontColor;
    if (!plat::ChooseFont(cf)) return;
    GridLook& l = setup_.Sample();
    // iPointSize counts tenths of a point, so 90 gives 9 and 105 gives 10. A size of zero or less
    // leaves the font size alone.
    if (cf.iPointSize > 0) l.fontSize = cf.iPointSize / 10;
    // The font dialog offers one colour, so header, body and both selection texts all take it.
    l.fontColor = l.headerFontColor = l.highlightTextColor = l.hideSelectionTextColor = cf.rgbColors;
    RedrawSample();
  });
  connect(sedLineHeight, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    setup_.Sample().rowHeight = v;
    RedrawSample();
  });
  connect(sbUpColor, &QPushButton::clicked, this, [this] { PickQuoteColour(setup_.Colors().up); });
  connect(sbDownColor, &QPushButton::clicked, this, [this] { PickQuoteColour(setup_.Colors().down); });
  connect(sbChangColor, &QPushButton::clicked, this, [this] { PickQuoteColour(setup_.Colors().change); });
  for (QCheckBox* box : {ckRefPrice, ckRefBk, cbBSVol}) connect(box, &QCheckBox::toggled, this, [this] { RedrawSample(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  // Cancel does not call Ok, so the quote colours stay unwritten and no hook runs; a style file
  // already written by a tab change stays as it is.
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  ShowTabControls();
  RedrawSample();
}

void TGridStyleSetup_Form::ShowTabControls() {
  const bool quote = setup_.Tab() == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{sbUpColor, sbDownColor, sbChangColor, ckRefPrice, ckRefBk, cbBSVol,
                                                    cbColorStyle, lbColorStyle})
    w->setVisible(quote);
  // With signals on, setValue would run the valueChanged handler and redraw in the middle of the
  // update; both callers redraw afterwards themselves.
  sedLineHeight->blockSignals(true);
  sedLineHeight->setValue(setup_.Sample().rowHeight);
  sedLineHeight->blockSignals(false);
}

void TGridStyleSetup_Form::TabChanged(int tab) {
  // Comes first because the two calls below read the setup's tab and sample, which still belong to
  // the old tab until then.
  setup_.ChangeTab(tab);
  ShowTabControls();
  RedrawSample();
}

void TGridStyleSetup_Form::RedrawSample() {
  QuoteColors& c = setup_.Colors();
  // Reading the controls here spares each box a handler of its own, but it also means the boxes
  // must hold valid values whenever this runs.
  c.refPrice = ckRefPrice->isChecked();
  c.refBk = ckRefBk->isChecked();
  c.bsVol = cbBSVol->isChecked();
  c.colorStyle = cbColorStyle->currentIndex();
  const GridLook& l = setup_.Sample();
  const bool quote = setup_.Tab() == 0;
  Sample->setShowGrid(!quote);
  Sample->verticalHeader()->setDefaultSectionSize(l.rowHeight);
  QFont f(QString::fromStdString(l.fontName));
  f.setPointSize(l.fontSize);
  f.setBold(l.fontBold);
  Sample->setFont(f);
  Sample->setStyleSheet(QString("QTableWidget { background: %1; color: %2; selection-background-color: %3; "
                                "selection-color: %4; } QHeaderView::section { background: %5; color: %6; }")
                            .arg(ColorOf(l.color).name(), ColorOf(l.fontColor).name(), ColorOf(l.highlightColor).name(),
                                 ColorOf(l.highlightTextColor).name(), ColorOf(l.headerColor).name(),
                                 ColorOf(l.headerFontColor).name()));
  for (int r = 0; r < 8; ++r) {
    for (int col = 0; col < 5; ++col) {
      QTableWidgetItem* item = Sample->item(r, col);
      // The other tab uses an empty SampleCellLook, so only the quote tab shows rise and fall
      // colours.
      const SampleCellLook look = quote ? SampleCell(SampleValue(col + 1, r), c) : SampleCellLook{};
      // An empty brush takes back the colour an earlier redraw gave the cell, which lets the
      // list's own colours show.
      item->setForeground(look.special ? QBrush(ColorOf(look.text)) : QBrush());
      item->setBackground(look.back ? QBrush(ColorOf(*look.back)) : QBrush());
    }
  }
}

void TGridStyleSetup_Form::btnColorClick(bool background) {
  // The combo's index is -1 when nothing is selected; max turns that into 0, which is All.
  const auto part = static_cast<GridPart>(std::max(0, cbItemStyle->currentIndex()));
  plat::CHOOSECOLOR cc;
  cc.flags = plat::CC_RGBINIT | plat::CC_FULLOPEN;
  cc.rgbResult = PartColor(setup_.Sample(), part, background);
  if (!plat::ChooseColor(cc)) return;
  SetPartColor(setup_.Sample(), part, background, cc.rgbResult & 0xFFFFFF);
  RedrawSample();
}

// The reference points into the setup's colours, so the choice takes effect there at once; a
// cancelled dialog leaves it as it was.
void TGridStyleSetup_Form::PickQuoteColour(std::uint32_t& colour) {
  plat::CHOOSECOLOR cc;
  cc.flags = plat::CC_RGBINIT;
  cc.rgbResult = colour;
  if (!plat::ChooseColor(cc)) return;
  colour = cc.rgbResult & 0xFFFFFF;
  RedrawSample();
}

void TGridStyleSetup_Form::btnOkClick() {
  // cbColorStyle has no handler, so a change made there last reaches the colours only through this
  // call, which must precede Ok.
  RedrawSample();
  setup_.Ok(configFile_);
  accept();
}

}  // namespace corvord
