// Answers 5306 to 5309: the bill fetched page by page and its confirmation, the product table
// from which the contract codes and quote rows are made, and the contract parameters with
// their margins. GUI thread only.
#pragma once

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"

namespace deltrex {

class BillPages {
 public:
  virtual ~BillPages() = default;
  // The window's day (YYYYMMDD): the contract codes are made from its month.
  virtual int Today() = 0;
};

// The bill memo's lines: blank lines before the first text and runs of blank lines vanish, an
// escape line is indented by 30 blanks from its sixth character, form-feed lines are dropped.
StringList BillMemoFilter(const StringList& bill);

// The contract rows "code|name" (GBK) of one 5308 product row for the month of `yyyymmdd`.
StringList ProductContracts(std::string_view productRow, int yyyymmdd);

// A product lists at most this many contracts; a bill and the parameter list stop growing here.
inline constexpr int kMaxContractsPerProduct = 120;
inline constexpr std::size_t kMaxBillBytes = 16u << 20;
inline constexpr std::size_t kMaxParameterRows = 100000;

class BillAnswers {
 public:
  BillAnswers(AnswerContext context, BillPages& pages) : c_(context), pages_(pages) {}
  void Register(AnswerReception& reception);
  void Handle(TFunctionNumber function);

 private:
  void Bill(const StringList& rows);
  void Confirm();
  void ContractCodes(const StringList& rows);
  void Margins(const StringList& rows);
  void SaveBill(const std::string& kind);

  AnswerContext c_;
  BillPages& pages_;
  // --- statement restarts (statement pages) ---
  // A back end answering for another client would otherwise be asked again for ever.
  int restarts_ = 0;
};

inline constexpr int kMaxBillRestarts = 3;

}  // namespace deltrex
