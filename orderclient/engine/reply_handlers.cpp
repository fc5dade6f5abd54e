// The handlers of group 1 (customers, funds, parameters) and group 3 (exchanges, contracts,
// messages, statements, point values, depth levels), and the small texts they derive.
#include <charconv>
#include <cstdio>

#include "orderclient/engine/msg_deal.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/share/global.h"
#include "orderclient/share/package_decoders.h"
#include "platform/clock.h"

namespace corvord {

namespace {

// A NUL becomes the empty text, not a string holding one NUL, and ExchangeStateText answers that
// with the unknown state.
std::string CharText(char c) { return c ? std::string(1, c) : std::string(); }

bool IsTraderUser(char type) { return type == '2' || type == '3' || type == '4'; }

// Seconds since midnight of "hh:mm:ss"; false when the text is no such time.
bool SecondsOfTime(const std::string& text, int& seconds) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The trailing %c catches leftovers: "09:30:00" converts three items and passes, "09:30:00x"
  // converts four and is refused.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

// ---- group 1

void TReceivePath::OnCustomerReply(const TISO8583Package& pkg) {
  TCustomer rec;
  DecodeCustomer(pkg, rec);
  TCustomer* old = tables_.Customers.Get(rec.Key);
  // The second password the user entered during the initialisation is not the server's to replace.
  if (old && !session_.Initialised) rec.Password2 = old->Password2;
  TCustomer* stored = tables_.Customers.Store(rec.Key, rec);
  // The session keeps its own copy of the login account's state, so it has to follow each customer
  // record stored for that account.
  if (stored->UserNO == session_.LoginAccount) session_.AccountState = stored->UserState;
}

void TReceivePath::OnCustomerDeleted(const TISO8583Package& pkg) { tables_.Customers.Remove(pkg.FStr(8)); }

void TReceivePath::OnPasswordChanged(const TISO8583Package& pkg) {
  const std::string user = pkg.FStr(8);
  const char state = pkg.FChar(18);
  // State '0' for the login account replaces the session password from field 13 and posts the
  // message. Another state puts field 14 into the customer's second password, if that customer is
  // known. State '0' for a different account changes nothing.
  if (user == session_.LoginAccount && state == '0') {
    session_.LoginPassword = pkg.FStr(13);
    PostRequestFailed(windows_.Message, pkg.ProtocolID(), nullptr);
  } else if (state != '0') {
    if (TCustomer* c = tables_.Customers.Get(user)) c->Password2 = pkg.FStr(14);
  }
}

void TReceivePath::OnFundsReply(const TISO8583Package& pkg) {
  TMoney rec;
  DecodeMoney(pkg, rec);
  TMoney* stored = tables_.Funds.Store(rec.Key, rec);
  views_->ShowFunds(*stored);
  // Funds of any account are stored and shown, but the funds bar is redrawn only when they belong
  // to the account being queried.
  if (stored->UserNO == session_.QueryAccount) views_->RefreshFundsBar();
}

void TReceivePath::OnSeatFundsReply(const TISO8583Package& pkg) {
  TMemberMoney rec;
  DecodeMemberMoney(pkg, rec);
  tables_.SeatFunds.Store(rec.Key, rec);
  const char t = session_.UserType;
  if (t == '4' || t == '8' || t == '9') views_->RefreshFundsBar();
}

void TReceivePath::OnContractParamsReply(const TISO8583Package& pkg) {
  TRent rec;
  DecodeRent(pkg, rec);
  tables_.ContractParams.Store(rec.Key, rec);
}

void TReceivePath::OnDepositRentReply(const TISO8583Package& pkg) {
  TDepositRent rec;
  DecodeDepositRent(pkg, rec);
  tables_.MarginParams.Store(rec.Key, rec);
}

// ---- group 3

std::string TReceivePath::ExchangeStateText(std::string_view state, const std::string& current) {
  // The position in this table is the state number, 0 to 9, so the order of the texts must not
  // change.
  static const char* const kTexts[] = {"正初始化", "系统就绪", "竞价申报", "竞价撮合", "系统开市",
                                       "系统暂停", "竞价暂停", "系统闭市", "网关未连", "IMP未连"};
  int n = 0;
  auto [end, ec] = std::from_chars(state.data(), state.data() + state.size(), n);
  // The whole text has to be a number. Empty text or "4x" gives the unknown state, while a proper
  // number outside 0 to 9, such as "12", keeps the current text.
  if (state.empty() || ec != std::errc() || end != state.data() + state.size()) return "未知状态";
  return n >= 0 && n <= 9 ? kTexts[n] : current;
}

void TReceivePath::OnExchangeStateReply(const TISO8583Package& pkg) {
  TTrade rec;
  DecodeTrade(pkg, rec);
  TTrade* stored = ExchangeOf(rec.Trade);
  if (!stored) return;
  // This is a copy because *stored is overwritten further down, while the sound check and the
  // carried fields still need the earlier values.
  const TTrade old = *stored;
  // The first state ever received for an exchange, when the old one is still NUL, plays no sound;
  // nor does a repeat of the same state.
  if (rec.MarketStatusId != old.MarketStatusId && old.MarketStatusId != '\0') {
    switch (rec.MarketStatusId) {
      case '2': services_->PlaySound(kSoundAuction); break;
      case '4': services_->PlaySound(kSoundMarketOpen); break;
      case '5': services_->PlaySound(kSoundMarketPause); break;
      case '7': services_->PlaySound(kSoundMarketClose); break;
      default: break;
    }
  }
  // These four are carried over from the old record, because storing rec replaces the record whole
  // and the running counts would be lost.
  rec.OpenFillVolume = old.OpenFillVolume;
  rec.OpenWarningsShown = old.OpenWarningsShown;
  rec.SelfTradeCount = old.SelfTradeCount;
  rec.Spare = old.Spare;
  const plat::DateTime now = plat::LocalNow();
  const int local = now.hour * 3600 + now.minute * 60 + now.second;
  int exchange = local;
  // An unreadable time falls back to the local one, which makes the clock offset zero.
  if (!SecondsOfTime(rec.Time, exchange)) exchange = local;
  // The offset is in days: an exchange clock at 09:30:05 against a local 09:30:00 gives 5 / 86400.
  rec.ClockOffset = (exchange - local) / 86400.0;
  rec.StateText = ExchangeStateText(CharText(rec.MarketStatusId), old.StateText);
  *stored = rec;
  views_->RefreshExchangeStates();
}

std::string TReceivePath::PriceFormatOfTick(double tick) {
  char b[64];
  // Fifteen significant digits hide the binary noise of a double, so a tick of 0.1 prints as
  // "0.1".
  std::snprintf(b, sizeof b, "%.15g", tick);
  const std::string t = b;
  if (t.find('.') == std::string::npos) return "0";
  std::string format;
  // The text is read from its end to the point, with one "0" written per decimal place. For 0.05
  // the 5 and the 0 give "00", and the point then returns "0.00". A tick of 0.2 gives "0.0", and a
  // whole tick of 5 has already returned "0".
  for (auto it = t.rbegin(); it != t.rend(); ++it) {
    if (*it == '.') return "0." + format;
    if (*it == '0') {
      if (!format.empty()) format += "0";
    } else if (*it >= '1' && *it <= '9') {
      format += "0";
    }
  }
  return format;
}

void TReceivePath::OnCommoditiesReply(const TISO8583Package& pkg) {
  TGoodsInfor rec;
  DecodeGoodsInfor(pkg, rec);
  TGoodsInfor* stored = tables_.Commodities.Store(rec.Key, rec);
  // The format is derived from the tick and set on the stored record, so it is worked out again
  // for each reply.
  stored->PriceFormat = PriceFormatOfTick(stored->FuturesTick);
}

void TReceivePath::OnContractsReply(TISO8583Package& pkg) {
  TCommodity rec;
  DecodeCommodity(pkg, rec);
  // This has to be asked before Store, after which the key is always found.
  const bool fresh = !tables_.Contracts.Get(rec.Key);
  tables_.Contracts.Store(rec.Key, rec);
  if (fresh && services_->WantsContractQuotes()) {
    // A new contract's own package also serves as its first quote, passed on under the quote
    // protocol number. That change is why this handler takes the package as non-const; rec is
    // already decoded by then.
    pkg.protocol = 0x1011;
    services_->ApplyQuotePackage(pkg);
  }
}

void TReceivePath::OnCmbContractsReply(const TISO8583Package& pkg) {
  TCmbCommodity rec;
  DecodeCmbCommodity(pkg, rec);
  tables_.CmbContracts.Store(rec.Key, rec);
}

void TReceivePath::OnMessageReply(const TISO8583Package& pkg) {
  if (IsTraderUser(session_.UserType)) return;
  TMyMsg rec;
  DecodeMyMsg(pkg, rec);
  if (TrimText(rec.MsgID) == "0" || TrimText(rec.MsgContent).empty()) return;
  // Looked up before Store so that a message sent again is updated silently. Messages that arrive
  // during the initialisation are stored without a notice as well.
  const bool fresh = !tables_.Messages.Get(rec.Key);
  tables_.Messages.Store(rec.Key, rec);
  if (fresh && session_.Initialised) PostRequestFailed(windows_.Message, pkg.ProtocolID(), nullptr);
}

void TReceivePath::OnSettlementReply(const TISO8583Package& pkg) {
  const std::string user = pkg.FStr(8);
  const std::string date = pkg.FStr(81);
  const std::string key = user + date;
  TBalance* statement = tables_.Settlements.Get(key);
  if (statement) {
    // A statement may come in several packages with the same user and date; each later one appends
    // its text in order of arrival.
    statement->Statement += pkg.FStr(37);
  } else {
    // The agreement flag is read from the first package of a statement only.
    session_.SettlementAgreement = pkg.FChar(82);
    statement = tables_.Settlements.Store(key, TBalance{key, user, date, pkg.FStr(37)});
  }
  if (session_.FirstSettlementDate.empty()) session_.FirstSettlementDate = date;
  // The statement is shown once field 4 is '0'; before that the pieces are only collected.
  if (pkg.FChar(4) == '0') views_->ShowStatement(*statement);
}

void TReceivePath::OnPointValueReply(const TISO8583Package& pkg) {
  TDot rec;
  DecodeDot(pkg, rec);
  // A point value for an unknown contract is dropped, so the contracts must have arrived first.
  // SendNextInitRequest keeps that order by asking for the point values last.
  if (tables_.Contracts.Get(rec.Commodity)) tables_.PointValues.Store(rec.Commodity, rec);
}

void TReceivePath::OnPointValueCleared(const TISO8583Package& pkg) {
  TDot rec;
  DecodeDot(pkg, rec);
  if (tables_.Contracts.Get(rec.Commodity)) tables_.PointValues.Remove(rec.Commodity);
}

void TReceivePath::OnDepthReply(const TISO8583Package& pkg) {
  TCommodityPrice level;
  DecodeCommodityPrice(pkg, level);
  depth_.OnPriceLevel(level);
  // Levels are handed on one package at a time and drawn once, at the package whose field 4 is
  // '0'. In price level mode this handler does not draw.
  if (pkg.FChar(4) == '0' && !depth_.PriceLevelMode()) depth_.Show();
}

}  // namespace corvord
