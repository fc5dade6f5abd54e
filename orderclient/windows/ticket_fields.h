// How the order ticket's fields behave while the user types, apart from the widgets: the keys
// that set direction, offset and trigger fields, the hint texts, the price taken from a quote,
// the openable and closable volumes text, wheel and up-down stepping, and the idle minutes that
// lock the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "orderclient/engine/quote_records.h"
#include "orderclient/windows/ticket_submit.h"

namespace corvord {

inline constexpr char kHintCustomerEnd[] = "‖";

// The hint after SetHintText: a customer part ending in "‖" stays in front of the new text.
std::string ComposeHint(const std::string& current, const std::string& text);

// Codes from a typed key ('\0': the key sets nothing and is swallowed). The key is compared
// upper-cased and without regard to case; direction also takes "B" and "S".
char DirectFromKey(char key, const TicketOptions& o);
char OffsetFromKey(char key, const TicketOptions& o);
char ConditionFromKey(char key, const TicketOptions& o);
char TriggerModeFromKey(char key, const TicketOptions& o);
// Display texts of the codes.
std::string DirectText(char direct);
std::string OffsetText(char offset);
std::string ConditionText(char condition);

// Hints shown when a field is entered.
std::string DirectHint(const TicketOptions& o);
std::string OffsetHint(const TicketOptions& o);
std::string ConditionHint(const TicketOptions& o);
std::string TriggerModeHint(const TicketOptions& o);
std::string LimitPriceHint(const std::string& lower, const std::string& upper);

// The price FillPrice writes by 填入价格类型: nullopt keeps what the field holds (type 3).
std::optional<double> PriceToFill(int kind, const RecSingleQuote& quote, char direct);

// "可开:..  可平今:..  可平昨:.." where close-today is kept apart, "可开:..  可平:.." elsewhere;
// a negative openable is the engine's error code.
std::string OpenableText(int openable);
std::string AvailableVolumeText(int openable, bool closeTodayApart, std::int32_t today, std::int32_t all);

// Wheel and up-down steps of the number fields.
std::string StepVolume(const std::string& text, bool up);        // EVol, sedCount
std::string StepSignedVolume(const std::string& text, bool up);  // sedDxVol
std::string StepMultiple(const std::string& text, bool up, double dot, double most = 20);  // sedVolMultiple
// Whether an up-down event without a direction counts as up.
bool UpDownEventIsUp(int position, const std::string& text);
// The last n characters of a text of the length: start and count.
std::pair<int, int> PriceTailSelection(int length, int n);

// Minutes without user input; at the configured count the lock runs. The minute timer is
// stopped by input and by its own tick, and started again by the next message.
class IdleLock {
 public:
  IdleLock(std::function<void(bool run)> setTimer, std::function<void()> lock)
      : setTimer_(std::move(setTimer)), lock_(std::move(lock)) {}
  // Every message the application takes while the main window shows and AutoLock is on.
  void OnMessage(bool userInput);
  // The minute timer fired.
  void OnMinute(int sleepMinutes);
  // AutoLock was switched off: the timer stops and the idle minutes start again from 0.
  void Reset();
  int Minutes() const { return minutes_; }
  bool Running() const { return running_; }

 private:
  void Set(bool run);
  std::function<void(bool)> setTimer_;
  std::function<void()> lock_;
  int minutes_ = 0;
  bool running_ = false;
};

}  // namespace corvord
