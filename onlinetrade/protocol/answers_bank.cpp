/*
 * Turns the bank and reservation answers into model state. Handle picks a method by function
 * number, and that method reads bar-separated fields of the answer body into combos, lists and
 * limits. The handler object lives for one answer only, so what must last longer sits in the model
 * or the context state. A successful transfer leaves its result text there and, for direction
 * "04", a pending entry; a later journal answer shows the text once and removes the entry when its
 * serial has finished.
 */
#include "onlinetrade/protocol/answers_bank.h"

#include <cmath>
#include <cstdio>

#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/packet_header.h"
#include "platform/text.h"

namespace deltrex {

std::string BankBusinessText(std::string_view code) {
  if (code == "01") return plat::Utf8ToGbk("银转期");
  if (code == "02") return plat::Utf8ToGbk("期转银");
  if (code == "04") return plat::Utf8ToGbk("查询银行余额");
  return std::string(code);
}

namespace {

// Ends every field with a bar, the last one too: Row({"4", "7"}) gives "4|7|". Banks relies on
// this when it appends more columns.
std::string Row(std::initializer_list<std::string> fields) {
  std::string row;
  for (const std::string& f : fields) row += f + '|';
  return row;
}

// Fifteen significant digits without trailing zeros, so 1234.50 gives "1234.5".
std::string ShortestFloat(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

// The result points into the vector and holds only until that vector changes; null means that no
// bank has the id.
const SessionModel::BankRow* FindBank(const std::vector<SessionModel::BankRow>& banks, std::string_view id) {
  for (const SessionModel::BankRow& b : banks)
    if (b.Id == id) return &b;
  return nullptr;
}

// Works through references to the context, its model and the model's bank part, so an object must
// not outlive the context.
class BankAnswers {
 public:
  explicit BankAnswers(AnswerContext& c) : c_(c), m_(c.model), b_(c.model.bank) {}

  void Handle(TFunctionNumber fn) {
    // A failed 5404, 5405 or 5502 is dropped and the fields keep their values; 5402, 5403, 5504
    // and the two Result cases deal with failure themselves.
    bool ok = AnswerOk(c_.op);
    switch (fn) {
      case 5401: Banks(); break;
      case 5402: Transfer(ok); break;
      case 5403: TransferJournal(ok); break;
      case 5404:
        if (ok) AccountInformation();
        break;
      case 5405:
        if (ok) KeptFunds();
        break;
      case 5501: Result(ok, "预约登记成功,请等待确认！"); break;
      case 5502:
        if (ok) Reservations();
        break;
      case 5503:
        if (AnswerErrorFlag(c_.op) == '1') c_.host.MessageDlg(TrimText(AnswerMessage(c_.op)), BoxType::Warning);
        // Asked for after a refusal too, so the list follows the back end either way.
        c_.host.QueryReservations();
        break;
      case 5504: ReservationBanks(ok); break;
      case 5505: Result(ok, "预约登记取消成功！"); break;
      default: break;
    }
  }

 private:
  // Selects the first item of the combo and shows the account of its bank.
  void FirstBankAccount(SessionModel::Control& ctl, const std::vector<SessionModel::BankRow>& banks) {
    // Items[0] needs an item; with an empty combo the account text stays as it was.
    if (ctl.Items.empty()) return;
    ctl.ItemIndex = 0;
    // Combo items start with the bank id and a blank, so the first word is the key into the bank
    // rows. A miss blanks the account.
    const SessionModel::BankRow* bank = FindBank(banks, FirstWord(ctl.Items[0]));
    b_.withdrawal.fundAccount.Text = bank ? bank->Account : std::string();
  }

  void Banks() {
    SessionModel::List& list = b_.transfer.accounts;
    SessionModel::Control& bankCombo = b_.transfer.bank;
    SessionModel::Control& reserveCombo = b_.withdrawal.bank;
    // Everything is emptied first, so a repeated answer does not list a bank twice.
    list.Rows.clear();
    bankCombo.Items.clear();
    bankCombo.ItemIndex = -1;
    reserveCombo.Items.clear();
    reserveCombo.ItemIndex = -1;
    m_.TransferBanks.clear();
    // With item 1 chosen, the reservation combo offers the transfer banks as well. Otherwise it
    // stays empty here, and the FirstBankAccount call at the end changes nothing.
    bool reservationByTransferBanks = b_.withdrawal.kind.ItemIndex == 1;
    for (const std::string& r : AnswerRows(c_.op.AnswerBody)) {
      auto f = [&](int n) { return GetField(r, n); };
      std::string item = f(0) + ' ' + f(3);
      if (reservationByTransferBanks) {
        reserveCombo.Items.push_back(item);
        m_.TransferBanks.push_back({f(0), f(3), f(1)});
      }
      bankCombo.Items.push_back(item);
      // Id, name, account, personal id, then each bank attribute in its own column.
      std::string row = Row({f(0), f(3), f(1), f(2)});
      // Nine more columns after the first four, thirteen in all.
      for (int n = 4; n <= 12; ++n) row += f(n) + '|';
      list.Rows.push_back(row);
    }
    if (!bankCombo.Items.empty()) {
      bankCombo.ItemIndex = 0;
      if (c_.op.ServerVersion == "2006") c_.host.QueryGuaranteeFund();
    } else {
      b_.transfer.panel.Enabled = false;
    }
    FirstBankAccount(b_.withdrawal.bank, m_.TransferBanks);
  }

  void Transfer(bool ok) {
    if (!ok) {
      // Otherwise a later journal answer would show the success text of an earlier transfer.
      m_.BankResultText.clear();
      c_.host.CenteredMessageBox(m_.LastStatusText, BoxType::Error, kButtonsOk);
      return;
    }
    std::string serial = GetField(FirstAnswerRow(c_.op.AnswerBody), 0);
    SendNow(c_, 5404, RequestPrefix(c_.op) + c_.op.FundPassword);
    m_.MarkChanged(TradeView::BankTransfer, b_.transfer.bank);
    TRDisplay status{'2', "转帐请求发送成功！"};
    if (SelectedWord(b_.transfer.direction) == "04") {
      char time[32];
      std::snprintf(time, sizeof time, "%.10g", c_.host.TimeOfDay());
      std::string sequence = HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4);
      // Field order matters: TransferJournal finds the entry again by "4" in field 0 and the
      // serial in field 3.
      c_.state.PendingList.push_back(Row({"4", time, sequence, serial}));
    }
    ShowStatus(m_, status);
    // The re-reads that follow leave the outcome readable.
    m_.OrderOutcomeAt = c_.host.TimeOfDay();
    b_.transfer.amount.Text.clear();
    b_.transfer.amountAgain.Text.clear();
    b_.transfer.amountInWords.Text.clear();
    c_.host.BankChosen();
    if (m_.ActivePage == TradeView::BankTransfer) m_.FocusIfEnabled(b_.transfer.bank);
    c_.host.PlaySoundEvent(5);
    // Kept for TransferJournal, which shows it again after the journal is redrawn and then clears
    // it.
    m_.BankResultText = status.Text;
    c_.host.QueryBankCurrents();
    c_.host.QueryFund();
    m_.RecvRequeryFlag = true;
  }

  void TransferJournal(bool ok) {
    if (ok) {
      SessionModel::List& list = b_.transfer.journal;
      std::vector<std::string> rows = AnswerRows(c_.op.AnswerBody);
      PagedRefresh(list, [&] {
        for (const std::string& r : rows) {
          auto f = [&](int n) { return GetField(r, n); };
          // State "2" or "3" ends the wait for the entry with the same serial; with other states
          // it stays pending.
          if (f(10) == "3" || f(10) == "2") {
            auto& pending = c_.state.PendingList;
            std::erase_if(pending, [&](const std::string& e) { return GetField(e, 0) == "4" && GetField(e, 3) == f(1); });
          }
          double time = 0;
          // Only a time that reads as a number is formatted; other text goes into the row
          // untouched.
          std::string timeText = TryTextToFloat(TrimText(f(6)), time) ? IntToTimeText(ClampToInt(time)) : f(6);
          list.Rows.push_back(Row({f(7), timeText, f(1), BankBusinessText(f(3)), f(8),
                                   FormatMoney(TextToFloat(f(4), 0), false), f(9), f(5), f(0), f(2)}));
        }
      });
    } else if (m_.ActivePage == TradeView::BankTransfer) {
      b_.transfer.amount.TextSelected = true;
      m_.FocusIfEnabled(b_.transfer.amount);
    }
    // Done after a failed journal answer as well; clearing the text keeps it from showing again at
    // the next refresh.
    if (!m_.BankResultText.empty()) {
      ShowStatusText(m_, '2', m_.BankResultText);
      m_.BankResultText.clear();
    }
  }

  void AccountInformation() {
    std::string r = FirstAnswerRow(c_.op.AnswerBody);
    b_.transfer.personalId.Text = GetField(r, 0);
    b_.transfer.singleLimit.Text = GetField(r, 1);
    b_.transfer.totalLimit.Text = GetField(r, 4);
    c_.host.QueryFund();
  }

  void KeptFunds() {
    const std::string& body = c_.op.AnswerBody;
    // Without a bar, find gives npos and the whole body is read. Text that is no number counts as
    // 0.
    m_.GuaranteeFund = TextToFloat(TrimText(body.substr(0, body.find('|'))), 0);
    c_.host.QueryFund();
  }

  void Result(bool ok, const char* success) {
    if (ok) c_.host.MessageDlg(success, BoxType::Information);
    else c_.host.MessageDlg(TrimText(AnswerMessage(c_.op)), BoxType::Warning);
    c_.host.QueryReservations();
  }

  void Reservations() {
    SessionModel::List& list = b_.withdrawal.list;
    bool hideCancelled = b_.withdrawal.hideCancelled.Checked, hideDone = b_.withdrawal.hideDone.Checked;
    int selected = list.Selected;
    for (const std::string& r : AnswerRows(c_.op.AnswerBody)) {
      auto f = [&](int n) { return GetField(r, n); };
      // Rows without field 3 are skipped; field 12 is the state that the two boxes filter on, "3"
      // for cancelled and "2" for done.
      if (f(3).empty() || (hideCancelled && f(12) == "3") || (hideDone && f(12) == "2")) continue;
      // Cuts to two decimals instead of rounding: 1234.567 becomes 123456.7, then 123456, then
      // 1234.56.
      double amount = std::trunc(TextToFloat(f(11), 0) * 100) / 100;
      list.Rows.push_back(
          Row({f(3), f(6), ShortestFloat(amount), f(8), f(9), f(13), f(14), f(0), f(7), f(12), f(10), f(5)}));
    }
    // Keeps the row index, not the reservation: index 5 with three rows falls back to 0. An empty
    // list leaves Selected alone.
    if (!list.Rows.empty()) list.Selected = selected >= 0 && selected < static_cast<int>(list.Rows.size()) ? selected : 0;
    list.Tag = 0;
    list.Enabled = true;
    m_.Focused = list;
  }

  void ReservationBanks(bool ok) {
    SessionModel::Control& combo = b_.withdrawal.bank;
    if (ok) {
      m_.BespeakBanks.clear();
      combo.Items.clear();
      combo.ItemIndex = -1;
      for (const std::string& r : AnswerRows(c_.op.AnswerBody)) {
        combo.Items.push_back(GetField(r, 0) + "  " + GetField(r, 1));
        m_.BespeakBanks.push_back({GetField(r, 0), GetField(r, 1), GetField(r, 2)});
      }
    }
    // Runs after a failure too, with the combo and BespeakBanks still holding their earlier
    // contents.
    FirstBankAccount(b_.withdrawal.bank, m_.BespeakBanks);
  }

  AnswerContext& c_;
  SessionModel& m_;
  BankModel& b_;
};

}  // namespace

void HandleBankAnswer(AnswerContext& c, TFunctionNumber fn) { BankAnswers(c).Handle(fn); }

void RegisterBankAnswers(AnswerReception& reception, AnswerContext& c) {
  // The handler keeps a reference to the context, which must therefore live as long as the handler
  // can be called.
  reception.SetHandler(AnswerFamily::Bank, [&c](TFunctionNumber fn) { HandleBankAnswer(c, fn); });
}

}  // namespace deltrex
