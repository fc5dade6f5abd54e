// The back end's trading books: accounts, orders through their states, fills
// against the market, positions, closes, funds and bank transfers. Every
// request comes in as a package and goes out as replies to the asker and
// pushes to the account's links. Not thread-safe: the server holds one lock
// around every call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/corvord/market.h"
#include "sim/corvord/package.h"

namespace sim::corvord {

struct BankAccount {
  std::string bank_id;  // "1".."5"
  std::string number;
  std::string password;
  std::string branch = "0001";
  double balance = 500000;
};

struct Account {
  std::string id;
  std::string password;
  std::string name;         // UTF-8
  char type = '8';          // '8' personal, '2' trader
  char state = '0';
  std::string id_number = "110101198001010011";
  double pre_balance = 1000000;
  double deposit = 0, withdraw = 0;
  bool settlement_agreed = false;
  bool must_change_password = false;
  std::vector<BankAccount> banks;
  // The second password the customer reply carries scrambled in field 14 (none when empty).
  std::string second_password;
  // The account's own margin ratios, by contract or commodity code; the contract's own elsewhere.
  std::map<std::string, double> margin_rates;
};

struct Order {
  std::string order_no, local_no, sys_no, account;
  char exchange = '1';
  std::string commodity, commodity2;
  char direct = '1', offset = '1', hedge = '1', ctype = '1', commit_mode = '1', match_condition = '3';
  char trigger_mode = 0, trigger_condition = 0;
  double price = 0, trigger_price = 0, stop_lose = 0, stop_profit = 0;
  int vol = 0, cvol = 0;
  double cprice = 0;
  int order_type = 0, cmb_type = 99;
  int status = 1;
  uint16_t request = 0x2001;  // what placed it; its pushes are 0x90NN of it
  std::string tag1, tag2, echo, order_time, cancel_time, valid_time;
  int stream = 0;
};

struct Fill {
  std::string match_no, order_no, sys_no, local_no, account;
  char exchange = '1';
  std::string commodity;
  char direct = '1', offset = '1', hedge = '1';
  double price = 0, cprice = 0, fee = 0;
  int cvol = 0;
  std::string ctime;  // "yyyy-mm-dd hh:mm:ss"
  int stream = 0;
};

struct Position {
  std::string account;
  char exchange = '1';
  std::string commodity;
  char direct = '1', hedge = '1';
  int vol = 0, today_vol = 0;
  double avg_price = 0;
};

// Two legs' lots that an arbitrage request paired: leg 1 held on `direct`, leg 2 on the other
// side. They count as one margin, the larger leg's, and close with a two-leg order on the pair.
struct CmbPosition {
  std::string account, match_no;
  char exchange = '1';
  std::string leg1, leg2;
  char direct = '1', hedge = '1';
  int vol = 0;
  double price1 = 0, price2 = 0;
  std::string opened;  // "yyyy-mm-dd"
};

struct Close {
  std::string liquidate_no, account, commodity, open_match_no, match_no;
  char exchange = '1', direct = '1', hedge = '1';
  int vol = 0;
  double open_price = 0, close_price = 0, profit = 0;
  std::string time;
  int stream = 0;
};

struct BankRecord {
  std::string code;  // "01", "02", "11", "12"
  std::string organiser, device, bank_id, bank_account, account, name, amount;
  std::string bank_serial, futures_serial, date, time, state, bank_return, branch;
};

struct Message {
  int id = 0;
  char type = '1';
  std::string title, content;  // UTF-8
  std::string account;         // empty for a bulletin
  std::string sent;            // "yyyy-mm-dd hh:mm:ss"; the back end's clock when empty
};

// What one request made: replies go back on the asking link, pushes to every
// trade link of the account they name.
struct DeskResult {
  std::vector<Package> replies;
  std::vector<Package> pushes;
  void Append(DeskResult&& o);
};

class Desk {
 public:
  // `now` gives "yyyy-mm-dd hh:mm:ss" of the back end's clock.
  Desk(Market& market, std::function<std::string()> now);

  Account& AddAccount(Account a);
  Account* FindAccount(const std::string& id);
  void AddMessage(Message m) { Publish(std::move(m)); }
  // A new message, pushed as 0x9015 (bulletin) or 0x9016 (private).
  DeskResult Publish(Message m);
  // An exchange's state (codes of the terminal: '4' open, '5' paused, '7' closed ...), pushed as 0x9001.
  DeskResult SetExchangeState(char exchange, char state);
  // A position held from before today (the demo's and tests' opening books).
  void AddPosition(Position p);
  const std::string& TradingDay() const { return trading_day_; }
  const std::string& SettlementDate() const { return settlement_date_; }

  // Group 1, 2 and 3 requests after the login, by the server's catalogue.
  // `account` is the link's logged-in account.
  DeskResult Handle(const Package& request, const Account& account);
  // Fills what the market now reaches; the feed calls it after every step. An order is
  // visited once per call.
  DeskResult Match();
  // The coming fills take these many lots each, in turn, one fill per order and match (an order
  // not filled whole shows 部分成交 and waits for the next match); once they are spent, a fill
  // takes the order's whole rest.
  void SetFillSizes(std::vector<int> lots) { fill_sizes_ = std::move(lots); }
  // A transfer started at the bank (codes "11" in, "12" out), pushed as 0x9080.
  DeskResult BankStarted(const std::string& account, const std::string& code, double amount);

  const std::vector<Order>& Orders() const { return orders_; }
  const std::vector<Fill>& Fills() const { return fills_; }
  std::vector<Position> Positions() const;
  const std::vector<CmbPosition>& CmbPositions() const { return cmb_positions_; }

  // Record packages, by the reply or push protocol given.
  Package OrderPackage(const Order& o, uint16_t protocol) const;
  // The next order stream number, given to no order of the books.
  int TakeOrderStream() { return ++order_stream_; }
  Package FillPackage(const Fill& f, uint16_t protocol) const;
  // A position as the terminal keys it: one record, or today's and older lots
  // apart on exchanges '3' and '4' (`with_empty` keeps a part without lots).
  std::vector<Package> PositionPackages(const Position& p, uint16_t protocol, bool with_empty) const;
  Package FundsPackage(const Account& a, uint16_t protocol) const;
  Package ClosePackage(const Close& c, uint16_t protocol) const;
  // A combination position as its two legs' records, one per leg, tied by the match number.
  std::vector<Package> CmbPositionPackages(const CmbPosition& c, uint16_t protocol) const;
  Package ExchangePackage(char exchange, uint16_t protocol) const;
  Package MessagePackage(const Message& m, uint16_t protocol) const;
  Package BankRecordPackage(const BankRecord& r, uint16_t protocol) const;
  Package QuotePackage(const Contract& c, uint16_t protocol) const;
  Package CombinationQuotePackage(const Combination& c, uint16_t protocol) const;
  // The five-level book of a contract as one package per level.
  std::vector<Package> DepthPackages(const Contract& c) const;

 private:
  // An order as the request names it, numbered and stamped; its state is the caller's.
  Order NewOrder(const Package& r, const std::string& account, const Contract& c, const Contract* c2);
  DeskResult PlaceOrder(const Package& r, const Account& a);
  // Arbitrage (0x2005) and hedge (0x2006) requests and option exercise or abandonment (0x2008).
  DeskResult PlaceRequest(const Package& r, const Account& a);
  // The exchange's answer to a queued arbitrage or hedge request: the positions change.
  DeskResult CompleteRequest(Order& o);
  // The account an order or request is for, or none with the error reply in `out`.
  Account* OrderAccount(const Package& r, const Account& asker, DeskResult& out);
  // Lots of working requests of the account of one kind on a contract (and pair), of one direction or any (0).
  int RequestedVol(const std::string& account, int order_type, const std::string& leg1, const std::string& leg2,
                   char direct) const;
  int PairedVol(const std::string& account, const std::string& leg1, const std::string& leg2, char direct) const;
  double MarginRate(const std::string& account, const Contract& c) const;
  DeskResult CancelOrder(const Package& r, const Account& a);
  DeskResult SubmitParked(const Package& r, const Account& a);
  DeskResult CancelHeld(const Package& r, const Account& a);
  DeskResult Bank(const Package& r, const Account& a);
  DeskResult ChangePassword(const Package& r, const Account& a);
  DeskResult Query(const Package& r, const Account& a);
  // The order's next state, with a new stream number, as a package of that protocol.
  Package Advance(Order& o, int status, uint16_t protocol);
  // Fills one order at `price`, whole or by the next of the fill sizes; pushes order, fill(s),
  // positions and funds.
  DeskResult FillOrder(Order& o, double leg1_price, double leg2_price);
  // `paired` of a close's lots came from a combination position opened at `paired_open`.
  void ApplyFill(Order& o, const std::string& commodity, char direct, int vol, double price, DeskResult& out,
                 int paired = 0, double paired_open = 0);
  // Error reply: the request's 0x30NN (or 0x10NN) with the code and text.
  Package ErrorReply(const Package& r, int code, const std::string& text_utf8) const;
  Package Header(uint16_t group, uint16_t protocol, char chain) const;
  std::vector<Package> Chain(std::vector<Package> items, uint16_t group, uint16_t protocol) const;
  double Available(const Account& a) const;
  double Margin(const std::string& account) const;
  double FloatProfit(const std::string& account) const;
  double Fees(const std::string& account) const;
  double CloseProfit(const std::string& account) const;
  Position* FindPosition(const std::string& account, const std::string& code, char direct, char hedge = '1');
  const Position* FindPosition(const std::string& account, const std::string& code, char direct, char hedge = '1') const;
  bool Accessible(const Account& asker, const std::string& account) const;
  std::vector<std::string> AccountsFor(const Account& asker, const std::string& wanted) const;

  Market& market_;
  std::function<std::string()> now_;
  std::string trading_day_, settlement_date_;
  std::vector<Account> accounts_;
  std::vector<Order> orders_;
  std::vector<Fill> fills_;
  std::vector<Position> positions_;
  std::vector<CmbPosition> cmb_positions_;
  std::vector<Close> closes_;
  std::vector<BankRecord> bank_records_;
  std::vector<Message> messages_;
  char exchange_states_[5] = {'4', '4', '4', '4', '4'};
  int next_order_ = 1, next_match_ = 1, next_close_ = 1, next_bank_ = 1, next_pair_ = 1;
  int order_stream_ = 0, fill_stream_ = 0, close_stream_ = 0;
  std::vector<int> fill_sizes_;
};

}  // namespace sim::corvord
