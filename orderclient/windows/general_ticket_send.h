// The general ticket's orders without its window: the order types, the input checks, the batch
// split over a group's members, the confirmations and auto-cancels before an order
// (`ConfirmAndSend`) and the request package itself (`SendOrderPackage`). The pause the server
// needs between the cancels of competing orders and the new order is a single-shot timer; every
// later order waits behind it, so the sends keep the order they were asked in. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orderclient/windows/general_ticket_engine.h"

namespace corvord {

// One entry of the order-type list: its code, its item text and its order kind (FID 24).
struct GeneralOrderType {
  char Code;
  const char* Item;
  int Kind;
};
// All ten; types 9 and A are offered only while the spread engine exists.
std::span<const GeneralOrderType> GeneralOrderTypes();
extern const char* const kGeneralMatchConditions[5];

// The ticket's own keys of [下单设置], read when it is made and again after the options dialog.
struct GeneralTicketOptions {
  std::string HedgeFlag = "1";       // 开投标志
  std::string BuyKey = "B";          // 买卖买
  std::string SellKey = "S";         // 买卖卖
  std::string OpenKey = "1";         // 开平开
  std::string CloseTodayKey = "2";   // 开平今
  std::string CloseKey = "3";        // 开平平
  bool PadAccount = false;           // 帐号补齐
  int AccountLength = 0;             // 帐号长度
  std::string PadChar;               // 补充字符
  bool CloseTodayAdaptive = false;   // 平今平昨自适应
  static GeneralTicketOptions Read(const std::string& configFile);
};

// What the ticket holds when an order is placed; the sends work on this copy, so later typing
// changes nothing of an order already asked for.
struct GeneralOrderInput {
  char TypeCode = '4';
  std::string Contract1;
  std::string Contract2;
  bool Contract2Enabled = false;
  char Direct = '\0';                // '1' buy, '3' sell
  char Offset = '\0';                // '1' open, '2' close today, '3' close
  bool OffsetEnabled = true;
  std::string StopText;
  bool StopEnabled = false;
  std::string PriceText = "0";
  bool PriceEnabled = true;
  // A key was refused for the field's length: the text is what fitted, not what was typed.
  bool PriceCut = false, StopCut = false;
  std::string MatchCondition = "3";
  std::string ValidDate;             // "yyyy-mm-dd"
  bool Hit = false;                  // flagged for automatic re-pricing
  bool Batch = false;
  std::string BatchGroup;            // the group number typed in batch mode
};

enum class GeneralField { None, Account, OrderType, Code1, Code2, Direct, Offset, StopPrice, Price, Volume };

struct GeneralCheckFailure {
  std::string Text;
  GeneralField Field = GeneralField::None;
};

// The checks of a submission in their order. accountChecked: the account field is enabled and
// shown outside batch mode, so the account must be one the user may trade.
std::vector<GeneralCheckFailure> CheckGeneralOrder(const GeneralOrderInput& in, const std::string& account,
                                                   const std::string& volumeText, bool accountChecked,
                                                   GeneralEngine& engine);

// total x ratio / reference ratio, to the nearest integer with halves to even; the reference
// ratio is above 0.
std::int64_t SplitBatchVolume(std::int64_t total, std::int64_t ratio, std::int64_t referenceRatio);

// "1" or "2": whether two contracts share their commodity (the letters before the first digit).
int CombinationTypeOf(int orderKind, const std::string& contract1, const std::string& contract2);

// The lines the ticket shows on entering the volume: what the account may apply for (type 5),
// open and close with the order's codes.
std::vector<std::string> VolumeHintLines(const GeneralOrderInput& in, const std::string& account, GeneralEngine& engine);

// Submit modes (FID 21).
inline constexpr char kSubmitNormal = '1';
inline constexpr char kSubmitParked = '5';
inline constexpr char kSubmitAuto = '2';

class TGeneralSender {
 public:
  TGeneralSender(GeneralEngine& engine, Prompter& prompter, SendScheduler& scheduler, GeneralTicketOptions options = {});
  ~TGeneralSender();
  TGeneralSender(const TGeneralSender&) = delete;
  TGeneralSender& operator=(const TGeneralSender&) = delete;

  // The batch-aware entry: every member of the group in batch mode, else the one account.
  // False when a batch was refused as a whole.
  bool PlaceOrder(const GeneralOrderInput& in, const std::string& account, const std::string& volumeText, char mode);
  // The confirmations, the auto-cancels and the package, queued behind what is still waiting.
  void ConfirmAndSend(const GeneralOrderInput& in, const std::string& account, const std::string& volumeText,
                      const TOrderRec* rec, char mode);
  // Builds and hands over the request at once.
  void SendOrderPackage(const GeneralOrderInput& in, const std::string& account, const std::string& volumeText,
                        const TOrderRec* rec, char mode);
  // Orders still queued behind a pause.
  bool Waiting() const { return !queue_.empty(); }
  const GeneralTicketOptions& Options() const { return options_; }
  void SetOptions(GeneralTicketOptions o) { options_ = std::move(o); }

  static constexpr int kCancelPauseMs = 100;

 private:
  struct Step {
    int delayMs = 0;
    std::function<void()> run;
  };
  void Enqueue(std::function<void()> run);
  void Drain();
  void RunConfirm(const GeneralOrderInput& in, const std::string& account, const std::string& volumeText,
                  const std::optional<TOrderRec>& rec, char mode);
  // Cancels the account's working orders that compete with the order's legs; true when any went.
  bool CancelCompeting(const GeneralOrderInput& in, const std::string& account, bool closing);

  GeneralEngine& engine_;
  Prompter& prompter_;
  SendScheduler& scheduler_;
  GeneralTicketOptions options_;
  std::deque<Step> queue_;
  bool running_ = false;
  bool pausing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvord
