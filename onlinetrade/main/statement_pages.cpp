/*
 * Asks for daily and monthly statements, shows the ones saved on disk, and confirms, prints or
 * saves them. A query checks its date, empties the shown memo and the shared BillBuffer, then
 * sends request 5306; a confirmation passes the certificate check, raises BillConfirmPending and
 * sends 5307. The page and the must-confirm window work on the same session state: the window's
 * timer waits for BillConfirmedFlag and uses it up. A batch run is the page's confirmation
 * repeated, one client for each step.
 */
#include "onlinetrade/main/statement_pages.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/packet_header.h"
#include "platform/files.h"
#include "platform/fixed_font.h"
#include "platform/printer.h"
#include "platform/shell_open.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// An empty memo counts as blank too, because all_of is true for an empty range. Callers rely on
// this to keep buttons off when no file was read.
bool BlankMemo(const StringList& memo) {
  return std::all_of(memo.begin(), memo.end(), [](const std::string& l) { return TrimText(l).empty(); });
}

// Splits at line feeds and drops one carriage return before each, so "a\r\nb\r\n" gives "a" and
// "b" with no empty third line. Blank lines in the middle are kept.
StringList TextLines(std::string_view text) {
  StringList lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // The last line may lack a line feed. Without this exit, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string Joined(const StringList& lines) {
  std::string text;
  for (const std::string& l : lines) (text += l) += "\r\n";
  return text;
}

// On a certificate session the USB key is checked again before a confirmation goes out.
bool CertificateStillValid(AnswerContext& c, const CertRechecker& recheck) {
  if (!c.op.CertificateRequired) return true;
  // A missing checker counts as Failed, so a certificate session cannot confirm without one. Only
  // a key of another owner brings up a message here; Failed returns false silently.
  const CertRecheck r = recheck ? recheck() : CertRecheck::Failed;
  if (r == CertRecheck::OtherOwner) c.host.CenteredMessageBox("证书错误,请退出重新登录！", BoxType::Error, kButtonsOk);
  return r == CertRecheck::Ok;
}

}  // namespace

std::string StatementDateError(std::string_view date) {
  const std::string text = "日期输入非法，请按正确格式输入[YYYYMMDD]";
  if (date.size() != 8 || !AllDigits(date)) return text;
  try {
    // Eight digits can still name no calendar day, so an exception from the conversion ends in the
    // same text as a wrong shape.
    CheckedIntToDate(plat::LeadingInteger<int>(date));
  } catch (const std::exception&) {
    return text;
  }
  return {};
}

std::string StatementMonthError(std::string_view month) {
  const std::string text = "日期输入非法，请按正确格式输入[YYYYMM]";
  if (month.size() != 6 || !AllDigits(month)) return text;
  // The shape check above guarantees six digits, so substr(4) is exactly the month: "202612" gives
  // 12 and passes, "202613" gives 13 and is refused.
  const int m = plat::LeadingInteger<int>(month.substr(4));
  if (m < 1 || m > 12) return text;
  return {};
}

StringList ReadStatementLines(const std::string& path) {
  auto bytes = plat::ReadFileBytes(path, kMaxBillBytes);
  return bytes ? TextLines(*bytes) : StringList{};
}

StringList LoadStatementMemo(const std::string& path) { return BillMemoFilter(ReadStatementLines(path)); }

bool PrintStatement(plat::Printer& printer, const StringList& linesGbk, std::string_view title) {
  printer.SetOrientation(plat::Printer::Orientation::Portrait);
  printer.SetTitle(title);
  QPrinter* q = printer.qprinter();
  if (!q) return false;
  // Page size, orientation and margins are set before the painter begins, because the height of
  // its viewport is what decides the page breaks below.
  q->setPageSize(QPageSize(QPageSize::A4));
  q->setPageOrientation(QPageLayout::Portrait);
  q->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(q)) return false;
  QFont font = plat::FixedPitchFont(9);
  painter.setFont(font);
  const QFontMetrics metrics(painter.font());
  const int pageHeight = painter.viewport().height();
  // drawText takes the baseline, not the top of the line, so the first line starts one ascent down
  // to be fully visible.
  int y = metrics.ascent();
  for (const std::string& line : linesGbk) {
    // Breaks before a line whose descenders would pass the bottom. With ascent 10, descent 3,
    // spacing 14 and height 100, the baselines run from 10 to 94; the next, 108, starts a new page
    // at 10 again.
    if (y + metrics.descent() > pageHeight) {
      q->newPage();
      y = metrics.ascent();
    }
    painter.drawText(0, y, QString::fromStdString(plat::GbkToUtf8(line)));
    y += metrics.lineSpacing();
  }
  return painter.end();
}

std::string StatementPages::ClientDir(std::string_view client) const {
  std::string dir = c_.state.ProgramDir;
  // A slash is added only when one is missing, and an empty program directory stays empty, so the
  // result is then a relative path and not one from the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + std::string(client);
}

std::string StatementPages::ChosenDayClient() const {
  std::string chosen = FirstWord(c_.model.reports.dailyClient);
  return chosen.empty() ? std::to_string(c_.op.ClientNo) : chosen;
}

// Builds the "client|password|" tail of a request. With the agent page visible, the chosen client
// is looked up by the first field of its row and the third field is sent with it; otherwise the
// logged-in client and password are used. A client without a row still gets both separators, so
// the fields after it keep their places.
std::string StatementPages::ClientPart(std::string_view chosenItem) const {
  const SessionModel& m = c_.model;
  std::string chosen = FirstWord(chosenItem);
  if (m.agentOrderPageVisible && !chosen.empty()) {
    const int row = FindRowByField(m.AgentClients, 0, '|', chosen);
    return chosen + '|' + (row >= 0 ? GetField(m.AgentClients[row], 2) : std::string()) + '|';
  }
  return std::to_string(c_.op.ClientNo) + '|' + c_.op.TradePassword + '|';
}

bool StatementPages::QueryDay(std::string_view date) {
  SessionModel& m = c_.model;
  // The model takes the typed date before the check, so a refused date remains in the field that
  // gets the focus back.
  m.system.statementDay.Text = std::string(date);
  if (const std::string error = StatementDateError(date); !error.empty()) {
    c_.host.CenteredMessageBox(error, BoxType::Information, kButtonsOk);
    if (m.system.statementDay.Enabled) m.Focused = m.system.statementDay;
    m.reports.canQuery = true;
    m.reports.canConfirm = m.reports.canPrint = m.reports.canSave = false;
    m.reports.canBatchConfirm = false;
    return false;
  }
  m.reports.dailyShown = true;
  m.reports.daily.clear();
  m.BillBuffer.clear();
  // The query button goes off before sending, so a second query cannot start while one is out.
  // When nothing could be sent it is switched on again at once.
  m.reports.canQuery = false;
  if (SendFollowUp(c_, 5306,
                   RequestPrefix(c_.op) + "0|0|0|" + std::string(date) + '|' + ClientPart(m.reports.dailyClient)))
    return true;
  m.reports.canQuery = true;
  return false;
}

bool StatementPages::QueryMonth(std::string_view month) {
  SessionModel& m = c_.model;
  if (const std::string error = StatementMonthError(month); !error.empty()) {
    c_.host.CenteredMessageBox(error, BoxType::Information, kButtonsOk);
    if (m.system.statementMonth.Enabled) m.Focused = m.system.statementMonth;
    m.reports.canQueryMonthly = true;
    m.reports.canPrintMonthly = m.reports.canSaveMonthly = false;
    return false;
  }
  m.reports.dailyShown = false;
  m.system.statementMonth.Text = std::string(month);
  m.reports.monthly.clear();
  m.BillBuffer.clear();
  m.reports.canQueryMonthly = false;
  if (SendFollowUp(c_, 5306,
                   RequestPrefix(c_.op) + "1|0|1|" + std::string(month) + '|' + ClientPart(m.reports.monthlyClient)))
    return true;
  m.reports.canQueryMonthly = true;
  return false;
}

void StatementPages::ShowClientReport() {
  SessionModel& m = c_.model;
  const StringList& agents = m.orderClientIds.Items;
  if (!agents.empty()) {
    // Only an empty choice is filled with the first client; one the user already made is kept.
    // This must come before the folder is built, since ChosenDayClient reads dailyClient.
    if (m.reports.dailyClient.empty()) m.reports.dailyClient = agents.front();
    if (m.reports.monthlyClient.empty()) m.reports.monthlyClient = agents.front();
  }
  const std::string dir = ClientDir(ChosenDayClient());
  m.reports.daily = LoadStatementMemo(dir + '/' + kDailyStatementFile);
  m.reports.monthly = LoadStatementMemo(dir + '/' + kMonthlyStatementFile);
  const bool daily = !BlankMemo(m.reports.daily), monthly = !BlankMemo(m.reports.monthly);
  m.reports.canPrint = m.reports.canSave = daily;
  // Confirming is only switched on here: a blank memo leaves the flag as it was, unlike print and
  // save, which follow the memo both ways.
  if (daily) m.reports.canConfirm = true;
  const bool manyClients = m.agentOrderPageVisible && agents.size() > 1;
  m.reports.batchConfirmShown = m.reports.canBatchConfirm = daily && manyClients;
  m.reports.canPrintMonthly = m.reports.canSaveMonthly = monthly;
}

void StatementPages::ClientComboChanged() {
  SessionModel& m = c_.model;
  m.reports.canPrint = m.reports.canSave = m.reports.canConfirm = true;
  if (m.agentOrderPageVisible && m.orderClientIds.Items.size() > 1) m.reports.canBatchConfirm = false;
}

bool StatementPages::SendConfirm(std::string body, const CertRechecker& recheck) {
  // A failed check returns before the pending flag is raised, so no confirmation is marked as
  // pending that was refused here.
  if (!CertificateStillValid(c_, recheck)) return false;
  c_.state.BillConfirmPending = true;
  return SendFollowUp(c_, 5307, std::move(body));
}

bool StatementPages::ConfirmFromPage(const CertRechecker& recheck) {
  const std::string cert = c_.op.CertificateRequired ? "True" : "False";
  return SendConfirm(
      RequestPrefix(c_.op) + c_.op.LastTradeDate + '|' + cert + '|' + ClientPart(c_.model.reports.dailyClient),
      recheck);
}

std::string StatementPages::ProposedSaveName(std::string_view typedDate) {
  return "帐单" + std::string(typedDate) + ".txt";
}

std::string StatementPages::SaveAs(std::string path, bool daily) {
  if (path.empty()) return {};
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // Only a dot after the last slash starts an extension: "/a/bill.prn" becomes "/a/bill.txt",
  // while "/a.b/bill" keeps its folder and becomes "/a.b/bill.txt".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".txt";
  const StringList& memo = daily ? c_.model.reports.daily : c_.model.reports.monthly;
  if (!plat::WriteFileAtomic(path, Joined(memo))) return {};
  return path;
}

std::string StatementPages::MonitorCentreUrl() const {
  const MainTimerState& s = c_.state;
  const std::string& base = c_.op.MarginCentreAddress;
  if (s.MarginCentreMode == "1")
    return base + "/loginByKey.do?companyID=" + UrlEncode(s.MarginCentreCompany) +
           "&userid=" + UrlEncode(std::to_string(c_.op.ClientNo)) + "&keyid=" + UrlEncode(s.MarginCentreKeyId) +
           "&passwd=" + UrlEncode(s.MarginCentrePassword);
  if (s.MarginCentreMode == "2") return base;
  return {};
}

bool StatementPages::OpenMonitorCentre() {
  const std::string url = MonitorCentreUrl();
  if (url.empty()) return false;
  c_.state.MarginCentreOpened = true;
  return plat::OpenUrl(url);   // carries the centre's password: never logged
}

void StatementPages::StartBatchConfirm(const CertRechecker& recheck) {
  batchRecheck_ = recheck;
  batchNext_ = c_.model.orderClientIds.Items.empty() ? -1 : 0;
}

bool StatementPages::BatchConfirmStep() {
  const StringList& clients = c_.model.orderClientIds.Items;
  // The list is read afresh at each step, so one that has shrunk ends the run. Three clients give
  // three steps that return true; the fourth returns false and sets the index back to -1, which
  // ends BatchRunning.
  if (batchNext_ < 0 || batchNext_ >= static_cast<int>(clients.size())) {
    batchNext_ = -1;
    return false;
  }
  // ConfirmFromPage takes its client from dailyClient, so the choice is set first. The index moves
  // on before the sending, so a client whose confirmation was not sent is not tried again, and
  // true means only that a client was taken up.
  c_.model.reports.dailyClient = clients[batchNext_++];
  ConfirmFromPage(batchRecheck_);
  return true;
}

bool StatementPages::CheckPrinterInstalled(const std::vector<std::string>& printers) {
  if (!printers.empty()) return true;
  c_.host.CenteredMessageBox("请检查打印机是否安装好！", BoxType::Error, kButtonsOk);
  return false;
}

// memo_ is declared before okEnabled_ and so is initialised first; BlankMemo therefore sees the
// lines already moved in. Changing the order of the members would break this.
BillConfirmWindow::BillConfirmWindow(AnswerContext context, StringList memoGbk)
    : c_(context), memo_(std::move(memoGbk)), okEnabled_(!BlankMemo(memo_)) {}

std::string BillConfirmWindow::Title() const { return "客户最近交易日帐单『注意：必须确认才能下单』"; }

bool BillConfirmWindow::OkClick(const CertRechecker& recheck) {
  if (!okEnabled_) return false;
  if (!CertificateStillValid(c_, recheck)) return false;
  // Always the logged-in client: the operator part is the fixed "0||".
  const std::string cert = c_.op.CertificateRequired ? "True" : "False";
  c_.state.BillConfirmPending = true;
  return SendFollowUp(c_, 5307,
                      "0||" + std::to_string(c_.op.ClientNo) + '|' + c_.op.TradePassword + '|' + c_.op.LastTradeDate +
                          '|' + cert + '|');
}

bool BillConfirmWindow::TimerTick() {
  if (!c_.state.BillConfirmedFlag) return false;
  // The flag is used up before the message box opens, so a later tick does not report the same
  // confirmation twice.
  c_.state.BillConfirmedFlag = false;
  confirmed_ = true;
  c_.host.CenteredMessageBox("帐单确认成功！", BoxType::Information, kButtonsOk);
  return true;
}

bool BillConfirmWindow::CanClose() {
  // The question is asked only while the statement is unconfirmed and the session's flag is "1";
  // in other cases the window closes without one.
  if (confirmed_ || c_.op.BillConfirmFlag != "1") return true;
  return c_.host.CenteredMessageBox("帐单还没确认，如果退出则不能下开仓单！\n是否真的退出？", BoxType::Warning,
                                    kButtonsYesNo) == kAnswerYes;
}

}  // namespace deltrex
