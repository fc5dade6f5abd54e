// Stands in for the temporary folder (GetTempPath) where a file handed between windows of the
// program must not be readable, guessable or replaceable by others: a folder private to this
// process (0700, in the user's runtime folder).
#pragma once

#include <string>

namespace plat {

// The process's private temporary folder, ending in '/'; made on first use. Empty when it
// cannot be made safely.
std::string PrivateTempDir();

}  // namespace plat
