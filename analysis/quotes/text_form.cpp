/*
 * Shows one instrument's F10 text as a strip of section tabs over a text box, fed by two local
 * files and by requests to the information server. Choosing an instrument clears the index and
 * runs InitView, which either queues an index request and waits, or loads the index file and shows
 * the current section. Answers come back through ViewCommand and lead into the same loading and
 * showing steps. Painting and tab selection share currentSection and the index array, so a zeroed
 * index means blank tabs that cannot be selected.
 */
#include "analysis/quotes/text_form.h"

#include <QAction>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/filehandle.h"
#include "platform/files.h"
#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

constexpr int kF10Number = 1;       // the F10 files; the information mines use 2
constexpr int kWideForm = 810;      // narrower forms get the hint and a shorter text box

// n counts from 1 while the array counts from 0, so colour 1 is colors[0]; passing 0 would read
// before the array.
plat::COLORREF ThemeColor(const ShellContext& shell, int n) { return shell.App().Settings().colors[n - 1]; }

std::string NameOf(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* entry = markets.GetNameEntry(stock.Packed());
  return entry ? plat::FieldToUtf8(entry->name, sizeof entry->name) : std::string();
}

std::string CodeOf(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* entry = markets.GetNameEntry(stock.Packed());
  return entry ? plat::FieldToUtf8(entry->code, sizeof entry->code) : std::string();
}

void PostKey(plat::HWND hwnd, plat::WPARAM key) {
  plat::PostMessage(hwnd, plat::WM_KEYDOWN, key, 0);
  plat::PostMessage(hwnd, plat::WM_KEYUP, key, 0);
}

}  // namespace

TTextForm::TTextForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                     SplitNode* node)
    : TChildView(page, attr, data, history, node) {
  RemovePopupMenu();
  if (attr) {
    attributes = *attr;
    // The list, with the reference the page added for this view, now belongs to the view; the
    // record forgets it.
    browseStocks = Shell().rowLists.Of(attr->rowList);
    if (browseStocks) browsePos = attr->rowListPos;
    attr->rowList = 0;
    attr->rowListPos = 0;
    attributes.rowList = 0;
    attributes.rowListPos = 0;
  } else {
    InitViewAttr(Shell(), kViewF10, &attributes);
  }
  RichEdit1 = new InfoTextBox(this, [this] { return Handle(); });
  // The pane is already shown by now: a child made after that stays hidden until shown.
  RichEdit1->show();
  RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(RichEdit1, &QWidget::customContextMenuRequested, RichEdit1,
                   [this](const QPoint& at) { OpenPopup(RichEdit1->mapToGlobal(at)); });
  // Escape posts WM_PANE_BACK with this view as its parameter, so the page acts on it after the
  // key handler has returned; other keys are reported as not handled.
  RichEdit1->onKey = [this](int key) {
    if (key != Qt::Key_Escape) return false;
    if (ownerPage) plat::PostMessage(ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(this));
    return true;
  };
  RichEdit1->onPress = [this] { Activate(); };

  PopupMenu1 = std::make_unique<QMenu>();
  NTXTS1 = PopupMenu1->addAction(QString::fromUtf8("联动(&S)"));
  NTXTS1->setCheckable(true);
  NTXTS1->setVisible(false);
  QObject::connect(NTXTS1, &QAction::triggered, [this] { NTXTS1Click(); });
  QObject::connect(PopupMenu1->addAction(QString::fromUtf8("后退        ESC")), &QAction::triggered, [this] {
    if (ownerPage) plat::PostMessage(ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(this));
  });
  QObject::connect(PopupMenu1->addAction(QString::fromUtf8("复制(&C)")), &QAction::triggered, [this] { N1Click(); });
  QObject::connect(PopupMenu1->addAction(QString::fromUtf8("另存为(&A)")), &QAction::triggered, [this] { N2Click(); });
  QObject::connect(PopupMenu1->addAction(QString::fromUtf8("打印(&P)")), &QAction::triggered, [this] { PrintView(); });

  // Must follow the creation of RichEdit1, whose palette and font it sets.
  ApplyColors();
  currentSection = 0;
  std::memset(sectionIndex, 0, sizeof sectionIndex);
}

TTextForm::~TTextForm() { ReleaseBrowseList(); }

// Both FormClose and the destructor come here; clearing the pointer makes the second call do
// nothing, so the reference is given back once.
void TTextForm::ReleaseBrowseList() {
  if (browseStocks) ReleaseRowList(browseStocks);
  browseStocks = nullptr;
}

void TTextForm::InitView() {
  // Links are found in the text as it is shown (InfoTextBox).
  if (!RequestIndex()) {
    LoadIndex();
    ShowSection(true);
  }
}

bool TTextForm::RequestIndex() {
  IInfoFileRequests* client = Shell().App().InfoFiles();
  const STKPTR stock = attributes.stock.Get();
  const NameTableEntry* entry = Shell().App().Markets().GetNameEntry(stock.Packed());
  // A failed condition returns false, which sends InitView to the local files instead. The client
  // and the name entry are both needed for the request below, and market numbers above 3 are not
  // asked for.
  if (!client || !entry || stock.market > 3 || !Shell().App().Account().HasMarketRight(stock.market, stock.group)) return false;
  return client->RequestF10Index(stock.market, entry->ownIndex, kF10Number, paneId);
}

void TTextForm::LoadIndex() {
  currentSection = 0;
  // Cleared before the read, so a missing or short file leaves zero entries, which count as empty
  // and are neither drawn nor selectable.
  std::memset(sectionIndex, 0, sizeof sectionIndex);
  const std::string path = InfoFilePath(Shell().App().Markets(), attributes.stock.Get(), kF10Number, ".idx");
  const int file = path.empty() ? -1 : plat::FileHandleOpen(path, true, false, plat::FileDisposition::OpenExisting);
  if (file >= 0) {
    (void)plat::FileHandleRead(file, sectionIndex, sizeof sectionIndex);
    plat::FileHandleClose(file);
  }
  plat::InvalidateRect(Handle(), nullptr, true);
}

// The argument is ignored. The literal false picks the bool overload; passing an int here would
// call this same function again without end.
void TTextForm::ShowSection(int) { ShowSection(false); }

void TTextForm::ShowSection(bool mayRequest) {
  RichEdit1->ClearText();
  const F10IndexEntry entry = Entry(currentSection);
  const STKPTR stock = attributes.stock.Get();
  const MarketRegistry& markets = Shell().App().Markets();
  if (entry.Empty() || !markets.GetNameEntry(stock.Packed())) return;
  const std::optional<EntryText> text =
      ReadEntryText(InfoFilePath(markets, stock, kF10Number, ".txt"), entry.Offset(), entry.Length());
  // No value means the file could not be opened, noText that the range held nothing or began with
  // a NUL. Both are treated as text still to be fetched.
  if (!text || text->noText) {
    if (mayRequest) RequestSection();
    return;
  }
  RichEdit1->SetText(EntryTextUtf8(text->gbk));
}

void TTextForm::RequestSection() {
  const F10IndexEntry entry = Entry(currentSection);
  IInfoFileRequests* client = Shell().App().InfoFiles();
  const STKPTR stock = attributes.stock.Get();
  const NameTableEntry* name = Shell().App().Markets().GetNameEntry(stock.Packed());
  if (entry.Empty() || !client || !name || !Shell().App().Account().HasMarketRight(stock.market, stock.group)) return;
  client->RequestF10Text(stock.market, name->ownIndex, kF10Number, entry.KeyGbk(), entry.Offset(), entry.Length(),
                         paneId);
}

int TTextForm::ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) {
  switch (code) {
    case kCmdShowStock: {
      // The old list is given back before a new one is taken. With p2 zero no list replaces it,
      // and stepping falls back to the block or the market.
      ReleaseBrowseList();
      if (p2) {
        // The sender has counted the view's reference.
        auto* handed = reinterpret_cast<VIEW_ATTR_12*>(p2);
        browseStocks = Shell().rowLists.Of(handed->rowList);
        browsePos = browseStocks ? handed->rowListPos : 0;
        handed->rowList = 0;
        handed->rowListPos = 0;
      }
      SetInstrument(stock);
      break;
    }
    case kCmdInfoMine: {
      const STKPTR own = attributes.stock.Get();
      if (stock.market != own.market || stock.index != own.index) break;
      // With p1 0 the view starts over from an empty index through InitView; other values just
      // show the current section again, without asking the server.
      if (p1 == 0) {
        currentSection = 0;
        std::memset(sectionIndex, 0, sizeof sectionIndex);
        plat::InvalidateRect(Handle(), nullptr, true);
        InitView();
      } else {
        ShowSection(false);
      }
      break;
    }
    case kCmdTimer:
      // The page time elapsed: the text pages on by itself, after the notice is handled.
      if (p1 == 0) {
        QMetaObject::invokeMethod(
            RichEdit1, [box = RichEdit1] { box->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); },
            Qt::QueuedConnection);
      }
      break;
    case kCmdFontStep:
      // Only the sign of p1 counts, and fontStep stays within 0 to 10: p1 of 5 still adds 1, and
      // at 10 a further increase is ignored.
      if ((p1 > 0 && fontStep < 10) || (p1 < 0 && fontStep > 0)) {
        fontStep += p1 > 0 ? 1 : -1;
        SetFont();
      }
      break;
    default:
      break;
  }
  return 1;
}

void TTextForm::SetInstrument(const STKPTR& stock) {
  attributes.stock.Set(stock);
  currentSection = 0;
  // Cleared before InitView, since that may just queue a request; until the answer comes, the
  // former instrument's tabs must not be drawn or clicked.
  std::memset(sectionIndex, 0, sizeof sectionIndex);
  plat::InvalidateRect(Handle(), nullptr, true);
  InitView();
}

STKPTR TTextForm::Neighbour(int direction) const {
  const STKPTR current = attributes.stock.Get();
  if (browseStocks && browseStocks->count > 0) {
    const int n = static_cast<int>(browseStocks->count);
    // Wraps round the list at both ends: with 5 items and position 0, previous gives (0 + 4) % 5 =
    // 4. Adding n and taking the remainder again keeps the index in range for a negative position
    // too: from -3, next gives 3.
    const int pos = ((browsePos + (direction < 0 ? n - 1 : 1)) % n + n) % n;
    return browseStocks->items[pos];
  }
  const auto block = static_cast<std::uint16_t>(attributes.currentBlock);
  STKPTR next = direction < 0 ? PrevStockInBlock(Shell(), block, current) : NextStockInBlock(Shell(), block, current);
  // Getting the current instrument back means the block gave no other one, so the whole market is
  // stepped through. Without a store for that market the result stays the current instrument.
  if (next == current) {
    if (TMarketData* store = Shell().App().Markets().GetMarket(current.market)) {
      next = direction < 0 ? GetPrevStock(current, *store) : GetNextStock(current, *store);
    }
  }
  return next;
}

void TTextForm::StepInstrument(int direction) {
  // Looked up before browsePos moves, as Neighbour counts from the current position; the other
  // order would skip an item. Both use the same formula, so the names on the buttons match what a
  // step opens.
  const STKPTR next = Neighbour(direction);
  if (browseStocks && browseStocks->count > 0) {
    const int n = static_cast<int>(browseStocks->count);
    browsePos = ((browsePos + (direction < 0 ? n - 1 : 1)) % n + n) % n;
  }
  SetInstrument(next);
}

void TTextForm::SelectSection(int k) {
  // The range is tested before Entry(k), which adds the offset to the index without a check of its
  // own.
  if (k < 0 || k >= static_cast<int>(kF10IndexImage / kF10EntrySize) || k == currentSection || Entry(k).Empty()) return;
  currentSection = k;
  ShowSection(true);
  plat::InvalidateRect(Handle(), nullptr, true);
}

void TTextForm::ApplyColors() {
  QPalette palette = RichEdit1->palette();
  const plat::COLORREF back = plat::ColorToRGB(ThemeColor(Shell(), colour::kTextViewBackground));
  const plat::COLORREF fore = plat::ColorToRGB(ThemeColor(Shell(), colour::kTextViewText));
  palette.setColor(QPalette::Base, QColor(plat::GetRValue(back), plat::GetGValue(back), plat::GetBValue(back)));
  palette.setColor(QPalette::Text, QColor(plat::GetRValue(fore), plat::GetGValue(fore), plat::GetBValue(fore)));
  RichEdit1->setPalette(palette);
  SetFont();
  TChildView::ApplyColors();
  if (cmdBox) {
    cmdBox->background = ThemeColor(Shell(), colour::kTextViewBackground);
    cmdBox->Refresh();
  }
}

void TTextForm::SetFont() {
  const FontSetting& font = Shell().App().Settings().fonts[1];
  QFont qfont(QString::fromStdString(plat::FieldToUtf8(font.face, sizeof font.face)));
  // Font heights are pixel sizes here, as the theme fonts are drawn everywhere else.
  qfont.setPixelSize(std::max(1, std::abs(font.height) + fontStep - 1));
  RichEdit1->setFont(qfont);
}

void TTextForm::FormResize() {
  const int width = this->width(), height = this->height();
  // For a form 700 wide and 600 high the box is 600 - 64 - 24 = 512 high and starts at y 88; at
  // 810 wide it starts at 64. Both leave 8 pixels between it and the line FormPaint draws at 80 or
  // 56.
  int h = height - 64 - (width < kWideForm ? 24 : 0);
  h = std::max(h, 0);
  RichEdit1->setGeometry(12, height - h, std::max(width - 12, 0), h);
  plat::InvalidateRect(Handle(), nullptr, true);
}

void TTextForm::FormPaint(plat::HDC dc) {
  const int width = this->width();
  const int columns = TabColumns(width);
  plat::RECT client{0, 0, width, this->height()};
  plat::GdiHandle background(plat::CreateSolidBrush(ThemeColor(Shell(), colour::kTextViewBackground)));
  plat::FillRect(dc, client, background.get());

  plat::GdiHandle frame(plat::CreateSolidBrush(ThemeColor(Shell(), colour::kSectionTab)));
  auto box = [&](int l, int t, int r, int b) { plat::FrameRect(dc, plat::RECT{l, t, r, b}, frame.get()); };
  box(10, 2, 85, 26);
  box(10, 25, 85, 50);
  // Adjoining frames share one border pixel: the first ends with pixel 170, where the next begins,
  // and the two rows meet at y 25 in the same way.
  for (int j = 0; j < columns; ++j) {
    box(95 + 75 * j, 2, 171 + 75 * j, 26);
    box(95 + 75 * j, 25, 171 + 75 * j, 50);
  }
  box(105 + 75 * columns, 2, 190 + 75 * columns, 26);
  box(105 + 75 * columns, 25, 190 + 75 * columns, 50);

  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(Shell(), colour::kTextViewText)));
  const plat::HPEN oldPen = plat::SelectObject(dc, pen.get());
  const int lineY = width < kWideForm ? 80 : 56;
  plat::MoveToEx(dc, 0, lineY, nullptr);
  plat::LineTo(dc, width, lineY);
  // The old pen goes back before the GdiHandle ends, because GDI must not delete an object that is
  // still selected; the font below is treated likewise.
  plat::SelectObject(dc, oldPen);

  plat::GdiHandle font(plat::CreateFont(14, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, 0, "宋体"));
  const plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, ThemeColor(Shell(), colour::kSectionTab));
  const plat::UINT centred = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
  const STKPTR stock = attributes.stock.Get();
  const MarketRegistry& markets = Shell().App().Markets();
  plat::RECT label{10, 2, 85, 26};
  plat::DrawText(dc, NameOf(markets, stock), label, centred);
  label = {10, 25, 85, 50};
  plat::DrawText(dc, CodeOf(markets, stock), label, centred);
  // With no columns the loop does not run, which also keeps k % columns and k / columns from
  // dividing by zero.
  for (int k = 0; k < 2 * columns && k < static_cast<int>(kF10IndexImage / kF10EntrySize); ++k) {
    const F10IndexEntry entry = Entry(k);
    if (entry.Empty()) continue;
    // For k 5 and 3 columns this gives column 2 of row 1, a cell from x 245 to 320 and y 26 to 50,
    // the same area TabAt tests.
    const int j = k % columns, i = k / columns;
    plat::RECT cell{95 + 75 * j, 2 + 24 * i, 170 + 75 * j, 26 + 24 * i};
    plat::SetTextColor(dc, ThemeColor(Shell(), k == currentSection ? colour::kCurrentSectionTab : colour::kSectionTab));
    const std::string title = plat::GbkTruncate(entry.TitleGbk(), 8);
    plat::DrawTextA(dc, title.data(), static_cast<int>(title.size()), cell, centred);
  }
  plat::SetTextColor(dc, ThemeColor(Shell(), colour::kSectionTab));
  plat::RECT prev{105 + 75 * columns, 2, 190 + 75 * columns, 26};
  plat::DrawText(dc, NameOf(markets, Neighbour(-1)) + "▲", prev, centred);
  plat::RECT next{105 + 75 * columns, 25, 190 + 75 * columns, 50};
  plat::DrawText(dc, NameOf(markets, Neighbour(1)) + "▼", next, centred);
  if (width < kWideForm) {
    plat::RECT hint{10, 50, width - 10, 74};
    plat::DrawText(dc, "请放大窗口查看完整内容。", hint, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE);
  }
  plat::SelectObject(dc, oldFont);
}

void TTextForm::FormMouseDown(int x, int y) {
  const int columns = TabColumns(width());
  const int k = TabAt(x, y, columns);
  if (k >= 0) {
    SelectSection(k);
    return;
  }
  if (const int button = NeighbourButtonAt(x, y, columns)) {
    // A click becomes a Page Up or Page Down key, so mouse and keyboard share StepInstrument. The
    // key is only queued: the box is emptied now, and the new instrument is set when the message
    // is handled.
    PostKey(Handle(), button < 0 ? plat::VK_PRIOR : plat::VK_NEXT);
    RichEdit1->ClearText();
  }
}

void TTextForm::FormKeyDown(int key) {
  if (key == plat::VK_PRIOR) StepInstrument(-1);
  if (key == plat::VK_NEXT) StepInstrument(1);
}

plat::LRESULT TTextForm::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_KEYDOWN:
      FormKeyDown(static_cast<int>(wParam));
      return 0;   // every key is swallowed
    case plat::WM_LBUTTONDOWN: {
      const plat::LRESULT result = TChildView::WndProc(hwnd, msg, wParam, lParam);
      FormMouseDown(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      return result;
    }
    case plat::WM_CONTEXTMENU:
      // WM_CONTEXTMENU carries screen coordinates, so they need no mapping before the menu opens.
      OpenPopup(QPoint(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)));
      return 0;
    default:
      return TChildView::WndProc(hwnd, msg, wParam, lParam);
  }
}

void TTextForm::OpenPopup(const QPoint& global) {
  NTXTS1->setChecked(linked != 0);
  PopupMenu1->exec(global);
}

void TTextForm::NTXTS1Click() {
  const bool wasLinked = linked != 0;
  linked = wasLinked ? 0 : 1;
  // The record gets the new value in both directions, while the frame is told only of an
  // unlinking.
  if (data) data->linked = linked;
  if (wasLinked)
    if (PageFrame* frame = Shell().pageFrame) plat::PostMessage(frame->FrameHandle(), WM_PANE_UNLINKED, 0, 0);
}

void TTextForm::N1Click() { RichEdit1->CopyText(); }

void TTextForm::N2Click() { RichEdit1->SaveTextAs(Handle()); }

bool TTextForm::SaveText(const std::string& path) const { return RichEdit1->SaveText(path); }

void TTextForm::PrintView() {
  plat::Printer& printer = plat::GlobalPrinter();
  if (!plat::PrintDialog(Handle(), printer)) return;
  PrintTextLines(printer, RichEdit1->Lines());
}

void TTextForm::FormClose(CloseAction& action) {
  TChildView::FormClose(action);
  ReleaseBrowseList();
  // Set last, so that caFree overrides whatever the base class chose.
  action = CloseAction::caFree;
}

TMultiViewChild* CreateTextForm(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                EArray<VIEW_ATTR_12>* history, SplitNode* node) {
  return new TTextForm(page, attr, data, history, node);
}

}  // namespace zenterm
