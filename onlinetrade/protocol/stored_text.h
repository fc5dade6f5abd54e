// The two scramblers of texts the terminal stores: the stored-text form of short settings
// (a six-digit seed, then three decimal digits per byte of a keystream cipher), and the XOR hex
// form of the daily order log's lines; plus the order log writer. The constants and the key are
// values both the writers and the readers hold; they are obfuscation, not protection.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace deltrex {

struct StoredTextConstants {
  std::uint16_t multiplierBase = 52845;   // the keystream's multiplier is the seed plus this
  std::uint16_t addend = 22719;
};
struct OrderLogKey {
  std::array<std::uint8_t, 3> bytes{0x5C, 0xA3, 0x3E};
};

// The stored form; throws std::length_error for a text over 255 bytes. `seed` (tests) picks the
// seed, 100000 to 999998; without it one is drawn at random.
std::string ScrambleStoredText(std::string_view text, std::optional<int> seed = std::nullopt,
                               const StoredTextConstants& k = {});
// The text, or nothing for a malformed stored form.
std::optional<std::string> UnscrambleStoredText(std::string_view stored, const StoredTextConstants& k = {});

std::string XorScramble(std::string_view text, const OrderLogKey& key = {});
std::string StrToHex(std::string_view text);
std::string HexToStr(std::string_view hex);
std::string ScrambleToHex(std::string_view text, const OrderLogKey& key = {});
std::string HexToUnscramble(std::string_view hex, const OrderLogKey& key = {});

// The day's order log of a client: <programDir>/<client>/Log/<YYYYMMDD>.log.
std::string OrderLogPath(std::string_view programDir, int clientNo, int yyyymmdd);

// Appends one record (GBK) to the day's order log; the first line of a new file starts with the
// client number and "#13#10". A failure is reported to `logFailure` (when given) and never thrown.
bool WriteOrderLog(std::string_view programDir, int clientNo, int yyyymmdd, std::string_view record,
                   const std::function<void(const std::string&)>& logFailure = {}, const OrderLogKey& key = {});

}  // namespace deltrex
