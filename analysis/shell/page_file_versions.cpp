// The leaf records of every page file version as the current VIEW_ATTR_12 and MVCDATA_12.
// Versions 5-10 share one older attribute layout (VIEW_ATTR_10, 276 bytes; version 5 and 7
// lack its last 8) and one older data layout (MVCDATA_10, 4040 bytes; earlier versions are
// shorter prefixes); version 11's records are the first 340 and 4088 bytes of the current ones.
#include <algorithm>
#include <cstring>

#include "analysis/core/blocks.h"
#include "analysis/shell/page_file.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr int kAttr10Size = 276;
constexpr int kAttr11Size = 340;
constexpr int kData10Size = 4040;
constexpr int kData11Size = 4088;

template <typename T>
T At(const std::uint8_t* p, int offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// The quote list's tabs from stored block names: every name that names a block today, in order.
void TabsFromNames(VIEW_ATTR_12& a, const std::uint8_t* names, std::uint32_t slots, std::uint32_t keep,
                   TBlockGroup* table) {
  const std::uint32_t stored = std::min(a.tabCount, slots);
  std::uint32_t found = 0;
  std::memset(a.tabIds, 0, sizeof a.tabIds);
  for (std::uint32_t i = 0; i < stored && found < keep; ++i) {
    const std::string name = plat::FieldToString(reinterpret_cast<const char*>(names) + 16 * i, 16);
    const BlockGroupEntry* block = table && !name.empty() ? table->FindGroupByName(plat::GbkToUtf8(name)) : nullptr;
    if (block) a.tabIds[found++] = block->id;
  }
  a.tabCount = found > 0 ? found : 1;
}

void ResolveStock(VIEW_ATTR_12& a, const std::uint8_t* text, const MarketRegistry& markets) {
  StkField found{};
  if (ResolveStockText(reinterpret_cast<const char*>(text), 32, found, markets)) a.stock = found;
}

// The older attribute layout moved to its places in the current record.
void AttrFrom10(const std::uint8_t* v10, VIEW_ATTR_12& a) {
  std::memcpy(static_cast<void*>(&a), v10, 92);   // kind to the current block, unchanged
  for (int i = 0; i < 16; ++i) a.tabIds[i] = static_cast<std::uint16_t>(At<std::uint32_t>(v10, 92 + 4 * i));
  a.indicatorCount = At<std::uint32_t>(v10, 160);
  std::memcpy(a.indicatorNames, v10 + 164, sizeof a.indicatorNames);
  a.cycle = v10[260];
  a.viewFlags = At<std::uint32_t>(v10, 264);
  a.fontStep = At<std::int32_t>(v10, 268);
  a.topRow = At<std::int32_t>(v10, 272);
}

void WidenAttrTo12(VIEW_ATTR_12& a, const UtilSettings& settings) {
  std::memset(a.detailItems, 0, sizeof a.detailItems);
  ReadDefaultDetailItems(settings, a.detailItems);
  a.property = ReadDefaultProperty(settings);
}

// The older data layout moved to its places in the current record.
void DataFrom10(const std::uint8_t* v10, MVCDATA_12& d) {
  d.tabCount = At<std::uint32_t>(v10, 0);
  d.currentBlock = At<std::uint32_t>(v10, 4);
  for (int i = 0; i < 16; ++i) d.tabIds[i] = static_cast<std::uint16_t>(At<std::uint32_t>(v10, 8 + 4 * i));
  struct Move {
    int from, to, size;
  };
  static constexpr Move kMoves[] = {
      {72, 136, 4},      {76, 140, 4},       {80, 144, 4},    {84, 148, 64},  {148, 212, 4},
      {152, 216, 4},     {156, 220, 96},     {252, 316, 128}, {380, 444, 32}, {412, 476, 4},
      {416, 480, 1536},  {1952, 2016, 768},  {2720, 2784, 1024},
      {3744, 3808, 4},   {3752, 3812, 20},   {3784, 3832, 256},
  };
  auto* bytes = reinterpret_cast<std::uint8_t*>(&d);
  for (const Move& m : kMoves) std::memcpy(bytes + m.to, v10 + m.from, static_cast<std::size_t>(m.size));
}

void WidenDataTo12(MVCDATA_12& d, const UtilSettings& settings) {
  std::memset(d.detailItems, 0, sizeof d.detailItems);
  ReadDefaultDetailItems(settings, d.detailItems);
  d.property = ReadDefaultProperty(settings);
  std::memset(d.pad4124, 0, sizeof d.pad4124);
}

// The overlaid instruments looked up again from their texts; the first that does not resolve
// ends the list.
void ResolveOverlaid(MVCDATA_12& d, const MarketRegistry& markets) {
  for (int i = 0; i < 8; ++i) {
    StkField found{};
    if (!ResolveStockText(d.overlaidTexts[i], 32, found, markets)) {
      d.overlaid[i].SetEndMarker();
      return;
    }
    d.overlaid[i] = found;
  }
}

}  // namespace

void ReadAttrRecord(int version, const std::uint8_t* bytes, VIEW_ATTR_12& out, TBlockGroup* blocks,
                    const UtilSettings& settings, const MarketRegistry& markets) {
  std::memset(static_cast<void*>(&out), 0, sizeof out);
  if (version == 12 || version == 11) {
    const int own = version == 12 ? static_cast<int>(sizeof out) : kAttr11Size;
    std::memcpy(static_cast<void*>(&out), bytes, static_cast<std::size_t>(own));
    if (out.kind == kViewReport) TabsFromNames(out, bytes + own, 64, 60, blocks);
    ResolveStock(out, bytes + own + 64 * 16, markets);
    if (version == 11) WidenAttrTo12(out, settings);
    return;
  }
  std::uint8_t v10[kAttr10Size] = {};
  const bool short5 = version == 5 || version == 7;
  std::memcpy(v10, bytes, short5 ? 268 : kAttr10Size);
  if (short5) {
    const std::int32_t fontStep = 1;
    const std::int32_t topRow = At<std::uint16_t>(v10, 0) == kViewReport ? -1 : 1;
    std::memcpy(v10 + 268, &fontStep, 4);
    std::memcpy(v10 + 272, &topRow, 4);
  }
  AttrFrom10(v10, out);
  const bool list = out.kind == kViewReport;
  if (version == 5) {
    out.tabCount = std::min<std::uint32_t>(out.tabCount, 16);
  } else if (list) {
    TabsFromNames(out, bytes + (version == 7 ? 268 : kAttr10Size), 16, 16, blocks);
  }
  if (version == 8 && list) out.topRow = -1;
  if (version == 10) ResolveStock(out, bytes + 532, markets);
  WidenAttrTo12(out, settings);
}

void ReadDataRecord(int version, const std::uint8_t* bytes, MVCDATA_12& out, const UtilSettings& settings,
                    const MarketRegistry& markets) {
  std::memset(static_cast<void*>(&out), 0, sizeof out);
  if (version == 12) {
    std::memcpy(static_cast<void*>(&out), bytes, sizeof out);
  } else if (version == 11) {
    std::memcpy(static_cast<void*>(&out), bytes, kData11Size);
    WidenDataTo12(out, settings);
  } else {
    std::uint8_t v10[kData10Size] = {};
    std::memcpy(v10, bytes, static_cast<std::size_t>(DataRecordSize(version)));
    DataFrom10(v10, out);
    WidenDataTo12(out, settings);
    // Before version 10 the instruments were stored without texts: they are kept as they are
    // and get their texts now.
    if (version != 10) {
      WriteOverlaidTexts(out, markets);
      return;
    }
  }
  ResolveOverlaid(out, markets);
}

}  // namespace zenterm
