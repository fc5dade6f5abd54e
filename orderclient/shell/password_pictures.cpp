/*
 * Scores a password and paints the result as a bar, and paints a four-character verification code.
 * The two halves share no state, and nothing is kept between calls. The bar takes its score as an
 * argument, so PasswordStrength runs first; StrengthWord then turns the same score into the word.
 * DrawCheckCode chooses the characters through PickCodeChar, measures them, paints them light on
 * dark and roughens the pixels. The text it returns is the only record of what was painted.
 */
#include "orderclient/shell/password_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <vector>

#include "orderclient/share/shared_utils.h"
#include "platform/text.h"

namespace corvord {

namespace {

enum CharClass { kUpper, kLower, kDigit, kLowSymbol, kHighSymbol, kOther };

// A space, a control character and any byte from 0x80 up fall to kOther, the class with the
// highest weight. The lead byte of a Chinese character in GBK counts there.
CharClass ClassOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return kUpper;
  if (c >= 'a' && c <= 'z') return kLower;
  if (c >= '0' && c <= '9') return kDigit;
  static constexpr std::string_view low = "',-./;=[\\]`";
  static constexpr std::string_view high = "!\"#$%&()*+:<>?@^_{|}~";
  if (low.find(static_cast<char>(c)) != std::string_view::npos) return kLowSymbol;
  if (high.find(static_cast<char>(c)) != std::string_view::npos) return kHighSymbol;
  return kOther;
}

QColor ColorOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Uniform over 0 to n - 1. n must be at least 1, which is why the callers below guard the height.
int Rand(std::mt19937& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

}  // namespace

// Adds points for length and mixed classes, then takes points off for patterns. "aB3" gets 12 for
// length, 4 + 4 for its letters among other characters, 4 for the digit and 3 for the mix: 27.
// "abc" gets 12, less 3 for letters only, 4 for two same-class neighbours and 6 for two steps of
// one, which is -1 and becomes 0. An empty password scores 0.
int PasswordStrength(std::string_view password) {
  const std::string bytes = plat::Utf8ToGbk(password);
  const int n = static_cast<int>(bytes.size());
  int count[6] = {}, consecutive[6] = {};
  int repeated = 0, same = 0, sequential = 0;
  bool seen[256] = {};
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const CharClass k = ClassOf(c);
    ++count[k];
    if (seen[c]) ++repeated;
    seen[c] = true;
    if (i > 0) {
      const auto p = static_cast<unsigned char>(bytes[i - 1]);
      if (k != kOther && ClassOf(p) == k) ++consecutive[k];
      if (p == c) ++same;
      if (p - c == 1 || c - p == 1) ++sequential;
    }
  }
  const int u = count[kUpper], l = count[kLower], d = count[kDigit];
  const int s1 = count[kLowSymbol], s2 = count[kHighSymbol], o = count[kOther];
  const bool lettersOnly = n > 0 && u + l == n;
  const bool digitsOnly = n > 0 && d == n;
  const bool symbolsOnly = n > 0 && s1 + s2 == n;
  int score = 4 * n + (u >= 1 ? 2 * (n - u) : 0) + (l >= 1 ? 2 * (n - l) : 0) + 4 * d + 6 * s1 + 8 * s2 + 10 * o;
  if (!lettersOnly && !digitsOnly && !symbolsOnly) score += (u + l) + d + 2 * (s1 + s2) + 3 * o;
  if (lettersOnly) score -= n;
  if (digitsOnly) score -= n;
  if (symbolsOnly) score -= n;
  score -= 4 * repeated;
  score -= 2 * (consecutive[kUpper] + consecutive[kLower] + consecutive[kDigit]);
  score -= consecutive[kLowSymbol] + consecutive[kHighSymbol];
  score -= 3 * sequential;
  // Grows with the square of the equal neighbours: one pair costs nothing here, "aaaa" has three
  // and costs 6.
  score -= same * (same - 1);
  return std::clamp(score, 0, 100);
}

// Integer division makes the bands: 50 and above, 33 to 49, 25 to 32, and the rest. Raising a
// negative score to 0 keeps the divisor at 1 or more.
const char* StrengthWord(int score) {
  const int q = 100 / (std::max(score, 0) + 1);
  if (q < 2) return "强";
  if (q == 2) return "较强";
  if (q == 3) return "较弱";
  return "弱";
}

void DrawStrengthBar(QImage& picture, std::uint32_t c0, std::uint32_t c100, int score, int max) {
  if (picture.isNull()) return;
  // The bar runs from the colour ten points below the score to the one ten points above, held
  // within 0 and max. Score 5 of 100 uses positions 0 and 15.
  const std::uint32_t a = BlendColor(c0, c100, max, std::max(score - 10, 0));
  const std::uint32_t b = BlendColor(c0, c100, max, std::min(score + 10, max));
  QPainter p(&picture);
  const int width = picture.width();
  for (int x = 0; x < width; ++x) {
    p.setPen(ColorOf(BlendColor(a, b, width, x)));
    p.drawLine(x, 0, x, picture.height() - 1);
  }
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(picture.rect(), Qt::AlignCenter, QString::fromUtf8(StrengthWord(score)));
}

// Indices 0-9 are digits, 10-35 upper case, 36-61 lower case. An index whose class is not allowed
// moves on to the next class: with digits only, 20 becomes 46, then (46 - 34) / 3 = 4, the
// character '4'.
char PickCodeChar(int index, int flags, std::mt19937& random) {
  // With no class allowed the loop below could go round for ever.
  if ((flags & (kCodeDigits | kCodeUpper | kCodeLower)) == 0) flags = kCodeDigits;
  for (;;) {
    if (index > 61 || index < 0) index = Rand(random, 62);
    if (index <= 9) {
      if (flags & kCodeDigits) return static_cast<char>('0' + index);
      index += 10;
    } else if (index == 18) {
      return (flags & kCodeLower) ? 'i' : 'I';
    } else if (index <= 35) {
      if (flags & kCodeUpper) return static_cast<char>('A' + index - 10);
      index += 26;
    } else {
      if (flags & kCodeLower) return static_cast<char>('a' + index - 36);
      index = (index - 34) / 3;
    }
  }
}

std::string DrawCheckCode(QImage& picture, int flags, int* advance) {
  std::mt19937 random(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return DrawCheckCode(picture, flags, random, advance);
}

std::string DrawCheckCode(QImage& picture, int flags, std::mt19937& random, int* advance) {
  std::string code;
  for (int i = 0; i < 4; ++i) code += PickCodeChar(Rand(random, 62), flags, random);
  const QColor back(Rand(random, 96), Rand(random, 96), Rand(random, 96));

  // Every character's look and place first; the picture then gets its final size at once,
  // which is what growing it with the background colour amounts to.
  struct Glyph {
    QFont font;
    QColor color;
    int x, y, width, height;
    double angle;
  };
  std::vector<Glyph> glyphs;
  int width = 8, height = 0;
  for (char c : code) {
    Glyph g;
    g.font = QFont(QStringLiteral("Arial"));
    g.font.setPointSize(17 + Rand(random, 6));
    // Each text channel is at least 160 and each background channel at most 95, so the characters
    // start out at least 65 lighter.
    g.color = QColor(160 + Rand(random, 96), 160 + Rand(random, 96), 160 + Rand(random, 96));
    g.font.setBold(Rand(random, 2) == 1);
    g.font.setItalic(Rand(random, 2) == 1);
    g.y = Rand(random, 5);
    g.angle = (Rand(random, 600) - 300) / 10.0;
    const QFontMetrics m(g.font);
    g.width = m.horizontalAdvance(QChar(c));
    g.height = m.height();
    g.x = width;
    // Half the height is room for the turn, which lies between -30 and 29.9 degrees.
    width += g.width + g.height / 2;
    height = std::max(height, g.y + g.height);
    glyphs.push_back(g);
  }
  if (advance) *advance = width - 8;

  QImage img(width, height, QImage::Format_RGB32);
  img.fill(back);
  {
    // The painter ends with this block, before the pixels are changed directly.
    QPainter p(&img);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      p.save();
      p.setFont(g.font);
      p.setPen(g.color);
      p.translate(g.x, g.y);
      p.rotate(-g.angle);   // a positive text angle turns counter-clockwise
      p.drawText(QRect(0, 0, g.width + g.height, g.height), Qt::AlignLeft | Qt::AlignTop, QString(QChar(code[i])));
      p.restore();
    }
    for (int i = 0; i < 151; ++i) {
      p.setPen(QColor(Rand(random, 256), Rand(random, 256), Rand(random, 256)));
      p.drawPoint(Rand(random, width), Rand(random, std::max(height, 1)));
    }
    for (int i = 0; i < 6; ++i) {
      p.setPen(QColor(Rand(random, 256), Rand(random, 256), Rand(random, 256)));
      p.drawLine(Rand(random, width), Rand(random, std::max(height, 1)), Rand(random, width),
                 Rand(random, std::max(height, 1)));
    }
  }
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int off = Rand(random, 50) - 25;
      row[x] = qRgb(clamp(qRed(row[x]) + off), clamp(qGreen(row[x]) + off), clamp(qBlue(row[x]) + off));
    }
  }
  // Smoothing, then jitter, each from the picture before its step.
  static constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  // The weights add up to 16, hence the division. The outermost pixels lack neighbours and stay as
  // they are.
  QImage before = img.copy();
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb px = before.pixel(x + dx, y + dy);
          const int w = kWeights[dy + 1][dx + 1];
          r += qRed(px) * w;
          g += qGreen(px) * w;
          b += qBlue(px) * w;
        }
      img.setPixel(x, y, qRgb(r / 16, g / 16, b / 16));
    }
  before = img.copy();
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x)
      img.setPixel(x, y, before.pixel(x + Rand(random, 3) - 1, y + Rand(random, 3) - 1));
  // Replaces the caller's image whole, so its earlier size and content do not matter.
  picture = img;
  return code;
}

}  // namespace corvord
