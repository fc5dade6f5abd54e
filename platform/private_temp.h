// Stands in for the temporary folder (GetTempPath) where a file handed between windows of the
// program must not be readable, guessable or replaceable by others: a folder private to this
// process (0700, in the user's runtime folder).
#pragma once

#include <string>

namespace plat {

// The process's private temporary folder, ending in '/'; made on first use. Empty when it
// cannot be made safely.
std::string PrivateTempDir();

// Removes the folders that ended processes of the user left beside this process's (their process
// is gone), with the files in them; how many went. The process's own folder goes at its exit.
int RemoveStalePrivateTempDirs();
// Removes this process's folder with its files now (it is made again when next asked for).
void RemovePrivateTempDir();

}  // namespace plat
