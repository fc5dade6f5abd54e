/*
 * Builds the columns and bands of the lists and keeps their look in an ini file. SetUpListColumns
 * turns a row layout into named, tagged columns, hides those without a heading and forms the
 * bands; LoadTreeListLayout then lays the stored values over that, and SaveTreeListLayout writes
 * them back. Both find a column by its name, so the names made here are also storage keys. Set-up
 * has to come before loading, because loading only adjusts columns and bands that already exist.
 */
#include "onlinetrade/main/list_layouts.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <map>

#include "onlinetrade/main/list_headings.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace deltrex {

namespace {

// Columns the login's flags show or hide; every other column is "<list>Column<tag>".
struct NamedColumn {
  const char* List;
  // The field's place in the row counted from 1, the same tag SetUpListColumns gives the column.
  int Tag;
  const char* Name;
};
// Tags 10 and 11 are i_busin_amount and i_cancel_amount in the agent orders' row, and tag 8 is
// BailRatio in the contract row. A field inserted before them moves the tags, and this table has
// to follow.
constexpr NamedColumn kNamedColumns[] = {
    {"dxTreeListCombineEntrust", 10, "dxTreeListColumn179"},   // 成交手数
    {"dxTreeListCombineEntrust", 11, "dxTreeListColumn116"},   // 撤单手数
    {"NewListCodeBail", 8, "dxTreeListColumn207"},             // 保证金比例
};

// The lists with bands. A list with fixed fields has them (the first ones of its rows) in a
// band at the left and the rest in a second band; the other lists have one band.
struct ListBands {
  const char* List;
  // How many leading fields go into the left band, compared with the column's tag. 0 asks for a
  // single band with the caption.
  int FixedFields;
  const char* Caption;   // shown above the columns when not empty
};
// For the quote lists the two fixed fields are Code and Name, so the contract stays in view while
// the prices scroll.
constexpr ListBands kListBands[] = {
    {"dxTreeListPriceSelected", 2, ""}, {"dxTreeListPriceSh", 2, ""}, {"dxTreeListPriceDl", 2, ""},
    {"dxTreeListPriceZz", 2, ""},       {"dxTreeListPriceSj", 2, ""}, {"lst_Arbit", 2, ""},
    {"dxTreeListGroup", 0, "代理小组定义"}, {"dxTreeListGroupClients", 0, "小组客户"},
    {"dxTreeListClients", 0, "代理客户列表"}, {"NewListServer", 0, "交易服务器测速列表"},
};

// The counterpart of the LookAndFeel switch in LoadTreeListLayout: 1 flat, 2 standard, 3
// ultra-flat. A look without a number of its own is stored as 2. The two switches have to be
// changed together.
int LookToStored(plat::GridLook look) {
  switch (look) {
    case plat::GridLook::Flat: return 1;
    case plat::GridLook::UltraFlat: return 3;
    default: return 2;
  }
}
// The low two bits of a LOGFONT's pitch hold 0, 1 or 2, and the stored number is one higher.
// LoadFont takes the one off again.
int PitchToStored(int pitchAndFamily) {
  switch (pitchAndFamily & 3) {
    case 1: return 2;   // fixed
    case 2: return 3;   // variable
    default: return 1;
  }
}

using Values = std::map<std::string, std::string>;
// One section as a map. The lookups compare keys exactly, so readers have to spell a key just as
// the saving code does. An empty map is how the loader recognises that nothing is stored for a
// column, band or list.
Values ReadValues(const plat::IniFile& ini, const std::string& section) {
  Values v;
  for (auto& [k, value] : ini.ReadSection(section)) v[k] = value;
  return v;
}
bool Has(const Values& v, const std::string& key) { return v.count(key) != 0; }
// A missing key, a text that does not start with a number and a number too large for int all give
// 0. Callers that must tell a stored 0 from an absent value ask Has first.
int IntOf(const Values& v, const std::string& key) {
  try {
    return std::stoi(v.at(key));
  } catch (...) {
    return 0;
  }
}

// A font's look values; size first, then height, so the stored height decides.
void LoadFont(const Values& v, const std::string& prefix, plat::LOGFONT& f) {
  // Each value is taken only when present, so the font passed in supplies the defaults for the
  // rest.
  if (Has(v, prefix + "Charset")) f.lfCharSet = static_cast<plat::BYTE>(IntOf(v, prefix + "Charset"));
  if (Has(v, prefix + "Name")) f.lfFaceName = v.at(prefix + "Name");
  // Points to pixels at 96 dpi, rounded by the 36; the minus sign means character height in a
  // LOGFONT. Size 9 gives -900 / 72 = -12 and size 10 gives -996 / 72 = -13.
  if (Has(v, prefix + "Size")) f.lfHeight = -(IntOf(v, prefix + "Size") * 96 + 36) / 72;
  if (Has(v, prefix + "Heigth")) f.lfHeight = IntOf(v, prefix + "Heigth");
  if (Has(v, prefix + "Pitch")) {
    int p = IntOf(v, prefix + "Pitch");
    // Replaces the two pitch bits and keeps the family bits above them: 0x22 with a stored 2
    // becomes 0x21. Numbers outside 1 to 3 are ignored.
    if (p >= 1 && p <= 3) f.lfPitchAndFamily = static_cast<plat::BYTE>((f.lfPitchAndFamily & ~3) | (p - 1));
  }
}
void SaveFont(plat::IniFile& ini, const std::string& section, const std::string& prefix, const plat::LOGFONT& f,
              plat::COLORREF color) {
  // The keys are the prefix plus a fixed ending and have to match those LoadFont looks up. With
  // the prefix "HeaderFont" the colour lands in "HeaderFontColor", which the loader reads itself
  // because a LOGFONT carries no colour.
  ini.SetInt(section, prefix + "Charset", f.lfCharSet);
  ini.SetString(section, prefix + "Name", f.lfFaceName);
  // The way back from pixels to points: -12 gives 912 / 96 = 9. The rounding can lose a pixel,
  // since -14 gives size 11 and size 11 loads as -15. That is why the exact height is stored as
  // well and applied last. A height of 0 or above is stored unchanged.
  ini.SetInt(section, prefix + "Size", f.lfHeight < 0 ? (-f.lfHeight * 72 + 48) / 96 : f.lfHeight);
  ini.SetInt(section, prefix + "Color", static_cast<int>(color));
  ini.SetInt(section, prefix + "Heigth", f.lfHeight);
  ini.SetInt(section, prefix + "Pitch", PitchToStored(f.lfPitchAndFamily));
}

}  // namespace

const std::vector<ListRowLayout>& MainWindowLists() {
  // Each entry names the list, its page and the row's fields as "name|type", in row order. The
  // place of a field fixes its tag, and with it the heading, the column name and the stored
  // settings. A new field in the middle shifts all of these for the fields behind it, while one
  // added at the end leaves them alone. The table is built on the first call and lives until the
  // program ends.
  static const std::vector<ListRowLayout> lists = {
    {FrameList::FillReturns, FramePage::Tickets, {"Real|ftString"}},
    {FrameList::PickedQuotes, FramePage::PickedQuotes, {"Code|ftString", "Name|ftString", "LastPrice|ftFloat", "BuyPrice|ftFloat", "BuyAmount|ftInteger", "SalePrice|ftFloat", "SaleAmount|ftInteger", "BusinAmount|ftInteger", "HoldAmount|ftInteger", "Direction|ftFloat", "Directionscal|ftFloat", "HighPrice|ftFloat", "LowPrice|ftFloat", "SquarePrice|ftFloat", "OpenPrice|ftFloat", "BuyPrice2|ftFloat", "BuyAmount2|ftInteger", "BuyPrice3|ftFloat", "BuyAmount3|ftInteger", "BuyPrice4|ftFloat", "BuyAmount4|ftInteger", "BuyPrice5|ftFloat", "BuyAmount5|ftInteger", "SalePrice2|ftFloat", "SaleAmount2|ftInteger", "SalePrice3|ftFloat", "SaleAmount3|ftInteger", "SalePrice4|ftFloat", "SaleAmount4|ftInteger", "SalePrice5|ftFloat", "SaleAmount5|ftInteger"}},
    {FrameList::ShanghaiQuotes, FramePage::ShanghaiQuotes, {"Code|ftString", "Name|ftString", "LastPrice|ftFloat", "BuyPrice|ftFloat", "BuyAmount|ftInteger", "SalePrice|ftFloat", "SaleAmount|ftInteger", "BusinAmount|ftInteger", "HoldAmount|ftInteger", "Direction|ftFloat", "Directionscal|ftFloat", "HighPrice|ftFloat", "LowPrice|ftFloat", "SquarePrice|ftFloat", "OpenPrice|ftFloat", "BuyPrice2|ftFloat", "BuyAmount2|ftInteger", "BuyPrice3|ftFloat", "BuyAmount3|ftInteger", "BuyPrice4|ftFloat", "BuyAmount4|ftInteger", "BuyPrice5|ftFloat", "BuyAmount5|ftInteger", "SalePrice2|ftFloat", "SaleAmount2|ftInteger", "SalePrice3|ftFloat", "SaleAmount3|ftInteger", "SalePrice4|ftFloat", "SaleAmount4|ftInteger", "SalePrice5|ftFloat", "SaleAmount5|ftInteger"}},
    {FrameList::DalianQuotes, FramePage::DalianQuotes, {"Code|ftString", "Name|ftString", "LastPrice|ftFloat", "BuyPrice|ftFloat", "BuyAmount|ftInteger", "SalePrice|ftFloat", "SaleAmount|ftInteger", "BusinAmount|ftInteger", "HoldAmount|ftInteger", "Direction|ftFloat", "Directionscal|ftFloat", "HighPrice|ftFloat", "LowPrice|ftFloat", "SquarePrice|ftFloat", "OpenPrice|ftFloat", "BuyPrice2|ftFloat", "BuyAmount2|ftInteger", "BuyPrice3|ftFloat", "BuyAmount3|ftInteger", "BuyPrice4|ftFloat", "BuyAmount4|ftInteger", "BuyPrice5|ftFloat", "BuyAmount5|ftInteger", "SalePrice2|ftFloat", "SaleAmount2|ftInteger", "SalePrice3|ftFloat", "SaleAmount3|ftInteger", "SalePrice4|ftFloat", "SaleAmount4|ftInteger", "SalePrice5|ftFloat", "SaleAmount5|ftInteger"}},
    {FrameList::ZhengzhouQuotes, FramePage::ZhengzhouQuotes, {"Code|ftString", "Name|ftString", "LastPrice|ftFloat", "BuyPrice|ftFloat", "BuyAmount|ftInteger", "SalePrice|ftFloat", "SaleAmount|ftInteger", "BusinAmount|ftInteger", "HoldAmount|ftInteger", "Direction|ftFloat", "Directionscal|ftFloat", "HighPrice|ftFloat", "LowPrice|ftFloat", "SquarePrice|ftFloat", "OpenPrice|ftFloat", "BuyPrice2|ftFloat", "BuyAmount2|ftInteger", "BuyPrice3|ftFloat", "BuyAmount3|ftInteger", "BuyPrice4|ftFloat", "BuyAmount4|ftInteger", "BuyPrice5|ftFloat", "BuyAmount5|ftInteger", "SalePrice2|ftFloat", "SaleAmount2|ftInteger", "SalePrice3|ftFloat", "SaleAmount3|ftInteger", "SalePrice4|ftFloat", "SaleAmount4|ftInteger", "SalePrice5|ftFloat", "SaleAmount5|ftInteger"}},
    {FrameList::FinancialQuotes, FramePage::FinancialQuotes, {"Code|ftString", "Name|ftString", "LastPrice|ftFloat", "BuyPrice|ftFloat", "BuyAmount|ftInteger", "SalePrice|ftFloat", "SaleAmount|ftInteger", "BusinAmount|ftInteger", "HoldAmount|ftInteger", "Direction|ftFloat", "Directionscal|ftFloat", "HighPrice|ftFloat", "LowPrice|ftFloat", "SquarePrice|ftFloat", "OpenPrice|ftFloat", "BuyPrice2|ftFloat", "BuyAmount2|ftInteger", "BuyPrice3|ftFloat", "BuyAmount3|ftInteger", "BuyPrice4|ftFloat", "BuyAmount4|ftInteger", "BuyPrice5|ftFloat", "BuyAmount5|ftInteger", "SalePrice2|ftFloat", "SaleAmount2|ftInteger", "SalePrice3|ftFloat", "SaleAmount3|ftInteger", "SalePrice4|ftFloat", "SaleAmount4|ftInteger", "SalePrice5|ftFloat", "SaleAmount5|ftInteger"}},
    {FrameList::Orders, FramePage::NormalTicket, {"EntrustNo|ftInteger", "Status|ftString", "Code|ftString", "Bs|ftString", "Hd|ftString", "Price|ftInteger", "EntrustAmount|ftInteger", "BusinAmount|ftInteger", "Hedge|ftString", "ExchType|ftString", "Account|ftString", "i_client_no|ftInteger", "ErrorMessage|ftString", "position_str|ftString", "futu_entrust_prop|ftString", "sarbicodeid|ftString", "weave_type|ftString"}},
    {FrameList::AgentOrders, FramePage::AgentTicket, {"i_combine_serial_no|ftInteger", "i_group_no|ftInteger", "i_client_no|ftInteger", "c_base_type_c|ftString", "v_report_code|ftString", "c_bs|ftString", "c_direction|ftString", "e_entrust_price|ftInteger", "i_entrust_amount|ftInteger", "i_busin_amount|ftInteger", "i_cancel_amount|ftInteger", "c_hedge_c|ftString", "i_brath_no|ftInteger", "i_time|ftInteger", "c_base_type|ftString", "c_hedge|ftString", "s_entrust_status|ftString"}},
    {FrameList::OrderQuery, FramePage::OrderQuery, {"EntrustDate|ftInteger", "EntrustTime|ftInteger", "EntrustNo|ftInteger", "Code|ftString", "Bs|ftString", "Hd|ftString", "Price|ftInteger", "EntrustAmount|ftInteger", "BusinAmount|ftInteger", "BusinPrice|ftInteger", "Status|ftString", "FrozenBala|ftFloat", "i_client_no|ftInteger", "futu_entrust_prop|ftString", "sarbicodeid|ftString", "weave_type|ftString", "Account|ftString", "ConfirmSerial|ftString", "Hedge|ftString", "CombineType|ftString", "ExchType|ftString", "ErrorMessage|ftString", "position_str|ftString", "forceclose_reason_name|ftString"}},
    {FrameList::FillQuery, FramePage::FillQuery, {"i_client_no|ftInteger", "BusinDate|ftInteger", "DetailSerial|ftInteger", "EntrustNo|ftString", "Code|ftString", "Bs|ftString", "Hd|ftString", "BusinPrice|ftInteger", "BusinAmount|ftInteger", "BusinTime|ftInteger", "Account|ftString", "BusinFare|ftInteger", "position_str|ftString"}},
    {FrameList::TicketHoldings, FramePage::NormalTicket, {"Code|ftString", "Bs|ftString", "TodayOpenEnableAmount|ftInteger", "HisOpenEnableAmount|ftInteger", "TotalEnableAmount|ftInteger", "TotalAmount|ftInteger", "OpenAvgPrice|ftInteger", "Bail|ftInteger", "HoldProfit|ftInteger", "HoldProfitF|ftInteger", "Account|ftString", "ExchType|ftString"}},
    {FrameList::Holdings, FramePage::FundsAndHoldings, {"Code|ftString", "Bs|ftString", "TodayOpenEnableAmount|ftInteger", "HisOpenEnableAmount|ftInteger", "TotalEnableAmount|ftInteger", "TotalAmount|ftInteger", "OpenAvgPrice|ftInteger", "Bail|ftInteger", "HoldProfit|ftInteger", "HoldProfitF|ftInteger", "Account|ftString", "ProfitPoint|ftString", "ExchType|ftString"}},
    {FrameList::CombinationHoldings, FramePage::FundsAndHoldings, {"Code|ftString", "TodayOpenBuyEnableAmount|ftInteger", "TodayOpenSellEnableAmount|ftInteger", "TotalBuyEnableAmount|ftInteger", "TotalSellEnableAmount|ftInteger", "BuyAvgPrice|ftInteger", "SellAvgPrice|ftInteger", "HoldProfit|ftInteger", "ExchType|ftString"}},
    {FrameList::TicketCombinationHoldings, FramePage::NormalTicket, {"Code|ftString", "TodayOpenBuyEnableAmount|ftInteger", "TodayOpenSellEnableAmount|ftInteger", "TotalBuyEnableAmount|ftInteger", "TotalSellEnableAmount|ftInteger", "BuyAvgPrice|ftInteger", "SellAvgPrice|ftInteger", "HoldProfit|ftInteger", "ExchType|ftString"}},
    {FrameList::CashFlow, FramePage::CashFlow, {"ClientId|ftInteger", "Date|ftInteger", "Serial|ftInteger", "BusinFlag|ftInteger", "FlagName|ftString", "PreBala|ftFloat", "OccurBala|ftFloat", "PostBala|ftFloat", "Summary|ftString", "position_str|ftString"}},
    {FrameList::PreEntered, FramePage::PreEntered, {"Choose|ftString", "PreEntrustNo|ftInteger", "Code|ftString", "Bs|ftString", "Hd|ftString", "Price|ftInteger", "Amount|ftInteger", "Status|ftString", "Hedge|ftString", "Time|ftString", "futuexchtype|ftString", "fundaccount|ftString", "bChoose|ftString"}},
    {FrameList::UnpickedQuoteCodes, FramePage::QuoteSettings, {"Code|ftString", "Name|ftString"}},
    {FrameList::PickedQuoteCodes, FramePage::QuoteSettings, {"Code|ftString", "Name|ftString"}},
    {FrameList::ContractMargins, FramePage::ContractInfo, {"ExchType|ftString", "Code|ftString", "Name|ftString", "AmountPerHand|ftString", "PriceStep|ftString", "MinOpenAmount|ftString", "MaxOpenAmount|ftString", "BailRatio|ftString"}},
    {FrameList::BankAccounts, FramePage::BankTransfer, {"BankId|ftString", "BankName|ftString", "BankAccount|ftString", "PersonalId|ftString", "c_password_flag|ftString", "c_personalid_flag|ftString", "c_source_flag|ftString", "l_a_start_time|ftString", "l_a_end_time|ftString", "l_p_start_time|ftString", "l_p_end_time|ftString", "c_bank_status|ftString", "c_status|ftString"}},
    {FrameList::BankTransfers, FramePage::BankTransfer, {"l_date|ftString", "l_time|ftString", "l_detail_serial|ftString", "vc_trans_type|ftString", "c_status|ftString", "en_occur_balance|ftString", "vc_summary|ftString", "c_bank_id|ftString", "ClientId|ftInteger", "vc_bank_serial|ftString"}},
    {FrameList::AgentGroups, FramePage::AgentSettings, {"i_group_no|ftInteger", "v_group_name|ftString", "c_base_type_c|ftString", "c_base_type|ftString"}},
    {FrameList::AgentCheckedClients, FramePage::AgentTicket, {"i_client_no|ftInteger", "v_client_name|ftString"}},
    {FrameList::AgentClients, FramePage::AgentSettings, {"i_client_no|ftInteger", "v_client_name|ftString"}},
    {FrameList::AgentGroupMembers, FramePage::AgentSettings, {"i_client_no|ftInteger", "i_base_ratio|ftInteger", "order_no|ftInteger"}},
    {FrameList::StopCodes, FramePage::StopSettings, {"v_report_code|ftString", "c_active|ftString", "i_order_amount|ftInteger", "i_spring_stoploss_count|ftInteger", "i_spring_stopprofit_count|ftInteger"}},
    {FrameList::DefaultAmounts, FramePage::TicketSettings, {"v_report_code|ftString", "amountB|ftInteger", "amountS|ftInteger", "BSPrice|ftString", "en_price_step|ftString"}},
    {FrameList::StopOrders, FramePage::StopOrders, {"i_date|ftInteger", "i_combine_serial_no|ftInteger", "c_status|ftString", "c_spring_status|ftString", "v_report_code|ftString", "c_bs|ftString", "c_direction|ftString", "e_entrust_price|ftInteger", "i_entrust_amount|ftInteger", "i_open_amount|ftInteger", "i_drop_amount|ftInteger", "v_summary|ftString", "e_spring_stoploss|ftInteger", "e_spring_stopprofit|ftInteger", "i_spring_stoploss_count|ftInteger", "c_spring_price_type|ftString", "e_spring_price|ftInteger", "i_spring_stopprofit_count|ftInteger", "c_spring_price_type2|ftString", "e_spring_price2|ftInteger", "i_valid_date|ftInteger", "c_hedge|ftString"}},
    {FrameList::PriceTriggers, FramePage::PriceTrigger, {"i_date|ftInteger", "i_combine_serial_no|ftInteger", "c_status|ftString", "c_spring_status|ftString", "v_report_code|ftString", "c_bs|ftString", "c_direction|ftString", "i_entrust_amount|ftInteger", "c_price_type|ftString", "c_price_mode|ftString", "e_compare_price|ftInteger", "i_spring_count|ftInteger", "c_spring_price_type|ftString", "e_spring_price|ftInteger", "e_spring_price_diff|ftInteger", "v_summary|ftString", "i_valid_date|ftInteger", "c_hedge|ftString"}},
    {FrameList::FillTriggers, FramePage::FillTrigger, {"i_date|ftInteger", "i_combine_serial_no|ftInteger", "c_status|ftString", "c_spring_status|ftString", "v_report_code|ftString", "c_bs|ftString", "c_direction|ftString", "i_entrust_amount|ftInteger", "e_entrust_price|ftInteger", "i_busin_amount|ftInteger", "i_springed_amount|ftInteger", "v_report_code2|ftString", "c_bs2|ftString", "c_direction2|ftString", "i_entrust_amount2|ftInteger", "e_spring_price|ftInteger", "v_summary|ftString", "c_spring_price_type|ftString", "e_spring_price_diff|ftInteger", "c_hedge|ftString", "c_hedge2|ftString"}},
    {FrameList::ArbitrageOrders, FramePage::Arbitrage, {"i_date|ftInteger", "i_combine_serial_no|ftInteger", "c_status|ftString", "c_spring_status|ftString", "c_direction|ftString", "c_type|ftString", "v_report_code|ftString", "c_bs|ftString", "i_entrust_amount|ftInteger", "e_spring_price_diff|ftInteger", "v_report_code2|ftString", "c_bs2|ftString", "i_entrust_amount2|ftInteger", "e_spring_price_diff2|ftInteger", "e_arbitrage_price_diff|ftInteger", "e_updown_diff|ftInteger", "v_summary|ftString", "c_direction|ftString", "e_spring_price|ftInteger", "e_spring_price2|ftInteger", "c_hedge|ftString", "c_hedge2|ftString", "i_valid_date|ftInteger", "c_spring_price_type|ftString", "c_spring_price_type2|ftString"}},
    {FrameList::BatchOrders, FramePage::BatchOrders, {"i_combine_serial_no|ftInteger", "v_report_code|ftString", "c_bs|ftString", "c_direction|ftString", "e_entrust_price|ftInteger", "i_entrust_amount|ftInteger", "c_hedge|ftString", "s_entrust_status|ftString"}},
    {FrameList::Appointments, FramePage::Services, {"init_date|ftInteger", "draw_type|ftString", "max_balance|ftString", "precont_date|ftInteger", "execute_date|ftInteger", "treat_status_name|ftString", "remark|ftString", "serial_no|ftString", "bank_no|ftString", "treat_status|ftString", "valid_date|ftString", "draw_typeid|ftString"}},
    {FrameList::UpgradeFiles, FramePage::Upgrade, {"Name|ftString", "Size|ftString", "Date|ftString"}},
    {FrameList::TicketFieldOrder, FramePage::TicketSettings, {"Key"}},
  };
  return lists;
}

// The pointer leads into the static table, so it stays valid and is not the caller's to free. Null
// means that the list has no row layout, which callers have to check.
const ListRowLayout* FindListRowLayout(FrameList list) {
  for (const ListRowLayout& l : MainWindowLists())
    if (list == l.List) return &l;
  return nullptr;
}

// Tag 10 of dxTreeListCombineEntrust gives "dxTreeListColumn179", and tag 3 of dxTreeListEntrust
// gives "dxTreeListEntrustColumn3". The result is also the last part of the column's ini section,
// so a changed name leaves the user's saved width and place behind.
std::string ListColumnName(std::string_view list, int tag) {
  for (const NamedColumn& c : kNamedColumns)
    if (list == c.List && tag == c.Tag) return c.Name;
  return std::string(list) + "Column" + std::to_string(tag);
}

// The steps build on each other: hiding and banding both go by the tags of columns that already
// exist, so they come after the loop.
void SetUpListColumns(TCustomNewList& list, std::string_view formName, const ListRowLayout& layout) {
  list.Loaded(std::string(formName));
  list.Fields = layout.Fields;
  const char* name = ListObjectName(layout.List);
  const std::vector<std::string> headings = ListHeadings(name);
  // Every field gets a column, also one that will not be shown. This keeps the tag equal to the
  // field's place plus one, which the headings, the bands and the named columns rely on.
  for (std::size_t i = 0; i < layout.Fields.size(); ++i) {
    int tag = static_cast<int>(i) + 1;
    list.AddColumn(ListColumnName(name, tag), i < headings.size() ? headings[i] : std::string(), tag);
  }
  HideUnheadedColumns(list, layout);
  SetUpListBands(list, name);
}

// A list that is not in the table stays without bands.
void SetUpListBands(TCustomNewList& list, std::string_view listName) {
  for (const ListBands& b : kListBands) {
    // A list that already has bands is left as it is, so calling this again does not add a second
    // set.
    if (listName != b.List || list.BandCount() > 0) continue;
    if (b.FixedFields == 0) {
      list.AddBand(b.Caption);
      list.SetBandsShown(true);
      return;
    }
    // The left band is added first and marked as fixed. The numbers AddBand returns are what
    // SetColumnBand expects.
    const int fixed = list.AddBand("", true);
    const int rest = list.AddBand("");
    // Goes by tag, not by column number: with two fixed fields, tags 1 and 2 join the left band
    // and 3 and up the other.
    for (int c = 0; c < list.ColumnCount(); ++c) list.SetColumnBand(c, list.Column(c).tag <= b.FixedFields ? fixed : rest);
    return;
  }
}

// Widens a column but never narrows it. It measures with the header's current font, so it has to
// run after the font is set.
void FitColumnToHeading(TCustomNewList& list, int c) {
  QHeaderView* header = list.horizontalHeader();
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // Text width plus the style's margin on both sides and 2 pixels to spare. A heading 60 wide with
  // a margin of 4 needs 70: a column of 50 grows to 70, one of 90 stays.
  const int need = QFontMetrics(header->font()).horizontalAdvance(QString::fromStdString(list.Column(c).caption)) +
                   2 * margin + 2;
  if (need > list.Column(c).width) list.SetColumnWidth(c, need);
}

// Hides the columns whose field has an empty heading or lies past the last one. It does not show
// any column, so one hidden for another reason stays hidden.
void HideUnheadedColumns(TCustomNewList& list, const ListRowLayout& layout) {
  const std::vector<std::string> headings = ListHeadings(ListObjectName(layout.List));
  for (int c = 0; c < list.ColumnCount(); ++c) {
    // Tag 1 is field 0. The max keeps a tag of 0 from becoming -1 and then a huge unsigned index;
    // such a column is judged by the first heading.
    const std::size_t field = static_cast<std::size_t>(std::max(list.Column(c).tag - 1, 0));
    if (field >= headings.size() || headings[field].empty()) list.SetColumnVisible(c, false);
  }
}

// Joined without a separator, so UserConfigDir has to end with one.
std::string LayoutStoreFile() { return plat::UserConfigDir() + "Deltrex/ListLayouts.ini"; }

// The root section of a list, for example "_frmMain_dxTreeListEntrust". The column and band
// sections begin with it too, and DeleteFormLayouts depends on that.
std::string LayoutKey(std::string_view formName, std::string_view listName) {
  return "_" + std::string(formName) + "_" + std::string(listName);
}

// For example "_frmMain_dxTreeListEntrust\Columns\dxTreeListEntrustColumn3". The backslashes are
// part of one flat section name.
std::string ColumnKey(std::string_view formName, std::string_view listName, std::string_view column) {
  return LayoutKey(formName, listName) + "\\Columns\\" + std::string(column);
}

// The number is the band's own, counted from 0, not its place on screen; the place is stored
// inside the section as Index.
std::string BandKey(std::string_view formName, std::string_view listName, int band) {
  return LayoutKey(formName, listName) + "\\Band\\Band" + std::to_string(band);
}

// Changes the file, not a list on screen; the column follows when the layout is loaded next. Width
// and Index in the same section are not written here.
bool ForceColumnVisible(const std::string& store, std::string_view formName, std::string_view listName,
                        std::string_view column, bool visible) {
  return plat::IniWriteString(store, ColumnKey(formName, listName, column), "Visible", visible ? "1" : "0");
}

// Sets the visibility of the login-dependent columns in the store before the lists load it,
// overriding what was saved there. All changes are collected in one IniFile and written once, and
// the result is whether that write succeeded.
bool WriteForcedColumns(const std::string& store, const ForcedColumns& f) {
  plat::IniFile ini(store);
  // The column parameter is auto because the calls pass three different enums. Their values serve
  // as tags, so each has to equal the place of its field in the row, counted from 1.
  auto force = [&](const char* list, auto column, bool visible) {
    ini.SetString(ColumnKey("frmMain", list, ListColumnName(list, static_cast<int>(column))), "Visible",
                  visible ? "1" : "0");
  };
  force("dxTreeListQueryBusin", FillColumn::Fee, f.ShowFee);
  // These two are written as hidden whatever the flags say, so a layout saved with them visible
  // does not bring them back.
  force("dxTreeListCombineEntrust", AgentOrderColumn::FilledAmount, false);
  force("dxTreeListCombineEntrust", AgentOrderColumn::CancelledAmount, false);
  force("NewListCodeBail", ContractColumn::MarginRatio, f.ShowMarginRatio);
  return ini.Save();
}

// Applies columns first, then bands, then the look and the fonts. Whatever is missing from the
// store leaves the list as it was set up. The result says whether any section of this list held a
// value; false means there was no saved layout.
bool LoadTreeListLayout(TCustomNewList& list, std::string_view listName, const std::string& store) {
  list.SetDefaultTags();
  plat::IniFile ini(store);
  const std::string form = list.OwnerFormName();
  bool found = false;
  struct Placed {
    int column, index;
  };
  // The moves are gathered first and made after the loop, because they have to run in the order of
  // their target places, not in that of the column numbers.
  std::vector<Placed> order;
  for (int c = 0; c < list.ColumnCount(); ++c) {
    Values v = ReadValues(ini, ColumnKey(form, listName, list.Column(c).name));
    // A column without a section keeps its state, as happens when a field was added after the
    // layout was saved.
    if (v.empty()) continue;
    found = true;
    if (Has(v, "Visible")) list.SetColumnVisible(c, IntOf(v, "Visible") != 0);
    // A width that is 0, negative or unreadable is skipped, so a damaged entry cannot make a
    // visible column vanish.
    if (Has(v, "Width") && IntOf(v, "Width") > 0) list.SetColumnWidth(c, IntOf(v, "Width"));
    // The clamp keeps an index from a layout with more columns inside the present range: with 12
    // columns, a stored 15 becomes 11.
    if (Has(v, "Index")) order.push_back({c, std::clamp(IntOf(v, "Index"), 0, list.ColumnCount() - 1)});
  }
  // Placed left to right, so each move lands where the stored index says.
  std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });
  // With A, B, C stored at 2, 0, 1, the moves are B to 0 (B A C), C to 1 (B C A) and A to 2, which
  // is already right. In column order, a later move could push an earlier one out of its place.
  for (const Placed& p : order) list.MoveColumn(p.column, p.index);
  // The bands' order and visibility; their widths are their columns'.
  std::vector<Placed> bands;
  // Runs only over bands the list really has, so the Band0 section that saving writes for a list
  // without bands is passed over here.
  for (int b = 0; b < list.BandCount(); ++b) {
    Values v = ReadValues(ini, BandKey(form, listName, b));
    if (v.empty()) continue;
    found = true;
    if (Has(v, "Visible")) list.SetBandVisible(b, IntOf(v, "Visible") != 0);
    // Here the column member of Placed carries the band's number.
    if (Has(v, "Index")) bands.push_back({b, std::clamp(IntOf(v, "Index"), 0, list.BandCount() - 1)});
  }
  std::sort(bands.begin(), bands.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });
  for (const Placed& p : bands) list.MoveBand(p.column, p.index);

  // If the section is empty, none of the checks below finds a key. The two fonts are then set
  // again just as they were.
  Values look = ReadValues(ini, LayoutKey(form, listName));
  if (!look.empty()) found = true;
  if (Has(look, "ShowHeader")) list.SetHeaderShown(IntOf(look, "ShowHeader") != 0);
  if (Has(look, "ShowIndicator")) list.SetIndicatorShown(IntOf(look, "ShowIndicator") != 0);
  // A number outside 1 to 3 leaves the present look.
  if (Has(look, "LookAndFeel")) {
    switch (IntOf(look, "LookAndFeel")) {
      case 1: list.SetLook(plat::GridLook::Flat); break;
      case 2: list.SetLook(plat::GridLook::Standard); break;
      case 3: list.SetLook(plat::GridLook::UltraFlat); break;
      default: break;
    }
  }
  if (Has(look, "dxTreeListColor")) list.SetColor(static_cast<plat::COLORREF>(IntOf(look, "dxTreeListColor")));
  // Starts from the list's present font, so a store that holds just some of the values changes
  // just those.
  plat::LOGFONT font = list.ListFont();
  LoadFont(look, "dxTreeListFont", font);
  list.SetListFont(font);
  if (Has(look, "HeaderColor")) list.SetHeaderColor(static_cast<plat::COLORREF>(IntOf(look, "HeaderColor")));
  plat::LOGFONT header = list.HeaderFont();
  LoadFont(look, "HeaderFont", header);
  plat::COLORREF headerColor = list.HeaderFontColor();
  if (Has(look, "HeaderFontColor")) headerColor = static_cast<plat::COLORREF>(IntOf(look, "HeaderFontColor"));
  // Has to come before the fitting below, which measures in this font. Fitting also comes after
  // the stored widths: a saved 40 under a heading that needs 70 ends up as 70.
  list.SetHeaderFont(header, headerColor);
  // In the font it now has, every heading shows whole.
  for (int c = 0; c < list.ColumnCount(); ++c) FitColumnToHeading(list, c);
  list.ClearSortMarks();
  return found;
}

// Writes the state LoadTreeListLayout reads, under the same keys. The file is opened with its
// present content, so the other lists' sections survive, and nothing reaches the disk before Save.
// The result is whether that succeeded.
bool SaveTreeListLayout(const TCustomNewList& list, std::string_view listName, const std::string& store) {
  plat::IniFile ini(store);
  const std::string form = list.OwnerFormName();
  int width = 0;
  for (int c = 0; c < list.ColumnCount(); ++c) {
    const plat::TreeListColumn& col = list.Column(c);
    std::string section = ColumnKey(form, listName, col.name);
    ini.SetString(section, "Visible", col.visible ? "1" : "0");
    // The section is found by the column's name, while Index records where the column stands on
    // screen. That is how a rearranged list finds its way back.
    ini.SetInt(section, "Index", list.VisualIndex(c));
    ini.SetInt(section, "Width", col.width);
    // Hidden columns are left out of the sum, which becomes the width of the single band written
    // below.
    if (col.visible) width += col.width;
  }
  // A list without bands is stored as one visible band 0 as wide as its visible columns: 60 and 80
  // shown with 50 hidden give 140.
  if (list.BandCount() == 0) {
    const std::string band = BandKey(form, listName, 0);
    ini.SetInt(band, "ID", 0);
    ini.SetString(band, "Visible", "1");
    ini.SetInt(band, "Width", width);
    ini.SetInt(band, "Index", 0);
  }
  for (int b = 0; b < list.BandCount(); ++b) {
    const std::string band = BandKey(form, listName, b);
    ini.SetInt(band, "ID", b);
    ini.SetString(band, "Visible", list.Band(b).visible ? "1" : "0");
    ini.SetInt(band, "Width", list.BandWidth(b));
    // Where the band stands on screen, which the loader sorts by, while ID and the section name
    // keep its own number.
    ini.SetInt(band, "Index", list.BandVisualIndex(b));
  }
  std::string key = LayoutKey(form, listName);
  ini.SetString(key, "ShowHeader", list.HeaderShown() ? "1" : "0");
  ini.SetString(key, "ShowIndicator", list.IndicatorShown() ? "1" : "0");
  ini.SetInt(key, "LookAndFeel", LookToStored(list.Look()));
  // The colour goes through int both ways. One with its top bit set is stored as a negative
  // number, and the cast when loading restores the same bits.
  ini.SetInt(key, "dxTreeListColor", static_cast<int>(list.Color()));
  SaveFont(ini, key, "dxTreeListFont", list.ListFont(), 0);
  ini.SetInt(key, "HeaderColor", static_cast<int>(list.HeaderColor()));
  SaveFont(ini, key, "HeaderFont", list.HeaderFont(), list.HeaderFontColor());
  return ini.Save();
}

// Drops the saved layouts of one form, so its lists fall back to their set-up state at the next
// load. Lists on screen do not change.
bool DeleteFormLayouts(const std::string& store, std::string_view formName) {
  plat::IniFile ini(store);
  // The closing underscore ends the form's name, so "frmMain" does not also match a form called
  // "frmMain2". Column and band sections share this beginning and go along with their list.
  std::string prefix = "_" + std::string(formName) + "_";
  for (const std::string& section : ini.SectionNames())
    if (section.compare(0, prefix.size(), prefix) == 0) ini.DeleteSection(section);
  return ini.Save();
}

}  // namespace deltrex
