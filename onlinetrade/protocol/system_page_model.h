// The system, statement, upgrade, settings, login-information and quote-list pages.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct SystemModel {
  // The back end's system information and the notices after it (GBK).
  ControlState info;
  // The client version the back end offers (GBK).
  ControlState offeredVersion;
  // The statement's day (YYYYMMDD) and month (YYYYMM) last asked for.
  ControlState statementDay, statementMonth;
  // The quote board's contracts and the settings page's chosen and other codes (GBK rows).
  ListState quoteContracts, chosenCodes, otherCodes;
  // The combination board and the combinations its settings page chose (GBK rows).
  ListState combinations, chosenCombinations;
  // The quote options of the settings page.
  ControlState priceFollowsQuote, flashQuotes, quoteCount;
};

}  // namespace deltrex
