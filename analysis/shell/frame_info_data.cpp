// WM_INFO_DATA: an answer of the information server was stored. The frame tells the data
// series, the panes and the dialogs that show it, by the server's answer code.
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/core/blocks.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/info_menus.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// stored is the version number last written to Version.ini: 0 picks the welcome text, any other
// value the update text. The result is UTF-8 with CRLF line ends and opens with a URL line;
// ShowVersionNotice converts it to GBK for the file.
std::string UpdateText(std::uint32_t stored) {
  const std::string version = std::to_string(kZentermVersion);
  const std::string address = ReadHelpAddresses().webServer + "/helponline/updatelog.htm#v" + version;
  const std::string shown = FormatVersion(kZentermVersion);
  std::string text = "URL:" + address + "\r\n\r\n";
  if (stored == 0) {
    text += "                              欢迎使用\r\n\r\n";
    text += "    欢迎您使用Vexlo大师 " + shown + " 版。本版本新增和改进的功能请见更新日志：\r\n";
  } else {
    text += "                            软件更新提示\r\n\r\n";
    text += "    您的Vexlo大师已经更新到 " + shown + " 版。本次更新的内容请见更新日志：\r\n";
  }
  text += "    " + address + "\r\n\r\n";
  text += "    以后也可以通过菜单“帮助 → 关于”查看更新日志。\r\n\r\n";
  text += "                                            Zentrik 软件\r\n";
  const plat::DateTime now = plat::LocalNow();
  char date[32];
  // Month and day are padded to two digits, so 7 March ends in 03-07.
  std::snprintf(date, sizeof date, "%u-%02u-%02u\r\n", static_cast<unsigned>(now.year),
                static_cast<unsigned>(now.month), static_cast<unsigned>(now.day));
  return text + "                                            " + date;
}

}  // namespace

std::string FormatVersion(std::uint32_t version) {
  char text[32];
  // The number holds three decimal fields: the last four digits, the three before them, and the
  // rest. 50120034 gives 50120034 / 10000000 = 5, then 120034 / 10000 = 12, then 34, so "5.12.34";
  // the fields are not padded with zeros.
  std::snprintf(text, sizeof text, "%u.%u.%u", version / 10000000, version % 10000000 / 10000, version % 10000);
  return text;
}

namespace {

// The data series of the answer: minutes, recent ticks, bars by their kind, ticks.
void NotifySeries(DataAgentTable& agents, std::uint16_t code, const STKPTR& stock, std::uint16_t detail) {
  // These three codes pass detail on whole. Code 12, the only other one OnInfoData sends here,
  // packs two values into it: the bar kind in the low byte and a percentage in the high byte. A
  // detail of 0x3204 is kind 4 at 0x32 = 50 percent, which notifies the 5-minute bars.
  if (code == 10) return agents.Notify(stock, kSeriesMinutes, 0, detail);
  if (code == 11) return agents.Notify(stock, kSeriesRecentTicks, 0, detail);
  if (code == 20) return agents.Notify(stock, kSeriesTicks, 0, detail);
  const std::uint32_t percent = detail >> 8;
  switch (detail & 0xFF) {
    case 1: return agents.Notify(stock, kSeriesMinuteBars, 1, percent);
    case 4: return agents.Notify(stock, kSeriesMinuteBars, 5, percent);
    case 7: return agents.Notify(stock, kSeriesMinuteBars, 60, percent);
    // Every kind but 1, 4 and 7 is reported as day bars.
    default: return agents.Notify(stock, kSeriesDayBars, 1, percent);
  }
}

// News lists and texts (15), note lists (16).
void NewsToPanes(TMultiViewMain* page, std::uint16_t code, std::uint16_t detail, plat::LPARAM lParam) {
  if (code == 16) {
    // A note list counts only with detail 0, and then lParam is the list number: panes showing
    // another list are not reloaded.
    if (detail != 0) return;
    ForEachPaneOf(page, [&](TMultiViewChild& pane) {
      NotesFrameOps* notes = OpsOf<NotesFrameOps>(pane);
      if (notes && notes->ListNumber() == lParam) notes->LoadNoteList(static_cast<int>(lParam));
    });
  } else if (detail == 0) {
    ForEachPaneOf(page, [](TMultiViewChild& pane) {
      if (NewsFrameOps* news = OpsOf<NewsFrameOps>(pane)) news->RefreshNewsList();
    });
  } else if (detail == 2) {
    // lParam is the number of the text, and its file name is that number padded to eight digits:
    // 1234 gives 00001234.txt. Even a ten-digit number needs just 15 bytes with the terminator, so
    // 16 are enough.
    char file[16];
    std::snprintf(file, sizeof file, "%08u.txt", static_cast<unsigned>(lParam));
    ForEachPaneOf(page, [&](TMultiViewChild& pane) {
      NewsFrameOps* news = OpsOf<NewsFrameOps>(pane);
      // The text is shown again only where it is open and is the very file that arrived; other
      // news panes keep what they show.
      if (news && news->TextVisible() && plat::Utf8EqualNoCase(news->ShownFile(), file)) news->ShowNewsText();
    });
  }
}

// Code 31: a day's trend for the trend panes; the record lies on the sender's stack.
void HistoryTrendToPanes(TMultiViewMain* page, plat::LPARAM lParam) {
  const auto* record = reinterpret_cast<const std::uint8_t*>(lParam);
  if (!record) return;
  std::uint16_t index = 0;
  std::uint32_t date = 0;
  // Byte 0 is the market, bytes 2 and 3 the index, bytes 4 to 7 the date. memcpy reads them
  // whatever the alignment of the record, and the panes get values made from them, not the
  // pointer.
  std::memcpy(&index, record + 2, sizeof index);
  std::memcpy(&date, record + 4, sizeof date);
  const STKPTR target(record[0], 0, index);
  ForEachPaneOf(page, [&](TMultiViewChild& pane) {
    if (pane.ViewKind() == kViewTrend) pane.ViewCommand(kCmdHistoryTrend, target, static_cast<int>(date), 0);
  });
}

// The answers the panes show: statics, ex-rights, F10 sections, advice, information mines.
void InfoToPanes(TMultiViewMain* page, std::uint16_t code, std::uint16_t detail, const STKPTR& stock,
                 plat::LPARAM lParam) {
  // Runs fn on the panes of one view kind; together with showing it narrows an answer to the panes
  // it concerns.
  auto eachKind = [&](int kind, auto fn) {
    ForEachPaneOf(page, [&](TMultiViewChild& pane) {
      if (pane.ViewKind() == kind) fn(pane);
    });
  };
  auto showing = [&](const TMultiViewChild& pane) { return PaneStock(pane) == stock; };
  switch (code) {
    case 9:
      ForEachPaneOf(page, [](TMultiViewChild& pane) {
        if (ReportFrameOps* report = OpsOf<ReportFrameOps>(pane)) {
          report->RepaintGrid();
        } else if (IsChartPane(pane)) {
          // Each chart gets its own stock here, not the one of the message.
          pane.ViewCommand(kCmdStatic, PaneStock(pane), 0, 0);
        }
      });
      break;
    case 15:
    case 16:
      NewsToPanes(page, code, detail, lParam);
      break;
    case 18:
      // Not narrowed to panes showing the stock: the command goes to every K-line pane and carries
      // the stock with it. Code 33 does the same.
      eachKind(kViewKLine, [&](TMultiViewChild& pane) { pane.ViewCommand(kCmdExRights, stock, 0, 0); });
      break;
    case 21:
      eachKind(kViewF10, [&](TMultiViewChild& pane) {
        if (F10FrameOps* f10 = OpsOf<F10FrameOps>(pane); f10 && showing(pane)) f10->ShowSection(1);
      });
      break;
    case 31:
      HistoryTrendToPanes(page, lParam);
      break;
    case 33:
      eachKind(kViewKLine, [&](TMultiViewChild& pane) { pane.ViewCommand(kCmdAdvice, stock, 0, 0); });
      break;
    case 40: {
      // detail names the view that asked: 1 is F10, 2 the K-line, and any other value falls to the
      // trend panes.
      const int kind = detail == 1 ? kViewF10 : detail == 2 ? kViewKLine : kViewTrend;
      eachKind(kind, [&](TMultiViewChild& pane) {
        if (showing(pane)) pane.ViewCommand(kCmdInfoMine, stock, 0, 0);
      });
      break;
    }
    case 41:
      if (detail != 1) break;
      eachKind(kViewF10, [&](TMultiViewChild& pane) {
        // The same command as for code 40, told apart by the 1 in place of 0 as its first
        // parameter.
        if (showing(pane)) pane.ViewCommand(kCmdInfoMine, stock, 1, 0);
      });
      break;
    case 102:
      ForEachPaneOf(page, [&](TMultiViewChild& pane) {
        if (ChartFrameOps* chart = OpsOf<ChartFrameOps>(pane); chart && IsChartPane(pane) && showing(pane)) {
          chart->RepaintDetailGrid();
        }
      });
      break;
    default:
      break;
  }
}

}  // namespace

void TMFrame::OnInfoData(plat::WPARAM wParam, plat::LPARAM lParam) {
  // The answer code is the high word and its detail the low word: a wParam of 0x00280002 is code
  // 40 with detail 2.
  const std::uint16_t code = plat::HIWORD(wParam);
  const std::uint16_t detail = plat::LOWORD(wParam);
  // Meaningful only for codes that carry a packed stock. For 6, 15, 16, 31 and 204 lParam is a
  // number or a pointer, and their branches use lParam itself.
  const STKPTR stock = STKPTR::FromPacked(static_cast<std::uint32_t>(lParam));
  switch (code) {
    case 6:
      if (lParam == 1) RebindMarkets01();
      return;
    case 10:
    case 11:
    case 12:
    case 20:
      NotifySeries(context_.App().Agents(), code, stock, detail);
      return;
    case 203:
      ShowVersionNotice();
      return;
    case 204:
      if (env_.infoDialogs) env_.infoDialogs->ShowRealtimeMessage(static_cast<int>(lParam));
      return;
    default:
      break;
  }
  InfoToPanes(page_, code, detail, stock, lParam);
  // The information-mine dialogs after the panes.
  if (!env_.infoDialogs || detail == 1) return;
  if (code == 40) env_.infoDialogs->InfoLinkFillList(stock, detail);
  if (code == 41) env_.infoDialogs->InfoLinkRefreshText(stock, detail);
}

void TMFrame::RebindMarkets01() {
  const std::string settingIni = UserFile(context_.App().Settings(), "SETTING.INI");
  // Asked once at the start, so that saving the block name and restoring the row further down are
  // done either both or not at all.
  const bool rowShown = env_.quoteRow && env_.quoteRow->Visible();
  if (rowShown) {
    // The name carries the block across the reload of the block table: it is written to
    // SETTING.INI here and read back below to load the row's block anew.
    const std::string name = quoteRowBlock ? quoteRowBlock->NameUtf8() : std::string();
    plat::IniWriteString(settingIni, "Parameter", "QuoteBlock", name);
  }
  // The alarms are saved before the markets are cleared and loaded again near the end, once blocks
  // and index slots have been read anew.
  if (env_.alarms) env_.alarms->Save();
  ClearQuotesAndStatics(context_.App().Markets(), 2);
  if (blocks_) blocks_->Reload();
  if (env_.infoDialogs) env_.infoDialogs->PickerFillMarketList();
  ReadIndexSlots();
  // The series of markets 0 and 1 are refreshed after their quotes and statics were cleared and
  // before the panes redraw from them.
  context_.App().Agents().RefreshAll(0, 255);
  context_.App().Agents().RefreshAll(1, 255);
  ForEachPane([](TMultiViewChild& pane) {
    if (pane.ViewKind() == kViewReport) {
      pane.ViewCommand(kCmdBlockChanged, STKPTR(0, 0, 0), static_cast<int>(pane.attributes.currentBlock), 0);
    } else if (ChartFrameOps* chart = OpsOf<ChartFrameOps>(pane); chart && IsChartPane(pane) && PaneStock(pane).market <= 1) {
      chart->RefreshChart();
    }
  });
  if (rowShown) {
    std::string name = plat::IniGetString(settingIni, "Parameter", "QuoteBlock", "");
    // The limit of 63 applies to the GBK form, so the name is converted, cut and converted back.
    LoadQuoteRowBlock(plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(name), 63)));
    env_.quoteRow->Layout(false);
    env_.quoteRow->Invalidate(true);
  }
  if (env_.alarms) env_.alarms->Load();
  UpdateQuoteSubscription(false);
}

void TMFrame::ShowVersionNotice() {
  const std::string versionIni = ProgramFile("..\\cfg\\Version.ini");
  // A missing file or key reads as 0, which is taken as a first start and leads to the welcome
  // notice.
  const int stored = plat::IniGetInt(versionIni, "General", "AppVersion", 0);
  // The same or a newer version was announced before, so only the system messages are shown.
  if (stored != 0 && stored >= static_cast<int>(kZentermVersion)) {
    if (env_.infoDialogs) env_.infoDialogs->ShowSystemMessages();
    return;
  }
  // Recorded before the notice is shown, so the next code 203 finds this version stored and goes
  // to the system messages instead.
  plat::IniWriteString(versionIni, "General", "AppVersion", std::to_string(kZentermVersion));
  plat::WriteFileAtomic(ProgramFile(".\\update.txt"), plat::Utf8ToGbk(UpdateText(static_cast<std::uint32_t>(stored))));
  if (env_.infoDialogs) env_.infoDialogs->ShowUpdateNotice(stored == 0 ? "欢迎使用" : "软件更新提示");
}

}  // namespace zenterm
