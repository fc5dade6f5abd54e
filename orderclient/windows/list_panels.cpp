/*
 * Draws a list window's panels as Qt widgets over the state that a TFatherForm holds. State flows
 * out through the form's OnPartChanged hook, which calls Sync on the widget whose part changed.
 * Typing, focus moves, keys and clicks flow back into the bar or the form, and the texts they
 * change are then copied to the edits again. The widgets keep references to the form and its bar,
 * so DeleteListPanels has to run while both the form and the widgets still exist.
 */
#include "orderclient/windows/list_panels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "orderclient/windows/list_query_dialog.h"
#include "platform/input.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QToolButton* FlatButton(const char* caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(QString::fromUtf8(caption));
  b->setAutoRaise(true);
  // Speed buttons: clicking one leaves the focus where it was.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Bottom panel, 20 pixels high, lowered bevel; its label is centred vertically and reaches the
// right edge.
QLabel* BottomPanel(QFrame& panel, int labelLeft) {
  panel.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel.setLineWidth(1);
  panel.setFixedHeight(20);
  auto* row = new QHBoxLayout(&panel);
  row->setContentsMargins(labelLeft, 0, 0, 0);
  auto* label = new QLabel(&panel);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(label, 1);
  return label;
}

// Setting a text moves the cursor and drops the selection, so an equal text is left alone. setText
// emits no textEdited, so this write does not come back into the bar.
void SetTextIfChanged(QLineEdit& edit, const std::string& text) {
  if (edit.text() != Q(text)) edit.setText(Q(text));
}

void SyncGauge(QProgressBar& gauge, const GaugeState& s) {
  if (!s.exists) {
    gauge.hide();
    gauge.reset();
    return;
  }
  // A range of 0 to 0 would turn the bar into a busy indicator, and max is still 0 between
  // SetGaugeVisible and SetGaugeMax, so it becomes 1. The clamp below is needed because
  // QProgressBar ignores a value outside its range.
  const int max = std::max(s.max, 1);
  gauge.setMaximum(max);
  // The bar paints itself as its value moves: a reload pumps no messages.
  gauge.setValue(std::clamp(s.position, 0, max));
  if (!gauge.isHidden()) return;
  gauge.show();
  // On the first showing the layout is activated by hand, since no event loop runs to place the
  // bar before the immediate repaint.
  if (QWidget* parent = gauge.parentWidget(); parent && parent->layout()) parent->layout()->activate();
  gauge.repaint();
}

}  // namespace

// ---- filter bar

TfamQueryBarView::TfamQueryBarView(TfamQueryBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
  setObjectName("FilterBar");
  setMaximumHeight(21);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* panBar = new QFrame(this);
  panBar->setObjectName("panBar");
  panBar->setFixedHeight(1);
  panBar->setAutoFillBackground(true);
  QPalette line = panBar->palette();
  line.setColor(QPalette::Window, line.color(QPalette::Dark));
  panBar->setPalette(line);
  column->addWidget(panBar);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(2);
  column->addLayout(row);

  lbQuery = new QLabel(QString::fromUtf8("起始帐号："), this);
  edQuery = UpperEdit(this, 16);
  Label2 = new QLabel(QString::fromUtf8("终止帐号："), this);
  edQuery2 = UpperEdit(this, 16);
  btnStat = FlatButton("统计(T)", this);
  sbtnRef = FlatButton("刷新(R)", this);
  btnQuery = FlatButton("查询(F)", this);
  for (QWidget* w : std::initializer_list<QWidget*>{lbQuery, edQuery, Label2, edQuery2, btnStat, sbtnRef, btnQuery})
    row->addWidget(w);
  row->addStretch(1);

  for (QLineEdit* edit : {edQuery, edQuery2}) {
    edit->installEventFilter(this);
    // UpperEdit connected its handler first, so the edit already holds the upper-case text here.
    // The signal's argument is still as typed, which is why it is not used.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
      (edit == edQuery ? bar_.edQuery : bar_.edQuery2) = edit->text().toStdString();
    });
  }
  connect(btnStat, &QToolButton::clicked, this, [this] {
    bar_.sbtnStatClick();
    Sync();
  });
  connect(sbtnRef, &QToolButton::clicked, this, [this] {
    bar_.sbtnRefClick();
    Sync();
  });
  connect(btnQuery, &QToolButton::clicked, this, [this] {
    bar_.sbtnQueryClick();
    Sync();
  });
  Sync();
}

TfamQueryBarView::~TfamQueryBarView() {
  // The edits go after this view: their last focus change must not reach the bar.
  edQuery->removeEventFilter(this);
  edQuery2->removeEventFilter(this);
}

int TfamQueryBarView::Which(QObject* edit) const {
  if (edit == edQuery) return 1;
  if (edit == edQuery2) return 2;
  return 0;
}

void TfamQueryBarView::Sync() {
  setVisible(bar_.Visible);
  btnQuery->setVisible(bar_.QueryButtonVisible);
  btnStat->setVisible(bar_.StatButtonVisible);
  sbtnRef->setVisible(bar_.RefreshButtonVisible);
  SetTextIfChanged(*edQuery, bar_.edQuery);
  SetTextIfChanged(*edQuery2, bar_.edQuery2);
  // FocusedEdit is a request from the bar. setFocus raises FocusIn, so eventFilter runs, and for
  // the end account that copies the start account over it.
  QLineEdit* wanted = bar_.FocusedEdit == 1 ? edQuery : bar_.FocusedEdit == 2 ? edQuery2 : nullptr;
  if (wanted && bar_.Visible && !wanted->hasFocus()) wanted->setFocus();
}

bool TfamQueryBarView::eventFilter(QObject* watched, QEvent* event) {
  const int which = Which(watched);
  if (which == 0) return QWidget::eventFilter(watched, event);
  auto* edit = static_cast<QLineEdit*>(watched);
  switch (event->type()) {
    case QEvent::FocusIn:
      if (which == 2) bar_.edQuery2Enter();
      else bar_.FocusedEdit = 1;
      // The bar may have just changed this text: with 1001 as start account, entering the end
      // account makes it 1001 too. Selecting all lets typing replace it.
      SetTextIfChanged(*edit, which == 2 ? bar_.edQuery2 : bar_.edQuery);
      edit->selectAll();
      break;
    case QEvent::FocusOut:
      // When Sync moves the focus to the other edit, FocusedEdit already names that one, and the
      // old edit's FocusOut must not wipe it.
      if (bar_.FocusedEdit == which) bar_.FocusedEdit = 0;
      bar_.edQueryExit(which);
      SetTextIfChanged(*edit, which == 2 ? bar_.edQuery2 : bar_.edQuery);
      break;
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      const bool ctrl = key.modifiers() & Qt::ControlModifier;
      using Action = TfamQueryBar::KeyAction;
      const Action action = bar_.edQueryKeyDown(which, plat::detail::VirtualKeyOf(key), ctrl);
      if (action == Action::Pass) break;
      if (action == Action::Tab || action == Action::ShiftTab) {
        // Moves on as a Tab key would.
        const bool back = action == Action::ShiftTab;
        // This Tab passes through the filter again; edQueryKeyDown has no case for Tab and lets it
        // through, so Qt moves the focus.
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(edit, &tab);
      }
      // The key is used up for ApplyRange too, as edQueryKeyDown has already applied the range.
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- bottom panels

TFilterTextPanel::TFilterTextPanel(TFatherForm& form, QWidget* parent) : QFrame(parent), form_(form) {
  setObjectName("FilterTextPanel");
  lbFilter = BottomPanel(*this, 4);
  lbFilter->setObjectName("lbFilter");
  btnClear = new QToolButton(this);
  btnClear->setObjectName("btnClear");
  btnClear->setAutoRaise(true);
  btnClear->setFocusPolicy(Qt::NoFocus);
  const QSize glyph(16, 16);
  btnClear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
  btnClear->setIconSize(glyph);
  btnClear->setFixedSize(glyph.width() + 2, glyph.height() + 1);
  auto* row = static_cast<QHBoxLayout*>(layout());
  row->setSpacing(18);
  row->insertWidget(0, btnClear, 0, Qt::AlignVCenter);
  // No Sync here: ClearFilter calls RefreshData, whose base version reports the filter text part,
  // and that comes back through the hook.
  connect(btnClear, &QToolButton::clicked, this, [this] { form_.ClearFilter(); });
  Sync();
}

void TFilterTextPanel::Sync() {
  lbFilter->setText(Q(form_.FilterLabel()));
  setVisible(form_.FilterPanelMade() && form_.FilterPanelVisible());
}

TFooterPanel::TFooterPanel(TFatherForm& form, QWidget* parent) : QFrame(parent), form_(form) {
  setObjectName("FooterPanel");
  lbFooter = BottomPanel(*this, 8);
  lbFooter->setObjectName("lbFooter");
  Sync();
}

void TFooterPanel::Sync() {
  lbFooter->setText(Q(form_.FooterText()));
  setVisible(form_.FooterMade() && form_.FooterVisible());
}

// ---- the set

ListPanels MakeListPanels(TFatherForm& form, QWidget* parent) {
  ListPanels p;
  p.bar = new TfamQueryBarView(form.FilterBar(), parent);
  p.footer = new TFooterPanel(form, parent);
  p.filterText = new TFilterTextPanel(form, parent);
  p.gauge = new QProgressBar(parent);
  p.gauge->setObjectName("Gauge");
  p.gauge->setFixedHeight(21);
  // An explicit hide keeps the bar hidden when the parent is shown; otherwise it would appear
  // together with it.
  p.gauge->hide();
  SyncGauge(*p.gauge, form.Gauge());
  // The hook holds the form by reference and must be cleared before the form goes. The widgets are
  // held by QPointer because the parent owns them and may delete them first; a change of that part
  // then does nothing.
  form.OnPartChanged = [&form, bar = QPointer(p.bar), footer = QPointer(p.footer),
                        filterText = QPointer(p.filterText), gauge = QPointer(p.gauge)](ListPart part) {
    switch (part) {
      case ListPart::FilterBar:
        if (bar) bar->Sync();
        break;
      case ListPart::FilterText:
        if (filterText) filterText->Sync();
        break;
      case ListPart::Footer:
        if (footer) footer->Sync();
        break;
      case ListPart::Gauge:
        if (gauge) SyncGauge(*gauge, form.Gauge());
        break;
    }
  };
  return p;
}

void DeleteListPanels(TFatherForm& form, ListPanels& panels) {
  // The hook goes first, so nothing the form reports meanwhile reaches a widget under deletion.
  // The members are plain pointers, so this must run before the parent deletes its children.
  form.OnPartChanged = nullptr;
  delete panels.bar;
  delete panels.footer;
  delete panels.filterText;
  delete panels.gauge;
  panels = {};
}

}  // namespace corvord
