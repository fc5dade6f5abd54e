/*
 * Drives the window's transparency, stay-on-top state, links page, restoring of defaults and list
 * appearance dialog. Build makes the transparency controls and connects headers and links;
 * ConnectListStyleItem is called separately, once the focus menus exist. Changes to transparency
 * and header drags end in ApplyOpacity, which works out the opacity from the client settings and
 * headerDragging_. Connections use signals_ as their context, so they end with it.
 */
#include "onlinetrade/main/pages/settings_controller.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/navigation.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/widgets/tree_list_style.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Column headers being dragged switch transparency off until the button is released.
class HeaderDragWatch : public QObject {
 public:
  HeaderDragWatch(QObject* parent, std::function<void(bool)> onDrag) : QObject(parent), onDrag_(std::move(onDrag)) {}
  // Returns false so that the header still gets the event and can resize or move its columns. A
  // plain click also counts as a drag until its release.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) onDrag_(true);
    if (e->type() == QEvent::MouseButtonRelease) onDrag_(false);
    return false;
  }

 private:
  std::function<void(bool)> onDrag_;
};

}  // namespace

SettingsController::SettingsController(PageFrame& frame, SettingsHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

// Defined here because the header only declares QObject, and the unique_ptr needs the full type to
// delete it.
SettingsController::~SettingsController() = default;

void SettingsController::Build() {
  BuildAlphaBlend();
  ConnectHeadersAndLinks();
  BuildSoundPage();
  BuildQuickCodePages();
}

bool SettingsController::mnuDefaultClick() {
  // Any answer but yes, including a closed box, leaves the files untouched.
  if (frame_.CenteredMessageBox(kRestoreDefaultsQuestion, BoxType::Information, kButtonsYesNo) != kAnswerYes)
    return false;
  // The defaults are restored only when both files took them: a restart over the old files
  // would report a restore that did not happen.
  if (const std::string failed = RestoreDefaultFiles(frame_.ClientIni(), host_.LayoutStore()); !failed.empty()) {
    frame_.CenteredMessageBox("恢复系统默认值失败，不能写入文件 " + failed, BoxType::Error, kButtonsOk);
    return false;
  }
  // Must come before the window closes, or closing would write the present list layouts over the
  // restored ones.
  host_.ForgetListLayouts();
  // Closing writes the window's files first, so the new instance reads them released.
  host_.CloseWindow();
  // A restart function set by the host takes the place of starting the program again.
  if (const std::function<void()>& restart = host_.OnRestartProgram())
    restart();
  else
    plat::RestartSelf({});
  return true;
}

// --- transparency, stay on top, links ---

void SettingsController::BuildAlphaBlend() {
  const ClientSettings& settings = frame_.Settings();
  QWidget* options = host_.ExtraOptionsPanel();
  // Null when the panel's layout is not a grid; the controls are then made but not placed.
  auto* grid = qobject_cast<QGridLayout*>(options->layout());
  ChkAlphaBlend = new QCheckBox(U("窗体透明度"), options);
  ChkAlphaBlend->setObjectName("ChkAlphaBlend");
  TrackBar = new QSlider(Qt::Horizontal, options);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setRange(50, 255);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  // A stored value outside the slider's range is brought to its nearest end, so 20 shows as 50.
  // The setting itself is not changed here.
  TrackBar->setValue(std::clamp(settings.AlphaBlendValue, 50, 255));
  ChkAlphaBlend->setChecked(settings.AlphaBlend);
  TrackBar->setEnabled(settings.AlphaBlend);
  if (grid) {
    // Read once before adding, since the first widget makes the grid grow; a second rowCount()
    // would put the slider one row lower than its box.
    int row = grid->rowCount();
    grid->addWidget(ChkAlphaBlend, row, 0);
    grid->addWidget(TrackBar, row, 1);
  }
  // Connected after the starting values are set, so loading them does not run SetAlphaBlend. Each
  // handler reads the other control's present value, because both settings are stored together.
  QObject::connect(ChkAlphaBlend, &QCheckBox::toggled, signals_.get(),
                   [this](bool on) { SetAlphaBlend(on, TrackBar->value()); });
  QObject::connect(TrackBar, &QSlider::valueChanged, signals_.get(),
                   [this](int v) { SetAlphaBlend(ChkAlphaBlend->isChecked(), v); });
}

void SettingsController::ConnectHeadersAndLinks() {
  // Header drags of every list.
  auto* watch = new HeaderDragWatch(signals_.get(), [this](bool dragging) { SetHeaderDragging(dragging); });
  // Mouse events reach a header through its viewport, so the filter is installed there and not on
  // the header.
  for (const auto& [id, list] : host_.Lists())
    if (auto* view = qobject_cast<QTableView*>(static_cast<QWidget*>(list)))
      view->horizontalHeader()->viewport()->installEventFilter(watch);
  // Links open on click and double-click.
  QListWidget* links = host_.LinkList();
  // The row number is used as an index into the program's links, so the widget must keep their
  // order.
  QObject::connect(links, &QListWidget::itemDoubleClicked, signals_.get(),
                   [this, links](QListWidgetItem* item) { OpenLink(links->row(item)); });
  QObject::connect(links, &QListWidget::itemClicked, signals_.get(),
                   [this, links](QListWidgetItem* item) { OpenLink(links->row(item)); });
}

void SettingsController::ApplyOpacity() {
  const ClientSettings& settings = frame_.Settings();
  frame_.Window()->setWindowOpacity(WindowOpacity(settings.AlphaBlend, settings.AlphaBlendValue, headerDragging_));
}

// Stores the choice in the settings and applies it at once; writing to a file is not done here.
// Positions are held to 50 to 255, so 300 becomes 255. The null test allows a call before Build.
void SettingsController::SetAlphaBlend(bool on, int position) {
  ClientSettings& settings = frame_.Settings();
  settings.AlphaBlend = on;
  settings.AlphaBlendValue = std::clamp(position, 50, 255);
  if (TrackBar) TrackBar->setEnabled(on);
  ApplyOpacity();
}

void SettingsController::SetHeaderDragging(bool dragging) {
  // The settings stay untouched during a drag, so the release brings back the user's own
  // transparency.
  headerDragging_ = dragging;
  ApplyOpacity();
}

void SettingsController::SetStayOnTop(bool on) {
  stayOnTop_ = on;
  QWidget* window = frame_.Window();
  // Qt hides a window when its flags change, so visibility is read before and a shown window is
  // shown again after. One that was hidden stays hidden.
  bool shown = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) window->show();
  // The command appears in two menus; both ticks follow the state, and a missing action is passed
  // over.
  for (NavMenuItem item : {NavMenuItem::StayOnTop, NavMenuItem::StayOnTopCopy})
    if (QAction* a = host_.NavAction(item)) a->setChecked(on);
}

bool SettingsController::OpenLink(int row) {
  const auto& links = frame_.Program().Links;
  // Also covers -1, which the list widget gives for an item it does not hold.
  if (row < 0 || row >= static_cast<int>(links.size())) return false;
  const std::string& address = links[row].Address;
  // Only web addresses open; anything else the file names stays closed.
  std::string lower = address;
  // The cast is needed because tolower is undefined for negative values, which bytes above 127 can
  // be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // rfind with position 0 can match only at the start, so this is a prefix test. Capital letters
  // in the scheme pass, while ftp or a file path gives false. The address is opened as written,
  // not in lower case.
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
  return plat::OpenUrl(address);
}

ShowModeBoxes SettingsController::ShowModeOptions() const {
  return ShowModeFor(host_.QuoteBoardShown(), host_.ReturnsPanelShown(), frame_.Operator().ShowQuotes);
}

// --- list appearance ---

bool SettingsController::ShowListStyle(FrameList id) {
  TCustomNewList* list = frame_.List(id);
  if (!list) return false;
  ShowTreeListSetup(*list, frame_.Window(), frame_.StayOnTop());
  // Stored under the list's object name as soon as the dialog returns, whatever was done in it.
  SaveTreeListLayout(*list, ListObjectName(id), host_.LayoutStore());
  return true;
}

void SettingsController::ConnectListStyleItem() {
  QAction* item = host_.FocusMenuAction(FocusMenuItem::ListStyle);
  if (!item) return;
  QObject::connect(item, &QAction::triggered, signals_.get(), [this] {
    // The popup leaves the focus where it was: on the list (or a cell editor inside it).
    QWidget* window = frame_.Window();
    // Climbs from the focused widget to the window: a cell editor leads to the list's viewport and
    // then to the list itself. With the focus outside the lists nothing happens.
    for (QWidget* w = QApplication::focusWidget(); w && w != window; w = w->parentWidget())
      for (const auto& [id, list] : host_.Lists())
        if (static_cast<QWidget*>(list) == w) {
          // Returns after the first match, so one dialog opens per click.
          ShowListStyle(id);
          return;
        }
  });
}

}  // namespace deltrex
