/*
 * Supplies the column headings by list name, and through them decides which fields the user sees.
 * The quote lists take their captions from the quote board and the others from a table in this
 * file. The column set-up matches headings to row fields purely by position, so a heading added,
 * dropped or moved here shifts the meaning of those after it.
 */
#include "onlinetrade/main/list_headings.h"

#include "onlinetrade/main/quote_board.h"

namespace deltrex {

namespace {

// One list's headings, matched to the row layout by place: entry 0 belongs to the first field,
// whose column has tag 1.
struct Headings {
  const char* List;
  // May be shorter than the row, in which case the remaining fields stay hidden. In
  // dxTreeListEntrust the places 9, 10, 13 and 14 are empty, which keeps the later headings above
  // their own fields.
  std::vector<const char*> Fields;   // "" keeps the field out of sight
};

// Fields the user never reads (paging positions, raw codes kept for requests) have no heading.
const Headings kHeadings[] = {
    {"dxTreeListRealBack", {"回报信息"}},
    {"dxTreeListEntrust",
     {"委托号", "状态", "合约", "买卖", "开平", "价格", "委手", "成手", "", "", "交易编码", "资产帐号", "", "",
      "期货委托属性", "套利合约代码", "组合委托类型"}},
    {"dxTreeListCombineEntrust",
     {"序号", "组号", "资产帐号", "下单方式", "合约", "买卖", "开平", "价格", "委托手数", "成交手数", "撤单手数",
      "投保", "批号"}},
    {"dxTreeListQueryEntrust",
     {"委托日期", "委托时间", "委托号", "合约", "买卖", "开平", "价格", "委手", "成手", "成交均价", "状态",
      "冻结/解冻资金", "资产帐号", "期货委托属性", "套利合约代码", "组合委托类型"}},
    {"dxTreeListQueryBusin",
     {"资产帐号", "成交日期", "成交序号", "委托号", "合约", "买卖", "开平", "成交价格", "手数", "成交时间", "交易编码",
      "手续费"}},
    {"NewListHoldInfo",
     {"合约", "买卖", "今开可用", "老仓可用", "总可用", "总持仓", "开仓均价", "履约保证金", "盯市盈亏", "浮动盈亏",
      "交易编码"}},
    {"dxTreeListHoldsInfo",
     {"合约", "买卖", "今开可用", "历史开可用", "总可用", "总持仓", "开仓均价", "履约保证金", "盯市盈亏", "浮动盈亏",
      "交易编码", "盈亏点数"}},
    {"lstCombinehold", {"合约", "今买持量", "今卖持量", "总买持量", "总卖持量", "买均价", "卖均价", "浮动盈亏"}},
    {"lstCombineNewListHoldInfo",
     {"合约", "今买持量", "今卖持量", "总买持量", "总卖持量", "买均价", "卖均价", "浮动盈亏"}},
    {"dxTreeListQueryCurrent",
     {"资产帐号", "发生日期", "流水号", "业务类型", "业务简称", "发生前余额", "资金发生额", "发生后余额", "备注"}},
    {"dxTreeListPreEntrust",
     {"是否选中", "预委托号", "合约", "买卖", "开平", "价格", "手数", "状态", "套保", "委托时间"}},
    {"dxTreeListUnSelectPriceCode", {"合约代码", "合约名称"}},
    {"dxTreeListSelectPriceCode", {"合约代码", "合约名称"}},
    {"NewListCodeBail",
     {"交易所", "合约代码", "合约名称", "每手吨数", "最小价差", "最小下单手数", "最大下单手数", "保证金比例"}},
    {"NewListBankAccounts", {}},   // kept out of sight: it only feeds the bank box
    {"dxTreeListBankCurrents",
     {"转帐日期", "转帐时间", "期货流水", "转帐类型", "状态", "转帐金额", "备注", "处理银行", "资产帐号"}},
    {"dxTreeListGroup", {"小组编码", "小组简称", "下单方式"}},
    {"dxTreeListCombineEntrustCheckedClients", {"客户编码", "客户简称"}},
    {"dxTreeListClients", {"客户编码", "客户简称"}},
    {"dxTreeListGroupClients", {"客户编码", "基数倍数"}},
    {"dxTreeListStopEntrustCodes", {"合约代码"}},
    {"NewListDefaultAmount", {"合约代码", "买入默认手数", "卖出默认手数", "超买超卖价"}},
    {"dxTreeListStopEntrust",
     {"日期", "序号", "状态", "触发状态", "合约", "买卖", "开平", "价格", "委托手数", "成交手数", "已触发手数",
      "备注"}},
    {"dxTreeListPriceSpringEntrust",
     {"日期", "序号", "状态", "触发状态", "合约", "买卖", "开平", "委托手数", "触发价格", "比较符", "比较价格",
      "触发次数", "委托价", "限价", "价差", "备注"}},
    {"dxTreeListBusinSpringEntrust",
     {"日期", "序号", "状态", "触发状态", "合约", "买卖", "开平", "委托手数", "委托价格", "成交手数", "已触发数",
      "委托合约", "委托买卖", "委托开平", "委托手数", "委托价", "备注"}},
    {"dxTreeListArbitrage",
     {"日期", "序号", "状态", "触发状态", "开平", "套利类型", "合约1", "买卖1", "委托手数1", "价格偏差1", "代码2",
      "买卖2", "委托手数2", "价格偏差2", "套利价差", "偏离停板价差", "备注"}},
    {"dxTreeListBatchEntrusts", {"批号", "合约", "买卖", "开平", "均价", "委托手数", "套保", "状态"}},
    {"dxTreeListBaspeakFund", {"发生日期", "预约类型", "预约金额", "预约日期", "执行日期", "处理状态", "备注"}},
    {"dxTreeListDownLoadFile", {"文件名称", "文件大小", "更新日期"}},
    {"dxTreeListEntrustOrder", {"下单顺序"}},
};

// These lists have no entry in the table above, since their captions are shared with the quote
// board.
constexpr const char* kQuoteLists[] = {"dxTreeListPriceSelected", "dxTreeListPriceSh", "dxTreeListPriceDl",
                                       "dxTreeListPriceZz", "dxTreeListPriceSj"};

}  // namespace

// Compares the exact object name, letter case included. An unknown name gives an empty vector, not
// an error, and HideUnheadedColumns then hides every column of that list, so a new list needs its
// entry here before it shows anything.
std::vector<std::string> ListHeadings(std::string_view list) {
  for (const char* quotes : kQuoteLists)
    if (list == quotes) return QuoteColumnCaptions(list == "dxTreeListPriceSj");
  // The first entry with the name wins, so a second one for the same list would have no effect.
  for (const Headings& h : kHeadings)
    if (list == h.List) return {h.Fields.begin(), h.Fields.end()};
  return {};
}

}  // namespace deltrex
