// TIndexParamDlg ("指标参数"): the current values of one chart pane indicator's parameters for
// the chart's period. Opened by the K-line view's "指标参数(&P)" on the pane's own CZkIndex; the
// dialog only checks its edits, the view takes the values after OK. GUI thread.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formula/indicator.h"

class QLabel;

namespace zenterm {

class TXPButton;
class TXPCheckBox;
class TXPEdit;
class TXPMemo;

// The period names of the caption by period code 0..14 ("即时", "1分", ... "240分"); "" for any
// other code.
const char* CyclePeriodName(int cycle);
// "%s 指标参数（%s）" with the indicator's name and the period's name.
std::string IndexParamCaption(const CZkIndex& index, int cycle);

// The check of one edit at OK.
enum class ParamTextCheck { Ok, Empty, AboveMax, BelowMin };
ParamTextCheck CheckParamText(std::string_view text, const CZkIndexParam& param);

// What the K-line view does with the edits after OK: each text's number (atof) that differs from
// its parameter's Value and lies within MinValue..MaxValue becomes the Value. True when some
// value changed; texts beyond ParamCount are ignored.
bool ApplyParamTexts(CZkIndex& index, const std::vector<std::string>& texts);

class TIndexParamDlg : public QDialog {
 public:
  // The indicator stays the caller's and must outlive the dialog; cycle is the chart's period code.
  TIndexParamDlg(CZkIndex& index, QWidget* owner, std::int8_t cycle);
  ~TIndexParamDlg() override;

  // "确定": checks every edit in order; the dialog ends with OK only when all pass.
  void Button1Click();
  // "恢复默认值": every edit in use shows its parameter's default.
  void Button3Click();

  // After OK: the texts of Edit1..Edit<ParamCount>, and whether "应用到所有周期" is checked.
  std::vector<std::string> ParamTexts() const;
  bool AllPeriods() const;

  std::array<QLabel*, kMaxIndexParams> Labels;   // Label1..Label16: odd numbers left, even right
  std::array<TXPEdit*, kMaxIndexParams> Edits;   // Edit1..Edit16
  TXPCheckBox* CheckBox1;                        // "应用到所有周期"
  TXPMemo* Memo1;                                // the indicator's notes
  TXPButton* Button1;                            // "确定"
  TXPButton* Button2;                            // "取消"
  TXPButton* Button3;                            // "恢复默认值"

 private:
  int Used() const;
  void LayOutParams();
  void LayOutWithoutParams();

  CZkIndex& index_;
};

}  // namespace zenterm
