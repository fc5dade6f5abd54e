// The sound page and the two quick-code pages: their widgets and the plain rules of sounds and
// quick_codes behind them.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/navigation.h"
#include "onlinetrade/main/pages/settings_controller.h"
#include "onlinetrade/main/pages/page_layout.h"
#include "onlinetrade/protocol/session_model.h"
#include "platform/dialogs.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// Passes the length along, so the view need not end in a null character. Texts on the controller's
// side are UTF-8; only what goes into the session model is turned into GBK.
QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
std::string S(const QString& q) { return q.toUtf8().toStdString(); }

// The array index is the quick code's digit, so an empty edit stays as an empty text and does not
// shift the others. All edits must exist: call it only after BuildQuickCodePage has run for that
// set.
QuickCodeTexts TextsOf(const std::array<QLineEdit*, kQuickCodeCount>& edits) {
  QuickCodeTexts t;
  for (int i = 0; i < kQuickCodeCount; ++i) t[i] = S(edits[i]->text());
  return t;
}

}  // namespace

// --- sounds ---

void SettingsController::BuildSoundPage() {
  // The index links everything about one sound event: its label, its edit name, soundEdits_ and
  // the file in the settings. Moving an entry in one list alone would put a sound file beside the
  // wrong event.
  static const char* const kLabels[kSoundEventCount] = {"委托成功：", "委托失败：", "撤单成功：", "撤单失败：",
                                                        "成交回报：", "转帐请求：", "操作失败："};
  static const char* const kEdits[kSoundEventCount] = {"EditSoundEntrustOk",   "EditSoundEntrustError",
                                                       "EditSoundWitdrwOk",    "EditSoundWitdrwError",
                                                       "EditSoundRealBack",    "EditSoundBankReq",
                                                       "EditSoundOperatorError"};
  QWidget* page = frame_.Page(FramePage::SoundSettings);
  auto* layout = new QVBoxLayout(page);
  // Returns the two buttons through `ra` and `rb`. Each pair has a group box and a button group of
  // its own, so picking a sound source never unchecks the on/off choice.
  auto group = [&](const char* name, const char* title, const char* a, const char* b, QRadioButton*& ra,
                   QRadioButton*& rb) {
    auto* box = new QGroupBox(U(title), page);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    ra = new QRadioButton(U(a), box);
    rb = new QRadioButton(U(b), box);
    auto* buttons = new QButtonGroup(box);
    buttons->addButton(ra);
    buttons->addButton(rb);
    row->addWidget(ra);
    row->addWidget(rb);
    row->addStretch(1);
    layout->addWidget(box);
  };
  group("RadioGroupSoundType", "声音来源", "多媒体音响", "PC喇叭", rbSoundFiles, rbSoundSpeaker);
  group("RadioGroupSoundStatus", "声音开关", "打开", "关闭", rbSoundOn, rbSoundOff);
  GroupBoxSoundFile = new QGroupBox(U("声音配置"), page);
  GroupBoxSoundFile->setObjectName("GroupBoxSoundFile");
  auto* grid = new QGridLayout(GroupBoxSoundFile);
  for (int i = 0; i < kSoundEventCount; ++i) {
    // Object names and the click methods count rows from 1, while the arrays count from 0. The
    // first row is therefore BtnSoundPlay1, calls BtnSoundPlayClick(1) and reads soundEdits_[0].
    const QString n = QString::number(i + 1);
    grid->addWidget(new QLabel(U(kLabels[i]), GroupBoxSoundFile), i, 0);
    soundEdits_[i] = new QLineEdit(GroupBoxSoundFile);
    soundEdits_[i]->setObjectName(kEdits[i]);
    grid->addWidget(soundEdits_[i], i, 1);
    auto* browse = new QPushButton(U("..."), GroupBoxSoundFile);
    browse->setObjectName("SpeedButtonOpenSoundFile" + n);
    auto* play = new QPushButton(U("播放"), GroupBoxSoundFile);
    play->setObjectName("BtnSoundPlay" + n);
    auto* stop = new QPushButton(U("停止"), GroupBoxSoundFile);
    stop->setObjectName("BtnSoundStop" + n);
    grid->addWidget(browse, i, 2);
    grid->addWidget(play, i, 3);
    grid->addWidget(stop, i, 4);
    QObject::connect(browse, &QPushButton::clicked, signals_.get(), [this, i] { SpeedButtonOpenSoundFileClick(i + 1); });
    QObject::connect(play, &QPushButton::clicked, signals_.get(), [this, i] { BtnSoundPlayClick(i + 1); });
    // The file name is read when the button is pressed, so it is the text in the edit at that
    // moment that is stopped, even if another file was playing before the edit changed.
    QObject::connect(stop, &QPushButton::clicked, signals_.get(), [this, i] {
      std::string error = soundEvents_.StopFile(S(soundEdits_[i]->text()));
      if (!error.empty()) frame_.CenteredMessageBox(error, BoxType::Information, kButtonsOk);
    });
  }
  layout->addWidget(GroupBoxSoundFile);
  layout->addStretch(1);
  ConnectSoundPage();
}

// The controls from the settings, then their handlers: loading writes nothing.
void SettingsController::ConnectSoundPage() {
  const ClientSettings& settings = frame_.Settings();
  // While this is set, SaveSoundSettingsNow returns at once. A save takes the state of all
  // controls together, so one made halfway through loading would store edits that are not filled
  // yet.
  loadingSounds_ = true;
  (settings.SoundSource == 1 ? rbSoundSpeaker : rbSoundFiles)->setChecked(true);
  (settings.SoundSwitch == 1 ? rbSoundOff : rbSoundOn)->setChecked(true);
  for (int i = 0; i < kSoundEventCount; ++i) soundEdits_[i]->setText(U(settings.SoundFiles[i]));
  GroupBoxSoundFile->setEnabled(settings.SoundSource != 1);
  loadingSounds_ = false;
  // One button of the pair is enough: they exclude each other, so choosing either toggles this
  // one. Connecting both would save twice for each click.
  QObject::connect(rbSoundFiles, &QRadioButton::toggled, signals_.get(), [this] {
    SaveSoundSettingsNow();
    GroupBoxSoundFile->setEnabled(rbSoundFiles->isChecked());
  });
  QObject::connect(rbSoundOn, &QRadioButton::toggled, signals_.get(), [this] { SaveSoundSettingsNow(); });
  // Saves at every change of the text, by typing or by setText. SpeedButtonOpenSoundFileClick
  // relies on the latter to store the file it picked.
  for (QLineEdit* e : soundEdits_)
    QObject::connect(e, &QLineEdit::textChanged, signals_.get(), [this] { SaveSoundSettingsNow(); });
}

// Reads the controls, not the settings, so the result is what the user sees now. The gap comes
// from edtSoundTime, which AddExtraLines creates on the further options page; that page must be
// built before a sound is played or saved.
SoundSettingsState SettingsController::SoundState() const {
  SoundSettingsState s;
  s.Source = rbSoundSpeaker->isChecked() ? 1 : 0;
  s.Switch = rbSoundOff->isChecked() ? 1 : 0;
  s.GapText = S(edtSoundTime->text());
  for (int i = 0; i < kSoundEventCount; ++i) s.Files[i] = S(soundEdits_[i]->text());
  return s;
}

void SettingsController::SetSoundState(const SoundSettingsState& s) {
  (s.Source == 1 ? rbSoundSpeaker : rbSoundFiles)->setChecked(true);
  (s.Switch == 1 ? rbSoundOff : rbSoundOn)->setChecked(true);
  // Unlike the first loading, this runs with the handlers connected and loadingSounds_ off, so a
  // radio button or file edit that really changes also saves.
  edtSoundTime->setText(U(s.GapText));
  for (int i = 0; i < kSoundEventCount; ++i) soundEdits_[i]->setText(U(s.Files[i]));
}

void SettingsController::SaveSoundSettingsNow() {
  if (loadingSounds_) return;
  SaveSoundSettings(frame_.ClientIni(), SoundState());
}

void SettingsController::SetSoundDevice(SoundDevice& device) { soundEvents_.SetDevice(device); }

// The state is taken afresh for each event, so a switch or file changed a moment ago already
// counts for the next sound.
void SettingsController::PlaySoundEvent(int event) { soundEvents_.PlayEvent(event, SoundState()); }

void SettingsController::SpeedButtonOpenSoundFileClick(int row) {
  if (row < 1 || row > kSoundEventCount) return;
  QLineEdit* edit = soundEdits_[row - 1];
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(frame_.Window());
  ofn.filters = {{"声音文件(*.wav,*.mp3,*.mid)", "*.wav;*.mp3;*.mid"}, {"所有文件", "*.*"}};
  // The dialog opens with the row's present file. After a cancel the edit is left untouched, and
  // so is the stored path.
  ofn.file = S(edit->text());
  ofn.initialDir = frame_.ProgramDir() + "sound";
  ofn.flags = plat::OFN_FILEMUSTEXIST | plat::OFN_HIDEREADONLY;
  // The chosen path stores itself through the edit's change.
  if (plat::GetOpenFileName(ofn)) edit->setText(U(ofn.file));
}

// Shows the error as well as returning it, so a caller need not show it again. A row outside 1 to
// kSoundEventCount gives an empty text, the same as a file that started without error.
std::string SettingsController::BtnSoundPlayClick(int row) {
  if (row < 1 || row > kSoundEventCount) return {};
  std::string error = soundEvents_.PlayFile(S(soundEdits_[row - 1]->text()));
  if (!error.empty()) frame_.CenteredMessageBox(error, BoxType::Information, kButtonsOk);
  return error;
}

// --- quick codes ---

void SettingsController::BuildQuickCodePage(bool products) {
  // One builder for both pages: `products` picks the page, the edits, the stored values and the
  // object names. The references below must follow the same choice, or one page would show the
  // other's codes.
  QWidget* page =
      ScrolledPanel(frame_.Page(products ? FramePage::QuickFamilies : FramePage::QuickCodes), products ? "pnlQuickCodeType" : "pnlQuickCode");
  auto* g = new QGridLayout(page);
  auto& edits = products ? edtQuickCodeType : edtQuickCode;
  const auto& values = products ? frame_.Settings().QuickProducts : frame_.Settings().QuickCodes;
  for (int i = 0; i < kQuickCodeCount; ++i) {
    // Five codes to a column, each taking two grid columns for label and edit: index 4 is row 4 in
    // columns 0 and 1, index 5 starts again at row 0 in columns 2 and 3.
    g->addWidget(new QLabel(U(std::to_string(i) + "："), page), i % 5, (i / 5) * 2);
    edits[i] = new QLineEdit(U(values[i]), page);
    edits[i]->setObjectName(QString::fromLatin1(products ? "edtQuickCodeType" : "edtQuickCode") + QString::number(i));
    // Applies to the stored value too: Qt cuts a text that is already longer than the new limit,
    // so a seventh character would not be shown.
    edits[i]->setMaxLength(6);
    g->addWidget(edits[i], i % 5, (i / 5) * 2 + 1);
  }
  auto* save = new QPushButton(U("保存[&O]"), page);
  save->setObjectName(products ? "btnQucikCodeTypeSave" : "btnQucikCodeSave");
  save->setEnabled(false);
  g->addWidget(save, 5, 3);
  // Row 6 and column 4 hold nothing and take up the spare room, which keeps the fields together at
  // the top left.
  g->setRowStretch(6, 1);
  g->setColumnStretch(4, 1);
  (products ? btnQucikCodeTypeSave : btnQucikCodeSave) = save;
  // `textEdited` reports typing only, not setText, so the save button wakes up just for the user's
  // own changes. btnQucikCodeSaveClick switches it off again.
  for (QLineEdit* e : edits) QObject::connect(e, &QLineEdit::textEdited, save, [save] { save->setEnabled(true); });
  QObject::connect(save, &QPushButton::clicked, signals_.get(), [this, products] { btnQucikCodeSaveClick(products); });
}

void SettingsController::BuildQuickCodePages() {
  QWidget* options = host_.CommonOptionsPanel();
  auto* grid = qobject_cast<QGridLayout*>(options->layout());
  BuildQuickCodePage(false);
  BuildQuickCodePage(true);
  CheckBoxQiuckCode = new QCheckBox(U("使用快捷合约"), options);
  CheckBoxQiuckCode->setObjectName("CheckBoxQiuckCode");
  CheckBoxQiuckCodeType = new QCheckBox(U("使用快捷品种"), options);
  CheckBoxQiuckCodeType->setObjectName("CheckBoxQiuckCodeType");
  if (grid) {
    // Read once before adding, because the first addWidget raises rowCount and would send the
    // second box one row further down. These two boxes are not in pairedOptionBoxes_, so
    // ReflowOptionBoxes leaves them where they are.
    int row = grid->rowCount();
    grid->addWidget(CheckBoxQiuckCode, row, 0);
    grid->addWidget(CheckBoxQiuckCodeType, row, 1);
  }
  const ClientSettings& settings = frame_.Settings();
  quickChoice_ = {settings.QuickCode, settings.QuickCodeType, settings.QuickCode, settings.QuickCodeType};
  // `clicked` is needed here, not `toggled`: ShowQuickChoice calls setChecked on both boxes, and
  // `toggled` would then lead back into CheckBoxQiuckCodeClick as if the user had clicked.
  QObject::connect(CheckBoxQiuckCode, &QCheckBox::clicked, signals_.get(),
                   [this](bool on) { CheckBoxQiuckCodeClick(false, on); });
  QObject::connect(CheckBoxQiuckCodeType, &QCheckBox::clicked, signals_.get(),
                   [this](bool on) { CheckBoxQiuckCodeClick(true, on); });
  ShowQuickChoice();
}

// Gives null for a digit outside the range, so the caller has to test the result.
QLineEdit* SettingsController::QuickCodeEdit(bool products, int digit) const {
  if (digit < 0 || digit >= kQuickCodeCount) return nullptr;
  return (products ? edtQuickCodeType : edtQuickCode)[digit];
}

void SettingsController::btnQucikCodeSaveClick(bool products) {
  QuickCodeTexts texts = TextsOf(products ? edtQuickCodeType : edtQuickCode);
  // The flag is turned round on purpose: SaveQuickCodes takes true for the contract codes, while
  // `products` is true for the other set.
  SaveQuickCodes(frame_.ClientIni(), !products, texts);
  (products ? frame_.Settings().QuickProducts : frame_.Settings().QuickCodes) = texts;
  (products ? btnQucikCodeTypeSave : btnQucikCodeSave)->setEnabled(false);
  RefreshQuickCodeHints();
}

// The menu and the boxes share one path: change quickChoice_, then let ShowQuickChoice set every
// control from it. The controls are never the source, so a choice that alters the other one as
// well still shows correctly.
void SettingsController::mnuQuickCodeClick(bool products) {
  if (products)
    quickChoice_.MenuTypeClick();
  else
    quickChoice_.MenuCodeClick();
  ShowQuickChoice();
}

// Boxes and menu items follow the choice; the box clicks end in the list refresh.
void SettingsController::ShowQuickChoice() {
  host_.NavAction(NavMenuItem::QuickCodes)->setChecked(quickChoice_.MenuCode);
  host_.NavAction(NavMenuItem::QuickFamilies)->setChecked(quickChoice_.MenuType);
  CheckBoxQiuckCode->setChecked(quickChoice_.BoxCode);
  CheckBoxQiuckCodeType->setChecked(quickChoice_.BoxType);
  // The settings keep the menu's two marks, not the boxes' state.
  frame_.Settings().QuickCode = quickChoice_.MenuCode;
  frame_.Settings().QuickCodeType = quickChoice_.MenuType;
  RefreshQuickCodeHints();
}

void SettingsController::CheckBoxQiuckCodeClick(bool products, bool checked) {
  if (products)
    quickChoice_.BoxTypeClick(checked);
  else
    quickChoice_.BoxCodeClick(checked);
  ShowQuickChoice();
}

void SettingsController::RefreshQuickCodeHints() {
  // The boxes are made late, in BuildQuickCodePages; a call before that has nothing to read and
  // does nothing.
  if (!CheckBoxQiuckCode) return;
  bool contracts = CheckBoxQiuckCode->isChecked();
  quickHints_ = BuildQuickCodeHints(frame_.ClientIni(), contracts, TextsOf(contracts ? edtQuickCode : edtQuickCodeType));
  // The list is built anew and the typed code is cleared with it, so call this only when the codes
  // or the choice have changed. The contract codes are used if their box is checked, otherwise the
  // product codes.
  SessionModel::Control& box = frame_.Model().ticket.normal.code;
  box.Items.clear();
  box.Text.clear();
  for (const std::string& item : quickHints_.Items) box.Items.push_back(plat::Utf8ToGbk(item));
  box.Hint = plat::Utf8ToGbk(quickHints_.Hint);
}

// `changed` is the control whose text changed, `code` the code edit its caller means.
void SettingsController::ExpandQuickCode(QWidget* changed, QLineEdit* code) {
  if (!code || changed != code) return;
  // The prefix is required: inside this method the plain name means the member itself, which hides
  // the free function that does the expanding.
  QuickCodeExpansion e =
      deltrex::ExpandQuickCode(S(code->text()), quickChoice_, TextsOf(edtQuickCode), TextsOf(edtQuickCodeType));
  if (!e.Expanded) return;
  // setText emits textChanged, so a caller connected to that signal comes back in here with the
  // expanded text before the selection or cursor is set below.
  code->setText(U(e.Text));
  if (e.SelectAll)
    code->selectAll();
  else
    code->setCursorPosition(code->text().size());
}

}  // namespace deltrex
