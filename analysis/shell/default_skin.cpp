/*
 * Draws the menu bar skin in code and holds its ini values in a table, so it needs no image files
 * to start from. The pieces are built from two vertical colour gradients, one for each end of the
 * bar, with buttons painted over the darker one. Lookups by name search these pieces and values,
 * and the writer saves both to a folder. Piece images are drawn anew on each request, while the
 * value table is built once and shared.
 */
#include "analysis/shell/default_skin.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

constexpr int kBarHeight = 25;
constexpr int kLeftWidth = 20;
constexpr int kRightWidth = 90;
constexpr int kButtonSize = 18;
// Centres the button in the bar; the integer division gives (25 - 18) / 2 = 3.
constexpr int kButtonTop = (kBarHeight - kButtonSize) / 2;

// Linear blend per channel: t = 0 gives a, t = 1 gives b. Fractions are cut off, so halfway
// between 206 and 161 gives 183.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor(static_cast<int>(a.red() + (b.red() - a.red()) * t), static_cast<int>(a.green() + (b.green() - a.green()) * t),
                static_cast<int>(a.blue() + (b.blue() - a.blue()) * t));
}

// The bar runs from light on the left to the darker tone the right end starts with.
QColor LightAt(int y) { return Mix(QColor(248, 251, 255), QColor(212, 225, 243), y / double(kBarHeight - 1)); }
QColor DarkAt(int y) { return Mix(QColor(206, 220, 241), QColor(160, 185, 222), y / double(kBarHeight - 1)); }

// The colour depends on the row only, so the strip shows a vertical gradient at any width.
QImage Strip(int width, const std::function<QColor(int)>& colourAt) {
  QImage image(width, kBarHeight, QImage::Format_RGB32);
  for (int y = 0; y < kBarHeight; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colourAt(y).rgb());
  }
  return image;
}

QImage LeftTop() {
  QImage image = Strip(kLeftWidth, LightAt);
  QPainter p(&image);
  // The program's mark: a rising and a falling bar.
  p.fillRect(QRect(4, 9, 4, 9), QColor(200, 30, 30));
  p.fillRect(QRect(5, 5, 2, 16), QColor(200, 30, 30));
  p.fillRect(QRect(11, 6, 4, 8), QColor(20, 140, 50));
  p.fillRect(QRect(12, 4, 2, 13), QColor(20, 140, 50));
  return image;
}

using Glyph = std::function<void(QPainter&)>;

// Paints one button: background, rounded face, then the glyph on top. The glyph callback runs
// before this returns, so it may capture the caller's locals by reference.
QImage Button(const QColor& face, const QColor& frame, const Glyph& glyph) {
  QImage image(kButtonSize, kButtonSize, QImage::Format_RGB32);
  for (int y = 0; y < kButtonSize; ++y) {
    // The button's row 0 lies at row 3 of the bar. Taking the gradient from there makes the
    // corners outside the rounded face blend with the right end of the bar.
    for (int x = 0; x < kButtonSize; ++x) image.setPixel(x, y, DarkAt(y + kButtonTop).rgb());
  }
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(frame, 1));
  p.setBrush(face);
  // The half-pixel offset puts the one-pixel pen on pixel centres, which keeps the straight edges
  // sharp under antialiasing.
  p.drawRoundedRect(QRectF(0.5, 0.5, kButtonSize - 1, kButtonSize - 1), 3, 3);
  // Glyphs are drawn without smoothing so that their thin lines fill whole pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  glyph(p);
  return image;
}

// Exact, case-sensitive match on section and key, or null. The pointer refers into the static
// table and so stays valid after the call.
const SkinValue* FindValue(const char* section, const char* key) {
  for (const SkinValue& v : DefaultSkinValues()) {
    if (std::strcmp(v.section, section) == 0 && std::strcmp(v.key, key) == 0) return &v;
  }
  return nullptr;
}

}  // namespace

std::vector<SkinPiece> DefaultSkinPieces() {
  const QColor face(236, 242, 251), frame(92, 118, 160), ink(30, 50, 90);
  return {
      {"lefttop.bmp", LeftTop()},
      {"righttop.bmp", Strip(kRightWidth, DarkAt)},
      {"minnormal.bmp", Button(face, frame, [&](QPainter& p) { p.fillRect(QRect(5, 11, 8, 2), ink); })},
      {"maxnormal.bmp", Button(face, frame,
                               [&](QPainter& p) {
                                 p.setPen(QPen(ink, 1));
                                 p.drawRect(QRect(4, 4, 9, 9));
                                 // drawRect with a one-pixel pen covers one pixel more than its
                                 // size, so the 9 wide outline spans 10 pixels and the title strip
                                 // is 10 wide to match.
                                 p.fillRect(QRect(4, 4, 10, 2), ink);
                               })},
      {"restorenormal.bmp", Button(face, frame,
                                   [&](QPainter& p) {
                                     p.setPen(QPen(ink, 1));
                                     p.drawRect(QRect(6, 3, 8, 7));
                                     // Clears the area of the front window in the face colour
                                     // first, otherwise the lines of the rear window would show
                                     // through it.
                                     p.fillRect(QRect(3, 7, 9, 8), face);
                                     p.drawRect(QRect(3, 7, 8, 7));
                                     p.fillRect(QRect(3, 7, 9, 2), ink);
                                   })},
      {"closenormal.bmp", Button(QColor(214, 72, 60), QColor(150, 40, 30),
                                 [&](QPainter& p) {
                                   p.setPen(QPen(Qt::white, 2));
                                   p.drawLine(5, 5, 12, 12);
                                   p.drawLine(12, 5, 5, 12);
                                 })},
  };
}

// Draws all the pieces to return one, so a caller that needs several is better served by the whole
// list.
QImage DefaultSkinPiece(const std::string& file) {
  for (SkinPiece& piece : DefaultSkinPieces()) {
    if (file == piece.file) return piece.image;
  }
  return {};
}

const std::vector<SkinValue>& DefaultSkinValues() {
  static const std::vector<SkinValue> values = {
      {"Color", "MenuText", "0"},             {"Color", "CtrlBorder", "10510400"},
      {"Color", "HotBackground", "11856127"}, {"Color", "CaptionText", "1052832"},
      {"Color", "Background", "16446704"},    {"Color", "Border", "12566463"},
      {"Font", "Name", "宋体"},               {"Font", "Size", "12"},
      {"CaptionFont", "Name", "隶书"},        {"CaptionFont", "Size", "16"},
      {"CaptionFont", "Style", "1"},
  };
  return values;
}

int DefaultSkinInt(const char* section, const char* key, int fallback) {
  const SkinValue* v = FindValue(section, key);
  // The fallback applies only to a missing key. A value that is no number goes through atoi and
  // gives 0.
  return v ? std::atoi(v->value) : fallback;
}

std::string DefaultSkinString(const char* section, const char* key, const std::string& fallback) {
  const SkinValue* v = FindValue(section, key);
  return v ? std::string(v->value) : fallback;
}

// Stops at the first failure and leaves the files written before it in place. skin.ini comes last,
// after all the pieces. error may be null when the caller doesn't need the reason.
bool WriteDefaultSkin(const std::string& folderPath, std::string* error) {
  std::string folder = folderPath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!plat::MakeDirs(folder)) {
    if (error) *error = "cannot make " + folder;
    return false;
  }
  for (const SkinPiece& piece : DefaultSkinPieces()) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is encoded in memory first so that the file can be written in one atomic step.
    buffer.open(QIODevice::WriteOnly);
    if (!piece.image.save(&buffer, "BMP") ||
        !plat::WriteFileAtomic(folder + piece.file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
      if (error) *error = "cannot write " + folder + piece.file;
      return false;
    }
  }
  plat::IniFile skin(folder + "skin.ini");
  for (const SkinValue& v : DefaultSkinValues()) skin.SetString(v.section, v.key, v.value);
  if (!skin.Save()) {
    if (error) *error = "cannot write " + folder + "skin.ini";
    return false;
  }
  return true;
}

}  // namespace zenterm
