// The main window's bars and its reactions to the engine, without widgets: the link state with
// its text, colour and alarm, the state-information and hold-volume buttons, the exchange clock,
// the funds text and the queue of new messages for the tray. The window draws what MainStatus
// holds; the hooks reach the engine and the popups.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/share/global.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

// (quote link down ? 1 : 0) + (trade link down ? 2 : 0); quotes over UDP or none never count.
int LinkStateIndex(bool tradeUp, bool quoteUp, bool quotesOverLink);
struct LinkStateLook {
  const char* text;
  std::uint32_t color;   // 0x00BBGGRR
};
const LinkStateLook& LinkStateOf(int index);
// Texts about the links take the link state's colour and go to the returned messages.
bool IsLinkText(std::string_view text);
// The colour of ordinary state texts (the window-text colour).
inline constexpr std::uint32_t kWindowTextColor = 0x000000;
inline constexpr std::uint32_t kNavy = 0x800000;

class MainStatus {
 public:
  struct Hooks {
    std::function<bool()> tradeUp, quoteUp, quotesOverLink;
    std::function<bool()> initialised, closing;
    std::function<void(const std::string&)> addReturnMsg;
    std::function<void(int tune)> playBeepTune;
    // title, text, tint, text colour, ms
    std::function<void(const std::string&, const std::string&, std::uint32_t, std::uint32_t, int)> showPopup;
    std::function<int()> alarmMode;   // 0 beep, 1 popup, 2 nothing
  };
  explicit MainStatus(Hooks hooks) : hooks_(std::move(hooks)) {}

  void ShowStateInfo(const std::string& text);
  void UpdateLinkState();
  // Hold volumes: the info button is 277 px beside a caption, 444 px without.
  void SetHoldVolText(const std::string& text);
  void SetHoldVolVisible(bool visible);

  const std::string& InfoText() const { return infoText_; }
  std::uint32_t InfoColor() const { return infoColor_; }
  int InfoWidth() const { return infoWidth_; }
  const std::string& KeptLinkText() const { return keptLinkText_; }
  int LinkImage() const { return linkImage_; }
  const std::string& HoldVolText() const { return holdVolText_; }
  bool HoldVolVisible() const { return holdVolVisible_; }
  static constexpr int kHoldVolWidth = 167;

 private:
  int CurrentIndex() const;
  Hooks hooks_;
  std::string infoText_;
  std::uint32_t infoColor_ = kWindowTextColor;
  int infoWidth_ = 277;
  std::string keptLinkText_;
  int linkImage_ = 0;
  std::string holdVolText_ = "持买      持卖";
  bool holdVolVisible_ = true;
};

// "郑:%s%s‖大:%s%s‖沪:%s%s‖金:%s%s" (with " 开量:%d" of exchange '5' for personal users);
// localSeconds: seconds since local midnight (fractions allowed).
std::string ExchangeClockText(const std::array<TTrade, 5>& trades, double localSeconds, bool personalUser);
// The funds text of the current account (nullptr: no record). seatFunds(exchange): the
// available seat funds, 0 when missing.
std::string FundsText(bool userType2, const std::string& account, const TMoney* funds,
                      const std::function<double(char exchange)>& seatFunds);
inline constexpr int kClockTicksPerQuery = 600;

// New messages for the tray: of the last three records (keys compared without case), those whose
// key is greater (bytes) than the stored one are queued once the session is initialised; the
// stored key becomes the greatest.
class MessageQueue {
 public:
  // The number queued now; storedKey is updated when there is any record.
  int CheckNewMessages(std::vector<const TMyMsg*> records, std::string& storedKey, bool initialised);
  bool Empty() const { return queue_.empty(); }
  std::size_t Size() const { return queue_.size(); }
  // The first queued message, removed; nullopt when empty. The queue keeps copies, so a record
  // the engine drops meanwhile is never read.
  std::optional<TMyMsg> PopNext();
  void Clear() { queue_.clear(); }

 private:
  std::deque<TMyMsg> queue_;
};

// Running the closing steps: an exception in the saving or closing of forms is reported, the
// layout is still saved, the data module freed, and the exit code is then non-zero.
struct CloseSteps {
  std::function<void()> saveUserFiles;   // only when the session was initialised
  std::function<void()> closeOwnedForms;
  std::function<void()> saveLayout;
  std::function<void()> freeEngine;
  std::function<void(const std::string&)> logError;
};
int RunCloseSteps(const CloseSteps& steps);

}  // namespace corvord
