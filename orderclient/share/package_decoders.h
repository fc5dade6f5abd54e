// Fill the trading records from received packages, and the fixed-width lines of the package
// logs. A field the package lacks leaves its default (empty text, 0, NUL); nothing raises.
#pragma once

#include <string>

#include "orderclient/comm/field_package.h"
#include "orderclient/share/global.h"
#include "orderclient/share/trading_records.h"
#include "platform/clock.h"

namespace corvord {

// Orders, fills, positions, combination positions and closes of group 2. The local fields
// (auto-cancelled, locked, leg fills) are zeroed, NewFillVol is kept; the key is built by the
// package's protocol, and stays as it was for a protocol that has no key rule.
void DecodeOrderRec(const TISO8583Package& pkg, TOrderRec& rec);
// The key rule of the protocol over the decoded fields; false when the protocol has none.
bool BuildOrderKey(std::uint16_t protocol, TOrderRec& rec);

void DecodeMoney(const TISO8583Package& pkg, TMoney& rec);
void DecodeCustomer(const TISO8583Package& pkg, TCustomer& rec);
void DecodeMemberMoney(const TISO8583Package& pkg, TMemberMoney& rec);
void DecodeRent(const TISO8583Package& pkg, TRent& rec);
void DecodeDepositRent(const TISO8583Package& pkg, TDepositRent& rec);
void DecodeCommodity(const TISO8583Package& pkg, TCommodity& rec);
void DecodeCmbCommodity(const TISO8583Package& pkg, TCmbCommodity& rec);
void DecodeGoodsInfor(const TISO8583Package& pkg, TGoodsInfor& rec);
void DecodeDot(const TISO8583Package& pkg, TDot& rec);
// Writes the fields up to the time; the state, the clock offset and the counters stay.
void DecodeTrade(const TISO8583Package& pkg, TTrade& rec);
void DecodeMyMsg(const TISO8583Package& pkg, TMyMsg& rec);
void DecodeCommodityPrice(const TISO8583Package& pkg, TCommodityPrice& rec);

// The package-log lines (UTF-8), each starting with the time "hh:mm:ss:zzz"; "Error" when a
// line cannot be built.
std::string FormatOrderLogLine(const TOrderRec& rec, const plat::DateTime& now = plat::LocalNow());
std::string FormatMatchLogLine(const TOrderRec& rec, const plat::DateTime& now = plat::LocalNow());
std::string FormatHoldLogLine(const TOrderRec& rec, const plat::DateTime& now = plat::LocalNow());
std::string FormatMoneyLogLine(const TMoney& rec, const plat::DateTime& now = plat::LocalNow());

}  // namespace corvord
