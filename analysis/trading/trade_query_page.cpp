/*
 * Sets up the query page for a chosen tab, lays out and prints a query's result, and changes a
 * password. Choosing a tab or statement kind only rewrites the page model, whose flags, labels,
 * dates and hint say what is to be shown. Printing splits the text into lines, measures them in
 * the print font, gives each a page and height, and only then draws. A password change checks the
 * entries first and wipes them once it goes ahead.
 */
#include "analysis/trading/trade_query_page.h"

#include <cstdio>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "analysis/core/packed_time.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kDateHint[] = "日期格式为YYYYMMDD，如20070801。";
constexpr char kDailyHint[] = "日期格式为YYYYMMDD，如20070801。不填日期则查询当日。";
constexpr char kMonthlyHint[] = "月份格式为YYYYMM，如200708。不填月份则查询当月。";
constexpr int kPrintMargin = 200;

// The password texts go to the library in 64-byte buffers.
std::array<char, 64> Buffer64(const std::string& text) {
  // Zero-filled, with at most 63 bytes copied, so the buffer always ends in a NUL; longer text is
  // cut.
  std::array<char, 64> b{};
  std::memcpy(b.data(), text.data(), std::min(text.size(), b.size() - 1));
  return b;
}

// Overwrites the characters first, because clear only resets the length and would leave them in
// memory.
void WipeText(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

}  // namespace

// Steps back one day at a time, so month and year ends fall out right: 6 days before 20240303 is
// 20240226. Text that is not eight digits, or has a month or day out of range, comes back
// unchanged.
std::string DaysBefore(std::string_view date, int days) {
  unsigned value = 0;
  if (date.size() != 8 || std::from_chars(date.data(), date.data() + 8, value).ptr != date.data() + 8)
    return std::string(date);
  const unsigned year = value / 10000, month = value / 100 % 100, day = value % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::string(date);
  PackedTime t = MakePackedTime(year, month, day);
  for (int i = 0; i < days; ++i) PackedTimePrevDay(&t);
  return TradeFormat("%04u%02u%02u", PackedYear(t), PackedMonth(t), PackedDay(t));
}

// Only a failed request touches the page; on 0 the present hint stays.
void CfmmcQueried(QueryPageModel& page, int result) {
  if (result == 0) return;
  char text[64];
  std::snprintf(text, sizeof text, "查监控中心结算单失败 (%i)", result);
  page.hint = text;
  page.hintColor = 0x0000FF;
}

// Must run at each tab change, as it also drops the previous result. A tab without a case below,
// such as the password tab, keeps the labels, dates and hint of the tab before.
void PrepareQueryTab(QueryPageModel& page, int tab, std::string_view tradeDate, bool hasCfmmc) {
  page.result.clear();
  page.cfmmcShown = tab == kQueryStatement && hasCfmmc;
  page.passwordPage = tab == kQueryPassword;
  page.hintColor = kQueryBlue;
  switch (tab) {
    case kQueryFunds:
      page.label6 = "查询日期:";
      page.startDate = std::string(tradeDate);
      page.startShown = true;
      page.endShown = page.radiosShown = false;
      page.hint = kDateHint;
      break;
    case kQueryStatement:
      page.label16 = "查询日期:";
      page.endDate.clear();
      page.endShown = true;
      page.startShown = false;
      page.radiosShown = true;
      page.monthly = false;
      page.hint = kDailyHint;
      break;
    case kQueryPositions:
      page.startShown = page.endShown = page.radiosShown = false;
      page.hint.clear();
      break;
    case kQueryHistory:
    case kQueryStatistics:
    case kQueryMoneyFlow:
      page.endDate = std::string(tradeDate);
      // Both ends count, so 6 days back makes a range of seven calendar days and 30 makes one of
      // 31.
      page.startDate = DaysBefore(tradeDate, tab == kQueryHistory ? 6 : 30);
      page.label6 = "起始日期:";
      page.label16 = "结束日期:";
      page.startShown = page.endShown = true;
      page.radiosShown = false;
      page.hint = kDateHint;
      break;
    default:
      break;
  }
}

void ChooseStatementKind(QueryPageModel& page, bool monthly) {
  page.monthly = monthly;
  // Days and months are written in different formats, so a date typed for the other kind is
  // dropped.
  page.endDate.clear();
  page.label16 = monthly ? "查询月份:" : "查询日期:";
  page.hint = monthly ? kMonthlyHint : kDailyHint;
  page.hintColor = kQueryBlue;
}

std::vector<PrintPlace> PlacePrintLines(const std::vector<std::pair<int, int>>& extents, int pageWidth,
                                        int pageHeight) {
  std::vector<PrintPlace> places;
  places.reserve(extents.size());
  // Kept at 1 or more, since the line widths are divided by it.
  const int printable = std::max(pageWidth - kPrintMargin, 1);
  const int bottom = pageHeight - kPrintMargin;
  int page = 0, y = kPrintMargin;
  for (const auto& [w, h] : extents) {
    const double need = (w / printable + 1.2) * h;
    // The second condition keeps a line too tall for a page at the top of the current one instead
    // of leaving an empty page before it.
    if (y + need > bottom && y > kPrintMargin) {
      ++page;
      y = kPrintMargin;
    }
    places.push_back({page, y});
    y += static_cast<int>(need);
  }
  return places;
}

bool PrintQueryResult(plat::Printer& printer, const std::string& text) {
  std::vector<std::string> lines;
  // The <= lets the end of the text yield a last line, so empty text still prints one blank line.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (!printer.BeginDoc()) return false;
  const plat::HDC dc = printer.Canvas();
  // Nine points at 72 to the inch, so 600 dpi gives -75; the negative sign asks for character
  // height rather than cell height.
  const int pixels = -9 * std::max(printer.Resolution(), 1) / 72;
  plat::GdiHandle font(plat::CreateFont(pixels, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, 0,
                                        "宋体"));
  plat::SelectObject(dc, font.get());
  plat::SetTextColor(dc, 0);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  std::vector<std::pair<int, int>> extents;
  for (const std::string& line : lines) {
    plat::SIZE extent{};
    // An empty string would measure zero high and the blank line would vanish, so a space is
    // measured instead.
    plat::GetTextExtentPoint32(dc, line.empty() ? std::string(" ") : line, extent);
    extents.emplace_back(extent.cx, extent.cy);
  }
  const std::vector<PrintPlace> places = PlacePrintLines(extents, printer.PageWidth(), printer.PageHeight());
  int page = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Page numbers rise by at most one from line to line, so a single NewPage is enough.
    if (places[i].page != page) {
      printer.NewPage();
      plat::SelectObject(dc, font.get());
      page = places[i].page;
    }
    plat::TextOut(dc, kPrintMargin, places[i].y, lines[i]);
  }
  printer.EndDoc();
  return true;
}

// Returns the library's result, or -1 when an entry was refused. The first failing check decides
// the message; only a mismatch clears fields, namely the two new entries, and the current password
// stays for the next try.
int ChangePasswordFromPage(PasswordFields& f, const TradeAdapterTable& library, PasswordPageHost& host) {
  constexpr unsigned kError = plat::MB_ICONERROR | plat::MB_TOPMOST;
  const char* refusal = nullptr;
  if (f.kind != 0 && f.kind != 1) {
    refusal = "请选择要修改的密码的类型。  ";
  } else if (f.current.empty()) {
    refusal = "请输入当前密码。  ";
  } else if (f.fresh.empty()) {
    refusal = "请输入新密码。  ";
  } else if (f.fresh != f.repeat) {
    refusal = "两次输入的新密码不一致，请重新输入。  ";
    WipeText(f.fresh);
    WipeText(f.repeat);
  }
  int result = -1;
  if (refusal) {
    host.ShowBox(refusal, "错误", kError);
  } else {
    std::array<char, 64> current = Buffer64(f.current), fresh = Buffer64(f.fresh);
    result = library.ChangePassword ? library.ChangePassword(f.kind, current.data(), fresh.data()) : -1;
    // The copies and the entry fields are wiped whatever the result, so after a failure all three
    // must be typed again.
    current.fill(0);
    fresh.fill(0);
    WipeText(f.current);
    WipeText(f.fresh);
    WipeText(f.repeat);
    if (result != 0) host.ShowBox(TradeFormat("修改密码失败 (%i) 。  ", result), "错误", kError);
  }
  host.ReturnFocus();
  host.FocusCurrentPassword();
  return result;
}

}  // namespace zenterm
