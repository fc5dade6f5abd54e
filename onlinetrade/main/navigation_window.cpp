// The main window's navigation keys, ticket arrangement, settings pages and quick codes: the
// widgets of those pages and the wiring of the plain rules in navigation, sounds, quick_codes
// and settings_pages.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <tuple>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/text.h"

namespace deltrex {

namespace {

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
std::string S(const QString& q) { return q.toUtf8().toStdString(); }

std::string PageName(QTabWidget* tabs) {
  QWidget* w = tabs ? tabs->currentWidget() : nullptr;
  return w ? w->objectName().toStdString() : std::string();
}

// Column headers being dragged switch transparency off until the button is released.
class HeaderDragWatch : public QObject {
 public:
  HeaderDragWatch(QObject* parent, std::function<void(bool)> onDrag) : QObject(parent), onDrag_(std::move(onDrag)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) onDrag_(true);
    if (e->type() == QEvent::MouseButtonRelease) onDrag_(false);
    return false;
  }

 private:
  std::function<void(bool)> onDrag_;
};

}  // namespace

class TfrmMain::NavHost : public NavigationHost {
 public:
  explicit NavHost(TfrmMain& w) : w_(w) {}
  std::string ActivePage() override { return PageName(w_.PageControlHalvix); }
  void ShowPage(std::string_view page) override {
    if (QWidget* p = w_.Page(page)) w_.PageControlHalvix->setCurrentWidget(p);
  }
  std::string ActiveTicketPage() override { return PageName(w_.PageControlEntrust); }
  void ShowTicketPage(std::string_view page) override {
    if (QWidget* p = w_.Page(page)) w_.PageControlEntrust->setCurrentWidget(p);
  }
  void TicketPageChanged() override { w_.PageControlEntrustChange(); }
  void ClearNormalTicket() override {
    if (w_.OnClearNormalTicket) w_.OnClearNormalTicket();
  }
  bool BankTransferAllowed() override { return w_.op_.LoginFlag5; }
  void ShowHelp(const std::string& text) override { w_.ShowHelpWindow(text); }
  void RefreshActivePage() override {
    if (w_.OnRefreshActivePage) w_.OnRefreshActivePage();
  }
  void ShowTooFast() override { w_.CenteredMessageBox(kTooFastText, BoxType::Information, kButtonsOk); }

 private:
  TfrmMain& w_;
};

void TfrmMain::BuildNavigation() {
  navHost_ = std::make_shared<NavHost>(*this);
  navigator_ = std::make_unique<PageNavigator>(*navHost_);
  auto action = [this](const char* name, const char* caption, const QKeySequence& key, QWidget* owner,
                       Qt::ShortcutContext context, std::function<void()> run) {
    auto* a = new QAction(U(caption), owner);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(context);
    owner->addAction(a);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    navActions_[name] = a;
  };
  for (const NavItemDef& d : NavItems()) {
    NavItem item = d.Item;
    action(d.Name, d.Caption, QKeySequence(QString::fromLatin1(d.Key)), this, Qt::WindowShortcut,
           [this, item] { RunNavItem(item); });
  }
  action("mnuPriceList", "行情盘口", QKeySequence(Qt::Key_F2), this, Qt::WindowShortcut, [this] {
    if (OnDepthWindow) OnDepthWindow();
  });
  action("N2", "切换代理客户和小组", QKeySequence(Qt::Key_F11), Page("TabsCombineEntrust"),
         Qt::WidgetWithChildrenShortcut, [this] {
           if (OnSwitchAgentMode) OnSwitchAgentMode();
         });
  for (auto [name, caption, sub] : {std::tuple{"N4", "委托切换", 0}, std::tuple{"N5", "持仓切换", 1}})
    action(name, caption, QKeySequence(sub == 0 ? "Alt+1" : "Alt+2"), this, Qt::WindowShortcut, [this, sub = sub] {
      if (NormalTicketShown() && OnNormalSubPage) OnNormalSubPage(sub);
    });
  // The order lists' own items: only while one of them has the focus.
  for (const char* list : {"dxTreeListEntrust", "dxTreeListQueryEntrust"}) {
    TCustomNewList* l = List(list);
    if (!l) continue;
    for (auto [name, caption, key] : {std::tuple{"mnuEntrustModiPrice", "撤单改价", "="},
                                      std::tuple{"mnuEntrustDel", "撤单", "Del"},
                                      std::tuple{"mnuEntrustDelAll", "全部撤单", "-"}}) {
      std::string item = name;
      action(name, caption, QKeySequence(QString::fromLatin1(key)), l, Qt::WidgetWithChildrenShortcut, [this, item] {
        if (OnOrderListItem) OnOrderListItem(item);
      });
    }
  }
  for (const char* name : {"NStayOnTop", "NStayOnTop1"}) {
    auto* a = new QAction(U("总在最前"), this);
    a->setObjectName(name);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this] { SetStayOnTop(!stayOnTop_); });
    navActions_[name] = a;
  }
  for (auto [name, products] : {std::pair{"mnuQuickCode", false}, std::pair{"mnuQuickCodeType", true}}) {
    auto* a = new QAction(U(products ? "快捷品种" : "快捷合约"), this);
    a->setObjectName(name);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, products = products] { mnuQuickCodeClick(products); });
    navActions_[name] = a;
  }
  for (const char* name : {"mnuDefault", "mnuDefault1"}) {
    auto* a = new QAction(U("恢复系统默认值"), this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this] { mnuDefaultClick(); });
    navActions_[name] = a;
  }
  connect(PageControlEntrust, &QTabWidget::currentChanged, this, [this] { PageControlEntrustChange(); });
  // Header drags of every list.
  auto* watch = new HeaderDragWatch(this, [this](bool dragging) { SetHeaderDragging(dragging); });
  for (auto& [name, list] : lists_)
    if (auto* view = qobject_cast<QTableView*>(static_cast<QWidget*>(list)))
      view->horizontalHeader()->viewport()->installEventFilter(watch);
  // Links open on click and double-click.
  connect(lvCharacterLink, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    OpenLink(lvCharacterLink->row(item));
  });
  connect(lvCharacterLink, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    OpenLink(lvCharacterLink->row(item));
  });

  BuildTicketLayoutPage();
  BuildSoundPage();
  BuildQuickCodePages();
  ArrangeTicketPanels();
}

QAction* TfrmMain::NavAction(std::string_view name) const {
  auto it = navActions_.find(name);
  return it == navActions_.end() ? nullptr : it->second;
}

bool TfrmMain::RunNavItem(NavItem item) { return navigator_->Run(item); }

void TfrmMain::ShowHelpWindow(const std::string& text) {
  if (OnShowHelp) {
    OnShowHelp(text);
    return;
  }
  QDialog frmHelp(this);
  frmHelp.setObjectName("frmHelp");
  frmHelp.setWindowTitle(U("信息提示"));
  frmHelp.resize(446, 231);
  auto* layout = new QVBoxLayout(&frmHelp);
  auto* lblType = new QLabel(U("帮助提示"), &frmHelp);
  lblType->setStyleSheet("font-weight: bold; background: #ffffe1");
  lblType->setFixedHeight(27);
  auto* MemoInfo = new QPlainTextEdit(U(text), &frmHelp);
  MemoInfo->setReadOnly(true);
  layout->addWidget(lblType);
  layout->addWidget(MemoInfo);
  if (stayOnTop_) frmHelp.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  plat::ShowModalForm(frmHelp);
}

void TfrmMain::PageControlEntrustChange() {
  QWidget* active = PageControlEntrust->currentWidget();
  for (int i = 0; i < PageControlEntrust->count(); ++i)
    PageControlEntrust->tabBar()->setTabTextColor(i, PageControlEntrust->widget(i) == active ? Qt::blue : Qt::black);
  model_.ActiveEntrustPage = PageName(PageControlEntrust);
  if (OnRefreshActivePage) OnRefreshActivePage();
}

// --- ticket arrangement ---

void TfrmMain::BuildTicketLayoutPage() {
  QWidget* page = Page("TabsEntrustOrder");
  auto* buttons = new QWidget(page);
  auto* column = new QVBoxLayout(buttons);
  auto* up = new QPushButton(U("↑"), buttons);
  up->setObjectName("BtnUp");
  auto* down = new QPushButton(U("↓"), buttons);
  down->setObjectName("BtnDown");
  btnSaveEntrustOrder = new QPushButton(U("保存[&O]"), buttons);
  btnSaveEntrustOrder->setObjectName("btnSaveEntrustOrder");
  btnSaveEntrustOrder->setEnabled(false);
  rbStyleVertical = new QRadioButton(U("纵向排列"), buttons);
  rbStyleHorizontal = new QRadioButton(U("横向排列"), buttons);
  for (QWidget* w : std::initializer_list<QWidget*>{up, down, btnSaveEntrustOrder, rbStyleVertical, rbStyleHorizontal})
    column->addWidget(w);
  (settings_.EntrustStyle ? rbStyleHorizontal : rbStyleVertical)->setChecked(true);
  connect(up, &QPushButton::clicked, this, [this] { BtnUpClick(); });
  connect(down, &QPushButton::clicked, this, [this] { BtnDownClick(); });
  connect(btnSaveEntrustOrder, &QPushButton::clicked, this, [this] { btnSaveEntrustOrderClick(); });
  connect(rbStyleHorizontal, &QRadioButton::toggled, this, [this](bool on) {
    settings_.EntrustStyle = on;
    ArrangeTicketPanels();
  });
  // The field order, its buttons, then the default hands: side by side, each whole.
  ClearPageLayout(page);
  auto* row = new QHBoxLayout(page);
  if (TCustomNewList* list = List("dxTreeListEntrustOrder")) {
    list->SetMultiSelect(true);
    row->addWidget(list);
  }
  row->addWidget(buttons, 0, Qt::AlignTop);
  if (QWidget* group = Depth().GroupBoxEntrustAmountLimited()) row->addWidget(group, 1);

  QWidget* options = pnlExtraOptions;
  auto* grid = qobject_cast<QGridLayout*>(options->layout());
  ChkAlphaBlend = new QCheckBox(U("窗体透明度"), options);
  ChkAlphaBlend->setObjectName("ChkAlphaBlend");
  TrackBar = new QSlider(Qt::Horizontal, options);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setRange(50, 255);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  TrackBar->setValue(std::clamp(settings_.AlphaBlendValue, 50, 255));
  ChkAlphaBlend->setChecked(settings_.AlphaBlend);
  TrackBar->setEnabled(settings_.AlphaBlend);
  if (grid) {
    int row = grid->rowCount();
    grid->addWidget(ChkAlphaBlend, row, 0);
    grid->addWidget(TrackBar, row, 1);
  }
  connect(ChkAlphaBlend, &QCheckBox::toggled, this, [this](bool on) { SetAlphaBlend(on, TrackBar->value()); });
  connect(TrackBar, &QSlider::valueChanged, this, [this](int v) { SetAlphaBlend(ChkAlphaBlend->isChecked(), v); });
}

void TfrmMain::ArrangeTicketPanels() {
  TicketArrangementInput in;
  in.Order = settings_.EntrustOrder;
  in.Horizontal = settings_.EntrustStyle;
  in.HintExchange = settings_.bchkpnlHintexchange;
  int width = Page("TabsNormalEntrust") ? Page("TabsNormalEntrust")->width() : 0;
  in.SubPagesRight = 2 + std::max(0, width - (in.HintExchange ? 145 : 330));
  ticketPlaces_ = ArrangeTicketFields(in);
  // The picks and the focus steps read the fields' tab order; Tab walks them in that order too.
  QWidget* previous[2] = {nullptr, nullptr};
  for (const FieldPlace& p : ticketPlaces_) {
    const std::optional<TicketFieldControls> c = ControlsOfField(p.Field);
    if (!c) continue;
    const TicketField fields[2] = {c->Normal, c->PreEntered};
    for (int t = 0; t < 2; ++t) {
      model_.ticket[fields[t]].TabOrder = p.TabOrder;
      QWidget* widget = findChild<QWidget*>(fields[t].Name);
      if (widget && previous[t]) QWidget::setTabOrder(previous[t], widget);
      if (widget) previous[t] = widget;
    }
  }
  PlaceTicketPages(in.Horizontal);
  // The pre-entered page's vertical hint panel belongs to the horizontal style, the one beside
  // its fields to the vertical style.
  if (QWidget* hint = findChild<QWidget*>("pnlHintVPre")) hint->setVisible(in.Horizontal);
  if (QWidget* hint = findChild<QWidget*>("pnlHintHPre")) hint->setVisible(!in.Horizontal);
  if (OnArrangeNormalTicket) OnArrangeNormalTicket(ticketPlaces_, in.Horizontal);
}

void TfrmMain::PlaceTicketPages(bool horizontal) {
  auto* layout = PageControlEntrust ? qobject_cast<QBoxLayout*>(PageControlEntrust->parentWidget()->layout()) : nullptr;
  if (!layout || !pnlEntrustBottom) return;
  // Upright, the ticket pages keep a fixed height and the returns panel takes the rest; across,
  // the returns panel keeps its own height and the tickets take the rest.
  const int returns = pnlEntrustBottom->minimumHeight();
  if (horizontal) {
    PageControlEntrust->setMinimumHeight(0);
    PageControlEntrust->setMaximumHeight(QWIDGETSIZE_MAX);
    pnlEntrustBottom->setMaximumHeight(returns);
  } else {
    PageControlEntrust->setFixedHeight(ShowReturnsPanel ? kUprightTicketHeight : kUprightTicketHeightAlone);
    pnlEntrustBottom->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  layout->setStretchFactor(PageControlEntrust, horizontal ? 1 : 0);
  layout->setStretchFactor(pnlEntrustBottom, horizontal ? 0 : 1);
  layout->setAlignment(PageControlEntrust, horizontal ? Qt::Alignment() : Qt::AlignTop);   // alone, at the top
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (navigator_) ArrangeTicketPanels();
}

namespace {

OrderRows RowsOf(const SessionModel::List& model, const TCustomNewList* list) {
  OrderRows rows;
  for (const std::string& gbk : model.Rows) rows.Names.push_back(plat::GbkToUtf8(gbk));
  rows.Selected.assign(rows.Names.size(), false);
  if (list)
    for (int r : list->SelectedRows())
      if (r >= 0 && r < static_cast<int>(rows.Names.size())) rows.Selected[r] = true;
  return rows;
}

}  // namespace

namespace {

void MoveFieldRows(SessionModel::List& model, TCustomNewList* list, bool up, QPushButton* save,
                   const std::function<void()>& sync) {
  OrderRows rows = RowsOf(model, list);
  if (!(up ? MoveOrderRowsUp(rows) : MoveOrderRowsDown(rows))) return;
  model.Rows.clear();
  for (const std::string& name : rows.Names) model.Rows.push_back(plat::Utf8ToGbk(name));
  sync();
  if (list) {
    for (std::size_t i = 0; i < rows.Selected.size(); ++i) list->SelectRow(static_cast<int>(i), rows.Selected[i]);
    if (rows.Focused >= 0) list->SetFocusedRow(rows.Focused);
  }
  save->setEnabled(true);
}

}  // namespace

void TfrmMain::BtnUpClick() {
  MoveFieldRows(model_.ticket.dxTreeListEntrustOrder, List("dxTreeListEntrustOrder"), true, btnSaveEntrustOrder,
                [this] { SyncFromModel(); });
}

void TfrmMain::BtnDownClick() {
  MoveFieldRows(model_.ticket.dxTreeListEntrustOrder, List("dxTreeListEntrustOrder"), false, btnSaveEntrustOrder,
                [this] { SyncFromModel(); });
}

bool TfrmMain::SaveEntrustOrderEnabled() const { return btnSaveEntrustOrder->isEnabled(); }

void TfrmMain::btnSaveEntrustOrderClick() {
  OrderRows rows = RowsOf(model_.ticket.dxTreeListEntrustOrder, nullptr);
  SaveEntrustOrder(clientIni_, rows.Names, CheckBoxCombinePrice->isChecked());
  settings_.EntrustOrder = EntrustOrderFromText(EntrustOrderText(rows.Names));
  ArrangeTicketPanels();
  btnSaveEntrustOrder->setEnabled(false);
}

bool TfrmMain::mnuDefaultClick() {
  if (CenteredMessageBox(kRestoreDefaultsQuestion, BoxType::Information, kButtonsYesNo) != kAnswerYes) return false;
  RestoreDefaultFiles(clientIni_, layoutStore_);
  SaveListLayouts = false;
  // Closing writes the window's files first, so the new instance reads them released.
  close();
  if (OnRestartProgram)
    OnRestartProgram();
  else
    plat::RestartSelf({});
  return true;
}

// --- transparency, stay on top, links ---

void TfrmMain::ApplyOpacity() {
  setWindowOpacity(WindowOpacity(settings_.AlphaBlend, settings_.AlphaBlendValue, headerDragging_));
}

void TfrmMain::SetAlphaBlend(bool on, int position) {
  settings_.AlphaBlend = on;
  settings_.AlphaBlendValue = std::clamp(position, 50, 255);
  if (TrackBar) TrackBar->setEnabled(on);
  ApplyOpacity();
}

void TfrmMain::SetHeaderDragging(bool dragging) {
  headerDragging_ = dragging;
  ApplyOpacity();
}

void TfrmMain::SetStayOnTop(bool on) {
  stayOnTop_ = on;
  bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) show();
  for (const char* name : {"NStayOnTop", "NStayOnTop1"})
    if (QAction* a = NavAction(name)) a->setChecked(on);
}

bool TfrmMain::OpenLink(int row) {
  if (row < 0 || row >= static_cast<int>(program_.Links.size())) return false;
  const std::string& address = program_.Links[row].Address;
  // Only web addresses open; anything else the file names stays closed.
  std::string lower = address;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
  return plat::OpenUrl(address);
}

ShowModeBoxes TfrmMain::ShowModeOptions() const { return ShowModeFor(ShowQuoteBoard, ShowReturnsPanel, op_.ShowQuotes); }

// --- sounds ---

void TfrmMain::BuildSoundPage() {
  static const char* const kLabels[kSoundEventCount] = {"委托成功：", "委托失败：", "撤单成功：", "撤单失败：",
                                                        "成交回报：", "转帐请求：", "操作失败："};
  static const char* const kEdits[kSoundEventCount] = {"EditSoundEntrustOk",   "EditSoundEntrustError",
                                                       "EditSoundWitdrwOk",    "EditSoundWitdrwError",
                                                       "EditSoundRealBack",    "EditSoundBankReq",
                                                       "EditSoundOperatorError"};
  QWidget* page = Page("TabSSoundConfig");
  auto* layout = new QVBoxLayout(page);
  auto group = [&](const char* title, const char* a, const char* b, QRadioButton*& ra, QRadioButton*& rb) {
    auto* box = new QWidget(page);
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(U(title), box));
    ra = new QRadioButton(U(a), box);
    rb = new QRadioButton(U(b), box);
    auto* buttons = new QButtonGroup(box);
    buttons->addButton(ra);
    buttons->addButton(rb);
    row->addWidget(ra);
    row->addWidget(rb);
    layout->addWidget(box);
  };
  group("声音来源", "多媒体音响", "PC喇叭", rbSoundFiles, rbSoundSpeaker);
  group("声音开关", "打开", "关闭", rbSoundOn, rbSoundOff);
  GroupBoxSoundFile = new QWidget(page);
  GroupBoxSoundFile->setObjectName("GroupBoxSoundFile");
  auto* grid = new QGridLayout(GroupBoxSoundFile);
  for (int i = 0; i < kSoundEventCount; ++i) {
    grid->addWidget(new QLabel(U(kLabels[i]), GroupBoxSoundFile), i, 0);
    soundEdits_[i] = new QLineEdit(GroupBoxSoundFile);
    soundEdits_[i]->setObjectName(kEdits[i]);
    grid->addWidget(soundEdits_[i], i, 1);
    auto* play = new QPushButton(U("播放"), GroupBoxSoundFile);
    auto* stop = new QPushButton(U("停止"), GroupBoxSoundFile);
    grid->addWidget(play, i, 2);
    grid->addWidget(stop, i, 3);
    connect(play, &QPushButton::clicked, this, [this, i] { BtnSoundPlayClick(i + 1); });
    connect(stop, &QPushButton::clicked, this, [this, i] {
      std::string error = soundEvents_.StopFile(S(soundEdits_[i]->text()));
      if (!error.empty()) CenteredMessageBox(error, BoxType::Information, kButtonsOk);
    });
  }
  layout->addWidget(GroupBoxSoundFile);
  layout->addStretch(1);

  loadingSounds_ = true;
  (settings_.SoundSource == 1 ? rbSoundSpeaker : rbSoundFiles)->setChecked(true);
  (settings_.SoundSwitch == 1 ? rbSoundOff : rbSoundOn)->setChecked(true);
  for (int i = 0; i < kSoundEventCount; ++i) soundEdits_[i]->setText(U(settings_.SoundFiles[i]));
  GroupBoxSoundFile->setEnabled(settings_.SoundSource != 1);
  loadingSounds_ = false;
  // The handlers are attached after loading, so loading writes nothing.
  connect(rbSoundFiles, &QRadioButton::toggled, this, [this] {
    SaveSoundSettingsNow();
    GroupBoxSoundFile->setEnabled(rbSoundFiles->isChecked());
  });
  connect(rbSoundOn, &QRadioButton::toggled, this, [this] { SaveSoundSettingsNow(); });
  for (QLineEdit* e : soundEdits_) connect(e, &QLineEdit::textChanged, this, [this] { SaveSoundSettingsNow(); });
}

SoundSettingsState TfrmMain::SoundState() const {
  SoundSettingsState s;
  s.Source = rbSoundSpeaker->isChecked() ? 1 : 0;
  s.Switch = rbSoundOff->isChecked() ? 1 : 0;
  s.GapText = S(edtSoundTime->text());
  for (int i = 0; i < kSoundEventCount; ++i) s.Files[i] = S(soundEdits_[i]->text());
  return s;
}

void TfrmMain::SetSoundState(const SoundSettingsState& s) {
  (s.Source == 1 ? rbSoundSpeaker : rbSoundFiles)->setChecked(true);
  (s.Switch == 1 ? rbSoundOff : rbSoundOn)->setChecked(true);
  edtSoundTime->setText(U(s.GapText));
  for (int i = 0; i < kSoundEventCount; ++i) soundEdits_[i]->setText(U(s.Files[i]));
}

void TfrmMain::SaveSoundSettingsNow() {
  if (loadingSounds_) return;
  SaveSoundSettings(clientIni_, SoundState());
}

void TfrmMain::SetSoundDevice(SoundDevice& device) { soundEvents_.SetDevice(device); }

std::string TfrmMain::BtnSoundPlayClick(int row) {
  if (row < 1 || row > kSoundEventCount) return {};
  std::string error = soundEvents_.PlayFile(S(soundEdits_[row - 1]->text()));
  if (!error.empty()) CenteredMessageBox(error, BoxType::Information, kButtonsOk);
  return error;
}

// --- quick codes ---

void TfrmMain::BuildQuickCodePages() {
  QWidget* options = pnlGeneralOptions;
  auto* grid = qobject_cast<QGridLayout*>(options->layout());
  auto build = [&](bool products) {
    QWidget* page =
        ScrolledPanel(Page(products ? "TabSheet5" : "TabSheet4"), products ? "pnlQuickCodeType" : "pnlQuickCode");
    auto* g = new QGridLayout(page);
    auto& edits = products ? edtQuickCodeType : edtQuickCode;
    const auto& values = products ? settings_.QuickProducts : settings_.QuickCodes;
    for (int i = 0; i < kQuickCodeCount; ++i) {
      g->addWidget(new QLabel(U(std::to_string(i) + "："), page), i % 5, (i / 5) * 2);
      edits[i] = new QLineEdit(U(values[i]), page);
      edits[i]->setObjectName(QString::fromLatin1(products ? "edtQuickCodeType" : "edtQuickCode") + QString::number(i));
      edits[i]->setMaxLength(6);
      g->addWidget(edits[i], i % 5, (i / 5) * 2 + 1);
    }
    auto* save = new QPushButton(U("保存[&O]"), page);
    save->setObjectName(products ? "btnQucikCodeTypeSave" : "btnQucikCodeSave");
    save->setEnabled(false);
    g->addWidget(save, 5, 3);
    g->setRowStretch(6, 1);
    g->setColumnStretch(4, 1);
    (products ? btnQucikCodeTypeSave : btnQucikCodeSave) = save;
    for (QLineEdit* e : edits) connect(e, &QLineEdit::textEdited, save, [save] { save->setEnabled(true); });
    connect(save, &QPushButton::clicked, this, [this, products] { btnQucikCodeSaveClick(products); });
  };
  build(false);
  build(true);
  CheckBoxQiuckCode = new QCheckBox(U("使用快捷合约"), options);
  CheckBoxQiuckCode->setObjectName("CheckBoxQiuckCode");
  CheckBoxQiuckCodeType = new QCheckBox(U("使用快捷品种"), options);
  CheckBoxQiuckCodeType->setObjectName("CheckBoxQiuckCodeType");
  if (grid) {
    int row = grid->rowCount();
    grid->addWidget(CheckBoxQiuckCode, row, 0);
    grid->addWidget(CheckBoxQiuckCodeType, row, 1);
  }
  quickChoice_ = {settings_.QuickCode, settings_.QuickCodeType, settings_.QuickCode, settings_.QuickCodeType};
  connect(CheckBoxQiuckCode, &QCheckBox::clicked, this, [this](bool on) { CheckBoxQiuckCodeClick(false, on); });
  connect(CheckBoxQiuckCodeType, &QCheckBox::clicked, this, [this](bool on) { CheckBoxQiuckCodeClick(true, on); });
  ShowQuickChoice();
}

QLineEdit* TfrmMain::QuickCodeEdit(bool products, int digit) const {
  if (digit < 0 || digit >= kQuickCodeCount) return nullptr;
  return (products ? edtQuickCodeType : edtQuickCode)[digit];
}

namespace {

QuickCodeTexts TextsOf(const std::array<QLineEdit*, kQuickCodeCount>& edits) {
  QuickCodeTexts t;
  for (int i = 0; i < kQuickCodeCount; ++i) t[i] = S(edits[i]->text());
  return t;
}

}  // namespace

void TfrmMain::btnQucikCodeSaveClick(bool products) {
  QuickCodeTexts texts = TextsOf(products ? edtQuickCodeType : edtQuickCode);
  SaveQuickCodes(clientIni_, !products, texts);
  (products ? settings_.QuickProducts : settings_.QuickCodes) = texts;
  (products ? btnQucikCodeTypeSave : btnQucikCodeSave)->setEnabled(false);
  RefreshQuickCodeHints();
}

void TfrmMain::mnuQuickCodeClick(bool products) {
  if (products)
    quickChoice_.MenuTypeClick();
  else
    quickChoice_.MenuCodeClick();
  ShowQuickChoice();
}

// Boxes and menu items follow the choice; the box clicks end in the list refresh.
void TfrmMain::ShowQuickChoice() {
  NavAction("mnuQuickCode")->setChecked(quickChoice_.MenuCode);
  NavAction("mnuQuickCodeType")->setChecked(quickChoice_.MenuType);
  CheckBoxQiuckCode->setChecked(quickChoice_.BoxCode);
  CheckBoxQiuckCodeType->setChecked(quickChoice_.BoxType);
  settings_.QuickCode = quickChoice_.MenuCode;
  settings_.QuickCodeType = quickChoice_.MenuType;
  RefreshQuickCodeHints();
}

void TfrmMain::CheckBoxQiuckCodeClick(bool products, bool checked) {
  if (products)
    quickChoice_.BoxTypeClick(checked);
  else
    quickChoice_.BoxCodeClick(checked);
  ShowQuickChoice();
}

void TfrmMain::RefreshQuickCodeHints() {
  if (!CheckBoxQiuckCode) return;
  bool contracts = CheckBoxQiuckCode->isChecked();
  quickHints_ = BuildQuickCodeHints(clientIni_, contracts, TextsOf(contracts ? edtQuickCode : edtQuickCodeType));
  SessionModel::Control& box = model_.ticket.ComboBoxNormalEntrustCode;
  box.Items.clear();
  box.Text.clear();
  for (const std::string& item : quickHints_.Items) box.Items.push_back(plat::Utf8ToGbk(item));
  box.Hint = plat::Utf8ToGbk(quickHints_.Hint);
}

void TfrmMain::ExpandQuickCode(QLineEdit* edit, std::string_view name) {
  if (!edit || edit->objectName().toStdString() != name) return;
  QuickCodeExpansion e = deltrex::ExpandQuickCode(S(edit->text()), quickChoice_, TextsOf(edtQuickCode), TextsOf(edtQuickCodeType));
  if (!e.Expanded) return;
  edit->setText(U(e.Text));
  if (e.SelectAll)
    edit->selectAll();
  else
    edit->setCursorPosition(edit->text().size());
}

}  // namespace deltrex
