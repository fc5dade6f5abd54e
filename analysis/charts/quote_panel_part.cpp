/*
 * Creates the panel's widgets, wires their events and keeps their geometry in step with the view;
 * it also runs the big-order threshold, the price double click and the Hong Kong broker queue. The
 * constructor builds the widgets without events, Init connects them, and the destructor
 * disconnects them. ApplyColors derives the width from font metrics, Place positions the panel and
 * Layout splits its height at sheetHeight_, which PaintSheet measures. Commands that change what
 * the list shows update their state first and then call FillDetailList, which reads that state.
 */
#include "analysis/charts/quote_panel_part.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/panel.h"
#include "analysis/core/dbf_table.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/tooltip.h"
#include "analysis/shell/view_attr.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TBigAmount::TBigAmount(QWidget* owner) : QDialog(owner) {
  setWindowTitle(Q("大单提取"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Label1 = new QLabel(Q("大单标准:"), this);
  Edit1 = new QLineEdit(Q("0"), this);
  UpDown1 = new QSpinBox(this);
  UpDown1->setRange(0, 32767);
  // The link runs one way: the spin box writes Edit1, but typed text never reaches the spin box.
  // Edit1 therefore holds the final value, and it is what ExtractBigOrders reads.
  QObject::connect(UpDown1, &QSpinBox::valueChanged, Edit1, [this](int v) { Edit1->setText(QString::number(v)); });
  row->addWidget(Label1);
  row->addWidget(Edit1);
  row->addWidget(UpDown1);
  layout->addLayout(row);
  // One button: closing the box is the way out.
  Button1 = new QPushButton(Q("确定"), this);
  Button1->setDefault(true);
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { done(plat::mrOk); });
  layout->addWidget(Button1, 0, Qt::AlignHCenter);
}

QuotePanelPart::QuotePanelPart(QuotePanelHost& host, bool infoVisible) : host_(host) {
  // The depth rows' prices go to the main frame's order entry unless the owner takes them.
  onOrderPrice_ = [this](const STKPTR& stock, double price, int side) {
    // side arrives as 0 for a bid row and 1 for an ask row, and is handed on as a bool that is
    // true for asks.
    if (PageFrame* frame = host_.PanelShell().pageFrame) frame->SetOrderPriceFromChart(stock, price, side != 0);
  };
  filteredRows_.reserve(1024);
  // Build must come first, as the lines below dereference panel_ and list_.
  Build();
  panel_->setVisible(infoVisible);
  infoChecked_ = infoVisible;
  list_->SetRowCount(2);
  list_->SetRow(1);
}

QuotePanelPart::~QuotePanelPart() {
  // The widgets outlive the part inside the view: nothing of theirs may call back into it.
  sheet_->OnDraw = nullptr;
  sheet_->OnMouseDown = nullptr;
  sheet_->OnDblClick = nullptr;
  sheet_->OnMouseMove = nullptr;
  panel_->OnClick = nullptr;
  list_->OnMouseDown = nullptr;
  list_->OnDblClick = nullptr;
  list_->OnMouseMove = nullptr;
  list_->OnDrawCell = nullptr;
  list_->OnSelectCell = nullptr;
  list_->OnTopLeftChanged = nullptr;
}

// sheet_ and list_ are children of panel_, so hiding or moving the panel carries both along.
// Default cell drawing is switched off because DrawDetailCell paints each cell once Init has
// hooked it.
void QuotePanelPart::Build() {
  panel_ = new TPanel(host_.PanelParent());
  panel_->SetBevelOuter(bvNone);
  panel_->setVisible(false);
  sheet_ = new TOwnerDrawPanel(panel_);
  sheet_->SetBevelOuter(bvNone);
  list_ = new TStringGrid(panel_);
  list_->SetFixedCols(0);
  list_->SetColCount(2);
  list_->SetRowCount(41);
  list_->SetFixedRows(0);
  list_->SetDefaultRowHeight(24);
  list_->SetDefaultDrawing(false);
  list_->SetOptions(goRowSelect);
  list_->SetScrollBars(ssNone);
  list_->SetBorderStyle(bsNone);
}

// May be called repeatedly: hooked_ keeps the handlers from being assigned twice, while the scroll
// bar and the repaint are renewed on each call.
void QuotePanelPart::Init() {
  if (!hooked_) {
    hooked_ = true;
    sheet_->OnDraw = [this](TObject*, plat::HDC, plat::RECT&) { PaintSheet(); };
    sheet_->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      plat::POINT p{x, y};
      plat::ClientToScreen(sheet_->Handle(), p);
      // The double-click event brings no position, so the press is kept here in sheet coordinates
      // for SheetDoubleClick. The converted point p is in screen coordinates, which the menu
      // needs.
      sheetPress_ = plat::POINT{x, y};
      PressAt(button == mbRight, p.x, p.y);
    };
    sheet_->OnDblClick = [this](TObject*) { SheetDoubleClick(sheetPress_.x, sheetPress_.y); };
    sheet_->OnMouseMove = [this](TObject*, TShiftState, int, int) {
      if (tip_) tip_->Hide();
      plat::PostMessage(host_.PanelViewHandle(), plat::WM_NCMOUSEMOVE, 0, 0);
    };
    panel_->OnClick = [this](TObject*) { host_.ActivatePane(); };
    list_->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      plat::POINT p{x, y};
      plat::ClientToScreen(list_->Handle(), p);
      PressAt(button == mbRight, p.x, p.y);
    };
    list_->OnDblClick = [this](TObject*) { ToggleExpanded(); };
    list_->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { ListMouseMove(x, y); };
    list_->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& rect, TGridDrawState) {
      DrawDetailCell(col, row, rect);
    };
    list_->OnSelectCell = [this](TObject*, int, int row, bool&) {
      if (!expanded_ || followingTop_) return;
      const int visible = std::max(1, list_->VisibleRowCount());
      // Remembers how far the selected row lies below the top row, so that scrolling can carry the
      // selection along. With top row 10, choosing row 13 stores 3.
      detailTag_ = std::clamp(row - list_->TopRow(), 0, visible - 1);
    };
    list_->OnTopLeftChanged = [this](TObject*) {
      if (!expanded_ || followingTop_) return;
      followingTop_ = true;
      // Keeps the selection at the same distance from the top: with an offset of 3, scrolling to
      // top row 20 selects row 23, or the last row if the list is shorter. followingTop_ stops
      // OnSelectCell from overwriting the offset while SetRow runs.
      list_->SetRow(std::min(list_->TopRow() + detailTag_, list_->RowCount() - 1));
      followingTop_ = false;
    };
  }
  list_->SetScrollBars(expanded_ ? ssVertical : ssNone);
  list_->Invalidate();
}

// n counts from 1 while the array starts at 0, so n must be at least 1.
plat::COLORREF QuotePanelPart::Colour(int n) const { return host_.PanelShell().App().Settings().colors[n - 1]; }

plat::HFONT QuotePanelPart::Font(int i) const { return host_.PanelShell().viewFonts.At(i); }

void QuotePanelPart::ApplyColors() {
  const int d = std::max<int>(1, Measure(2, "0").cx);
  const int c = std::max<int>(1, Measure(1, "芝").cx);
  panel_->SetColor(Colour(colour::kBackground));
  list_->SetColor(Colour(colour::kBackground));
  sheet_->SetColor(Colour(colour::kBackground));
  // The width is built from the digit width d and the Chinese character width c. With d = 8 and c
  // = 16 it is 16 + 48 + 48 + 96 + 32 + 8 + 20 = 268 pixels.
  width_ = 2 * d + std::max(3 * c, 5 * d) + std::max(6 * d, 2 * c) + 2 * (std::max(5 * d, 2 * c) + d) + 2 * c + d + 20;
  // Place has to precede the refill, because FillDetailList divides the list's current width into
  // columns.
  Place();
  FillDetailList(true);
  PaintSheet();
}

// Gives a zero size when no device context is available, which is why callers raise the widths to
// at least 1 before computing with them. The previous font is selected back before the context is
// released.
plat::SIZE QuotePanelPart::Measure(int font, std::string_view utf8) const {
  plat::SIZE size{};
  const plat::HWND view = host_.PanelViewHandle();
  plat::HDC dc = plat::GetDC(view);
  if (!dc) return size;
  plat::HFONT old = plat::SelectObject(dc, Font(font));
  plat::GetTextExtentPoint32(dc, utf8, size);
  plat::SelectObject(dc, old);
  plat::ReleaseDC(view, dc);
  return size;
}

// Asks isHidden and not isVisible, so a panel that is shown inside a view not yet on screen
// already counts as visible.
bool QuotePanelPart::Visible() const { return panel_ && !panel_->isHidden(); }

void QuotePanelPart::ShowInfo(bool show) {
  infoChecked_ = show;
  panel_->setVisible(show);
  Place();
}

// With a width_ of 268 the panel is hidden at a client width of 368 or less and returns from 369
// on. infoChecked_ is left alone here, so the user's wish survives a narrow phase.
void QuotePanelPart::FitTo(int clientWidth) {
  if (infoChecked_ && !Visible() && width_ + 100 < clientWidth) {
    panel_->setVisible(true);
  } else if (width_ + 100 >= clientWidth && Visible()) {
    panel_->setVisible(false);
  }
  Place();
  if (panel_->Height() < sheetHeight_) PaintSheet();
}

// width_ is 0 until ApplyColors has run, so the panel takes up no room before that.
void QuotePanelPart::Place() {
  plat::RECT client{};
  plat::GetClientRect(host_.PanelViewHandle(), client);
  const bool left = (host_.PanelAttributes().property & 4) != 0;
  const int x = left ? 0 : client.right - width_;
  panel_->SetBounds(x, 0, width_, client.bottom);
  Layout();
}

void QuotePanelPart::Layout() {
  const int width = panel_->Width();
  sheet_->SetBounds(0, 0, width, sheetHeight_);
  const int rowHeight = std::max(1, list_->DefaultRowHeight());
  const int room = std::max(0, panel_->Height() - sheetHeight_);
  // The list gets whole rows: with a panel height of 700, a sheet of 400 and rows of 22, the 300
  // pixels left hold 13 rows, so the list is 286 high and 14 pixels stay empty.
  list_->SetBounds(0, sheetHeight_, width, room / rowHeight * rowHeight);
  // Posted rather than sent, so the scroll happens after the resize or refill that called Layout
  // has finished.
  plat::PostMessage(host_.PanelViewHandle(), WM_DETAIL_SCROLL, 0, 0);
}

void QuotePanelPart::PressAt(bool right, int screenX, int screenY) {
  host_.ActivatePane();
  if (right) host_.PopupPanelMenu(screenX, screenY);
}

void QuotePanelPart::Release() {
  filteredRows_.clear();
  filteredRows_.shrink_to_fit();
  // The count must drop together with the vector, since RecordOfRow checks positions against
  // filteredCount_ before it indexes filteredRows_.
  filteredCount_ = 0;
}

void QuotePanelPart::ExtractBigOrders() {
  if (!Visible()) return;
  TBigAmount dialog(host_.PanelParent());
  dialog.UpDown1->setValue(bigOrderThreshold_);
  dialog.Edit1->setText(QString::number(bigOrderThreshold_));
  InputState& input = host_.PanelShell().input;
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  if (result != plat::mrOk) return;
  bool number = false;
  const long long typed = dialog.Edit1->text().trimmed().toLongLong(&number);
  // Empty or non-numeric text leaves the old threshold in force.
  if (!number) return;
  // Typed text is not bound by the spin box's range, so it is clamped here: 50000 becomes 32767
  // and -5 becomes 0. A threshold of 0 turns the filter off.
  bigOrderThreshold_ = static_cast<std::int32_t>(std::clamp<long long>(typed, 0, 32767));
  // The ticks are attached before the refill because the filter can pick only from records the
  // list already has.
  host_.AttachPanelTicks();
  FillDetailList(true);
}

bool QuotePanelPart::SheetDoubleClick(int x, int y) {
  if (!host_.PanelPaneActive()) return false;
  const STKPTR stock = host_.PanelAttributes().stock.Get();
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), stock);
  if (!in.entry || !in.market->quotes) return false;
  for (int slot = 0; slot < 10; ++slot) {
    const plat::RECT& r = levelRowRects_[slot];
    // A slot not drawn in the last paint has an empty rectangle, as PaintSheet clears them first,
    // and is skipped.
    if (r.right <= r.left || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    const RealQuote& q = in.market->quotes[in.index];
    const bool bid = slot >= 5;
    // Slots run down the sheet while levels count away from the middle: slot 0 is ask 5, slot 4 is
    // ask 1, slot 5 is bid 1 and slot 9 is bid 5.
    const int level = bid ? slot - 4 : 5 - slot;
    const std::uint32_t raw = bid ? q.bids[level - 1].price : q.asks[level - 1].price;
    // The price comes from the quote at the time of the click, not from the painted text. A raw
    // 12345 with divisor 1000 gives 12.345; a divisor of 0 counts as 1.
    const double price = static_cast<double>(raw) / (in.entry->priceDivisor ? in.entry->priceDivisor : 1);
    if (onOrderPrice_) onOrderPrice_(stock, price, bid ? 0 : 1);
    return true;
  }
  return false;
}

void QuotePanelPart::RequestBrokerQueue() {
  if (!brokerQueueShown_) return;
  const STKPTR stock = host_.PanelAttributes().stock.Get();
  if (LookUpInstrument(host_.PanelShell().App().Markets(), stock).MarketType() != kMarketStockHk) return;
  if (TNormalClnt* client = AsNormalClient(host_.PanelShell().App().InfoClient())) client->RequestExtQuote(stock.market, stock.index);
}

void QuotePanelPart::ToggleBrokerQueue() {
  const STKPTR stock = host_.PanelAttributes().stock.Get();
  if (LookUpInstrument(host_.PanelShell().App().Markets(), stock).MarketType() != kMarketStockHk) return;
  if (brokerQueueShown_) {
    brokerQueueShown_ = false;
    host_.ShowBrokerQueueCheck(false);
    FillDetailList(true);
    return;
  }
  std::unique_ptr<TDbfTable>& table = host_.PanelShell().charts.brokers;   // read once, kept
  if (!table) {
    const std::string path = plat::MapPath(ProgramFile("..\\cfg\\Brokerlist.dbf"));
    // Checked before opening so that a failure can be reported as either a missing or a malformed
    // file.
    const bool present = plat::FileExists(path);
    auto loaded = std::make_unique<TDbfTable>(path.c_str());
    if (!present || !loaded->Open(false)) {
      plat::MessageBox(host_.PanelViewHandle(),
                       present ? "经纪商序号文件格式错误，无法显示经纪队列。  " : "经纪商序号文件丢失，无法显示经纪队列。  ",
                       "警告", plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
      return;
    }
    // Stored only after a successful open, so a failed load is tried again at the next toggle.
    table = std::move(loaded);
  }
  // Has to be set before RequestBrokerQueue, which returns at once while the queue is not shown.
  brokerQueueShown_ = true;
  RequestBrokerQueue();
  host_.ShowBrokerQueueCheck(true);
  FillDetailList(true);
  PaintSheet();
}

std::string QuotePanelPart::GetBrokerName(int side, int row) const {
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), host_.PanelAttributes().stock.Get());
  if (row < 1 || row > 40 || !in.entry || !in.market->extQuotes) return {};
  const ExtQuote& ext = in.market->extQuotes[in.index];
  const int count = side == 0 ? ext.bidCount : ext.askCount;
  if (row > std::min(count, 40)) return {};
  const ExtQuoteEntry& e = side == 0 ? ext.bids[row - 1] : ext.asks[row - 1];
  TDbfTable* table = host_.PanelShell().charts.brokers.get();
  if (e.marker || e.number == 0 || !table || !table->IsOpen()) return {};
  // Locate stops after the last number not above the one sought; only an equal number names
  // the broker.
  const int before = table->Locate("IDS", e.number);
  // A negative result from Locate makes the last record the candidate. In an empty table that
  // gives -1, which the next line turns into an empty name.
  const int candidate = before >= 0 ? before : table->GetRecordCount() - 1;
  if (candidate < 0 || !table->GoTo(candidate)) return {};
  const char* ids = table->GetFieldValue("IDS");
  if (!ids || std::strtol(ids, nullptr, 10) != e.number) return {};
  const char* name = table->GetFieldValue("BROKERNAME");
  if (!name) return {};
  // Reads at most 63 bytes and stops at a terminator; the padding spaces are cut while the text is
  // still GBK.
  std::string gbk(name, strnlen(name, 63));
  while (!gbk.empty() && gbk.back() == ' ') gbk.pop_back();
  return plat::GbkToUtf8(gbk);
}

void QuotePanelPart::ListMouseMove(int x, int y) {
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), host_.PanelAttributes().stock.Get());
  if (!brokerQueueShown_ || in.MarketType() != kMarketStockHk || !host_.PanelShell().charts.brokers) return;
  if (x <= 5 || y <= 5 || x >= list_->Width() - 5 || y >= list_->Height() - 5) return;
  const TGridCoord cell = list_->MouseCoord(x, y);
  // Row 0 is the header, and a point outside the cells gives no usable coordinates.
  if (cell.X < 0 || cell.X > 1 || cell.Y < 1) return;
  const std::string text = GetBrokerName(cell.X, cell.Y);
  const plat::HWND view = host_.PanelViewHandle();
  if (!tip_) tip_ = std::make_unique<EToolTip>(view);
  plat::POINT at{x, y};
  plat::ClientToScreen(list_->Handle(), at);
  plat::ScreenToClient(view, at);
  const int characters = static_cast<int>(plat::Utf8ToGbk(text).size());
  // The tip moves left by 5 pixels per GBK byte, so that wide characters count double: a name of
  // four Chinese characters has 8 bytes and shifts 40 pixels. The point is in view coordinates,
  // since the tip was created on the view.
  tip_->Show(plat::POINT{at.x - 5 * characters, at.y - 18}, text);
}

}  // namespace zenterm
