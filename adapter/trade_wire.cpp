/*
 * Turns request texts into enciphered frames, and received bytes back into messages and fields. On
 * the way out, a text built from checked fields goes through EncodeFrame, which compresses, pads
 * and enciphers it. On the way in, TakeFrame undoes this for one frame, SplitMessages cuts the
 * text at its NULs and MessageField picks out a field. SetSessionKey must have returned true
 * before either direction is used, as the frame functions do not ask Ready themselves.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "adapter/trade_wire.h"

#include <openssl/des.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/checked_number.h"

namespace kobaltrader {
namespace {

// The header holds the schedule as 128 raw bytes, which keeps OpenSSL out of it. A larger schedule
// would be written past that array, so the build stops here instead.
static_assert(sizeof(DES_key_schedule) <= 128, "WireCipher keeps the schedule in place");

void RunCbc(const unsigned char* schedule, std::uint8_t* data, std::size_t size, int direction) {
  if (size == 0) return;
  // DES_ncbc_encrypt writes the last cipher block back into the vector, so a fresh zero one for
  // each call keeps the frames independent of each other.
  DES_cblock iv = {};
  DES_ncbc_encrypt(data, data, static_cast<long>(size),
                   const_cast<DES_key_schedule*>(reinterpret_cast<const DES_key_schedule*>(schedule)), &iv,
                   direction);
}

bool IsTrimmed(char c) { return c == ' '; }

}  // namespace

std::string MakeSessionKey() {
  unsigned char random[15];
  if (RAND_bytes(random, sizeof random) != 1) return {};
  std::string key(kSessionKeySize, '\0');
  // The remainder maps a byte to 32..126: 200 % 95 is 10, which gives character 42, '*'. The 15
  // random bytes leave the sixteenth place as the NUL.
  for (std::size_t i = 0; i < sizeof random; ++i) key[i] = static_cast<char>(32 + random[i] % 95);
  return key;
}

bool WireCipher::SetSessionKey(std::string_view keyText) {
  ready_ = false;
  // Without a NUL, find gives npos and substr takes the whole text.
  std::string text(keyText.substr(0, keyText.find('\0')));
  DES_cblock key;
  DES_string_to_key(text.c_str(), &key);
  auto* schedule = reinterpret_cast<DES_key_schedule*>(schedule_);
  // The checked form refuses a key with wrong parity or one of DES's weak keys. ready_ was cleared
  // at the top, so after a refusal it stays false even if an earlier key had been accepted.
  if (DES_set_key_checked(&key, schedule) != 0) return false;
  ready_ = true;
  return true;
}

void WireCipher::Encrypt(std::uint8_t* data, std::size_t size) const { RunCbc(schedule_, data, size, DES_ENCRYPT); }
void WireCipher::Decrypt(std::uint8_t* data, std::size_t size) const { RunCbc(schedule_, data, size, DES_DECRYPT); }

std::optional<std::string> EncodeFrame(const WireCipher& cipher, std::string_view text) {
  std::string payload(text);
  std::uint8_t flag = 0;
  if (!text.empty()) {
    unsigned char packed[4096];
    uLongf packedSize = sizeof packed;
    // A result too big for the buffer makes compress2 fail; the text then stays plain and is
    // measured against the frame limit below. Equal size is no gain, so flag 1 goes only with a
    // shorter payload.
    if (compress2(packed, &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 6) == Z_OK &&
        packedSize < text.size()) {
      payload.assign(reinterpret_cast<const char*>(packed), packedSize);
      flag = 1;
    }
  }
  if (payload.size() > kMaxFrameLength) return std::nullopt;
  const std::size_t length = payload.size();
  // The zero fill pads the last block, while the header carries the unpadded length so that the
  // receiver can drop the padding. A 13-byte payload gives 3 + 16 = 19 bytes.
  std::string frame(kFrameHeaderSize + PaddedLength(length), '\0');
  frame[0] = static_cast<char>(length & 0xFF);
  frame[1] = static_cast<char>(length >> 8);
  frame[2] = static_cast<char>(flag);
  std::memcpy(frame.data() + kFrameHeaderSize, payload.data(), length);
  cipher.Encrypt(reinterpret_cast<std::uint8_t*>(frame.data()) + kFrameHeaderSize, PaddedLength(length));
  return frame;
}

FrameStatus TakeFrame(const WireCipher& cipher, std::span<const std::uint8_t> buf, std::size_t inflateLimit,
                      std::size_t* consumed, std::string* text) {
  if (buf.size() < 2) return FrameStatus::NeedMore;
  const std::size_t length = buf[0] | (std::size_t(buf[1]) << 8);
  // Refused before waiting for the rest: the largest valid frame is 3 + 4088 = 4091 bytes and fits
  // kReceiveBufferSize, but a longer one might never arrive whole.
  if (length > kMaxFrameLength) return FrameStatus::BadLength;
  const std::size_t padded = PaddedLength(length);
  // This also guards the read of buf[2]: two bytes with length 0 still return here.
  if (buf.size() < kFrameHeaderSize + padded) return FrameStatus::NeedMore;
  *consumed = kFrameHeaderSize + padded;
  // Deciphering works in place, so it runs on a copy and the caller's buffer stays as received.
  std::vector<std::uint8_t> plain(buf.begin() + kFrameHeaderSize, buf.begin() + kFrameHeaderSize + padded);
  cipher.Decrypt(plain.data(), plain.size());
  if (buf[2] == 1 && length > 0) {
    std::string out(inflateLimit, '\0');
    uLongf outSize = inflateLimit;
    // outSize goes in as the room and comes back as the bytes written. A text that would inflate
    // past the limit makes uncompress fail.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, plain.data(), length) != Z_OK)
      return FrameStatus::BadData;
    out.resize(outSize);
    *text = std::move(out);
  } else {
    text->assign(reinterpret_cast<const char*>(plain.data()), length);
  }
  return FrameStatus::Complete;
}

// The views point into text, which must outlive them. "A", NUL, "B", NUL, NUL, "C" gives A and B;
// a last message without its NUL still counts.
std::vector<std::string_view> SplitMessages(std::string_view text) {
  std::vector<std::string_view> messages;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\0', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end == pos) break;
    messages.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return messages;
}

// The cut comes before the trimming, so leading spaces use up room: with size 4, two spaces and
// "abc" are cut to two spaces and "a", and "a" is returned.
std::string MessageField(std::string_view message, int n, std::size_t size, bool keepSpaces) {
  std::size_t pos = 0;
  auto fieldEnd = [&](std::size_t from) {
    std::size_t i = from;
    while (i < message.size() && message[i] != '|') {
      const auto b = static_cast<std::uint8_t>(message[i]);
      // '|' is 0x7C and so lies in the trail byte range; the pair must be stepped over whole. A
      // lead byte followed by something below 0x40 counts as a single byte.
      const bool pair = b >= 0x81 && b <= 0xFE && i + 1 < message.size() &&
                        static_cast<std::uint8_t>(message[i + 1]) >= 0x40 &&
                        static_cast<std::uint8_t>(message[i + 1]) <= 0xFE;
      i += pair ? 2 : 1;
    }
    return i;
  };
  for (int k = 1; k < n; ++k) {
    const std::size_t end = fieldEnd(pos);
    // No separator was found, so the message has fewer than n fields: field 3 of "R|a" is empty.
    if (end >= message.size()) return {};
    pos = end + 1;
  }
  std::string_view field = message.substr(pos, fieldEnd(pos) - pos);
  // Must come before size - 1 is used below, which would wrap round for 0.
  if (size == 0) return {};
  // Cut on a character boundary so that a place never ends in half a character.
  std::size_t cut = 0;
  while (cut < field.size()) {
    const auto b = static_cast<std::uint8_t>(field[cut]);
    const std::size_t unit = (b >= 0x81 && b <= 0xFE && cut + 1 < field.size()) ? 2 : 1;
    if (cut + unit > size - 1) break;
    cut += unit;
  }
  field = field.substr(0, cut);
  if (!keepSpaces) {
    while (!field.empty() && IsTrimmed(field.front())) field.remove_prefix(1);
    while (!field.empty() && IsTrimmed(field.back())) field.remove_suffix(1);
  }
  return std::string(field);
}

int FieldInt(std::string_view message, int n) { return plat::LeadingInteger<int>(MessageField(message, n, 64)); }
// atof gives 0 for a missing or non-numeric field, so the caller cannot tell these from a real
// zero.
double FieldDouble(std::string_view message, int n) { return std::atof(MessageField(message, n, 64).c_str()); }

bool IsSafeRequestField(std::string_view text) {
  for (char c : text) {
    // As an unsigned byte, GBK text from 0x80 up passes; as a signed char it would compare below
    // 0x20 and be refused.
    const auto b = static_cast<std::uint8_t>(c);
    if (c == '|' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> RequestText(int function, std::string_view investor, std::string_view password,
                                       std::initializer_list<std::string_view> fields) {
  if (!IsSafeRequestField(investor) || !IsSafeRequestField(password)) return std::nullopt;
  std::string text = "R|||" + std::to_string(function) + "|||";
  text.append(investor).append("|").append(password).append("|");
  for (std::string_view f : fields) {
    if (!IsSafeRequestField(f)) return std::nullopt;
    text.append(f).append("|");
  }
  return text;
}

std::optional<std::string> LoginText(std::string_view investor, std::string_view password) {
  if (!IsSafeRequestField(investor) || !IsSafeRequestField(password)) return std::nullopt;
  // The place after the function number holds a 2 here, where RequestText leaves it empty, so the
  // login text is built on its own.
  std::string text = "R|||6011|2||";
  text.append(investor).append("|").append(password).append("|");
  return text;
}

// The new password is the one data field after the old: 6023 gives "R|||6023|||investor|old|new|".
std::optional<std::string> PasswordChangeText(int function, std::string_view investor, std::string_view oldPassword,
                                              std::string_view newPassword) {
  return RequestText(function, investor, oldPassword, {newPassword});
}

std::string InformationText(std::string_view message) {
  constexpr std::size_t kTextSize = 256;
  std::string text;
  const int fields = int(std::count(message.begin(), message.end(), '|')) + 1;  // a bound: trail bytes count too
  for (int n = 2; n <= fields; ++n) {
    const std::string field = MessageField(message, n, kTextSize);
    if (field.empty()) continue;
    const std::string joined = text.empty() ? field : text + " " + field;
    const std::string cut = MessageField(joined, 1, kTextSize, true);  // joined holds no '|'
    text = cut;
    // A shorter result means the room is used up; going on could add a later field behind the one
    // cut off.
    if (cut.size() < joined.size()) break;
  }
  return text;
}

std::string PriceField(double price, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 8), price);
  return buf;
}

int TickDecimals(double tick) {
  int decimals = 2;
  // Written as !(tick > 0) so that NaN also ends here.
  if (!(tick > 0) || tick > 1e9) return decimals;  // unknown or unusable: two places
  // Adds places until the scaled tick is whole: 0.005 gives 0.5, then 5, so three decimals. The
  // tolerance is relative, as such ticks have no exact binary form.
  for (double scaled = tick * 100; decimals < 8 && std::fabs(scaled - std::round(scaled)) > 1e-6 * scaled; scaled *= 10)
    ++decimals;
  return decimals;
}

std::string OrderPrice(double price, double tick) {
  const int most = TickDecimals(tick);
  double scaled = price * 100;
  // Tries the shorter forms first. On a 0.005 tick, 108.42 scales to 10842 and keeps two decimals;
  // 108.455 scales to 10845.5, so the loop ends and three are used.
  for (int decimals = 2; decimals < most; ++decimals, scaled *= 10)
    if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::fabs(scaled))) return PriceField(price, decimals);
  return PriceField(price, most);
}

std::string IntField(long long value) { return std::to_string(value); }

// An empty text is valid and gives an empty list, so a caller that needs bytes must check the
// size. "1F" gives 1 * 16 + 15 = 31.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

}  // namespace kobaltrader
