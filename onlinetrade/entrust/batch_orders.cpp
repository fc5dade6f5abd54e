#include "onlinetrade/entrust/batch_orders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

constexpr const char* kFields[] = {"EdtBatchEntrustCode",  "ComboBoxBatchEntrustBs", "ComboBoxBatchEntrustHd",
                                   "EdtBatchEntrustAmount", "EdtBatchEntrustPrice",  "SpinEdtBatchCount",
                                   "SpinEdtBatchPriceStep", "SpinEdtBatchInternal"};

// Four-decimal fixed point, as prices and limits are compared.
long long Fixed4(double x) { return std::llround(x * 10000); }

}  // namespace

std::string BatchSplitComplaint(long long hands, int count, int minimum) {
  std::string m = std::to_string(minimum);
  if (hands < static_cast<long long>(minimum) * count) return "委托手数不够分配,最小下单手数『" + m + "』！";
  if (minimum > 0 && hands % minimum != 0) return "委托手数分配后不符合最小下单手数『" + m + "』要求！";
  return {};
}

std::vector<long long> SplitBatchHands(long long hands, int count, int minimum) {
  std::vector<long long> out;
  if (count <= 0) return out;
  long long m = minimum > 0 ? minimum : 1;
  long long each = m * (hands / (m * count));
  for (int i = 0; i + 1 < count; ++i) out.push_back(each);
  out.push_back(hands - each * (count - 1));
  return out;
}

bool StepFitsTick(std::string_view step, double tick) {
  double s = 0;
  if (!TryTextToFloat(step, s) || !std::isfinite(s) || !std::isfinite(tick) || std::fabs(s) > 1e9) return false;
  long long t = std::llround(tick * 1e6);
  if (t <= 0) return false;
  return std::llround(s * 1e6) % t == 0;
}

std::string SteppedPrice(double price, double step, int i) { return ShortFloatText(price + step * i); }

BatchPlan PlanBatch(double price, double step, long long hands, int count, int minimum) {
  BatchPlan plan;
  std::vector<long long> split = SplitBatchHands(hands, count, minimum);
  for (int i = 0; i < static_cast<int>(split.size()); ++i) {
    std::string p = SteppedPrice(price, step, i);
    std::string h = std::to_string(split[i]);
    plan.Orders.push_back(h + '|' + p);
    char no[16];
    std::snprintf(no, sizeof no, "%2d", i + 1);
    if (i > 0) plan.Confirmation += "\r\n";
    plan.Confirmation += std::string("第『") + no + "』笔委托手数：" + h + "，委托价格：" + p;
    plan.LastPrice = p;
  }
  return plan;
}

std::string BatchOrderBody(const TROperator& op, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price, std::string_view hands, int batchNo) {
  std::string no = std::to_string(batchNo);
  return RequestPrefix(op) +
         FieldsRow({op.CurrentExchType, "", code, openClose, side, price, hands, "0", "1", "2", no});
}

// --- the ticket ----------------------------------------------------------------------------

BatchTicket::BatchTicket(AnswerContext& context) : c_(context) {
  SessionModel::Control& bs = Ctl("ComboBoxBatchEntrustBs");
  if (bs.Items.empty()) bs.Items = {G("1 买入"), G("2 卖出")}, bs.ItemIndex = 0;
  SessionModel::Control& hd = Ctl("ComboBoxBatchEntrustHd");
  if (hd.Items.empty()) hd.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")}, hd.ItemIndex = 0;
  if (Text("SpinEdtBatchCount").empty()) Text("SpinEdtBatchCount") = "1";
  if (Text("SpinEdtBatchInternal").empty()) Text("SpinEdtBatchInternal") = "0";
  if (Text("SpinEdtBatchPriceStep").empty()) Text("SpinEdtBatchPriceStep") = "0";
  Ctl("TmrBatch").Enabled = false;
  Text("BtnBatchOk") = G("确认");
  Text("BtnBatchCancel") = G("取消");
}

bool BatchTicket::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void BatchTicket::Warn(std::string_view utf8, bool sound) {
  if (sound) c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(utf8, BoxType::Warning, kButtonsOk);
}

void BatchTicket::Refuse(std::string_view control) {
  c_.model.MarkChanged(kBatchTicketKey, control);
  c_.model.FocusIfEnabled(control);
}

void BatchTicket::AskFromTicket() {
  c_.model.RequestPage = "TabsEntrust";
  c_.model.RequestSubPage = "TabsBatchEntrust";
}

std::string BatchTicket::Word(std::string_view combo, int word) {
  const SessionModel::Control& c = Ctl(combo);
  if (c.ItemIndex < 0 || c.ItemIndex >= static_cast<int>(c.Items.size())) return {};
  return TrimText(GetField(TrimText(c.Items[c.ItemIndex]), word, ' '));
}

// The minimum hands of an order. The contract check gives the opening minimum; its next field
// is the largest opening order, so closing orders need one hand at least.
int BatchTicket::Minimum() {
  if (Word("ComboBoxBatchEntrustHd", 0) != "1") return 1;
  return static_cast<int>(IntOr(Text("frmMain.BatchMinAmount"), 0));
}

double BatchTicket::Tick() { return TextToFloat(Text("frmMain.BatchPriceStep"), 0); }

bool BatchTicket::PriceWithinLimits(double price, std::string_view control, std::string_view prefixDown,
                                    std::string_view prefixUp) {
  const std::string& down = Text("lblDownLimitedBatch");
  const std::string& up = Text("lblUpLimitedBatch");
  if (down.empty()) return true;
  std::string complaint;
  if (Fixed4(price) < Fixed4(TextToFloat(down, 0))) complaint = std::string(prefixDown) + U(down);
  else if (Fixed4(price) > Fixed4(TextToFloat(up, 0))) complaint = std::string(prefixUp) + U(up);
  if (complaint.empty()) return true;
  Warn(complaint, true);
  Refuse(control);
  return false;
}

// --- field checks --------------------------------------------------------------------------

bool BatchTicket::CheckBatchContract() {
  const std::string code = TrimText(Text("EdtBatchEntrustCode"));
  if (code.empty()) {
    Warn("输入非法不能为空！", true);
    Refuse("EdtBatchEntrustCode");
    return false;
  }
  c_.model.CheckedCode = code;
  AskFromTicket();
  if (!Send(5200, RequestPrefix(c_.op) + Text("EdtBatchEntrustCode") + '|')) {
    c_.host.PlaySoundEvent(6);
    Refuse("EdtBatchEntrustCode");
    return false;
  }
  return true;
}

bool BatchTicket::CheckBatchPrice() {
  const std::string text = TrimText(Text("EdtBatchEntrustPrice"));
  double price = TextToFloat(text, 0);
  if (price < 0) {
    Warn("委托价不能小于0！", true);
    Refuse("EdtBatchEntrustPrice");
    return false;
  }
  if (price != 0 && !PriceWithinLimits(price, "EdtBatchEntrustPrice", "委托价小于跌停价:", "委托价高于涨停价:"))
    return false;
  AskFromTicket();
  std::string body = RequestPrefix(c_.op) + FieldsRow({c_.op.CurrentExchType, TrimText(Text("EdtBatchEntrustCode")),
                                                       Word("ComboBoxBatchEntrustHd", 0),
                                                       Word("ComboBoxBatchEntrustBs", 0), text, "1"});
  if (!Send(5201, std::move(body))) {
    c_.host.PlaySoundEvent(6);
    Refuse("EdtBatchEntrustPrice");
    return false;
  }
  return true;
}

bool BatchTicket::CheckBatchAmount() {
  long long hands = static_cast<long long>(TextToFloat(Text("EdtBatchEntrustAmount"), 0));
  int minimum = Minimum();
  std::string complaint;
  if (hands < minimum) {
    complaint = "委托手数小于最小开仓量[" + std::to_string(minimum) + "]！";
  } else {
    const std::string max = TrimText(Text("lblBatchMaxAmount"));
    if (!max.empty() && hands > TextToFloat(max, 0)) complaint = "委托手数大于最大开仓量[" + U(max) + "]！";
  }
  if (complaint.empty()) return true;
  Warn(complaint, true);
  Refuse("EdtBatchEntrustAmount");
  return false;
}

bool BatchTicket::CheckBatchSplit() {
  long long hands = static_cast<long long>(TextToFloat(Text("EdtBatchEntrustAmount"), 0));
  int count = static_cast<int>(IntOr(Text("SpinEdtBatchCount"), 1));
  std::string complaint = BatchSplitComplaint(hands, count, Minimum());
  if (complaint.empty()) return true;
  Warn(complaint, true);
  Refuse("SpinEdtBatchCount");
  return false;
}

bool BatchTicket::CheckBatchStepPrice() {
  double price = TextToFloat(Text("EdtBatchEntrustPrice"), 0);
  if (price == 0) return true;
  return PriceWithinLimits(price, "EdtBatchEntrustPrice", "委托价小于跌停价:", "委托价高于涨停价:");
}

void BatchTicket::UpDownStopLossClick(bool up) {
  double step = 0;
  if (!TryTextToFloat(Text("SpinEdtBatchPriceStep"), step)) {
    Warn("每笔价差输入不合法！", true);
    c_.model.FocusIfEnabled("SpinEdtBatchPriceStep");
    return;
  }
  step += up ? Tick() : -Tick();
  if (step != 0 && std::fabs(step) < 0.0001) step = 0;
  Text("SpinEdtBatchPriceStep") = ShortFloatText(step);
  c_.model.FocusIfEnabled("SpinEdtBatchPriceStep");
}

// --- sending -------------------------------------------------------------------------------

void BatchTicket::Lock(bool sending) {
  for (const char* f : kFields) Ctl(f).Enabled = !sending;
  Ctl("BtnBatchOk").Enabled = !sending;
  Text("BtnBatchOk") = G(sending ? "委托中..." : "确认");
  Text("BtnBatchCancel") = G(sending ? "停止" : "取消");
  Ctl("TmrBatch").Enabled = sending;
}

void BatchTicket::ClearTicket() {
  for (const char* f : {"EdtBatchEntrustCode", "EdtBatchEntrustAmount", "EdtBatchEntrustPrice"}) Text(f).clear();
  Text("SpinEdtBatchCount") = "1";
  Text("SpinEdtBatchPriceStep") = "0";
  Text("SpinEdtBatchInternal") = "0";
}

void BatchTicket::Stop(bool keepOption) {
  Lock(false);
  awaiting_ = false;
  if (!(keepOption && KeepLastOrder)) ClearTicket();
  if (c_.model.ActivePage == "TabsEntrust" && c_.model.ActiveEntrustPage == "TabsBatchEntrust")
    c_.model.FocusIfEnabled("EdtBatchEntrustCode");
}

bool BatchTicket::Sending() const {
  auto it = c_.model.Controls.find("TmrBatch");
  return it != c_.model.Controls.end() && it->second.Enabled;
}

void BatchTicket::WriteLog(const std::string& record) {
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, c_.host.Today(), record,
                [this](const std::string& why) { c_.host.Log("order log: " + why); });
}

void BatchTicket::BtnBatchOkClick() {
  if (Sending()) return;
  const std::string stepText = TrimText(Text("SpinEdtBatchPriceStep"));
  double step = 0;
  if (!TryTextToFloat(stepText, step)) {
    Warn("每笔价差输入不合法！", true);
    Refuse("SpinEdtBatchPriceStep");
    return;
  }
  if (!StepFitsTick(stepText, Tick())) {
    Warn("每笔价差输入不合法！", false);
    return;
  }
  long long hands = static_cast<long long>(TextToFloat(Text("EdtBatchEntrustAmount"), 0));
  int count = static_cast<int>(IntOr(Text("SpinEdtBatchCount"), 1));
  count = std::clamp(count, 1, kMaxBatchCount);   // the spin edit's range
  if (std::string why = BatchSplitComplaint(hands, count, Minimum()); !why.empty()) {
    Warn(why, true);
    Refuse("SpinEdtBatchCount");
    return;
  }
  double price = TextToFloat(Text("EdtBatchEntrustPrice"), 0);
  BatchPlan plan = PlanBatch(price, step, hands, count, Minimum());
  orders_ = plan.Orders;
  count_ = count;
  c_.model.BatchNo = 0;
  awaiting_ = false;
  if (Text("lblDownLimitedBatch").empty()) return;
  const std::string last = "最后一笔委托价『" + plan.LastPrice + "』";
  if (!PriceWithinLimits(TextToFloat(plan.LastPrice, 0), "SpinEdtBatchPriceStep", last + "小于跌停价:",
                         last + "高于涨停价:"))
    return;
  if (c_.host.CenteredMessageBox(plan.Confirmation + "\r\n是否确认此批量委托？", BoxType::Information,
                                 kButtonsYesNo) != kAnswerYes)
    return;

  std::vector<std::string> f = {OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()),
                                std::to_string(c_.op.ClientNo),
                                G("批量委托"),
                                QuoteExchangeName(c_.op.CurrentExchType),
                                TrimText(Text("EdtBatchEntrustCode")),
                                Word("ComboBoxBatchEntrustHd", 1),
                                Word("ComboBoxBatchEntrustBs", 1),
                                G("投机"),
                                TrimText(Text("EdtBatchEntrustPrice")),
                                std::to_string(hands),
                                G("拆分笔数：") + std::to_string(count),
                                G("每笔价差：") + stepText};
  std::string record;
  for (std::size_t i = 0; i < f.size(); ++i) record += (i ? "|" : "") + f[i];
  WriteLog(record);

  Lock(true);
  int seconds = static_cast<int>(IntOr(Text("SpinEdtBatchInternal"), 0));
  Ctl("TmrBatch").Tag = seconds < 1 ? 100 : seconds * 1000;
  TmrBatchTimer();
}

void BatchTicket::TmrBatchTimer() {
  if (!Sending()) return;
  // Each order waits for the answer to the one before: the first brings the batch number, and a
  // refused order must stop the batch before the next goes out.
  if (c_.model.BatchNo < 0 || awaiting_) return;
  if (!orders_.empty()) {
    const std::string& line = orders_.front();
    std::string body = BatchOrderBody(c_.op, TrimText(Text("EdtBatchEntrustCode")), Word("ComboBoxBatchEntrustHd", 0),
                                      Word("ComboBoxBatchEntrustBs", 0), GetField(line, 1), GetField(line, 0),
                                      c_.model.BatchNo);
    AskFromTicket();
    // A refused send keeps its order for the next tick: no order of the batch is lost.
    if (Send(5457, std::move(body))) {
      if (c_.model.BatchNo == 0) c_.model.BatchNo = -1;
      awaiting_ = true;
      orders_.erase(orders_.begin());
    }
  }
  if (!orders_.empty()) {
    Text("lblBatchStatus") =
        G("发送状态：已经发送") + std::to_string(count_ - static_cast<int>(orders_.size()));
    return;
  }
  Stop(true);
  Text("lblBatchStatus") = G("发送状态：发送完成");
}

void BatchTicket::OrderAnswered(TFunctionNumber fn) {
  if (fn != 5457) return;
  awaiting_ = false;
  if (AnswerOk(c_.op)) {
    // The list answer that follows shows the batch's result.
    if (Ctl("BtnBatchOk").Tag == 1) {
      c_.model.BtnBatchOkTag = 1;
      c_.model.SecondStatus = c_.model.BatchStatus;
    }
  } else if (c_.model.BatchNo < 0) {
    c_.model.BatchNo = 0;
  }
}

void BatchTicket::BtnBatchCancelClick() {
  if (Text("BtnBatchCancel") == G("停止")) {
    orders_.clear();
    c_.model.BatchNo = 0;
    Stop(true);
    return;
  }
  ClearTicket();
  if (c_.model.ActivePage == "TabsEntrust" && c_.model.ActiveEntrustPage == "TabsBatchEntrust")
    c_.model.FocusIfEnabled("EdtBatchEntrustCode");
}

bool BatchTicket::MayLeave(bool entrustPages) {
  if (!Sending()) return true;
  if (!(entrustPages && AllowPageChange) &&
      c_.host.CenteredMessageBox("正在进行批量委托，是否要停止？", BoxType::Information, kButtonsYesNo) != kAnswerYes)
    return false;
  orders_.clear();
  c_.model.BatchNo = 0;
  Stop(false);
  return true;
}

// --- the batch list ------------------------------------------------------------------------

void BatchTicket::QueryBatchEntrust() {
  c_.model.dxTreeListBatchEntrusts.Tag = 0;
  c_.model.CheckBoxBathHideWithdrw = Ctl("CheckBoxBathHideWithdrw").Checked;
  AskFromTicket();
  Send(5458, RequestPrefix(c_.op) + "0|");
}

void BatchTicket::btnBatchEntrustWitdrwClick() {
  const ListRows& list = c_.model.dxTreeListBatchEntrusts;
  if (list.Lines.empty()) {
    Warn("没有委托记录！", false);
    return;
  }
  if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())) {
    Warn("没有选择记录！", false);
    return;
  }
  if (c_.host.CenteredMessageBox("是否真的要撤消该委托？", BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  const std::string row = list.Lines[list.ItemIndex];
  AskFromTicket();
  if (!Send(5427, RequestPrefix(c_.op) + FieldsRow({TrimText(GetField(row, 0)), "6"}))) return;
  std::string side;
  for (char ch : GetField(row, 2))
    if (ch != ' ') side += ch;
  std::vector<std::string> f = {OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()),
                                std::to_string(c_.op.ClientNo),
                                G("批量委托"),
                                QuoteExchangeName(c_.op.CurrentExchType),
                                GetField(row, 1),
                                G("撤单(") + GetField(row, 3) + ")",
                                side,
                                GetField(row, 6),
                                GetField(row, 4),
                                GetField(row, 5)};
  std::string record;
  for (const std::string& x : f) record += x + '|';
  WriteLog(record);
}

}  // namespace deltrex
