#include "onlinetrade/protocol/answers_code.h"

#include <cctype>
#include <cmath>

#include "onlinetrade/protocol/packet_header.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr std::string_view kMainKey = "frmMain";

std::string Key(std::string_view suffix) { return std::string(kMainKey) + std::string(suffix); }
std::string In(std::string_view dialog, std::string_view name) { return std::string(dialog) + '.' + std::string(name); }

std::string Cased(std::string_view text, bool upper) {
  std::string s(text);
  for (char& ch : s) {
    auto u = static_cast<unsigned char>(ch);
    if (u < 0x80) ch = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
  }
  return s;
}

// An integer as the tickets read one; `ok` false when the text is no number.
long long AsInt(std::string_view text, bool* ok = nullptr) {
  double v = 0;
  bool good = TryTextToFloat(TrimText(text), v) && std::isfinite(v) && std::fabs(v) < 9e18;
  if (ok) *ok = good;
  return good ? static_cast<long long>(std::trunc(v)) : 0;
}

struct ContractRow {
  std::string funds, step, minLots, maxLots, last, bid, bidVol, ask, askVol, up, down, exch;
  explicit ContractRow(std::string_view row)
      : funds(GetField(row, 0)), step(GetField(row, 5)), minLots(GetField(row, 6)), maxLots(GetField(row, 7)),
        last(GetField(row, 8)), bid(GetField(row, 9)), bidVol(GetField(row, 10)), ask(GetField(row, 12)),
        askVol(GetField(row, 13)), up(GetField(row, 24)), down(GetField(row, 25)), exch(TrimText(GetField(row, 26))) {}
  std::string Funds() const { return FormatMoney(TextToFloat(funds, 0), false); }
  bool UpperCase() const { return exch == "1" || exch == "4"; }
};

class CodeAnswers {
 public:
  CodeAnswers(AnswerContext& c) : c_(c), m_(c.model) {}

  void Handle(TFunctionNumber fn) {
    if (fn == 5200) ContractChecked();
    else if (fn == 5201) PriceChecked();
    else if (fn == 5455) ComparePriceChecked();
  }

 private:
  bool Open(std::string_view dialog) const { return m_.IsDialogOpen(dialog); }
  // --- normal ticket: answers matched by sequence number ---
  // An answer to the ticket's own check goes to the ticket alone; once the ticket has sent, an
  // answer to the ticket page without its sequence number is a stale one and fills nothing.
  bool TicketsAnswer() const {
    return !m_.NormalTicketSequence.empty() &&
           HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4) == m_.NormalTicketSequence;
  }
  bool NormalAsked() const {
    bool page = AskedFrom(m_, "TabsEntrust", "TabsNormalEntrust") || m_.ActivePage == "TabsQueryEntrust";
    if (m_.NormalTicketSequence.empty()) return page;
    return page && TicketsAnswer();
  }
  // Another page's handling never takes the ticket's answer.
  bool OtherPageMayTake() const { return !TicketsAnswer(); }
  bool NormalActive() const { return m_.ActivePage == "TabsEntrust" && m_.ActiveEntrustPage == "TabsNormalEntrust"; }
  bool DialogAsked(std::string_view sub, std::string_view dialog) const {
    return AskedFrom(m_, "TabsEntrust", sub) && Open(dialog);
  }
  bool PreAsked() const { return m_.RequestPage == "TabsPreEntrust" && m_.ActivePage == "TabsPreEntrust"; }
  bool DefaultLotsAsked() const {
    // The dialog's own check only: another page's 5200 must not set its tick.
    return m_.ActivePage == "TabSConfig" && m_.ActiveConfigPage == "TabsEntrustOrder" && Open("frmDefaultAmount") &&
           (m_.DefaultAmountSequence.empty() ||
            HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4) == m_.DefaultAmountSequence);
  }

  void MarkAndFocus(std::string_view key, std::string_view name) {
    m_.MarkChanged(key, name);
    m_.FocusIfEnabled(name);
  }
  void MarkAndFocus(std::string_view key, const ControlState& control, std::string_view name) {
    m_.MarkChanged(key, name);
    m_.FocusIfEnabled(control, name);
  }
  std::string& Text(std::string_view name) { return m_.Ctl(name).Text; }

  // The exchange's account, letter case and hedge box.
  void ExchangeAccount(const ContractRow& r, ControlState& label) {
    if (r.exch.size() == 1 && r.exch[0] >= '1' && r.exch[0] <= '4') label.Text = c_.op.ExchangeAccount[r.exch[0] - '1'];
  }
  void ExchangeAccount(const ContractRow& r, std::string_view label) { ExchangeAccount(r, m_.Ctl(label)); }
  void CodeCase(const ContractRow& r, ControlState& edit) { edit.Text = Cased(edit.Text, r.UpperCase()); }
  void CodeCase(const ContractRow& r, std::string_view edit) { CodeCase(r, m_.Ctl(edit)); }
  void Hedge(const ContractRow& r, std::string_view box) { Hedge(r, m_.Ctl(box)); }
  void Hedge(const ContractRow& r, ControlState& h) {
    if (r.exch == "4") {
      h.Checked = false;
      h.Enabled = false;
    } else {
      h.Enabled = true;
    }
  }
  // Leg marker in the Tag of a dialog's first edit: read and reset.
  bool SecondLeg(std::string_view dialog, std::string_view edit) {
    int& tag = m_.Ctl(In(dialog, edit)).Tag;
    bool second = tag != 0;
    tag = 0;
    // Second legs matched by sequence number.
    // The dialogs remember their second leg's checks by sequence number ("s1|s2|"), so that a
    // first leg's answer arriving after the second check went out still finds the first leg.
    std::string& pending = Text(In(dialog, "SecondLegSequences"));
    const std::string seq = TrimText(HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4));
    if (!seq.empty()) {
      StringList left;
      bool found = false;
      for (std::size_t at = 0, bar; (bar = pending.find('|', at)) != std::string::npos; at = bar + 1) {
        std::string s = pending.substr(at, bar - at);
        if (!found && s == seq) found = true;
        else left.push_back(std::move(s));
      }
      pending.clear();
      for (const std::string& s : left) pending += s + '|';
      second = second || found;
    }
    return second;
  }

  void ContractChecked() {
    bool ok = AnswerOk(c_.op);
    ContractRow r(FirstAnswerRow(c_.op.AnswerBody));
    if (Open("frmnewCombineEntrust") && !m_.agent.frmnewCombineEntrust.CheckField.Text.empty())
      return GeneralDialog(ok, r);
    if (NormalAsked()) {
      if (Open("frmModiPrice")) {
        if (ok) {
          Text("frmModiPrice.UpLimited") = std::to_string(std::llround(TextToFloat(r.up, 0) * 10000));
          Text("frmModiPrice.DownLimited") = std::to_string(std::llround(TextToFloat(r.down, 0) * 10000));
        }
        return;
      }
      if (ok) return NormalTicket(r);
      if (NormalActive()) {
        MarkAndFocus(Key("NormalEntrust"), "ComboBoxNormalEntrustCode");
        m_.Ctl("EdtNormalEntrustPrice").ShowHint = false;
        m_.CheckedCode.clear();
      }
      return;
    }
    if (!OtherPageMayTake()) return;
    if (AskedFrom(m_, "TabsEntrust", "TabsCombineEntrust")) {
      if (ok) AgentTicket(r);
      return;
    }
    if (DialogAsked("TabsStopEntrust", "frmStopEntrust")) {
      if (!ok) return MarkAndFocus("frmStopEntrust", In("frmStopEntrust", "EdtStopEntrustCode"));
      c_.op.CurrentExchType = r.exch;
      Limits("frmStopEntrust", "lblEnableBalaStop", "lblDownLimitedStop", "lblUpLimitedStop", r);
      Text("frmStopEntrust.PriceStep") = r.step;
      Text("frmStopEntrust.MinAmount") = std::to_string(AsInt(r.minLots));
      return;
    }
    if (DialogAsked("TabsPriceSpringEntrust", "frmPriceSpringEntrust")) {
      if (!ok) return MarkAndFocus("frmPriceSpringEntrust", In("frmPriceSpringEntrust", "EdtPriceSpringEntrustCode"));
      c_.op.CurrentExchType = r.exch;
      Limits("frmPriceSpringEntrust", "lblEnableBala", "lblDownLimited", "lblUpLimited", r);
      KeepLots("frmPriceSpringEntrust", "", r);
      return;
    }
    for (const char* dialog : {"frmBusinSpringEntrust", "frmArbitrageEntrust"}) {
      std::string_view d(dialog);
      if (!DialogAsked(d == "frmBusinSpringEntrust" ? "TabsBusinSpringEntrust" : "TabsArbitrageEntrust", d)) continue;
      bool second = SecondLeg(d, "EdtCode");
      std::string leg = second ? "2" : "";
      if (!ok) return MarkAndFocus(d, In(d, "EdtCode" + leg));
      // Each leg's exchange for its price check.
      if (!second) c_.op.CurrentExchType = r.exch;
      Text(In(d, leg + "ExchType")) = r.exch;
      if (!(second && d == "frmArbitrageEntrust")) Text(In(d, "lblEnableBala" + leg)) = r.Funds();
      Text(In(d, "lblDownLimited" + leg)) = r.down;
      Text(In(d, "lblUpLimited" + leg)) = r.up;
      KeepLots(d, leg, r);
      if (d == "frmArbitrageEntrust") Text(In(d, "LastPriceInt" + leg)) = std::to_string(AsInt(r.last));
      return;
    }
    if (AskedFrom(m_, "TabsEntrust", "TabsBatchEntrust")) {
      if (!ok) return MarkAndFocus(Key("Batch"), "EdtBatchEntrustCode");
      c_.op.CurrentExchType = r.exch;
      Text("lblEnableBalaBatch") = r.Funds();
      Text("lblDownLimitedBatch") = r.down;
      Text("lblUpLimitedBatch") = r.up;
      KeepLots("frmMain", "Batch", r);
      return;
    }
    if (PreAsked()) {
      if (Open("frmModiPreEntrust")) {
        if (ok) {
          Text("frmModiPreEntrust.PriceStep") = TrimText(r.step);
          Text("frmModiPreEntrust.UpLimited") = r.up;
          Text("frmModiPreEntrust.DownLimited") = r.down;
        }
        return;
      }
      if (ok) return PreTicket(r);
      return MarkAndFocus(Key("PreEntrust"), "EdtPreEntrustCode");
    }
    if (DefaultLotsAsked()) {
      if (ok) Text("frmDefaultAmount.PriceStep") = TrimText(r.step);
      else MarkAndFocus("frmDefaultAmount", "frmDefaultAmount.edtCode");
    }
  }

  void Limits(std::string_view dialog, std::string_view bala, std::string_view down, std::string_view up,
              const ContractRow& r) {
    Text(In(dialog, bala)) = r.Funds();
    Text(In(dialog, down)) = r.down;
    Text(In(dialog, up)) = r.up;
  }
  // Price step, and the minimum and maximum lots per opening order.
  void KeepLots(std::string_view owner, std::string_view leg, const ContractRow& r) {
    Text(In(owner, std::string(leg) + "PriceStep")) = r.step;
    Text(In(owner, std::string(leg) + "MinAmount")) = std::to_string(AsInt(r.minLots));
    Text(In(owner, std::string(leg) + "MaxAmount")) = std::to_string(AsInt(r.maxLots));
  }

  void GeneralDialog(bool ok, const ContractRow& r) {
    GeneralFormDialogModel& d = m_.agent.frmnewCombineEntrust;
    bool first = d.CheckField.Text == "contractcode";
    ControlState& checked = first ? d.Checked1 : d.Checked2;
    d.StatxHint.Text.clear();
    if (!ok) {
      checked.Checked = false;
      d.StatxHint.Text = (first ? d.PendingHint1 : d.PendingHint2).Text;
      return;
    }
    c_.op.CurrentExchType = r.exch;
    d.ComboBoxExchtype.ItemIndex = ClampToInt(static_cast<double>(AsInt(r.exch))) - 1;
    Hedge(r, d.chkHedge);
    ExchangeAccount(r, m_.agent.lblAccount);
    m_.agent.lblEnableBala.Text = r.Funds();
    Text("lblDownLimited") = r.down;
    Text("lblUpLimited") = r.up;
    d.UpLimited.Text = TrimText(r.up);
    d.DownLimited.Text = TrimText(r.down);
    d.PriceStep.Text = FormatMoney(TextToFloat(r.step, 0), false);
    checked.Checked = true;
    CodeCase(r, first ? d.edtcontractcode : d.edtsecondcode);
    const ControlState& second = d.edtsecondcode;
    if (second.Text.empty() || !second.Enabled) return;
    d.CombineCode.Text.clear();
    std::string body = RequestPrefix(c_.op);
    for (const std::string& f : {SelectedWord(d.ComboBoxExchtype), m_.agent.lblAccount.Text, d.edtcontractcode.Text,
                                 second.Text, std::string(), SelectedWord(d.ComboBoxNewCombineEntrustHd),
                                 SelectedWord(d.ComboBoxNewCombineEntrustBs)})
      body += f + '|';
    SendNow(c_, 5508, std::move(body));
  }

  void NormalTicket(const ContractRow& r) {
    bool v2006 = c_.op.ServerVersion == "2006";
    Text("lblMaxAmount").clear();
    Text("StatMaxAmount").clear();
    if (v2006) Text("lblenableMaxAmount").clear();
    c_.op.CurrentExchType = r.exch;
    Hedge(r, "chkEntrustHedge");
    Hedge(r, "chkEntrustHedgePre");
    SessionModel::Control& price = m_.Ctl("EdtNormalEntrustPrice");
    price.ShowHint = r.UpperCase();
    if (price.ShowHint) price.Hint = plat::Utf8ToGbk("价格输入0表示按市价委托");
    ExchangeAccount(r, m_.agent.lblAccount);
    m_.agent.lblEnableBala.Text = r.Funds();
    Text("lblDownLimited") = r.down;
    Text("lblUpLimited") = r.up;
    CodeCase(r, "ComboBoxNormalEntrustCode");
    c_.state.QuoteCodesChanged = true;
    Text("StatAccount") = m_.agent.lblAccount.Text;
    Text("StatEnableBala") = r.Funds();
    Text("StatLastPrice") = TrimText(r.last);
    Text("StatUpDownLimited") = TrimText(r.down) + "~" + TrimText(r.up);
    m_.Ctl("UpDownPrice").Tag = ClampToInt(TextToFloat(r.step, 0) * 100);
    m_.Ctl("UpDownAmount").Tag = ClampToInt(static_cast<double>(AsInt(r.minLots)));
    if (!m_.Ctl("pnlPriceList").Visible) {
      // A price typed since the check went out, or being typed, is the trader's own.
      if (!c_.state.NormalPriceTyped) {
        price.Text = TrimDecimalZeros(TrimText(r.last));
        price.TextSelected = true;
      }
      Text("lblNormalBuyPrice") = TrimText(r.bid);
      Text("lblNormalBuyAmounmt") = TrimText(r.bidVol);
      Text("lblNormalSalePrice") = TrimText(r.ask);
      Text("lblNormalSaleAmount") = TrimText(r.askVol);
      Text("lblLastPrice") = TrimText(r.last);
    }
    bool number = false;
    if (AsInt(Text("EdtNormalEntrustAmount"), &number) > 0 && number) c_.host.CheckNormalEntrustPrice();
  }

  void AgentTicket(const ContractRow& r) {
    AgentModel& a = m_.agent;
    c_.op.CurrentExchType = r.exch;
    Hedge(r, a.chkCombineEntrustHedge);
    bool asset = a.lblCombineType.Text == plat::Utf8ToGbk("资产帐号");
    a.lblEnableBalaCombine.Text = asset ? r.Funds() : "-";
    a.lblDownLimitedCombine.Text = r.down;
    a.lblUpLimitedCombine.Text = r.up;
    a.CombinePriceStep.Text = r.step;
    a.CombineMinAmount.Text = std::to_string(AsInt(r.minLots));
    a.CombineMaxAmount.Text = std::to_string(AsInt(r.maxLots));
    CodeCase(r, a.EdtCombineEntrustCode);
    if (!asset && a.CboGroupId.Tag == 1) {
      std::string code = SelectedWord(a.ComboBoxCombineEntrustHd);
      // Field 7 is the most an opening order may carry, no closing unit: closing leaves
      // the unit empty, which tests nothing.
      a.lblCombineEntrustUnit.Text = code == "1" ? std::to_string(AsInt(r.minLots)) : std::string();
    }
  }

  void PreTicket(const ContractRow& r) {
    Text("lblMaxAmountPre").clear();
    Text("StatMaxAmountPre").clear();
    c_.op.CurrentExchType = r.exch;
    ExchangeAccount(r, "lblAccountPre");
    Text("lblEnableBalaPre") = r.Funds();
    Text("lblDownLimitedPre") = r.down;
    Text("lblUpLimitedPre") = r.up;
    CodeCase(r, "EdtPreEntrustCode");
    Text("StatAccountPre") = m_.agent.lblAccount.Text;
    Text("StatEnableBalaPre") = r.funds;
    Text("StatLastPricePre") = TrimText(r.last);
    Text("StatUpDownLimitedPre") = TrimText(r.down) + "~" + TrimText(r.up);
    Text("lblprebuyprice") = TrimText(r.bid);
    Text("lblprebuyamount") = TrimText(r.bidVol);
    Text("lblpresaleprice") = TrimText(r.ask);
    Text("lblpresaleamount") = TrimText(r.askVol);
  }

  // Whether the entered amount exceeds the maximum; an empty or unreadable maximum tests nothing.
  bool OverMaximum(const ControlState& amountEdit, const std::string& maximum) {
    bool known = false;
    long long max = AsInt(maximum, &known);
    if (!known) return false;
    bool entered = false;
    long long amount = AsInt(amountEdit.Text, &entered);
    return entered && amount > max;
  }
  bool OverMaximum(std::string_view amountEdit, const std::string& maximum) {
    return OverMaximum(m_.Ctl(amountEdit), maximum);
  }
  void Warn(std::string text) {
    c_.host.PlaySoundEvent(6);
    ShowStatusText(m_, '1', std::move(text));
  }
  std::string Utf(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

  void PriceChecked() {
    bool ok = AnswerOk(c_.op);
    std::string row = FirstAnswerRow(c_.op.AnswerBody);
    std::string max = GetField(row, 0), maxTrim = TrimText(max);
    if (NormalAsked()) {
      if (!ok) {
        if (NormalActive()) m_.MarkChanged(Key("NormalEntrust"), "EdtNormalEntrustPrice");
        return;
      }
      Text("lblMaxAmount") = maxTrim;
      Text("StatMaxAmount") = maxTrim;
      if (c_.op.ServerVersion == "2006") Text("lblenableMaxAmount") = TrimText(GetField(row, 2));
      if (m_.Ctl("EdtNormalEntrustAmount").TabOrder < m_.Ctl("EdtNormalEntrustPrice").TabOrder &&
          OverMaximum("EdtNormalEntrustAmount", maxTrim)) {
        ShowStatusText(m_, '1', "超出最大可委托量[" + Utf(maxTrim) + "手]");
        if (NormalActive()) {
          c_.host.PlaySoundEvent(6);
          MarkAndFocus(Key("NormalEntrust"), "EdtNormalEntrustAmount");
        }
      }
      return;
    }
    if (!OtherPageMayTake()) return;
    if (AskedFrom(m_, "TabsEntrust", "TabsCombineEntrust")) {
      AgentModel& a = m_.agent;
      if (!ok) return MarkAndFocus(Key("CombineEntrust"), a.EdtCombineEntrustPrice, "EdtCombineEntrustPrice");
      a.lblMaxAmountCombine.Text = max;
      Text("StatMaxAmount") = maxTrim;
      if (OverMaximum(a.EdtCombineEntrustAmount, maxTrim)) {
        Warn("超出最大可委托量" + Utf(max) + "手。");
        if (AskedFrom(m_, "TabsEntrust", "TabsCombineEntrust"))
          MarkAndFocus(Key("CombineEntrust"), a.EdtCombineEntrustAmount, "EdtCombineEntrustAmount");
      }
      return;
    }
    struct DialogCase {
      const char *sub, *dialog, *label, *price, *amount, *failure;
    };
    static const DialogCase singles[] = {
        {"TabsStopEntrust", "frmStopEntrust", "lblMaxAmountStop", "EdtStopEntrustPrice", "EdtStopEntrustAmount",
         "EdtStopEntrustPrice"},
        {"TabsPriceSpringEntrust", "frmPriceSpringEntrust", "lblMaxAmount", "EdtPriceSpringLimitedPrice",
         "EdtPriceSpringEntrustAmount", "EdtComparePrice"},
    };
    for (const DialogCase& d : singles) {
      if (!DialogAsked(d.sub, d.dialog)) continue;
      if (!ok) return MarkAndFocus(d.dialog, In(d.dialog, d.failure));
      Text(In(d.dialog, d.label)) = max;
      if (!max.empty() && OverMaximum(In(d.dialog, d.amount), maxTrim)) {
        Warn("超出最大可委托量[" + Utf(max) + "]");
        m_.MarkChanged(d.dialog, In(d.dialog, d.price));
        m_.FocusIfEnabled(In(d.dialog, d.amount));
      }
      return;
    }
    if (DialogAsked("TabsBusinSpringEntrust", "frmBusinSpringEntrust")) {
      constexpr std::string_view d = "frmBusinSpringEntrust";
      bool second = SecondLeg(d, "EdtPrice");
      std::string leg = second ? "2" : "";
      if (!ok) return MarkAndFocus(d, In(d, second ? "EdtLimitedPrice" : "EdtPrice"));
      Text(In(d, "lblMaxAmount" + leg)) = max;
      if (!max.empty() && OverMaximum(In(d, "EdtAmount" + leg), maxTrim)) {
        Warn("超出最大可委托量[" + Utf(max) + "]");
        MarkAndFocus(d, In(d, "EdtAmount" + leg));
      }
      return;
    }
    if (DialogAsked("TabsArbitrageEntrust", "frmArbitrageEntrust")) {
      constexpr std::string_view d = "frmArbitrageEntrust";
      bool second = SecondLeg(d, "EdtPrice");
      if (!ok) return MarkAndFocus(d, In(d, second ? "CBoBs2" : "CBoBs"));
      Text(In(d, second ? "lblMaxAmount2" : "lblMaxAmount")) = max;
      return;
    }
    if (AskedFrom(m_, "TabsEntrust", "TabsBatchEntrust")) {
      if (!ok) return MarkAndFocus(Key("Batch"), "EdtBatchEntrustPrice");
      Text("lblBatchMaxAmount") = max;
      if (!max.empty() && OverMaximum("EdtBatchEntrustAmount", maxTrim)) {
        Warn("超出最大可委托量[" + Utf(max) + "]");
        MarkAndFocus(Key("Batch"), "EdtBatchEntrustAmount");
      }
      return;
    }
    if (PreAsked()) {
      if (!ok) return MarkAndFocus(Key("PreEntrust"), "EdtPreEntrustPrice");
      Text("lblMaxAmountPre") = max;
      Text("StatMaxAmountPre") = maxTrim;
      if (m_.Ctl("EdtPreEntrustAmount").TabOrder < m_.Ctl("EdtPreEntrustPrice").TabOrder &&
          OverMaximum("EdtPreEntrustAmount", maxTrim)) {
        Warn("超出最大可委托量[" + Utf(maxTrim) + "手]");
        MarkAndFocus(Key("PreEntrust"), "EdtPreEntrustAmount");
      }
    }
  }

  void ComparePriceChecked() {
    constexpr std::string_view d = "frmPriceSpringEntrust";
    if (!(m_.RequestPage == "TabsEntrust" && m_.RequestSubPage == "TabsPriceSpringEntrust" && Open(d))) return;
    if (!AnswerOk(c_.op)) return MarkAndFocus(d, In(d, "EdtComparePrice"));
    std::string max = GetField(FirstAnswerRow(c_.op.AnswerBody), 0);
    Text(In(d, "lblMaxAmount")) = max;
    if (max.empty() || !OverMaximum(In(d, "EdtPriceSpringEntrustAmount"), TrimText(max))) return;
    c_.host.PlaySoundEvent(6);
    c_.host.CenteredMessageBox("委托手数大于最大开仓量[" + Utf(max) + "]！", BoxType::Warning, kButtonsOk);
    m_.MarkChanged(d, In(d, "EdtPriceSpringLimitedPrice"));
    m_.FocusIfEnabled(In(d, "EdtPriceSpringEntrustAmount"));
  }

  AnswerContext& c_;
  SessionModel& m_;
};

}  // namespace

void HandleCodeCheckAnswer(AnswerContext& c, TFunctionNumber fn) { CodeAnswers(c).Handle(fn); }

void RegisterCodeCheckAnswers(AnswerReception& reception, AnswerContext& c) {
  reception.SetHandler(AnswerFamily::CodeCheck, [&c](TFunctionNumber fn) { HandleCodeCheckAnswer(c, fn); });
}

}  // namespace deltrex
