#include "platform/profile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {

// The file as lines of GBK bytes; names are matched after conversion of the
// query to GBK, so bytes we do not understand survive a rewrite unchanged.
struct IniFile::Doc {
  struct Line {
    std::string raw;      // the line as on disk, without its end
    std::string key;      // trimmed key in GBK, empty for non-pairs
    std::string value;    // trimmed value in GBK
    bool pair = false;
  };
  struct Section {
    std::string name;     // trimmed name in GBK; empty for lines before the first section
    std::string header;   // raw header line
    std::vector<Line> lines;
  };
  std::vector<Section> sections;
  std::string eol = "\r\n";   // the file's own line end, from its first line
  bool onDisk = false;
  bool whole = true;   // false when the file could not be read whole: it is never rewritten
};

namespace {

constexpr std::uint64_t kMaxIniBytes = 16u << 20;

std::string Trimmed(std::string_view s) { return std::string(Trim(s, kAsciiSpaces)); }

// Trailing blanks only: the profile call strips them from a caller's default too.
std::string_view TrimEnd(std::string_view s) { return TrimRight(s, kAsciiSpaces); }

std::string Unquote(std::string v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    return v.substr(1, v.size() - 2);
  return v;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return AsciiLower(a) == AsciiLower(b);
}

std::atomic<std::uint64_t> parses{0};

IniFile::Doc Parse(const std::string& bytes) {
  parses.fetch_add(1, std::memory_order_relaxed);
  IniFile::Doc doc;
  doc.sections.push_back({});
  std::size_t pos = 0;
  // A UTF-8 byte-order mark is not part of the first line.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  bool styleKnown = false;
  while (pos < bytes.size()) {
    // CR LF, LF and CR alone each end a line; the first one met is the file's style.
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    std::string raw = bytes.substr(pos, end - pos);
    const std::size_t eolLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    if (!styleKnown && end < bytes.size()) {
      doc.eol = bytes.substr(end, eolLength);
      styleKnown = true;
    }
    pos = end + eolLength;
    // Junk NUL bytes end the usable part of a line.
    std::string usable = raw.substr(0, raw.find('\0'));
    std::string t = Trimmed(usable);
    if (!t.empty() && t.front() == '[') {
      std::size_t close = t.find(']');
      if (close != std::string::npos) {
        IniFile::Doc::Section s;
        s.name = Trimmed(std::string_view(t).substr(1, close - 1));
        s.header = raw;
        doc.sections.push_back(std::move(s));
        continue;
      }
    }
    IniFile::Doc::Line line;
    line.raw = raw;
    if (!t.empty() && t.front() != ';') {
      std::size_t eq = t.find('=');
      if (eq != std::string::npos) {
        line.key = Trimmed(std::string_view(t).substr(0, eq));
        line.value = Unquote(Trimmed(std::string_view(t).substr(eq + 1)));
        line.pair = true;   // "=value" too: its key is the empty name
      }
    }
    doc.sections.back().lines.push_back(std::move(line));
  }
  return doc;
}

std::string Serialize(const IniFile::Doc& doc) {
  std::string out;
  for (std::size_t i = 0; i < doc.sections.size(); ++i) {
    const auto& s = doc.sections[i];
    if (i > 0) out += s.header + doc.eol;
    for (const auto& l : s.lines) out += l.raw + doc.eol;
  }
  return out;
}

IniFile::Doc::Section* FindSection(IniFile::Doc& doc, const std::string& gbkName) {
  for (std::size_t i = 1; i < doc.sections.size(); ++i)
    if (SameName(doc.sections[i].name, gbkName)) return &doc.sections[i];
  return nullptr;
}

const IniFile::Doc::Section* FindSection(const IniFile::Doc& doc, const std::string& gbkName) {
  return FindSection(const_cast<IniFile::Doc&>(doc), gbkName);
}

IniFile::Doc::Line* FindKey(IniFile::Doc::Section& s, const std::string& gbkKey) {
  for (auto& l : s.lines)
    if (l.pair && SameName(l.key, gbkKey)) return &l;
  return nullptr;
}

// The profile call reads the digits into a 32-bit word that wraps, and a leading '-' negates
// the word: "-2147483648" is INT_MIN, "4294967295" is -1, longer runs keep their low 32 bits.
int ParseInt(const std::string& v) {
  std::string t = Trimmed(v);
  const char* p = t.c_str();
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  std::uint32_t r = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    for (p += 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
      const int c = std::tolower(static_cast<unsigned char>(*p));
      r = r * 16 + static_cast<std::uint32_t>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
    }
  } else {
    for (; *p >= '0' && *p <= '9'; ++p) r = r * 10 + static_cast<std::uint32_t>(*p - '0');
  }
  if (negative) r = 0u - r;
  return static_cast<int>(r);
}

// File systems with coarse timestamps (two seconds on FAT) stamp two writes in one tick
// alike, so the identity of a file changed that recently does not vouch for its contents: it is
// read again then and parsed again only when its bytes differ from those cached.
constexpr std::int64_t kCoarsestTimestampNs = 2000000000;

// Parsed files keyed by path and stamped, so the many reads of a settings file do not parse
// it again each time.
struct CacheEntry {
  FileIdentity stamp;
  bool settled = false;   // the stamp was older than the coarsest tick when the bytes were read
  std::string bytes;
  std::shared_ptr<const IniFile::Doc> doc;
};

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> c;
  return c;
}

std::shared_ptr<const IniFile::Doc> Load(const std::string& path) {
  const std::optional<FileIdentity> found = FileIdentityOf(path);
  if (!found) {
    std::lock_guard lock(CacheMutex());
    Cache().erase(path);
    return std::make_shared<IniFile::Doc>(Parse(std::string()));
  }
  const FileIdentity stamp = *found;
  // Judged before the read: a write after it moves the stamp.
  const bool settled = !ChangedWithin(stamp, kCoarsestTimestampNs);
  std::shared_ptr<const IniFile::Doc> known;
  std::string knownBytes;
  {
    std::lock_guard lock(CacheMutex());
    auto it = Cache().find(path);
    if (it != Cache().end() && it->second.stamp == stamp) {
      if (it->second.settled) return it->second.doc;
      known = it->second.doc;
      knownBytes = it->second.bytes;
    }
  }
  auto bytes = ReadFileBytes(path, kMaxIniBytes);
  std::shared_ptr<const IniFile::Doc> doc;
  if (known && bytes && *bytes == knownBytes) {
    doc = std::move(known);
  } else {
    auto parsed = std::make_shared<IniFile::Doc>(Parse(bytes ? *bytes : std::string()));
    parsed->onDisk = true;
    parsed->whole = bytes && bytes->size() < kMaxIniBytes;
    doc = std::move(parsed);
  }
  std::lock_guard lock(CacheMutex());
  if (bytes) {
    Cache()[path] = CacheEntry{stamp, settled, std::move(*bytes), doc};
  } else {
    Cache().erase(path);
  }
  return doc;
}

bool Store(const std::string& path, const IniFile::Doc& doc) {
  bool ok = WriteFileAtomic(path, Serialize(doc));
  std::lock_guard lock(CacheMutex());
  Cache().erase(path);
  return ok;
}

// Serialises read-modify-write cycles of the one-call writers within the process.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

IniFile::IniFile(std::string_view file) : path_(MapPath(file)), doc_(Load(path_)) {}

IniFile::~IniFile() = default;

// A delete in a file that does not exist leaves an empty file, as the profile call does.
void IniFile::CreateIfMissing() {
  if (!doc_->onDisk) dirty_ = true;
}

IniFile::Doc& IniFile::Mutable() {
  if (!own_) {
    own_ = std::make_shared<Doc>(*doc_);
    doc_ = own_;
  }
  return *own_;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const {
  const Doc::Section* s = FindSection(*doc_, Utf8ToGbk(Trimmed(section)));
  if (!s) return std::string(TrimEnd(def));
  std::string k = Utf8ToGbk(Trimmed(key));
  for (const auto& l : s->lines)
    if (l.pair && SameName(l.key, k)) return GbkToUtf8(l.value);
  return std::string(TrimEnd(def));
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  const Doc::Section* s = FindSection(*doc_, Utf8ToGbk(Trimmed(section)));
  if (!s) return def;
  std::string k = Utf8ToGbk(Trimmed(key));
  for (const auto& l : s->lines)
    if (l.pair && SameName(l.key, k)) return ParseInt(l.value);
  return def;
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
  std::string sec = Utf8ToGbk(Trimmed(section));
  std::string k = Utf8ToGbk(Trimmed(key));
  std::string v = Utf8ToGbk(value);
  Doc::Section* s = FindSection(Mutable(), sec);
  if (!s) {
    Doc::Section ns;
    ns.name = sec;
    ns.header = "[" + sec + "]";
    Mutable().sections.push_back(std::move(ns));
    s = &Mutable().sections.back();
  }
  Doc::Line* l = FindKey(*s, k);
  if (l) {
    if (l->value == v && l->raw == l->key + "=" + v) return;
    l->value = v;
    l->raw = l->key + "=" + v;
  } else {
    Doc::Line nl;
    nl.key = k;
    nl.value = v;
    nl.raw = k + "=" + v;
    nl.pair = true;
    // New keys go after the last pair, before trailing blank lines.
    auto it = s->lines.end();
    while (it != s->lines.begin() && Trimmed((it - 1)->raw).empty()) --it;
    s->lines.insert(it, std::move(nl));
  }
  dirty_ = true;
}

void IniFile::SetInt(std::string_view section, std::string_view key, int value) {
  SetString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  CreateIfMissing();
  Doc::Section* s = FindSection(Mutable(), Utf8ToGbk(Trimmed(section)));
  if (!s) return;
  std::string k = Utf8ToGbk(Trimmed(key));
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->pair && SameName(it->key, k)) {
      s->lines.erase(it);
      dirty_ = true;
      return;
    }
  }
}

void IniFile::DeleteSection(std::string_view section) {
  CreateIfMissing();
  std::string sec = Utf8ToGbk(Trimmed(section));
  for (std::size_t i = 1; i < Mutable().sections.size(); ++i) {
    if (SameName(Mutable().sections[i].name, sec)) {
      Mutable().sections.erase(Mutable().sections.begin() + static_cast<long>(i));
      dirty_ = true;
      return;
    }
  }
}

IniPairs IniFile::ReadSection(std::string_view section) const {
  IniPairs out;
  const Doc::Section* s = FindSection(*doc_, Utf8ToGbk(Trimmed(section)));
  if (!s) return out;
  for (const auto& l : s->lines)
    if (l.pair) out.emplace_back(GbkToUtf8(l.key), GbkToUtf8(l.value));
  return out;
}

std::vector<std::string> IniFile::ReadSectionLines(std::string_view section) const {
  std::vector<std::string> out;
  const Doc::Section* s = FindSection(*doc_, Utf8ToGbk(Trimmed(section)));
  if (!s) return out;
  for (const auto& l : s->lines) {
    std::string t = Trimmed(l.raw.substr(0, l.raw.find('\0')));
    if (!t.empty() && t.front() != ';') out.push_back(GbkToUtf8(t));
  }
  return out;
}

void IniFile::WriteSection(std::string_view section, const IniPairs& pairs) {
  std::string sec = Utf8ToGbk(Trimmed(section));
  Doc::Section* s = FindSection(Mutable(), sec);
  if (!s) {
    Doc::Section ns;
    ns.name = sec;
    ns.header = "[" + sec + "]";
    Mutable().sections.push_back(std::move(ns));
    s = &Mutable().sections.back();
  }
  s->lines.clear();
  for (const auto& [k, v] : pairs) {
    Doc::Line l;
    l.key = Utf8ToGbk(Trimmed(k));
    l.value = Utf8ToGbk(v);
    l.raw = l.key + "=" + l.value;
    l.pair = true;
    s->lines.push_back(std::move(l));
  }
  dirty_ = true;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < doc_->sections.size(); ++i) out.push_back(GbkToUtf8(doc_->sections[i].name));
  return out;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> out;
  const Doc::Section* s = FindSection(*doc_, Utf8ToGbk(Trimmed(section)));
  if (!s) return out;
  for (const auto& l : s->lines)
    if (l.pair) out.push_back(GbkToUtf8(l.key));
  return out;
}

bool IniFile::Save() {
  if (!dirty_) return true;
  if (!doc_->whole) return false;   // a rewrite would lose what was not read
  bool ok = Store(path_, *doc_);
  if (ok) dirty_ = false;
  return ok;
}

std::string IniGetString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view def) {
  return IniFile(file).GetString(section, key, def);
}

int IniGetInt(std::string_view file, std::string_view section, std::string_view key, int def) {
  return IniFile(file).GetInt(section, key, def);
}

bool IniWriteString(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) {
  std::lock_guard lock(WriteMutex());
  IniFile f(file);
  f.SetString(section, key, value);
  return f.Save();
}

bool IniWriteInt(std::string_view file, std::string_view section, std::string_view key, int value) {
  return IniWriteString(file, section, key, std::to_string(value));
}

bool IniDeleteKey(std::string_view file, std::string_view section, std::string_view key) {
  std::lock_guard lock(WriteMutex());
  IniFile f(file);
  f.DeleteKey(section, key);
  return f.Save();
}

bool IniDeleteSection(std::string_view file, std::string_view section) {
  std::lock_guard lock(WriteMutex());
  IniFile f(file);
  f.DeleteSection(section);
  return f.Save();
}

std::vector<std::string> IniReadSectionLines(std::string_view file, std::string_view section) {
  return IniFile(file).ReadSectionLines(section);
}

IniPairs IniReadSection(std::string_view file, std::string_view section) {
  return IniFile(file).ReadSection(section);
}

bool IniWriteSection(std::string_view file, std::string_view section, const IniPairs& pairs) {
  std::lock_guard lock(WriteMutex());
  IniFile f(file);
  f.WriteSection(section, pairs);
  return f.Save();
}

namespace testhooks {
std::uint64_t IniParseCount() { return parses.load(std::memory_order_relaxed); }
}  // namespace testhooks

std::vector<std::string> IniSectionNames(std::string_view file) { return IniFile(file).SectionNames(); }

std::vector<std::string> IniKeyNames(std::string_view file, std::string_view section) {
  return IniFile(file).KeyNames(section);
}

}  // namespace plat
