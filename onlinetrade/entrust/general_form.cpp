/*
 * Keeps the state of an order form, turns it into requests and takes the answers back into that
 * state. An exchange change refills the lists, the order kind and combination type then switch
 * fields on or off, and leaving a contract field sends 5200. That answer sets limits, tick and a
 * validity flag and, when a second contract is filled in, leads on to 5508, whose answer puts the
 * combination's limits and tick in their place. The order click sends no check of its own: it
 * reads the flags left by these steps and then sends 5509.
 */
#include "onlinetrade/entrust/general_form.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "onlinetrade/entrust/default_hands.h"
#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Form texts are UTF-8 while request and answer fields are GBK, so a text passes G on its way out
// and U on its way in.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

const std::vector<std::string> kOpenClose2 = {"1 开仓", "2 平仓"};
const std::vector<std::string> kDceWeave = {"0 基本定单", "1 套利定单", "6 互换订单"};

// 1/10,000 units of a price text; commas dropped, a non-number counts as 0.
long long Units(std::string_view text) { return ToPriceUnits(RemoveCommas(TrimText(text))).value_or(0); }

// Four decimals match the resolution of the units: 35002000 prints as "3500.2000" before the zeros
// are trimmed.
std::string UnitsText(long long units) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(units) / 10000.0);
  return TrimDecimalZeros(buf);
}

// The casts to unsigned char are needed because toupper and tolower are undefined for negative
// values, which bytes of Chinese text have where char is signed.
std::string Cased(std::string text, bool upper) {
  for (char& ch : text)
    ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch)) : std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// Takes one optional sign and then digits only; an empty text or a bare sign fails. The sign
// matters for CheckFormPrice, where a negative spread gives a negative quotient.
bool WholeNumber(std::string_view text) {
  std::string t = TrimText(text);
  std::size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

}  // namespace

GeneralFormLists LoadGeneralFormLists(const std::string& deltrexIni) {
  GeneralFormLists l;
  // The value already in the struct is handed over as the default, so a key missing from the ini
  // keeps the built-in list.
  auto read = [&](const char* key, std::string& value) { value = plat::IniGetString(deltrexIni, "NewEntrust", key, value); };
  read("sZceentrustprop", l.ZceEntrustProp);
  read("sDceentrustprop", l.DceEntrustProp);
  read("sShentrustprop", l.ShEntrustProp);
  read("sZceweavetype", l.ZceWeaveType);
  read("sZceTimecondtion", l.ZceTimeCondition);
  read("sShTimecondtion", l.ShTimeCondition);
  read("sDceVolumecontion", l.DceVolumeCondition);
  read("sShVolumeconditon", l.ShVolumeCondition);
  return l;
}

std::vector<std::string> ItemList(std::string_view text) {
  std::vector<std::string> items;
  // Each round cuts off one item together with its bar, so empty items survive: "||" gives two of
  // them.
  for (std::size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|')) {
    items.emplace_back(text.substr(0, bar));
    text.remove_prefix(bar + 1);
  }
  return items;
}

// An index outside the list, -1 included, reads as an empty text; the order click uses this to
// find lists with no choice.
std::string FormCombo::Text() const {
  return Index >= 0 && Index < static_cast<int>(Items.size()) ? Items[static_cast<std::size_t>(Index)] : std::string();
}
std::string FormCombo::Code() const { return FirstWord(Text()); }
// Selecting 0 in an empty list ends as -1, so Index does not point past the items.
void FormCombo::Fill(std::vector<std::string> items, int select) {
  Items = std::move(items);
  Index = select < static_cast<int>(Items.size()) ? select : -1;
}
// The whole item text is compared, not its code: SetText("0") does not find "0 无" and leaves
// nothing chosen.
void FormCombo::SetText(std::string_view text) {
  Index = -1;
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i] == text) Index = static_cast<int>(i);
}

std::string CombineEntrustBody(const TROperator& op, const GeneralOrder& o) {
  std::string body = RequestPrefix(op);
  // Sixteen fields, each closed by a bar. The null pointer stands for the second field, which is
  // always sent empty; its cast gives it the type of the other entries, without which the list
  // would not compile.
  for (const std::string* f : {&o.Exchange, static_cast<const std::string*>(nullptr), &o.Contract1, &o.Contract2,
                               &o.ComboCode, &o.OpenClose, &o.Side, &o.Price, &o.Amount, &o.Hedge, &o.StopPrice,
                               &o.TimeCondition, &o.ValidDate, &o.VolumeCondition, &o.WeaveType, &o.OrderKind})
    body += (f ? *f : std::string()) + '|';
  return body;
}

std::string CheckCombinePriceBody(const TROperator& op, std::string_view exchange, std::string_view code,
                                  std::string_view openClose, std::string_view side, std::string_view price,
                                  std::string_view hedge) {
  std::string body = RequestPrefix(op);
  // An empty argument still writes its bar, so the fields after it keep their positions.
  for (std::string_view f : {exchange, code, openClose, side, price, hedge}) body += std::string(f) + '|';
  return body;
}

std::string CheckCombineCodeBody(const TROperator& op, std::string_view exchange, std::string_view account,
                                 std::string_view code1, std::string_view code2, std::string_view comboCode,
                                 std::string_view openClose, std::string_view side) {
  std::string body = RequestPrefix(op);
  for (std::string_view f : {exchange, account, code1, code2, comboCode, openClose, side}) body += std::string(f) + '|';
  return body;
}

// The tests run in sequence and a later failure overwrites an earlier one: a price that is both
// above the limit and off the tick reports the tick. The tick is passed by reference because it
// may be corrected here.
PriceVerdict CheckFormPrice(std::string_view price, std::string_view limitDown, std::string_view limitUp,
                            std::string& priceTick) {
  PriceVerdict v;
  const std::string p = TrimText(price);
  const long long units = Units(p), down = Units(limitDown), up = Units(limitUp);
  // A limit below 0.0001 is no limit the back end gave.
  if (units < down && down >= 1) v = {false, "委托价:" + p + "低于跌停价:" + U(limitDown)};
  if (units > up && up >= 1) v = {false, "委托价:" + p + "高于涨停价:" + U(limitUp)};
  std::optional<long long> tick = ToPriceUnits(RemoveCommas(TrimText(priceTick)));
  // A tick of zero or less cannot be divided by. It becomes 0.01, which is 100 units, in the
  // caller's text too, so later price steps use the same value. A tick that is no number is left
  // alone, and the price then fails because whole stays false.
  if (tick && *tick <= 0) {
    priceTick = "0.01";
    tick = 100;
  }
  bool whole = false;
  // With tick "0.2" (2000 units) a price of 3500.2 gives 35002000 / 2000 = 17501 and passes, while
  // 3500.3 gives 17501.5 and fails. The %.15g format prints a whole quotient without a decimal
  // point, which is what WholeNumber looks for.
  if (tick) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(units) / static_cast<double>(*tick));
    whole = WholeNumber(buf);
  }
  if (!whole) v = {false, "价格应为最小价差:" + U(priceTick) + "的整倍数！"};
  return v;
}

// Adding in whole units keeps repeated steps from drifting: "3500" with tick "0.2" goes up to
// 35002000 units. There is no stop at zero, so a spread can be stepped below it.
std::string StepFormPrice(std::string_view price, std::string_view tick, bool up) {
  const long long step = Units(tick);
  return UnitsText(Units(price) + (up ? step : -step));
}

// No change handler runs here, so the enabled states are set by hand and must fit the first
// exchange and its first order kind. Unlike after an exchange change, a kind is already chosen.
GeneralForm::GeneralForm(AnswerContext& context, GeneralFormLists lists, int today)
    : c_(context), lists_(std::move(lists)), today_(today) {
  ComboBoxExchtype.Fill({"1 郑州", "2 大连", "3 上海", "4 中金"}, 0);
  comboxfutuentrustprop.Fill(ItemList(lists_.ZceEntrustProp), 0);
  ComboBoxNewCombineEntrustHd.Fill(kOpenClose2, 0);
  ComboBoxNewCombineEntrustBs.Fill({"1 买入", "2 卖出"}, 0);
  ComboBoxtimecondition.Fill(ItemList(lists_.ZceTimeCondition), 0);
  ValidDate = today_;
  SetStop(false, true);
  SetSecond(false);
  ComboBoxvolumecondition.Clear();
  SetVolume(false);
  edtnewCombineEntrustAmount.Text = "1";
}

// Clearing is separate from switching, because some kinds keep a stop price already typed while
// others start with an empty one.
void GeneralForm::SetStop(bool on, bool clear) {
  edtstopPrice.Enabled = lblstopprice.Enabled = on;
  if (clear) edtstopPrice.Text.clear();
}
void GeneralForm::SetSecond(bool on) {
  edtsecondcode.Enabled = lblsecondcode.Enabled = ComboBoxweavetype.Enabled = lblweavetype.Enabled = on;
  // CurrentOrder reads these fields without looking at Enabled. Switching them off must therefore
  // empty them too, or an old second code would go out with a single-contract order.
  if (!on) {
    edtsecondcode.Text.clear();
    ComboBoxweavetype.Clear();
  }
}
void GeneralForm::SetTime(bool on) {
  ComboBoxtimecondition.Enabled = lbltimecondition.Enabled = ValidDateEnabled = lblvalidetime.Enabled = on;
}
void GeneralForm::SetVolume(bool on) { ComboBoxvolumecondition.Enabled = lblvolumecondition.Enabled = on; }

// Both codes are dropped because they were checked for the previous exchange. The order kind is
// left unchosen (-1), so the click refuses until one is picked and its handler has set the fields.
// With no exchange chosen, no branch applies and the lists stay as they were, which FillFromPick
// can run into.
void GeneralForm::ComboBoxExchtypeChange() {
  edtcontractcode.Text.clear();
  edtsecondcode.Text.clear();
  ConfirmEnabled = true;
  const std::string ex = ComboBoxExchtype.Code();
  if (ex == "1") {
    ComboBoxNewCombineEntrustHd.Fill(kOpenClose2, 0);
    comboxfutuentrustprop.Fill(ItemList(lists_.ZceEntrustProp), -1);
    SetTime(true);
    ComboBoxtimecondition.Fill(ItemList(lists_.ZceTimeCondition), 0);
    ValidDate = today_;
    ComboBoxvolumecondition.Clear();
    SetVolume(false);
  } else if (ex == "2") {
    ComboBoxNewCombineEntrustHd.Fill(kOpenClose2, 0);
    comboxfutuentrustprop.Fill(ItemList(lists_.DceEntrustProp), -1);
    SetVolume(true);
    ComboBoxvolumecondition.Fill(ItemList(lists_.DceVolumeCondition), 0);
    // With no items in this list, CurrentOrder leaves the valid date empty as well.
    ComboBoxtimecondition.Clear();
    SetTime(false);
  } else if (ex == "3" || ex == "4") {
    ComboBoxweavetype.Clear();
    ComboBoxweavetype.Enabled = lblweavetype.Enabled = false;
    SetVolume(true);
    ComboBoxvolumecondition.Fill(ItemList(lists_.ShVolumeCondition), 0);
    SetTime(true);
    ComboBoxtimecondition.Fill(ItemList(lists_.ShTimeCondition), 0);
    ValidDate = today_;
    comboxfutuentrustprop.Fill(ItemList(lists_.ShEntrustProp), -1);
    // 中金 keeps whatever open/close list the previous exchange left.
    if (ex == "3") ComboBoxNewCombineEntrustHd.Fill({"1 开仓", "2 平仓", "4 平今仓"}, 0);
  }
}

// Switches the fields for the pair of exchange and order kind. A pair that matches no branch
// leaves the fields as they are; just the validity flags are reset.
void GeneralForm::comboxfutuentrustpropChange(bool byUser) {
  Code1Valid = Code2Valid = ComboCodeValid = PriceValid = true;
  const std::string ex = ComboBoxExchtype.Code(), k = comboxfutuentrustprop.Code();
  FormEdit& price = edtnewCombineEntrustPrice;
  // A kind without a price gets a fixed "0" in a disabled field. The order click tests for an
  // empty or zero price only while the field is enabled, so this "0" gets through.
  auto priceOn = [&](bool on) {
    price.Enabled = lblentrustprice.Enabled = on;
    if (!on) price.Text = "0";
  };
  bool known = true;
  if (ex == "1" && (k == "0" || k == "1" || k == "6")) {
    HedgeEnabled = true;
    priceOn(k != "1");
    SetStop(k == "6", k != "6");
    SetSecond(false);
    SetTime(true);
    ComboBoxtimecondition.SetText("1 即时全部成交");
  } else if (ex == "1" && k == "7") {
    HedgeEnabled = false;
    priceOn(true);
    SetStop(false, true);
    SetSecond(true);
    ComboBoxweavetype.Fill(ItemList(lists_.ZceWeaveType), -1);
    SetTime(false);
    // In the built-in list the second item has code 3, the same code CurrentOrder sends for any
    // order with a combination code.
    ComboBoxtimecondition.Index = ComboBoxtimecondition.Items.size() > 1 ? 1 : -1;
    SetVolume(false);
    // This exchange's volume list is emptied when it is selected, so nothing is chosen here, and
    // CurrentOrder turns that into "0".
    ComboBoxvolumecondition.SetText("0");
  } else if (ex == "2" && (k == "0" || k == "1")) {
    HedgeEnabled = true;
    priceOn(k == "0");
    SetStop(false, true);
    SetSecond(k == "0");
    if (k == "0") ComboBoxweavetype.Fill(kDceWeave, -1);
    SetVolume(true);
  } else if (ex == "2" && (k == "2" || k == "3" || k == "4" || k == "5")) {
    HedgeEnabled = true;
    priceOn(k == "4" || k == "5");
    SetStop(true, k == "4" || k == "5");
    lblstopprice.Caption = k == "2" || k == "4" ? "止损触发价格" : "止盈触发价格";
    SetSecond(false);
    SetVolume(false);
    ComboBoxvolumecondition.Index = ComboBoxvolumecondition.Items.empty() ? -1 : 0;
  } else if ((ex == "3" || ex == "4") && (k == "0" || k == "1" || k == "6")) {
    HedgeEnabled = true;
    priceOn(k != "1");
    SetStop(k == "6", k != "6");
    lblstopprice.Caption = "止损触发价格";
    SetSecond(false);
  } else {
    known = false;
  }
  if (known && !(ex == "1" && k == "6")) lblentrustprice.Caption = "委托价";
  if (byUser) ContractExit(false);
}

// Changes fields only for exchange 2 with kind 0, where the combination type decides between one
// contract and two. In every case the flags are reset and the first contract is checked again.
void GeneralForm::ComboBoxweavetypeChange() {
  Code1Valid = Code2Valid = ComboCodeValid = PriceValid = true;
  if (ComboBoxExchtype.Code() == "2" && comboxfutuentrustprop.Code() == "0") {
    const std::string w = ComboBoxweavetype.Code();
    if (w == "0") {
      HedgeEnabled = true;
      lblstopprice.Enabled = false;
      // SetSecond(false) would not do here: it also empties and disables the combination type
      // list, from which the user has just chosen.
      edtsecondcode.Enabled = lblsecondcode.Enabled = false;
      edtsecondcode.Text.clear();
      SetVolume(true);
      ComboBoxvolumecondition.Index = ComboBoxvolumecondition.Items.empty() ? -1 : 0;
    } else if (w == "1" || w == "6") {
      HedgeEnabled = false;
      lblstopprice.Enabled = false;
      edtsecondcode.Enabled = lblsecondcode.Enabled = true;
      SetTime(false);
      ComboBoxtimecondition.SetText("0");
      SetVolume(false);
      ComboBoxvolumecondition.SetText("0");
    }
  }
  ContractExit(false);
}

void GeneralForm::edtcontractcodeExit() { ContractExit(false); }
void GeneralForm::edtsecondcodeExit() { ContractExit(true); }

// The sequence number is read from the request header straight after the send, before another
// request can replace it. On failure the caller's stored number stays unchanged.
bool GeneralForm::Send(TFunctionNumber fn, std::string body, std::string& sequence) {
  if (!SendFollowUp(c_, fn, std::move(body))) return false;
  sequence = HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4);
  return true;
}

// Both contract fields share codeSeq_ and PendingCodeField. A new check replaces the pending one,
// so a late answer to the earlier check no longer matches and is not applied.
void GeneralForm::ContractExit(bool second) {
  FormEdit& edit = second ? edtsecondcode : edtcontractcode;
  if (edit.Text.empty() || !(second ? Code1Valid : Code2Valid)) return;
  const std::string ex = ComboBoxExchtype.Code();
  // Exchanges 1 and 4 use upper-case codes, the others lower-case; the text is changed in the form
  // itself, so the order carries the same spelling as the check.
  edit.Text = Cased(edit.Text, ex == "1" || ex == "4");
  if (Send(5200, CheckContractBody(c_.op, G(edit.Text)), codeSeq_)) PendingCodeField = second ? "secondecode" : "contractcode";
}

// Returns false so that callers can return it directly. An empty focus leaves the previously
// focused field in place.
bool GeneralForm::Refuse(std::string_view text, ModelField focus) {
  c_.host.CenteredMessageBox(text, BoxType::Warning, kButtonsOk);
  if (focus) Focused = focus;
  return false;
}

void GeneralForm::edtnewCombineEntrustPriceExit() {
  const std::string price = TrimText(edtnewCombineEntrustPrice.Text);
  if (price.empty()) return;
  double v = 0;
  if (!TryTypedNumber(price, v)) {
    Refuse("价格输入非法，必须是实数", edtnewCombineEntrustPrice);
    return;
  }
  StatxHint.clear();
  if (comboxfutuentrustprop.Text().empty()) {
    Refuse("请选择" + lblentrustprop.Caption, comboxfutuentrustprop);
    return;
  }
  // A failed verdict opens no message box here; its hint is kept in PriceHint, and the order click
  // shows it when it refuses.
  const PriceVerdict verdict = CheckFormPrice(price, G(LimitDown), G(LimitUp), PriceTick);
  PriceValid = verdict.Valid;
  if (!verdict.Valid) StatxHint = PriceHint = verdict.Hint;
  // The 5201 names one contract only, so it is left out when a second one is filled in. It goes
  // out whatever the local verdict was.
  if (!edtsecondcode.Enabled || edtsecondcode.Text == " ") {
    std::string ignored;
    Send(5201,
         CheckCombinePriceBody(c_.op, ComboBoxExchtype.Code(), G(edtcontractcode.Text),
                               ComboBoxNewCombineEntrustHd.Code(), ComboBoxNewCombineEntrustBs.Code(), price, HedgeFlag()),
         priceSeq_);
  }
}

// Empty is accepted on leaving the field, so the user can move on; the order click refuses it.
bool GeneralForm::edtnewCombineEntrustAmountExit() {
  const std::string amount = TrimText(edtnewCombineEntrustAmount.Text);
  if (amount.empty() || WholeNumber(amount)) return true;
  return Refuse("手数输入非法，必须是整数", edtnewCombineEntrustAmount);
}

void GeneralForm::UpDownStopLossClick(bool up) {
  if (!edtnewCombineEntrustPrice.Enabled) return;
  edtnewCombineEntrustPrice.Text = StepFormPrice(edtnewCombineEntrustPrice.Text, PriceTick, up);
  Focused = edtnewCombineEntrustPrice;
}

// The lists lose their choice but keep their items, and side and open/close are not touched. The
// next order click stops at the missing exchange.
void GeneralForm::btnNewEntrustCancelClick() {
  for (FormCombo* c : {&ComboBoxExchtype, &comboxfutuentrustprop, &ComboBoxweavetype, &ComboBoxtimecondition,
                       &ComboBoxvolumecondition})
    c->Index = -1;
  for (FormEdit* e : {&edtstopPrice, &edtcontractcode, &edtsecondcode, &edtnewCombineEntrustPrice,
                      &edtnewCombineEntrustAmount})
    e->Text.clear();
}

GeneralOrder GeneralForm::CurrentOrder() const {
  GeneralOrder o;
  o.Exchange = ComboBoxExchtype.Code();
  o.Contract1 = G(edtcontractcode.Text);
  o.Contract2 = G(edtsecondcode.Text);
  // Without a second contract, a combination code left from an earlier pair must not go out.
  o.ComboCode = o.Contract2.empty() ? std::string() : G(ComboCode);
  o.OpenClose = ComboBoxNewCombineEntrustHd.Code();
  o.Side = ComboBoxNewCombineEntrustBs.Code();
  o.Price = G(edtnewCombineEntrustPrice.Text);
  o.Amount = G(edtnewCombineEntrustAmount.Text);
  o.Hedge = HedgeFlag();
  o.StopPrice = G(edtstopPrice.Text);
  // A combination has the fixed time condition "3" and no date. For a single contract the date
  // goes along whenever the exchange offers time conditions, in eight digits.
  o.TimeCondition = !o.ComboCode.empty() ? "3" : ComboBoxtimecondition.Code();
  if (o.ComboCode.empty() && !ComboBoxtimecondition.Items.empty()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08d", ValidDate);
    o.ValidDate = buf;
  }
  o.VolumeCondition = ComboBoxvolumecondition.Index < 0 ? "0" : ComboBoxvolumecondition.Code();
  o.WeaveType = ComboBoxweavetype.Code();
  o.OrderKind = comboxfutuentrustprop.Code();
  return o;
}

// Tests run from the choices to the texts, then the stored check results, then price against stop;
// the first failure ends the click with one message. Nothing is sent until all have passed.
bool GeneralForm::btnNewCombineEntrustClick() {
  const FormEdit &stop = edtstopPrice, &price = edtnewCombineEntrustPrice, &amount = edtnewCombineEntrustAmount;
  if (ComboBoxExchtype.Text().empty()) return Refuse("交易市场不能为空", ComboBoxExchtype);
  if (comboxfutuentrustprop.Text().empty()) return Refuse(lblentrustprop.Caption + "不能为空", comboxfutuentrustprop);
  if ((stop.Enabled && stop.Text.empty()) || stop.Text == "0")
    return Refuse(lblstopprice.Caption + "不能为空并且大于0", edtstopPrice);
  if (ComboBoxweavetype.Enabled && ComboBoxweavetype.Text().empty())
    return Refuse(lblweavetype.Caption + "不能为空", ComboBoxweavetype);
  if (ComboBoxNewCombineEntrustBs.Text().empty()) return Refuse("买卖不能为空", ComboBoxNewCombineEntrustBs);
  if (ComboBoxNewCombineEntrustHd.Text().empty()) return Refuse("开平不能为空", ComboBoxNewCombineEntrustHd);
  if (TrimText(edtcontractcode.Text).empty()) return Refuse("合约1不能为空", edtcontractcode);
  if (edtsecondcode.Enabled && TrimText(edtsecondcode.Text).empty())
    return Refuse(lblsecondcode.Caption + "不能为空", edtsecondcode);
  if (price.Enabled && TrimText(price.Text).empty()) return Refuse("委托价格不能为空", edtnewCombineEntrustPrice);
  if (TrimText(amount.Text).empty() || TrimText(amount.Text) == "0")
    return Refuse("委托数量不能为空或者0", edtnewCombineEntrustAmount);
  // When the field is disabled an empty ModelField is passed, so the focus does not move to a box
  // the user cannot edit.
  if (!Code1Valid) return Refuse("合约代码1不存在！", edtcontractcode.Enabled ? ModelField(edtcontractcode) : ModelField());
  if (!Code2Valid) return Refuse("合约代码2不存在！", edtsecondcode.Enabled ? ModelField(edtsecondcode) : ModelField());
  if (!ComboCodeValid) return Refuse(ComboCodeHint, {});
  if (!PriceValid) return Refuse(PriceHint, {});
  const long long p = Units(price.Text), s = Units(stop.Text);
  if (TrimText(edtsecondcode.Text).empty()) {
    // A single contract: no combination code goes with it, and spreads alone may be negative.
    ComboCode.clear();
    if (p < 0) return Refuse("委托价格不能小于0", edtnewCombineEntrustPrice);
  }
  if (price.Enabled && price.Text == "0" && ComboCode.empty()) return Refuse("委托价格不能为0", edtnewCombineEntrustPrice);
  // A buy needs a price at or above the stop price, a sell one at or below it. Buying at 3500 with
  // a stop of 3510 compares 35000000 < 35100000 and is refused. Kinds without a price of their own
  // skip this.
  if (stop.Enabled && stop.Text != "0" && price.Enabled && price.Text != "0") {
    const std::string side = ComboBoxNewCombineEntrustBs.Code();
    if (side == "1" && p < s)
      return Refuse(lblentrustprice.Caption + "必须要大于等于" + lblstopprice.Caption, edtnewCombineEntrustPrice);
    if (side == "2" && p > s)
      return Refuse(lblentrustprice.Caption + "必须要小于等于" + lblstopprice.Caption, edtnewCombineEntrustPrice);
  }

  // The order is copied before any field is cleared, so the request and the log record hold the
  // same values.
  const GeneralOrder o = CurrentOrder();
  std::string sequence;
  ConfirmEnabled = false;   // the 5509 answer or an exchange change enables it again
  if (!Send(5509, CombineEntrustBody(c_.op, o), sequence)) return false;
  LogOrder(o);
  if (ClearAfterOrder) {
    // A market kind keeps its price text, because the "0" there was set by the kind handler, which
    // does not run again for the next order.
    if (comboxfutuentrustprop.Text().find("市价") == std::string::npos) edtnewCombineEntrustPrice.Text.clear();
    edtnewCombineEntrustAmount.Text.clear();
  }
  if (OnOrderSent) OnOrderSent();
  return true;
}

// Runs after the order has been sent. A failure to write the record is only reported to the host's
// log and does not change the result of the click.
void GeneralForm::LogOrder(const GeneralOrder& o) {
  std::string record = OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|' + G("通用委托下单") + '|';
  for (const std::string& f :
       {std::to_string(c_.op.ClientNo), ExchangeName(o.Exchange), c_.model.agent.orderPageAccount.Text, o.Contract1,
        o.Contract2, o.ComboCode, OpenCloseText(o.OpenClose), BuySellText(o.Side), o.Price, o.Amount,
        HedgeText(o.Hedge), o.StopPrice, TimeConditionText(FirstChar(o.TimeCondition)), o.ValidDate,
        VolumeConditionText(FirstChar(o.VolumeCondition)), OrderKindText(o.WeaveType), PriceTypeText(o.OrderKind)})
    record += f + '|';
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), record,
                [this](const std::string& why) { c_.host.Log(why); });
}

// The answer comes back through TakeComboAnswer, which knows it by comboSeq_.
void GeneralForm::ValidArbicodeId(std::string_view exchange, std::string_view code1, std::string_view code2,
                                  std::string_view comboCode, std::string_view openClose, std::string_view side) {
  Send(5508,
       CheckCombineCodeBody(c_.op, exchange, c_.model.agent.orderPageAccount.Text, G(code1), G(code2), G(comboCode),
                            openClose, side),
       comboSeq_);
}

// The order of steps matters: the exchange handler clears the contract, so the code is filled in
// after it, and the contract check needs the exchange already set to choose the letter case.
void GeneralForm::FillFromPick(int exchangeIndex, int listExchangeIndex, std::string_view code, int sideIndex,
                               const std::optional<std::string>& price, const std::optional<std::string>& amount) {
  const int exchanges = static_cast<int>(ComboBoxExchtype.Items.size());
  ComboBoxExchtype.Index = exchangeIndex >= 0 && exchangeIndex < exchanges ? exchangeIndex : -1;
  ComboBoxExchtypeChange();
  // Reached when the row names no usable exchange. The index is set without running the handler
  // again, so the lists stay those of the exchange shown before.
  if (ComboBoxExchtype.Index < 0)
    ComboBoxExchtype.Index = listExchangeIndex >= 0 && listExchangeIndex < exchanges ? listExchangeIndex : 0;
  edtcontractcode.Text = U(code);
  Code1Valid = true;
  edtcontractcodeExit();
  comboxfutuentrustprop.Index = comboxfutuentrustprop.Items.empty() ? -1 : 0;
  comboxfutuentrustpropChange(false);
  ComboBoxNewCombineEntrustHd.Index = ComboBoxNewCombineEntrustHd.Items.empty() ? -1 : 0;
  ComboBoxNewCombineEntrustBs.Index = sideIndex;
  // Price and amount come after the kind handler, which may have put "0" into the price.
  if (price) edtnewCombineEntrustPrice.Text = U(*price);
  if (amount) edtnewCombineEntrustAmount.Text = U(*amount);
}

// An empty stored number means that no such request has gone out yet, so no answer can belong to
// the form.
bool GeneralForm::OwnAnswer(const std::string& sequence) const {
  return !sequence.empty() && HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4) == sequence;
}

bool GeneralForm::TakeCodeAnswer(TFunctionNumber fn) {
  if (fn == 5201) return OwnAnswer(priceSeq_);   // the form's price check has no answer to apply
  if (fn != 5200 || PendingCodeField.empty() || !OwnAnswer(codeSeq_)) return false;
  ContractChecked(AnswerOk(c_.op), FirstAnswerRow(c_.op.AnswerBody));
  return true;
}

// Applies a 5200 answer to the field named by PendingCodeField. On failure just the flag and hint
// change; limits, tick and exchange keep their earlier values.
void GeneralForm::ContractChecked(bool ok, const std::string& row) {
  const bool first = PendingCodeField == "contractcode";
  StatxHint.clear();
  if (!ok) {
    (first ? Code1Valid : Code2Valid) = false;
    StatxHint = first ? "合约代码1不存在！" : "合约代码2不存在！";
    return;
  }
  const std::string exch = TrimText(GetField(row, 26));
  c_.op.CurrentExchType = exch;
  const bool known = exch.size() == 1 && exch[0] >= '1' && exch[0] <= '4';
  // The answer's exchange wins over the chosen one: "3" gives index 2, and the account is taken
  // from the same position. The exchange handler must not run here, since it would clear the code
  // just checked.
  ComboBoxExchtype.Index = known ? exch[0] - '1' : -1;
  HedgeEnabled = exch != "4";
  if (!HedgeEnabled) HedgeChecked = false;
  if (known) c_.model.agent.orderPageAccount.Text = c_.op.ExchangeAccount[static_cast<std::size_t>(exch[0] - '1')];
  c_.model.agent.orderPageAvailable.Text = FormatMoney(TextToFloat(GetField(row, 0), 0), false);
  c_.model.ticket.normal.downLimit.Text = GetField(row, 25);
  c_.model.ticket.normal.upLimit.Text = GetField(row, 24);
  LimitUp = U(TrimText(GetField(row, 24)));
  LimitDown = U(TrimText(GetField(row, 25)));
  PriceTick = FormatMoney(TextToFloat(GetField(row, 5), 0), false);
  (first ? Code1Valid : Code2Valid) = true;
  FormEdit& edit = first ? edtcontractcode : edtsecondcode;
  edit.Text = Cased(edit.Text, exch == "1" || exch == "4");
  // A single contract is finished here. With a second code present the pair has to be checked as
  // well, and the old combination code is dropped until that answer brings the new one.
  if (edtsecondcode.Text.empty() || !edtsecondcode.Enabled) return;
  ComboCode.clear();
  ValidArbicodeId(ComboBoxExchtype.Code(), edtcontractcode.Text, edtsecondcode.Text, "",
                  ComboBoxNewCombineEntrustHd.Code(), ComboBoxNewCombineEntrustBs.Code());
}

bool GeneralForm::TakeComboAnswer() {
  if (!OwnAnswer(comboSeq_)) return false;
  if (AnswerOk(c_.op)) {
    const std::string row = FirstAnswerRow(c_.op.AnswerBody);
    ComboCodeValid = true;
    ComboCode = U(TrimText(GetField(row, 0)));
    // Tick and limits now describe the combination instead of the contract checked last, so later
    // price checks and steps use them.
    PriceTick = U(TrimText(GetField(row, 5)));
    LimitUp = U(TrimText(GetField(row, 10)));
    LimitDown = U(TrimText(GetField(row, 11)));
  } else {
    StatxHint = ComboCodeHint = "检查组合合约代码:" + ComboCode + "失败！";
    ComboCodeValid = false;
  }
  // The price check has to wait until this point because it reads the limits and tick set above.
  if (PickCheckPending) {
    edtnewCombineEntrustPriceExit();
    PickCheckPending = false;
  }
  return true;
}

void RegisterGeneralFormAnswers(AnswerReception& reception, std::function<GeneralForm*()> openForm,
                                std::function<void()> taken) {
  // The callback may be empty by default, and calling an empty std::function throws.
  auto done = [taken] {
    if (taken) taken();
  };
  // The earlier handler is fetched before SetHandler replaces it, so answers that are not the
  // form's can still be passed on. The form is looked up for each answer, which lets it be opened
  // and closed after registration.
  AnswerReception::Handler codes = reception.HandlerOf(AnswerFamily::CodeCheck);
  reception.SetHandler(AnswerFamily::CodeCheck, [codes, openForm, done](TFunctionNumber fn) {
    GeneralForm* form = openForm();
    if (form && form->TakeCodeAnswer(fn)) return done();
    if (codes) codes(fn);
  });
  AnswerReception::Handler system = reception.HandlerOf(AnswerFamily::System);
  reception.SetHandler(AnswerFamily::System, [openForm, system, done](TFunctionNumber fn) {
    GeneralForm* form = openForm();
    if (form && fn == 5508 && form->TakeComboAnswer()) return done();
    // The 5509 answer is not consumed: the form just enables its confirm button, the earlier
    // handler still runs, and the callback follows last.
    if (form && fn == 5509) form->OrderAnswered();
    if (system) system(fn);
    if (form && fn == 5509) done();
  });
}

// For a control 80 wide with items of 60 and 90 and room for 8 rows, 60 fits into 75 and 90 does
// not, so the width becomes 98. When a scroll bar is needed, the same items give 85 and then 115.
// The width never falls below the control's.
int DropDownWidth(int controlWidth, const std::vector<int>& itemWidths, int dropDownCount) {
  int w = controlWidth;
  const bool allShown = dropDownCount >= static_cast<int>(itemWidths.size()) - 1;
  for (int t : itemWidths) {
    if (allShown && w - 5 < t) w = t + 8;
    if (!allShown && w - 25 < t) w = t + 25;
  }
  return w;
}

}  // namespace deltrex
