/*
 * Handles the statement, confirmation, contract code and margin answers. A statement arrives in
 * numbered pieces: each accepted piece is added to the model's BillBuffer and the next one is
 * requested, until page "e" completes the text, which is then saved and shown or held for
 * confirmation. Margin rows are paged in a similar way, by a position taken from the last row.
 * Contract rows are expanded into single contracts, which fill the code list and the quote lists
 * of four exchanges.
 */
#include "onlinetrade/protocol/answers_bill.h"

#include <algorithm>
#include <stdexcept>

#include "onlinetrade/protocol/main_timer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Cuts at CR LF only. A line end at the very end adds no empty line: "a\r\nb\r\n" gives "a" and
// "b".
StringList SplitLines(std::string_view text) {
  StringList lines;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return lines;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A memo without lines counts as blank too, since all_of holds for an empty range.
bool Blank(const StringList& memo) {
  return std::all_of(memo.begin(), memo.end(), [](const std::string& l) { return TrimText(l).empty(); });
}

// Stays within 00 to 99 whatever comes in: 105 gives "05" and -1 gives "99".
std::string TwoDigits(long long n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02lld", ((n % 100) + 100) % 100);
  return buf;
}

}  // namespace

StringList BillMemoFilter(const StringList& bill) {
  StringList out;
  bool lastBlank = true;   // so that blank lines before the text vanish too
  for (const std::string& line : bill) {
    const bool esc = line.find('\x1B') != std::string::npos;
    // Tested before the form feed, so a line holding both is kept. The first five bytes are
    // replaced by 30 blanks; a line of five bytes or fewer becomes blanks only, yet counts as
    // text, so one blank line may follow it.
    if (esc) {
      out.push_back(std::string(30, ' ') + (line.size() > 5 ? line.substr(5) : std::string()));
      lastBlank = false;
      continue;
    }
    // lastBlank is left alone here, so blank lines on both sides of a dropped form feed line still
    // shrink to one.
    if (line.find('\x0C') != std::string::npos) continue;
    const bool blank = TrimText(line).empty();
    if (blank && lastBlank) continue;
    out.push_back(line);
    lastBlank = blank;
  }
  return out;
}

// Builds "code|name" rows for the next contracts of a product, starting with the current month.
// For 20240315, months "1,5,9" and a count of 4, the codes end in 2405, 2409, 2501 and 2505. The
// months must be listed in ascending order, because the search takes the first one above the last
// used.
StringList ProductContracts(std::string_view row, int yyyymmdd) {
  StringList out;
  std::vector<long long> months;
  const std::string monthList = GetField(row, 3);
  for (std::string_view item : SplitFields(monthList, ',')) {
    long long m = IntOr(item, 0);
    // Drops what is not a month; unreadable items come out as 0 and fall away here.
    if (m >= 1 && m <= 12) months.push_back(m);
  }
  if (months.empty()) return out;
  const std::string prefix = GetField(row, 1), product = GetField(row, 2);
  const bool parity = GetField(row, 5) == GbkText("区分"), oneDigit = GetField(row, 6) == "3";
  // The cap bounds the loop whatever count the row names; zero or less makes no contracts.
  const long long count = std::min<long long>(IntOr(GetField(row, 4), 0), kMaxContractsPerProduct);
  const int year = yyyymmdd / 10000 % 100;
  // One below the current month, so that the current month itself still passes the "greater than
  // last" test.
  long long last = yyyymmdd / 100 % 100 - 1, offset = 0;
  // Worked out anew for each contract, because the odd or even mark changes with the year offset.
  auto nameFor = [&] {
    std::string n = product;
    if (parity) n += GbkText((year + offset) % 2 == 0 ? "双" : "单");
    return n;
  };
  for (long long made = 0; made < count; ++made) {
    auto next = std::find_if(months.begin(), months.end(), [&](long long m) { return m > last; });
    // No month is left in this year: go on with the first listed month of the next.
    if (next == months.end()) {
      last = 0;
      ++offset;
      next = months.begin();
    }
    const std::string name = nameFor();
    const std::string mm = TwoDigits(*next);
    std::string yy = TwoDigits(year + offset);
    // Keeps the last digit of the year, so 2405 becomes 405.
    if (oneDigit) yy = yy.substr(1);
    // The size counts bytes, and a Chinese character takes two in GBK: names of up to two such
    // characters get the month sign.
    out.push_back(prefix + yy + mm + '|' + name + mm + (name.size() <= 4 ? GbkText("月") : std::string()));
    last = *next;
  }
  return out;
}

void BillAnswers::Register(AnswerReception& reception) {
  // The handler captures this, so the object must stay alive as long as the reception can call it.
  reception.SetHandler(AnswerFamily::Bill, [this](TFunctionNumber fn) { Handle(fn); });
}

void BillAnswers::Handle(TFunctionNumber fn) {
  const StringList rows = AnswerRows(c_.op.AnswerBody);
  switch (fn) {
    case 5306:
      return Bill(rows);
    case 5307:
      return Confirm();
    case 5308:
      if (!AnswerFailed(c_.op)) ContractCodes(rows);
      return;
    case 5309:
      return Margins(rows);
    default:
      return;
  }
}

void BillAnswers::Bill(const StringList&) {
  SessionModel& m = c_.model;
  TROperator& op = c_.op;
  if (AnswerFailed(op)) {
    m.reports.canQuery = m.reports.canQueryMonthly = true;
    return;
  }
  // A piece holds line ends of its own: the fields are read from the whole body.
  const std::string& body = op.AnswerBody;
  const std::string date = GetField(body, 2), page = GetField(body, 1);
  // The date's length tells the kind: 20240315 is daily, 202403 is monthly.
  const std::string kind = date.size() == 8 ? "0" : "1";
  // The client chosen on the shown page, or the user's own number when none is chosen.
  std::string selected = FirstWord(m.reports.dailyShown ? m.reports.dailyClient : m.reports.monthlyClient);
  if (selected.empty()) selected = std::to_string(op.ClientNo);
  std::string clientPart = std::to_string(op.ClientNo) + '|' + op.TradePassword + '|';
  if (m.agentOrderPageVisible) {
    // On the agent page the password comes from field 2 of the client's row; it stays empty when
    // the client is not in the list.
    int row = FindRowByField(m.AgentClients, 0, '|', selected);
    clientPart = selected + '|' + (row >= 0 ? GetField(m.AgentClients[row], 2) : std::string()) + '|';
  }
  const std::string answered = TrimText(GetField(body, 0));
  // A piece for another client is not used. An answer whose client field is empty, zero or no
  // number is accepted as it is.
  if (answered != selected && IntOr(answered, 0) != 0) {
    // --- statement restarts (statement pages) ---
    if (++restarts_ > kMaxBillRestarts) {
      restarts_ = 0;
      m.BillBuffer.clear();
      m.reports.canQuery = m.reports.canQueryMonthly = true;
      ShowStatus(m, {'1', "帐单客户号与所选客户不符，查询已停止"});
      return;
    }
    // The fetch starts again with the date text of its own kind's field.
    const std::string& asked = kind == "0" ? m.system.statementDay.Text : m.system.statementMonth.Text;
    SendFollowUp(c_, 5306, RequestPrefix(op) + kind + "|0|" + kind + '|' + asked + '|' + clientPart);
    return;
  }
  restarts_ = 0;   // statement restarts (statement pages)
  if (page != "e") {
    // A page that is neither "e" nor a number from 0 up stops the fetch, since no next page can be
    // worked out from it. Page 3 asks for page 4.
    const long long n = IntOr(page, -1);
    if (n < 0) throw EConvertError("'" + page + "' is not a valid integer value");
    m.BillBuffer += GetField(body, 4);
    if (m.BillBuffer.size() > kMaxBillBytes) {
      // Emptied before the throw, so the oversized text does not run into the next statement.
      m.BillBuffer.clear();
      throw std::runtime_error("帐单过大");
    }
    SendFollowUp(c_, 5306,
                 RequestPrefix(op) + kind + '|' + std::to_string(n + 1) + '|' + kind + '|' + date + '|' + clientPart);
  } else {
    std::string text = m.BillBuffer + GetField(body, 4);
    m.BillBuffer.clear();
    c_.state.BillLines = SplitLines(text);
    // Writes the unfiltered lines; only the memo below goes through BillMemoFilter.
    SaveBill(kind);
    // Serves one statement: the flag is cleared again, and the memos and their buttons stay
    // untouched.
    if (c_.state.BillForConfirm) {
      c_.state.ShowBillFlag = true;
      c_.state.BillForConfirm = false;
    } else {
      StringList& memo = kind == "0" ? m.reports.daily : m.reports.monthly;
      memo = BillMemoFilter(c_.state.BillLines);
      // Both memos are tested, because a fetch fills one and leaves the other with its earlier
      // text.
      const bool monthly = !Blank(m.reports.monthly), daily = !Blank(m.reports.daily);
      m.reports.canPrintMonthly = m.reports.canSaveMonthly = monthly;
      m.reports.canPrint = m.reports.canSave = daily;
      if (daily) m.reports.canConfirm = true;
      if (!m.bank.query.holdingClient.Items.empty()) m.reports.batchConfirmShown = m.reports.canBatchConfirm = daily;
    }
  }
  m.reports.canQuery = m.reports.canQueryMonthly = true;
}

void BillAnswers::SaveBill(const std::string& kind) {
  std::string dir = c_.state.ProgramDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += std::to_string(c_.op.ClientNo);
  std::string text;
  for (const std::string& l : c_.state.BillLines) (text += l) += "\r\n";
  // One fixed name for each kind, so a new statement replaces the last one saved.
  const std::string path = dir + (kind == "0" ? "/最近帐单.PRN" : "/最近月帐单.PRN");
  // A failed save is only logged; Bill goes on and still shows the statement.
  if (!plat::MakeDirs(dir) || !plat::WriteFileAtomic(path, text)) c_.host.Log("bill not saved: " + path);
}

void BillAnswers::Confirm() {
  SessionModel& m = c_.model;
  TROperator& op = c_.op;
  const std::string message = AnswerMessage(op);
  // A refusal saying that the statement is already confirmed counts as a confirmation, so the
  // flags below are set for it too.
  const bool already = AnswerFailed(op) && message.find("帐单已经确认") != std::string::npos;
  if (!AnswerFailed(op) || already) {
    c_.state.BillConfirmedFlag = true;
    op.BillConfirmFlag = op.ServerVersion == "2006" ? "2" : "0";
    c_.state.BillConfirmPending = false;
    if (already)
      ShowStatus(m, {'2', "帐单已确认！"});
    else if (op.BillMode == "2" && op.BillParam5 == "0")
      c_.host.CenteredMessageBox(TrimText(m.LastStatusText), BoxType::Information, kButtonsOk);
    return;
  }
  c_.host.CenteredMessageBox(message, BoxType::Error, kButtonsOk);
}

void BillAnswers::ContractCodes(const StringList& rows) {
  SessionModel& m = c_.model;
  SessionModel::QuoteList* lists[] = {&m.quotesZhengzhou, &m.quotesDalian, &m.quotesShanghai,
                                      &m.quotesCffex};
  // The code and quote lists are made afresh: a repeated answer lists each contract once.
  for (SessionModel::QuoteList* l : lists) l->rows.Lines.clear();
  m.unpickedQuoteCodes.Lines.clear();
  const int today = pages_.Today();
  const std::string dashes14 = "|-|-|-|-|-|-|-|-|-|-|-|-|-|-|", dashes13 = "|-|-|-|-|-|-|-|-|-|-|-|-|-|";
  for (const std::string& r : rows) {
    const std::string exchange = GetField(r, 0);
    // An exchange outside these four has no quote list, but its contracts still reach the unpicked
    // codes.
    SessionModel::QuoteList* target = exchange == GbkText("郑州")   ? lists[0]
                                      : exchange == GbkText("大连") ? lists[1]
                                      : exchange == GbkText("上海") ? lists[2]
                                      : exchange == GbkText("中金") ? lists[3]
                                                                 : nullptr;
    const bool wide = target == lists[0] || target == lists[1];
    std::string previousYear;
    const StringList contracts = ProductContracts(r, today);
    for (std::size_t i = 0; i < contracts.size(); ++i) {
      const std::string& row = contracts[i];
      const std::string code = GetField(row, 0);
      // The first contract of a later year carries one quote field less.
      const std::string year = code.substr(0, code.size() - 2);
      // With 2405, 2409, 2501 and 2505 only 2501 counts as new; a product's first contract never
      // does.
      const bool newYear = i > 0 && year != previousYear;
      previousYear = year;
      const auto& chosen = m.pickedQuoteCodes.Lines;
      // Compares whole rows, code and name, so codes already picked are not offered again.
      if (std::find(chosen.begin(), chosen.end(), row) == chosen.end()) m.unpickedQuoteCodes.Lines.push_back(row);
      if (target) target->rows.Lines.push_back(row + (wide && !newYear ? dashes14 : dashes13));
    }
  }
  for (SessionModel::QuoteList* l : lists)
    for (int row = 0; row < static_cast<int>(l->rows.Lines.size()); ++row) {
      const std::string& line = l->rows.Lines[row];
      // Each column ends with a bar, so the number of bars is the number of cells.
      const int columns = static_cast<int>(std::count(line.begin(), line.end(), '|'));
      for (int col = 0; col < columns; ++col) l->flashes.push_back({row, col, l->fontColor, l->fontSize, '1'});
    }
}

void BillAnswers::Margins(const StringList& rows) {
  SessionModel& m = c_.model;
  ListRows& list = m.marginRows;
  // The tag is 10 when Margins itself asked for this page and 0 otherwise; it must be set before
  // BeginPagedRefresh.
  list.Tag = c_.state.MarginListTag;
  const bool first = BeginPagedRefresh(list);
  for (const std::string& r : rows) {
    auto f = [&](int n) { return GetField(r, n); };
    if (f(4) != "1" || TrimText(f(1)).empty()) continue;
    // Field 16 is a ratio: 0.08 is shown as 8 percent.
    list.Lines.push_back(ExchangeName(f(2)) + '|' + f(0) + '|' + f(1) + '|' + f(5) + '|' + f(8) + '|' + f(11) + '|' +
                         f(14) + '|' + ShortFloatText(TextToFloat(f(16), 0) * 100) + "%|");
  }
  EndPagedRefresh(list, first);
  // Reset before the checks that may end the paging, so the next query starts as a fresh one.
  c_.state.MarginListTag = 0;
  // Read from the last row received, even if the filter above left that row out.
  const std::string position = rows.empty() ? std::string() : GetField(rows.back(), 24);
  // A back end that names the same page again would be asked for ever.
  if (position.empty() || (!first && position == m.MarginPagePosition) || list.Lines.size() >= kMaxParameterRows)
    return;
  m.MarginPagePosition = position;
  list.Tag = c_.state.MarginListTag = 10;
  SendFollowUp(c_, 5309, RequestPrefix(c_.op) + "||0|" + position + '|');
}

}  // namespace deltrex
