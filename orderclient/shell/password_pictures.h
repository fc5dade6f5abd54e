// The login side's two pictures: the strength of a new password as a coloured bar with a word,
// and the verification code, four characters drawn to be hard to read by machine.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

class QImage;

namespace corvord {

// 0-100; the text is scored byte by byte in its GBK form.
int PasswordStrength(std::string_view password);
// "强", "较强", "较弱" or "弱" for the score.
const char* StrengthWord(int score);
// The bar over the whole picture: columns blended around the score's colour between c0 and c100
// (0x00BBGGRR), the word centred in white.
void DrawStrengthBar(QImage& picture, std::uint32_t c0, std::uint32_t c100, int score, int max = 100);

// Classes of the code's characters.
enum : int { kCodeDigits = 1, kCodeUpper = 2, kCodeLower = 4 };
// The character of an index 0-61 under the allowed classes (an index above 61 is drawn at random).
char PickCodeChar(int index, int flags, std::mt19937& random);
// Draws four characters into the picture (resized to fit) and returns them. advance, when given,
// receives the summed width the characters took (each its width plus half its height).
std::string DrawCheckCode(QImage& picture, int flags, int* advance = nullptr);
std::string DrawCheckCode(QImage& picture, int flags, std::mt19937& random, int* advance = nullptr);

}  // namespace corvord
