/*
 * Edits the display parameters of charts and quote windows, either as the full defaults dialog or
 * trimmed to a single page. Values come from defui.ini and SETTING.INI and go back there when the
 * user confirms. Which fields are visible decides what is checked and saved, so hiding a control
 * also takes it out of the saving. The list of data items is itself the store of its rows: the
 * rows are read out, changed and written back as a whole.
 */
#include "analysis/shell/display_options.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <cstdio>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/text_util.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/server_list.h"
#include "platform/checked_number.h"
#include "platform/modal_form.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

constexpr unsigned kErrorBox = plat::MB_TOPMOST | plat::MB_ICONERROR;
// Period codes in the order of the items of XPComboBox1. Index 0 is 日线 with code 8, index 4 is 1分钟
// with code 1. Both lists have to change together.
constexpr std::uint32_t kPeriodCodes[] = {8, 9, 10, 11, 1, 2, 4, 5, 6, 7, 13, 14};
// A combo index and not the number shown: index 16 reads 17(默认).
constexpr int kDefaultZoom = 16;
// The same numbers in the same order as kDefaultDetailText, which serves as the fallback for the
// ini file; keep the two in step. The valid numbers 15 and 16 are absent, as these two items start
// unticked.
constexpr int kDefaultDetails[] = {31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr char kDefaultMain[] = "K,MA";
constexpr char kDefaultSub[] = "VOL,MACD";
constexpr char kDefaultDetailText[] = "31,30,29,28,27,17,18,19,20,21,1,2,3,4,5,6,7,8,9,10,11,12,13,14";
constexpr int kMaxDetailItems = 32;
// OK and Cancel of a trimmed dialog stand 79 pixels apart.
constexpr int kTrimmedButtonWidth = 75;

std::string DefUi(const UtilSettings& settings) { return UserFile(settings, "defui.ini"); }
std::string SettingIni(const UtilSettings& settings) { return UserFile(settings, "SETTING.INI"); }

// Accepts 1-21 and 27-31, which makes 26 items. The numbers 22-26 have no text in DetailText.
bool IsDetailNumber(int n) { return (n >= 1 && n <= 21) || (n >= 27 && n <= 31); }

// The control's own visibility, as the form's layout or its caller set it.
bool Shown(const QWidget* w) { return w->isVisibleTo(w->parentWidget()); }

std::uint32_t WithBit(std::uint32_t value, std::uint32_t bit, bool on) { return on ? value | bit : value & ~bit; }

// Splits at commas and keeps empty pieces, so the result has at least one element even for an
// empty text. For example, "K, MA" gives K and MA, and "K,,MA" gives an empty name in the middle.
// Each piece is cut before it is trimmed, so leading blanks count towards the limit of 15.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    std::string piece = CutText(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from), 15);
    TrimText(piece);
    names.push_back(std::move(piece));
    if (comma == std::string::npos) return names;
    from = comma + 1;
  }
}

// The pattern must hold exactly one %s. A longer result is cut to the 255 characters that fit the
// buffer.
std::string Format(const char* pattern, const std::string& name) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, name.c_str());
  return text;
}

TXPComboBox* MakeCombo(QWidget* parent, int x, int y, int w, const std::vector<std::string>& items) {
  auto* box = new TXPComboBox(parent);
  box->SetStyle(csDropDownList);
  box->SetBounds(x, y, w, 22);
  box->SetItems(items);
  return box;
}

// Posted and not sent, so the dialog doesn't wait for the frame to react. The last argument tells
// what changed: this dialog uses 2 for KLineMode, 3 for ZoomLevel and 4 for AntiAlias.
void NotifyFrame(plat::HWND frame, plat::LPARAM what) { plat::PostMessage(frame, WM_SETTINGS_CHANGED, 0, what); }

}  // namespace

// An index out of range, such as the -1 of an empty selection, gives 8, the code of 日线.
std::uint32_t PeriodCodeOfIndex(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kPeriodCodes)) ? kPeriodCodes[index] : 8;
}

// A code that the combo doesn't offer, such as 3, gives index 0. That is 日线 too, so both
// directions fall back to the same period.
int PeriodIndexOfCode(std::uint32_t code) {
  for (int i = 0; i < static_cast<int>(std::size(kPeriodCodes)); ++i) {
    if (kPeriodCodes[i] == code) return i;
  }
  return 0;
}

// Returns the index in XPComboBox2. If both bits are set, moving to the next stock wins over
// paging.
int WheelItemOfProperty(std::uint32_t p) { return (p & kPropWheelNextStock) ? 2 : (p & kPropWheelPage) ? 1 : 0; }

// Only builds the controls; the values arrive with LoadDefaults or the setters. Market 255 stands
// for no stock, and DetailText tests for it.
TQuoteOptionDlg::TQuoteOptionDlg(QWidget* owner, IndicatorLookup lookup, plat::HWND mainFrame, const UtilSettings& settings,
                                 const MarketRegistry& markets)
    : QDialog(owner),
      lookup_(std::move(lookup)),
      mainFrame_(mainFrame),
      stock_(255, 0, STKPTR::kNone),
      settings_(settings),
      markets_(markets) {
  BuildForm();
}

// Creates all controls at fixed positions for the full dialog; ShowOnePage rearranges them for the
// trimmed one. Panel1 and Panel2 take the same rectangle, so only one of them may be visible at a
// time.
void TQuoteOptionDlg::BuildForm() {
  setWindowTitle(Q("参数设置"));
  setFixedSize(640, 420);
  XPListBox1 = new TXPListBox(this);
  XPListBox1->SetBounds(12, 12, 128, 56);
  XPListBox1->SetItems({"走势图和 K 线图", "报价窗口"});
  XPListBox1->SetItemIndex(0);
  XPListBox1->OnClick = [this](TObject*) { XPListBox1Click(); };

  Panel1 = new QWidget(this);
  Panel1->setGeometry(150, 12, 480, 350);
  XPCheckBox2 = MakeCheckBox(Panel1, "显示信息窗口", 0, 0, 220, 20);
  XPCheckBox3 = MakeCheckBox(Panel1, "将信息窗口置于左侧", 0, 20, 220, 20);
  XPCheckBox7 = MakeCheckBox(Panel1, "成交明细由下至上显示", 0, 40, 220, 20);
  XPCheckBox10 = MakeCheckBox(Panel1, "按下回车键时在报价、走", 0, 60, 220, 20);
  Label7 = MakeLabel(Panel1, "势、K线间循环", 20, 80, 200, 18);
  Label1 = MakeLabel(Panel1, "依次显示被勾选的数据项:", 0, 100, 220, 18);
  XPCheckListBox1 = new TXPCheckListBox(Panel1);
  XPCheckListBox1->SetBounds(0, 120, 150, 226);
  // Several rows can be selected at once, which MoveSelected relies on to move them together.
  XPCheckListBox1->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  XPButton3 = MakeButton(Panel1, "上移", 156, 120, 60, 24, [this] { XPButton3Click(); });
  XPButton4 = MakeButton(Panel1, "下移", 156, 150, 60, 24, [this] { XPButton4Click(); });

  GroupBox2 = new QGroupBox(Q("走势图"), Panel1);
  GroupBox2->setGeometry(226, 0, 250, 66);
  XPCheckBox5 = MakeCheckBox(GroupBox2, "分时图以昨收为中线", 10, 18, 230, 20);
  XPCheckBox11 = MakeCheckBox(GroupBox2, "闪电图中显示均线", 10, 40, 230, 20);
  GroupBox1 = new QGroupBox(Q("K 线图"), Panel1);
  GroupBox1->setGeometry(226, 72, 250, 274);
  XPCheckBox1 = MakeCheckBox(GroupBox1, "分钟线只显示当日数据", 10, 18, 230, 20);
  XPCheckBox6 = MakeCheckBox(GroupBox1, "不显示坐标", 10, 40, 110, 20);
  XPCheckBox4 = MakeCheckBox(GroupBox1, "坐标置于右侧", 124, 40, 120, 20);
  XPCheckBox8 = MakeCheckBox(GroupBox1, "空心 K 线", 10, 62, 110, 20);
  XPCheckBox9 = MakeCheckBox(GroupBox1, "曲线平滑", 124, 62, 120, 20);
  Label2 = MakeLabel(GroupBox1, "主图指标:", 10, 92, 70, 20);
  XPEdit1 = MakeEdit(GroupBox1, 84, 90, 156, 22, 255);
  Label3 = MakeLabel(GroupBox1, "副图指标:", 10, 122, 70, 20);
  XPEdit2 = MakeEdit(GroupBox1, 84, 120, 156, 22, 255);
  Label4 = MakeLabel(GroupBox1, "默认周期:", 10, 154, 70, 20);
  // The order of these items must match kPeriodCodes, since only the index links a name to its
  // code.
  XPComboBox1 = MakeCombo(GroupBox1, 84, 152, 156, {"日线", "周线", "月线", "季线", "1分钟", "3分钟", "5分钟", "15分钟",
                                                   "30分钟", "60分钟", "120分钟", "240分钟"});
  Label6 = MakeLabel(GroupBox1, "K 线宽窄:", 10, 186, 70, 20);
  std::vector<std::string> widths;
  for (int i = 0; i < 29; ++i) {
    char item[24];
    // Numbers run from 1 while the stored zoom is the index from 0: index 0 reads 1(最窄) and index
    // 28 reads 29(最宽). The mark (默认) at index 16 has to agree with kDefaultZoom.
    std::snprintf(item, sizeof item, "%2d%s", i + 1, i == 0 ? "(最窄)" : i == 16 ? "(默认)" : i == 28 ? "(最宽)" : "");
    widths.emplace_back(item);
  }
  XPComboBox3 = MakeCombo(GroupBox1, 84, 184, 156, widths);

  Panel2 = new QWidget(this);
  Panel2->setGeometry(150, 12, 480, 350);
  Label5 = MakeLabel(Panel2, "滚动鼠标滚轮时:", 0, 2, 120, 20);
  XPComboBox2 = MakeCombo(Panel2, 124, 0, 160, {"滚动一行", "滚动一页", "滚动至下一品种"});
  // The list starts with its first entry selected, so the quote page begins hidden.
  Panel2->hide();
  // The views hide and disable fields; their labels go with them.
  for (auto [label, field] : {std::pair<QLabel*, QWidget*>{Label1, XPCheckListBox1}, {Label2, XPEdit1},
                              {Label3, XPEdit2}, {Label4, XPComboBox1}, {Label5, XPComboBox2},
                              {Label6, XPComboBox3}, {Label7, XPCheckBox10}}) {
    FollowField(label, field);
  }

  // Matters only in the trimmed dialog; with the list visible, OK saves the defaults whether this
  // is ticked or not.
  XPCheckBox100 = MakeCheckBox(this, "将以上设置保存为默认参数", 12, 372, 220, 20);
  XPButton5 = MakeButton(this, "恢复为初始值", 12, 84, 128, 26, [this] { XPButton5Click(); });
  XPButton6 = MakeButton(this, "颜色和字体", 12, 116, 128, 26, [this] { XPButton6Click(); });
  XPButton1 = MakeButton(this, "确定", 464, 380, 80, 28, [this] { XPButton1Click(); });
  XPButton2 = MakeButton(this, "取消", 550, 380, 80, 28, [this] { done(plat::mrCancel); });
  XPButton1->SetDefault(true);
  XPButton2->SetCancel(true);
}

// Turns the dialog into its trimmed form for one page. Hiding XPListBox1 does more than free the
// space: OK reads its visibility to tell whether the defaults themselves are being edited.
void TQuoteOptionDlg::ShowOnePage(QWidget* page) {
  const int left = XPListBox1->x();
  XPListBox1->hide();
  Panel1->setVisible(page == Panel1);
  Panel2->setVisible(page == Panel2);
  page->move(left, page->y());
  // The page takes the list's column, so the list's two buttons join OK and Cancel in a row
  // below the save box.
  const int row = XPCheckBox100->geometry().bottom() + 8;
  // QRect's bottom is the last row inside the rectangle, so a box at 372 with a height of 20 ends
  // at 391 and the row of buttons starts at 399.
  XPButton5->move(left, row);
  XPButton6->move(left + XPButton5->width() + 6, row);
  for (auto [button, x] : {std::pair{XPButton1, left + 286}, std::pair{XPButton2, left + 365}}) {
    button->SetBounds(x, row, kTrimmedButtonWidth, XPButton5->height());
  }
  // The dialog shrinks to its contents: with left at 12 and a page 480 wide, the width becomes
  // 502.
  setFixedSize(left + page->width() + 10, row + XPButton5->height() + 10);
}

void TQuoteOptionDlg::SetStock(const STKPTR& stock) {
  stock_ = stock;
  // The rows go back unchanged, with their order, ticks and selection; only their texts are worked
  // out again.
  SetDetailRows(DetailRows());   // items 11 and 12 read as the market has them
}

// Gives the text for an item number, or an empty string for a number without one.
std::string TQuoteOptionDlg::DetailText(int n) const {
  static const char* const kTexts[] = {"",     "最新", "均价", "涨跌", "昨收", "幅度", "开盘", "总手",
                                       "最高", "现手", "最低", "持仓", "仓差", "外盘", "内盘", "委比",
                                       "委差", "买一", "买二", "买三", "买四", "买五"};
  static const char* const kAsks[] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
  // The meaning of these two depends on the market: 金额 and 量比 for a stock-like market, otherwise
  // 持仓 and 仓差 from the table. Without a stock, or when its market isn't found, the table applies
  // as well.
  if (n == 11 || n == 12) {
    const TMarketData* market = stock_.market == 255 ? nullptr : markets_.GetMarket(stock_.market);
    if (market && market->IsStockLike()) return n == 11 ? "金额" : "量比";
  }
  if (n >= 1 && n <= 21) return kTexts[n];
  // 27 is 卖一 and 31 is 卖五, so the default order 31 to 27 lists the asks from the fifth down to the
  // first.
  if (n >= 27 && n <= 31) return kAsks[n - 27];
  return {};
}

// Reads the rows as they stand in the list. The item number is kept in the data pointer as a plain
// value and not as an address.
std::vector<TQuoteOptionDlg::DetailRow> TQuoteOptionDlg::DetailRows() const {
  std::vector<DetailRow> rows;
  for (int i = 0; i < XPCheckListBox1->Count(); ++i) {
    rows.push_back({static_cast<int>(reinterpret_cast<std::intptr_t>(XPCheckListBox1->ItemData(i))),
                    XPCheckListBox1->Checked(i), XPCheckListBox1->List()->item(i)->isSelected()});
  }
  return rows;
}

// Rebuilds the list from scratch, which discards the old items; pointers to them must not be kept
// across this call.
void TQuoteOptionDlg::SetDetailRows(const std::vector<DetailRow>& rows) {
  XPCheckListBox1->Clear();
  for (const DetailRow& row : rows) {
    const int i = XPCheckListBox1->AddItem(DetailText(row.number), reinterpret_cast<void*>(std::intptr_t{row.number}));
    XPCheckListBox1->SetChecked(i, row.ticked);
    XPCheckListBox1->List()->item(i)->setSelected(row.selected);
  }
}

void TQuoteOptionDlg::SetDetailItems(const std::vector<std::pair<int, bool>>& items) {
  std::vector<DetailRow> rows;
  for (const auto& [number, ticked] : items) rows.push_back({number, ticked, false});
  // Rows set this way start unselected, unlike those that MoveSelected puts back.
  SetDetailRows(rows);
}

std::vector<std::pair<int, bool>> TQuoteOptionDlg::DetailItems() const {
  std::vector<std::pair<int, bool>> out;
  for (const DetailRow& row : DetailRows()) out.emplace_back(row.number, row.ticked);
  return out;
}

// Fills the fields from the two ini files, with a built-in default for each missing key. It
// doesn't touch the files.
void TQuoteOptionDlg::LoadDefaults() {
  const std::string ui = DefUi(settings_);
  const std::uint32_t p = static_cast<std::uint32_t>(plat::IniGetInt(ui, "UI", "Property", 0));
  XPEdit1->SetText(plat::IniGetString(ui, "UI", "MainGraph", kDefaultMain));
  XPEdit2->SetText(plat::IniGetString(ui, "UI", "SubGraph", kDefaultSub));
  XPComboBox1->SetItemIndex(PeriodIndexOfCode(static_cast<std::uint32_t>(plat::IniGetInt(ui, "UI", "DefCycle", 8))));
  XPCheckBox1->SetChecked(plat::IniGetInt(ui, "UI", "TodayMinOnly", 0) != 0);
  XPCheckBox2->SetChecked(plat::IniGetInt(ui, "UI", "InfoVisible", 1) != 0);
  XPCheckBox7->SetChecked(p & kPropDetailsBottomUp);
  XPCheckBox3->SetChecked(p & kPropInfoLeft);
  // Several bits mean that something is switched off, so their boxes show the inverse. With
  // Property at 0 the centre line, the Enter cycle and the tick average are therefore ticked.
  XPCheckBox5->SetChecked(!(p & kPropNotPrevCloseCentred));
  XPCheckBox6->SetChecked(p & kPropNoAxis);
  XPCheckBox4->SetChecked(p & kPropAxisRight);
  XPCheckBox10->SetChecked(!(p & kPropNoEnterCycle));
  XPCheckBox11->SetChecked(!(p & kPropNoTickAverage));
  XPComboBox2->SetItemIndex(WheelItemOfProperty(p));

  std::vector<std::pair<int, bool>> items;
  // Indexed by item number, hence 32 places for numbers up to 31.
  bool listed[32] = {};
  const std::string detail = plat::IniGetString(ui, "UI", "DetailItem", kDefaultDetailText);
  for (const std::string& piece : SplitNames(detail)) {
    const int n = plat::LeadingInteger<int>(piece);
    // The range test must come first, as it keeps the index within listed. Repeated numbers count
    // once: "5,3,5,40" gives 5 and 3.
    if (IsDetailNumber(n) && !listed[n]) {
      listed[n] = true;
      items.emplace_back(n, true);
    }
  }
  // Items not named in the file follow unticked in ascending order, so the user can still switch
  // them on.
  for (int n = 1; n <= 31; ++n) {
    if (IsDetailNumber(n) && !listed[n]) items.emplace_back(n, false);
  }
  SetDetailItems(items);

  const std::string setting = SettingIni(settings_);
  const int zoom = plat::IniGetInt(setting, "Parameter", "ZoomLevel", kDefaultZoom);
  // A stored zoom outside the combo's range is replaced by the default and not by the nearest end.
  XPComboBox3->SetItemIndex(zoom >= 0 && zoom < XPComboBox3->Count() ? zoom : kDefaultZoom);
  XPCheckBox8->SetChecked(plat::IniGetInt(setting, "Parameter", "KLineMode", 1) != 0);
  XPCheckBox9->SetChecked(plat::IniGetInt(setting, "Parameter", "AntiAlias", 1) != 0);
}

void TQuoteOptionDlg::XPListBox1Click() {
  const bool quotes = XPListBox1->ItemIndex() == 1;
  Panel1->setVisible(!quotes);
  Panel2->setVisible(quotes);
}

void TQuoteOptionDlg::Refuse(const std::string& text) { plat::MessageBox(FormHandle(this), text, "错误", kErrorBox); }

// Checks the list of main chart indicators: the first name must be a main indicator, the later
// ones overlays. Reports the first problem and returns false.
bool TQuoteOptionDlg::CheckMainGraph() {
  const std::vector<std::string> names = SplitNames(CutText(XPEdit1->Text(), 255));
  // SplitNames returns at least one piece, so names[0] exists even for an empty field.
  if (names[0].empty()) {
    Refuse("主图指标不能为空。  ");
    return false;
  }
  // Without a lookup function names can't be checked, and any first name that isn't empty is
  // accepted.
  if (!lookup_) return true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // Empty overlay names, as in "K,,MA" or after a trailing comma, are passed over.
    if (i > 0 && name.empty()) continue;
    const std::optional<IndicatorKind> kind = lookup_(name);
    const bool first = i == 0;
    if (!kind) {
      Refuse(Format(first ? "主图指标 %s 不存在。  " : "主图叠加指标 %s 不存在。  ", name));
      return false;
    }
    if (*kind != (first ? IndicatorKind::Main : IndicatorKind::MainOverlay)) {
      Refuse(Format(first ? "%s 不是主图指标。  " : "%s 不是主图叠加指标。  ", name));
      return false;
    }
  }
  return true;
}

// Unlike the main chart, the sub charts may be left empty; each name given must be a sub
// indicator.
bool TQuoteOptionDlg::CheckSubGraph() {
  if (!lookup_) return true;
  for (const std::string& name : SplitNames(CutText(XPEdit2->Text(), 255))) {
    if (name.empty()) continue;
    const std::optional<IndicatorKind> kind = lookup_(name);
    if (!kind) {
      Refuse(Format("副图指标 %s 不存在。  ", name));
      return false;
    }
    if (*kind != IndicatorKind::Sub) {
      Refuse(Format("%s 不是副图指标。  ", name));
      return false;
    }
  }
  return true;
}

// Checks and saves in one pass. A failed check returns early and keeps the dialog open; otherwise
// it ends with OK. Fields hidden by the caller are skipped, which leaves their stored values
// alone.
void TQuoteOptionDlg::XPButton1Click() {
  const std::string ui = DefUi(settings_);
  const std::string setting = SettingIni(settings_);
  const bool kline = Shown(GroupBox1);
  if (kline && Shown(XPEdit1)) {
    if (!CheckMainGraph()) return;
    plat::IniWriteString(ui, "UI", "MainGraph", XPEdit1->Text());
  }
  if (kline && Shown(XPEdit2)) {
    if (!CheckSubGraph()) return;
    plat::IniWriteString(ui, "UI", "SubGraph", XPEdit2->Text());
  }
  if (kline && Shown(XPComboBox1)) {
    plat::IniWriteInt(ui, "UI", "DefCycle", static_cast<int>(PeriodCodeOfIndex(XPComboBox1->ItemIndex())));
  }
  if (kline && Shown(XPComboBox3)) {
    const int zoom = XPComboBox3->ItemIndex();
    plat::IniWriteInt(setting, "Parameter", "ZoomLevel", zoom >= 0 ? zoom : kDefaultZoom);
    // Sent after the write, so the new value is already in SETTING.INI when the frame handles the
    // message.
    NotifyFrame(mainFrame_, 3);
  }
  if (kline && Shown(XPCheckBox8)) {
    plat::IniWriteInt(setting, "Parameter", "KLineMode", XPCheckBox8->Checked() ? 1 : 0);
    NotifyFrame(mainFrame_, 2);
  }
  if (kline && Shown(XPCheckBox9)) {
    plat::IniWriteInt(setting, "Parameter", "AntiAlias", XPCheckBox9->Checked() ? 1 : 0);
    NotifyFrame(mainFrame_, 4);
  }
  // The list is visible only in the full dialog, so this tells that the defaults are being edited
  // and not a single window.
  const bool defaults = Shown(XPListBox1);
  if (defaults || XPCheckBox100->Checked()) {
    // Starts from the stored bits and changes only those with a control here, so other bits in
    // Property survive.
    std::uint32_t p = static_cast<std::uint32_t>(plat::IniGetInt(ui, "UI", "Property", 0));
    if (kline) {
      plat::IniWriteInt(ui, "UI", "TodayMinOnly", XPCheckBox1->Checked() ? 1 : 0);
      p = WithBit(p, kPropNoAxis, XPCheckBox6->Checked());
      p = WithBit(p, kPropAxisRight, XPCheckBox4->Checked());
    }
    // If the group is hidden, its two bits keep their stored values.
    if (Shown(GroupBox2)) {
      p = WithBit(p, kPropNotPrevCloseCentred, !XPCheckBox5->Checked());
      p = WithBit(p, kPropNoTickAverage, !XPCheckBox11->Checked());
    }
    p = WithBit(p, kPropDetailsBottomUp, XPCheckBox7->Checked());
    p = WithBit(p, kPropNoEnterCycle, !XPCheckBox10->Checked());
    p = WithBit(p, kPropInfoLeft, XPCheckBox3->Checked());
    // Written as text from the unsigned value, so a set top bit doesn't turn it into a negative
    // number.
    plat::IniWriteString(ui, "UI", "Property", std::to_string(p));
    plat::IniWriteInt(ui, "UI", "InfoVisible", XPCheckBox2->Checked() ? 1 : 0);
    std::string detail;
    int listed = 0;
    for (const auto& [number, ticked] : DetailItems()) {
      if (!ticked || listed == kMaxDetailItems) continue;
      detail += std::to_string(number) + ",";
      ++listed;
    }
    // Drops the last comma, so "5,3," becomes "5,3". With nothing ticked the text is empty, and
    // pop_back on it would be undefined.
    if (!detail.empty()) detail.pop_back();
    plat::IniWriteString(ui, "UI", "DetailItem", detail);
  }
  if (defaults || Shown(Panel2)) {
    // Read again because the block above may just have written Property; using older bits would
    // undo its changes.
    std::uint32_t p = static_cast<std::uint32_t>(plat::IniGetInt(ui, "UI", "Property", 0));
    // The two bits exclude each other here. Choosing the first item, a single line, clears both.
    p = WithBit(p, kPropWheelPage, XPComboBox2->ItemIndex() == 1);
    p = WithBit(p, kPropWheelNextStock, XPComboBox2->ItemIndex() == 2);
    plat::IniWriteString(ui, "UI", "Property", std::to_string(p));
  }
  // Only the full dialog needs this hint, since its changes reach just the windows created later.
  if (defaults) {
    plat::MessageBox(FormHandle(this),
                     "修改仅对新创建的窗口有效。要修改已有窗口的属性，请在相应窗口中点击鼠标右键并选择“属性”。  ", "提示",
                     plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
  }
  done(plat::mrOk);
}

// Moves the selected rows one place, up for a negative direction and down otherwise. It works on a
// copy of the rows and puts them back in one go.
void TQuoteOptionDlg::MoveSelected(int direction) {
  std::vector<DetailRow> rows = DetailRows();
  const int count = static_cast<int>(rows.size());
  // A swap moves the text, the number, the tick and the selection together.
  if (direction < 0) {
    // The direction of the loop matters. Upwards from the top, a selected row at index 1 swaps
    // first and frees the place for a selected row at index 2. A row already at the edge, or
    // behind a selected one that can't move, stays put.
    for (int i = 1; i < count; ++i) {
      if (rows[i].selected && !rows[i - 1].selected) std::swap(rows[i], rows[i - 1]);
    }
  } else {
    for (int i = count - 2; i >= 0; --i) {
      if (rows[i].selected && !rows[i + 1].selected) std::swap(rows[i], rows[i + 1]);
    }
  }
  SetDetailRows(rows);
}

void TQuoteOptionDlg::XPButton3Click() { MoveSelected(-1); }
void TQuoteOptionDlg::XPButton4Click() { MoveSelected(1); }

// Puts the initial values into the fields only; nothing is stored until the user presses OK.
void TQuoteOptionDlg::XPButton5Click() {
  std::vector<std::pair<int, bool>> items;
  for (int n : kDefaultDetails) items.emplace_back(n, true);
  // These two complete the 26 items and stay at the end, unticked, just as LoadDefaults shows them
  // for the default text.
  items.emplace_back(15, false);
  items.emplace_back(16, false);
  SetDetailItems(items);
  for (TXPCheckBox* on : {XPCheckBox2, XPCheckBox10, XPCheckBox5, XPCheckBox8, XPCheckBox9}) on->SetChecked(true);
  for (TXPCheckBox* off : {XPCheckBox3, XPCheckBox7, XPCheckBox1, XPCheckBox6, XPCheckBox4}) off->SetChecked(false);
  XPComboBox1->SetItemIndex(0);
  XPComboBox3->SetItemIndex(kDefaultZoom);
  XPComboBox2->SetItemIndex(0);
  XPEdit1->SetText(kDefaultMain);
  XPEdit2->SetText(kDefaultSub);
}

// Starts the separate colour and font program and gives it the frame's window handle, the number
// of the settings message and the current theme. These values pass as decimal text on the command
// line.
void TQuoteOptionDlg::XPButton6Click() {
  char command[128];
  std::snprintf(command, sizeof command, ".\\Rasgun.exe HWND:%d MSG:%d THEME:%d", static_cast<int>(mainFrame_),
                static_cast<int>(WM_SETTINGS_CHANGED), plat::IniGetInt(SettingIni(settings_), "Parameter", "LastTheme", 0));
  // A result of 0 is taken as a failed start; the dialog stays open either way.
  if (plat::StartCommandLine(command, "", true) == 0) {
    plat::MessageBox(FormHandle(this), "启动配置程序失败。  ", "错误", kErrorBox);
  }
}

}  // namespace zenterm
