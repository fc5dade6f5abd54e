// The three request headers, the queries the data module builds itself and the order in which
// the initialisation window asks for the trading data after the first login.
#include "orderclient/comm/field_package.h"
#include "orderclient/engine/data_module.h"
#include "platform/clock.h"

namespace corvord {
namespace {

// The group 2 requests the server stamps with the sender's address.
bool CarriesOrderEcho(std::uint16_t p) {
  // The order and fill queries built below, such as 0x0011 and 0x0020, lie outside this list and
  // go without field 61. The numbers count for group 2 only; ConfirmSettlement uses 0x2018 in
  // group 3 and gets no address.
  return (p >= 0x2001 && p <= 0x2009) || p == 0x2010 || p == 0x2018 || p == 0x2019 || p == 0x2029;
}

// All three headers start with these four fields, and field 1 is the account that logged in,
// whichever account a query asks about.
void PutCommonHeader(TISO8583Package& pkg, const std::string& account) {
  pkg.PutField(1, account);
  pkg.PutField(2, 0);
  pkg.PutField(3, "OK");
  pkg.PutChar(4, '0');
}

}  // namespace

// The protocol number is not set here, so each caller must set it before sending. SetQueryHeader
// works the same way; only SetTradeHeader takes the number, because it decides about field 61.
void TDM::SetUserHeader(TISO8583Package& pkg) {
  pkg.group = 1;
  PutCommonHeader(pkg, account_);
  pkg.PutField(7, plat::LocalNow());
}

void TDM::SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) {
  pkg.group = 2;
  PutCommonHeader(pkg, account_);
  pkg.protocol = protocol;
  if (CarriesOrderEcho(pkg.protocol)) pkg.PutField(61, LocalAddressText());
}

void TDM::SetQueryHeader(TISO8583Package& pkg) {
  pkg.group = 3;
  PutCommonHeader(pkg, account_);
}

namespace {

// Builds a request with fill, sends it with send and gives the package back.
template <class Fill, class Send>
bool Request(Fill fill, Send send) {
  // The package is held here until send returns, and send gets it only by reference. The answer is
  // whatever send reports.
  PackagePtr p = AllocatePackageHeld();
  fill(*p);
  return send(*p);
}

// The same on the trade link.
template <class Fill>
bool TradeRequest(TDM& dm, Fill fill) {
  return Request(fill, [&dm](const TISO8583Package& p) { return dm.SendTrade(p); });
}

}  // namespace

bool TDM::QueryCustomer() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetUserHeader(p);
    p.protocol = 0x0004;
    // The account asked about goes in field 8 and may differ from the login account that the
    // header put in field 1.
    p.PutField(8, loginValues_.queryAccount);
    p.PutField(10, 0);
  });
}

bool TDM::QueryFunds() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetUserHeader(p);
    p.protocol = 0x0021;
    p.PutField(8, loginValues_.queryAccount);
  });
}

bool TDM::QueryContractParams() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetUserHeader(p);
    p.protocol = 0x0029;
    for (int fid : {41, 42, 43}) p.PutField(fid, "*");
  });
}

bool TDM::QuerySeatFunds(char exchange) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetUserHeader(p);
    p.protocol = 0x0034;
    p.PutChar(41, exchange);
  });
}

bool TDM::QueryDepositRent(const std::string& accountOrGroup) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetUserHeader(p);
    p.protocol = 0x0068;
    p.PutField(8, accountOrGroup);
    p.PutField(41, "*");
    p.PutField(42, "*");
  });
}

// Shared by the orders, fills, closes and positions, which differ only in protocol and stream
// number. The caller chooses the account, since "*" is also used here.
bool TDM::QueryStream(const std::string& account, std::uint16_t protocol, std::int32_t streamNo) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetTradeHeader(p, protocol);
    p.PutField(8, account);
    p.PutInt(6, streamNo);
  });
}

bool TDM::QueryFromStream(std::uint16_t protocol, std::int32_t streamNo) {
  // Trader users ask with "*" in place of an account; other users ask for their own.
  return QueryStream(IsTraderUser() ? std::string("*") : account_, protocol, streamNo);
}

bool TDM::QueryCmbPositions(const std::string& account) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    // Combination positions are asked for without a stream number, which is why this does not go
    // through QueryStream.
    SetTradeHeader(p, 0x0024);
    p.PutField(8, account);
    p.PutChar(10, '*');
  });
}

bool TDM::QueryExchangeStates() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0001;
    p.PutField(10, "*");
  });
}

bool TDM::QueryCommodities() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0004;
    p.PutField(10, "*");
    p.PutField(14, "*");
  });
}

bool TDM::QueryContracts() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0005;
    for (int fid : {10, 20, 22}) p.PutField(fid, "*");
  });
}

bool TDM::QueryCmbContracts() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0008;
    p.PutField(10, "*");
    p.PutField(32, 1);
    p.PutField(20, "*");
    p.PutField(31, "*");
  });
}

bool TDM::QueryBulletins(std::int32_t firstId) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0015;
    p.PutInt(33, firstId);
  });
}

bool TDM::QueryPrivateMessages(std::int32_t firstId) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0016;
    p.PutInt(33, firstId);
    p.PutField(8, account_);
  });
}

bool TDM::QuerySettlement(const std::string& date) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0017;
    // The date goes out in field 81, the same field from which OnSettlementReply builds its key.
    p.PutField(81, date);
    p.PutField(8, loginValues_.queryAccount);
    p.PutChar(80, '1');
  });
}

bool TDM::QueryDepth(const std::string& contract) {
  char exchange = '1', type = ' ';
  // Both values are passed by reference, so the defaults are set again when the lookup fails,
  // whatever it left in them.
  if (!events_->ContractExchange(contract, exchange, type)) {
    exchange = '1';
    type = ' ';
  }
  return Request([&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0020;
    p.PutField(8, account_);
    p.PutChar(10, exchange);
    p.PutField(20, contract);
    p.PutChar(22, type);
    p.PutChar(13, '*');
  }, [this](const TISO8583Package& p) {
    // The depth link is used only when it exists, is up and the login did not choose the trade
    // link for depth; otherwise the query goes over the trade link.
    if (loginValues_.depthThroughTrade || !depth_ || !depthUp_) return SendTrade(p);
    return SendDepth(p);
  });
}

bool TDM::QueryPointValues() {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    p.protocol = 0x0030;
    p.PutField(10, "*");
  });
}

bool TDM::ConfirmSettlement(char answer) {
  return TradeRequest(*this, [&](TISO8583Package& p) {
    SetQueryHeader(p);
    // Its reply ends as 0x33018, which lets SendNextInitRequest go on with the customer query.
    p.protocol = 0x2018;
    p.PutField(8, loginValues_.queryAccount);
    p.PutChar(80, '1');
    p.PutChar(82, answer);
  });
}

TDM::InitStep TDM::SendNextInitRequest(std::uint32_t ended, char agreed) {
  auto sent = [](bool ok) { return ok ? InitStep::Sent : InitStep::NotSent; };
  // Each case is the reply that has just ended, written as its group digit followed by the reply's
  // protocol, which is the request's plus 0x1000. So 0x0011 in group 2 ends as 0x21011, and that
  // sends the fills query. A new step must be hooked in at both ends, or the chain stops there.
  switch (ended) {
    case 0:
      // Trader users, and logins with a cfmmcCompany, skip the settlement statement and begin with
      // the customer.
      if (IsTraderUser() || !loginValues_.cfmmcCompany.empty()) return sent(QueryCustomer());
      return sent(QuerySettlement(loginValues_.settlementDate));
    case 0x31017:
      // Without a 'Y' the chain halts here. It resumes at 0x33018, once the answer given through
      // ConfirmSettlement has been replied to.
      if (agreed != 'Y') return InitStep::WaitForAgreement;
      return sent(QueryCustomer());
    case 0x33018: return sent(QueryCustomer());
    case 0x11004: return sent(QueryCommodities());
    case 0x31004: return sent(QueryContracts());
    case 0x31005: return sent(QueryCmbContracts());
    case 0x31008: return sent(QueryContractParams());
    // Orders are asked for before fills, because AddFillToOrder has to find the order a fill
    // belongs to. Orders, fills and closes start from their own saved initial numbers.
    case 0x11029: return sent(QueryFromStream(0x0011, streamNo_.GetInitNo(kStreamOrders)));
    case 0x21011: return sent(QueryFromStream(0x0020, streamNo_.GetInitNo(kStreamFills)));
    case 0x21020: return sent(QueryFromStream(0x0025, streamNo_.GetInitNo(kStreamCloses)));
    // Positions are asked for from 0, not from a saved stream number.
    case 0x21025: return sent(QueryFromStream(0x0023, 0));
    case 0x21023: return sent(QueryCmbPositions(loginValues_.queryAccount));
    case 0x21024: return sent(QueryFunds());
    case 0x11021: return sent(QueryExchangeStates());
    case 0x31001: return sent(QueryBulletins(0));
    case 0x31015: return sent(QueryPrivateMessages(0));
    case 0x31016:
      // Trader users get one more step, the seat funds, whose reply then leads to the point values
      // below.
      if (IsTraderUser()) return sent(QuerySeatFunds('*'));
      // Finished means that the last query went out; its reply is not waited for.
      return QueryPointValues() ? InitStep::Finished : InitStep::NotSent;
    case 0x11034: return QueryPointValues() ? InitStep::Finished : InitStep::NotSent;
    // The end of a reply that is no step of this chain sends nothing.
    default: return InitStep::Unknown;
  }
}

}  // namespace corvord
