/*
 * Builds bank-futures transfer requests and keeps the answers in two maps, one of bank accounts
 * and one of transfer records. SendRequest fills a package from the login account, the link and a
 * stored account; HandleReply sorts an answer by FID 37 into a record, an account or a balance
 * message. A request finds its account by the key AddBankAccount builds, so id number and branch
 * stay empty until the "67" reply is stored. The maps share one re-entrant lock, and the callbacks
 * are called without it.
 */
#include "orderclient/windows/bank_transfer.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/msg_deal.h"
#include "orderclient/share/number_text.h"
#include "orderclient/share/trading_records.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

// A bank's id is its index plus one: 建设银行 stands at index 3 and has id "4". TableText and BankIdOf
// both rely on this order and on five entries.
constexpr const char* kBankNames[] = {"工商银行", "农业银行", "农行总行", "建设银行", "交通银行"};

struct CodeText {
  const char* code;
  const char* text;
};

constexpr CodeText kOrganiger[] = {{"B0", "银行"}, {"B1", "银行"}, {"S0", "期货"}, {"S1", "期货"}};
constexpr CodeText kDirect[] = {{"01", "银行→期货"}, {"11", "银行→期货"}, {"02", "期货→银行"}, {"12", "期货→银行"}};
constexpr CodeText kDevice[] = {{"B1", "电话转帐"},   {"B2", "POS转帐"},    {"B3", "自助柜转帐"},
                                {"B4", "资金柜转帐"}, {"B5", "热自助转帐"}, {"B6", "网银转帐"}};
constexpr CodeText kState[] = {{"01", "正在转帐"}, {"02", "转帐成功"},     {"03", "转帐失败"}, {"04", "正在冲正"},
                               {"05", "冲正成功"}, {"06", "冲正失败"},     {"07", "转帐超时"}, {"08", "冲正超时"},
                               {"09", "不在服务时段"}, {"10", "冲正异常"}, {"11", "转帐待核"}};

// The trimmed code is compared without regard to case, so " b0" finds "B0". An unknown code comes
// back exactly as given, so it can still be shown.
template <std::size_t N>
std::string LookUp(const CodeText (&table)[N], std::string_view code) {
  const std::string trimmed = TrimText(code);
  for (const CodeText& e : table)
    if (plat::Utf8EqualNoCase(trimmed, e.code)) return e.text;
  return std::string(code);
}

}  // namespace

// The queries leave before a caller can set a callback; accounts and records that arrive meanwhile
// wait in the maps for ReportAllRecords and the Get methods.
TBankTrans::TBankTrans(BankTransferLink& link) : link_(link) { QueryAccountsAndRecords(); }

TBankTrans::~TBankTrans() {
  OnMessage = nullptr;
  OnCash = nullptr;
  OnCashList = nullptr;
}

// The empty bank name becomes id "0". On the first call no account is stored yet, so both requests
// carry the login as name and user number.
void TBankTrans::QueryAccountsAndRecords() {
  SendRequest({}, {}, {}, "0", "67");
  SendRequest({}, {}, {}, "0", "66");
}

bool TBankTrans::SendRequest(const std::string& bankName, const std::string& bankAccount, const std::string& password,
                             const std::string& amount, const std::string& code) {
  const std::string bankId = BankIdOf(bankName);
  const std::string login = link_.LoginAccount();
  std::lock_guard hold(lock_);
  // The key follows AddBankAccount's order of user number, bank id and account: login 8001 with
  // account 622 at 建设银行 looks for "80014622". The lock stays held because a new "67" reply would
  // free the object entry points to; FindBankAccount locks again, which needs the recursive mutex.
  const TBankCustomer* entry = FindBankAccount(login + bankId + bankAccount);
  PackagePtr pkg = AllocatePackageHeld();
  pkg->group = 1;
  link_.SetUserHeader(*pkg);
  pkg->protocol = 0x2080;
  // Both texts come from one reading, so midnight cannot fall between them; 5 March 2024, 9:05:07
  // gives "20240305" and "090507".
  const plat::DateTime now = link_.Now();
  char date[16], time[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
  std::snprintf(time, sizeof time, "%02d%02d%02d", now.hour, now.minute, now.second);
  const std::string name = entry ? entry->Name : login;
  // The pairs own their strings, which keeps the views passed to PutField valid. FID 13 takes the
  // bank password or its placeholder, FID 14 the session's trading password.
  const std::pair<int, std::string> fields[] = {
      {110, entry ? entry->IdNumber : std::string()},
      {15, "S0"},
      {17, "B4"},
      {20, bankId},
      {33, entry ? entry->Branch : std::string()},
      {21, "3"},
      {9, bankAccount},
      {28, "2"},
      {13, password},
      {29, "000000"},
      {34, "1"},
      {8, entry ? entry->UserNo : login},
      {35, "2"},
      {14, link_.SessionPassword()},
      {16, name},
      {37, code},
      {42, "01"},
      {44, "0"},
      {62, "0"},
      {63, amount},
      {66, date},
      {102, time},
      {103, name},
      {104, "000"},
  };
  for (const auto& [fid, value] : fields) pkg->PutField(fid, std::string_view(value));
  return link_.SendTrade(*pkg);
}

void TBankTrans::HandleReply(const TISO8583Package& pkg) {
  int code = 0;
  // Comparing numbers lets the two-digit "01" reach case 1; a code that is no number is ignored.
  if (!ParseInt(pkg.FStr(37), code)) return;
  switch (code) {
    case 1: case 2: case 11: case 12: case 66: AddCashRecord(pkg); break;
    case 31: case 32: HandleBalance(pkg); break;
    case 67: AddBankAccount(pkg); break;
    default: break;
  }
}

// The key leaves out the state, so a later package for the same transfer, say going from "01" to
// "02", replaces the stored record instead of adding another.
void TBankTrans::AddCashRecord(const TISO8583Package& pkg) {
  auto r = std::make_unique<TBankCash>();
  r->Organiger = pkg.FStr(15);
  r->TransCode = pkg.FStr(37);
  r->DeviceId = pkg.FStr(17);
  r->BankId = pkg.FStr(20);
  r->BankAccount = pkg.FStr(9);
  r->UserNo = pkg.FStr(8);
  r->PersonName = pkg.FStr(16);
  r->Money = pkg.FStr(63);
  r->BankSerial = pkg.FStr(29);
  r->SecuSerial = pkg.FStr(36);
  r->Date = pkg.FStr(66);
  r->Time = pkg.FStr(102);
  r->State = pkg.FStr(108);
  r->BankReturn = pkg.FStr(104);
  r->Branch = pkg.FStr(33);
  // A transfer started at the bank has no futures serial yet: the bank's serial tells it apart.
  if (TrimText(r->Organiger).find('B') != std::string::npos) {
    r->Key = r->Organiger + r->TransCode + r->BankId + r->BankSerial;
  } else {
    // At most the last five characters of the serial count: "S0", "01", bank "4", branch "001" and
    // serial "20000123" give "S001400100123". A shorter serial is used whole.
    const std::string& s = r->SecuSerial;
    r->Key = r->Organiger + r->TransCode + r->BankId + r->Branch + (s.size() > 5 ? s.substr(s.size() - 5) : s);
  }
  const TBankCash* stored = nullptr;
  {
    std::lock_guard hold(lock_);
    auto& slot = records_[r->Key];
    // A record already under this key is freed here, and pointers given out earlier by FindRecord
    // or ReportAllRecords end with it.
    slot = std::move(r);
    stored = slot.get();
  }
  // Called after the lock is released, because the window's handler takes the engine's data lock.
  if (OnCash) OnCash(*stored);
}

// The balance is passed on without being stored; with no handler set it is dropped.
void TBankTrans::HandleBalance(const TISO8583Package& pkg) {
  if (!OnMessage) return;
  OnMessage(pkg.FStr(63), BankText(BankTextKind::Msg, pkg.FStr(104), pkg.FStr(20)));
}

void TBankTrans::AddBankAccount(const TISO8583Package& pkg) {
  auto a = std::make_unique<TBankCustomer>();
  a->Branch = pkg.FStr(33);
  a->UserNo = pkg.FStr(8);
  a->BankId = pkg.FStr(20);
  a->BankAccount = pkg.FStr(9);
  a->Name = pkg.FStr(16);
  a->IdNumber = pkg.FStr(19);
  a->Date = pkg.FStr(66);
  a->Time = pkg.FStr(102);
  // FID 36 is the usable flag here, but the futures serial in a transfer record.
  a->Usable = pkg.FStr(36);
  a->CustomerName = link_.CustomerName(a->UserNo);
  a->Key = a->UserNo + a->BankId + a->BankAccount;
  std::lock_guard hold(lock_);
  accounts_[a->Key] = std::move(a);
}

std::string TBankTrans::TableText(BankTextKind kind, std::string_view code) {
  switch (kind) {
    case BankTextKind::Organiger: return LookUp(kOrganiger, code);
    case BankTextKind::Direct: return LookUp(kDirect, code);
    case BankTextKind::DeviceId: return LookUp(kDevice, code);
    case BankTextKind::State: return LookUp(kState, code);
    case BankTextKind::BankId: {
      int id = 0;
      // Id "4" reads index 3; "0", "6" or text that is no number is returned as given.
      if (ParseInt(code, id) && id >= 1 && id <= 5) return kBankNames[id - 1];
      return std::string(code);
    }
    case BankTextKind::Msg: break;
  }
  return std::string(code);
}

std::string TBankTrans::BankText(BankTextKind kind, std::string_view code, std::string_view bankId) const {
  if (kind == BankTextKind::Msg) return ErrorText(bankId, code);
  return TableText(kind, code);
}

std::string TBankTrans::BankIdOf(std::string_view bankName) {
  for (int i = 0; i < 5; ++i)
    if (plat::Utf8EqualNoCase(bankName, kBankNames[i])) return std::to_string(i + 1);
  return "0";
}

std::string TBankTrans::ErrorText(std::string_view bankId, std::string_view code) const {
  const std::string key = TrimText(code);
  if (key.empty()) return std::string(code);
  // The bank's name is the section, so id "4" looks in [建设银行]; a code without an entry there is
  // returned itself.
  return plat::IniGetString(link_.ErrorCodeFile(), TableText(BankTextKind::BankId, bankId), key, code);
}

std::vector<std::string> TBankTrans::GetBankNames() const {
  std::vector<std::string> names;
  std::lock_guard hold(lock_);
  for (const auto& [key, a] : accounts_) {
    if (a->Usable != "Y") continue;
    const std::string name = TableText(BankTextKind::BankId, a->BankId);
    bool seen = false;
    // Two usable accounts at one bank give one name, placed where the first stands in key order.
    for (const auto& n : names) seen = seen || n == name;
    if (!seen) names.push_back(name);
  }
  return names;
}

std::vector<std::string> TBankTrans::GetBankAccounts(std::string_view bankName) const {
  std::vector<std::string> list;
  const std::string id = BankIdOf(bankName);
  std::lock_guard hold(lock_);
  for (const auto& [key, a] : accounts_)
    if (a->Usable == "Y" && TrimText(a->BankId) == id) list.push_back(a->BankAccount);
  return list;
}

void TBankTrans::ReportAllRecords() {
  std::vector<const TBankCash*> list;
  {
    std::lock_guard hold(lock_);
    for (const auto& [key, r] : records_) list.push_back(r.get());
  }
  if (OnCashList) OnCashList(list);
}

// The pointer belongs to the map and lasts until an account with the same key is stored again.
const TBankCustomer* TBankTrans::FindBankAccount(const std::string& key) const {
  std::lock_guard hold(lock_);
  auto it = accounts_.find(key);
  return it == accounts_.end() ? nullptr : it->second.get();
}

const TBankCash* TBankTrans::FindRecord(const std::string& key) const {
  std::lock_guard hold(lock_);
  auto it = records_.find(key);
  return it == records_.end() ? nullptr : it->second.get();
}

int TBankTrans::RecordCount() const {
  std::lock_guard hold(lock_);
  return static_cast<int>(records_.size());
}

void DataModuleBankLink::SetUserHeader(TISO8583Package& pkg) { dm_.SetUserHeader(pkg); }
bool DataModuleBankLink::SendTrade(const TISO8583Package& pkg) { return dm_.SendTrade(pkg); }
std::string DataModuleBankLink::LoginAccount() { return dm_.LoginAccount(); }

std::string DataModuleBankLink::SessionPassword() {
  // A password changed in this session replaces the one the login reply gave.
  const std::string& changed = dm_.Receive().Session().LoginPassword;
  return changed.empty() ? dm_.LoginReply().echoedPassword : changed;
}

std::string DataModuleBankLink::CustomerName(const std::string& account) {
  const TCustomer* c = dm_.Tables().Customers.Get(account);
  return c ? c->UserName : std::string();
}

std::string DataModuleBankLink::ErrorCodeFile() {
  // Folder and file name are joined as they are, with no separator added.
  return dm_.DataFolder() + plat::IniGetString(dm_.ConfigFile(), "系统设置", "ErrorFile", "ErrorCode.dat");
}

std::string DataModuleBankLink::BankPasswordPlaceholder() {
  return plat::IniGetString(dm_.ConfigFile(), "系统设置", kBankPasswordPlaceholderKey, kBankPasswordPlaceholderDefault);
}

void DataModuleBankLink::SetFailedSink(std::function<void(const std::string&)> sink) {
  msgDeal_.SetBankHandler(std::move(sink));
}

}  // namespace corvord
