// The agent pages, the agent ticket and the general order form.
// Field names are the widgets' object names.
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

// The general order form "frmnewCombineEntrust" as the contract-check answers see it.
struct GeneralFormDialogModel {
  ControlState CheckField;   // "contractcode" or "secondcode": the code whose check is out
  ControlState StatxHint, PendingHint1, PendingHint2;
  ControlState Checked1, Checked2;
  ControlState ComboBoxExchtype, chkHedge, ComboBoxNewCombineEntrustBs, ComboBoxNewCombineEntrustHd;
  ControlState edtcontractcode, edtsecondcode, CombineCode;
  ControlState UpLimited, DownLimited, PriceStep;
};

struct AgentModel {
  // The agent ticket page and its client check.
  ControlState TabsCombineEntrust;
  ControlState GroupBoxCombineEntrustCheck, CboCombineEntrustCheckClientId, EdtCombineEntrustCheckPass,
      btnCombineClientCheck;
  ListState dxTreeListCombineEntrustCheckedClients;
  // The ticket's fields, figures and buttons.
  ControlState lblCombineType = WithText("\xD7\xCA\xB2\xFA\xD5\xCA\xBA\xC5");   // "资产帐号" or "小组编码" (GBK)
  ControlState PnlCombineEntrustHint, CboGroupId, CboCombineEntrustClientId, EdtCombineEntrustCode, ComboBoxCombineEntrustBs, ComboBoxCombineEntrustHd, EdtCombineEntrustAmount, EdtCombineEntrustPrice;
  ControlState lblDownLimitedCombine, lblUpLimitedCombine, lblEnableBalaCombine, lblMaxAmountCombine,
      lblCombineEntrustUnit, lblCombineUnitHint;
  ControlState chkCombineEntrustHedge, ChkbShowDetail, BtnCombineEntrust, spdbtnLock, chkTransSHDLPrice;
  // The contract check's price step and opening lots of the agent ticket.
  ControlState CombinePriceStep, CombineMinAmount, CombineMaxAmount;
  // The agent order list's panel.
  ControlState pnlCombineEntrust, CheckBoxCombineHideWithdrw, CheckBoxCombineHideBusiness;
  ListState dxTreeListCombineEntrust;
  // The contract figures of the order page that the normal ticket and the general form fill.
  ControlState lblAccount, lblEnableBala;
  // The agent settings page.
  ControlState TabSCombineEntrustConfig, btnModiGroup, btnSaveOrder;
  GeneralFormDialogModel frmnewCombineEntrust;
};

}  // namespace deltrex
