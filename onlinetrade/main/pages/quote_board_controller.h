// The quote board over the trading panel: the five single-contract quote lists fed from the price
// stream with their flashing cells, the "自选行情" settings page that picks the board's own codes,
// the follow-price and flash options, and the quote records handed to the tickets.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/main/quote_codes.h"

class QBoxLayout;
class QPushButton;
class QTabWidget;

namespace deltrex {

class PageFrame;
struct MainTimerState;

// What the quote board needs of the main window and of the other pages.
class QuoteBoardHost {
 public:
  // The quote panel's page control: the five lists, then the combination board.
  virtual QTabWidget* QuotePageControl() = 0;
  virtual MainTimerState& TimerState() = 0;
  virtual bool TimerRunning() = 0;
  // The board is shown (the timer subscribes the visible rows only then).
  virtual bool BoardShown() = 0;
  virtual double TimeOfDay() = 0;
  // The normal ticket as the board feeds it; null before the ticket exists.
  virtual QuoteHintTicket* NormalTicketQuotes() = 0;
  // "行情关联": a quote link passes clicked prices and amounts to the tickets.
  virtual bool CombinePriceChecked() = 0;
  // The pre-entered and the batch tickets take the records of their contracts.
  virtual void ApplyPreEnteredQuote(const std::vector<std::string>& fields) = 0;
  virtual void ApplyBatchQuote(const std::vector<std::string>& fields) = 0;
  // The depth window follows the records of its contract.
  virtual void FillDepthFromRecord(const std::vector<std::string>& fields) = 0;
  // The combination board, when its page is in front.
  virtual bool CombinationListShown() = 0;
  virtual std::vector<std::string> VisibleCombinationCodes() = 0;
  virtual void AgeCombinationFlashes(double timeOfDay) = 0;

 protected:
  ~QuoteBoardHost() = default;
};

class QuoteBoardController {
 public:
  QuoteBoardController(PageFrame& frame, QuoteBoardHost& host);
  ~QuoteBoardController();

  // The agent ticket's quote hints and follow price, when an agent ticket connects one.
  QuoteTicket* AgentTicketQuotes = nullptr;
  QuoteIntake& PriceIntake() { return quoteIntake_; }
  // The single-contract quote lists: 0 自选行情, 1 上海, 2 大连, 3 郑州, 4 中金.
  QuoteListState& QuoteBoardList(int page) { return *quoteLists_.at(static_cast<std::size_t>(page)); }
  int QuoteListCount() const { return static_cast<int>(quoteLists_.size()); }
  int ActiveQuotePage() const;
  void SetActiveQuotePage(int page);
  QuoteCodeLists& QuoteCodes() { return quoteCodes_; }
  // btnPriceSaveClick: false (message shown, save left enabled) when the file cannot be written.
  bool btnPriceSaveClick();
  // The follow-price and flash options (stored in the client's file at once).
  void chkEntrustPriceChangeClick(bool on);
  void chkFlashPriceClick(bool on);
  // A datagram read from the price socket or handed on by the price relay, with its sender (host
  // order); only the configured price server's feed the board.
  void PriceDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port);
  void RelayedPriceDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port);

  // The lists with their cell styles, after the code files were read; the settings page.
  void Build();
  // The lists' rows on screen from the board's.
  void ShowQuoteLists();
  // Before each main timer tick: the intake's records into the timer's queues.
  void FeedQuoteTimer();
  // For the main timer.
  void ApplyPriceRecord(const std::string& record);
  void AgeQuoteFlashes(double timeOfDay);
  std::vector<std::string> VisibleQuoteCodes();
  std::vector<std::string> TicketCodes();

 private:
  void CreateQuoteList(int page);
  void CreateQuoteCodePage();
  QPushButton* QuoteCodeButton(const char* name, const char* caption, QBoxLayout* column,
                               std::string (QuoteCodeLists::*move)());
  void PutQuoteCodes();

  PageFrame& f_;
  QuoteBoardHost& host_;
  QuoteIntake quoteIntake_;
  std::vector<std::unique_ptr<QuoteListState>> quoteLists_;
  // The stamps of the unpicked codes and of their copy in the system lists, at the last copy.
  std::pair<std::uint64_t, std::uint64_t> otherCodesCopied_{0, 0};
  QuoteCodeLists quoteCodes_;
  QPushButton* btnPriceSave = nullptr;
  // The single moves a double click on either list runs.
  QPushButton *moveRight_ = nullptr, *moveLeft_ = nullptr;
  // The context of the board's connections: gone before the members they use.
  QObject signals_;
};

}  // namespace deltrex
