/*
 * Links the client to another program's window through fixed-layout copy-data records. Outgoing
 * records go to a window found by class name, after a hello that carries this side's shared handle
 * and gets a positive reply. Incoming blocks all enter through OnCopyData, which checks kind and
 * size before handing a private copy to the hello, order or quote handler. Orders become a trade
 * package that fills the ticket or is sent, and quotes become a package for the host's normal
 * dispatch. The bound handle is shared state: both directions of the hello set it, and sending
 * anything but a hello depends on it.
 */
#include "orderclient/engine/quote_binding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/global.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Assembled byte by byte, low byte first, because the order layout puts numbers at odd offsets
// such as 23 and 35, where a direct int read would be unaligned.
std::int32_t ReadInt32(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                          std::uint32_t{p[3]} << 24;
  return static_cast<std::int32_t>(v);
}

void WriteInt32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A NUL-padded character array: its bytes up to the first NUL, never past its width.
std::string Text(const std::uint8_t* rec, std::size_t offset, std::size_t width) {
  const char* p = reinterpret_cast<const char*>(rec + offset);
  std::size_t n = 0;
  while (n < width && p[n] != '\0') ++n;
  return std::string(p, n);
}

std::string Trimmed(std::string_view s) { return std::string(plat::Trim(s)); }

// At most width - 1 bytes, so the text stays NUL-terminated.
void PutText(BindRecord& r, std::size_t offset, std::size_t width, std::string_view s) {
  // A width of 10 takes at most 9 bytes. No terminator is written, so the record must be zeroed
  // beforehand, as SendContract does.
  const std::size_t n = std::min(s.size(), width - 1);
  std::memcpy(r.data() + offset, s.data(), n);
}

// The upper-cased characters before the first digit: "cu2405" gives "CU". A code without digits
// comes back whole.
std::string CommodityPart(std::string_view code) {
  std::size_t n = 0;
  while (n < code.size() && !std::isdigit(static_cast<unsigned char>(code[n]))) ++n;
  return plat::AsciiUpper(code.substr(0, n));
}

// The least number of bytes each kind must carry. Unknown kinds give 0, which OnCopyData refuses.
std::size_t RecordSizeOf(plat::ULONG_PTR kind) {
  switch (kind) {
    case kBindHello: return kBindRecordSize;
    case kBindFillOrder:
    case kBindSendOrder: return kBindOrderSize;
    case kBindQuote: return kBindQuoteSize;
    default: return 0;
  }
}

// Kind 3's prices in ten-thousandths, by offset, and the FIDs they go to.
constexpr struct {
  std::size_t offset;
  int fid;
} kQuotePrices[] = {{20, 58}, {24, 59}, {28, 61}, {32, 62}, {36, 63}, {40, 65}, {44, 47}, {48, 44}, {52, 38}, {56, 39}};

}  // namespace

TBindMarket::TBindMarket(BindMarketHost& host) : host_(host) {}

TBindMarket::~TBindMarket() = default;

void TBindMarket::SetOwnWindow(plat::HWND local) {
  ownLocal_ = local;
  // Without a shareable window the handle becomes kNotBound, and that value then goes out in the
  // hello.
  const plat::HWND shared = local ? plat::ShareWindow(local) : 0;
  ownShared_ = shared ? shared : kNotBound;
}

// More than a query: when the bound window is gone it searches again and sends a hello, so a call
// may change the binding and wait for the other program. A failed hello leaves the link unbound,
// and the next call tries again.
bool TBindMarket::IsBound() {
  if (!enabled_) return false;
  if (bound_ != kNotBound && plat::IsWindowGlobal(bound_)) return true;
  bound_ = kNotBound;
  found_ = plat::FindWindowGlobal(className_, {});
  if (!found_) return false;
  BindRecord hello{};
  WriteInt32(hello.data(), static_cast<std::uint32_t>(ownShared_));
  hello[24] = flag_;
  plat::LRESULT reply = 0;
  if (!plat::SendCopyData(found_, ownLocal_, kBindHello, hello.data(), hello.size(), &reply) || reply <= 0) return false;
  bound_ = found_;
  return true;
}

bool TBindMarket::SendRecord(int kind, const BindRecord& record) {
  if (!enabled_) return false;
  plat::HWND to = 0;
  // A hello cannot wait for a binding, so it goes straight to whichever window is found. Other
  // kinds go through IsBound, which may send a hello of its own first.
  if (kind == kBindHello) {
    found_ = plat::FindWindowGlobal(className_, {});
    to = found_;
  } else {
    if (!IsBound()) return false;
    to = bound_;
  }
  if (!to) return false;
  plat::LRESULT reply = 0;
  return plat::SendCopyData(to, ownLocal_, static_cast<plat::ULONG_PTR>(kind), record.data(), record.size(), &reply) &&
         reply > 0;
}

// Only a hello fills the first four bytes with the handle; for other kinds they stay zero. The
// codes sit at 4 and 14, each cut to 9 bytes.
bool TBindMarket::SendContract(int kind, std::string_view code, std::string_view second) {
  BindRecord r{};
  if (kind == kBindHello) WriteInt32(r.data(), static_cast<std::uint32_t>(ownShared_));
  PutText(r, 4, 10, code);
  PutText(r, 14, 10, second);
  r[24] = flag_;
  // The remembered contract is dropped before sending, so it is gone even if the send fails.
  if (kind == kBindQuote) lastContract_.clear();
  return SendRecord(kind, r);
}

bool TBindMarket::OnCopyData(const plat::COPYDATASTRUCT* cds) {
  if (!enabled_ || !cds) return false;
  const std::size_t need = RecordSizeOf(cds->dwData);
  // Every field lies inside the layout's size: a shorter block is refused before any is read.
  if (need == 0 || !cds->lpData || cds->cbData < need) return false;
  // The copy is as large as the quote layout, so no other kind may need more. Bytes beyond the
  // needed size are ignored.
  std::array<std::uint8_t, kBindQuoteSize> rec{};
  std::memcpy(rec.data(), cds->lpData, need);
  switch (cds->dwData) {
    case kBindHello: return OnHello(rec.data(), cds->senderPid);
    case kBindFillOrder:
    case kBindSendOrder: return OnOrder(rec.data(), static_cast<int>(cds->dwData));
    case kBindQuote: return OnQuote(rec.data());
    default: return false;
  }
}

bool TBindMarket::OnHello(const std::uint8_t* rec, plat::DWORD senderPid) {
  // Goes through unsigned 32 bits so a handle with its top bit set is not sign-extended when
  // widened.
  const auto handle = static_cast<plat::HWND>(static_cast<std::uint32_t>(ReadInt32(rec)));
  if (handle == 0) return false;
  // The window already bound may repeat its hello without being examined again.
  if (handle != bound_) {
    // Only a window of the program that introduces itself.
    if (!plat::IsWindowGlobal(handle)) return false;
    if (senderPid != 0 && plat::GetWindowProcessId(handle) != senderPid) return false;
  }
  bound_ = handle;
  return true;
}

// Turns ten-thousandths into a price by way of the host's text format for the contract, so the
// number agrees with what that format shows: 35125000 is 3512.5 before formatting. Empty or not
// fully numeric text gives 0.
double TBindMarket::ScaledPrice(std::string_view code, std::int32_t value) {
  const std::string text = host_.FormatPrice(code, value / 10000.0);
  if (text.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end && *end == '\0' ? v : 0;
}

// 1 when both legs share a commodity code, as CU2405 and CU2406 do, otherwise 2. An empty second
// leg also gives 2.
int TBindMarket::CombinationType(std::string_view leg1, std::string_view leg2) {
  return CommodityPart(leg1) == CommodityPart(leg2) ? 1 : 2;
}

// Handles both order kinds with one package. Filling the ticket tolerates a missing account or
// unknown type, since nothing is sent; sending refuses both before the package is built.
bool TBindMarket::OnOrder(const std::uint8_t* rec, int kind) {
  std::string leg1 = Trimmed(plat::AsciiUpper(Text(rec, 0, 10)));
  std::string leg2 = Trimmed(plat::AsciiUpper(Text(rec, 10, 10)));
  if (leg1.empty()) return false;
  // The contract tables keep the exchange's spelling, which the server expects back.
  if (std::string known = host_.ContractCode(leg1); !known.empty()) leg1 = std::move(known);
  if (!leg2.empty())
    if (std::string known = host_.ContractCode(leg2); !known.empty()) leg2 = std::move(known);

  const int orderType = rec[32];
  const std::uint16_t protocol = TOrderWork::OrderKindToProtocol(orderType);
  const std::int32_t volume = ReadInt32(rec + 28);
  const double price = ScaledPrice(leg1, ReadInt32(rec + 23));

  // The order is placed for an account of the logged-in user, never the query account "*".
  std::string account = host_.OrderAccount();
  const bool accountOk = !account.empty() && account != "*" && host_.IsUserAccount(account);
  if (kind == kBindSendOrder) {
    if (!accountOk) {
      host_.Inform("外部程序的委托没有有效的资金账号，未发送。");
      return false;
    }
    if (protocol == 0) {
      host_.Inform("外部程序的委托类型无效，未发送。");
      return false;
    }
  }

  PackagePtr p = AllocatePackageHeld();
  host_.SetTradeHeader(*p, protocol);
  // For a ticket without a usable account the field is left out instead of carrying an invalid
  // one.
  if (accountOk) p->PutStrGbk(8, account);
  p->PutStrGbk(18, leg1);
  p->PutStrGbk(20, leg2);
  p->PutField(19, static_cast<std::int64_t>(CombinationType(leg1, leg2)));
  p->PutChar(10, host_.ExchangeOf(leg1));
  p->PutChar(28, static_cast<char>(rec[21]));
  p->PutChar(29, static_cast<char>(rec[22]));
  p->PutChar(27, static_cast<char>(rec[20]));
  p->PutChar(81, host_.ContractTypeOf(leg1));
  p->PutField(30, price);
  p->PutChar(36, static_cast<char>(rec[27]));
  p->PutInt(37, volume);
  p->PutField(24, static_cast<std::int64_t>(orderType));
  p->PutInt(34, ReadInt32(rec + 35));
  p->PutInt(35, ReadInt32(rec + 39));
  p->PutChar(21, static_cast<char>(rec[33]));
  p->PutStrGbk(39, Trimmed(Text(rec, 43, 8)));

  // The ticket path ends here, so the confirmation question concerns sent orders only.
  if (kind == kBindFillOrder) {
    host_.FillOrderTicket(*p, !leg2.empty());
    return true;
  }
  if (host_.ConfirmOrders()) {
    char line[256];
    // Zero bytes are shown as spaces, because a NUL printed by %c would end the line at that point
    // when it becomes a string.
    std::snprintf(line, sizeof line, "\n账号:%s 合约:%s%s%s 买卖:%c 开平:%c 价格:%s 数量:%d", account.c_str(),
                  leg1.c_str(), leg2.empty() ? "" : "/", leg2.c_str(), rec[22] ? rec[22] : ' ',
                  rec[21] ? rec[21] : ' ', host_.FormatPrice(leg1, price).c_str(), volume);
    if (!host_.AskOk("确认发送外部程序的委托吗？" + std::string(line))) return false;
  }
  return SendOrder(*p);
}

bool TBindMarket::SendOrder(const TISO8583Package& pkg) {
  if (host_.SendTrade(pkg)) return true;
  host_.Inform("外部程序的委托发送失败。");
  return false;
}

bool TBindMarket::OnQuote(const std::uint8_t* rec) {
  std::string code = Trimmed(plat::AsciiUpper(Text(rec, 0, 20)));
  if (code.empty()) return false;
  if (std::string known = host_.ContractCode(code); !known.empty()) code = std::move(known);
  const char exchange = host_.ExchangeOf(code);
  // An unknown exchange is refused before lastContract_ changes, so a rejected quote leaves the
  // remembered contract alone.
  if (exchange == '\0') return false;
  lastContract_ = code;

  PackagePtr p = AllocatePackageHeld();
  host_.SetQueryHeader(*p);
  // Set after the query header, so this value stands whatever the header put there.
  p->protocol = 0x1011;
  p->PutChar(10, exchange);
  p->PutStrGbk(20, code);
  p->PutChar(22, '1');
  for (const auto& f : kQuotePrices) p->PutField(f.fid, ScaledPrice(code, ReadInt32(rec + f.offset)));
  // These two are passed on as plain integers, without the price scaling used above.
  p->PutInt(40, ReadInt32(rec + 60));
  p->PutInt(41, ReadInt32(rec + 64));
  host_.DispatchQuote(*p);
  return true;
}

}  // namespace corvord
