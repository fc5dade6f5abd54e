// What the transfer tests share: a link to the engine that records every package the transfer
// sends (its fields in the order they were put) and keeps the failed-request handler, and the
// transfer replies and pushes built field by field.
#pragma once

#include <functional>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/windows/bank_transfer.h"

namespace corvord::list_test {

struct SentPackage {
  int group = 0;
  int protocol = 0;
  std::vector<int> order;            // FIDs in the order they were put
  std::map<int, std::string> fields;
  std::string operator[](int fid) const {
    auto it = fields.find(fid);
    return it == fields.end() ? "<absent>" : it->second;
  }
};

inline SentPackage Record(const TISO8583Package& pkg) {
  SentPackage s;
  s.group = pkg.group;
  s.protocol = pkg.protocol;
  // A present FID's slot is never given out anew: reading it changes nothing.
  auto& p = const_cast<TISO8583Package&>(pkg);
  std::vector<std::pair<int, int>> placed;
  for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid)
    if (p.HasField(fid)) placed.push_back({p.GetFieldPos(fid), fid});
  std::sort(placed.begin(), placed.end());
  for (auto [slot, fid] : placed) {
    s.order.push_back(fid);
    s.fields[fid] = p.FStr(fid);
  }
  return s;
}

class FakeBankLink : public BankTransferLink {
 public:
  void SetUserHeader(TISO8583Package& pkg) override {
    pkg.group = 1;
    pkg.PutField(1, login);
    pkg.PutField(2, 0);
    pkg.PutField(3, "OK");
    pkg.PutChar(4, '0');
    pkg.PutField(7, "20261218 09:30:15");
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    sent.push_back(Record(pkg));
    return true;
  }
  std::string LoginAccount() override { return login; }
  std::string SessionPassword() override { return password; }
  std::string CustomerName(const std::string& account) override { return account == login ? "张三" : ""; }
  std::string ErrorCodeFile() override { return errorFile; }
  std::string BankPasswordPlaceholder() override { return "BNKPSW7"; }
  void SetFailedSink(std::function<void(const std::string&)> s) override { sink = std::move(s); }
  plat::DateTime Now() override { return {2026, 12, 18, 9, 30, 15, 0, 5}; }

  std::string login = "80001";
  std::string password = "888888";
  std::string errorFile = "/nonexistent/ErrorCode.dat";
  std::vector<SentPackage> sent;
  std::function<void(const std::string&)> sink;
};

// A 0x3080 reply (or 0x9080 push) of a transfer record.
inline PackagePtr CashPackage(const std::string& code, const std::string& organiser, const std::string& bankSerial,
                              const std::string& futuresSerial, const std::string& state,
                              const std::string& bankReturn = "0000", int protocol = 0x3080,
                              const std::string& bankId = "1") {
  PackagePtr p = AllocatePackageHeld();
  p->group = 1;
  p->protocol = static_cast<std::uint16_t>(protocol);
  const std::pair<int, std::string> fields[] = {
      {37, code},  {15, organiser},  {17, "B6"},          {20, bankId},   {9, "6222020200112233"},
      {8, "80001"}, {16, "张三"},     {63, "100.00"},      {29, bankSerial}, {36, futuresSerial},
      {66, "20261218"}, {102, "93015"}, {108, state},     {104, bankReturn}, {33, "0101"}};
  for (const auto& [fid, v] : fields) p->PutField(fid, std::string_view(v));
  return p;
}

// A code-67 reply: one bank account of 80001.
inline PackagePtr AccountPackage(const std::string& bankId, const std::string& number, const char* usable = "Y") {
  PackagePtr p = AllocatePackageHeld();
  p->group = 1;
  p->protocol = 0x3080;
  const std::pair<int, std::string> fields[] = {{37, "67"}, {33, "0101"}, {8, "80001"}, {20, bankId}, {9, number},
                                                {16, "张三"}, {19, "110101199001011234"}, {36, usable}};
  for (const auto& [fid, v] : fields) p->PutField(fid, std::string_view(v));
  return p;
}

}  // namespace corvord::list_test
