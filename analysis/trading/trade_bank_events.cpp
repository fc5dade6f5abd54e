/*
 * Turns the bank events of the trading library into changes of the shared bank array and the page
 * model. At login the steps form a chain: the bank list arrives, account numbers are requested one
 * bank at a time, then the transfer limit is requested, and its answer shows or confirms the login
 * review. A request that cannot be sent is passed over so that the chain still moves on. The array
 * and page.items run index for index, so a single bank is taken out through RemoveBank, which also
 * corrects the selection.
 */
#include "analysis/trading/trade_bank_events.h"

#include <cstdio>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

template <std::size_t N>
std::string Field(const char (&field)[N]) {
  // A field that fills its whole array has no terminating zero, so the length is capped at N.
  return std::string(field, strnlen(field, N));
}

// The library's text (GBK) as UTF-8, or the fallback when it posted none.
std::string TextOr(const char* text, const char* fallback) {
  return text ? plat::GbkToUtf8(std::string(text, strnlen(text, 1024))) : std::string(fallback);
}

// The reserved field holds the code by which FindBank matches later answers; requests to the
// library use BankId instead.
std::string BankCode(const CZentrikTransferBankField& bank) { return Field(bank.reserved); }

// An empty first byte means the number is neither known nor asked for; a requested one holds the
// placeholder 'X'.
bool AccountEmpty(const CZentrikTransferBankField& bank) { return bank.BankKey2[0] == 0; }

int TradeSystemNumber(const TradeAdapterTable& t) {
  return t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
}

// Only text is folded to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string MaskBankAccount(std::string_view account) {
  if (account.size() <= 4) return std::string(account);
  // Ten characters such as "1234567890" become "******7890".
  return std::string(account.size() - 4, '*') + std::string(account.substr(account.size() - 4));
}

std::string BankItemText(const CZentrikTransferBankField& bank, bool full) {
  const std::string name = plat::GbkToUtf8(Field(bank.BankName));
  if (!full) return name;
  return name + " " + MaskBankAccount(plat::GbkToUtf8(Field(bank.BankKey2)));
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up positive for the table index: 0xE5 gives 14 and 5,
  // written as "%E5".
  for (unsigned char c : bytes) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string CfmmcAddress(std::string_view site, const CZentrikCfmmcField& account) {
  // Only a web address: the site comes from a settings file and must never name a program.
  if (!StartsWithNoCase(site, "https://") && !StartsWithNoCase(site, "http://")) return {};
  // A '?' or '#' in the site would turn the path appended below into part of a query or fragment.
  // The cast keeps bytes above 0x7F from comparing as negative and being refused.
  for (char c : site)
    if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#') return {};
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  char keyId[16];
  std::snprintf(keyId, sizeof keyId, "%i", int(account.KeyId));
  return std::string(site) + "/loginByKey.do?companyID=" + PercentEncode(Field(account.CompanyId)) +
         "&userid=" + PercentEncode(Field(account.UserId)) + "&keyid=" + keyId +
         "&passwd=" + PercentEncode(Field(account.Password));
}

std::string CfmmcSite() {
  return plat::IniGetString(ProgramFile("..\\cfg\\Consign.ini"), "UI", "CFMMCSite", kDefaultCfmmcSite);
}

void TradeBankEvents::Reset() {
  banks_.RemoveAll();
  page.items.clear();
  page.selected = -1;
}

void TradeBankEvents::SetNotice(std::string text, std::uint32_t color) {
  page.notice = std::move(text);
  page.noticeColor = color;
}

int TradeBankEvents::FirstBankWithoutAccount() const {
  for (int i = 0; i < banks_.GetCount(); ++i)
    if (AccountEmpty(banks_.GetData()[i])) return i;
  return -1;
}

int TradeBankEvents::FindBank(const char* code) const {
  // Reads at most four bytes, so code needs no terminating zero when it fills them.
  const std::string wanted(code, strnlen(code, 4));
  for (int i = 0; i < banks_.GetCount(); ++i)
    if (BankCode(banks_.GetData()[i]) == wanted) return i;
  return -1;
}

// Keeps the selection on the same bank: with item 3 selected, removing item 1 leaves 2 selected.
// Removing the selected item leaves -1, and the callers then choose the first one left.
void TradeBankEvents::RemoveBank(int index) {
  banks_.RemoveAt(index, 1);
  if (index < int(page.items.size())) page.items.erase(page.items.begin() + index);
  if (page.selected == index) page.selected = -1;
  else if (page.selected > index) --page.selected;
}

void TradeBankEvents::OnBank(bool error, const void* record) {
  if (error) {
    SetNotice(TextOr(static_cast<const char*>(record), "查询银行列表失败，系统内存不足。"), kBankRed);
    return BankListEnd();
  }
  if (!record) return BankListEnd();
  CZentrikTransferBankField bank;
  std::memcpy(&bank, record, sizeof bank);
  // The name is saved under "B" plus the bank code because OnBankChanged reads it back from there
  // for a bank it does not know yet.
  const std::string ini = host_.AccountConsign();
  if (!ini.empty())
    plat::IniWriteString(ini, "Bank", "B" + plat::GbkToUtf8(BankCode(bank)), plat::GbkToUtf8(Field(bank.BankName)));
  // No item is added when the array refuses the bank, otherwise the two lists would drift apart.
  if (banks_.Add(bank) < 0) return;
  const int kind = TradeSystemNumber(host_.Library().Table());
  page.items.push_back(BankItemText(bank, kind == 1 || kind == 2));
}

// Starts the account round with the first bank that lacks a number; with no banks, or when the
// request is not accepted, it goes directly to the limit.
void TradeBankEvents::BankListEnd() {
  if (!page.items.empty()) {
    page.selected = 0;
    const TradeAdapterTable& t = host_.Library().Table();
    const int ask = FirstBankWithoutAccount();
    if (t.QueryBankAccount && ask >= 0 && t.QueryBankAccount(banks_.GetData()[ask].BankId) == 0) {
      // The mark is set only after the request was accepted. It makes FirstBankWithoutAccount move
      // on to the next bank, and the end of the round recognises unanswered banks by it.
      banks_.GetData()[ask].BankKey2[0] = 'X';
      host_.ShowProgress("正在查询银行帐号...");
      return;
    }
  }
  LimitStep();
}

void TradeBankEvents::LimitStep() {
  const TradeAdapterTable& t = host_.Library().Table();
  if (t.QueryFutureToBankLimit && banks_.GetCount() > 0) {
    CZentrikTransferBankField& first = banks_.GetData()[0];
    if (t.QueryFutureToBankLimit(&first, first.BankId) == 0) {
      host_.ShowProgress("正在查询转帐限额...");
      return;
    }
  }
  // Without a pending limit request no answer would end the login. The low byte 0x24 is 36, the
  // number of the limit event, so this post stands in for the answer.
  host_.PostEvent(0x40024);
}

// A record fills in one bank's number and waits for more; a null record ends that bank's answer
// and asks for the next. With banks A and B, A's end triggers the request for B, and B's end leads
// to the removal of unanswered banks and the limit step.
void TradeBankEvents::OnBankAccount(bool error, const void* record) {
  if (error) return LimitStep();
  if (record) {
    CZentrikTransferBankField answer;
    std::memcpy(&answer, record, sizeof answer);
    const int i = FindBank(answer.reserved);
    if (i < 0) return;
    CZentrikTransferBankField& bank = banks_.GetData()[i];
    std::memcpy(bank.BankKey2, answer.BankKey2, sizeof bank.BankKey2);
    if (i < int(page.items.size())) page.items[i] = BankItemText(bank, true);
    return;
  }
  const TradeAdapterTable& t = host_.Library().Table();
  const int ask = FirstBankWithoutAccount();
  if (ask >= 0 && t.QueryBankAccount && t.QueryBankAccount(banks_.GetData()[ask].BankId) == 0) {
    banks_.GetData()[ask].BankKey2[0] = 'X';
    return;
  }
  // Banks whose number never came cannot take a transfer.
  for (int i = banks_.GetCount() - 1; i >= 0; --i)
    if (std::strcmp(banks_.GetData()[i].BankKey2, "X") == 0) RemoveBank(i);
  // The removals may have shifted or cleared the selection, so it starts again at the first bank.
  if (!page.items.empty()) page.selected = 0;
  LimitStep();
}

// A known bank loses its entry when the new account number is empty and otherwise gets the new
// number; an unknown bank is appended.
void TradeBankEvents::OnBankChanged(const void* record) {
  if (!record) return;
  CZentrikTransferBankField bank;
  std::memcpy(&bank, record, sizeof bank);
  const int i = FindBank(bank.reserved);
  if (i >= 0) {
    if (AccountEmpty(bank)) {
      RemoveBank(i);
      if (page.selected < 0 && !page.items.empty()) page.selected = 0;
      return;
    }
    CZentrikTransferBankField& kept = banks_.GetData()[i];
    std::memcpy(kept.BankKey2, bank.BankKey2, sizeof kept.BankKey2);
    if (i < int(page.items.size())) page.items[i] = BankItemText(kept, true);
    return;
  }
  const std::string ini = host_.AccountConsign();
  const std::string name =
      ini.empty() ? std::string() : plat::IniGetString(ini, "Bank", "B" + plat::GbkToUtf8(BankCode(bank)), "");
  // The name comes from the account's ini file, not from the record. Clearing the field first
  // leaves zeros behind a shorter name.
  std::memset(bank.BankName, 0, sizeof bank.BankName);
  const std::string gbk = plat::GbkTruncate(plat::Utf8ToGbk(name), 47);
  std::memcpy(bank.BankName, gbk.data(), gbk.size());
  if (banks_.Add(bank) < 0) return;
  page.items.push_back(BankItemText(bank, true));
  if (page.items.size() == 1) page.selected = 0;
}

void TradeBankEvents::OnTransferLimit(bool error, const void* record) {
  // Zero stands for no limit, so an error or a missing record also removes an earlier minimum.
  page.minimum = 0;
  if (!error && record) std::memcpy(&page.minimum, record, sizeof page.minimum);
  // Only the login sequence waits for the limit; a late answer must not run its end again.
  if (host_.PanelState() != 5) return;
  // A relogin skips the review page and confirms at once, even when items are waiting.
  if (!host_.ReloginRunning() && host_.LoginReviewWanted()) return host_.ShowLoginReview();
  host_.ConfirmLoginReview();
}

void TradeBankEvents::OnBankBalance(bool error, const void* record) {
  if (error) return SetNotice(TextOr(static_cast<const char*>(record), "查银行资金失败，系统内存不足。"), kBankRed);
  if (!record) return SetNotice("查银行资金失败，系统内存不足。", kBankRed);
  if (page.minimum != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "交易期间，出金下限为%i元。", page.minimum);
    page.notice = text;
  } else {
    page.notice.clear();
  }
  double balance = 0;
  // The balance is a double at byte 16 of the record; memcpy reads it without needing alignment.
  std::memcpy(&balance, static_cast<const char*>(record) + 16, sizeof balance);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", balance);
  page.bankBalance = text;
}

void TradeBankEvents::OnTransferDetail(bool error, const char* payload) {
  if (error) {
    page.record = TextOr(payload, "查转帐记录失败，系统内存不足。");
    return;
  }
  page.record.clear();
  if (!payload) return;
  // The payload is the path of a file, not the text itself. The file is read up to 16 MiB and
  // removed afterwards, even if reading failed; the record then stays empty.
  const std::string path(payload, strnlen(payload, 480));
  if (const auto bytes = plat::ReadFileBytes(path, 16u << 20)) page.record = plat::GbkToUtf8(*bytes);
  plat::RemoveFile(path);
}

void TradeBankEvents::OnTransferDone(bool toFutures, bool error, const char* text) {
  if (error) {
    return SetNotice(TextOr(text, toFutures ? "转帐（银行转期货）失败，系统内存不足。" : "转帐（期货转银行）失败，系统内存不足。"),
                     kBankRed);
  }
  // Only a successful transfer clears the amount; after an error the entered value and both
  // balances stay.
  page.amount.clear();
  SetNotice(TextOr(text, toFutures ? "转帐（银行转期货）成功。" : "转帐（期货转银行）成功。"), kBankBlue);
  // Both balances moved: they have to be asked again.
  page.futuresBalance = "待查";
  page.bankBalance = "待查";
}

void TradeBankEvents::OnCfmmc(bool error, const void* record) {
  if (error) {
    if (host_.StatementTabShown())
      host_.ShowQueryNotice(TextOr(static_cast<const char*>(record), "系统内存不足。"), kBankRed);
    return;
  }
  if (!record) return;
  CZentrikCfmmcField account;
  std::memcpy(&account, record, sizeof account);
  std::string url = CfmmcAddress(CfmmcSite(), account);
  // The address carries the centre's password: it is opened, never written anywhere.
  const bool opened = !url.empty() && host_.OpenAddress(url);
  // Overwriting has to wait until OpenAddress has read the url. Volatile stores keep the compiler
  // from dropping it.
  volatile char* wipe = url.data();
  for (std::size_t i = 0; i < url.size(); ++i) wipe[i] = 0;
  volatile char* wipeRecord = account.Password;
  for (std::size_t i = 0; i < sizeof account.Password; ++i) wipeRecord[i] = 0;
  // A refused site gives an empty url and counts as not opened. The message appears only while the
  // statement tab is shown.
  if (!opened && host_.StatementTabShown())
    host_.ShowBox("无法启动浏览器。  ", "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
}

}  // namespace zenterm
