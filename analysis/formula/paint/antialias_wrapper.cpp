#include "analysis/formula/paint/antialias_wrapper.h"

#include "platform/antialias.h"

namespace zenterm {
namespace {

// The bound entry points; the line function is looked up too, though lines are always drawn by
// DrawLineAA into the chart's own bitmap.
plat::AntialiasLibrary& Bound() {
  static plat::AntialiasLibrary bound{};
  return bound;
}

}  // namespace

bool IsAntialiasReady() {
  const plat::AntialiasLibrary& b = Bound();
  return b.DrawLineAntialiasing || b.TextOutAntialiasing || b.ConvertBitmap;
}

void LoadAntialiasWrapper() {
  if (IsAntialiasReady()) return;
  if (const plat::AntialiasLibrary* library = plat::LoadAntialiasLibrary()) Bound() = *library;
}

int TextOutAA(plat::HDC dc, int x, int y, const char* gbk, int length) {
  LoadAntialiasWrapper();
  if (auto textOut = Bound().TextOutAntialiasing) return textOut(dc, x, y, gbk, length);
  return plat::TextOutA(dc, x, y, gbk, length) ? 1 : 0;
}

bool ConvertBitmapAA(const std::string& source, const std::string& target) {
  LoadAntialiasWrapper();
  auto convert = Bound().ConvertBitmap;
  return convert && convert(source.c_str(), target.c_str()) != 0;
}

}  // namespace zenterm
