/*
 * Paints the skin's bitmaps in memory and writes them, then the colour file, into one folder.
 * Piece fills an image row by row from a colour function. Button starts from the same right-end
 * colours and lets a lambda draw the glyph on top. WriteDemoSkin builds all six images before it
 * saves the first, and it stops at the first failure, so files written before that stay in the
 * folder.
 */
#include "demo/demo_skin.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// Steel blue at the left end, navy at the right, each a shade lighter towards the top edge.
QColor LeftColour(int y) { return QColor(86 - y, 128 - y, 196 - y); }
// Both ramps stay within 0 to 255 for the bar's 25 rows: row 24 gives (62, 104, 172) on the left
// and (22, 40, 80) here.
QColor RightColour(int y) { return QColor(34 - y / 2, 52 - y / 2, 104 - y); }

QImage Piece(int width, const std::function<QColor(int)>& row) {
  QImage image(width, kDemoSkinHeight, QImage::Format_RGB32);
  for (int y = 0; y < kDemoSkinHeight; ++y) {
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, row(y));
  }
  return image;
}

// A button on the right end's colours (it is drawn over it unmasked) with its glyph in white.
QImage Button(const std::function<void(QPainter&)>& glyph) {
  // Centres the button in the bar: (25 - 19) / 2 = 3, so it takes the colours of bar rows 3 to 21
  // and its edge shows no step when drawn there.
  const int top = (kDemoSkinHeight - kDemoSkinButton) / 2;
  QImage image(kDemoSkinButton, kDemoSkinButton, QImage::Format_RGB32);
  for (int y = 0; y < kDemoSkinButton; ++y) {
    for (int x = 0; x < kDemoSkinButton; ++x) image.setPixelColor(x, y, RightColour(top + y));
  }
  QPainter p(&image);
  p.setPen(QPen(QColor(150, 170, 215), 1));
  // The half-pixel offset puts the one-pixel pen on whole pixels, along columns and rows 0 and 18.
  p.drawRoundedRect(QRectF(0.5, 0.5, kDemoSkinButton - 1, kDemoSkinButton - 1), 3, 3);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  glyph(p);
  return image;
}

bool SaveBmp(const QImage& image, const std::string& path, std::string* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding goes to memory first, so a failed encode never touches the file on disk. Both
  // failures give the same message.
  if (image.save(&buffer, "BMP") &&
      plat::WriteFileAtomic(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return true;
  }
  if (error) *error = "cannot write " + path;
  return false;
}

}  // namespace

bool WriteDemoSkin(const std::string& folder, std::string* error) {
  // Glyphs keep 6 pixels from the far edge: 19 - 6 = 13.
  const int last = kDemoSkinButton - 6;
  const struct {
    const char* file;
    QImage image;
  } pieces[] = {
      {"lefttop.bmp", Piece(kDemoSkinLeftWidth, LeftColour)},
      {"righttop.bmp", Piece(kDemoSkinRightWidth, RightColour)},
      {"minnormal.bmp", Button([&](QPainter& p) { p.drawLine(6, last, last, last); })},
      {"maxnormal.bmp", Button([&](QPainter& p) { p.drawRect(6, 6, last - 6, last - 6); })},
      {"restorenormal.bmp", Button([&](QPainter& p) {
         p.drawRect(5, 8, last - 8, last - 8);
         // The rear window shows only where the front one, 5 to 10 across and 8 to 13 down, leaves
         // it free: the line starts on the front's top edge at (8, 8) and ends on its right edge
         // at (10, 10).
         p.drawPolyline(QPolygon({QPoint(8, 8), QPoint(8, 5), QPoint(last, 5), QPoint(last, last - 3),
                                  QPoint(last - 3, last - 3)}));
       })},
      {"closenormal.bmp", Button([&](QPainter& p) {
         p.drawLine(6, 6, last, last);
         p.drawLine(6, last, last, 6);
       })},
  };
  for (const auto& piece : pieces) {
    // The names are joined without a separator, so folder must end with one.
    if (!SaveBmp(piece.image, folder + piece.file, error)) return false;
  }

  // White menu texts on the blue bar; the hot item light on its dark frame.
  plat::IniFile ini(folder + "skin.ini");
  const struct {
    const char* key;
    unsigned colour;  // 0x00BBGGRR
  } colours[] = {{"Background", 16777215}, {"HotBackground", 13041111}, {"Border", 12566463},
                 {"CtrlBorder", 0},        {"MenuText", 0xFFFFFF},      {"CaptionText", 0x00D7FF}};
  // Colours are stored as decimal text: 0x00D7FF becomes "55295".
  for (const auto& c : colours) ini.SetString("Color", c.key, std::to_string(c.colour));
  if (ini.Save()) return true;
  if (error) *error = "cannot write " + folder + "skin.ini";
  return false;
}

}  // namespace zenterm
