// The normal, pre-entered and batch tickets with their hint labels, the order list under the
// normal ticket with its modify-price dialog, the default hands and the quote picks' fields.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct TicketModel {
};

}  // namespace deltrex
