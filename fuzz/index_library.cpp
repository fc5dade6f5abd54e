// The indicator library: the input is a plain image (first byte even) or an enciphered library
// file (odd). Whatever reads whole is written again, and what the writer makes must read back
// with as many groups and indicators.
#include <cstdlib>

#include "analysis/core/user_settings.h"
#include "analysis/formula/index_library_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace zenterm;

void Count(const CZkIndexGroup* g, std::uint32_t& groups, std::uint32_t& indexes) {
  for (; g; g = g->Next.get()) {
    ++groups;
    for (const CZkIndex* i = g->Indexes.get(); i; i = i->Next.get()) ++indexes;
  }
}

void CheckImage(std::string_view image) {
  static const UtilSettings theme;
  const IndexImageContents read = ReadIndexLibraryImage(image, theme);
  if (read.status != IndexImageStatus::Ok) return;
  std::uint32_t groups = 0, indexes = 0;
  Count(read.groups.get(), groups, indexes);
  std::uint32_t groupsAgain = 0, indexesAgain = 0;
  // Each image holds every group and the indicators of one kind.
  for (bool system : {false, true}) {
    const IndexImageContents again = ReadIndexLibraryImage(BuildIndexLibraryImage(read.groups.get(), system), theme);
    if (again.status != IndexImageStatus::Ok) std::abort();
    std::uint32_t g = 0;
    Count(again.groups.get(), g, indexesAgain);
    groupsAgain = g;
  }
  if (groupsAgain != groups || indexesAgain != indexes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckImage(bytes);
    return 0;
  }
  const std::string path = fuzz::PrivateFolder() + "zkindex.dat";
  fuzz::WriteFile(path, bytes);
  const IndexFileRead file = ReadIndexLibraryFile(path, "FuzzLibraryKey16");
  if (file.status == IndexFileReadStatus::Ok) CheckImage(file.image);
  return 0;
}
