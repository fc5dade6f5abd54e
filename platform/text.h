// Stands in for the platform's ANSI code page (936): GBK <-> UTF-8 conversion and byte-safe text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// GBK (code page 936) bytes to UTF-8. Invalid or unmappable bytes become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK bytes. Characters GBK cannot hold become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// True when b starts a double-byte GBK character.
inline bool IsGbkLeadByte(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Length of the longest prefix of at most maxBytes bytes that does not split a
// double-byte character. Stops at the first NUL byte.
std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes);

// The prefix of GbkPrefixLength.
std::string GbkTruncate(std::string_view gbk, std::size_t maxBytes);

// Copies text into a fixed field of size bytes: at most size - 1 bytes without
// splitting a character, zero-filled after it. Used for fixed-size records.
void CopyToField(char* field, std::size_t size, std::string_view gbk);

// Reads a zero-terminated (or full-width) fixed field as bytes.
std::string FieldToString(const char* field, std::size_t size);

// Fixed GBK field <-> UTF-8 in one step.
std::string FieldToUtf8(const char* field, std::size_t size);
void Utf8ToField(char* field, std::size_t size, std::string_view utf8);

// ASCII-only case mapping of GBK text: both bytes of a double-byte character
// stay as they are (a GBK trail byte may look like an ASCII letter).
void AsciiUpperInPlace(std::string& s);
void AsciiLowerInPlace(std::string& s);
std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);

// Case-insensitive comparison of UTF-8 text, folding ASCII letters only
// (UTF-8 never has ASCII bytes inside a multi-byte character).
int Utf8CompareNoCase(std::string_view a, std::string_view b);
inline bool Utf8EqualNoCase(std::string_view a, std::string_view b) { return Utf8CompareNoCase(a, b) == 0; }
std::string Utf8AsciiLower(std::string_view s);

// The text without the bytes at either end that a field or a line pads with. GBK-safe: no trail
// byte is an ASCII blank or control character. Without chars: every byte up to the blank (the
// control characters, NUL included); with chars: only those bytes.
std::string_view Trim(std::string_view s);
std::string_view Trim(std::string_view s, std::string_view chars);
std::string_view TrimLeft(std::string_view s, std::string_view chars);
std::string_view TrimRight(std::string_view s, std::string_view chars);
// What isspace takes in the C locale.
inline constexpr std::string_view kAsciiSpaces = " \t\n\v\f\r";

// Standard Base64 (RFC 4648 alphabet, '=' padding only for a partial last group, no line breaks).
std::string Base64Encode(std::string_view bytes);

}  // namespace plat
