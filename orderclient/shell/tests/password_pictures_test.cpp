// The password score with its words and bar, and the verification code's characters and size.
#include <gtest/gtest.h>

#include <QImage>

#include <cctype>

#include "orderclient/shell/password_pictures.h"

namespace corvord {
namespace {

TEST(PasswordPictures, StrengthScoresAndWords) {
  struct Case {
    const char* password;
    int score;
  } cases[] = {
      {"", 0},
      {"aaaa", 0},
      {"Aa1!", 45},        // 16 + 6 + 6 + 4 + 8 + mixing 5
      {"abcd", 0},         // letters only, consecutive, sequential
      {"Zx7$Qm2#Wk9&", 100},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordStrength(c.password), c.score) << c.password;
  // Both sides of each boundary are checked: 24 and 25, 32 and 33, 49 and 50. Moving a threshold
  // by one point therefore breaks a line here.
  EXPECT_STREQ(StrengthWord(49), "较强");
  EXPECT_STREQ(StrengthWord(50), "强");
  EXPECT_STREQ(StrengthWord(24), "弱");
  EXPECT_STREQ(StrengthWord(25), "较弱");
  EXPECT_STREQ(StrengthWord(32), "较弱");
  EXPECT_STREQ(StrengthWord(33), "较强");
}

TEST(PasswordPictures, StrengthBarRunsFromRedTowardsLime) {
  QImage bar(100, 18, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels. Filling it with black means the red at x 0 and the
  // green at x 99 can only come from the drawing.
  bar.fill(Qt::black);
  DrawStrengthBar(bar, 255, 65280, 0);
  // Score 0: from the colour at 0 (red) to the colour at 10.
  EXPECT_EQ(qRed(bar.pixel(0, 0)), 255);
  EXPECT_EQ(qGreen(bar.pixel(0, 0)), 0);
  EXPECT_GT(qGreen(bar.pixel(99, 0)), 0);
  // A tenth of the way from red to green gives about 25 of 255, so 40 leaves room for rounding but
  // not for a full-range gradient.
  EXPECT_LT(qGreen(bar.pixel(99, 0)), 40);
}

TEST(PasswordPictures, CodeCharactersFollowTheFlags) {
  std::mt19937 random(7);
  EXPECT_EQ(PickCodeChar(5, kCodeDigits, random), '5');
  // Indexes run through digits 0 to 9, capitals 10 to 35 and small letters 36 to 61, so 18 is the
  // ninth capital.
  EXPECT_EQ(PickCodeChar(18, kCodeDigits | kCodeUpper, random), 'I');
  EXPECT_EQ(PickCodeChar(18, kCodeLower, random), 'i');
  EXPECT_EQ(PickCodeChar(36, kCodeDigits | kCodeUpper, random), '0');
  EXPECT_EQ(PickCodeChar(61, kCodeDigits | kCodeUpper, random), '9');
  EXPECT_EQ(PickCodeChar(3, kCodeUpper, random), 'D');      // index 13
  EXPECT_EQ(PickCodeChar(3, kCodeLower, random), 'd');      // index 39
  for (int i = 0; i < 200; ++i) {
    // 99 lies past the last index, 61, and must still give a character the flags allow.
    const char c = PickCodeChar(99, kCodeDigits | kCodeUpper, random);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) << c;
  }
}

TEST(PasswordPictures, CodePictureFitsItsCharacters) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    QImage picture;
    // Starting at 0 makes the later check fail if the call leaves the advance unset.
    int advance = 0;
    const std::string code = DrawCheckCode(picture, kCodeDigits | kCodeUpper, random, &advance);
    ASSERT_EQ(code.size(), 4u);
    for (char c : code) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << code;
    EXPECT_GT(advance, 0);
    EXPECT_EQ(picture.width(), advance + 8);
    EXPECT_GT(picture.height(), 10);
  }
}

}  // namespace
}  // namespace corvord
