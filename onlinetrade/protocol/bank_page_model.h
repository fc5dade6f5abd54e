// The bank transfer, scheduled withdrawal and password pages, and the query pages (orders,
// fills, holdings, funds, journal) with the account's figures.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

struct BankModel {
  // The transfer page: its inputs with their labels and keyboards, its buttons, the bank's limits.
  ControlState ComboBoxBankId, ComboBoxBusinFlag, EdtClientMovePass, edtClientBankPass, EdtZzBalance, EdtZzBalance2,
      EdtTotalLimitedChN, LabelMovePass, LabelBankPass, spbtnZzZjpass, spbtnZzBankpass, btnBankReq, btnBankCancel,
      sbtnModiDrawPass, btnQueryBankCurrents, stxtBankPersonalId, StxtSingleDrawLimit, StxtTotalDrawLimit, PnlZz,
      CboBankId, MemoBankHint;
  ListState NewListBankAccounts, dxTreeListBankCurrents;
  // The scheduled withdrawal page.
  ControlState cbbFundPretype, cbbFundPreBankList, edtFund_account, EdtBaspeakFundBalance, DtpBaspeakFundPreDate,
      EdtBaspeakFundRemark, BtnBaspeakFundOk, BtnBaspeakFundCancel, chkBaspeakFundHideOK, chkBaspeakFundHideCancel,
      chkShowHint, MemoBespeakHint;
  ListState dxTreeListBaspeakFund;
  // The password page.
  ControlState RbePassword, RbfPassword, EdtOldPass, EdtNewPass, EdtNewPass2, MemoPasswordHint;
  // The query pages.
  ControlState tsQueryHold, chkCombinehold, btnDropOpen, rbAllJour, rbFundJour;
  ListState dxTreeListQueryEntrust, dxTreeListQueryBusin, dxTreeListHoldsInfo, lstCombinehold,
      lstCombineNewListHoldInfo, dxTreeListQueryCurrent, dxTreeListQueryFund;
  // The query pages' client combos; the agent answers list the agent's clients in them.
  ComboItems CboQueryEntrustClientId, CboQueryBusinClientId, CboQueryHoldClientId, cbbQueryHoldClientId1;
  // The account's figures of the funds answer (GBK).
  ControlState StxtCanDrawBala, StxtFundRatio, txtexchrisk, StxtCurrBala, StxtTotalBala, StxtEnableBala, StxtFetchBala,
      StxtPreBail, StxtInterest, StxtTodayBailFrozen, StxtTodayFare, StaticText2, StxtHoldProfit, StxtDropProfit,
      StxtDropProfit_T;
};

}  // namespace deltrex
