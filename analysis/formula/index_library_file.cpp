/*
 * Turns chains of indicator groups into a flat byte image and back, and keeps that image on disk
 * in encrypted form. Saving runs from BuildIndexLibraryImage to WriteIndexLibraryFile; loading
 * runs from ReadIndexLibraryFile to ReadIndexLibraryImage, after which MergeIndexGroups can add
 * the groups to an existing chain. The encryption works from file to file, so both directions pass
 * through temporary files. Writer and reader must agree field by field, since the image has no
 * field tags.
 */
#include "analysis/formula/index_library_file.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "analysis/core/des_enc.h"
#include "analysis/formula/image_bytes.h"
#include "platform/files.h"
#include "platform/private_temp.h"
#include "platform/text.h"

namespace zenterm {
namespace {

static_assert(std::endian::native == std::endian::little, "parameter records are copied as they lie in memory");

constexpr char kMagic[7] = {'Z', 'k', 'I', 'n', 'd', 'e', 'x'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kGroupNameSize = sizeof(CZkIndexGroup::Name);
constexpr std::size_t kParamSize = sizeof(CZkIndexParam);
// CDesEnc's file form: a 24-byte head, the image rounded up to whole 8-byte blocks.
constexpr std::uint64_t kMaxCipherBytes = kMaxIndexImageBytes + 24 + 8;

using ImageReader = ByteCursor;

// One stored indicator, as its fields lie in the file.
struct StoredIndex {
  // These views point into the image being read, so the image must outlive this object.
  std::string_view name, password, description, params, formula, notes;
  std::uint32_t paramCount = 0;
  std::uint32_t flags = 0;

  // Reads in the order in which BuildIndexLibraryImage writes. The parameter count is compared
  // with the bytes left by division, before it is multiplied, so an oversized count fails here and
  // cannot overflow the product.
  bool Read(ImageReader& r) {
    return r.Bytes(sizeof(CZkIndex::Name), name) && r.Bytes(sizeof(CZkIndex::Password), password) &&
           r.Text(description) && r.U32(paramCount) && paramCount <= r.Left() / kParamSize &&
           r.Bytes(std::size_t{paramCount} * kParamSize, params) && r.Text(formula) && r.Text(notes) && r.U32(flags);
  }

  // Name, password, description and parameters; a repeated parameter name and a seventeenth
  // parameter are left out.
  void Define(CZkIndex& index) const {
    TakeField(index.Name, sizeof index.Name, name);
    TakeField(index.Password, sizeof index.Password, password);
    TakeField(index.Description, sizeof index.Description, description);
    for (std::uint32_t i = 0; i < paramCount; ++i) {
      CZkIndexParam p;
      std::memcpy(&p, params.data() + std::size_t{i} * kParamSize, kParamSize);
      TakeField(p.Name, sizeof p.Name, std::string_view(p.Name, sizeof p.Name));
      (void)index.AddParam(p);
    }
  }
};

// The indicator compiled; one that does not compile keeps its stored definition and text
// beside the compiler's message, so that it is shown and saved again rather than lost.
std::unique_ptr<CZkIndex> MakeIndex(const StoredIndex& stored, const UtilSettings& theme, int& compileFailures) {
  auto index = std::make_unique<CZkIndex>();
  stored.Define(*index);
  // The view has no NUL at its end, so Compile gets a terminated copy.
  const std::string formula(stored.formula);
  if (!index->Compile(formula.c_str(), nullptr, theme)) {
    ++compileFailures;
    stored.Define(*index);   // the failed compilation cleared it; its error stays
    (void)index->SetFormulaText(stored.formula.data(), stored.formula.size());
  }
  // Notes and flags are set after the compilation, whether it succeeded or not.
  index->SetNotes(std::string(stored.notes).c_str());
  index->Flags = stored.flags;
  return index;
}

// Links a group's indicators at the end of the target group.
void JoinGroup(CZkIndexGroup& target, CZkIndexGroup& source) {
  // Walks the owning links instead of the nodes, so an empty target group needs no special case.
  std::unique_ptr<CZkIndex>* end = &target.Indexes;
  while (*end) end = &(*end)->Next;
  *end = std::move(source.Indexes);
  target.Count += source.Count;
  source.Count = 0;
}

std::string GroupName(const CZkIndexGroup& g) { return plat::FieldToString(g.Name, sizeof g.Name); }

// A file of the process's private temporary folder, removed when it goes out of scope.
class PrivateTempFile {
 public:
  explicit PrivateTempFile(const char* role) {
    // One counter serves the whole process and is atomic, so objects made at the same time get
    // different names, such as pit1w.dat and pit2e.dat.
    static std::atomic<unsigned> serial{0};
    const std::string dir = plat::PrivateTempDir();
    if (!dir.empty()) path_ = dir + "pit" + std::to_string(++serial) + role + ".dat";
  }
  ~PrivateTempFile() {
    if (!path_.empty()) plat::RemoveFile(path_);
  }
  // A copy would hold the same path, and the first of the two destroyed would remove the file
  // under the other.
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;
  const std::string& path() const { return path_; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

}  // namespace

std::string BuildIndexLibraryImage(const CZkIndexGroup* groups, bool systemIndexes) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, kVersion);
  for (const CZkIndexGroup* g = groups; g; g = g->Next.get()) {
    PutField(out, g->Name, sizeof g->Name);
    for (const CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      // One image holds either the system indicators or the others. A group with no match is still
      // written, as its name followed by the end marker.
      if (((index->Flags & IndexSystemIndex) != 0) != systemIndexes) continue;
      // Byte 1 announces an indicator and byte 0 ends the group, so no count has to be known in
      // advance.
      out.push_back(1);
      PutField(out, index->Name, sizeof index->Name);
      PutField(out, index->Password, sizeof index->Password);
      PutText(out, index->Description, strnlen(index->Description, sizeof index->Description));
      PutU32(out, index->ParamCount);
      out.append(reinterpret_cast<const char*>(index->Params), std::size_t{index->ParamCount} * kParamSize);
      PutText(out, index->FormulaText);
      PutText(out, index->NotesText);
      PutU32(out, index->Flags);
    }
    out.push_back(0);
  }
  return out;
}

// Yields all groups or none: they are collected locally and moved into the result at the very end.
// An indicator that fails to compile is counted and kept, and does not make the image damaged.
IndexImageContents ReadIndexLibraryImage(std::string_view image, const UtilSettings& theme) {
  IndexImageContents result;
  ImageReader r(image);
  std::string_view magic;
  std::uint32_t version = 0;
  if (!r.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0 || !r.U32(version) ||
      version != kVersion) {
    result.status = IndexImageStatus::BadHead;
    return result;
  }
  std::unique_ptr<CZkIndexGroup> groups;
  std::unique_ptr<CZkIndexGroup>* groupEnd = &groups;
  // A tail shorter than a group name is no group.
  while (r.Left() >= kGroupNameSize) {
    auto group = std::make_unique<CZkIndexGroup>();
    std::string_view name;
    (void)r.Bytes(kGroupNameSize, name);
    TakeField(group->Name, sizeof group->Name, name);
    std::unique_ptr<CZkIndex> chain;
    std::unique_ptr<CZkIndex>* end = &chain;
    for (;;) {
      std::uint8_t marker = 0;
      StoredIndex stored;
      // A missing marker, one above 1 or a cut-off indicator ends the reading. The local chain is
      // freed on return.
      if (!r.U8(marker) || marker > 1 || (marker == 1 && !stored.Read(r))) {
        result.status = IndexImageStatus::Damaged;
        return result;
      }
      if (marker == 0) break;
      *end = MakeIndex(stored, theme, result.compileFailures);
      end = &(*end)->Next;
    }
    group->SetChain(std::move(chain));
    *groupEnd = std::move(group);
    groupEnd = &(*groupEnd)->Next;
  }
  result.groups = std::move(groups);
  return result;
}

// Takes the incoming groups one at a time. With join set, a group whose name is already in the
// chain gives its indicators to the first such group; otherwise it is appended whole.
void MergeIndexGroups(std::unique_ptr<CZkIndexGroup>& chain, std::unique_ptr<CZkIndexGroup> groups, bool join) {
  while (groups) {
    std::unique_ptr<CZkIndexGroup> group = std::move(groups);
    // The rest must be detached first, or appending this group would bring all its followers
    // along.
    groups = std::move(group->Next);
    const std::string name = GroupName(*group);
    std::unique_ptr<CZkIndexGroup>* end = &chain;
    CZkIndexGroup* same = nullptr;
    // The loop runs on after a match because end must reach the last link for an append. Groups
    // appended earlier in this call are compared too.
    for (; *end; end = &(*end)->Next) {
      if (join && !same && SameIndexName(GroupName(**end), name)) same = end->get();
    }
    if (same) {
      JoinGroup(*same, *group);
    } else {
      *end = std::move(group);
    }
  }
}

// The target path is touched only in the last step, so a failure before it leaves the existing
// file as it was.
IndexFileWriteStatus WriteIndexLibraryFile(const std::string& path, std::string_view image, const std::string& keyText) {
  const PrivateTempFile plain("w"), cipher("e");
  if (!plain.ok()) return IndexFileWriteStatus::NotOpened;
  if (!plat::WriteFileAtomic(plain.path(), image)) return IndexFileWriteStatus::NotWritten;
  const CDesEnc des(keyText.c_str());
  if (des.EncryptFile(plain.path().c_str(), cipher.path().c_str()) != 1) return IndexFileWriteStatus::NotReplaced;
  const std::optional<std::string> bytes = plat::ReadFileBytes(cipher.path(), kMaxCipherBytes);
  return bytes && plat::WriteFileAtomic(path, *bytes) ? IndexFileWriteStatus::Ok : IndexFileWriteStatus::NotReplaced;
}

void SetUnreadFileAside(const std::string& path) { (void)plat::RenameFile(path, path + ".bad"); }

IndexFileRead ReadIndexLibraryFile(const std::string& path, const std::string& keyText) {
  IndexFileRead result;
  const std::optional<std::uint64_t> size = plat::FileSizeOf(path);
  if (!size) return result;
  const PrivateTempFile plain("r");
  if (!plain.ok()) {
    result.status = IndexFileReadStatus::NoRoom;
    return result;
  }
  // Set in advance, so that each early return below reports the file as unreadable.
  result.status = IndexFileReadStatus::Unreadable;
  const CDesEnc des(keyText.c_str());
  // The size is tested first, so an oversized file is never decrypted.
  if (*size > kMaxCipherBytes || des.DecryptFile(path.c_str(), plain.path().c_str()) != 1) return result;
  std::optional<std::string> bytes = plat::ReadFileBytes(plain.path(), kMaxIndexImageBytes);
  if (!bytes) return result;
  result.status = IndexFileReadStatus::Ok;
  result.image = std::move(*bytes);
  return result;
}

}  // namespace zenterm
