// The two body ciphers of the trade link. Cipher '1' is DES in ECB mode over blank-filled
// 8-byte blocks; cipher '2' runs two DES passes over the whole blocks and maps the tail bytes
// through a self-inverse byte table, so its output keeps the input's length. DES is libcrypto's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace deltrex {

using ByteTable = std::array<std::uint8_t, 256>;

// The packet key and the byte table that the back end holds too. They are values of the
// deployment (obfuscation of the wire, not protection) and are never logged or shown.
struct PacketCipherSettings {
  std::string key;   // 8 printable characters; a shorter key is filled with blanks
  ByteTable table{};
};

// The deployment's values: the table, and the key the program sets from its settings file.
const PacketCipherSettings& DeploymentCipherSettings();
// --- the packet key comes from the program's settings ---
// SessionCipherKey: set once at start-up, before the first packet; never logged or shown.
void SetSessionCipherKey(std::string_view key);
// True when every byte maps back to itself when mapped twice.
bool IsSelfInverse(const ByteTable& table);

// Cipher '1': encipher (direction 1) pads the last block with blanks; decipher (0) keeps them.
std::string DesCipherText(std::string_view text, std::string_view key, int direction);
// Cipher '2' on a byte block: output gets exactly `length` bytes.
void TableDesTwoPass(std::string_view key, const ByteTable& table, const std::uint8_t* input, int direction,
                     std::size_t length, std::uint8_t* output);
// Cipher '2' on a text of any length with the settings' key and table.
std::string TableDesCipherText(std::string_view text, int direction,
                               const PacketCipherSettings& settings = DeploymentCipherSettings());

}  // namespace deltrex
