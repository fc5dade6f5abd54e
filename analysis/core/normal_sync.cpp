// The information client's synchronous exchanges while the link is still blocking: market
// list and time-zone file, version check, name tables, and the password change.
#include <cstring>
#include <optional>
#include <string>

#include "analysis/core/app_context.h"
#include "analysis/core/file_util.h"
#include "analysis/core/info_answer_util.h"
#include "analysis/core/info_files.h"
#include "analysis/core/link_connect.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/secret_wipe.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::uint8_t kRefusalCode = 2;
constexpr std::uint8_t kNameTableCode = 6;
constexpr std::uint8_t kPasswordCode = 30;
constexpr std::uint8_t kShortNameCode = 34;
constexpr std::uint8_t kVersionCode = 202;
constexpr std::uint8_t kMarketFileCode = 206;
constexpr int kMarketFileHeader = 38;
// No market file comes near this; a bigger answer is not stored.
constexpr std::uint64_t kLargestMarketFile = 16u << 20;
constexpr char kUpdateTemp[] = ".\\updt.tmp";
constexpr char kUpdaterCommand[] = ".\\Nivask.exe -Silently -runbyzentrik";
constexpr char kUpdaterMissing[] = "客户端软件已更新，但无法启动自动升级程序。请稍后手动下载更新。  ";

// The fields read this way can lie at odd offsets such as 34, so the value is copied instead of
// read through a cast pointer.
std::uint32_t LoadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// Hands each part of an answer to fn until the header marks the last one. On false, fn may already
// have seen earlier parts, so callers must not take what they gathered as whole.
template <typename Fn>
bool TNormalClnt::ReadAnswer(Fn&& fn) {
  do {
    if (!ReadHeaderSync() || ReadBodySync() < 0) return false;
    fn(Header(), body_, bodyLength_);
  } while (!Header().IsLastPart());
  return true;
}

int TNormalClnt::UpdateMarketInfo() {
  if (DownloadMarketFile("MKINFO.CFG", "..\\cfg\\mkinfo.cfg") < 0) return -1;
  if (DownloadMarketFile("SYSTIME.DAT", "..\\cfg\\systime.dat") < 0) return -1;
  return 0;
}

// Asks for a file by name, giving the local copy's size and date, and replaces that copy when a
// full new one arrives. The result speaks for the link alone: a current file, or one that could
// not be stored, also returns 0. The name must fit in the 32 bytes before the size field.
int TNormalClnt::DownloadMarketFile(const char* name, const char* localPath) {
  const std::string local = ProgramFile(localPath);
  const std::string temp = ProgramFile(kUpdateTemp);
  std::uint8_t request[kMarketFileHeader] = {};
  std::memcpy(request, name, std::strlen(name));
  const std::uint64_t size = plat::FileSizeOf(local).value_or(0);
  // Just the low 16 bits of the size are sent: 70000 bytes go out as 4464. A missing file is
  // announced with size and date 0.
  const auto sizeLow = static_cast<std::uint16_t>(size & 0xFFFF);
  const std::uint32_t date = plat::FileExists(local) ? FileDateNumber(local) : 0;
  std::memcpy(request + 32, &sizeLow, 2);
  std::memcpy(request + 34, &date, 4);
  if (SendFrame(kMarketFileCode, request, sizeof request) <= 0) return -1;

  int h = FileOpen(temp.c_str(), "wb");
  if (h > 0) FileSetEnd(h, 0);
  bool writing = h > 0;
  std::uint64_t written = 0;
  bool complete = false;
  std::uint32_t fileDate = 0;
  // Even when nothing can be written, all parts are read; leftovers would otherwise be taken for
  // the answer to the next request.
  const bool ok = ReadAnswer([&](const FrameHeader& header, const std::uint8_t* body, int length) {
    if (!writing) return;
    if (header.Code != kMarketFileCode || length <= kMarketFileHeader) {
      writing = false;   // the local file is current
      return;
    }
    const auto n = static_cast<std::size_t>(length - kMarketFileHeader);
    // The sum is checked before writing, so the part that would pass the limit never reaches the
    // disk.
    written += n;
    if (written > kLargestMarketFile || FileWrite(h, body + kMarketFileHeader, 1, n) != n) {
      writing = false;
      return;
    }
    if (header.IsLastPart()) {
      complete = true;
      fileDate = LoadU32(body + 34);
    }
  });
  if (h > 0) FileClose(h);
  if (ok && writing && complete) {
    // The date is set before the rename so that the file arrives under its final name already
    // dated; the next request sends this date.
    SetFileDateNumber(temp, fileDate);
    if (!plat::RenameFile(temp, local)) {
      // If the rename fails, the content is written over the local file instead, and the date has
      // to be set again.
      std::optional<std::string> bytes = plat::ReadFileBytes(temp);
      if (bytes && plat::WriteFileAtomic(local, *bytes)) SetFileDateNumber(local, fileDate);
    }
  }
  plat::RemoveFile(temp);
  return ok ? 0 : -1;
}

// Returns -1 when the link fails and 0 otherwise, even for an answer with another code or fewer
// than 4 bytes, which skips the comparison.
int TNormalClnt::CheckVersion(plat::HWND dialog) {
  const std::uint8_t request[4] = {};
  if (SendFrame(kVersionCode, request, sizeof request) <= 0) return -1;
  if (!ReadHeaderSync() || ReadBodySync() < 0) return -1;
  if (Header().Code != kVersionCode || bodyLength_ < 4) return 0;
  const std::uint32_t serverVersion = LoadU32(body_);

  // Digits count up to the first other character, so "105" and a line break give 105. A missing
  // file leaves 0, which is older than any nonzero server version. Eleven digits cannot overflow
  // 64 bits.
  std::uint64_t localVersion = 0;
  if (std::optional<std::string> text = plat::ReadFileBytes(ProgramFile(".\\version.txt"), 11)) {
    for (char c : *text) {
      if (c < '0' || c > '9') break;
      localVersion = localVersion * 10 + static_cast<unsigned>(c - '0');
    }
  }
  if (dialog) plat::SendMessage(dialog, LOGIN_PROGRESS_VERSION, 1, 1);
  if (localVersion < serverVersion) {
    std::string error;
    if (plat::StartCommandLine(kUpdaterCommand, plat::ProgramDir(), true, &error) == 0) {
      TellUser(notices_, Frame(), kUpdaterMissing, "提示");
    }
  }
  return 0;
}

// Returns the number of instruments, or -1 without a table or when the link fails. After a failure
// midway the store keeps the entries read so far, but StoreNameTable is not called.
int TNormalClnt::LoadNameTable(int market) {
  TMarketData* store = context_.Markets().GetMarket(market);
  if (!store || !store->nameTable) return -1;
  const auto marketByte = static_cast<std::uint8_t>(market);
  if (SendFrame(kNameTableCode, &marketByte, 1) <= 0) return -1;
  store->instrumentCount = 0;
  const int capacity = static_cast<int>(store->capacity);
  const bool ok = ReadAnswer([&](const FrameHeader& header, const std::uint8_t* body, int length) {
    if (header.Code != kNameTableCode || length <= 1) return;
    // Records start after the first body byte, and an incomplete one at the end is ignored. The
    // count runs on from part to part; entries beyond the capacity are dropped.
    const int records = (length - 1) / static_cast<int>(sizeof(NameTableEntry));
    for (int i = 0; i < records && store->instrumentCount < capacity; ++i) {
      std::memcpy(&store->nameTable[store->instrumentCount++], body + 1 + i * sizeof(NameTableEntry),
                  sizeof(NameTableEntry));
    }
  });
  if (!ok) return -1;
  StoreNameTable(*store);
  if (market == 3 && store->shortNames) ReadShortNames(market);
  return store->instrumentCount;
}

// Needs the name table in place, since records are matched by code; the caller has checked that
// the store and shortNames exist. A broken answer is not reported, and what was matched by then is
// still written to the file.
void TNormalClnt::ReadShortNames(int market) {
  TMarketData* store = context_.Markets().GetMarket(market);
  const auto marketByte = static_cast<std::uint8_t>(market);
  if (SendFrame(kShortNameCode, &marketByte, 1) <= 0) return;
  ReadAnswer([&](const FrameHeader& header, const std::uint8_t* body, int length) {
    if (header.Code != kShortNameCode || length <= 1) return;
    // Each 14-byte record has 7 bytes to store, then 7 bytes of code. A 30-byte body gives records
    // at 1 and 15; a third at 29 would run past the end.
    for (int at = 1; at + 14 <= length; at += 14) {
      // A code that fills all 7 bytes has no NUL, so its length is bounded by strnlen.
      const std::string_view code(reinterpret_cast<const char*>(body + at + 7),
                                  strnlen(reinterpret_cast<const char*>(body + at + 7), 7));
      const int index = code.empty() ? -1 : store->FindCodeIndex(code);
      if (index >= 0) std::memcpy(store->shortNames[index].code, body + at, 7);
    }
  });
  const std::string file = store->MarketFile("nametble");
  if (!file.empty()) {
    plat::WriteFileAtomicDeferred(file, std::string_view(reinterpret_cast<const char*>(store->shortNames),
                                                         static_cast<std::size_t>(store->instrumentCount) *
                                                             sizeof(ShortNameEntry)));
  }
}

// Runs on a connection of its own to the dispatcher, which Closer ends on every return, success
// included. The request must have at least 39 readable bytes, as the new password is taken from
// offset 28.
int TNormalClnt::ChangePassword(const std::uint8_t* request) {
  struct Closer {
    TNormalClnt& c;
    ~Closer() { c.Close(); }
  } closer{*this};
  if (!Create()) return kPasswordConnectFailed;
  const std::string serverIni = ProgramFile(".\\server.ini");
  if (plat::IniGetInt(serverIni, "Server", "NOJH", 0) != 0) return kPasswordNoDispatcher;
  std::string address = plat::IniGetString(serverIni, "Server", "Address", "");
  if (address.size() > 63) address.resize(63);
  const auto port = static_cast<std::uint16_t>(plat::IniGetInt(serverIni, "Server", "Port", 0));
  const int r = Connect(address, port);
  if (r != kLinkConnected) return r == kLinkRefused ? kPasswordConnectRefused : kPasswordConnectFailed;

  const std::string userIni = UserFile(context_.Settings(), "SERVER.INI");
  const std::string user = plat::GbkTruncate(plat::Utf8ToGbk(plat::IniGetString(userIni, "Server", "UserName", "")), 15);
  // The current password is read from the user's stored account, not from the request.
  std::string current = plat::GbkTruncate(plat::Utf8ToGbk(context_.UnsavedAccount().ReadPassword(context_.Settings())), 11);
  std::uint8_t body[40] = {};
  std::memcpy(body, user.data(), user.size());
  std::memcpy(body + 16, current.data(), current.size());
  std::memcpy(body + 28, request + 28, 11);   // the last byte stays 0: at most 11 characters
  const int sent = SendFrame(kPasswordCode, body, sizeof body);
  WipeSecret(body, sizeof body);
  WipeSecret(current);
  if (sent <= 0) DropWaitingBytes();
  if (sent <= 0 || !ReadHeaderSync() || ReadBodySync() < 0) return kPasswordNetworkFailure;

  // Only the server's success answer is a success; anything else carries its text, if any.
  if (Header().Code == kPasswordCode) return kPasswordChanged;
  NoticeText = Header().Code == kRefusalCode ? RefusalText(body_, bodyLength_) : std::string();
  if (NoticeText.empty()) NoticeText = "未知错误。";
  return kPasswordRefused;
}

}  // namespace zenterm
