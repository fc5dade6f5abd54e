// Draws the program's default skin into a folder: the menu bar's six bitmaps and skin.ini.
// Run by the build; the folder is placed beside the zenterm program as skin/default.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"

namespace {

constexpr int kBarHeight = 25;
constexpr int kLeftWidth = 20;
constexpr int kRightWidth = 90;
constexpr int kButtonSize = 18;
// Whole-number division: (25 - 18) / 2 is 3, which leaves 3 rows above a button and 4 below it.
constexpr int kButtonTop = (kBarHeight - kButtonSize) / 2;

// Blends each channel in a straight line, a at t = 0 and b at t = 1, dropping the fraction: red
// from 248 to 212 at t = 0.5 is 230.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor(static_cast<int>(a.red() + (b.red() - a.red()) * t), static_cast<int>(a.green() + (b.green() - a.green()) * t),
                static_cast<int>(a.blue() + (b.blue() - a.blue()) * t));
}

// The bar runs from light on the left to the darker tone the right end starts with.
QColor LightAt(int y) { return Mix(QColor(248, 251, 255), QColor(212, 225, 243), y / double(kBarHeight - 1)); }
// Row 0 gives t = 0 and row 24 gives t = 1, so the last row has the full end colour. The double
// keeps the division from truncating to 0.
QColor DarkAt(int y) { return Mix(QColor(206, 220, 241), QColor(160, 185, 222), y / double(kBarHeight - 1)); }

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
  // The narrow rectangle covers rows 5 to 20 and sticks out at both ends of the wide one, which
  // covers rows 9 to 17.
  p.fillRect(QRect(5, 5, 2, 16), QColor(200, 30, 30));
  p.fillRect(QRect(11, 6, 4, 8), QColor(20, 140, 50));
  p.fillRect(QRect(12, 4, 2, 13), QColor(20, 140, 50));
  return image;
}

using Glyph = std::function<void(QPainter&)>;

QImage Button(const QColor& face, const QColor& frame, const Glyph& glyph) {
  QImage image(kButtonSize, kButtonSize, QImage::Format_RGB32);
  for (int y = 0; y < kButtonSize; ++y) {
    // The image format has no alpha, so the ground repeats the bar's own gradient from row 3 on.
    // The corners outside the rounded frame then blend in when the button sits at kButtonTop.
    for (int x = 0; x < kButtonSize; ++x) image.setPixel(x, y, DarkAt(y + kButtonTop).rgb());
  }
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(frame, 1));
  p.setBrush(face);
  // The half-pixel offset puts the one-pixel pen on pixel centres, so the straight sides fill
  // exactly the outermost pixels, 0 and 17.
  p.drawRoundedRect(QRectF(0.5, 0.5, kButtonSize - 1, kButtonSize - 1), 3, 3);
  // Glyphs are drawn with hard pixel edges, so smoothing ends with the frame.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The painter still has the frame's pen and the face brush here. A glyph that draws lines sets
  // its own pen, and its drawRect calls fill with the face colour.
  glyph(p);
  return image;
}

bool Save(const QImage& image, const std::string& folder, const char* name) {
  const std::string path = folder + name;
  if (image.save(QString::fromStdString(path), "BMP")) return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

// The exit status is 2 for a wrong argument count, 1 when the folder or a file cannot be written,
// and 0 only after all six bitmaps and skin.ini are saved.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  std::string folder = argv[1];
  // File names are joined to the folder by plain concatenation, so it has to end in a slash.
  if (folder.back() != '/') folder += '/';
  if (!plat::MakeDirs(folder)) return 1;

  const QColor face(236, 242, 251), frame(92, 118, 160), ink(30, 50, 90);
  const QPen glyphPen(ink, 2);
  // The chain of && stops at the first failure: later images are neither drawn nor saved, and one
  // message is printed.
  bool ok = Save(LeftTop(), folder, "lefttop.bmp") && Save(Strip(kRightWidth, DarkAt), folder, "righttop.bmp");
  ok = ok && Save(Button(face, frame, [&](QPainter& p) { p.fillRect(QRect(5, 11, 8, 2), ink); }), folder, "minnormal.bmp");
  ok = ok && Save(Button(face, frame, [&](QPainter& p) {
         p.setPen(QPen(ink, 1));
         // A one-pixel outline covers one pixel more than the given size: 9 by 9 from column 4
         // reaches column 13, which is why the title fill below is 10 wide.
         p.drawRect(QRect(4, 4, 9, 9));
         p.fillRect(QRect(4, 4, 10, 2), ink);
       }), folder, "maxnormal.bmp");
  ok = ok && Save(Button(face, frame, [&](QPainter& p) {
         p.setPen(QPen(ink, 1));
         p.drawRect(QRect(6, 3, 8, 7));
         // Clears the part of the rear window that the front one hides, so its lines do not show
         // through.
         p.fillRect(QRect(3, 7, 9, 8), face);
         p.drawRect(QRect(3, 7, 8, 7));
         p.fillRect(QRect(3, 7, 9, 2), ink);
       }), folder, "restorenormal.bmp");
  ok = ok && Save(Button(QColor(214, 72, 60), QColor(150, 40, 30), [&](QPainter& p) {
         p.setPen(QPen(Qt::white, 2));
         p.drawLine(5, 5, 12, 12);
         p.drawLine(12, 5, 5, 12);
       }), folder, "closenormal.bmp");
  if (!ok) return 1;

  const std::string ini = folder + "skin.ini";
  plat::IniFile skin(ini);
  const struct { const char* section; const char* key; const char* value; } values[] = {
      {"Color", "MenuText", "0"},            {"Color", "CtrlBorder", "10510400"},
      {"Color", "HotBackground", "11856127"}, {"Color", "CaptionText", "1052832"},
      {"Color", "Background", "16446704"},    {"Color", "Border", "12566463"},
      {"Font", "Name", "宋体"},              {"Font", "Size", "12"},
      {"CaptionFont", "Name", "隶书"},       {"CaptionFont", "Size", "16"},
      {"CaptionFont", "Style", "1"},
  };
  for (const auto& v : values) skin.SetString(v.section, v.key, v.value);
  if (!skin.Save()) {
    std::fprintf(stderr, "cannot write %s\n", ini.c_str());
    return 1;
  }
  return 0;
}
