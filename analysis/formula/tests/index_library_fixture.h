// Library files built byte by byte for the tests, independently of the library's own writer, and
// a fixture with a system and a user library file in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/des_enc.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/index_manager.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm::testing {

inline constexpr char kTestLibraryKey[] = "Test-Key-Library";

inline CZkIndexParam MakeParam(const char* name, double min, double max, double value) {
  CZkIndexParam p;
  std::strncpy(p.Name, name, sizeof p.Name - 1);
  p.MinValue = min;
  p.MaxValue = max;
  p.DefaultValue = value;
  p.Reserved = 1;
  p.Value = value;
  return p;
}

// One stored indicator; the optional lengths and count stand in for the real ones, as a damaged
// file would hold them.
struct StoredDef {
  StoredDef(std::string n, std::string f, std::uint32_t fl = 0) : name(std::move(n)), formula(std::move(f)), flags(fl) {}
  std::string name;          // UTF-8
  std::string formula;       // GBK as stored
  std::uint32_t flags = 0;
  std::vector<CZkIndexParam> params;
  std::string description;   // UTF-8
  std::string notes;         // UTF-8
  std::string password;
  std::optional<std::uint32_t> descriptionLength, paramCount, formulaLength;
};

class ImageBuilder {
 public:
  ImageBuilder() : ImageBuilder("ZkIndex", 1) {}
  ImageBuilder(std::string_view magic, std::uint32_t version) : bytes_(magic) { U32(version); }

  ImageBuilder& Group(const std::string& utf8) {
    Field(plat::Utf8ToGbk(utf8), 32);
    return *this;
  }
  ImageBuilder& Index(const StoredDef& d) {
    bytes_.push_back(1);
    Field(plat::Utf8ToGbk(d.name), 16);
    Field(d.password, 32);
    const std::string description = plat::Utf8ToGbk(d.description);
    U32(d.descriptionLength.value_or(static_cast<std::uint32_t>(description.size())));
    bytes_ += description;
    U32(d.paramCount.value_or(static_cast<std::uint32_t>(d.params.size())));
    for (const CZkIndexParam& p : d.params) bytes_.append(reinterpret_cast<const char*>(&p), sizeof p);
    U32(d.formulaLength.value_or(static_cast<std::uint32_t>(d.formula.size())));
    bytes_ += d.formula;
    const std::string notes = plat::Utf8ToGbk(d.notes);
    U32(static_cast<std::uint32_t>(notes.size()));
    bytes_ += notes;
    U32(d.flags);
    return *this;
  }
  ImageBuilder& End() {
    bytes_.push_back(0);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void Field(const std::string& gbk, std::size_t size) {
    std::string f = gbk.substr(0, size);
    f.resize(size, '\0');
    bytes_ += f;
  }
  std::string bytes_;
};

// Gives every notice its kind, caption and text, in order.
struct RecordedNotices : ICoreNotices {
  void ShowError(plat::HWND, std::string_view text, std::string_view caption) override {
    lines.push_back("error " + std::string(caption) + " " + std::string(text));
  }
  void ShowWarning(plat::HWND, std::string_view text, std::string_view caption) override {
    lines.push_back("warning " + std::string(caption) + " " + std::string(text));
  }
  std::vector<std::string> lines;
};

class IndexLibraryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::MakeDirs(tmp.path() + "cfg"));
    ASSERT_TRUE(plat::MakeDirs(tmp.path() + "user"));
  }

  IndexLibraryFiles Files() const {
    // The save spells the system file otherwise; it is found whatever its letter case.
    return {SystemFile(), tmp.path() + "cfg/zkindexs.dat", UserLibraryFile(), kTestLibraryKey};
  }
  std::string SystemFile() const { return tmp.path() + "cfg/ZkIndexS.dat"; }
  std::string UserLibraryFile() const { return tmp.path() + "user/zkindexu.dat"; }

  // Enciphers the image into the file as the library files are.
  void Put(const std::string& path, const std::string& image, const char* key = kTestLibraryKey) const {
    const std::string plain = tmp.path() + "plain.tmp";
    ASSERT_TRUE(plat::WriteFileAtomic(plain, image));
    ASSERT_EQ(CDesEnc(key).EncryptFile(plain.c_str(), path.c_str()), 1);
    plat::RemoveFile(plain);
  }
  // The plain image of a library file.
  std::string Plain(const std::string& path) const {
    const std::string plain = tmp.path() + "plain.tmp";
    EXPECT_EQ(CDesEnc(kTestLibraryKey).DecryptFile(path.c_str(), plain.c_str()), 1) << path;
    std::string bytes = plat::ReadFileBytes(plain).value_or("");
    plat::RemoveFile(plain);
    return bytes;
  }
  std::string Bytes(const std::string& path) const { return plat::ReadFileBytes(path).value_or("<missing>"); }

  std::unique_ptr<CZkIndexManager> Loaded(bool* userRead = nullptr) {
    auto manager = std::make_unique<CZkIndexManager>(Files(), theme, &notices);
    const bool read = manager->Load();
    if (userRead) *userRead = read;
    return manager;
  }

  // The names of a group's indicators, UTF-8, in order.
  static std::vector<std::string> Names(const CZkIndexGroup* g) {
    std::vector<std::string> out;
    for (const CZkIndex* i = g ? g->Indexes.get() : nullptr; i; i = i->Next.get()) {
      out.push_back(plat::FieldToUtf8(i->Name, sizeof i->Name));
    }
    return out;
  }
  static std::vector<std::string> GroupNames(const CZkIndexManager& m) {
    std::vector<std::string> out;
    for (const CZkIndexGroup* g = m.Groups(); g; g = g->Next.get()) out.push_back(plat::FieldToUtf8(g->Name, sizeof g->Name));
    return out;
  }

  plat::testing::TempDir tmp;
  UtilSettings theme;   // the colours the libraries compile over
  RecordedNotices notices;
};

}  // namespace zenterm::testing
