// The page index: the saved pages (name and file path) the page menus and the page manager show,
// in a table of at most 128 pages per shell context, kept in the user folder as "zkpage.idx"
// (u32 version 1, then a 260-byte path per page; the names are read from the page files).
// GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zenterm {

struct UtilSettings;

constexpr int kMaxPages = 128;
constexpr int kMaxUserPages = 64;
constexpr int kPagePathSize = 260;

#pragma pack(push, 1)
struct CPageData {
  char name[64];               // GBK
  char path[kPagePathSize];    // GBK

  std::string NameUtf8() const;
  std::string PathUtf8() const;
  void Set(std::string_view nameGbk, std::string_view pathUtf8);
};
#pragma pack(pop)
static_assert(sizeof(CPageData) == 324);

// Paths compare as the Windows file system compared them: whatever their separators, "." and
// ".." steps and ASCII case (SamePath).
bool SamePagePath(std::string_view a, std::string_view b);

// The saved pages of a shell context.
class PageIndex {
 public:
  // The table (kMaxPages entries) and how many of them are in use.
  CPageData* Table() { return table_; }
  const CPageData* Table() const { return table_; }
  int& Count() { return count_; }
  int Count() const { return count_; }

  // Rebuilds the table from the index, then the default pages "..\cfg\zkpage%d.ppg" and the
  // user's "zkpage%d.ppg" not listed yet; writes the index back when those added any.
  void Load(const UtilSettings& settings);
  // Writes the index from the table (temporary file and rename); false when that failed.
  bool Write(const UtilSettings& settings) const;

 private:
  bool Listed(std::string_view path) const;
  bool Append(std::string_view path);
  bool Scan(const std::function<std::string(int)>& pathOf);

  CPageData table_[kMaxPages] = {};
  int count_ = 0;
};

// The user's page file n ("zkpage<n>.ppg" in the user folder).
std::string UserPagePath(const UtilSettings& settings, int n);
// The page shown last (LASTPAGE.DAT: 260 bytes), empty when missing or short.
std::string ReadLastPage(const UtilSettings& settings);
bool WriteLastPage(const UtilSettings& settings, std::string_view path);

}  // namespace zenterm
