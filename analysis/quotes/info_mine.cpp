/*
 * Lists an instrument's information entries from a local index file and shows the text of the one
 * opened. FillList loads the records into entries_ and lists them in reverse, so line and entry
 * convert by Count() - line - 1 both ways. Opening a line swaps the list for the reader, which
 * takes the text from a local file or, failing that, asks the client for it. When text arrives,
 * RefreshText reads the file again. The list and reader share the window's whole area and are
 * switched by show and hide.
 */
#include "analysis/quotes/info_mine.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/controls/std_lists.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/app_context.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/text_view_box.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/filehandle.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// ColorToRGB comes first, as a system colour value does not hold its red, green and blue directly.
QColor ToQColor(std::uint32_t c) {
  const std::uint32_t rgb = plat::ColorToRGB(c);
  return QColor(plat::GetRValue(rgb), plat::GetGValue(rgb), plat::GetBValue(rgb));
}

}  // namespace

// Returns the last kMaxInfoLinkEntries records at most, in file order. An empty path, a file that
// does not open or a failed seek gives an empty list.
std::vector<InfoLinkRecord> LoadInfoLinkEntries(const std::string& indexFile) {
  std::vector<InfoLinkRecord> entries;
  const int file = indexFile.empty() ? -1 : plat::FileHandleOpen(indexFile, true, false, plat::FileDisposition::OpenExisting);
  if (file < 0) return entries;
  // A failed size counts as 0, and the division drops an incomplete record at the end.
  const std::int64_t n = std::max<std::int64_t>(plat::FileHandleSize(file), 0) / static_cast<std::int64_t>(kF10EntrySize);
  const std::int64_t wanted = std::min<std::int64_t>(n, kMaxInfoLinkEntries);
  if (wanted > 0 && plat::FileHandleSeek(file, (n - wanted) * static_cast<std::int64_t>(kF10EntrySize), plat::FILE_BEGIN) >= 0) {
    entries.resize(static_cast<std::size_t>(wanted));
    const std::int64_t bytes = static_cast<std::int64_t>(entries.size() * kF10EntrySize);
    // Reads straight into the vector, which relies on InfoLinkRecord being exactly kF10EntrySize
    // bytes.
    const std::int64_t got = plat::FileHandleRead(file, entries.data(), static_cast<std::size_t>(bytes));
    // A short read keeps only the whole records received; a failed one keeps none.
    entries.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0) / static_cast<std::int64_t>(kF10EntrySize)));
    for (InfoLinkRecord& e : entries) e[74] = 0;   // titles end at 63 bytes
  }
  plat::FileHandleClose(file);
  return entries;
}

std::string InfoLinkLine(const InfoLinkRecord& record, int kind) {
  const F10IndexEntry entry(record.data());
  const std::uint32_t stamp = entry.Stamp();
  // Length is in GBK bytes, two to a Chinese character, so 300 bytes show as 150. An offset that
  // is negative when read as signed shows 0.
  const std::int32_t characters =
      static_cast<std::int32_t>(entry.Offset()) < 0 ? 0 : static_cast<std::int32_t>(entry.Length() / 2);
  char head[48];
  if (kind == 2) {
    std::snprintf(head, sizeof head, "%u.%02u.%02u ", stamp / 10000, stamp / 100 % 100, stamp % 100);
  } else {
    // The stamp packs its parts in decimal pairs: 93005 gives 9, 930 % 100 = 30 and 5, shown as
    // 09:30:05. For kind 2 the leading part is a year.
    std::snprintf(head, sizeof head, "%02u:%02u:%02u ", stamp / 10000, stamp / 100 % 100, stamp % 100);
  }
  return head + plat::GbkToUtf8(entry.TitleGbk()) + " (" + std::to_string(characters) + "字)";
}

TInfoLinkDlg::TInfoLinkDlg(QWidget* owner, AppContext& app, int kind, const STKPTR& stock, int entry)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      app_(app),
      settings_(app.Settings()),
      account_(app.Account()),
      markets_(app.Markets()),
      kind_(kind),
      stock_(stock) {
  setWindowTitle(QString::fromUtf8("信息地雷"));
  // Qt holds the resize event of a hidden widget until it is shown, so resizeEvent finds both
  // controls made. The centring below needs this size already set.
  resize(592, 416);
  if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
  // No border; the list draws its rows itself, in its own colours.
  ListBox1 = new TListBox(this);
  ChangeStyle(ListBox1->Handle(), 0, 0, 0, plat::WS_EX_CLIENTEDGE);
  UseOwnerDrawnRows(*ListBox1, 16);
  ListBox1->List()->installEventFilter(this);
  ListBox1->OnDblClick = [this](TObject*) { OpenSelectedLine(); };
  RichEdit1 = new InfoTextBox(this, [this] { return plat::HWND(0); });
  RichEdit1->hide();
  RichEdit1->onKey = [this](int key) {
    // False leaves the key to the reader's own handling, such as scrolling.
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    ShowListAgain();
    return true;
  };
  RichEdit1->onPress = [this] {
    // Two presses within 300 ms go back to the list.
    const std::int64_t now = static_cast<std::int64_t>(plat::TickCount());
    if (now - lastReaderPress_ < 300) {
      // Resetting to -1000 puts the next press outside the 300 ms, so a third quick press starts a
      // new pair.
      lastReaderPress_ = -1000;
      // Queued, so the reader is hidden only after its own press handler has returned.
      QMetaObject::invokeMethod(this, [this] { ShowListAgain(); }, Qt::QueuedConnection);
    } else {
      lastReaderPress_ = now;
    }
  };
  // Both calls use the controls created above, and the entry can be selected only once the list is
  // filled.
  ApplyColors();
  FillList();
  if (entry >= 0 && entry < Count()) SelectEntryLine(entry);
}

TInfoLinkDlg::~TInfoLinkDlg() = default;

void TInfoLinkDlg::SelectEntryLine(int entry) {
  if (entry >= 0 && entry < Count()) ListBox1->SetItemIndex(Count() - entry - 1);
}

void TInfoLinkDlg::ShowList(int kind, int entry, const STKPTR& stock) {
  // For the same instrument and kind the list is not reloaded; new index data reaches it through
  // FillList.
  if (!(stock == stock_) || kind != kind_) {
    stock_ = stock;
    kind_ = kind;
    FillList();
  }
  SelectEntryLine(entry);
  ListBox1->show();
  RichEdit1->hide();
}

void TInfoLinkDlg::FillList() {
  ListBox1->Clear();
  ListBox1->show();
  LoadEntries();
  // One line per entry, in reverse. The line arithmetic elsewhere depends on this, so no entry may
  // be skipped here.
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) ListBox1->AddItem(InfoLinkLine(*e, kind_));
}

void TInfoLinkDlg::LoadEntries() { entries_ = LoadInfoLinkEntries(InfoFilePath(markets_, stock_, kind_, ".idx")); }

// mayRequest is true only when the user opens a line. RefreshText passes false, so a text still
// missing after an arrival does not set off request after request.
void TInfoLinkDlg::ShowEntry(int e, bool mayRequest) {
  RichEdit1->ClearText();
  if (e >= 0 && e < Count() && markets_.GetNameEntry(stock_.Packed())) {
    const F10IndexEntry entry(entries_[static_cast<std::size_t>(e)].data());
    const std::optional<EntryText> text =
        ReadEntryText(InfoFilePath(markets_, stock_, kind_, ".txt"), entry.Offset(), entry.Length());
    // A missing text and one marked noText are treated alike: the reader stays empty and the text
    // may be requested.
    if (text && !text->noText) {
      RichEdit1->SetText(EntryTextUtf8(text->gbk));
    } else if (mayRequest) {
      RequestEntryText(e);
    }
  }
  RichEdit1->setFocus();
}

void TInfoLinkDlg::RequestEntryText(int e) {
  IInfoFileRequests* client = app_.InfoFiles();
  const NameTableEntry* name = markets_.GetNameEntry(stock_.Packed());
  // Gives up silently without a client, a name entry, a valid entry number or the account's right
  // to the market.
  if (!client || !name || e < 0 || e >= Count() || !account_.HasMarketRight(stock_.market, stock_.group)) return;
  const F10IndexEntry entry(entries_[static_cast<std::size_t>(e)].data());
  // The request takes ownIndex from the name table, while RefreshText matches arrivals by
  // stock_.index.
  client->RequestF10Text(stock_.market, name->ownIndex, kind_, entry.KeyGbk(), entry.Offset(), entry.Length(), 0);
}

void TInfoLinkDlg::RefreshText(int kind, const STKPTR& stock) {
  // isHidden is true only if the reader itself was hidden, so a reader left open in a closed
  // dialog is still refreshed.
  if (kind != kind_ || stock.market != stock_.market || stock.index != stock_.index || RichEdit1->isHidden()) return;
  // The hidden list keeps its selection, which is the only record of the entry being read.
  const int line = ListBox1->ItemIndex();
  if (line >= 0 && line < Count()) ShowEntry(Count() - line - 1, false);
}

void TInfoLinkDlg::OpenSelectedLine() {
  const int line = ListBox1->ItemIndex();
  if (line < 0 || line >= Count()) return;
  RichEdit1->ClearText();
  RichEdit1->show();
  ListBox1->hide();
  ShowEntry(Count() - line - 1, true);
  RichEdit1->setFocus();
}

void TInfoLinkDlg::ShowListAgain() {
  ListBox1->show();
  // The list takes the focus before the reader is hidden, so Qt does not have to pick another
  // widget for it.
  ListBox1->setFocus();
  RichEdit1->hide();
}

void TInfoLinkDlg::ApplyColors() {
  const UtilSettings& settings = settings_;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(settings.colors[ColorIndex(colour::kTextViewBackground)]));
  palette.setColor(QPalette::Base, ToQColor(settings.colors[ColorIndex(colour::kTextViewBackground)]));
  palette.setColor(QPalette::Text, ToQColor(settings.colors[ColorIndex(colour::kTextViewText)]));
  palette.setColor(QPalette::WindowText, ToQColor(settings.colors[ColorIndex(colour::kTextViewText)]));
  setPalette(palette);
  RichEdit1->setPalette(palette);
  ListBox1->SetColor(settings.colors[ColorIndex(colour::kTextViewBackground)]);
  const FontSetting& f = settings.fonts[1];
  QFont font(QString::fromStdString(plat::FieldToUtf8(f.face, sizeof f.face)));
  // The stored height may be negative, as Windows fonts use, while QFont needs a pixel size above
  // 0: -16 gives 16, and 0 gives 1.
  font.setPixelSize(std::max(1, std::abs(f.height)));
  setFont(font);
  RichEdit1->setFont(font);
  ListBox1->Font().SetName(font.family().toStdString());
  // Negative again, which in Windows terms means character height and not cell height.
  ListBox1->Font().SetHeight(-font.pixelSize());
  ListBox1->Font().SetColor(settings.colors[ColorIndex(colour::kTextViewText)]);
  // Item height: the height of "啊" x 1.6.
  ListBox1->SetItemHeight(static_cast<int>(QFontMetrics(font).height() * 1.6));
}

void TInfoLinkDlg::closeEvent(QCloseEvent* event) {
  // The dialog stays for later use.
  event->ignore();
  hide();
}

void TInfoLinkDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ListBox1->SetBounds(0, 0, width(), height());
  RichEdit1->setGeometry(rect());
}

// Keys go to the inner list widget, so they are caught there; returning true keeps them from it.
// Escape here hides the dialog, while in the reader it only goes back to the list.
bool TInfoLinkDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->List() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenSelectedLine();
      return true;
    }
    if (key == Qt::Key_Escape) {
      hide();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zenterm
