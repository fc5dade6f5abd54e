#include "analysis/quotes/report_drop.h"

#include <QPointer>
#include <algorithm>
#include <cstring>
#include <map>

#include "analysis/core/blocks.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_globals.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"

namespace zenterm {

namespace {

std::map<std::uint32_t, std::string>& Dropped() {
  static std::map<std::uint32_t, std::string> texts;
  return texts;
}

}  // namespace

std::string ReportDragText(const STKPTR& stock) {
  const TMarketData* store = GetMarket(stock.market);
  if (!store || !store->nameTable || stock.index >= store->instrumentCount) return {};
  const NameTableEntry& e = store->nameTable[stock.index];
  std::string text(store->info.folder, strnlen(store->info.folder, sizeof store->info.folder));
  text += ',';
  text.append(e.code, strnlen(e.code, sizeof e.code));
  return text.size() <= kMaxReportDragText ? text : std::string();
}

std::optional<STKPTR> StockOfDragText(std::string_view gbk) {
  const std::size_t comma = gbk.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const TMarketData* market = FindMarketByName(gbk.substr(0, comma));
  if (!market || !market->nameTable) return std::nullopt;
  const NameTableEntry* entry = FindCodeEntry(gbk.substr(comma + 1), market);
  if (!entry) return std::nullopt;
  return STKPTR(market->marketIndex, entry->group, static_cast<std::uint16_t>(entry - market->nameTable));
}

std::uint32_t StoreReportDrop(std::string text) {
  static std::uint32_t next = 1;
  auto& texts = Dropped();
  // A view closed before taking its text leaves it behind; the oldest go first.
  while (texts.size() >= 64) texts.erase(texts.begin());
  if (next == 0) next = 1;
  const std::uint32_t number = next++;
  texts[number] = std::move(text);
  return number;
}

std::optional<std::string> TakeReportDrop(std::uint32_t number) {
  auto& texts = Dropped();
  auto it = texts.find(number);
  if (it == texts.end()) return std::nullopt;
  std::string text = std::move(it->second);
  texts.erase(it);
  return text;
}

plat::DWORD CReportViewDropTarget::DragEnter(const plat::DragData& data, plat::DWORD, plat::POINT, plat::DWORD) {
  return data.Get(plat::CF_TEXT) ? plat::DROPEFFECT_COPY : plat::DROPEFFECT_NONE;
}

plat::DWORD CReportViewDropTarget::DragOver(plat::DWORD, plat::POINT, plat::DWORD allowed) {
  return allowed == plat::DROPEFFECT_NONE ? plat::DROPEFFECT_NONE : plat::DROPEFFECT_COPY;
}

plat::DWORD CReportViewDropTarget::Drop(const plat::DragData& data, plat::DWORD, plat::POINT screen, plat::DWORD) {
  const std::string* bytes = data.Get(plat::CF_TEXT);
  if (!bytes) return plat::DROPEFFECT_NONE;
  std::string_view text(*bytes);
  text = text.substr(0, text.find('\0'));
  if (text.size() > kMaxReportDragText || text.find(',') == std::string_view::npos) return plat::DROPEFFECT_NONE;
  const std::uint32_t number = StoreReportDrop(std::string(text));
  const auto point = static_cast<plat::LPARAM>((static_cast<std::uint32_t>(screen.y & 0xFFFF) << 16) |
                                               static_cast<std::uint32_t>(screen.x & 0xFFFF));
  plat::PostMessage(view_, WM_DROP_CODES, number, point);
  return plat::DROPEFFECT_NONE;
}

void TReport::StartDrag() {
  const std::string text = ReportDragText(attributes.stock.Get());
  if (text.empty()) return;
  plat::DragData data;
  data.formats[plat::CF_TEXT] = text + '\0';
  QPointer<QWidget> alive(this);
  plat::DoDragDrop(DrawGrid1->Handle(), data, plat::DROPEFFECT_COPY);
  if (alive) dragState_ = 0;
}

int TReport::DropCodes(std::string_view gbk, plat::POINT screen) {
  const std::optional<STKPTR> stock = StockOfDragText(gbk);
  if (!stock || !currentBlock || !currentBlock->items) return -1;
  BlockGroupEntry& block = *currentBlock;
  plat::POINT at = screen;
  plat::ScreenToClient(DrawGrid1->Handle(), at);
  int col = -1, row = -1;
  DrawGrid1->MouseToCell(at.x, at.y, col, row);
  int p = col < 0 || row < 1 || row > block.itemCount ? -1 : row - 1;
  int held = -1;
  for (int i = 0; i < block.itemCount; ++i) {
    if (block.items[i].market == stock->market && block.items[i].index == stock->index) {
      held = i;
      break;
    }
  }
  const auto renumber = [&block] {
    for (int i = 0; i < block.itemCount; ++i) {
      block.items[i].position = static_cast<std::uint16_t>(i);
      std::memset(block.items[i].unused, 0, sizeof block.items[i].unused);
    }
  };
  const auto changed = [this, &block] {
    if (TBlockGroup* blocks = BlockTable()) blocks->SaveUserBlocks();
    Model().resetToTop = false;
    if (PageFrame* frame = GetPageFrame()) {
      frame->BroadcastViewCommand(kCmdBlockChanged, STKPTR(), block.id, 0);
    } else {
      ViewCommand(kCmdBlockChanged, STKPTR(), block.id, 0);
    }
  };
  if (held >= 0) {
    if (block.kind < kBlockUser) return -1;
    if (p == -1) p = block.itemCount - 1;
    if (held != p) {
      const BlockItem moved = block.items[held];
      if (held < p) {
        std::copy(block.items + held + 1, block.items + p + 1, block.items + held);
      } else {
        std::copy_backward(block.items + p, block.items + held, block.items + held + 1);
      }
      block.items[p] = moved;
      renumber();
      changed();
    } else if (DrawGrid1->Row() == p + 1) {
      return 0;
    }
  } else {
    if (block.kind < kBlockUser) {
      plat::MessageBox(Handle(), kSystemBlockDropText, "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
      return -1;
    }
    if (block.itemCount >= kMaxBlockItems) {
      plat::MessageBox(Handle(), kUserBlockFullText, "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
      return -1;
    }
    if (p == -1) p = block.itemCount;
    std::copy_backward(block.items + p, block.items + block.itemCount, block.items + block.itemCount + 1);
    block.items[p] = BlockItem{stock->market, stock->group, stock->index, 0, {}};
    ++block.itemCount;
    renumber();
    changed();
  }
  SelectGridRow(p + 1, true);
  DrawGrid1->Repaint();
  return 0;
}

}  // namespace zenterm
