#include "analysis/formula/paint/paint_settings.h"

#include <algorithm>

#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The folder below cfg, found whatever the case of its name on disk.
std::string CfgSubfolder(const IndexPaintSettings& settings, std::string_view name) {
  std::string folder = settings.ConfigFolder.empty() ? ProgramFile("..\\cfg") : settings.ConfigFolder;
  if (folder.back() != '/') folder.push_back('/');
  folder.append(name);
  folder.push_back('/');
  return folder;
}

bool EndsWithBmp(std::string_view name) {
  return name.size() >= 4 && plat::AsciiLower(name.substr(name.size() - 4)) == ".bmp";
}

}  // namespace

const UtilSettings& PaintTheme(const IndexPaintSettings& settings) {
  static const UtilSettings kUnset{};
  return settings.Theme ? *settings.Theme : kUnset;
}

std::string IndexPicturePath(const IndexPaintSettings& settings, std::string_view gbkName) {
  // Checked after the conversion: a GBK trail byte may equal '\' without being one.
  const std::string name = plat::GbkToUtf8(gbkName);
  if (!IsSafePathName(name)) return {};
  return plat::MapPath(CfgSubfolder(settings, "Bmp") + name + (EndsWithBmp(name) ? "" : ".bmp"));
}

std::string IndexIconPath(const IndexPaintSettings& settings, std::int64_t number) {
  const std::int64_t n = std::clamp<std::int64_t>(number, 1, 14);
  return plat::MapPath(CfgSubfolder(settings, "Icon") + "Icon" + std::to_string(n) + ".bmp");
}

}  // namespace zenterm
