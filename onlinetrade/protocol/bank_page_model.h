// The bank transfer, scheduled withdrawal and password pages, and the query pages (orders,
// fills, holdings, funds, journal) with the account's figures.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct BankModel {
};

}  // namespace deltrex
