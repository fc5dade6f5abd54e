/*
 * Reads page files into trees of pane records and supplies the pieces for writing them.
 * ReadPageFile checks the header, loads the rest and hands it to ParsePageTree, which follows
 * child offsets from the node at 0; one bad node rejects the whole tree. Leaf records are read at
 * the sizes of the file's version and then adjusted to the current markets. For writing, nodes are
 * appended first, child offsets are patched in once known, and the tree length is set last.
 * Offsets in the file count from the end of the header, not from the start of the file.
 */
#include "analysis/shell/page_file.h"

#include <cmath>
#include <cstring>
#include <set>

#include "analysis/core/blocks.h"
#include "analysis/core/file_util.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// Deeper than any page a user can split on a screen; a deeper tree is a bad file.
constexpr int kMaxTreeDepth = 64;
// Far beyond any real page (each pane takes 5580 bytes).
constexpr std::uint64_t kMaxTreeData = 64u << 20;

// Copies the bytes because a record may start at an address not aligned for a 32-bit read.
std::uint32_t U32At(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Overwrites four bytes that must already be in out; it does not grow the string.
void PutU32(std::string& out, std::size_t at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); }

// Good for one parse only, since seen keeps the offsets of the nodes already read.
struct TreeReader {
  const std::uint8_t* data;
  std::size_t length;
  int version;
  TBlockGroup* blocks;
  const UtilSettings& settings;
  const MarketRegistry& markets;
  std::set<std::size_t> seen;

  // Testing at first keeps length - at from wrapping, and at + size is never formed. With length
  // 100, at 96 and size 8, only 4 bytes remain, so it fails.
  bool Fits(std::size_t at, std::size_t size) const { return at <= length && size <= length - at; }

  // Returns null for any fault, and each caller passes that up. A node offset met twice is
  // refused, which ends loops and keeps two parents from sharing a child.
  std::unique_ptr<PageFileNode> Read(std::size_t at, int depth) {
    if (depth > kMaxTreeDepth || !Fits(at, kPageNodeSize) || !seen.insert(at).second) return nullptr;
    const std::uint8_t* p = data + at;
    const std::int32_t firstAt = static_cast<std::int32_t>(U32At(p));
    const std::int32_t secondAt = static_cast<std::int32_t>(U32At(p + 4));
    const std::uint32_t leafFlag = U32At(p + 8);
    auto node = std::make_unique<PageFileNode>();
    node->side = static_cast<std::int32_t>(U32At(p + 12));
    std::memcpy(&node->ratio, p + 16, 4);
    // The finite test is needed because NaN would pass both comparisons after it. The small margin
    // above 1 admits rounding. The top node needs a valid side too.
    if (node->side < 1 || node->side > 4 || !std::isfinite(node->ratio) || node->ratio <= 0.0f ||
        node->ratio > 1.0001f) {
      return nullptr;
    }
    if (leafFlag == 1) {
      const std::size_t attrSize = static_cast<std::size_t>(AttrRecordSize(version));
      const std::size_t dataSize = static_cast<std::size_t>(DataRecordSize(version));
      // The two records follow the node directly, view attributes first; both must fit before
      // either is read.
      if (!Fits(at + kPageNodeSize, attrSize + dataSize)) return nullptr;
      node->leaf = std::make_unique<PageFileNode::Leaf>();
      ReadAttrRecord(version, p + kPageNodeSize, node->leaf->attr, blocks, settings, markets);
      ReadDataRecord(version, p + kPageNodeSize + attrSize, node->leaf->data, settings, markets);
      // Runs after both reads, as it copies tabs from the attributes into the data record.
      FinishLeafRecords(node->leaf->attr, node->leaf->data, markets);
      return node;
    }
    // Offset 0 is the top node, so no child can lie there. An offset of 2^31 or more has turned
    // negative in the cast and is refused as well.
    if (leafFlag != 0 || firstAt <= 0 || secondAt <= 0) return nullptr;
    node->first = Read(static_cast<std::size_t>(firstAt), depth + 1);
    if (!node->first) return nullptr;
    node->second = Read(static_cast<std::size_t>(secondAt), depth + 1);
    if (!node->second) return nullptr;
    // The two parts of a node split it either left/right or top/bottom.
    const int a = node->first->side;
    const int b = node->second->side;
    // Sides 1 and 2 belong together, as do 3 and 4, in either order; 1 with 3 is refused.
    if (!((a == 1 && b == 2) || (a == 2 && b == 1) || (a == 3 && b == 4) || (a == 4 && b == 3))) return nullptr;
    return node;
  }
};

}  // namespace

// Reads two digits after the prefix: "zkpage05" gives 5, while "zkpage06" gives 0 because 6 is not
// in the list. Bytes after the eighth are ignored.
int PageFileVersion(std::string_view magic) {
  if (magic.size() < 8 || magic.substr(0, 6) != "zkpage") return 0;
  const std::string_view number = magic.substr(6, 2);
  for (int v : {5, 7, 8, 9, 10, 11, 12}) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", v);
    if (number == text) return v;
  }
  return 0;
}

// Bytes the record takes in the file, 0 for an unknown version. It must agree with what
// ReadAttrRecord reads, since the data record is located by adding this size.
int AttrRecordSize(int version) {
  switch (version) {
    case 5: return 268;
    case 7: return 524;
    case 8:
    case 9: return 532;
    case 10: return 564;
    case 11: return 1396;
    case 12: return 1432;
    default: return 0;
  }
}

// In version 12 a leaf carries 1432 + 4128 = 5560 bytes of records after its node.
int DataRecordSize(int version) {
  switch (version) {
    case 5: return 3752;
    case 7: return 3776;
    case 8:
    case 9: return 3784;
    case 10: return 4040;
    case 11: return 4088;
    case 12: return 4128;
    default: return 0;
  }
}

std::string PagePathOnDisk(std::string_view path) {
  // Only a path with an explicit dot prefix is resolved through ProgramFile; a bare file name is
  // returned unchanged.
  const bool relative = path.starts_with(".\\") || path.starts_with("..\\") || path.starts_with("./") ||
                        path.starts_with("../");
  return relative ? ProgramFile(path) : std::string(path);
}

bool ReadPageHeader(std::string_view path, PageHeader& header, std::uint64_t minSize) {
  int h = FileOpen(PagePathOnDisk(path).c_str(), "rb");
  if (h <= 0) return false;
  const std::int64_t size = FileGetSize(h);
  std::uint8_t bytes[kPageHeaderSize];
  const bool read = size >= kPageHeaderSize && FileRead(h, bytes, 1, sizeof bytes) == sizeof bytes;
  FileClose(h);
  if (!read || static_cast<std::uint64_t>(size) < minSize) return false;
  header.version = PageFileVersion(std::string_view(reinterpret_cast<const char*>(bytes), 8));
  // The stored length must equal the bytes after the header, so a file cut short or with extra
  // bytes is refused. The size was checked above, so the subtraction cannot wrap. On this failure
  // header.version may already be set, but name and size are not.
  if (header.version == 0 || U32At(bytes + 72) != static_cast<std::uint64_t>(size) - kPageHeaderSize) return false;
  std::memcpy(header.name, bytes + 8, kPageNameSize);
  header.size = static_cast<std::uint64_t>(size);
  return true;
}

// Gives market folder, blank, code, the form ResolveStockText takes apart, or an empty string when
// the stock or its market is unknown.
std::string StockText(const StkField& stock, const MarketRegistry& markets) {
  const NameTableEntry* entry = markets.GetNameEntry(stock.Packed());
  const TMarketData* store = markets.GetMarket(stock.market);
  if (!entry || !store) return {};
  return plat::FieldToString(store->info.folder, sizeof store->info.folder) + " " +
         plat::FieldToString(entry->code, sizeof entry->code);
}

bool ResolveStockText(const char* text, std::size_t size, StkField& out, const MarketRegistry& markets) {
  const std::string value = plat::FieldToString(text, size);
  // Splits at the first blank, so a folder containing a blank would not be found again. On any
  // failure out keeps its old value.
  const std::size_t blank = value.find(' ');
  if (blank == std::string::npos) return false;
  const TMarketData* store = markets.FindMarketByName(std::string_view(value).substr(0, blank));
  const NameTableEntry* entry =
      store ? MarketRegistry::FindCodeEntry(std::string_view(value).substr(blank + 1), store) : nullptr;
  if (!entry) return false;
  out.Set(store->marketIndex, entry->group, entry->ownIndex);
  return true;
}

void MakeViewAttrFileRecord(VIEW_ATTR_FILE_VERSION_12* record, const VIEW_ATTR_12* attr, TBlockGroup* table,
                            const MarketRegistry& markets) {
  // Clearing first leaves the names and text not filled below as zeros.
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  std::memcpy(static_cast<void*>(&record->attr), attr, sizeof *attr);
  if (attr->kind == kViewReport && table) {
    const std::uint32_t tabs = std::min<std::uint32_t>(attr->tabCount, 60);
    for (std::uint32_t i = 0; i < tabs; ++i) {
      // An unknown block leaves its name blank but keeps its slot, so blockNames[i] still belongs
      // to tabIds[i].
      if (const BlockGroupEntry* block = table->FindGroup(attr->tabIds[i])) {
        plat::CopyToField(record->blockNames[i], 16, plat::FieldToString(block->name, sizeof block->name));
      }
    }
  }
  plat::CopyToField(record->stockText, sizeof record->stockText, StockText(attr->stock, markets));
}

void WriteOverlaidTexts(MVCDATA_12& data, const MarketRegistry& markets) {
  // All eight texts are cleared, so none from an earlier, longer list remains behind the end
  // marker.
  std::memset(data.overlaidTexts, 0, sizeof data.overlaidTexts);
  for (int i = 0; i < 8 && !data.overlaid[i].IsEndMarker(); ++i) {
    plat::CopyToField(data.overlaidTexts[i], 32, StockText(data.overlaid[i], markets));
  }
}

void FinishLeafRecords(VIEW_ATTR_12& attr, MVCDATA_12& data, const MarketRegistry& markets) {
  // A stock the registry does not know becomes 0, 0, 0.
  if (!markets.GetNameEntry(attr.stock.Packed())) attr.stock.Set(0, 0, 0);
  // A row list belongs to one run of the program: the slot never carries one from a file.
  attr.rowListPos = 0;
  attr.rowList = 0;
  switch (attr.kind) {
    case kViewTrend:
    case kViewKLine:
    case kViewF10:
      std::memset(attr.tabIds, 0, sizeof attr.tabIds);
      break;
    case kViewReport: {
      // Capped at 60, so a count of 75 in the file copies only 60 ids.
      data.tabCount = std::min<std::uint32_t>(attr.tabCount, 60);
      for (std::uint32_t i = 0; i < data.tabCount; ++i) data.tabIds[i] = attr.tabIds[i];
      break;
    }
    default:
      break;
  }
}

// top is replaced even on failure, when it becomes null. The version must be one that
// PageFileVersion accepts.
PageReadResult ParsePageTree(const std::uint8_t* data, std::size_t length, int version,
                             std::unique_ptr<PageFileNode>& top, TBlockGroup* blocks, const UtilSettings& settings,
                             const MarketRegistry& markets) {
  TreeReader reader{data, length, version, blocks, settings, markets, {}};
  top = reader.Read(0, 0);
  return top ? PageReadResult::kOk : PageReadResult::kBadTree;
}

PageReadResult ReadPageFile(std::string_view path, PageFile& page, TBlockGroup* blocks, const UtilSettings& settings,
                            const MarketRegistry& markets) {
  // This first open serves only to tell a file that cannot be opened (kMissing) from one with a
  // bad header (kNotAPage).
  int h = FileOpen(PagePathOnDisk(path).c_str(), "rb");
  if (h <= 0) return PageReadResult::kMissing;
  FileClose(h);
  // The size limit is applied before the tree buffer is allocated.
  if (!ReadPageHeader(path, page.header) || page.header.size - kPageHeaderSize > kMaxTreeData) {
    return PageReadResult::kNotAPage;
  }
  std::string tree(page.header.size - kPageHeaderSize, '\0');
  h = FileOpen(PagePathOnDisk(path).c_str(), "rb");
  const bool read = h > 0 && FileSeek(h, kPageHeaderSize, FILE_BEGIN) == kPageHeaderSize &&
                    FileRead(h, tree.data(), 1, tree.size()) == tree.size();
  FileClose(h);
  if (!read) return PageReadResult::kNotAPage;
  return ParsePageTree(reinterpret_cast<const std::uint8_t*>(tree.data()), tree.size(), page.header.version, page.top,
                       blocks, settings, markets);
}

namespace detail {

// Both child offsets stay 0, which is right for a leaf; a split gets them later through
// SetChildOffset. A leaf's records must be appended straight after its node, where the reader
// looks for them.
void AppendNode(std::string& out, const SplitNode& node) {
  const std::size_t at = out.size();
  out.append(kPageNodeSize, '\0');
  PutU32(out, at + 8, node.pane ? 1 : 0);
  PutU32(out, at + 12, static_cast<std::uint32_t>(node.side));
  std::memcpy(&out[at + 16], &node.ratio, 4);
}

// slot and childAt are both positions in out, header included; only the stored value is relative.
// A child 20 bytes past the header is stored as 20.
void SetChildOffset(std::string& out, std::size_t slot, std::size_t childAt) {
  PutU32(out, slot, static_cast<std::uint32_t>(childAt - kPageHeaderSize));
}

// Call after the last append, or ReadPageHeader will refuse the file for its length.
void SetTreeLength(std::string& out) { PutU32(out, 72, static_cast<std::uint32_t>(out.size() - kPageHeaderSize)); }

}  // namespace detail

}  // namespace zenterm
