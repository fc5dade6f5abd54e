/*
 * Runs the modal form in which the user lists, adds, changes and deletes the stop-loss and
 * take-profit items of one position. Setup must come before Execute: it keeps a copy of the
 * position as a key, and each action then finds the live record through Current, since positions
 * can change while the form is up. Row i of the list stands for item i of the record's store,
 * which FillList sets up and ModifyStop and DeleteStop rely on. Each change is made in memory,
 * written by Save and then shown by FillList.
 */
#include "analysis/trading/stop_order_dialog.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/info_menus.h"
#include "analysis/trading/trade_help.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/checked_number.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/shell_open.h"

namespace zenterm {

namespace {

// Without a library there is no log to write to, and the change goes ahead unrecorded.
void NoteChange(const StopDialogSession& session, std::string_view text) {
  if (session.library) TradeLogWrite(*session.library, 's', text, true);
}

// The notice's runs of blanks broke its lines where a fixed-pitch label of the form's width would:
// in our fonts a run before an item number starts that item on a line of its own, indented as
// the third item below it, and a run inside a sentence goes.
std::string NoticeLines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && text[end] == ' ') ++end;
    // Runs of one or two blanks are copied, and so is a single other character, which is why the
    // length is at least 1. Working by bytes does not split UTF-8 text, as the bytes of a
    // multi-byte character never equal a blank, a digit or a dot.
    if (end - i < 3) {
      out.append(text.substr(i, std::max<std::size_t>(end - i, 1)));
      i = std::max(end, i + 1);
      continue;
    }
    const bool item = end + 1 < text.size() && text[end] >= '1' && text[end] <= '9' && text[end + 1] == '.';
    if (item) out.append("\n      ");
    i = end;
  }
  return out;
}

constexpr unsigned kRefusal = plat::MB_TOPMOST | plat::MB_ICONWARNING;
constexpr unsigned kNotice = plat::MB_TOPMOST | plat::MB_ICONINFORMATION;

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// An empty or unreadable text gives 0, which the form's heading defines as not used.
double ReadPrice(const TXPPriceEdit* edit) { return std::atof(edit->Text().c_str()); }

TXPPriceEdit* MakePriceEdit(QWidget* parent, int x, int y) {
  auto* edit = new TXPPriceEdit(parent);
  edit->SetBounds(x, y, 90, 21);
  edit->SetMaxLength(12);
  return edit;
}

// Used by the price fields as a plain pair of buttons: no edit is associated, and the OnClick
// handlers take just the direction and leave the stepping to PriceSpin.
TXPUpDown* MakeSpin(QWidget* parent, int x, int y) {
  auto* spin = new TXPUpDown(parent);
  spin->SetBounds(x, y, 16, 21);
  spin->SetMin(-32768);
  spin->SetMax(32767);
  return spin;
}

std::string HelpAddress() { return TradeHelpPage() + "#stoporder"; }

}  // namespace

TSetStopOrderDlg::TSetStopOrderDlg(QWidget* owner, StopDialogSession session, const MarketRegistry& markets)
    : QDialog(owner), session_(std::move(session)), markets_(markets) {
  setObjectName("SetStopOrderDlg");
  setWindowTitle(QStringLiteral("止损止盈设置"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setFixedSize(520, 470);

  Label1 = MakeLabel(this, "", 12, 10, 496, 18);
  MakeLabel(this, "止损价:", 12, 40, 60, 18);
  XPPriceEdit1 = MakePriceEdit(this, 72, 38);
  XPUpDown1 = MakeSpin(this, 162, 38);
  MakeLabel(this, "止盈价:", 190, 40, 60, 18);
  XPPriceEdit3 = MakePriceEdit(this, 250, 38);
  XPUpDown3 = MakeSpin(this, 340, 38);
  MakeLabel(this, "浮动止损:", 12, 70, 60, 18);
  XPPriceEdit2 = MakePriceEdit(this, 72, 68);
  XPUpDown2 = MakeSpin(this, 162, 68);
  MakeLabel(this, "数量:", 190, 70, 60, 18);
  XPEdit1 = MakeEdit(this, 250, 68, 70, 21, 5);
  XPUpDown4 = new TXPUpDown(this);
  XPUpDown4->SetBounds(320, 68, 16, 21);
  XPUpDown4->SetMin(1);
  XPUpDown4->SetMax(32767);
  XPUpDown4->SetThousands(false);
  // Unlike the price spins this one is tied to its edit, as the volume moves in whole lots. Code
  // that sets the volume still writes both the position and the text.
  XPUpDown4->SetAssociate(XPEdit1);
  XPComboBox1 = new TXPComboBox(this);
  XPComboBox1->SetStyle(csDropDownList);
  XPComboBox1->SetBounds(360, 68, 80, 21);
  XPComboBox1->SetItems({"永久有效", "当日有效"});
  // The item index carries the meaning: AddStop reads 1 as valid for the trading day and anything
  // else as without expiry.
  XPComboBox1->SetItemIndex(session_.expiredDefault == 1 ? 1 : 0);
  XPButton3 = MakeButton(this, "添加", 448, 66, 60, 24, [this] { AddStop(); });

  MakeLabel(this, "已有的止损止盈单（按住 Ctrl 键可进行多选）:", 12, 102, 400, 18);
  XPListView1 = new TXPListView(this);
  XPListView1->SetBounds(12, 122, 496, 170);
  XPListView1->SetRowSelect(true);
  // Several rows may be selected for DeleteStop; ModifyStop takes the topmost one.
  XPListView1->Tree()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  XPListView1->AddColumn("设置时间", 108);
  XPListView1->AddColumn("数量", 50);
  XPListView1->AddColumn("止损价", 60);
  XPListView1->AddColumn("浮动止损", 60);
  XPListView1->AddColumn("止盈价", 60);
  XPListView1->AddColumn("有效", 38);
  headerProc_ = std::make_unique<TXPFlatHeaderProc>(XPListView1->HeaderHandle());

  Label11 = MakeLabel(this, "", 12, 298, 300, 18);
  XPButton4 = MakeButton(this, "修改", 316, 296, 60, 24, [this] { ModifyStop(); });
  XPButton5 = MakeButton(this, "删除", 382, 296, 60, 24, [this] { DeleteStop(); });
  XPButton2 = MakeButton(this, "关闭", 448, 296, 60, 24, [this] { done(plat::mrCancel); });

  auto* notice = MakeLabel(this,
                           NoticeLines("说明: 1. “止损止盈”由本软件在用户本机实现，如遇网络断线或软件被           关闭则失效；"
                                       "开盘前请确认止损设置，以免跳空开盘导致损失；        2. “止损止盈”不保证能以指定价成交；"),
                           12, 330, 496, 54);
  notice->setObjectName("Label6");
  notice->setWordWrap(true);
  // If the text needs 90 pixels where the label has 54, more is 36: the label grows by it, the
  // lines below move down by it and the form becomes 506 high. A text that fits gives 0 and
  // changes nothing.
  notice->setStyleSheet(QStringLiteral("color: red"));
  // The notice takes the lines its font needs; the lines under it and the dialog follow.
  const int more = std::max(0, notice->heightForWidth(notice->width()) - notice->height());
  notice->resize(notice->width(), notice->height() + more);
  QLabel* label10 = MakeLabel(this, "使用此功能前，请先", 12, 392 + more, 130, 18);
  label10->setObjectName("Label10");
  // Widened to what its font needs before the link is placed, because the link starts at this
  // label's right edge.
  label10->resize(std::max(label10->width(), label10->sizeHint().width()), label10->height());
  Label9 = MakeLabel(this, "<a href=\"#\">查看帮助</a>", label10->geometry().right() + 1, 392 + more, 60, 18);
  connect(Label9, &QLabel::linkActivated, this, [this] { ShowHelp(); });
  MakeLabel(this, "      3. 在“参数设置”界面中可设置该合约的“自动止损止盈”。", 12, 414 + more, 496, 18)->setObjectName("Label5");
  setFixedSize(width(), height() + more);

  // The handlers differ only in the edit they step; btNext means up, the other button down.
  XPUpDown1->OnClick = [this](TObject*, TUDBtnType b) { PriceSpin(XPPriceEdit1, b == btNext); };
  XPUpDown2->OnClick = [this](TObject*, TUDBtnType b) { PriceSpin(XPPriceEdit2, b == btNext); };
  XPUpDown3->OnClick = [this](TObject*, TUDBtnType b) { PriceSpin(XPPriceEdit3, b == btNext); };
}

TSetStopOrderDlg::~TSetStopOrderDlg() = default;

void TSetStopOrderDlg::Setup(const InvestorPosition_Lite& position, double priceTick) {
  // The copy serves to recognise the position again. Its volume and stops age while the form is
  // open, so they are read from the record that Current returns.
  key_ = position;
  priceTick_ = priceTick;
  // Two decimals stand when the instrument is not in the market's name table; a larger figure from
  // the table is cut to 6.
  decimals_ = 2;
  if (const TMarketData* market = markets_.GetMarket(position.stock.market);
      market && market->nameTable && position.stock.index < market->instrumentCount)
    decimals_ = std::min<int>(market->nameTable[position.stock.index].decimals, 6);
  Label1->setText(Q(Format("为 %s （%s,%s）设置止损止盈价。如填 0 则表示不使用该功能。",
                           std::string(FieldText(position.ContractCode, 8)).c_str(),
                           position.PosiDirection == '2' ? "买入" : "卖出", position.HedgeFlag == '3' ? "保值" : "投机")));
  FillList();
  XPPriceEdit1->SetText("");
  XPPriceEdit2->SetText("");
  XPPriceEdit3->SetText("");
  SetNewVolume();
}

int TSetStopOrderDlg::Execute() {
  // The flag is put back to its earlier value rather than to 0, so a form opened while another is
  // modal does not end that one's state. Without an input state the form still runs.
  InputState* input = session_.input;
  const std::uint8_t before = input ? input->modal : 0;
  if (input) input->modal = 1;
  const int result = plat::ShowModalForm(*this);
  if (input) input->modal = before;
  return result;
}

// Adds up the parts of the position that SameStopPosition matches, whatever their DateKind: 3 lots
// of one and 4 of another make 7. The limits in AddStop and SetNewVolume are measured against this
// sum.
std::int32_t TSetStopOrderDlg::PositionVolume() const {
  std::int32_t sum = 0;
  for (int i = 0; session_.positions && i < session_.positions->GetCount(); ++i) {
    const InvestorPosition_Lite& p = session_.positions->GetData()[i];
    if (p.Volume > 0 && SameStopPosition(p, key_)) sum += p.Volume;
  }
  return sum;
}

// The part with the key's DateKind wins wherever it stands in the array; else the first matching
// part is taken. The result points into the positions array, so it must be fetched again after
// anything that lets the array change, such as a message box. Null means no part is left, and the
// actions then do nothing.
InvestorPosition_Lite* TSetStopOrderDlg::Current() const {
  InvestorPosition_Lite* other = nullptr;
  for (int i = 0; session_.positions && i < session_.positions->GetCount(); ++i) {
    InvestorPosition_Lite& p = session_.positions->GetData()[i];
    if (!SameStopPosition(p, key_)) continue;
    if (p.DateKind == key_.DateKind) return &p;
    if (!other) other = &p;   // the part that is left when the other one was closed
  }
  return other;
}

// Refills the list and totals but leaves the input fields alone, so a change from outside does not
// wipe what the user is typing.
void TSetStopOrderDlg::RefreshIfPosition(const InvestorPosition_Lite& position) {
  if (SameStopPosition(position, key_)) FillList();
}

std::string TSetStopOrderDlg::PriceText(double price) const {
  return price > kStopPriceSet ? Format("%.*f", decimals_, price) : "-";
}

// Rebuilds the rows in the order of the store. Without a store the list stays empty, while the
// totals line still shows the volume held.
void TSetStopOrderDlg::FillList() {
  XPListView1->Clear();
  const InvestorPosition_Lite* p = Current();
  const StopStore* store = p ? p->stops : nullptr;
  Label11->setText(Q(Format("止损：%i，止盈：%i，持仓：%i", store ? SumStopLossVolume(*store) : 0,
                            store ? SumTakeProfitVolume(*store) : 0, PositionVolume())));
  if (!store) return;
  for (int i = 0; i < store->items.GetCount(); ++i) {
    const StopItem& item = store->items.GetData()[i];
    const unsigned t = item.setTime;
    TListItem* row = XPListView1->AddItem(Format("%u-%02u-%02u %02u:%02u", (t >> 26) + 2000, (t >> 22) & 0xF,
                                                 (t >> 17) & 0x1F, (t >> 12) & 0x1F, (t >> 6) & 0x3F));
    row->SetSubItem(0, Format("%i", item.volume));
    row->SetSubItem(1, PriceText(item.stopLoss));
    // A trailing distance means something only beside a stop-loss, so without one a dash is shown
    // whatever the field holds.
    row->SetSubItem(2, item.HasStopLoss() ? PriceText(item.trailing) : "-");
    row->SetSubItem(3, PriceText(item.takeProfit));
    row->SetSubItem(4, item.expiry != 0 ? "当日" : "永久");
  }
}

// Proposes the lots not yet covered. Stop-loss and take-profit sums cover the same lots, so the
// larger one counts: 7 held with 3 under stop-loss and 5 under take-profit gives 2. A fully
// covered position still gets 1, and the upper bound is the spin's maximum.
void TSetStopOrderDlg::SetNewVolume() {
  const InvestorPosition_Lite* p = Current();
  std::int32_t volume = 1;
  if (p) {
    const std::int32_t held = PositionVolume();
    const std::int32_t used = p->stops ? std::max(SumStopLossVolume(*p->stops), SumTakeProfitVolume(*p->stops)) : 0;
    volume = std::clamp(held - used, 1, 32767);
  }
  XPUpDown4->SetPosition(volume);
  XPEdit1->SetText(std::to_string(volume));
}

int TSetStopOrderDlg::Box(const char* text, const char* caption, unsigned flags) {
  return plat::MessageBox(FormHandle(this), text, caption, flags);
}

// A failed write is reported but not undone: the items in memory keep the change.
void TSetStopOrderDlg::Save(InvestorPosition_Lite& p) {
  if (SaveStopStore(*session_.positions, &p, session_.accountDir, session_.log) != 0)
    Box("写文件失败，止损止盈单未能保存。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
}

// Moves by one step and then rounds down to the grid. With step 0.2, 3500.4 goes up to 3500.6,
// while 3500.5, off the grid, goes up to 3500.6 or down to 3500.2. The addend inside floor keeps
// an exact multiple from falling one step lower through division error.
std::string TSetStopOrderDlg::StepPrice(const std::string& text, double step, int decimals, bool up) {
  if (!(step > 0)) return text;
  const double moved = std::atof(text.c_str()) + (up ? step : -step);
  const double price = std::floor(moved / step + 0.000001) * step;
  return Format("%.*f", decimals, price + 0.00001);
}

// Without a tick size the buttons do nothing, as there is no grid to step on.
void TSetStopOrderDlg::PriceSpin(TXPPriceEdit* edit, bool up) {
  if (!(priceTick_ > 0)) return;
  edit->SetText(StepPrice(edit->Text(), priceTick_, decimals_, up));
  edit->SetFocus();
}

void TSetStopOrderDlg::AddStop() {
  InvestorPosition_Lite* p = Current();
  if (!p) return;
  const double stop = ReadPrice(XPPriceEdit1), trailing = ReadPrice(XPPriceEdit2), take = ReadPrice(XPPriceEdit3);
  const bool hasStop = stop > kStopPriceSet, hasTake = take > kStopPriceSet;
  const double current = PositionLastPrice(markets_, *p);
  // The comparison with the market needs a price; without one the values are taken as entered.
  if (current > 0) {
    const char* refusal = nullptr;
    // An unused price is 0, so a guard stands just where 0 would be refused: at the take-profit of
    // a long position and the stop-loss of a short one. A price equal to the current one is
    // refused too. Long at 3500, a stop of 3499 and a take-profit of 3501 pass.
    if (p->PosiDirection == '2') {
      if (stop >= current) refusal = "止损价必须低于该合约的最新价。  ";
      else if (hasTake && take <= current) refusal = "止盈价必须高于该合约的最新价。  ";
    } else {
      if (hasStop && stop <= current) refusal = "止损价必须高于该合约的最新价。  ";
      else if (take >= current) refusal = "止盈价必须低于该合约的最新价。  ";
    }
    if (refusal) {
      Box(refusal, "警告", kRefusal);
      return;
    }
  }
  if (!hasStop && !hasTake) {
    Box("请正确设置止损或止盈价。  ", "警告", kRefusal);
    return;
  }
  // Text that is no integer becomes 0 and meets the same refusal as a volume below 1.
  const std::int32_t volume = plat::TextToInteger<std::int32_t>(XPEdit1->Text()).value_or(0);
  if (volume < 1) {
    Box("数量应大于或等于 1。  ", "警告", kRefusal);
    return;
  }
  NoteChange(session_, "添加止损止盈。");
  // Held in 64 bits so that adding the new volume cannot overflow.
  const std::int64_t held = PositionVolume();
  const std::int64_t stops = p->stops ? SumStopLossVolume(*p->stops) : 0;
  const std::int64_t takes = p->stops ? SumTakeProfitVolume(*p->stops) : 0;
  // The two sums are checked apart, as both kinds of item protect the same lots. With 7 held and 5
  // under stop-loss, a new stop-loss of 3 makes 8 and brings up the question; the same 3 as a
  // take-profit alone does not.
  if ((hasStop && stops + volume > held) || (hasTake && takes + volume > held)) {
    if (Box("添加此止损止盈单后，总的止损止盈数量将超过持仓数量。程序将对此状况进行自动调整：\n\n"
            "·与现价最接近的止损止盈单的数量将被下调。\n\n如需手工调整，请点击“取消”。  ",
            "警告", kRefusal | plat::MB_OKCANCEL) != plat::IDOK)
      return;
    NoteChange(session_, "止损止盈数量超过持仓数量，已自动调整。");
    // Quotes and position answers went on while the box was up.
    if (!(p = Current())) return;
  }
  const std::int32_t expiry = XPComboBox1->ItemIndex() == 1 ? std::int32_t(session_.tradeDate) : 0;
  if (!AddStopItem(markets_, *session_.positions, *p, volume, stop, trailing, take, current, expiry)) {
    Box("内存不足，止损止盈单未能添加。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
    return;
  }
  // p->stops is read after the add, since the position may have had no store before it. Sorting
  // and trimming come before Save and FillList, so that the file and the list show the final
  // volumes.
  SortStopItems(*p);
  TrimStopItems(*session_.positions, p->stops);
  Save(*p);
  FillList();
  XPPriceEdit1->SetText("");
  XPPriceEdit2->SetText("");
  XPPriceEdit3->SetText("");
  SetNewVolume();
}

void TSetStopOrderDlg::ModifyStop() {
  InvestorPosition_Lite* p = Current();
  if (!p || XPListView1->ItemCount() == 0) return;
  int row = -1;
  for (int i = 0; i < XPListView1->ItemCount() && row < 0; ++i)
    if (XPListView1->Item(i)->Selected()) row = i;
  // The list can be longer than the store if items went since it was filled, so the row is checked
  // against the store as well.
  if (row < 0 || !p->stops || row >= p->stops->items.GetCount()) {
    Box("请先选中需要修改的止损止盈单。  ", "提示", kNotice);
    return;
  }
  // Copied before RemoveAt, because the values fill the input fields afterwards. The item leaves
  // the store and the file here and comes back through AddStop, as a new item that passes all its
  // checks. Volume, prices and expiry are what carries over.
  const StopItem item = p->stops->items.GetData()[row];
  p->stops->items.RemoveAt(row, 1);
  NoteChange(session_, "修改止损止盈。");
  Save(*p);
  FillList();
  // The volume is the item's own, not the proposal of SetNewVolume, and is fitted to the range of
  // the spin.
  const std::int32_t volume = std::clamp(item.volume, 1, 32767);
  XPUpDown4->SetPosition(volume);
  XPEdit1->SetText(std::to_string(volume));
  XPPriceEdit1->SetText(item.HasStopLoss() ? Format("%.*f", decimals_, item.stopLoss) : "");
  XPPriceEdit2->SetText(item.HasStopLoss() && item.trailing > kStopPriceSet ? Format("%.*f", decimals_, item.trailing)
                                                                            : "");
  XPPriceEdit3->SetText(item.HasTakeProfit() ? Format("%.*f", decimals_, item.takeProfit) : "");
  XPComboBox1->SetItemIndex(item.expiry != 0 ? 1 : 0);
}

void TSetStopOrderDlg::DeleteStop() {
  InvestorPosition_Lite* p = Current();
  if (!p || XPListView1->ItemCount() == 0) return;
  bool any = false;
  // From the bottom, so the rows above keep their items' places.
  for (int i = XPListView1->ItemCount() - 1; i >= 0; --i) {
    // Rows without an item behind them are passed over. If that leaves nothing deleted, the user
    // is asked to select and no save takes place.
    if (!XPListView1->Item(i)->Selected() || !p->stops || i >= p->stops->items.GetCount()) continue;
    p->stops->items.RemoveAt(i, 1);
    any = true;
  }
  if (!any) {
    Box("请先选中需要删除的止损止盈单。按住 Ctrl 键可进行多选。  ", "提示", kNotice);
    return;
  }
  NoteChange(session_, "删除止损止盈。");
  Save(*p);
  FillList();
}

void TSetStopOrderDlg::ShowHelp() {
  if (!plat::OpenUrl(HelpAddress())) Box("无法启动浏览器。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
}

}  // namespace zenterm
