/*
 * Builds the starting attributes of a new view from the user's defui.ini and the system block list
 * in SETTING.INI, with built-in values where a key is missing. InitViewAttr fills the record for
 * one view kind, and FillPaneDataDefaults calls it for the report and the K-line kind to merge
 * both into one pane record. Names are split and cut as GBK, since their fields are sized in
 * bytes, and go back to UTF-8 for lookups.
 */
#include "analysis/shell/view_attr.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/blocks.h"
#include "analysis/core/text_util.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/shell_context.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// Has 24 entries, so the last two of the 26 item bytes stay 0 when this default is used.
constexpr char kDefaultDetailItems[] = "31,30,29,28,27,17,18,19,20,21,1,2,3,4,5,6,7,8,9,10,11,12,13,14";
constexpr char kDefaultSysBlocks[] = "上海期货 大连商品 郑州商品 美汇 上海黄金 LME";
constexpr std::uint8_t kDefaultColumns[16] = {0, 1, 6, 24, 25, 26, 28, 29, 7, 10, 8, 30, 3, 4, 5, 11};
constexpr int kMaxAttrTabs = 60;

std::string DefUi(const UtilSettings& settings) { return UserFile(settings, "defui.ini"); }

std::string UiString(const UtilSettings& settings, const char* key, const char* def) {
  return plat::IniGetString(DefUi(settings), "UI", key, def);
}

// Comma-separated tokens of a GBK text, each cut to 15 bytes and trimmed.
std::vector<std::string> IndexTokens(const std::string& utf8) {
  std::string gbk = plat::Utf8ToGbk(utf8);
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = gbk.find(',', start);
    std::string token = plat::GbkTruncate(gbk.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 15);
    TrimText(token);
    // Empty tokens are kept: "K,,MA" gives three, and an empty text gives one. The result thus
    // never is empty, which the call of front() in InitViewAttr relies on.
    out.push_back(token);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// An empty name gives -1, which matches none of the kinds 0, 1 and 2 that callers ask for.
int KindOfGbkName(const IndexKinds& kinds, const std::string& gbk) {
  return gbk.empty() ? -1 : kinds.Find(plat::GbkToUtf8(gbk));
}

// Tokens are cut to 15 bytes, which leaves room for the terminating zero in the 16-byte slot.
void PutName(char (&slot)[16], const std::string& gbk) { plat::CopyToField(slot, sizeof slot, gbk); }

// Walks [PARAMETER] SysBlocks for block names separated by single blanks. A name that names no
// block is tried again together with the next word, so names may contain blanks. found gets
// every block found and ends the walk by returning true. Without a table nothing is found.
template <typename Found>
void ScanSysBlocks(TBlockGroup* table, Found found) {
  std::string text = plat::GbkTruncate(
      plat::Utf8ToGbk(plat::IniGetString(ProgramFile("..\\CFG\\SETTING.INI"), "PARAMETER", "SysBlocks", kDefaultSysBlocks)),
      511);
  std::size_t start = 0;
  // start marks the beginning of the candidate name, from the place where the next blank is
  // sought. If only "ABC DEF" is a block, "ABC DEF GHI" first tries "ABC", keeps start at 0, finds
  // "ABC DEF" and goes on with "GHI".
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t blank = text.find(' ', from);
    std::size_t end = blank == std::string::npos ? text.size() : blank;
    std::size_t length = end - start;
    // Lengths are GBK bytes, two for a Chinese character. A candidate outside 3 to 15 is dropped
    // whole, which also ends a run of joined words that match nothing.
    if (length < 3 || length > 15) {
      start = end + 1;
    } else {
      BlockGroupEntry* block = table ? table->FindGroupByName(plat::GbkToUtf8(text.substr(start, length))) : nullptr;
      if (block) {
        if (found(*block)) return;
        start = end + 1;
      }
    }
    if (blank == std::string::npos) break;
    from = blank + 1;
  }
}

}  // namespace

// Accepts the same kinds for which InitViewAttr returns 1; a new kind has to be added to both.
bool IsKnownViewKind(int kind) {
  switch (kind) {
    case kViewTrend:
    case kViewKLine:
    case kViewRanking:
    case kViewReport:
    case kViewNews:
    case kViewF10:
    case kViewNotes:
      return true;
    default:
      return false;
  }
}

std::uint32_t ReadDefaultProperty(const UtilSettings& settings) {
  return static_cast<std::uint32_t>(plat::IniGetInt(DefUi(settings), "UI", "Property", 0));
}

void ReadDefaultDetailItems(const UtilSettings& settings, std::uint8_t out[26]) {
  std::string text = UiString(settings, "DetailItem", kDefaultDetailItems);
  std::memset(out, 0, 26);
  const char* p = text.c_str();
  // strtol stops at the comma by itself, so the text need not be cut up. An empty item counts as
  // 0, and items past the 26th are ignored.
  for (int i = 0; i < 26 && *p; ++i) {
    // Items are C integer literals: "010" is 8, "0x1F" is 31.
    out[i] = static_cast<std::uint8_t>(std::strtol(p, nullptr, 0));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
}

ViewDefaults::ViewDefaults(const ShellContext& shell)
    : ViewDefaults(shell.App().Settings(), shell.blockTable, shell.indexKinds) {}

VIEW_ATTR_12::VIEW_ATTR_12() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

VIEW_ATTR_12::VIEW_ATTR_12(const UtilSettings& settings) : VIEW_ATTR_12() {
  ReadDefaultDetailItems(settings, detailItems);
  property = ReadDefaultProperty(settings);
}

MVCDATA_12::MVCDATA_12() {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  overlaid[0].SetEndMarker();
  // These parts start as 0xFF bytes instead of zeros, so the loops must follow the memset of the
  // whole object.
  for (auto& slot : refLines) std::memset(&slot[0][8], 0xFF, 8);
  for (auto& block : params) std::memset(&block[0][0], 0xFF, 8);
  for (auto& block : overlayParams) std::memset(&block[0][0], 0xFF, 8);
}

MVCDATA_12::MVCDATA_12(const UtilSettings& settings) : MVCDATA_12() {
  property = ReadDefaultProperty(settings);
  ReadDefaultDetailItems(settings, detailItems);
}

// Clears the record, fills what all kinds share, then what the kind needs. An unknown kind returns
// 0, but by then the shared part has been written.
int InitViewAttr(const ViewDefaults& from, int kind, VIEW_ATTR_12* attr) {
  const UtilSettings& settings = from.settings;
  VIEW_ATTR_12& a = *attr;
  std::memset(static_cast<void*>(&a), 0, sizeof a);
  a.kind = static_cast<std::uint16_t>(kind);
  ScanSysBlocks(from.blocks, [&](BlockGroupEntry& block) {
    // Returning false moves on to the next name, so the first block with items supplies both stock
    // and current block. If there is none, both keep their zeroed state.
    if (block.itemCount == 0 || !block.items) return false;
    a.stock.Set(block.items[0].market, block.items[0].group, block.items[0].index);
    a.currentBlock = block.id;
    return true;
  });
  a.property = ReadDefaultProperty(settings);
  ReadDefaultDetailItems(settings, a.detailItems);

  switch (kind) {
    case kViewKLine: {
      std::string main = IndexTokens(UiString(settings, "MainGraph", "K")).front();
      // Only the first MainGraph name counts here, and it must be of kind 2, else "K" is used. The
      // overlays after it are read in FillPaneDataDefaults.
      if (KindOfGbkName(from.kinds, main) != 2) main = "K";
      PutName(a.indicatorNames[0], main);
      // Sub-graph names take slots 1 to 5 without gaps, as a name of another kind is skipped. If
      // VOL and MACD are both of kind 0, kept is 2 and indicatorCount 3.
      int kept = 0;
      for (const std::string& name : IndexTokens(UiString(settings, "SubGraph", "VOL,MACD"))) {
        if (kept == 5) break;
        if (KindOfGbkName(from.kinds, name) == 0) PutName(a.indicatorNames[1 + kept++], name);
      }
      a.indicatorCount = static_cast<std::uint32_t>(1 + kept);
      a.cycle = static_cast<std::uint8_t>(plat::IniGetInt(DefUi(settings), "UI", "DefCycle", 8));
      a.topRow = 1;
      break;
    }
    case kViewRanking:
      a.tabCount = 1;
      a.tabIds[0] = 11;
      break;
    case kViewReport: {
      a.fontStep = 1;
      a.topRow = -1;
      int tabs = 0;
      // Unlike the scan for the stock, this one takes empty blocks as well. It ends once 60 tabs
      // are filled.
      ScanSysBlocks(from.blocks, [&](BlockGroupEntry& block) {
        a.tabIds[tabs++] = block.id;
        return tabs == kMaxAttrTabs;
      });
      // At least one tab is reported even when no block was found; its id is then the 0 left by
      // the memset.
      a.tabCount = static_cast<std::uint32_t>(tabs > 0 ? tabs : 1);
      a.sortColumn = 0;
      a.fixedColumns = 0;
      a.columnCount = 16;
      std::memcpy(a.columns, kDefaultColumns, sizeof kDefaultColumns);
      break;
    }
    case kViewTrend:
    case kViewNews:
    case kViewF10:
    case kViewNotes:
      break;
    default:
      return 0;
  }
  return 1;
}

void FillPaneDataDefaults(const ViewDefaults& from, MVCDATA_12& d) {
  const UtilSettings& settings = from.settings;
  VIEW_ATTR_12 a;
  InitViewAttr(from, kViewReport, &a);
  d.tabCount = a.tabCount;
  for (std::uint32_t i = 0; i < a.tabCount && i < kMaxAttrTabs; ++i) d.tabIds[i] = a.tabIds[i];
  d.currentBlock = 0;
  d.columnCount = a.columnCount;
  for (std::uint32_t i = 0; i < a.columnCount && i < sizeof a.columns; ++i) d.columns[i] = a.columns[i];
  d.fixedColumns = a.fixedColumns;
  d.sortColumn = 0;
  d.trendIndicatorCount = 2;

  // Clears and refills the same record, so the report's values have to be copied out before this
  // call.
  InitViewAttr(from, kViewKLine, &a);
  d.indicatorCount = a.indicatorCount;
  std::memcpy(d.indicatorNames, a.indicatorNames, sizeof d.indicatorNames);
  std::memcpy(d.detailItems, a.detailItems, sizeof d.detailItems);
  d.property = a.property;
  d.linked = 0;
  d.infoVisible = plat::IniGetInt(DefUi(settings), "UI", "InfoVisible", 1) != 0 ? 1 : 0;

  std::vector<std::string> overlays = IndexTokens(UiString(settings, "MainGraph", "K,MA"));
  int kept = 0;
  // Starts at 1 because the first name is the main graph. With the default "K,MA", MA goes to slot
  // 0 if its kind is 1; at most 8 overlays are kept.
  for (std::size_t i = 1; i < overlays.size() && kept < 8; ++i) {
    if (KindOfGbkName(from.kinds, overlays[i]) == 1) PutName(d.overlayNames[kept++], overlays[i]);
  }
}

}  // namespace zenterm
