/*
 * A modal search window: an edit above a grid of hits. ShowModal gathers what can be found, each
 * change of the text searches it again and fills the grid, and Enter passes the current hit to
 * Take, which stores the choice for the caller to read once the window closes. An indicator or
 * instrument hit is only an index into sources_ or result_, so both must stay unchanged while the
 * hit is in use. The edit is the centre of the keyboard handling: the grid hands its characters
 * and double clicks back to it.
 */
#include "analysis/quotes/smart_kb.h"

#include <cstdio>
#include <cstring>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/blocks.h"
#include "analysis/core/hotkeys.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// Indexed by hit kind, so each kind needs an entry. The byte order is blue, green, red: 0x0000FF
// is red.
constexpr plat::COLORREF kKindColours[4] = {0x0000FF, 0xFF0000, 0x008000, 0x800080};

std::string FieldText(const char* field, std::size_t size) { return plat::FieldToUtf8(field, size); }

}  // namespace

TSmartKB::TSmartKB(QWidget* owner, ShellContext& shell, const IIndexLibrary* indexes)
    : QDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      shell_(shell),
      indexes_(indexes),
      resultAttr_(shell.App().Settings()) {
  setObjectName("SmartKB");
  setWindowTitle(QStringLiteral("智能键盘"));
  setFixedSize(196, 260);
  Edit1 = new TXPEdit(this);
  Edit1->SetBounds(2, 2, 192, 22);
  Edit1->SetMaxLength(8);
  DrawGrid1 = new TDrawGrid(this);
  DrawGrid1->SetBounds(2, 26, 192, 232);
  DrawGrid1->SetColCount(2);
  DrawGrid1->SetRowCount(1);
  DrawGrid1->SetFixedCols(0);
  DrawGrid1->SetFixedRows(0);
  DrawGrid1->SetDefaultRowHeight(18);
  DrawGrid1->SetOptions(goRowSelect);
  DrawGrid1->SetScrollBars(ssNone);
  DrawGrid1->SetGridLineWidth(0);
  DrawGrid1->SetColWidths(0, 50);
  DrawGrid1->SetColWidths(1, 192 - 50 - 4);
  DrawGrid1->SetEnabled(false);

  Edit1->OnChange = [this](TObject*) { Edit1Change(); };
  Edit1->OnKeyDown = [this](TObject*, plat::WORD& key, TShiftState) { Edit1KeyDown(key); };
  DrawGrid1->OnDrawCell = [this](TObject*, int c, int r, const plat::RECT& rect, TGridDrawState st) {
    DrawGrid1DrawCell(c, r, rect, st);
  };
  // A character typed in the grid is sent on to the edit and cleared so that the grid does not
  // handle it as well.
  DrawGrid1->OnKeyPress = [this](TObject*, char32_t& key) {
    plat::PostMessage(Edit1->Handle(), plat::WM_CHAR, static_cast<plat::WPARAM>(key), 0);
    key = 0;
  };
  DrawGrid1->OnDblClick = [this](TObject*) {
    if (DrawGrid1->Enabled()) plat::PostMessage(Edit1->Handle(), plat::WM_KEYDOWN, plat::VK_RETURN, 0);
  };
  level2_ = LoadPinyinLevel2();
}

TSmartKB::~TSmartKB() = default;

plat::HWND TSmartKB::Handle() const { return plat::HandleOf(const_cast<TSmartKB*>(this)); }
plat::HWND TSmartKB::EditBox() const { return Edit1->Handle(); }
void TSmartKB::ClearEdit() { Edit1->SetText(""); }

void TSmartKB::GatherSources() {
  sources_ = SmartKBSources{};
  sources_.hotkeys = shell_.App().Settings().hotkeys;
  sources_.year = plat::LocalNow().year;
  indicatorDescriptions_.clear();
  if (indexes_) {
    for (const IndexMenuGroup& group : indexes_->IndexMenu()) {
      for (const IndexMenuGroup::Item& item : group.items) {
        // Pushed together with its caption, so one hit index serves both lists; the names are GBK
        // because the typed text is searched as GBK.
        sources_.indicatorNames.push_back(plat::Utf8ToGbk(item.name));
        indicatorDescriptions_.push_back(item.caption);
      }
    }
  }
  const PageIndex& pages = shell_.pages;
  sources_.pageCount = pages.Count();
  // Page numbers start at 1 while the table starts at 0, and an entry with an empty path does not
  // exist. The index is captured by reference, so the shell must outlive these sources.
  sources_.pageExists = [&pages](int n) {
    return n >= 1 && n <= pages.Count() && pages.Table()[n - 1].path[0] != 0;
  };
  const MarketRegistry& markets = shell_.App().Markets();
  if (TBlockGroup* table = shell_.blockTable) {
    for (int m = 0; m < markets.MarketCount(); ++m) {
      BlockGroupEntry* block = table->FindGroupByKind(kBlockMarket, m);
      // Added before the block is checked, so a market without one gets an empty list and the list
      // index stays the market number.
      auto& list = sources_.markets.emplace_back();
      if (!block || !block->items) continue;
      for (int i = 0; i < block->itemCount; ++i) {
        const BlockItem& item = block->items[i];
        const std::uint32_t packed = STKPTR(item.market, item.group, item.index).Packed();
        const NameTableEntry* entry = markets.GetNameEntry(packed);
        if (!entry) continue;
        const ShortNameEntry* shortName = markets.GetShortNameEntry(packed);
        // At most 7 bytes are read, so the field need not end in a zero.
        list.push_back({entry, shortName ? std::string(shortName->code, strnlen(shortName->code, 7)) : ""});
      }
    }
  }
  sources_.findCode = [registry = &markets](std::string_view code) -> const NameTableEntry* {
    // Market 0 is asked first, so it wins when both know the code.
    for (std::uint16_t market : {0, 1}) {
      std::uint16_t m = market;
      if (const NameTableEntry* e = registry->FindStockByCode(code, m, false)) return e;
    }
    return nullptr;
  };
}

void TSmartKB::ShowModal() {
  // Cleared first so that a window closed without a choice reports none; fields such as
  // instrument_ or indexName_ may still hold an earlier choice and count only with the matching
  // kind.
  accepted_ = false;
  choice_ = Choice::kNone;
  GatherSources();
  plat::ShowModalForm(*this);
}

void TSmartKB::Edit1Change() {
  result_ = SmartKBSearch(plat::Utf8ToGbk(Edit1->Text()), sources_, level2_);
  // The grid keeps one row even with no hit, and blankRow_ marks that it stands for nothing.
  blankRow_ = result_.hits.empty();
  DrawGrid1->SetRowCount(blankRow_ ? 1 : static_cast<int>(result_.hits.size()));
  DrawGrid1->SetEnabled(!blankRow_);
  DrawGrid1->SetRow(0);
  DrawGrid1->Invalidate();
  // The grid has just been disabled and may have had the focus, so the edit takes it.
  if (blankRow_ && isVisible()) Edit1->SetFocus();
}

void TSmartKB::Take(const SmartKBHit& hit) {
  switch (hit.kind) {
    case kHitCommand:
      choice_ = Choice::kCommand;
      // Stays -1 when no hotkey has the command; otherwise the first match wins.
      hotkeyRow_ = -1;
      for (int row = 0; row < kHotkeyCommands && hotkeyRow_ < 0; ++row) {
        if (shell_.App().Settings().hotkeys[row].command == hit.index) hotkeyRow_ = row;
      }
      break;
    case kHitIndicator: {
      choice_ = Choice::kIndicator;
      const std::string& name = sources_.indicatorNames[hit.index];
      plat::CopyToField(resultAttr_.indicatorNames[0], sizeof resultAttr_.indicatorNames[0], name);
      indexName_ = plat::GbkToUtf8(name);
      break;
    }
    case kHitPage:
      choice_ = Choice::kPage;
      pageNumber_ = hit.index;
      break;
    default: {
      choice_ = Choice::kInstrument;
      const NameTableEntry& e = result_.stocks[hit.index];
      instrument_ = STKPTR(e.market, e.group, e.ownIndex);
      resultAttr_.stock.Set(instrument_);
      break;
    }
  }
}

void TSmartKB::Edit1KeyDown(plat::WORD& key) {
  switch (key) {
    case plat::VK_RETURN: {
      const int row = DrawGrid1->Row();
      const bool any = !blankRow_ && row >= 0 && row < static_cast<int>(result_.hits.size());
      // Taken before the edit is cleared, because clearing the text can run Edit1Change and
      // replace result_. Enter without a hit only clears the text and leaves the window open.
      if (any) Take(result_.hits[row]);
      Edit1->SetText("");
      key = 0;
      if (any) {
        accepted_ = true;
        done(plat::mrOk);
      }
      return;
    }
    case plat::VK_ESCAPE:
      accepted_ = false;
      key = 0;
      done(plat::mrCancel);
      return;
    case plat::VK_UP:
    case plat::VK_DOWN:
      DrawGrid1->Perform(plat::WM_KEYDOWN, key, 0);
      // The End key, posted to come after the current key, puts the caret behind the text again.
      plat::PostMessage(Edit1->Handle(), plat::WM_KEYDOWN, plat::VK_END, 0);
      key = 0;
      return;
    case plat::VK_PRIOR:
    case plat::VK_NEXT:
      DrawGrid1->Perform(plat::WM_KEYDOWN, key, 0);
      key = 0;
      return;
    default:
      return;
  }
}

std::string TSmartKB::CellText(int col, int row) const {
  if (blankRow_ || row < 0 || row >= static_cast<int>(result_.hits.size())) return col == 0 ? "      " : "        ";
  const SmartKBHit& hit = result_.hits[row];
  switch (hit.kind) {
    case kHitCommand: {
      // Searches by command as Take does, so the row shown is the row chosen.
      for (int i = 0; i < kHotkeyCommands; ++i) {
        const HotkeyDef& h = shell_.App().Settings().hotkeys[i];
        if (h.command == hit.index) return col == 0 ? FieldText(h.keys, sizeof h.keys) : FieldText(h.name, sizeof h.name);
      }
      return {};
    }
    case kHitIndicator:
      return col == 0 ? plat::GbkToUtf8(sources_.indicatorNames[hit.index]) : indicatorDescriptions_[hit.index];
    case kHitPage: {
      if (col == 0) return "." + std::to_string(hit.index);
      // Page 0 has no table entry and must be handled before index - 1 is used.
      if (hit.index == 0) return "默认页面";
      return "页面:" + shell_.pages.Table()[hit.index - 1].NameUtf8();
    }
    default: {
      const NameTableEntry& e = result_.stocks[hit.index];
      return col == 0 ? FieldText(e.code, sizeof e.code) : FieldText(e.name, sizeof e.name);
    }
  }
}

void TSmartKB::DrawGrid1DrawCell(int col, int row, const plat::RECT& rect, unsigned state) {
  const plat::HDC dc = DrawGrid1->Canvas();
  const bool selected = (state & (gdSelected | gdFocused)) != 0;
  const plat::HBRUSH brush = plat::CreateSolidBrush(selected ? 0x808080 : 0xFFFFFF);
  plat::FillRect(dc, rect, brush);
  plat::DeleteObject(brush);
  plat::COLORREF colour = 0;
  if (selected) {
    colour = 0x00FFFF;
  } else if (col == 1) {
    // The blank row has no hit to read, so it borrows the stock colour.
    const int kind = blankRow_ || row >= static_cast<int>(result_.hits.size()) ? int{kHitStock} : result_.hits[row].kind;
    colour = kKindColours[kind];
  }
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, colour);
  plat::TextOut(dc, rect.left + 1, rect.top + 1, CellText(col, row));
}

}  // namespace zenterm
