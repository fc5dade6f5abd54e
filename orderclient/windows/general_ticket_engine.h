// What the general order ticket, the modify-price window and the cancel by system number need of
// the data module: sends, cancels, client keys, contract lookups, closable and affordable
// volumes, the order map, the accounts the user may trade, the current account, the batch groups
// and the automatic engines; and how they ask the user and wait between sends. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

class TAutoSpread;
class TAutoHit;
class TDM;

// One member of a batch group as the general ticket reads it.
struct GeneralBatchMember {
  std::string Account;
  bool General = false;       // "通用下单"
  std::int32_t Ratio = 0;     // "通用比例"
};

struct GeneralBatchGroup {
  std::string Number;
  std::string Reference;      // the reference customer's account; empty when none is chosen
  std::vector<GeneralBatchMember> Members;
};

class GeneralEngine {
 public:
  virtual ~GeneralEngine() = default;

  // ---- requests
  virtual void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
  virtual bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) = 0;
  virtual void StampNewOrder(std::string_view userTag, TOrderRec& rec) = 0;
  virtual bool CancelOrder(TOrderRec& order) = 0;
  virtual bool CancelOrderWithConfirm(TOrderRec& order, bool ask) = 0;

  // ---- lookups
  virtual bool ContractExists(std::string_view code) = 0;
  // The code as the exchange registered it (the same code when none differs only in case).
  virtual std::string RegisteredCode(std::string_view code) = 0;
  virtual bool ContractOrCmbExists(std::string_view leg1, std::string_view leg2) = 0;
  // '1' when unknown.
  virtual char GetExchangeOf(std::string_view code) = 0;
  virtual char GetContractType(std::string_view code) = 0;
  virtual bool TranslateShortCode(std::string& code) = 0;
  virtual RecSingleQuote* SingleQuote(std::string_view code) = 0;
  virtual std::string FormatPrice(std::string_view code, double price) = 0;
  virtual std::string StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) = 0;
  // The contract's smallest price step; 0 when unknown.
  virtual double PriceTick(std::string_view code) = 0;
  virtual std::int32_t GetDefaultOrderVol(std::string_view code, char offset) = 0;
  // What a price edit of the contract takes: its maximum length and its integer digits.
  struct PriceFormat {
    int maxLength = 8;
    int intDigits = 0;
  };
  virtual PriceFormat PriceEditFormat(std::string_view code) = 0;

  // ---- volumes (side: the position side the order closes or the order's own side)
  virtual std::int32_t GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                              char exchange, char offset) = 0;
  virtual std::int32_t GetCmbCanCloseVol(char side, const std::string& account, const std::string& leg1,
                                         const std::string& leg2) = 0;
  // The closable volume of one contract: today's part only when today is set.
  virtual std::int32_t GetCanCloseVol(char side, const std::string& account, const std::string& contract,
                                      bool today) = 0;
  // The working volume of the account's combination orders on the pair.
  virtual std::int32_t GetCmbPendingVol(char side, const std::string& account, const std::string& leg1,
                                        const std::string& leg2) = 0;
  // Lots the account's funds can open; below 0 when unknown (-1 no quote ... -4).
  virtual int CalcOrderMargin(const std::string& account, const std::string& contract, double price,
                              const std::string& leg2) = 0;
  virtual TOrderRec* FindSelfMatchOrder(const std::string& account, const std::string& contract,
                                        const std::string& leg2, double price, char direct, int orderKind) = 0;

  // ---- orders, accounts, groups
  virtual std::vector<TOrderRec*> Orders() = 0;
  virtual TOrderRec* FindOrder(std::string_view key) = 0;
  virtual bool MayTrade(const std::string& account) = 0;
  virtual std::string CurrentAccount() = 0;
  virtual void SetCurrentAccount(const std::string& account) = 0;
  virtual char UserType() = 0;
  virtual std::optional<GeneralBatchGroup> FindBrtchGroup(const std::string& number) = 0;
  virtual std::vector<std::string> BrtchGroupNumbers() = 0;

  // ---- automatic engines (null while there are none)
  virtual TAutoSpread* Spread() = 0;
  virtual TAutoHit* Hit() = 0;
};

// The questions and notices of the tickets.
class Prompter {
 public:
  virtual ~Prompter() = default;
  // 确定 and 取消; true on 确定.
  virtual bool Confirm(const std::string& text) = 0;
  virtual void Warn(const std::string& text) = 0;
  virtual void Inform(const std::string& text) = 0;
};

// The program's message box.
class MsgBoxPrompter : public Prompter {
 public:
  bool Confirm(const std::string& text) override;
  void Warn(const std::string& text) override;
  void Inform(const std::string& text) override;
};

// Runs a call once after a delay on the main thread.
class SendScheduler {
 public:
  virtual ~SendScheduler() = default;
  virtual void After(int ms, std::function<void()> call) = 0;
};

// A single-shot timer on the main thread's loop.
class TimerSendScheduler : public SendScheduler {
 public:
  void After(int ms, std::function<void()> call) override;
};

// The data module as the general ticket sees it. The batch groups come from whoever keeps them:
// until one is set there are none.
class TdmGeneralEngine : public GeneralEngine {
 public:
  explicit TdmGeneralEngine(TDM& dm) : dm_(dm) {}

  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override;
  bool SendTrade(const TISO8583Package& pkg) override;
  bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) override;
  void StampNewOrder(std::string_view userTag, TOrderRec& rec) override;
  bool CancelOrder(TOrderRec& order) override;
  bool CancelOrderWithConfirm(TOrderRec& order, bool ask) override;
  bool ContractExists(std::string_view code) override;
  std::string RegisteredCode(std::string_view code) override;
  bool ContractOrCmbExists(std::string_view leg1, std::string_view leg2) override;
  char GetExchangeOf(std::string_view code) override;
  char GetContractType(std::string_view code) override;
  bool TranslateShortCode(std::string& code) override;
  RecSingleQuote* SingleQuote(std::string_view code) override;
  std::string FormatPrice(std::string_view code, double price) override;
  std::string StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) override;
  double PriceTick(std::string_view code) override;
  std::int32_t GetDefaultOrderVol(std::string_view code, char offset) override;
  PriceFormat PriceEditFormat(std::string_view code) override;
  std::int32_t GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                      char exchange, char offset) override;
  std::int32_t GetCmbCanCloseVol(char side, const std::string& account, const std::string& leg1,
                                 const std::string& leg2) override;
  std::int32_t GetCanCloseVol(char side, const std::string& account, const std::string& contract, bool today) override;
  std::int32_t GetCmbPendingVol(char side, const std::string& account, const std::string& leg1,
                                const std::string& leg2) override;
  int CalcOrderMargin(const std::string& account, const std::string& contract, double price,
                      const std::string& leg2) override;
  TOrderRec* FindSelfMatchOrder(const std::string& account, const std::string& contract, const std::string& leg2,
                                double price, char direct, int orderKind) override;
  std::vector<TOrderRec*> Orders() override;
  TOrderRec* FindOrder(std::string_view key) override;
  bool MayTrade(const std::string& account) override;
  std::string CurrentAccount() override;
  void SetCurrentAccount(const std::string& account) override;
  char UserType() override;
  std::optional<GeneralBatchGroup> FindBrtchGroup(const std::string& number) override;
  std::vector<std::string> BrtchGroupNumbers() override;
  TAutoSpread* Spread() override;
  TAutoHit* Hit() override;

  // The batch groups' keeper (group number -> group; all numbers).
  std::function<std::optional<GeneralBatchGroup>(const std::string&)> BatchGroupOf;
  std::function<std::vector<std::string>()> BatchGroupNumbers;
  // The tickets' current account; without a keeper the session's query account.
  std::function<std::string()> CurrentAccountOf;
  std::function<void(const std::string&)> CurrentAccountSet;

 private:
  TDM& dm_;
};

}  // namespace corvord
