// The account folder of an investor beside the host's settings, seeded once with the host's
// trading files, and the daily trade log in its "tradelog" subfolder: a plain text file and an
// enciphered twin that the host's own trading log reads and writes in the same record form.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace kobaltrader {

// The host's settings folder of a settings file path (Windows-style or not), as a path of this
// system ending in '/'; "./" when the path names no folder.
std::string SettingsFolder(std::string_view settingsPath);
// settingsFolder + investor + '/'; empty when the investor is not a plain name (it would leave
// the settings folder) or the path is too long to create.
std::string AccountFolder(const std::string& settingsFolder, std::string_view investor);
// Creates the account folder with every missing directory and, unless its copy marker exists,
// copies the host's trading files from the settings folder without overwriting any. False when
// the folder could not be made.
bool PrepareAccountFolder(const std::string& settingsFolder, const std::string& accountFolder);

// One enciphered record: the 32-bit little-endian plain length, then the text zero-padded to
// whole 8-byte blocks, each enciphered alone under the key text.
std::string TradeLogCipherRecord(std::string_view plain, const char* keyText);

class TradeLog {
 public:
  // folder is the account folder; keyText the shared trade-log key (16 characters).
  void Open(std::string folder, std::string keyText);
  void SetTradeDate(std::string date);
  // Appends the entry, with the local time stamp when stamp is set, to both files; a file that
  // cannot be opened (no "tradelog" folder) is skipped.
  void Write(std::string_view entry, bool stamp = true);

 private:
  std::mutex mu_;
  std::string folder_, key_, date_;
};

}  // namespace kobaltrader
