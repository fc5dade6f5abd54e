// The widgets of a batch or pre-entered ticket, each bound to its control in the model.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/main/pages/page_layout.h"
#include "onlinetrade/main/pages/batch_controller.h"
#include "onlinetrade/main/pages/focus_targets.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/input_fields.h"
#include "platform/text.h"

namespace deltrex {

// The widgets of one ticket, each bound to its control in the model, copied both ways; the
// checks' marks and the focus find a field's widget through its control.
class BatchPagesView : public QObject {
 public:
  static QString Q(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
  static std::string Gbk(const QString& text) { return plat::Utf8ToGbk(text.toStdString()); }

  // `key` is the page's key in the input-field registry, `form` the page as its fields' marks name it.
  BatchPagesView(PageFrame& frame, BatchHost& host, std::string key, TradeForm form, QObject* parent)
      : QObject(parent), frame_(frame), host_(host), m_(frame.Model()), key_(std::move(key)), form_(form) {}

  QGridLayout* Grid(QWidget* page) {
    auto* box = new QWidget(page);
    // The page's list stays in its column, below the ticket.
    auto* column = qobject_cast<QVBoxLayout*>(page->layout());
    if (!column) {
      ClearPageLayout(page);
      column = new QVBoxLayout(page);
    }
    column->insertWidget(0, box);
    return new QGridLayout(box);
  }
  QLineEdit* Edit(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    Place(g, e, state, caption, row, col);
    QObject::connect(e, &QLineEdit::textEdited, this, [this, e, s = &state](const QString& text) {
      s->Text = Gbk(text);
      frame_.InputFields().InputFieldChanged(key_, e);
    });
    return e;
  }
  // The ticket's code: an edit in which a quick-code digit expands.
  QLineEdit* CodeEdit(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row) {
    QLineEdit* e = Edit(g, name, state, caption, row);
    QObject::connect(e, &QLineEdit::textEdited, this, [this, e, s = &state] {
      // The expanded code is the ticket's, or the next copy from the model would put the digit back.
      host_.ExpandQuickCode(e, e);
      s->Text = Gbk(e->text());
    });
    return e;
  }
  QWidget* Combo(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col = 0) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    for (const std::string& i : state.Items) c->addItem(Q(i));
    c->setCurrentIndex(state.ItemIndex);
    Place(g, c, state, caption, row, col);
    QObject::connect(c, &QComboBox::currentIndexChanged, this, [this, c, s = &state](int i) {
      if (syncing_) return;
      s->ItemIndex = i;
      frame_.InputFields().InputFieldChanged(key_, c);
    });
    // Entering it runs the checks of the fields before it, as entering a registered field does.
    c->installEventFilter(this);
    unregistered_.push_back(c);
    return c;
  }
  QCheckBox* Check(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col,
                   std::function<void()> clicked = {}) {
    auto* b = new QCheckBox(QString::fromUtf8(caption));
    b->setObjectName(name);
    b->setChecked(state.Checked);
    g->addWidget(b, row, col);
    QObject::connect(b, &QCheckBox::toggled, this, [this, s = &state, clicked](bool on) {
      if (syncing_) return;
      s->Checked = on;
      if (clicked) Run(clicked);
    });
    checks_.emplace_back(&state, b);
    return b;
  }
  void Label(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col) {
    auto* l = new QLabel;
    l->setObjectName(name);
    g->addWidget(new QLabel(QString::fromUtf8(caption)), row, col);
    g->addWidget(l, row, col + 1);
    labels_.emplace_back(&state, l);
  }
  QPushButton* Button(QHBoxLayout* into, const char* name, ControlState& state, const char* caption,
                      std::function<void()> run) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(name);
    into->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, this, [this, run] { Run(run); });
    buttons_.emplace_back(&state, b);
    return b;
  }
  // Runs `step` each time the button takes the focus.
  void OnEnter(QPushButton* button, std::function<void()> step) {
    button->installEventFilter(this);
    enter_.emplace_back(button, std::move(step));
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) {
      for (QWidget* w : unregistered_)
        if (w == watched) frame_.InputFields().CheckPriorInputFields(key_, w);
      for (auto& [w, step] : enter_)
        if (w == watched) Run(step);
    }
    return QObject::eventFilter(watched, e);
  }
  void Run(const std::function<void()>& step) {
    step();
    frame_.SyncFromModel();
  }
  // A check of the registry; the model says whether the field may be left.
  void Register(QWidget* field, std::function<bool()> check) {
    frame_.InputFields().RegisterInputField(key_, field, [this, check](QWidget*, bool& accepted) {
      accepted = check();
      frame_.SyncFromModel();
    });
  }

  void Sync() {
    syncing_ = true;
    for (auto [state, f] : bound_) {
      const SessionModel::Control& c = *state;
      f->setEnabled(c.Enabled);
      if (auto* e = qobject_cast<QLineEdit*>(f); e && Gbk(e->text()) != c.Text) e->setText(Q(c.Text));
      if (auto* cb = qobject_cast<QComboBox*>(f); cb && cb->currentIndex() != c.ItemIndex) cb->setCurrentIndex(c.ItemIndex);
    }
    for (auto [state, l] : labels_) l->setText(Q(state->Text));
    for (auto [state, b] : buttons_) {
      const SessionModel::Control& c = *state;
      b->setEnabled(c.Enabled);
      if (!c.Text.empty()) b->setText(Q(c.Text));
      // A plain button keeps the style's own text colour, greyed when disabled.
      const QString caption = c.Color == TextColor::Black ? "" : StatusColor(c.Color);
      if (b->styleSheet() != caption) b->setStyleSheet(caption);
    }
    for (auto [state, b] : checks_) b->setChecked(state->Checked);
    for (auto it = m_.ChangedMarks.begin(); it != m_.ChangedMarks.end();) {
      QWidget* f = it->first == form_ ? WidgetOf(it->second) : nullptr;
      if (!f) {
        ++it;
        continue;
      }
      frame_.InputFields().InputFieldChanged(key_, f);
      it = m_.ChangedMarks.erase(it);
    }
    focus_.Apply(m_.Focused);
    syncing_ = false;
  }
  // The input bound to a control of the model; null for another's.
  QWidget* WidgetOf(ModelField field) const {
    for (auto [state, w] : bound_)
      if (field == ModelField(*state)) return w;
    return nullptr;
  }

 private:
  void Place(QGridLayout* g, QWidget* w, const ControlState& state, const char* caption, int row, int col) {
    g->addWidget(new QLabel(QString::fromUtf8(caption)), row, col);
    g->addWidget(w, row, col + 1);
    bound_.emplace_back(&state, w);
    focus_.Add(state, w);
  }

  PageFrame& frame_;
  BatchHost& host_;
  SessionModel& m_;
  std::string key_;
  TradeForm form_;
  bool syncing_ = false;
  FocusTargets focus_;
  std::vector<std::pair<const ControlState*, QWidget*>> bound_;
  std::vector<std::pair<const ControlState*, QLabel*>> labels_;
  std::vector<std::pair<const ControlState*, QPushButton*>> buttons_;
  std::vector<std::pair<const ControlState*, QCheckBox*>> checks_;
  std::vector<std::pair<QObject*, std::function<void()>>> enter_;
  std::vector<QWidget*> unregistered_;   // ticket fields the registry does not hook
};

}  // namespace deltrex
