/*
 * Carries drawn lines and reference lines between the chart and two files in the user folder.
 * Saving turns the live lines into records tagged with the instrument, the period and the name of
 * the pane's first indicator. Loading reads the records of the same key and finds the pane again
 * by that name, so a line follows its indicator and not a pane number. Both directions take the
 * key from the host's current instrument, so a save has to run before the host moves on to another
 * one.
 */
#include "analysis/charts/kline_line_files.h"

#include <algorithm>
#include <cstring>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/line_dialogs.h"
#include "analysis/charts/line_store.h"
#include "analysis/charts/kline_lines.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/line_object.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// UTF-8 text into a fixed UTF-8 field without splitting a character.
void CopyUtf8(char* field, std::size_t size, std::string_view utf8) {
  // One byte is kept for the terminating zero, so size must be at least 1. A cut that falls on a
  // continuation byte moves back to the start of that character: with size 4 and the five bytes of
  // "ab中", n goes from 3 to 2 and "ab" is copied.
  std::size_t n = std::min(utf8.size(), size - 1);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memset(field, 0, size);
  std::memcpy(field, utf8.data(), n);
}

constexpr char kLineFile[] = "linerec.dat";
constexpr char kRefLineFile[] = "RefLine.dat";

}  // namespace

// Empty before the user folder is known: nothing is read or written then.
std::string KLineLineFiles::StorePath(std::string_view name) const {
  return host_.UserSettings().userFolder.empty() ? std::string() : UserFile(host_.UserSettings(), name);
}

// A market or name entry that is not found leaves its part of the key empty.
StoreKey KLineLineFiles::Key() const {
  StoreKey key;
  const STKPTR stock = host_.Instrument();
  if (const TMarketData* market = host_.Markets().GetMarket(stock.market))
    key.folder = plat::FieldToString(market->info.folder, sizeof market->info.folder);
  if (const NameTableEntry* entry = host_.InstrumentEntry()) key.code = plat::FieldToString(entry->code, sizeof entry->code);
  return key;
}

LKEEPER KLineLineFiles::RecordOf(const TLine& line) const {
  LKEEPER r;
  // Zeroed first, so anchors the line does not have are stored as zeros.
  std::memset(&r, 0, sizeof r);
  // The pane number indexes panes_.primary, so it is held in range; a stored 0xFFFFFFFF becomes -1
  // and then pane 0.
  const int pane = std::clamp(static_cast<int>(line.Context.Pane), 0, kKLineMaxPanes - 1);
  if (const CZkIndex* head = panes_.primary[pane].get()) std::memcpy(r.indexName, head->Name, sizeof r.indexName);
  r.indexName[sizeof r.indexName - 1] = 0;
  r.cycle = host_.Cycle();
  const StoreKey key = Key();
  plat::CopyToField(r.folder, sizeof r.folder, key.folder);
  plat::CopyToField(r.code, sizeof r.code, key.code);
  r.kind = line.Type;
  // At most the first two anchors go into a record; LineOf reads back under the same limit.
  for (int i = 0; i < std::min<int>(line.AnchorCount, 2); ++i) {
    r.time[i] = line.Anchors[i].time;
    r.value[i] = line.Anchors[i].price;
  }
  plat::Utf8ToField(r.text, sizeof r.text, plat::FieldToString(line.Text, sizeof line.Text));
  r.fontHeight = line.FontHeight;
  r.color = line.Color;
  r.fontStyle = line.FontStyle;
  plat::Utf8ToField(r.fontName, sizeof r.fontName, plat::FieldToString(line.FontName, sizeof line.FontName));
  return r;
}

std::unique_ptr<TLine> KLineLineFiles::LineOf(const LKEEPER& r, int pane) const {
  // A kind the factory makes no tool for gives null, and Load leaves that record out.
  std::unique_ptr<TLine> line = CreateDrawTool(r.kind, host_.UserSettings());
  if (!line) return nullptr;
  line->Context.Pane = static_cast<std::uint32_t>(pane);
  line->Context.Stock = host_.Instrument();
  line->Color = r.color;
  line->State = 1;
  if (line->Type == kToolText) {
    char text[sizeof r.text];
    std::memcpy(text, r.text, sizeof text);
    text[sizeof text - 1] = 0;
    CopyUtf8(line->Text, sizeof line->Text, plat::FieldToUtf8(text, sizeof text));
    line->FontHeight = r.fontHeight;
    line->FontStyle = r.fontStyle;
    CopyUtf8(line->FontName, sizeof line->FontName, plat::FieldToUtf8(r.fontName, sizeof r.fontName));
    // Measured after the text, height and font name are restored, since the size depends on all
    // three.
    const plat::SIZE size = MeasureLineText(line->Text, line->FontHeight, 0, line->FontName);
    line->TextWidth = size.cx;
    line->TextHeight = size.cy;
  }
  for (int i = 0; i < std::min<int>(line->AnchorCount, 2); ++i) {
    line->Anchors[i].time = r.time[i];
    line->Anchors[i].price = r.value[i];
    line->Anchors[i].flag = 1;
  }
  return line;
}

void KLineLineFiles::Save() const {
  std::vector<LKEEPER> records;
  // The smaller of the two, so the index stays inside the list even when count is ahead of it.
  const int count = std::min<int>(static_cast<int>(lines_.count), static_cast<int>(lines_.lines.size()));
  for (int i = 0; i < count; ++i)
    if (const TLine* line = lines_.lines[static_cast<std::size_t>(i)].get()) records.push_back(RecordOf(*line));
  // An empty list is handed on as well, so removing the last line also clears it from the file.
  const std::string path = StorePath(kLineFile);
  if (!path.empty()) (void)ReplaceStoredLines(path, Key(), host_.Cycle(), records);
}

void KLineLineFiles::Load() {
  // The old lines go before the path is checked, so the view ends up empty when there is no user
  // folder. The active index and the edit state refer to the old list and are reset with it.
  lines_.lines.clear();
  lines_.count = lines_.countCopy = 0;
  lines_.active = -1;
  lines_.editState = 0;
  const std::string path = StorePath(kLineFile);
  if (path.empty()) return;
  for (const LKEEPER& r : LoadStoredLines(path, Key(), host_.Cycle())) {
    if (lines_.lines.size() >= static_cast<std::size_t>(kMaxKLineLines)) break;
    const std::string name = plat::FieldToString(r.indexName, sizeof r.indexName);
    // The first match wins when two panes show the same indicator; a record whose indicator heads
    // no pane is passed over.
    int pane = -1;
    for (int p = 0; p < host_.PaneCount() && pane < 0; ++p)
      if (panes_.primary[p] && plat::FieldToString(panes_.primary[p]->Name, sizeof panes_.primary[p]->Name) == name) pane = p;
    if (pane < 0) continue;
    if (std::unique_ptr<TLine> line = LineOf(r, pane)) lines_.lines.push_back(std::move(line));
  }
  // Set before the layout call, so the host finds the list and both counts in agreement.
  lines_.count = lines_.countCopy = static_cast<std::uint32_t>(lines_.lines.size());
  host_.LayoutLines();
}

void KLineLineFiles::SaveRefLines() const {
  CZkIndex* main = panes_.primary[0].get();
  if (!main) return;
  std::vector<std::pair<int, double>> lines;
  // Just the low byte of Decimals is kept, so 0x0102 is stored as 2. Lines past kMaxStoredRefLines
  // are left out.
  for (std::uint32_t i = 0; i < main->RefLineCount && i < kMaxStoredRefLines; ++i)
    if (const CZkIndexRefLine* ref = main->GetRefLine(i)) lines.emplace_back(ref->Decimals & 0xFF, ref->Value);
  const StoreKey key = Key();
  // Stays without a value when the indicator has no lines, so the store is told there is no
  // record.
  std::optional<RefLineRecord> record;
  if (!lines.empty()) record = MakeRefLineRecord(key, lines);
  if (!StorePath(kRefLineFile).empty()) (void)ReplaceStoredRefLines(StorePath(kRefLineFile), key, record);
}

void KLineLineFiles::LoadRefLines() {
  CZkIndex* main = panes_.primary[0].get();
  if (!main) return;
  // Reset before the file is looked at, so earlier lines do not stay on when this instrument has
  // no record.
  main->RefLineCount = 0;
  if (StorePath(kRefLineFile).empty()) return;
  const std::optional<RefLineRecord> record = LoadStoredRefLines(StorePath(kRefLineFile), Key());
  if (!record) return;
  // The pairs hold the decimals first, as SaveRefLines built them, while AddRefLine takes the
  // value first.
  for (const auto& [decimals, value] : RefLinesOf(*record)) main->AddRefLine(value, decimals);
}

}  // namespace zenterm
