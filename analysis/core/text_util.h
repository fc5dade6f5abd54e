// The foundation's text helpers: trimming control characters and blanks, bounded copies.
#pragma once

#include <string>
#include <string_view>

namespace zenterm {

// Remove, in place, leading / trailing characters whose code is 1-32 or 127.
// Bytes 128-255 (GBK) are never removed. Null is ignored; the text is returned.
char* TrimLeft(char* text);
char* TrimRight(char* text);
char* TrimText(char* text);   // right end first, then left
void TrimText(std::string& text);

// Copies at most size - 1 characters and a terminating zero; the count copied, 0 when size <= 0.
int AnsiToBuffer(std::string_view text, char* buffer, int size);
// Copies at most 511 characters into a buffer of the calling thread that the next call overwrites.
const char* AnsiToStatic(std::string_view text);

}  // namespace zenterm
