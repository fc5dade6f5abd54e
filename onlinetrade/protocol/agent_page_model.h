// The agent pages, the agent ticket and the general order form.
#pragma once

#include <string>
#include <utility>

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

// A control that starts out showing a text.
inline ControlState WithText(std::string text) {
  ControlState c;
  c.Text = std::move(text);
  return c;
}

// The general order form as the contract-check answers see it.
struct GeneralFormDialogModel {
  ControlState checkedCode;   // "contractcode" or "secondcode": the code whose check is out
  ControlState hint, firstPendingHint, secondPendingHint;
  ControlState firstChecked, secondChecked;
  ControlState exchange, hedge, side, openClose;
  ControlState code, secondCode, combinedCode;
  ControlState upLimit, downLimit, priceStep;
};

// The agent ticket's client check: the clients are checked with their passwords before orders.
struct AgentClientCheckModel {
  ControlState panel, client, password, check;
  ListState checkedClients;
};

struct AgentTicketModel {
  ControlState accountKind = WithText("\xD7\xCA\xB2\xFA\xD5\xCA\xBA\xC5");   // "资产帐号" or "小组编码" (GBK)
  ControlState hint, group, client, code, side, openClose, amount, price;
  // The contract's figures as shown.
  ControlState downLimit, upLimit, available, maxHands, unit, unitHint;
  ControlState hedge, showDetail, send, lock, zeroPriceToLimit;
  // The contract check's price step and opening hands.
  ControlState priceStep, minOpenHands, maxOpenHands;
};

struct AgentOrdersModel {
  ControlState panel, hideCancelled, hideFilled;
  ListState list;
};

struct AgentSettingsModel {
  ControlState page, changeGroup, saveOrder;
};

struct AgentModel {
  ControlState page;   // the agent ticket page; shown to agents only
  AgentClientCheckModel clientCheck;
  AgentTicketModel ticket;
  AgentOrdersModel orders;
  // The contract figures of the order page that the normal ticket and the general form fill.
  ControlState orderPageAccount, orderPageAvailable;
  AgentSettingsModel settings;
  GeneralFormDialogModel generalForm;
};

}  // namespace deltrex
