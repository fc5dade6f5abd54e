/*
 * Writes indicators into the plain export image and reads such an image back into compiled
 * indicators. The writer only appends, so the calls must come in file order: a group, then its
 * indicators. The reader walks the same bytes with one cursor, lets each marker byte decide
 * between group head and record, and carries the current group's name into every record.
 */
#include "analysis/formula/dialogs/index_export_file.h"

#include <bit>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/formula/image_bytes.h"
#include "analysis/formula/index_manager.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

static_assert(std::endian::native == std::endian::little, "parameter records are copied as they lie in memory");

constexpr char kMagic[8] = {'Z', 'i', 'O', 'u', 't', 'p', 'r', 't'};
constexpr std::uint32_t kVersion = 1;
// The parameters are written and read as raw memory, so the layout of CZkIndexParam is part of the
// file format.
constexpr std::size_t kParamSize = sizeof(CZkIndexParam);

// One record into a fresh indicator; null when the data ends inside it.
std::unique_ptr<CZkIndex> ReadRecord(ByteCursor& c, const UtilSettings& theme) {
  std::string_view name, password, description, params, formula, notes;
  std::uint32_t paramCount = 0, flags = 0;
  // The fields are read in file order and the first one that does not fit ends the record. The
  // count is checked by division before it is multiplied: with 150 bytes left and 72 per
  // parameter, 2 pass and 3 are refused.
  if (!c.Bytes(sizeof(CZkIndex::Name), name) || !c.Bytes(sizeof(CZkIndex::Password), password) ||
      !c.Text(description) || !c.U32(paramCount) || paramCount > c.Left() / kParamSize ||
      !c.Bytes(std::size_t{paramCount} * kParamSize, params) || !c.Text(formula) || !c.Text(notes) ||
      !c.U32(flags)) {
    return nullptr;
  }
  auto index = std::make_unique<CZkIndex>();
  const auto define = [&] {
    TakeField(index->Name, sizeof index->Name, name);
    TakeField(index->Password, sizeof index->Password, password);
    TakeField(index->Description, sizeof index->Description, description);
    for (std::uint32_t i = 0; i < paramCount; ++i) {
      CZkIndexParam p;
      std::memcpy(&p, params.data() + std::size_t{i} * kParamSize, kParamSize);
      TakeField(p.Name, sizeof p.Name, std::string_view(p.Name, sizeof p.Name));
      (void)index->AddParam(p);   // a repeated name and a seventeenth parameter stay out
    }
  };
  // The parameters go in before the compilation, so that the formula can refer to them.
  define();
  if (!index->Compile(std::string(formula).c_str(), nullptr, theme)) {
    // The failed compilation wiped the definition: the record is kept with its text and the
    // compiler's message rather than as an empty indicator.
    define();
    (void)index->SetFormulaText(formula.data(), formula.size());
  }
  // Notes and flags follow the compilation, so the wipe after a failed one cannot take them.
  index->SetNotes(std::string(notes).c_str());
  index->Flags = flags;
  return index;
}

}  // namespace

std::string ReadIndexExportKey() { return ReadFormulaKeySetting("ExportKey", kDefaultIndexExportKey); }

IndexExportImage::IndexExportImage() : bytes_(kMagic, sizeof kMagic) { PutU32(bytes_, kVersion); }

// Indicators added after this belong to this group until the next call. An image whose first entry
// is an indicator is refused on reading as NoGroup.
void IndexExportImage::AddGroup(const char (&name)[32]) {
  bytes_.push_back(0);
  PutField(bytes_, name, sizeof name);
}

void IndexExportImage::AddIndex(const CZkIndex& index) {
  bytes_.push_back(1);
  PutField(bytes_, index.Name, sizeof index.Name);
  PutField(bytes_, index.Password, sizeof index.Password);
  PutText(bytes_, index.Description, strnlen(index.Description, sizeof index.Description));
  PutU32(bytes_, index.ParamCount);
  bytes_.append(reinterpret_cast<const char*>(index.Params), std::size_t{index.ParamCount} * kParamSize);
  PutText(bytes_, index.FormulaText);
  PutText(bytes_, index.NotesText);
  PutU32(bytes_, index.Flags);
}

IndexExportContents ReadIndexExportImage(std::string_view image, const UtilSettings& theme) {
  IndexExportContents result;
  ByteCursor c(image);
  std::string_view magic;
  if (!c.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) {
    result.status = IndexExportReadStatus::BadMagic;
    return result;
  }
  std::uint32_t version = 0;
  if (!c.U32(version) || version != kVersion) {
    // Data that ends right after the magic leaves version at 0 with nothing behind it and counts
    // as a wrong format, while version 2 gives TooNew.
    result.status = version == 0 && c.Left() == 0 ? IndexExportReadStatus::BadMagic : IndexExportReadStatus::TooNew;
    return result;
  }
  std::uint8_t marker = 0;
  if (!c.U8(marker) || marker != 0) {
    result.status = IndexExportReadStatus::NoGroup;
    return result;
  }
  std::string group;
  // The data ends normally only where a marker would follow.
  for (;;) {
    if (marker == 0) {
      std::string_view name;
      if (!c.Bytes(32, name)) {
        result.status = IndexExportReadStatus::Truncated;
        return result;
      }
      char field[32];
      TakeField(field, sizeof field, name);
      group.assign(field);
    } else {
      std::unique_ptr<CZkIndex> index = ReadRecord(c, theme);
      if (!index) {
        result.status = IndexExportReadStatus::Truncated;
        return result;
      }
      // Records collected so far stay in the result when a later one turns out cut short.
      result.records.push_back({group, std::move(index)});
    }
    if (!c.U8(marker)) return result;
  }
}

std::string ExportFileName(std::string_view chosen) {
  std::string name(chosen);
  // The length test comes first because size() - 4 would wrap around for a shorter name. "a.PIO"
  // stays, "a.txt" becomes "a.txt.pio".
  if (name.size() < 4 || plat::AsciiUpper(name.substr(name.size() - 4)) != ".PIO") name += ".pio";
  return name;
}

}  // namespace zenterm
