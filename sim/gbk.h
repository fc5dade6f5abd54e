// GBK (code page 936) text for the simulated servers, on iconv: the servers keep
// UTF-8 in their model and send GBK bytes on the wire.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// UTF-8 to GBK; characters GBK lacks become '?'.
std::string ToGbk(std::string_view utf8);
// GBK to UTF-8; invalid bytes become '?'.
std::string FromGbk(std::string_view gbk);
// Cuts GBK bytes to at most `max` bytes without splitting a double-byte character.
std::string GbkCut(std::string_view gbk, size_t max);

}  // namespace sim
