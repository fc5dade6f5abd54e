// Transfers the server accepted whose outcome the session has not yet seen: kept in the account
// folder so that the next login asks for them again instead of leaving the user guessing.
#pragma once

#include <string>
#include <vector>

namespace kobaltrader {

struct KeptTransfer {
  long long serial = 0;
  int type = 0;  // the request type of the transfer
};

// The file of the account folder (ends in '/'); empty without a folder.
std::string KeptTransfersPath(const std::string& accountFolder);
// Replaces the file's list; an empty list removes the file.
bool SaveKeptTransfers(const std::string& path, const std::vector<KeptTransfer>& transfers);
// The list in the file: lines "serial type"; a line that is not a transfer is left out.
std::vector<KeptTransfer> LoadKeptTransfers(const std::string& path, std::size_t limit);

}  // namespace kobaltrader
