// The indicator export file's plain image (".pio"): every record is read, and the records read
// are exported again and must read back the same in number, group and name.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/formula/dialogs/index_export_file.h"
#include "fuzz/fuzz_support.h"

using namespace zenterm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static const UtilSettings theme;
  const IndexExportContents read = ReadIndexExportImage(fuzz::AsText(data, size), theme);
  if (read.records.empty()) return 0;
  IndexExportImage image;
  std::string group;
  for (const IndexExportRecord& r : read.records) {
    if (r.group != group || &r == &read.records.front()) {
      char name[32] = {};
      std::memcpy(name, r.group.data(), std::min(r.group.size(), sizeof name - 1));
      image.AddGroup(name);
      group = r.group;
    }
    image.AddIndex(*r.index);
  }
  const IndexExportContents again = ReadIndexExportImage(image.Bytes(), theme);
  if (again.status != IndexExportReadStatus::Ok || again.records.size() != read.records.size()) std::abort();
  for (std::size_t i = 0; i < read.records.size(); ++i) {
    if (again.records[i].group != read.records[i].group ||
        std::strncmp(again.records[i].index->Name, read.records[i].index->Name, sizeof read.records[i].index->Name))
      std::abort();
  }
  return 0;
}
