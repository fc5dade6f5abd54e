/*
 * Turns the received byte stream into whole answers and hands them to the handler of their family.
 * HandleAnswerData appends to the buffer, ProcessBuffer finds packet starts, and ProcessPacket
 * deciphers one packet, reports its outcome and joins its body to the parts before it. After the
 * last part the body is inflated if flagged, checked for readable rows and dispatched. Header,
 * buffer and joined body are shared through op_, so one packet must be finished before the next is
 * begun.
 */
#include "onlinetrade/protocol/answer_reception.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Unpacks in 16 KB pieces until zlib reports the end of the stream. An error, cut-off input or
// output passing kMaxAnswerSize before that end leaves the loop early and ends in the exception,
// so no partial text is returned.
std::string Inflate(std::string_view data) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib");
  std::string out;
  char chunk[16384];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - zs.avail_out);
    if (out.size() > kMaxAnswerSize) break;
    // All input is used and the output piece is not full, so zlib has nothing more to give: the
    // data was cut off. A full piece means more may be pending, and the loop goes on.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("压缩数据不完整或已损坏");
  return out;
}

// An account answer is rows of '|'-separated fields, each row ended by CR LF, in text that
// holds no control bytes. A body that deciphered to noise has none of that. The funds answer
// is one record and may come without its CR LF.
bool ReadableAccountAnswer(TFunctionNumber fn, std::string_view body) {
  if (body.empty()) return true;   // no rows: the handler shows an empty list
  // Read as unsigned char so that the high bytes of GBK text do not turn negative and count as
  // control bytes.
  for (unsigned char c : body)
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') return false;
  if (fn == 5300) return body.substr(0, body.find("\r\n")).find('|') != std::string_view::npos;
  std::size_t start = 0;
  // One complete row with a '|' is enough. "a|b\r\n" is readable, while "a|b" without its line end
  // passes for 5300 alone.
  for (std::size_t end; (end = body.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    if (body.substr(start, end - start).find('|') != std::string_view::npos) return true;
  return false;
}

bool IsDecimal(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// The number alone picks the handler. One outside these ranges, such as 5305, is Unknown, and
// Dispatch then merely unlocks the pages.
AnswerFamily FamilyOf(TFunctionNumber n) {
  if (n >= 5100 && n <= 5103) return AnswerFamily::ClientCheck;
  if (n == 5200 || n == 5201 || n == 5455) return AnswerFamily::CodeCheck;
  if (n == 5202 || n == 5203 || n == 5457) return AnswerFamily::OrderConfirm;
  if (n >= 5300 && n <= 5304) return AnswerFamily::AccountQuery;
  if ((n >= 5401 && n <= 5405) || (n >= 5501 && n <= 5505)) return AnswerFamily::Bank;
  if (n >= 5420 && n <= 5432) return AnswerFamily::Agent;
  if ((n >= 5435 && n <= 5453) || n == 5458) return AnswerFamily::Conditional;
  if ((n >= 5506 && n <= 5510) || n == 5998 || (n >= 9001 && n <= 9004)) return AnswerFamily::System;
  if (n >= 5306 && n <= 5309) return AnswerFamily::Bill;
  return AnswerFamily::Unknown;
}

AnswerReception::AnswerReception(TROperator& op, SessionModel& model, SessionHost& host,
                                 const PacketCipherSettings& cipher)
    : op_(op), model_(model), host_(host), cipher_(cipher) {}

void AnswerReception::SetHandler(AnswerFamily family, Handler handler) {
  handlers_[static_cast<int>(family)] = std::move(handler);
}

void AnswerReception::Status(char kind, std::string text) { ShowStatus(model_, TRDisplay{kind, std::move(text)}); }

void AnswerReception::HandleAnswerData(std::string_view bytes, int errCode) {
  if (errCode != 0 || bytes.empty()) return;
  op_.ReceiveBuffer.append(bytes);
  // A box of the running call lets the message loop deliver this event: its bytes wait in the
  // buffer for the running call, so two calls never cut the same buffer.
  if (busy_) return;
  busy_ = true;
  try {
    ProcessBuffer();
  } catch (...) {
    // Left set after an exception, the flag would make later calls only pile up bytes without
    // processing them.
    busy_ = false;
    throw;
  }
  busy_ = false;
}

// After a failure the rest of the buffer is dropped along with the half-built body, and reading
// starts anew with the next bytes received.
void AnswerReception::Fail(std::string_view what) {
  op_.ReceiveBuffer.clear();
  op_.AnswerBody.clear();
  Status('1', "接收数据处理错误：" + std::string(what));
}

void AnswerReception::ProcessBuffer() {
  // Consumed packets are cut off the front once per event, not packet by packet.
  std::size_t pos = 0;
  bool go_on = true;
  while (go_on) {
    std::string& buf = op_.ReceiveBuffer;
    if (pos < buf.size() && buf[pos] != '\x01') {
      // Skips to the next 0x01, the first byte of a packet: with two stray bytes in front, drop is
      // 2. With no 0x01 at all the whole rest goes.
      std::size_t next = buf.find('\x01', pos);
      std::size_t drop = (next == std::string::npos ? buf.size() : next) - pos;
      skipped_ += static_cast<long long>(drop);
      host_.Log("trade link: " + std::to_string(drop) + " bytes before a packet start skipped");
      pos += drop;
    }
    // Less than a header stays in the buffer until the next event brings more.
    if (buf.size() - pos < kPacketHeaderSize) break;
    try {
      go_on = ProcessPacket(pos);
    } catch (const std::exception& e) {
      Fail(e.what());
      return;
    } catch (...) {
      Fail("");
      return;
    }
  }
  std::string& buf = op_.ReceiveBuffer;
  buf.erase(0, std::min(pos, buf.size()));
}

// Returns false when the loop must stop, either to wait for more bytes or after a bad length, and
// true once a packet is consumed. It moves pos past that packet; the caller does the cutting.
bool AnswerReception::ProcessPacket(std::size_t& pos) {
  std::string& buf = op_.ReceiveBuffer;
  std::memcpy(op_.AnswerHeader.data(), buf.data() + pos, kPacketHeaderSize);
  const TPacketHeader& h = op_.AnswerHeader;
  std::string lengthText = HeaderField(h, hdr::BodyLength, 5);
  // A negative length would cut the buffer inside the header: refused like any non-number.
  if (!IsDecimal(lengthText)) {
    host_.CenteredMessageBox("数据长度值非法！", BoxType::Warning, kButtonsOk);
    op_.ReceiveBuffer.clear();
    op_.AnswerBody.clear();
    // pos has to go back with the cleared buffer, since it would otherwise point past its end.
    pos = 0;
    return false;
  }
  std::size_t length = std::stoul(lengthText);
  // pos is left alone, so the same packet is read again from its header when more bytes arrive: a
  // body of 500 with 200 present waits here.
  if (buf.size() - pos < kPacketHeaderSize + length) return false;
  std::size_t packetSize = kPacketHeaderSize + length;
  char cipher = h[hdr::CipherFlag];
  if (cipher != '0' && cipher != '1' && cipher != '2') {
    // The length is known even if the cipher is not, so only this packet is skipped. Parts joined
    // so far are useless without it and go too.
    pos += packetSize;
    op_.AnswerBody.clear();
    host_.CenteredMessageBox("不支持该种加密方式", BoxType::Warning, kButtonsOk);
    return true;
  }
  // A view into the buffer, good only until the next append. It is deciphered into its own string
  // before Report or a handler can let new bytes in.
  std::string_view raw(op_.ReceiveBuffer.data() + pos + kPacketHeaderSize, length);
  std::string body = cipher == '0'   ? std::string(raw)
                     : cipher == '1' ? DesCipherText(raw, cipher_.key, 0)
                                     : TableDesCipherText(raw, 0, cipher_);
  // The packet leaves the buffer before anything can show a box and let another event in.
  pos += packetSize;
  TFunctionNumber fn = HeaderFunction(h);
  // Must come before the append: on a failure Report clears the parts collected so far, and this
  // packet's body then stands alone.
  Report(fn);
  op_.AnswerBody += body;
  if (h[hdr::MoreFlag] == '1') {
    Status('0', "正在处理『" + FunctionName(fn) + "』请等待...升级过程中其他页面将暂不可用！");
    if (fn == 9003) UpdateDownloadProgress();
    return true;
  }
  // Inflated only now because the compressed stream runs across the joined parts; a single part
  // could not be unpacked by itself.
  if (h[hdr::CompressFlag] == '1') op_.AnswerBody = Inflate(op_.AnswerBody);
  op_.ReadyToSend = true;
  ++answers_;
  if (Unreadable(fn)) {
    op_.AnswerBody.clear();
    return true;
  }
  try {
    // The handler is passed only the number, so the body stays in op_.AnswerBody until it returns
    // and is cleared right after, lest the next answer be appended to it.
    Dispatch(fn);
  } catch (...) {
    op_.AnswerBody.clear();
    throw;
  }
  op_.AnswerBody.clear();
  return true;
}

bool AnswerReception::Unreadable(TFunctionNumber fn) {
  if (FamilyOf(fn) != AnswerFamily::AccountQuery || op_.AnswerHeader[hdr::ErrorFlag] != '0') return false;
  // The family test above limits fn to 5300 to 5304, which gives the indexes 0 to 4.
  int& runs = unreadableRuns_[static_cast<std::size_t>(fn - 5300)];
  if (ReadableAccountAnswer(fn, op_.AnswerBody)) {
    runs = 0;
    return false;
  }
  host_.Log("trade link: the answer of " + std::to_string(fn) + " holds no readable row");
  Status('1', "『" + FunctionName(fn) + "』应答数据无法识别，保留原有显示" + (runs < 2 ? "，重新查询..." : "！"));
  host_.PlaySoundEvent(6);
  // Asked again twice at most: a back end that keeps sending noise is not asked forever.
  if (runs++ < 2) {
    if (fn == 5301) model_.RequeryOrders = true;
    else if (fn == 5300) model_.RequeryFunds = true;
    else if (fn == 5303) model_.RequeryHoldings = true;
  }
  // No handler will run for this answer, so the pages are unlocked here.
  model_.pagesEnabled = true;
  return true;
}

// Shows the outcome of one packet in the status line. A failed 5100 keeps its body and makes no
// sound; other failures drop the body, and a failed order also notes its time for
// OrderOutcomeHeld.
void AnswerReception::Report(TFunctionNumber fn) {
  const TPacketHeader& h = op_.AnswerHeader;
  std::string message = plat::GbkToUtf8(HeaderField(h, hdr::Message, 32));
  if (h[hdr::ErrorFlag] != '0') {
    if (fn != 5100) {
      op_.AnswerBody.clear();
      Status('1', FunctionName(fn) + "失败：" + message);
      if (IsOrderRequest(fn)) model_.OrderOutcomeAt = host_.TimeOfDay();
      host_.PlaySoundEvent(6);
    } else {
      Status('0', "『" + FunctionName(fn) + "』失败：" + message);
    }
  } else if (IsOrderRequest(fn) || (model_.AwaitedOrder == 0 && !OrderOutcomeHeld(model_, host_.TimeOfDay()))) {
    // The success of a query that an order caused would hide the order's own outcome.
    Status('0', "『" + FunctionName(fn) + "』返回成功！");
  }
  // An answer in several packets stays awaited until its last one, so query successes in between
  // do not cover the order's message.
  if (IsOrderRequest(fn) && h[hdr::MoreFlag] != '1') model_.AwaitedOrder = 0;
}

void AnswerReception::Dispatch(TFunctionNumber fn) {
  AnswerFamily family = FamilyOf(fn);
  if (family == AnswerFamily::Unknown) {
    // With no handler to do it, the pages would otherwise stay locked.
    model_.pagesEnabled = true;
    return;
  }
  const Handler& handler = handlers_[static_cast<int>(family)];
  if (handler) handler(fn);
}

void AnswerReception::UpdateDownloadProgress() {
  model_.download.bytesDone = static_cast<long long>(op_.AnswerBody.size());
  // TimeOfDay is a fraction of a day, hence the factor to seconds: 0.0001 is 8.64 s, and 884736
  // bytes in that time show as 100.00 kb/s.
  double elapsed = (host_.TimeOfDay() - model_.download.startTime) * 24 * 60 * 60;
  std::string number;
  if (elapsed > 0.000001) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", op_.AnswerBody.size() / 1024.0 / elapsed);
    number = buf;
  } else {
    // With no measurable time, or a negative one after midnight, the number shown before is kept:
    // "12.50 kb/s" gives "12.50".
    number = model_.download.speedText.substr(0, model_.download.speedText.find(' '));
  }
  double value = 0;
  try {
    value = number.empty() ? 0 : std::stod(number);
  } catch (...) {
  }
  // The shown speed is capped at 200; a number that could not be read counts as 0 and so passes
  // unchanged.
  model_.download.speedText = value > 200 ? "200 kb/s" : number + " kb/s";
}

}  // namespace deltrex
