// The keystream the server scrambles a customer's second password with, and the hex form in
// which the scrambled bytes travel in a text field (they may hold a zero byte).
#pragma once

#include <string>
#include <string_view>

namespace sim::corvord {

// The key text the terminal shares (UTF-8; used as GBK bytes).
inline constexpr std::string_view kScrambleKey = "CorvordKey2011AB期货交易客户端第二密码扰码键。";

// XORs each byte with the keystream of the key's GBK bytes; twice gives the bytes back.
std::string Scramble(std::string_view bytes);
// The scrambled bytes as upper-case hex pairs.
std::string ScrambledHex(std::string_view plain);

}  // namespace sim::corvord
