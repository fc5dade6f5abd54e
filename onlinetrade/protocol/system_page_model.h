// The system, statement, upgrade, settings, login-information and quote-list pages.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct SystemModel {
  // The system page: the back end's system information and the notices after it (GBK).
  ControlState MemoSystemInfo;
  // The upgrade page: the client version the back end offers (GBK).
  ControlState EdtNewVer;
  // The statement pages: the day (YYYYMMDD) and the month (YYYYMM) last asked for.
  ControlState edtClientReportDate, edtClientReportMomthDate;
  // The quote board's selected contracts and the settings page's two code lists (GBK rows).
  ListState dxTreeListPriceSelected, dxTreeListSelectPriceCode, dxTreeListUnSelectPriceCode;
  // The combination board and the combinations its settings page chose (GBK rows).
  ListState lst_Arbit, dxTreeListSelectPriceCodeCombine;
  // The quote options of the settings page.
  ControlState chkEntrustPriceChange, chkFlashPrice, chkPriceListCount;
};

}  // namespace deltrex
