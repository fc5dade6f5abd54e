// The frame's window procedure: the private messages of the client and what the frame does
// with each. Answers of the information server (WM_INFO_DATA) are in frame_info_data.cpp.
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/news_index.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/index_messages.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/view_services.h"
#include "platform/gdi.h"
#include "platform/ipc.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The text starts 20 bytes into the 148 byte block, so at most 128 bytes of it are read.
constexpr int kSameNameBlock = 148;
constexpr int kSameNameText = 20;

// Adds eight hours to a clock counted in minutes and wraps at 24: minute 959 gives 15 + 8 = 23,
// and minute 960 gives 16 + 8 = 24, which wraps to 0.
int HourOfClock(std::int32_t minutes) { return (minutes / 60 + 8) % 24; }

// Null for a market without a store, a store without quotes, or an index past the instrument
// count. The pointer goes straight into the store's array and is meant for immediate use.
const RealQuote* QuoteOf(const MarketRegistry& markets, const STKPTR& stock) {
  const TMarketData* store = markets.GetMarket(stock.market);
  if (!store || !store->quotes || stock.index >= store->instrumentCount) return nullptr;
  return &store->quotes[stock.index];
}

std::uint32_t HeadlineWidth(const std::string& utf8) {
  // The ticker's own font.
  plat::GdiHandle font = CreateSwissFont(15, false, "Arial");
  // Measuring needs only a memory context, no window. The context is declared after the font and
  // so is destroyed first; the font is not deleted while still selected into it.
  plat::GdiHandle dc(plat::CreateCompatibleDC(nullptr));
  plat::SelectObject(dc.get(), font.get());
  plat::SIZE size;
  plat::GetTextExtentPoint32(dc.get(), utf8, size);
  return static_cast<std::uint32_t>(size.cx > 0 ? size.cx : 0);
}

}  // namespace

// A case that breaks goes on to DefaultProc, while one that returns has fully answered the
// message. Timers other than the frame's own take the default path.
plat::LRESULT TMFrame::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_TIMER:
      if (wParam != kFrameTimerId) break;
      Timer1Timer();
      return 0;
    case plat::WM_SYSCOMMAND: {
      // The default handling runs first, so the window is already restored when the minimum size
      // is applied. That happens on the first restore only.
      const plat::LRESULT result = DefaultProc(hwnd, msg, wParam, lParam);
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing: 0xF122 still counts as 0xF120, plat::SC_RESTORE.
      if ((wParam & 0xFFF0) == plat::SC_RESTORE && !placement_.restoredOnce) {
        placement_.restoredOnce = true;
        placement_.ApplyMinTrackSize();
      }
      return result;
    }
    case plat::WM_CLOSE:
      // A held Alt+F4 or the window manager asks again while the question is up: one close.
      if (closeRunning_) return 0;
      // Cleared only when the user refuses. After an accepted close it stays set, so later close
      // messages are dropped while DefaultProc carries out this one.
      closeRunning_ = true;
      if (!FormCloseQuery()) {
        closeRunning_ = false;
        return 0;
      }
      FormClose();
      break;
    case plat::WM_SIZE:
      // The bars take their share of the client area and the page the rest.
      if (menus_) {
        menus_->LayoutClient();
        menus_->FormResize();
      }
      break;
    case plat::WM_DESTROY:
      if (widget_) plat::PostQuitMessage(0);
      break;
    case plat::WM_ACTIVATE:
      return WMActivate(hwnd, wParam, lParam);
    case plat::WM_NCMOUSEMOVE:
      WMNCMouseMove();
      return 0;
    default:
      if (OnClientMessage(msg, wParam, lParam)) return 0;
      break;
  }
  return DefaultProc(hwnd, msg, wParam, lParam);
}

// Returns true for a message it owns, even when the object that would act on it is absent, and
// WndProc then answers 0. Only messages without a case here reach DefaultProc.
bool TMFrame::OnClientMessage(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case WM_QUOTE_DATA:
      OnQuoteData(wParam, lParam);
      return true;
    case WM_INDEX_CHANGED:
      // The panes get the name for the time of the call; a posted copy is the frame's to free.
      ForEachPane([&](TMultiViewChild& pane) {
        // Sent, not posted: each pane has finished with the name before FreePostedIndexName below
        // releases it.
        if (pane.ViewKind() == kViewKLine) plat::SendMessage(pane.Handle(), msg, wParam, 0);
      });
      FreePostedIndexName(wParam, lParam);
      return true;
    case WM_INDEX_PARAM_CHANGED:
      ForEachPane([&](TMultiViewChild& pane) {
        if (pane.ViewKind() == kViewKLine) plat::SendMessage(pane.Handle(), msg, wParam, lParam);
      });
      return true;
    case WM_SETTINGS_CHANGED:
      OnSettingsChanged(lParam);
      return true;
    case WM_TOGGLE_TRADE_PANEL:
      if (env_.commands) env_.commands->TradingButton();
      return true;
    case WM_STARTUP_REQUEST:
      if (connection_.InfoClient()) connection_.InfoClient()->RequestSysMessages();
      return true;
    case WM_QUOTE_LINK_EVENT:
      OnLinkEvent(wParam, lParam);
      return true;
    case WM_SHOW_ALARMS:
      if (env_.alarms) env_.alarms->ShowTriggered();
      return true;
    case WM_SHOW_COMPANION:
      companion_.Show();
      return true;
    case WM_SERVER_NOTICE:
      if (connection_.InfoClient()) {
        plat::MessageBox(hwnd_, connection_.InfoClient()->NoticeText(), "提示", plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
      }
      return true;
    case WM_NEWS_FLASH:
      OnNewsFlash(reinterpret_cast<const void*>(lParam));
      return true;
    case WM_LINK_CHARTS:
      OnLinkCharts(static_cast<plat::HWND>(lParam));
      return true;
    case WM_COMPANION:
      // Other values of wParam are consumed without any action.
      if (wParam == 0) companion_.OnHello(static_cast<plat::HWND>(lParam), hwnd_, window_ != nullptr);
      return true;
    case WM_TRADE_PANEL_ALPHA:
      return true;
    case WM_TRADE_EVENT:
      if (env_.trading) env_.trading->TradeEventDispatcher(wParam, lParam);
      return true;
    case WM_FOCUS_CHECK:
      if (env_.trading) env_.trading->FocusCheck(lParam);
      return true;
    case WM_INFO_DATA:
      OnInfoData(wParam, lParam);
      return true;
    case WM_SUBSCRIBE:
      UpdateQuoteSubscription(true);
      return true;
    case WM_BLOCK_DELETED:
      OnBlockDeleted(plat::LOWORD(wParam));
      return true;
    case WM_PANE_UNLINKED:
      if (menus_)
        if (TMenuItem* item = menus_->Item("N11")) item->Checked = false;
      return true;
    case WM_DEFAULT_PROPS:
      ForEachPane([](TMultiViewChild& pane) {
        if (ChartFrameOps* chart = OpsOf<ChartFrameOps>(pane); chart && pane.ViewKind() == kViewKLine) chart->RecalcAll();
      });
      return true;
    default:
      return false;
  }
}

// The two halves of wParam choose the event: 0 and 0 open a view, 0 and 2 set the clock, 1 and 5
// (wParam 0x00010005) report a changed quote. Any other pair is ignored, and lParam has a
// different meaning in each.
void TMFrame::OnQuoteData(plat::WPARAM wParam, plat::LPARAM lParam) {
  const std::uint16_t high = plat::HIWORD(wParam);
  const std::uint16_t low = plat::LOWORD(wParam);
  if (high == 0 && low == 0) {
    if (!page_ || lParam == 0) return;
    auto* attr = reinterpret_cast<VIEW_ATTR_12*>(lParam);
    // Linked panes have the first claim on the view; a nonzero answer means it is dealt with.
    // Otherwise it opens in the place of the active pane.
    if (page_->ShowInLinkedPanes(attr, page_->ZoomedPane() != nullptr) != 0) return;
    TMultiViewChild* active = page_->ActivePane();
    TMultiViewChild* pane = active ? page_->ShowViewInPane(active->splitNode, attr, 1) : nullptr;
    if (!pane || pane->ViewKind() != kViewTrend) return;
    const bool tick = (pane->attributes.viewFlags & kViewFlagTickChart) != 0;
    // A toggle can only flip, so it is called just when the new pane's tick state differs from the
    // user's preference.
    if (TrendViewOps* trend = OpsOf<TrendViewOps>(*pane); trend && tick != menu.tickFirst) trend->ToggleTickChart();
    return;
  }
  if (high == 0 && low == 2) {
    clockMinutes = static_cast<std::int32_t>(lParam);
    if (env_.statusBar) env_.statusBar->InvalidateClock();
    // Midnight is seen as a step from hour 23 to hour 0, for example from minute 959 to minute
    // 960. previousClock must be updated after this test, or the two hours would always be equal.
    // Each crossing clears the fired alarm marks and renews the subscription.
    if (HourOfClock(previousClock) == 23 && HourOfClock(clockMinutes) == 0) {
      if (env_.alarms) env_.alarms->ClearFiredMarks();
      UpdateQuoteSubscription(true);
    }
    previousClock = clockMinutes;
    return;
  }
  if (high != 1 || low != 5 || lParam == 0) return;

  // The event is sent: it is read here and not kept.
  const auto* event = reinterpret_cast<const QuoteEvent*>(lParam);
  const STKPTR stock = event->stock;
  const std::uint32_t flags = event->ChangeFlags;
  // The panes are told before the quote is looked up, so they hear of the change even when no
  // quote is found.
  BroadcastViewCommand(kCmdQuoteChanged, stock, 0, static_cast<std::intptr_t>(flags));
  if (const RealQuote* quote = QuoteOf(context_.App().Markets(), stock)) {
    if (ITradingPanel* trading = env_.trading) {
      trading->StopOrderEngine(stock, *quote);
      // The stop order engine gets each quote found, but the order panel only those of the
      // contract being traded. In the simple panel the price text must also be 当前价, so a price the
      // user typed is not overwritten.
      if (stock == tradeInstrument && (!trading->SimplePanel() || trading->SimplePriceText() == "当前价")) {
        trading->UpdateOrderPanelQuote(*quote);
      }
    }
    if (menu.alarmsOn && env_.alarms) env_.alarms->CheckQuote(stock, *quote);
    context_.App().Agents().Feed(stock, *quote, flags);
    // A slot's position is also its market number, and a negative index marks an empty slot. Only
    // a quote for the very instrument in the slot refreshes the status bar.
    for (int m = 0; m < 2; ++m) {
      IndexSlot& slot = indexSlots[m];
      if (stock.market != m || slot.index < 0 || stock.index != slot.index) continue;
      slot.previousClose = quote->previousClose;
      slot.last = quote->last;
      slot.amount = quote->amount;
      if (env_.statusBar) env_.statusBar->InvalidateIndex();
    }
  }
  if (env_.quoteRow && env_.quoteRow->Visible()) env_.quoteRow->UpdateCell(stock);
}

// wParam 2 means another login took over the account, 1 a broken link, and other values a closed
// socket, with lParam telling the client: 0 for information, 1 for realtime.
void TMFrame::OnLinkEvent(plat::WPARAM wParam, plat::LPARAM lParam) {
  if (wParam == 2) {
    connection_.DestroyInfoClient();
    connection_.DestroyRealtimeClient();
    // Clients, reconnect budget and lamp are all settled before the message box, which waits for
    // the user.
    reconnectBudget = -1;
    LampOff();
    std::string text = "由于其他同名用户登录，您已被行情服务器断开。  ";
    auto* block = reinterpret_cast<std::uint8_t*>(lParam);
    if (block) {
      // The block's own text replaces the built-in sentence; it is GBK and has to be converted for
      // display. A null block keeps the sentence.
      text = plat::GbkToUtf8(plat::FieldToString(reinterpret_cast<const char*>(block + kSameNameText),
                                                 kSameNameBlock - kSameNameText));
    }
    plat::MessageBox(hwnd_, text, "提示", plat::MB_TOPMOST | plat::MB_ICONWARNING);
    // The block belongs to this handler, which frees it once its text has been copied.
    MemFree(block);
    return;
  }
  if (wParam == 1) {
    LampOff();
    if (plat::MessageBox(hwnd_, "网络故障，与服务器的连接已断开。是否重新连接？  ", "错误",
                         plat::MB_YESNO | plat::MB_ICONSTOP | plat::MB_TOPMOST) == plat::IDYES) {
      connection_.ConnectOrDisconnect();
    }
    return;
  }
  // A client whose socket closed goes; one still open stays.
  if (lParam == 0 && connection_.InfoClient() && !connection_.InfoClient()->SocketOpen()) connection_.DestroyInfoClient();
  if (lParam == 1 && connection_.RealtimeClient() && !connection_.RealtimeClient()->SocketOpen()) connection_.DestroyRealtimeClient();
}

// lParam sets the extent: 0 or 1 reloads the whole theme, 3 only passes on the zoom level, and
// other values recolour just the K-line panes.
void TMFrame::OnSettingsChanged(plat::LPARAM lParam) {
  if (lParam == 0 || lParam == 1) {
    // The theme must be read into the settings first, since the fonts, panes and quote row
    // refreshed below take their values from there.
    ReadColorTheme(context_.App().Settings(), context_.App().Settings().lastTheme);
    ReadFontTheme(context_.App().Settings(), context_.App().Settings().lastTheme);
    if (env_.infoDialogs) env_.infoDialogs->RecreateViewFonts();
    ForEachPane([](TMultiViewChild& pane) { pane.ApplyColors(); });
    if (env_.infoDialogs) env_.infoDialogs->InfoLinkApplyColors();
    if (env_.statusBar) env_.statusBar->InvalidatePageName();
    if (page_) plat::InvalidateRect(page_->Handle(), nullptr, true);
    if (env_.quoteRow) {
      env_.quoteRow->SetBackground(context_.App().Settings().colors[ColorIndex(colour::kRowBackground)]);
      env_.quoteRow->Measure();
      env_.quoteRow->Layout(true);
    }
    UpdateQuoteSubscription(true);
    if (env_.quoteRow) env_.quoteRow->Invalidate(true);
    return;
  }
  if (lParam == 3) {
    // The level is read once from the user's file, with 16 when the entry is absent, and then
    // given to each K-line pane.
    const int zoom = plat::IniGetInt(UserFile(context_.App().Settings(), "SETTING.INI"), "PARAMETER", "ZoomLevel", 16);
    ForEachPane([zoom](TMultiViewChild& pane) {
      if (ChartFrameOps* chart = OpsOf<ChartFrameOps>(pane); chart && pane.ViewKind() == kViewKLine) {
        chart->SetZoomLevel(zoom);
      }
    });
    return;
  }
  ForEachPane([](TMultiViewChild& pane) {
    if (pane.ViewKind() == kViewKLine) pane.ApplyColors();
  });
}

void TMFrame::OnNewsFlash(const void* record) {
  if (!record) return;
  NewsEntry entry;
  // Copied into a local entry, so the fields are read from properly aligned memory and do not
  // depend on the sender's buffer.
  std::memcpy(&entry, record, sizeof entry);
  const std::string headline = plat::FieldToUtf8(entry.headline, sizeof entry.headline);
  // The ticker takes the bare headline with its measured width, and does so even when there is no
  // page; the time prefix is for the news panes only.
  newsTicker.push_back(NewsTickerItem{HeadlineWidth(headline), headline});
  if (!page_) return;

  const std::uint32_t category = entry.Type();
  // The low 20 bits hold the date and the upper 12 the time, both as decimal digits. With date
  // 250314 and time 1405, the year is 25 and becomes 2025, the month is 314 / 100 = 3, the day 14,
  // the hour 14 and the minute 5.
  const std::uint32_t date = entry.time & 0xFFFFF;
  const std::uint32_t hhmm = entry.time >> 20;
  unsigned year = date / 10000;
  if (year < 100) year += 2000;
  PackedTime t = MakePackedTime(year, date % 10000 / 100, date % 100, hhmm / 100, hhmm % 100);
  // Shifted before formatting, because a change of zone can also move the month and day.
  ShiftToZoneTime(context_.App().Settings().timeZones, 0, 0, t);
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "  %2u/%02u %2u:%02u ", PackedMonth(t), PackedDay(t), PackedHour(t),
                PackedMinute(t));
  const std::string line = prefix + headline;
  ForEachPane([&](TMultiViewChild& pane) {
    NewsFrameOps* news = OpsOf<NewsFrameOps>(pane);
    // A filter of 0 accepts every category.
    if (news && (news->CategoryFilter() == 0 || news->CategoryFilter() == category)) news->InsertNewsLine(line, entry.id);
  });
}

// The sender is looked up among the panes instead of being used directly, so a handle that belongs
// to none of them is ignored.
void TMFrame::OnLinkCharts(plat::HWND sender) {
  if (!page_ || !sender) return;
  TMultiViewChild* source = nullptr;
  ForEachPane([&](TMultiViewChild& pane) {
    if (pane.Handle() == sender) source = &pane;
  });
  if (!source || !IsChartPane(*source) || !source->linked) return;
  const STKPTR stock = PaneStock(*source);
  const int block = static_cast<int>(source->attributes.currentBlock);
  ForEachPane([&](TMultiViewChild& pane) {
    // The source is left out because it already shows the stock. Both it and the receiver must be
    // linked chart panes.
    if (&pane != source && IsChartPane(pane) && pane.linked) pane.ViewCommand(kCmdShowStock, stock, block, 0);
  });
}

void TMFrame::OnBlockDeleted(int block) {
  if (env_.quoteRow && env_.quoteRow->Visible() && block == quoteRowBlockId) {
    // The row lets go of the block before it is laid out again, and the subscription is renewed
    // after that, so neither works from the deleted block.
    quoteRowBlock = nullptr;
    quoteRowBlockId = -1;
    env_.quoteRow->Layout(true);
    UpdateQuoteSubscription(true);
    env_.quoteRow->Invalidate(true);
  }
  // Report panes drop their tab for the block whether or not the quote row was showing it.
  ForEachPane([block](TMultiViewChild& pane) {
    if (ReportFrameOps* report = OpsOf<ReportFrameOps>(pane)) report->RemoveBlockTab(block);
  });
}

}  // namespace zenterm
