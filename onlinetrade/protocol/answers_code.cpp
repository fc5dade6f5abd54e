/*
 * Routes the answers of the contract check (5200), the price check (5201) and the compare-price
 * check (5455) to the ticket or dialog that asked. A contract answer supplies the exchange, funds,
 * price limits and lot sizes; a price answer supplies the largest allowed amount and can lead to a
 * warning about the typed one. Tickets and dialogs are tried in a fixed order and the first match
 * ends the handling. Sequence numbers, leg markers and the checked code live in the session model,
 * because the handling object exists for one answer only.
 */
#include "onlinetrade/protocol/answers_code.h"

#include <cctype>
#include <cmath>

#include "onlinetrade/protocol/packet_header.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string Cased(std::string_view text, bool upper) {
  std::string s(text);
  for (char& ch : s) {
    auto u = static_cast<unsigned char>(ch);
    // The value is made unsigned first, since toupper and tolower are undefined for negative
    // values other than EOF; bytes from 0x80 up stay as they are.
    if (u < 0x80) ch = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
  }
  return s;
}

// An integer as the tickets read one; `ok` false when the text is no number.
long long AsInt(std::string_view text, bool* ok = nullptr) {
  double v = 0;
  // An unreadable text gives 0 with ok false, while "0" gives 0 with ok true, so a caller that
  // must tell an empty field from a zero has to pass ok.
  const auto n = TryTextToFloat(TrimText(text), v) ? plat::FloatToInteger<long long>(v) : std::nullopt;
  if (ok) *ok = n.has_value();
  return n.value_or(0);
}

// Picks the used fields of a 5200 row by position. Apart from the exchange they are kept as
// GetField returns them; trimming and number conversion happen where a value is used.
struct ContractRow {
  std::string funds, step, minLots, maxLots, last, bid, bidVol, ask, askVol, up, down, exch;
  explicit ContractRow(std::string_view row)
      : funds(GetField(row, 0)), step(GetField(row, 5)), minLots(GetField(row, 6)), maxLots(GetField(row, 7)),
        last(GetField(row, 8)), bid(GetField(row, 9)), bidVol(GetField(row, 10)), ask(GetField(row, 12)),
        askVol(GetField(row, 13)), up(GetField(row, 24)), down(GetField(row, 25)), exch(TrimText(GetField(row, 26))) {}
  std::string Funds() const { return FormatMoney(TextToFloat(funds, 0), false); }
  // Codes are put in capitals for exchanges 1 and 4 and in small letters otherwise; the normal
  // ticket also decides by this whether to show its price hint.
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
  bool Open(TradeDialog dialog) const { return m_.IsDialogOpen(dialog); }
  // --- normal ticket: answers matched by sequence number ---
  // An answer to the ticket's own check goes to the ticket alone; once the ticket has sent, an
  // answer to the ticket page without its sequence number is a stale one and fills nothing.
  bool TicketsAnswer() const {
    return !m_.NormalTicketSequence.empty() &&
           HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4) == m_.NormalTicketSequence;
  }
  // The order query page counts as the ticket's page too, whatever page sent the request. When a
  // ticket sequence is stored, both the page and the number must match; without one the page is
  // enough.
  bool NormalAsked() const {
    bool page = AskedFrom(m_, TradeView::Tickets, TradeView::NormalTicket) || m_.ActivePage == TradeView::OrderQuery;
    if (m_.NormalTicketSequence.empty()) return page;
    return page && TicketsAnswer();
  }
  // Another page's handling never takes the ticket's answer.
  bool OtherPageMayTake() const { return !TicketsAnswer(); }
  // Looks only at what is on screen now, not at where the request came from; it guards marking and
  // focusing the ticket's fields.
  bool NormalActive() const { return m_.ActivePage == TradeView::Tickets && m_.ActiveEntrustPage == TradeView::NormalTicket; }
  bool DialogAsked(TradeView sub, TradeDialog dialog) const {
    return AskedFrom(m_, TradeView::Tickets, sub) && Open(dialog);
  }
  bool PreAsked() const { return m_.RequestPage == TradeView::PreEntered && m_.ActivePage == TradeView::PreEntered; }
  bool DefaultLotsAsked() const {
    // The dialog's own check only: another page's 5200 must not set its tick.
    return m_.ActivePage == TradeView::Settings && m_.ActiveConfigPage == TradeView::TicketSettings && Open(TradeDialog::DefaultLots) &&
           (m_.DefaultAmountSequence.empty() ||
            HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4) == m_.DefaultAmountSequence);
  }

  void MarkAndFocus(TradeForm form, const ControlState& c) {
    m_.MarkChanged(form, c);
    m_.FocusIfEnabled(c);
  }

  // The exchange's account, letter case and hedge box.
  void ExchangeAccount(const ContractRow& r, ControlState& label) {
    // Exchange digits 1 to 4 map to account slots 0 to 3, so "3" reads slot 2. Any other exchange
    // text leaves the label unchanged, and the index stays in range.
    if (r.exch.size() == 1 && r.exch[0] >= '1' && r.exch[0] <= '4') label.Text = c_.op.ExchangeAccount[r.exch[0] - '1'];
  }
  void CodeCase(const ContractRow& r, ControlState& edit) { edit.Text = Cased(edit.Text, r.UpperCase()); }
  void Hedge(const ContractRow& r, ControlState& h) {
    if (r.exch == "4") {
      // Exchange 4 takes the tick away as well as disabling the box; going back to another
      // exchange enables it but does not bring the tick back.
      h.Checked = false;
      h.Enabled = false;
    } else {
      h.Enabled = true;
    }
  }
  // Leg marker in the Tag of a dialog's first edit: read and reset.
  bool SecondLeg(ControlState& edit, ControlState& sequences) {
    // The Tag serves one answer: it is cleared on reading, so callers must ask once per answer,
    // and before they look at the error flag.
    int& tag = edit.Tag;
    bool second = tag != 0;
    tag = 0;
    // Second legs matched by sequence number.
    // The dialogs remember their second leg's checks by sequence number ("s1|s2|"), so that a
    // first leg's answer arriving after the second check went out still finds the first leg.
    std::string& pending = sequences.Text;
    const std::string seq = TrimText(HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4));
    if (!seq.empty()) {
      StringList left;
      bool found = false;
      // Each entry ends in a bar. With "0012|0015|" pending and an answer numbered 0012, the loop
      // finds 0012, keeps 0015 and leaves "0015|"; only the first equal entry is removed.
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

  // The code box no longer holds the code the check was sent for.
  bool Replaced(const ControlState& code) const {
    // Letter case is ignored because CodeCase may have rewritten the box since the check went out.
    // With no checked code stored, nothing counts as replaced.
    return !m_.CheckedCode.empty() && plat::AsciiLower(m_.CheckedCode) != plat::AsciiLower(TrimText(code.Text));
  }

  void ContractChecked() {
    // The ticket's check is settled by its answer even when the contract is refused, so this comes
    // before the flag and the page are looked at.
    if (TicketsAnswer()) m_.NormalCodeCheckSequence.clear();
    bool ok = AnswerOk(c_.op);
    ContractRow r(FirstAnswerRow(c_.op.AnswerBody));
    // The general order dialog comes first: while it is open with a leg noted in checkedCode, it
    // takes the answer whichever page is active.
    if (Open(TradeDialog::GeneralOrder) && !m_.agent.generalForm.checkedCode.Text.empty())
      return GeneralDialog(ok, r);
    if (NormalAsked()) {
      if (Open(TradeDialog::ModifyPrice)) {
        if (ok) {
          // The limits are held here as whole ten-thousandths of a price, so 3512.5 becomes
          // 35125000; an unreadable limit becomes 0.
          m_.ticket.orders.modifyPrice.upLimit.Text =
              std::to_string(plat::RoundToIntegerClamped<long long>(TextToFloat(r.up, 0) * 10000));
          m_.ticket.orders.modifyPrice.downLimit.Text =
              std::to_string(plat::RoundToIntegerClamped<long long>(TextToFloat(r.down, 0) * 10000));
        }
        return;
      }
      // The answer for a code the trader has replaced since (by typing, a board click or a
      // holding) would judge the new contract by the old one's limits.
      if (ok && Replaced(m_.ticket.normal.code)) return;
      if (ok) return NormalTicket(r);
      // A refusal is marked only while the ticket is visible, so focus is not pulled from the
      // order query page. Clearing the checked code stops later answers from being measured
      // against the refused one.
      if (NormalActive()) {
        MarkAndFocus(TradeView::NormalTicket, m_.ticket.normal.code);
        m_.ticket.normal.price.ShowHint = false;
        m_.CheckedCode.clear();
      }
      return;
    }
    // An answer with the ticket's sequence number that gets this far came back after the trader
    // left the ticket's page; it is dropped here rather than filling another ticket.
    if (!OtherPageMayTake()) return;
    if (AskedFrom(m_, TradeView::Tickets, TradeView::AgentTicket)) {
      if (ok) AgentTicket(r);
      return;
    }
    if (DialogAsked(TradeView::StopOrders, TradeDialog::StopOrder)) {
      StopEntrustDialogModel& stop = m_.dialogs.stop;
      if (!ok) return MarkAndFocus(TradeDialog::StopOrder, stop.code);
      c_.op.CurrentExchType = r.exch;
      stop.available.Text = r.Funds();
      stop.downLimit.Text = r.down;
      stop.upLimit.Text = r.up;
      stop.priceStep.Text = r.step;
      stop.minOpenHands.Text = std::to_string(AsInt(r.minLots));
      return;
    }
    if (DialogAsked(TradeView::PriceTrigger, TradeDialog::PriceTrigger)) {
      PriceSpringEntrustDialogModel& d = m_.dialogs.priceTrigger;
      if (!ok) return MarkAndFocus(TradeDialog::PriceTrigger, d.code);
      c_.op.CurrentExchType = r.exch;
      d.available.Text = r.Funds();
      d.downLimit.Text = r.down;
      d.upLimit.Text = r.up;
      KeepLots(d.priceStep, d.minOpenHands, d.maxOpenHands, r);
      return;
    }
    if (DialogAsked(TradeView::FillTrigger, TradeDialog::FillTrigger))
      return TwoLegContract(ok, r, TradeDialog::FillTrigger, m_.dialogs.fillTrigger);
    if (DialogAsked(TradeView::Arbitrage, TradeDialog::Arbitrage))
      return TwoLegContract(ok, r, TradeDialog::Arbitrage, m_.dialogs.arbitrage);
    if (AskedFrom(m_, TradeView::Tickets, TradeView::BatchOrders)) {
      if (!ok) return MarkAndFocus(TradeView::BatchOrders, m_.ticket.batch.code);
      c_.op.CurrentExchType = r.exch;
      m_.ticket.batch.available.Text = r.Funds();
      m_.ticket.batch.downLimit.Text = r.down;
      m_.ticket.batch.upLimit.Text = r.up;
      BatchLotsModel& lots = m_.ticket.batch.lots;
      KeepLots(r, lots.tick, lots.minAmount, lots.maxAmount);
      return;
    }
    if (PreAsked()) {
      // The modify dialog over the pre-entered page takes the answer whether it passed or not, so
      // the ticket beneath stays untouched.
      if (Open(TradeDialog::ModifyPreEntered)) {
        if (ok) {
          ModiPreEntrustDialogModel& d = m_.ticket.pre.modifyDialog;
          d.tick.Text = TrimText(r.step);
          d.upLimit.Text = r.up;
          d.downLimit.Text = r.down;
        }
        return;
      }
      const std::string sequence = TrimText(HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4));
      // Differing numbers mean this is not the answer to the latest check, and a passing one must
      // then not fill the ticket.
      const bool earlier = !m_.PreCodeCheckSequence.empty() && sequence != m_.PreCodeCheckSequence;
      if (ok && (earlier || Replaced(m_.ticket.pre.code))) return;
      if (ok) return PreTicket(r);
      return MarkAndFocus(TradeView::PreEntered, m_.ticket.pre.code);
    }
    if (DefaultLotsAsked()) {
      // Only the price step is taken; funds, limits and the operator's exchange stay as they were.
      if (ok) m_.ticket.defaultHands.dialog.tick.Text = TrimText(r.step);
      else MarkAndFocus(TradeDialog::DefaultLots, m_.ticket.defaultHands.dialog.code);
    }
  }

  // A leg of the fill-triggered or the arbitrage dialog (the arbitrage dialog shows the funds of
  // its first leg only, and keeps each leg's last price).
  template <class Dialog>
  void TwoLegContract(bool ok, const ContractRow& r, TradeDialog name, Dialog& d) {
    using M = Dialog;
    // Asked before the error test so that a refused answer also uses up its leg marker; otherwise
    // the next answer would be taken for the second leg.
    const bool second = SecondLeg(d.code, d.secondLegSequences);
    if (!ok) return MarkAndFocus(name, d.*(second ? &M::secondCode : &M::code));
    // Each leg's exchange for its price check.
    if (!second) c_.op.CurrentExchType = r.exch;
    (second ? d.secondExchange : d.exchange).Text = r.exch;
    if constexpr (requires { d.secondAvailable; }) (second ? d.secondAvailable : d.available).Text = r.Funds();
    else if (!second) d.available.Text = r.Funds();
    (second ? d.secondDownLimit : d.downLimit).Text = r.down;
    (second ? d.secondUpLimit : d.upLimit).Text = r.up;
    if (second) KeepLots(d.secondPriceStep, d.secondMinOpenHands, d.secondMaxOpenHands, r);
    else KeepLots(d.priceStep, d.minOpenHands, d.maxOpenHands, r);
    if constexpr (requires { d.lastPrice; })
      (second ? d.secondLastPrice : d.lastPrice).Text = std::to_string(AsInt(r.last));
  }

  // Price step, and the minimum and maximum lots per opening order.
  void KeepLots(const ContractRow& r, ControlState& step, ControlState& minLots, ControlState& maxLots) {
    step.Text = r.step;
    minLots.Text = std::to_string(AsInt(r.minLots));
    maxLots.Text = std::to_string(AsInt(r.maxLots));
  }
  // Does the same as the overload above with the row last. The edits stand in the order step,
  // least, most in both; swapping two of them would still compile.
  static void KeepLots(ControlState& step, ControlState& least, ControlState& most, const ContractRow& r) {
    step.Text = r.step;
    least.Text = std::to_string(AsInt(r.minLots));
    most.Text = std::to_string(AsInt(r.maxLots));
  }

  void GeneralDialog(bool ok, const ContractRow& r) {
    GeneralFormDialogModel& d = m_.agent.generalForm;
    // The literal "contractcode" marks a check of the first leg; any other text that is not empty
    // means the second.
    bool first = d.checkedCode.Text == "contractcode";
    ControlState& checked = first ? d.firstChecked : d.secondChecked;
    d.hint.Text.clear();
    if (!ok) {
      checked.Checked = false;
      d.hint.Text = (first ? d.firstPendingHint : d.secondPendingHint).Text;
      return;
    }
    c_.op.CurrentExchType = r.exch;
    // The combo counts from 0 and the exchanges from 1, so "2" selects item 1 and an unreadable
    // exchange gives -1, no selection.
    d.exchange.ItemIndex = ClampToInt(static_cast<double>(AsInt(r.exch))) - 1;
    Hedge(r, d.hedge);
    ExchangeAccount(r, m_.agent.orderPageAccount);
    m_.agent.orderPageAvailable.Text = r.Funds();
    m_.ticket.normal.downLimit.Text = r.down;
    m_.ticket.normal.upLimit.Text = r.up;
    d.upLimit.Text = TrimText(r.up);
    d.downLimit.Text = TrimText(r.down);
    d.priceStep.Text = FormatMoney(TextToFloat(r.step, 0), false);
    checked.Checked = true;
    CodeCase(r, first ? d.code : d.secondCode);
    const ControlState& second = d.secondCode;
    // Without a usable second code the dialog is done. Otherwise 5508 goes out after either leg
    // passes, and the old combined code is cleared first so that it does not stand beside the new
    // pair.
    if (second.Text.empty() || !second.Enabled) return;
    d.combinedCode.Text.clear();
    std::string body = RequestPrefix(c_.op);
    for (const std::string& f : {SelectedWord(d.exchange), m_.agent.orderPageAccount.Text, d.code.Text,
                                 second.Text, std::string(), SelectedWord(d.openClose),
                                 SelectedWord(d.side)})
      body += f + '|';
    SendNow(c_, 5508, std::move(body));
  }

  void NormalTicket(const ContractRow& r) {
    bool v2006 = c_.op.ServerVersion == "2006";
    TicketModel& t = m_.ticket;
    // The quote code follows the code that was checked, not the box, whose letter case is changed
    // only further down.
    m_.NormalQuoteCode = m_.CheckedCode;
    m_.ticket.normal.maxAmount.Text.clear();
    t.normal.bar.maxAmount.Text.clear();
    if (v2006) t.normal.maxOrderAmount.Text.clear();
    c_.op.CurrentExchType = r.exch;
    Hedge(r, t.normal.hedge);
    Hedge(r, t.pre.hedge);
    SessionModel::Control& price = m_.ticket.normal.price;
    price.ShowHint = r.UpperCase();
    if (price.ShowHint) price.Hint = plat::Utf8ToGbk("价格输入0表示按市价委托");
    ExchangeAccount(r, m_.agent.orderPageAccount);
    m_.agent.orderPageAvailable.Text = r.Funds();
    t.normal.downLimit.Text = r.down;
    t.normal.upLimit.Text = r.up;
    CodeCase(r, t.normal.code);
    c_.state.QuoteCodesChanged = true;
    t.normal.bar.account.Text = m_.agent.orderPageAccount.Text;
    t.normal.bar.available.Text = r.Funds();
    t.normal.bar.lastPrice.Text = TrimText(r.last);
    t.normal.bar.limits.Text = TrimText(r.down) + "~" + TrimText(r.up);
    // The spin button's Tag is an integer, so the price step is stored in hundredths: 0.5 becomes
    // 50.
    m_.ticket.normal.priceSpin.Tag = ClampToInt(TextToFloat(r.step, 0) * 100);
    m_.ticket.normal.amountSpin.Tag = ClampToInt(static_cast<double>(AsInt(r.minLots)));
    // While the quote board is shown, the ticket's own price and quote fields are left alone.
    if (!m_.ticket.normal.quoteBoard.Visible) {
      // A price typed since the check went out, or being typed, is the trader's own.
      if (!c_.state.NormalPriceTyped) {
        price.Text = TrimDecimalZeros(TrimText(r.last));
        price.TextSelected = true;
      }
      t.normal.bidPrice.Text = TrimText(r.bid);
      t.normal.bidVolume.Text = TrimText(r.bidVol);
      t.normal.askPrice.Text = TrimText(r.ask);
      t.normal.askVolume.Text = TrimText(r.askVol);
      t.normal.lastPrice.Text = TrimText(r.last);
    }
    bool number = false;
    // AsInt sets number before the right side of && reads it. The price check needs a positive
    // amount, and it comes last so that the new exchange, code and price are already in the model.
    if (AsInt(t.normal.amount.Text, &number) > 0 && number) c_.host.CheckNormalEntrustPrice();
  }

  void AgentTicket(const ContractRow& r) {
    AgentModel& a = m_.agent;
    c_.op.CurrentExchType = r.exch;
    Hedge(r, a.ticket.hedge);
    bool asset = a.ticket.accountKind.Text == plat::Utf8ToGbk("资产帐号");
    // Funds are shown only for the asset account kind; any other kind gets a dash.
    a.ticket.available.Text = asset ? r.Funds() : "-";
    a.ticket.downLimit.Text = r.down;
    a.ticket.upLimit.Text = r.up;
    a.ticket.priceStep.Text = r.step;
    a.ticket.minOpenHands.Text = std::to_string(AsInt(r.minLots));
    a.ticket.maxOpenHands.Text = std::to_string(AsInt(r.maxLots));
    CodeCase(r, a.ticket.code);
    if (!asset && a.ticket.group.Tag == 1) {
      std::string code = SelectedWord(a.ticket.openClose);
      // Field 7 is the most an opening order may carry, no closing unit: closing leaves
      // the unit empty, which tests nothing.
      a.ticket.unit.Text = code == "1" ? std::to_string(AsInt(r.minLots)) : std::string();
    }
  }

  // Unlike the normal ticket, this neither proposes a price nor starts a price check; it fills the
  // account, funds, limits and quotes and clears the old maxima.
  void PreTicket(const ContractRow& r) {
    m_.ticket.pre.maxAmount.Text.clear();
    m_.ticket.pre.bar.maxAmount.Text.clear();
    c_.op.CurrentExchType = r.exch;
    TicketModel& t = m_.ticket;
    ExchangeAccount(r, t.pre.account);
    t.pre.available.Text = r.Funds();
    t.pre.downLimit.Text = r.down;
    t.pre.upLimit.Text = r.up;
    CodeCase(r, t.pre.code);
    t.pre.bar.account.Text = m_.agent.orderPageAccount.Text;
    t.pre.bar.available.Text = r.funds;
    t.pre.bar.lastPrice.Text = TrimText(r.last);
    t.pre.bar.limits.Text = TrimText(r.down) + "~" + TrimText(r.up);
    t.pre.bidPrice.Text = TrimText(r.bid);
    t.pre.bidVolume.Text = TrimText(r.bidVol);
    t.pre.askPrice.Text = TrimText(r.ask);
    t.pre.askVolume.Text = TrimText(r.askVol);
  }

  // Whether the entered amount exceeds the maximum; an empty or unreadable maximum tests nothing.
  bool OverMaximum(const ControlState& amountEdit, const std::string& maximum) {
    return AmountOverMaximum(amountEdit.Text, maximum);
  }
  static bool AmountOverMaximum(const std::string& amountText, const std::string& maximum) {
    bool known = false;
    long long max = AsInt(maximum, &known);
    // Both numbers must be readable. With a maximum of "12" an amount of 13 is over it and 12 is
    // not; an empty maximum or amount gives false.
    if (!known) return false;
    bool entered = false;
    long long amount = AsInt(amountText, &entered);
    return entered && amount > max;
  }
  void Warn(std::string text) {
    c_.host.PlaySoundEvent(6);
    ShowStatusText(m_, '1', std::move(text));
  }
  // Answer fields are GBK while the message texts here are UTF-8, so a field is converted before
  // it is joined to one.
  std::string Utf(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

  // The price check's answer: its maximum hands as sent and trimmed.
  struct PriceAnswer {
    bool ok;
    std::string row, max, maxTrim;
  };

  // Reads the maximum once, then tries the tickets and dialogs in the same order as the contract
  // check. Some fields show the maximum as sent, but comparisons use the trimmed form.
  void PriceChecked() {
    PriceAnswer a{AnswerOk(c_.op), FirstAnswerRow(c_.op.AnswerBody), {}, {}};
    a.max = GetField(a.row, 0);
    a.maxTrim = TrimText(a.max);
    if (NormalAsked()) return NormalPriceChecked(a);
    if (!OtherPageMayTake()) return;
    if (AskedFrom(m_, TradeView::Tickets, TradeView::AgentTicket)) return AgentPriceChecked(a);
    if (DialogAsked(TradeView::StopOrders, TradeDialog::StopOrder)) return StopPriceChecked(a);
    if (DialogAsked(TradeView::PriceTrigger, TradeDialog::PriceTrigger)) return PriceSpringPriceChecked(a);
    if (DialogAsked(TradeView::FillTrigger, TradeDialog::FillTrigger)) return BusinSpringPriceChecked(a);
    if (DialogAsked(TradeView::Arbitrage, TradeDialog::Arbitrage)) return ArbitragePriceChecked(a);
    if (AskedFrom(m_, TradeView::Tickets, TradeView::BatchOrders)) return BatchPriceChecked(a);
    if (PreAsked()) PrePriceChecked(a);
  }

  void NormalPriceChecked(const PriceAnswer& a) {
    if (!a.ok) {
      if (NormalActive()) m_.MarkChanged(TradeView::NormalTicket, m_.ticket.normal.price);
      return;
    }
    m_.ticket.normal.maxAmount.Text = a.maxTrim;
    m_.ticket.normal.bar.maxAmount.Text = a.maxTrim;
    if (c_.op.ServerVersion == "2006") m_.ticket.normal.maxOrderAmount.Text = TrimText(GetField(a.row, 2));
    // The amount is tested only when it comes before the price in the tab order, where it is
    // normally entered first; otherwise the trader may have yet to reach it.
    if (m_.ticket.normal.amount.TabOrder < m_.ticket.normal.price.TabOrder &&
        OverMaximum(m_.ticket.normal.amount, a.maxTrim)) {
      ShowStatusText(m_, '1', "超出最大可委托量[" + Utf(a.maxTrim) + "手]");
      if (NormalActive()) {
        c_.host.PlaySoundEvent(6);
        MarkAndFocus(TradeView::NormalTicket, m_.ticket.normal.amount);
      }
    }
  }

  void AgentPriceChecked(const PriceAnswer& p) {
    AgentModel& a = m_.agent;
    if (!p.ok) return MarkAndFocus(TradeView::AgentTicket, a.ticket.price);
    a.ticket.maxHands.Text = p.max;
    m_.ticket.normal.bar.maxAmount.Text = p.maxTrim;
    if (OverMaximum(a.ticket.amount, p.maxTrim)) {
      Warn("超出最大可委托量" + Utf(p.max) + "手。");
      if (AskedFrom(m_, TradeView::Tickets, TradeView::AgentTicket))
        MarkAndFocus(TradeView::AgentTicket, a.ticket.amount);
    }
  }

  // A dialog's price check: the refused price field marked and focused; else the maximum shown,
  // and an amount over it warned about (the price field `marked` marked, the amount focused).
  template <typename Dialog>
  void DialogPriceChecked(const PriceAnswer& a, TradeDialog dialog, Dialog& d, ControlState Dialog::* refused,
                          ControlState Dialog::* maximum, ControlState Dialog::* amount,
                          ControlState Dialog::* marked) {
    if (!a.ok) return MarkAndFocus(dialog, d.*refused);
    (d.*maximum).Text = a.max;
    if (!a.max.empty() && AmountOverMaximum((d.*amount).Text, a.maxTrim)) {
      Warn("超出最大可委托量[" + Utf(a.max) + "]");
      m_.MarkChanged(dialog, d.*marked);
      m_.FocusIfEnabled(d.*amount);
    }
  }

  void StopPriceChecked(const PriceAnswer& a) {
    using M = StopEntrustDialogModel;
    DialogPriceChecked(a, TradeDialog::StopOrder, m_.dialogs.stop, &M::price, &M::maxHands,
                       &M::amount, &M::price);
  }

  void PriceSpringPriceChecked(const PriceAnswer& a) {
    using M = PriceSpringEntrustDialogModel;
    // A refusal marks the compare price, while an amount over the maximum marks the limit price
    // and focuses the amount.
    DialogPriceChecked(a, TradeDialog::PriceTrigger, m_.dialogs.priceTrigger, &M::comparePrice,
                       &M::maxHands, &M::amount, &M::limitPrice);
  }

  void BusinSpringPriceChecked(const PriceAnswer& a) {
    using M = BusinSpringEntrustDialogModel;
    M& d = m_.dialogs.fillTrigger;
    // The price edit carries its own marker, apart from the one in the code edit, so a contract
    // check and a price check under way together do not use up each other's Tag.
    bool second = SecondLeg(d.price, d.secondLegSequences);
    if (!a.ok) return MarkAndFocus(TradeDialog::FillTrigger, d.*(second ? &M::secondLimitPrice : &M::price));
    (second ? d.secondMaxHands : d.maxHands).Text = a.max;
    if (!a.max.empty() && AmountOverMaximum((second ? d.secondAmount : d.amount).Text, a.maxTrim)) {
      Warn("超出最大可委托量[" + Utf(a.max) + "]");
      MarkAndFocus(TradeDialog::FillTrigger, d.*(second ? &M::secondAmount : &M::amount));
    }
  }

  void ArbitragePriceChecked(const PriceAnswer& a) {
    using M = ArbitrageEntrustDialogModel;
    M& d = m_.dialogs.arbitrage;
    bool second = SecondLeg(d.price, d.secondLegSequences);
    // A refusal marks the leg's side field. Otherwise the maximum is only shown; no amount is
    // tested against it.
    if (!a.ok) return MarkAndFocus(TradeDialog::Arbitrage, d.*(second ? &M::secondSide : &M::side));
    (second ? d.secondMaxHands : d.maxHands).Text = a.max;
  }

  void BatchPriceChecked(const PriceAnswer& a) {
    if (!a.ok) return MarkAndFocus(TradeView::BatchOrders, m_.ticket.batch.price);
    m_.ticket.batch.maxAmount.Text = a.max;
    if (!a.max.empty() && OverMaximum(m_.ticket.batch.amount, a.maxTrim)) {
      Warn("超出最大可委托量[" + Utf(a.max) + "]");
      MarkAndFocus(TradeView::BatchOrders, m_.ticket.batch.amount);
    }
  }

  void PrePriceChecked(const PriceAnswer& a) {
    if (!a.ok) return MarkAndFocus(TradeView::PreEntered, m_.ticket.pre.price);
    m_.ticket.pre.maxAmount.Text = a.max;
    m_.ticket.pre.bar.maxAmount.Text = a.maxTrim;
    if (m_.ticket.pre.amount.TabOrder < m_.ticket.pre.price.TabOrder &&
        OverMaximum(m_.ticket.pre.amount, a.maxTrim)) {
      Warn("超出最大可委托量[" + Utf(a.maxTrim) + "手]");
      MarkAndFocus(TradeView::PreEntered, m_.ticket.pre.amount);
    }
  }

  void ComparePriceChecked() {
    using M = PriceSpringEntrustDialogModel;
    M& d = m_.dialogs.priceTrigger;
    // Only the requesting page and the open dialog are tested, so the answer is still taken when
    // another page has become active meanwhile.
    if (!(m_.RequestPage == TradeView::Tickets && m_.RequestSubPage == TradeView::PriceTrigger &&
          Open(TradeDialog::PriceTrigger)))
      return;
    if (!AnswerOk(c_.op)) return MarkAndFocus(TradeDialog::PriceTrigger, d.comparePrice);
    std::string max = GetField(FirstAnswerRow(c_.op.AnswerBody), 0);
    d.maxHands.Text = max;
    if (max.empty() || !AmountOverMaximum(d.amount.Text, TrimText(max))) return;
    c_.host.PlaySoundEvent(6);
    c_.host.CenteredMessageBox("委托手数大于最大开仓量[" + Utf(max) + "]！", BoxType::Warning, kButtonsOk);
    m_.MarkChanged(TradeDialog::PriceTrigger, d.limitPrice);
    m_.FocusIfEnabled(d.amount);
  }

  AnswerContext& c_;
  SessionModel& m_;
};

}  // namespace

void HandleCodeCheckAnswer(AnswerContext& c, TFunctionNumber fn) { CodeAnswers(c).Handle(fn); }

void RegisterCodeCheckAnswers(AnswerReception& reception, AnswerContext& c) {
  // The context is captured by reference and each answer builds a fresh CodeAnswers on it, so it
  // must outlive the registration.
  reception.SetHandler(AnswerFamily::CodeCheck, [&c](TFunctionNumber fn) { HandleCodeCheckAnswer(c, fn); });
}

}  // namespace deltrex
