// The flat C interface zenterm binds by name after loading libKobaltrader.so. Texts are
// NUL-terminated GBK; every result reaches the host as a message posted through the post
// function the host hands over with SetTradeHostPost before TradeInitialize.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "adapter/exports/kobaltrader_names.h"
#include "adapter/trade_log.h"
#include "adapter/trade_reports.h"
#include "adapter/trade_session.h"
#include "adapter/trade_wire.h"
#include "analysis/core/des_enc.h"
#include "platform/checked_number.h"
#include "platform/files.h"
#include "platform/netinfo.h"
#include "platform/profile.h"
#include "platform/text.h"

// Turns each C call from the host into a request to the one trade session the library keeps, and
// answers the host with posted events rather than return data. SetTradeHost stores the host's
// callbacks, TradeInitialize reads the server list and proxy settings and starts the session, and
// the query and order exports then build a TradeRequest and pass it on. Bank calls pass a gate
// first, and calls that write a report header check that the session is idle before they touch the
// file. Each export body runs inside Guarded, so an exception becomes a failure value.
// TradeFinalize ends the session, but the adapter object stays for the next login.
#define KOBALT_EXPORT extern "C" __attribute__((visibility("default")))

namespace kobaltrader {
namespace {

// Relative to the working directory, so the host has to run from a folder beside CFG, such as bin.
constexpr char kServerFile[] = "..\\CFG\\Consign.ini";
constexpr char kSection[] = "qx";
constexpr char kLogKeyName[] = "TradeLogKey";
// Counts the closing NUL: NoteField keeps at most 255 bytes of text.
constexpr std::size_t kNoteSize = 256;
// The session keeps the login password whole up to this length.
constexpr std::size_t kPasswordMaxBytes = 40;

// The state all exports share through A(). The mutex covers only starting and ending; the other
// exports go to the session without taking it.
struct Adapter {
  std::mutex mu;  // TradeInitialize and TradeFinalize against each other
  TradeSession session;
  // Null until SetTradeHost. TradeInitialize builds the session's host link from it, so it must be
  // set by then.
  HostPostFn post = nullptr;
  // May stay null: ShowError then shows nothing, and the failed start is told by the return value
  // alone.
  HostMessageBoxFn box = nullptr;
  std::string password;   // the session password, GBK
  std::string mac;        // twelve hex digits, empty when unknown
};

// The static is built once, on first use, even with several threads calling. Nothing deletes it,
// so no destructor ends the session at exit; TradeFinalize has to do that.
Adapter& A() {
  static Adapter* adapter = new Adapter;  // lives as long as the loaded library
  return *adapter;
}

// Hosts may pass null for a text; building a std::string straight from null is undefined, so null
// becomes empty here.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Keys count from 1: ServerKey(2) gives s2, the display name, ServerKey(2, "a") gives s2a, the
// address, and the suffix "p" gives the port. The buffer holds the ten digits of the largest
// unsigned with room for these short suffixes.
std::string ServerKey(unsigned n, const char* suffix = "") {
  char key[32];
  std::snprintf(key, sizeof key, "s%u%s", n, suffix);
  return key;
}

// Twelve digits and a NUL take 13 of the 16 bytes. With no adapter found the text is empty, and
// orders then carry an empty last field.
std::string MacText() {
  const auto mac = plat::FirstAdapterMac();
  if (!mac) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", (*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3], (*mac)[4],
                (*mac)[5]);
  return text;
}

// Copies text with its NUL into a host buffer of the given size.
void CopyOut(char* out, std::size_t size, const std::string& text) {
  // A null buffer or a size of 0 is left untouched, so exports can pass on optional host buffers
  // without a check of their own.
  if (!out || size == 0) return;
  // One byte is kept for the NUL: a buffer of 4 takes at most three characters, and longer text is
  // cut without a sign to the caller.
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The part common to all requests. The function number leads the text sent and the fields follow
// in the order given, so 6043 with two dates goes as 6043|20261216|20261217. The event is the code
// the host gets the answer under. Exports that need more, such as an order or passwords, set those
// members afterwards.
TradeRequest Request(int type, int function, std::uint32_t event, std::vector<std::string> fields = {}) {
  TradeRequest r;
  r.type = type;
  r.function = function;
  r.event = event;
  r.fields = std::move(fields);
  return r;
}

// The topmost error box of a failed start, owned by the host's window and shown by the host.
void ShowError(std::uintptr_t window, const std::string& utf8Text, const char* utf8Caption) {
  // The converted texts are temporaries that live until the call returns, so the host's box must
  // not keep the pointers.
  if (A().box) A().box(window, plat::Utf8ToGbk(utf8Text).c_str(), plat::Utf8ToGbk(utf8Caption).c_str(), kBoxTopmostError);
}

// Gives 0 to 15, or -1 for a character that is no hex digit; FromHex relies on the negative value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two digits per byte, so "1F" gives 31. One bad digit empties the whole result instead of
// giving a shortened key. A last digit without a partner is ignored.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // Written as i + 1 < size, since size - 1 would wrap to a huge value for an empty text.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(std::uint8_t(hi * 16 + lo));
  }
  return out;
}

// The server's public key and tag as the deployment wrote them beside its address.
void LoadServerKeys(ServerSettings* server) {
  server->publicKey = FromHex(plat::IniGetString(kServerFile, kSection, "PublicKey", ""));
  const auto tag = FromHex(plat::IniGetString(kServerFile, kSection, "ServerTag", ""));
  // The tag has a fixed length, so one of another length, or a missing one, is not copied and
  // serverTag keeps the value it had.
  if (tag.size() == server->serverTag.size()) std::copy(tag.begin(), tag.end(), server->serverTag.begin());
}

// Section ProxyServer of server.ini beside the host's settings.
ProxySettings LoadProxy(const std::string& settingsFolder) {
  // The name is appended directly, so settingsFolder has to end with its separator.
  const std::string file = settingsFolder + "server.ini";
  ProxySettings p;
  p.useProxy = plat::IniGetInt(file, "ProxyServer", "UseProxy", 0);
  p.address = plat::IniGetString(file, "ProxyServer", "Address", "").substr(0, 31);
  p.port = std::uint16_t(plat::IniGetInt(file, "ProxyServer", "Port", 0));
  // With CertUser 0 or absent, user and password stay empty even when the file holds them.
  if (plat::IniGetInt(file, "ProxyServer", "CertUser", 0) != 0) {
    // The proxy checks the bytes the file holds: GBK, as the login dialog wrote them.
    p.user = plat::GbkTruncate(plat::Utf8ToGbk(plat::IniGetString(file, "ProxyServer", "UserName", "")), 31);
    p.password = plat::GbkTruncate(plat::Utf8ToGbk(plat::IniGetString(file, "ProxyServer", "Password", "")), 31);
  }
  return p;
}

// Busy texts name the request: "前次查询尚未完成，请稍后重试（P1）。" with its letter.
std::string BusyText(char letter) {
  std::string text = "前次查询尚未完成，请稍后重试（P1）。";
  // Replaces the only '1' in the text, so 'B' turns P1 into PB. Both are single ASCII bytes, which
  // leaves the UTF-8 around them whole. A reworded text must keep its '1', because the result of
  // find is used unchecked.
  text[text.find('1')] = letter;
  return text;
}

// Takes UTF-8, as the literals here are, and posts GBK. The event goes out as given: a caller
// reporting a failure adds kEventError itself.
void PostText(std::uint32_t event, std::string_view utf8) {
  const std::string gbk = plat::Utf8ToGbk(utf8);
  // Through the session's poster: a block from the pool, or LPARAM 0 when none is left.
  A().session.PostNotice(event, gbk);
}

constexpr char kNotSupported[] = "暂不支持此功能。";

// Callers return 0 when this gives false: the refusal has already reached the host as an error
// event, so the call itself does not count as failed.
bool BankGate(std::uint32_t event) {
  if (A().session.BankTransferEnabled()) return true;
  PostText(event | kEventError, kNotSupported);
  return false;
}

// A note as the request carries it: at most 255 bytes, never half a GBK character, whose lead
// byte would take the '|' after it and shift every field behind.
std::string NoteField(const std::string& gbk) { return plat::GbkTruncate(gbk, kNoteSize - 1); }

// Money amounts go with two places; a negative one as 0.
std::string Amount(double amount) { return PriceField(amount > 0 ? amount : 0.0); }

// Any nonzero flag counts as blocking, not just 1.
bool Blocking(int flag) { return flag != 0; }

// Exports that write a report header first must not do so while another request runs: true
// (with the busy text posted) when a non-blocking caller finds the session busy.
bool Busy(std::uint32_t event, char letter, bool blocking) {
  // A blocking caller passes without a check, and WaitUntilIdle is not even called for it. For the
  // others the order matters: the header is written only after this gives false, or it would
  // overwrite a report still being filled.
  if (blocking || A().session.WaitUntilIdle(1)) return false;
  PostText(event | kEventError, BusyText(letter));
  return true;
}

int Submit(const TradeRequest& r, bool blocking, char busyLetter) {
  // The busy letter matters only to a non-blocking call. Exports that pass a fixed true give '1',
  // and the text is never built for them.
  return A().session.Submit(r, blocking, blocking ? std::string() : BusyText(busyLetter));
}

// Turns a yyyymmdd date into the yyyymm of the month before: 20260301 gives 202602. For 20260115
// the year is 2026 and the month 1, so the year steps back and the result is 202512.
std::string MonthBefore(const std::string& tradeDate) {
  const int date = plat::LeadingInteger<int>(tradeDate);
  unsigned year = unsigned(date / 10000), month = unsigned(date / 100 % 100);
  if (month <= 1) {
    month = 12;
    --year;
  } else {
    --month;
  }
  char text[16];
  // The remainders hold the output to six digits, whatever the year and month came to.
  std::snprintf(text, sizeof text, "%04u%02u", year % 10000, month % 100);
  return text;
}

// No exception leaves an export: the host calls through a C interface and its frames know nothing
// of ours. A call that fails so gives its failure value.
template <typename F>
int Guarded(int failed, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    // Events posted before the exception stay posted; only the return value tells the host that
    // the call failed.
    return failed;
  }
}
// For exports without a return value: the exception is dropped and the host sees nothing of it.
template <typename F>
void Guarded(F&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace
}  // namespace kobaltrader

using namespace kobaltrader;

// Not one of the binding's names: the host hands over its PostMessage and its message box before
// TradeInitialize, since only the host's window table reaches its windows.
KOBALT_EXPORT void SetTradeHost(HostPostFn post, HostMessageBoxFn box) {
  Guarded([&] {
    A().post = post;
    A().box = box;
  });
}

KOBALT_EXPORT int GetTraderDllVersion() {
  return Guarded(0, [&]() -> int { return kKobaltraderVersion; });
}

KOBALT_EXPORT int GetNameOfTradeSystem(char* out) {
  return Guarded(0, [&]() -> int {
    static const char name[] = "Quorix";
    // Copies the closing NUL too, so the buffer needs seven bytes. The size is returned even for a
    // null buffer, which lets a host ask for it first.
    if (out) std::memcpy(out, name, sizeof name);
    return int(sizeof name);
  });
}

KOBALT_EXPORT int GetShortNameOfTradeSystem(std::uint32_t* cell) {
  return Guarded(0, [&]() -> int {
    // Fills all four bytes of the cell, two letters and two NULs, while the return value counts
    // only the letters.
    if (cell) std::memcpy(cell, "QX\0\0", 4);
    return 2;
  });
}

KOBALT_EXPORT int GetServerCount() {
  return Guarded(0, [&]() -> int {
    // Counts names from s1 up to the first empty one, so the numbering must have no gap: with s1,
    // s2 and s4 the loop stops at n = 3 and the count is 2.
    unsigned n = 1;
    while (!plat::IniGetString(kServerFile, kSection, ServerKey(n), "").empty()) ++n;
    return int(n - 1);
  });
}

KOBALT_EXPORT int GetServerName(int index, char* out, int size) {
  return Guarded(0, [&]() -> int {
    if (!out || size <= 0) return 0;
    // The host counts servers from 0 and the file from 1: index 0 reads s1. An index without an
    // entry gives an empty name and the result 0.
    const std::string name = plat::Utf8ToGbk(plat::IniGetString(kServerFile, kSection, ServerKey(unsigned(index) + 1), ""));
    CopyOut(out, std::size_t(size), name.substr(0, 255));
    // Measured in the host's buffer after the copy, so it is the length that really fitted,
    // without the NUL.
    return int(std::strlen(out));
  });
}

KOBALT_EXPORT int TradeFinalize() {
  return Guarded(-1, [&]() -> int {
    Adapter& a = A();
    // Waits for a TradeInitialize still running on another thread, so a session is never ended in
    // the middle of its start.
    std::lock_guard lock(a.mu);
    a.session.Finalize();
    return 0;
  });
}

KOBALT_EXPORT int TradeInitialize(std::uintptr_t window, std::uint32_t message, int serverIndex, const char* investor,
                                  const char* password, const char* settingsPath) {
  // Returns 0 once the session has started, 0x7FFFFFFD for arguments or a server entry that cannot
  // be used, and 0x7FFFFFFC for a failed start or an exception. Only the failed start shows the
  // error box.
  return Guarded(0x7FFFFFFC, [&]() -> int {
    Adapter& a = A();
    if (!window || !message || !investor || !*investor || !password || !*password) return 0x7FFFFFFD;
    // A password the session cannot hold whole, or an investor past an integer, is refused, never
    // sent cut or wrapped into another login.
    const long long investorNumber = plat::LeadingInteger<long long>(investor);
    if (std::strlen(password) > kPasswordMaxBytes || investorNumber < INT_MIN || investorNumber > INT_MAX)
      return 0x7FFFFFFD;
    // Held until the return, so a TradeFinalize from another thread waits for the whole start.
    std::lock_guard lock(a.mu);
    a.mac = MacText();
    // Written back from the number, which drops leading zeros: "00123" and "123" give the same
    // login and the same account folder.
    const std::string investorText = std::to_string(investorNumber);
    const std::string settings = Text(settingsPath);
    // Saves the index as the host counts it, from 0, before the lookup below decides whether it
    // names a server.
    plat::IniWriteString(settings, kSection, "server", std::to_string(serverIndex));
    const std::string folder = SettingsFolder(settings);
    const std::string account = AccountFolder(folder, investorText);
    PrepareAccountFolder(folder, account);

    SessionConfig config;
    const unsigned n = unsigned(serverIndex) + 1;
    // Index 0 reads s1a and s1p. Fifteen characters hold the longest dotted address,
    // 255.255.255.255.
    config.server.address = plat::IniGetString(kServerFile, kSection, ServerKey(n, "a"), "").substr(0, 15);
    config.server.port = std::uint16_t(plat::IniGetInt(kServerFile, kSection, ServerKey(n, "p"), 0));
    // Also catches an index past the end of the list, whose keys are missing. It returns before
    // anything is started, so there is nothing to finalize.
    if (config.server.address.empty() || config.server.port == 0) return 0x7FFFFFFD;
    LoadServerKeys(&config.server);
    config.server.proxy = LoadProxy(folder);
    config.investor = investorText;
    config.password = password;
    config.accountFolder = account;
    // The built-in key text is used when the file names none.
    config.logKey = plat::IniGetString(kServerFile, kSection, kLogKeyName, zenterm::kTradeLogKeyText);
    a.password = config.password;

    const HostLink host{a.post, window, message};
    if (a.session.Start(host, config) != 0) {
      // The reason is taken before Finalize ends the session it belongs to. Finalize runs before
      // the box, so the failed session is not left open while the user reads the message.
      const std::string why = a.session.ErrorText();
      a.session.Finalize();
      ShowError(window, why, "登录交易失败");
      return 0x7FFFFFFC;
    }
    return 0;
  });
}

KOBALT_EXPORT void TraderDllFree(void* record) {
  // Null is ignored, as events with LPARAM 0 carry no block. The adapter outlives TradeFinalize,
  // so a record may still be handed back after the session has ended.
  Guarded([&] { if (record) A().session.FreeBlock(record); });
}

KOBALT_EXPORT int GetTradeDate(char* out) {
  return Guarded(-1, [&]() -> int {
    // The host's buffer must hold 16 bytes; no size is passed. A null buffer is skipped and the
    // result is still 0.
    CopyOut(out, 16, A().session.TradeDate());
    return 0;
  });
}

KOBALT_EXPORT int QueryMoneyHistory(const char* from, const char* to) {
  return Guarded(-1, [&]() -> int {
    constexpr std::uint32_t event = kEventReport;
    if (!BankGate(event)) return 0;
    TradeSession& s = A().session;
    // Checked before the dates and before the header, because Money.txt may belong to a running
    // query. QueryBankTransferDetail writes the same file and shares the letter B.
    if (Busy(event, 'B', false)) return 0;
    const long long first = plat::LeadingInteger<long long>(Text(from)), last = plat::LeadingInteger<long long>(Text(to));
    // Dates written yyyymmdd compare in calendar order as plain numbers: 20261217 to 20261216 is
    // refused, while the same day twice is a valid range. A date that reads as 0 is refused too.
    if (first == 0 || last == 0 || last < first) {
      PostText(event | kEventError, "请正确填写日期范围，起始日期应不晚于结束日期。");
      return 0;
    }
    s.WriteReport("Money.txt", MoneyReportHeader(), false);
    return Submit(Request(23, 6043, event, {std::to_string(first), std::to_string(last)}), false, 'B');
  });
}

// Without a date, kind 1 asks for the confirm date, or the trade date if there is none; other
// kinds ask for the month before the trade date.
KOBALT_EXPORT int QuerySettlementInfo(const char* date, int kind, int blocking) {
  return Guarded(-1, [&]() -> int {
    TradeSession& s = A().session;
    std::string day = Text(date);
    if (day.empty()) {
      if (kind == 1) {
        day = s.ConfirmDate();
        if (day.empty()) day = s.TradeDate();
      } else {
        day = MonthBefore(s.TradeDate());
      }
    }
    // The day fills both ends of the range. Kind 2 without a date on 20260115 sends
    // 6072|2|202512|202512.
    return Submit(Request(1, 6072, kEventSettlementReady, {std::to_string(kind), day, day}), Blocking(blocking), '1');
  });
}

KOBALT_EXPORT int SettlementInfoConfirm() {
  return Guarded(-1, [&]() -> int {
    TradeSession& s = A().session;
    // Uses the same fallback as kind 1 of QuerySettlementInfo, so the statement confirmed is the
    // one shown by default.
    std::string day = s.ConfirmDate();
    if (day.empty()) day = s.TradeDate();
    return Submit(Request(2, 6071, kEventSettlementConfirmed, {day}), true, '1');
  });
}

KOBALT_EXPORT int QueryContract() {
  return Guarded(-1, [&]() -> int { return Submit(Request(kRequestContracts, 6018, kEventContract), true, '1'); });
}

namespace {
// The wire code is the reverse of the host's: 0 becomes "1" and other values become "0". HedgeOf
// turns its flag round the same way.
std::string DirectionOf(int direction) { return direction == 0 ? "1" : "0"; }
std::string HedgeOf(int hedge) { return hedge == 0 ? "1" : "0"; }

// The order as the host gave it: the records posted for it (the new order, the maximum volume)
// are built from these.
OrderArgs OrderOf(const char* contract, const std::string& exchange, double price, int volume, int direction, int offset,
                  int hedge) {
  // The members are filled by position, in another order than the parameters, so the two lists
  // must be changed together. Direction, offset and hedge keep the host's coding here, not the
  // wire's.
  return {exchange, Text(contract).substr(0, 63), direction, offset, hedge, price, volume};
}
}  // namespace

KOBALT_EXPORT int QueryMaxOrderVolume(const char* contract, const char* exchange, double price, int direction, int offset,
                                      int hedge) {
  return Guarded(-1, [&]() -> int {
    // Unlike OrderInsert, this sends the offset as its own digit, and the clamp keeps it to one
    // character: 2 goes as 2 and 12 as 9. For T2612 at 108.455 with direction 1, offset 2 and
    // hedge 1 the request is 6044|T2612|CFFEX|108.455|0|2|0.
    TradeRequest r = Request(4, 6044, kEventMaxVolume,
                             {Text(contract), Text(exchange), A().session.OrderPriceField(Text(contract), price),
                              DirectionOf(direction), std::string(1, char('0' + std::clamp(offset, 0, 9))), HedgeOf(hedge)});
    r.order = OrderOf(contract, Text(exchange), price, 0, direction, offset, hedge);
    return Submit(r, false, '2');
  });
}

// The order number buffer and the note buffer (the note in, the error text out) come with their
// sizes, so that no answer can write past them.
KOBALT_EXPORT int OrderInsert(const char* contract, const char* exchange, double price, int volume, int direction,
                              int offset, int hedge, char* orderNo, int orderNoSize, char* note, int noteSize) {
  return Guarded(-1, [&]() -> int {
    TradeSession& s = A().session;
    const std::string exchangeCode = Text(exchange).substr(0, 63);
    std::string tradingCode;
    // Compares exchange codes without regard to case. The loop runs to the end, so the last match
    // counts. With no match tradingCode stays empty and the order still goes, with that field
    // blank.
    for (const auto& [code, trading] : s.Exchanges())
      if (code.size() == exchangeCode.size() &&
          std::equal(code.begin(), code.end(), exchangeCode.begin(),
                     [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); }))
        tradingCode = trading;
    // Reads no further than noteSize, so the note needs no NUL inside its buffer. It is copied
    // here because the same buffer may receive the error text below.
    const std::string noteText = note && noteSize > 0 ? std::string(note, strnlen(note, std::size_t(noteSize))) : "";
    // Cleared first, so a refused order leaves an empty number and not the host's old content.
    if (orderNo && orderNoSize > 0) orderNo[0] = '\0';
    // The server reads the fields by position. Direction 1, offset 0, hedge 1 and volume 2 of
    // T2612 at 108.455 begin 6021|CFFEX|T2612|0|0|0|2|108.455. Offsets other than 0 and 1 go as 2.
    TradeRequest r = Request(kRequestOrderInsert, 6021, kEventOrderChanged,
                             {exchangeCode, Text(contract).substr(0, 63), DirectionOf(direction),
                              offset == 0 ? "0" : offset == 1 ? "1" : "2", HedgeOf(hedge), std::to_string(volume),
                              s.OrderPriceField(Text(contract), price), tradingCode, NoteField(noteText),
                              A().mac});
    r.order = OrderOf(contract, exchangeCode, price, volume, direction, offset, hedge);
    // Goes through InsertOrder, not Submit, because the host needs the outcome in this call. With
    // code 0 the text is the order number; otherwise it is the reason, which goes into the note
    // buffer as GBK.
    const OrderInsertResult result = s.InsertOrder(r);
    if (result.code == 0) {
      if (orderNo && orderNoSize > 0) CopyOut(orderNo, std::size_t(orderNoSize), result.text);
    } else if (note && noteSize > 0) {
      CopyOut(note, std::size_t(noteSize), plat::Utf8ToGbk(result.text));
    }
    return result.code;
  });
}

KOBALT_EXPORT int OrderAction(const CZentrikOrderField* order, const char* note) {
  return Guarded(-1, [&]() -> int {
    // A null order sends nothing and posts nothing, yet gives 0.
    if (!order) return 0;
    // The order number is read with a bound, since a number that fills the whole field has no NUL.
    TradeRequest r = Request(kRequestOrderCancel, 6022, kEventCancel,
                             {std::string(order->OrderNo, strnlen(order->OrderNo, sizeof order->OrderNo)),
                              NoteField(Text(note)), A().mac});
    // The request keeps its own copy of the record and so does not depend on the block the host
    // will free.
    std::memcpy(&r.cancelled, order, sizeof r.cancelled);
    return Submit(r, true, '1');
  });
}

KOBALT_EXPORT int QueryTradeStatistics(void*, void*) {
  return Guarded(-1, [&]() -> int {
    // Answered at once with an error event; the return value stays 0.
    PostText(kEventReport | kEventError, kNotSupported);
    return 0;
  });
}

KOBALT_EXPORT int QueryTradingAccount(const char* date, int blocking) {
  return Guarded(-1, [&]() -> int {
    TradeSession& s = A().session;
    const std::string day = Text(date), today = s.TradeDate();
    // Decides between two server functions: the trade date itself goes to 6012 without a field,
    // another day to 6032 with the day as its field.
    const bool sameDay = day.size() == today.size() &&
                         std::equal(day.begin(), day.end(), today.begin(), [](char x, char y) {
                           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
                         });
    return Submit(sameDay ? Request(7, 6012, kEventReport) : Request(7, 6032, kEventReport, {day}), Blocking(blocking),
                  '3');
  });
}

KOBALT_EXPORT int QueryInvestorPosition(int blocking) {
  return Guarded(-1, [&]() -> int { return Submit(Request(8, 6014, kEventPosition), Blocking(blocking), '4'); });
}

KOBALT_EXPORT int QueryTrade(const char* from, const char* to, int blocking) {
  return Guarded(-1, [&]() -> int {
    TradeSession& s = A().session;
    const std::string first = Text(from), last = Text(to);
    const std::uint32_t busyEvent = from ? kEventReport : kEventTrade;
    // Without a start date the trades come under kEventTrade. With one, the range is fetched by
    // 6053 and reported through Trade.txt under kEventReport.
    if (first.empty()) {
      TradeRequest r = Request(9, 6013, kEventTrade);
      if (Busy(busyEvent, '8', Blocking(blocking))) return 0;
      return Submit(r, Blocking(blocking), '8');
    }
    if (Busy(busyEvent, '8', Blocking(blocking))) return 0;
    // Must stay behind the Busy check above: the header starts the file anew, and another query
    // may still be writing to it.
    s.WriteReport("Trade.txt", TradeReportHeader(), false);
    return Submit(Request(9, 6053, kEventReport, {first, last}), Blocking(blocking), '8');
  });
}

KOBALT_EXPORT int QueryOrder(int blocking) {
  // The orders arrive one record to an event, and an event with LPARAM 0 marks the end.
  return Guarded(-1, [&]() -> int { return Submit(Request(10, 6019, kEventOrder), Blocking(blocking), '9'); });
}

KOBALT_EXPORT int QuerySingleOrder(void*) {
  // Always gives the failure value, without a request or an event.
  return Guarded(-1, [&]() -> int { return -1; });
}

KOBALT_EXPORT int ChangePassword(int kind, const char* oldPassword, const char* newPassword) {
  return Guarded(-1, [&]() -> int {
    // Kind 1 changes the fund password through 6024; other kinds go to 6023. The passwords travel
    // in members of their own and not among the fields.
    TradeRequest r = Request(kRequestPassword, kind == 1 ? 6024 : 6023, kEventPasswordChanged);
    r.passwordKind = kind;
    r.oldPassword = Text(oldPassword);
    r.newPassword = Text(newPassword);
    return Submit(r, true, '1');
  });
}

KOBALT_EXPORT int ProcessCloseToday(const char* exchange) {
  // Only the exact text F3 gives 1: "f3", "F3 " with a space, and null all give 0.
  return Guarded(0, [&]() -> int { return exchange && std::strcmp(exchange, "F3") == 0 ? 1 : 0; });
}

KOBALT_EXPORT int GetInvestor(char* customerName, char* investor, char* password) {
  return Guarded(-1, [&]() -> int {
    TradeSession& s = A().session;
    CopyOut(customerName, 32, s.CustomerName());
    CopyOut(investor, 16, s.Investor());
    // 41 bytes hold the longest password TradeInitialize accepts, 40, and its NUL. The host must
    // supply buffers of 32, 16 and 41 bytes; a null one is skipped.
    CopyOut(password, 41, s.SessionPassword());
    return 0;
  });
}

KOBALT_EXPORT int QueryInvestorPositionDetail() {
  return Guarded(-1, [&]() -> int {
    PostText(kEventReport | kEventError, kNotSupported);
    return 0;
  });
}

KOBALT_EXPORT int QueryBrokerNotice() {
  return Guarded(-1, [&]() -> int {
    // No request goes to the server: the host gets one event with the value 0.
    A().session.PostValue(0x4001c, 0);
    return 0;
  });
}

KOBALT_EXPORT int QueryBank() {
  return Guarded(-1, [&]() -> int {
    if (!BankGate(kEventBank)) return 0;
    // The key received at login is the request's only field.
    return Submit(Request(16, 6042, kEventBank, {A().session.BankKey()}), true, '1');
  });
}

KOBALT_EXPORT int QueryBankBalance(const void*, const char* bankId, const char* first, const char* second) {
  return Guarded(-1, [&]() -> int {
    if (!BankGate(kEventBankBalance)) return 0;
    return Submit(Request(kRequestBankBalance, 6041, kEventBankBalance, {Text(bankId), Text(first), Text(second)}), false,
                  'A');
  });
}

KOBALT_EXPORT int QueryBankTransferDetail(void*, void*) {
  return Guarded(-1, [&]() -> int {
    constexpr std::uint32_t event = kEventTransferDetail;
    if (!BankGate(event)) return 0;
    TradeSession& s = A().session;
    if (Busy(event, 'B', false)) return 0;
    // Starts Money.txt anew with the transfer columns, replacing a fund-flow report written there
    // by QueryMoneyHistory.
    s.WriteReport("Money.txt", TransferReportHeader(), false);
    return Submit(Request(18, 4005, event), false, 'B');
  });
}

KOBALT_EXPORT int QueryFutureToBankLimit(void*, void*) {
  return Guarded(-1, [&]() -> int {
    A().session.PostValue(0x40024, 0);
    return 0;
  });
}

namespace {
// Shared by both directions of transfer, which differ in type, event, busy letter and kind: "1"
// brings money to the futures account, "2" takes it to the bank. Neither call waits, so a busy
// session answers with the text for C or D.
int Transfer(int type, std::uint32_t event, const char* kind, char letter, const char* bankId, const char* first,
             const char* second, double amount) {
  if (!BankGate(event)) return 0;
  // Amount tests for greater than zero, so a negative amount and a NaN both go as zero.
  return Submit(Request(type, 4004, event, {Text(bankId), Text(first), Text(second), kind, Amount(amount)}), false, letter);
}
}  // namespace

KOBALT_EXPORT int TransferBankToFuture(const void*, const char* bankId, const char* first, const char* second,
                                       double amount) {
  return Guarded(-1, [&]() -> int { return Transfer(kRequestBankToFutures, kEventBankToFutures, "1", 'C', bankId, first, second, amount); });
}

KOBALT_EXPORT int TransferFutureToBank(const void*, const char* bankId, const char* first, const char* second,
                                       double amount) {
  return Guarded(-1, [&]() -> int { return Transfer(kRequestFuturesToBank, kEventFuturesToBank, "2", 'D', bankId, first, second, amount); });
}

KOBALT_EXPORT int QuerySinglePosition(const char* contract, int posiDirection, int hedge, int blocking) {
  return Guarded(-1, [&]() -> int {
    // Uses the same function number as QueryInvestorPosition, also without fields. The request
    // type and the three members set below tell the two apart.
    TradeRequest r = Request(kRequestSinglePosition, 6014, kEventSinglePosition);
    r.contract = Text(contract);
    // The host passes a character code: the value is narrowed, not turned into a digit, so 1 would
    // become byte 1 and not '1'.
    r.posiDirection = char(posiDirection);
    r.hedge = char(hedge);
    return Submit(r, Blocking(blocking), '5');
  });
}

KOBALT_EXPORT int QueryCFMMC() {
  return Guarded(-1, [&]() -> int {
    // A copy kept from an earlier answer is posted first, before the bank gate, so the server is
    // asked only while the session holds none.
    if (A().session.PostCachedCfmmc()) return 0;
    if (!BankGate(kEventCfmmc)) return 0;
    return Submit(Request(22, 4006, kEventCfmmc), true, '1');
  });
}
