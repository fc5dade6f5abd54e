// Page files (".ppg"): a page's split tree with the view records of every pane. A 76-byte header
// (magic "zkpage12", 64-byte GBK name, u32 length of the tree data), then 20-byte node records
// whose child offsets count from the tree data; a leaf node is followed by its pane's records.
// Versions 5 and 7-11 are read and widened to the current records; only version 12 is written.
//
// The tree data comes from a file, so the reader trusts nothing in it: every offset and record
// must lie inside the data, a node may be reached only once (no cycles, no shared nodes), the
// depth is bounded, sides pair up and ratios are shares of the parent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/shell/split_tree.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

class MarketRegistry;
class TBlockGroup;

constexpr int kPageHeaderSize = 76;
constexpr int kPageNodeSize = 20;
constexpr int kPageNameSize = 64;
constexpr int kPageVersion = 12;
constexpr char kPageMagic[] = "zkpage12";

#pragma pack(push, 1)
struct VIEW_ATTR_FILE_VERSION_12 {
  VIEW_ATTR_12 attr;
  char blockNames[64][16];   // the quote list's tabs by name, in tab order
  char stockText[32];        // "folder code" of the instrument
};
#pragma pack(pop)
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_12) == 1432 && offsetof(VIEW_ATTR_FILE_VERSION_12, blockNames) == 376 &&
              offsetof(VIEW_ATTR_FILE_VERSION_12, stockText) == 1400);

// The version a magic names (5, 7, 8, 9, 10, 11, 12), 0 for none.
int PageFileVersion(std::string_view magic);
// Sizes of a leaf's attribute and data records in a version; 0 for an unknown version.
int AttrRecordSize(int version);
int DataRecordSize(int version);

// The header of a page file, when its magic and length field are right.
struct PageHeader {
  int version = 0;
  char name[kPageNameSize] = {};   // GBK
  std::uint64_t size = 0;
};
// Reads and checks the header: at least minSize bytes, a known magic, length field = size - 76.
bool ReadPageHeader(std::string_view path, PageHeader& header, std::uint64_t minSize = kPageHeaderSize + 1);
// A page path as stored ("..\cfg\x.ppg", or a path in the user folder) to a file to open.
std::string PagePathOnDisk(std::string_view path);

// "folder code" of an instrument that names a name-table entry, else empty.
std::string StockText(const StkField& stock, const MarketRegistry& markets);
// The instrument a "folder code" text names (market by folder name, code in that market).
bool ResolveStockText(const char* text, std::size_t size, StkField& out, const MarketRegistry& markets);

// The 1432-byte file record of a pane's attributes: tab block names (from blocks; none without
// it) and the instrument text.
void MakeViewAttrFileRecord(VIEW_ATTR_FILE_VERSION_12* record, const VIEW_ATTR_12* attr, TBlockGroup* blocks,
                            const MarketRegistry& markets);
// Texts of the overlaid instruments regenerated from the instruments, up to the end marker.
void WriteOverlaidTexts(MVCDATA_12& data, const MarketRegistry& markets);

// A leaf's records of any version as the current ones, after the name lookups of the version
// (tab block names in blocks; none found without it). Fields older versions lack take the
// user's defui.ini defaults.
void ReadAttrRecord(int version, const std::uint8_t* bytes, VIEW_ATTR_12& out, TBlockGroup* blocks,
                    const UtilSettings& settings, const MarketRegistry& markets);
void ReadDataRecord(int version, const std::uint8_t* bytes, MVCDATA_12& out, const UtilSettings& settings,
                    const MarketRegistry& markets);
// The rules every version ends with: an unknown instrument becomes (0, 0, 0); chart and F10
// panes lose their tabs and row list; a quote list's data takes the tabs of its attributes.
void FinishLeafRecords(VIEW_ATTR_12& attr, MVCDATA_12& data, const MarketRegistry& markets);

// A page file's tree as read.
struct PageFileNode {
  int side = 1;
  float ratio = 1.0f;
  std::unique_ptr<PageFileNode> first;
  std::unique_ptr<PageFileNode> second;
  struct Leaf {
    VIEW_ATTR_12 attr;
    MVCDATA_12 data;
  };
  std::unique_ptr<Leaf> leaf;
};

enum class PageReadResult { kOk, kMissing, kNotAPage, kBadTree };
struct PageFile {
  PageHeader header;
  std::unique_ptr<PageFileNode> top;
};
// The instruments are looked up in markets.
PageReadResult ReadPageFile(std::string_view path, PageFile& page, TBlockGroup* blocks, const UtilSettings& settings,
                            const MarketRegistry& markets);
// The tree data of a version (L bytes) as nodes; kBadTree for anything out of place.
PageReadResult ParsePageTree(const std::uint8_t* data, std::size_t length, int version,
                             std::unique_ptr<PageFileNode>& top, TBlockGroup* blocks, const UtilSettings& settings,
                             const MarketRegistry& markets);

// A version-12 page file: header with the name, then the tree from top in pre-order. leafRecords
// appends a leaf's 1432 + 4128 bytes.
template <typename LeafRecords>
std::string BuildPageFile(const char (&name)[kPageNameSize], const SplitNode& top, LeafRecords leafRecords);

// Implementation of the writer's recursion.
namespace detail {
void AppendNode(std::string& out, const SplitNode& node);
void SetChildOffset(std::string& out, std::size_t slot, std::size_t childAt);
void SetTreeLength(std::string& out);
}  // namespace detail

template <typename LeafRecords>
std::string BuildPageFile(const char (&name)[kPageNameSize], const SplitNode& top, LeafRecords leafRecords) {
  std::string out(kPageMagic, 8);
  out.append(name, kPageNameSize);
  out.append(4, '\0');
  struct Writer {
    static void Write(std::string& out, const SplitNode& node, LeafRecords& leaf) {
      const std::size_t at = out.size();
      detail::AppendNode(out, node);
      if (node.pane) {
        leaf(node, out);
        return;
      }
      for (int i = 0; i < 2; ++i) {
        const SplitNode* child = (i == 0 ? node.first : node.second).get();
        if (!child) continue;
        detail::SetChildOffset(out, at + 4 * i, out.size());
        Write(out, *child, leaf);
      }
    }
  };
  Writer::Write(out, top, leafRecords);
  detail::SetTreeLength(out);
  return out;
}

}  // namespace zenterm
