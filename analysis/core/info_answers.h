// The information client's answers: each decoded frame of the asynchronous link goes to the
// store, the files or the windows it feeds (info_answers.cpp, info_text_answers.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "analysis/core/quote_frame.h"
#include "platform/wintypes.h"

namespace zenterm {

class IPaneServices;
class InfoRequestQueue;
class MarketRegistry;
struct DataAgentTable;
struct QuoteAccount;
struct QuoteFeed;
struct UtilSettings;
class TNewsIndex;

// What the answers need of the client reading them.
class InfoAnswersHost {
 public:
  virtual ~InfoAnswersHost() = default;
  // The header of the frame whose body is being handled.
  virtual const FrameHeader& AnswerHeader() const = 0;
  // The server's notice or the last message for the user.
  virtual void SetNotice(std::string text) = 0;
  // Asks for the newest headlines (after an answer the news list waited on).
  virtual void RequestLatestNews() = 0;
};

class InfoAnswers {
 public:
  // account: its frame's window hears of the answers; settings: how many bars a file keeps;
  // queue: the requests the answers are matched with; agents: the series new static data refreshes;
  // feed: the server clock files are stamped no earlier than; news: the headlines news answers fill;
  // panes: the slot of the page's pane services (null while none are installed); markets: the
  // stores the answers fill.
  InfoAnswers(InfoAnswersHost& host, const QuoteAccount& account, const UtilSettings& settings,
              InfoRequestQueue& queue, DataAgentTable& agents, const QuoteFeed& feed, TNewsIndex& news,
              IPaneServices* const& panes, const MarketRegistry& markets)
      : host_(host),
        account_(account),
        settings_(settings),
        queue_(queue),
        agents_(agents),
        feed_(feed),
        news_(news),
        panes_(panes),
        markets_(markets) {}

  // Handles one decoded frame of the asynchronous link: 0, or -1 for an unknown code.
  int Dispatch(const std::uint8_t* body, int length);

 private:
  const FrameHeader& Header() const { return host_.AnswerHeader(); }
  plat::HWND Frame() const;
  void OnNotice(const std::uint8_t* body, int length);
  void OnNameTable(const std::uint8_t* body, int length);
  void OnStaticInfo(const std::uint8_t* body, int length);
  void OnMinutes(const std::uint8_t* body, int length);
  void OnTicks(const std::uint8_t* body, int length, bool recent);
  void OnBars(const std::uint8_t* body, int length);
  void OnTrendDay(const std::uint8_t* body, int length);
  void OnExtQuote(const std::uint8_t* body, int length);
  void OnNews(const std::uint8_t* body, int length);
  void OnNotes(const std::uint8_t* body, int length);
  void OnAppendedFile(const std::uint8_t* body, int length);   // weights and F10 text
  void OnAdvice(const std::uint8_t* body, int length);
  void OnF10Index(const std::uint8_t* body, int length);
  void OnF10Section(const std::uint8_t* body, int length);
  void OnRanking(const std::uint8_t* body, int length);
  void OnMessageText(const std::uint8_t* body, int length);
  // Posts an answer's notice for every frame that brought records and for the last one.
  void PostProgress(std::uint16_t code, int records, std::uint16_t detail, std::uint32_t stock);

  // State of an answer that spans frames.
  struct AnswerState {
    std::uint8_t lastRecord[20] = {};   // the last tick of a tick answer
    bool haveRecord = false;
    bool fileOk = true;                 // no write of this answer failed
    bool dataCame = false;              // a dated trend answer brought data
    std::uint64_t written = 0;          // bytes of an F10 section or text written so far
    bool haveNewsId = false;
    std::uint32_t newsId = 0;
    bool haveNoteKey = false;
    char noteKey[17] = {};
  } answer_;

  InfoAnswersHost& host_;
  const QuoteAccount& account_;
  const UtilSettings& settings_;
  InfoRequestQueue& queue_;
  DataAgentTable& agents_;
  const QuoteFeed& feed_;
  TNewsIndex& news_;
  IPaneServices* const& panes_;
  const MarketRegistry& markets_;
};

}  // namespace zenterm
