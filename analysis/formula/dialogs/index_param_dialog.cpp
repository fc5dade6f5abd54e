/*
 * Shows an indicator's parameters as editable texts, checks the typed numbers against each
 * parameter's range, and separately turns such texts into stored values. The constructor makes a
 * label and an edit for each possible parameter, then one of two layouts hides the spare ones and
 * fits the form's height. OK runs CheckParamText over the edits in use and lets the user correct
 * or accept a bound. The dialog never writes to index_: ParamTexts hands the texts out after OK,
 * and ApplyParamTexts is the step that stores them.
 */
#include "analysis/formula/dialogs/index_param_dialog.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cstdio>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/formula/dialogs/formula_dialog_util.h"
#include "analysis/shell/form_helpers.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Indexed by period code, which does not follow the length of the period: code 3 is 任意分, code 12
// 任意天 and code 13 120分. Reordering would show wrong names.
constexpr const char* kCyclePeriodNames[15] = {"即时", "1分",  "3分",  "任意分", "5分",   "15分",  "30分", "60分",
                                               "日线", "周线", "月线", "季线",   "任意天", "120分", "240分"};

constexpr int kFormWidth = 324;
constexpr int kLabelLeft[2] = {14, 182};
constexpr int kEditLeft[2] = {74, 242};
constexpr int kFirstRowTop = 15;
constexpr int kRowStep = 28;
constexpr int kEditWidth = 70;
constexpr int kEditHeight = 20;
constexpr int kMaxEditChars = 63;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// The form's outer height was the bottom of its last control plus 40, caption and frame
// included; the client area keeps what lies below that control.
constexpr int kBelowLastControl = 12;

int RowTop(int row) { return kFirstRowTop + kRowStep * row; }
// The edit of a row sits centred on its label's line.
int EditTop(int row) { return RowTop(row) - 3; }

std::string GbkField(const char* field, std::size_t size) { return plat::FieldToUtf8(field, size); }

}  // namespace

// A code outside 0..14 gives "", so the caption then ends in an empty pair of brackets.
const char* CyclePeriodName(int cycle) { return cycle >= 0 && cycle < 15 ? kCyclePeriodNames[cycle] : ""; }

std::string IndexParamCaption(const CZkIndex& index, int cycle) {
  return GbkField(index.Name, sizeof index.Name) + " 指标参数（" + CyclePeriodName(cycle) + "）";
}

// Both bounds are allowed values. With a range of 1..100, "100" is Ok, "100.5" is AboveMax and "0"
// is BelowMin. Emptiness is tested on the text, before any number is read from it.
ParamTextCheck CheckParamText(std::string_view text, const CZkIndexParam& param) {
  if (text.empty()) return ParamTextCheck::Empty;
  const double value = ReadIndexNumber(text);
  if (value > param.MaxValue) return ParamTextCheck::AboveMax;
  if (value < param.MinValue) return ParamTextCheck::BelowMin;
  return ParamTextCheck::Ok;
}

// Texts and parameters are paired by position. With Value 5 and the range 1..100, "10" is stored
// and makes the result true, while "5" and "200" leave the parameter as it was, without any
// message.
bool ApplyParamTexts(CZkIndex& index, const std::vector<std::string>& texts) {
  bool changed = false;
  // The smallest of the three counts keeps the loop inside both Params and texts, even if
  // ParamCount exceeds the array.
  const std::size_t used = std::min<std::size_t>({index.ParamCount, kMaxIndexParams, texts.size()});
  for (std::size_t i = 0; i < used; ++i) {
    CZkIndexParam& param = index.Params[i];
    const double value = ReadIndexNumber(texts[i]);
    if (value != param.Value && value >= param.MinValue && value <= param.MaxValue) {
      param.Value = value;
      changed = true;
    }
  }
  return changed;
}

// ---- TIndexParamDlg

TIndexParamDlg::TIndexParamDlg(CZkIndex& index, QWidget* owner, std::int8_t cycle) : QDialog(owner), index_(index) {
  setObjectName("IndexParamDlg");
  SetDialogBorder(*this);
  // This height is provisional; both layouts end by setting their own.
  setFixedSize(kFormWidth, 412);
  for (int i = 0; i < kMaxIndexParams; ++i) {
    // Two parameters share a row: i = 5 gives row 2 and column 1, so its label starts at x = 182,
    // y = 15 + 28 * 2 = 71.
    const int row = i / 2;
    const int column = i % 2;
    Labels[i] = MakeLabel(this, "P" + std::to_string(i + 1) + ":", kLabelLeft[column], RowTop(row), 50, 14);
    Edits[i] = MakeEdit(this, kEditLeft[column], EditTop(row), kEditWidth, kEditHeight, kMaxEditChars);
  }
  CheckBox1 = MakeCheckBox(this, "应用到所有周期", 14, 250, 150, 17);
  Memo1 = new TXPMemo(this);
  Memo1->SetBounds(14, 277, 297, 105);
  Memo1->SetReadOnly(true);
  Memo1->SetScrollBars(ssVertical);
  Button1 = MakeButton(this, "确定", 156, 390, kButtonWidth, kButtonHeight, [this] { Button1Click(); });
  Button1->SetDefault(true);
  Button2 = MakeButton(this, "取消", 236, 390, kButtonWidth, kButtonHeight, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);
  Button3 = MakeButton(this, "恢复默认值", 14, 390, 90, kButtonHeight, [this] { Button3Click(); });
  // The font must be set before the layouts run, because they size the labels by the metrics of
  // the label's font.
  SetFormFont(*this, "Tahoma", 12);

  setWindowTitle(Q(IndexParamCaption(index_, cycle)));
  if (Used() > 0) LayOutParams();
  else LayOutWithoutParams();
  CentreOnScreen(*this);
}

TIndexParamDlg::~TIndexParamDlg() = default;

// Clamps the stored count to the size of the control arrays, so loops up to Used() stay within
// Labels, Edits and Params. The minimum is taken unsigned, before the cast, so a huge count cannot
// become a negative int.
int TIndexParamDlg::Used() const { return static_cast<int>(std::min<std::uint32_t>(index_.ParamCount, kMaxIndexParams)); }

// Works from top to bottom: label widths decide the edits, the last row in use places the check
// box, and the notes, buttons and form height follow from there. Moving a control means keeping
// this order.
void TIndexParamDlg::LayOutParams() {
  const int used = Used();
  int widest = 0;
  for (int i = 0; i < used; ++i) {
    const CZkIndexParam& param = index_.Params[i];
    QLabel* label = Labels[i];
    label->setText(Q(GbkField(param.Name, sizeof param.Name) + ":"));
    const QFontMetrics metrics(label->font());
    label->resize(metrics.horizontalAdvance(label->text()), metrics.height());
    widest = std::max(widest, label->width());
    Edits[i]->SetText(FormatIndexNumber(param.Value));
  }
  // The edits start 3 px after the widest label and keep their right edge.
  const int shift = Edits[0]->Left() - (Labels[0]->x() + widest + 3);
  // One shift serves both columns, since label and edit start 60 px apart in each. A widest label
  // of 40 px gives 74 - (14 + 40 + 3) = 17: the left edits move to 57 and grow to 87 px. Beyond 57
  // px the shift is negative and the edits shrink.
  for (int i = 0; i < used; ++i) {
    TXPEdit* edit = Edits[i];
    edit->SetBounds(edit->Left() - shift, edit->Top(), edit->Width() + shift, edit->Height());
  }
  for (int i = used; i < kMaxIndexParams; ++i) {
    Labels[i]->hide();
    Edits[i]->hide();
  }
  Memo1->SetText(plat::GbkToUtf8(index_.NotesOrEmpty()));
  // Rounds down to the left edit of the last row in use: 5 and 6 parameters both give index 4.
  const TXPEdit* lastLeft = Edits[(used - 1) / 2 * 2];
  CheckBox1->SetBounds(CheckBox1->Left(), lastLeft->Top() + lastLeft->Height() + 11, CheckBox1->Width(),
                       CheckBox1->Height());
  Memo1->SetBounds(Memo1->Left(), CheckBox1->Top() + 27, Memo1->Width(), Memo1->Height());
  // For one or two parameters: check box at 12 + 20 + 11 = 43, notes at 70, buttons at 70 + 105 +
  // 8 = 183, form height 183 + 25 + 12 = 220.
  const int buttonTop = Memo1->Top() + Memo1->Height() + 8;
  for (TXPButton* button : {Button1, Button2, Button3}) {
    button->SetBounds(button->Left(), buttonTop, button->Width(), button->Height());
  }
  setFixedSize(kFormWidth, buttonTop + kButtonHeight + kBelowLastControl);
}

// Reuses the first label for the message, so it is hidden with the others and then shown again.
// The notes are not filled in here, as their memo is hidden too.
void TIndexParamDlg::LayOutWithoutParams() {
  for (int i = 0; i < kMaxIndexParams; ++i) {
    Labels[i]->hide();
    Edits[i]->hide();
  }
  QLabel* label = Labels[0];
  label->setText(Q("此指标无需设置参数。"));
  const QFontMetrics metrics(label->font());
  label->resize(metrics.horizontalAdvance(label->text()), metrics.height());
  label->show();
  // The casts give the braced list a single element type, without which the range-for does not
  // compile.
  for (QWidget* w : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Button2),
                     static_cast<QWidget*>(Button3)}) {
    w->hide();
  }
  const int top = label->y() + label->height() + 8;
  Button1->SetBounds((kFormWidth - kButtonWidth) / 2, top, kButtonWidth, kButtonHeight);
  Button1->setFocus();
  setFixedSize(kFormWidth, top + kButtonHeight + kBelowLastControl);
}

// Stops at the first edit the user has to revisit. Bounds already filled in for earlier edits stay
// there, so the next OK does not ask about them again.
void TIndexParamDlg::Button1Click() {
  for (int i = 0; i < Used(); ++i) {
    const CZkIndexParam& param = index_.Params[i];
    TXPEdit* edit = Edits[i];
    const ParamTextCheck check = CheckParamText(edit->Text(), param);
    if (check == ParamTextCheck::Ok) continue;
    // An empty edit broke no particular bound, so there is nothing to fill in and the user must go
    // back to it.
    if (check == ParamTextCheck::Empty) {
      plat::MessageBox(plat::HandleOf(this), "参数值不能留空。  ", "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
      edit->SetFocus();
      return;
    }
    char text[200];
    std::snprintf(text, sizeof text, "参数 %d 超出了允许的取值范围，是否进行修改？如果点击“否”程序将自动修正。", i + 1);
    if (plat::MessageBox(plat::HandleOf(this), text, "警告", plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_TOPMOST) ==
        plat::IDYES) {
      edit->SetFocus();
      return;
    }
    // No: the edit takes the bound it broke and the check goes on.
    edit->SetText(FormatIndexNumber(check == ParamTextCheck::AboveMax ? param.MaxValue : param.MinValue));
  }
  done(plat::mrOk);
}

// Changes only the texts. The parameters keep their Value, so cancelling afterwards drops the
// defaults, and OK checks them like typed numbers.
void TIndexParamDlg::Button3Click() {
  for (int i = 0; i < Used(); ++i) Edits[i]->SetText(FormatIndexNumber(index_.Params[i].DefaultValue));
}

std::vector<std::string> TIndexParamDlg::ParamTexts() const {
  std::vector<std::string> texts;
  for (int i = 0; i < Used(); ++i) texts.push_back(Edits[i]->Text());
  return texts;
}

bool TIndexParamDlg::AllPeriods() const { return CheckBox1->Checked(); }

}  // namespace zenterm
