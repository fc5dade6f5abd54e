// The page families' models the session model holds.
#pragma once

#include "onlinetrade/protocol/ticket_page_model.h"
#include "onlinetrade/protocol/bank_page_model.h"
#include "onlinetrade/protocol/agent_page_model.h"
#include "onlinetrade/protocol/dialog_page_model.h"
#include "onlinetrade/protocol/system_page_model.h"
