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
};

}  // namespace deltrex
