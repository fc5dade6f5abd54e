#include "analysis/charts/draw_view.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/charts/chart_print.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/blocks.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_globals.h"
#include "analysis/shell/tooltip.h"
#include "platform/gdi_handles.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

plat::COLORREF Colour(int n) { return Settings().colors[n - 1]; }

constexpr int kStepButton = 17;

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

// The menu's way back to the view.
class TDrawView::MenuLink final : public DrawViewMenuHost {
 public:
  explicit MenuLink(TDrawView& view) : view_(view) {}
  QWidget* MenuParent() override { return &view_; }
  plat::HWND ViewHandle() const override { return view_.Handle(); }
  STKPTR MenuStock() const override { return view_.attributes.stock.Get(); }
  InstrumentPicker* MenuPicker() const override { return view_.ActivePicker(); }
  void ShowPaneForm(int form) override { view_.PostToPage(WM_PANE_SHOW + form); }
  void RunViewKey(int key) override { view_.HandleViewKey(key); }
  void ShowInstrument(const STKPTR& stock) override { view_.ViewCommand(kCmdShowStock, stock, stock.market, 0); }
  void AddToBlock(int block) override { view_.AddToBlock(block); }
  bool IsLinked() const override { return view_.linked != 0; }
  void ToggleLinked() override { view_.ToggleLinked(); }
  bool InfoWindowChecked() const override { return view_.infoChecked_; }
  void ToggleInfoWindow() override { view_.ToggleInfoWindow(); }
  void ExtractBigOrders() override { view_.ExtractBigOrders(); }
  void ToggleBrokerQueue() override { view_.ToggleBrokerQueue(); }
  void PrintChart() override { view_.PrintView(); }

 private:
  TDrawView& view_;
};

TDrawView::TDrawView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* paneData, EArray<VIEW_ATTR_12>* paneHistory,
                     SplitNode* node)
    : TChildView(page, attr, paneData, paneHistory, node) {
  if (attr) {
    attributes = *attr;
    // The opener's list comes with the attributes and the reference the page added for this
    // view; the copies are cleared once it is taken.
    rowList_ = RowListOf(attr->rowList);
    if (rowList_) rowListPos_ = attr->rowListPos;
    attr->rowList = 0;
    attr->rowListPos = 0;
    attributes.rowList = 0;
    attributes.rowListPos = 0;
  }
  std::memcpy(attributes.detailItems, data->detailItems, sizeof attributes.detailItems);
  attributes.property = data->property;
  // The depth rows' prices go to the main frame's order entry unless the owner takes them.
  onOrderPrice_ = [](const STKPTR& stock, double price, int side) {
    if (PageFrame* frame = GetPageFrame()) frame->SetOrderPriceFromChart(stock, price, side != 0);
  };
  filteredRows_.reserve(1024);
  filteredCapacity_ = filteredRows_.capacity();
  BuildComponents();
  menuLink_ = std::make_unique<MenuLink>(*this);
  menu_ = std::make_unique<DrawViewMenu>(*menuLink_);
  quotePanel_->setVisible(data->infoVisible != 0);
  infoChecked_ = data->infoVisible != 0;
  menu_->ShowInfoWindow(infoChecked_);
  detailList_->SetRowCount(2);
  detailList_->SetRow(1);
  plat::GetClientRect(Handle(), crossHairArea_);
  ApplyColors();
}

TDrawView::~TDrawView() { ReleaseResources(); }

void TDrawView::BuildComponents() {
  watchPage_ = new TPanel(this);
  watchPage_->SetBevelOuter(bvNone);
  watchPage_->SetColor(plat::RGB(255, 255, 255));
  watchPage_->setVisible(false);
  quotePanel_ = new TPanel(this);
  quotePanel_->SetBevelOuter(bvNone);
  quotePanel_->setVisible(false);
  quoteSheet_ = new TOwnerDrawPanel(quotePanel_);
  quoteSheet_->SetBevelOuter(bvNone);
  detailList_ = new TStringGrid(quotePanel_);
  detailList_->SetFixedCols(0);
  detailList_->SetColCount(2);
  detailList_->SetRowCount(41);
  detailList_->SetFixedRows(0);
  detailList_->SetDefaultRowHeight(24);
  detailList_->SetDefaultDrawing(false);
  detailList_->SetOptions(goRowSelect);
  detailList_->SetScrollBars(ssNone);
  detailList_->SetBorderStyle(bsNone);
}

plat::SIZE TDrawView::Measure(int font, std::string_view utf8) const {
  plat::SIZE size{};
  plat::HDC dc = plat::GetDC(Handle());
  if (!dc) return size;
  plat::HFONT old = plat::SelectObject(dc, ViewFont(font));
  plat::GetTextExtentPoint32(dc, utf8, size);
  plat::SelectObject(dc, old);
  plat::ReleaseDC(Handle(), dc);
  return size;
}

int TDrawView::ViewCommand(int code, STKPTR stock, int, std::intptr_t) {
  if (!(stock == attributes.stock.Get())) return 1;
  if (code == kCmdQuoteChanged) {
    const TMarketData* market = GetMarket(stock.market);
    if (market && market->info.marketType == kMarketStockHk) {
      if (TNormalClnt* client = NormalClient()) client->RequestExtQuote(stock.market, stock.index);
    }
    if (PanelVisible()) PaintQuoteSheet();
  } else if (code == kCmdStatic) {
    RefreshInfoPanel();
  }
  return 1;
}

void TDrawView::InitView() {
  if (!dropTarget_) {
    dropTarget_ = std::make_unique<CDrawViewDropTarget>(Handle());
    // A window that cannot take drops simply goes without.
    if (!plat::RegisterDragDrop(Handle(), dropTarget_.get())) dropTarget_.reset();
  }
  if (!stepBox_) {
    const std::uint32_t codes[2] = {kCmdStepLeft, kCmdStepRight};
    stepBox_ = std::make_unique<TMVCmdBox>(this, codes, 2);
    stepBox_->background = Colour(colour::kBackground);
  }
  PlaceStepBox();
  stepBox_->Refresh();
  if (!hooked_) {
    hooked_ = true;
    quoteSheet_->OnDraw = [this](TObject*, plat::HDC, plat::RECT&) { PaintQuoteSheet(); };
    quoteSheet_->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      plat::POINT p{x, y};
      plat::ClientToScreen(quoteSheet_->Handle(), p);
      sheetPress_ = plat::POINT{x, y};
      PanelMouseDown(button == mbRight, p.x, p.y);
    };
    quoteSheet_->OnDblClick = [this](TObject*) { SheetDoubleClick(sheetPress_.x, sheetPress_.y); };
    quoteSheet_->OnMouseMove = [this](TObject*, TShiftState, int, int) {
      if (tip_) tip_->Hide();
      plat::PostMessage(Handle(), plat::WM_NCMOUSEMOVE, 0, 0);
    };
    quotePanel_->OnClick = [this](TObject*) { Activate(); };
    detailList_->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      plat::POINT p{x, y};
      plat::ClientToScreen(detailList_->Handle(), p);
      PanelMouseDown(button == mbRight, p.x, p.y);
    };
    detailList_->OnDblClick = [this](TObject*) { ToggleDetailExpanded(); };
    detailList_->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { DetailListMouseMove(x, y); };
    detailList_->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& rect, TGridDrawState) {
      DrawDetailCell(col, row, rect);
    };
    detailList_->OnSelectCell = [this](TObject*, int, int row, bool&) {
      if (!detailExpanded || followingTop_) return;
      const int visible = std::max(1, detailList_->VisibleRowCount());
      detailTag_ = std::clamp(row - detailList_->TopRow(), 0, visible - 1);
    };
    detailList_->OnTopLeftChanged = [this](TObject*) {
      if (!detailExpanded || followingTop_) return;
      followingTop_ = true;
      detailList_->SetRow(std::min(detailList_->TopRow() + detailTag_, detailList_->RowCount() - 1));
      followingTop_ = false;
    };
  }
  detailList_->SetScrollBars(detailExpanded ? ssVertical : ssNone);
  detailList_->Invalidate();
}

void TDrawView::ApplyColors() {
  const int d = std::max<int>(1, Measure(2, "0").cx);
  const int c = std::max<int>(1, Measure(1, "芝").cx);
  SetClassBackground(nullptr);
  quotePanel_->SetColor(Colour(colour::kBackground));
  detailList_->SetColor(Colour(colour::kBackground));
  quoteSheet_->SetColor(Colour(colour::kBackground));
  panelWidth_ = 2 * d + std::max(3 * c, 5 * d) + std::max(6 * d, 2 * c) + 2 * (std::max(5 * d, 2 * c) + d) + 2 * c +
                d + 20;
  PlacePanel();
  FillDetailList(true);
  detailList_->Invalidate();
  PaintQuoteSheet();
  if (stepBox_) {
    stepBox_->background = Colour(colour::kBackground);
    stepBox_->Refresh();
  }
  TChildView::ApplyColors();
}

void TDrawView::UpdateHotkeyCaptions() {
  menu_->UpdateHotkeyCaptions();
  TChildView::UpdateHotkeyCaptions();
}

plat::LRESULT TDrawView::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_SIZE:
      chartReady_ = false;
      plat::InvalidateRect(hwnd, nullptr, false);
      break;
    case plat::WM_PAINT:
      if (crossHairDrawn_) plat::InvalidateRect(hwnd, nullptr, true);
      break;
    case plat::WM_NCPAINT:
    case plat::WM_NCMOUSEMOVE:
      HideCrossHair();
      break;
    case plat::WM_MOUSEMOVE:
      MouseMoveOverForm(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      break;
    case plat::WM_CONTEXTMENU: {
      plat::POINT p{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
      if (lParam == -1) {
        // From the keyboard: at the last mouse point.
        p = plat::POINT{mouseX, mouseY};
        plat::ClientToScreen(hwnd, p);
      }
      PopupContextMenu(p.x, p.y);
      return 0;
    }
    case WM_AGENT_DATA:
      // The list's own tick series (big orders, the expanded list); the charts take theirs.
      if (tickSeries_ >= 0 && static_cast<int>(lParam) == tickSeries_) {
        FillDetailList(false);
        detailList_->Invalidate();
      }
      break;
    case WM_DETAIL_SCROLL:
      DetailScroll();
      return 0;
    case WM_DROP_CODES: {
      Activate();
      // The text is taken whatever happens to it, so nothing waits behind a refused drop.
      const std::optional<std::string> text = zenterm::TakeDroppedText(static_cast<std::uint32_t>(wParam));
      if (text) TakeDroppedText(*text);
      return 0;
    }
    default:
      break;
  }
  return TChildView::WndProc(hwnd, msg, wParam, lParam);
}

bool TDrawView::TakeDroppedText(std::string_view gbk) {
  if (gbk.size() > kMaxDropText) return false;
  const std::size_t comma = gbk.find(',');
  if (comma == std::string_view::npos) return false;
  const TMarketData* market = FindMarketByName(gbk.substr(0, comma));
  if (!market) return false;
  const NameTableEntry* entry = FindCodeEntry(gbk.substr(comma + 1), market);
  if (!entry || !market->nameTable) return false;
  const auto index = static_cast<std::uint16_t>(entry - market->nameTable);
  const STKPTR stock(market->marketIndex, entry->group, index);
  ViewCommand(kCmdShowStock, stock, stock.market, 0);
  return true;
}

void TDrawView::PopupContextMenu(int x, int y) { menu_->Popup(x, y); }

void TDrawView::AddToBlock(int block) {
  const STKPTR stock = attributes.stock.Get();
  if (TBlockGroup* blocks = BlockTable()) {
    if (BlockGroupEntry* entry = blocks->FindGroup(block)) {
      bool held = false;
      for (int i = 0; i < entry->itemCount && !held; ++i) {
        held = entry->items[i].market == stock.market && entry->items[i].index == stock.index;
      }
      if (!held && entry->itemCount < kMaxBlockItems && entry->AddItem(stock.market, stock.group, stock.index)) {
        blocks->SaveUserBlocks();
      }
    }
  }
  if (PageFrame* frame = GetPageFrame()) frame->BroadcastViewCommand(kCmdBlockChanged, stock, block, 0);
}

InstrumentPicker* TDrawView::ActivePicker() const {
  if (picker_) return picker_;
  PageFrame* frame = GetPageFrame();
  return frame ? frame->Picker() : nullptr;
}

void TDrawView::ExtractBigOrders() {
  if (!PanelVisible()) return;
  TBigAmount dialog(this);
  dialog.UpDown1->setValue(bigOrderThreshold_);
  dialog.Edit1->setText(QString::number(bigOrderThreshold_));
  ModalInputActive = 1;
  const int result = plat::ShowModalForm(dialog);
  ModalInputActive = 0;
  if (result != plat::mrOk) return;
  bool number = false;
  const long long typed = dialog.Edit1->text().trimmed().toLongLong(&number);
  if (!number) return;
  bigOrderThreshold_ = static_cast<std::int32_t>(std::clamp<long long>(typed, 0, 32767));
  AttachTickSeries();
  FillDetailList(true);
  detailList_->Invalidate();
}

void TDrawView::ToggleLinked() {
  linked = linked ? 0 : 1;
  data->linked = linked;
  menu_->ShowLinked(linked != 0);
  if (!linked)
    if (PageFrame* frame = GetPageFrame()) plat::PostMessage(frame->FrameHandle(), WM_PANE_UNLINKED, 0, 0);
}

bool TDrawView::PanelVisible() const { return quotePanel_ && !quotePanel_->isHidden(); }
int TDrawView::PanelWidth() const { return panelWidth_; }

void TDrawView::PlacePanel() {
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  const bool left = (attributes.property & 4) != 0;
  const int x = left ? 0 : client.right - panelWidth_;
  quotePanel_->SetBounds(x, 0, panelWidth_, client.bottom);
  LayoutPanel();
}

void TDrawView::PlaceStepBox() {
  if (!stepBox_) return;
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  const int n = stepBox_->count;
  const int m = cmdBox ? cmdBox->count : 0;
  const bool left = (attributes.property & 4) != 0;
  const int x = PanelVisible() && !left ? quotePanel_->Left() - kStepButton * n - 1 : client.right - kStepButton * (m + n) - 3;
  stepBox_->MoveTo(x, client.top + 1);
}

void TDrawView::ToggleInfoWindow() {
  const bool show = !infoChecked_;
  infoChecked_ = show;
  menu_->ShowInfoWindow(show);
  data->infoVisible = show ? 1 : 0;
  quotePanel_->setVisible(show);
  PlacePanel();
  PlaceStepBox();
  PanelToggled();
  plat::InvalidateRect(Handle(), nullptr, true);
}

void TDrawView::FormResize() {
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  if (!useSuppliedArea_) crossHairArea_ = client;
  const int width = client.right - client.left;
  if (infoChecked_ && !PanelVisible() && panelWidth_ + 100 < width) {
    quotePanel_->setVisible(true);
  } else if (panelWidth_ + 100 >= width && PanelVisible()) {
    quotePanel_->setVisible(false);
  }
  PlacePanel();
  PlaceStepBox();
  if (quotePanel_->Height() < sheetHeight) PaintQuoteSheet();
}

void TDrawView::FormPaint(plat::HDC dc) {
  HideCrossHair();
  plat::RECT client{};
  plat::GetClientRect(Handle(), client);
  plat::GdiHandle background(plat::CreateSolidBrush(Colour(colour::kBackground)));
  plat::FillRect(dc, client, background.get());
}

void TDrawView::DrawCrossHair(int x, int y, bool noErase) {
  plat::HDC dc = plat::GetDC(Handle());
  if (!dc) return;
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, Colour(colour::kCrossHair)));
  plat::HPEN oldPen = plat::SelectObject(dc, pen.get());
  const int oldRop = plat::SetROP2(dc, plat::R2_XORPEN);
  auto inside = [](const plat::RECT& r, int px, int py) {
    return px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
  };
  auto cross = [&](const plat::RECT& r, int px, int py) {
    plat::MoveToEx(dc, r.left, py, nullptr);
    plat::LineTo(dc, r.right, py);
    plat::MoveToEx(dc, px, r.top, nullptr);
    plat::LineTo(dc, px, r.bottom);
  };
  plat::RECT area = crossHairArea_;
  if (!noErase && inside(area, lastCrossX_, lastCrossY_)) cross(area, lastCrossX_, lastCrossY_);
  if (useSuppliedArea_ && suppliedArea_) area = *suppliedArea_;
  if (inside(area, x, y)) cross(area, x, y);
  lastCrossX_ = x;
  lastCrossY_ = y;
  plat::SetROP2(dc, oldRop);
  plat::SelectObject(dc, oldPen);
  plat::ReleaseDC(Handle(), dc);
}

void TDrawView::MouseMoveOverForm(int x, int y) {
  mouseX = x;
  mouseY = y;
  if (!crossHairMode_ || !chartReady_ || (x == lastCrossX_ && y == lastCrossY_)) return;
  if (crossHairDrawn_) {
    DrawCrossHair(x, y, false);
  } else {
    DrawCrossHair(x, y, true);
    crossHairDrawn_ = true;
  }
}

void TDrawView::HideCrossHair() {
  if (!crossHairDrawn_) return;
  DrawCrossHair(mouseX, mouseY, true);
  crossHairDrawn_ = false;
}

void TDrawView::PanelMouseDown(bool right, int screenX, int screenY) {
  Activate();
  if (right) PopupContextMenu(screenX, screenY);
}

void TDrawView::PrintView() {
  plat::Printer& printer = plat::GlobalPrinter();
  if (!plat::PrintDialog(Handle(), printer)) return;
  redrawFlags = kRedrawPrinting | kRedrawRebuild;
  plat::InvalidateRect(Handle(), nullptr, true);
  plat::UpdateWindow(Handle());
  redrawFlags = kRedrawRebuild;
  const std::vector<plat::COLORREF> whites = {Colour(colour::kBackground), plat::GetSysColor(plat::COLOR_BTNFACE),
                                              Colour(colour::kRowBackground), Colour(colour::kHeaderBackground),
                                              Colour(colour::kEvenRow), Colour(colour::kSelectedRow)};
  const PrintOutcome outcome = PrintWindowPicture(printer, Handle(), whites);
  if (outcome != PrintOutcome::Printed) {
    const char* text = outcome == PrintOutcome::NotPrepared ? "准备打印时出现错误。  " : "系统资源不足，打印失败。  ";
    plat::MessageBox(Handle(), text, "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
  plat::InvalidateRect(Handle(), nullptr, true);
  plat::UpdateWindow(Handle());
}

void TDrawView::AttachTickSeries() {
  if (tickSeries_ >= 0) return;
  tickSeries_ = AttachDataAgent(attributes.stock.Get(), kSeriesTicks, 0, static_cast<std::uint32_t>(Handle()),
                               kSubscriberWindow);
}

void TDrawView::ReleaseResources() {
  if (released_) return;
  released_ = true;
  if (dropTarget_) {
    plat::RevokeDragDrop(Handle());
    dropTarget_.reset();
  }
  ReleaseRowList(rowList_);
  rowList_ = nullptr;
  rowListPos_ = 0;
  attributes.rowList = 0;
  attributes.rowListPos = 0;
  const auto self = static_cast<std::uint32_t>(Handle());
  for (int* series : {&minuteSeries_, &RecentSeries, &tickSeries_, &trendSeries_}) {
    if (*series >= 0) DetachDataAgent(*series, self, kSubscriberWindow);
    *series = -1;
  }
  filteredRows_.clear();
  filteredRows_.shrink_to_fit();
  filteredCount_ = 0;
  stepBox_.reset();
}

void TDrawView::FormClose(CloseAction& action) {
  if (dropTarget_) {
    plat::RevokeDragDrop(Handle());
    dropTarget_.reset();
  }
  TChildView::FormClose(action);
  ReleaseResources();
  action = CloseAction::caFree;
}

}  // namespace zenterm
