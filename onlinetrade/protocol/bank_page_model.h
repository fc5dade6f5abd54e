// The bank transfer, scheduled withdrawal and password pages, and the query pages (orders,
// fills, holdings, funds, journal) with the account's figures.
#pragma once

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

// The transfer between the futures account and a bank account.
struct BankTransferModel {
  ControlState bank, direction, fundPassword, bankPassword, amount, amountAgain, amountInWords;
  ControlState fundPasswordLabel, bankPasswordLabel, fundPasswordKeyboard, bankPasswordKeyboard;
  ControlState send, cancel, changeFundPassword, queryJournal;
  // The bank's answer on the account: the holder's id and the withdrawal limits.
  ControlState personalId, singleLimit, totalLimit;
  ControlState panel, bankChoice, hint;
  ListState accounts, journal;
};

// A withdrawal booked for a later day, and the list of those booked.
struct WithdrawalModel {
  ControlState kind, bank, fundAccount, amount, date, remark, send, cancel;
  ControlState hideDone, hideCancelled, showHint, hint;
  ListState list;
};

// The change of the trade or the fund password.
struct PasswordModel {
  ControlState tradePassword, fundPassword, oldPassword, newPassword, newPasswordAgain, hint;
};

struct QueryPagesModel {
  // holdingsSplit: the holdings page shows its split view.
  ControlState holdingsSplit, showCombined, closeHolding, allJournal, fundJournal;
  ListState orders, fills, holdings, combinedHoldings, ticketHoldings, journal, funds;
  // The client combos; the agent answers list the agent's clients in them.
  ComboItems orderClient, fillClient, holdingClient, holdingClientSplit;
};

// The account's figures of the funds answer (GBK).
struct FundsModel {
  ControlState drawable, riskRatio, exchangeRisk, openingEquity, equity, available, withdrawable, margin, interest,
      frozen, fees, pledge, holdingProfit, closingProfit, totalProfit;
};

struct BankModel {
  BankTransferModel transfer;
  WithdrawalModel withdrawal;
  PasswordModel password;
  QueryPagesModel query;
  FundsModel funds;
};

}  // namespace deltrex
