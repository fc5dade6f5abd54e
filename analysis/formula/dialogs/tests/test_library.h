// An empty indicator library whose files live in the test's folder.
#pragma once

#include <memory>
#include <string>

#include "analysis/formula/index_manager.h"

namespace zenterm {

inline std::unique_ptr<CZkIndexManager> MakeTestLibrary(const std::string& folder, const UtilSettings& theme) {
  return std::make_unique<CZkIndexManager>(
      IndexLibraryFiles{folder + "s.dat", folder + "s.dat", folder + "u.dat", "Test-Key-Library"}, theme, nullptr);
}

}  // namespace zenterm
