/*
 * Builds the table of saved pages from three sources: the stored index, the numbered default pages
 * and the user's own numbered pages. Load empties the table and fills it in that order, so the
 * index decides the order of the pages and the scans only append what it does not list. During a
 * load each entry goes through Append, which checks the file and takes the name from it, because
 * the index stores paths alone. The page shown last is kept apart from the table, in a file
 * holding a single path.
 */
#include "analysis/shell/page_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/core/user_settings.h"
#include "analysis/shell/page_file.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

namespace {

std::string IndexFile(const UtilSettings& settings) { return UserFile(settings, "zkpage.idx"); }

std::string DefaultPagePath(int n) { return "..\\cfg\\zkpage" + std::to_string(n) + ".ppg"; }

}  // namespace

bool PageIndex::Listed(std::string_view path) const {
  for (int i = 0; i < count_; ++i) {
    if (SamePagePath(table_[i].PathUtf8(), path)) return true;
  }
  return false;
}

// Appends a page whose file passes the page checks; its name comes from the file.
bool PageIndex::Append(std::string_view path) {
  PageHeader header;
  // A bare header of 76 bytes is enough here, its length field then being 0, so a page without
  // tree data is still listed.
  if (count_ >= kMaxPages || !ReadPageHeader(path, header, kPageHeaderSize)) return false;
  table_[count_++].Set(plat::FieldToString(header.name, sizeof header.name), path);
  return true;
}

// The numbered pages share a folder: one listing of it, where a lookup of each name that is not
// there would list the folder again.
bool PageIndex::Scan(const std::function<std::string(int)>& pathOf) {
  // Page 0 stands for the whole series: its mapped path gives the folder to list.
  const std::string first = plat::MapPath(PagePathOnDisk(pathOf(0)));
  const std::size_t slash = first.find_last_of('/');
  std::vector<std::string> files;
  for (const plat::DirEntry& e : plat::ListDir(slash == std::string::npos ? "." : first.substr(0, slash + 1), "*.ppg")) {
    if (!e.isDir) files.push_back(e.name);
  }
  bool added = false;
  for (int n = 0; n < kMaxUserPages && count_ < kMaxPages && !files.empty(); ++n) {
    const std::string path = pathOf(n);
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    const bool present =
        std::any_of(files.begin(), files.end(), [&](const std::string& f) { return plat::Utf8EqualNoCase(f, name); });
    if (present && !Listed(path)) added |= Append(path);
  }
  return added;
}

std::string CPageData::NameUtf8() const { return plat::FieldToUtf8(name, sizeof name); }
std::string CPageData::PathUtf8() const { return plat::FieldToUtf8(path, sizeof path); }

void CPageData::Set(std::string_view nameGbk, std::string_view pathUtf8) {
  plat::CopyToField(name, sizeof name, nameGbk);
  plat::Utf8ToField(path, sizeof path, pathUtf8);
}

bool SamePagePath(std::string_view a, std::string_view b) { return SamePath(a, b); }

std::string UserPagePath(const UtilSettings& settings, int n) {
  return UserFile(settings, "zkpage" + std::to_string(n) + ".ppg");
}

void PageIndex::Load(const UtilSettings& settings) {
  count_ = 0;
  std::optional<std::string> index = plat::ReadFileBytes(IndexFile(settings), 4 + kPagePathSize * (kMaxPages + 1));
  std::uint32_t version = 0;
  if (index && index->size() >= 4) std::memcpy(&version, index->data(), 4);
  // A missing, short or differently versioned index leaves the table empty, and the scans alone
  // fill it. Version 1 also proves that index holds a value, so the loop may dereference it.
  if (version == 1) {
    for (std::size_t at = 4; at + kPagePathSize <= index->size() && count_ < kMaxPages; at += kPagePathSize) {
      const std::string path = plat::FieldToUtf8(index->data() + at, kPagePathSize);
      if (!path.empty() && !Listed(path)) Append(path);
    }
  }
  // Both scans run before the test, so the user's pages are looked for even when the defaults
  // added some.
  const bool defaults = Scan(&DefaultPagePath);
  const bool own = Scan([&settings](int n) { return UserPagePath(settings, n); });
  if (defaults || own) Write(settings);
}

bool PageIndex::Write(const UtilSettings& settings) const {
  // Three pages give 4 + 3 * 260 = 784 bytes, with the last path starting at 524.
  std::string bytes(4 + kPagePathSize * static_cast<std::size_t>(count_), '\0');
  const std::uint32_t version = 1;
  std::memcpy(bytes.data(), &version, 4);
  for (int i = 0; i < count_; ++i) std::memcpy(&bytes[4 + kPagePathSize * i], table_[i].path, kPagePathSize);
  return plat::WriteFileAtomic(IndexFile(settings), bytes);
}

std::string ReadLastPage(const UtilSettings& settings) {
  std::optional<std::string> bytes = plat::ReadFileBytes(UserFile(settings, "LASTPAGE.DAT"), kPagePathSize);
  if (!bytes || bytes->size() < kPagePathSize) return {};
  return plat::FieldToUtf8(bytes->data(), kPagePathSize);
}

bool WriteLastPage(const UtilSettings& settings, std::string_view path) {
  // The field is zero-filled and written whole, since ReadLastPage takes anything under 260 bytes
  // as no page.
  char field[kPagePathSize] = {};
  plat::Utf8ToField(field, sizeof field, path);
  return plat::WriteFileAtomic(UserFile(settings, "LASTPAGE.DAT"), std::string_view(field, sizeof field));
}

}  // namespace zenterm
