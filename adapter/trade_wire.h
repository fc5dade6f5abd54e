// What crosses the connection to the trade server: the session key and its DES schedule, the
// frame (length, compression flag, DES-CBC payload), the '|' request texts and the answer
// messages with their GBK-aware fields.
//
// The cipher is the server's: single DES in CBC mode with a zero vector restarted for every
// frame and no integrity check. It hides the traffic from a casual reader only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kobaltrader {

inline constexpr char kClientHelloTag[] = "ZKTR1";
inline constexpr std::size_t kClientHelloTagSize = 5;
inline constexpr std::size_t kSessionKeySize = 16;    // 15 printable characters and a NUL
inline constexpr std::size_t kWrappedKeySize = 128;   // RSA-1024 block
inline constexpr std::size_t kServerTagSize = 4;
inline constexpr std::size_t kFrameHeaderSize = 3;
inline constexpr std::uint16_t kMaxFrameLength = 4088;
inline constexpr std::size_t kReceiveBufferSize = 4096;
inline constexpr std::size_t kFirstFrameInflateLimit = 4095;
inline constexpr std::size_t kInflateLimit = 4096;
inline constexpr std::uint32_t kKeepAliveMs = 45000;

// Payload bytes enciphered for a length: the length rounded up to whole DES blocks.
constexpr std::size_t PaddedLength(std::size_t length) { return (length + 7) / 8 * 8; }

// 15 characters from 32..126 drawn from a strong random source, then a NUL; empty when the
// source fails.
std::string MakeSessionKey();

// The DES key schedule of one connection.
class WireCipher {
 public:
  // DES_string_to_key of the session key text (up to its NUL), checked; false when refused.
  bool SetSessionKey(std::string_view keyText);
  bool Ready() const { return ready_; }
  // CBC with a zero vector over whole blocks; size must be a multiple of 8.
  void Encrypt(std::uint8_t* data, std::size_t size) const;
  void Decrypt(std::uint8_t* data, std::size_t size) const;

 private:
  alignas(8) unsigned char schedule_[128] = {};
  bool ready_ = false;
};

// One frame for the text: compressed with flag 1 when that is shorter, else plain; an empty text
// is the 3-byte keep-alive. nullopt when the frame would be longer than the server accepts.
std::optional<std::string> EncodeFrame(const WireCipher& cipher, std::string_view text);

enum class FrameStatus {
  Complete,   // text holds the frame's text (empty for a keep-alive)
  NeedMore,   // the buffer ends inside the frame
  BadLength,  // length field above kMaxFrameLength
  BadData,    // compressed payload that does not inflate within the limit
};

// Takes the first frame of buf: on Complete, *consumed is its size.
FrameStatus TakeFrame(const WireCipher& cipher, std::span<const std::uint8_t> buf, std::size_t inflateLimit,
                      std::size_t* consumed, std::string* text);

// The NUL-ended messages of a frame text, up to the end or the first empty one.
std::vector<std::string_view> SplitMessages(std::string_view text);

// Field n (1 = the kind) of a '|' message. A GBK double-byte character counts as one unit, so a
// trail byte '|' ends nothing; the field is cut to size - 1 bytes (the place it is read into
// keeps a NUL) and, unless keepSpaces, its outer spaces go.
std::string MessageField(std::string_view message, int n, std::size_t size, bool keepSpaces = false);
// The text of an information message: its non-empty fields after the kind, joined by a blank,
// at most 255 bytes, never ending in half a character.
std::string InformationText(std::string_view message);
int FieldInt(std::string_view message, int n);
double FieldDouble(std::string_view message, int n);

// A host text may go into a request only when it holds no '|' and no control byte, so that it
// can never move the fields after it.
bool IsSafeRequestField(std::string_view text);

// "R|||fn|||investor|password|" and each data field followed by '|'; nullopt when any part is
// not safe. The investor goes as the text the host gave.
std::optional<std::string> RequestText(int function, std::string_view investor, std::string_view password,
                                       std::initializer_list<std::string_view> fields = {});
std::optional<std::string> LoginText(std::string_view investor, std::string_view password);
// 6023 (trading password) and 6024 (funds password): the old and new password in place of one.
std::optional<std::string> PasswordChangeText(int function, std::string_view investor, std::string_view oldPassword,
                                              std::string_view newPassword);
// Prices with the given decimals ("%.2f" unless a tick needs more) and "%i", as the request
// fields carry them.
std::string PriceField(double price, int decimals = 2);
// The decimals a price needs to land on every step of this tick: at least 2, at most 8.
int TickDecimals(double tick);
// An order price in the money form: two decimals, more only where the price needs them on the
// contract's tick (108.455 on a 0.005 tick, but 108.42 and 0.00).
std::string OrderPrice(double price, double tick);
std::string IntField(long long value);

// Hexadecimal settings (the server's public key and tag); nullopt when not whole hex bytes.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text);

}  // namespace kobaltrader
