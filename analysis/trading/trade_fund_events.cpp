// The answers to the user's actions on the order panels and the query page: the funds report, the
// openable volume, a refused order or cancellation and a changed password.
#include <cstdio>
#include <cstring>

#include "analysis/trading/pending_orders.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_query_page_part.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Colours are laid out as 0xBBGGRR, with red in the lowest byte.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
// The library's posted blocks are this long and zero-filled behind their record.
constexpr std::size_t kPostedBlockSize = 512;

// Copies a GBK text out of a posted block as UTF-8, up to the first zero byte or the limit; null
// gives an empty string. The copy outlives the block, so callers can return the block and still
// show the text.
std::string Posted(const void* p, std::size_t limit = 4096) {
  const char* text = static_cast<const char*>(p);
  return p ? plat::GbkToUtf8(std::string(text, strnlen(text, limit))) : std::string();
}

std::string Money(const char* format, double value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// An empty shown code matches nothing. The field is measured with a bound because a code that
// fills it has no terminating zero.
bool SameCode(std::string_view a, const char* field, std::size_t size) {
  return !a.empty() && plat::Utf8EqualNoCase(a, std::string_view(field, strnlen(field, size)));
}

// OnMaxVolume copies this record byte for byte out of the library's block, so its layout must not
// change.
static_assert(sizeof(CZentrikMaxVolumeField) == 16);

}  // namespace

// Replaces or adds the funds part of the one-line label. With funds 200, "可开: 5  资金: 100.00"
// becomes "可开: 5  资金: 200.00", while a label that does not start with the volume head is replaced
// by "资金: 200.00" alone.
std::string FundsLabelText(std::string_view label, double funds) {
  const std::string part = Money("  资金: %.2f", funds);
  const std::string_view volumeHead = "可开: ";
  if (label.substr(0, volumeHead.size()) != volumeHead) return part.substr(2);
  // Keep the volume part; a funds part an earlier answer put behind it goes.
  const std::size_t old = label.find("  资金: ", volumeHead.size());
  // When no funds part is found, old is npos and substr keeps the whole label.
  return std::string(label.substr(0, old)) + part;
}

std::string OrderRefusalText(std::string_view text) {
  std::string out = CutServerMessage(std::string(text));
  // The first phrase found ends the search, so the advice is added once even when several phrases
  // match.
  for (const char* phrase : {"过平仓", "超过可平仓数量", "超过可平今数量", "大于可平仓数量", "超过可平数量"}) {
    if (out.find(phrase) == std::string::npos) continue;
    out += "\r\n\r\n\r\n解决方法：\r\n1. 如持仓数量显示不正确，请在持仓列表中点击鼠标右键，选择“刷新”；\r\n"
           "2. 对于上海期货交易所合约，今仓请使用“平今”，昨仓请使用“平仓”；\r\n"
           "3. 登录交易时，电信用户请选择电信站点，网通用户请选择网通站点。";
    break;
  }
  return out;
}

// The record is the path of a report file, a zero byte, then two doubles: the available funds and
// the futures funds. An error carries a text instead, shown as the query page's hint.
void TradeListsPart::OnReport(bool error, const void* record) {
  if (error) {
    host_.Queries().hint = record ? Posted(record) : "查询失败，系统内存不足。";
    host_.Queries().hintColor = kRed;
    host_.Queries().Refresh();
    return;
  }
  if (!record) return;
  const char* block = static_cast<const char*>(record);
  const std::size_t nameLength = strnlen(block, kPostedBlockSize);
  const std::string path(block, nameLength);
  double funds = 0, futuresFunds = 0;
  // Both figures must lie inside the block: a path of 495 bytes just fits (495 + 1 + 16 = 512),
  // and a longer one leaves them at 0. They are copied with memcpy because they follow a text of
  // varying length and may be unaligned.
  if (nameLength + 1 + 2 * sizeof(double) <= kPostedBlockSize) {
    std::memcpy(&funds, block + nameLength + 1, sizeof funds);
    std::memcpy(&futuresFunds, block + nameLength + 1 + sizeof funds, sizeof futuresFunds);
  }
  host_.Queries().reportText.clear();
  // The text was cleared first, so a file that cannot be read leaves an empty report, not the
  // previous one. The file is removed in either case.
  if (const auto bytes = plat::ReadFileBytes(path, 16u << 20)) host_.Queries().reportText = plat::GbkToUtf8(*bytes);
  plat::RemoveFile(path);
  // Zero also stands for figures that did not fit the block, so the panel then keeps what it
  // shows.
  if (funds != 0.0) {
    if (host_.SessionSettings().SimpleUI) {
      host_.OrderEntry().SetMessageLine(FundsLabelText(host_.OrderEntry().MessageLine().substr(0, 63), funds));
    } else {
      host_.OrderEntry().SetFunds(Money("%.2f", funds));
    }
  }
  // The bank page's 期货资金 is the account's funds the record carries.
  host_.ShowFuturesFunds(Money("%.2f", futuresFunds));
  host_.Queries().hint = "日期格式为YYYYMMDD，如20070801。";
  host_.Queries().hintColor = kBlue;
  host_.Queries().Refresh();
}

// Shows the openable or closable volume, then asks the library for the account's funds. An error
// ends the method before that second query.
void TradeListsPart::OnMaxVolume(bool error, const void* record) {
  if (error) {
    if (host_.SessionSettings().SimpleUI) {
      host_.OrderEntry().SetMessageLine(record ? Posted(record) : "查询可开平数量失败，系统内存不足。", kRed);
      return;
    }
    const std::string text = record ? Posted(record) : "查询可开数量失败，系统内存不足。  ";
    host_.ReturnRecord();
    ShowOrderBox(text, "提示", plat::MB_ICONWARNING);
    return;
  }
  if (record) {
    TradeOrderEntry& entry = host_.OrderEntry();
    CZentrikMaxVolumeField m;
    std::memcpy(&m, record, sizeof m);
    const bool hedge = m.HedgeFlag == '3';
    if (host_.SessionSettings().SimpleUI) {
      const TradeOrderEntry::ShownChoice& shown = entry.ShownSimple();
      const std::string& choice = shown.offset;
      // The user may have changed the contract, side or hedge choice since the query was sent; an
      // answer that no longer fits is dropped. Offset '3', for instance, needs "2.平今" to be chosen
      // still.
      const bool sideMatches = (m.OffsetFlag == '0' && choice == "1.开仓") || (m.OffsetFlag == '3' && choice == "2.平今") ||
                               (m.OffsetFlag == '1' && choice == "3.平仓");
      if (SameCode(shown.contract, m.ContractCode, sizeof m.ContractCode) && sideMatches && hedge == shown.hedge) {
        const char* format = m.OffsetFlag == '0' ? "可开: %i" : m.OffsetFlag == '3' ? "可平今: %i" : "可平: %i";
        char text[48];
        std::snprintf(text, sizeof text, format, int(m.MaxVolume));
        entry.SetMessageLine(text, kBlue);
      }
    } else if (SameCode(entry.ShownMain().contract, m.ContractCode, sizeof m.ContractCode) && m.OffsetFlag == '0' &&
               hedge == entry.ShownMain().hedge) {
      entry.SetOpenable(std::to_string(m.MaxVolume));
    }
  }
  // The fields were copied into m, so the block can go back before the next request and its
  // possible box.
  host_.ReturnRecord();
  const TradeAdapterTable& t = host_.Library().Table();
  char date[16] = {};
  if (t.GetTradeDate) t.GetTradeDate(date);
  date[sizeof date - 1] = 0;
  // A missing entry point counts as failure -1. The date stays an empty string when the library
  // has no GetTradeDate.
  const int r = t.QueryTradingAccount ? t.QueryTradingAccount(date, 1) : -1;
  if (r != 0 && !host_.SessionSettings().SimpleUI) {
    char text[64];
    std::snprintf(text, sizeof text, "查可用资金失败 (%i) ", r);
    ShowOrderBox(text, "提示", plat::MB_ICONWARNING);
  }
}

void TradeListsPart::OnOrderRefused(bool error, const void* record) {
  if (!error) return;
  if (record) {
    const std::string text = OrderRefusalText(Posted(record));
    TradeLogWrite(host_.Library(), 'c', text, true);
    // The text is already copied and logged; the block goes back now because the box can stay open
    // for long.
    host_.ReturnRecord();
    plat::MessageBox(host_.BoxOwner(), text, "错误", plat::MB_ICONWARNING | plat::MB_TOPMOST);
  } else {
    plat::MessageBox(host_.BoxOwner(), "系统内存不足。", "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
  host_.ReturnFocusAfterBox();
}

void TradeListsPart::OnCancelRefused(bool error, const void* record) {
  if (!error) return;
  // The record starts with a 13-byte order number and the message follows it, leaving 499 bytes of
  // the block for the text.
  const std::string text = record ? Posted(static_cast<const char*>(record) + 13, kPostedBlockSize - 13)
                                  : std::string("撤单出错，系统内存不足。");
  TradeListViews::SetLabel(Views().Label13, text, kRed);
  const std::string orderNo =
      record ? std::string(static_cast<const char*>(record), strnlen(static_cast<const char*>(record), 13)) : "";
  host_.ReturnRecord();
  // A running order script deals with refusals of its own cancellations.
  if (!orderNo.empty() && OrderScriptCancelFailed(tables_, host_.Scripts(), orderNo, text)) return;
  ShowOrderBox(text, "错误", plat::MB_ICONERROR);
}

// On error the value is a pointer to a text, or null when memory ran out. On success it is a plain
// number: 0 for the trading password, anything else for the funds password.
void TradeListsPart::OnPasswordChanged(bool error, std::intptr_t value) {
  if (error) {
    const void* text = reinterpret_cast<const void*>(value);
    const std::string message = text ? Posted(text) : "系统内存不足。  ";
    // The error variant carries a posted text, handed back once.
    const auto release = host_.Library().Table().TraderDllFree;
    if (text && release) release(const_cast<void*>(text));
    plat::MessageBox(host_.BoxOwner(), message, "修改密码失败", plat::MB_ICONERROR | plat::MB_TOPMOST);
  } else {
    plat::MessageBox(host_.BoxOwner(),
                     value == 0 ? "修改交易密码成功，下次登录请使用新密码。  " : "修改资金密码成功，下次请使用新密码。",
                     "修改密码成功", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
  }
  host_.ReturnFocusAfterBox();
}

}  // namespace zenterm
