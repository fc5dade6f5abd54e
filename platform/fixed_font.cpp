#include "platform/fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace plat {
namespace {

QFont Monospaced(const QString& family) {
  QFont f(family);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  return f;
}

// The database's word and the font it really gives: "monospace" and some families are listed as
// fixed and still resolve to one that is not.
bool ResolvesFixed(const QString& family) {
  if (!QFontDatabase::isFixedPitch(family)) return false;
  const QFontInfo info(Monospaced(family));
  return info.fixedPitch() && info.family().compare(family, Qt::CaseInsensitive) == 0;
}

QString ChooseFamily() {
  const QStringList installed = QFontDatabase::families();
  for (const char* preferred : {"Liberation Mono", "DejaVu Sans Mono"}) {
    const QString family = QString::fromLatin1(preferred);
    if (installed.contains(family, Qt::CaseInsensitive) && ResolvesFixed(family)) return family;
  }
  for (const QString& family : installed)
    if (!QFontDatabase::isPrivateFamily(family) && ResolvesFixed(family)) return family;
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

QFont FixedPitchFont(int pointSize) {
  static const QString family = ChooseFamily();
  QFont f = Monospaced(family);
  if (pointSize > 0) f.setPointSize(pointSize);
  return f;
}

}  // namespace plat
