/*
 * Runs the transfer form: it checks the user's entries, has TBankTrans send the request, and shows
 * the answers in a grid and a state line. The constructor creates trans_, which queries at once;
 * OnShow connects its callbacks and loads what has arrived by then. Later packages enter through
 * ReceivePackage and come back through those callbacks. FormClose destroys trans_, and the methods
 * that need it test for null first, so a closed form ignores late replies and clicks.
 */
#include "orderclient/windows/bank_transfer_window.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "orderclient/engine/links.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/share/number_text.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/windows/list_grids.h"

namespace corvord {

namespace {

constexpr const char* kBalanceTitle = "可转资金查询：";
constexpr plat::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;

}  // namespace

TfrmBank::TfrmBank(ListEngine& engine, ListHost& host, BankTransferLink& link)
    : TFatherForm(engine, host, "frmBank", "银期转帐"), link_(link), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxSecuser", "期货流水"}, {"dxBankser", "银行流水"}, {"dxDirect", "转帐方向"}, {"dxState", "转帐状态"},
              {"dxMoney", "转帐金额"}, {"dxUserNo", "资金帐号"}, {"dxBankId", "转帐银行"}, {"dxBankNo", "银行帐号"},
              {"dxMsg", "反馈信息"}, {"dxDate", "转帐日期"}, {"dxTime", "转账时间"}, {"dxOrganiger", "发起方"},
              {"dxDeviceId", "转帐设备"}, {"dxPersonName", "客户姓名"}, {"dxKey", "关键字"}, {"dxSecuId", "营业部"}},
             "dxKey");
  // The hidden column holds the record's key, by which UpdateRecordRow finds the row again.
  const int key = grid_->ColumnByName("dxKey");
  grid_->SetColumnTag(key, 1000);
  grid_->SetColumnVisible(key, false);
  for (int c = 0; c < grid_->ColumnCount(); ++c) grid_->SetColumnWidth(c, 75);
  grid_->onCustomDrawCell = [this](plat::TreeListCellDraw& d) {
    if (d.selected || d.column != grid_->ColumnByName("dxOrganiger")) return;
    d.text = grid_->Cell(d.row, d.column) == "银行" ? kRed : kBlue;
  };
  // Comes after the columns and their default widths exist, so that a saved layout can replace
  // them. FormClose saves under the same two names.
  RestoreLayout(*grid_, "dxTreeList", "Bank");
  trans_ = std::make_unique<TBankTrans>(link_);
  // The sink captures this form, so it has to be cleared before the form goes away.
  link_.SetFailedSink([this](const std::string& text) { ShowState(text); });
}

TfrmBank::~TfrmBank() {
  // After FormClose trans_ is null and the sink already cleared; clearing again could remove one
  // that another form has set since.
  if (trans_) link_.SetFailedSink(nullptr);
}

void TfrmBank::OnShow() {
  Attach();
  if (OnStateChanged) OnStateChanged();
}

void TfrmBank::Attach() {
  if (!trans_) return;
  // OnCashList has to be set before ReportAllRecords, which calls it at once. That call brings in
  // the records that arrived before the form was shown; OnCash then takes the later ones.
  trans_->OnCashList = [this](const std::vector<const TBankCash*>& list) { ShowRecords(list); };
  trans_->OnMessage = [this](const std::string& amount, const std::string& message) { ShowBalance(amount, message); };
  trans_->ReportAllRecords();
  trans_->OnCash = [this](const TBankCash& r) { RecordArrived(r); };
  cbBankName.SetItems(trans_->GetBankNames());
  if (cbBankName.Items.size() == 1) cbBankName.ItemIndex = 0;
  // The accounts depend on the chosen bank, so they are filled after a sole bank has been
  // preselected.
  cbBankAcc.SetItems(trans_->GetBankAccounts(cbBankName.Text()));
  if (cbBankAcc.Items.size() == 1) cbBankAcc.ItemIndex = 0;
}

void TfrmBank::FormClose() {
  if (!trans_) return;
  link_.SetFailedSink(nullptr);
  SaveLayout(*grid_, "dxTreeList", "Bank");
  host_.SetDownPanelVisible(true);
  // The stored accounts and records go with trans_. The constructor is what creates it, so showing
  // the closed form again attaches nothing.
  trans_.reset();
  Hide();
  if (OnClosed) OnClosed();
}

void TfrmBank::ReceivePackage(const TISO8583Package& pkg) {
  if (trans_) trans_->HandleReply(pkg);
}

void TfrmBank::ShowState(const std::string& text) {
  lbState = TrimText(text);
  if (OnStateChanged) OnStateChanged();
}

void TfrmBank::ShowBalance(const std::string& amount, const std::string& message) {
  edUseMoney = TrimText(amount);
  lbState = kBalanceTitle + message;
  if (OnStateChanged) OnStateChanged();
}

bool TfrmBank::FundPasswordWrong() const { return TrimText(edMoneyPsw) != TrimText(link_.SessionPassword()); }

// A disabled password field is not read, even if text is left in it; the agreed placeholder goes
// out instead.
std::string TfrmBank::BankPassword() const {
  return edBankPswEnabled ? TrimText(edBankPsw) : link_.BankPasswordPlaceholder();
}

// Every failed check in one warning box, the first one's control focused; true when any failed.
bool TfrmBank::Refused(const std::vector<std::pair<std::string, std::string>>& failed) {
  FocusedControl.clear();
  if (failed.empty()) return false;
  FocusedControl = failed.front().second;
  // The texts are gathered first and the closing call with true shows them together. Callers add
  // failures in the order of their checks, which decides the control that gets the focus.
  for (const auto& f : failed) CollectCheckMessage(f.first, nullptr, false);
  return CollectCheckMessage({}, nullptr, true);
}

void TfrmBank::btnSendClick() {
  lbState.clear();
  if (!trans_) return;
  std::vector<std::pair<std::string, std::string>> failed;
  std::string code;
  if (cbTrType.ItemIndex == 0)
    code = "01";
  else if (cbTrType.ItemIndex == 1)
    code = "02";
  else
    failed.push_back({"请选择正确的转帐方向", "cbTrType"});
  if (cbBankName.ItemIndex < 0) failed.push_back({"请选择正确的转帐银行", "cbBankName"});
  if (FundPasswordWrong()) failed.push_back({"资金密码错误", "edMoneyPsw"});
  if (edBankPswEnabled && TrimText(edBankPsw).empty() && cbTrType.ItemIndex == 0)
    failed.push_back({"银行密码不能为空", "edBankPsw"});
  const std::string amountText = TrimText(edTrMoney);
  const std::string amount = FormatAmount(amountText);
  // An empty amount field also ends up here, as edTrMoneyChange turns it into "0". The empty
  // result tested next means no number, a negative one or more than 1e12.
  if (amountText == "0")
    failed.push_back({"转帐金额不能为零", "edTrMoney"});
  else if (amount.empty())
    failed.push_back({"请输入正确的转帐金额", "edTrMoney"});
  // A refusal leaves before the wipe below, so the passwords need not be typed again to correct
  // another field.
  if (Refused(failed)) return;
  trans_->SendRequest(cbBankName.Text(), TrimText(cbBankAcc.Text()), BankPassword(), amount, code);
  // Each transfer asks for the passwords again; none stays in memory.
  WipeText(edBankPsw);
  WipeText(edMoneyPsw);
}

// Choosing a direction queries the transferable balance straight away, "31" for bank to futures
// and "32" for the reverse; the answer arrives later through ShowBalance.
void TfrmBank::cbTrTypeChange() {
  lbState.clear();
  edUseMoney.clear();
  if (!trans_) return;
  std::string code;
  if (cbTrType.ItemIndex == 0) {
    code = "31";
  } else if (cbTrType.ItemIndex == 1) {
    code = "32";
  } else {
    edUseMoney = "0";
    lbState = kBalanceTitle;
    return;
  }
  // The bank password is asked for just when money leaves the bank, and not at 建设银行, whose name
  // contains "建设". In the other cases BankPassword supplies the placeholder.
  edBankPswEnabled = code == "31" && cbBankName.Text().find("建设") == std::string::npos;
  std::vector<std::pair<std::string, std::string>> failed;
  if (cbBankName.ItemIndex < 0) failed.push_back({"请选择正确的转帐银行", "cbBankName"});
  if (FundPasswordWrong()) failed.push_back({"资金密码错误", "edMoneyPsw"});
  if (Refused(failed)) return;
  trans_->SendRequest(cbBankName.Text(), TrimText(cbBankAcc.Text()), BankPassword(), {}, code);
}

void TfrmBank::cbBankNameDropDown() {
  if (!trans_) return;
  const std::string chosen = cbBankName.Text();
  cbBankName.SetItems(trans_->GetBankNames());
  // The choice is restored by name because its index can move: with 建设银行 alone at 0, a newly
  // arrived account at 工商银行 sorts first and pushes it to 1.
  for (std::size_t i = 0; i < cbBankName.Items.size(); ++i)
    if (cbBankName.Items[i] == chosen) cbBankName.ItemIndex = static_cast<int>(i);
}

void TfrmBank::cbBankNameChange() {
  if (!trans_) return;
  cbBankAcc.SetItems(trans_->GetBankAccounts(cbBankName.Text()));
  cbBankAcc.ItemIndex = cbBankAcc.Items.empty() ? -1 : 0;
  edBankPswEnabled = cbBankName.Text().find("建设") == std::string::npos;
}

bool TfrmBank::edTrMoneyKeyPress(char key) const {
  if (key == '\b') return true;
  const bool digit = key >= '0' && key <= '9';
  if (!digit && key != '.') return false;
  const std::size_t point = edTrMoney.find('.');
  if (point == std::string::npos) return true;
  if (key == '.') return false;
  // "12.5" has one decimal and accepts another digit; "12.50" has two and refuses it.
  return edTrMoney.size() - point - 1 < 2;
}

void TfrmBank::edTrMoneyChange() {
  if (TrimText(edTrMoney).empty()) edTrMoney = "0";
}

std::string TfrmBank::FormatAmount(const std::string& text) {
  double v = 0;
  // An empty result marks a refused amount. The upper bound keeps the text within 16 characters,
  // well inside the buffer; "12.5" becomes "12.50".
  if (!ParseNumber(text, v) || v < 0 || v > 1e12) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string TfrmBank::FormatDateText(const std::string& text, char separator) {
  const std::size_t n = text.size();
  if (n <= 5) return text;
  // Counting from the end serves both lengths: "20240305" becomes 2024-03-05 and "090507" becomes
  // 09:05:07. Five characters or fewer are returned unchanged.
  return text.substr(0, n - 4) + separator + text.substr(n - 4, 2) + separator + text.substr(n - 2);
}

void TfrmBank::FillRecordRow(int row, const TBankCash& r) {
  plat::TreeListModel& m = grid_->Model();
  auto set = [&](const char* column, std::string text) { m.SetCell(row, m.ColumnByName(column), std::move(text)); };
  set("dxSecuser", r.SecuSerial);
  set("dxBankser", r.BankSerial);
  set("dxDirect", TBankTrans::TableText(BankTextKind::Direct, r.TransCode));
  set("dxState", TBankTrans::TableText(BankTextKind::State, r.State));
  set("dxMoney", r.Money);
  set("dxUserNo", r.UserNo);
  set("dxBankId", TBankTrans::TableText(BankTextKind::BankId, r.BankId));
  set("dxBankNo", r.BankAccount);
  set("dxMsg", trans_ ? trans_->ErrorText(r.BankId, r.BankReturn) : r.BankReturn);
  set("dxDate", FormatDateText(r.Date, '-'));
  set("dxTime", FormatDateText(r.Time, ':'));
  set("dxOrganiger", TBankTrans::TableText(BankTextKind::Organiger, r.Organiger));
  set("dxDeviceId", TBankTrans::TableText(BankTextKind::DeviceId, r.DeviceId));
  set("dxPersonName", r.PersonName);
  set("dxKey", r.Key);
  set("dxSecuId", r.Branch);
}

void TfrmBank::ShowRecords(const std::vector<const TBankCash*>& records) {
  std::vector<const TBankCash*> list = records;
  // The list arrives in key order, and the stable sort keeps that order among records with the
  // same futures serial.
  std::stable_sort(list.begin(), list.end(),
                   [](const TBankCash* a, const TBankCash* b) { return KeyAfter(a->SecuSerial, b->SecuSerial); });
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  m.Clear();
  for (const TBankCash* r : list) FillRecordRow(m.AddRow(), *r);
  m.EndUpdate();
}

void TfrmBank::RecordArrived(const TBankCash& record) {
  // While the form is not current the grid is left alone; the record stays in trans_ and is listed
  // at the next OnShow.
  if (IsCurrent()) UpdateRecordRow(record);
}

void TfrmBank::UpdateRecordRow(const TBankCash& record) {
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  // The search goes by key and not by position, so a changed state reaches its row wherever
  // sorting has put it.
  const int row = FindTreeListNode(m, m.ColumnByName("dxKey"), false, true, record.Key);
  if (row >= 0) FillRecordRow(row, record);
  m.EndUpdate();
}

}  // namespace corvord
