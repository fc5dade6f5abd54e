// The analysis client's private window messages, by number, for everything that sends or
// handles them. A sent message may carry pointers into the sender's stack, valid during the
// call only; a posted one carries numbers or blocks whose ownership passes to the receiver.
#pragma once

#include "platform/wintypes.h"

namespace zenterm {

enum : plat::UINT {
  // Posted to a news pane by the status bar's ticker: open the item. WPARAM the news type,
  // LPARAM the item id.
  WM_NEWS_OPEN = plat::WM_USER + 1,

  // Posted by the socket layer to the hidden socket window: WPARAM the socket, LPARAM the
  // event in the low word and the error in the high word.
  WM_SOCKET_NOTIFY = 883,

  // To the main frame. WPARAM 0x10005 (sent): a real-time quote, LPARAM the QuoteEvent;
  // 2 (posted): the server clock, LPARAM minutes since midnight UTC.
  WM_QUOTE_DATA = 2026,

  // To the main frame, which hands them on to every K-line pane: the indicator whose
  // reference WPARAM points at changed (posted or sent, LPARAM 0); WPARAM the K-line view
  // whose indicator parameters at LPARAM changed (posted).
  WM_INDEX_CHANGED = 2125,
  WM_INDEX_PARAM_CHANGED = 2126,

  // Posted to the main frame after the display settings changed. LPARAM 0 or 1 colours and
  // fonts, 3 the K-line zoom level, 2 and 4 other K-line options.
  WM_SETTINGS_CHANGED = 2128,

  // Posted by the main frame to itself at start-up: the 交易 button shows or hides the panel.
  WM_TOGGLE_TRADE_PANEL = 2129,

  // Posted by the main frame's show handler: the information client asks for the system
  // messages.
  WM_STARTUP_REQUEST = 2526,

  // Posted to the main frame when a quote link ends. WPARAM 0: LPARAM 0 the information
  // client, 1 the real-time client; WPARAM 2: pushed out by a login of the same user
  // elsewhere, LPARAM the 148-byte notice (a MemAlloc block the frame frees) or 0.
  WM_QUOTE_LINK_EVENT = 2527,

  // Posted to a quote list or ranking pane: WPARAM n of the answer file "%s%d.tmp" in the
  // private temporary folder, LPARAM the pane's request counter.
  WM_SORTED_LIST_READY = 2529,

  // Posted to the main frame by the alarm engine after a firing: show the triggered alarms.
  WM_SHOW_ALARMS = 2530,
  // Posted to the main frame by the companion's tool button and menu item: show its window.
  WM_SHOW_COMPANION = 2531,

  // Posted to a quote-list pane by the commands: sort descending by column WPARAM from the top.
  WM_REPORT_SORT = 2532,

  // Posted to the main frame: the information client's NoticeText holds a server text.
  WM_SERVER_NOTICE = 2533,

  // Pane messages: posted to the page window with LPARAM the pane (WM_PANE_INIT: to the pane).
  WM_PANE_ZOOM = 2534,      // 2535: restore
  WM_PANE_SPLIT_H = 2536,   // top/bottom; 2537: left/right
  WM_PANE_CLOSE = 2538,
  WM_PANE_SHOW = 2539,      // 2539-2544: quote list, tick chart, minute trend (WPARAM a history day or 0), K-line, F10 text, news
  WM_PANE_BACK = 2545,
  WM_PANE_INIT = 2546,
  WM_PANE_PREV = 2548,      // step the chart left; 2549: right

  // Sent to the main frame with a news flash (LPARAM the 92-byte news entry).
  WM_NEWS_FLASH = 2547,

  // Sent to the main frame by a linked trend or K-line view that changed its instrument;
  // LPARAM the view's window.
  WM_LINK_CHARTS = 2550,

  // Sent to a data series' subscriber windows. WPARAM 0 new live records (or a rebuild from
  // the parent's live data), 100 series reloaded, other values as the file notice gave;
  // LPARAM the series index.
  WM_AGENT_DATA = 2559,

  // Between the main frame and the companion messenger: WPARAM 0 hello (LPARAM the
  // companion's window), 3 the main window closes (LPARAM 0).
  WM_COMPANION = 2564,

  // Posted to the main frame by the trading panel: WPARAM 1, LPARAM the transparency track
  // bar's position (taken without effect); every event of the trading adapter (WPARAM low
  // word the event, high word a status, LPARAM its record); a control of the order panel or
  // the trading password box lost the focus (LPARAM the control).
  WM_TRADE_PANEL_ALPHA = 2565,
  WM_TRADE_EVENT = 2566,
  WM_FOCUS_CHECK = 2567,

  // To the main frame: an answer was stored. High word of WPARAM the answer code, low word
  // a detail (progress, kind); LPARAM as the code says (usually the instrument's STKPTR).
  WM_INFO_DATA = 2624,

  // Posted to the main frame: rebuild the real-time subscription.
  WM_SUBSCRIBE = 2626,
  // Sent to the main frame: the block whose id is WPARAM's low word was deleted.
  WM_BLOCK_DELETED = 2627,
  // Sent to the main frame: every K-line pane recomputes with the default properties.
  WM_DEFAULT_PROPS = 2628,
  // Posted to the main frame: a pane turned its 联动 off, so the main menu's 联动 is off too.
  WM_PANE_UNLINKED = 2629,

  // Sent to the connect dialog while the link and the market data come up (2725-2731).
  WM_LOGIN_PROGRESS = 2725,

  // Posted by the connect dialog to itself: connect to the next server of the list.
  WM_TRY_NEXT_SERVER = 2744,
};

// The numbers of the WM_LOGIN_PROGRESS range.
enum : plat::UINT {
  LOGIN_PROGRESS_ERROR = WM_LOGIN_PROGRESS,          // progress stopped
  LOGIN_PROGRESS_MARKET = WM_LOGIN_PROGRESS + 1,     // market LPARAM of WPARAM markets set up
  LOGIN_PROGRESS_DONE = WM_LOGIN_PROGRESS + 2,       // market data loaded
  LOGIN_PROGRESS_SEARCHING = WM_LOGIN_PROGRESS + 3,  // searching the server
  LOGIN_PROGRESS_CONNECTING = WM_LOGIN_PROGRESS + 4,
  LOGIN_PROGRESS_VERSION = WM_LOGIN_PROGRESS + 5,    // checking the version (WPARAM 1: reset only)
  LOGIN_PROGRESS_CONNECTED = WM_LOGIN_PROGRESS + 6,  // connected, market settings being updated
};

}  // namespace zenterm
