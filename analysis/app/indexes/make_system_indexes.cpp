// Makes the system indicator library from its definitions: every formula compiled (the first that
// does not compile fails the build), the library enciphered under the default library key.
// Run by the build; an install puts the file into the program folder's cfg/.
#include <cstdio>
#include <optional>
#include <string>

#include "analysis/core/user_settings.h"
#include "analysis/formula/index_library_file.h"
#include "analysis/formula/system_index_source.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <definitions> <library file>\n", argv[0]);
    return 2;
  }
  const std::optional<std::string> text = plat::ReadFileBytes(argv[1], 1 << 20);
  if (!text) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::string error;
  // The file keeps the formulas' texts, so the colours they compile to do not matter here.
  const zenterm::UtilSettings theme;
  const std::unique_ptr<zenterm::CZkIndexGroup> groups = zenterm::ParseSystemIndexSource(*text, &error);
  if (!groups || !zenterm::CompileIndexGroups(groups.get(), theme, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string target = argv[2];
  const std::size_t slash = target.rfind('/');
  if (slash != std::string::npos) plat::MakeDirs(target.substr(0, slash));
  if (zenterm::WriteIndexLibraryFile(target, zenterm::BuildIndexLibraryImage(groups.get(), true),
                                     zenterm::kDefaultIndexLibraryKey) != zenterm::IndexFileWriteStatus::Ok) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], target.c_str());
    return 1;
  }
  return 0;
}
