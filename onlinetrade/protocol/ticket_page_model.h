// The normal, pre-entered and batch tickets with their hint labels, the order list under the
// normal ticket with its modify-price dialog, the default hands and the quote picks' fields.
// Field names are the widgets' object names.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

// The contract check's tick and limits for a dialog that modifies an order; the modify-price
// dialog's limits are in units of 1/10,000, its amount is locked.
struct ModiPriceDialogModel {
  ControlState UpLimited, DownLimited, EdtAmount;
};
struct ModiPreEntrustDialogModel {
  ControlState PriceStep, UpLimited, DownLimited;
};
struct DefaultAmountDialogModel {
  ControlState PriceStep, edtCode;
};
// The batch ticket's contract: tick and lots per order.
struct BatchLotsModel {
  ControlState BatchPriceStep, BatchMinAmount, BatchMaxAmount;
};

struct TicketModel;
// A ticket input with the object name the focus and the input checks go by.
struct TicketField {
  ControlState TicketModel::*Field;
  const char* Name;
  friend bool operator==(const TicketField& a, const TicketField& b) { return a.Field == b.Field; }
};

struct TicketModel {
  // Normal ticket: inputs, spin buttons and the limits the code check shows.
  ControlState ComboBoxNormalEntrustCode, ComboBoxNormalEntrustBs, ComboBoxNormalEntrustHd, EdtNormalEntrustPrice,
      EdtNormalEntrustAmount, chkEntrustHedge, chkShdlshijia, UpDownPrice, UpDownAmount, StaticTextPrice,
      txtLinkEntrustPrice, pnlPriceList;
  ControlState lblDownLimited, lblUpLimited, StatUpDownLimited, lblLastPrice, lblNormalBuyPrice, lblNormalBuyAmounmt,
      lblNormalSalePrice, lblNormalSaleAmount, lblMaxAmount, lblenableMaxAmount;
  // The normal ticket's status bar.
  ControlState StatAccount, StatEnableBala, StatLastPrice, StatMaxAmount;
  // Order list under the normal ticket, the order detail and the holdings beside it.
  ListState dxTreeListEntrust, dxTreeListEntrustOrder, NewListHoldInfo;
  ModiPriceDialogModel frmModiPrice;
  ControlState CheckBoxEntrustEnter, mmoOrder, tmrRecvMessage;
  ControlState StxtEntrustFrozen, StxtEntrustConfirmSerial, StxtEntrustHedge, StxtEntrustType, StxtEntrustAccount;
  ControlState StaticText1;   // the selected order's error message (text and hint)
  // Pre-entered orders.
  ControlState EdtPreEntrustCode, EdtPreEntrustPrice, EdtPreEntrustAmount, ComboBoxPreEntrustBs, ComboBoxPreEntrustHd,
      chkEntrustHedgePre, BtnPreEntrust, CheckBoxAlreadySend, CheckBoxRevoke, ChkAllowReSend, btnSelectAll,
      lblMaxAmountPre, StatMaxAmountPre;
  ControlState lblAccountPre, lblEnableBalaPre, lblDownLimitedPre, lblUpLimitedPre, lblprebuyprice, lblprebuyamount,
      lblpresaleprice, lblpresaleamount, StatAccountPre, StatEnableBalaPre, StatLastPricePre, StatUpDownLimitedPre;
  ControlState BrnPreEntrustCancel, btnSingelSend, btnAllSend, btnSingleRevoke, btnAllRevoke;
  ListState dxTreeListPreEntrust;
  ModiPreEntrustDialogModel frmModiPreEntrust;
  // Batch orders.
  ControlState EdtBatchEntrustCode, EdtBatchEntrustPrice, EdtBatchEntrustAmount, ComboBoxBatchEntrustBs,
      ComboBoxBatchEntrustHd, SpinEdtBatchCount, SpinEdtBatchPriceStep, SpinEdtBatchInternal, BtnBatchOk,
      BtnBatchCancel, TmrBatch, CheckBoxBathHideWithdrw, lblBatchMaxAmount, lblDownLimitedBatch, lblUpLimitedBatch, lblEnableBalaBatch, lblBatchStatus;
  ControlState UpDownStopLossUp, UpDownStopLossDown, btnBatchEntrustWitdrw, btnBatchEntrustDetail;
  ListState dxTreeListBatchEntrusts;
  BatchLotsModel frmMain;
  // Default hands of the settings page.
  ListState NewListDefaultAmount;
  ControlState btnDefaultAmountModi, btnDefaultAmountAdd, btnDefaultAmountDel;
  DefaultAmountDialogModel frmDefaultAmount;

  ControlState& operator[](const TicketField& f) { return this->*f.Field; }
  const ControlState& operator[](const TicketField& f) const { return this->*f.Field; }
};

// The normal and the pre-entered ticket's inputs: code, side, open/close, price, amount.
inline constexpr TicketField kNormalTicketFields[] = {
    {&TicketModel::ComboBoxNormalEntrustCode, "ComboBoxNormalEntrustCode"},
    {&TicketModel::ComboBoxNormalEntrustBs, "ComboBoxNormalEntrustBs"},
    {&TicketModel::ComboBoxNormalEntrustHd, "ComboBoxNormalEntrustHd"},
    {&TicketModel::EdtNormalEntrustPrice, "EdtNormalEntrustPrice"},
    {&TicketModel::EdtNormalEntrustAmount, "EdtNormalEntrustAmount"}};
inline constexpr TicketField kPreEntrustFields[] = {{&TicketModel::EdtPreEntrustCode, "EdtPreEntrustCode"},
                                                    {&TicketModel::ComboBoxPreEntrustBs, "ComboBoxPreEntrustBs"},
                                                    {&TicketModel::ComboBoxPreEntrustHd, "ComboBoxPreEntrustHd"},
                                                    {&TicketModel::EdtPreEntrustPrice, "EdtPreEntrustPrice"},
                                                    {&TicketModel::EdtPreEntrustAmount, "EdtPreEntrustAmount"}};
namespace pre_ticket {
inline constexpr const TicketField& Code = kPreEntrustFields[0];
inline constexpr const TicketField& Side = kPreEntrustFields[1];
inline constexpr const TicketField& OpenClose = kPreEntrustFields[2];
inline constexpr const TicketField& Price = kPreEntrustFields[3];
inline constexpr const TicketField& Amount = kPreEntrustFields[4];
}  // namespace pre_ticket
// The batch ticket's inputs that a check marks or focuses.
namespace batch_ticket {
inline constexpr TicketField Code{&TicketModel::EdtBatchEntrustCode, "EdtBatchEntrustCode"};
inline constexpr TicketField Price{&TicketModel::EdtBatchEntrustPrice, "EdtBatchEntrustPrice"};
inline constexpr TicketField Amount{&TicketModel::EdtBatchEntrustAmount, "EdtBatchEntrustAmount"};
inline constexpr TicketField Count{&TicketModel::SpinEdtBatchCount, "SpinEdtBatchCount"};
inline constexpr TicketField PriceStep{&TicketModel::SpinEdtBatchPriceStep, "SpinEdtBatchPriceStep"};
}  // namespace batch_ticket

}  // namespace deltrex
