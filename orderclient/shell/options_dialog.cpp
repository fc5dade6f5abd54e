/*
 * Builds the settings dialog from the option table and carries its values to the configuration
 * file and the running windows. The constructor loads the stored values and makes the controls of
 * the visible pages, found afterwards by name in a map; Collect reads them back over the loaded
 * values. OK checks the result and hands it to ApplyOptions, while Cancel skips both. ApplyOptions
 * saves, re-reads the global configuration and only then calls the hooks, so these find the new
 * options in memory. RegisterOptionDialogs ties this dialog and its companions to action names.
 */
#include "orderclient/shell/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>
#include <memory>

#include "orderclient/engine/config.h"
#include "orderclient/share/global.h"
#include "orderclient/share/msg_box.h"
#include "orderclient/shell/main_actions.h"
#include "orderclient/shell/user_choice_files.h"
#include "orderclient/shell/version_notes.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/private_temp.h"

namespace corvord {

namespace {

// A missing entry compares as an empty string, so an option that is absent on one side and empty
// on the other is unchanged.
bool Changed(const OptionValues& a, const OptionValues& b, const char* c) {
  auto x = a.find(c), y = b.find(c);
  return (x == a.end() ? std::string() : x->second) != (y == b.end() ? std::string() : y->second);
}

// Gives 0 for a missing entry, for text that does not start with a number and for a number too
// large for int. Digits followed by other text still count: "12x" gives 12.
int IntOf(const OptionValues& v, const char* c) {
  auto it = v.find(c);
  if (it == v.end()) return 0;
  try {
    return std::stoi(it->second);
  } catch (...) {
    return 0;
  }
}

// Shortcut code of a key press: the virtual key in the low byte plus the modifier bits.
int ShortCutOf(const QKeyEvent* k) {
  int vk = 0;
  const int key = k->key();
  // Qt's codes for digits and capital letters equal the virtual keys, so they pass unchanged.
  // Function keys are counted from 0x70: F5 gives 0x74.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) vk = key;
  else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) vk = 0x70 + (key - Qt::Key_F1);
  else if (key == Qt::Key_Space) vk = 0x20;
  else if (key == Qt::Key_Escape) vk = 0x1B;
  // Keys outside the list, including a modifier pressed alone, have no code; the caller then
  // leaves the field's code as it was.
  if (vk == 0) return -1;
  int code = vk;
  if (k->modifiers() & Qt::ShiftModifier) code |= kScShift;
  if (k->modifiers() & Qt::ControlModifier) code |= kScCtrl;
  if (k->modifiers() & Qt::AltModifier) code |= kScAlt;
  return code;
}

// Enter and Down move to the next control, Up to the previous one, before the control sees them.
class NavFilter : public QObject {
 public:
  explicit NavFilter(QDialog* dlg) : QObject(dlg), dlg_(dlg) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Push buttons keep their keys, so Enter on a button still presses it.
    if (e->type() != QEvent::KeyPress || qobject_cast<QPushButton*>(o)) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Down && key != Qt::Key_Up) return false;
    if (QWidget* w = dlg_->focusWidget()) {
      QWidget* next = key == Qt::Key_Up ? w->previousInFocusChain() : w->nextInFocusChain();
      if (next) next->setFocus();
    }
    // Swallowed even when no control has the focus. Otherwise Enter would reach the dialog and
    // press its default button, and Up or Down would change the value of a spin box or combo box.
    return true;
  }

 private:
  QDialog* dlg_;
};

class OptionsDialog : public QDialog {
 public:
  OptionsDialog(const OptionsContext& ctx, const OptionsHooks& hooks, QWidget* parent)
      : QDialog(parent), ctx_(ctx), hooks_(hooks), loaded_(LoadOptions(ctx)) {
    setWindowTitle("参数设置");
    auto* lay = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName("PageControl1");
    lay->addWidget(pages);
    for (const std::string& page : OptionPages()) {
      if (!PageVisible(page, ctx_)) continue;
      auto* body = new QWidget;
      auto* form = new QFormLayout(body);
      for (const OptionDef& d : OptionTable())
        if (page == d.page) AddControl(d, form, body);
      // The extra rows hang on the page titles, so these literals must match the names in
      // OptionPages.
      if (page == "自动追价") AddRepricing(form, body);
      if (page == "下单快捷键") AddButton(form, body, "数量倍率快捷键设置", [this] { OpenVolMultiples(); });
      if (page == "高级")
        AddButton(form, body, "声音设置", [this] {
          if (hooks_.soundSettings) hooks_.soundSettings();
        });
      auto* scroll = new QScrollArea;
      scroll->setWidget(body);
      scroll->setWidgetResizable(true);
      pages->addTab(scroll, QString::fromStdString(page));
    }
    pages->setCurrentIndex(0);
    hint_ = new QLabel("◆　鼠标移到功能项上可在此看到该功能的简单说明", this);
    hint_->setObjectName("lbHint");
    lay->addWidget(hint_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("取消", this);
    cancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once all pages exist, because a check box may govern a control that was built after it.
    ApplyEnablement();
    // Installed last, and Qt asks the last installed filter first: Enter, Up and Down therefore
    // move the focus even in hot-key and single-key fields and cannot be chosen there.
    auto* nav = new NavFilter(this);
    for (auto& [name, w] : controls_) w->installEventFilter(nav);
  }

  // Starts from the loaded values, so options without a control (hidden ones, or those on a page
  // that is not shown) keep what was stored.
  OptionValues Collect() const {
    OptionValues v = loaded_;
    for (const OptionDef& d : OptionTable()) {
      auto it = controls_.find(d.control);
      if (it == controls_.end()) continue;
      QWidget* w = it->second;
      std::string& out = v[d.control];
      if (auto* ck = qobject_cast<QCheckBox*>(w)) out = ck->isChecked() ? "1" : "0";
      else if (auto* sp = qobject_cast<QSpinBox*>(w)) out = std::to_string(sp->value());
      else if (auto* sl = qobject_cast<QSlider*>(w)) out = std::to_string(AlphaFromPosition(sl->value()));
      else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const int i = cb->currentIndex();
        // Inverse of the index set in AddControl. For row 1 ComboPlus1 stores 2 and Hedge stores
        // 3, while a plain combo stores 1. A ComboPlus1 value of 0 selects no row, index -1, and
        // is written back as 0.
        out = std::to_string(d.kind == OptKind::ComboPlus1 ? i + 1 : d.kind == OptKind::Hedge ? i * 2 + 1 : i);
      } else if (d.kind == OptKind::ShortCut) {
        // Must come before the plain line-edit case: a hot-key field is a line edit too, and there
        // its display text would be stored instead of the code.
        out = std::to_string(w->property("code").toInt());
        if (std::string(d.control) == "hkSwitch" && defaultSwitch_ && defaultSwitch_->isChecked())
          out = std::to_string(kAltSpace);
      } else if (auto* ed = qobject_cast<QLineEdit*>(w)) out = ed->text().toStdString();
    }
    return v;
  }

  void Ok() {
    const OptionValues v = Collect();
    // A failed check leaves the dialog open with nothing saved and moves the focus to the control
    // at fault, if that option has one.
    if (auto p = CheckOptions(v)) {
      ShowMsgBox(p->message, 0, 0);
      if (auto it = controls_.find(p->focus); it != controls_.end()) it->second->setFocus();
      return;
    }
    // Both hooks are needed, because ReadRepricing starts from the blocks that repriceBlocks
    // returns.
    if (hooks_.setRepriceBlocks && hooks_.repriceBlocks) hooks_.setRepriceBlocks(ReadRepricing());
    ApplyOptions(ctx_, loaded_, v, hooks_);
    accept();
  }

 private:
  QWidget* Label(const char* caption, QWidget* body) { return new QLabel(QString::fromUtf8(caption), body); }

  void AddButton(QFormLayout* form, QWidget* body, const char* caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, body);
    const std::string meaning = OptionMeaning(caption);
    SetHint(b, meaning.empty() ? caption : meaning);
    connect(b, &QPushButton::clicked, this, std::move(run));
    form->addRow(b);
  }

  // Builds the control for one option, fills it from the loaded value and enters it in controls_
  // under the option's name, the key by which Collect and ApplyEnablement find it. A check box
  // carries its own caption, so label stays null for it.
  void AddControl(const OptionDef& d, QFormLayout* form, QWidget* body) {
    const std::string value = loaded_.count(d.control) ? loaded_.at(d.control) : std::string();
    const int num = IntOf(loaded_, d.control);
    QWidget* w = nullptr;
    QWidget* label = nullptr;
    switch (d.kind) {
      case OptKind::Hidden: return;
      case OptKind::Bool:
      case OptKind::AlwaysOn:
      case OptKind::AlwaysOff: {
        auto* ck = new QCheckBox(QString::fromUtf8(d.caption), body);
        ck->setChecked(value == "1");
        ck->setEnabled(d.kind == OptKind::Bool);
        w = ck;
        break;
      }
      case OptKind::Int: {
        auto* sp = new QSpinBox(body);
        // The range comes before the value: a spin box clamps what it is given, and its default
        // range ends at 99.
        sp->setRange(d.lo, d.hi);
        if (std::string(d.control) == "sedListMaxCount" || std::string(d.page) == "交易所") sp->setSingleStep(200);
        sp->setValue(num);
        w = sp;
        label = Label(d.caption, body);
        break;
      }
      case OptKind::Combo:
      case OptKind::ComboPlus1:
      case OptKind::Hedge: {
        auto* cb = new QComboBox(body);
        for (const std::string& item : SplitItems(d.items)) cb->addItem(QString::fromStdString(item));
        // Undoes the stored numbering: a Hedge value of 3 gives (3 - 1) / 2 = row 1, and a
        // ComboPlus1 value of 3 gives row 2.
        cb->setCurrentIndex(d.kind == OptKind::ComboPlus1 ? num - 1 : d.kind == OptKind::Hedge ? (num - 1) / 2 : num);
        w = cb;
        label = Label(d.caption, body);
        break;
      }
      case OptKind::Alpha: {
        auto* sl = new QSlider(Qt::Horizontal, body);
        sl->setRange(1, 10);
        // Set before the signal is connected, so opening the dialog does not call setAlpha. After
        // that each move of the slider shows its effect at once, before OK.
        sl->setValue(PositionFromAlpha(num));
        connect(sl, &QSlider::valueChanged, this, [this](int p) {
          if (hooks_.setAlpha) hooks_.setAlpha(AlphaFromPosition(p));
        });
        w = sl;
        label = Label(d.caption, body);
        break;
      }
      case OptKind::Text: {
        auto* ed = new QLineEdit(QString::fromStdString(value), body);
        // Also cuts a longer stored text to its first character.
        if (std::string(d.control) == "edUserNoChar") ed->setMaxLength(1);
        w = ed;
        label = Label(d.caption, body);
        break;
      }
      case OptKind::Key: {
        auto* ed = new QLineEdit(QString::fromStdString(value), body);
        const std::string control = d.control;
        // The callback decides whether the key is taken; control is captured as a string copy
        // because the callback outlives this call.
        InstallKeyCapture(ed, [this, ed, control](char c) { PressKey(ed, control, c); });
        w = ed;
        label = Label(d.caption, body);
        break;
      }
      case OptKind::ShortCut: {
        auto* ed = new QLineEdit(QString::fromStdString(ShortCutToText(static_cast<ShortCut>(num))), body);
        // This property is the value that gets saved; the text is only its display. It also marks
        // the field as a hot-key field for eventFilter.
        ed->setProperty("code", num);
        ed->installEventFilter(this);
        w = ed;
        if (std::string(d.control) == "hkSwitch") {
          defaultSwitch_ = new QRadioButton("默认热键:  Alt + 空格", body);
          defaultSwitch_->setObjectName("rbtnDefaultSwitch");
          auto* free = new QRadioButton("使用热键:", body);
          free->setObjectName("rbtnFreeSwitch");
          (num == kAltSpace ? defaultSwitch_ : free)->setChecked(true);
          connect(free, &QRadioButton::toggled, this, [this, ed](bool on) {
            ed->setEnabled(on);
            if (on && ed->isVisible()) ed->setFocus();
          });
          // The radio button was checked before its signal was connected, so the first enabled
          // state has to be set by hand.
          ed->setEnabled(free->isChecked());
          SetHint(defaultSwitch_, OptionMeaning("rbtnDefaultSwitch"));
          SetHint(free, OptionMeaning("rbtnFreeSwitch"));
          form->addRow(defaultSwitch_);
          label = free;
        } else {
          label = Label(d.caption, body);
        }
        break;
      }
    }
    w->setObjectName(d.control);
    controls_[d.control] = w;
    const std::string suffix = OptionSuffix(d.control);
    QWidget* field = w;
    if (!suffix.empty()) {
      // The label behind the field ends its sentence.
      field = new QWidget(body);
      auto* row = new QHBoxLayout(field);
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(w);
      auto* after = new QLabel(QString::fromStdString(suffix), field);
      after->setObjectName(QString(d.control) + "Suffix");
      row->addWidget(after);
      row->addStretch();
      SetHint(after, OptionHint(d));
    }
    SetHint(w, OptionHint(d));
    SetHint(label, OptionHint(d));
    if (label) form->addRow(label, field);
    else form->addRow(field);
    // Hidden rather than left out: the control stays in controls_, so its stored value is
    // collected and saved again.
    if (IsQuickRow34(d.control) && !ctx_.protocol22) {
      w->setVisible(false);
      if (label) label->setVisible(false);
    }
    static const std::vector<std::string> ownOnly = {"edQuickCancelOKey", "edQuickCancelLKey", "cbxQuickCancelType",
                                                     "edDxCoverKey", "cbDxCoverPriceType", "sedDxCoverOutPrice",
                                                     "ckAutoClearOrder"};
    // These options can be changed only by own-account users. For others the controls are disabled
    // but still show the stored values, which Collect writes back.
    if (std::find(ownOnly.begin(), ownOnly.end(), d.control) != ownOnly.end() && !IsOwnAccountUser(ctx_.userType)) {
      w->setEnabled(false);
      if (label) label->setEnabled(false);
    }
    if (auto* ck = qobject_cast<QCheckBox*>(w)) connect(ck, &QCheckBox::toggled, this, [this] { ApplyEnablement(); });
  }

  // The mouse on a control (or its label) tells its hint on the bottom line.
  void SetHint(QWidget* w, const std::string& hint) {
    // Callers pass the label unchecked, and it is null for options without one.
    if (!w) return;
    w->setProperty("hint", QString::fromStdString(hint));
    w->installEventFilter(this);
  }

  // Hot-key fields take the whole key combination.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Enter) {
      const QVariant hint = o->property("hint");
      // hint_ is null until the pages are built, so it is tested here. Returning false lets the
      // control handle the mouse event as well.
      if (hint.isValid() && hint_) hint_->setText(hint.toString().isEmpty() ? QString() : "◆　" + hint.toString());
      return false;
    }
    if (e->type() != QEvent::KeyPress || !o->property("code").isValid()) return QDialog::eventFilter(o, e);
    auto* ed = qobject_cast<QLineEdit*>(o);
    const int code = ShortCutOf(static_cast<QKeyEvent*>(e));
    // A key without a code goes on to the field as usual, so Tab still leaves it.
    if (!ed || code < 0) return false;
    ed->setProperty("code", code);
    ed->setText(QString::fromStdString(ShortCutToText(static_cast<ShortCut>(code))));
    return true;
  }

  void PressKey(QLineEdit* ed, const std::string& control, char c) {
    // Checks the key against the values now in the dialog, not the saved ones, so a clash with a
    // key changed a moment ago is seen too. The volume multiples are read from their file at each
    // press, which picks up edits made in their own dialog meanwhile.
    const KeyCapture r = CaptureKey(Collect(), control, c, VolMultiplePairs(ReadListLines(hooks_.keyLists.dataFolder + "VolMultiples.dat")));
    if (!r.warning.empty()) ShowMsgBox(r.warning, 0, 1);
    // Separate from the warning: a key can be warned about and still be taken. Letters are shown,
    // and later saved, in upper case.
    if (r.take) ed->setText(QString(QChar(std::toupper(static_cast<unsigned char>(c)))));
  }

  // Called at the end of the constructor and again whenever an option check box or a repricing
  // combo changes. A control that was not built counts as unchecked and is passed over when
  // enabling.
  void ApplyEnablement() {
    auto checked = [this](const char* c) {
      auto* ck = qobject_cast<QCheckBox*>(controls_.count(c) ? controls_.at(c) : nullptr);
      return ck && ck->isChecked();
    };
    auto enable = [this](const char* c, bool on) {
      if (controls_.count(c)) controls_.at(c)->setEnabled(on);
    };
    enable("edUserNoChar", checked("ckAutoUserNo"));
    enable("sedUserNoLeng", checked("ckAutoUserNo"));
    enable("ckIgnoreUncertainty", checked("ckAutoMatchCheck"));
    for (auto& g : reprice_) {
      const int type = g.price->currentIndex();
      // The indices follow the item lists in AddRepricing. Only timed repricing (mode 0) uses the
      // interval; price types 1 and 2 take no ticks, and type 2 takes no range either. Disabled
      // fields keep their numbers and are still read by ReadRepricing.
      g.interval->setEnabled(g.mode->currentIndex() == 0);
      g.ticks->setEnabled(type != 1 && type != 2);
      g.range->setEnabled(type != 2);
    }
  }

  struct RepriceGroup {
    QComboBox* mode;
    QComboBox* price;
    QSpinBox* ticks;
    QSpinBox* interval;
    QSpinBox* range;
  };

  void AddRepricing(QFormLayout* form, QWidget* body) {
    // Without the hook there is nothing to edit, so the page gets no repricing boxes and reprice_
    // stays empty.
    if (!hooks_.repriceBlocks) return;
    const std::array<RepriceBlock, 2> blocks = hooks_.repriceBlocks();
    const char* titles[2] = {"开仓追价", "平仓追价"};
    for (int i = 0; i < 2; ++i) {
      auto* box = new QGroupBox(titles[i], body);
      auto* f = new QFormLayout(box);
      RepriceGroup g{new QComboBox(box), new QComboBox(box), new QSpinBox(box), new QSpinBox(box), new QSpinBox(box)};
      g.mode->addItems({"定时追价", "即时追价"});
      g.price->addItems({"最新超价", "市价", "反向停板", "对盘超价", "挂单超价"});
      // The ranges precede the values below, since the default range of 0 to 99 would turn -5
      // ticks into 0 and 600 seconds into 99. A stored number outside these limits is clamped, and
      // OK passes on the clamped one.
      g.ticks->setRange(-100, 100);
      g.interval->setRange(1, 3600);
      g.interval->setSuffix("秒");
      g.range->setRange(0, 99);
      g.mode->setCurrentIndex(blocks[i].mode);
      g.price->setCurrentIndex(blocks[i].priceType);
      g.ticks->setValue(blocks[i].ticks);
      g.interval->setValue(blocks[i].interval);
      g.range->setValue(blocks[i].range);
      const std::string title = titles[i];
      SetHint(g.mode, title + "追价方式：定时追价、即时追价");
      SetHint(g.price, title + "下单价格：最新超价、市价、反向停板、对盘超价、挂单超价");
      SetHint(g.ticks, title + "超价点数");
      SetHint(g.interval, title + "间隔时间");
      SetHint(g.range, title + "追价范围");
      f->addRow("追价方式:", g.mode);
      f->addRow("下单价格:", g.price);
      f->addRow("超价点数:", g.ticks);
      f->addRow("间隔时间:", g.interval);
      f->addRow("追价范围:", g.range);
      for (QComboBox* cb : {g.mode, g.price})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { ApplyEnablement(); });
      // The order matters: entry 0 is the opening block and entry 1 the closing block, and
      // ReadRepricing writes them back by index.
      reprice_.push_back(g);
      form->addRow(box);
    }
  }

  std::array<RepriceBlock, 2> ReadRepricing() const {
    // Begins with the current blocks, so they are returned unchanged when the boxes were not
    // built.
    std::array<RepriceBlock, 2> out = hooks_.repriceBlocks();
    for (std::size_t i = 0; i < reprice_.size() && i < 2; ++i) {
      const RepriceGroup& g = reprice_[i];
      out[i] = {g.mode->currentIndex(), g.price->currentIndex(), g.ticks->value(), g.interval->value(), g.range->value()};
    }
    return out;
  }

  void OpenVolMultiples() {
    if (hooks_.keyLists.dataFolder.empty()) return;
    const OptionValues v = Collect();
    // Gets the unsaved values of this dialog by pointer; v lives only until this call returns.
    RunVolMultipleDialog(hooks_.keyLists, &v, this);
  }

  OptionsContext ctx_;
  OptionsHooks hooks_;
  // The values as they were at opening: the base for Collect and the "before" side when
  // ApplyOptions looks for changes.
  OptionValues loaded_;
  std::map<std::string, QWidget*> controls_;
  QRadioButton* defaultSwitch_ = nullptr;
  QLabel* hint_ = nullptr;
  std::vector<RepriceGroup> reprice_;
};

}  // namespace

void ApplyOptions(const OptionsContext& ctx, const OptionValues& before, const OptionValues& after,
                  const OptionsHooks& hooks) {
  // The windows read the in-memory options when they act: re-read them as the engine does. When
  // Config.ini cannot be written the options still hold for this run, read from a private copy.
  std::string source = ctx.configIni;
  if (!SaveOptions(ctx, after)) {
    const std::string temp = plat::PrivateTempDir();
    if (!temp.empty()) {
      OptionsContext copy = ctx;
      // The name is appended directly, so the folder must end with a separator.
      copy.configIni = temp + "options.ini";
      // The whole file is copied first, so that settings this dialog does not edit are also found
      // when source is read. If the original cannot be read, the copy starts empty.
      plat::WriteFileAtomic(copy.configIni, plat::ReadFileBytes(plat::MapPath(ctx.configIni), 1 << 24).value_or(""));
      SaveOptions(copy, after);
      source = copy.configIni;
    }
  }
  ReadConfig(source, Global().Config, Global().Settings);
  ReadMoreQuickOrderKeys(source, Global().Config.QuickKeys, ctx.protocol22);
  auto on = [&](const char* c) { return IntOf(after, c) != 0; };
  // This hook and the next two run only when their option changed; the hot-key and ticket hooks
  // further down run on every OK.
  if (hooks.setLog && Changed(before, after, "ckLog")) hooks.setLog(on("ckLog"));
  if (hooks.setBindMarket && Changed(before, after, "ckBindMarket")) hooks.setBindMarket(on("ckBindMarket"));
  if (hooks.hideButtons && Changed(before, after, "ckHideBtn")) hooks.hideButtons(on("ckHideBtn"));
  if (hooks.hotkeyStyle) hooks.hotkeyStyle(IntOf(after, "ckHotKey"));
  if (hooks.showShortCut) hooks.showShortCut(on("ckShowShortCut"));
  // Either option alone triggers the call, which takes both values.
  if (hooks.twoColumns && (Changed(before, after, "ckDoubleCol") || Changed(before, after, "cbDbShowStyle")))
    hooks.twoColumns(on("ckDoubleCol"), IntOf(after, "cbDbShowStyle"));
  if (hooks.ticketsReread) hooks.ticketsReread(source);
  // Only after ticketsReread, which is given this path to read from. Config.ini itself is never
  // removed.
  if (source != ctx.configIni) plat::RemoveFile(source);
  if (hooks.switchDownShortCut) hooks.switchDownShortCut(IntOf(after, "hkSwitch"));
  if (hooks.cancelOfSysNoShortCut) hooks.cancelOfSysNoShortCut(IntOf(after, "hkCancelOfSysNo"));
}

bool RunOptionsDialog(const OptionsContext& ctx, const OptionsHooks& hooks, QWidget* parent) {
  OptionsDialog dlg(ctx, hooks, parent);
  // True only when the dialog was closed by a successful OK, by which time the options have been
  // applied.
  return plat::ShowModalForm(dlg) == plat::mrOk;
}

// Each action holds its own copy of setup, so the caller's object may go after registering, but
// whatever its hooks refer to must live as long as the actions. An action already registered under
// one of these names is replaced.
void RegisterOptionDialogs(std::map<std::string, std::function<void(QWidget*)>>& dialogs,
                           const OptionDialogsSetup& setup) {
  dialogs["actDownSet"] = [setup](QWidget* parent) {
    // The context is asked for at each opening, so the dialog follows the user and files of that
    // moment.
    RunOptionsDialog(setup.context ? setup.context() : OptionsContext{}, setup.hooks, parent);
  };
  dialogs["actCodeList"] = [setup](QWidget* parent) { RunCodeListDialog(setup.hooks.keyLists, parent); };
  dialogs["actKindHotkey"] = [setup](QWidget* parent) { RunCutKeyDialog(setup.hooks.keyLists, parent); };
  dialogs["actKindDefNum"] = [setup](QWidget* parent) {
    DefaultVolumesHost host = setup.defaultVolumes;
    // Asked at each opening and set on a local copy, so the registered setup stays as it was.
    if (setup.closeVolumesShown) host.closeShown = setup.closeVolumesShown();
    RunDefaultVolumesDialog(host, parent);
  };
  dialogs["actVerInfor"] = [setup](QWidget* parent) {
    RunVersionNotesWindow(setup.versionNotesFile, setup.versionCv, setup.runningVersion, parent);
  };
}

}  // namespace corvord
