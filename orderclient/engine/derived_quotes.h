// Derived combination quotes: for every subscribed combination a bid and an ask computed from the
// quotes of its two legs, merged with the exchange's own combination book and kept in the
// combination record's derived fields. Recomputed when a leg or the combination changes; the
// data module and the automatic-spread engine hear of each recomputation.
//
// Main thread only (inside the quote container's lock when a quote update calls it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/str2ptr.h"
#include "orderclient/engine/quote_records.h"

namespace corvord {

// What the engine asks of the data module.
class CmbDeriveHost {
 public:
  virtual ~CmbDeriveHost() = default;
  virtual RecSingleQuote* GetSingleQuote(std::string_view code) = 0;
  virtual RecCmbQuote* GetCmbQuote(std::string_view leg1, std::string_view leg2) = 0;
  virtual bool IsWatchedContract(std::string_view code) = 0;
  // Puts a leg among the watched contracts (the set only, not the board's list).
  virtual void AddToWatchedSet(std::string_view code) = 0;
  virtual void OnSingleQuoteUpdate(RecSingleQuote& rec, const RecSingleQuote& before) = 0;
  virtual void SubscribeLeg(std::string_view code) = 0;
  // The FuturesTick of the contract's commodity; 0 when unknown.
  virtual double GetPriceTick(std::string_view code) = 0;
  // The automatic-spread engine's ratios for the pair: m1 for leg 1, m2 for leg 2.
  virtual bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) = 0;
};

// A listener: (data, combination, leg 1 quote, leg 2 quote).
using CmbListenerProc = void (*)(void* data, RecCmbQuote& cmb, const RecSingleQuote& leg1, const RecSingleQuote& leg2);

class TCmbDeriveQuote {
 public:
  explicit TCmbDeriveQuote(CmbDeriveHost& host);
  TCmbDeriveQuote(const TCmbDeriveQuote&) = delete;
  TCmbDeriveQuote& operator=(const TCmbDeriveQuote&) = delete;

  // Files the pair when it is not filed yet and its combination quote exists, and derives it.
  void RegisterCmb(std::string_view leg1, std::string_view leg2);
  // Files the record under leg 1 + leg 2, leg 1 and leg 2; makes sure both legs are subscribed.
  void AddCmb(RecCmbQuote& cmb);
  void EnsureLegQuote(std::string_view code);
  bool IsFiled(std::string_view leg1, std::string_view leg2) const;

  void OnSingleQuoteChanged(RecSingleQuote& leg);
  void OnLegChanged(RecCmbQuote& cmb);
  void OnCmbQuoteUpdated(RecCmbQuote& cmb, const RecCmbQuote& before);
  void Derive(const RecSingleQuote& leg1, const RecSingleQuote& leg2, const RecCmbQuote& before, RecCmbQuote& cmb);

  // Listeners are never removed; the index of the new one.
  int AddListener(CmbListenerProc proc, void* data);
  // Forgets every filed combination (all combination subscriptions were cancelled).
  void Clear();

  void SetUpdateHandler(CmbQuoteProc proc, void* data) {
    handler_ = proc;
    handlerData_ = data;
  }
  CmbQuoteProc UpdateHandler() const { return handler_; }
  void* UpdateHandlerData() const { return handlerData_; }

 private:
  struct Listener {
    CmbListenerProc proc;
    void* data;
  };
  CmbDeriveHost& host_;
  TMultStr2PtrMap map_{1024};
  RecSingleQuote* changedLeg_ = nullptr;
  CmbQuoteProc handler_ = nullptr;
  void* handlerData_ = nullptr;
  std::vector<Listener> listeners_;
};

}  // namespace corvord
