// Text output and measuring: TextOut, ExtTextOut, DrawText and text extents.
#include <QFontMetrics>
#include <cstring>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/text.h"

namespace plat {
namespace {

// Takes the bytes by pointer and count, so the view needs no terminating NUL.
QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A negative length means the bytes run up to a NUL; otherwise exactly that many are taken. A null
// pointer gives an empty string whatever the length.
QString FromGbk(const char* gbk, int length) {
  if (!gbk) return {};
  std::size_t n = length < 0 ? std::strlen(gbk) : static_cast<std::size_t>(length);
  return QString::fromStdString(GbkToUtf8(std::string_view(gbk, n)));
}

// Works on a copy, so the font object selected into the DC keeps its own style. The copy changes
// only when the DC asks for smoothing that the font itself lacks.
QFont DrawingFont(DeviceContext* dc) {
  QFont f = dc->font->qfont;
  if (dc->antialias && !dc->font->antialiased) f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// External leading is left out here; DrawTextImpl adds it when DT_EXTERNALLEADING is set.
int LineHeight(const DeviceContext* dc) { return dc->font->ascent + dc->font->descent; }

// Draws one run of text with its cell's top-left at (left, top) in logical coordinates.
void PaintRun(QPainter* p, DeviceContext* dc, int left, int top, const QString& text, int width) {
  // The cell is filled before the glyphs, which it would otherwise cover.
  if (dc->bkMode == OPAQUE && width > 0)
    p->fillRect(QRect(left, top, width, LineHeight(dc)), gdi::ToQColor(dc->bkColor));
  p->setPen(gdi::ToQColor(dc->textColor));
  // Qt places text by its baseline, so the ascent turns the cell's top into the y it expects.
  p->drawText(QPoint(left, top + dc->font->ascent), text);
}

// Text ignores the raster mode; the painter takes the DC's font and anti-aliasing.
QPainter* BeginText(DeviceContext* dc) {
  // A missing DC, font or painter gives null, and the callers then report failure without having
  // drawn.
  QPainter* p = dc && dc->font ? dc->Begin() : nullptr;
  if (!p) return nullptr;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setOpacity(1.0);
  // PaintRun fills the background cell itself, so Qt must not paint one of its own.
  p->setBackgroundMode(Qt::TransparentMode);
  p->setBrush(Qt::NoBrush);
  p->setRenderHint(QPainter::TextAntialiasing, dc->antialias || dc->font->antialiased);
  p->setRenderHint(QPainter::Antialiasing, dc->antialias);
  p->setFont(DrawingFont(dc));
  return p;
}

// The order matters: the width is measured, the reference point settled, the cell aligned to it,
// the text drawn, and the current position moved last. Options have no effect without a rectangle.
bool TextOutImpl(DeviceContext* dc, int x, int y, UINT options, const RECT* rect, const QString& text) {
  QPainter* p = BeginText(dc);
  if (!p) return false;
  bool updateCp = dc->textAlign & TA_UPDATECP;
  // The width only places the text, fills its opaque cell or moves the current position; left
  // and transparent text goes without the measure, which shapes the text once more.
  const bool placed = updateCp || (dc->textAlign & TA_CENTER) != TA_LEFT || dc->bkMode == OPAQUE;
  const int width = placed ? gdi::TextWidth(dc, text) : 0;
  // With TA_UPDATECP the caller's x and y are ignored and the text starts from the current
  // position.
  if (updateCp) {
    x = dc->current.x;
    y = dc->current.y;
  }
  int left = x;
  // TA_CENTER contains the TA_RIGHT bit and so doubles as the mask. With x = 100 and a width of
  // 31, right alignment starts at 69 and centring at 100 - 15 = 85.
  switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
  }
  int top = y;
  // TA_BASELINE likewise masks TA_BOTTOM. With y = 50, ascent 12 and descent 4, the cell's top is
  // 38 for baseline and 34 for bottom alignment.
  switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE: top = y - dc->font->ascent; break;
    case TA_BOTTOM: top = y - LineHeight(dc); break;
    default: break;
  }
  bool clipped = rect && (options & ETO_CLIPPED);
  // Keeps the clip and rotation below from reaching later drawing with this painter.
  p->save();
  // Filled before the clip and the rotation are set, so the rectangle stays upright under slanted
  // text. It is painted even when the background mode is transparent.
  if (rect && (options & ETO_OPAQUE))
    p->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                gdi::ToQColor(dc->bkColor));
  if (clipped) p->setClipRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                              Qt::IntersectClip);
  // Escapement counts tenths of a degree counterclockwise while Qt turns clockwise, hence the
  // minus: 900 becomes -90 degrees. The origin moves to the reference point first so that the text
  // turns about it, and the cell is then given relative to that point.
  if (dc->font->lf.lfEscapement != 0) {
    p->translate(x, y);
    p->rotate(-dc->font->lf.lfEscapement / 10.0);
    PaintRun(p, dc, left - x, top - y, text, width);
  } else {
    PaintRun(p, dc, left, top, text, width);
  }
  p->restore();
  // Left-aligned text moves the position to its right end, right-aligned text to its left end;
  // centred text leaves it where it was.
  if (updateCp && (dc->textAlign & TA_CENTER) == TA_LEFT) dc->current.x += width;
  if (updateCp && (dc->textAlign & TA_CENTER) == TA_RIGHT) dc->current.x -= width;
  dc->Touched();
  return true;
}

// ---- DrawText layout ----

struct Line {
  QString text;
  int underline = -1;   // index of the mnemonic character, -1 none
  // Width of the text as finally drawn, after an ellipsis may have shortened it; alignment and
  // DT_CALCRECT rely on it.
  int width = 0;
};

// The threshold is the start of the CJK radicals block; all higher values count too, so Hangul and
// full-width forms also allow breaks.
bool IsCjk(QChar c) { return c.unicode() >= 0x2E80; }

// Removes '&' prefixes: "&&" is one '&', "&x" underlines x.
QString StripPrefix(const QString& in, std::vector<int>& marks) {
  // Marks are positions in the output, taken before the character is appended. "A&&B&C" becomes
  // "A&BC" with a mark at 3. An '&' that ends the text has nothing to mark and is kept.
  QString out;
  for (int i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != '&') marks.push_back(static_cast<int>(out.size()));
    }
    out += in[i];
  }
  return out;
}

// Replaces each tab with spaces up to the next stop, eight average characters apart. With an
// average of 7 the stops lie 56 apart, so text 60 wide is padded to at least 112.
QString ExpandTabs(DeviceContext* dc, const QString& in) {
  // A font reporting a zero average width must not lead to a division by zero below.
  int stop = std::max(1, dc->font->aveCharWidth * 8);
  QString out;
  for (QChar c : in) {
    if (c != '\t') {
      out += c;
      continue;
    }
    int w = gdi::TextWidth(dc, out);
    int target = (w / stop + 1) * stop;
    // The target lies beyond the present width even when the text ends exactly on a stop, so a tab
    // gives at least one space.
    do out += ' ';
    while (gdi::TextWidth(dc, out) < target);
  }
  return out;
}

// Break opportunities: after a space, and on either side of a CJK character.
std::vector<QString> Tokens(const QString& s) {
  // "ab cd" yields "ab", " " and "cd". Nothing is dropped, so joining the tokens gives the input
  // back.
  std::vector<QString> tokens;
  QString word;
  for (QChar c : s) {
    if (c == ' ' || IsCjk(c)) {
      if (!word.isEmpty()) tokens.push_back(word);
      word.clear();
      tokens.emplace_back(c);
    } else {
      word += c;
    }
  }
  if (!word.isEmpty()) tokens.push_back(word);
  return tokens;
}

// Greedy wrapping: each line takes tokens until the next one would pass the width.
std::vector<QString> WrapParagraph(DeviceContext* dc, const QString& para, int width) {
  std::vector<QString> lines;
  QString line;
  for (const QString& token : Tokens(para)) {
    QString tryLine = line + token;
    // A space never starts a new line; it hangs over the edge and is trimmed later. The check for
    // an empty line lets a token wider than the rectangle stand alone, unsplit, without a blank
    // line before it.
    if (!line.isEmpty() && token != " " && gdi::TextWidth(dc, tryLine) > width) {
      while (line.endsWith(' ')) line.chop(1);
      lines.push_back(line);
      line = token;
    } else {
      line = tryLine;
    }
  }
  while (line.size() > 1 && line.endsWith(' ')) line.chop(1);
  // Pushed even when empty, so a blank paragraph still takes up one line of height.
  lines.push_back(line);
  return lines;
}

// Cuts the line so that it and "..." fit the width.
QString Ellipsize(DeviceContext* dc, const QString& text, int width) {
  if (gdi::TextWidth(dc, text) <= width) return text;
  // When even the dots are too wide they are shortened first, down to nothing if need be, and then
  // the text gives way to what remains of them.
  QString dots = "...";
  while (!dots.isEmpty() && gdi::TextWidth(dc, dots) > width) dots.chop(1);
  int keep = static_cast<int>(text.size());
  while (keep > 0 && gdi::TextWidth(dc, text.left(keep) + dots) > width) --keep;
  return text.left(keep) + dots;
}

// Turns the source into measured lines: prefixes go first, then tabs, then the split into
// paragraphs, then wrapping and ellipsis for each piece.
std::vector<Line> Layout(DeviceContext* dc, const QString& source, int width, UINT format) {
  std::vector<int> marks;
  QString text = (format & DT_NOPREFIX) ? source : StripPrefix(source, marks);
  if (format & DT_EXPANDTABS) text = ExpandTabs(dc, text);
  std::vector<QString> paragraphs;
  // Line breaks are deleted, not turned into spaces: "a\r\nb" becomes "ab".
  if (format & DT_SINGLELINE) {
    QString one = text;
    one.remove('\r');
    one.remove('\n');
    paragraphs.push_back(one);
  } else {
    QString t = text;
    // Pairs go first; otherwise "\r\n" would count as two breaks.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    for (const QString& p : t.split('\n')) paragraphs.push_back(p);
  }
  std::vector<Line> lines;
  int consumed = 0;   // characters of the stripped text before the current paragraph
  for (const QString& para : paragraphs) {
    std::vector<QString> pieces;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      pieces = WrapParagraph(dc, para, width);
    } else {
      pieces.push_back(para);
    }
    int offset = consumed;
    for (const QString& piece : pieces) {
      Line line;
      // Wrapping drops spaces, so each piece is searched for from the end of the one before. For
      // "ab cd" split in two, the search for "cd" starts at 2 and finds 3; a mark at 3 then
      // becomes underline 0. If several marks fall in one piece, the last wins.
      int start = static_cast<int>(para.indexOf(piece, offset - consumed)) + consumed;
      for (int m : marks)
        if (m >= start && m < start + piece.size()) line.underline = m - start;
      line.text = piece;
      if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) line.text = Ellipsize(dc, piece, width);
      line.width = gdi::TextWidth(dc, line.text);
      if (line.underline >= line.text.size()) line.underline = -1;
      offset = start + static_cast<int>(piece.size());
      lines.push_back(line);
    }
    // The extra one stands for the '\n' that the split removed.
    consumed += static_cast<int>(para.size()) + 1;
  }
  return lines;
}

int DrawTextImpl(DeviceContext* dc, const QString& text, RECT& rect, UINT format) {
  if (!dc || !dc->font) return 0;
  int width = rect.right - rect.left;
  std::vector<Line> lines = Layout(dc, text, width, format);
  int lineHeight = LineHeight(dc) + ((format & DT_EXTERNALLEADING) ? dc->font->externalLeading : 0);
  int total = lineHeight * static_cast<int>(lines.size());
  // Measuring only: left and top stay, right and bottom are moved to fit, and no painter is
  // needed.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }
  int top = rect.top;
  // Several lines always start at the top. For a rectangle from 10 to 50 and a line height of 16,
  // centring gives 22 and bottom alignment 34.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = (rect.top + rect.bottom - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect.bottom - lineHeight;
  }
  QPainter* p = BeginText(dc);
  if (!p) return 0;
  p->save();
  if (!(format & DT_NOCLIP)) p->setClipRect(QRect(rect.left, rect.top, width, rect.bottom - rect.top), Qt::IntersectClip);
  int y = top;
  // The same font TextWidth measures with, so underline offsets agree with the line widths.
  QFontMetrics fm(dc->font->qfont);
  for (const Line& l : lines) {
    int x = rect.left;
    // DT_RIGHT wins if both flags are set.
    if (format & DT_RIGHT) x = rect.right - l.width;
    else if (format & DT_CENTER) x = (rect.left + rect.right - l.width) / 2;
    PaintRun(p, dc, x, y, l.text, l.width);
    if (l.underline >= 0 && !(format & DT_HIDEPREFIX)) {
      int ux = x + fm.horizontalAdvance(l.text.left(l.underline));
      int uw = fm.horizontalAdvance(l.text.mid(l.underline, 1));
      p->fillRect(QRect(ux, y + dc->font->ascent + 1, uw, 1), gdi::ToQColor(dc->textColor));
    }
    y += lineHeight;
  }
  p->restore();
  dc->Touched();
  // Aligned single lines report the distance from the rectangle's top to the line's lower edge: a
  // line at 22 in a rectangle starting at 10, 16 high, returns 28.
  if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect.top + total;
  return total;
}

}  // namespace

namespace gdi {
// Widths are cached with the font object and measured with its own font, not the DC's smoothed
// copy, so the result does not depend on the DC's anti-aliasing.
int TextWidth(const DeviceContext* dc, const QString& text) {
  if (!dc || !dc->font || text.isEmpty()) return 0;
  constexpr qsizetype kMaxWidths = 4096;
  FontObj::Widths& cache = *dc->font->widths;
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.byText.constFind(text); it != cache.byText.cend()) return it.value();
  }
  // Measured without the lock. Two threads may both miss the same text; the second insert then
  // just replaces the first.
  const int width = QFontMetrics(dc->font->qfont).horizontalAdvance(text);
  std::lock_guard lock(cache.mutex);
  // Emptying the whole cache at the limit bounds its memory without tracking which entries are
  // old.
  if (cache.byText.size() >= kMaxWidths) cache.byText.clear();
  cache.byText.insert(text, width);
  return width;
}
}  // namespace gdi

bool TextOut(HDC hdc, int x, int y, std::string_view utf8) { return TextOutImpl(gdi::Of(hdc), x, y, 0, nullptr, FromUtf8(utf8)); }

bool TextOutA(HDC hdc, int x, int y, const char* gbk, int length) {
  return TextOutImpl(gdi::Of(hdc), x, y, 0, nullptr, FromGbk(gbk, length));
}

bool ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, std::string_view utf8) {
  return TextOutImpl(gdi::Of(hdc), x, y, options, rect, FromUtf8(utf8));
}

bool ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* gbk, int length) {
  return TextOutImpl(gdi::Of(hdc), x, y, options, rect, FromGbk(gbk, length));
}

int DrawText(HDC hdc, std::string_view utf8, RECT& rect, UINT format) {
  return DrawTextImpl(gdi::Of(hdc), FromUtf8(utf8), rect, format);
}

int DrawTextA(HDC hdc, const char* gbk, int length, RECT& rect, UINT format) {
  return DrawTextImpl(gdi::Of(hdc), FromGbk(gbk, length), rect, format);
}

// An empty text has width 0 but still the full line height. On failure the size is left untouched.
bool GetTextExtentPoint32(HDC hdc, std::string_view utf8, SIZE& size) {
  const DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !dc->font) return false;
  size = SIZE{gdi::TextWidth(dc, FromUtf8(utf8)), LineHeight(dc)};
  return true;
}

bool GetTextExtentPoint32A(HDC hdc, const char* gbk, int length, SIZE& size) {
  const DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !dc->font) return false;
  size = SIZE{gdi::TextWidth(dc, FromGbk(gbk, length)), LineHeight(dc)};
  return true;
}

}  // namespace plat
