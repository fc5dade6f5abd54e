// Stands in for the platform's private-profile (INI) functions: GetPrivateProfileString/Int,
// WritePrivateProfileString, Get/WritePrivateProfileSection, GetPrivateProfileSectionNames.
//
// Files are GBK on disk; names and values are UTF-8 here. Section and key names
// compare without ASCII case and are trimmed, as are values (one pair of
// enclosing quotes is dropped) and the trailing blanks of a default. CR LF, LF
// and CR alone end lines; a rewrite keeps the file's own line end. A line
// "=value" is the pair of the empty key. A missing file reads as defaults. Every
// write replaces the file atomically. Paths are Windows-style paths (see MapPath).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

std::string IniGetString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view def);
// The value's leading decimal integer ("0x" hex accepted), kept to its low 32 bits; def when the
// key is missing, 0 when not a number.
int IniGetInt(std::string_view file, std::string_view section, std::string_view key, int def);

// Sets a value, creating the file and the section as needed. Writes fail, leaving the file as it
// is, when it could not be read whole (over 16 MiB or unreadable).
bool IniWriteString(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value);
bool IniWriteInt(std::string_view file, std::string_view section, std::string_view key, int value);
// Deletes in a missing file leave an empty file.
bool IniDeleteKey(std::string_view file, std::string_view section, std::string_view key);
bool IniDeleteSection(std::string_view file, std::string_view section);

using IniPairs = std::vector<std::pair<std::string, std::string>>;
// All key=value pairs of a section in file order.
IniPairs IniReadSection(std::string_view file, std::string_view section);
// Every line of a section as written (pairs as "key=value", plain lines too), trimmed, without
// empty lines and comments: GetPrivateProfileSection's view, for files of plain lines.
std::vector<std::string> IniReadSectionLines(std::string_view file, std::string_view section);
// Replaces the section's contents with the pairs (creating it when missing).
bool IniWriteSection(std::string_view file, std::string_view section, const IniPairs& pairs);

std::vector<std::string> IniSectionNames(std::string_view file);
std::vector<std::string> IniKeyNames(std::string_view file, std::string_view section);

namespace testhooks {
// How many times a file has been parsed, for tests of the parse cache.
std::uint64_t IniParseCount();
}  // namespace testhooks

// Several changes to one file with a single rewrite.
class IniFile {
 public:
  explicit IniFile(std::string_view file);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
  int GetInt(std::string_view section, std::string_view key, int def) const;
  void SetString(std::string_view section, std::string_view key, std::string_view value);
  void SetInt(std::string_view section, std::string_view key, int value);
  void DeleteKey(std::string_view section, std::string_view key);
  void DeleteSection(std::string_view section);
  IniPairs ReadSection(std::string_view section) const;
  std::vector<std::string> ReadSectionLines(std::string_view section) const;
  void WriteSection(std::string_view section, const IniPairs& pairs);
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Writes the changes (atomically). True when nothing changed or the write succeeded.
  bool Save();

  struct Doc;

 private:
  Doc& Mutable();
  void CreateIfMissing();

  std::string path_;
  std::shared_ptr<const Doc> doc_;   // shared with the cache until the first change
  std::shared_ptr<Doc> own_;
  bool dirty_ = false;
};

}  // namespace plat
