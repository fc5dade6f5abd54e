// Fonts: the programs' Windows faces mapped to installed families with the line metrics of the originals.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/fixed_font.h"
#include "platform/gdi_internal.h"

namespace plat {
namespace {

// Turns a font description into a font object: the face name picks an installed family and, for
// many known faces, fixed ascent and descent ratios, from which the pixel size and metrics follow.
// CreateFont only fills a LOGFONT for CreateFontIndirect, which keeps a measured prototype per
// distinct description and gives each caller a copy under its own handle. Copies share the
// prototype's table of text widths but have separate lifetimes. The family cache and the
// prototypes have a mutex each. The query functions at the end only read what was computed when
// the font was made.
struct FaceInfo {
  QStringList families;   // first installed one wins
  // Ascent and descent as parts of the character height, as the original face has them;
  // zero: the family's own metrics.
  double ascent = 0;
  double descent = 0;
  bool fixedPitch = false;   // a stand-in family must be fixed pitch too
};

// The Chinese faces share one set of metrics (cell height = character height) and half-width
// Latin letters, which a monospaced CJK family keeps.
const FaceInfo& FaceFor(const QString& face) {
  // Cell height = character height as in the originals; the split follows the ideographs' box
  // in the stand-in families so that they sit inside the cell.
  static const FaceInfo kSong{{"Noto Sans Mono CJK SC", "Noto Sans CJK SC", "Noto Serif CJK SC"}, 0.88, 0.12};
  static const FaceInfo kSerifCjk{{"Noto Serif CJK SC", "Noto Sans Mono CJK SC", "Noto Sans CJK SC"}, 0.88, 0.12};
  static const FaceInfo kYaHei{{"Noto Sans CJK SC", "Noto Sans Mono CJK SC"}, 0, 0};
  static const FaceInfo kArial{{"Liberation Sans", "Arimo", "DejaVu Sans"}, 0.905, 0.212};
  static const FaceInfo kTahoma{{"DejaVu Sans", "Liberation Sans"}, 1.0, 0.207};
  static const FaceInfo kSans{{"DejaVu Sans", "Liberation Sans"}, 0, 0};
  static const FaceInfo kMono{{"Liberation Mono", "DejaVu Sans Mono"}, 0.833, 0.300, true};
  static const FaceInfo kSerif{{"Liberation Serif", "DejaVu Serif"}, 0.891, 0.216};
  // No families and no ratios: InstalledFamily then tries the requested name itself, and the
  // metrics come from the family found.
  static const FaceInfo kOther{{}, 0, 0};
  static const std::map<QString, const FaceInfo*> kFaces = {
      {"", &kSong},
      {"宋体", &kSong},
      {"新宋体", &kSong},
      {"simsun", &kSong},
      {"nsimsun", &kSong},
      {"黑体", &kSong},
      {"simhei", &kSong},
      {"楷体", &kSerifCjk},
      {"楷体_gb2312", &kSerifCjk},
      {"kaiti", &kSerifCjk},
      {"仿宋", &kSerifCjk},
      {"仿宋_gb2312", &kSerifCjk},
      {"fangsong", &kSerifCjk},
      {"隶书", &kSerifCjk},
      {"lisu", &kSerifCjk},
      {"幼圆", &kSerifCjk},
      {"youyuan", &kSerifCjk},
      {"微软雅黑", &kYaHei},
      {"microsoft yahei", &kYaHei},
      {"arial", &kArial},
      {"tahoma", &kTahoma},
      {"verdana", &kSans},
      {"ms sans serif", &kSans},
      {"microsoft sans serif", &kSans},
      {"segoe ui", &kSans},
      {"courier new", &kMono},
      {"courier", &kMono},
      {"fixedsys", &kMono},
      {"times new roman", &kSerif},
  };
  // Keys are matched trimmed and in lower case, so a new entry must be written in lower case or it
  // is never found.
  auto it = kFaces.find(face.trimmed().toLower());
  return it == kFaces.end() ? kOther : *it->second;
}

// Tries the listed families in order, then the requested name, then a fixed pitch font if needed,
// then the general fallbacks. The answer is cached per face even when it is empty, so a family
// installed later is not noticed for a face already asked for.
QString InstalledFamily(const QString& face, const FaceInfo& info) {
  static std::mutex m;
  static std::map<QString, QString> cache;
  std::lock_guard lock(m);
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  QStringList installed = QFontDatabase::families();
  QString chosen;
  for (const QString& f : info.families)
    if (installed.contains(f, Qt::CaseInsensitive)) {
      chosen = f;
      break;
    }
  if (chosen.isEmpty() && installed.contains(face, Qt::CaseInsensitive)) chosen = face;
  if (chosen.isEmpty() && info.fixedPitch) chosen = FixedPitchFont(0).family();
  if (chosen.isEmpty()) {
    // Chinese text must still come out in a CJK family.
    for (const char* f : {"Noto Sans CJK SC", "Noto Sans Mono CJK SC", "DejaVu Sans"})
      if (installed.contains(f)) {
        chosen = f;
        break;
      }
  }
  cache[face] = chosen;
  return chosen;
}

// The fonts made so far by their description, for a font made again: what the description maps
// to (family, metrics, measured widths) does not change while the program runs.
using FontKey = std::tuple<int, int, int, int, int, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, std::string>;

// Includes fields that MakeFont ignores, such as escapement and character set: the prototype's
// description is copied into each font, and GetObject would otherwise return another caller's
// values.
FontKey KeyOf(const LOGFONT& lf) {
  return {lf.lfHeight,    lf.lfWidth,      lf.lfEscapement,     lf.lfOrientation,  lf.lfWeight,
          lf.lfItalic,    lf.lfUnderline,  lf.lfStrikeOut,      lf.lfCharSet,      lf.lfOutPrecision,
          lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, lf.lfFaceName};
}

// Must be held for every access to MadeFonts().
std::mutex& MadeFontsMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed: its fonts would otherwise go after the application's font cache at the exit.
std::map<FontKey, std::unique_ptr<FontObj>>& MadeFonts() {
  static auto* made = new std::map<FontKey, std::unique_ptr<FontObj>>;
  return *made;
}

// Leaves out the handle, selection count and deletion flags, which belong to each object alone. A
// field added to FontObj for measured data must be copied here too, since even the first font of a
// description is a copy.
void CopyFace(const FontObj& from, FontObj& to) {
  to.lf = from.lf;
  to.qfont = from.qfont;
  to.family = from.family;
  to.ascent = from.ascent;
  to.descent = from.descent;
  to.internalLeading = from.internalLeading;
  to.externalLeading = from.externalLeading;
  to.aveCharWidth = from.aveCharWidth;
  to.maxCharWidth = from.maxCharWidth;
  to.antialiased = from.antialiased;
  // Copies the pointer, so a width measured through one font is found by the others.
  to.widths = from.widths;
}

std::atomic<std::uint64_t> fontsMeasured{0};

std::unique_ptr<FontObj> MakeFont(const LOGFONT& lf) {
  fontsMeasured.fetch_add(1, std::memory_order_relaxed);
  auto font = std::make_unique<FontObj>();
  font->lf = lf;
  QString face = QString::fromUtf8(lf.lfFaceName.data(), static_cast<int>(lf.lfFaceName.size()));
  const FaceInfo& info = FaceFor(face);
  font->family = InstalledFamily(face, info).toStdString();

  QFont q(QString::fromStdString(font->family));
  // Weight 0 means normal here, while the stored description keeps its 0. The clamp holds the
  // value in Qt's range of 1 to 1000.
  q.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 1, 1000)));
  q.setItalic(lf.lfItalic != 0);
  q.setUnderline(lf.lfUnderline != 0);
  q.setStrikeOut(lf.lfStrikeOut != 0);
  // Without kerning a letter's advance does not depend on its neighbour, as in plain GDI text
  // output.
  q.setKerning(false);
  font->antialiased = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
  q.setStyleStrategy(font->antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  q.setHintingPreference(QFont::PreferFullHinting);

  const bool synthetic = info.ascent > 0;
  const double cellPerEm = synthetic ? info.ascent + info.descent : 0;
  int em = 12;
  // A negative height gives the character height directly, a positive one the cell height, which
  // has to be converted; zero keeps the default of 12.
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;
  } else if (lf.lfHeight > 0) {
    if (synthetic) {
      // For Arial at height 20: 20 / 1.117 + 0.5 = 18.4, so em is 18.
      em = static_cast<int>(lf.lfHeight / cellPerEm + 0.5);
    } else {
      QFont probe = q;
      // Probing at 100 pixels keeps the rounding of the integer metrics small. If ascent and
      // descent add up to 116, height 20 gives 17.
      probe.setPixelSize(100);
      QFontMetrics pm(probe);
      em = static_cast<int>(lf.lfHeight * 100.0 / std::max(1, pm.ascent() + pm.descent()) + 0.5);
    }
  }
  // A small height can round down to 0, and Qt needs a pixel size above zero.
  em = std::max(em, 1);
  q.setPixelSize(em);
  QFontMetrics fm(q);
  if (lf.lfWidth > 0) {
    int natural = std::max(1, fm.averageCharWidth());
    // Stretch is a percentage of the natural width: 9 asked for and 6 natural gives 150.
    q.setStretch(std::clamp(lf.lfWidth * 100 / natural, 1, 4000));
    // QFontMetrics keeps the font it was built with, so the widths read below need a new one after
    // stretching.
    fm = QFontMetrics(q);
  }
  if (synthetic) {
    // Arial with em 18 gets ascent 16 and descent 4, which restores the cell height of 20 and
    // leaves an internal leading of 2.
    font->ascent = static_cast<int>(em * info.ascent + 0.5);
    font->descent = static_cast<int>(em * info.descent + 0.5);
    font->externalLeading = 0;
  } else {
    font->ascent = fm.ascent();
    font->descent = fm.descent();
    font->externalLeading = std::max(0, fm.leading());
  }
  font->internalLeading = std::max(0, font->ascent + font->descent - em);
  font->aveCharWidth = fm.horizontalAdvance(QLatin1Char('x'));   // as GDI measures it
  font->maxCharWidth = fm.maxWidth();
  font->qfont = q;
  return font;
}

}  // namespace

// The lock is released while measuring, so two threads may measure the same new description at
// once. The emplace keeps the first prototype; the later thread's font stays valid, with a width
// table of its own.
HFONT CreateFontIndirect(const LOGFONT& lf) {
  const FontKey key = KeyOf(lf);
  auto font = std::make_unique<FontObj>();
  {
    std::lock_guard lock(MadeFontsMutex());
    auto it = MadeFonts().find(key);
    if (it != MadeFonts().end()) {
      CopyFace(*it->second, *font);
      return gdi::Add(std::move(font));
    }
  }
  std::unique_ptr<FontObj> made = MakeFont(lf);
  CopyFace(*made, *font);
  std::lock_guard lock(MadeFontsMutex());
  MadeFonts().emplace(key, std::move(made));
  return gdi::Add(std::move(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, std::string_view face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Flags become 0 or 1, so different nonzero values lead to the same prototype.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  lf.lfFaceName = std::string(face);
  return CreateFontIndirect(lf);
}

namespace testhooks {
// A count that stays the same across a creation shows that a prototype was reused.
std::uint64_t FontsMeasured() { return fontsMeasured.load(std::memory_order_relaxed); }
}  // namespace testhooks

// Gives the installed family chosen, not the face asked for; empty when the handle is refused.
std::string FontFamilyOf(HFONT font) {
  const FontObj* f = gdi::Of(font);
  return f ? f->family : std::string();
}

// Returns the description as requested, including its original face name and height. When it
// fails, info is left untouched.
bool GetObject(HFONT font, LOGFONT& info) {
  const FontObj* f = gdi::Of(font);
  if (!f) return false;
  info = f->lf;
  return true;
}

bool GetTextMetrics(HDC hdc, TEXTMETRIC& tm) {
  const DeviceContext* dc = gdi::Of(hdc);
  if (!dc || !dc->font) return false;
  const FontObj& f = *dc->font;
  // Clears what the caller passed in, so members not set below do not keep old values.
  tm = TEXTMETRIC{};
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.descent;
  // Taken from the rounded parts, so it can differ slightly from the height requested.
  tm.tmHeight = f.ascent + f.descent;
  tm.tmInternalLeading = f.internalLeading;
  tm.tmExternalLeading = f.externalLeading;
  tm.tmAveCharWidth = f.aveCharWidth;
  tm.tmMaxCharWidth = f.maxCharWidth;
  tm.tmWeight = f.lf.lfWeight;
  tm.tmItalic = f.lf.lfItalic;
  tm.tmUnderlined = f.lf.lfUnderline;
  tm.tmStruckOut = f.lf.lfStrikeOut;
  tm.tmCharSet = f.lf.lfCharSet;
  return true;
}

}  // namespace plat
