// The trade link's packets from the back end's side: the 80-byte ASCII header,
// the two body ciphers (DES text cipher '1', two-pass table cipher '2'), zlib
// and the '|' fields of bodies. Written for the simulated back end alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim::deltrex {

inline constexpr size_t kHeaderSize = 80;

// The demo's table: a fixed permutation made of swapped pairs, so that it is its own inverse.
std::array<uint8_t, 256> DefaultTableCipherMap();

// The packet key and the self-inverse byte table of cipher '2': settings of a
// run that both ends must hold (obfuscation of the peer's wire, not protection).
struct CipherSettings {
  std::string key = "Hx7#pQ2k";  // 8 printable characters
  std::array<uint8_t, 256> table = DefaultTableCipherMap();
};
// True when the table is a permutation that maps every byte back when applied twice.
bool IsSelfInverse(const std::array<uint8_t, 256>& table);

// Cipher '1': DES in ECB mode with the key text's first 8 bytes (blank-filled);
// enciphering pads the last block with blanks.
std::string DesCipherText(std::string_view text, std::string_view key, bool encipher);
// Cipher '2': two DES passes (K1, then K2 = K1 through the table) over whole
// blocks, the tail bytes through the table; the length never changes.
std::string TableDesCipher(std::string_view text, const CipherSettings& s, bool encipher);
// Enciphers (or deciphers) a body under a cipher flag '0', '1' or '2'.
std::optional<std::string> ApplyCipher(char flag, std::string_view body, const CipherSettings& s, bool encipher);

std::string ZlibCompress(std::string_view data);
std::optional<std::string> ZlibInflate(std::string_view data, size_t limit = 64u << 20);

struct PacketHeader {
  char compress = '0';
  char more = ' ';
  char cipher = '2';
  int function = 0;
  char error = '0';
  long body_length = 0;
  std::string count = "   50";
  std::string message;   // GBK, blanks trimmed
  std::string sequence;  // trimmed
};

enum class HeaderProblem { None, StartByte, BodyLength, Cipher };

// Reads a header from at least 80 bytes. A length that is no decimal number or
// is negative is a BodyLength problem.
HeaderProblem ParseHeader(std::span<const uint8_t> bytes, PacketHeader& out);

// Writes an answer header: message GBK, cut to 32 bytes on a character boundary.
std::string BuildHeader(const PacketHeader& h, size_t body_length);

// A request as a client builds it (tests and the demo's own checks): cipher
// '2' body, "   50" count, the sequence number left-aligned.
std::string BuildRequest(int function, std::string_view body, const CipherSettings& s, int sequence);

// Fields of a '|'-separated text: the text after the last separator counts as
// a field (empty when the text ends with the separator).
std::vector<std::string> SplitFields(std::string_view text, char sep = '|');
std::string Field(const std::vector<std::string>& f, size_t n);
// Rows of an answer body: each ended by CR LF; a last row without it is dropped.
std::vector<std::string> SplitRows(std::string_view body);
// Joins values, each followed by '|'.
std::string JoinFields(std::initializer_list<std::string_view> values);

}  // namespace sim::deltrex
