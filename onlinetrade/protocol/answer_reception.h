// The trade socket's reception: joins received bytes, cuts them into packets by the 80-byte
// header, deciphers each body, reports failure or success in the status line, joins continued
// packets, inflates a compressed answer once, sets the session ready and hands the complete
// answer to the handler of its function number. GUI thread only.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/trade_defs.h"

namespace deltrex {

// The handler families of the answers, by function number.
enum class AnswerFamily {
  Unknown,
  ClientCheck,      // 5100-5103
  CodeCheck,        // 5200, 5201, 5455
  OrderConfirm,     // 5202, 5203, 5457
  AccountQuery,     // 5300-5304
  Bank,             // 5401-5405, 5501-5505
  Agent,            // 5420-5432
  Conditional,      // 5435-5453, 5458
  System,           // 5506-5510, 5998, 9001-9004
  Bill,             // 5306-5309
  Count
};
AnswerFamily FamilyOf(TFunctionNumber number);

// Inflated answers larger than this are refused.
inline constexpr std::size_t kMaxAnswerSize = 64u << 20;

class AnswerReception {
 public:
  // A handler reads op.AnswerHeader and op.AnswerBody; it must not keep references into the body.
  using Handler = std::function<void(TFunctionNumber)>;

  AnswerReception(TROperator& op, SessionModel& model, SessionHost& host,
                  const PacketCipherSettings& cipher = DeploymentCipherSettings());

  void SetHandler(AnswerFamily family, Handler handler);
  // The handler set for a family, so that a page can run its own step after it.
  const Handler& HandlerOf(AnswerFamily family) const { return handlers_[static_cast<int>(family)]; }

  // The data-available event with the bytes read from the socket. A call made while an answer is
  // being handled (a modal box runs the message loop) only queues its bytes; the running call
  // handles them in order.
  void HandleAnswerData(std::string_view bytes, int errCode);

  // Handled answers and dropped bytes so far.
  long long AnswersHandled() const { return answers_; }
  long long BytesSkipped() const { return skipped_; }

 private:
  void ProcessBuffer();
  // false ends the event.
  bool ProcessPacket(std::size_t& pos);
  void Report(TFunctionNumber fn);
  void Dispatch(TFunctionNumber fn);
  void UpdateDownloadProgress();
  void Status(char kind, std::string text);
  void Fail(std::string_view what);

  TROperator& op_;
  SessionModel& model_;
  SessionHost& host_;
  const PacketCipherSettings& cipher_;
  std::array<Handler, static_cast<int>(AnswerFamily::Count)> handlers_;
  // An account answer that reads as no data: reported, the view kept, the query asked again.
  bool Unreadable(TFunctionNumber fn);
  bool busy_ = false;
  std::array<int, 5> unreadableRuns_{};   // 5300..5304: unreadable answers in a row
  long long answers_ = 0;
  long long skipped_ = 0;
};

}  // namespace deltrex
