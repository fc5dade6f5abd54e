/*
 * Draws ten price levels with volume bars and a comparison strip, and holds the widget-free logic
 * of the depth login. ShowQuote copies a record, fills the grid and recomputes the scales; the
 * cell delegate and paintEvent later read that copy and those scales. Since the scales depend on
 * both the volumes and the widths, they are recomputed after a quote and after a resize. The login
 * part loads its fields from the configuration, checks them on a click, then waits for LoginDone
 * or the time-out.
 */
#include "orderclient/windows/depth_window.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

#include "orderclient/share/number_text.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/windows/quote_board_window.h"
#include "platform/profile.h"
#include "platform/sound.h"

namespace corvord {

namespace {

// The band above the grid: the contract code takes the upper 13 pixels, the strip the lowest 3.
constexpr int kLabelHeight = 16;
constexpr plat::COLORREF kDepthText = plat::RGB(128, 128, 0);
constexpr int kDesignWidth = 166;
constexpr const char* kRowNames[kDepthRows] = {"卖⑤", "卖④", "卖③", "卖②", "卖①", "买①", "买②", "买③", "买④", "买⑤"};

QColor Qc(plat::COLORREF c) { return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)); }

// Every cell: background, in the volume column the bar at the cell's right edge, the text, and
// the red line between the asks and the bids.
class BarDelegate : public QStyledItemDelegate {
 public:
  // The grid becomes the delegate's parent and deletes it, so dxTLDeep must be created before the
  // delegate.
  BarDelegate(TfrmDeepMarket& owner) : QStyledItemDelegate(owner.dxTLDeep), owner_(owner) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const plat::TreeListCellDraw d = owner_.dxTLDeep->DrawInfo(index.row(), index.column(), selected);
    p->fillRect(option.rect, Qc(d.background));
    if (index.column() == owner_.colVol) {
      // Capped at the cell, as the scale may come from a column width other than the one being
      // painted.
      const int bar = std::min(owner_.BarWidth(index.row()), option.rect.width());
      if (bar > 0) {
        const plat::COLORREF mix = BlendBar(owner_.dxTLDeep->Color(), d.text, owner_.Blead());
        p->fillRect(QRect(option.rect.right() - bar + 1, option.rect.top(), bar, option.rect.height()), Qc(mix));
      }
    }
    p->setPen(Qc(d.text));
    const Qt::Alignment align = owner_.dxTLDeep->ColumnBand(index.column()) == 0 ? Qt::AlignLeft : Qt::AlignRight;
    p->drawText(option.rect.adjusted(2, 0, -2, 0), align | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    p->setPen(Qt::red);
    // Row 4 is the lowest ask, so its bottom edge is the border to the bids. While that row has
    // the focus the line is drawn again on the top edge of row 5.
    if (index.row() == 4) p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (index.row() == 5 && owner_.dxTLDeep->FocusedRow() == 4) p->drawLine(option.rect.topLeft(), option.rect.topRight());
  }

 private:
  TfrmDeepMarket& owner_;
};

}  // namespace

// Asks count down and bids count up: row 0 is level 5, rows 4 and 5 are both level 1, row 9 is
// level 5. The row is not checked here; callers keep it within 0 to 9.
int DepthRowLevel(int row) { return row < 5 ? 5 - row : row - 4; }
bool DepthRowIsAsk(int row) { return row < 5; }

// Levels is indexed from 0, hence level - 1. A row outside the ten gives 0.
std::int32_t DepthRowVolume(const RecSingleQuote& rec, int row) {
  if (row < 0 || row >= kDepthRows) return 0;
  const QuoteLevel& l = rec.Levels[DepthRowLevel(row) - 1];
  return DepthRowIsAsk(row) ? l.AskLot : l.BidLot;
}

// The 9 pixels taken off are the gaps between ten strip segments. With a width of 166 and 314 lots
// in total, the strip gets (166 - 9) / 314 = 0.5 pixels per lot; a 64 pixel column with a largest
// volume of 128 also gets 0.5. Without volume both scales stay 0, which avoids a division by zero
// and draws no bars.
DepthScales CalcDepthScales(const RecSingleQuote& rec, int clientWidth, int volColumnWidth) {
  double sum = 0;
  std::int32_t max = 0;
  for (int r = 0; r < kDepthRows; ++r) {
    sum += DepthRowVolume(rec, r);
    max = std::max(max, DepthRowVolume(rec, r));
  }
  DepthScales s;
  if (sum > 0 && max > 0) {
    s.strip = (clientWidth - 9) / sum;
    s.column = static_cast<double>(volColumnWidth) / max;
  }
  return s;
}

// Returns one segment per row, even for an empty level, which has width 0 but still moves the next
// one by a pixel. At scale 0.5, volumes 10, 0 and 20 start at 0, 6 and 7. Each width is rounded by
// itself, so the sum can differ from the window width by a few pixels.
std::vector<StripSegment> VolumeStrip(const RecSingleQuote& rec, double scale, const BoardOptions& o) {
  std::vector<StripSegment> out;
  int left = 0;
  for (int r = 0; r < kDepthRows; ++r) {
    const int w = static_cast<int>(std::lround(DepthRowVolume(rec, r) * scale));
    out.push_back({left, w, DepthRowIsAsk(r) ? o.FallColor : o.RiseColor});
    left += w + 1;
  }
  return out;
}

// A higher blend brings the bar closer to the grid colour. For blend 160, a grid channel of 0 and
// a colour channel of 128 the result is 128 x 95 / 255 = 47, rounded down.
plat::COLORREF BlendBar(plat::COLORREF grid, plat::COLORREF color, int blend) {
  auto mix = [&](int g, int c) { return (g * blend + c * (255 - blend)) / 255; };
  return plat::RGB(mix(plat::GetRValue(grid), plat::GetRValue(color)), mix(plat::GetGValue(grid), plat::GetGValue(color)),
                   mix(plat::GetBValue(grid), plat::GetBValue(color)));
}

TfrmDeepMarket::TfrmDeepMarket(BoardEngine& engine, TMarketPrice_Form& board, const BoardOptions& options,
                               std::string configFile, std::string layoutFile, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      board_(board),
      options_(options),
      configFile_(std::move(configFile)),
      layoutFile_(std::move(layoutFile)) {
  setWindowTitle(QString::fromUtf8("5档行情"));
  dxTLDeep = new plat::TreeList(this);
  colName = dxTLDeep->AddColumn("dxName", "价目", 0, 46);
  colPrice = dxTLDeep->AddColumn("dxPrice", "价格", 1000, 64);
  colVol = dxTLDeep->AddColumn("dxVol", "数量", 0, 64);
  dxTLDeep->SetColumnAlign(colPrice, plat::CellAlign::Right);
  dxTLDeep->SetColumnAlign(colVol, plat::CellAlign::Right);
  // The level names in a band of their own, the numbers in the second.
  dxTLDeep->AddBand("");
  const int numbers = dxTLDeep->AddBand("");
  dxTLDeep->SetColumnBand(colPrice, numbers);
  dxTLDeep->SetColumnBand(colVol, numbers);
  dxTLDeep->SetColor(0);
  dxTLDeep->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dxTLDeep->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dxTLDeep->setItemDelegate(new BarDelegate(*this));
  dxTLDeep->onCustomDrawCell = [this](plat::TreeListCellDraw& cell) { DrawCell(cell); };
  // The columns follow the grid's own area, which a hidden grid gets only when it is shown.
  dxTLDeep->viewport()->installEventFilter(this);
  DeepPopup = new QMenu(this);
  nShowHead = DeepPopup->addAction(QString::fromUtf8("显示列头"));
  nShowHead->setCheckable(true);
  QObject::connect(nShowHead, &QAction::toggled, this, [this](bool on) { dxTLDeep->SetHeaderShown(on); });
  dxTLDeep->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(dxTLDeep, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { DeepPopup->popup(dxTLDeep->viewport()->mapToGlobal(at)); });
  QObject::connect(dxTLDeep, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { DblClickRow(i.row()); });
  if (!layoutFile_.empty()) dxTLDeep->LoadLayout(layoutFile_, "TreeList");
  int width = kDesignWidth;
  if (!configFile_.empty()) {
    width = plat::IniGetInt(configFile_, "DeepMarket", "Width", kDesignWidth);
    // The clamp keeps both weights in BlendBar, blend and 255 - blend, from going negative.
    blead_ = std::clamp(plat::IniGetInt(configFile_, "DeepMarket", "Blead", 160), 0, 255);
  }
  setFixedWidth(std::max(width, 20));
  ApplyGridStyle();
  // Hidden after the layout is loaded, to agree with the menu entry, which starts unchecked.
  dxTLDeep->SetHeaderShown(false);
  auto& m = dxTLDeep->Model();
  m.BeginUpdate();
  // The rows are added once here. ShowQuote only sets cells, so they must exist before its first
  // call below.
  for (const char* name : kRowNames) m.AddRow({name, {}, {}});
  m.EndUpdate();
  ShowQuote(quote_);
}

TfrmDeepMarket::~TfrmDeepMarket() {
  if (!layoutFile_.empty()) dxTLDeep->SaveLayout(layoutFile_, "TreeList");
  if (!configFile_.empty()) plat::IniWriteInt(configFile_, "DeepMarket", "Width", width());
}

void TfrmDeepMarket::ApplyGridStyle() { dxTLDeep->setFocusPolicy(Qt::NoFocus); }

// The record is copied, so painting and double clicks do not depend on the caller's object. The
// constructor passes quote_ itself, which skips the copy. Without a contract code the prices are
// blank, while the volumes still show as numbers.
void TfrmDeepMarket::ShowQuote(const RecSingleQuote& rec) {
  if (&rec != &quote_) quote_ = rec;
  codeLabel_ = " " + quote_.Commodity;
  auto& m = dxTLDeep->Model();
  m.BeginUpdate();
  for (int r = 0; r < kDepthRows; ++r) {
    const QuoteLevel& l = quote_.Levels[DepthRowLevel(r) - 1];
    const double price = DepthRowIsAsk(r) ? l.AskPrice : l.BidPrice;
    m.SetCell(r, colPrice, quote_.Commodity.empty() ? std::string() : engine_.FormatPrice(quote_.Commodity, price));
    m.SetCell(r, colVol, std::to_string(DepthRowVolume(quote_, r)));
  }
  m.EndUpdate();
  CalcScales();
  update();
}

// Reads the current width of the volume column, so it must run after FitColumns whenever the size
// changes.
void TfrmDeepMarket::CalcScales() {
  scales_ = CalcDepthScales(quote_, width(), dxTLDeep->columnWidth(colVol));
}

// The largest volume fills the column: at 0.5 pixels per lot, 128 lots give 64 pixels and 30 lots
// give 15.
int TfrmDeepMarket::BarWidth(int row) const {
  return static_cast<int>(std::lround(DepthRowVolume(quote_, row) * scales_.column));
}

std::vector<StripSegment> TfrmDeepMarket::Strip() const { return VolumeStrip(quote_, scales_.strip, options_); }

// Keeps the border between asks and bids in the middle of a low grid. With room for 6 rows it
// starts at (10 - 6) / 2 = 2 and shows rows 2 to 7, three of each side. With room for 12 the
// result would be -1 and is raised to 0.
int TfrmDeepMarket::FirstVisibleRow(int fit) { return std::max(0, (kDepthRows - fit) / 2); }

// The name column keeps its width and the two number columns share the rest: a viewport of 166
// with 46 for the names leaves 60 each.
void TfrmDeepMarket::FitColumns() {
  const int nameWidth = dxTLDeep->columnWidth(colName);
  const int w = std::max(0, (dxTLDeep->viewport()->width() - nameWidth) / 2);
  dxTLDeep->SetColumnWidth(colPrice, w);
  dxTLDeep->SetColumnWidth(colVol, w);
  // At least 1, because it divides the viewport height below.
  const int rowHeight = std::max(1, dxTLDeep->verticalHeader()->defaultSectionSize());
  const int first = FirstVisibleRow(dxTLDeep->viewport()->height() / rowHeight);
  dxTLDeep->scrollTo(dxTLDeep->Model().index(first, 0), QAbstractItemView::PositionAtTop);
}

// Price and volume of a level share one colour, taken from the mark of its price; the names stay
// olive.
void TfrmDeepMarket::DrawCell(plat::TreeListCellDraw& cell) {
  if (cell.row >= kDepthRows) return;
  // Olive on the black grid, as the window's own text.
  cell.text = kDepthText;
  if (cell.column == colName) return;
  const int level = DepthRowLevel(cell.row);
  const std::uint8_t mark = quote_.Marks[DepthRowIsAsk(cell.row) ? MarkAskPriceSlot(level) : MarkBidPriceSlot(level)];
  cell.text = MarkColor(mark, options_, cell.text);
}

void TfrmDeepMarket::DblClickRow(int row) {
  if (row < 0 || row >= kDepthRows) return;
  board_.FillOrderTicket(quote_, DepthRowIsAsk(row) ? '1' : '3', DepthRowLevel(row));
}

// The strip's background is filled first, so the one-pixel gaps between segments show the grid
// colour.
void TfrmDeepMarket::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, kLabelHeight - 3, width(), 3), Qc(dxTLDeep->Color()));
  for (const StripSegment& s : Strip())
    if (s.width > 0) p.fillRect(QRect(s.left, kLabelHeight - 3, s.width, 3), Qc(s.color));
  p.setPen(Qt::darkYellow);
  p.drawText(QRect(0, 0, width(), kLabelHeight - 3), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(codeLabel_));
}

void TfrmDeepMarket::resizeEvent(QResizeEvent*) {
  dxTLDeep->setGeometry(0, kLabelHeight, width(), std::max(0, height() - kLabelHeight));
  FitColumns();
  CalcScales();
}

// The viewport can change size apart from the window, for example when the header is shown or
// hidden. The event is only observed and goes on to the base class.
bool TfrmDeepMarket::eventFilter(QObject* watched, QEvent* e) {
  if (watched == dxTLDeep->viewport() && e->type() == QEvent::Resize) {
    FitColumns();
    CalcScales();
  }
  return QWidget::eventFilter(watched, e);
}

// ---- the depth-quote login

TfrmDeepQuoteLogin::TfrmDeepQuoteLogin(DepthLoginEngine& engine, BoardHost& host, std::string configFile,
                                       bool savePassword, std::function<void(int ms)> startTimer)
    : engine_(engine), host_(host), configFile_(std::move(configFile)), savePassword_(savePassword),
      startTimer_(std::move(startTimer)) {
  if (configFile_.empty()) return;
  if (ckSaveUser) edUser = plat::IniGetString(configFile_, "DeepQuote", "User", "");
  if (savePassword_) {
    const std::string stored = plat::IniGetString(configFile_, "DeepQuote", "Psw", "");
    // A stored form is read back; shorter text was kept by an older version as it stands.
    const bool storedForm = stored.rfind(kProtectedPrefix, 0) == 0 || stored.size() >= 48;
    // CryptSavedPassword works in both directions: here it reads the stored form, below and in
    // Save it produces it.
    edPsw = storedForm ? CryptSavedPassword(stored) : stored;
    if (!storedForm && !stored.empty()) {
      // Leave no clear password in the file once it has been read.
      const std::string guarded = CryptSavedPassword(stored);
      if (!guarded.empty() && guarded != stored) plat::IniWriteString(configFile_, "DeepQuote", "Psw", guarded);
    }
  }
  edIP = plat::IniGetString(configFile_, "DeepQuote", "IP", "");
  edPort = plat::IniGetString(configFile_, "DeepQuote", "Port", "");
}

TfrmDeepQuoteLogin::~TfrmDeepQuoteLogin() { Save(); }

// Runs once: saved_ is set before the writing, so after an explicit call the destructor writes
// nothing, and later changes to the fields are not stored.
void TfrmDeepQuoteLogin::Save() {
  if (saved_ || configFile_.empty()) return;
  saved_ = true;
  if (ckSaveUser) plat::IniWriteString(configFile_, "DeepQuote", "User", edUser);
  if (savePassword_) {
    // An emptied password box clears the stored entry, whereas a password that could not be
    // protected leaves the previous entry in place.
    const std::string stored = edPsw.empty() ? std::string() : CryptSavedPassword(edPsw);
    // Never the password in clear: nothing is written when the platform cannot protect it.
    if (edPsw.empty() || (!stored.empty() && stored != edPsw))
      plat::IniWriteString(configFile_, "DeepQuote", "Psw", stored);
  }
  plat::IniWriteString(configFile_, "DeepQuote", "IP", edIP);
  plat::IniWriteString(configFile_, "DeepQuote", "Port", edPort);
}

// Account and address go out trimmed, the password exactly as typed. With a warning, nothing is
// sent and the button stays enabled.
void TfrmDeepQuoteLogin::btnLoginClick() {
  const std::string account = TrimText(edUser);
  const std::string address = TrimText(edIP);
  int port = 0;
  ParseInt(edPort, port);
  CheckCollector c;
  c.Check(account.empty(), "帐号不能为空", "edUser");
  // An over-long field is refused here: the request would carry it empty or cut.
  c.Check(account.size() > kDepthAccountMaxLength, "帐号长度不能大于16位", "edUser");
  c.Check(edPsw.empty(), "密码不能为空", "edPsw");
  // Counted in UTF-16 units, whereas the account is counted in UTF-8 bytes: a Chinese character
  // usually counts 1 here and 3 there.
  c.Check(QString::fromStdString(edPsw).size() > kDepthPasswordMaxLength, "密码长度不能大于20位", "edPsw");
  c.Check(address.empty(), "地址不能为空", "edIP");
  // The format is checked only when there is an address, so an empty one is reported just as
  // empty.
  c.Check(!address.empty() && !IsValidIPv4(address), "错误的地址格式", "edIP");
  c.Check(port == 0, "端口不能为零或空", "edPort");
  focused = c.field;
  if (!c.text.empty()) {
    host_.Warn(c.text);
    return;
  }
  engine_.ConnectDepth(address, port, account, edPsw);
  // Stays disabled until a failed answer or the time-out, so a second click cannot start another
  // connection meanwhile.
  btnLoginEnabled = false;
  status = "正在登录，请稍等…";
  if (startTimer_) startTimer_(kLoginTimeoutMs);
}

void TfrmDeepQuoteLogin::LoginDone(const std::string& code) {
  if (startTimer_) startTimer_(0);
  // Starts at 1 so that the initial value cannot pass for success, which is 0.
  int value = 1;
  ParseInt(code, value);
  if (value == 0) {
    modalResult = 1;
    return;
  }
  btnLoginEnabled = true;
  status = "登录失败";
  engine_.Beep();
}

// Only the waiting ends here; the engine is not told. A late answer of 0 still sets modalResult to
// 1.
void TfrmDeepQuoteLogin::timOutTimer() {
  if (startTimer_) startTimer_(0);
  btnLoginEnabled = true;
  status = "登录超时";
  engine_.Beep();
}

}  // namespace corvord
