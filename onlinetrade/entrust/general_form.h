// The general order form "通用下单": the exchange chosen first decides the order kinds,
// combination kinds, time and volume conditions offered; contracts are checked with 5200, a
// combination with 5508, the price locally and with 5201, and the order goes out as 5509.
// A plain model (UTF-8 texts) over the session; the Qt window copies it to its widgets.
// Check answers reach it only when they carry the sequence number of its own request.
// GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"

namespace deltrex {

// The item lists of [NewEntrust] in Deltrex.ini, with the built-in defaults (UTF-8).
struct GeneralFormLists {
  std::string ZceEntrustProp = "0 限价|1 市价|6 止损|7 组合定单|";
  std::string DceEntrustProp = "0 限价|1 市价|2 市价止损|3 市价止盈|4 限价止损|5 限价止盈|";
  std::string ShEntrustProp = "0 限价|1 市价|6 止损|";
  std::string ZceWeaveType = "7 跨期套利|8 跨品种套利|";
  std::string ZceTimeCondition = "2 即时部分成交|3 当日有效|4 取消前有效|5 指定日期前有效|";
  std::string ShTimeCondition = "1 即时全部成交|2 即时部分成交|3 当日有效|4 取消前有效|5 指定日期前有效|";
  std::string DceVolumeCondition = "0 无|1 全部成交|2 立即成交和撤消|";
  std::string ShVolumeCondition = "1 全部成交|3 任何数量|4 最小数量|";
};
GeneralFormLists LoadGeneralFormLists(const std::string& deltrexIni);
// Every item up to a '|'; text after the last '|' is no item.
std::vector<std::string> ItemList(std::string_view text);

// A drop-down list: its items and the chosen one (-1: none).
struct FormCombo {
  std::vector<std::string> Items;
  int Index = -1;
  bool Enabled = true;
  std::string Text() const;
  std::string Code() const;   // first word of the chosen item
  void Fill(std::vector<std::string> items, int select);
  void Clear() { Fill({}, -1); }
  // Chooses the item of exactly that text; none when no item has it.
  void SetText(std::string_view text);
};
struct FormEdit {
  std::string Text;
  bool Enabled = true;
};
struct FormLabel {
  std::string Caption;
  bool Enabled = true;
};

// The 5509 body's fields after the four leading request fields (GBK where texts are).
struct GeneralOrder {
  std::string Exchange, Contract1, Contract2, ComboCode, OpenClose, Side, Price, Amount, Hedge, StopPrice,
      TimeCondition, ValidDate, VolumeCondition, WeaveType, OrderKind;
};
std::string CombineEntrustBody(const TROperator& op, const GeneralOrder& o);
std::string CheckCombinePriceBody(const TROperator& op, std::string_view exchange, std::string_view code,
                                  std::string_view openClose, std::string_view side, std::string_view price,
                                  std::string_view hedge);
std::string CheckCombineCodeBody(const TROperator& op, std::string_view exchange, std::string_view account,
                                 std::string_view code1, std::string_view code2, std::string_view comboCode,
                                 std::string_view openClose, std::string_view side);

// Verdict of the local price check; empty hint when it passes.
struct PriceVerdict {
  bool Valid = true;
  std::string Hint;   // UTF-8
};
PriceVerdict CheckFormPrice(std::string_view price, std::string_view limitDown, std::string_view limitUp,
                            std::string& priceTick);
// The price one tick up or down, in 1/10,000 units; a non-number counts as 0.
std::string StepFormPrice(std::string_view price, std::string_view tick, bool up);

// The width of a condition list's drop-down part, from the control's width and its items' text
// widths: wide enough for the widest item, with room for a scroll bar when not all items show.
int DropDownWidth(int controlWidth, const std::vector<int>& itemWidths, int dropDownCount);

class GeneralForm {
 public:
  GeneralForm(AnswerContext& context, GeneralFormLists lists, int today);

  FormCombo ComboBoxExchtype, comboxfutuentrustprop, ComboBoxNewCombineEntrustBs, ComboBoxNewCombineEntrustHd,
      ComboBoxweavetype, ComboBoxtimecondition, ComboBoxvolumecondition;
  FormEdit edtstopPrice, edtcontractcode, edtsecondcode, edtnewCombineEntrustPrice, edtnewCombineEntrustAmount;
  FormLabel lblentrustprop{"期货委托属性"}, lblstopprice{"止损触发价格"}, lblcontractcode{"合约1"},
      lblsecondcode{"合约2"}, lblweavetype{"组合委托类型"}, lblentrustprice{"委托价格"},
      lbltimecondition{"有效期类型"}, lblvalidetime{"委托有效期"}, lblvolumecondition{"成交属性"};
  int ValidDate = 0;   // YYYYMMDD
  bool ValidDateEnabled = true;
  bool HedgeChecked = false, HedgeEnabled = true;
  bool ConfirmEnabled = true;
  std::string StatxHint;   // never shown; the text of the last failed check
  ModelField Focused;      // the field the last handler focused

  bool Code1Valid = true, Code2Valid = true, ComboCodeValid = true, PriceValid = true;
  std::string PriceHint, ComboCodeHint = "组合合约代码不存在！", PendingCodeField, ComboCode;
  std::string PriceTick = "0.01", LimitUp = "100000", LimitDown = "-10000";
  bool ClearAfterOrder = false;
  // Set by a pick from the combination list; the 5508 answer then runs the price check.
  bool PickCheckPending = false;
  // The main window's re-query timer after an order.
  std::function<void()> OnOrderSent;

  void ComboBoxExchtypeChange();
  // byUser: the contract-1 exit check follows (picks run it without).
  void comboxfutuentrustpropChange(bool byUser = true);
  void ComboBoxweavetypeChange();
  void edtcontractcodeExit();
  void edtsecondcodeExit();
  void edtnewCombineEntrustPriceExit();
  bool edtnewCombineEntrustAmountExit();
  void UpDownStopLossClick(bool up);
  void btnNewEntrustCancelClick();
  // True when the order was sent.
  bool btnNewCombineEntrustClick();
  void ValidArbicodeId(std::string_view exchange, std::string_view code1, std::string_view code2,
                       std::string_view comboCode, std::string_view openClose, std::string_view side);

  // A quote pick while the form is open: the row's exchange (index, -1 none) or else the clicked
  // list's, the contract checked, the first order kind, side index 1 (sell, code) or 0 (buy).
  void FillFromPick(int exchangeIndex, int listExchangeIndex, std::string_view code, int sideIndex,
                    const std::optional<std::string>& price, const std::optional<std::string>& amount);

  // Answers: true when the answer was the form's own and is taken here.
  bool TakeCodeAnswer(TFunctionNumber fn);
  bool TakeComboAnswer();
  void OrderAnswered() { ConfirmEnabled = true; }

  std::string HedgeFlag() const { return HedgeChecked && HedgeEnabled ? "1" : "0"; }
  GeneralOrder CurrentOrder() const;

 private:
  bool Send(TFunctionNumber fn, std::string body, std::string& sequence);
  bool Refuse(std::string_view text, ModelField focus);
  void ContractExit(bool second);
  void SetStop(bool on, bool clear);
  void SetSecond(bool on);
  void SetTime(bool on);
  void SetVolume(bool on);
  void ContractChecked(bool ok, const std::string& row);
  bool OwnAnswer(const std::string& sequence) const;
  void LogOrder(const GeneralOrder& o);

  AnswerContext& c_;
  GeneralFormLists lists_;
  int today_;
  std::string codeSeq_, priceSeq_, comboSeq_;
};

// Puts the open form (null: none) ahead of the code-check and system handlers already registered,
// for 5508 and 5509; they also get every 5509 and every answer the form leaves.
// `taken` runs after the form took an answer (its window shows it).
void RegisterGeneralFormAnswers(AnswerReception& reception, std::function<GeneralForm*()> openForm,
                                std::function<void()> taken = {});

}  // namespace deltrex
