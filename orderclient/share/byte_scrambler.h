// The keystream the trading server scrambles the customer's second password with: a window of
// the key text's bytes that slides by one key byte per data byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvord {

// The key text the server scrambles with (UTF-8; GBK on use, 46 bytes). A setting, so that a
// server with another key can be met; it is a format, not a protection.
inline constexpr std::string_view kDefaultScrambleKeyText = "CorvordKey2011AB期货交易客户端第二密码扰码键。";
void SetScrambleKeyText(std::string_view utf8);
// The key text in use, as GBK bytes.
std::string ScrambleKeyText();

// XORs the first count bytes of data with the keystream of keyText (bytes up to the first NUL).
// Scrambling twice with the same key text gives the data back.
void ScrambleBytes(std::string_view keyText, std::uint8_t* data, int count);

inline constexpr int kHexFieldSize = 80;
// Zeroes the 80-byte buffer, converts the hexadecimal text into it (up to the first character
// that is not a hexadecimal digit, at most count bytes) and unscrambles count bytes of it with
// the key text in use. count is held to 0-80.
void DecodeHexField(std::string_view hex, std::uint8_t (&buffer)[kHexFieldSize], int count);

}  // namespace corvord
