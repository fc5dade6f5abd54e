/*
 * Edits one alarm's five optional limits and its sound on a private copy, and hands the result
 * back only after OK. The constructor fills the controls, a box click clears or enables its edit,
 * and OKClick rebuilds the record from the edit texts alone. One index from 0 to 4 ties caption,
 * record field, box and edit together, so their orders have to agree. The free functions at the
 * end run the dialog modally, then update the caller's record or add a new alarm to the engine.
 */
#include "analysis/shell/alarm_modify_dialog.h"

#include <QLabel>
#include <cstdlib>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/text_util.h"
#include "analysis/shell/alarm_rows.h"
#include "analysis/shell/shell_context.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace zenterm {
namespace {

const char* const kConditions[5] = {"价格上限", "价格下限", "现手上限", "成交量上限", "持仓（金额）上限"};

// Maps the shared index to a field in the order of kConditions. The reference points into a, so
// assigning to it changes that record.
float& Condition(AlarmData& a, int i) {
  float* fields[5] = {&a.upper, &a.lower, &a.lastVolume, &a.volume, &a.amount};
  return *fields[i];
}

// At most n bytes of UTF-8 text, never cutting a character.
std::string CutUtf8(std::string text, std::size_t n) {
  // A byte of the form 10xxxxxx continues a character, so n steps back to a character start. With
  // two 3-byte characters and n = 4, byte 4 is a continuation and byte 3 a start, which leaves one
  // whole character.
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

// The alarm list stays on top of other windows, so a message box without this flag could open
// behind it.
constexpr unsigned kNotice = plat::MB_TOPMOST;

}  // namespace

TModifyAlert::TModifyAlert(QWidget* owner, const MarketRegistry& markets, const AlarmData& a)
    : QDialog(owner), alarm(a) {
  setWindowTitle(QString::fromUtf8("修改预警条件"));
  setFixedSize(345, 285);
  Label1 = new QLabel(this);
  Label1->setGeometry(12, 10, 320, 20);

  const int decimals = StockDecimals(markets, alarm.stock);
  for (int i = 0; i < 5; ++i) {
    auto* box = new TXPCheckBox(this);
    box->SetCaption(kConditions[i]);
    // Rows are 28 pixels apart: the fifth box sits at 40 + 4 * 28 = 152, just above the sound
    // label at 182.
    box->SetBounds(16, 40 + i * 28, 130, 17);
    auto* edit = new TXPPriceEdit(this);
    edit->SetBounds(150, 38 + i * 28, 150, 21);
    const float value = Condition(alarm, i);
    const bool set = IsAlarmSet(value);
    box->SetChecked(set);
    edit->SetText(i < 2 ? AlarmPriceText(value, decimals) : AlarmVolumeText(value));
    edit->SetEnabled(set);
    // Hooked up after the initial SetChecked, so filling the dialog cannot run CheckBoxClick
    // before the arrays hold this pair.
    box->OnClick = [this, i](TObject*) { CheckBoxClick(i); };
    CheckBoxes[static_cast<std::size_t>(i)] = box;
    Edits[static_cast<std::size_t>(i)] = edit;
  }

  auto* soundLabel = new QLabel(QString::fromUtf8("预警声音（如不填则播放默认提示音）:"), this);
  soundLabel->setGeometry(12, 182, 320, 18);
  SoundEdit = new TXPEdit(this);
  SoundEdit->SetBounds(12, 204, 226, 21);
  SoundEdit->SetText(alarm.SoundUtf8());
  PlayButton = new TXPButton(this);
  PlayButton->SetBounds(244, 203, 22, 23);
  PlayButton->OnDrawCaption = [](TObject*, plat::HDC dc, plat::RECT&) {
    plat::DcSaver saved(dc, plat::GetStockObject(plat::BLACK_PEN), plat::GetStockObject(plat::BLACK_BRUSH));
    const plat::POINT tip[3] = {{6, 6}, {6, 16}, {15, 11}};
    plat::Polygon(dc, tip, 3);
  };
  PlayButton->OnClick = [this](TObject*) { PlayClick(); };
  BrowseButton = new TXPButton(this);
  BrowseButton->SetCaption("浏览...");
  BrowseButton->SetBounds(272, 203, 60, 23);
  BrowseButton->OnClick = [this](TObject*) { BrowseClick(); };

  OKButton = new TXPButton(this);
  OKButton->SetCaption("确定");
  OKButton->SetBounds(170, 245, 75, 25);
  OKButton->SetDefault(true);
  OKButton->OnClick = [this](TObject*) { OKClick(); };
  CancelButton = new TXPButton(this);
  CancelButton->SetCaption("取消");
  CancelButton->SetBounds(257, 245, 75, 25);
  CancelButton->SetCancel(true);
  CancelButton->OnClick = [this](TObject*) { done(plat::mrCancel); };
}

TModifyAlert::~TModifyAlert() = default;

// Emptying the edit is what removes the limit: OKClick never looks at the boxes, so text left
// behind would still count.
void TModifyAlert::CheckBoxClick(int i) {
  TXPPriceEdit* edit = Edits[static_cast<std::size_t>(i)];
  const bool on = CheckBoxes[static_cast<std::size_t>(i)]->Checked();
  if (!on) edit->SetText("");
  edit->SetEnabled(on);
}

// Starts from a fresh record so that limits left empty stay unset, and carries the firing state
// over. The member alarm is replaced only at the end; each early return leaves it untouched and
// the dialog open.
void TModifyAlert::OKClick() {
  AlarmData edited = AlarmData::For(alarm.stock);
  edited.fired = alarm.fired;
  edited.firedAt = alarm.firedAt;
  bool any = false;
  for (int i = 0; i < 5; ++i) {
    // The cut to 31 bytes comes before the trim, so leading blanks use up part of that length.
    std::string text = CutUtf8(Edits[static_cast<std::size_t>(i)]->Text(), 31);
    TrimText(text);
    // A ticked box with an empty edit is treated like an unticked one.
    if (text.empty()) continue;
    Condition(edited, i) = static_cast<float>(std::strtod(text.c_str(), nullptr));
    any = true;
  }
  if (!any) {
    plat::MessageBox(plat::HandleOf(this), "必须设定至少一项报警条件。  ", "错误",
                     plat::MB_OK | plat::MB_ICONERROR | kNotice);
    return;
  }
  std::string sound = SoundEdit->Text();
  // An empty path is valid and stands for the default sound, so only a typed one is checked. Yes
  // returns to the dialog to correct it; any other answer drops the path and saves the alarm with
  // the default sound.
  if (!sound.empty() && !plat::FileExists(sound)) {
    const std::string question = "指定的报警声音“" + sound + "”不存在或路径太深，是否重新指定？  ";
    if (plat::MessageBox(plat::HandleOf(this), question, "提示", plat::MB_YESNO | plat::MB_ICONQUESTION | kNotice) ==
        plat::IDYES)
      return;
    sound.clear();
  }
  edited.SetSoundUtf8(sound);
  alarm = edited;
  done(plat::mrOk);
}

void TModifyAlert::BrowseClick() {
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(this);
  ofn.title = "选择预警声音";
  ofn.initialDir = plat::CurrentDir();
  ofn.filters = {{"声音波形文件(*.wav)", "*.wav"}};
  ofn.file = CutUtf8(SoundEdit->Text(), kAlarmSoundPath - 1);
  // OFN_NOCHANGEDIR matters because relative sound paths, such as the default one, are resolved
  // from the current folder.
  ofn.flags = plat::OFN_FILEMUSTEXIST | plat::OFN_NOCHANGEDIR | plat::OFN_HIDEREADONLY | plat::OFN_ENABLESIZING |
              plat::OFN_EXPLORER;
  if (plat::GetOpenFileName(ofn)) SoundEdit->SetText(ofn.file);
}

// Unlike OKClick, a missing file is only reported here and the typed path stays. The sound plays
// in the background, so the dialog remains usable meanwhile.
void TModifyAlert::PlayClick() {
  const std::string typed = SoundEdit->Text();
  if (!typed.empty() && !plat::FileExists(typed)) {
    plat::MessageBox(plat::HandleOf(this), "指定的报警声音不存在。  ", "提示",
                     plat::MB_OK | plat::MB_ICONINFORMATION | kNotice);
    return;
  }
  plat::PlaySoundFile(typed.empty() ? kPreviewAlarmSound : typed, true);
}

// The caller's record is written only after OK. An instrument missing from the name table gives
// the title "()", since both texts are then empty.
bool RunModifyAlert(QWidget* owner, const MarketRegistry& markets, AlarmData& alarm) {
  TModifyAlert dialog(owner, markets, alarm);
  const std::string title = StockName(markets, alarm.stock) + "(" + StockCode(markets, alarm.stock) + ")";
  dialog.Label1->setText(QString::fromStdString(title));
  if (plat::ShowModalForm(dialog) != plat::mrOk) return false;
  alarm = dialog.alarm;
  return true;
}

bool AddAlarmFromDialog(QWidget* owner, ShellContext& shell, const STKPTR& stock) {
  TAlarm* engine = shell.alarms;
  if (!engine) return false;
  AlarmData alarm = AlarmData::For(stock);
  // The flag is set only while the dialog runs and is cleared before the engine is touched.
  shell.input.modal = 1;
  const bool ok = RunModifyAlert(owner, shell.App().Markets(), alarm);
  shell.input.modal = 0;
  // Cancel stops at ok, so AddAlarm is not called; a negative result from it means the alarm was
  // not taken.
  return ok && engine->AddAlarm(alarm) >= 0;
}

}  // namespace zenterm
